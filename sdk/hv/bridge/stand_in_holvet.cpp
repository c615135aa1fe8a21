// The scripted stand-in of the account and payment SDK.
#include "sdk/hv/bridge/stand_in_holvet.h"

#include <utility>

namespace hv {

void StandInHolvet::loadLoginView(LoginSuccess success, LoginFailure failure) {
    ++loginViewCount_;
    loginSuccess_ = std::move(success);
    loginFailure_ = std::move(failure);
}

void StandInHolvet::loadToPay(const PayRequest& order, PayResult success, PayResult failure) {
    payRequests_.push_back(order);
    paySuccess_ = std::move(success);
    payFailure_ = std::move(failure);
}

void StandInHolvet::setUserInfo(const RoleReport& role, RoleResult result) {
    roleReports_.push_back(role);
    const bool blank = role.roleId.empty() || role.roleName.empty() || role.roleLevel.empty() ||
                       role.zoneId.empty() || role.zoneName.empty();
    const int code = blank ? 2 : roleResult_;
    roleResults_.push_back(code);
    if (result) result(code);
}

bool StandInHolvet::loginSucceeds(MaybeText loginTime, MaybeText userName, MaybeText sign, MaybeText realName) {
    if (loginViewCount_ == 0) return false;
    // The handler may open the window again; keep it alive through the call.
    const LoginSuccess handler = loginSuccess_;
    if (handler) handler(std::move(loginTime), std::move(userName), std::move(sign), std::move(realName));
    return true;
}

bool StandInHolvet::loginFails(int code, std::string message) {
    if (loginViewCount_ == 0) return false;
    const LoginFailure handler = loginFailure_;
    if (handler) handler(code, std::move(message));
    return true;
}

bool StandInHolvet::payEnds(bool paid) {
    PayResult success = std::exchange(paySuccess_, nullptr);
    PayResult failure = std::exchange(payFailure_, nullptr);
    if (!success && !failure) return false;
    if (paid && success) success();
    if (!paid && failure) failure();
    return true;
}

}  // namespace hv

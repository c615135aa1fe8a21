// The scripted stand-in of the account and payment SDK.
#include "sdk/hv/bridge/stand_in_holvet.h"

#include <utility>

namespace hv {

// Plays the account and payment SDK without a network: calls are recorded, their handlers are
// kept, and answers come either at once from a script or later from the test. The script text is
// cut at commas, so in "login=ok, pay=fail" the second item loses its space and sets paySucceeds
// to false. Empty items are skipped, a repeated key keeps its last value, and an unknown item
// rejects the whole text. Payment handlers are stored per order, login handlers only for the
// latest window.
std::optional<StandInHolvet::Script> StandInHolvet::parseScript(std::string_view text) {
    Script script;
    while (!text.empty()) {
        const auto comma = text.find(',');
        std::string_view item = text.substr(0, comma);
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
        while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
        if (item == "login=ok" || item == "login=fail") {
            script.loginSucceeds = item == "login=ok";
        } else if (item == "pay=ok" || item == "pay=fail") {
            script.paySucceeds = item == "pay=ok";
        } else if (item == "role=1" || item == "role=0") {
            script.roleResult = item == "role=1" ? 1 : 0;
        } else if (!item.empty()) {
            return std::nullopt;
        }
    }
    return script;
}

void StandInHolvet::loadLoginView(LoginSuccess success, LoginFailure failure) {
    ++loginViewCount_;
    loginSuccess_ = std::move(success);
    loginFailure_ = std::move(failure);
    // An unset optional equals neither true nor false, so without a scripted login both tests fail
    // and the window stays open. The handlers are stored first because the scripted answer reads
    // them from the members.
    if (script_.loginSucceeds == true) loginSucceeds("1700000000", "stand-in-user", "stand-in-sign", "1");
    if (script_.loginSucceeds == false) loginFails(-1, "登录失败");
}

void StandInHolvet::loadToPay(const PayRequest& order, PayResult success, PayResult failure) {
    payRequests_.push_back(order);
    payAnswers_.emplace_back(std::move(success), std::move(failure));
    if (script_.paySucceeds) payEnds(*script_.paySucceeds);
}

void StandInHolvet::setUserInfo(const RoleReport& role, RoleResult result) {
    roleReports_.push_back(role);
    const bool blank = role.roleId.empty() || role.roleName.empty() || role.roleLevel.empty() ||
                       role.zoneId.empty() || role.zoneName.empty();
    // A blank field wins over the scripted result, and the code is recorded before the handler
    // runs.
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
    // The handlers stay stored after an answer, so a logout can still reach the failure handler
    // after a successful login.
    const LoginFailure handler = loginFailure_;
    if (handler) handler(code, std::move(message));
    return true;
}

bool StandInHolvet::payEnds(std::size_t order, bool paid) {
    // With no payment asked for, the one-argument overload passes 0 - 1, which wraps to the
    // largest size_t and is refused here.
    if (order >= payAnswers_.size()) return false;
    // Both handlers are taken out before either runs, so an order is answered once, even if its
    // handler calls back in.
    PayResult success = std::exchange(payAnswers_[order].first, nullptr);
    PayResult failure = std::exchange(payAnswers_[order].second, nullptr);
    if (!success && !failure) return false;
    if (paid && success) success();
    if (!paid && failure) failure();
    return true;
}

}  // namespace hv

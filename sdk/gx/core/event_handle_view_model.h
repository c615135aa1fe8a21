// The turntable pages' draws and claims: signed claim POSTs to the game server, answered with the
// won items or the whole reply.
#pragma once

#include "sdk/gx/core/mall_client.h"
#include "sdk/gx/core/menu_models.h"

#include <functional>
#include <string>
#include <vector>

namespace gx {

class GXEventHandleViewModel {
public:
    using Draw = std::function<void(const std::vector<Items>& items)>;
    using Claimed = std::function<void(const nlohmann::json& reply)>;
    using Failure = std::function<void(const std::string& message)>;
    // A draw answered "200" without a prize: the reply's msg.
    using Nothing = std::function<void(const std::string& message)>;

    // `client` outlives the view model.
    explicit GXEventHandleViewModel(const MallClient& client) : client_(client) {}

    // A draw of `turnTime` turns on the welfare or super turntable, posted to `url`. "200" gives the
    // items in reply order to the success handler, or, when it lists none, its msg to `nothing`, so
    // that every answer reaches the page; another code gives its msg to the failure handler.
    void getpropWelfare(const std::string& menuId, const std::string& turnTime, const SuperRoleModel& role,
                        const std::string& url, Draw success, Failure failure, Nothing nothing) const;
    // A draw on the bug turntable, answered as above.
    void getpropBugWelfare(const std::string& menuId, const SuperRoleModel& role, Draw success, Failure failure,
                           Nothing nothing) const;
    // The super turntable's centre gift: "200" shows "领取成功" and hands over the whole reply;
    // another code shows its msg and calls nothing.
    void getsuperpropWelfare(const std::string& mid, const SuperRoleModel& role, Claimed success,
                             Failure failure) const;
    // The draws a bug-turntable rule earned, claimed as above.
    void getpropBugsnum(const std::string& ruleId, const SuperRoleModel& role, Claimed success,
                        Failure failure) const;

private:
    void draw(const std::string& path, const ClaimValues& claim, const SuperRoleModel& role, Draw success,
              Failure failure, Nothing nothing) const;
    void claim(const std::string& path, const ClaimValues& values, const SuperRoleModel& role, Claimed success,
               Failure failure) const;

    const MallClient& client_;
};

}  // namespace gx

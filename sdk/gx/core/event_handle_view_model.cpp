// Turntable draws and claims.
#include "sdk/gx/core/event_handle_view_model.h"

#include "sdk/gx/core/safe_access.h"

#include <utility>

namespace gx {

// Sends turntable draws and claims as signed POSTs through the shared client and sorts the answers
// by the reply's code. The public methods only arrange the claim values and path, then pass to
// draw or claim. A draw ends in one of three handlers: items, a message without items, or a
// failure. A claim reports through the client's message sink and calls its success handler on
// "200". The reply handlers capture no pointer to this object, so they don't depend on it still
// existing when the answer comes.
void GXEventHandleViewModel::draw(const std::string& path, const ClaimValues& claim, const SuperRoleModel& role,
                                  Draw success, Failure failure, Nothing nothing) const {
    // The failure handler is copied into the lambda, not moved, because the same handler also goes
    // to the client below for transfer errors.
    client_.signedClaim(
        path, claim, role,
        [success = std::move(success), failure, nothing = std::move(nothing)](const nlohmann::json& reply) {
            // The code is compared as text. A body that was no JSON object arrives here as an
            // empty object, whose code reads "(null)", so it takes the failure path.
            if (MallClient::codeOf(reply) != "200") {
                if (failure) failure(MallClient::msgOf(reply));
                return;
            }
            const auto items = modelsFrom<Items>(safeArrayForKeyPath(reply, "data.list"), kMaxReplyItems);
            // Neither a prize nor a refusal, but still the end of the draw: the page takes it back.
            // A reply without a message text has nothing to say ("(null)" is no message for a player).
            if (items.empty()) {
                if (nothing) nothing(safeOriginStringForKeyPath(reply, "msg"));
                return;
            }
            if (success) success(items);
        },
        failure);
}

void GXEventHandleViewModel::claim(const std::string& path, const ClaimValues& values, const SuperRoleModel& role,
                                   Claimed success, Failure failure) const {
    client_.signedClaim(
        path, values, role,
        [show = client_.shower(), success = std::move(success)](const nlohmann::json& reply) {
            // A refusal goes to the message sink alone; the failure handler hears of transfer
            // errors only.
            if (MallClient::codeOf(reply) != "200") {
                if (show) show(MallClient::msgOf(reply));
                return;
            }
            if (show) show("领取成功");
            if (success) success(reply);
        },
        std::move(failure));
}

void GXEventHandleViewModel::getpropWelfare(const std::string& menuId, const std::string& turnTime,
                                            const SuperRoleModel& role, const std::string& url, Draw success,
                                            Failure failure, Nothing nothing) const {
    // The last claim value carries the turns: "10" for turnTime asks for ten.
    draw(url, {menuId, "1", turnTime}, role, std::move(success), std::move(failure), std::move(nothing));
}

void GXEventHandleViewModel::getpropBugWelfare(const std::string& menuId, const SuperRoleModel& role, Draw success,
                                               Failure failure, Nothing nothing) const {
    // The turns are fixed at "1" here.
    draw("/getprop/bug", {menuId, "1", "1"}, role, std::move(success), std::move(failure), std::move(nothing));
}

void GXEventHandleViewModel::getsuperpropWelfare(const std::string& mid, const SuperRoleModel& role,
                                                 Claimed success, Failure failure) const {
    // The last value carries the item's mid instead of turns; "13" is the super turntable's menu
    // id.
    claim("/getprop/superprop", {"13", "1", mid}, role, std::move(success), std::move(failure));
}

void GXEventHandleViewModel::getpropBugsnum(const std::string& ruleId, const SuperRoleModel& role, Claimed success,
                                            Failure failure) const {
    // The rule id takes the middle place, which the other calls fill with "1".
    claim("/getprop/bugsnum", {"15", ruleId, "1"}, role, std::move(success), std::move(failure));
}

}  // namespace gx

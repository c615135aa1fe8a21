// The tool's boot index and menu-data requests.
#include "sdk/gx/core/tool.h"

#include "sdk/gx/core/safe_access.h"

#include <utility>

namespace gx {

// Sends the tool's two GET requests and turns the boot reply into the shared menu table. bootIndex
// remembers the role and passes the reply to onBootReply, which groups and stores the menus before
// any hook or the success callback runs, so those see the new table. Callbacks hold the state
// weakly and do nothing once the tool has gone. loadMenuData leaves the table alone and passes the
// reply on.
GXJHTool::GXJHTool(const MallClient& client, std::filesystem::path bundleFolder)
    : client_(client), bundleFolder_(std::move(bundleFolder)) {}

// Replaces both hooks together. They are looked up when a reply arrives, so a request already
// under way uses the new ones.
void GXJHTool::setBootHooks(BootHooks hooks) { state_->hooks = std::move(hooks); }

void GXJHTool::bootIndex(const SuperRoleModel& role, bool isStartTimer, bool isReport, Tables success,
                         Failure failure) {
    // Stored before the request, so roleinfo() gives this role even if the transfer fails.
    state_->role = role;
    NetworkManager::Params query{{"game_id", client_.settings().gameId}};
    const auto add = [&query](const char* key, const Text& value) {
        // An absent field leaves its parameter out of the query instead of sending it empty.
        if (value) query.emplace_back(key, *value);
    };
    add("role_id", role.superrole_id);
    add("server_id", role.service_id);
    add("player_id", role.role_id);
    std::weak_ptr<State> weak = state_;
    client_.get(
        client_.settings().gameBase + "/boot/index", query,
        [this, weak, role, isStartTimer, isReport, success = std::move(success)](const nlohmann::json& reply) {
            // This test has to come before the member call: `this` is captured as a plain pointer
            // and says nothing about whether the tool still exists.
            if (weak.expired()) return;
            onBootReply(reply, role, isStartTimer, isReport, success);
        },
        [weak, failure = std::move(failure)](const std::string& message) {
            if (!weak.expired() && failure) failure(message);
        });
}

void GXJHTool::onBootReply(const nlohmann::json& reply, const SuperRoleModel& role, bool isStartTimer, bool isReport, const Tables& success) {
    if (MallClient::codeOf(reply) != "200") return;
    const GXJHBootIndex boot = modelFrom<GXJHBootIndex>(safeDictionaryForKeyPath(reply, "data"));
    GroupedMenus grouped = groupMenus(boot.menu_list, menuInfoFromBundle(bundleFolder_));
    // Taken now because the next step moves `grouped` away.
    const bool hasDiscount = !grouped.discount.empty();
    State& state = *state_;
    storeMenus(state.table, std::move(grouped));
    if (isReport) {
        // The hooks may open windows that call back into the tool; keep the state alive meanwhile.
        const std::shared_ptr<State> keep = state_;
        if (!isStartTimer && state.hooks.startAllTimers) state.hooks.startAllTimers(boot, role, state.table);
        const GXJHBootTime time = boot.time.value_or(GXJHBootTime{});
        // The pop-up needs level ranges, a window status of 1, a discount menu and a role level
        // within the ranges; a missing level is tested as empty text.
        if (!time.level_list.empty() && time.level_win_status == 1 && hasDiscount &&
            levelInRanges(time.level_list, role.role_level.value_or("")) && state.hooks.bootLevel)
            state.hooks.bootLevel(role, state.table);
    }
    // Runs for any accepted reply, whether or not it came from a role report.
    if (success) success(state.table);
}

void GXJHTool::loadMenuData(const std::string& menuId, const std::string& roleId, const std::string& serverId,
                            std::function<void(const nlohmann::json& reply)> success, Failure failure) {
    const NetworkManager::Params query{
        {"game_id", client_.settings().gameId}, {"role_id", roleId}, {"server_id", serverId}, {"menu_id", menuId}};
    std::weak_ptr<State> weak = state_;
    client_.get(
        client_.settings().gameBase + "/newmenu/index", query,
        [weak, success = std::move(success)](const nlohmann::json& reply) {
            if (!weak.expired() && MallClient::codeOf(reply) == "200" && success) success(reply);
        },
        [weak, failure = std::move(failure)](const std::string& message) {
            if (!weak.expired() && failure) failure(message);
        });
}

}  // namespace gx

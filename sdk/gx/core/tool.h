// The props-mall SDK's tool object: the boot index that turns the server's switched-on menus and the
// bundle's menu configuration into the gifts, hall and discount lists every window opens with, and
// the menu-data request. The boot timers and the level pop-up are reached through hooks.
#pragma once

#include "sdk/gx/core/boot_models.h"
#include "sdk/gx/core/mall_client.h"
#include "sdk/gx/core/role_models.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace gx {

class GXJHTool {
public:
    using Tables = std::function<void(const MenuLists& table)>;
    using Failure = std::function<void(const std::string& message)>;
    // What a reported role's boot index starts: the timers (first report only) and the level pop-up.
    struct BootHooks {
        std::function<void(const GXJHBootIndex& boot, const SuperRoleModel& role, MenuLists& table)> startAllTimers;
        std::function<void(const SuperRoleModel& role, MenuLists& table)> bootLevel;
    };

    // `client` outlives the tool; replies that arrive after the tool is gone are dropped.
    GXJHTool(const MallClient& client, std::filesystem::path bundleFolder);

    void setBootHooks(BootHooks hooks);

    // GET "/boot/index" for the role; on code "200" groups and stores the lists, then (after a role
    // report) starts the timers unless they run and checks the level pop-up, then hands over the
    // table. Another code calls nothing; a failed transfer calls `failure` with its message.
    void bootIndex(const SuperRoleModel& role, bool isStartTimer, bool isReport, Tables success, Failure failure);
    // GET "/newmenu/index"; the whole reply on code "200", nothing on another code.
    void loadMenuData(const std::string& menuId, const std::string& roleId, const std::string& serverId,
                      std::function<void(const nlohmann::json& reply)> success, Failure failure);

    MenuLists& mDict() { return state_->table; }
    const MenuLists& mDict() const { return state_->table; }
    const SuperRoleModel& roleinfo() const { return state_->role; }
    void setRoleinfo(SuperRoleModel role) { state_->role = std::move(role); }
    const MallClient& client() const { return client_; }

private:
    struct State {
        MenuLists table;
        SuperRoleModel role;
        BootHooks hooks;
    };
    void onBootReply(const nlohmann::json& reply, const SuperRoleModel& role, bool isStartTimer, bool isReport, const Tables& success);

    const MallClient& client_;
    std::filesystem::path bundleFolder_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace gx

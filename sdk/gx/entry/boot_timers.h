// The boot timers a role's first report arms (lucky gift, online report, daily shop prompt, bug
// turntable prompt) on the countdown service, their prompts and stamps, the online report whose
// bug flag opens the store, and the level pop-up. Main thread.
#pragma once

#include "sdk/gx/core/boot_models.h"
#include "sdk/gx/core/countdown.h"
#include "sdk/gx/core/mall_client.h"
#include "sdk/gx/core/role_models.h"
#include "sdk/gx/core/tool.h"
#include "sdk/gx/windows/mall_window.h"
#include "sdk/gx/views/limit_buy_pop_view.h"

#include "platform/foundation/clock.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class UserDefaults;
namespace ui {
class Application;
class ImageLibrary;
}  // namespace ui
}  // namespace platform

namespace gx {

inline constexpr const char* kShowShopTimeKey = "kShowShopTime";
inline constexpr const char* kShowBugTimeKey = "kShowBugTime";

// Year, month and day of the clock's local date without padding or separators, then the user:
// "2026113u-1" for 13 November 2026. Stored stamps depend on this shape.
std::string dayStamp(const platform::WallClock& clock, const Text& superUserId);

class BootTimers {
public:
    struct Services {
        platform::RunLoop& loop;
        Countdown& countdown;
        const MallClient& client;
        platform::WallClock clock;
        // Without an application and its art no prompt or window shows; without defaults the
        // daily shop and the bug prompts, which need their stamps, are not armed.
        platform::ui::Application* app = nullptr;
        platform::ui::ImageLibrary* images = nullptr;
        platform::UserDefaults* defaults = nullptr;
        PropTileMaker makeTile = {};
        // The mall windows the prompts open; none: they open none.
        MallWindowMaker makeWindow = {};
    };

    // `tool` and everything the services name outlive the timers.
    BootTimers(Services services, GXJHTool& tool);
    ~BootTimers();
    BootTimers(const BootTimers&) = delete;
    BootTimers& operator=(const BootTimers&) = delete;

    void startAllTimer(const GXJHBootIndex& boot, const SuperRoleModel& role);
    // Arms "online_time_report": at its end one report, then the same arming again.
    void repeatOnlineTime(std::int64_t period, const SuperRoleModel& role, const GXJHBootIndex& boot);
    // GET "/boot/online"; a reply with the bug flag "1" opens the store over the gifts and discount.
    void bootOnline(const SuperRoleModel& role, const GXJHBootIndex& boot);
    // GET "/boot/level"; a gift with items shows the limit-buy pop-up.
    void bootLevel(const SuperRoleModel& role);
    void showLuckyGiftView();
    // POSTs the lucky-gift claim for the tool's role.
    void luckyGiftBtnClick();

private:
    struct Alive {};
    bool canShow() const;
    bool landscapeNow() const;
    bool isOpen(const platform::ui::Window& reference, MallMenuType type, bool landscape) const;
    void dismissOpen(const platform::ui::Window& reference, MallMenuType a, MallMenuType b, bool landscape) const;
    // Creates the window of the orientation with the role and the table's list, over the mall host.
    void openWindow(MallMenuType type, bool landscape, const SuperRoleModel& role, std::size_t position) const;
    void onShopTime(const std::weak_ptr<platform::ui::View>& reference, const SuperRoleModel& role);
    void onBugTime(const std::weak_ptr<platform::ui::View>& reference, const SuperRoleModel& role,
                   const GXJHBootIndex& boot);
    void onOnlineReply(const nlohmann::json& reply, const SuperRoleModel& role, const GXJHBootIndex& boot);
    void onLevelReply(const nlohmann::json& reply, const SuperRoleModel& role);
    void openStoreForBug(const platform::ui::Window& reference, const SuperRoleModel& role, const GXJHBootIndex& boot,
                         bool landscape) const;
    template <class Step>
    auto guarded(Step step);

    Services services_;
    GXJHTool& tool_;
    std::shared_ptr<Alive> alive_ = std::make_shared<Alive>();
};

}  // namespace gx

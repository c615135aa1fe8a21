// Boot timers, prompts and the level pop-up.
#include "sdk/gx/entry/boot_timers.h"

#include "sdk/gx/core/data_format.h"
#include "sdk/gx/core/level_models.h"
#include "sdk/gx/core/safe_access.h"
#include "sdk/gx/views/design_scale.h"
#include "sdk/gx/views/limit_time_pop_view.h"
#include "sdk/gx/views/lucky_gift_view.h"

#include "platform/foundation/gregorian_calendar.h"
#include "platform/foundation/user_defaults.h"
#include "platform/foundation/value_text.h"
#include "platform/ui/application.h"

#include <algorithm>
#include <cmath>

namespace gx {
namespace {

// Arms the countdowns after a role's boot index and shows the prompt or mall window each one leads
// to. startAllTimer checks the menus, window statuses and stored stamps, then arms each timer
// under its own key; when one ends, its handler checks the screen again, since windows may have
// opened or closed meanwhile. The online timer sends a report and arms itself again, and the
// report's reply may open the store. The level pop-up runs on a request of its own. Callbacks that
// use the object go through guarded, so late ones do nothing after destruction.
constexpr const char* kLuckKey = "luck_time";
constexpr const char* kOnlineKey = "online_time_report";
constexpr const char* kShopKey = "shop_time";
constexpr const char* kBugKey = "bug_time";

bool listed(const std::vector<std::string>& menus, std::string_view id) {
    return std::find(menus.begin(), menus.end(), id) != menus.end();
}

// The index at which the store opens on menu "15": 1 when menu "11" is switched on and comes
// before it, otherwise 0. A menu list of "11" and "15" gives 1, and "15" alone gives 0.
std::size_t bugPosition(const GXJHBootIndex& boot) { return listed(boot.menu_list, "11") ? 1 : 0; }

// A missing key yields a shared empty list, so callers can test empty() or size() directly and the
// table gains no entry from being asked. The reference points into the table, so do not keep it
// across changes to the table.
const std::vector<GXJHMenuItem>& listOf(const MenuLists& table, const char* key) {
    static const std::vector<GXJHMenuItem> none;
    const auto found = table.find(key);
    return found == table.end() ? none : found->second;
}

// Fills the first callback of each countdown, as the work here is done when the time is up.
void idle(double) {}

}  // namespace

std::string dayStamp(const platform::WallClock& clock, const Text& superUserId) {
    // Rounding down gives the whole second the clock is in; the date is the local one, so the
    // stamp changes at local midnight.
    const platform::CivilDate today = platform::localDateOf(static_cast<std::int64_t>(std::floor(clock.nowSeconds())));
    return std::to_string(today.year) + std::to_string(today.month) + std::to_string(today.day) + signText(superUserId);
}

BootTimers::BootTimers(Services services, GXJHTool& tool) : services_(std::move(services)), tool_(tool) {}

BootTimers::~BootTimers() = default;

// Wraps a callback so that it does nothing once the timers are gone.
template <class Step>
auto BootTimers::guarded(Step step) {
    // The weak pointer watches alive_, which is destroyed with the object. A step may therefore
    // capture `this`, because it is not entered once the token has gone.
    return [weak = std::weak_ptr<Alive>(alive_), step = std::move(step)](auto&&... args) {
        if (!weak.expired()) step(std::forward<decltype(args)>(args)...);
    };
}

// The order matters: keyWindow() is reached only with an application present. Handlers call this
// before they dereference the application or the image library.
bool BootTimers::canShow() const { return services_.app && services_.images && services_.app->keyWindow(); }

// Needs an application, so call it after canShow() or from a prompt that was shown through one.
bool BootTimers::landscapeNow() const { return isLandscape(services_.app->statusBarOrientation()); }

bool BootTimers::isOpen(const platform::ui::Window& reference, MallMenuType type, bool landscape) const {
    // The kind depends on orientation as well as type, so a portrait discount window does not
    // count as open when landscape is asked for.
    const std::string_view kind = mallWindowKind(type, landscape);
    for (const auto& window : openMallWindows(*services_.app, reference))
        if (window->kind() == kind) return true;
    return false;
}

void BootTimers::dismissOpen(const platform::ui::Window& reference, MallMenuType a, MallMenuType b,
                             bool landscape) const {
    for (const auto& window : openMallWindows(*services_.app, reference))
        if (window->kind() == mallWindowKind(a, landscape) || window->kind() == mallWindowKind(b, landscape))
            window->dissmiss();
}

void BootTimers::openWindow(MallMenuType type, bool landscape, const SuperRoleModel& role, std::size_t position) const {
    // Without a host, a maker or a window from the maker, nothing opens and the caller is not
    // told.
    platform::ui::View* host = mallHost(*services_.app);
    if (!host || !services_.makeWindow) return;
    const auto window = services_.makeWindow(type, landscape);
    if (!window) return;
    window->setUserInfo(role);
    // The table is keyed by the menu type's number as decimal text. Role and list are set before
    // showing, so the window has its content when it is given the start position.
    window->setMenuList(listOf(tool_.mDict(), std::to_string(static_cast<int>(type)).c_str()));
    window->showWithIndex(*host, position);
}

void BootTimers::startAllTimer(const GXJHBootIndex& boot, const SuperRoleModel& role) {
    const GXJHBootTime time = boot.time.value_or(GXJHBootTime{});
    // Remembers the key window at arming time without keeping it alive. If it has gone when a shop
    // or bug timer ends, or there was none, the handler shows nothing.
    std::weak_ptr<platform::ui::View> reference;
    if (services_.app)
        if (platform::ui::Window* key = services_.app->keyWindow()) reference = key->weak_from_this();
    Countdown& countdown = services_.countdown;

    // Armed only while the gift is unclaimed (luck_get 0), menu "1" is on, the delay is at least 1
    // and the window status is 1.
    if (boot.luck_get == 0 && listed(boot.menu_list, "1") && time.luck_time >= 1 && time.luck_win_status == 1)
        countdown.time(static_cast<double>(time.luck_time), idle,
                       guarded([this](const std::string&) { showLuckyGiftView(); }), kLuckKey);

    // Depends on the period alone, and like the lucky gift it is armed before the defaults are
    // needed, so both work without stored stamps.
    if (time.online_time_report >= 1) repeatOnlineTime(time.online_time_report, role, boot);

    platform::UserDefaults* defaults = services_.defaults;
    if (!defaults) return;
    const std::string shopStamp = dayStamp(services_.clock, role.super_user_id);
    // Today's stamp for this user means the prompt was already shown, so it is not armed again; a
    // new day or another user gives a different stamp.
    if (defaults->stringForKey(kShowShopTimeKey) != shopStamp && listed(boot.menu_list, "2") && time.shop_time >= 1 &&
        time.timeshop_win_status == 1 && !listOf(tool_.mDict(), kDiscountKey).empty())
        countdown.time(static_cast<double>(time.shop_time), idle,
                       guarded([this, reference, role](const std::string&) { onShopTime(reference, role); }), kShopKey);

    const auto stored = defaults->objectForKey(kShowBugTimeKey);
    // Here the stored value is not compared with today's: any text that is not blank keeps the
    // timer from being armed.
    if (isBlankString(stored ? &*stored : nullptr) && listed(boot.menu_list, "15") && time.bug_time >= 1 &&
        time.bug_win_status == 1 && !listOf(tool_.mDict(), kHallKey).empty())
        countdown.time(static_cast<double>(time.bug_time), idle,
                       guarded([this, reference, role, boot](const std::string&) { onBugTime(reference, role, boot); }),
                       kBugKey);
}

void BootTimers::onShopTime(const std::weak_ptr<platform::ui::View>& reference, const SuperRoleModel& role) {
    const auto window = std::static_pointer_cast<platform::ui::Window>(reference.lock());
    if (!window || !canShow()) return;
    // Returning before the stamp is written means that an already open discount window does not
    // use up the day's prompt.
    if (isOpen(*window, MallMenuType::Discount, landscapeNow())) return;
    // The stamp is made again when the timer ends, so one armed before midnight and ending after
    // it records the new day. The defaults exist here because startAllTimer arms this timer only
    // with them.
    services_.defaults->setString(kShowShopTimeKey, dayStamp(services_.clock, role.super_user_id));
    services_.defaults->synchronize();
    auto pop = std::make_shared<GXJHLimitTimePopView>(services_.loop, *services_.images,
                                                      services_.app->windows().screen(), services_.countdown);
    std::weak_ptr<platform::ui::View> weakWindow = window;
    pop->setViewBlock(guarded([this, weakWindow, role] {
        const auto window = std::static_pointer_cast<platform::ui::Window>(weakWindow.lock());
        if (!window) return;
        // Read when the prompt is answered, since the screen may have turned while it was showing.
        const bool landscape = landscapeNow();
        openWindow(MallMenuType::Discount, landscape, role, 0);
        // The new window is of type Discount, so this closes the store and gifts windows without
        // touching it.
        dismissOpen(*window, MallMenuType::Store, MallMenuType::Gifts, landscape);
    }));
    pop->show(*services_.app->keyWindow());
}

void BootTimers::onBugTime(const std::weak_ptr<platform::ui::View>& reference, const SuperRoleModel& role,
                           const GXJHBootIndex& boot) {
    const auto window = std::static_pointer_cast<platform::ui::Window>(reference.lock());
    if (!window || !canShow()) return;
    const bool landscape = landscapeNow();
    // An open store is left as it is, and neither the stamp nor the other windows change.
    if (isOpen(*window, MallMenuType::Store, landscape)) return;
    // The "bug" prefix sets this value apart from the shop stamp; what startAllTimer tests is that
    // it is not blank.
    services_.defaults->setString(kShowBugTimeKey, "bug" + dayStamp(services_.clock, role.super_user_id));
    services_.defaults->synchronize();
    dismissOpen(*window, MallMenuType::Discount, MallMenuType::Gifts, landscape);
    openWindow(MallMenuType::Store, landscape, role, bugPosition(boot));
}

void BootTimers::repeatOnlineTime(std::int64_t period, const SuperRoleModel& role, const GXJHBootIndex& boot) {
    // Each arming is for one period, and the next is made as this one ends, without waiting for
    // the reply. With a period of 300, reports go out after about 300, 600 and 900 seconds. Role
    // and boot are captured by value, so each round reports the data it was first armed with.
    services_.countdown.time(static_cast<double>(period), idle,
                             guarded([this, period, role, boot](const std::string&) {
                                 bootOnline(role, boot);
                                 repeatOnlineTime(period, role, boot);
                             }),
                             kOnlineKey);
}

void BootTimers::bootOnline(const SuperRoleModel& role, const GXJHBootIndex& boot) {
    const MallSettings& settings = services_.client.settings();
    // Generated once, because the query and the signature have to carry the same value.
    const std::string random = randomStr();
    NetworkManager::Params query{{"game_id", settings.gameId}};
    const auto add = [&query](const char* key, const Text& value) {
        if (value) query.emplace_back(key, *value);
    };
    add("role_id", role.superrole_id);
    add("server_id", role.service_id);
    add("player_level", role.role_level);
    query.emplace_back("random", random);
    // The order of the parts is fixed: game, role, server, random text, key. The player level is
    // sent but not signed, and the key goes into the hash without being sent as a parameter.
    query.emplace_back("sign", md5Text(settings.gameId + signText(role.superrole_id) + signText(role.service_id) +
                                       random + settings.gameKey));
    services_.client.get(settings.gameBase + "/boot/online", query,
                         guarded([this, role, boot](const nlohmann::json& reply) { onOnlineReply(reply, role, boot); }),
                         [](const std::string&) {});
}

void BootTimers::onOnlineReply(const nlohmann::json& reply, const SuperRoleModel& role, const GXJHBootIndex& boot) {
    if (MallClient::codeOf(reply) != "200") return;
    if (platform::textOfValue(valueForKeyPath(reply, "data.bug_time")) != "1") return;
    // The window status comes from the boot index captured at arming, not from this reply.
    if (boot.time.value_or(GXJHBootTime{}).bug_win_status != 1) return;
    if (listOf(tool_.mDict(), kHallKey).empty() || !canShow()) return;
    const platform::ui::Window& reference = *services_.app->keyWindow();
    const bool landscape = landscapeNow();
    // Gifts and discount close before the store is looked for, so they close even when the store
    // is already open. No stamp is written on this path, so a later report can open the store
    // again.
    dismissOpen(reference, MallMenuType::Gifts, MallMenuType::Discount, landscape);
    if (isOpen(reference, MallMenuType::Store, landscape)) return;
    openWindow(MallMenuType::Store, landscape, role, bugPosition(boot));
}

void BootTimers::bootLevel(const SuperRoleModel& role) {
    const MallSettings& settings = services_.client.settings();
    const std::string random = randomStr();
    NetworkManager::Params query{{"game_id", settings.gameId}};
    const auto add = [&query](const char* key, const Text& value) {
        if (value) query.emplace_back(key, *value);
    };
    add("role_id", role.superrole_id);
    add("server_id", role.service_id);
    add("platform_id", role.platform_id);
    add("level", role.role_level);
    query.emplace_back("random", random);
    // This signature differs from the online report's: platform and level are signed too, between
    // the server and the random text. Keep each order in step with its endpoint.
    query.emplace_back("sign", md5Text(settings.gameId + signText(role.superrole_id) + signText(role.service_id) +
                                       signText(role.platform_id) + signText(role.role_level) + random +
                                       settings.gameKey));
    services_.client.get(settings.gameBase + "/boot/level", query,
                         guarded([this, role](const nlohmann::json& reply) { onLevelReply(reply, role); }),
                         [](const std::string&) {});
}

void BootTimers::onLevelReply(const nlohmann::json& reply, const SuperRoleModel& role) {
    if (MallClient::codeOf(reply) != "200") return;
    const GXJHTimeLevelModel level = modelFrom<GXJHTimeLevelModel>(safeDictionaryForKeyPath(reply, "data"));
    // A reply without usable items shows no pop-up, so binData gets at least one item.
    if (level.items.empty() || !canShow()) return;
    platform::ui::Window& reference = *services_.app->keyWindow();
    auto pop = std::make_shared<GXJHLimitBuyPopView>(services_.loop, *services_.images,
                                                     services_.app->windows().screen(), services_.makeTile);
    pop->binData(level.items);
    // The pop-up's callback holds the window weakly, so it neither keeps it alive nor touches it
    // after it has gone.
    std::weak_ptr<platform::ui::View> weakWindow = reference.weak_from_this();
    pop->setCloseBlock(guarded([this, weakWindow, role] {
        const auto window = std::static_pointer_cast<platform::ui::Window>(weakWindow.lock());
        if (!window) return;
        const bool landscape = landscapeNow();
        // A discount window that is already open stays at its present position, and the other
        // windows stay too.
        if (isOpen(*window, MallMenuType::Discount, landscape)) return;
        dismissOpen(*window, MallMenuType::Store, MallMenuType::Gifts, landscape);
        const std::size_t count = listOf(tool_.mDict(), kDiscountKey).size();
        // Opens at the last discount entry: 3 entries give position 2. The test for 0 prevents the
        // unsigned subtraction from wrapping round.
        openWindow(MallMenuType::Discount, landscape, role, count == 0 ? 0 : count - 1);
    }));
    pop->show(reference);
}

void BootTimers::showLuckyGiftView() {
    if (!canShow()) return;
    platform::ui::Window& window = *services_.app->keyWindow();
    // The old pop-ups are collected first and dismissed afterwards, because dismissing may change
    // the subviews being walked. Holding them as shared pointers also keeps each one alive through
    // its own dismissal.
    std::vector<std::shared_ptr<GXJHLuckyGiftView>> old;
    // The kind check is what makes the static cast valid.
    for (const auto& view : window.subviews())
        if (view->kind() == GXJHLuckyGiftView::kKind) old.push_back(std::static_pointer_cast<GXJHLuckyGiftView>(view));
    for (const auto& pop : old) pop->dissmiss();
    auto pop = std::make_shared<GXJHLuckyGiftView>(services_.loop, *services_.images, services_.app->windows().screen());
    pop->setCloseBlock(guarded([this] { luckyGiftBtnClick(); }));
    pop->show(window);
}

void BootTimers::luckyGiftBtnClick() {
    Countdown& countdown = services_.countdown;
    const MallClient& client = services_.client;
    services_.client.signedClaim(
        "/boot/luck", ClaimValues{"1", "1", "1"}, tool_.roleinfo(),
        guarded([&countdown, &client](const nlohmann::json& reply) {
            if (MallClient::codeOf(reply) != "200") return;
            client.show("领取成功");
            // Once the claim has succeeded, a lucky-gift countdown still running is stopped so
            // that it does not prompt for a gift already taken; after any other code it keeps
            // running.
            if (countdown.checkExistTimer(kLuckKey)) countdown.cancelTimer(kLuckKey);
        }),
        [](const std::string&) {});
}

}  // namespace gx

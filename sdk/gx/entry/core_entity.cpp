// The entry's login, server check, role report and order.
#include "sdk/gx/entry/core_entity.h"

#include "sdk/gx/core/data_format.h"
#include "sdk/gx/core/safe_access.h"
#include "sdk/gx/core/server_check.h"
#include "sdk/gx/entry/detect_param.h"
#include "sdk/gx/views/prop_buttons.h"
#include "sdk/gx/views/design_scale.h"
#include "sdk/gx/views/no_set_pop_view.h"
#include "sdk/gx/views/notice_view.h"
#include "sdk/gx/vouchers/day_welfare_cell.h"
#include "sdk/gx/vouchers/por_day_welfare_cell.h"
#include "sdk/gx/windows/window_maker.h"

#include "platform/foundation/gregorian_calendar.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/secret_masking.h"
#include "platform/foundation/value_text.h"
#include "platform/runloop/run_loop.h"
#include "platform/ui/application.h"
#include "platform/ui/attributed_text.h"
#include "platform/ui/view_controller.h"

#include <chrono>
#include <mutex>
#include <cmath>
#include <utility>

namespace gx {
namespace {

// Measured from the call that was let through, not from its reply. It covers the login, the role
// report and the order, each with a flag of its own.
constexpr std::chrono::seconds kGuardWindow{1};
constexpr std::chrono::seconds kOpenerWindow{2};

// A reply value as a format prints an object: text as it is, digits, "(null)" when missing.
std::string replyText(const nlohmann::json& reply, std::string_view path) {
    return platform::textOfValue(valueForKeyPath(reply, path));
}

// Blank for the login answer: a missing or null value and a blank text alike.
bool isBlankLoginValue(const std::string& text) { return text == "<null>" || isBlankString(text); }

// An order id: a non-blank text or a whole number; null, containers and the like are none.
std::optional<std::string> usableOrderId(const nlohmann::json* id) {
    if (!id) return std::nullopt;
    // The number 1024 becomes "1024". A fraction such as 12.5 is no integer and no string, so it
    // falls through to nullopt.
    if (id->is_number_integer()) return id->dump();
    if (id->is_string() && !isBlankString(id->get_ref<const std::string&>())) return id->get<std::string>();
    return std::nullopt;
}

// The game may pass its keys as JSON text or as an object, and both end up as an object here. A
// text that parses to an array, a bare number or null gives nullopt, which the callers turn into a
// message.
std::optional<nlohmann::json> objectArgument(const nlohmann::json& argument) {
    if (argument.is_string()) {
        auto parsed = jsonWithString(argument.get_ref<const std::string&>());
        if (parsed && parsed->is_object()) return parsed;
        return std::nullopt;
    }
    if (argument.is_object()) return argument;
    return std::nullopt;
}

// A flat copy of the request's fields, used as the params handed to the channel bridge, so the
// bridge gets the same random and sign the server got.
nlohmann::json fieldsObject(const NetworkManager::Params& fields) {
    nlohmann::json object = nlohmann::json::object();
    for (const auto& [name, value] : fields) object[name] = value;
    return object;
}

}  // namespace

std::string birthdayFor(const platform::WallClock& clock) {
    // Floor, not a bare cast, keeps a fraction before the epoch in the earlier second: -0.5
    // becomes -1, where a cast would give 0.
    const auto now = static_cast<std::int64_t>(std::floor(clock.nowSeconds()));
    const platform::CivilDate today = platform::localDateOf(now);
    // From 2024-05-20, 19 years back is 2005-05-20, 2 months back is 2005-03-20 and 1 day back is
    // 2005-03-19. If the calendar gives no date, today's is formatted instead.
    const auto back = platform::addToDate(today, -19, -2, -1);
    return platform::formatDate(back.value_or(today));
}

namespace {

// The level pop-up's tiles: the caller's, else the general prop tile when there is a screen to
// measure for; without one the pop-up shows no tiles.
PropTileMaker tileMaker(const VOVCoreEntity::Services& services) {
    if (services.makeTile) return services.makeTile;
    if (!services.app || !services.images || !services.fonts) return {};
    return propsButtonMaker(
        GXViewKit{*services.images, *services.fonts, services.app->windows(), services.loop, services.remoteImages});
}

}  // namespace

// Members are built in the order the class declares them, not the order written here.
// windowMaker() reads services_, client_ and alive_, and bootTimers_ takes client_, windowMaker_
// and tool_, so those must stay declared ahead of their users.
VOVCoreEntity::VOVCoreEntity(Services services)
    : services_(std::move(services)),
      client_(services_.net, services_.settings, services_.showError, services_.log),
      windowMaker_(windowMaker()),
      bridge_(services_.sdk, services_.loop, services_.settings.aggregationBase, services_.log),
      tool_(client_, services_.bundleFolder),
      bootTimers_({services_.loop, services_.countdown, client_, services_.clock, services_.app, services_.images,
                   services_.defaults, tileMaker(services_), windowMaker_},
                  tool_) {
    // bootTimers_ is built from tool_, yet tool_ has to call back into bootTimers_. The circle can
    // only be closed here in the body, once both exist.
    tool_.setBootHooks({[this](const GXJHBootIndex& boot, const SuperRoleModel& role, MenuLists&) {
                            bootTimers_.startAllTimer(boot, role);
                        },
                        [this](const SuperRoleModel& role, MenuLists&) { bootTimers_.bootLevel(role); }});
    // state_ doubles as the sign of life. The entity is its lasting owner, so when this weak
    // pointer has expired the entity is gone, and callbacks test it before they touch this.
    std::weak_ptr<State> weak = state_;
    channelListener_ = std::make_shared<ChannelListener>();
    channelListener_->loginCallBack = [this, weak](const nlohmann::json& login) {
        if (!weak.expired()) onChannelLogin(login);
    };
    // The bridge's own value is ignored. The listener gets the server's reply that onRoleReply
    // stored, copied now so that a later report cannot change it before the posted answer runs.
    channelListener_->updateRoleCallBack = [this, weak](const nlohmann::json&) {
        if (weak.expired()) return;
        const nlohmann::json reply = state_->rolesurperdic;
        answer([reply](VOVCoreEntityDelegate& listener) {
            if (listener.getUpdateRoleCallBack) listener.getUpdateRoleCallBack(reply);
        });
    };
    channelListener_->logOutCallBack = [this, weak](std::string_view) {
        if (!weak.expired()) onChannelLogout();
    };
}

VOVCoreEntity::~VOVCoreEntity() = default;

namespace {

std::mutex& sharedMutex() {
    static std::mutex mutex;
    return mutex;
}

std::unique_ptr<VOVCoreEntity>& sharedSlot() {
    static std::unique_ptr<VOVCoreEntity> entity;
    return entity;
}

}  // namespace

VOVCoreEntity& VOVCoreEntity::install(Services services) {
    std::lock_guard lock(sharedMutex());
    auto& slot = sharedSlot();
    // The entity is constructed while the lock is held, and std::mutex is not recursive, so
    // nothing the constructor calls may call install or sharedInstance on this thread.
    if (!slot) slot = std::make_unique<VOVCoreEntity>(std::move(services));
    return *slot;
}

// The lock covers only the reading of the slot. The pointer stays the slot's property and dangles
// after resetForTests, so it should not be kept across that call.
VOVCoreEntity* VOVCoreEntity::sharedInstance() {
    std::lock_guard lock(sharedMutex());
    return sharedSlot().get();
}

void VOVCoreEntity::resetForTests() {
    // Declared outside the locked block so that the entity is destroyed after the mutex is
    // released; teardown code that asks for sharedInstance would otherwise deadlock. The
    // moved-from slot is null, so the next install makes a new entity.
    std::unique_ptr<VOVCoreEntity> gone;
    {
        std::lock_guard lock(sharedMutex());
        gone = std::move(sharedSlot());
    }
}

bool VOVCoreEntity::repostedToMain(std::function<void(VOVCoreEntity&)> call) {
    // The entry methods call this first and return when it answers true. The reposted call then
    // enters the same method on the main thread, gets false here and carries on, so arguments must
    // be captured by value.
    if (std::this_thread::get_id() == mainThread_) return false;
    std::weak_ptr<State> weak = state_;
    services_.loop.post([this, weak, call = std::move(call)] {
        if (!weak.expired()) call(*this);
    });
    return true;
}

void VOVCoreEntity::clearSession() {
    State& state = *state_;
    // With this back to false, the first role report after the next login hands bootIndex false
    // again, as on a fresh start.
    state.isStartTimer = false;
    state.superUserId.clear();
    // Dropping the accepted role and its level also resets the repeat test in
    // gxjh_superRoleUpdate, so the same character at the same level is reported again after a new
    // login. loginResponse and rolesurperdic are left as they were.
    state.roleModel.reset();
    state.payModel.reset();
    state.roleLevel.reset();
    ++state.session;
}

void VOVCoreEntity::gxjh_logout() {
    if (repostedToMain([](VOVCoreEntity& self) { self.gxjh_logout(); })) return;
    // onChannelLogout clears again when the bridge answers, so one logout can raise the session
    // count by two. That does no harm because onPayResult only compares the counts for equality.
    clearSession();
    // The bridge answers inside this call, so the channel logout below has run when it returns.
    bridge_.logout();
}

void VOVCoreEntity::onChannelLogout() {
    clearSession();
    // Done before the listener hears: it rebuilds the game on a new root view, where the windows
    // shown on the old one would no longer be found, and their openers would stay blocked.
    services_.countdown.cancelAll();
    dismissMallWindows();
    // Called directly and not through answer, which would post it to a later turn, after
    // gxjh_logout has returned. The locked pointer keeps the listener alive during the call.
    if (const auto listener = state_->delegate.lock(); listener && listener->logOutCallBack)
        listener->logOutCallBack("success");
}

void VOVCoreEntity::dismissMallWindows() {
    if (!services_.app) return;
    platform::ui::Window* window = services_.app->keyWindow();
    if (!window) return;
    for (const auto& mall : openMallWindows(*services_.app, *window)) mall->dissmiss();
}

// Each opener pairs its list type with a flag of its own, so one window's flag does not hold back
// the other two.
void VOVCoreEntity::gxjh_openGmShop() { openMall(MallMenuType::Gifts, &State::isOpenGiftProps); }
void VOVCoreEntity::gxjh_openResourceStore() { openMall(MallMenuType::Store, &State::isOpenHallProps); }
void VOVCoreEntity::gxjh_openSuperDiscount() { openMall(MallMenuType::Discount, &State::isOpenDiscountProps); }

// Checks the role, asks the tool for the boot index and leaves the rest to onMenus, which gets the
// same type and flag. The reply comes back through a callback, so no window is up yet when this
// returns.
void VOVCoreEntity::openMall(MallMenuType type, bool State::*flag) {
    if (repostedToMain([type, flag](VOVCoreEntity& self) { self.openMall(type, flag); })) return;
    if ((*state_).*flag) return;
    // Before a role has been accepted, an empty model goes through the same field check, so that
    // case needs no branch of its own.
    const SuperRoleModel role = state_->roleModel.value_or(SuperRoleModel{});
    if (const auto message = firstBlankRoleField(role)) {
        show(*message);
    } else {
        std::weak_ptr<State> weak = state_;
        tool_.bootIndex(
            role, false, false,
            [this, weak, type, flag](const MenuLists& table) {
                if (!weak.expired()) onMenus(type, flag, table);
            },
            [](const std::string&) {});
    }
    std::weak_ptr<State> weak = state_;
    services_.loop.addTimer(kOpenerWindow, [weak, flag] {
        if (const auto state = weak.lock()) (*state).*flag = false;
    });
}

void VOVCoreEntity::onMenus(MallMenuType type, bool State::*flag, const MenuLists& table) {
    if (!services_.app) return;
    platform::ui::View* host = mallHost(*services_.app);
    if (!host) return;
    // The lists are keyed by the decimal text of the type's enum value: a type with value 3 is
    // looked up under "3". A missing key and an empty list are treated alike.
    const auto found = table.find(std::to_string(static_cast<int>(type)));
    if (found == table.end() || found->second.empty()) {
        if (!services_.images) return;
        platform::ui::Window* window = services_.app->keyWindow();
        // The pop-ups are gathered first and dismissed afterwards, so the walk over the subviews
        // has ended before a dismissal can change that list. Clearing them keeps repeated calls
        // from stacking pop-ups.
        std::vector<std::shared_ptr<GXJHNoSetPopView>> old;
        for (const auto& view : window->subviews())
            if (view->kind() == GXJHNoSetPopView::kKind) old.push_back(std::static_pointer_cast<GXJHNoSetPopView>(view));
        for (const auto& pop : old) pop->dissmiss();
        auto pop = std::make_shared<GXJHNoSetPopView>(services_.loop, *services_.images, services_.app->windows().screen());
        pop->show(*window);
        return;
    }
    const bool landscape = isLandscape(services_.app->statusBarOrientation());
    // The maker is empty when the application, images or fonts were absent at construction, and it
    // may also return no window. Either way nothing is shown and the flag stays unset.
    const auto window = windowMaker_ ? windowMaker_(type, landscape) : nullptr;
    if (!window) return;
    // The role, the list and the close handler are all in place before showWithIndex, so the
    // window cannot appear without its data or close before anyone listens.
    window->setUserInfo(state_->roleModel.value_or(SuperRoleModel{}));
    window->setMenuList(found->second);
    std::weak_ptr<State> weak = state_;
    if (type == MallMenuType::Gifts) {
        // A value of 1 means the player wants to recharge: the listener gets "openChargeView" on a
        // later turn. Any value, 1 included, drops the flag at once.
        window->setPropsCloseBlock([this, weak, flag](int value) {
            if (weak.expired()) return;
            if (value == 1)
                answer([](VOVCoreEntityDelegate& listener) {
                    if (listener.rechargeCallBack) listener.rechargeCallBack("openChargeView");
                });
            (*state_).*flag = false;
        });
    } else {
        // The store's and the discount window's handler takes no value: no recharge follows them.
        window->setCloseBlock([this, weak, flag] {
            if (!weak.expired()) (*state_).*flag = false;
        });
    }
    window->showWithIndex(*host, 0);
    (*state_).*flag = true;
}

MallWindowMaker VOVCoreEntity::windowMaker() {
    if (!services_.app || !services_.images || !services_.fonts) return {};
    // The constructor runs this while filling windowMaker_, before state_ exists, so the order
    // callback has to watch alive_, which is declared earlier, instead of state_.
    std::weak_ptr<bool> weak = alive_;
    GXViewKit kit{*services_.images, *services_.fonts, services_.app->windows(), services_.loop, services_.remoteImages};
    GiftPageTable pages = landscapeGiftPages(services_.propertyList);
    addVoucherPages(pages, services_.keyboard);
    PortraitPageTable portraitPages = portraitGiftPages(services_.propertyList);
    addPortraitVoucherPages(portraitPages, services_.keyboard);
    // An order from a window arrives as text and goes through gxjh_superOrder like one from the
    // game. It is parsed by objectArgument and counts against the same one-second order guard.
    return mallWindowMaker({{kit, client_, services_.countdown},
                            services_.notifications,
                            [this, weak](const std::string& order) {
                                if (!weak.expired()) gxjh_superOrder(order);
                            },
                            std::move(pages), std::move(portraitPages)});
}

void VOVCoreEntity::onPayResult(bool paid, const SuperPayModel& pay, unsigned session) {
    nlohmann::json order = nlohmann::json::object();
    // A result made under session 3 that arrives once a logout has raised the count finds a
    // mismatch. The listener still hears success or failure, but with an empty object that names
    // no order.
    if (session == state_->session) {
        if (pay.superOrderID) order["order_id"] = *pay.superOrderID;
        if (pay.game_order_sn) order["cpOrder"] = *pay.game_order_sn;
    }
    platform::NotificationCenter& notifications = services_.notifications;
    std::weak_ptr<State> weak = state_;
    // The closure keeps the weak state and a reference to the notification centre, not this, so
    // the centre must outlive the loop's pending calls. The listener hears first; the paid
    // notification goes out even when no listener is set.
    services_.loop.post([weak, paid, order, &notifications] {
        const auto state = weak.lock();
        if (!state) return;
        if (const auto listener = state->delegate.lock()) {
            const auto& callback = paid ? listener->getPaySuccessCallBack : listener->getPayFailCallBack;
            if (callback) callback(order);
        }
        if (paid) notifications.post(kPaySuccessNotification);
    });
}

bool VOVCoreEntity::didFinishLaunching() {
    State& state = *state_;
    // Read first because the notice request just below takes it, and later the login form, the
    // role report and the fault reports do too.
    state.platformId = bridge_.platformId();
    std::weak_ptr<State> weak = state_;
    // Tested so that a second start-up call keeps the reporter already in place.
    if (!faultReporter_)
        faultReporter_.emplace([this, weak](const std::string& text, long kind, const std::string& site) {
            if (!weak.expired()) handleCrashException(text, kind, site);
        });
    gxSetNoticeView(client_, state.platformId, [this, weak](NoticeData notice) {
        if (!weak.expired()) showNotice(std::move(notice));
    });
    state.isStartTimer = state.isOpenGiftProps = state.isOpenHallProps = state.isOpenDiscountProps = false;
    state.isRoleReport = state.isPayData = state.isLogin = false;
    bridge_.didFinishLaunching();
    return true;
}

void VOVCoreEntity::handleCrashException(const std::string& text, long kind, const std::string& site) {
    if (repostedToMain([text, kind, site](VOVCoreEntity& self) { self.handleCrashException(text, kind, site); })) return;
    // The pair is recorded before the fields are built, so a fault whose fields come back empty is
    // not tried again. Text is not part of the key: kind 2 twice at one site is one report, and
    // kind 2 at another site is a second. A logout does not clear the set.
    if (!state_->reportedFaults.emplace(kind, site).second) return;
    const auto fields = crashReportFields(services_.settings, state_->platformId, platform::maskSecrets(text), kind,
                                          services_.clock);
    if (fields) crashIndex(client_, *fields);
}

void VOVCoreEntity::showNotice(NoticeData notice) {
    if (!services_.app || !services_.fonts) return;
    platform::ui::Window* window = services_.app->keyWindow();
    if (!window) return;
    // The panel's link handler captures this pointer and not the entity, so links work without the
    // entity, but the application must outlive the panel.
    platform::ui::Application* app = services_.app;
    auto panel = std::make_shared<JHGXNoticeView>(
        *services_.fonts, services_.webFetcher, app->windows().screen(),
        [app](const std::string& url) { app->openURL(url); }, client_.logger());
    panel->notice_url = std::move(notice.notice_url);
    panel->notice_type = std::move(notice.notice_type);
    panel->notice_content = std::move(notice.notice_content);
    panel->notice_title = std::move(notice.notice_title);
    panel->show(*window);
}

void VOVCoreEntity::show(const std::string& message) const {
    if (services_.showError) services_.showError(message);
}

// Refused calls do not extend the wait. With calls at 0 s, 0.4 s and 1.2 s, the first passes, the
// second is dropped and the third passes, because the flag fell at 1 s.
bool VOVCoreEntity::openWindow(bool State::*guard) {
    if ((*state_).*guard) return false;
    (*state_).*guard = true;
    std::weak_ptr<State> weak = state_;
    services_.loop.addTimer(kGuardWindow, [weak, guard] {
        if (const auto state = weak.lock()) (*state).*guard = false;
    });
    return true;
}

// The step runs after the caller has returned, so it must own what it uses: capture values, never
// references to locals. A listener replaced in the meantime means the new one gets the answer.
void VOVCoreEntity::answer(std::function<void(VOVCoreEntityDelegate&)> step) {
    std::weak_ptr<State> weak = state_;
    services_.loop.post([weak, step = std::move(step)] {
        const auto state = weak.lock();
        if (!state) return;
        if (const auto listener = state->delegate.lock()) step(*listener);
    });
}

void VOVCoreEntity::gxjh_setStartLoginListener(std::weak_ptr<VOVCoreEntityDelegate> listener) {
    state_->delegate = std::move(listener);
    // The same channel listener object is handed over each time, so calling this again only swaps
    // who receives the answers.
    bridge_.setStartLoginListener(channelListener_);
}

void VOVCoreEntity::gxjh_lightLoginStart() {
    if (repostedToMain([](VOVCoreEntity& self) { self.gxjh_lightLoginStart(); })) return;
    if (!openWindow(&State::isLogin)) return;
    bridge_.lightLoginStart();
}

void VOVCoreEntity::onChannelLogin(const nlohmann::json& login) {
    const std::string token = replyText(login, "token");
    const std::string uid = replyText(login, "uid");
    std::string channelCode = replyText(login, "channel_code");
    // A blank code is sent as an empty field and not left out, so the form has the same six fields
    // for every channel.
    if (isBlankString(channelCode)) channelCode.clear();
    const NetworkManager::Params form{{"game_id", services_.settings.gameId}, {"token", token},
                                      {"platform_id", state_->platformId}, {"uid", uid},
                                      {"channel_code", channelCode}, {"os_type", "2"}};
    std::weak_ptr<State> weak = state_;
    client_.post(
        bridge_.loginUrl(), form,
        [this, weak](const nlohmann::json& reply) {
            if (!weak.expired()) onLoginReply(reply);
        },
        // The network manager has shown why; the player is not left without a way back in.
        [this, weak](const std::string&) {
            services_.loop.post([this, weak] {
                if (!weak.expired()) bridge_.restartLogin();
            });
        });
}

void VOVCoreEntity::onLoginReply(const nlohmann::json& reply) {
    // Kept before any check, so a refused reply is stored as well. onRoleReply later passes
    // whatever is here to the channel as the login's response.
    state_->loginResponse = reply;
    // A server that refuses the login says so in the code, whatever else the reply carries.
    if (MallClient::codeOf(reply) != "200") return;
    // Both values must pass before anything is stored or answered. Length is counted in UTF-16
    // units: the token "abcde" has 5 and is refused, "abcdef" has 6 and is accepted.
    const std::string userId = replyText(reply, "data.super_user_id");
    const std::string token = replyText(reply, "data.token");
    // A reply without a user or a token is a refused login, not a login as "(null)".
    // Counted as the game's strings count it: a short token in wide characters is still short.
    if (isBlankLoginValue(userId) || isBlankLoginValue(token) || platform::ui::toUtf16(token).size() <= 5) return;
    state_->superUserId = userId;
    // Only the user and the token come from the reply; auth is a constant and the birthday is
    // worked out from the clock.
    const nlohmann::json answerDictionary = {
        {"super_user_id", userId}, {"token", token}, {"auth", "1"}, {"birthday", birthdayFor(services_.clock)}};
    answer([answerDictionary](VOVCoreEntityDelegate& listener) {
        if (listener.loginCallBack) listener.loginCallBack(answerDictionary);
    });
}

void VOVCoreEntity::gxjh_canEnterGame(const std::string& serviceId, const std::string& serviceName) {
    if (repostedToMain([serviceId, serviceName](VOVCoreEntity& self) { self.gxjh_canEnterGame(serviceId, serviceName); }))
        return;
    // The first failing check shows its message and ends the call. canEnterListenCallBack is not
    // called then, so the game gets neither "1" nor "0".
    if (isBlankString(serviceId)) return show("区服ID为空");
    if (isBlankString(serviceName)) return show("区服名为空");
    if (isBlankString(state_->superUserId)) return show("未检测到您的登录信息");
    const auto reply = [this](const std::string& status) {
        answer([status](VOVCoreEntityDelegate& listener) {
            if (listener.canEnterListenCallBack) listener.canEnterListenCallBack(status);
        });
    };
    std::weak_ptr<State> weak = state_;
    // The texts given to both handlers are dropped: the listener learns only the outcome.
    canEnterGame(
        client_, serviceId, serviceName, state_->superUserId,
        [weak, reply](const std::string&) {
            if (!weak.expired()) reply("1");
        },
        [weak, reply](const std::string&) {
            if (!weak.expired()) reply("0");
        });
}

void VOVCoreEntity::gxjh_superRoleUpdate(const nlohmann::json& argument) {
    if (repostedToMain([argument](VOVCoreEntity& self) { self.gxjh_superRoleUpdate(argument); })) return;
    // The guard is taken before the argument is looked at, so a malformed report also uses up the
    // second.
    if (!openWindow(&State::isRoleReport)) return;
    const auto object = objectArgument(argument);
    if (!object) return show("未检测到您的登录信息");
    SuperRoleModel role = roleModelFrom(*object).value_or(SuperRoleModel{});
    // The user, game and platform are the SDK's own and overwrite whatever the game sent under
    // those keys.
    role.super_user_id = state_->superUserId;
    role.game_id = services_.settings.gameId;
    role.platform_id = state_->platformId;
    // This check and completeRoleDefaults must both stay ahead of the signature and the field
    // list, which dereference the optional fields without testing them.
    if (const auto message = firstBlankRoleField(role)) return show(*message);
    completeRoleDefaults(role);

    const std::string random = randomStr();
    // The parts are joined without separators, in this order. User "u1", game "7", service "3" and
    // random "r" give "u173r" followed by the key, so reordering them changes the sign.
    const std::string sign =
        md5Text(*role.super_user_id + *role.game_id + *role.service_id + random + services_.settings.aggregationKey);
    const NetworkManager::Params fields{
        {"super_user_id", *role.super_user_id}, {"game_id", *role.game_id},
        {"service_id", *role.service_id},       {"service_name", *role.service_name},
        {"role_id", *role.role_id},             {"role_name", *role.role_name},
        {"role_level", *role.role_level},       {"power_value", *role.power_value},
        {"describe", *role.describe},           {"money", *role.money},
        {"experience", *role.experience},       {"random", random},
        {"sign", sign},                         {"os_type", "2"}};
    // Another character or server at the same level is a new role: dropping it would leave the
    // orders going out under the earlier one.
    const auto& accepted = state_->roleModel;
    // Only an accepted report sets the values compared here, so a refused one can be sent again
    // unchanged. Role "9" on service "1" at level "30" is sent once, and again at "31"; a new name
    // or power value alone sends nothing. The return is silent.
    if (accepted && accepted->role_id == role.role_id && accepted->service_id == role.service_id &&
        state_->roleLevel == role.role_level)
        return;
    std::weak_ptr<State> weak = state_;
    client_.post(
        services_.settings.aggregationBase + "/role/index", fields,
        [this, weak, role, fields](const nlohmann::json& reply) {
            if (!weak.expired()) onRoleReply(reply, role, fields);
        },
        nullptr);
}

void VOVCoreEntity::onRoleReply(const nlohmann::json& reply, SuperRoleModel role, const NetworkManager::Params& fields) {
    state_->rolesurperdic = reply;
    if (MallClient::codeOf(reply) != "200") return;
    // The server's id goes into a field of its own. role_id keeps the game's id, which the repeat
    // test compares with the next report.
    role.superrole_id = replyText(reply, "data.role_id");
    state_->roleModel = role;
    state_->roleLevel = role.role_level;
    // The old flag value is passed before it is set: the first accepted report of a session hands
    // over false, later ones true.
    tool_.bootIndex(role, state_->isStartTimer, true, nullptr, [](const std::string&) {});
    state_->isStartTimer = true;

    ChannelRoleInfo info;
    info.serviceId = signText(role.service_id);
    info.serviceName = signText(role.service_name);
    // The channel is given the server's role id here, not the game's role_id.
    info.roleId = signText(role.superrole_id);
    info.roleName = signText(role.role_name);
    info.roleLevel = signText(role.role_level);
    info.powerValue = signText(role.power_value);
    info.params = fieldsObject(fields);
    info.responseObject = state_->loginResponse;
    std::weak_ptr<State> weak = state_;
    services_.loop.post([this, weak, info = std::move(info)] {
        if (!weak.expired()) bridge_.superRoleUpdate(info);
    });
}

void VOVCoreEntity::gxjh_superOrder(const nlohmann::json& argument) {
    if (repostedToMain([argument](VOVCoreEntity& self) { self.gxjh_superOrder(argument); })) return;
    if (!openWindow(&State::isPayData)) return;
    const auto object = objectArgument(argument);
    if (!object) return show("role_id为空");
    SuperPayModel order = payModelFrom(*object).value_or(SuperPayModel{});
    order.super_user_id = state_->superUserId;
    const SuperRoleModel role = state_->roleModel.value_or(SuperRoleModel{});
    // The accepted role is applied after parsing and before the blank check, so the check sees the
    // order as completed by the role.
    applyRole(order, role);
    if (const auto message = firstBlankPayField(order)) return show(*message);

    const std::string package = services_.net.identity().packageName;
    const std::string random = randomStr();
    // Joined in this order without separators: user "u1", platform "5", order number "A77", game
    // "7" and random "r" give "u15A777r" followed by the key. The order differs from the role
    // report's.
    const std::string sign = md5Text(*order.super_user_id + signText(role.platform_id) + *order.game_order_sn +
                                     signText(role.game_id) + random + services_.settings.aggregationKey);
    NetworkManager::Params fields{{"good_id", *order.good_id},
                                  {"good_name", *order.good_name},
                                  {"platform_id", signText(role.platform_id)},
                                  {"game_id", signText(role.game_id)},
                                  {"game_order_sn", *order.game_order_sn},
                                  {"package", package},
                                  {"super_user_id", *order.super_user_id},
                                  {"power_value", signText(role.power_value)},
                                  {"money", *order.money},
                                  {"service_id", signText(role.service_id)},
                                  {"service_name", signText(role.service_name)},
                                  {"role_id", signText(role.role_id)},
                                  {"role_name", signText(role.role_name)},
                                  {"remark", signText(order.remark)},
                                  {"os_type", "2"},
                                  {"random", random},
                                  {"sign", sign}};
    // Set on the model as well as in the fields, so the copy that onOrderReply stores as payModel
    // carries it.
    order.package = package;
    std::weak_ptr<State> weak = state_;
    client_.post(
        bridge_.orderUrl(), fields,
        [this, weak, order, fields](const nlohmann::json& reply) {
            if (!weak.expired()) onOrderReply(reply, order, fields);
        },
        nullptr);
}

void VOVCoreEntity::onOrderReply(const nlohmann::json& reply, SuperPayModel order, const NetworkManager::Params& fields) {
    const bool accepted = MallClient::codeOf(reply) == "200";
    const std::optional<std::string> usableId = usableOrderId(valueForKeyPath(reply, "data.order_id"));
    // A usable id is taken as it is. Without one, an accepted order gets an empty id, and a
    // refused one gets the reply's value as text, for example "(null)" when it is missing.
    const std::string orderId = usableId ? *usableId : accepted ? "" : replyText(reply, "data.order_id");
    order.superOrderID = orderId;
    state_->payModel = order;
    std::weak_ptr<State> weak = state_;
    if (!accepted) {
        const std::string message = replyText(reply, "msg");
        services_.loop.post([this, weak, message] {
            if (!weak.expired()) show(message);
        });
        // The game waits for an answer to every order it placed.
        onPayResult(false, order, state_->session);
        return;
    }
    // An accepted order the server gave no id would be paid under none: it failed.
    if (!usableId) {
        services_.loop.post([this, weak] {
            if (!weak.expired()) show("下单失败，请稍后重试");
        });
        // The listener's failure answer still names the order, with an empty order_id and the
        // game's own number under cpOrder.
        onPayResult(false, order, state_->session);
        return;
    }
    const SuperRoleModel role = state_->roleModel.value_or(SuperRoleModel{});
    ChannelOrderInfo info;
    info.goodID = signText(order.good_id);
    info.payMoney = signText(order.money);
    info.goodName = signText(order.good_name);
    // The channel receives the server's order id as the order number. The game's own game_order_sn
    // stays in the model and returns to the game as cpOrder.
    info.gameOrderSn = orderId;
    info.serviceId = signText(order.service_id);
    info.serviceName = signText(order.service_name);
    info.roleId = signText(role.superrole_id);
    info.roleName = signText(order.role_name);
    info.powerValue = signText(role.power_value);
    info.remark = signText(order.remark);
    info.params = fieldsObject(fields);
    info.responseObject = reply;
    // The result names this order even when a later one has replaced payModel by then.
    ChannelBridge::PayAnswer payAnswer = [this, weak, order, session = state_->session](bool paid) {
        if (!weak.expired()) onPayResult(paid, order, session);
    };
    services_.loop.post([this, weak, info = std::move(info), payAnswer = std::move(payAnswer)] {
        if (!weak.expired()) bridge_.superOrder(info, payAnswer);
    });
}

}  // namespace gx

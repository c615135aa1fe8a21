// The concrete platform's event table, login, server check, pay, role reports, logout and openers,
// and the props-mall core's delegate callbacks.
#include "app/bridge_platform.h"

#include "app/event_observer.h"
#include "app/json.h"
#include "engine/core/logger.h"
#include "platform/foundation/pasteboard.h"
#include "platform/foundation/secret_masking.h"
#include "sdk/gx/entry/core_entity.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

namespace app {

namespace {

// A record's text value as the order and report carry it: as the game sent it, absent as "".
nlohmann::json sent(const nlohmann::json& value) { return value.is_null() ? nlohmann::json("") : value; }

std::string masked(std::string_view text) { return platform::maskSecrets(text); }

std::string maskedJson(const nlohmann::json& value) { return platform::maskSecrets(value.dump()); }

// A message member as a text for the core: a text as it is, a number as its digits.
std::optional<std::string> memberText(const nlohmann::json& object, const char* name) {
    // None stands for absent or null, which lets callers tell a missing member from an empty text.
    const auto found = object.find(name);
    if (found == object.end() || found->is_null()) return std::nullopt;
    return recordText(*found);
}

// "appId" when present, read as an integer (a text as its decimal digits, else 0).
std::optional<std::int64_t> appIdOf(const nlohmann::json& object) {
    const auto id = object.find("appId");
    if (id == object.end()) return std::nullopt;
    if (id->is_number_integer()) return id->get<std::int64_t>();
    if (id->is_number()) {
        const double value = id->get<double>();
        // The bound lies just below the largest 64-bit integer, about 9.22e18, because converting
        // a larger double is undefined. So 100.7 gives 100 and 1e19 gives 0.
        return std::isfinite(value) && std::fabs(value) < 9.2e18 ? static_cast<std::int64_t>(value) : 0;
    }
    // Reading stops at the first character that is no digit: "42abc" gives 42 and "abc" gives 0. A
    // number too large is clamped to the limit of the type.
    if (id->is_string()) return std::strtoll(id->get<std::string>().c_str(), nullptr, 10);
    // Null, a boolean, an array or an object counts as present with the value 0, so it still
    // overwrites the caller's appId.
    return 0;
}

}  // namespace

ZEDazuzuzeZuziriro::ZEDazuzuzeZuziriro(BridgeServices services, PlatformServices platform)
    : DIVarazaro(std::move(services)), platform_(platform) {}

ZEDazuzuzeZuziriro::~ZEDazuzuzeZuziriro() = default;

// Needs the bridge to be owned by a shared_ptr already, so nothing that calls this may run in the
// constructor.
std::weak_ptr<ZEDazuzuzeZuziriro> ZEDazuzuzeZuziriro::weakSelf() {
    return std::static_pointer_cast<ZEDazuzuzeZuziriro>(shared_from_this());
}

// A core given at construction wins over the shared instance. The result can be null, which is why
// callers test it before use.
gx::VOVCoreEntity* ZEDazuzuzeZuziriro::core() const {
    return platform_.core ? platform_.core : gx::VOVCoreEntity::sharedInstance();
}

// Built on first use and then reused, so each login hands the core the same delegate object.
std::shared_ptr<gx::VOVCoreEntityDelegate> ZEDazuzuzeZuziriro::delegate() {
    if (delegate_) return delegate_;
    delegate_ = std::make_shared<gx::VOVCoreEntityDelegate>();
    const auto weak = weakSelf();
    // Each callback reaches the bridge only while it lives.
    auto forward = [weak](auto method) {
        // The argument type is left open so that one helper serves both the callbacks that take
        // text and those that take JSON.
        return [weak, method](const auto& argument) {
            if (auto self = weak.lock()) ((*self).*method)(argument);
        };
    };
    delegate_->loginCallBack = forward(&ZEDazuzuzeZuziriro::onChannelLogin);
    delegate_->canEnterListenCallBack = forward(&ZEDazuzuzeZuziriro::onCanEnter);
    delegate_->getUpdateRoleCallBack = forward(&ZEDazuzuzeZuziriro::onRoleReply);
    delegate_->getPaySuccessCallBack = forward(&ZEDazuzuzeZuziriro::onPaid);
    delegate_->getPayFailCallBack = forward(&ZEDazuzuzeZuziriro::onPayFailed);
    delegate_->logOutCallBack = forward(&ZEDazuzuzeZuziriro::onLogout);
    delegate_->rechargeCallBack = forward(&ZEDazuzuzeZuziriro::onRecharge);
    return delegate_;
}

// ---- Binding ----

std::vector<DIVarazaro::GameEvent> ZEDazuzuzeZuziriro::gameEvents() {
    std::vector<GameEvent> events;
    events.reserve(kGameEvents.size());
    for (const std::string_view event : kGameEvents) {
        // The handler keeps a view of the event name, not a copy, so the text of kGameEvents must
        // outlive it. The downcast relies on being called with a bridge of this class;
        // bindGameEvents passes *self.
        events.push_back({std::string(event), [event](DIVarazaro& bridge, const std::string& message) {
                              static_cast<ZEDazuzuzeZuziriro&>(bridge).handleGameEvent(event, message);
                          }});
    }
    return events;
}

// initInst is stored for the "__initInst" event, which may run it many times or, when it is empty,
// not at all.
void ZEDazuzuzeZuziriro::bindGameEvents(std::function<void()> initInst) {
    initInst_ = std::move(initInst);
    const auto weak = weakSelf();
    for (GameEvent& event : gameEvents()) {
        // The handler holds the bridge weakly, so an event that arrives after the bridge is gone
        // is dropped.
        addLarchEvent(event.name, [weak, handler = std::move(event.handler)](int, const std::string& message) {
            if (auto self = weak.lock()) handler(*self, message);
        });
    }
}

// Routes one game event by name; a name without a branch here is silently ignored. A new event
// needs both an entry in kGameEvents, to be bound, and a branch here, to have an effect.
void ZEDazuzuzeZuziriro::handleGameEvent(std::string_view event, const std::string& message) {
    if (event == "__bind_phone") return bindPhone(message, {});
    if (event == "__getAuthInfo") return getAuthInfo(message, {});
    if (event == "__openAuth") return openAuth(message, {});
    if (event == "__device_info") return runLarchEvent("__device_info", Utils::getDeviceInfo(services().device));
    if (event == "__pay") {
        const auto weak = weakSelf();
        // The answer returns the game's own message as "data" beside the mapped code, so the game
        // can tell which request it belongs to. A failed payment, result -1, gives code 402.
        return payWithString(message, [weak, message](int result, const std::string&) {
            auto self = weak.lock();
            if (!self) return;
            const nlohmann::json answer{{"code", payAnswerCode(result)}, {"data", message}};
            if (auto text = JSON::stringify(answer)) self->runLarchEvent("__pay", *text);
        });
    }
    if (event == "__init") return init(message);
    if (event == "__selectServer") return selectServer(message);
    if (event == "__login") {
        const auto weak = weakSelf();
        return login([weak](int code, const std::string& text) {
            // Success and failure part in answerLogin: only success becomes an event for the game.
            if (auto self = weak.lock()) self->answerLogin(code, text);
        });
    }
    if (event == "__onRegister") return onRegisterRoleWithString(message);
    if (event == "__onLogin") return onRoleLoginWithString(message);
    if (event == "__onUpdate") return onUpInfoWithString(message);
    if (event == "__onServerSelect") return onServerSelectWithString(message);
    if (event == "__preCreate") return preCreateRoleWithString(message);
    if (event == "__onMission") return onMissionWithString(message);
    if (event == "__onCustomEvent") return onCustomEventWithString(message);
    if (event == "__open_forum") return openForum(message);
    if (event == "__gm_service") return gmService(message);
    if (event == "__user_center") return userCenter(message);
    if (event == "__preEnter") return preEnterWithString(message);
    if (event == "__doLogout") return doLogout();
    if (event == "__login_success") return loginSuccess(message);
    if (event == "__share") return shareWithString(message, {});
    if (event == "__set_share_info") return setShareInfoWithString(message);
    if (event == "__market_feedback") {
        LARCH_LOGI("__market_feedback:%s", masked(message).c_str());
        return;
    }
    if (event == "__open_url") {
        LARCH_LOGI("__open_url:%s", masked(message).c_str());
        openUrlWithString(message);
        return;
    }
    if (event == "__clipboard") {
        if (platform_.pasteboard) platform_.pasteboard->setString(message);
        return runLarchEvent("__clipboard_rs", R"({"code":0})");
    }
    if (event == "__initInst") {
        LARCH_LOGI("__initInst:%s", masked(message).c_str());
        if (initInst_) initInst_();
        return;
    }
    if (event == "__openGmShop") return openGmShop(message);
    if (event == "__openResourceStore") return larchOpenResourceStore();
    if (event == "__openSuperDiscount") return larchOpenSuperDiscount();
    if (event == "__event") return onEvent(message);
}

// ---- Login ----

void ZEDazuzuzeZuziriro::gameBeforeLogin() {
    // Until the next login record arrives, canEnterServer drops its requests and login can no
    // longer answer from the old account's record.
    gameLogin_ = false;
    loginTokens_.reset();
}

// Stores the completion and starts the core's login. There is one slot, so a new call replaces a
// completion still waiting. The result comes back through onChannelLogin, which runs
// gameAfterLogin.
void ZEDazuzuzeZuziriro::sdkLogin(EventCallback completion) {
    LARCH_LOGI("SDK: sdkLogin - 弹出登录界面");
    gameBeforeLogin();
    sdkLoginCallback_ = std::move(completion);
    auto* entity = core();
    if (!entity) return;
    // The delegate is set before the login starts, so that a result has somewhere to go.
    entity->gxjh_setStartLoginListener(delegate());
    entity->gxjh_lightLoginStart();
}

void ZEDazuzuzeZuziriro::gameAfterLogin() {
    gameLogin_ = true;
    // Runs a copy, because the completion may itself start a login and replace the member while it
    // is executing. The member is not cleared, so another login record from the core runs it
    // again.
    if (auto callback = sdkLoginCallback_) callback(0, "success");
}

// The order matters. The login state goes first, so a login started by a listener cannot use the
// old record. Waiting payments are ended while their engine still runs. Then the listeners are
// told, among them the app delegate, which rebuilds the engine and logs in again. The game's own
// logout callback comes last.
void ZEDazuzuzeZuziriro::gameLogout() {
    gameBeforeLogin();
    // Before the engine is rebuilt: what the old game asked is not answered to the next one.
    endPendingPays();
    VARorurodi::shareInstance().callEventListener(kObserverDidFinishLaunch, "true");
    if (auto callback = larchLogoutCallback_) callback(3, "success");
}

// Answers at once from the stored record when there is one, which is the usual case for a game
// started by a finished login. Otherwise it opens the login and answers when that completes.
void ZEDazuzuzeZuziriro::login(EventCallback callback) {
    if (!callback) return;
    if (loginTokens_) {
        callback(0, JSON::stringify(*loginTokens_).value_or(""));
        return;
    }
    const auto weak = weakSelf();
    sdkLogin([weak, callback](int, const std::string&) {
        auto self = weak.lock();
        if (!self) return;
        // onChannelLogin stores the record before it runs completions, so it is normally present
        // here; -1 covers a completion that comes without one.
        if (self->loginTokens_) callback(0, JSON::stringify(*self->loginTokens_).value_or(""));
        else callback(-1, "");
    });
}

void ZEDazuzuzeZuziriro::answerLogin(int code, const std::string& text) {
    if (code == 0) {
        runLarchEvent("__login", text);
        return;
    }
    // A failure is shown to the user and no "__login" event is sent. Code -5 asks the user to log
    // in; others, such as the -1 from login, show the general failure text.
    showError(localized(code == -5 ? "pleaseLogin" : "loginFail"));
}

// ---- Server check ----

void ZEDazuzuzeZuziriro::selectServer(const std::string& message) {
    const auto parsed = JSON::parse(message);
    if (!parsed || !parsed->is_object()) return;
    // Both members are required, but numbers are accepted: a serverId of 7 is passed on as "7".
    const auto serverId = memberText(*parsed, "serverId");
    const auto serverName = memberText(*parsed, "serverName");
    if (!serverId || !serverName) return;
    const auto weak = weakSelf();
    canEnterServer(*serverId, *serverName, [weak](int code, const std::string&) {
        auto self = weak.lock();
        if (!self) return;
        // The codes turn round here. Internally 0 means the server may be entered; the game
        // expects 1 for that and 0 for a refusal. A core result of "1" therefore becomes 0 in
        // onCanEnter and 1 in the answer.
        const nlohmann::json answer{{"code", code == 0 ? 1 : 0}};
        if (auto text = JSON::stringify(answer)) self->runLarchEvent("__selectServer", *text);
    });
}

void ZEDazuzuzeZuziriro::canEnterServer(const std::string& serverId, const std::string& serverName,
                                        EventCallback callback) {
    // Before a login the request is dropped: the callback is neither stored nor called.
    if (!gameLogin_) return;
    // One slot is shared by all checks, so a newer check replaces the callback of one still
    // waiting.
    larchEnterGameCallback_ = std::move(callback);
    if (auto* entity = core()) entity->gxjh_canEnterGame(serverId, serverName);
}

// ---- Pay ----

int ZEDazuzuzeZuziriro::payAnswerCode(int result) {
    // Translates the bridge's results into the game's codes. onPaid gives 0, which stays 0;
    // onPayFailed and a logout give -1, which becomes 402.
    switch (result) {
    case -1: return 402;
    case -3: return 101;
    default: return 0;  // 0 paid, -2 and anything else
    }
}

std::string ZEDazuzuzeZuziriro::payOrderText(const VADidIdod& pay) {
    // The amount is sent as text, while the values passed through sent() keep the type the game
    // used. The bill leaves as "game_order_sn"; results are matched to it by their "cpOrder" in
    // answerPay.
    const nlohmann::json order{{"good_id", sent(pay.itemId)},
                               {"good_name", sent(pay.itemName)},
                               {"money", std::to_string(pay.cost)},
                               {"game_order_sn", sent(pay.billId)},
                               {"remark", sent(pay.ext)}};
    return JSON::stringify(order).value_or("{}");
}

// Records who is to be answered, then places the order. Without a bill nothing is recorded, but
// the order still goes to the core.
void ZEDazuzuzeZuziriro::payWithString(std::string_view message, EventCallback callback) {
    LARCH_LOGI("payInfoString:%s", masked(message).c_str());
    const VADidIdod pay(message);
    // The core refuses an order without a bill, so no result could come to answer.
    if (std::string bill = recordText(pay.billId); !bill.empty()) {
        // The same bill asked again is answered once, with the message of its latest request.
        std::erase_if(pendingPays_, [&bill](const PendingPay& pending) { return pending.bill == bill; });
        // Requests the core dropped (its order refused, its guard) are never reported.
        if (pendingPays_.size() == kMaxPendingPays) {
            // The oldest request gives way and its callback is not run. The test for equality is
            // enough because each call adds at most one entry. A repeated bill was removed above,
            // so asking again with a full queue pushes nobody out.
            LARCH_LOGW("pay %s left unanswered: too many payments waiting", masked(pendingPays_.front().bill).c_str());
            pendingPays_.pop_front();
        }
        // Added before the order is placed, so a result that comes during the call finds its
        // entry. The engine running now is noted too, so that a later engine does not get this
        // answer.
        pendingPays_.push_back({std::move(bill), std::move(callback), larchNative()});
    }
    // The core receives a JSON string that contains the order's text, not a JSON object. Role
    // reports are wrapped the same way.
    if (auto* entity = core()) entity->gxjh_superOrder(nlohmann::json(payOrderText(pay)));
}

// Finds the waiting request by the order's bill and answers it once. An order that is not an
// object, or has an empty bill, matches nothing and is only logged.
void ZEDazuzuzeZuziriro::answerPay(const nlohmann::json& order, int result) {
    const std::string bill = order.is_object() ? recordText(order.value("cpOrder", nlohmann::json())) : std::string();
    const auto pending = std::find_if(pendingPays_.begin(), pendingPays_.end(),
                                      [&bill](const PendingPay& pay) { return !bill.empty() && pay.bill == bill; });
    if (pending == pendingPays_.end()) {
        LARCH_LOGI("pay result of order %s: not a pending \"__pay\" of the game's, not answered", masked(bill).c_str());
        return;
    }
    // Taken out of the queue before the answer runs: the answer reaches game code, which may pay
    // again and change the queue, and that would invalidate the iterator.
    const PendingPay pay = std::move(*pending);
    pendingPays_.erase(pending);
    // The entry is already gone at this point, so a result for a replaced engine is dropped for
    // good.
    if (!asked(pay)) {
        LARCH_LOGI("pay result of order %s: the game that asked no longer runs, not answered", masked(bill).c_str());
        return;
    }
    if (pay.answer) pay.answer(result, "");
}

bool ZEDazuzuzeZuziriro::asked(const PendingPay& pay) const {
    const std::shared_ptr<larch::LarchNativeIOS>& running = larchNative();
    // The first test is needed because an expired engine locks to null: without it, a dead game
    // would equal a bridge that has no engine at all.
    return running && pay.game.lock() == running;
}

// Answers each waiting payment as failed if its game still runs. This must happen before the
// engine is rebuilt, since afterwards no entry would match the running engine.
void ZEDazuzuzeZuziriro::endPendingPays() {
    std::deque<PendingPay> ended;
    // The queue is emptied first and the copy walked, so a payment that the game starts from
    // within an answer joins the new queue and does not disturb the loop.
    ended.swap(pendingPays_);
    for (const PendingPay& pay : ended) {
        const bool running = asked(pay);
        LARCH_LOGI("pay %s ended by the logout: %s", masked(pay.bill).c_str(),
                   running ? "answered as failed" : "its game no longer runs, not answered");
        if (running && pay.answer) pay.answer(-1, "");
    }
}

// ---- Role reports ----

std::string ZEDazuzuzeZuziriro::roleReportText(const VIDaraZeru& user, std::string_view kind) {
    // Level and balance are sent as texts, and the power, description and experience values are
    // fixed. Only role_type tells one kind of report from another.
    const nlohmann::json role{{"role_id", sent(user.userId)},
                              {"role_name", sent(user.name)},
                              {"role_level", std::to_string(user.level)},
                              {"service_id", sent(user.serverId)},
                              {"service_name", sent(user.serverName)},
                              {"power_value", "1"},
                              {"role_type", kind},
                              {"describe", ""},
                              {"money", std::to_string(user.balance)},
                              {"experience", "0"}};
    return JSON::stringify(role).value_or("{}");
}

void ZEDazuzuzeZuziriro::report(const VIDaraZeru& user, std::string_view funcName) {
    // The name is a view that need not end in a zero byte, so its length is passed to the log.
    LARCH_LOGI("report funcName:%.*s", static_cast<int>(funcName.size()), funcName.data());
    if (auto* entity = core()) entity->gxjh_superRoleUpdate(nlohmann::json(roleReportText(user, funcName)));
}

// A new role produces two reports, entering the server and then the creation. The flag keeps a
// following onRoleLogin from reporting the entry a second time.
void ZEDazuzuzeZuziriro::onRegister(const VIDaraZeru& user) {
    DIVarazaro::onRegister(user);
    gameRegister_ = true;
    gameUserLevel_ = user.level;
    report(user, "enterserver");
    report(user, "createrole");
}

void ZEDazuzuzeZuziriro::onRoleLogin(const VIDaraZeru& user) {
    DIVarazaro::onRoleLogin(user);
    // The level is stored before the early return, so onUpdate compares with the right value for a
    // newly created role too.
    gameUserLevel_ = user.level;
    if (gameRegister_) {
        LARCH_LOGI("isRegister return");
        return;
    }
    report(user, "enterserver");
}

void ZEDazuzuzeZuziriro::onUpdate(const VIDaraZeru& user) {
    DIVarazaro::onUpdate(user);
    // Reports only when the level differs from the last one seen. With 5 stored, an update at 5
    // sends nothing, one at 6 sends a single "levelup", and further updates at 6 are quiet.
    if (user.level == gameUserLevel_) return;
    gameUserLevel_ = user.level;
    LARCH_LOGI("level upgrade:%lld", static_cast<long long>(user.level));
    report(user, "levelup");
}

// Choosing a server is only logged; the core hears of the role when it is created or logs in.
void ZEDazuzuzeZuziriro::onServerSelect(const VIDaraZeru& user) {
    LARCH_LOGI("onSelectServer platform:%s", user.description().c_str());
}

void ZEDazuzuzeZuziriro::preEnter(const VIDaraZeru& user) {
    DIVarazaro::preEnter(user);
    LARCH_LOGI("now preEnter");
}

void ZEDazuzuzeZuziriro::onCustomEvent(const VIDaraZeru& user) {
    LARCH_LOGI("onCustomEvent:%s", user.description().c_str());
}

// ---- Small services ----

void ZEDazuzuzeZuziriro::init(const std::string& message) {
    if (const auto parsed = JSON::parse(message); parsed && parsed->is_object()) {
        // The id changes only when the message has one; without it the earlier value stays.
        if (const auto id = appIdOf(*parsed)) appId = *id;
        if (const auto sdk = parsed->find("sdk"); sdk != parsed->end()) sdkName = recordText(*sdk);
    }
    // Stored before the next call, which reads the id from the stored message and not from a
    // parameter.
    messageFromInit = message;
    zovizIzoZoru();
    // Tells the game that it may use the "__clipboard" event. It is sent even when the message
    // could not be parsed.
    runLarchEvent("__support_clipboard", R"({"hasClipboard":true})");
}

void ZEDazuzuzeZuziriro::zovizIzoZoru() {
    const auto parsed = JSON::parse(messageFromInit);
    if (!parsed || !parsed->is_object()) return;
    if (const auto id = appIdOf(*parsed)) appId = *id;
}

void ZEDazuzuzeZuziriro::onEvent(const std::string& message) {
    std::string error;
    const auto parsed = JSON::parse(message, &error);
    if (!parsed) {
        LARCH_LOGW("parseWithMessage: error: %s", error.c_str());
        return;
    }
    if (!parsed->is_object()) return;
    const auto name = memberText(*parsed, "eventName");
    if (!name) return;
    // A missing value is passed on as an empty text; a missing name has already ended the event
    // above.
    receiveEvent(*name, memberText(*parsed, "eventValue").value_or(""));
}

// Only "customEvent" has an effect, and that is a log line; other names pass without a trace.
void ZEDazuzuzeZuziriro::receiveEvent(std::string_view name, std::string_view value) {
    if (name == "customEvent")
        LARCH_LOGI("call reportCustomEvent:%.*s, %s", static_cast<int>(name.size()), name.data(), masked(value).c_str());
}

void ZEDazuzuzeZuziriro::loginSuccess(std::string_view message) { LARCH_LOGI("loginSuccess:%s", masked(message).c_str()); }

// The callback is unnamed and unused, so a share gets no answer.
void ZEDazuzuzeZuziriro::shareWithString(std::string_view message, EventCallback) {
    LARCH_LOGI("shareWithString:%s", masked(message).c_str());
}

// The events for these six are bound, but the bodies are empty and the callbacks are not run, so
// the game gets no reply.
void ZEDazuzuzeZuziriro::bindPhone(std::string_view, EventCallback) {}
void ZEDazuzuzeZuziriro::getAuthInfo(std::string_view, EventCallback) {}
void ZEDazuzuzeZuziriro::openAuth(std::string_view, EventCallback) {}
void ZEDazuzuzeZuziriro::openForum(std::string_view) {}
void ZEDazuzuzeZuziriro::userCenter(std::string_view) {}
void ZEDazuzuzeZuziriro::gmService(std::string_view) {}

// ---- Logout and openers ----

void ZEDazuzuzeZuziriro::doLogout() {
    LARCH_LOGI("__doLogout event from game");
    const auto weak = weakSelf();
    // The game is answered only after the core confirms the logout: onLogout calls gameLogout,
    // which runs this callback after the listeners. The event therefore goes to whichever engine
    // the bridge has by then.
    logout([weak](int, const std::string& text) {
        auto self = weak.lock();
        if (!self) return;
        LARCH_LOGI("do logout from game:%s", text.c_str());
        self->runLarchEvent("__doLogout", "");
    });
}

void ZEDazuzuzeZuziriro::logout(EventCallback callback) {
    // Stored before the core is called, in case it reports the logout during the call. It stays
    // stored, so a later logout that the core starts by itself runs it too.
    larchLogoutCallback_ = std::move(callback);
    if (auto* entity = core()) entity->gxjh_logout();
}

void ZEDazuzuzeZuziriro::openGmShop(const std::string& message) {
    LARCH_LOGI("__openGmShop:%s", masked(message).c_str());
    const auto weak = weakSelf();
    // The event is sent when onRecharge reports back, not when the shop opens.
    larchOpenGmShop([weak](int, const std::string&) {
        if (auto self = weak.lock()) self->runLarchEvent("__openGmShop", "");
    });
}

void ZEDazuzuzeZuziriro::larchOpenGmShop(EventCallback callback) {
    larchGmShopCallback_ = std::move(callback);
    if (auto* entity = core()) entity->gxjh_openGmShop();
}

void ZEDazuzuzeZuziriro::larchOpenResourceStore() {
    if (auto* entity = core()) entity->gxjh_openResourceStore();
}

void ZEDazuzuzeZuziriro::larchOpenSuperDiscount() {
    if (auto* entity = core()) entity->gxjh_openSuperDiscount();
}

// ---- Delegate callbacks ----

void ZEDazuzuzeZuziriro::onChannelLogin(const nlohmann::json& record) {
    // Wrapped in the form the game expects, code 0 with the core's record as "loginArgs". It must
    // be stored before gameAfterLogin, because the completion made in login reads it.
    loginTokens_ = nlohmann::json{{"code", 0}, {"loginArgs", record}};
    LARCH_LOGI("SDK: sdkLogin callback - 登录结果回调 [%s]", maskedJson(record).c_str());
    gameAfterLogin();
}

void ZEDazuzuzeZuziriro::onCanEnter(const std::string& result) {
    LARCH_LOGI("是否可以新增回调:%s", result.c_str());
    // Only the exact text "1" allows entry; any other result, an empty one included, is a refusal.
    if (auto callback = larchEnterGameCallback_) callback(result == "1" ? 0 : -1, "");
}

void ZEDazuzuzeZuziriro::onLogout(const std::string& text) {
    LARCH_LOGI("SDK, 注销, 切换账号回调:%s", text.c_str());
    gameLogout();
}

void ZEDazuzuzeZuziriro::onRoleReply(const nlohmann::json& reply) {
    LARCH_LOGI("SDK, 上报角色回调:%s", maskedJson(reply).c_str());
}

// Success and failure share answerPay and differ only in the result: 0 here, -1 in onPayFailed.
void ZEDazuzuzeZuziriro::onPaid(const nlohmann::json& order) {
    LARCH_LOGI("支付成功回调:%s", maskedJson(order).c_str());
    answerPay(order, 0);
}

void ZEDazuzuzeZuziriro::onPayFailed(const nlohmann::json& order) {
    LARCH_LOGI("支付失败回调:%s", maskedJson(order).c_str());
    answerPay(order, -1);
}

void ZEDazuzuzeZuziriro::onRecharge(const std::string& text) {
    LARCH_LOGI("道具商城充值回调:%s", text.c_str());
    // Once the game has opened the shop, the stored callback sends the event. Before that there is
    // none, so the same event is sent directly and the game hears of the recharge either way.
    if (auto callback = larchGmShopCallback_) callback(0, "");
    else runLarchEvent("__openGmShop", "");
}

// ---- Application hand-overs ----

bool ZEDazuzuzeZuziriro::applicationDidFinishLaunching(const nlohmann::json& options) {
    // The base class runs before the core is started. Its result is not used: the launch reports
    // true even without a core.
    DIVarazaro::applicationDidFinishLaunching(options);
    if (auto* entity = core()) entity->didFinishLaunching();
    return true;
}

void ZEDazuzuzeZuziriro::applicationDidEnterBackground() {
    if (auto* entity = core()) entity->applicationDidEnterBackground();
}

void ZEDazuzuzeZuziriro::applicationWillEnterForeground() {
    if (auto* entity = core()) entity->applicationWillEnterForeground();
}

void ZEDazuzuzeZuziriro::applicationDidBecomeActive() {
    if (auto* entity = core()) entity->applicationDidBecomeActive();
}

bool ZEDazuzuzeZuziriro::applicationOpenURL(std::string_view url, const nlohmann::json& options) {
    auto* entity = core();
    // Without a core the URL counts as not handled. The two older forms below follow the same
    // rule.
    return entity && entity->openURLWithOptions(url, options);
}

bool ZEDazuzuzeZuziriro::applicationOpenURLFromSource(std::string_view url, std::string_view source) {
    auto* entity = core();
    return entity && entity->openURLFromSource(url, source);
}

bool ZEDazuzuzeZuziriro::applicationHandleOpenURL(std::string_view url) {
    auto* entity = core();
    return entity && entity->handleOpenURL(url);
}

}  // namespace app

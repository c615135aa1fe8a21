// The bridge's transport, handshake watchdog, user record and small operations.
#include "app/platform_bridge.h"

#include "app/event_observer.h"
#include "app/json.h"
#include "engine/core/ios/larch_native_ios.h"
#include "engine/core/logger.h"
#include "platform/foundation/localized_strings.h"
#include "platform/foundation/secret_masking.h"
#include "platform/ui/application.h"

#include <chrono>
#include <filesystem>

namespace app {

namespace {

// Carries named messages between the game and the native side and guards the game's start.
// Outgoing events go through the current facade, which has to be set before handlers are
// registered on it. A connection arms a watchdog; the game's handshake disarms it and gets device
// data back, while silence leads to an alert, a tap and a delayed exit. Role and payment hooks
// feed one user record, and callbacks waiting for initialisation run together with its stored
// result. The process-wide instance lives in a function static, created on first use.
std::shared_ptr<DIVarazaro>& installedBridge() {
    static std::shared_ptr<DIVarazaro> bridge;
    return bridge;
}

}  // namespace

// While a bridge is installed the argument is dropped, so callers must go on with the returned
// pointer, not the one they passed.
std::shared_ptr<DIVarazaro> DIVarazaro::install(std::shared_ptr<DIVarazaro> bridge) {
    if (!installedBridge()) installedBridge() = std::move(bridge);
    return installedBridge();
}

std::shared_ptr<DIVarazaro> DIVarazaro::shareInstance() { return installedBridge(); }

void DIVarazaro::resetForTests() { installedBridge().reset(); }

DIVarazaro::DIVarazaro(BridgeServices services) : services_(std::move(services)) {}

// Id 0 means no timer, so only pending ones are cancelled.
DIVarazaro::~DIVarazaro() {
    if (connectTimer_) services_.loop.cancelTimer(connectTimer_);
    if (exitTimer_) services_.loop.cancelTimer(exitTimer_);
}

void DIVarazaro::addLarchEvent(std::string_view event, EventCallback callback) {
    // Without a facade the registration is lost, not kept for later, so events must be bound again
    // after each new facade is set.
    if (!larchNative_) return;
    larchNative_->setExternalInterface(event, [callback = std::move(callback)](const std::string& message) {
        if (callback) callback(0, message);
    });
}

void DIVarazaro::runLarchEvent(std::string_view event, std::string_view message) {
    // The view need not end in a null, hence the explicit length. Only the logged text is masked;
    // the game receives the message as it is.
    LARCH_LOGI("callLarchEvent event:%.*s,msg:%s", static_cast<int>(event.size()), event.data(),
               platform::maskSecrets(message).c_str());
    if (larchNative_) larchNative_->callExternalInterface(event, message);
}

void DIVarazaro::sendEvent(std::string_view name, std::optional<std::string> value) {
    if (name.empty()) return;
    // A missing value is sent as empty text: name "level" without a value gives
    // {"eventName":"level","eventValue":""}.
    const nlohmann::json event{{"eventName", name}, {"eventValue", value.value_or(std::string())}};
    if (auto text = JSON::stringify(event)) runLarchEvent("__event", *text);
}

void DIVarazaro::callBeSwitchUser() { runLarchEvent("__switch_user", ""); }

void DIVarazaro::connectLarch(EventCallback completion) {
    if (connectTimer_) services_.loop.cancelTimer(connectTimer_);
    std::weak_ptr<DIVarazaro> weak = weak_from_this();
    // The handler below captures this id by value, so an answer can be matched to the watchdog
    // armed for its own connection.
    const platform::RunLoop::TimerId timer = services_.loop.addTimer(loopSeconds(kHandshakeSeconds), [weak] {
        if (auto self = weak.lock()) self->connectTimerFinished();
    });
    connectTimer_ = timer;
    startFailure_.reset();
    addLarchEvent("__hs", [weak, timer, completion = std::move(completion)](int, const std::string& message) {
        if (auto self = weak.lock()) self->answerHandshake(timer, message, completion);
    });
}

// Example: one connection arms timer 7, the next arms 8. A late answer to the first cancels 7 and
// leaves connectTimer_ at 8; an answer to the second cancels 8 and sets it to 0.
void DIVarazaro::answerHandshake(platform::RunLoop::TimerId timer, const std::string& message,
                                 const EventCallback& completion) {
    services_.loop.cancelTimer(timer);
    // A newer engine's watchdog stays armed.
    if (connectTimer_ == timer) connectTimer_ = 0;
    LARCH_LOGI("__hs connect message:%s", platform::maskSecrets(message).c_str());
    startFailure_.reset();
    const nlohmann::json answer{
        {"msg", message},
        {"isDebug", isLove_},
        {"davUd", davUd_},
        {"client", "ios"},
        {"deviceInfo", Utils::getDeviceInfo(services_.device)},
    };
    const auto text = JSON::stringify(answer);
    // Here the alert takes the place of both the reply and the completion, and the watchdog is
    // already disarmed.
    if (!text) {
        showError(localized("FailInit"));
        return;
    }
    // The reply is queued before the completion runs, so events the completion sends come after
    // it.
    runLarchEvent("__hs", *text);
    if (completion) completion(0, *text);
}

void DIVarazaro::connectTimerFinished() {
    // The timer has fired, so its id is forgotten first; watchdogArmed() then reports false and
    // nobody cancels a spent id.
    connectTimer_ = 0;
    LARCH_LOGW("connectTimerFinished!!!!");
    // A load report of the game's page says more than its silence.
    if (!startFailure_)
        noteStartFailure("the game at " + getGameRunnerUrl() + " did not answer the app's handshake within " +
                         std::to_string(static_cast<int>(kHandshakeSeconds)) + " s");
    std::weak_ptr<DIVarazaro> weak = weak_from_this();
    // The exit countdown starts with the tap, not with the alert: the process ends 2 s after the
    // button. Each stage locks the bridge anew, so if it is gone the chain stops.
    showAlert(localized("FailInit"), localized("pleaseLaunch"), [weak](std::size_t) {
        auto self = weak.lock();
        if (!self) return;
        self->exitTimer_ = self->services_.loop.addTimer(loopSeconds(kExitDelaySeconds), [weak] {
            if (auto bridge = weak.lock()) bridge->quickTimer();
        });
    });
}

// Masked on storing, so readers of startFailure() get the masked text. A later reason replaces the
// earlier one.
void DIVarazaro::noteStartFailure(std::string why) { startFailure_ = platform::maskSecrets(why); }

void DIVarazaro::quickTimer() {
    exitTimer_ = 0;
    services_.exit.exit(0);
}

std::string DIVarazaro::localized(std::string_view key) const {
    return services_.strings ? services_.strings->localizedString(key) : std::string(key);
}

// The first record is copied whole; later ones are merged into it by the record's own rules until
// resetUserInfo() empties the slot.
void DIVarazaro::appendUserInfo(const VIDaraZeru& user) {
    if (!userInfo_) {
        userInfo_ = user;
    } else {
        userInfo_->appendUserInfo(user);
    }
}

// These hooks are virtual, so an override that should keep the user record current has to call the
// base version too.
void DIVarazaro::onRegister(const VIDaraZeru& user) { appendUserInfo(user); }
void DIVarazaro::onRoleLogin(const VIDaraZeru& user) { appendUserInfo(user); }
void DIVarazaro::onUpdate(const VIDaraZeru& user) { appendUserInfo(user); }
void DIVarazaro::onServerSelect(const VIDaraZeru& user) { appendUserInfo(user); }
void DIVarazaro::preEnter(const VIDaraZeru& user) { appendUserInfo(user); }
void DIVarazaro::preCreateRole(const VIDaraZeru& user) { appendUserInfo(user); }
void DIVarazaro::onPay(const VADidIdod&, const VIDaraZeru& user) { appendUserInfo(user); }

// The text forms parse the message and call the virtual hook, so a platform overrides just the
// record form and covers both.
void DIVarazaro::onRegisterRoleWithString(std::string_view message) { onRegister(VIDaraZeru(message)); }
void DIVarazaro::onRoleLoginWithString(std::string_view message) { onRoleLogin(VIDaraZeru(message)); }
void DIVarazaro::onUpInfoWithString(std::string_view message) { onUpdate(VIDaraZeru(message)); }
void DIVarazaro::onServerSelectWithString(std::string_view message) { onServerSelect(VIDaraZeru(message)); }
void DIVarazaro::preCreateRoleWithString(std::string_view message) { preCreateRole(VIDaraZeru(message)); }
void DIVarazaro::preEnterWithString(std::string_view message) { preEnter(VIDaraZeru(message)); }
void DIVarazaro::onCustomEventWithString(std::string_view message) { onCustomEvent(VIDaraZeru(message)); }
void DIVarazaro::onMissionWithString(std::string_view message) { onMission(VIDaraZeru(message)); }

void DIVarazaro::onPayWithString(std::string_view payMessage, std::string_view userMessage) {
    onPay(VADidIdod(payMessage), VIDaraZeru(userMessage));
}

void DIVarazaro::addAfterInitCallback(EventCallback callback) { initCallbacks_.push_back(std::move(callback)); }

void DIVarazaro::finishInit(int code, std::string data) {
    // The result is stored before the callbacks run, since callAllInitCallback() hands them these
    // members.
    initCode_ = code;
    initData_ = std::move(data);
    callAllInitCallback();
}

// Each callback runs once, as the list is emptied before the calls. With A and B waiting and A
// adding C, A and B run, the log shows 1, and C waits until this is called again, then gets the
// stored code and data.
void DIVarazaro::callAllInitCallback() {
    // A callback may add another; it waits for the next round.
    const std::vector<EventCallback> callbacks = std::move(initCallbacks_);
    initCallbacks_.clear();
    for (const EventCallback& callback : callbacks) {
        if (callback) callback(initCode_, initData_);
    }
    LARCH_LOGI("all run: %d", static_cast<int>(initCallbacks_.size()));
}

bool DIVarazaro::openUrlWithString(std::string_view address) {
    // The game is server content: only web addresses are opened, never through a shell.
    if (!services_.application || !services_.application->openURL(address)) {
        LARCH_LOGW("openUrlWithString refused: %s", platform::maskSecrets(address).c_str());
        return false;
    }
    LARCH_LOGI("openUrlWithString finish");
    return true;
}

void DIVarazaro::cleanCache() {
    std::error_code error;
    // With the error code, a missing or unreadable folder yields an empty range instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(services_.documents, error)) {
        std::error_code ignored;
        // Its own error code lets one entry that cannot be removed leave the others to be tried.
        // The documents folder itself stays.
        std::filesystem::remove_all(entry.path(), ignored);
    }
}

bool DIVarazaro::applicationDidFinishLaunching(const nlohmann::json&) {
    // The event goes to the shared native observer, not to the game. An override that skips the
    // base call silences it.
    VARorurodi::shareInstance().callEventListener(kObserverDidFinishLaunch, "");
    return true;
}

}  // namespace app

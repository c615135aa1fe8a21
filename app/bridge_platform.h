// ZEDazuzuzeZuziriro: the shell's concrete platform. It gives the game's 31 named events their
// meaning (login, server check, pay, role reports, logout, the props-mall openers and a few small
// services) by calling the props-mall core, and answers the game from the core's delegate
// callbacks. Main thread only.
#pragma once

#include "app/platform_bridge.h"

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace gx {
class VOVCoreEntity;
struct VOVCoreEntityDelegate;
}  // namespace gx
namespace platform {
class Pasteboard;
}

namespace app {

// The game events the host binds, in binding order ("__hs" is the handshake's own).
inline constexpr std::array<std::string_view, 31> kGameEvents{
    "__bind_phone", "__getAuthInfo", "__openAuth", "__device_info", "__pay", "__init", "__selectServer",
    "__login", "__onRegister", "__onLogin", "__onUpdate", "__onServerSelect", "__preCreate", "__onMission",
    "__onCustomEvent", "__open_forum", "__gm_service", "__user_center", "__preEnter", "__doLogout",
    "__login_success", "__share", "__set_share_info", "__market_feedback", "__open_url", "__clipboard",
    "__initInst", "__openGmShop", "__openResourceStore", "__openSuperDiscount", "__event"};

// What the concrete platform adds to the bridge's services; everything outlives it.
struct PlatformServices {
    // The props-mall core; none: the process's one entity, looked up at each call.
    gx::VOVCoreEntity* core = nullptr;
    // Where "__clipboard" puts its text; none: the text is dropped.
    platform::Pasteboard* pasteboard = nullptr;
};

class ZEDazuzuzeZuziriro : public DIVarazaro {
public:
    inline static constexpr const char* kGameId = "100";

    ZEDazuzuzeZuziriro(BridgeServices services, PlatformServices platform = {});
    ~ZEDazuzuzeZuziriro() override;

    // The 31 events, which the game host binds on every new engine.
    std::vector<GameEvent> gameEvents() override;
    // Binds them without a game host (tests), each reaching this bridge weakly; "__initInst" also
    // runs `initInst`.
    void bindGameEvents(std::function<void()> initInst);
    // What a bound event does with the game's message (an unknown name: nothing).
    void handleGameEvent(std::string_view event, const std::string& message);

    std::string GetGameId() const override { return kGameId; }

    // Login.
    void sdkLogin(EventCallback completion) override;
    void gameAfterLogin();
    void gameLogout();

    // Operations behind the events.
    void login(EventCallback callback) override;
    void canEnterServer(const std::string& serverId, const std::string& serverName, EventCallback callback);
    void payWithString(std::string_view message, EventCallback callback) override;
    void logout(EventCallback callback) override;
    void zovizIzoZoru() override;
    void larchOpenGmShop(EventCallback callback);
    void larchOpenResourceStore();
    void larchOpenSuperDiscount();
    void report(const VIDaraZeru& user, std::string_view funcName);
    void onRegister(const VIDaraZeru& user) override;
    void onRoleLogin(const VIDaraZeru& user) override;
    void onUpdate(const VIDaraZeru& user) override;
    void onServerSelect(const VIDaraZeru& user) override;
    void preEnter(const VIDaraZeru& user) override;
    void onCustomEvent(const VIDaraZeru& user) override;
    void loginSuccess(std::string_view message) override;
    void receiveEvent(std::string_view name, std::string_view value) override;
    void shareWithString(std::string_view message, EventCallback callback) override;
    void bindPhone(std::string_view message, EventCallback callback) override;
    void getAuthInfo(std::string_view message, EventCallback callback);
    void openAuth(std::string_view message, EventCallback callback);
    void openForum(std::string_view message);
    void userCenter(std::string_view message);
    void gmService(std::string_view message);

    // Application hand-overs, passed to the core; its answers are returned.
    bool applicationDidFinishLaunching(const nlohmann::json& options) override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    void applicationDidBecomeActive() override;
    bool applicationOpenURL(std::string_view url, const nlohmann::json& options) override;
    bool applicationOpenURLFromSource(std::string_view url, std::string_view source) override;
    bool applicationHandleOpenURL(std::string_view url) override;

    // The order and role report texts handed to the core (pretty-printed JSON).
    static std::string payOrderText(const VADidIdod& pay);
    static std::string roleReportText(const VIDaraZeru& user, std::string_view kind);
    // The "__pay" answer's code for a pay result.
    static int payAnswerCode(int result);

    const std::optional<nlohmann::json>& loginTokens() const { return loginTokens_; }
    bool gameLogin() const { return gameLogin_; }
    bool gameRegister() const { return gameRegister_; }
    std::int64_t gameUserLevel() const { return gameUserLevel_; }
    // The listener handed to the core (made on first use).
    std::shared_ptr<gx::VOVCoreEntityDelegate> delegate();

private:
    gx::VOVCoreEntity* core() const;
    void gameBeforeLogin();
    void selectServer(const std::string& message);
    void answerLogin(int code, const std::string& text);
    void onEvent(const std::string& message);
    void init(const std::string& message);
    void doLogout();
    void openGmShop(const std::string& message);

    // Delegate callbacks.
    void onChannelLogin(const nlohmann::json& record);
    void onCanEnter(const std::string& result);
    void onLogout(const std::string& text);
    void onRoleReply(const nlohmann::json& reply);
    void onPaid(const nlohmann::json& order);
    void onPayFailed(const nlohmann::json& order);
    void onRecharge(const std::string& text);
    // Answers the game's "__pay" whose bill the core's order record names, once; any other result
    // (a purchase inside a props-mall window, a bill answered already) reaches the game not at all.
    void answerPay(const nlohmann::json& order, int result);

    std::weak_ptr<ZEDazuzuzeZuziriro> weakSelf();

    PlatformServices platform_;
    std::shared_ptr<gx::VOVCoreEntityDelegate> delegate_;
    std::function<void()> initInst_;
    std::optional<nlohmann::json> loginTokens_;
    bool gameLogin_ = false;
    bool gameRegister_ = false;
    std::int64_t gameUserLevel_ = 0;
    EventCallback sdkLoginCallback_;
    EventCallback larchEnterGameCallback_;
    EventCallback larchLogoutCallback_;
    // The game's "__pay" requests the core has not reported yet, by bill ("id"), oldest first, each
    // with the engine whose game asked: only that game hears its answer.
    struct PendingPay {
        std::string bill;
        EventCallback answer;
        std::weak_ptr<larch::LarchNativeIOS> game;
    };
    // Whether the game that asked still runs.
    bool asked(const PendingPay& pay) const;
    // A logout ends them all: answered as failed to the game that asked while it runs, logged.
    void endPendingPays();
    inline static constexpr std::size_t kMaxPendingPays = 16;
    std::deque<PendingPay> pendingPays_;
    EventCallback larchGmShopCallback_;
};

}  // namespace app

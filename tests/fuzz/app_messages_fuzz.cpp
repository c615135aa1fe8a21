// Fuzz target: what the app shell reads from outside. First byte even: the rest is the
// configuration server's reply body, served on loopback to the bridge's configuration request; a
// reply is either taken (an http, https or file game address) or ends in an alert or a log line.
// Odd: the second byte picks one of the game's events and the rest is its message, read into both
// game records, the order and role report texts, and handled by the concrete platform (no engine
// and no props-mall core behind it).
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/fuzz_targets.h"

#include "app/bridge_platform.h"
#include "app/game_records.h"
#include "app/json.h"
#include "platform/foundation/url_fetcher.h"
#include "platform/foundation/url_session.h"
#include "platform/ui/alert_presenter.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/pump.h"

#include <cctype>
#include <mutex>

namespace larch::fuzz {
namespace {

struct AppShellUnderFuzz {
    platform::RunLoop loop{platform::RunLoop::Clock::Manual};
    platform::UrlSession session;
    platform::UrlFetcher fetcher{session, loop};
    platform::AlertPresenter alerts{loop};
    LoopbackHttpServer server;
    std::mutex lock;
    std::string body;
    std::shared_ptr<app::ZEDazuzuzeZuziriro> bridge;

    AppShellUnderFuzz() {
        server.server().Get(".*", [this](const httplib::Request&, httplib::Response& response) {
            std::lock_guard guard(lock);
            response.set_content(body, "application/json");
        });
        server.start();
        app::AppSettings settings;
        settings.configServer = server.url("");
        bridge = std::make_shared<app::ZEDazuzuzeZuziriro>(app::BridgeServices{
            loop, alerts, fetcher, nullptr, nullptr, platform::ProcessExit([](int) {}), settings,
            app::DeviceInfoSource{"Fuzz phone", "iPhone", "Linux", "x86_64", {}}, std::string()});
    }

    // Until the request's answer ran on the loop: bounded by time, not turns, as a loaded machine
    // can take long to answer and a late answer must not reach the next input.
    void settle() {
        int quiet = 0;
        const bool settled = larch::testing::pumpUntil(
            [&] { quiet = session.activeCount() == 0 && loop.runUntilIdle() == 0 ? quiet + 1 : 0; },
            [&] { return quiet >= 2; });
        require(settled, "the configuration request ends");
    }
};

AppShellUnderFuzz& shell() {
    static AppShellUnderFuzz* made = [] {
        silenceLog();
        return new AppShellUnderFuzz();  // lives for the process: its server thread outlives any exit order
    }();
    return *made;
}

bool isGameAddress(std::string_view address) {
    std::string head(address.substr(0, 8));
    for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return head.starts_with("http://") || head.starts_with("https://") || head.starts_with("file://");
}

bool configReply(std::string_view body) {
    auto& s = shell();
    {
        std::lock_guard guard(s.lock);
        s.body = std::string(body);
    }
    std::optional<std::string> answered;
    s.bridge->requestBaseGameInfo([&](int code, const std::string& address) {
        require(code == 0, "the configuration answers code 0");
        answered = address;
    });
    s.settle();
    // A refusal leaves one alert whose tap would retry; take it away unanswered.
    for (const auto& shown : s.alerts.shown()) s.alerts.dismissWithoutAction(shown.id);
    s.bridge->hideAlert(std::nullopt);
    s.loop.runUntilIdle();
    if (!answered) return false;
    require(isGameAddress(*answered), "only a game address is taken");
    require(s.bridge->getGameRunnerUrl() == *answered, "the address taken is the runner's");
    return true;
}

bool gameMessage(uint8_t pick, std::string_view text) {
    const std::string message(text);
    const app::VIDaraZeru user(message);
    const app::VADidIdod pay(message);
    require(pay.itemCount == 0 || pay.itemCount == 1, "a pay request counts one item");
    user.description();
    pay.description();
    app::VIDaraZeru merged;
    merged.level = 5;
    merged.appendUserInfo(user);
    require(user.level == 0 ? merged.level == 5 : merged.level == user.level, "a level of 0 does not merge");

    const auto order = app::JSON::parse(app::ZEDazuzuzeZuziriro::payOrderText(pay));
    require(order && order->is_object() && order->size() == 5, "the order text is an object of five members");
    require((*order)["money"] == std::to_string(pay.cost), "money is the cost in decimal");
    const auto role = app::JSON::parse(app::ZEDazuzuzeZuziriro::roleReportText(user, "levelup"));
    require(role && role->is_object() && role->size() == 10, "the role report is an object of ten members");

    auto& s = shell();
    const std::string_view event = app::kGameEvents[pick % app::kGameEvents.size()];
    s.bridge->handleGameEvent(event, message);
    s.loop.runUntilIdle();
    s.bridge->resetUserInfo();
    return user.jsonObject.is_object();
}

}  // namespace

bool fuzzAppMessages(const uint8_t* data, size_t size) {
    if (size < 2) return false;
    if (data[0] % 2 == 0) return configReply(asText(data + 1, size - 1));
    return gameMessage(data[1], asText(data + 2, size - 2));
}

}  // namespace larch::fuzz

LARCH_FUZZ_ENTRY(fuzzAppMessages)

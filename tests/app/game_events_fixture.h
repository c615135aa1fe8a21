// The concrete platform over the real facade, the tests' game, the real props-mall core with the
// stand-in account SDK, and the loopback fake of the mall servers: a test has the game send an
// event and reads the answer the game reports back.
#pragma once

#include "tests/app/shell_fixture.h"

#include "app/bridge_platform.h"
#include "app/event_observer.h"
#include "sdk/gx/core/countdown.h"
#include "sdk/gx/core/network_manager.h"
#include "sdk/gx/entry/core_entity.h"
#include "sdk/hv/bridge/stand_in_holvet.h"
#include "tools/fake-mall-server/fake_mall_server.h"
#include "platform/foundation/url_fetcher.h"
#include "platform/foundation/url_session.h"

#include <optional>

namespace app::testing {

class GameEventsFixture : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        if (HasFatalFailure()) return;
        fake.install(mallServer.server());
        mallServer.start();
        mallFetcher = std::make_unique<platform::UrlFetcher>(mallSession, loop);
        net = std::make_unique<gx::NetworkManager>(*mallFetcher, [this](std::string m) { shownByCore.push_back(m); },
                                                   gx::RequestIdentity{"g-100", "com.example.larch"});
        const std::string base = mallServer.url("");
        entity = std::make_unique<gx::VOVCoreEntity>(gx::VOVCoreEntity::Services{
            loop, *net, sdk, gx::MallSettings{base, base, base, aggregationKey, gameKey, "g-100"},
            [this](std::string m) { shownByCore.push_back(std::move(m)); }, platform::WallClock::real(),
            larch::testing::sourceRoot() / "sdk/gx/GXFUNSDK.bundle", countdown, notifications, &app,
            &services->images()});
        platformBridge = std::make_shared<ZEDazuzuzeZuziriro>(bridgeServices(),
                                                              PlatformServices{entity.get(), &services->pasteboard()});
        bridge = platformBridge;
        observer = VARorurodi::shareInstance().addEventListener(kObserverDidFinishLaunch, [this](const std::string& data) {
            observed.push_back(data);
            // As the application delegate does: the engine is rebuilt before the logout's answer.
            if (data == "true" && rebuildOnLogout) {
                facade->destroy();
                makeFacade();
            }
        });
        EXPECT_TRUE(platformBridge->applicationDidFinishLaunching({}));
    }

    void TearDown() override {
        VARorurodi::shareInstance().removeEventListener(kObserverDidFinishLaunch, observer);
        if (facade) facade->destroy();
        facade.reset();
        platformBridge.reset();
        bridge.reset();
        entity.reset();
        net.reset();
        mallFetcher.reset();
        mallServer.stop();
        ShellFixture::TearDown();
    }

    // The game started with its events bound and its handshake held back.
    void startGame() {
        makeFacade();
        platformBridge->connectLarch({});
        platformBridge->bindGameEvents([this] { ++initInst; });
        facade->startGame(server.url("/index.html?hs=0"));
        ASSERT_TRUE(framesUntilSeen("loaded|"));
    }

    // The game sends the event; the frames and loop turns until its handler ran.
    void send(const std::string& event, const std::string& message) {
        mark = seen.size();
        const nlohmann::json request{{"name", event}, {"value", message}};
        platformBridge->runLarchEvent("__test_send", request.dump());
        settle();
    }
    // A few frames and loop turns, then until the core's transfers (and those their replies start)
    // have finished, so a request that was going to be made has reached the fake.
    void settle(int frames = 3) {
        for (int i = 0; i < frames; ++i) {
            runFrames(1);
            loop.runUntilIdle();
        }
        int quiet = 0;
        EXPECT_TRUE(framesUntil([&] {
            quiet = mallSession.activeCount() == 0 ? quiet + 1 : 0;
            return quiet >= 3;
        })) << "the props-mall core's transfers never ended";
    }
    // The answers the game reported since the last send, "name|value".
    std::vector<std::string> answers() const { return {seen.begin() + static_cast<long>(mark), seen.end()}; }
    std::optional<std::string> answer(const std::string& event) {
        framesUntil([&] {
            for (const auto& line : answers())
                if (line.rfind(event + "|", 0) == 0) return true;
            return false;
        });
        for (const auto& line : answers())
            if (line.rfind(event + "|", 0) == 0) return line.substr(event.size() + 1);
        return std::nullopt;
    }
    std::size_t count(const std::string& path) const {
        std::size_t n = 0;
        for (const auto& request : fake.requests()) n += request["path"] == path;
        return n;
    }
    // Past the core's one-second guards.
    void passGuards() {
        loop.advance(1.1);
        loop.runUntilIdle();
    }
    // Started, logged in, the role reported and past the guards: where a game asks to pay.
    void playAs(const std::string& role) {
        startGame();
        ASSERT_NO_FATAL_FAILURE(logIn());
        send("__onLogin", role);
        ASSERT_TRUE(framesUntil([&] { return count("/role/index") == 1; }));
        passGuards();
    }
    // A login through the account SDK's window, answered by the fake.
    void logIn() {
        const int windows = sdk.loginViewCount();
        platformBridge->sdkLogin([this](int code, const std::string& text) { loginCompletions.push_back(std::to_string(code) + text); });
        ASSERT_EQ(sdk.loginViewCount(), windows + 1);
        ASSERT_TRUE(sdk.loginSucceeds(std::string("1700000000"), std::string("alice"), std::string("sig-1")));
        ASSERT_TRUE(framesUntil([&] { return platformBridge->gameLogin(); }));
    }

    std::string aggregationKey = fakemall::makeKey();
    std::string gameKey = fakemall::makeKey();
    LoopbackHttpServer mallServer;
    fakemall::FakeMallServer fake{{aggregationKey, gameKey}};
    hv::StandInHolvet sdk;
    platform::UrlSession mallSession;
    std::unique_ptr<platform::UrlFetcher> mallFetcher;
    gx::Countdown countdown{loop};
    std::unique_ptr<gx::NetworkManager> net;
    std::unique_ptr<gx::VOVCoreEntity> entity;
    std::shared_ptr<ZEDazuzuzeZuziriro> platformBridge;
    VARorurodi::ListenerId observer = 0;
    std::vector<std::string> observed;
    bool rebuildOnLogout = true;
    std::vector<std::string> shownByCore;
    std::vector<std::string> loginCompletions;
    int initInst = 0;
    std::size_t mark = 0;
};

}  // namespace app::testing

// The props-mall core against the loopback fake of its servers: a real-time main loop, a URL session
// and fetcher, the status HUD, and a network manager whose messages are also counted.
#pragma once

#include "sdk/gx/core/mall_client.h"
#include "sdk/gx/core/network_manager.h"
#include "tools/fake-mall-server/fake_mall_server.h"

#include "platform/foundation/url_fetcher.h"
#include "platform/foundation/url_session.h"
#include "platform/runloop/run_loop.h"
#include "platform/ui/hud.h"

#include "tests/support/loopback_http_server.h"
#include "tests/support/pump.h"
#include "tests/support/ui_test_kit.h"

#include <functional>
#include <string>
#include <vector>

namespace gx::testing {

// A role as the entity completes it, every request field present.
inline gx::SuperRoleModel sampleRole() {
    gx::SuperRoleModel role;
    role.platform_id = "256";
    role.super_user_id = "u-1";
    role.superrole_id = "sr-2";
    role.role_id = "r-3";
    role.service_id = "s-4";
    role.role_name = "张三";
    return role;
}

// A list as the tests write a reply's. List parameters take this, not nlohmann::json, where
// `{entry}` is an array of one under g++ and a copy of the entry under clang.
using JsonList = std::vector<nlohmann::json>;

// `count` reward items with ids from 500.
inline nlohmann::json prizes(int count) {
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < count; ++i)
        list.push_back({{"mid", 500 + i}, {"name", "奖" + std::to_string(i)}, {"amount", i + 1}});
    return list;
}

struct MallFixture {
    platform::RunLoop loop;
    std::string aggregationKey = fakemall::makeKey();
    std::string gameKey = fakemall::makeKey();
    LoopbackHttpServer http;
    // Declared after the server so that it goes first and ends its stalls.
    fakemall::FakeMallServer fake{{aggregationKey, gameKey}};
    platform::UrlSession session;
    platform::UrlFetcher fetcher{session, loop};
    platform::ui::testing::UiKit kit{"gx-mall"};
    platform::ui::WindowStack windows;
    platform::ui::StatusHud hud{loop, windows, *kit.fonts, kit.images};
    // Every message the SDK showed, in order.
    std::vector<std::string> shown;
    gx::NetworkManager net{fetcher,
                           [this](std::string message) {
                               shown.push_back(message);
                               hud.showError(std::move(message));
                           },
                           {"g-100", "com.example.larch"}};

    MallFixture() : MallFixture(platform::RunLoop::Clock::RealTime) {}
    // The manual clock moves only when a test advances it; transfers still run in real time.
    explicit MallFixture(platform::RunLoop::Clock clock) : loop(clock) {
        fake.install(http.server());
        http.start();
    }
    ~MallFixture() { loop.shutdown(); }

    std::string base() const { return http.url(""); }
    // Settings that point all three servers at the fake, with its keys.
    gx::MallSettings settings() const {
        return {base(), base(), base(), aggregationKey, gameKey, "g-100"};
    }
    // Every transfer started so far has finished and its completion has run on the loop, and so
    // have those that the completions started: a count of requests taken after it is final.
    void settle() {
        do {
            pumpUntil([&] { return session.activeCount() == 0; });
            loop.runUntilIdle();
        } while (session.activeCount() > 0);
    }
    bool pumpUntil(const std::function<bool()>& done) { return larch::testing::pumpUntil(loop, done); }
    // Runs the loop until the fake has logged `count` requests and the loop has nothing ready.
    std::vector<nlohmann::json> requestsAfter(std::size_t count) {
        pumpUntil([&] { return fake.requests().size() >= count; });
        return fake.requests();
    }
};

}  // namespace gx::testing

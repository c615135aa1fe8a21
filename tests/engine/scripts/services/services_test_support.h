// The web adapter's network, storage and media classes run in a real player (mode 0) against a
// loopback HTTP server: script helpers to run frames until a condition holds and to read what the
// script recorded.
#pragma once

#include "tests/engine/core/ios/larch_native_test_support.h"
#include "tests/support/loopback_http_server.h"

#include "engine/services/network/network.h"
#include "engine/services/network/resource_locator.h"

#include <chrono>
#include <string>
#include <thread>

namespace larch::playertest {

// What every test script uses: log(text) records a line; take() answers the lines and empties
// them. Timers come from the adapter when it has them, else straight from the engine.
constexpr const char* kServicesHarness = R"JS(
var lines = [];
function log(text) { lines.push(String(text)); }
function take() { var t = lines.join(';'); lines = []; return t; }
if (typeof this.setTimeout !== 'function') {
  this.setTimeout = function (f, ms) { return larch_native.addTimer(f, ms || 0, false); };
}
)JS";

class WebServicesFixture : public LarchNativeFixture {
protected:
    void SetUp() override {
        LarchNativeFixture::SetUp();
        http.server().Get("/game/index.html", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("<html><body></body></html>", "text/html");
        });
    }
    void TearDown() override {
        LarchNativeFixture::TearDown();
        http.stop();
    }

    // Starts the server (routes registered before) and a web game whose page it serves.
    void startWeb() {
        http.start();
        startGame(0, http.url("/game/index.html"));
        context().network->resourceLocator()->setGameUrl(http.url("/game/index.html").c_str());
        js(kServicesHarness);
    }

    // True when a logged line (any tag) holds the text.
    bool loggedContaining(const std::string& text) {
        std::lock_guard guard(logLock);
        for (const std::string& line : logLines)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    LoopbackHttpServer http;
};

}  // namespace larch::playertest

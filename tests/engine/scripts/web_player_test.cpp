// The web adapter as the player runs it in runtime mode 0: evaluated at launch, with the engine's
// own frame loop driving animation frames, timers and promise jobs, and the host's channel.
#include "tests/engine/core/ios/larch_native_test_support.h"

#include <algorithm>
#include <string>
#include <vector>

namespace larch::playertest {
namespace {

using Lines = std::vector<std::string>;

class WebPlayerTest : public LarchNativeFixture {
protected:
    // Runs frames until the script has recorded `count` lines (at most 300 frames).
    Lines framesUntil(size_t count) {
        Lines seen;
        for (int i = 0; i < 300 && seen.size() < count; ++i) {
            runFrames(1);
            for (std::string& line : records()) seen.push_back(std::move(line));
        }
        return seen;
    }
};

TEST_F(WebPlayerTest, TheAdapterRunsAtLaunchAndTheFrameLoopDrivesItsCallbacks) {
    startGame(0);
    EXPECT_EQ(js("typeof window.document + ' ' + (Promise === window.Promise) + ' ' + typeof larch_native.onTouch"),
              "object true function");
    js("larch_native.launch('http://game.test/index.html?level=2');"
       "record('search ' + location.search);"
       "requestAnimationFrame(function (t) { record('frame ' + (typeof t)); });"
       "setTimeout(function (v) { record('timer ' + v); }, 0, 'arg');"
       "Promise.resolve('value').then(function (v) { record('promise ' + v); });"
       "record('script end');");
    EXPECT_EQ(records(), (Lines{"search ?level=2", "script end"}));
    Lines seen = framesUntil(3);
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (Lines{"frame number", "promise value", "timer arg"}));
}

TEST_F(WebPlayerTest, PauseAndResumeReachTheWindowAndTheHandshakeReachesTheHost) {
    makeFacade();
    Lines handshakes;
    facade->setExternalInterface("__hs", [&handshakes](const std::string& value) { handshakes.push_back(value); });
    startGame(0);
    js("addEventListener('blur', function () { record('blur'); });"
       "addEventListener('focus', function () { record('focus'); });"
       "ExternalInterface.call('__hs', '{\"ready\":1}');");
    facade->pause();
    facade->resume();
    loop.runUntilIdle();
    EXPECT_EQ(records(), (Lines{"blur", "focus"}));
    EXPECT_EQ(handshakes, (Lines{"{\"ready\":1}"}));
}

}  // namespace
}  // namespace larch::playertest

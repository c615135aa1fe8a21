#include "tests/sdk/gx/entry/boot_fixture.h"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;

// The openers on the manual clock: their two-second window is counted from the call.
struct OpenerTimingTest : ::testing::Test, gx::testing::BootFixture {
    OpenerTimingTest() {
        setBoot({"2", "3", "11"}, {{"online_time_report", 0}});
        logIn();
        report("12");
        clearWindow();
        passGuards();
        start = loop.now();
    }
    // Moves the clock to `seconds` after `start` and calls the gifts opener there.
    void openAt(double seconds) {
        loop.advanceTo(start + std::chrono::duration_cast<platform::RunLoop::Duration>(std::chrono::duration<double>(seconds)));
        entity->gxjh_openGmShop();
        settleAll();
    }
    platform::RunLoop::Duration start{};
};

TEST_F(OpenerTimingTest, TwoCallsInOneTurnOpenTwoWindows) {
    const std::size_t before = requestsTo("/boot/index").size();
    entity->gxjh_openGmShop();
    entity->gxjh_openGmShop();
    settleAll();
    EXPECT_EQ(requestsTo("/boot/index").size(), before + 2);
    EXPECT_EQ(countKind("GXJHPropsGiftsView"), 2u);
}

TEST_F(OpenerTimingTest, ACallInsideTheWindowIsIgnoredAndOneAfterItOpensASecondWindow) {
    struct Step {
        double at;
        std::size_t windows;
    };
    const std::size_t before = requestsTo("/boot/index").size();
    for (const Step step : {Step{0, 1}, Step{1.0, 1}, Step{1.5, 1}, Step{2.5, 2}}) {
        openAt(step.at);
        EXPECT_EQ(countKind("GXJHPropsGiftsView"), step.windows) << step.at;
    }
    EXPECT_EQ(requestsTo("/boot/index").size(), before + 2) << "the ignored calls asked nothing";
    // The second window went on top of the first.
    EXPECT_EQ(window->subviews().back()->kind(), "GXJHPropsGiftsView");
}

TEST_F(OpenerTimingTest, ClosingTheWindowFreesTheOpenerAtOnce) {
    openAt(0);
    ASSERT_EQ(countKind("GXJHPropsGiftsView"), 1u);
    ASSERT_TRUE(tap("gx.gifts.close"));
    openAt(0.5);
    EXPECT_EQ(countKind("GXJHPropsGiftsView"), 1u);
}

}  // namespace

namespace {

// The app answers the logout by rebuilding its engine on a new key window, as the shell's
// re-login does: the core must be done with the old window before it tells the listener.
TEST_F(OpenerTimingTest, ALogoutDismissesAWindowThatCameLateBeforeTheListenerMovesOnAndFreesItsOpener) {
    fake.setDelay("/boot/index", 0.3);
    entity->gxjh_openGmShop();
    // The two seconds pass before the menus arrive: the window that follows holds the opener.
    loop.advance(2.5);
    settleAll();
    ASSERT_EQ(countKind("GXJHPropsGiftsView"), 1u) << ::testing::PrintToString(kinds());
    fake.setDelay("/boot/index", 0);
    // A page's countdown, as the window's pages run them.
    countdown.time(1000, [](double) {}, [](const std::string&) {}, "1-page");
    int countdownsAtLogout = -1;
    auto rebuilt = platform::ui::makeView<platform::ui::Window>(app.windows().screen().bounds);
    listener->logOutCallBack = [&](const std::string&) {
        countdownsAtLogout = countdown.checkExistTimer("1-page") ? 1 : 0;
        app.makeKeyAndVisible(rebuilt);
    };
    entity->gxjh_logout();
    loop.runUntilIdle();
    EXPECT_EQ(countdownsAtLogout, 0) << "the countdowns were still running when the listener heard of the logout";
    EXPECT_EQ(countKind("GXJHPropsGiftsView"), 0u) << ::testing::PrintToString(kinds());

    // The next login opens the gifts window again, on the rebuilt window.
    app.hide(*rebuilt);
    app.windows().remove(*rebuilt);
    app.makeKeyAndVisible(window);
    logIn();
    report("12");
    passGuards();
    const std::size_t left = countKind("GXJHPropsGiftsView");
    entity->gxjh_openGmShop();
    settleAll();
    EXPECT_EQ(countKind("GXJHPropsGiftsView"), left + 1) << "the opener stayed blocked after the logout";
}

}  // namespace

// The floating button's drag and docking, its tap, and the heartbeat against the fake server.
#include "sdk/hv/float/game_over_view.h"
#include "sdk/hv/float/helper_button.h"

#include "../hv_test_kit.h"
#include "../ui/hv_ui_kit.h"

#include "platform/ui/application.h"
#include "tests/support/ui_hooks.h"

#include <gtest/gtest.h>

namespace {

namespace ui = platform::ui;
using hv::CXRHelperBtn;

// Drives the floating button through window touches, a loop clock moved by hand and a fake account
// server, and checks where it docks, what a tap opens and when the heartbeat reports. The kit
// builds its requests on the SDK fixture's context, installs a root controller and then creates
// the button, so the fixture has to be declared first. Tests read the server's transcript for what
// was sent and the SDK's log lines for what the client heard back. Moving the clock fires timers
// but does not wait for the network, so heartbeat tests advance first and then pump until the
// replies are in.
struct ButtonKit : hv::testing::UiServices {
    hv::testing::SdkFixture sdk;
    hv::AccountRequests requests{sdk.context()};
    std::shared_ptr<ui::ViewController> root = std::make_shared<ui::ViewController>();
    std::shared_ptr<CXRHelperBtn> button;

    // The portrait screen and window frame are set before the root and the button exist, so the
    // button is created against the 375 by 667 bounds. Without the flag the app's own screen is
    // used as it stands.
    explicit ButtonKit(bool portrait = false) {
        if (portrait) {
            ui::Screen screen = f.app.windows().screen();
            screen.bounds = {{0, 0}, {375, 667}};
            screen.orientation = ui::Orientation::Portrait;
            f.app.setScreen(screen);
            window().setFrame(screen.bounds);
        }
        f.app.setRootViewController(window(), root);
        loop().runUntilIdle();
        button = CXRHelperBtn::create(*services, requests);
    }
    double W() const { return f.app.windows().screen().bounds.size.width; }
    double H() const { return f.app.windows().screen().bounds.size.height; }
    // Drags the button from its visible middle to `to` and lets go there.
    void dragTo(ui::Point to) {
        const ui::Rect shown = button->frame();
        // A docked button has half its width off screen, so its middle is clamped into the window:
        // docked right the middle is W and the touch starts at W - 10, docked left it is 0 and the
        // touch starts at 1. The 45 is half the button's height of 90.
        const ui::Point from{std::clamp(shown.origin.x + shown.size.width / 2, 1.0, W() - 10), shown.origin.y + 45};
        // A failed ASSERT_TRUE leaves this helper but not the test that called it. The second on
        // the clock lets the docking finish before the caller reads the frame.
        ASSERT_TRUE(f.app.windows().drag(from, to, 4));
        loop().advance(1);
    }
    // Counts what the server received by adding each comparison as 0 or 1. Requests whose
    // connection is dropped count too, which the dropped case of the minors test relies on.
    size_t reports() const {
        size_t n = 0;
        for (const auto& r : sdk.fake.transcript()) n += r.path == "login/setTime";
        return n;
    }
    // Replies to heartbeat reports that reached the client, answered or failed.
    size_t answered() const {
        size_t n = 0;
        // The inner parentheses are needed because && binds tighter than ||; without them a
        // failure on another path would count. A line adds one at most.
        for (const auto& line : sdk.logLines)
            n += line.find("login/setTime") != std::string::npos &&
                 (line.find(" -> ") != std::string::npos || line.find(" failed") != std::string::npos);
        return n;
    }
    // Moves the app's clock and waits for the replies to this many reports in all.
    void playFor(double seconds, size_t expectedReplies) {
        // The count is a running total since the kit was made, not the replies to this one call.
        // Extra replies also satisfy the wait, so tests that care about an exact number check
        // reports() afterwards.
        loop().advance(seconds);
        ASSERT_TRUE(sdk.pumpUntil([&] { return answered() >= expectedReplies; }));
    }
    // A request sent after everything before it, answered: what was sent before has arrived.
    void barrier() {
        bool done = false;
        // Success and failure both set the flag, so a refused notice ends the wait as well.
        // Without this step a check for no reports could pass merely because one was still on its
        // way.
        requests.getNotice([&](const hv::GetNotice&) { done = true; },
                           [&](const hv::Field&, const hv::Field&) { done = true; });
        ASSERT_TRUE(sdk.pumpUntil([&] { return done; }));
    }
};

TEST(FloatButton, StartsDockedRightOnTheTopWindow) {
    ButtonKit kit;
    ASSERT_TRUE(kit.button);
    EXPECT_EQ(kit.button->superview(), &kit.window());
    // Half of the 60 points of width lies past the right edge, which puts the centre at x = W and
    // leaves 30 points to touch.
    EXPECT_EQ(kit.button->frame(), (ui::Rect{{kit.W() - 30, 30}, {60, 90}}));
    EXPECT_EQ(kit.button->alpha(), 0.5);
    EXPECT_EQ(kit.button->status(), 0);
    EXPECT_EQ(kit.button->screenFlag(), 0);
    EXPECT_EQ(kit.button->imageEdgeInsets(), (ui::Insets{0, 0, 0, 30}));
    EXPECT_NE(kit.button->currentImageName().find("hv_suIcon_right"), std::string::npos);
}

TEST(FloatButton, ReleasedDragsDockByTheNearEdge) {
    struct Case {
        const char* name;
        bool portrait;
        double x, y;  // where the drag ends; a negative value counts back from W or H
        // Compared with btnAnimations(): 0 is left, 1 top, 2 right, 3 bottom, and 4 means no edge
        // was taken.
        int edge;
        double cx, cy;  // the centre after docking (negative: from W or H)
        // 0 in the rows that dock and 1 in the two that stay free. The portrait drop at (40, 30)
        // is one of the free ones: it does not dock at the top as in landscape but is moved down
        // to y = 60.
        int status;
        const char* image;
        // 0.5 goes with the left and right docks, 0.51 with the top and bottom docks and the free
        // positions.
        double alpha;
    } cases[] = {
        {"right", false, -50, 187.5, 2, 0, 187.5, 0, "hv_suIcon_right", 0.5},
        {"left", false, 40, 187.5, 0, 0, 187.5, 0, "hv_suIcon_left", 0.5},
        {"free", false, 300, 200, 4, 300, 200, 1, "hv_suIcon_center", 0.51},
        {"bottom", false, 300, -20, 3, 300, -0.0, 0, "hv_suIcon_center", 0.51},
        {"top portrait", true, 40, 30, 4, 40, 60, 1, "hv_suIcon_center", 0.51},
        {"left portrait", true, 40, 100, 0, 0, 100, 0, "hv_suIcon_left", 0.5},
        {"top landscape", false, 300, 30, 1, 300, 0, 0, "hv_suIcon_center", 0.51},
    };
    for (const auto& c : cases) {
        // A new kit for each row, so every drag starts from the right-hand dock.
        ButtonKit kit(c.portrait);
        const double x = c.x < 0 ? kit.W() + c.x : c.x, y = c.y < 0 ? kit.H() + c.y : c.y;
        kit.dragTo({x, y});
        // The right row holds cx 0, which would read as the left edge, so edge 2 is what selects W
        // + 0.
        const double cx = c.cx < 0 || (c.edge == 2) ? kit.W() + c.cx : c.cx;
        // The bottom row holds -0.0 to mean H itself. A test for less than zero is false for -0.0,
        // so the sign bit is read instead.
        const double cy = std::signbit(c.cy) ? kit.H() + c.cy : c.cy;
        EXPECT_EQ(kit.button->btnAnimations(), c.edge) << c.name;
        EXPECT_DOUBLE_EQ(kit.button->center().x, cx) << c.name;
        EXPECT_DOUBLE_EQ(kit.button->center().y, cy) << c.name;
        EXPECT_EQ(kit.button->status(), c.status) << c.name;
        EXPECT_NE(kit.button->currentImageName().find(c.image), std::string::npos) << c.name;
        EXPECT_DOUBLE_EQ(kit.button->alpha(), c.alpha) << c.name;
        EXPECT_FALSE(kit.button->isMoving()) << c.name;
        EXPECT_EQ(kit.button->touchCount(), 0) << c.name;
    }
}

// With status 1 a centre lying on an edge is moved 60 points inwards on that axis and keeps the
// other: (0, 200) becomes (60, 200) and (200, 0) becomes (200, 60).
TEST(FloatButton, AFreeButtonIsPulledOffTheEdge) {
    ButtonKit kit;
    kit.button->setCenter({0, 200});
    kit.button->setStatus(1);
    kit.loop().advance(1);
    EXPECT_EQ(kit.button->center(), (ui::Point{60, 200}));
    kit.button->setCenter({200, 0});
    kit.button->setStatus(1);
    kit.loop().advance(1);
    EXPECT_EQ(kit.button->center(), (ui::Point{200, 60}));
    // Docked buttons stay put.
    kit.button->setCenter({0, 200});
    // Status is what tells the two apart: the same centre that was moved above is kept when the
    // status is 0.
    kit.button->setStatus(0);
    kit.loop().advance(1);
    EXPECT_EQ(kit.button->center(), (ui::Point{0, 200}));
}

TEST(FloatButton, ATapOpensTheUserCentreWhoseLogoutReportsAndStops) {
    ButtonKit kit;
    std::vector<std::pair<std::string, std::string>> failures;
    kit.button->FailedBlock = [&](const std::string& m, const std::string& c) { failures.emplace_back(m, c); };
    std::function<void()> logout;
    auto centre = std::make_shared<ui::ViewController>();
    // The factory is handed the logout block. The test keeps it, so it can log out by hand without
    // a real user centre.
    kit.button->userCentreFactory = [&](std::function<void()> block) {
        logout = std::move(block);
        return centre;
    };
    kit.button->startTimer();
    // A touch that stays within 30 points is a tap.
    const ui::Point at{kit.W() - 15, 75};
    ASSERT_TRUE(kit.f.app.windows().touchBegan(at));
    kit.f.app.windows().touchMoved({at.x - 5, at.y + 5});
    kit.f.app.windows().touchMoved({at.x - 10, at.y + 10});
    kit.f.app.windows().touchEnded({at.x - 10, at.y + 10});
    kit.loop().advance(1);
    EXPECT_TRUE(kit.button->hidden());
    EXPECT_EQ(kit.root->presentedViewController(), centre.get());
    ASSERT_TRUE(logout);
    logout();
    EXPECT_EQ(failures, (std::vector<std::pair<std::string, std::string>>{{"注销", "-9"}}));
    EXPECT_FALSE(kit.button->hasTimer());
    EXPECT_TRUE(kit.button->hidden());

    // Without a failure block the heartbeat still stops.
    kit.button->FailedBlock = nullptr;
    // The first logout already removed the timer, so a new one is started; otherwise the check
    // below would hold without the block doing anything.
    kit.button->startTimer();
    logout();
    EXPECT_FALSE(kit.button->hasTimer());
}

TEST(Heartbeat, ReportsEveryTwoMinutesAfterTheFirst) {
    ButtonKit kit;
    kit.button->startTimer();
    // The first report is due at 120 seconds, not at the start: none at 119, one at 120, the
    // second at 240.
    kit.loop().advance(119);
    kit.barrier();
    EXPECT_EQ(kit.reports(), 0u);
    kit.playFor(1, 1);
    kit.playFor(120, 2);
    EXPECT_EQ(kit.reports(), 2u);
    // The SDK's logout stops it.
    kit.button->stopTimer();
    // Long enough for five more reports if the timer were still running.
    kit.loop().advance(600);
    kit.barrier();
    EXPECT_EQ(kit.reports(), 2u);
}

// The first timer would report at 120 seconds. Restarting at 60 moves that to 180, so nothing has
// been sent at 120, and the second report follows at 300. A surviving old timer would show up as
// extra reports.
TEST(Heartbeat, ANewHeartbeatReplacesTheRunningOne) {
    ButtonKit kit;
    kit.button->startTimer();
    kit.loop().advance(60);
    kit.button->startTimer();
    kit.loop().advance(60);
    kit.barrier();
    EXPECT_EQ(kit.reports(), 0u);
    kit.playFor(60, 1);
    kit.playFor(120, 2);
    EXPECT_EQ(kit.reports(), 2u);
}

TEST(Heartbeat, MinorsStopCoversTheGameOnceAndEndsReports) {
    struct Case {
        const char* name;
        // True where the reply must end the play time. A reply of -2 does so as a number and as
        // text, while a reply of 1 or a lost connection must leave the heartbeat running.
        bool stop;
        std::function<void(hv::fake::FakeAccountServer&)> setUp;
    } cases[] = {
        {"z -2", true, [](auto& fake) { fake.setPlayTimeReply(-2, "时间到"); }},
        {"z -2 as text", true, [](auto& fake) { fake.setPlayTimeReply("-2", "时间到"); }},
        {"z 1", false, [](auto& fake) { fake.setPlayTimeReply(1, ""); }},
        {"dropped", false, [](auto& fake) { fake.setFault("login/setTime", hv::fake::Fault::DropConnection); }},
    };
    for (const auto& c : cases) {
        ButtonKit kit;
        // The reply or fault is set before the timer starts, so it already applies to the first
        // report.
        c.setUp(kit.sdk.fake);
        kit.button->startTimer();
        kit.playFor(120, 1);
        EXPECT_EQ(kit.button->timerRunning(), !c.stop) << c.name;
        // Another 240 seconds bring two more reports where the heartbeat lives on, three in total.
        // Where it was stopped the total stays at one.
        kit.playFor(240, c.stop ? 1 : 3);
        kit.barrier();
        int covers = 0;
        // Counts the window's direct subviews by kind, so a second cover laid over the first would
        // be noticed.
        for (const auto& v : kit.window().subviews()) covers += v->kind() == "HVGameOverView";
        EXPECT_EQ(covers, c.stop ? 1 : 0) << c.name;
        EXPECT_EQ(kit.reports(), c.stop ? 1u : 3u) << c.name;
        if (c.stop) {
            const ui::View* cover = kit.window().viewWithAccessibilityId(hv::HVGameOverView::kId);
            ASSERT_NE(cover, nullptr);
            EXPECT_EQ(cover->frame(), kit.f.app.windows().screen().bounds);
            EXPECT_NE(kit.window().viewWithAccessibilityId("hv.gameOver.text"), nullptr);
        }
    }
}

}  // namespace

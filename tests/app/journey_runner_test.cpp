// The journey runner as the app's loop polls it: a step that waits outlasts its limit on the app's
// clock until a minute of real time has passed as well, since servers and workers answer in real
// time however many frames go by meanwhile; a shot waits for its screen to come to rest.
#include "app/journey_steps.h"

#include "platform/runloop/timer.h"
#include "platform/text/text.h"
#include "platform/ui/image_library.h"
#include "platform/foundation/app_notifications.h"
#include "platform/ui/button.h"
#include "platform/ui/progress_view.h"
#include "platform/ui/scroll_view.h"
#include "tests/support/app_fixture.h"
#include "tests/support/pump.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace ui = platform::ui;

// An app with its windows, fonts and pictures, whose host answers taps and drags and nothing else.
class JourneyRunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        fonts = platform::FontLibrary::create(&error);
        ASSERT_TRUE(fonts) << error;
        ASSERT_TRUE(out.valid());
    }
    // A runner of the steps, which must parse.
    std::unique_ptr<app::JourneyRunner> runnerOf(const std::string& text) {
        std::string error;
        auto steps = app::parseJourney(text, &error);
        EXPECT_TRUE(steps) << error;
        return steps ? std::make_unique<app::JourneyRunner>(std::move(*steps), out.path()) : nullptr;
    }
    app::JourneyHost hostWith(std::function<double()> now, decltype(app::JourneyHost::moving) moving) {
        return {f.app.windows(),
                *fonts,
                images,
                std::move(now),
                [this](ui::Point at) { return f.app.windows().tap(at); },
                [this](ui::Point from, ui::Point to) { return f.app.windows().drag(from, to); },
                [] { return std::optional<ui::Rect>(); },
                [](std::string_view) { return false; },
                [](std::string_view) { return false; },
                [](const std::filesystem::path&, std::string*) { return false; },
                nullptr,
                nullptr,
                std::move(moving),
                nullptr,
                nullptr};
    }

    // Frames of the app's loop, each polling the runner, until the shot's picture is there; the
    // loop's time it came, or -1.
    double frameUntil(app::JourneyRunner& runner, app::JourneyHost& host, const char* picture) {
        double came = -1;
        larch::testing::pumpUntil(
            [&] {
                EXPECT_NE(runner.poll(host), app::JourneyRunner::State::Failed) << runner.failure();
                if (std::filesystem::exists(out.file(picture))) came = f.loop.nowSeconds();
                else f.loop.advance(1.0 / 60);
            },
            [&] { return came >= 0; });
        return came;
    }

    ui::testing::AppFixture f;
    std::unique_ptr<platform::FontLibrary> fonts;
    larch::testing::TempFolder out{"journey-runner"};
    ui::ImageLibrary images{out.path()};
};

TEST_F(JourneyRunnerTest, AWaitOutlastsItsLimitOnTheAppsClockUntilAMinuteOfRealTimeHasPassedToo) {
    const auto made = runnerOf("wait late.view 1\n");
    ASSERT_TRUE(made);
    app::JourneyRunner& runner = *made;
    double now = 0;
    app::JourneyHost host = hostWith([&now] { return now; }, nullptr);

    // An hour of the app's clock goes by in frames that come at once: far past the limit, but
    // not a minute of real time.
    for (int frame = 0; frame < 60; ++frame) {
        now += 60;
        ASSERT_EQ(runner.poll(host), app::JourneyRunner::State::Running) << runner.failure();
    }
    auto view = ui::makeView<ui::View>(ui::Rect{10, 10, 50, 50});
    view->setAccessibilityId("late.view");
    f.window->addSubview(view);
    EXPECT_EQ(runner.poll(host), app::JourneyRunner::State::Done) << runner.failure();
}

// A page that slides in is pictured where it comes to rest, not on its way; a motion that has not
// ended after the runner's limit is pictured and named in the shot's check.
TEST_F(JourneyRunnerTest, AShotWaitsForWhatMovesOnItsScreenToComeToRest) {
    const auto made = runnerOf("shot slid\nshot endless\n");
    ASSERT_TRUE(made);
    app::JourneyRunner& runner = *made;
    app::JourneyHost host =
        hostWith([this] { return f.loop.nowSeconds(); }, [this] { return f.app.animator().movingViews(); });

    auto page = ui::makeView<ui::View>(f.window->bounds());
    page->setAccessibilityId("sliding.page");
    f.window->addSubview(page);
    const ui::Point rest = page->center();
    page->setCenter({rest.x + page->frame().size.width, rest.y});
    f.app.animator().animate(0.35, [&] { page->setCenter(rest); });
    EXPECT_GE(frameUntil(runner, host, "01-slid.png"), 0.35) << "pictured while the page slid in";
    std::ifstream settled(out.file("01-slid.check.txt"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(settled), {}).find("moving:"), std::string::npos);

    const double asked = f.loop.nowSeconds();
    auto slow = ui::makeView<ui::View>(ui::Rect{0, 0, 20, 20});
    slow->setAccessibilityId("slow.box");
    f.window->addSubview(slow);
    f.app.animator().animate(60, [&] { slow->setCenter({300, 300}); });
    EXPECT_NEAR(frameUntil(runner, host, "02-endless.png") - asked, app::kRestWaitSeconds, 0.1);
    std::ifstream named(out.file("02-endless.check.txt"));
    EXPECT_NE(std::string(std::istreambuf_iterator<char>(named), {}).find("moving: View 'slow.box'"), std::string::npos);
}

// A cover fading away, a bar filling and a colour changing are pictured once they have ended, not
// half way: the launch picture is not caught over the game, nor a bar empty that is full.
TEST_F(JourneyRunnerTest, AShotWaitsForFadesFillsAndColoursToEnd) {
    const auto made = runnerOf("shot faded\n");
    ASSERT_TRUE(made);
    app::JourneyRunner& runner = *made;
    app::JourneyHost host =
        hostWith([this] { return f.loop.nowSeconds(); }, [this] { return f.app.animator().movingViews(); });
    auto cover = ui::makeView<ui::View>(f.window->bounds());
    cover->setBackgroundColor(ui::Color::black());
    f.window->addSubview(cover);
    auto bar = ui::makeView<ui::ProgressView>(ui::Rect{20, 100, 200, 4});
    bar->setAnimator(&f.app.animator());
    f.window->addSubview(bar);
    auto tint = ui::makeView<ui::View>(ui::Rect{20, 200, 40, 40});
    f.window->addSubview(tint);
    f.app.animator().animate(1.2, [&] { cover->setAlpha(0); });
    bar->setProgress(1.0f, 2.5, {});
    f.app.animator().animate(1.8, [&] { tint->setBackgroundColor(ui::Color::hex(0xF5C022)); });
    EXPECT_GE(frameUntil(runner, host, "01-faded.png"), 2.5) << "pictured while the bar was filling";
    std::ifstream check(out.file("01-faded.check.txt"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(check), {}).find("moving:"), std::string::npos);
}

// A message shown at full strength when the shot is asked for (a toast held before its fade) is
// pictured with its screen once the rest has settled, though its fade began meanwhile; a message
// already fading when the shot is asked for is waited out like any fade.
TEST_F(JourneyRunnerTest, AShotPicturesAMessageItFoundHeldAndWaitsOutOneAlreadyFading) {
    const auto made = runnerOf("shot held\nshot fading\n");
    ASSERT_TRUE(made);
    app::JourneyRunner& runner = *made;
    app::JourneyHost host =
        hostWith([this] { return f.loop.nowSeconds(); }, [this] { return f.app.animator().movingViews(); });
    std::vector<std::shared_ptr<ui::View>> messages;
    host.messages = [&messages] {
        std::vector<std::shared_ptr<ui::View>> shown;
        for (const auto& message : messages)
            if (message->superview()) shown.push_back(message);
        return shown;
    };
    const auto showMessage = [&] {
        auto message = ui::makeView<ui::View>(ui::Rect{100, 300, 120, 40});
        message->setBackgroundColor(ui::Color::black());
        f.window->addSubview(message);
        messages.push_back(message);
        return message;
    };
    const auto fadeAway = [this](const std::shared_ptr<ui::View>& message, double seconds) {
        f.app.animator().animate(
            seconds, [&] { message->setAlpha(0); }, [message](bool) { message->removeFromSuperview(); });
    };

    // The page under the message settles after the message's hold of 0.3 s has ended.
    const double asked = f.loop.nowSeconds();
    const auto held = showMessage();
    const platform::DelayedCall fade(f.loop, 0.3, [&] { fadeAway(held, 2); });
    auto page = ui::makeView<ui::View>(ui::Rect{0, 0, 200, 200});
    f.window->addSubview(page);
    f.app.animator().animate(0.6, [&] { page->setCenter({150, 150}); });
    const double pictured = frameUntil(runner, host, "01-held.png");
    EXPECT_GE(pictured - asked, 0.6) << "pictured while the page moved";
    ASSERT_NE(held->superview(), nullptr) << "the message was waited out";
    const auto shown = f.app.animator().presented(*held);
    EXPECT_GE(shown ? shown->alpha : held->alpha(), 0.9) << "the message was pictured half faded";

    const double fadingAsked = f.loop.nowSeconds();
    const auto fading = showMessage();
    fadeAway(fading, 1);
    EXPECT_GE(frameUntil(runner, host, "02-fading.png") - fadingAsked, 1.0) << "pictured while the message faded";
    EXPECT_EQ(fading->superview(), nullptr);
}

// A list's rows share their id; the one a tap meets is the first the player sees: the topmost row on
// the screen, not the first in tree order (a row recycled out of sight above, a later row laid out
// before an earlier one).
TEST_F(JourneyRunnerTest, ATapTakesTheFirstViewOfItsIdThePlayerSees) {
    const auto made = runnerOf("tap list.row\n");
    ASSERT_TRUE(made);
    app::JourneyRunner& runner = *made;
    app::JourneyHost host = hostWith([this] { return f.loop.nowSeconds(); }, nullptr);
    auto list = ui::makeView<ui::ScrollView>(ui::Rect{0, 100, 300, 200});
    list->setContentSize({300, 1000});
    list->setContentOffset({0, 300});
    f.window->addSubview(list);
    std::vector<int> tapped;
    // In tree order: above the list's visible part, its third visible row, its first.
    for (const auto& place : std::vector<std::pair<double, int>>{{100, 0}, {420, 3}, {310, 1}}) {
        auto row = ui::makeView<ui::Button>(ui::Rect{0, place.first, 300, 44});
        row->setAccessibilityId("list.row");
        const int number = place.second;
        row->addTarget(ui::ControlEvent::TouchUpInside, [&tapped, number](ui::Control&) { tapped.push_back(number); });
        list->addSubview(row);
    }
    EXPECT_EQ(runner.poll(host), app::JourneyRunner::State::Done) << runner.failure();
    EXPECT_EQ(tapped, std::vector<int>{1});
}

// A drag moves a list by the whole of what it shows, as a player's flick turns a screenful, where
// it moved a quarter of it.
TEST_F(JourneyRunnerTest, ADragMovesAListByItsVisibleExtent) {
    const auto made = runnerOf("drag long.list up\ndrag long.list left\n");
    ASSERT_TRUE(made);
    app::JourneyRunner& runner = *made;
    app::JourneyHost host = hostWith([this] { return f.loop.nowSeconds(); }, nullptr);
    auto list = ui::makeView<ui::ScrollView>(ui::Rect{20, 100, 240, 200});
    list->setAccessibilityId("long.list");
    list->setContentSize({2000, 2000});
    f.window->addSubview(list);
    EXPECT_EQ(runner.poll(host), app::JourneyRunner::State::Done) << runner.failure();
    EXPECT_DOUBLE_EQ(list->contentOffset().y, 200);
    EXPECT_DOUBLE_EQ(list->contentOffset().x, 240);
}

// The app leaves for another app and comes back after the step's seconds: it is in the background
// meanwhile and active again after, telling its pages once (a web payment page learns the player
// is back).
TEST_F(JourneyRunnerTest, ABackgroundStepSendsTheAppAwayAndBack) {
    const auto made = runnerOf("background 2\n");
    ASSERT_TRUE(made);
    app::JourneyRunner& runner = *made;
    app::JourneyHost host = hostWith([this] { return f.loop.nowSeconds(); }, nullptr);
    host.setBackground = [this](bool away) {
        if (away) f.app.enterBackground();
        else f.app.enterForeground();
    };
    f.app.launch();
    f.app.activate();
    f.loop.runUntilIdle();
    int becameActive = 0;
    const auto observer = f.center.addObserver(platform::kDidBecomeActiveNotification, [&](const platform::Notification&) { ++becameActive; });
    EXPECT_EQ(runner.poll(host), app::JourneyRunner::State::Running);
    EXPECT_EQ(f.app.state(), ui::ApplicationState::Background);
    f.loop.advance(1);
    EXPECT_EQ(runner.poll(host), app::JourneyRunner::State::Running);
    EXPECT_EQ(f.app.state(), ui::ApplicationState::Background);
    f.loop.advance(1);
    EXPECT_EQ(runner.poll(host), app::JourneyRunner::State::Done) << runner.failure();
    f.loop.runUntilIdle();
    EXPECT_EQ(f.app.state(), ui::ApplicationState::Active);
    EXPECT_EQ(becameActive, 1);
    f.center.removeObserver(observer);
}

}  // namespace

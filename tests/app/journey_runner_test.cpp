// The journey runner as the app's loop polls it: a step that waits outlasts its limit on the app's
// clock until a minute of real time has passed as well, since servers and workers answer in real
// time however many frames go by meanwhile.
#include "app/journey_steps.h"

#include "platform/text/text.h"
#include "platform/ui/image_library.h"
#include "tests/support/app_fixture.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

namespace ui = platform::ui;

TEST(JourneyRunner, AWaitOutlastsItsLimitOnTheAppsClockUntilAMinuteOfRealTimeHasPassedToo) {
    ui::testing::AppFixture f;
    std::string error;
    const std::unique_ptr<platform::FontLibrary> fonts = platform::FontLibrary::create(&error);
    ASSERT_TRUE(fonts) << error;
    larch::testing::TempFolder out("journey-runner");
    ASSERT_TRUE(out.valid());
    ui::ImageLibrary images(out.path());
    auto steps = app::parseJourney("wait late.view 1\n", &error);
    ASSERT_TRUE(steps) << error;
    app::JourneyRunner runner(std::move(*steps), out.path());
    double now = 0;
    app::JourneyHost host{f.app.windows(),
                          *fonts,
                          images,
                          [&now] { return now; },
                          [&f](ui::Point at) { return f.app.windows().tap(at); },
                          [&f](ui::Point from, ui::Point to) { return f.app.windows().drag(from, to); },
                          [] { return std::optional<ui::Rect>(); },
                          [](std::string_view) { return false; },
                          [](std::string_view) { return false; },
                          [](const std::filesystem::path&, std::string*) { return false; },
                          nullptr,
                          nullptr};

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

}  // namespace

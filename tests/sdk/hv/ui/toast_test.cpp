// Toasts and the window that carries them.
#include "sdk/hv/ui/toast.h"
#include "sdk/hv/ui/top_window.h"

#include "hv_ui_kit.h"

#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/tree_dump.h"
#include "tests/support/ui_hooks.h"

#include <gtest/gtest.h>

namespace {

namespace ui = platform::ui;
using hv::CXRMessage;
using hv::CXRWindowManager;

// Casting to a reference instead of a pointer makes a view of another type throw std::bad_cast, so
// a test can't go on with a null label.
ui::Label& textOf(ui::View& toast) { return dynamic_cast<ui::Label&>(*toast.viewWithAccessibilityId("hv.toast.text")); }

TEST(Toast, NoMessageNoToastButAnEmptyOneShows) {
    hv::testing::UiServices kit;
    // The message is optional: nullopt means there is nothing to say, so no view is made, while an
    // empty string is still a message and gets its box.
    EXPECT_EQ(CXRMessage::showMessage(*kit.services, std::nullopt, kit.window()), nullptr);
    EXPECT_TRUE(kit.window().subviews().empty());

    auto toast = CXRMessage::showMessage(*kit.services, std::string(), kit.window());
    ASSERT_TRUE(toast);
    EXPECT_EQ(toast->superview(), &kit.window());
    EXPECT_EQ(textOf(*toast).text(), "");
    // An empty text measures 0 wide, so the box is only its two 10-point side margins.
    EXPECT_EQ(toast->frame().size.width, 20);
}

TEST(Toast, ShortMessageSitsCentredTwoThirdsDown) {
    hv::testing::UiServices kit;
    auto toast = CXRMessage::showMessage(*kit.services, std::string("密码错误"), kit.window());
    ASSERT_TRUE(toast);
    const ui::Rect screen = kit.window().bounds();
    const ui::Rect label = textOf(*toast).frame();
    const ui::Rect box = toast->frame();
    EXPECT_EQ(label.origin.x, 10);
    EXPECT_EQ(label.origin.y, 10);
    EXPECT_GT(label.size.width, 0);
    // The label starts 10 points in from the left and top, and the extra 20 leaves the same margin
    // on the right and bottom.
    EXPECT_EQ(box.size.width, label.size.width + 20);
    EXPECT_EQ(box.size.height, label.size.height + 20);
    EXPECT_DOUBLE_EQ(box.origin.x, (screen.size.width - box.size.width) / 2);
    // The free height is split so that two thirds lie above the box and one third below. A
    // 40-point box in a 640-point window would start at 600 / 3 * 2 = 400 and leave 200 under it.
    EXPECT_DOUBLE_EQ(box.origin.y, (screen.size.height - box.size.height) / 3 * 2);
    EXPECT_EQ(toast->backgroundColor(), ui::Color::black());
    EXPECT_EQ(toast->cornerRadius(), 5);
    EXPECT_EQ(textOf(*toast).numberOfLines(), 1);
    EXPECT_TRUE(textOf(*toast).style().bold);
    EXPECT_EQ(textOf(*toast).style().color, ui::Color::white());
}

// A form's field or button under a toast still takes the player's tap while the message fades.
TEST(Toast, TheControlUnderAToastStillTakesTheTap) {
    hv::testing::UiServices kit;
    const ui::Rect screen = kit.window().bounds();
    auto send = ui::makeView<ui::Button>(ui::Rect{{0, 0}, {screen.size.width, screen.size.height}});
    send->setAccessibilityId("form.send");
    int taps = 0;
    send->addTarget(ui::ControlEvent::TouchUpInside, [&](ui::Control&) { ++taps; });
    kit.window().addSubview(send);
    auto toast = CXRMessage::showMessage(*kit.services, std::string("验证码已发送"), kit.window());
    ASSERT_TRUE(toast);
    // The box's size depends on its text, so the button can take the toast's frame only once the
    // toast exists. The button was added first and lies behind, so with equal frames a tap on it
    // has to go through the toast.
    send->setFrame(toast->frame());
    const auto tapped = ui::testing::tapView(kit.f.app.windows(), "form.send");
    EXPECT_TRUE(tapped) << tapped.failure;
    EXPECT_EQ(taps, 1);
    // The toast is still attached after the tap, which shows the tap went through it and didn't
    // just arrive after it had gone.
    EXPECT_EQ(toast->superview(), &kit.window());
}

TEST(Toast, LongMessageWrapsToTheContainerLessForty) {
    hv::testing::UiServices kit;
    // The container is narrower than the window, so the limits below can only come from the
    // container's own width.
    auto container = ui::makeView<ui::View>(ui::Rect{{0, 0}, {200, 300}});
    kit.window().addSubview(container);
    const std::string message = "这是一条很长的提示信息，它比容器宽得多，所以必须折成好几行才能放下";
    auto toast = CXRMessage::showMessage(*kit.services, message, *container);
    ASSERT_TRUE(toast);
    EXPECT_EQ(toast->superview(), container.get());
    EXPECT_EQ(textOf(*toast).numberOfLines(), 0);
    // 200 for the container less 40 gives the label at most 160, and the two 10-point margins
    // bring the box to at most 180.
    EXPECT_LE(textOf(*toast).frame().size.width, 160);
    EXPECT_LE(toast->frame().size.width, 180);
    EXPECT_GT(textOf(*toast).frame().size.height, 40);  // more than one line of 16-point text
}

TEST(Toast, FadesAfterItsDelayAndRemovesItself) {
    hv::testing::UiServices kit;
    auto first = CXRMessage::showMessage(*kit.services, std::string("一"), kit.window());
    kit.loop().advance(1);
    auto second = CXRMessage::showMessage(*kit.services, std::string("二"), kit.window());
    // Both show at once, overlapping, each on its own schedule.
    EXPECT_EQ(first->superview(), &kit.window());
    EXPECT_EQ(second->superview(), &kit.window());
    // The fade sets the model's alpha to 0 as soon as it starts, so a toast can read 0 here while
    // it is still attached and being drawn.
    EXPECT_EQ(first->alpha(), 0);
    EXPECT_EQ(second->alpha(), 1);  // full strength until its delay has passed
    // The first toast is now 2.5 seconds old and gone, the second 1.5 seconds old and still up.
    // One more second brings the second to 2.5 as well.
    kit.loop().advance(1.5);
    EXPECT_EQ(first->superview(), nullptr);
    EXPECT_EQ(second->superview(), &kit.window());
    kit.loop().advance(1);
    EXPECT_EQ(second->superview(), nullptr);
}

// A shot's view tree records a fading toast with the alpha it is drawn with, as the picture shows
// it, not the 0 its fade has already set on the model.
TEST(Toast, AFadingToastIsRecordedInTheScreensTreeWithTheAlphaItIsDrawnWith) {
    hv::testing::UiServices kit;
    auto toast = CXRMessage::showMessage(*kit.services, std::string("密码不能少于6位"), kit.window());
    ASSERT_TRUE(toast);
    // Looks only at the direct subviews of each window, where a toast shown on a window sits. It
    // returns -1 when there is none, which can't be mistaken for an alpha between 0 and 1.
    const auto recorded = [&]() -> double {
        const nlohmann::json screen = ui::dumpScreen(kit.f.app.windows());
        for (const auto& window : screen["windows"])
            for (const auto& view : window.value("subviews", nlohmann::json::array()))
                if (view.value("id", "") == "hv.toast") return view["alpha"].get<double>();
        return -1;
    };
    EXPECT_EQ(recorded(), 1);
    // A tenth of the way into the fade: drawn almost solid, the model already at 0.
    kit.loop().advance(CXRMessage::kFadeDelay + CXRMessage::kFadeSeconds / 10);
    ASSERT_EQ(toast->alpha(), 0);
    const auto drawn = kit.f.app.animator().presented(*toast);
    ASSERT_TRUE(drawn);
    EXPECT_GT(drawn->alpha, 0.9);
    EXPECT_NEAR(recorded(), drawn->alpha, 1e-3);
    kit.loop().advance(CXRMessage::kFadeSeconds / 2);
    // Six tenths of the fade have now run, so the tree has to follow the animation and not just
    // repeat its first value.
    EXPECT_NEAR(recorded(), kit.f.app.animator().presented(*toast)->alpha, 1e-3);
    // Once the fade ends the toast is gone.
    kit.loop().advance(CXRMessage::kFadeSeconds);
    EXPECT_EQ(recorded(), -1);
}

TEST(Toast, WidthMeasuresEmptyTextAsNoneAndDefaultsTheSize) {
    hv::testing::UiServices kit;
    auto& s = *kit.services;
    // Empty text is measured as if it were the one character "无", so its width is not 0.
    EXPECT_EQ(CXRMessage::getWidthWithText(s, "", 20, 16), CXRMessage::getWidthWithText(s, "无", 20, 16));
    EXPECT_EQ(CXRMessage::getWidthWithText(s, "abc", 20, 0), CXRMessage::getWidthWithText(s, "abc", 20, 13));
    // Both bad arguments are corrected in one call: the negative height counts as 0 and the
    // negative size falls back to 13, as a size of 0 does.
    EXPECT_EQ(CXRMessage::getWidthWithText(s, "abc", -5, -1), CXRMessage::getWidthWithText(s, "abc", 0, 13));
    EXPECT_GT(CXRMessage::getWidthWithText(s, "abcdef", 20, 16), CXRMessage::getWidthWithText(s, "abc", 20, 16));
}

TEST(Toast, WithoutAContainerItGoesOnTheTopWindow) {
    hv::testing::UiServices kit;
    auto toast = CXRMessage::showMessage(*kit.services, std::string("提示"));
    ASSERT_TRUE(toast);
    EXPECT_EQ(toast->superview(), &kit.window());
    EXPECT_TRUE(ui::testing::findShownView(kit.f.app.windows(), hv::ToastView::kId));
}

TEST(TopWindow, PicksTheKeyOrTheFrontMostFullScreenOpaqueWindow) {
    struct Case {
        const char* name;
        // These three flags each spoil the fixture's key window in one way; the next two shape the
        // front window. The back window is left full-screen in every case, so it can catch what
        // the others fail.
        bool keyHidden, keySmall, keyClear;
        bool frontFull, frontOpaque;
        const char* expected;  // "key", "front", "back"
    } cases[] = {
        {"key fits", false, false, false, true, true, "key"},
        {"key hidden", true, false, false, true, true, "front"},
        {"key small", false, true, false, true, true, "front"},
        {"key not opaque", false, false, true, true, true, "front"},
        {"front not opaque", true, false, false, true, false, "back"},
        {"front small", false, true, false, false, true, "back"},
    };
    for (const auto& c : cases) {
        // Each case hides, shrinks or clears the window, so it needs a fixture of its own or the
        // change would leak into the next case.
        hv::testing::UiServices kit;
        auto& app = kit.f.app;
        const ui::Rect screen = app.windows().screen().bounds;
        auto back = ui::makeView<ui::Window>(screen);
        auto front = ui::makeView<ui::Window>(c.frontFull ? screen : ui::Rect{{0, 0}, {100, 100}});
        front->setOpaque(c.frontOpaque);
        app.show(back);
        // Shown last, this window is in front of the back one, so it wins whenever both qualify.
        app.show(front);
        // The fixture's window is key; it went in first, so it is the back-most.
        if (c.keyHidden) kit.window().setHidden(true);
        if (c.keySmall) kit.window().setFrame({{0, 0}, {100, 100}});
        if (c.keyClear) kit.window().setOpaque(false);
        ui::Window* got = CXRWindowManager::topWindow(app);
        const std::string name = c.expected;
        // Any name other than "key" or "front" means the back window.
        ui::Window* expected = name == "key" ? &kit.window() : name == "front" ? front.get() : back.get();
        EXPECT_EQ(got, expected) << c.name;
    }
}

TEST(TopWindow, FallsBackToTheKeyWindow) {
    hv::testing::UiServices kit;
    kit.window().setHidden(true);
    // The only window is hidden and fails the test for a top window, yet it is returned because it
    // is key. Callers get a window here, not null, but it may be a hidden one.
    EXPECT_EQ(CXRWindowManager::topWindow(kit.f.app), &kit.window());
}

}  // namespace

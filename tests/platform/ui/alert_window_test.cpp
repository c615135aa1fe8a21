// Alerts by button index and with text fields: drawn as windows of alert level, the tapped
// button's index and the fields' texts reach the handler.
#include "platform/ui/alert_window.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/renderer.h"
#include "platform/ui/text_field.h"
#include "platform/ui/tree_dump.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace platform::ui;
using platform::Alert;
using platform::AlertAnswer;
using platform::AlertButtonStyle;

namespace alert_window_test {

// A whole screen for one test case: a black game window that is key, and the presenter, keyboard
// and alert windows above it. Building a new one for each case keeps windows, focus and queued
// handlers from leaking into the next.
struct AlertKit {
    AlertKit() {
        game->setBackgroundColor(Color::black());
        windows.add(game);
        windows.makeKey(*game);
    }
    // The centre of the view with the id, in screen points.
    Point centreOf(const char* id) {
        // Looks only in the window of the first shown alert, so an alert must be up and refreshed
        // into a window before this is called.
        View* view = alerts.windowOf(shownId())->viewWithAccessibilityId(id);
        EXPECT_TRUE(view);
        if (!view) return {};
        const Rect& b = view->bounds();
        // The centre is taken in the view's own coordinates and converted with a null target to
        // reach screen points. Bounds of 0, 0, 100, 40 give the local point 50, 20 before the
        // conversion.
        return view->convertPoint({b.minX() + b.size.width / 2, b.minY() + b.size.height / 2}, nullptr);
    }
    // Gives 0 when no alert is shown, and otherwise the id at the front of the presenter's list.
    platform::AlertPresenter::AlertId shownId() const {
        const auto shown = presenter.shown();
        return shown.empty() ? 0 : shown.front().id;
    }

    // The order of these members matters: each is built from ones above it, and they are destroyed
    // in reverse, so the alert windows go before the presenter, the window stack, the fonts and
    // the keyboard they were given.
    platform::RunLoop loop{platform::RunLoop::Clock::Manual};
    platform::NotificationCenter center{loop};
    std::unique_ptr<platform::FontLibrary> fonts = platform::FontLibrary::create();
    WindowStack windows{Screen{{0, 0, 375, 667}, 2, Orientation::Portrait, {}}};
    std::shared_ptr<Window> game = std::make_shared<Window>(windows.screen().bounds);
    Keyboard keyboard{windows, center, *fonts};
    platform::AlertPresenter presenter{loop};
    AlertWindows alerts{presenter, windows, *fonts, &keyboard};
};

}  // namespace alert_window_test

using namespace alert_window_test;

TEST(AlertWindow, ButtonIndexAndFieldTexts) {
    struct Case {
        const char* what;
        std::vector<std::string> buttons;  // index 0 first, as the cancel button of a delegate alert
        std::optional<std::string> typed;  // into the one field, when the alert has one
        size_t tap;
    };
    const Case cases[] = {
        {"cancel of a delegate alert", {"取消", "设置"}, std::nullopt, 0},
        {"the other button", {"取消", "设置"}, std::nullopt, 1},
        {"third of three", {"取消", "重试", "退出"}, std::nullopt, 2},
        {"confirm with a name", {"取消", "确认"}, "小号一", 1},
        {"confirm while composing", {"取消", "确认"}, "xiao", 1},
    };
    for (const Case& c : cases) {
        AlertKit kit;
        ASSERT_TRUE(kit.fonts);
        std::optional<AlertAnswer> answer;
        int handlerRan = 0;
        // The alert's own handler copies the answer out, while each button has a handler that only
        // counts. One tap must run both, so the index and the count are checked separately.
        Alert alert{"添加新小号", c.typed ? "" : "网络连接失败", {}, {}, [&](const AlertAnswer& a) { answer = a; }};
        for (size_t i = 0; i < c.buttons.size(); i++)
            alert.buttons.push_back({c.buttons[i], i == 0 ? AlertButtonStyle::Destructive : AlertButtonStyle::Default,
                                     [&handlerRan] { handlerRan++; }});
        if (c.typed) alert.textFields.push_back({"名称不能超过8个字符", "", false});
        kit.presenter.present(std::move(alert));
        // Presenting only records the alert; the refresh is what gives it a window that can be
        // inspected and tapped.
        kit.alerts.refresh();

        // The alert window is in front, at alert level, with its parts in the dump.
        const auto order = kit.windows.frontToBack();
        ASSERT_EQ(order.size(), 2u) << c.what;
        EXPECT_EQ(order.front()->level(), kWindowLevelAlert) << c.what;
        const auto dump = dumpScreen(kit.windows);
        EXPECT_EQ(dump["windows"][0]["level"], kWindowLevelAlert);
        // Follows the first child twice from the front window: its first subview, then that view's
        // first subview, which has to carry the title.
        EXPECT_EQ(dump["windows"][0]["subviews"][0]["subviews"][0]["text"], "添加新小号") << c.what;

        if (c.typed) {
            // The tap goes through the window stack as a touch would, so the field gets its focus
            // from the tap and not from a direct call.
            ASSERT_TRUE(kit.windows.tap(kit.centreOf("alert.field.0"))) << c.what;
            auto* field = dynamic_cast<TextField*>(kit.alerts.windowOf(kit.shownId())->viewWithAccessibilityId("alert.field.0"));
            ASSERT_TRUE(field);
            EXPECT_TRUE(field->isFirstResponder()) << c.what;
            EXPECT_EQ(field->placeholder(), "名称不能超过8个字符");
            // Marked text is still being composed and is never committed here. The answer must
            // contain it all the same, so tapping the button with "xiao" marked has to return
            // "xiao".
            if (std::string(c.what).find("composing") != std::string::npos)
                field->setMarkedText(*c.typed);
            else
                field->insertText(*c.typed);
        }
        ASSERT_TRUE(kit.windows.tap(kit.centreOf(("alert.button." + std::to_string(c.tap)).c_str()))) << c.what;
        EXPECT_EQ(kit.presenter.count(), 0u) << c.what;
        // No refresh is called after the tap, so the tap itself has to take the window down and
        // give up the keyboard's focus, before the loop has run.
        EXPECT_EQ(kit.windows.frontToBack().size(), 1u) << c.what << ": the alert window went";
        EXPECT_EQ(kit.keyboard.firstResponder(), nullptr) << c.what;
        // The answer is read only after the loop is drained, as the handlers are delivered through
        // it.
        kit.loop.runUntilIdle();
        ASSERT_TRUE(answer) << c.what;
        EXPECT_EQ(answer->buttonIndex, c.tap) << c.what;
        EXPECT_EQ(handlerRan, 1) << c.what;
        if (c.typed) {
            // Compared as a whole list, so exactly one text must come back for the one field.
            EXPECT_EQ(answer->fieldTexts, std::vector<std::string>{*c.typed}) << c.what;
        } else {
            EXPECT_TRUE(answer->fieldTexts.empty()) << c.what;
        }
    }
}

TEST(AlertWindow, HiddenAlertCallsNothingAndDrawsAboveTheGame) {
    AlertKit kit;
    ASSERT_TRUE(kit.fonts);
    int ran = 0;
    auto id = kit.presenter.present(Alert{"提示", "", {{"确定", AlertButtonStyle::Default, [&] { ran++; }}}, {}, {}});
    kit.alerts.refresh();
    // The dimmed screen over the black game, the panel light in the middle.
    ImageLibrary images("/nonexistent");
    const Renderer draw(*kit.fonts, images);
    const RgbaPixels image = draw.renderScreen(kit.windows);
    // Reads the first of the four bytes of a pixel. The widening to size_t keeps the index from
    // being computed in int.
    const auto px = [&](int x, int y) { return image.pixels[(static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4]; };
    EXPECT_LT(px(10, 10), 10) << "dimmed black stays dark";
    // At scale 2 the 375 by 667 point screen is 750 by 1334 pixels, so this reads pixel 119, 627:
    // 128 points left of the centre and 20 above it.
    EXPECT_GT(px(image.width / 2 - 2 * 128, image.height / 2 - 2 * 20), 200) << "the panel is light";

    // Hidden by the app: the window goes and a late tap reaches the game below instead.
    const Point button = kit.centreOf("alert.button.0");
    // The button's place was read before this call, because once the alert is gone there is no
    // window left to look it up in.
    EXPECT_TRUE(kit.presenter.dismissWithoutAction(id));
    kit.alerts.refresh();
    EXPECT_EQ(kit.windows.frontToBack().size(), 1u);
    // Taps the same screen point again. Draining the loop afterwards shows that neither the
    // dismissal nor the late tap queued the button's handler.
    kit.windows.tap(button);
    kit.loop.runUntilIdle();
    EXPECT_EQ(ran, 0);
}

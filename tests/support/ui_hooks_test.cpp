// The find-wait-tap hooks: a view shown later on the virtual clock is waited for and tapped, and a
// tap that another view would take is refused with that view named.
#include "tests/support/app_fixture.h"
#include "tests/support/ui_hooks.h"

#include "platform/ui/button.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace ui = platform::ui;
using ui::testing::AppFixture;

namespace {

// A button with the id on the fixture's window, counting its taps.
std::shared_ptr<ui::Button> addButton(ui::View& parent, const ui::Rect& frame, std::string id, int& taps) {
    auto button = ui::makeView<ui::Button>(frame);
    button->setAccessibilityId(std::move(id));
    button->addTarget(ui::ControlEvent::TouchUpInside, [&taps](ui::Control&) { taps++; });
    parent.addSubview(button);
    return button;
}

}  // namespace

TEST(UiHooks, WaitsForAViewShownLaterOnTheVirtualClockAndTapsIt) {
    AppFixture f;
    int taps = 0;
    std::shared_ptr<ui::Button> button;
    f.loop.addTimer(std::chrono::seconds(2), [&] { button = addButton(*f.window, {100, 100, 120, 44}, "GXPage.okBtn", taps); });

    // Not there within the first 1.5 s: the hook says so and taps nothing.
    const ui::testing::HookResult early = ui::testing::waitAndTap(f.loop, f.app.windows(), "GXPage.okBtn", 1.5);
    EXPECT_FALSE(early);
    EXPECT_NE(early.failure.find("no view with the id 'GXPage.okBtn' was shown within 1.5 s"), std::string::npos) << early.failure;
    EXPECT_EQ(button, nullptr);

    const ui::testing::HookResult later = ui::testing::waitAndTap(f.loop, f.app.windows(), "GXPage.okBtn", 5);
    EXPECT_TRUE(later) << later.failure;
    ASSERT_TRUE(button);
    EXPECT_EQ(taps, 1);
}

TEST(UiHooks, ATapThatAnotherViewWouldTakeIsRefusedAndNamesIt) {
    struct Case {
        const char* what;
        // Changes the scene around the target "Page.cell.2"'s button "Page.cell.2.btn".
        std::function<void(AppFixture&, ui::View& cell, ui::Button& target)> setUp;
        // In the failure, or empty when the tap goes through.
        std::string failure;
    };
    const Case cases[] = {
        {"free", [](AppFixture&, ui::View&, ui::Button&) {}, ""},
        {"a sibling drawn over it",
         [](AppFixture&, ui::View& cell, ui::Button&) {
             auto cover = ui::makeView<ui::View>({0, 0, 200, 60});
             cover->setAccessibilityId("Page.tooltip");
             cell.addSubview(cover);
         },
         "covered at (100, 30) by View 'Page.tooltip'"},
        {"a full-window cover in front",
         [](AppFixture& f, ui::View&, ui::Button&) {
             auto cover = ui::makeView<ui::Window>(f.app.windows().screen().bounds);
             cover->setLevel(ui::kWindowLevelNormal + 1);
             cover->setAccessibilityId("GXCover.coverBtn");
             f.app.show(cover);
         },
         "by Window 'GXCover.coverBtn'"},
        {"a view without an id over it",
         [](AppFixture&, ui::View& cell, ui::Button&) { cell.addSubview(ui::makeView<ui::View>({90, 20, 20, 20})); },
         "by View inside 'Page.cell.2' at (90, 20, 20, 20)"},
        {"a pass-through view over it",
         [](AppFixture&, ui::View& cell, ui::Button&) {
             auto clear = ui::makeView<ui::View>({0, 0, 200, 60});
             clear->setTouchesPassThrough(true);
             cell.addSubview(clear);
         },
         ""},
        {"the button takes no touches",
         [](AppFixture&, ui::View&, ui::Button& target) { target.setUserInteractionEnabled(false); },
         "takes no touches, the tap at (100, 30) goes to View 'Page.cell.2'"},
        {"its cell hidden", [](AppFixture&, ui::View& cell, ui::Button&) { cell.setHidden(true); },
         "no shown view has the id 'Page.cell.2.btn'"},
        {"fully transparent", [](AppFixture&, ui::View&, ui::Button& target) { target.setAlpha(0); },
         "no shown view has the id 'Page.cell.2.btn'"},
        // A finger taps what shows: the middle of the part on the screen and inside the cell.
        {"half off the screen's left edge",
         [](AppFixture&, ui::View&, ui::Button& target) { target.setFrame({-80, 10, 100, 40}); }, ""},
        {"half outside its clipping cell",
         [](AppFixture&, ui::View& cell, ui::Button& target) {
             cell.setClipsToBounds(true);
             target.setFrame({150, 10, 100, 40});
         },
         ""},
        {"moved off the screen",
         [](AppFixture&, ui::View&, ui::Button& target) { target.setFrame({2000, 0, 100, 40}); },
         "is off the screen"},
    };
    for (const Case& c : cases) {
        AppFixture f;
        auto cell = ui::makeView<ui::View>({0, 0, 200, 60});
        cell->setAccessibilityId("Page.cell.2");
        f.window->addSubview(cell);
        int taps = 0;
        auto target = addButton(*cell, {50, 10, 100, 40}, "Page.cell.2.btn", taps);
        c.setUp(f, *cell, *target);

        const ui::testing::HookResult result = ui::testing::tapView(f.app.windows(), "Page.cell.2.btn");
        if (c.failure.empty()) {
            EXPECT_TRUE(result) << c.what << ": " << result.failure;
            EXPECT_EQ(taps, 1) << c.what;
        } else {
            EXPECT_FALSE(result) << c.what;
            EXPECT_NE(result.failure.find(c.failure), std::string::npos) << c.what << ": " << result.failure;
            EXPECT_EQ(taps, 0) << c.what << ": nothing was tapped";
        }
    }
}

TEST(UiHooks, TheTapGoesThroughTheGivenTapper) {
    AppFixture f;
    int taps = 0;
    addButton(*f.window, {10, 10, 100, 40}, "Row.0", taps);
    std::vector<ui::Point> seen;
    // A host's touch path that, like the player's overlay, hands the windows the touch.
    const ui::testing::Tapper through = [&](ui::Point p) {
        seen.push_back(p);
        return f.app.windows().tap(p);
    };
    const ui::testing::HookResult result = ui::testing::tapView(f.app.windows(), "Row.0", through);
    EXPECT_TRUE(result) << result.failure;
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].x, 60);
    EXPECT_EQ(seen[0].y, 30);
    EXPECT_EQ(taps, 1);

    // A path that lets the touch go below (a game taking it) is a failure.
    const ui::testing::HookResult below = ui::testing::tapView(f.app.windows(), "Row.0", [](ui::Point) { return false; });
    EXPECT_FALSE(below);
    EXPECT_NE(below.failure.find("went below the windows"), std::string::npos) << below.failure;
}

// Tap and pan recognisers fed through the window stack, and how they take touches from views.
#include "platform/ui/button.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/tree_dump.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform::ui;

namespace {

// The enum value is used as an index, so the names must stand in the order of the enumerators.
// There is no range check.
const char* stateName(GestureState s) {
    static constexpr const char* names[] = {"possible", "began", "changed", "ended", "cancelled", "failed"};
    return names[static_cast<int>(s)];
}

// The callbacks capture the stage by address and write to its log, so a stage must stay where it
// was built for as long as its views and recognisers can fire.
struct GestureStage {
    WindowStack windows{Screen{{0, 0, 300, 200}, 2, Orientation::LandscapeRight, {}}};
    std::shared_ptr<Window> window = makeView<Window>({0, 0, 300, 200});
    // A panel placed at (50, 50), scaled twice: its own points are half the screen's.
    std::shared_ptr<View> panel = makeView<View>({50, 50, 100, 100});
    std::shared_ptr<Button> button = makeView<Button>({0, 0, 40, 40});
    std::vector<std::string> log;

    GestureStage() {
        // With the anchor in the top-left corner, the centre names that corner and scaling leaves
        // it at (50, 50). A screen point then maps to the panel as (p - 50) / 2, so (60, 60) is
        // (5, 5), and the 40-point button covers 50 to 130 on the screen.
        panel->setAnchorPoint({0, 0});
        panel->setCenter({50, 50});
        panel->setTransform(AffineTransform::scale(2, 2));
        panel->addSubview(button);
        button->addTarget(ControlEvent::TouchUpInside, [this](Control&) { log.push_back("button up inside"); });
        button->addTarget(ControlEvent::TouchUpOutside, [this](Control&) { log.push_back("button up outside"); });
        window->addSubview(panel);
        windows.add(window);
    }
    // Logs each state change with the translation in the panel's points, cut to whole numbers by
    // the int casts. The caller gets the recogniser back so that it can question, disable or
    // remove it.
    std::shared_ptr<PanGestureRecognizer> addPan() {
        auto pan = std::make_shared<PanGestureRecognizer>([this](GestureRecognizer& g) {
            // The cast holds because this callback is given to a pan recogniser only.
            auto& p = static_cast<PanGestureRecognizer&>(g);
            const Point t = p.translationIn(panel.get());
            log.push_back(std::string("pan ") + stateName(g.state()) + " " + std::to_string(int(t.x)) + "," +
                          std::to_string(int(t.y)));
        });
        panel->addGestureRecognizer(pan);
        return pan;
    }
};

}  // namespace

TEST(Gestures, APanTakesTheDragFromTheButtonUnderIt) {
    GestureStage s;
    auto pan = s.addPan();
    std::vector<TouchPhase> phases;
    s.button->touchHandler = [&phases](View&, TouchPhase phase, Point) { phases.push_back(phase); };
    // 40 screen points right and 20 down are 20 and 10 of the panel's.
    ASSERT_TRUE(s.windows.drag({60, 60}, {100, 80}, 4));
    // Each of the four steps moves 10 by 5 screen points, which is 5 by 2.5 in the panel. The y
    // values 2.5 and 7.5 are logged as 2 and 7.
    EXPECT_EQ(s.log, (std::vector<std::string>{"pan began 5,2", "pan changed 10,5", "pan changed 15,7", "pan changed 20,10",
                                              "pan ended 20,10"}));
    // The pan begins on the first move, so the button sees a cancel in place of that move and
    // neither of its targets fires.
    EXPECT_EQ(phases, (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Cancelled}));
    EXPECT_FALSE(s.button->highlighted());
    // (100, 80) on the screen is ((100 - 50) / 2, (80 - 50) / 2) = (25, 15) in the panel. A null
    // view asks for the window's own coordinates.
    EXPECT_EQ(pan->locationIn(s.panel.get()), (Point{25, 15}));
    EXPECT_EQ(pan->locationIn(nullptr), (Point{100, 80}));

    // A tap is no pan: the button fires.
    s.log.clear();
    s.windows.tap({60, 60});
    EXPECT_EQ(s.log, (std::vector<std::string>{"button up inside"}));
    EXPECT_EQ(pan->state(), GestureState::Failed);

    // Translation set back to zero mid-drag counts from there; a cancelled touch cancels the pan.
    s.log.clear();
    s.windows.touchBegan({60, 60});
    s.windows.touchMoved({80, 60});
    // The 20 screen points moved so far were logged as 10. After the reset, the step from (80, 60)
    // to (90, 70) counts alone and gives 5,5, and the cancel at the same place repeats that value.
    pan->setTranslation({0, 0}, s.panel.get());
    s.windows.touchMoved({90, 70});
    s.windows.touchCancelled({90, 70});
    EXPECT_EQ(s.log, (std::vector<std::string>{"pan began 10,0", "pan changed 5,5", "pan cancelled 5,5"}));

    // Disabled or removed, it sees nothing.
    s.log.clear();
    pan->setEnabled(false);
    s.windows.drag({60, 60}, {160, 80});
    // The pan is enabled again before it is removed, so the second drag shows that removal alone
    // silences it. Both drags end at panel x = 55, beyond the button's 40 points, and with no pan
    // to take the touch the button reports the release outside.
    pan->setEnabled(true);
    s.panel->removeGestureRecognizer(*pan);
    EXPECT_EQ(pan->view(), nullptr);
    s.windows.drag({60, 60}, {160, 80});
    EXPECT_EQ(s.log, (std::vector<std::string>{"button up outside", "button up outside"}));
}

// The tap recogniser and the panel's touch handler watch the same touches, so each case shows both
// whether the tap was recognised and what the panel saw of it. A recognised tap ends the panel's
// touch with a cancel, while a failed one lets it run to its normal end.
TEST(Gestures, TapsRecogniseOnAViewButLeaveControlsTheirOwn) {
    GestureStage s;
    int taps = 0;
    Point where;
    auto tap = std::make_shared<TapGestureRecognizer>([&](GestureRecognizer& g) {
        EXPECT_EQ(g.state(), GestureState::Ended);
        taps++;
        where = g.locationIn(g.view());
    });
    s.panel->addGestureRecognizer(tap);
    std::vector<TouchPhase> phases;
    s.panel->touchHandler = [&phases](View&, TouchPhase phase, Point) { phases.push_back(phase); };

    struct Case {
        const char* what;
        Point from, to;
        int taps;
        std::vector<std::string> log;
        std::vector<TouchPhase> panelPhases;
    };
    const Case cases[] = {
        {"a tap on the panel", {200, 180}, {200, 180}, 1, {}, {TouchPhase::Began, TouchPhase::Cancelled}},
        {"a wobble on the panel", {200, 180}, {203, 183}, 1, {},
         {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Moved, TouchPhase::Cancelled}},
        {"a drag on the panel", {200, 180}, {240, 180}, 0, {},
         {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Moved, TouchPhase::Ended}},
        {"a tap on the button", {60, 60}, {60, 60}, 0, {"button up inside"}, {}},
    };
    for (const Case& c : cases) {
        // The counters are shared by all the cases and must be emptied before each one.
        taps = 0, s.log.clear(), phases.clear();
        // Equal end points make a tap without moves. Otherwise the drag takes two steps, which is
        // why the panel lists two Moved phases.
        ASSERT_TRUE(c.from == c.to ? s.windows.tap(c.from) : s.windows.drag(c.from, c.to, 2)) << c.what;
        EXPECT_EQ(taps, c.taps) << c.what;
        EXPECT_EQ(s.log, c.log) << c.what;
        EXPECT_EQ(phases, c.panelPhases) << c.what;
    }
    // Panel point (30, 40) lies just below the 40-point button, since its bottom edge is not part
    // of it, so the touch goes to the panel and its tap recogniser.
    s.windows.tap({110, 130});
    EXPECT_EQ(where, (Point{30, 40}));

    s.addPan();
    // The dump lists recognisers in the order they were added, and a view without any has no such
    // key at all.
    EXPECT_EQ(dumpTree(*s.panel)["gestures"], nlohmann::json::parse(R"(["tap", "pan"])"));
    EXPECT_FALSE(dumpTree(*s.button).contains("gestures"));
    // A recogniser moves to the view it is added to last.
    s.button->addGestureRecognizer(tap);
    EXPECT_EQ(tap->view(), s.button.get());
    // Adding the tap to the button took it off the panel, which leaves the pan alone there.
    EXPECT_EQ(s.panel->gestureRecognizers().size(), 1u);
}

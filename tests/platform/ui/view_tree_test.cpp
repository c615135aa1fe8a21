// The view tree: geometry, structure, conversion through transforms, hit testing and touches.
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using namespace platform::ui;

namespace {

void expectNear(Point actual, Point expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-9) << what;
}

void expectNear(const Rect& actual, const Rect& expected, const char* what) {
    expectNear(actual.origin, expected.origin, what);
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-9) << what;
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-9) << what;
}

}  // namespace

TEST(ViewTree, FrameBoundsCenterAnchorAndTransform) {
    auto view = makeView<View>({10, 20, 100, 50});
    EXPECT_EQ(view->bounds(), Rect(0, 0, 100, 50));
    EXPECT_EQ(view->center(), (Point{60, 45}));
    // The anchor moves; the centre (position) stays, so the frame moves.
    view->setAnchorPoint({0.5, 1});
    expectNear(view->frame(), {10, -5, 100, 50}, "anchor at the bottom middle");
    view->setFrame({10, 20, 100, 50});
    EXPECT_EQ(view->center(), (Point{60, 70}));
    // A quarter turn about the bottom middle: the frame is the turned box.
    view->setTransform(AffineTransform::rotation(std::numbers::pi / 2));
    expectNear(view->frame(), {60, 20, 50, 100}, "quarter turn");
    view->setTransform({});
    // The bounds origin scrolls the content; the frame does not move.
    view->setBounds({0, 30, 100, 50});
    expectNear(view->frame(), {10, 20, 100, 50}, "scrolled bounds");
    // Negative sizes are none.
    view->setFrame({0, 0, -5, 10});
    EXPECT_EQ(view->bounds().size, (Size{0, 10}));
}

TEST(ViewTree, AddInsertBringRemoveAndTags) {
    auto root = makeView<View>({0, 0, 100, 100});
    auto a = makeView<View>({}), b = makeView<View>({}), c = makeView<View>({});
    a->setTag(10), b->setTag(11), c->setTag(1000);
    c->setAccessibilityId("close");
    root->addSubview(a);
    root->addSubview(b);
    root->insertSubview(c, 99);  // clamped to the end
    ASSERT_EQ(root->subviews().size(), 3u);
    EXPECT_EQ(root->subviews()[2], c);
    root->insertSubview(c, 0);  // moved, not duplicated
    EXPECT_EQ(root->subviews(), (std::vector<std::shared_ptr<View>>{c, a, b}));
    root->bringSubviewToFront(*c);
    EXPECT_EQ(root->subviews().back(), c);
    root->sendSubviewToBack(*b);
    EXPECT_EQ(root->subviews().front(), b);
    auto inner = makeView<View>({});
    inner->setTag(10001);
    a->addSubview(inner);
    EXPECT_EQ(root->viewWithTag(10001), inner.get());
    EXPECT_EQ(root->viewWithAccessibilityId("close"), c.get());
    EXPECT_EQ(root->viewWithTag(42), nullptr);
    EXPECT_TRUE(inner->isDescendantOf(*root));
    // No cycles: an ancestor cannot become a subview of its descendant.
    inner->addSubview(root);
    EXPECT_EQ(root->superview(), nullptr);
    EXPECT_TRUE(inner->subviews().empty());
    // Moving to another superview leaves the old one.
    b->addSubview(inner);
    EXPECT_TRUE(a->subviews().empty());
    EXPECT_EQ(inner->superview(), b.get());
    inner->removeFromSuperview();
    EXPECT_EQ(inner->superview(), nullptr);
    EXPECT_TRUE(b->subviews().empty());
}

TEST(ViewTree, ConversionBetweenViewsAndToTheScreen) {
    WindowStack stack;
    auto window = makeView<Window>({100, 50, 400, 300});
    stack.add(window);
    auto panel = makeView<View>({20, 30, 200, 100});
    panel->setBounds({0, 10, 200, 100});  // content scrolled up by 10
    window->addSubview(panel);
    auto turned = makeView<View>({50, 50, 40, 20});
    turned->setTransform(AffineTransform::rotation(std::numbers::pi));  // half turn about its centre
    panel->addSubview(turned);
    EXPECT_EQ(turned->window(), window.get());

    // Window coordinates and screen coordinates.
    expectNear(panel->convertPoint({0, 10}, window.get()), {20, 30}, "panel origin in the window");
    expectNear(panel->convertPoint({0, 10}, nullptr), {120, 80}, "panel origin on the screen");
    // The half-turned view's top left is its frame's bottom right.
    expectNear(turned->convertPoint({0, 0}, panel.get()), {90, 70}, "turned corner");
    expectNear(turned->convertRect(turned->bounds(), panel.get()), {50, 50, 40, 20}, "turned bounds");
    // Round trips.
    const Point p{7, 3};
    expectNear(panel->convertPointFrom(p, turned.get()), turned->convertPoint(p, panel.get()), "from the turned view");
    expectNear(turned->convertPointFrom(turned->convertPoint(p, nullptr), nullptr), p, "screen round trip");
}

namespace {

// A turntable: eight slots rotated i × 45° about their bottom middle, which sits on the hub's
// centre; each slot holds a button near its outer end and an icon label.
struct Turntable {
    std::shared_ptr<Window> window = makeView<Window>({0, 0, 667, 375});
    std::vector<std::shared_ptr<Button>> buttons;
    std::vector<int> tapped;
    std::shared_ptr<View> hub = makeView<View>({233, 87, 200, 200});

    explicit Turntable(WindowStack& stack) {
        stack.add(window);
        window->addSubview(hub);
        for (int i = 0; i < 8; i++) {
            auto slot = makeView<View>({0, 0, 40, 100});
            slot->setAnchorPoint({0.5, 1});
            slot->setCenter({100, 100});
            slot->setTransform(AffineTransform::rotation(i * std::numbers::pi / 4));
            hub->addSubview(slot);
            auto button = makeView<Button>({0, 0, 40, 40});
            button->setTag(100 + i);
            button->addTarget(ControlEvent::TouchUpInside, [this, i](Control&) { tapped.push_back(i); });
            slot->addSubview(button);
            auto label = makeView<Label>({0, 10, 40, 20});
            label->setText("奖");
            button->addSubview(label);
            buttons.push_back(button);
        }
    }
};

}  // namespace

TEST(ViewTree, TapOnRotatedSlotReachesItsButton) {
    WindowStack stack;
    Turntable table(stack);
    for (int i = 0; i < 8; i++) {
        // The button's middle (on its label, which takes no touches) on the screen.
        const Point screen = table.buttons[i]->convertPoint({20, 20}, nullptr);
        // The hub's centre plus the slot's length minus half a button, turned by i × 45°.
        const double angle = i * std::numbers::pi / 4;
        EXPECT_NEAR(screen.x, 333 + 80 * std::sin(angle), 1e-9) << i;
        EXPECT_NEAR(screen.y, 187 - 80 * std::cos(angle), 1e-9) << i;
        EXPECT_EQ(stack.hitTest(screen), table.buttons[i].get()) << i;
        EXPECT_TRUE(stack.tap(screen)) << i;
    }
    EXPECT_EQ(table.tapped, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    // Just beside the turned button of slot 1 (outside its slot too): the hub, a plain view,
    // takes it.
    const Point besideSlot1 = table.buttons[1]->convertPoint({-5, 20}, nullptr);
    EXPECT_EQ(stack.hitTest(besideSlot1), table.hub.get());
    // Outside every view of the window, the window itself takes it; with no window, nothing does.
    EXPECT_EQ(stack.hitTest({5, 5}), table.window.get());
    table.window->setHidden(true);
    EXPECT_FALSE(stack.tap({333, 107}));
    EXPECT_EQ(table.tapped.size(), 8u);
}

TEST(ViewTree, HitTestingSkipsWhatCannotTakeTouches) {
    auto root = makeView<View>({0, 0, 100, 100});
    auto under = makeView<View>({0, 0, 100, 100});
    auto over = makeView<View>({0, 0, 100, 100});
    root->addSubview(under);
    root->addSubview(over);
    struct Case {
        const char* what;
        std::function<void(View&)> set;
        View* expected;
    };
    const std::vector<Case> cases{
        {"front-most wins", [](View&) {}, over.get()},
        {"hidden", [](View& v) { v.setHidden(true); }, under.get()},
        {"interaction off", [](View& v) { v.setUserInteractionEnabled(false); }, under.get()},
        {"nearly transparent", [](View& v) { v.setAlpha(0.005); }, under.get()},
        {"moved away", [](View& v) { v.setFrame({200, 0, 10, 10}); }, under.get()},
    };
    for (const Case& c : cases) {
        over->setHidden(false), over->setUserInteractionEnabled(true), over->setAlpha(1), over->setFrame({0, 0, 100, 100});
        c.set(*over);
        EXPECT_EQ(root->hitTest({50, 50}), c.expected) << c.what;
    }
    // Subviews outside their superview's bounds are not reached, clipped or not.
    auto outside = makeView<View>({150, 0, 10, 10});
    under->addSubview(outside);
    EXPECT_EQ(root->hitTest({155, 5}), nullptr);
    // Labels and image views take no touches by default.
    EXPECT_FALSE(Label().userInteractionEnabled());
    EXPECT_FALSE(ImageView().userInteractionEnabled());
    EXPECT_TRUE(Button().userInteractionEnabled());
}

TEST(ViewTree, WindowsInLevelOrder) {
    WindowStack stack;
    auto game = makeView<Window>({0, 0, 667, 375});
    auto login = makeView<Window>({0, 0, 667, 375});
    auto alert = makeView<Window>({233, 100, 200, 100});
    alert->setLevel(kWindowLevelAlert);
    stack.add(alert);
    stack.add(game);
    stack.add(login);
    stack.makeKey(*game);
    EXPECT_EQ(stack.frontToBack(), (std::vector<std::shared_ptr<Window>>{alert, login, game}));
    EXPECT_EQ(stack.keyWindow(), game.get());
    EXPECT_EQ(stack.hitTest({300, 150}), alert.get());
    EXPECT_EQ(stack.hitTest({10, 10}), login.get());
    stack.add(game);  // again: to the front of its level
    EXPECT_EQ(stack.frontToBack()[1], game);
    stack.remove(*game);
    EXPECT_EQ(stack.keyWindow(), nullptr);
    EXPECT_EQ(stack.hitTest({10, 10}), login.get());

    Screen screen;
    screen.safeInsets = {0, 44, 21, 44};
    stack.setScreen(screen);
    EXPECT_EQ(stack.safeInsets(*login), screen.safeInsets);
    EXPECT_EQ(stack.safeInsets(*alert), Insets{});
    EXPECT_EQ(orientationFromNumber(3), Orientation::LandscapeRight);
    EXPECT_FALSE(orientationFromNumber(0));
    EXPECT_FALSE(orientationFromNumber(5));
}

TEST(ViewTree, ButtonsTouchUpInsideAndOutsideAndStates) {
    WindowStack stack;
    auto window = makeView<Window>({0, 0, 400, 300});
    stack.add(window);
    auto button = makeView<Button>({100, 100, 80, 40});
    window->addSubview(button);
    std::vector<std::string> events;
    button->addTarget(ControlEvent::TouchDown, [&](Control& c) {
        events.push_back("down");
        EXPECT_TRUE(c.highlighted());
    });
    button->addTarget(ControlEvent::TouchUpInside, [&](Control&) { events.push_back("inside"); });
    button->addTarget(ControlEvent::TouchUpOutside, [&](Control&) { events.push_back("outside"); });
    button->setTitle("开始");
    button->setTitle("已选", kControlSelected);
    button->setTitleColor(Color::hex(0x795E18), kControlHighlighted);

    EXPECT_TRUE(stack.tap({140, 120}));
    EXPECT_TRUE(stack.drag({140, 120}, {300, 250}));
    EXPECT_TRUE(stack.drag({140, 120}, {150, 125}));
    EXPECT_EQ(events, (std::vector<std::string>{"down", "inside", "down", "outside", "down", "inside"}));
    EXPECT_FALSE(button->highlighted());

    // A title for a state falls back to the normal one when the state has none.
    EXPECT_EQ(button->currentTitle(), "开始");
    button->setSelected(true);
    EXPECT_EQ(button->currentTitle(), "已选");
    button->setSelected(false);
    Color seen;
    button->addTarget(ControlEvent::TouchDown, [&](Control& c) { seen = static_cast<Button&>(c).currentTitleColor(); });
    stack.touchBegan({140, 120});
    stack.touchEnded({140, 120});
    EXPECT_EQ(seen, Color::hex(0x795E18));

    // Disabled: the touch is taken and nothing is sent; with interaction off it passes to the window.
    events.clear();
    button->setEnabled(false);
    EXPECT_TRUE(stack.tap({140, 120}));
    EXPECT_TRUE(events.empty());
    button->setEnabled(true);
    button->setUserInteractionEnabled(false);
    EXPECT_EQ(stack.hitTest({140, 120}), window.get());
}

TEST(ViewTree, DragReachesTheViewThatTookTheTouchAndAViewRemovedMidTouchIsLetGo) {
    WindowStack stack;
    auto window = makeView<Window>({0, 0, 400, 300});
    stack.add(window);
    auto floating = makeView<View>({10, 10, 50, 50});
    window->addSubview(floating);
    std::vector<Point> moves;
    floating->touchHandler = [&](View& v, TouchPhase phase, Point p) {
        if (phase != TouchPhase::Moved) return;
        moves.push_back(p);
        const Point inWindow = v.convertPoint(p, v.superview());
        v.setCenter(inWindow);  // follows the finger
    };
    EXPECT_TRUE(stack.drag({35, 35}, {135, 85}, 2));
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(floating->center(), (Point{135, 85}));

    EXPECT_TRUE(stack.touchBegan({135, 85}));
    floating->removeFromSuperview();
    floating.reset();
    stack.touchMoved({140, 90});  // nothing to deliver to, nothing breaks
    stack.touchEnded({140, 90});
}

TEST(ViewTree, ChangesMarkTheTreeForRedrawing) {
    WindowStack stack;
    auto window = makeView<Window>({0, 0, 100, 100});
    auto child = makeView<View>({0, 0, 10, 10});
    window->addSubview(child);
    stack.add(window);
    EXPECT_TRUE(stack.needsDisplay());
    stack.clearNeedsDisplay();
    EXPECT_FALSE(stack.needsDisplay());
    child->setAlpha(0.5);
    EXPECT_TRUE(stack.needsDisplay());
    stack.clearNeedsDisplay();
    child->setTag(5);  // not a look
    EXPECT_FALSE(stack.needsDisplay());
    stack.remove(*window);
    EXPECT_TRUE(stack.needsDisplay());
}

TEST(ViewTree, SettingAFramePreservingHeightKeepsTheHeightAsSinglePrecisionKeepsIt) {
    auto view = makeView<View>({10, 20, 100, 0.1});
    setFramePreservingHeight(*view, {5, 6, 70, 999});
    EXPECT_EQ(view->frame().origin, (Point{5, 6}));
    EXPECT_EQ(view->frame().size.width, 70);
    EXPECT_EQ(view->frame().size.height, static_cast<double>(0.1f));
}

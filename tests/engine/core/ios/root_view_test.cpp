// The root view: the container on cutout devices in each orientation, with and without the cutout
// kept, the keyboard shift, extra and text-input views, ending editing when the game area changes,
// and the console button.
#include "engine/core/ios/root_view.h"

#include "engine/core/ios/screen_record.h"
#include "engine/core/native_context.h"
#include "engine/services/textinput/text_input.h"
#include "tests/engine/core/ios/view_model_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace larch::playertest {
namespace {

// One screen to simulate. Width and height are given as the orientation presents them, so a
// landscape device is 812 by 375. The insets are listed as top, left, bottom, right.
struct Device {
    float width;
    float height;
    int orientation;
    ui::Insets insets;
};

// Only the 44 at the top is cut from the container, which becomes 812 - 44 = 768 high; the 34 at
// the bottom stays inside it.
constexpr Device kNotchPortrait{375, 812, kOrientationPortrait, {44, 0, 34, 0}};

class RootViewTest : public ::testing::Test {
protected:
    void setDevice(const Device& device) {
        screen.setBounds(device.width, device.height);
        screen.setStatusBarOrientation(device.orientation);
        screen.setSafeAreaInsets(device.insets.top, device.insets.left, device.insets.bottom, device.insets.right);
    }

    // The device is set before the views are built because several tests read the container
    // straight after this call, with no layout pass of their own. The returned reference is valid
    // until the next makeRoot, which replaces both views.
    LarchRTRootView& makeRoot(const Device& device) {
        setDevice(device);
        glView = std::make_unique<LarchEAGLView>(ui::Rect{0, 0, device.width, device.height}, 3, nullptr);
        root = std::make_shared<LarchRTRootView>(screen, glView.get(), std::make_shared<FakeMeasurer>());
        return *root;
    }

    ScreenRecord screen;
    // The root view gets this as a raw pointer. Members are destroyed in reverse order, so the
    // fixture lets go of the root view first, then the GL view, then the screen.
    std::unique_ptr<LarchEAGLView> glView;
    std::shared_ptr<LarchRTRootView> root;
};

TEST_F(RootViewTest, ContainerLeavesOutTheCutoutSideUnlessTheGameKeepsIt) {
    struct Case {
        const char* name;
        Device device;
        bool notch;
        ui::Rect container;
        // The screen reports a cutout only when the game keeps that strip and has to avoid it
        // itself. Once the container leaves the strip out, the expected values are false and 0.
        bool hasCutout;
        float cutout;
    };
    // Both landscape cases have the same insets, 44 on either side, so only the orientation tells
    // which side is cut: x is 44 in one and 0 in the other, and the width is 812 - 44 = 768 in
    // both. A top inset of 20 does not count as a cutout.
    const Case cases[] = {
        {"portrait cutout", kNotchPortrait, false, {0, 44, 375, 768}, false, 0},
        {"portrait cutout kept", kNotchPortrait, true, {0, 0, 375, 812}, true, 44},
        {"cutout on the left", {812, 375, kOrientationLandscapeRight, {0, 44, 21, 44}}, false, {44, 0, 768, 375}, false, 0},
        {"cutout on the right", {812, 375, kOrientationLandscapeLeft, {0, 44, 21, 44}}, false, {0, 0, 768, 375}, false, 0},
        {"no cutout", {375, 667, kOrientationPortrait, {20, 0, 0, 0}}, false, {0, 0, 375, 667}, false, 0},
        {"no cutout, kept", {375, 667, kOrientationPortrait, {20, 0, 0, 0}}, true, {0, 0, 375, 667}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh record for each case, since the physical width is kept from the first update and
        // would otherwise carry over from the case before.
        screen = ScreenRecord();
        LarchRTRootView& view = makeRoot(c.device);
        view.setNotch(c.notch);
        view.layoutSubviews();
        EXPECT_EQ(view.containerView().frame, c.container);
        EXPECT_EQ(view.containerViewFrame(), c.container);
        // The GL view's frame is in the container's coordinates, so it starts at 0, 0 even where
        // the container is offset by 44.
        EXPECT_EQ(glView->frame(), (ui::Rect{0, 0, c.container.size.width, c.container.size.height}));
        EXPECT_EQ(screen.hasCutout(), c.hasCutout);
        EXPECT_EQ(screen.cutoutHeight(), c.cutout);
        // The portrait size is recorded at the first update, short side first.
        EXPECT_EQ(screen.physicalScreenWidth(), std::min(c.device.width, c.device.height));
    }
}

TEST_F(RootViewTest, TurningTheScreenRefitsTheFullScreenView) {
    LarchRTRootView& view = makeRoot(kNotchPortrait);
    view.layoutSubviews();
    ASSERT_EQ(view.containerView().frame, (ui::Rect{0, 44, 375, 768}));

    setDevice({812, 375, kOrientationLandscapeRight, {0, 44, 21, 44}});
    // No frame is set by hand here: the call itself has to resize the view to the new screen and
    // move the cut from the top to the left.
    view.onOrientationChanged();
    EXPECT_EQ(view.frame(), (ui::Rect{0, 0, 812, 375}));
    EXPECT_TRUE(view.fullScreen());
    EXPECT_EQ(view.containerView().frame, (ui::Rect{44, 0, 768, 375}));
    EXPECT_EQ(glView->frame(), (ui::Rect{0, 0, 768, 375}));
}

TEST_F(RootViewTest, AViewThatDoesNotCoverTheScreenIsNotCut) {
    LarchRTRootView& view = makeRoot(kNotchPortrait);
    // At 500 high on a screen of 812 the view is not full screen, so the 44 inset is not taken off
    // and the height stays 500 instead of 456.
    view.setFrame({0, 100, 375, 500});
    EXPECT_FALSE(view.fullScreen());
    view.layoutSubviews();
    // The whole screen is usable, so the container is the view's own bounds.
    EXPECT_EQ(view.containerView().frame, (ui::Rect{0, 0, 375, 500}));
}

TEST_F(RootViewTest, KeyboardOverTheBoxMovesTheContainerUpAndBack) {
    struct Case {
        const char* name;
        Device device;
        float delta;
        float y;
    };
    // The expected y is the resting y plus the delta when that is negative: 44 - 100 = -56. A
    // positive delta means the keyboard does not reach the box, and the container stays put.
    const Case cases[] = {
        {"container at the top", {375, 667, kOrientationPortrait, {}}, -100, -100},
        {"keyboard below the box", {375, 667, kOrientationPortrait, {}}, 30, 0},
        // Below the cutout the container moves by the overlap alone, and comes back.
        {"container under the cutout", kNotchPortrait, -100, -56},
        {"container under the cutout, keyboard below the box", kNotchPortrait, 20, 44},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screen = ScreenRecord();
        LarchRTRootView& view = makeRoot(c.device);
        const ui::Rect stored = view.containerViewFrame();
        view.offsetForKeyBoard(c.delta);
        EXPECT_EQ(view.containerView().frame, (ui::Rect{stored.origin.x, c.y, stored.size.width, stored.size.height}));
        // The shift changes only the live frame. The stored one keeps the resting place, which is
        // what a delta of 0 goes back to.
        EXPECT_EQ(view.containerViewFrame(), stored);
        view.offsetForKeyBoard(0);
        EXPECT_EQ(view.containerView().frame, stored);
    }
}

TEST_F(RootViewTest, ChildViewsFillTheContainerAndFollowIt) {
    LarchRTRootView& view = makeRoot(kNotchPortrait);
    auto host = std::make_shared<int>(7);
    view.addChildView(host);
    ASSERT_EQ(view.containerView().childViews.size(), 1u);
    EXPECT_EQ(view.containerView().childViews[0].frame, (ui::Rect{0, 0, 375, 768}));
    // Children are refitted within this call, without a layout pass: the container grows from 768
    // to 812 and the child's frame follows.
    view.setNotch(true);
    EXPECT_EQ(view.containerView().childViews[0].frame, (ui::Rect{0, 0, 375, 812}));
    EXPECT_EQ(view.containerView().childViews[0].view, host);
}

// A text input that counts how often editing was ended.
class EndCountingInput : public TextInput {
public:
    explicit EndCountingInput(NativeContext* context) : TextInput(context) {}
    // Counts the call in place of the base behaviour, so a test can see each time the root view
    // ends editing.
    void hide() override { ++ends; }
    int ends = 0;
};

TEST_F(RootViewTest, ChangingTheGameAreaEndsEditing) {
    NativeContext context;
    auto input = std::make_unique<EndCountingInput>(&context);
    // Taken before ownership moves into the context; it can be used as long as the context holds
    // the input.
    EndCountingInput* counting = input.get();
    context.textInputSystem = adoptSystem<TextInput>(std::move(input));
    LarchRTRootView& view = makeRoot(kNotchPortrait);
    // Attached after makeRoot, so the first fitting of the container cannot reach the counter.
    glView->setCtx(&context);

    view.layoutSubviews();  // nothing changed
    EXPECT_EQ(counting->ends, 0);
    view.setNotch(true);
    EXPECT_EQ(counting->ends, 1);
    view.safeAreaInsetsDidChange();  // forced, but the area is the same
    EXPECT_EQ(counting->ends, 1);
    view.setNotch(false);
    EXPECT_EQ(counting->ends, 2);
    // The context is local to this test while the GL view lives on in the fixture, so the pointer
    // is cleared before the context is destroyed.
    glView->setCtx(nullptr);
}

TEST_F(RootViewTest, TextInputViewsGoAboveTheRootViewsOwn) {
    LarchRTRootView& view = makeRoot(kNotchPortrait);
    auto first = std::make_shared<InputView>();
    auto second = std::make_shared<InputView>();
    // Index 5 is past the end of an empty list, and the view simply becomes the first entry. The
    // list runs from bottom to top, so the later insert at 0 goes in front of it.
    insertSubview(view, first, 5);
    insertSubview(view, second, 0);  // below the first, still above the container
    ASSERT_EQ(view.inputViews().size(), 2u);
    EXPECT_EQ(view.inputViews()[0], second);
    EXPECT_EQ(view.inputViews()[1], first);
    EXPECT_EQ(first->superview(), &view);
    first->removeFromSuperview();
    ASSERT_EQ(view.inputViews().size(), 1u);
    EXPECT_EQ(view.inputViews()[0], second);
    EXPECT_EQ(view.bounds().width, 375);
    EXPECT_EQ(view.bounds().height, 812);
    // The same scale that makeRoot gives the GL view.
    EXPECT_EQ(view.contentScaleFactor(), 3);
}

TEST_F(RootViewTest, ConsoleButtonSitsInTheCornerFollowsTheFingerAndToggles) {
    LarchRTRootView& view = makeRoot(kNotchPortrait);
    auto console = std::make_shared<std::string>("console");
    view.jsConsoleCreateButton(console);
    ASSERT_TRUE(view.jsConsoleButton());
    const ConsoleButton& button = *view.jsConsoleButton();
    // "JSConsole" at 15 points: 9 × 7.5 + 60 wide, 15 + 15 high.
    EXPECT_EQ(button.frame, (ui::Rect{375 - 127.5f - 25, 812 - 30 - 15, 127.5f, 30}));
    EXPECT_EQ(button.title, "JSConsole");
    EXPECT_EQ(button.backgroundColor, (ui::Color{0, 106.0f / 255, 178.0f / 255, 1}));
    EXPECT_EQ(button.borderColor, kBlackColor);
    EXPECT_EQ(button.borderWidth, 1);
    EXPECT_EQ(button.cornerRadius, 15);
    EXPECT_EQ(view.jsConsoleView(), console);
    // The console covers the whole view, 812 high, and not just the 768 of the container below the
    // cutout.
    EXPECT_EQ(view.jsConsoleViewFrame(), (ui::Rect{0, 0, 375, 812}));
    EXPECT_TRUE(view.jsConsoleViewHidden());

    view.onJsConsoleButton();
    EXPECT_FALSE(view.jsConsoleViewHidden());
    view.onJsConsoleButton();
    EXPECT_TRUE(view.jsConsoleViewHidden());

    view.jsConsoleAction(-100, -200);
    // Copied by value, so the check after the second create call compares against the dropped
    // position and not the button's current frame. The action adds its arguments to the origin,
    // giving 122.5, 567, and leaves the size alone.
    const ui::Rect dropped = view.jsConsoleButton()->frame;
    EXPECT_EQ(dropped, (ui::Rect{222.5f - 100, 767 - 200, 127.5f, 30}));

    // A second button is not made: the first stays where it was dropped, with its console view.
    view.jsConsoleCreateButton(std::make_shared<std::string>("other"));
    EXPECT_EQ(view.jsConsoleButton()->frame, dropped);
    EXPECT_EQ(view.jsConsoleView(), console);
}

}  // namespace
}  // namespace larch::playertest

// View animations on the virtual clock: curves, shown values over time, delay, completion once
// (false when interrupted), chains, repeats, and drawing with the shown values.
#include "tests/support/app_fixture.h"

#include "platform/ui/renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>

namespace platform::ui::animation_test {
namespace {

using testing::AppFixture;

// Time is the x of the curve and progress its y, so x has to be solved for the curve's parameter
// first. For ease-in at 0.5 the parameter is about 0.374, which gives y 0.3154; ease-out is its
// mirror, 1 - 0.3154 = 0.6846. Times outside 0 to 1 give the nearer end, and NaN gives 0.
TEST(AnimationCurves, ProgressAtTimes) {
    struct Case {
        AnimationCurve curve;
        double t;
        double expected;
    };
    // Values of the cubic Béziers (0.42,0,1,1), (0,0,0.58,1) and (0.42,0,0.58,1).
    const Case cases[] = {
        {AnimationCurve::Linear, 0.25, 0.25},     {AnimationCurve::Linear, 0.5, 0.5},
        {AnimationCurve::EaseIn, 0.5, 0.3154},    {AnimationCurve::EaseOut, 0.5, 0.6846},
        {AnimationCurve::EaseInOut, 0.5, 0.5},    {AnimationCurve::EaseInOut, 0.25, 0.1291},
        {AnimationCurve::EaseIn, -1, 0},          {AnimationCurve::EaseOut, 2, 1},
        {AnimationCurve::EaseInOut, NAN, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(curveProgress(c.curve, c.t), c.expected, 1e-3) << static_cast<int>(c.curve) << " at " << c.t;
}

TEST(AnimationCurves, SpringsSettleWithinTheDurationAndOvershootWhenUnderdamped) {
    struct Case {
        Spring spring;
        bool overshoots;
    };
    // Each spring is a damping and an initial velocity. A damping below 1 passes the end and comes
    // back; 1 and above creep up to it. NaN in both must still give a spring that settles without
    // overshoot.
    const Case cases[] = {{{0.6, 0.8}, true}, {{0.75, 0}, true}, {{1, 0}, false}, {{5, 0}, false}, {{NAN, NAN}, false}};
    for (const Case& c : cases) {
        double highest = 0;
        for (int i = 0; i <= 100; i++) highest = std::max(highest, springProgress(c.spring, 0.5, i / 100.0));
        // The highest of 101 samples over the duration decides it. The margin of 0.001 keeps
        // rounding near 1 from counting as an overshoot.
        EXPECT_EQ(highest > 1.001, c.overshoots) << c.spring.damping;
        EXPECT_NEAR(springProgress(c.spring, 0.5, 0.95), 1, 0.01) << "settled near the end, damping " << c.spring.damping;
        // The two ends are compared exactly: a spring that was merely close to 1 at its end would
        // make the view jump when the animation is removed.
        EXPECT_EQ(springProgress(c.spring, 0.5, 1), 1);
        EXPECT_EQ(springProgress(c.spring, 0.5, 0), 0);
    }
    // An initial velocity moves it further early on.
    EXPECT_GT(springProgress({0.6, 5}, 0.5, 0.05), springProgress({0.6, 0}, 0.5, 0.05));
}

// Joins the application fixture, which supplies the loop, the window and the animator, with
// helpers that make a box, move the clock and read what is shown.
class AnimationTest : public ::testing::Test, public AppFixture {
public:
    std::shared_ptr<View> addBox(const Rect& frame = {10, 10, 100, 50}) {
        auto box = makeView<View>(frame);
        box->setBackgroundColor(Color::hex(0xFF0000));
        window->addSubview(box);
        return box;
    }
    // Goes to an absolute loop time, unlike advance, which adds to the current one. The seconds
    // are rounded to the loop's own unit, as a double need not be a whole number of them.
    void advanceTo(double seconds) {
        loop.advanceTo(std::chrono::round<RunLoop::Duration>(std::chrono::duration<double>(seconds)));
    }
    // The animator has no values for a view that it is not animating; the model's values are then
    // what is shown, so callers can compare before, during and after a run in the same way.
    LayerValues shown(const View& view) { return app.animator().presented(view).value_or(modelValues(view)); }
    // A straight line makes the expected value the plain fraction of the time gone.
    static AnimationOptions linear(double duration, double delay = 0) {
        AnimationOptions options;
        options.duration = duration;
        options.delay = delay;
        options.curve = AnimationCurve::Linear;
        return options;
    }
    // Completion calls as "true"/"false", in order.
    std::vector<std::string> done;
    // The callback holds a pointer to the fixture and appends to its list, so the list shows the
    // order of the completions as well as their results.
    Animator::Completion record(const std::string& name) {
        return [this, name](bool finished) { done.push_back(name + (finished ? ":true" : ":false")); };
    }
};

TEST_F(AnimationTest, ModelJumpsAtOnceAndShownValuesFollowTheClock) {
    auto box = addBox();
    // The block runs inside the call, so the model already has its final values in the checks that
    // follow, although the animation has not left its delay.
    app.animator().animate(linear(1.0, 0.5), [&] {
        box->setAlpha(0);
        box->setFrame({110, 60, 200, 100});
        box->setTransform(AffineTransform::translation(0, 600));
        box->setBackgroundColor(Color::hex(0x0000FF));
    }, record("block"));
    EXPECT_EQ(box->alpha(), 0);
    EXPECT_EQ(box->center(), (Point{210, 110}));
    EXPECT_EQ(box->bounds(), Rect(0, 0, 200, 100));

    struct Step {
        double at;  // loop seconds
        double alpha, centerX, width, ty, red;
    };
    // Before and during the delay the old values show; then a straight line over 1 s.
    // The centre goes from x 60 to 210.
    const Step steps[] = {{0, 1, 60, 100, 0, 1}, {0.5, 1, 60, 100, 0, 1}, {0.75, 0.75, 97.5, 125, 150, 0.75},
                          {1.0, 0.5, 135, 150, 300, 0.5}, {1.25, 0.25, 172.5, 175, 450, 0.25}};
    // At 0.75 s the run is a quarter through, the delay having taken 0.5 s: alpha 1 - 0.25 = 0.75,
    // centre 60 + 150 * 0.25 = 97.5, width 100 + 100 * 0.25 = 125, shift 600 * 0.25 = 150.
    for (const Step& s : steps) {
        advanceTo(s.at);
        const LayerValues v = shown(*box);
        EXPECT_NEAR(v.alpha, s.alpha, 1e-6) << s.at;
        EXPECT_NEAR(v.center.x, s.centerX, 1e-6) << s.at;
        EXPECT_NEAR(v.bounds.size.width, s.width, 1e-6) << s.at;
        EXPECT_NEAR(v.transform.ty, s.ty, 1e-6) << s.at;
        EXPECT_NEAR(v.background.r, s.red, 1e-6) << s.at;
    }
    EXPECT_TRUE(done.empty());
    // The delay of 0.5 s and the duration of 1 s end here. The animator must then drop its values
    // for the view, or the model would stay hidden behind them.
    advanceTo(1.5);
    loop.runUntilIdle();
    EXPECT_EQ(done, (std::vector<std::string>{"block:true"}));
    EXPECT_FALSE(app.animator().presented(*box));
    EXPECT_FALSE(app.animator().hasAnimations());
    loop.advance(5);
    EXPECT_EQ(done.size(), 1u) << "called once";
}

TEST_F(AnimationTest, InterruptionsEndWithFalse) {
    struct Case {
        const char* name;
        std::function<void(AnimationTest&, std::shared_ptr<View>&)> interrupt;
        double shownAfter;  // the box's shown alpha right after the interruption
    };
    // Each case cuts a fade from 1 to 0 at its half. A new animation goes on from the shown 0.5; a
    // removal shows the model, already 0; a direct change shows the value just set.
    const Case cases[] = {
        {"a new animation of the property",
         [](AnimationTest& t, std::shared_ptr<View>& box) {
             t.app.animator().animate(linear(1), [&] { box->setAlpha(1); }, t.record("second"));
         },
         0.5},  // starts from what was shown
        {"the view leaves its window", [](AnimationTest&, std::shared_ptr<View>& box) { box->removeFromSuperview(); }, 0},
        {"removeAllAnimations", [](AnimationTest& t, std::shared_ptr<View>& box) { t.app.animator().removeAllAnimations(*box); }, 0},
        {"a direct change of the value", [](AnimationTest&, std::shared_ptr<View>& box) { box->setAlpha(0.2); }, 0.2},
    };
    for (const Case& c : cases) {
        done.clear();
        auto box = addBox();
        app.animator().animate(linear(1), [&] { box->setAlpha(0); }, record("first"));
        loop.advance(0.5);
        c.interrupt(*this, box);
        loop.advance(0.05);  // one frame notices removals and direct changes
        // The tolerance covers the frame advanced above: in the first case the second fade has
        // already gone from 0.5 to 0.525.
        EXPECT_NEAR(shown(*box).alpha, c.shownAfter, 0.06) << c.name;
        loop.runUntilIdle();
        ASSERT_FALSE(done.empty()) << c.name;
        // Only the front is compared, as the first case adds an entry for its second animation
        // later on.
        EXPECT_EQ(done.front(), "first:false") << c.name;
        // Two more seconds go past the planned end of the first fade, so a second call of its
        // completion, with either result, would show up in the counts.
        loop.advance(2);
        loop.runUntilIdle();
        EXPECT_EQ(std::count(done.begin(), done.end(), "first:false"), 1) << c.name;
        EXPECT_EQ(std::count(done.begin(), done.end(), "first:true"), 0) << c.name;
        box->removeFromSuperview();
    }
}

TEST_F(AnimationTest, OneInterruptedTrackMakesTheWholeBlockUnfinished) {
    auto a = addBox(), b = addBox();
    app.animator().animate(linear(1), [&] {
        a->setAlpha(0);
        b->setAlpha(0);
    }, record("both"));
    loop.advance(0.25);
    // The completion belongs to the block and waits for its last track. Cutting a at 0.25 s only
    // settles that the result will be false; the call comes after b has run to 1 s.
    app.animator().removeAllAnimations(*a);
    loop.runUntilIdle();
    EXPECT_TRUE(done.empty()) << "b still runs";
    EXPECT_TRUE(app.animator().isAnimating(*b));
    loop.advance(1);
    loop.runUntilIdle();
    EXPECT_EQ(done, (std::vector<std::string>{"both:false"}));
}

TEST_F(AnimationTest, BlocksThatChangeNothingCompleteOnTheNextTurn) {
    auto box = addBox();
    // Three ways to have nothing to animate: an empty block, a duration of 0 and a view outside
    // any window. Each still completes with true.
    app.animator().animate(1, [] {}, record("nothing"));
    app.animator().animate(0, [&] { box->setAlpha(0.5); }, record("no duration"));
    auto loose = makeView<View>({0, 0, 10, 10});  // in no window: nothing to show
    app.animator().animate(1, [&] { loose->setAlpha(0); }, record("no window"));
    // Even with nothing to wait for, the completions are queued and not run inside animate, so a
    // caller can finish its own work first. They then run in the order of the calls.
    EXPECT_TRUE(done.empty());
    EXPECT_EQ(box->alpha(), 0.5);
    loop.runUntilIdle();
    EXPECT_EQ(done, (std::vector<std::string>{"nothing:true", "no duration:true", "no window:true"}));
    EXPECT_FALSE(app.animator().hasAnimations());
}

TEST_F(AnimationTest, CompletionsChainAnimations) {
    // A bar filled three times, 0.5 s each, its width set back between runs.
    auto bar = addBox({0, 0, 0, 10});
    int left = 3, runs = 0;
    // The function refers to itself by reference so that the completion can start the next run. It
    // therefore has to outlive every completion, which is why the loop is run until the chain ends
    // within this test.
    std::function<void()> fill = [&] {
        app.animator().animate(0.5, [&] { bar->setFrame({0, 0, 200, 10}); }, [&](bool finished) {
            ASSERT_TRUE(finished);
            ++runs;
            // The width goes back to 0 before the next run starts, so that run grows from 0 again
            // and not from 200 to 200.
            bar->setFrame({0, 0, 0, 10});
            // The count goes 3, 2, 1, 0, so the first two completions start another run and the
            // third does not.
            if (--left >= 1) fill();
        });
    };
    fill();
    // Runs end at 0.5 and 1.0 s, so at 1.25 s two have completed and the third is half way. The
    // completions are reached by advancing alone, without draining the loop.
    loop.advance(1.25);
    EXPECT_EQ(runs, 2);
    EXPECT_GT(shown(*bar).bounds.size.width, 0);
    loop.advance(0.25);
    loop.runUntilIdle();
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(bar->bounds().size.width, 0);
    EXPECT_FALSE(app.animator().hasAnimations());
}

TEST_F(AnimationTest, SpringsAndCurvesShapeTheShownValues) {
    auto card = addBox();
    // Set outside any animation, this becomes the start value: the card begins 600 above its place
    // and is animated to the identity.
    card->setTransform(AffineTransform::translation(0, -600));
    AnimationOptions spring;
    spring.duration = 0.5;
    spring.spring = Spring{0.6, 0.8};
    app.animator().animate(spring, [&] { card->setTransform({}); }, record("spring"));
    // Y grows downwards and the rest position is 0, so a positive shift means that the card went
    // past its end. The 50 steps of 0.01 s cover the whole duration, so the peak is not missed.
    double lowest = 0;
    for (int i = 0; i < 50; i++) {
        loop.advance(0.01);
        lowest = std::max(lowest, shown(*card).transform.ty);
    }
    EXPECT_GT(lowest, 1) << "an underdamped spring passes its end";
    loop.runUntilIdle();
    EXPECT_EQ(done, (std::vector<std::string>{"spring:true"}));

    // Ease-in lags a straight line at the middle, ease-out leads it.
    auto in = addBox(), out = addBox();
    AnimationOptions easeIn = linear(1), easeOut = linear(1);
    easeIn.curve = AnimationCurve::EaseIn;
    easeOut.curve = AnimationCurve::EaseOut;
    // At half time ease-in has made 0.3154 of the way and ease-out 0.6846, so the fades show about
    // 0.685 and 0.315, on either side of 0.5.
    app.animator().animate(easeIn, [&] { in->setAlpha(0); });
    app.animator().animate(easeOut, [&] { out->setAlpha(0); });
    loop.advance(0.5);
    EXPECT_GT(shown(*in).alpha, 0.5);
    EXPECT_LT(shown(*out).alpha, 0.5);
}

TEST_F(AnimationTest, RotationsTurnTheShorterWay) {
    auto slot = addBox();
    slot->setTransform(AffineTransform::rotation(-170 * std::numbers::pi / 180));
    app.animator().animate(linear(1), [&] { slot->setTransform(AffineTransform::rotation(170 * std::numbers::pi / 180)); });
    loop.advance(0.5);
    // From -170 to 170 degrees the short way is 20 degrees through 180, where a is -1; blending
    // the plain angles would pass 0 and give 1. Blending the matrix entries would give a of about
    // -0.985, which the length check would reject as no longer a pure rotation.
    const AffineTransform t = shown(*slot).transform;
    EXPECT_NEAR(t.a, -1, 1e-6) << "through 180°, not through 0°";
    EXPECT_NEAR(t.b, 0, 1e-6);
    EXPECT_NEAR(std::hypot(t.a, t.b), 1, 1e-9);
}

TEST_F(AnimationTest, RepeatingAnimationsLeaveTheModelAndEndOnlyWhenRemoved) {
    // A dot pulsing from full size to nothing for ever; the model keeps its size.
    auto dot = addBox({0, 0, 10, 10});
    // Both ends start as copies of the model and differ only in the transform. The animation is
    // added without a block, so the view's own transform is never set.
    LayerValues from = modelValues(*dot), to = from;
    to.transform = AffineTransform::scale(0, 0);
    AnimationOptions pulse = linear(0.7);
    pulse.repeatCount = kRepeatForever;
    app.animator().addAnimation(*dot, AnimatedProperty::Transform, from, to, pulse, record("pulse"));
    loop.advance(0.35);
    EXPECT_NEAR(shown(*dot).transform.a, 0.5, 1e-6);
    // Seven seconds are ten whole periods of 0.7 s, so the phase must come out the same, with no
    // drift adding up.
    loop.advance(0.7 * 10);
    EXPECT_NEAR(shown(*dot).transform.a, 0.5, 1e-6) << "ten runs later, the same phase";
    EXPECT_TRUE(dot->transform().isIdentity());
    loop.runUntilIdle();
    EXPECT_TRUE(done.empty());
    // A pulse that repeats for ever has no end of its own, so removing it is what completes it,
    // with false.
    app.animator().removeAllAnimations(*dot);
    loop.runUntilIdle();
    EXPECT_EQ(done, (std::vector<std::string>{"pulse:false"}));
    EXPECT_FALSE(app.animator().presented(*dot));

    // Autoreversing twice: there and back, twice, then the model.
    auto fade = addBox();
    AnimationOptions twice = linear(1);
    twice.repeatCount = 2;
    twice.autoreverses = true;
    // One repeat is there and back, 2 s, so two take 4 s. The steps below add up to 2.75 s: alpha
    // reaches 0 at 1 s, is back at 1 at 2 s, and is 0.25 three quarters into the second way down.
    app.animator().animate(twice, [&] { fade->setAlpha(0); }, record("twice"));
    const std::pair<double, double> expected[] = {{0.5, 0.5}, {0.5, 0}, {0.5, 0.5}, {0.5, 1}, {0.5, 0.5}, {0.25, 0.25}};
    for (const auto& [step, alpha] : expected) {
        loop.advance(step);
        EXPECT_NEAR(shown(*fade).alpha, alpha, 1e-6);
    }
    // Brings the total to 4 s. The last way back ends at 1, but the model was set to 0 by the
    // block, and that is what shows once the animation is gone.
    loop.advance(1.25);
    loop.runUntilIdle();
    EXPECT_EQ(done.back(), "twice:true");
    EXPECT_EQ(shown(*fade).alpha, 0);
}

TEST_F(AnimationTest, AViewIsOnItsWayUntilEveryValueItAnimatesComesToRest) {
    auto slide = addBox(), grow = addBox(), fade = addBox(), pulse = addBox({0, 0, 10, 10}), tint = addBox();
    // The end times differ on purpose: the slide rests at 0.5 + 1 = 1.5 s, the tint at 1.2 s, and
    // grow and fade at 2 s, so the checks at 1.6 and 2.1 s each see a different set.
    app.animator().animate(linear(1, 0.5), [&] { slide->setCenter({300, 40}); });
    app.animator().animate(linear(2), [&] {
        grow->setBounds({0, 0, 200, 80});
        fade->setAlpha(0);
    });
    app.animator().animate(linear(1.2), [&] { tint->setBackgroundColor(Color::hex(0xF5C022)); });
    AnimationOptions forever = linear(0.7);
    forever.repeatCount = kRepeatForever;
    LayerValues small = modelValues(*pulse);
    small.transform = AffineTransform::scale(0.5, 0.5);
    app.animator().addAnimation(*pulse, AnimatedProperty::Transform, modelValues(*pulse), small, forever);
    using Views = std::vector<std::shared_ptr<View>>;
    // Waiting for its delay the slide is on its way too, and so are a fade and a colour; a pulse
    // for ever is at rest.
    EXPECT_EQ(app.animator().movingViews(), (Views{slide, grow, fade, tint}));
    advanceTo(1.6);
    EXPECT_EQ(app.animator().movingViews(), (Views{grow, fade}));
    advanceTo(2.1);
    EXPECT_EQ(app.animator().movingViews(), Views{});
    EXPECT_TRUE(app.animator().hasAnimations()) << "the pulse goes on";
}

TEST_F(AnimationTest, TheTreeRedrawsWhileAnimating) {
    auto box = addBox();
    app.animator().animate(linear(1), [&] { box->setAlpha(0); });
    // Cleared after the animation was added, so that a mark seen later can only come from the
    // frames and not from setting the alpha.
    window->clearNeedsDisplay();
    loop.advance(0.1);
    EXPECT_TRUE(window->needsDisplay()) << "frames mark the window while values move";
    loop.advance(1);
    // The clock is at 1.1 s, past the end, and the last frame may have marked the window too.
    // Clearing again makes the check below cover only the time after it.
    window->clearNeedsDisplay();
    loop.advance(0.5);
    EXPECT_FALSE(window->needsDisplay()) << "nothing moves after the end";
}

TEST_F(AnimationTest, TheRendererDrawsTheShownValues) {
    auto fonts = FontLibrary::create();
    ImageLibrary images{"/nonexistent"};
    Renderer renderer{*fonts, images};
    auto box = addBox({0, 0, 100, 100});
    app.animator().animate(linear(1), [&] {
        box->setAlpha(0);
        box->setCenter({250, 50});
    });
    loop.advance(0.5);
    const auto alphaAt = [&](const RgbaPixels& image, int x, int y) {
        // Four bytes to a pixel, of which the fourth is the alpha.
        return image.pixels[(static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4 + 3];
    };
    // The checks name places in points, while the image is in pixels.
    const double scale = app.windows().screen().scale;
    // Without a presentation the renderer uses the model, where the box already has alpha 0 and
    // stands at x 250.
    const RgbaPixels model = renderer.renderScreen(app.windows());
    EXPECT_EQ(alphaAt(model, static_cast<int>(150 * scale), static_cast<int>(50 * scale)), 0) << "the model is clear";
    // The same tree drawn through the animator: half way from 50 to 250 the box covers x 100 to
    // 200, so 150 is inside and 20 is not. Alpha 0.5 of 255 is about 128.
    renderer.setPresentation(&app.animator());
    const RgbaPixels moving = renderer.renderScreen(app.windows());
    // Half way: centred at x 150, half transparent.
    EXPECT_NEAR(alphaAt(moving, static_cast<int>(150 * scale), static_cast<int>(50 * scale)), 128, 2);
    EXPECT_EQ(alphaAt(moving, static_cast<int>(20 * scale), static_cast<int>(50 * scale)), 0) << "left its old place";
}

}  // namespace
}  // namespace platform::ui::animation_test

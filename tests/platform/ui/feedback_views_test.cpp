// Progress and activity views, the status and loading HUDs, the blurred cover and pictures
// stretched by their cap insets.
#include "platform/runloop/run_loop.h"
#include "platform/ui/blur_view.h"
#include "platform/ui/button.h"
#include "platform/ui/hud.h"
#include "platform/ui/image_view.h"
#include "platform/ui/progress_view.h"
#include "platform/ui/renderer.h"
#include "platform/ui/stretchable_image.h"
#include "platform/ui/tree_dump.h"
#include "tests/support/app_fixture.h"
#include "tests/support/ui_test_kit.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

using namespace platform::ui;

namespace {

// Tests the views that tell a player something is going on: progress bars, spinners, the two HUDs
// and blurred covers, and also pictures stretched by cap insets. Time comes from a run loop whose
// clock the tests move by hand, so animations and timeouts are checked at chosen moments without
// waiting. Looks are checked by rendering a view or a whole window stack and sampling pixels a
// safe distance from the edges. Touch behaviour is checked by tapping through the window stack and
// counting what reaches a button underneath.
struct SampleColor {
    int r, g, b, a;
};

SampleColor sampleAt(const RgbaPixels& image, int x, int y) {
    const uint8_t* p = &image.pixels[(static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// Compares each channel on its own and reports the place sampled. The default tolerance of 3
// absorbs rounding; callers pass a larger one where scaling or blurring mixes neighbouring pixels.
void expectColor(const RgbaPixels& image, int x, int y, SampleColor want, const std::string& what, int tolerance = 3) {
    const SampleColor got = sampleAt(image, x, y);
    EXPECT_NEAR(got.r, want.r, tolerance) << what << " at " << x << "," << y;
    EXPECT_NEAR(got.g, want.g, tolerance) << what << " at " << x << "," << y;
    EXPECT_NEAR(got.b, want.b, tolerance) << what << " at " << x << "," << y;
    EXPECT_NEAR(got.a, want.a, tolerance) << what << " at " << x << "," << y;
}

struct FeedbackKit : platform::ui::testing::UiKit {
    FeedbackKit() : UiKit("ui-feedback") {}
};

constexpr SampleColor kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255};

// 12 × 12 pixels: 4-pixel red corners, green edges, a blue middle.
void writeNineSlice(const std::filesystem::path& file) {
    // Rows are appended top to bottom and each row left to right, the order sampleAt reads them
    // in.
    RgbaPixels art{12, 12, {}};
    for (int y = 0; y < 12; y++)
        for (int x = 0; x < 12; x++) {
            // Columns 0 to 3 and 8 to 11 are side edges, and rows likewise. A pixel on both is a
            // corner: (1, 1) is red, (6, 1) is on the top edge alone and green, (6, 6) is on
            // neither and blue.
            const bool edgeX = x < 4 || x >= 8, edgeY = y < 4 || y >= 8;
            const SampleColor c = edgeX && edgeY ? kRed : (edgeX || edgeY ? kGreen : kBlue);
            art.pixels.insert(art.pixels.end(), {uint8_t(c.r), uint8_t(c.g), uint8_t(c.b), uint8_t(c.a)});
        }
    // A failed ASSERT leaves just this helper; the calling test records the failure and carries
    // on.
    ASSERT_TRUE(Renderer::writePng(art, file));
}

}  // namespace

TEST(ProgressView, ProgressIsClamped) {
    struct Case {
        float asked;
        float shown;
    };
    // Finite values are clamped to 0 and 1, but values that aren't finite become 0: infinity gives
    // an empty bar, not a full one.
    const Case cases[] = {{0.5f, 0.5f}, {-1.0f, 0.0f}, {1.5f, 1.0f}, {NAN, 0.0f}, {INFINITY, 0.0f}, {0.025f, 0.025f}};
    auto bar = makeView<ProgressView>({0, 0, 200, 8});
    for (const Case& c : cases) {
        bar->setProgress(c.asked, true);
        EXPECT_FLOAT_EQ(bar->progress(), c.shown) << c.asked;
        EXPECT_FLOAT_EQ(bar->presentedProgress(), c.shown) << "without an animator the value shows at once";
    }
}

// A bar in the fixture's shown window, moved by the application's animator.
struct ProgressFixture : platform::ui::testing::AppFixture {
    // The bar is a member of the derived fixture, so the base's window and app already exist when
    // the constructor attaches the bar to them.
    std::shared_ptr<ProgressView> bar = makeView<ProgressView>({0, 0, 200, 8});
    std::vector<bool> completions;
    ProgressFixture() {
        window->addSubview(bar);
        bar->setAnimator(&app.animator());
    }
    // Each finished run appends its flag, so the vector shows both how often completions were
    // called and in what order they ended. The callback holds a pointer to the fixture, which must
    // outlive any animation still running.
    Animator::Completion record() {
        return [this](bool finished) { completions.push_back(finished); };
    }
};

TEST(ProgressView, AnimatesOnTheVirtualClockAndALaterChangeCutsItShort) {
    ProgressFixture fixture;
    ProgressView& bar = *fixture.bar;
    bar.setProgress(1, true);
    EXPECT_FLOAT_EQ(bar.progress(), 1) << "the model takes the end value at once";
    EXPECT_FLOAT_EQ(bar.presentedProgress(), 0);
    fixture.loop.advance(ProgressView::kAnimationSeconds / 2);
    // The bounds are wide on purpose: they prove the bar is partway without fixing the exact
    // curve.
    EXPECT_GT(bar.presentedProgress(), 0.3f);
    EXPECT_LT(bar.presentedProgress(), 0.7f);
    // Setting a value without animation drops the run in progress; one frame of 1/30 s later the
    // bar shows 0.2 and the animator has nothing left for it.
    bar.setProgress(0.2f);
    fixture.loop.advance(1.0 / 30);
    EXPECT_FLOAT_EQ(bar.presentedProgress(), 0.2f);
    EXPECT_FALSE(fixture.app.animator().isAnimating(bar));
}

TEST(ProgressView, ABlockMovesTheFillOverItsDurationAndCompletesOnce) {
    ProgressFixture fixture;
    // The fixture supplies the app and its animator, while this second kit is here for its
    // renderer.
    FeedbackKit kit;
    ProgressView& bar = *fixture.bar;
    bar.setProgressTintColor(Color::rgb(245, 192, 34));
    bar.setTrackTintColor(Color::white());
    // The block asks for an animated change, yet the surrounding 2 seconds decide its length, so
    // the bar is halfway after 1 second.
    fixture.app.animator().animate(2.0, [&] { bar.setProgress(1, true); }, fixture.record());
    fixture.loop.advance(1.0);
    // Half of an ease-in-out run is half the way: the block's duration rules, not the bar's own.
    EXPECT_NEAR(bar.presentedProgress(), 0.5, 0.01);
    const RgbaPixels image = kit.renderer.render(bar, 1);
    // At half of 200 points the fill ends at x = 100, so the samples at 90 and 110 sit 10 pixels
    // to either side of its end.
    expectColor(image, 90, 4, {245, 192, 34, 255}, "filled so far");
    expectColor(image, 110, 4, {255, 255, 255, 255}, "not yet filled");
    EXPECT_TRUE(fixture.completions.empty());
    // That makes 2.5 seconds in total, past the end of the 2-second run.
    fixture.loop.advance(1.5);
    EXPECT_EQ(fixture.completions, std::vector<bool>{true});
    EXPECT_FLOAT_EQ(bar.presentedProgress(), 1);
}

TEST(ProgressView, AnInterruptedProgressCompletesUnfinishedOnce) {
    ProgressFixture fixture;
    ProgressView& bar = *fixture.bar;
    bar.setProgress(0.025f);
    bar.setProgress(1, 3.0, fixture.record());
    fixture.loop.advance(1.0);
    // Taken before the removal to prove the run was really under way; otherwise the jump to 1
    // below would show nothing.
    const float partway = bar.presentedProgress();
    EXPECT_GT(partway, 0.025f);
    EXPECT_LT(partway, 1.0f);
    fixture.app.animator().removeAllAnimations(bar);
    EXPECT_FLOAT_EQ(bar.presentedProgress(), 1) << "the model shows once its animations are gone";
    // Draining the loop first means a completion queued on it is counted as well.
    fixture.loop.runUntilIdle();
    EXPECT_EQ(fixture.completions, std::vector<bool>{false});
    fixture.loop.advance(5.0);
    EXPECT_EQ(fixture.completions, std::vector<bool>{false}) << "called once";

    // Set again while running: the first run ends unfinished, the second finishes.
    bar.setProgress(0, 1.0, fixture.record());
    fixture.loop.advance(0.5);
    bar.setProgress(0.5f, 1.0, fixture.record());
    fixture.loop.advance(2.0);
    // The first false is from the removed run above; the second is the run to 0, cut off after 0.5
    // s; the true is the run to 0.5, given 2 s for its 1 s.
    EXPECT_EQ(fixture.completions, (std::vector<bool>{false, false, true}));
}

TEST(ProgressView, DrawsTheFilledPartOverTheTrack) {
    FeedbackKit kit;
    ASSERT_TRUE(kit.fonts);
    auto bar = makeView<ProgressView>({0, 0, 100, 10});
    bar->setProgressTintColor(Color::rgb(245, 192, 34));
    bar->setTrackTintColor(Color::white());
    bar->setProgress(0.25f);
    const RgbaPixels image = kit.renderer.render(*bar, 1);
    // A quarter of 100 points is filled, so x = 10 is inside the fill and x = 60 is on the track.
    expectColor(image, 10, 5, {245, 192, 34, 255}, "filled");
    expectColor(image, 60, 5, {255, 255, 255, 255}, "track");
    const auto dump = dumpTree(*bar);
    // 0.25 has an exact float value, so it can be compared with the dumped number without a
    // tolerance.
    EXPECT_EQ(dump["progress"], 0.25);
    EXPECT_EQ(dump["progressTint"], "#F5C022FF");
}

TEST(ActivityIndicator, StartsStopsTurnsAndHidesWhenStopped) {
    platform::RunLoop loop(platform::RunLoop::Clock::Manual);
    auto spinner = makeView<ActivityIndicatorView>({0, 0, 37, 37});
    spinner->setRunLoop(&loop);
    EXPECT_TRUE(spinner->hidden());
    spinner->startAnimating();
    EXPECT_FALSE(spinner->hidden());
    EXPECT_TRUE(spinner->isAnimating());
    loop.advance(0.5);
    // Six steps in half a second: the spinner turns one step every twelfth of a second.
    EXPECT_EQ(spinner->phase(), 6);
    spinner->stopAnimating();
    EXPECT_TRUE(spinner->hidden());
    loop.advance(0.5);
    EXPECT_EQ(spinner->phase(), 6) << "no turning once stopped";
    // The flag takes effect at once on a spinner that is already stopped: it shows again, but does
    // not start turning.
    spinner->setHidesWhenStopped(false);
    EXPECT_FALSE(spinner->hidden());
    EXPECT_EQ(dumpTree(*spinner)["animating"], false);
}

TEST(StatusHud, AMessageFromABackgroundThreadShowsAfterTheMainLoopRunsAndGoesAfterItsDuration) {
    FeedbackKit kit;
    ASSERT_TRUE(kit.fonts);
    platform::RunLoop loop(platform::RunLoop::Clock::Manual);
    WindowStack windows(Screen{{0, 0, 375, 667}, 2, Orientation::Portrait, {}});
    auto app = std::make_shared<Window>(Rect{0, 0, 375, 667});
    auto alert = std::make_shared<Window>(Rect{0, 0, 375, 667});
    // The alert level puts this window above the app's, so the HUD has a raised window to beat as
    // well as an ordinary one.
    alert->setLevel(kWindowLevelAlert);
    windows.add(app);
    windows.add(alert);
    StatusHud hud(loop, windows, *kit.fonts, kit.images);

    std::thread worker([&] { hud.showError("领取成功", 2); });
    // Joining first means the call has surely returned, so the HUD is still absent because the
    // loop has not run, not because the thread was slow.
    worker.join();
    EXPECT_FALSE(hud.isShowing()) << "nothing happens off the main thread";
    EXPECT_EQ(windows.frontToBack().size(), 2u);
    loop.runUntilIdle();
    ASSERT_TRUE(hud.isShowing());
    EXPECT_EQ(hud.text(), "领取成功");
    // Above every other window, and touches pass through it.
    EXPECT_EQ(windows.frontToBack().front(), hud.window());
    const auto screen = dumpScreen(windows);
    EXPECT_EQ(screen["windows"][0]["id"], "hud");
    // The HUD's window comes first in the dump, and the message is the second child of its first
    // subview; a change to the HUD's view order breaks this path.
    EXPECT_EQ(screen["windows"][0]["subviews"][0]["subviews"][1]["text"], "领取成功");
    // The point is the middle of the screen, where the hit goes to the alert window below the HUD.
    EXPECT_EQ(windows.hitTest({187, 333}), alert.get());

    // 1.9 s is just short of the 2 s asked for, and 0.2 s more brings it to 2.1 s. The HUD's
    // window must also leave the stack, hence the count of 2 again.
    loop.advance(1.9);
    EXPECT_TRUE(hud.isShowing());
    loop.advance(0.2);
    EXPECT_FALSE(hud.isShowing());
    EXPECT_EQ(windows.frontToBack().size(), 2u);

    // A second message replaces the first and restarts the time.
    hud.showMessage("已复制", "", 1);
    loop.runUntilIdle();
    loop.advance(0.8);
    hud.showMessage("兑换成功", "", 1);
    loop.runUntilIdle();
    loop.advance(0.8);
    // At 1.6 s the first message's time, due at 1.0 s, has passed without hiding the second. The
    // second is due at 1.8 s, so the 0.3 s below takes it to 1.9 s and it goes.
    EXPECT_EQ(hud.text(), "兑换成功");
    loop.advance(0.3);
    EXPECT_FALSE(hud.isShowing());
}

TEST(StatusHud, AMessageQueuedForAHudThatIsGoneIsDropped) {
    FeedbackKit kit;
    ASSERT_TRUE(kit.fonts);
    platform::RunLoop loop(platform::RunLoop::Clock::Manual);
    WindowStack windows;
    {
        // The inner scope destroys the HUD while its message still waits in the loop.
        StatusHud hud(loop, windows, *kit.fonts, kit.images);
        hud.showError("网络连接失败");
    }
    // The queued task still runs, hence the count of 1, but it must not touch the destroyed HUD or
    // add a window.
    EXPECT_EQ(loop.runUntilIdle(), 1u);
    EXPECT_TRUE(windows.frontToBack().empty());
}

TEST(LoadingHud, CoversItsHostSwallowsTapsAndHides) {
    platform::RunLoop loop(platform::RunLoop::Clock::Manual);
    WindowStack windows;
    auto window = std::make_shared<Window>(Rect{0, 0, 667, 375});
    windows.add(window);
    auto host = makeView<View>({100, 50, 300, 200});
    auto button = makeView<Button>({0, 0, 300, 200});
    int taps = 0;
    button->addTarget(ControlEvent::TouchUpInside, [&](Control&) { taps++; });
    host->addSubview(button);
    window->addSubview(host);

    auto hud = LoadingHud::show(*host, &loop, "加载中");
    EXPECT_EQ(LoadingHud::find(*host), hud.get());
    // The HUD's frame is in the host's own coordinates, so it starts at (0, 0) although the host
    // sits at (100, 50).
    EXPECT_EQ(hud->frame(), (Rect{0, 0, 300, 200}));
    // Taps are in window coordinates: (150, 100) is (50, 50) inside the host, over both the HUD
    // and the button.
    windows.tap({150, 100});
    EXPECT_EQ(taps, 0);
    EXPECT_TRUE(LoadingHud::hide(*host));
    // The second call finds nothing to hide and says so, even though the test still holds the HUD
    // it was given.
    EXPECT_FALSE(LoadingHud::hide(*host));
    windows.tap({150, 100});
    EXPECT_EQ(taps, 1);
}

TEST(BlurCover, SwallowsTapsAndBlursWhatLiesBelow) {
    FeedbackKit kit;
    ASSERT_TRUE(kit.fonts);
    WindowStack windows(Screen{{0, 0, 100, 40}, 1, Orientation::LandscapeRight, {}});
    auto window = std::make_shared<Window>(Rect{0, 0, 100, 40});
    windows.add(window);
    // Left half white, right half black under the cover.
    auto white = makeView<Button>({0, 0, 50, 40});
    white->setBackgroundColor(Color::white());
    int taps = 0;
    white->addTarget(ControlEvent::TouchUpInside, [&](Control&) { taps++; });
    window->addSubview(white);
    auto black = makeView<View>({50, 0, 50, 40});
    black->setBackgroundColor(Color::black());
    window->addSubview(black);

    // Rendered before the cover is added, as the sharp picture to compare the blurred one with.
    const RgbaPixels sharp = kit.renderer.renderScreen(windows);
    auto cover = makeCover({0, 0, 100, 40}, Color::clear(), 1);
    // The cast is unchecked and relies on the blur being the cover's first subview; the dump at
    // the end of the test confirms its kind.
    auto* blur = static_cast<BlurView*>(cover->subviews()[0].get());
    // Clearing the tint leaves the blur alone at work, so changes in the pixels come from mixing
    // neighbours and not from darkening.
    blur->setTint(Color::clear());
    window->addSubview(cover);
    windows.tap({20, 20});
    EXPECT_EQ(taps, 0) << "the cover takes the tap and does nothing";

    const RgbaPixels soft = kit.renderer.renderScreen(windows);
    expectColor(sharp, 48, 20, {255, 255, 255, 255}, "sharp edge, white side");
    // Near the edge the two sides mix; far from it they stay as they were.
    const SampleColor nearEdgeWhite = sampleAt(soft, 48, 20), nearEdgeBlack = sampleAt(soft, 51, 20);
    // The edge is at x = 50, so 48 and 51 lie within the blur's reach, while 2 and 97 do not. The
    // bounds ask for a visible mix on both sides, with the white side still the lighter.
    EXPECT_LT(nearEdgeWhite.r, 235);
    EXPECT_GT(nearEdgeBlack.r, 20);
    EXPECT_GT(nearEdgeWhite.r, nearEdgeBlack.r);
    expectColor(soft, 2, 20, {255, 255, 255, 255}, "far white", 6);
    expectColor(soft, 97, 20, {0, 0, 0, 255}, "far black", 6);

    // The dark tint darkens the white side; the blur view's alpha halves its effect.
    blur->setTint(Color::rgb(0, 0, 0, 0.5));
    blur->setAlpha(0.5);
    const RgbaPixels dark = kit.renderer.renderScreen(windows);
    // Half of a half-black tint covers a quarter: 255 × (1 - 0.5 × 0.5) = 191.
    expectColor(dark, 2, 20, {191, 191, 191, 255}, "white under half of a half-black tint", 6);
    EXPECT_EQ(dumpTree(*cover)["subviews"][0]["kind"], "BlurView");
}

// Over the game (a clear overlay) the blur has nothing of the overlay to soften: the clear cover
// with its half-strength dark blur still dims the game as a modal dim does, about half.
TEST(BlurCover, AClearCoverOverTheGameDimsItByAboutHalf) {
    FeedbackKit kit;
    ASSERT_TRUE(kit.fonts);
    WindowStack windows(Screen{{0, 0, 100, 40}, 1, Orientation::LandscapeRight, {}});
    auto window = std::make_shared<Window>(Rect{0, 0, 100, 40});
    window->setBackgroundColor(Color::clear());
    windows.add(window);
    window->addSubview(makeCover({0, 0, 100, 40}, Color::clear(), 0.5));
    // The window is clear, so the alpha of the rendered pixel is the strength of the dim over the
    // game: 115 to 140 out of 255 is about 45 to 55 percent.
    const SampleColor dim = sampleAt(kit.renderer.renderScreen(windows), 50, 20);
    EXPECT_GE(dim.a, 115) << "the game shows through at most a little over half";
    EXPECT_LE(dim.a, 140);
    EXPECT_LE(dim.r, 20);

    // A cover with its own dim fill: the tint stays the dark style's over that fill.
    auto filled = makeCover({0, 0, 100, 40}, Color::rgb(0, 0, 0, 0.5), 0.4);
    // The first cover must go before the next is added, or the two dims would add up.
    window->subviews()[0]->removeFromSuperview();
    window->addSubview(filled);
    const SampleColor both = sampleAt(kit.renderer.renderScreen(windows), 50, 20);
    // The fill lets half of the game through, and the tint at strength 0.4 takes its share of that
    // half. With no tint the alpha would be 127.5, the fill alone; with a fully opaque one it
    // would be 255 × (1 - 0.5 × 0.6) = 178.5.
    EXPECT_NEAR(both.a, 255 * (1 - 0.5 * (1 - 0.4 * BlurView::kDarkStyleTintAlpha)), 4);
}

TEST(StretchableImage, CornersKeepTheirSizeAndTheMiddleStretches) {
    FeedbackKit kit;
    ASSERT_TRUE(kit.fonts);
    writeNineSlice(kit.folder.path() / "slice.png");
    struct Sample {
        int x, y;
        SampleColor color;
        const char* what;
    };
    // Drawn at 60 × 30 with 4-pixel caps: corners 4 × 4, edges 4 thick, the rest blue.
    const Sample samples[] = {
        {1, 1, kRed, "top-left corner"},     {58, 1, kRed, "top-right corner"}, {1, 28, kRed, "bottom-left corner"},
        {58, 28, kRed, "bottom-right corner"}, {30, 1, kGreen, "top edge"},     {1, 15, kGreen, "left edge"},
        {30, 28, kGreen, "bottom edge"},     {58, 15, kGreen, "right edge"},    {30, 15, kBlue, "middle"},
        {6, 6, kBlue, "just inside the corner"},
    };
    auto view = makeView<ImageView>({0, 0, 60, 30});
    view->setImage(kit.images, "slice", {4, 4, 4, 4});
    const RgbaPixels image = kit.renderer.render(*view, 1);
    // The wide tolerance of 40 allows for some mixing of colours where the picture is scaled.
    for (const Sample& s : samples) expectColor(image, s.x, s.y, s.color, s.what, 40);
    EXPECT_EQ(dumpTree(*view)["capInsets"], nlohmann::json::array({4, 4, 4, 4}));

    // Without insets the corners would grow: 60/12 × 4 = 20 pixels of red along the top.
    view->setImage(kit.images, "slice");
    const RgbaPixels plain = kit.renderer.render(*view, 1);
    // Plain scaling makes the corner 20 wide and 30/12 × 4 = 10 high, so (15, 2) is red. With caps
    // the corner ends at x = 4, and the same point is on the green top edge.
    expectColor(plain, 15, 2, kRed, "scaled corner", 40);
    expectColor(image, 15, 2, kGreen, "kept corner", 40);

    // The same on a button background, per state.
    auto button = makeView<Button>({0, 0, 60, 30});
    button->setBackgroundImage(kit.images, "slice", kControlNormal, {4, 4, 4, 4});
    // Nothing touches the button, so this draws the background set for the normal state.
    const RgbaPixels pressed = kit.renderer.render(*button, 1);
    for (const Sample& s : samples) expectColor(pressed, s.x, s.y, s.color, s.what, 40);
    EXPECT_EQ(dumpTree(*button)["backgroundCapInsets"], nlohmann::json::array({4, 4, 4, 4}));

    // A box smaller than both caps shrinks them in proportion: no middle left.
    auto small = makeView<ImageView>({0, 0, 6, 6});
    small->setImage(kit.images, "slice", {4, 4, 4, 4});
    const RgbaPixels tiny = kit.renderer.render(*small, 1);
    // The caps need 4 + 4 = 8 points but have 6, so each shrinks to 3 and the corners meet in the
    // middle.
    expectColor(tiny, 0, 0, kRed, "shrunk corner", 40);
    expectColor(tiny, 5, 5, kRed, "shrunk corner", 40);
}

// The overlay drawn again only where it changed: after each kind of change the picture equals a
// render from scratch, the boxes drawn again hold the change and stay near it, shadows and turned
// views are drawn whole, a blur is made again only when what lies below it changed, and what lies
// below the first changed view is drawn once and kept while it stays.
#include "platform/runloop/run_loop.h"
#include "platform/ui/animation.h"
#include "platform/ui/blur_view.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/overlay.h"
#include "platform/ui/text_view.h"

#include "tests/support/ui_test_kit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <sstream>
#include <string>

using namespace platform::ui;

namespace {

constexpr double kScale = 2;

// The picture laid on a transparent screen differs from a render of the whole screen at these
// pixels: their count and the first one, or "" when none.
std::string differences(const OverlayPicture* picture, const RgbaPixels& reference, double scale) {
    long count = 0;
    std::ostringstream first;
    const int left = picture ? static_cast<int>(std::lround(picture->area.minX() * scale)) : 0;
    const int top = picture ? static_cast<int>(std::lround(picture->area.minY() * scale)) : 0;
    for (int y = 0; y < reference.height; y++)
        for (int x = 0; x < reference.width; x++) {
            const uint8_t* want = &reference.pixels[(static_cast<size_t>(y) * static_cast<size_t>(reference.width) + static_cast<size_t>(x)) * 4];
            uint8_t got[4] = {0, 0, 0, 0};
            const int px = x - left, py = y - top;
            if (picture && px >= 0 && py >= 0 && px < picture->pixels.width && py < picture->pixels.height)
                std::copy_n(&picture->pixels.pixels[(static_cast<size_t>(py) * static_cast<size_t>(picture->pixels.width) + static_cast<size_t>(px)) * 4], 4, got);
            // Fully transparent pixels have no colour.
            const bool same = want[3] == 0 ? got[3] == 0 : std::equal(got, got + 4, want);
            if (same) continue;
            if (count++ == 0)
                first << " first at " << x << "," << y << ": " << int{got[0]} << " " << int{got[1]} << " " << int{got[2]} << " "
                      << int{got[3]} << " for " << int{want[0]} << " " << int{want[1]} << " " << int{want[2]} << " " << int{want[3]};
        }
    return count == 0 ? "" : std::to_string(count) + " pixels differ" + first.str();
}

// Points to pixels, the way the overlay's screen lies (no margin).
PixelBox pixelsOf(const Rect& r) {
    return {static_cast<int>(std::floor(r.minX() * kScale)), static_cast<int>(std::floor(r.minY() * kScale)),
            static_cast<int>(std::ceil(r.maxX() * kScale)), static_cast<int>(std::ceil(r.maxY() * kScale))};
}

PixelBox grownBy(const PixelBox& b, int by) { return {b.x0 - by, b.y0 - by, b.x1 + by, b.y1 + by}; }

std::string text(const PixelBox& b) {
    return std::to_string(b.x0) + "," + std::to_string(b.y0) + "-" + std::to_string(b.x1) + "," + std::to_string(b.y1);
}

std::string text(const std::vector<PixelBox>& boxes) {
    std::string out;
    for (const PixelBox& b : boxes) out += "[" + text(b) + "]";
    return out;
}

// A 200 x 100 point screen: a panel with a drop shadow holding a label and a button, a label, a
// plain box and a turned box beside it, all in a clear window that fills the screen.
struct Scene {
    WindowStack windows{Screen{Rect{0, 0, 200, 100}, kScale, Orientation::LandscapeRight, {}}};
    std::shared_ptr<Window> window = makeView<Window>({0, 0, 200, 100});
    std::shared_ptr<View> panel = makeView<View>({10, 10, 100, 70});
    std::shared_ptr<Label> inner = makeView<Label>({10, 10, 60, 20});
    std::shared_ptr<Button> button = makeView<Button>({10, 40, 50, 20});
    std::shared_ptr<Label> countdown = makeView<Label>({130, 5, 50, 14});
    std::shared_ptr<View> box = makeView<View>({130, 30, 16, 16});
    std::shared_ptr<View> turned = makeView<View>({160, 55, 24, 24});

    Scene() {
        window->setBackgroundColor(Color::clear());
        panel->setBackgroundColor(Color::white());
        panel->setCornerRadius(6);
        panel->setShadowOpacity(0.6);
        panel->setShadowRadius(4);
        panel->setShadowOffset({0, 3});
        inner->setText("12:00:00");
        inner->setTextColor(Color::black());
        button->setBackgroundColor(Color::hex(0x3366CC));
        button->setTitle("OK");
        countdown->setText("00:59");
        countdown->setTextColor(Color::white());
        countdown->setBackgroundColor(Color::rgb(40, 40, 40, 0.8));
        box->setBackgroundColor(Color::hex(0xCC3333));
        turned->setBackgroundColor(Color::hex(0x33AA33));
        turned->setTransform(AffineTransform::rotation(0.4));
        panel->addSubview(inner);
        panel->addSubview(button);
        for (const auto& view : {panel, std::static_pointer_cast<View>(countdown), box, turned}) window->addSubview(view);
        windows.add(window);
    }
};

class OverlayDamageTest : public ::testing::Test, public platform::ui::testing::UiKit {
protected:
    OverlayDamageTest() : UiKit("ui-overlay-damage") {}
    void SetUp() override { ASSERT_TRUE(fonts); }

    // The compositor's picture against a render of the whole screen.
    std::string againstFullRender(OverlayCompositor& compositor, const WindowStack& windows) {
        const OverlayPicture* picture = compositor.picture();
        return differences(picture, renderer.renderScreen(windows), windows.screen().scale);
    }
};

TEST_F(OverlayDamageTest, AfterEachChangeThePictureEqualsAFullRenderAndOnlyTheChangeIsDrawnAgain) {
    struct Case {
        const char* what;
        std::function<void(Scene&)> change;
        // Every box drawn again lies within this (points), and one of them holds `whole` (points).
        Rect within;
        std::optional<Rect> whole;
    };
    const Rect panelWithShadow{2, 2, 116, 88};
    const Case cases[] = {
        // Text may reach out of a short label: a line is centred on it.
        {"a countdown's text", [](Scene& s) { s.countdown->setText("00:58"); }, {120, 0, 70, 32}, Rect{130, 5, 50, 14}},
        {"a box moved", [](Scene& s) { s.box->setFrame({128, 70, 16, 16}); }, {126, 27, 23, 62}, Rect{128, 70, 16, 16}},
        {"a box hidden", [](Scene& s) { s.box->setHidden(true); }, {128, 28, 20, 20}, Rect{130, 30, 16, 16}},
        {"a box removed", [](Scene& s) { s.box->removeFromSuperview(); }, {128, 28, 20, 20}, Rect{130, 30, 16, 16}},
        {"a box added",
         [](Scene& s) {
             auto added = makeView<View>({150, 85, 10, 10});
             added->setBackgroundColor(Color::hex(0x2222EE));
             s.window->addSubview(added);
         },
         {148, 83, 14, 14}, Rect{150, 85, 10, 10}},
        {"a turned box turned further", [](Scene& s) { s.turned->setTransform(AffineTransform::rotation(0.9)); },
         {152, 47, 40, 40}, Rect{155.5, 50.5, 33, 33}},
        {"a turned box's colour", [](Scene& s) { s.turned->setBackgroundColor(Color::hex(0x118811)); }, {152, 47, 40, 40},
         Rect{155.5, 50.5, 33, 33}},
        {"a label in the shadowed panel", [](Scene& s) { s.inner->setText("11:59:59"); }, {0, 0, 125, 105}, panelWithShadow},
        {"a button's look in the shadowed panel", [](Scene& s) { s.button->setBackgroundColor(Color::hex(0xCC9900)); },
         {0, 0, 125, 105}, panelWithShadow},
        {"the shadow's offset", [](Scene& s) { s.panel->setShadowOffset({4, 6}); }, {0, 0, 130, 110}, panelWithShadow},
        {"a box moved under the panel's shadow", [](Scene& s) { s.box->setFrame({104, 60, 16, 16}); }, {0, 0, 150, 105},
         panelWithShadow},
    };
    for (const Case& c : cases) {
        Scene scene;
        OverlayCompositor compositor(scene.windows, *fonts, images);
        ASSERT_NE(compositor.picture(), nullptr) << c.what;
        ASSERT_EQ(compositor.lastDamage().size(), 1u) << c.what << ": the first render draws the whole screen";
        EXPECT_EQ(compositor.lastDamage()[0], (PixelBox{0, 0, 400, 200})) << c.what;

        c.change(scene);
        EXPECT_EQ(againstFullRender(compositor, scene.windows), "") << c.what;
        const std::vector<PixelBox>& drawn = compositor.lastDamage();
        ASSERT_FALSE(drawn.empty()) << c.what;
        const PixelBox limit = pixelsOf(c.within);
        for (const PixelBox& b : drawn) EXPECT_TRUE(limit.contains(b)) << c.what << ": " << text(drawn) << " beyond " << text(limit);
        if (c.whole) {
            const PixelBox must = pixelsOf(*c.whole);
            EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(), [&](const PixelBox& b) { return b.contains(must); }))
                << c.what << ": " << text(drawn) << " leaves out part of " << text(must);
        }
        // Nothing changed since: nothing is drawn, and the picture stays.
        const uint64_t version = compositor.version();
        compositor.picture();
        EXPECT_EQ(compositor.version(), version) << c.what;
    }
}

TEST_F(OverlayDamageTest, ALayoutThatMovesNothingDrawsNothingAndAnAnimationDrawsWhereItShows) {
    Scene scene;
    OverlayCompositor compositor(scene.windows, *fonts, images);
    ASSERT_NE(compositor.picture(), nullptr);
    const uint64_t version = compositor.version();
    scene.panel->setNeedsLayout();
    EXPECT_NE(compositor.picture(), nullptr);
    EXPECT_EQ(compositor.version(), version);

    // A window of a higher level over the rest, then moved: its old and new places.
    auto toast = makeView<Window>({40, 40, 60, 20});
    toast->setBackgroundColor(Color::rgb(0, 0, 0, 0.7));
    toast->setLevel(kWindowLevelAlert);
    scene.windows.add(toast);
    EXPECT_EQ(againstFullRender(compositor, scene.windows), "");
    toast->setFrame({60, 70, 60, 20});
    EXPECT_EQ(againstFullRender(compositor, scene.windows), "");
    scene.windows.remove(*toast);
    EXPECT_EQ(againstFullRender(compositor, scene.windows), "");
    // The screen's scale changes everything.
    scene.windows.setScreen(Screen{Rect{0, 0, 200, 100}, 3, Orientation::LandscapeRight, {}});
    EXPECT_EQ(againstFullRender(compositor, scene.windows), "");
    ASSERT_EQ(compositor.lastDamage().size(), 1u);
    EXPECT_EQ(compositor.lastDamage()[0], (PixelBox{0, 0, 600, 300}));
}

// A text bar that grows upwards in an animation, its text scrolled to the end (a comment bar
// taking more lines): the text shows only within the box the animation shows, and nothing of it
// is left below the bar, on any step or after.
TEST_F(OverlayDamageTest, AGrowingTextViewShowsItsTextOnlyInTheBoxItIsShownIn) {
    platform::RunLoop loop(platform::RunLoop::Clock::Manual);
    WindowStack windows{Screen{Rect{0, 0, 200, 200}, kScale, Orientation::Portrait, {}}};
    auto window = makeView<Window>({0, 0, 200, 200});
    window->setBackgroundColor(Color::white());
    auto bar = makeView<View>({0, 150, 200, 40});
    bar->setBackgroundColor(Color::hex(0xDDDDDD));
    auto field = makeView<TextView>({10, 5, 180, 30});
    field->setFont("DejaVu Sans", 16);
    field->setTextColor(Color::black());
    field->setText("one\ntwo\nthree\nfour\nfive\nsix\nseven\neight");
    field->setContentOffset({0, field->contentSize(*fonts).height - 30});
    bar->addSubview(field);
    window->addSubview(bar);
    // A mark below the bar that changes early in the animation has its pixels drawn again then.
    auto mark = makeView<View>({0, 192, 200, 6});
    mark->setBackgroundColor(Color::white());
    window->addSubview(mark);
    windows.add(window);
    Animator animator(loop, windows);
    OverlayCompositor compositor(windows, *fonts, images);
    compositor.setPresentation(&animator);
    Renderer shown(*fonts, images);
    shown.setPresentation(&animator);
    ASSERT_NE(compositor.picture(), nullptr);

    AnimationOptions options;
    options.duration = 0.25;
    options.curve = AnimationCurve::Linear;
    animator.animate(options, [&] {
        bar->setFrame({0, 110, 200, 80});
        field->setFrame({10, 5, 180, 70});
        field->setContentOffset({0, field->contentSize(*fonts).height - 70});
    });
    // White everywhere below the bar's bottom edge (190 points); the mark is white too.
    const auto belowTheBar = [](const RgbaPixels& screen) {
        long marked = 0;
        for (int y = 190 * static_cast<int>(kScale); y < screen.height; y++)
            for (int x = 0; x < screen.width; x++) {
                const uint8_t* px = &screen.pixels[(static_cast<size_t>(y) * static_cast<size_t>(screen.width) + static_cast<size_t>(x)) * 4];
                if (px[0] != 255 || px[1] != 255 || px[2] != 255) ++marked;
            }
        return marked;
    };
    for (int step = 1; step <= 12; step++) {
        if (step <= 3) mark->setBackgroundColor(Color::rgb(255, 255, 255, step % 2 ? 0.99 : 1));
        loop.advance(0.025);
        const RgbaPixels now = shown.renderScreen(windows);
        EXPECT_EQ(belowTheBar(now), 0) << "step " << step << ": text below the bar";
        EXPECT_EQ(differences(compositor.picture(), now, kScale), "") << "step " << step;
    }
    EXPECT_EQ(againstFullRender(compositor, windows), "") << "after the animation";
    EXPECT_EQ(belowTheBar(renderer.renderScreen(windows)), 0);
}

TEST_F(OverlayDamageTest, TheChangedBoxesOfThePictureAreCountedFromThePreviousVersion) {
    Scene scene;
    OverlayCompositor compositor(scene.windows, *fonts, images);
    const OverlayPicture* picture = compositor.picture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->changedSince, 0u) << "the first picture is new as a whole";
    const uint64_t first = compositor.version();
    scene.countdown->setText("00:42");
    picture = compositor.picture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->changedSince, first);
    ASSERT_EQ(picture->changed.size(), 1u);
    // In the picture's pixels, which start where its painted box does.
    const PixelBox label = pixelsOf({130, 5, 50, 14});
    const int left = static_cast<int>(std::lround(picture->area.minX() * kScale));
    const int top = static_cast<int>(std::lround(picture->area.minY() * kScale));
    const PixelBox inPicture{label.x0 - left, label.y0 - top, label.x1 - left, label.y1 - top};
    EXPECT_TRUE(picture->changed[0].contains(inPicture)) << text(picture->changed[0]);
    EXPECT_TRUE(grownBy(inPicture, 24).contains(picture->changed[0])) << text(picture->changed[0]);

    // A view beyond the painted box grows it: the picture is new as a whole.
    auto far = makeView<View>({190, 92, 8, 6});
    far->setBackgroundColor(Color::white());
    scene.window->addSubview(far);
    picture = compositor.picture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->changedSince, 0u);
    EXPECT_TRUE(picture->changed.empty());
    EXPECT_EQ(againstFullRender(compositor, scene.windows), "");
    // And gone again, the box shrinks back.
    far->removeFromSuperview();
    EXPECT_EQ(againstFullRender(compositor, scene.windows), "");
    EXPECT_LT(compositor.picture()->area.maxX(), 190);
}

TEST_F(OverlayDamageTest, TwoCompositorsOverOneStackEachSeeEveryChange) {
    Scene scene;
    OverlayCompositor first(scene.windows, *fonts, images);
    OverlayCompositor second(scene.windows, *fonts, images);
    ASSERT_NE(first.picture(), nullptr);
    ASSERT_NE(second.picture(), nullptr);
    // The second draws this change; the first draws the next and the one it missed.
    scene.countdown->setText("00:31");
    EXPECT_EQ(againstFullRender(second, scene.windows), "");
    scene.box->setBackgroundColor(Color::hex(0x3333CC));
    EXPECT_EQ(againstFullRender(first, scene.windows), "");
    // The windows' changed mark is one for both: a later change wakes the second, which draws
    // the box the first drew as well.
    scene.turned->setBackgroundColor(Color::hex(0x118811));
    EXPECT_EQ(againstFullRender(second, scene.windows), "");
}

TEST_F(OverlayDamageTest, TheOpaqueBandsFollowTheChanges) {
    // An opaque panel between two translucent margins, full height: a band of columns, no rows.
    WindowStack windows{Screen{Rect{0, 0, 100, 50}, kScale, Orientation::LandscapeRight, {}}};
    auto window = makeView<Window>({0, 0, 100, 50});
    window->setBackgroundColor(Color::rgb(0, 0, 0, 0.5));
    auto panel = makeView<View>({20, 0, 60, 50});
    panel->setBackgroundColor(Color::hex(0x446688));
    window->addSubview(panel);
    auto spot = makeView<View>({30, 10, 10, 10});
    spot->setBackgroundColor(Color::white());
    panel->addSubview(spot);
    windows.add(window);
    OverlayCompositor compositor(windows, *fonts, images);
    const OverlayPicture* picture = compositor.picture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->opaqueRows, 0);
    EXPECT_EQ(picture->opaqueLeft, 40);
    EXPECT_EQ(picture->opaqueColumns, 120);

    struct Case {
        const char* what;
        std::function<void()> change;
        int left, columns;
    };
    const Case cases[] = {
        {"the panel translucent", [&] { panel->setBackgroundColor({0.3, 0.4, 0.5, 0.6}); }, 0, 0},
        {"opaque again", [&] { panel->setBackgroundColor(Color::hex(0x446688)); }, 40, 120},
        {"the panel narrower", [&] { panel->setFrame({30, 0, 40, 50}); }, 60, 80},
    };
    for (const Case& c : cases) {
        c.change();
        picture = compositor.picture();
        ASSERT_NE(picture, nullptr) << c.what;
        EXPECT_NE(picture->changedSince, 0u) << c.what << ": a change inside the painted box";
        EXPECT_EQ(picture->opaqueLeft, c.left) << c.what;
        EXPECT_EQ(picture->opaqueColumns, c.columns) << c.what;
        EXPECT_EQ(picture->opaqueRows, 0) << c.what;
    }
}

// A cover (dim fill and dark blur) in a window over the game, with a panel and a label above
// the blur; below the cover, in another window, a white square or nothing.
struct CoverScene {
    WindowStack windows{Screen{Rect{0, 0, 200, 100}, kScale, Orientation::LandscapeRight, {}}};
    std::shared_ptr<Window> below = makeView<Window>({0, 0, 200, 100});
    std::shared_ptr<View> square = makeView<View>({20, 20, 20, 20});
    std::shared_ptr<Window> window = makeView<Window>({0, 0, 200, 100});
    std::shared_ptr<Button> cover = makeCover({0, 0, 200, 100}, Color::rgb(0, 0, 0, 0.4), 0.9);
    BlurView& blur = static_cast<BlurView&>(*cover->subviews()[0]);
    std::shared_ptr<View> panel = makeView<View>({120, 20, 60, 50});
    std::shared_ptr<Label> label = makeView<Label>({5, 5, 50, 14});

    explicit CoverScene(bool toolkitBelow) {
        below->setBackgroundColor(Color::clear());
        square->setBackgroundColor(Color::white());
        below->addSubview(square);
        if (toolkitBelow) windows.add(below);
        window->setBackgroundColor(Color::clear());
        window->addSubview(cover);
        panel->setBackgroundColor(Color::hex(0x886644));
        label->setText("01:00");
        panel->addSubview(label);
        window->addSubview(panel);
        windows.add(window);
    }
};

TEST_F(OverlayDamageTest, ACoverOverTheGameIsItsTintAlone) {
    CoverScene scene(false);
    OverlayCompositor compositor(scene.windows, *fonts, images);
    const OverlayPicture* picture = compositor.picture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(scene.blur.blurredPixels(), 0) << "nothing but the cover's own fill lies below the blur";
    // The same cover with no blur at all: its fill and its tint.
    scene.blur.setRadius(0);
    const RgbaPixels tintAlone = renderer.renderScreen(scene.windows);
    EXPECT_EQ(differences(picture, tintAlone, kScale), "");
    // Darker than the fill alone, and see-through: the game shows through the cover.
    const uint8_t* corner = &picture->pixels.pixels[0];
    EXPECT_GT(corner[3], 0.4 * 255 + 20);
    EXPECT_LT(corner[3], 255);
}

TEST_F(OverlayDamageTest, ABlurIsMadeOnlyAroundToolkitPixelsAndAgainOnlyWhenTheyChange) {
    CoverScene scene(true);
    OverlayCompositor compositor(scene.windows, *fonts, images);
    ASSERT_NE(compositor.picture(), nullptr);
    // The square and the blur's reach around it, not the whole screen.
    const long blurred = scene.blur.blurredPixels();
    EXPECT_GT(blurred, 40 * 40);
    EXPECT_LT(blurred, 400 * 200 / 4);
    EXPECT_EQ(againstFullRender(compositor, scene.windows), "");
    // The blur softens the square's edge.
    const RgbaPixels screen = renderer.renderScreen(scene.windows);
    const auto red = [&](int x, int y) { return screen.pixels[(static_cast<size_t>(y) * 400 + static_cast<size_t>(x)) * 4]; };
    EXPECT_GT(red(60, 60), red(38, 60) + 10) << "inside the square against just outside it";
    EXPECT_GT(red(38, 60), red(10, 60)) << "just outside against far from it";

    // A label above the blur: drawn again near it, and the last blur serves.
    compositor.picture();
    scene.label->setText("00:59");
    ASSERT_NE(compositor.picture(), nullptr);
    EXPECT_EQ(scene.blur.blurredPixels(), 0);
    EXPECT_EQ(againstFullRender(compositor, scene.windows), "");
    for (const PixelBox& b : compositor.lastDamage()) EXPECT_TRUE(pixelsOf({108, 8, 84, 74}).contains(b)) << text(b);
    // Hidden and shown again above the blur: the same, though it shows nowhere while hidden.
    for (const bool hidden : {true, false}) {
        scene.label->setHidden(hidden);
        ASSERT_NE(compositor.picture(), nullptr) << hidden;
        EXPECT_EQ(scene.blur.blurredPixels(), 0) << hidden;
        EXPECT_EQ(againstFullRender(compositor, scene.windows), "") << hidden;
        for (const PixelBox& b : compositor.lastDamage()) EXPECT_TRUE(pixelsOf({108, 8, 84, 74}).contains(b)) << text(b);
    }

    // The square below moves: the blur is made again over all of its box.
    scene.square->setFrame({50, 40, 20, 20});
    ASSERT_NE(compositor.picture(), nullptr);
    EXPECT_GT(scene.blur.blurredPixels(), 40 * 40);
    EXPECT_EQ(againstFullRender(compositor, scene.windows), "");
    ASSERT_EQ(compositor.lastDamage().size(), 1u);
    EXPECT_EQ(compositor.lastDamage()[0], (PixelBox{0, 0, 400, 200}));
}

// The cover scene over a loading bar whose track stays while its fill grows.
struct BarBelowCoverScene : CoverScene {
    std::shared_ptr<View> track = makeView<View>({10, 70, 180, 12});
    std::shared_ptr<View> fill = makeView<View>({0, 0, 0, 12});

    explicit BarBelowCoverScene(double filled) : CoverScene(true) {
        track->setBackgroundColor(Color::hex(0x333333));
        fill->setBackgroundColor(Color::hex(0xE0A020));
        fill->setFrame({0, 0, filled, 12});
        track->addSubview(fill);
        below->addSubview(track);
    }
};

TEST_F(OverlayDamageTest, ABarFillingBelowABlurIsBlurredAgainOnlyAroundWhatChanged) {
    BarBelowCoverScene scene(20);
    OverlayCompositor compositor(scene.windows, *fonts, images);
    ASSERT_NE(compositor.picture(), nullptr);
    const long whole = scene.blur.blurredPixels();
    ASSERT_GT(whole, 0);
    // Each step against a scene drawn at once with that fill: a blur made over its whole box.
    // The fill grows by a pixel, by most of the track, to its end against the part's edge, and
    // empties all at once.
    for (const double filled : {40.0, 40.5, 150.0, 180.0, 0.0}) {
        scene.fill->setFrame({0, 0, filled, 12});
        const OverlayPicture* picture = compositor.picture();
        ASSERT_NE(picture, nullptr) << filled;
        EXPECT_GT(scene.blur.blurredPixels(), 0) << filled;
        EXPECT_LT(scene.blur.blurredPixels(), whole) << filled;
        BarBelowCoverScene atOnce(filled);
        EXPECT_EQ(differences(picture, renderer.renderScreen(atOnce.windows), kScale), "") << filled;
    }
}

TEST_F(OverlayDamageTest, ABlurKeptFromARenderInPartsIsTheOneMadeOverItsWholeBox) {
    // A blurred cover over the left part only; a box far to its right.
    WindowStack windows{Screen{Rect{0, 0, 200, 100}, kScale, Orientation::LandscapeRight, {}}};
    auto window = makeView<Window>({0, 0, 200, 100});
    auto square = makeView<View>({20, 20, 20, 20});
    square->setBackgroundColor(Color::white());
    window->addSubview(square);
    auto cover = makeCover({0, 0, 90, 100}, Color::rgb(0, 0, 0, 0.3), 1);
    window->addSubview(cover);
    auto label = makeView<Label>({10, 70, 60, 14});
    label->setText("ready");
    label->setTextColor(Color::white());
    cover->addSubview(label);
    auto far = makeView<View>({160, 40, 20, 20});
    far->setBackgroundColor(Color::hex(0x22AA22));
    window->addSubview(far);
    windows.add(window);
    OverlayCompositor compositor(windows, *fonts, images);
    ASSERT_NE(compositor.picture(), nullptr);

    // Below the blur and far from it at once: two boxes, the far one drawn last.
    square->setFrame({40, 30, 20, 20});
    far->setBackgroundColor(Color::hex(0x2222AA));
    EXPECT_EQ(againstFullRender(compositor, windows), "");
    ASSERT_EQ(compositor.lastDamage().size(), 2u) << text(compositor.lastDamage());
    // Above the blur: the kept blur is the one made over its whole box.
    label->setText("steady");
    EXPECT_EQ(againstFullRender(compositor, windows), "");
}

// Counts how often it was drawn (its background colour is its look).
class CountedArt : public View {
public:
    void drawContent(DrawContext&) const override { ++draws; }
    mutable int draws = 0;
};

// A ring of eight slots turned about its centre over counted art, each slot a prize label under
// a select button that lights with a translucent fill, as a store's turntable.
struct WheelScene {
    WindowStack windows{Screen{Rect{0, 0, 200, 100}, kScale, Orientation::LandscapeRight, {}}};
    std::shared_ptr<Window> window = makeView<Window>({0, 0, 200, 100});
    std::shared_ptr<CountedArt> art = makeView<CountedArt>({10, 0, 120, 100});
    std::shared_ptr<View> ring = makeView<View>({20, 0, 100, 100});
    std::vector<std::shared_ptr<Button>> selects;
    std::vector<std::shared_ptr<View>> slots;

    WheelScene() {
        window->setBackgroundColor(Color::clear());
        art->setBackgroundColor(Color::hex(0x334C99));
        window->addSubview(art);
        window->addSubview(ring);
        for (int i = 0; i < 8; i++) {
            auto slot = makeView<View>({0, 0, 24, 46});
            slot->setAnchorPoint({0.5, 1});
            slot->setCenter({50, 50});
            slot->setTransform(AffineTransform::rotation(i * std::numbers::pi / 4));
            auto name = makeView<Label>({0, 4, 24, 10});
            name->setText(std::to_string(i + 1));
            name->setTextColor(Color::white());
            slot->addSubview(name);
            auto select = makeView<Button>({0, 0, 24, 46});
            slot->addSubview(select);
            ring->addSubview(slot);
            slots.push_back(slot);
            selects.push_back(select);
        }
        light(0, true);
        auto sash = makeView<Label>({100, 40, 60, 16});
        sash->setText("spin");
        sash->setBackgroundColor(Color::rgb(120, 20, 20, 0.8));
        window->addSubview(sash);
        windows.add(window);
    }
    void light(int slot, bool on) {
        selects[static_cast<size_t>(slot)]->setSelected(on);
        selects[static_cast<size_t>(slot)]->setBackgroundColor(on ? Color::rgb(255, 220, 40, 0.5) : Color::clear());
    }
    // One step of a spin: the lit slot moves on by one.
    void step(int to) {
        light((to + 7) % 8, false);
        light(to % 8, true);
    }
};

TEST_F(OverlayDamageTest, AWheelStepDrawsOnlyTheTwoSlotsAndWhatLiesAboveThemOverTheKeptArt) {
    WheelScene scene;
    OverlayCompositor compositor(scene.windows, *fonts, images);
    ASSERT_NE(compositor.picture(), nullptr);
    // How often the compositor drew the art for the step (a full render draws it as well).
    const auto artDrawsOf = [&](int to) {
        scene.step(to);
        const int before = scene.art->draws;
        EXPECT_NE(compositor.picture(), nullptr);
        return scene.art->draws - before;
    };
    // Two laps: the first draws the art once in each new box, the second not at all; then the
    // art changes mid-lap, and after a lap and a bit it is kept again.
    for (int to = 1; to <= 40; to++) {
        if (to == 17) scene.art->setBackgroundColor(Color::hex(0x202020));
        const int drawn = artDrawsOf(to);
        if (to == 17) {
            EXPECT_GT(drawn, 0) << "the art changed";
        } else if ((to > 8 && to <= 16) || to > 32) {
            EXPECT_EQ(drawn, 0) << "step " << to << ": the art lies below the slots and stayed";
        }
        EXPECT_EQ(againstFullRender(compositor, scene.windows), "") << "step " << to;
        if (to == 17) continue;
        // The turned boxes of the slot that went out and the one that lit, and no more.
        const Rect out = scene.slots[static_cast<size_t>((to + 7) % 8)]->convertRect(scene.slots[0]->bounds(), nullptr);
        const Rect lit = scene.slots[static_cast<size_t>(to % 8)]->convertRect(scene.slots[0]->bounds(), nullptr);
        const PixelBox limit = grownBy(pixelsOf(out.united(lit)), 4);
        for (const PixelBox& b : compositor.lastDamage()) EXPECT_TRUE(limit.contains(b)) << "step " << to << ": " << text(b);
    }
}

TEST_F(OverlayDamageTest, AWheelInAGroupOrUnderAChangeIsDrawnAsAWhole) {
    // Each look of the ring around the slots, or a change below them mid-spin: every step
    // equals a render from scratch.
    struct Case {
        const char* what;
        std::function<void(WheelScene&)> look;
        std::function<void(WheelScene&)> midSpin;
    };
    const Case cases[] = {
        {"a translucent ring", [](WheelScene& s) { s.ring->setAlpha(0.5); }, {}},
        {"a shadowed ring",
         [](WheelScene& s) {
             s.ring->setShadowOpacity(0.8);
             s.ring->setShadowRadius(3);
         },
         {}},
        {"a bordered ring",
         [](WheelScene& s) {
             s.ring->setBorderColor(Color::hex(0x20C020));
             s.ring->setBorderWidth(6);
         },
         {}},
        {"the ring turning translucent mid-spin", {}, [](WheelScene& s) { s.ring->setAlpha(0.5); }},
        {"the art moving mid-spin", {}, [](WheelScene& s) { s.art->setFrame({30, 10, 120, 80}); }},
        {"a view added below the slots mid-spin",
         {},
         [](WheelScene& s) {
             auto spot = makeView<View>({40, 20, 30, 30});
             spot->setBackgroundColor(Color::hex(0xE02020));
             s.window->insertSubview(spot, 1);
         }},
        {"a view removed below the slots mid-spin", {}, [](WheelScene& s) { s.art->removeFromSuperview(); }},
    };
    for (const Case& c : cases) {
        WheelScene scene;
        if (c.look) c.look(scene);
        OverlayCompositor compositor(scene.windows, *fonts, images);
        ASSERT_NE(compositor.picture(), nullptr) << c.what;
        for (int to = 1; to <= 12; to++) {
            if (to == 10 && c.midSpin) c.midSpin(scene);
            scene.step(to);
            EXPECT_EQ(againstFullRender(compositor, scene.windows), "") << c.what << ", step " << to;
        }
    }
}

}  // namespace

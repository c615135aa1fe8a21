/*
 * Checks where the boot prompts stand and in what order their buttons act, on landscape and
 * portrait screens. A test calls use to put a fresh host window on a screen, builds a pop-up for
 * that same screen and shows it on the host. Expected frames are built with gx's own scale
 * functions, so the tests pin the design numbers and not the scaling itself. The loop has a manual
 * clock, and removals are checked after it has been run. The last test renders a button and counts
 * its light and dark pixels.
 */
#include "tests/sdk/gx/entry/stand_in_prop_tile.h"
#include "sdk/gx/views/design_scale.h"
#include "sdk/gx/views/limit_buy_pop_view.h"
#include "sdk/gx/views/limit_time_pop_view.h"
#include "sdk/gx/views/lucky_gift_view.h"
#include "sdk/gx/views/no_set_pop_view.h"
#include "tests/sdk/gx/entry/boot_fixture.h"
#include "tests/support/source_root.h"

#include "platform/ui/image_view.h"
#include "platform/ui/renderer.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

using platform::ui::Orientation;
using platform::ui::Rect;
using platform::ui::Screen;

Screen screenOf(double w, double h, Orientation orientation) {
    Screen screen;
    screen.bounds = {0, 0, w, h};
    screen.orientation = orientation;
    return screen;
}

// Index 0 is landscape and index 1 portrait, which the single-screen tests rely on, so new screens
// belong at the end. The third, 812 by 375, is wider for its height and shows up errors in
// centring.
const Screen kScreens[] = {
    screenOf(667, 375, Orientation::LandscapeRight),
    screenOf(375, 667, Orientation::Portrait),
    screenOf(812, 375, Orientation::LandscapeLeft),
};

void expectFrame(const Rect& actual, const Rect& expected, const std::string& what) {
    EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-6) << what;
    EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-6) << what;
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-6) << what;
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-6) << what;
}

// The loop is declared first and so destroyed last, after the countdown that refers to it; the
// destructor shuts it down while the other members still exist.
struct PopViewsTest : ::testing::Test {
    platform::RunLoop loop{platform::RunLoop::Clock::Manual};
    platform::ui::ImageLibrary art{gx::testing::artRoot(), 2};
    gx::Countdown countdown{loop};
    std::shared_ptr<platform::ui::Window> host;
    platform::ui::WindowStack windows;

    // Replaces the host, so views shown on an earlier screen don't count in the next round. The
    // old window leaves the stack before its pointer is overwritten; on the first call there is
    // none.
    void use(const Screen& screen) {
        windows.setScreen(screen);
        if (host) windows.remove(*host);
        host = platform::ui::makeView<platform::ui::Window>(screen.bounds);
        windows.add(host);
    }
    ~PopViewsTest() override { loop.shutdown(); }
};

TEST_F(PopViewsTest, TheLuckyGiftLaysItsPictureOutByItsShapeAndTheOrientation) {
    platform::ui::ImageLibrary tall{larch::testing::sourceRoot() / "tests/sdk/gx/entry/fixtures/tall-luck", 2};
    platform::ui::ImageLibrary wide{larch::testing::sourceRoot() / "tests/sdk/gx/entry/fixtures/wide-luck", 2};
    for (const Screen& screen : kScreens) {
        for (const bool isTall : {false, true}) {
            use(screen);
            const auto L = [&](double x) { return gx::landScale(screen, x); };
            const auto P = [&](double x) { return gx::porScale(screen, x); };
            const bool land = gx::isLandscape(screen.orientation);
            auto pop = std::make_shared<gx::GXJHLuckyGiftView>(loop, isTall ? tall : wide, screen);
            pop->show(*host);
            const std::string what = std::to_string(screen.bounds.size.width) + (isTall ? " tall" : " wide");
            Rect picture, button;
            if (!isTall && land) picture = {0, 0, L(575), L(310)}, button = {L(232), L(260), L(110), L(45)};
            // A wide picture keeps its landscape size on a portrait screen and is centred in an
            // area of 310 by 575. With scales of 1 its x is (310 - 575) / 2 = -132.5, so it
            // reaches past the panel's left edge.
            if (!isTall && !land)
                picture = {(P(310) - L(575)) / 2, (P(575) - L(310)) / 2, L(575), L(310)}, button = {L(232), L(260), L(110), L(45)};
            if (isTall && !land) picture = {0, 0, P(330), P(540)}, button = {P(110), P(480), P(110), P(45)};
            if (isTall && land) {
                // A tall picture on a landscape screen is fitted by height. In design units its
                // width is 330 / (667 / 375), about 185.5, so it starts at (575 - 185.5) / 2,
                // about 194.7. The button is centred in that width, about 37.8 from the picture's
                // edge, because its frame is relative to the picture.
                const double width = L(330) / (667.0 / 375.0);
                picture = {(L(575) - width) / 2, 0, width, L(330)};
                button = {(width - L(110)) / 2, L(280), L(110), L(45)};
            }
            expectFrame(pop->backBg().frame(), picture, what + " picture");
            expectFrame(pop->getBtn().frame(), button, what + " button");
            const double w = land ? L(575) : P(330), h = land ? L(310) : P(540);
            expectFrame(pop->frame(), {(screen.bounds.size.width - w) / 2, (screen.bounds.size.height - h) / 2, w, h}, what);
            // The cover and the pop-up are siblings on the host, and the cover is added first so
            // that it lies beneath.
            EXPECT_EQ(host->subviews().size(), 2u);
            EXPECT_EQ(host->subviews().front()->accessibilityId(), "gx.luck.cover");
        }
    }
}

// On a notched screen the picture scales to the safe area, so that the claim button, low on it,
// stands clear of the home indicator's strip and of the cutout's.
TEST_F(PopViewsTest, TheLuckyClaimStandsInTheSafeAreaOfANotchedScreen) {
    platform::ui::ImageLibrary tall{larch::testing::sourceRoot() / "tests/sdk/gx/entry/fixtures/tall-luck", 2};
    platform::ui::ImageLibrary wide{larch::testing::sourceRoot() / "tests/sdk/gx/entry/fixtures/wide-luck", 2};
    Screen lying = screenOf(812, 375, Orientation::LandscapeRight), standing = screenOf(375, 812, Orientation::Portrait);
    lying.safeInsets = {0, 44, 21, 44};
    standing.safeInsets = {44, 0, 34, 0};
    // The insets run top, left, bottom, right: lying leaves 812 - 44 - 44 = 724 by 375 - 21 = 354,
    // and standing leaves a height of 812 - 44 - 34 = 734.
    for (const auto& [screen, safe] : {std::pair{lying, Rect{44, 0, 724, 354}}, std::pair{standing, Rect{0, 44, 375, 734}}}) {
        for (platform::ui::ImageLibrary* picture : {&tall, &wide}) {
            use(screen);
            auto pop = std::make_shared<gx::GXJHLuckyGiftView>(loop, *picture, screen);
            pop->show(*host);
            // The button's frame is relative to its parent, so it is converted to the window's
            // coordinates before it is held against the safe area.
            const Rect button = pop->getBtn().convertRect(pop->getBtn().bounds(), nullptr);
            const std::string what = std::to_string(screen.bounds.size.width) + (picture == &tall ? " tall" : " wide");
            EXPECT_GE(button.minX(), safe.minX()) << what;
            EXPECT_GE(button.minY(), safe.minY()) << what;
            EXPECT_LE(button.maxX(), safe.maxX()) << what;
            EXPECT_LE(button.maxY(), safe.maxY()) << what;
        }
    }
}

TEST_F(PopViewsTest, CoverTapsDoNothingAndTheClaimRunsItsBlockBeforeClosing) {
    use(kScreens[0]);
    auto pop = std::make_shared<gx::GXJHLuckyGiftView>(loop, art, kScreens[0]);
    bool stillShownInBlock = false;
    int claims = 0;
    // A raw pointer, because a shared one inside the pop-up's own block would keep the pop-up
    // alive. It can be used in the block as long as the pop-up is still on the host.
    const platform::ui::View* raw = pop.get();
    pop->setCloseBlock([&] {
        ++claims;
        stillShownInBlock = raw->superview() != nullptr;
    });
    pop->show(*host);
    pop.reset();
    EXPECT_TRUE(windows.tap({3, 3}));
    loop.runUntilIdle();
    EXPECT_EQ(host->subviews().size(), 2u) << "the cover swallows the tap";
    ASSERT_TRUE(platform::ui::testing::tapView(windows, "gx.luck.get"));
    loop.runUntilIdle();
    EXPECT_EQ(claims, 1);
    EXPECT_TRUE(stillShownInBlock);
    EXPECT_TRUE(host->subviews().empty());
}

TEST_F(PopViewsTest, TheLimitBuyPopUpLaysItsPartsAndItemsFromTheRight) {
    gx::GXJHTLFitems item;
    item.name = "金币";
    item.amount = 5;
    for (const Screen& screen : kScreens) {
        use(screen);
        const auto S = [&](double x) { return gx::designScale(screen, x); };
        const bool land = gx::isLandscape(screen.orientation);
        auto pop = std::make_shared<gx::GXJHLimitBuyPopView>(loop, art, screen, gx::standInPropTile);
        const std::vector<gx::GXJHTLFitems> three(3, item);
        // Five items are bound and then three; the strip would hold 8 if the second call added to
        // the first.
        pop->binData(std::vector<gx::GXJHTLFitems>(5, item));
        pop->binData(three);
        pop->show(*host);
        const std::string what = std::to_string(screen.bounds.size.width);
        const Rect content = land ? Rect{S(98), S(58), S(354), S(54)} : Rect{S(60), S(60), S(280), S(54)};
        expectFrame(pop->viewWithAccessibilityId("gx.limitbuy.content")->frame(), content, what + " content");
        // In landscape the strip sits 10 points below the content box, a gap that doesn't scale;
        // in portrait its top is a scaled 144.
        const Rect strip = land ? Rect{S(98), S(58) + S(54) + 10, S(354), S(65)} : Rect{S(60), S(144), S(280), S(65)};
        expectFrame(pop->scrollView().frame(), strip, what + " strip");
        ASSERT_EQ(pop->scrollView().subviews().size(), 3u) << "binding again replaces the items";
        // Items run from the right edge at a pitch of 60 with a width of 56, which leaves gaps of
        // 4. In the landscape strip, 354 wide in design units, they start at 294, 234 and 174.
        for (std::size_t i = 0; i < 3; ++i)
            expectFrame(pop->scrollView().subviews()[i]->frame(),
                        {strip.size.width - S(60.0 * static_cast<double>(i + 1)), 0, S(56), S(65)}, what + " item");
        EXPECT_NEAR(pop->scrollView().contentSize().width, S(60) * 3, 1e-6);
        const double w = land ? S(550) : S(375), h = land ? S(248) : S(300);
        expectFrame(pop->frame(), {(screen.bounds.size.width - w) / 2, (screen.bounds.size.height - h) / 2, w, h}, what);
        expectFrame(pop->viewWithAccessibilityId("gx.limitbuy.go")->frame(),
                    land ? Rect{S(284), S(194), S(75), S(26)} : Rect{S(150), S(230), S(75), S(26)}, what + " go");
    }
}

TEST_F(PopViewsTest, GoButtonsCloseTheirPopUpBeforeTheirBlockAndTheClaimAfterIt) {
    use(kScreens[1]);
    auto buy = std::make_shared<gx::GXJHLimitBuyPopView>(loop, art, kScreens[1], gx::standInPropTile);
    auto time = std::make_shared<gx::GXJHLimitTimePopView>(loop, art, kScreens[1], countdown);
    auto luck = std::make_shared<gx::GXJHLuckyGiftView>(loop, art, kScreens[1]);
    // Each block runs the loop: a removal scheduled before the block has happened by then.
    std::vector<std::pair<std::string, bool>> shownInBlock;
    // The captured shared pointer keeps the pop-up readable after it has left the host. It also
    // ties pop-up and block into a cycle, which has to be broken before the test ends.
    const auto block = [&](const char* name, const std::shared_ptr<platform::ui::View>& pop) {
        return [&, name, pop] {
            loop.runUntilIdle();
            shownInBlock.emplace_back(name, pop->superview() != nullptr);
        };
    };
    buy->setCloseBlock(block("buy", buy));
    time->setViewBlock(block("time", time));
    luck->setCloseBlock(block("luck", luck));
    buy->show(*host);
    time->show(*host);
    luck->show(*host);
    // The three pop-ups and their covers overlap and a tap would reach the topmost, so the
    // handlers are called directly.
    time->toLimitTimeBtnClick();
    buy->toLimitBuyViewClick();
    luck->luckyGiftBtnClick();
    loop.runUntilIdle();
    // False means the pop-up had already left the host when its block ran; the lucky gift alone is
    // still shown at that point.
    EXPECT_EQ(shownInBlock, (std::vector<std::pair<std::string, bool>>{{"time", false}, {"buy", false}, {"luck", true}}));
    EXPECT_TRUE(host->subviews().empty());
    // The blocks hold their pop-ups; let them go.
    buy->setCloseBlock({});
    time->setViewBlock({});
    luck->setCloseBlock({});
}

// The limited-time and not-configured prompts stand at their design height and size, centred
// across the host on every screen (a 812-point one too, where the design's x left them left of
// centre).
TEST_F(PopViewsTest, TheLimitTimeAndNotConfiguredPromptsStandCentredAcrossTheScreen) {
    for (const Screen& screen : kScreens) {
        use(screen);
        const auto L = [&](double x) { return gx::landScale(screen, x); };
        const auto P = [&](double x) { return gx::porScale(screen, x); };
        const bool landscape = gx::isLandscape(screen.orientation);
        const double middle = screen.bounds.size.width / 2;
        const std::string name = std::to_string(screen.bounds.size.width);
        auto pop = std::make_shared<gx::GXJHLimitTimePopView>(loop, art, screen, countdown);
        pop->show(*host);
        // 147.5 is half the width of 295, so the prompt is centred whatever the screen's width:
        // with a middle of 333.5 and a scale of 1 it starts at 186. Its top is a scaled design
        // number and is not centred.
        const Rect time = landscape ? Rect{middle - L(147.5), L(75), L(295), L(133)} : Rect{middle - P(147.5), P(260), P(295), P(133)};
        expectFrame(pop->frame(), time, "limited time " + name);
        loop.runUntilIdle();
        EXPECT_EQ(pop->countLabel().text(), "5秒后关闭");
        auto noSet = std::make_shared<gx::GXJHNoSetPopView>(loop, art, screen);
        noSet->show(*host);
        const Rect none = landscape ? Rect{middle - L(177.5), L(90), L(355), L(180)} : Rect{middle - P(177.5), P(200), P(355), P(180)};
        expectFrame(noSet->frame(), none, "not configured " + name);
        EXPECT_EQ(art.missing().size(), 0u) << ::testing::PrintToString(art.missing());
    }
}

}  // namespace

namespace {

// Relative luminance as in WCAG: the channels are made linear and weighted, giving 0 for black and
// 1 for white. A grey of 128 comes to about 0.22, which the test below counts as neither dark nor
// light. The alpha byte is ignored.
double luminance(const uint8_t* rgba) {
    const auto lin = [](uint8_t v) {
        const double c = v / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(rgba[0]) + 0.7152 * lin(rgba[1]) + 0.0722 * lin(rgba[2]);
}

}  // namespace

// The go title is white glyphs with a thin dark outline and nothing more: the outline edges the
// glyphs without swallowing them.
TEST_F(PopViewsTest, TheGoTitleIsWhiteGlyphsInAThinOutlineWithoutAHalo) {
    auto fonts = platform::FontLibrary::create();
    platform::ui::Renderer renderer{*fonts, art};
    for (const Screen& screen : {kScreens[0], kScreens[1]}) {
        use(screen);
        auto pop = std::make_shared<gx::GXJHLimitBuyPopView>(loop, art, screen, gx::standInPropTile);
        const auto* go = pop->viewWithAccessibilityId("gx.limitbuy.go");
        ASSERT_NE(go, nullptr);
        const platform::ui::RgbaPixels shown = renderer.render(*go, 2);
        // The middle of the button, inside the art's own border.
        size_t dark = 0, light = 0, all = 0;
        // The middle three fifths each way are scanned. A button of 75 by 26 points rendered at
        // scale 2 has 150 by 52 pixels, so columns 30 to 119 and rows 10 to 40 are read, 2790
        // pixels; more than 55 must be light and more than 27 dark.
        for (int y = shown.height / 5; y < shown.height * 4 / 5; y++)
            for (int x = shown.width / 5; x < shown.width * 4 / 5; x++) {
                const double l = luminance(&shown.pixels[(static_cast<size_t>(y) * shown.width + x) * 4]);
                all++;
                if (l < 0.15) dark++;
                if (l > 0.8) light++;
            }
        SCOPED_TRACE(std::to_string(screen.bounds.size.width));
        EXPECT_GT(light, all / 50) << "white glyphs";
        EXPECT_GT(dark, all / 100) << "an outline";
        // A halo in the outline's colour would bury the glyphs in several times their own area.
        EXPECT_LT(dark, light * 4) << light << " light, " << dark << " dark of " << all;
    }
}

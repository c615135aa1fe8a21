// Drawing: views and screens to pixels and PNG, image art and placeholders, the tree dump, and
// one reference picture compared with a tolerance.
#include "tests/support/source_root.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/pixel_image.h"
#include "platform/ui/text_field.h"
#include "platform/ui/renderer.h"
#include "platform/ui/tree_dump.h"

#include "tests/support/png_reader.h"
#include "tests/support/ui_test_kit.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

using namespace platform::ui;
using larch::testing::RgbaImage;

namespace {

struct Rgba {
    int r, g, b, a;
};

// Rows follow each other without padding, four bytes a pixel: in a picture 4 wide, (2, 1) starts
// at byte (1 * 4 + 2) * 4 = 24. x and y must lie inside the picture.
Rgba pixel(const RgbaPixels& image, int x, int y) {
    const uint8_t* p = &image.pixels[(static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// Checks the channels one by one, so a failure names the one that is off. The default tolerance of
// 2 takes up rounding in the blending.
void expectPixel(const RgbaPixels& image, int x, int y, Rgba expected, const char* what, int tolerance = 2) {
    const Rgba p = pixel(image, x, y);
    EXPECT_NEAR(p.r, expected.r, tolerance) << what;
    EXPECT_NEAR(p.g, expected.g, tolerance) << what;
    EXPECT_NEAR(p.b, expected.b, tolerance) << what;
    EXPECT_NEAR(p.a, expected.a, tolerance) << what;
}

struct Toolkit : platform::ui::testing::UiKit {
    Toolkit() : UiKit("ui-render") {}
};

// A red-over-blue picture written where the image library looks.
void writeArt(const std::filesystem::path& file) {
    // Two rows of four opaque pixels, red above and blue below, so art drawn upside down or turned
    // can be told by its colours.
    RgbaPixels art{4, 2, {}};
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 4; x++) {
            const bool top = y == 0;
            art.pixels.insert(art.pixels.end(), {uint8_t(top ? 255 : 0), 0, uint8_t(top ? 0 : 255), 255});
        }
    std::filesystem::create_directories(file.parent_path());
    ASSERT_TRUE(Renderer::writePng(art, file));
}

}  // namespace

TEST(UiRender, BackgroundCornersBorderAlphaAndClips) {
    Toolkit kit;
    ASSERT_TRUE(kit.fonts);
    auto root = makeView<View>({0, 0, 100, 60});
    root->setBackgroundColor(Color::white());
    auto card = makeView<View>({10, 10, 80, 40});
    card->setBackgroundColor(Color::hex(0x6137E7));
    card->setCornerRadius(10);
    card->setBorderWidth(2);
    card->setBorderColor(Color::hex(0xF24242));
    card->setClipsToBounds(true);
    root->addSubview(card);
    auto spill = makeView<View>({60, 20, 40, 40});  // half outside the card, clipped
    spill->setBackgroundColor(Color::black());
    spill->setAlpha(0.5);
    card->addSubview(spill);

    const RgbaPixels image = kit.renderer.render(*root, 2);
    ASSERT_EQ(image.width, 200);
    ASSERT_EQ(image.height, 120);
    expectPixel(image, 2, 2, {255, 255, 255, 255}, "root background");
    // Pixel 22 is point 11, one in from the card's corner. The corner's circle has its centre at
    // (20, 20), about 12.7 points away, more than the radius of 10.
    expectPixel(image, 22, 22, {255, 255, 255, 255}, "the rounded corner leaves the root showing");
    expectPixel(image, 60, 50, {0x61, 0x37, 0xE7, 255}, "card");
    expectPixel(image, 100, 21, {0xF2, 0x42, 0x42, 255}, "border on the top edge");
    // Half of each channel remains: 0x61 = 97 gives 48 or 49, 0x37 = 55 gives 27 or 28, and 0xE7 =
    // 231 gives 115 or 116.
    expectPixel(image, 170, 80, {0x30, 0x1C, 0x74, 255}, "half-black over the card", 3);
    expectPixel(image, 190, 80, {255, 255, 255, 255}, "spill clipped beyond the card");
    // Pixel 178 is x = 89, where the 2-point border and the spill overlap. The undimmed red shows
    // that the border is painted after the subviews.
    expectPixel(image, 178, 80, {0xF2, 0x42, 0x42, 255}, "border above the subviews");

    // A hidden subview draws nothing; a per-corner mask cuts only its corners.
    spill->setHidden(true);
    card->setClipsToBounds(false);
    card->setCornerRadius(0);
    card->setBorderWidth(0);
    card->setCornerMask(kCornerTopLeft, 20);
    const RgbaPixels masked = kit.renderer.render(*root, 2);
    expectPixel(masked, 23, 23, {255, 255, 255, 255}, "masked top-left corner");
    expectPixel(masked, 177, 23, {0x61, 0x37, 0xE7, 255}, "top-right corner kept");
    expectPixel(masked, 170, 80, {0x61, 0x37, 0xE7, 255}, "hidden view not drawn");
    // The mask keeps the bounds of the time it was made.
    card->setFrame({10, 10, 40, 40});
    card->setBackgroundColor(Color::black());
    // The card is 40 wide by now and its mask still 80, so code that resizes a masked view has to
    // set the mask again to make it fit.
    EXPECT_EQ(card->cornerMask()->rect, Rect(0, 0, 80, 40));
}

TEST(UiRender, AnOpaqueSnapshotLaysWhatIsSeeThroughOnBlack) {
    Toolkit kit;
    auto root = makeView<View>({30, 40, 20, 10});
    auto half = makeView<View>({0, 0, 10, 10});
    half->setBackgroundColor(Color{1, 1, 1, 0.5});
    root->addSubview(half);
    // The root's own origin plays no part: 20 x 10 points at scale 3 are 60 x 30 pixels.
    // Half-white is 0.5 * 255 = 127.5, rounded to 128.
    const RgbaPixels image = kit.renderer.renderOpaque(*root, 3);
    ASSERT_EQ(image.width, 60);
    ASSERT_EQ(image.height, 30);
    expectPixel(image, 5, 5, {128, 128, 128, 255}, "half-white over black");
    expectPixel(image, 50, 20, {0, 0, 0, 255}, "nothing drawn is black, not transparent");
}

TEST(UiRender, ImageViewsDrawArtOrThePlaceholderAndRecordMissingNames) {
    Toolkit kit;
    ASSERT_TRUE(kit.fonts);
    writeArt(kit.folder.path() / "GXFUNSDK.bundle/mall/bg_top.png");
    auto root = makeView<View>({0, 0, 40, 20});
    auto art = makeView<ImageView>({0, 0, 20, 20});
    art->setImage(kit.images, "GXFUNSDK.bundle/mall/bg_top");
    auto missing = makeView<ImageView>({20, 0, 20, 20});
    missing->setImage(kit.images, "GXFUNSDK.bundle/mall/no_such_art");
    // Not added to the root, as its lookup is all that matters: a name that leads out of the
    // library's folder must count as missing.
    auto escaping = makeView<ImageView>({});
    escaping->setImage(kit.images, "../outside.png");
    root->addSubview(art);
    root->addSubview(missing);
    EXPECT_FALSE(art->imageMissing());
    EXPECT_TRUE(missing->imageMissing());
    EXPECT_TRUE(escaping->imageMissing());
    EXPECT_EQ(kit.images.missing(), (std::vector<std::string>{"GXFUNSDK.bundle/mall/no_such_art", "../outside.png"}));

    const RgbaPixels image = kit.renderer.render(*root, 1);
    // Each of the two art rows fills 10 of the 20 pixels of height. Rows 2 and 17 keep clear of
    // the seam at 10, where scaling may blend the colours.
    expectPixel(image, 10, 2, {255, 0, 0, 255}, "top half of the art");
    expectPixel(image, 10, 17, {0, 0, 255, 255}, "bottom half of the art");
    expectPixel(image, 30, 5, {153, 153, 153, 255}, "placeholder box");
    expectPixel(image, 30, 10, {89, 89, 89, 255}, "placeholder cross (darker than the box)", 10);

    // The record of missing names keeps the newest up to its cap.
    for (size_t i = 0; i < kMaxRememberedImages + 10; i++) kit.images.image("gone/" + std::to_string(i));
    EXPECT_EQ(kit.images.missing().size(), kMaxRememberedImages);
    EXPECT_EQ(kit.images.missing().back(), "gone/" + std::to_string(kMaxRememberedImages + 9));
    EXPECT_TRUE(kit.images.image("GXFUNSDK.bundle/mall/bg_top.png"));

    // Aspect fit puts the 2:1 art in the middle of a square.
    EXPECT_EQ(fittedRect({0, 0, 20, 20}, {4, 2}, ContentMode::AspectFit), Rect(0, 5, 20, 10));
    // Fill takes the larger scale, 20 / 2 = 10, giving 40 x 20 that sticks out by 10 on the left
    // and right, where fit takes the smaller, 20 / 4 = 5.
    EXPECT_EQ(fittedRect({0, 0, 20, 20}, {4, 2}, ContentMode::AspectFill), Rect(-10, 0, 40, 20));
}

TEST(UiRender, ScreenOfWindowsWritesAPng) {
    Toolkit kit;
    ASSERT_TRUE(kit.fonts);
    WindowStack stack(Screen{{0, 0, 100, 50}, 1, Orientation::LandscapeRight, {}});
    auto game = makeView<Window>({0, 0, 100, 50});
    game->setBackgroundColor(Color::black());
    auto popup = makeView<Window>({50, 0, 50, 50});
    popup->setBackgroundColor(Color::hex(0x00FF00));
    popup->setLevel(kWindowLevelAlert);
    // The pop-up is added first, so the order of adding would put the game over it; its higher
    // level alone brings it to the front.
    stack.add(popup);
    stack.add(game);
    const RgbaPixels screen = kit.renderer.renderScreen(stack);
    expectPixel(screen, 10, 10, {0, 0, 0, 255}, "game window");
    expectPixel(screen, 90, 10, {0, 255, 0, 255}, "pop-up in front at its higher level");
    const auto file = kit.folder.path() / "screen.png";
    ASSERT_TRUE(Renderer::writePng(screen, file));
    RgbaImage read;
    std::string error;
    ASSERT_TRUE(larch::testing::readPngFile(file, read, &error)) << error;
    EXPECT_EQ(read.width, 100u);
    EXPECT_EQ(read.at(90, 10)[1], 255);
    EXPECT_FALSE(Renderer::writePng(screen, kit.folder.path() / "no/such/folder/x.png"));
}

TEST(UiRender, LabelTextIsDrawnInsideItsBox) {
    Toolkit kit;
    ASSERT_TRUE(kit.fonts);
    auto label = makeView<Label>({0, 0, 120, 30});
    label->setFont("FZZhengHeiS-B-GB", 20);
    label->setText("领取");
    label->setTextColor(Color::black());
    label->setAlignment(TextAlignment::Center);
    const RgbaPixels image = kit.renderer.render(*label, 1);
    // Start values that the first inked pixel replaces. With no text drawn inkRight stays -1,
    // which the check below catches before the middle and the width are worked out.
    int inkLeft = image.width, inkRight = -1;
    for (int y = 0; y < image.height; y++)
        for (int x = 0; x < image.width; x++)
            if (pixel(image, x, y).a > 128) inkLeft = std::min(inkLeft, x), inkRight = std::max(inkRight, x);
    ASSERT_GE(inkRight, 0) << "no text drawn";
    // Two glyphs of about 20 pt, centred.
    EXPECT_NEAR((inkLeft + inkRight) / 2.0, 60, 3);
    EXPECT_NEAR(inkRight - inkLeft, 38, 4);
}

TEST(UiRender, AFieldTooNarrowForItsTextKeepsItOnOneLineInsideIt) {
    Toolkit kit;
    ASSERT_TRUE(kit.fonts);
    auto page = makeView<View>({0, 0, 300, 160});
    page->setBackgroundColor(Color::white());
    auto field = makeView<TextField>({40, 60, 200, 36});
    field->setFont("DejaVu Sans", 17);
    field->setTextColor(Color::black());
    field->setText("一个非常非常长的用户名字一个非常非常长的用户名字abcdefghijklmnopqrstuvwxyz0123456789");
    page->addSubview(field);
    const RgbaPixels image = kit.renderer.render(*page, 1);
    int inside = 0, outside = 0;
    for (int y = 0; y < image.height; y++)
        for (int x = 0; x < image.width; x++) {
            if (pixel(image, x, y).r > 128) continue;
            const bool in = x >= 40 && x < 240 && y >= 60 && y < 96;
            (in ? inside : outside)++;
        }
    EXPECT_GT(inside, 100) << "the text's start is drawn in the field";
    EXPECT_EQ(outside, 0) << "no line of it runs over the field's edges";
}

TEST(UiRender, EmojiInTextAreDrawnInTheirOwnColours) {
    Toolkit kit;
    ASSERT_TRUE(kit.fonts);
    auto label = makeView<Label>({0, 0, 80, 40});
    label->setFont("DejaVu Sans", 28);
    label->setText("A😀");
    label->setTextColor(Color::black());
    const RgbaPixels image = kit.renderer.render(*label, 2);
    // The letter is black; the face comes from the colour emoji font, yellow whatever the text colour.
    int yellow = 0;
    for (int y = 0; y < image.height; y++)
        for (int x = 0; x < image.width; x++) {
            const Rgba p = pixel(image, x, y);
            // The comparison adds 1 for a pixel that is nearly opaque, strong in red and green and
            // weak in blue. The black letter has no red, so it adds nothing.
            yellow += p.a > 200 && p.r > 200 && p.g > 150 && p.b < 100;
        }
    EXPECT_GT(yellow, 100);
}

namespace {

// The reference scene: a button turned -15° about its centre, its top-left and bottom-right
// corners masked round, a bordered white card behind, a stroked Chinese title.
std::shared_ptr<View> referenceScene(ImageLibrary& images) {
    // The dump test reaches into this tree by position: the card is the root's first subview and
    // the button the card's, so their order must stay.
    auto root = makeView<View>({0, 0, 200, 120});
    root->setBackgroundColor(Color::hex(0xFCE86D));
    auto card = makeView<View>({10, 10, 180, 100});
    card->setBackgroundColor(Color::white());
    card->setCornerRadius(12);
    card->setBorderWidth(2);
    card->setBorderColor(Color::hex(0x7A5B40));
    root->addSubview(card);
    // Its centre is (90, 50) in the card and so (100, 60) in the root, the middle of the scene,
    // which the masked-corner check counts from.
    auto button = makeView<Button>({10, 28, 160, 44});
    button->setBackgroundColor(Color::hex(0xF24242));
    button->setTransform(AffineTransform::rotation(-15 * std::numbers::pi / 180));
    button->setCornerMask(kCornerTopLeft | kCornerBottomRight, 16);
    button->setTitle("领取奖励");
    button->setTitleColor(Color::white());
    button->setTitleStyle({.fontName = "FZLanTingHeiS-H-GB", .fontSize = 22, .strokeWidth = -4,
                           .strokeColor = Color::hex(0x795E18)});
    // The tests that use the scene write no such icon, so the placeholder is drawn and the
    // reference picture depends on no art file.
    button->setImage(images, "GXFUNSDK.bundle/mall/missing_icon");
    button->setTag(7);
    card->addSubview(button);
    return root;
}

}  // namespace

TEST(UiRender, TreeDumpListsKindsFramesLooksAndTexts) {
    Toolkit kit;
    ASSERT_TRUE(kit.fonts);
    auto scene = referenceScene(kit.images);
    auto label = makeView<Label>({5, 80, 100, 16});
    label->setText("规则");
    label->setFont("FZCuYuan-M03S", 12);
    label->setHidden(true);
    label->setAccessibilityId("rules");
    scene->subviews()[0]->addSubview(label);
    const nlohmann::json dump = dumpTree(*scene);
    EXPECT_EQ(dump["kind"], "View");
    EXPECT_EQ(dump["background"], "#FCE86DFF");
    const auto& card = dump["subviews"][0];
    EXPECT_EQ(card["frame"], nlohmann::json::array({10, 10, 180, 100}));
    EXPECT_EQ(card["borderColor"], "#7A5B40FF");
    const auto& button = card["subviews"][0];
    EXPECT_EQ(button["kind"], "Button");
    EXPECT_EQ(button["tag"], 7);
    EXPECT_EQ(button["title"], "领取奖励");
    EXPECT_EQ(button["font"], "FZLanTingHeiS-H-GB");
    EXPECT_EQ(button["textColor"], "#FFFFFFFF");
    EXPECT_EQ(button["strokeWidth"], -4);
    EXPECT_EQ(button["image"], "GXFUNSDK.bundle/mall/missing_icon");
    EXPECT_EQ(button["cornerMask"]["corners"], kCornerTopLeft | kCornerBottomRight);
    // The frame of the turned button is the box around it: wider and taller than 160 × 44.
    const double w = 160 * std::cos(std::numbers::pi / 12) + 44 * std::sin(std::numbers::pi / 12);
    EXPECT_NEAR(button["frame"][2].get<double>(), w, 0.001);
    EXPECT_NEAR(button["frame"][0].get<double>(), 90 - w / 2, 0.001);
    const auto& rules = card["subviews"][1];
    EXPECT_EQ(rules["kind"], "Label");
    EXPECT_EQ(rules["hidden"], true);
    EXPECT_EQ(rules["id"], "rules");
    EXPECT_EQ(rules["text"], "规则");
    EXPECT_EQ(rules["fontSize"], 12);
    EXPECT_EQ(rules["alpha"], 1);

    WindowStack stack;
    auto window = makeView<Window>({0, 0, 667, 375});
    stack.add(window);
    const nlohmann::json screen = dumpScreen(stack);
    EXPECT_EQ(screen["screen"]["orientation"], 3);
    EXPECT_EQ(screen["windows"][0]["kind"], "Window");
    EXPECT_EQ(screen["windows"][0]["frame"], nlohmann::json::array({0, 0, 667, 375}));
}

TEST(UiRender, RotatedMaskedButtonMatchesTheReferencePicture) {
    Toolkit kit;
    ASSERT_TRUE(kit.fonts);
    const RgbaPixels image = kit.renderer.render(*referenceScene(kit.images), 2);
    const auto reference = larch::testing::sourceRoot() / "tests/platform/ui/reference/rotated_button.png";
    // With the variable set, the picture just drawn becomes the reference and is then compared
    // with itself. Such a run serves to renew the file, and the new picture has to be judged by
    // eye.
    if (std::getenv("LARCH_WRITE_UI_REFERENCE")) {
        ASSERT_TRUE(Renderer::writePng(image, reference));
    }
    RgbaImage expected;
    std::string error;
    ASSERT_TRUE(larch::testing::readPngFile(reference, expected, &error)) << error;
    ASSERT_EQ(expected.width, static_cast<uint32_t>(image.width));
    ASSERT_EQ(expected.height, static_cast<uint32_t>(image.height));
    // Antialiased edges may differ a little between font and rasteriser versions.
    size_t off = 0;
    for (uint32_t y = 0; y < expected.height; y++)
        for (uint32_t x = 0; x < expected.width; x++) {
            const Rgba p = pixel(image, static_cast<int>(x), static_cast<int>(y));
            const uint8_t* e = expected.at(x, y);
            const int diff = std::max({std::abs(p.r - e[0]), std::abs(p.g - e[1]), std::abs(p.b - e[2]), std::abs(p.a - e[3])});
            if (diff > 40) off++;
        }
    // At four bytes a pixel 400 x 240 is 96,000 pixels, and a 200th of them is 480, so fewer than
    // 480 may be off.
    EXPECT_LT(off, expected.pixels.size() / 4 / 200) << "pixels off: " << off;
    // Spot checks that do not depend on the reference: the right end of the turned button (75 pt
    // right of its centre along its turned axis) is red, its masked top-left corner the card's white.
    expectPixel(image, 325, 81, {0xF2, 0x42, 0x42, 255}, "right end of the turned button", 3);
    const AffineTransform turn = AffineTransform::rotation(-15 * std::numbers::pi / 180);
    // Measured from the button's centre, with the button's own corner at (-80, -22). The mask's
    // circle there has its centre at (-64, -6), about 19.8 from this point and so beyond the
    // radius of 16. After the turn the point lies at about (-80.5, 0.9), which is pixel (38, 121).
    const Point corner = turn.apply({-78, -20});
    expectPixel(image, static_cast<int>(2 * (100 + corner.x)), static_cast<int>(2 * (60 + corner.y)), {255, 255, 255, 255},
                "masked top-left corner", 3);
}

TEST(UiRender, StraightColoursAreTheRoundedQuotientForEveryAlphaAndChannel) {
    // Undoes premultiplication, rounding to the nearest: channel 64 at alpha 128 gives (64 * 255 +
    // 64) / 128 = 128. Alpha 0 gives 0 instead of a division by zero, and a channel above its
    // alpha is capped: 200 at alpha 100 would be 510 and gives 255.
    const auto want = [](uint32_t c, uint32_t a) { return a == 0 ? 0u : std::min(255u, (c * 255 + a / 2) / a); };
    for (uint32_t a = 0; a < 256; a++)
        for (uint32_t c = 0; c < 256; c++) {
            // Channels above the alpha (not premultiplied) come out capped.
            const uint32_t r = c, g = c / 2, b = 255 - c;
            uint8_t out[4];
            // The word holds alpha in its top byte, then red, green and blue; the output is the
            // bytes red, green, blue, alpha. The channels are set apart so that a swap shows up.
            straightRgba(a << 24 | r << 16 | g << 8 | b, out);
            ASSERT_EQ(out[0], want(r, a)) << "alpha " << a << " red " << r;
            ASSERT_EQ(out[1], want(g, a)) << "alpha " << a << " green " << g;
            ASSERT_EQ(out[2], want(b, a)) << "alpha " << a << " blue " << b;
            ASSERT_EQ(out[3], a);
        }
}

TEST(UiRender, StraightRowsAreTheirPixelsOneByOneAtEveryLengthAndPlaceOfATranslucentPixel) {
    // The lengths cover the empty row and rows shorter than, equal to and longer than 4 and 8, in
    // case pixels are worked through in such blocks.
    for (size_t count = 0; count <= 9; count++)
        for (size_t translucent = 0; translucent <= count; translucent++) {  // == count: none
            std::vector<uint32_t> row(count);
            // Each pixel gets a colour of its own, so one that lands in the wrong place is
            // noticed. The largest sum, at i = 8, is 0x284868, so the steps do not spill into the
            // alpha byte.
            for (size_t i = 0; i < count; i++) row[i] = 0xFF000000u | static_cast<uint32_t>(0x102030 + i * 0x030507);
            if (translucent < count) row[translucent] = 0x80402010u;
            // One byte past the row shows a write beyond it.
            std::vector<uint8_t> out(count * 4 + 1, 0xEE), want(count * 4 + 1, 0xEE);
            straightRgbaRow(row.data(), count, out.data());
            for (size_t i = 0; i < count; i++) straightRgba(row[i], &want[i * 4]);
            ASSERT_EQ(out, want) << count << " pixels, translucent at " << translucent;
            ASSERT_EQ(allOpaque(row.data(), count), translucent == count) << count << " words, translucent at " << translucent;
            // The same question for the finished bytes, where alpha is the fourth byte of a pixel
            // rather than the top of a word. An empty row counts as opaque in both forms.
            ASSERT_EQ(allOpaque(want.data(), count), translucent == count) << count << " RGBA, translucent at " << translucent;
        }
}

TEST(UiRender, TurnedArtLandsWhereItsTurnPutsItAndTheSameOnEveryDraw) {
    Toolkit kit;
    ASSERT_TRUE(kit.fonts);
    writeArt(kit.folder.path() / "GXFUNSDK.bundle/mall/bg_top.png");
    struct Case {
        const char* what;
        Point origin;   // the holder's place: whole or part points
        double alpha;   // below 1 the holder draws its subviews in a group
        Rgba red, blue;
    };
    // Half red over white is 127.5 in green and blue, so the translucent group gives 255, 128,
    // 128. At (10.3, 7.6) and scale 2 the holder starts at 20.6 and 15.2, between pixels.
    const Case cases[] = {
        {"in a plain holder", {0, 0}, 1, {255, 0, 0, 255}, {0, 0, 255, 255}},
        {"in a holder between pixels", {10.3, 7.6}, 1, {255, 0, 0, 255}, {0, 0, 255, 255}},
        {"in a translucent holder", {10.3, 7.6}, 0.5, {255, 128, 128, 255}, {128, 128, 255, 255}},
    };
    for (const Case& c : cases) {
        auto root = makeView<View>({0, 0, 120, 120});
        root->setBackgroundColor(Color::white());
        auto holder = makeView<View>({c.origin.x, c.origin.y, 100, 100});
        holder->setAlpha(c.alpha);
        root->addSubview(holder);
        auto art = makeView<ImageView>({30, 30, 40, 40});
        art->setImage(kit.images, "GXFUNSDK.bundle/mall/bg_top");
        const double angle = 50 * std::numbers::pi / 180;
        art->setTransform(AffineTransform::rotation(angle));
        holder->addSubview(art);
        const RgbaPixels first = kit.renderer.render(*root, 2);
        // Points along the art's own up and down, turned with it; and a corner it no longer covers.
        const Point centre{c.origin.x + 50, c.origin.y + 50};
        // Takes a point measured from the art's centre, turns it with the art and gives its pixel.
        // In the plain holder (0, -12) turns to about (9.2, -7.7), which is point (59.2, 42.3) of
        // the root and pixel (118, 84).
        const auto at = [&](Point inArt) {
            const Point p = AffineTransform::rotation(angle).apply(inArt);
            return Point{2 * (centre.x + p.x), 2 * (centre.y + p.y)};
        };
        // The art's two rows are 20 points high each, with their middles at -10 and 10. Both
        // points lie beyond those, away from the seam where the colours may blend.
        for (const auto& [inArt, colour, what] : {std::tuple{Point{0, -12}, c.red, "the top half"}, std::tuple{Point{6, 14}, c.blue, "the bottom half"}}) {
            const Point p = at(inArt);
            expectPixel(first, static_cast<int>(p.x), static_cast<int>(p.y), colour, (std::string(c.what) + ": " + what).c_str(), 3);
        }
        // Point (31, 31) of the holder was inside the art before the turn. Along the turned art's
        // own axis it lies about 26.8 from the centre, past the half side of 20, so the white root
        // shows.
        expectPixel(first, static_cast<int>(2 * (c.origin.x + 31)), static_cast<int>(2 * (c.origin.y + 31)), {255, 255, 255, 255},
                    (std::string(c.what) + ": the corner the turn left").c_str(), 3);
        // The second draw must match byte for byte, with no tolerance, since the tree has not
        // changed in between.
        EXPECT_EQ(kit.renderer.render(*root, 2).pixels, first.pixels) << c.what << ": drawn again from the kept copy";
    }
}

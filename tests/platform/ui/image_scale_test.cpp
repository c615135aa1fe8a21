// Art in points: the "@3x", "@2x" or plain file picked by the screen's scale, drawn and sized in
// points, nine-slice caps in points, and the intrinsic sizes of image views and buttons.
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/renderer.h"

#include "tests/support/ui_test_kit.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <vector>

using namespace platform::ui;

// Named, as the test files are built together.
namespace image_scale_test {

using Rgba = std::array<uint8_t, 4>;

constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};
constexpr Rgba kGreen{0, 255, 0, 255};

// Rows are stored top to bottom without padding, four bytes to a pixel. The index is not checked,
// so callers must stay inside the image.
Rgba pixelAt(const RgbaPixels& image, int x, int y) {
    const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4;
    return {image.pixels[at], image.pixels[at + 1], image.pixels[at + 2], image.pixels[at + 3]};
}

// Calls `colour` row by row from the top left, the order in which pixelAt reads the pixels back.
RgbaPixels picture(int width, int height, const std::function<Rgba(int, int)>& colour) {
    RgbaPixels out{width, height, {}};
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            const Rgba c = colour(x, y);
            out.pixels.insert(out.pixels.end(), c.begin(), c.end());
        }
    return out;
}

// A failed ASSERT returns from this helper only. The calling test is marked as failed but goes on.
void writeArt(const std::filesystem::path& file, const RgbaPixels& art) {
    std::filesystem::create_directories(file.parent_path());
    ASSERT_TRUE(Renderer::writePng(art, file));
}

// One-pixel columns and rows that any resampling would blur.
Rgba fineGrid(int x, int y) { return (x + y) % 2 ? kRed : kBlue; }

TEST(UiImageScale, ArtIsSizedAndDrawnInPointsAtTheScreensScale) {
    // Only the file for the tested scale is written, so there is no other variant to fall back on.
    for (const int scale : {2, 3}) {
        SCOPED_TRACE(scale);
        platform::ui::testing::UiKit kit("image-scale");
        ASSERT_TRUE(kit.fonts);
        // A 20 x 10 point picture: 40 x 20 or 60 x 30 pixels.
        const RgbaPixels art = picture(20 * scale, 10 * scale, fineGrid);
        writeArt(kit.folder.path() / ("art/tile@" + std::to_string(scale) + "x.png"), art);
        kit.images.setScale(scale);
        const auto image = kit.images.image("art/tile");
        ASSERT_TRUE(image);
        EXPECT_EQ(image->scale(), scale);
        EXPECT_EQ(image->size(), (Size{20, 10}));
        EXPECT_EQ(image->pixelWidth(), 20 * scale);

        // The root is larger than the 20 x 10 point art on both sides, so its green shows where
        // the art stops.
        auto root = makeView<View>({0, 0, 30, 15});
        root->setBackgroundColor(Color::hex(0x00FF00));
        // The 1 x 1 size is a placeholder that sizeToFit replaces, keeping the origin.
        auto view = makeView<ImageView>({0, 0, 1, 1});
        view->setImage(kit.images, "art/tile");
        view->sizeToFit();
        EXPECT_EQ(view->frame(), Rect(0, 0, 20, 10));
        root->addSubview(view);

        // Every pixel of the art lands on one screen pixel, unscaled.
        const RgbaPixels shown = kit.renderer.render(*root, scale);
        ASSERT_EQ(shown.width, 30 * scale);
        // Mismatches are counted, so a wrong drawing gives one failure instead of one for each
        // pixel.
        int wrong = 0;
        for (int y = 0; y < art.height; y++)
            for (int x = 0; x < art.width; x++) wrong += pixelAt(shown, x, y) != fineGrid(x, y);
        EXPECT_EQ(wrong, 0);
        // Pixels count from zero, so at scale 2 column 40 is the first one past the art.
        EXPECT_EQ(pixelAt(shown, 20 * scale, 0), kGreen) << "the art ends at 20 points";
        EXPECT_EQ(pixelAt(shown, 0, 10 * scale), kGreen) << "the art ends at 10 points";
    }
}

// When the exact scale is absent, the nearest smaller file wins over a larger one, and among
// larger files the nearest is taken: scale 2 with files 1 and 3 picks 1, and scale 1 with files 2
// and 3 picks 2. A fractional scale of 2.6 picks like 3, and a scale of -1 picks like 1.
TEST(UiImageScale, TheScreensScaleComesFirstThenSmallerThenLarger) {
    struct Case {
        double screenScale;
        std::vector<int> files;  // the scales present under "art/icon"
        std::string_view name;
        std::optional<int> picked;
    };
    const Case cases[] = {
        {3, {1, 2, 3}, "art/icon", 3},
        {3, {1, 2}, "art/icon", 2},
        {3, {1}, "art/icon.png", 1},
        {2, {1, 2, 3}, "art/icon", 2},
        {2, {1, 3}, "art/icon", 1},
        {2, {3}, "art/icon", 3},
        {1, {1, 2, 3}, "art/icon", 1},
        {1, {2, 3}, "art/icon", 2},
        {2.6, {1, 2, 3}, "art/icon", 3},
        {-1, {1, 2}, "art/icon", 1},
        // A name that asks for a variant gets that file alone.
        {3, {1, 2, 3}, "art/icon@2x", 2},
        {1, {1, 2, 3}, "art/icon@3x.png", 3},
        {3, {1, 3}, "art/icon@2x", std::nullopt},
        {2, {}, "art/icon", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "scale " << c.screenScale << ", " << c.name << ", files " << c.files.size());
        platform::ui::testing::UiKit kit("image-scale-order");
        // Each variant is 8 x 4 points of its own grey, so the pick shows in size and colour.
        for (int s : c.files) {
            // The greys are 60, 120 and 180, all within a byte and far enough apart to tell the
            // files from each other.
            const auto grey = static_cast<uint8_t>(60 * s);
            writeArt(kit.folder.path() / ("art/icon" + (s == 1 ? std::string() : "@" + std::to_string(s) + "x") + ".png"),
                     picture(8 * s, 4 * s, [grey](int, int) { return Rgba{grey, grey, grey, 255}; }));
        }
        // A library of its own on the kit's folder takes the scale through the constructor, so
        // fractional and negative values are tried there too.
        ImageLibrary images(kit.folder.path(), c.screenScale);
        const auto image = images.image(c.name);
        ASSERT_EQ(bool(image), c.picked.has_value());
        // A name that is not found is noted in `missing()`, and one served by another scale's file
        // is not.
        EXPECT_EQ(images.missing().empty(), c.picked.has_value());
        if (!image) continue;
        EXPECT_EQ(image->scale(), *c.picked);
        EXPECT_EQ(image->size(), (Size{8, 4}));
        auto view = makeView<ImageView>({0, 0, 8, 4});
        view->setImage(image, "picked");
        // Rendered at scale 1, the art is shrunk to 8 x 4 pixels. Its flat colour survives that,
        // so the middle pixel names the file: 180 means the 3x one.
        EXPECT_EQ(pixelAt(kit.renderer.render(*view, 1), 4, 2)[0], 60 * *c.picked);
    }
}

// The library keeps a picture once it is found, so setScale has to drop what it holds, or the
// second lookup would still return the 2x file. Pictures already handed out stay valid because
// their holders share ownership.
TEST(UiImageScale, ANewScaleForgetsThePicturesPickedForTheOld) {
    platform::ui::testing::UiKit kit("image-scale-change");
    for (int s : {1, 2, 3})
        writeArt(kit.folder.path() / ("b" + (s == 1 ? std::string() : "@" + std::to_string(s) + "x") + ".png"),
                 picture(5 * s, 5 * s, fineGrid));
    kit.images.setScale(2);
    const auto atTwo = kit.images.image("b");
    ASSERT_TRUE(atTwo);
    // Compares the pointers, so a second load of the same file would fail here.
    EXPECT_EQ(kit.images.image("b"), atTwo) << "found once, kept";
    kit.images.setScale(3);
    const auto atThree = kit.images.image("b");
    ASSERT_TRUE(atThree);
    EXPECT_EQ(atThree->scale(), 3);
    EXPECT_EQ(atTwo->scale(), 2) << "a view's picture stays as it was";
}

// The art is stretched from 20 x 20 to 80 x 40 points. Without caps, the red frame would grow with
// it to 20 points at the left. With caps it stays at 5, which is 10 pixels at scale 2 and 15 at
// scale 3.
TEST(UiImageScale, NineSliceCapsAreInPoints) {
    for (const int scale : {2, 3}) {
        SCOPED_TRACE(scale);
        platform::ui::testing::UiKit kit("image-scale-slices");
        ASSERT_TRUE(kit.fonts);
        // 20 x 20 points: a 5-point red frame around blue.
        const int side = 20 * scale, frame = 5 * scale;
        writeArt(kit.folder.path() / ("frame@" + std::to_string(scale) + "x.png"), picture(side, side, [&](int x, int y) {
                     const bool edge = x < frame || y < frame || x >= side - frame || y >= side - frame;
                     return edge ? kRed : kBlue;
                 }));
        kit.images.setScale(scale);
        auto root = makeView<View>({0, 0, 80, 40});
        auto view = makeView<ImageView>({0, 0, 80, 40});
        view->setImage(kit.images, "frame", Insets{5, 5, 5, 5});
        root->addSubview(view);
        auto button = makeView<Button>({0, 0, 80, 40});
        button->setBackgroundImage(kit.images, "frame", kControlNormal, Insets{5, 5, 5, 5});

        // An image view and a button background are held to the same expectations. The casts give
        // both pointers one type, which the braced list needs.
        for (const View* drawn : {static_cast<const View*>(root.get()), static_cast<const View*>(button.get())}) {
            SCOPED_TRACE(drawn->kind());
            const RgbaPixels shown = kit.renderer.render(*drawn, scale);
            // The corners keep 5 points, whatever the picture's pixels per point.
            const int inside = 5 * scale;
            // At scale 2, column 9 is the last of the left cap and column 11 is in the middle
            // part. The column on the boundary between them is not checked.
            EXPECT_EQ(pixelAt(shown, inside - 1, 20 * scale), kRed) << "left cap";
            EXPECT_EQ(pixelAt(shown, inside + 1, 20 * scale), kBlue) << "middle just past the left cap";
            // The view is 40 points high, so at scale 2 row 80 - 10 = 70 is the first of the
            // bottom cap and row 68 is still in the middle part.
            EXPECT_EQ(pixelAt(shown, 40 * scale, 40 * scale - inside), kRed) << "bottom cap";
            EXPECT_EQ(pixelAt(shown, 40 * scale, 40 * scale - inside - 2), kBlue) << "middle just above the bottom cap";
            EXPECT_EQ(pixelAt(shown, 80 * scale - inside - 2, 10 * scale), kBlue) << "middle stretched to the right cap";
        }
    }
}

// When slices are drawn one by one with soft edges, a pixel shared by two of them can end up
// partly covered, and the join shows as a faint line. One solid colour makes any such line
// visible, and the root gets no background colour that could hide it.
TEST(UiImageScale, NineSlicesMeetWithoutSeamsOffThePixelGrid) {
    platform::ui::testing::UiKit kit("image-scale-seams");
    writeArt(kit.folder.path() / "solid@2x.png", picture(40, 40, [](int, int) { return kRed; }));
    kit.images.setScale(2);
    auto root = makeView<View>({0, 0, 40, 30});
    // Slice edges at 0.3 + 5 points: 10.6 pixels, through the middle of a pixel.
    auto view = makeView<ImageView>({0.3, 0.3, 31.1, 21.7});
    view->setImage(kit.images, "solid", Insets{5, 5, 5, 5});
    root->addSubview(view);
    const RgbaPixels shown = kit.renderer.render(*root, 2);
    // Four slices meeting in one pixel may round one step short.
    int seams = 0;
    // At scale 2 the view reaches from 0.6 to 62.8 pixels across and from 0.6 to 44 down. The
    // loops stay inside that, so the view's own soft outer edges are not counted as seams.
    for (int y = 2; y < 43; y++)
        for (int x = 2; x < 62; x++) {
            const Rgba p = pixelAt(shown, x, y);
            seams += p[0] != 255 || p[1] != 0 || p[2] != 0 || p[3] < 254;
        }
    EXPECT_EQ(seams, 0);
}

// At three pixels to the point the icon is 20 x 10 points and the plate 100 x 50, and the sizes
// below follow from these.
TEST(UiImageScale, ImageViewsAndButtonsFitTheirArtInPoints) {
    platform::ui::testing::UiKit kit("image-scale-sizes");
    ASSERT_TRUE(kit.fonts);
    writeArt(kit.folder.path() / "icon@3x.png", picture(60, 30, fineGrid));
    writeArt(kit.folder.path() / "plate@3x.png", picture(300, 150, fineGrid));
    kit.images.setScale(3);

    auto view = makeView<ImageView>({4, 6, 1, 1});
    EXPECT_EQ(view->sizeThatFits(), (Size{0, 0})) << "no picture";
    view->setImage(kit.images, "icon");
    view->sizeToFit();
    EXPECT_EQ(view->frame(), Rect(4, 6, 20, 10));
    // A failed lookup also clears the picture set before, or the size would still be the icon's.
    view->setImage(kit.images, "no_such_icon");
    EXPECT_EQ(view->sizeThatFits(), (Size{0, 0})) << "missing art";

    TextStyle style{.fontName = "DejaVu Sans", .fontSize = 15};
    const Size title = measureText(*kit.fonts, "Buy", style, {});
    ASSERT_GT(title.width, 0);
    // The sums below take the title's height as the content height, which holds only if the title
    // is taller than the 10-point icon.
    ASSERT_GT(title.height, 10);

    auto button = makeView<Button>({2, 3, 1, 1});
    button->setFont("DejaVu Sans", 15);
    button->setTitle("Buy");
    button->setImage(kit.images, "icon");
    button->setContentEdgeInsets({1, 2, 3, 4});
    button->sizeToFit(*kit.fonts);
    // The width is icon, title and the second and fourth insets (2 + 4), with no gap between icon
    // and title. The height is the title and the first and third insets (1 + 3). The origin stays
    // at (2, 3).
    EXPECT_EQ(button->frame(), Rect(2, 3, 20 + title.width + 6, title.height + 4));

    // The image is drawn at its size in points beside the title.
    EXPECT_EQ(button->contentRects(title).image.size, (Size{20, 10}));

    // A background picture larger than the content sets the size; a smaller one does not.
    button->setBackgroundImage(kit.images, "plate");
    // Each side takes the larger of background and padded content. The insets are not added to the
    // background, so the plate counts as 100 x 50.
    EXPECT_EQ(button->sizeThatFits(*kit.fonts), (Size{std::max(100.0, 26 + title.width), 50}));
    button->setBackgroundImage(kit.images, "icon");
    EXPECT_EQ(button->sizeThatFits(*kit.fonts), (Size{20 + title.width + 6, title.height + 4}));
}

}  // namespace image_scale_test

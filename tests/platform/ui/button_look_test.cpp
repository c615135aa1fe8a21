// Buttons' content placement (insets and alignments) and backgrounds made in memory per state,
// template tints of image views and the opaque flag of windows.
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/pixel_image.h"
#include "platform/ui/renderer.h"
#include "platform/ui/tree_dump.h"

#include "tests/support/ui_test_kit.h"

#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

// Checks how a button lays out its picture and title, what it paints for its normal, highlighted
// and selected states, how an image view tints a template, and how a window reports its opaque
// flag. The tests build small solid pictures in memory or as files in the kit's folder, set up one
// view, and compare exact rectangles, pixels rendered at scale 1 and fields of the tree dump.
// Rendering at scale 1 makes a point in the view the same as a pixel in the result, so sample
// positions can be read straight off the layout.
RgbaPixels solidPixels(int width, int height, std::array<uint8_t, 4> rgba) {
    RgbaPixels out{width, height, {}};
    for (int i = 0; i < width * height; i++) out.pixels.insert(out.pixels.end(), rgba.begin(), rgba.end());
    return out;
}

// Four bytes per pixel, rows from the top: (15, 20) in a picture 100 wide starts at byte (20 × 100
// + 15) × 4 = 8060. There is no bounds check, so x and y must lie inside the rendered view.
std::array<int, 4> buttonPixel(const RgbaPixels& image, int x, int y) {
    const uint8_t* p = &image.pixels[(static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// The base kit is built first, so its folder exists when the constructor writes the file, and the
// file is there before a test asks for "dot".
struct ButtonKit : platform::ui::testing::UiKit {
    ButtonKit() : UiKit("ui-button-look") {
        // A 10×10 green square where the library looks.
        Renderer::writePng(solidPixels(10, 10, {0, 255, 0, 255}), folder.path() / "dot.png");
    }
};

}  // namespace

TEST(ButtonLook, InsetsAndAlignmentsPlaceTheImageAndTitle) {
    ButtonKit kit;
    // The title's size is passed in rather than measured, so the expected rectangles don't depend
    // on a font.
    const Size title{30, 20};
    struct Case {
        const char* what;
        Insets content, titleInsets, imageInsets;
        ContentHorizontalAlignment horizontal = ContentHorizontalAlignment::Center;
        ContentVerticalAlignment vertical = ContentVerticalAlignment::Center;
        Rect image, titleRect;
    };
    using H = ContentHorizontalAlignment;
    using V = ContentVerticalAlignment;
    // Insets run top, left, bottom, right. Centred, the 10-wide image and 30-wide title share 100
    // points, leaving 60, so the image starts at 30 and the title at 40. When centred, an inset on
    // one side moves its part by half: a left inset of 20 takes the title from 40 to 50. In the
    // last case the title moves by (-5, +5) to (35, 15) and the image by (+15, -10) to (45, 5), so
    // both are centred on x = 50.
    const Case cases[] = {
        {"centred", {}, {}, {}, H::Center, V::Center, {30, 15, 10, 10}, {40, 10, 30, 20}},
        {"left in the content insets", {5, 10, 5, 10}, {}, {}, H::Left, V::Center, {10, 15, 10, 10}, {20, 10, 30, 20}},
        {"right", {}, {}, {}, H::Right, V::Center, {60, 15, 10, 10}, {70, 10, 30, 20}},
        {"top", {}, {}, {}, H::Center, V::Top, {30, 0, 10, 10}, {40, 0, 30, 20}},
        {"bottom", {}, {}, {}, H::Center, V::Bottom, {30, 30, 10, 10}, {40, 20, 30, 20}},
        {"fill", {}, {}, {}, H::Fill, V::Fill, {0, 0, 10, 40}, {10, 0, 90, 40}},
        {"title moved right", {}, {0, 20, 0, 0}, {}, H::Center, V::Center, {30, 15, 10, 10}, {50, 10, 30, 20}},
        // Title insets (image height, -image width) and image insets (-title height, -title width)
        // put the image centred above the title.
        {"image above the title", {}, {10, -10, 0, 0}, {-20, 0, 0, -30}, H::Center, V::Center, {45, 5, 10, 10}, {35, 15, 30, 20}},
    };
    // A new button for each case keeps insets and alignments from carrying over.
    for (const Case& c : cases) {
        auto button = makeView<Button>({0, 0, 100, 40});
        button->setImage(kit.images, "dot");
        button->setContentEdgeInsets(c.content);
        button->setTitleEdgeInsets(c.titleInsets);
        button->setImageEdgeInsets(c.imageInsets);
        button->setContentHorizontalAlignment(c.horizontal);
        button->setContentVerticalAlignment(c.vertical);
        const Button::ContentRects rects = button->contentRects(title);
        EXPECT_EQ(rects.image, c.image) << c.what;
        EXPECT_EQ(rects.title, c.titleRect) << c.what;
    }

    // The drawing follows: the square sits at the left edge of the content box.
    auto button = makeView<Button>({0, 0, 100, 40});
    button->setImage(kit.images, "dot");
    button->setContentEdgeInsets({0, 10, 0, 0});
    button->setContentHorizontalAlignment(H::Left);
    const RgbaPixels drawn = kit.renderer.render(*button, 1);
    // The left inset of 10 puts the square at x 10 to 20 and y 15 to 25, so the samples fall
    // inside it, in the inset before it and in the empty space after it.
    EXPECT_EQ(buttonPixel(drawn, 15, 20), (std::array<int, 4>{0, 255, 0, 255}));
    EXPECT_EQ(buttonPixel(drawn, 5, 20)[3], 0);
    EXPECT_EQ(buttonPixel(drawn, 50, 20)[3], 0);
    const auto dump = dumpTree(*button);
    EXPECT_EQ(dump["contentEdgeInsets"], nlohmann::json::parse("[0, 10, 0, 0]"));
    EXPECT_EQ(dump["contentHorizontalAlignment"], "left");
    // The vertical alignment and title insets were left at their defaults, and the dump leaves
    // such fields out.
    EXPECT_FALSE(dump.contains("contentVerticalAlignment"));
    EXPECT_FALSE(dump.contains("titleEdgeInsets"));
}

TEST(ButtonLook, ColourAndInMemoryBackgroundsPerState) {
    ButtonKit kit;
    WindowStack windows{Screen{{0, 0, 100, 100}, 1, Orientation::Portrait, {}}};
    auto window = makeView<Window>({0, 0, 100, 100});
    auto button = makeView<Button>({0, 0, 40, 20});
    // Colour components here run from 0 to 1, while the sampled pixels run from 0 to 255.
    button->setBackgroundColor({1, 0, 0, 1}, kControlNormal);
    button->setBackgroundColor({0, 0, 1, 1}, kControlHighlighted);
    button->setBackgroundImage(imageFromPixels(solidPixels(2, 2, {255, 255, 0, 255})), kControlSelected);
    window->addSubview(button);
    windows.add(window);

    struct Step {
        const char* what;
        std::function<void()> act;
        std::array<int, 4> colour;
        nlohmann::json fill;
        nlohmann::json image;
    };
    // The order matters: each step acts on the state the one before left behind. The touch must
    // end before the selected step is checked, or the button would still be held down.
    const Step steps[] = {
        {"normal", [] {}, {255, 0, 0, 255}, "#FF0000FF", nullptr},
        {"held down", [&] { windows.touchBegan({10, 10}); }, {0, 0, 255, 255}, "#0000FFFF", nullptr},
        // Selected has a picture and no colour of its own: the normal colour lies beneath it.
        {"selected", [&] { windows.touchEnded({10, 10}), button->setSelected(true); }, {255, 255, 0, 255}, "#FF0000FF",
         "(2x2 in memory)"},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(buttonPixel(kit.renderer.render(*button, 1), 20, 10), s.colour) << s.what;
        const auto dump = dumpTree(*button);
        EXPECT_EQ(dump["backgroundFill"], s.fill) << s.what;
        // A missing key is read as a null value, which equals the nullptr in the steps that expect
        // no picture.
        EXPECT_EQ(dump.contains("backgroundImage") ? dump["backgroundImage"] : nlohmann::json(), s.image) << s.what;
    }
    // The view's own background stays the view's.
    EXPECT_TRUE(button->backgroundColor().isClear());
}

TEST(ImageLook, ATemplateDrawsThePicturesAlphaInTheTint) {
    ButtonKit kit;
    // Half-transparent red on the left, nothing on the right.
    RgbaPixels art{2, 1, {255, 0, 0, 128, 0, 0, 0, 0}};
    // The two pixels stretch to 10 points each, so the samples at x = 2 and x = 18 stay well clear
    // of the seam at x = 10.
    auto view = makeView<ImageView>({0, 0, 20, 10});
    view->setImage(imageFromPixels(art), "two");
    view->setContentMode(ContentMode::ScaleToFill);
    EXPECT_EQ(buttonPixel(kit.renderer.render(*view, 1), 2, 5), (std::array<int, 4>{255, 0, 0, 128}));

    view->setRendersAsTemplate(true);
    view->setTintColor(Color::hex(0x00FF00));
    const RgbaPixels tinted = kit.renderer.render(*view, 1);
    // The tint replaces the red, but the picture's alpha of 128 stays; the empty right half stays
    // empty.
    EXPECT_EQ(buttonPixel(tinted, 2, 5), (std::array<int, 4>{0, 255, 0, 128}));
    EXPECT_EQ(buttonPixel(tinted, 18, 5)[3], 0);
    EXPECT_EQ(dumpTree(*view)["templateTint"], "#00FF00FF");
    view->setRendersAsTemplate(false);
    EXPECT_FALSE(dumpTree(*view).contains("templateTint"));
}

TEST(WindowLook, OpaqueIsAFlagInTheDump) {
    auto window = makeView<Window>({0, 0, 10, 10});
    EXPECT_TRUE(window->opaque());
    EXPECT_EQ(dumpTree(*window)["opaque"], true);
    window->setOpaque(false);
    EXPECT_EQ(dumpTree(*window)["opaque"], false);
}

TEST(ButtonLook, ABarButtonWearsItsPicturesPerStateAndTakesThePicturesSizeWithoutOne) {
    ButtonKit kit;
    Renderer::writePng(solidPixels(24, 12, {255, 0, 0, 255}), kit.folder.path() / "back_high.png");
    int taps = 0;
    const auto sized = barButton(kit.images, "dot", "back_high", {44, 30}, [&](Control&) { ++taps; });
    EXPECT_EQ(sized->frame(), Rect(0, 0, 44, 30));
    EXPECT_EQ(sized->currentBackgroundImageName(), "dot");
    const auto fitted = barButton(kit.images, "back_high", "dot", {0, 30}, [&](Control&) { ++taps; });
    // The height of 30 is ignored as well once the width is 0: the frame is 24 × 12, not 24 × 30.
    EXPECT_EQ(fitted->frame().size, (Size{24, 12})) << "a width of 0 takes the normal picture's size";
    const auto missing = barButton(kit.images, "no_such_art", "dot", {0, 30}, [](Control&) {});
    // With no picture to take a size from, the result is still a button, with an empty frame.
    EXPECT_EQ(missing->frame().size, (Size{0, 0}));

    WindowStack windows;
    auto window = std::make_shared<Window>(Rect{0, 0, 667, 375});
    // Just this button goes into the window, so the taps counted below can come from it alone.
    window->addSubview(sized);
    windows.add(window);
    EXPECT_TRUE(windows.touchBegan({20, 15}));
    EXPECT_EQ(sized->currentBackgroundImageName(), "back_high") << "the highlighted picture while pressed";
    windows.touchEnded({20, 15});
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(sized->currentBackgroundImageName(), "dot");
}

// Kept text layouts: text drawn again as it was is not laid out again, and text drawn otherwise
// (its words, look, box or the fonts) never takes a kept layout.
#include "platform/ui/attributed_text.h"
#include "platform/ui/text_layout.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace platform::ui;

namespace {

// The test asserts that this file loads, so the font has to be installed at this path.
constexpr const char* kLayoutFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

// Holds what a drawing takes besides the fonts, so that a case can copy one value and change a
// single part of it.
struct Drawn {
    AttributedString text;
    TextStyle style;
    TextBox box;
};

// The pixels of the text drawn into a 160 x 80 surface.
std::vector<uint8_t> draw(platform::FontLibrary& fonts, const Drawn& d, TextLayoutCache* cache) {
    const std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 160, 80), &cairo_surface_destroy);
    cairo_t* cr = cairo_create(surface.get());
    // The rectangle takes its width from the box, so a narrower box narrows both. A null cache
    // gives the plain drawing that the cached ones are held against.
    drawText(cr, fonts, d.text, d.style, {0, 0, d.box.width, 80}, d.box, VerticalPlacement::Centre, cache);
    cairo_destroy(cr);
    // Cairo needs a flush before the pixels are read directly, or pending drawing may be missing
    // from them.
    cairo_surface_flush(surface.get());
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    // The stride is the bytes in a row, padding included: 160 pixels of 4 bytes make 640, and 80
    // rows 51200. The bytes are copied before the surface is destroyed.
    return {data, data + static_cast<size_t>(cairo_image_surface_get_stride(surface.get())) * 80};
}

}  // namespace

// Pixels show that the layout used was the right one, and the cache's size shows whether it was
// kept or made anew. Neither is enough alone, since a fresh layout of the same text draws the same
// pixels.
TEST(TextLayoutCache, TextDrawnAgainKeepsItsLayoutAndAnyChangeLaysItOutAgain) {
    std::string error;
    const auto fonts = platform::FontLibrary::create(&error);
    ASSERT_TRUE(fonts) << error;
    const Drawn base{AttributedString("领取 reward x 3"), TextStyle{.fontName = "FZCuYuan-M03S", .fontSize = 16}, {160, 80, 2, true}};
    TextLayoutCache cache;
    const std::vector<uint8_t> first = draw(*fonts, base, &cache);
    ASSERT_EQ(first, draw(*fonts, base, nullptr));
    ASSERT_EQ(cache.size(), 1u);
    EXPECT_EQ(draw(*fonts, base, &cache), first);
    EXPECT_EQ(cache.size(), 1u) << "drawn again as it was";

    struct Case {
        const char* what;
        std::function<void(Drawn&)> change;
    };
    const Case cases[] = {
        {"other words", [](Drawn& d) { d.text = AttributedString("领取 reward x 4"); }},
        {"another colour in a run",
         [](Drawn& d) {
             TextAttributes red;
             red.color = Color::hex(0xFF0000);
             d.text.addAttributes(red, {0, 2});
         }},
        {"bold", [](Drawn& d) { d.style.bold = true; }},
        {"another colour", [](Drawn& d) { d.style.color = Color::hex(0x2266CC); }},
        {"a narrower box", [](Drawn& d) { d.box.width = 70; }},
        {"one line at most", [](Drawn& d) { d.box = {70, 80, 1, true, LineBreakMode::TruncateMiddle}; }},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh copy, so changes do not pile up and a failure points at
        // one of them.
        Drawn changed = base;
        c.change(changed);
        const size_t before = cache.size();
        const std::vector<uint8_t> pixels = draw(*fonts, changed, &cache);
        // Were the pixels the same as the first, a wrongly reused layout would pass the next check
        // unnoticed.
        EXPECT_NE(pixels, first) << c.what << ": the case changes nothing drawn";
        EXPECT_EQ(pixels, draw(*fonts, changed, nullptr)) << c.what;
        // Growth by one holds only while the cache has room. The base, six cases and the layout
        // after the font change make 8 entries, so the capacity must not fall below that.
        EXPECT_EQ(cache.size(), before + 1) << c.what;
    }
    EXPECT_EQ(draw(*fonts, base, &cache), first) << "the first layout is still kept";

    // A font file added may change what the text falls back to.
    const size_t before = cache.size();
    ASSERT_TRUE(fonts->addFontFile(kLayoutFontFile));
    EXPECT_EQ(draw(*fonts, base, &cache), draw(*fonts, base, nullptr));
    // The size grows because the layout made before the font change still counts, though it is no
    // longer used.
    EXPECT_EQ(cache.size(), before + 1) << "laid out again after a font file was added";
}

TEST(TextLayoutCache, KeepsTheMostRecentlyDrawnShortTextsUpToItsCapacityAndNoTextWithPictures) {
    std::string error;
    const auto fonts = platform::FontLibrary::create(&error);
    ASSERT_TRUE(fonts) << error;
    TextLayoutCache cache;
    const TextStyle style{.fontSize = 14};
    const auto text = [](size_t i) { return Drawn{AttributedString("slot " + std::to_string(i)), {.fontSize = 14}, {160, 80}}; };
    // Each number gives different words, so no drawing finds a kept layout, and the last 20 have
    // to push others out.
    for (size_t i = 0; i < TextLayoutCache::kCapacity + 20; i++) draw(*fonts, text(i), &cache);
    EXPECT_EQ(cache.size(), TextLayoutCache::kCapacity);

    // A picture can change under its name: such text is laid out each time, the picture's own.
    TextLayoutCache another;
    AttributedString withPicture("gift ");
    withPicture.append(AttributedString::attachment({"gift.png", nullptr, {0, 0, 12, 12}}));
    const Drawn drawn{withPicture, style, {160, 80}};
    EXPECT_EQ(draw(*fonts, drawn, &another), draw(*fonts, drawn, nullptr));
    EXPECT_EQ(another.size(), 0u);

    // A page of text is laid out each time rather than held.
    const Drawn page{AttributedString(std::string(TextLayoutCache::kMaxKeptLength + 1, 'w')), style, {160, 80, 3, true}};
    EXPECT_EQ(draw(*fonts, page, &another), draw(*fonts, page, nullptr));
    EXPECT_EQ(another.size(), 0u);
    // The limit is inclusive: a text of exactly this length is kept, one character more is not.
    // The cache was empty until here, so a size of 1 can only be this text.
    const Drawn longest{AttributedString(std::string(TextLayoutCache::kMaxKeptLength, 'w')), style, {160, 80, 3, true}};
    draw(*fonts, longest, &another);
    EXPECT_EQ(another.size(), 1u);
}

// The font layer: family aliases, generic and missing families, measuring with a monospace font,
// composed-character starts, Chinese text drawn as glyphs and not boxes, italic faces and the
// italic shear, font files and the caps.
#include "platform/text/text.h"
#include "tests/support/env_scope.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

namespace platform {
namespace {

constexpr const char* kMonoFile = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

class TextTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        library = FontLibrary::create(&error);
        ASSERT_TRUE(library) << error;
    }
    std::unique_ptr<TextFont> font(const std::string& family, float size, bool bold = false, bool italic = false) {
        return library->font({family, size, bold, italic});
    }
    // Pixels whose alpha is above half, per row and column.
    static int ink(const TextBitmap& b) {
        int n = 0;
        for (int i = 0; i < b.width * b.height; i++) n += b.pixels[static_cast<size_t>(i) * 4 + 3] > 127;
        return n;
    }
    // Mean x of the inked pixels in rows [from, to).
    static double meanInkX(const TextBitmap& b, int from, int to) {
        double sum = 0;
        int n = 0;
        for (int y = from; y < to; y++)
            for (int x = 0; x < b.width; x++)
                if (b.pixels[(static_cast<size_t>(y) * static_cast<size_t>(b.width) + static_cast<size_t>(x)) * 4 + 3] > 127) {
                    sum += x;
                    n++;
                }
        return n ? sum / n : -1;
    }

    std::unique_ptr<FontLibrary> library;
};

TEST_F(TextTest, OurAliasesServeTheSystemFamiliesGamesName) {
    for (const char* family : {"PingFang SC", "PingFang TC", "Songti SC", "Songti TC"})
        EXPECT_EQ(font(family, 16)->familyName(), "WenQuanYi Micro Hei") << family;
    EXPECT_EQ(font("DejaVu Sans Mono", 16)->familyName(), "DejaVu Sans Mono");
}

// A machine with more fonts has rules of its own that put a look-alike first (as a metric-compatible
// family does for "Arial"); here the machine's configuration gains such a rule for every name, and
// every name still gets the font we install.
TEST(TextAliasTest, WebFamiliesGetOurFontsWhateverTheMachineHas) {
    const struct {
        const char* requested;
        const char* served;
    } kFamilies[] = {{"Arial", "Liberation Sans"},
                     {"Helvetica", "Liberation Sans"},
                     {"sans-serif", "Liberation Sans"},
                     {"Times New Roman", "Liberation Serif"},
                     {"serif", "Liberation Serif"},
                     {"Courier New", "Liberation Mono"},
                     {"monospace", "DejaVu Sans Mono"}};
    larch::testing::TempFolder temp("fontconfig");
    ASSERT_TRUE(temp.valid());
    std::string rules = "<?xml version=\"1.0\"?><fontconfig><include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>";
    for (const auto& family : kFamilies)
        rules += std::string("<alias binding=\"strong\"><family>") + family.requested +
                 "</family><prefer><family>WenQuanYi Micro Hei</family></prefer></alias>";
    rules += "</fontconfig>";
    const std::string file = temp.file("fonts.conf");
    std::ofstream(file) << rules;
    const larch::testing::EnvScope config("FONTCONFIG_FILE", file.c_str());
    std::string error;
    const std::unique_ptr<FontLibrary> library = FontLibrary::create(&error);
    ASSERT_TRUE(library) << error;
    for (const auto& family : kFamilies) {
        EXPECT_EQ(library->font({family.requested, 16, false, false})->familyName(), family.served) << family.requested;
        EXPECT_EQ(library->font({family.requested, 16, true, false})->familyName(), family.served) << family.requested;
    }
    // Chinese text in a Latin family still finds glyphs.
    const auto arial = library->font({"Arial", 16, false, false});
    EXPECT_EQ(arial->missingGlyphs("\u4e2d\u6587"), 0);
}

// As a browser here: the generic families by its default faces (sans-serif Arial's metrics, serif
// and the standard font Times'), a named family only when the machine has it or a face made to
// its metrics, else the next of the list, and the standard font when none is left.
TEST_F(TextTest, FamiliesAreServedAsABrowserHereServesThem) {
    const struct {
        const char* requested;
        const char* served;
    } kFamilies[] = {{"sans-serif", "Liberation Sans"},
                     {"SANS-SERIF", "Liberation Sans"},
                     {"serif", "Liberation Serif"},
                     {"monospace", "DejaVu Sans Mono"},
                     {"system-ui", "DejaVu Sans"},
                     {"sans", "DejaVu Sans"},
                     {"cursive", "Liberation Serif"},
                     {"fantasy", "Liberation Serif"},
                     {"Verdana", "Liberation Serif"},
                     {"Georgia", "Liberation Serif"},
                     {"No Such Family", "Liberation Serif"},
                     {"Times", "Liberation Serif"},
                     {"Courier", "Liberation Mono"},
                     {"Foo, sans-serif", "Liberation Sans"},
                     {"Verdana, monospace", "DejaVu Sans Mono"},
                     {"\"No Such Family\", 'Courier New', serif", "Liberation Mono"},
                     {"Tahoma, DejaVu Serif", "DejaVu Serif"}};
    for (const auto& family : kFamilies)
        for (const bool bold : {false, true}) {
            const auto served = font(family.requested, 20, bold);
            EXPECT_EQ(served->familyName(), family.served) << family.requested << " bold " << bold;
            EXPECT_FLOAT_EQ(served->measure("Hello World"), font(family.served, 20, bold)->measure("Hello World"))
                << family.requested << " bold " << bold;
        }
    // The browser's widths here.
    EXPECT_NEAR(font("sans-serif", 20)->measure("Hello World"), 102.998, 0.001);
    EXPECT_NEAR(font("sans-serif", 20, true)->measure("Hello World"), 110.742, 0.001);
}

// Italic text is set in the family's italic face where it has one (its own widths, as a browser
// measures them), and in the upright face sheared where it has none.
TEST_F(TextTest, ItalicIsTheItalicFaceWhereTheFamilyHasOne) {
    const struct {
        const char* family;
        bool bold;
        float browser;
    } kItalics[] = {{"Arial", false, 103.359f},
                    {"Arial", true, 110.742f},
                    {"sans-serif", false, 103.359f},
                    {"Times New Roman", false, 97.598f},
                    {"No Such Family", false, 97.598f}};
    for (const auto& italic : kItalics)
        EXPECT_NEAR(font(italic.family, 20, italic.bold, true)->measure("Hello World"), italic.browser, 0.001)
            << italic.family << " bold " << italic.bold;
    // This family has no italic face.
    EXPECT_FLOAT_EQ(font("WenQuanYi Micro Hei", 20, false, true)->measure("Hello World"),
                    font("WenQuanYi Micro Hei", 20)->measure("Hello World"));
}

TEST_F(TextTest, MonospaceWidthsAddUpPerCharacter) {
    const auto mono = font("DejaVu Sans Mono", 20);
    const float one = mono->measure("a");
    EXPECT_GT(one, 10.0f);
    EXPECT_NEAR(mono->measure("abcdefghij"), 10 * one, 1e-3);
    EXPECT_NEAR(font("DejaVu Sans Mono", 40)->measure("a"), 2 * one, 1e-3);
    EXPECT_GT(mono->ascent(), 0);
    EXPECT_GT(mono->descent(), 0);
    EXPECT_EQ(mono->measure(""), 0);
}

TEST_F(TextTest, ComposedCharactersStartWhereTheirFirstCodePointDoes) {
    const auto mono = font("DejaVu Sans Mono", 20);
    // a, thumbs-up with a skin-tone modifier (two code points, one character), e with a combining
    // acute accent, b.
    const std::string text = "a\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD" "e\xCC\x81" "b";
    const std::vector<size_t> starts = mono->characterStarts(text);
    EXPECT_EQ(starts, (std::vector<size_t>{0, 1, 9, 12, 13}));
}

TEST_F(TextTest, ChineseTextIsDrawnWithGlyphsNotBoxes) {
    const auto cjk = font("PingFang SC", 32);
    EXPECT_EQ(cjk->missingGlyphs("你好"), 0);
    // An unassigned code point has no glyph anywhere: pango draws its box.
    const std::string tofu = "\xCD\xB8";
    EXPECT_EQ(cjk->missingGlyphs(tofu), 1);
    TextBitmap ni, hao, box;
    ASSERT_TRUE(cjk->rasterize("你", 0xFFFFFF, false, 0, ni));
    ASSERT_TRUE(cjk->rasterize("好", 0xFFFFFF, false, 0, hao));
    ASSERT_TRUE(cjk->rasterize(tofu, 0xFFFFFF, false, 0, box));
    EXPECT_GT(ink(ni), 40);
    EXPECT_GT(ink(hao), 40);
    // Two different ideographs differ from each other; the box is not what either looks like.
    EXPECT_NE(ni.pixels, hao.pixels);
    EXPECT_NE(ni.width, box.width);
}

// In its italic face (Liberation Sans) or sheared (this family has none), an italic leans right.
TEST_F(TextTest, ItalicLeansRight) {
    for (const char* family : {"Liberation Sans", "WenQuanYi Micro Hei"}) {
        TextBitmap upright, italic;
        ASSERT_TRUE(font(family, 48)->rasterize("l", 0x000000, false, 0, upright));
        ASSERT_TRUE(font(family, 48, false, true)->rasterize("l", 0x000000, false, 0, italic));
        const int h = upright.height;
        const double uprightLean = meanInkX(upright, 0, h / 3) - meanInkX(upright, h / 3, 2 * h / 3);
        const double italicLean = meanInkX(italic, 0, h / 3) - meanInkX(italic, h / 3, 2 * h / 3);
        EXPECT_NEAR(uprightLean, 0, 1.0) << family;
        // A third of the height at tan 10° is about 2.8 pixels.
        EXPECT_GT(italicLean, 2.0) << family;
        EXPECT_GT(italic.width, upright.width) << family << ": the overhang is inside the bitmap";
    }
}

TEST_F(TextTest, FillsTakeTheirColourAndStrokesTheirWidth) {
    const auto sans = font("DejaVu Sans", 40);
    TextBitmap fill, stroke;
    ASSERT_TRUE(sans->rasterize("O", 0x3366CC, false, 0, fill));
    ASSERT_TRUE(sans->rasterize("O", 0x3366CC, true, 6, stroke));
    EXPECT_EQ(stroke.width, fill.width + 6);
    EXPECT_EQ(stroke.height, fill.height + 6);
    bool found = false;
    for (size_t i = 0; i + 3 < fill.pixels.size() && i < static_cast<size_t>(fill.width * fill.height) * 4; i += 4)
        if (fill.pixels[i + 3] == 255) {
            EXPECT_EQ(fill.pixels[i], 0x33);
            EXPECT_EQ(fill.pixels[i + 1], 0x66);
            EXPECT_EQ(fill.pixels[i + 2], 0xCC);
            found = true;
            break;
        }
    EXPECT_TRUE(found);
}

TEST_F(TextTest, EmptyTextDrawsNothing) {
    TextBitmap b;
    b.width = b.height = 7;
    EXPECT_FALSE(font("DejaVu Sans", 20)->rasterize("", 0, false, 0, b));
    EXPECT_EQ(b.width, 0);
    EXPECT_EQ(b.height, 0);
}

TEST_F(TextTest, FontFilesAddTheirFamily) {
    const std::optional<FontFileInfo> info = library->addFontFile(kMonoFile);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->family, "DejaVu Sans Mono");
    EXPECT_EQ(info->postScriptName, "DejaVuSansMono");
    // The file's face has a family of its own, and is still described by the file's family.
    ASSERT_FALSE(info->face.empty());
    EXPECT_NE(info->face, info->family);
    const FontRequest fileFace{info->face, 16, false, false, true};
    EXPECT_EQ(library->font(fileFace)->familyName(), "DejaVu Sans Mono");
    EXPECT_FLOAT_EQ(library->font(fileFace)->measure("iiMM"), font("DejaVu Sans Mono", 16)->measure("iiMM"));
    // Asked for by text that did not come from the file (a page's font text), the face's own name
    // is no family: alone it gives what an unknown family gives, in a list the next family.
    const auto unknown = font("No Such Family", 16);
    const struct {
        std::string family;
        std::string served;
        float width;
    } asked[] = {
        {info->face, unknown->familyName(), unknown->measure("iiMM")},
        {" " + info->face + " ", unknown->familyName(), unknown->measure("iiMM")},
        {"\"" + info->face + "\", DejaVu Serif", "DejaVu Serif", font("DejaVu Serif", 16)->measure("iiMM")},
        {"No Such Family, " + info->face, unknown->familyName(), unknown->measure("iiMM")},
    };
    for (const auto& row : asked) {
        const auto served = font(row.family, 16);
        EXPECT_EQ(served->familyName(), row.served) << row.family;
        EXPECT_FLOAT_EQ(served->measure("iiMM"), row.width) << row.family;
    }
    EXPECT_NE(unknown->familyName(), "DejaVu Sans Mono");
    // Added again, the file answers as before and fontconfig gains no second copy.
    const uint64_t generation = library->generation();
    const std::optional<FontFileInfo> again = library->addFontFile(kMonoFile);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->face, info->face);
    EXPECT_EQ(library->generation(), generation);

    const std::string notFont = testing::TempDir() + "/not-a-font.ttf";
    std::ofstream(notFont) << "plain text";
    EXPECT_FALSE(library->addFontFile(notFont));
    EXPECT_FALSE(library->addFontFile(testing::TempDir() + "/missing.ttf"));
}

TEST_F(TextTest, ScriptSizedInputsAreCapped) {
    EXPECT_EQ(font("DejaVu Sans", 1e9f)->size(), kMaxFontSize);
    EXPECT_EQ(font("DejaVu Sans", -5)->size(), 0);
    const auto mono = font("DejaVu Sans Mono", 10);
    const std::string longText(kMaxTextBytes * 2, 'x');
    EXPECT_NEAR(mono->measure(longText), mono->measure(std::string(kMaxTextBytes, 'x')), 1e-2);
    // A bitmap past the side cap is not made.
    TextBitmap b;
    EXPECT_FALSE(mono->rasterize(std::string(4000, 'x'), 0, false, 0, b));
    EXPECT_EQ(b.width, 0);
    // Invalid UTF-8 is measured as its replacement, not passed on.
    EXPECT_GT(mono->measure("a\xFF" "b"), 0);
}

}  // namespace
}  // namespace platform

// The font cache: the family mapping, descriptors as keys, fonts from files, cutting text on
// composed-character boundaries with a monospace font, and the font description JSON.
#include "engine/render2d/font_cache.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <rapidjson/document.h>

namespace larch {
namespace {

constexpr const char* kMonoFile = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

class FontCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        cache = FontCache::create(&error);
        ASSERT_TRUE(cache) << error;
        mono.family = "DejaVu Sans Mono";
    }
    std::unique_ptr<FontCache> cache;
    FontSelection mono;
};

TEST(FontFamilyMapping, ChineseCssNamesMapToSystemFamilies) {
    struct Case {
        const char* name;
        const char* result;
    };
    const Case cases[] = {
        {"宋体", "Songti SC"},
        {"黑体", "PingFang SC"},
        {"SimSun", "Songti SC"},
        {"simsun", "Songti SC"},
        {"MS MingLiU", "Songti TC"},
        {"\\5B8B\\4F53", "Songti SC"},
        {"微软雅黑", "PingFang SC"},
        {"微軟正黑體", "PingFang TC"},
        {"微軟新細明體", "Songti TC"},
        {"Microsoft JhengHei", "PingFang TC"},
        {"Arial", "Arial"},
        {"SIMSUN ", "SIMSUN "},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(FontCache::mapFamilyName(c.name), c.result) << c.name;
}

TEST(FontDescriptorKey, EqualityCoversEveryFieldAndTheFamilyIsMapped) {
    const FontDescriptor a(16, 0, "SimSun", true, false);
    EXPECT_EQ(a.family, "Songti SC");
    EXPECT_EQ(a, FontDescriptor(16, 0, "Songti SC", true, false));
    EXPECT_FLOAT_EQ(a.key, 16 * 1000000.0f + 2);
    EXPECT_FALSE(a == FontDescriptor(16, 1, "Songti SC", true, false));
    EXPECT_FALSE(a == FontDescriptor(17, 0, "Songti SC", true, false));
    EXPECT_FALSE(a == FontDescriptor(16, 0, "Songti SC", false, false));
    EXPECT_FALSE(a == FontDescriptor(16, 0, "Songti SC", true, true));
    EXPECT_FALSE(a == FontDescriptor(16, 0, "Arial", true, false));
    EXPECT_EQ(FontDescriptorHash{}(a), static_cast<size_t>(static_cast<unsigned>(a.key)));
    // A script's huge size still hashes (and finds itself).
    const FontDescriptor huge(1e30f, 0, "Arial", false, false);
    EXPECT_EQ(FontDescriptorHash{}(huge), FontDescriptorHash{}(FontDescriptor(1e30f, 0, "Arial", false, false)));
}

TEST_F(FontCacheTest, FontsAreCachedPerDescriptorAndStrokeWidthsAreSeparateEntries) {
    const std::shared_ptr<Font> a = cache->getFont(FontDescriptor(20, 0, "DejaVu Sans", false, false));
    EXPECT_EQ(cache->getFont(FontDescriptor(20, 0, "DejaVu Sans", false, false)), a);
    const std::shared_ptr<Font> stroked = cache->getFont(FontDescriptor(20, 2, "DejaVu Sans", false, false));
    EXPECT_NE(stroked, a);
    EXPECT_EQ(cache->fontCount(), 2u);
    EXPECT_FLOAT_EQ(a->lineHeight, a->ascent + a->descent);
    cache->clearAll();
    EXPECT_EQ(cache->fontCount(), 0u);
    EXPECT_GT(a->measure("x"), 0) << "a font in use outlives the table";
}

TEST_F(FontCacheTest, TheFontTableIsCapped) {
    for (size_t i = 0; i < FontCache::kMaxFonts + 5; i++)
        cache->getFont(FontDescriptor(10 + static_cast<float>(i) * 0.01f, 0, "DejaVu Sans", false, false));
    EXPECT_LE(cache->fontCount(), FontCache::kMaxFonts);
}

TEST_F(FontCacheTest, AFamilyThatIsAFontFileUsesThatFile) {
    const std::shared_ptr<Font> font = cache->getFont(FontDescriptor(18, 0, kMonoFile, false, false));
    ASSERT_TRUE(font->fontFile);
    EXPECT_EQ(font->fontFile->path, kMonoFile);
    EXPECT_EQ(font->familyName, "DejaVu Sans Mono");
    EXPECT_EQ(cache->getFontFile(kMonoFile), font->fontFile);
    EXPECT_EQ(cache->postScriptNameOfFile(kMonoFile), "DejaVuSansMono");
    EXPECT_EQ(cache->postScriptNameOfFile("/no/such/font.ttf"), "");
}

// The first and last rows of the bitmap with ink, and the mean x of the ink in the top and bottom
// quarters between them: how far the text leans right (an 'I', with a bar at either end, stands
// at 0).
float inkLean(const ::platform::TextBitmap& b) {
    const auto inked = [&b](int x, int y) {
        return b.pixels[(static_cast<size_t>(y) * static_cast<size_t>(b.width) + static_cast<size_t>(x)) * 4 + 3] > 127;
    };
    int top = -1, bottom = -1;
    for (int y = 0; y < b.height; y++)
        for (int x = 0; x < b.width; x++)
            if (inked(x, y)) {
                if (top < 0) top = y;
                bottom = y;
            }
    const auto meanX = [&](int from, int to) {
        double sum = 0;
        int n = 0;
        for (int y = from; y < to; y++)
            for (int x = 0; x < b.width; x++)
                if (inked(x, y)) {
                    sum += x;
                    n++;
                }
        return n ? sum / n : 0.0;
    };
    const int quarter = (bottom - top + 1) / 4;
    return static_cast<float>(meanX(top, top + quarter) - meanX(bottom + 1 - quarter, bottom + 1));
}

// A game ships faces of families the machine has too: each file is drawn and measured with its own
// face, where the machine's regular face of the family was drawn before.
TEST_F(FontCacheTest, AShippedFontFileIsDrawnWithItsOwnFace) {
    const larch::testing::TempFolder folder("fonts");
    ASSERT_TRUE(folder.valid());
    const std::string installed = "/usr/share/fonts/truetype/dejavu/";
    const auto ship = [&](const std::string& name) {
        const std::string path = folder.file(name);
        std::filesystem::copy_file(installed + name, path);
        return path;
    };
    const std::string text = "Hello, World";
    const auto bitmap = [&text](const Font& font) {
        ::platform::TextBitmap b;
        EXPECT_TRUE(font.textFont->rasterize(text, 0xFFFFFF, false, 0, b));
        b.pixels.resize(static_cast<size_t>(b.width * b.height) * 4);
        return b;
    };
    // Bold faces: the same glyphs as the machine's bold face of the family, not its regular one.
    for (const char* family : {"DejaVu Serif", "DejaVu Sans"}) {
        const std::string file = ship(std::string(family).replace(6, 1, "") + "-Bold.ttf");
        const std::shared_ptr<Font> shipped = cache->getFont(FontDescriptor(30, 0, file, false, false));
        ASSERT_TRUE(shipped->fontFile) << file;
        const std::shared_ptr<Font> bold = cache->getFont(FontDescriptor(30, 0, family, true, false));
        const std::shared_ptr<Font> regular = cache->getFont(FontDescriptor(30, 0, family, false, false));
        EXPECT_FLOAT_EQ(shipped->measure(text), bold->measure(text)) << file;
        EXPECT_GT(shipped->measure(text), regular->measure(text) + 10) << file;
        const ::platform::TextBitmap drawn = bitmap(*shipped), expected = bitmap(*bold);
        EXPECT_EQ(drawn.width, expected.width) << file;
        EXPECT_EQ(drawn.height, expected.height) << file;
        EXPECT_TRUE(drawn.pixels == expected.pixels) << file;
        EXPECT_EQ(shipped->familyName, family);
    }
    // A slanted face leans as drawn; the family's regular face stands upright.
    const std::string slanted = ship("DejaVuSansMono-BoldOblique.ttf");
    ::platform::TextBitmap letter;
    ASSERT_TRUE(cache->getFont(FontDescriptor(60, 0, slanted, false, false))->textFont->rasterize("I", 0xFFFFFF, false, 0, letter));
    EXPECT_GT(inkLean(letter), 4);
    ASSERT_TRUE(cache->getFont(FontDescriptor(60, 0, "DejaVu Sans Mono", false, false))->textFont->rasterize("I", 0xFFFFFF, false, 0, letter));
    EXPECT_LT(std::abs(inkLean(letter)), 1);
    EXPECT_EQ(cache->postScriptNameOfFile(slanted), "DejaVuSansMono-BoldOblique");
}

TEST_F(FontCacheTest, CutTextWithWidthIsExactWithAMonospaceFont) {
    const float size = 20;
    const float w = cache->measureText(mono, "a", false, false, size);
    const std::string text = "abcdefghijklmnopqrst";
    struct Case {
        float maxWidth;
        int bytes;
    };
    const Case cases[] = {
        {20 * w, -1},  {100 * w, -1}, {4.5f * w, 4},  {4 * w + 0.5f, 4}, {4 * w - 0.5f, 3},
        {0.5f * w, 0}, {0, 0},        {19.5f * w, 19}, {1.01f * w, 1},
        // A script's widths past every float: nothing fits, or all of it.
        {-std::numeric_limits<float>::infinity(), 0}, {-1e30f, 0}, {std::numeric_limits<float>::infinity(), -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cache->cutTextWithWidth(mono, text, false, false, c.maxWidth, size), c.bytes) << c.maxWidth / w;
    EXPECT_EQ(cache->cutTextWithWidth(mono, "", false, false, 0, size), -1);
    EXPECT_EQ(cache->cutTextWithWidth(mono, "a", false, false, 1, size), 0);
}

TEST_F(FontCacheTest, CutTextNeverSplitsAComposedCharacter) {
    const float size = 20;
    // "ab", a thumbs-up with a skin-tone modifier, "cd": the cut lands before or after the emoji.
    const std::string emoji = "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD";
    const std::string text = "ab" + emoji + "cd";
    const float before = cache->measureText(mono, "ab", false, false, size);
    const float through = cache->measureText(mono, "ab" + emoji, false, false, size);
    ASSERT_GT(through, before);
    for (float maxWidth = before; maxWidth < through; maxWidth += (through - before) / 8) {
        const int cut = cache->cutTextWithWidth(mono, text, false, false, maxWidth, size);
        EXPECT_TRUE(cut == 2) << maxWidth << " cut at " << cut;
    }
    EXPECT_EQ(cache->cutTextWithWidth(mono, text, false, false, through + 0.5f, size), 2 + static_cast<int>(emoji.size()));
    // A text of just the emoji: one character, which does not fit.
    EXPECT_EQ(cache->cutTextWithWidth(mono, emoji, false, false, 1, size), 0);
}

TEST_F(FontCacheTest, TheFontDescriptionIsJsonWithItsTextsEscaped) {
    const std::string json = FontCache::fontDescriptionJson("Na\"me", "/a \"quoted\"\\path\n");
    rapidjson::Document doc;
    ASSERT_FALSE(doc.Parse(json.c_str()).HasParseError()) << json;
    EXPECT_STREQ(doc["name"].GetString(), "Na\"me");
    EXPECT_STREQ(doc["path"].GetString(), "/a \"quoted\"\\path\n");
    // A path that names no package file extracts to nothing and has no name.
    EXPECT_EQ(cache->loadFontDescription("not/in/a/package.ttf"), "{\"name\":\"\",\"path\":\"\"}");
}

TEST_F(FontCacheTest, FontSelectionResolvesLocalFilesOnce) {
    FontSelection selection;
    int resolved = 0;
    auto resolver = [&](std::string_view) {
        resolved++;
        return std::string(kMonoFile);
    };
    selection.setFontPath("http://game/fonts/mono.ttf", resolver);
    EXPECT_EQ(selection.family, kMonoFile);
    selection.setFontPath("http://game/fonts/mono.ttf", resolver);
    EXPECT_EQ(resolved, 1);
    selection.setFontPath("Arial", [](std::string_view) { return std::string(); });
    EXPECT_EQ(selection.family, "Arial");
    EXPECT_EQ(selection.requestedPath, "Arial");
}

}  // namespace
}  // namespace larch

// Attributed text: runs by UTF-16 range, measuring (one line, wrapped, truncated, ceiled, CJK,
// inline pictures, paragraph style), the stroke sign rule, shadows and pattern fills in pixels,
// and labels and buttons showing attributed text in the tree dump.
#include "platform/ui/attributed_text.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/pixel_image.h"
#include "platform/ui/renderer.h"
#include "platform/ui/text_layout.h"
#include "platform/ui/tree_dump.h"

#include "tests/support/ui_test_kit.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace platform::ui;

namespace attributed_text_test {

struct Kit : platform::ui::testing::UiKit {
    Kit() : UiKit("ui-attributed") {}

    // A one-colour picture, as bundle art at <name>.png.
    std::shared_ptr<const Image> art(const std::string& name, Color c, int side) {
        RgbaPixels pixels{side, side, {}};
        for (int i = 0; i < side * side; i++)
            pixels.pixels.insert(pixels.pixels.end(), {uint8_t(std::lround(c.r * 255)), uint8_t(std::lround(c.g * 255)),
                                                       uint8_t(std::lround(c.b * 255)), 255});
        EXPECT_TRUE(Renderer::writePng(pixels, folder.path() / (name + ".png")));
        auto image = images.image(name);
        EXPECT_TRUE(image);
        // Made in memory it is the same picture.
        auto made = imageFromPixels(pixels);
        EXPECT_TRUE(made && image && made->pixelWidth() == image->pixelWidth());
        return image;
    }
};

struct Px {
    int r, g, b, a;
};

Px at(const RgbaPixels& image, int x, int y) {
    const uint8_t* p = &image.pixels[(static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// The first pixel with some cover along a row, from the left or from the right.
int firstCovered(const RgbaPixels& image, int y, bool fromLeft) {
    for (int i = 0; i < image.width; i++) {
        const int x = fromLeft ? i : image.width - 1 - i;
        if (at(image, x, y).a > 200) return x;
    }
    return -1;
}

TextAttributes colour(Color c) {
    TextAttributes a;
    a.color = c;
    return a;
}

}  // namespace attributed_text_test

using namespace attributed_text_test;

TEST(AttributedText, RunsFollowUtf16Ranges) {
    // "累计充值：" is five units; the amount and "元" follow, as the SDK colours them.
    AttributedString text("累计充值：128元", colour(Color::hex(0x55353D)));
    EXPECT_EQ(text.length(), 9u);
    text.addAttributes(colour(Color::hex(0xF24242)), {5, 4});
    ASSERT_EQ(text.runs().size(), 2u);
    EXPECT_EQ(text.runs()[0].length, 5u);
    EXPECT_EQ(text.attributesAt(6)->first.color, Color::hex(0xF24242));
    EXPECT_EQ(text.attributesAt(6)->second, (TextRange{5, 4}));
    EXPECT_FALSE(text.attributesAt(9)) << "past the end";

    // Ranges past the end are clamped; equal neighbours merge back into one run.
    text.addAttributes(colour(Color::hex(0x55353D)), {5, 100});
    EXPECT_EQ(text.runs().size(), 1u);

    // An emoji is two units; deleting a range keeps the runs around it.
    AttributedString log("a\xF0\x9F\x98\xA0" "b");
    EXPECT_EQ(log.length(), 4u);
    log.deleteCharacters({1, 2});
    EXPECT_EQ(log.utf8(), "ab");
    log.append("c", colour(Color::white()));
    log.deleteCharacters({0, 1});
    EXPECT_EQ(log.utf8(), "bc");
    EXPECT_EQ(log.runs().size(), 2u);

    // Attachments stay one run each; backed runs read back as their text.
    AttributedString picked;
    picked.append(AttributedString::attachment({"a", nullptr, {0, -5, 27, 16}}));
    picked.append(AttributedString::attachment({"a", nullptr, {0, -5, 27, 16}}));
    EXPECT_EQ(picked.runs().size(), 2u);
    TextAttributes backed;
    backed.backingText = "[smile]";
    AttributedString typed("x");
    typed.append("\xF0\x9F\x98\x80", backed);
    EXPECT_EQ(typed.plainText(), "x[smile]");
}

TEST(AttributedText, Measuring) {
    Kit kit;
    ASSERT_TRUE(kit.fonts);
    platform::FontLibrary& fonts = *kit.fonts;
    const TextStyle style{.fontName = "FZLanTingKanHei-R-GBK", .fontSize = 14};
    const double line = measureText(fonts, "活", style, {}).height;
    const std::string rule = "活动规则：每位玩家每天可以领取一次奖励，奖励在次日零点重置，过期不补发。";
    const double fiveWide = measureText(fonts, "一二三四五", style, {}).width;
    TextAttributes big;
    big.fontSize = 28;
    AttributedString mixed("价格", {});
    mixed.append("¥99", big);
    TextAttributes indent;
    indent.paragraph = ParagraphStyle{TextAlignment::Left, 2, 15, LineBreakMode::WordWrap};
    TextAttributes spaced;
    spaced.paragraph = ParagraphStyle{TextAlignment::Left, 5, 0, LineBreakMode::WordWrap};
    AttributedString notice = AttributedString::attachment({"icon", nullptr, {0, -20, 46, 46}});
    notice.append("此活动为限时活动");

    struct Case {
        const char* what;
        AttributedString text;
        Size box;
        unsigned options;
        int lines;         // expected lines of `line` height; 0 checks only the bound below
        double minWidth;   // at least this wide
        double minHeight;  // at least this high
    };
    const Case cases[] = {
        {"one line", AttributedString("每日签到 Day 3"), {0, 0}, 0, 1, 1, 0},
        {"box width ignored without line-fragment origin", AttributedString(rule), {100, 0}, 0, 1, 101, 0},
        {"wrapped at the box width", AttributedString(rule), {100, 0}, kUsesLineFragmentOrigin, 0, 0, 4 * line},
        {"CJK breaks between any two characters", AttributedString("一二三四五六七八九十"), {fiveWide + 1, 0},
         kUsesLineFragmentOrigin, 2, 0, 0},
        {"truncated to the box height", AttributedString(rule), {100, 3 * line + 1},
         kUsesLineFragmentOrigin | kTruncatesLastVisibleLine, 3, 0, 0},
        {"a bigger run makes the line taller", mixed, {0, 0}, 0, 0, 0, line + 10},
        {"an inline picture lowered by its bounds", notice, {0, 0}, 0, 0, 46 + 14 * 8, 46},
    };
    for (const Case& c : cases) {
        const Rect r = boundingRect(fonts, c.text, style, c.box, c.options);
        EXPECT_EQ(r.origin, (Point{0, 0})) << c.what;
        EXPECT_EQ(r.size.width, std::ceil(r.size.width)) << c.what << ": ceiled";
        EXPECT_EQ(r.size.height, std::ceil(r.size.height)) << c.what << ": ceiled";
        if (c.lines > 0) {
            EXPECT_EQ(std::lround(r.size.height / line), c.lines) << c.what;
        }
        if (c.options & kUsesLineFragmentOrigin) {
            EXPECT_LE(r.size.width, c.box.width) << c.what;
        }
        EXPECT_GE(r.size.width, c.minWidth) << c.what;
        EXPECT_GE(r.size.height, c.minHeight) << c.what;
    }

    // Plain and attributed text without attributes measure alike, as labels share the routine.
    EXPECT_EQ(measureText(fonts, AttributedString(rule), style, {100, 0, 2, false}),
              measureText(fonts, rule, style, {100, 0, 2, false}));
    // Paragraph style: the first-line indent widens one line; line spacing adds between lines.
    EXPECT_GE(measureText(fonts, AttributedString("规则", indent), style, {}).width,
              measureText(fonts, "规则", style, {}).width + 14);
    EXPECT_EQ(measureText(fonts, AttributedString(rule, spaced), style, {100, 0, 2, false}).height,
              measureText(fonts, rule, style, {100, 0, 2, false}).height + 5);
    EXPECT_EQ(boundingRect(fonts, AttributedString(), style, {100, 0}, kUsesLineFragmentOrigin).size, (Size{0, 0}));

    // Text of bigger runs drawn in the box it measured keeps every line: the last line's first
    // character is still found under its place.
    TextAttributes display;
    display.fontName = "YouSheBiaoTiHei";
    display.fontSize = 22;
    AttributedString tall("描边空心花纹阴影", display);
    tall.append(" ￥60 下划线 X1 确定");
    const Size fits = measureText(fonts, tall, style, {200, 0, 0, false});
    ASSERT_GT(fits.height, 22 + line);
    const TextBox drawn{200, fits.height, 0, true};
    const auto last = characterIndexAt(fonts, tall, style, {{0, 0}, fits}, drawn, VerticalPlacement::Top,
                                       {4, fits.height - 4});
    ASSERT_TRUE(last);
    EXPECT_GT(*last, 8u);
}

TEST(AttributedText, LineBreakModesCutWhereTheySay) {
    Kit kit;
    ASSERT_TRUE(kit.fonts);
    const TextStyle style{.fontName = "DejaVu Sans", .fontSize = 14};
    const AttributedString text("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    const Rect rect{0, 0, 80, 20};
    struct Case {
        const char* what;
        LineBreakMode mode;
        bool keepsFirst;  // the first letter stays at the left end
        bool keepsLast;   // the last letter stays at the right end
    };
    const Case cases[] = {
        {"tail", LineBreakMode::TruncateTail, true, false},
        {"head", LineBreakMode::TruncateHead, false, true},
        {"middle", LineBreakMode::TruncateMiddle, true, true},
    };
    for (const Case& c : cases) {
        const TextBox box{rect.size.width, rect.size.height, 1, true, c.mode};
        const auto left = characterIndexAt(*kit.fonts, text, style, rect, box, VerticalPlacement::Centre, {1, 10});
        const Size shown = measureText(*kit.fonts, text, style, box);
        const auto right = characterIndexAt(*kit.fonts, text, style, rect, box, VerticalPlacement::Centre, {shown.width - 2, 10});
        ASSERT_TRUE(left && right) << c.what;
        EXPECT_EQ(*left == 0, c.keepsFirst) << c.what << " " << *left;
        EXPECT_EQ(*right == 25, c.keepsLast) << c.what << " " << *right;
        EXPECT_LE(shown.width, rect.size.width) << c.what;
    }
}

TEST(AttributedText, StrokeSignRuleShadowAndPattern) {
    Kit kit;
    ASSERT_TRUE(kit.fonts);
    const Color red = Color::rgb(255, 0, 0), blue = Color::rgb(0, 0, 255), green = Color::rgb(0, 255, 0);
    // A filled square glyph: its middle is fill, its edge is outline.
    const auto draw = [&](const TextAttributes& attributes) {
        auto label = makeView<Label>({0, 0, 120, 100});
        label->setStyle(TextStyle{.fontName = "DejaVu Sans", .fontSize = 60, .color = red});
        label->setAttributedText(AttributedString("\xE2\x96\xA0", attributes));
        return kit.renderer.render(*label, 1);
    };
    struct Case {
        const char* what;
        std::optional<double> stroke;
        Px middle;
        Px leftEdge;
    };
    const Case cases[] = {
        {"no stroke: filled", std::nullopt, {255, 0, 0, 255}, {255, 0, 0, 255}},
        {"negative: filled and outlined", -8.0, {255, 0, 0, 255}, {0, 0, 255, 255}},
        {"positive: outlined only", 8.0, {0, 0, 0, 0}, {0, 0, 255, 255}},
    };
    for (const Case& c : cases) {
        TextAttributes a;
        a.strokeWidth = c.stroke;
        a.strokeColor = blue;
        const RgbaPixels image = draw(a);
        const int y = 50;
        const int left = firstCovered(image, y, true);
        const int right = firstCovered(image, y, false);
        ASSERT_GT(left, 0) << c.what;
        ASSERT_GT(right, left + 20) << c.what;
        const Px middle = at(image, (left + right) / 2, y);
        EXPECT_NEAR(middle.a, c.middle.a, 3) << c.what;
        if (c.middle.a > 0) {
            EXPECT_NEAR(middle.r, c.middle.r, 3) << c.what;
        }
        const Px edge = at(image, left + 1, y);
        EXPECT_NEAR(edge.r, c.leftEdge.r, 40) << c.what;
        EXPECT_NEAR(edge.b, c.leftEdge.b, 40) << c.what;
    }

    // A shadow 6 pt right and down in green shows beside the glyph's right and bottom edges.
    const int plainRight = firstCovered(draw({}), 50, false);
    TextAttributes shadowed;
    shadowed.shadow = TextShadow{{6, 6}, 0, green};
    const RgbaPixels withShadow = draw(shadowed);
    const int shadowRight = firstCovered(withShadow, 50, false);
    EXPECT_NEAR(shadowRight, plainRight + 6, 1);
    const Px beside = at(withShadow, shadowRight - 1, 50);
    EXPECT_NEAR(beside.g, 255, 3);
    EXPECT_NEAR(beside.r, 0, 3);
    // A blurred shadow spreads past the sharp one and fades at its rim.
    shadowed.shadow->blur = 6;
    const RgbaPixels blurred = draw(shadowed);
    bool faint = false;
    for (int x = plainRight; x < blurred.width; x++) {
        const Px p = at(blurred, x, 50);
        if (p.a > 10 && p.a < 200) faint = true;
    }
    EXPECT_TRUE(faint);

    // A pattern colour fills the glyph with the tiled picture.
    TextAttributes patterned;
    patterned.patternImageName = "fontchange";
    patterned.patternImage = kit.art("fontchange", blue, 4);
    ASSERT_TRUE(patterned.patternImage);
    const RgbaPixels pattern = draw(patterned);
    const int pl = firstCovered(pattern, 50, true), pr = firstCovered(pattern, 50, false);
    const Px inside = at(pattern, (pl + pr) / 2, 50);
    EXPECT_NEAR(inside.b, 255, 3);
    EXPECT_NEAR(inside.r, 0, 3);
}

TEST(AttributedText, InlinePictureIsDrawnInItsBounds) {
    Kit kit;
    ASSERT_TRUE(kit.fonts);
    auto label = makeView<Label>({0, 0, 200, 60});
    label->setFont("FZLanTingKanHei-R-GBK", 12);
    AttributedString text = AttributedString::attachment({"icon", kit.art("icon", Color::rgb(0, 160, 0), 8), {0, -20, 46, 46}});
    text.append("等级尚未达到");
    label->setAttributedText(text);
    const RgbaPixels image = kit.renderer.render(*label, 1);
    // The picture starts the line: its left part is green from top to bottom of its 46 points.
    int greenRows = 0;
    for (int y = 0; y < image.height; y++) {
        const Px p = at(image, 20, y);
        if (p.a > 250 && p.g > 150 && p.r < 30) greenRows++;
    }
    EXPECT_NEAR(greenRows, 46, 2);
    EXPECT_GT(measureText(*kit.fonts, text, label->style(), {}).height, 45);
}

TEST(AttributedText, LabelsAndButtonsDumpTheirRuns) {
    auto label = makeView<Label>({0, 0, 200, 30});
    TextAttributes title;
    title.fontName = "YouSheBiaoTiHei";
    title.fontSize = 14;
    title.color = Color::white();
    title.strokeWidth = -2;
    title.strokeColor = Color::hex(0x795E18);
    TextAttributes struck;
    struck.strikethrough = true;
    AttributedString price("￥30", struck);
    label->setAttributedText(price);
    const auto dump = dumpTree(*label);
    EXPECT_EQ(dump["text"], "￥30");
    EXPECT_EQ(dump["attributedText"]["runs"][0]["strikethrough"], true);
    label->setText("plain");
    EXPECT_FALSE(dumpTree(*label).contains("attributedText")) << "plain text drops the attributed";

    auto button = makeView<Button>({0, 0, 75, 26});
    button->setAttributedTitle(AttributedString("充 值", title));
    button->setTitle("plain title", kControlSelected);
    auto shown = dumpTree(*button);
    EXPECT_EQ(shown["attributedTitle"]["text"], "充 值");
    EXPECT_EQ(shown["attributedTitle"]["runs"][0]["strokeWidth"], -2);
    EXPECT_EQ(shown["attributedTitle"]["runs"][0]["strokeColor"], "#795E18FF");
    button->setSelected(true);
    shown = dumpTree(*button);
    EXPECT_EQ(shown["title"], "plain title");
    EXPECT_EQ(shown["attributedTitle"]["text"], "充 值") << "the normal state's attributed title is the fallback";
}

// Text measuring shared by labels: one line, wrapped, truncated, ceiled; the SDKs' font names.
#include "platform/ui/label.h"
#include "platform/ui/text_layout.h"
#include "tests/support/glyph_shaping.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

using namespace platform::ui;

namespace {

// ASSERT_TRUE cannot be used in a function that returns a value, so a failure is recorded here
// with its reason and null is returned. Each test then asserts the pointer itself before using it.
std::unique_ptr<platform::FontLibrary> fonts() {
    std::string error;
    auto library = platform::FontLibrary::create(&error);
    EXPECT_TRUE(library) << error;
    return library;
}

}  // namespace

// The names stand for fonts that the library maps to another family, so the test needs WenQuanYi
// Micro Hei to be available. The glyph check makes sure that the substitute can draw Chinese text.
TEST(TextMeasure, SdkDisplayFontsResolveToTheCjkFont) {
    auto library = fonts();
    ASSERT_TRUE(library);
    for (const char* name : {"FZCuYuan-M03S", "FZLanTingKanHei-R-GBK", "FZZhengHeiS-B-GB", "FZLanTingHeiS-H-GB",
                             "YouSheBiaoTiHei"}) {
        auto font = library->font({name, 20});
        EXPECT_EQ(font->familyName(), "WenQuanYi Micro Hei") << name;
        EXPECT_EQ(font->missingGlyphs("领取奖励"), 0) << name;
    }
}

TEST(TextMeasure, OneLineIsTheCeiledAdvance) {
    auto library = fonts();
    ASSERT_TRUE(library);
    const TextStyle style{.fontName = "YouSheBiaoTiHei", .fontSize = 15};
    const std::string text = "每日签到 Day 3";
    const Size size = measureText(*library, text, style, {});
    // The advance comes from the font itself, without the layout, so the two ways of measuring
    // check each other.
    const float advance = library->font({"YouSheBiaoTiHei", 15})->measure(text);
    EXPECT_EQ(size.width, std::ceil(advance));
    // A value equal to its own floor is whole, which holds for the height as well as the width.
    EXPECT_EQ(size.width, std::floor(size.width));
    EXPECT_EQ(size.height, std::floor(size.height));
    EXPECT_GT(size.height, 15);
    // Empty text has no size at all, not even a line's height, although lineCount still counts one
    // line for it.
    EXPECT_EQ(measureText(*library, "", style, {}), (Size{0, 0}));
}

TEST(TextMeasure, WrappedAndTruncated) {
    auto library = fonts();
    ASSERT_TRUE(library);
    const TextStyle style{.fontName = "FZLanTingKanHei-R-GBK", .fontSize = 14};
    const std::string text = "活动规则：每位玩家每天可以领取一次奖励，奖励在次日零点重置，过期不补发。";
    const Size line = measureText(*library, text, style, {});
    // One character gives the height of a single line, the unit in which the cases below count
    // lines.
    const Size oneLineHigh = measureText(*library, "活", style, {});
    struct Case {
        const char* what;
        TextBox box;
        int lines;  // expected line count; 0: more than 2
    };
    // The box gives width, height, line limit and whether to truncate, with 0 for no limit. The
    // text is 36 full-width characters, about 504 points at size 14. Half of that plus 20 holds
    // about 19 characters, so two lines are enough; 100 points hold 7, so at least six are needed.
    // The extra point in the three-line boxes keeps rounding from costing the third line.
    const Case cases[] = {
        {"wide enough for one line", {line.width + 10, 0, 0, false}, 1},
        {"two lines' worth", {std::ceil(line.width / 2) + 20, 0, 0, false}, 2},
        {"narrow, unlimited", {100, 0, 0, false}, 0},
        {"narrow, two lines at most", {100, 0, 2, false}, 2},
        {"narrow, truncated in a box of three lines", {100, oneLineHigh.height * 3 + 1, 0, true}, 3},
        {"narrow, box ignored without truncation", {100, oneLineHigh.height * 3 + 1, 0, false}, 0},
    };
    for (const Case& c : cases) {
        const Size size = measureText(*library, text, style, c.box);
        // Rounding to the nearest whole number absorbs the small differences left by ceiled
        // heights.
        const int lines = static_cast<int>(std::lround(size.height / oneLineHigh.height));
        if (c.lines == 0) {
            // At least four lines are asked for, so that a box three lines high which wrongly cut
            // the text would be noticed.
            EXPECT_GT(lines, 3) << c.what;
        } else {
            EXPECT_EQ(lines, c.lines) << c.what;
        }
        EXPECT_LE(size.width, std::max(c.box.width, 0.0)) << c.what;
    }
    // Line spacing adds between lines.
    TextStyle spaced = style;
    spaced.lineSpacing = 5;
    // Two lines have one gap between them, so the height grows by 5 and not by 10.
    EXPECT_EQ(measureText(*library, text, spaced, {100, 0, 2, false}).height,
              measureText(*library, text, style, {100, 0, 2, false}).height + 5);
}

TEST(TextMeasure, LabelsSizeToTheirText) {
    auto library = fonts();
    ASSERT_TRUE(library);
    Label label;
    label.setFrame({10, 20, 80, 10});
    label.setFont("FZCuYuan-M03S", 16);
    label.setText("倒计时 00:59:59");
    // Only the size changes: the 80 x 10 frame takes the size of its text and the origin stays at
    // 10, 20.
    label.sizeToFit(*library);
    EXPECT_EQ(label.frame().origin, (Point{10, 20}));
    EXPECT_EQ(label.bounds().size, measureText(*library, label.text(), label.style(), {}));
    // Zero lifts the line limit, so the width of 60 makes the text wrap. The label's bounds still
    // hold the one-line size that the wrapped height is compared with.
    label.setNumberOfLines(0);
    const Size wrapped = label.sizeThatFits(*library, 60);
    EXPECT_LE(wrapped.width, 60);
    EXPECT_GT(wrapped.height, label.bounds().size.height);
}

// A text whose first line is set in a larger font than the base style: measured in a box as high
// as its own lines it keeps them all, as drawing in that box does.
TEST(TextMeasure, ATextCutByHeightInABoxOfItsOwnHeightKeepsEveryLine) {
    auto library = fonts();
    ASSERT_TRUE(library);
    TextAttributes large;
    large.fontName = "YouSheBiaoTiHei";
    large.fontSize = 22;
    TextAttributes small;
    small.fontName = "FZLanTingKanHei-R-GBK";
    small.fontSize = 14;
    AttributedString text("描边空心 花纹阴影 ", large);
    text.append("￥60 下划线 X1 确定 每日签到领取奖励", small);
    const TextStyle style{.fontName = "FZLanTingKanHei-R-GBK", .fontSize = 14};
    const double width = 220;
    const Size whole = measureText(*library, text, style, {width, 0, 0, false});
    // The unwrapped height already includes the 22 point run, so anything higher must come from a
    // second line and not from the larger font.
    ASSERT_GT(whole.height, measureText(*library, text, style, {}).height) << "two lines at least";
    // Truncation is on and the box has no room to spare, so a cut that misjudged the height of the
    // larger line would lose text here.
    EXPECT_EQ(measureText(*library, text, style, {width, whole.height, 0, true}), whole);
    Label label;
    label.setNumberOfLines(0);
    // Both runs name their own font and size, so the label gives the same size although its own
    // style is left as it was.
    label.setAttributedText(text);
    EXPECT_EQ(label.sizeThatFits(*library, width), whole);
}

TEST(TextMeasure, ALabelsHeightByWidthWrapsAtTheWidthOverAnyNumberOfLines) {
    auto library = fonts();
    ASSERT_TRUE(library);
    const TextStyle style{.fontName = "FZLanTingKanHei-R-GBK", .fontSize = 14};
    const std::string text = "活动规则：每位玩家每天可以领取一次奖励，奖励在次日零点重置，过期不补发。";
    // 36 characters of about 14 points need some 504, so 1000 holds them in one line. A width of
    // 120 holds 8 of them, which makes at least five lines.
    const double oneLine = labelHeight(*library, 1000, text, style);
    const double narrow = labelHeight(*library, 120, text, style);
    EXPECT_EQ(oneLine, measureText(*library, "活", style, {}).height);
    EXPECT_EQ(narrow, measureText(*library, text, style, TextBox{120, 0, 0, false}).height);
    EXPECT_GT(narrow, 3 * oneLine) << "wrapped over more than three lines";
    EXPECT_EQ(labelHeight(*library, 120, "", style), 0);
}

// Lines end at line breaks and, within a width, where a long line wraps, as the label draws it.
TEST(TextMeasure, LinesCountLineBreaksAndWrappedLines) {
    auto library = fonts();
    ASSERT_TRUE(library);
    const TextStyle style{.fontName = "PingFang SC", .fontSize = 16};
    const std::string longLine = "a long line of typed words that goes on past the width, 还有几个中文字也一起换行";
    struct Case {
        std::string text;
        double width;
        int lines;  // 0: as many as the laid-out height holds, more than 2
    };
    // A width of 0 means no wrapping, so only line breaks count there. Each break opens a line
    // even when nothing follows it: "one\n" has two lines and "\n\n" three.
    const Case cases[] = {
        {"", 0, 1},           {"", 120, 1},         {"one", 120, 1},    {"one\ntwo", 120, 2},
        {"one\n", 120, 2},    {"\n\n", 0, 3},        {longLine, 0, 1},   {longLine, 120, 0},
        {"short\n" + longLine, 120, 0},
    };
    const double line = lineHeight(*library, style);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " in " + std::to_string(c.width));
        const int lines = lineCount(*library, c.text, style, c.width);
        if (c.lines > 0) {
            EXPECT_EQ(lines, c.lines);
            continue;
        }
        EXPECT_GT(lines, 2);
        const double height = measureText(*library, c.text, style, TextBox{c.width, 0, 0, false}).height;
        // The count is checked against a height measured separately. Measured heights are whole
        // points while a line's height need not be, hence the tolerance of one point.
        EXPECT_NEAR(lines * line, height, 1.0);
    }
}

// A word no line holds (a pasted key, a hostile page's text) breaks at characters, line after line:
// counting and drawing its lines shapes each glyph a few times, not once for every line it fills,
// so twice the word costs about twice the shaping. Its lines are full but for the last.
TEST(TextMeasure, AWordNoLineHoldsIsLaidOutInWorkThatGrowsWithIt) {
    auto library = fonts();
    ASSERT_TRUE(library);
    const TextStyle style{.fontName = "PingFang SC", .fontSize = 18};
    constexpr double kWidth = 315;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 320, 240);
    cairo_t* cr = cairo_create(surface);
    struct Work {
        int lines = 0;
        size_t counting = 0;
        size_t drawing = 0;
    };
    // The shaping counter is read before and after each step and only the difference is kept, so
    // shaping done earlier does not matter. Counting and drawing are measured apart, as either
    // could become slow without the other.
    auto layOut = [&](size_t length) {
        const std::string word(length, 'w');
        Work work;
        size_t before = larch::testing::glyphsShaped();
        work.lines = lineCount(*library, word, style, kWidth);
        work.counting = larch::testing::glyphsShaped() - before;
        before = larch::testing::glyphsShaped();
        drawText(cr, *library, AttributedString(word), style, Rect{0, 0, kWidth, 240}, TextBox{kWidth, 0, 0, false},
                 VerticalPlacement::Top);
        work.drawing = larch::testing::glyphsShaped() - before;
        return work;
    };
    // The cast drops the fraction, as a line takes whole characters only: were a character 13
    // points wide, 315 / 13 = 24.2 would give 24 to a line.
    const size_t perLine = static_cast<size_t>(kWidth / library->font({"PingFang SC", 18})->measure("w"));
    const Work small = layOut(4000);
    const Work large = layOut(8000);
    // The lambda draws through this context, so it must not be called after this point.
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    // A line left partly empty in the middle of the word would push the count above this quotient.
    // Two lines of slack cover the last line and rounding.
    EXPECT_NEAR(small.lines, 4000.0 / static_cast<double>(perLine), 2);
    EXPECT_NEAR(large.lines, 8000.0 / static_cast<double>(perLine), 2);
    // A count of zero would mean that the counter saw no shaping, and the comparison below would
    // say nothing.
    EXPECT_GT(small.counting, 0u);
    // Twice the word should cost about twice the shaping, while shaping the rest again for every
    // line would cost about four times. The bound of two and a half lies between: 10000 glyphs for
    // the small word allow fewer than 25000 for the large. Multiplying before dividing keeps the
    // half in whole numbers.
    EXPECT_LT(large.counting, small.counting * 5 / 2) << small.counting << " glyphs shaped for 4000, " << large.counting
                                                      << " for 8000";
    EXPECT_LT(large.drawing, small.drawing * 5 / 2) << small.drawing << " glyphs shaped for 4000, " << large.drawing
                                                    << " for 8000";
}

TEST(TextMeasure, AFontFittedToItsBoxIsTheLargestThatFitsAndNoSmallerThanAsked) {
    auto library = fonts();
    ASSERT_TRUE(library);
    Label label;
    label.setFont("YouSheBiaoTiHei", 10);
    label.setText("活动期间充值即可领取对应档位的福袋。");
    label.setFrame({0, 0, 224, 18});
    // The arguments after the fonts are the largest and the smallest size allowed. The text has 18
    // characters, so 20 points would need about 360 of the 224 available, and the fit lies near
    // 224 / 18 = 12.4.
    fitFontSize(label, *library, 20, 10);
    const double fitted = label.style().fontSize;
    EXPECT_LT(fitted, 20);
    EXPECT_GT(fitted, 10);
    EXPECT_LE(label.sizeThatFits(*library, 0).width, 224) << "fits its width";
    // The search may stop short of the exact limit, but by less than half a point.
    label.setFont("YouSheBiaoTiHei", fitted + 0.5);
    EXPECT_GT(label.sizeThatFits(*library, 0).width, 224) << "half a point more does not";
    // Short text in a box as high as its line keeps the largest size; text that fits nowhere gets
    // the smallest.
    label.setFrame({0, 0, 224, 30});
    label.setText("新春献礼");
    // Four characters at 20 points take about 80 of the 224, and the box is higher than before, so
    // nothing forces a smaller size.
    fitFontSize(label, *library, 20, 10);
    EXPECT_EQ(label.style().fontSize, 20);
    label.setText(std::string(200, 'W'));
    // The smallest size is a floor and not a promise: the text still overflows at 10, and the
    // label gets 10 all the same.
    fitFontSize(label, *library, 20, 10);
    EXPECT_EQ(label.style().fontSize, 10);
    // Two lines in a box two lines high.
    label.setNumberOfLines(2);
    label.setText("活动期间充值即可领取对应档位的福袋，每档限领一次，过期不补发。");
    label.setFrame({0, 0, 224, 40});
    fitFontSize(label, *library, 20, 8);
    const Size two = label.sizeThatFits(*library, 224);
    EXPECT_LE(two.height, 40);
    EXPECT_GT(label.style().fontSize, 10) << "two lines hold more than one";
}

// Text field layout with a fake measurer (10 units per code point): CR/LF, word wrap, CJK,
// widths 0 and −1, the always-advancing fallbacks, placement; and the word-break scanner against
// the regular expression it replaces.
#include "engine/render2d/displaylist/display_list.h"
#include "engine/render2d/displaylist/graphics_node.h"
#include "engine/render2d/displaylist/text_field_node.h"
#include "engine/render2d/displaylist/text_layout.h"
#include "engine/render2d/displaylist/text_word_breaks.h"
#include "tests/engine/render2d/displaylist/display_list_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

namespace larch {
namespace {

// Lays out text fields with a measurer whose widths can be worked out by hand, and checks lines,
// placed runs and decorations. Counting the bytes that don't continue a UTF-8 sequence gives the
// code points, so multi-byte characters are as wide as Latin ones. Field prepares a node and a
// measurer; lineTexts runs the layout and joins each line's runs, while placeTextRuns and
// prepareTextField are called directly and bring the layout up to date themselves. The measurer
// also counts its work, which shows when layout is skipped and how its cost grows. The last tests
// compare word breaks as byte offsets.
size_t codePoints(std::string_view text) {
    size_t count = 0;
    for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

class FakeMeasurer : public TextMeasurer {
public:
    float measureTextWidth(std::string_view text, const std::string&, bool, bool, float) override {
        // Counts width calls alone; cuts show up only in measuredBytes.
        ++measures;
        measuredBytes += text.size();
        return 10.0f * static_cast<float>(codePoints(text));
    }
    // Answers how many bytes from the start fit in maxWidth, or -1 when the whole text fits.
    // "hello world" at 45 gives 4, as a fifth glyph would reach 50; an exact fit is allowed. If
    // not even the first glyph fits the answer is 0, and the layout must move forward without its
    // help.
    int32_t cutTextWithWidth(std::string_view text, const std::string&, bool, bool, float maxWidth, float) override {
        measuredBytes += text.size();
        // A fixed answer lets a test make the cut contradict the measured width.
        if (cutAnswer) return *cutAnswer;
        size_t bytes = 0;
        float width = 0;
        while (bytes < text.size()) {
            size_t next = bytes + 1;
            while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) ++next;
            if (width + 10 > maxWidth) return static_cast<int32_t>(bytes);
            width += 10;
            bytes = next;
        }
        return -1;
    }
    std::optional<int32_t> cutAnswer;
    int measures = 0;
    // Bytes handed to the measurer, to measure or to cut: what shaping the text costs.
    size_t measuredBytes = 0;
};

struct Field {
    DisplayList list;
    TextFieldNode& node = *static_cast<TextFieldNode*>(list.createNode(7));
    FakeMeasurer measurer;

    Field(std::string_view text, float width, bool wrap = false) {
        node.setProperty(kTextText, words(text));
        node.setPropFloat(kTextExplicitWidth, width);
        node.setPropFloat(kTextFontSize, 20);
        node.setPropInt(kTextWordWrap, wrap ? 1 : 0);
    }
    static std::vector<int32_t> words(std::string_view text) {
        // The extra word leaves at least one zero byte behind the text: 4 bytes take 2 words, and
        // so do 5. setProperty can then find the end.
        std::vector<int32_t> out(text.size() / 4 + 1, 0);
        std::memcpy(out.data(), text.data(), text.size());
        return out;
    }
    std::vector<std::string> lineTexts() {
        layoutTextField(node, measurer);
        std::vector<std::string> out;
        for (const TextLine& line : node.lines) {
            std::string text;
            for (const LineRun& run : line.lineRuns) text += run.text;
            out.push_back(text);
        }
        return out;
    }
};

using Lines = std::vector<std::string>;

struct LayoutCase {
    const char* name;
    std::string text;
    float width;
    bool wrap;
    Lines lines;
};

// GoogleTest calls this to print a parameter, so failures show the case's name and not its raw
// bytes.
void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.name; }

class LayoutTableTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTableTest, BreaksIntoLines) {
    const LayoutCase& c = GetParam();
    Field field(c.text, c.width, c.wrap);
    EXPECT_EQ(field.lineTexts(), c.lines);
    EXPECT_EQ(field.node.propInt(kTextLineCount), static_cast<int32_t>(c.lines.size()));
}

// "hello " is 6 glyphs, so 60 fits in 65 and the space stays on the first line. At 45 four glyphs
// fit; "efgh" fills its line to 40, so the space moves down and opens " ij". A full-width comma
// may not start a line, hence "ab，" at 30 of 35. At width 5 no glyph fits, yet each line takes one
// so that the layout ends, whereas width 0 gives no lines at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutTableTest,
    ::testing::Values(LayoutCase{"CrLfIsOneBreak", "a\r\nb", -1, false, Lines{"a", "b"}},
                      LayoutCase{"TwoLfMakeAnEmptyLine", "a\n\nb", -1, false, Lines{"a", "", "b"}},
                      LayoutCase{"LfCrIsOneBreak", "a\n\rb", -1, false, Lines{"a", "b"}},
                      LayoutCase{"CrAlone", "a\rb", -1, false, Lines{"a", "b"}},
                      LayoutCase{"WidthMinusOneNeverBreaks", "hello world hello world", -1, true,
                                 Lines{"hello world hello world"}},
                      LayoutCase{"HelloWorldBreaksAfterTheSpace", "hello world", 65, true, Lines{"hello ", "world"}},
                      LayoutCase{"WithoutWrapByCharacters", "hello world", 65, false, Lines{"hello ", "world"}},
                      LayoutCase{"WithoutWrapCutsMidWord", "hello world", 45, false, Lines{"hell", "o wo", "rld"}},
                      LayoutCase{"WordTooLongIsCut", "abcdefgh ij", 45, true, Lines{"abcd", "efgh", " ij"}},
                      LayoutCase{"CjkBreaksByCharacter", "你好世界朋友们", 35, true, Lines{"你好世", "界朋友", "们"}},
                      LayoutCase{"FullWidthCommaStaysWithItsWord", "ab，cd", 35, true, Lines{"ab，", "cd"}},
                      LayoutCase{"WidthZeroNoLines", "hello", 0, true, Lines{}},
                      LayoutCase{"NarrowerThanAGlyphStillAdvances", "abc", 5, true, Lines{"a", "b", "c"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextLayoutTest, WidthZeroGivesNoTextSize) {
    Field field("hello", 0);
    field.lineTexts();
    EXPECT_EQ(field.node.propFloat(kTextWidth), 0);
    EXPECT_EQ(field.node.propFloat(kTextHeight), 0);
}

TEST(TextLayoutTest, LinesCarryWidthHeightAndBytes) {
    Field field("hello world", 65, true);
    field.lineTexts();
    ASSERT_EQ(field.node.lines.size(), 2u);
    // The trailing space counts in both width and charCount. The text's width is that of its
    // widest line, 60 against 50, and its height is 2 times 20.
    EXPECT_EQ(field.node.lines[0].width, 60);
    EXPECT_EQ(field.node.lines[0].height, 20);
    EXPECT_EQ(field.node.lines[0].charCount, 6);
    EXPECT_EQ(field.node.propFloat(kTextWidth), 60);
    EXPECT_EQ(field.node.propFloat(kTextHeight), 40);
}

TEST(TextLayoutTest, AGlyphWiderThanTheFieldLogsAWarningPerLine) {
    testing::LogCapture log;
    Field field("你好", 5, false);
    EXPECT_EQ(field.lineTexts(), (Lines{"你", "好"}));
    // The capture has to exist before the layout runs. Two lines each take one glyph that is too
    // wide, so there are two warnings.
    EXPECT_EQ(log.count("getLinesArr measureText warning"), 2);
}

TEST(TextLayoutTest, ACombiningMarkStaysWithItsLetter) {
    Field field("e\xCC\x81x", 5, false);
    // The fake measurer counts the mark as a glyph of its own, so it is the layout that keeps the
    // three bytes together when it takes one character by force.
    EXPECT_EQ(field.lineTexts(), (Lines{"e\xCC\x81", "x"}));
}

TEST(TextLayoutTest, ACutAnsweringMinusOnePlacesTheWholeSegment) {
    testing::LogCapture log;
    Field field("abcdef", 25, false);
    // The text is 60 wide in a field of 25, so measuring says it doesn't fit while the cut says it
    // does. Placing the whole segment resolves this and keeps the layout moving.
    field.measurer.cutAnswer = -1;
    EXPECT_EQ(field.lineTexts(), (Lines{"abcdef"}));
    EXPECT_EQ(log.count("measureText warning"), 1);
}

TEST(TextLayoutTest, ALongTextIsLaidOutWithoutRecursion) {
    std::string text;
    for (int i = 0; i < 20000; ++i) text += "word ";
    Field field(text, 1000, true);
    const Lines lines = field.lineTexts();
    // 20,000 words of 5 characters at 100 characters a line make 1,000 lines, so a layout that
    // called itself for each line would go 1,000 calls deep.
    ASSERT_EQ(lines.size(), 1000u);
    // The spaces are replaced as a whole, so the expected line is simply "word " 20 times over.
    EXPECT_EQ(lines[0], std::string(100, ' ').replace(0, 100, [] {
        std::string s;
        for (int i = 0; i < 20; ++i) s += "word ";
        return s;
    }()));
}

// Each line measures what it holds (and a little more), not the rest of the text: twice the text
// costs about twice the measuring, however narrow the field and whether or not it wraps words.
struct MeasuringCase {
    const char* name;
    float width;
    bool wrap;
    // Sets the expected line count. Fifty glyphs fit in 500, but with word wrap a line ends after
    // 8 groups of five letters and a space, which is 48.
    size_t charactersPerLine;
};

void PrintTo(const MeasuringCase& c, std::ostream* out) { *out << c.name; }

class MeasuringGrowthTest : public ::testing::TestWithParam<MeasuringCase> {};

TEST_P(MeasuringGrowthTest, MeasuringGrowsWithTheText) {
    const MeasuringCase& c = GetParam();
    testing::LogCapture log;  // a field narrower than a glyph warns on every line
    // Each call builds a new field, so its byte count starts from zero and the two lengths can be
    // compared.
    auto measured = [&](size_t length) {
        std::string text;
        for (size_t i = 0; i < length; ++i) text += i % 6 == 5 ? ' ' : static_cast<char>('a' + i % 10);
        Field field(text, c.width, c.wrap);
        const Lines lines = field.lineTexts();
        // Whole words don't fill lines evenly, so the count may be off by a fifth and one more.
        EXPECT_NEAR(static_cast<double>(lines.size()), static_cast<double>(length / c.charactersPerLine),
                    static_cast<double>(length / c.charactersPerLine) * 0.2 + 1);
        std::string joined;
        for (const std::string& line : lines) joined += line;
        // No character, spaces at the breaks included, may be lost or placed twice.
        EXPECT_EQ(joined, text);
        return field.measurer.measuredBytes;
    };
    const size_t small = measured(2000);
    const size_t large = measured(4000);
    // Linear cost doubles with the text, and 2.5 times leaves some slack. Measuring the whole rest
    // for each line would come to about 4 times.
    EXPECT_LT(large, small * 5 / 2) << "2000 characters: " << small << " bytes measured, 4000: " << large;
}

INSTANTIATE_TEST_SUITE_P(Cases, MeasuringGrowthTest,
                         ::testing::Values(MeasuringCase{"WordWrapAtWidthOne", 1, true, 1},
                                           MeasuringCase{"CutAtWidthOne", 1, false, 1},
                                           MeasuringCase{"WordWrapAtFiftyCharacters", 500, true, 48},
                                           MeasuringCase{"CutAtFiftyCharacters", 500, false, 50}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextLayoutTest, LayoutOnlyWhenStale) {
    Field field("hello", -1);
    field.lineTexts();
    const int measured = field.measurer.measures;
    field.lineTexts();
    // The second call finds nothing changed since the first and measures no widths.
    EXPECT_EQ(field.measurer.measures, measured);
}

TEST(TextLayoutTest, PlacementCentersLinesAndMiddlesTheBlock) {
    Field field("ab\nabcd", 100);
    // The value 2 centers on either axis. Across, "ab" is 20 wide and starts at (100 - 20) / 2 =
    // 40, "abcd" at (100 - 40) / 2 = 30.
    field.node.setPropInt(kTextAlignH, 2);
    field.node.setPropInt(kTextAlignV, 2);
    field.node.setPropFloat(kTextExplicitHeight, 100);
    placeTextRuns(field.node, field.measurer);
    ASSERT_EQ(field.node.placedRuns.size(), 2u);
    // Block of 40 in 100: starts at 30; each line's y is its middle minus half the size.
    EXPECT_EQ(field.node.placedRuns[0].x, 40);
    EXPECT_EQ(field.node.placedRuns[0].y, 40);
    EXPECT_EQ(field.node.placedRuns[1].x, 30);
    EXPECT_EQ(field.node.placedRuns[1].y, 60);
}

TEST(TextLayoutTest, TallMultilineFieldScrollsAndStopsAtItsHeight) {
    Field field("l1\nl2\nl3\nl4\nl5", 100);
    field.node.setPropInt(kTextMultiline, 1);
    field.node.setPropFloat(kTextExplicitHeight, 40);
    // Scroll lines count from 1 while placed.line counts from 0, so 2 begins at index 1. From
    // there the middles lie at 10, 30 and 50, and the third is past the height of 40.
    field.node.setPropInt(kTextScrollLine, 2);
    placeTextRuns(field.node, field.measurer);
    std::vector<size_t> shown;
    for (const PlacedRun& placed : field.node.placedRuns) shown.push_back(placed.line);
    // From line 2; a line is placed while its middle lies inside the 40 high field.
    EXPECT_EQ(shown, (std::vector<size_t>{1, 2}));
}

TEST(TextLayoutTest, SingleLineInputReportsTheFontSize) {
    Field field("a\nb\nc", 100);
    field.node.setPropInt(kTextFieldType, 1);
    // The three lines would be 60 high, but an input field that isn't multiline answers with one
    // font size.
    EXPECT_EQ(textFieldTextHeight(field.node, field.measurer), 20);
}

TEST(TextLayoutTest, BackgroundBorderAndUnderlineBecomeDecorations) {
    Field field("ab", 100);
    field.node.setPropInt(kTextBackground, 1);
    field.node.setPropInt(kTextBorder, 1);
    field.node.runs[0].format = std::make_unique<TextFormat>();
    field.node.runs[0].format->underline = 1;
    field.node.runs[0].format->size = -1;
    prepareTextField(field.node, field.measurer);
    ASSERT_TRUE(field.node.decorations);
    ASSERT_EQ(field.node.underlines.size(), 1u);
    // The underline is as long as its run, two glyphs of 10, and not as wide as the field.
    EXPECT_EQ(field.node.underlines[0].width, 20);
    // Fill, border stroke, underline stroke.
    EXPECT_EQ(field.node.decorations->paths().size(), 3u);
    EXPECT_EQ(field.node.textBox.size.width, 106);
}

// The expression the scanner replaces, searched the same way.
std::vector<int32_t> regexBreaks(const std::string& text) {
    // std::regex compares single chars, so each UTF-8 byte of the punctuation is a class member of
    // its own, and the scanner must agree with that byte by byte. Being static, the expression is
    // compiled once.
    static const std::regex expression("(?=\\b|\\s)(?![。，！、》…）)}”】\\.\\,\\!\\?\\]\\:])", std::regex::ECMAScript);
    std::vector<int32_t> positions{0};
    size_t at = 0;
    std::smatch match;
    // Each search starts at the last position, and match_not_bow keeps the start of that shortened
    // range from counting as a word boundary.
    while (at <= text.size() &&
           std::regex_search(text.cbegin() + static_cast<ptrdiff_t>(at), text.cend(), match, expression,
                             std::regex_constants::match_not_bow)) {
        const auto p = at + static_cast<size_t>(match.position(0));
        // A match right where the search began would repeat forever, so the position moves on by
        // one byte, and that place is recorded even if the expression doesn't match there.
        at = p == at ? at + 1 : p;
        positions.push_back(static_cast<int32_t>(at));
        if (at > text.size()) break;
    }
    // The end is always a break. In "end." the boundary before the dot is rejected and nothing
    // matches behind it, so the loop finds no break and this adds 4.
    if (positions.back() < static_cast<int32_t>(text.size())) positions.push_back(static_cast<int32_t>(text.size()));
    return positions;
}

TEST(WordBreaksTest, SameAsTheRegularExpressionOnSamples) {
    const std::vector<std::string> samples = {
        "hello world", "a", "", "  two  spaces ", "end.", "why? yes!", "x_y z9 (q)", "tab\there\nnew",
        "你好，世界。", "mixed 中文 text", "（括号）【注】", "a…b", "he said “hi” ok", "1,2,3:4]5}6",
        "word, word. word!", "_under_ score",
    };
    for (const std::string& sample : samples) {
        EXPECT_EQ(findWordBreaks(sample), regexBreaks(sample)) << sample;
    }
}

TEST(WordBreaksTest, HelloWorldPositions) {
    // 5 is the boundary before the space, 6 the one-byte step over it, and 11 the end of the last
    // word.
    EXPECT_EQ(findWordBreaks("hello world"), (std::vector<int32_t>{0, 5, 6, 11}));
}

}  // namespace
}  // namespace larch

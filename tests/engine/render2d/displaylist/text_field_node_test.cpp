// Text field property slots and rich text as the update stream writes them.
#include "engine/render2d/displaylist/display_list.h"
#include "engine/render2d/displaylist/text_field_node.h"
#include "tests/engine/render2d/displaylist/display_list_test_support.h"

#include <gtest/gtest.h>

namespace larch {
namespace {

using testing::StreamWriter;

// Drives text field nodes by two routes, setProperty with raw words and an update stream run over
// the display list, then reads back slots, runs and dirty flags. The cast is valid because node
// type 7 is a text field. setProperty answers how many words it used, while a stream command
// carries its own word count, which bounds what a property may read. Many tests first set
// textDirty or needsLayout to 0, because a fresh node isn't clean and a change couldn't be seen
// otherwise.
TextFieldNode& freshText(DisplayList& list) { return *static_cast<TextFieldNode*>(list.createNode(7)); }

TEST(TextFieldNodeTest, StartsWithTheSlotDefaults) {
    DisplayList list;
    TextFieldNode& text = freshText(list);
    EXPECT_EQ(text.propFloat(kTextFontSize), 30);
    // Defaults are stored as they are, past the conversion that a written color goes through: here
    // the slot holds -1, whereas writing -1 stores 0.
    EXPECT_EQ(text.propInt(kTextColor), -1);
    EXPECT_EQ(text.propFloat(kTextExplicitWidth), -1);
    EXPECT_EQ(text.propInt(kTextBackgroundColor), 0xFFFFFF);
    // A fresh node has -1 here and not the 1 that a later change sets.
    EXPECT_EQ(text.textDirty, -1);
    EXPECT_EQ(text.fontFamily, "Arial");
    ASSERT_EQ(text.runs.size(), 1u);
    EXPECT_TRUE(text.runs[0].text.empty());
}

struct TextColorCase {
    int32_t written;
    uint32_t stored;
};

class TextColorTest : public ::testing::TestWithParam<TextColorCase> {};

TEST_P(TextColorTest, ConvertedOnWrite) {
    DisplayList list;
    TextFieldNode& text = freshText(list);
    // Both of these slots hold colors and must convert alike.
    for (int32_t index : {2, 17}) {
        const int32_t words[] = {GetParam().written};
        EXPECT_EQ(text.setProperty(index, words), 1);
        EXPECT_EQ(static_cast<uint32_t>(text.propInt(index)), GetParam().stored);
    }
}

// A written RGB value moves up 8 bits and gets 0xFF as its low byte: 0x123456 becomes 0x123456FF.
// Bits above 24 fall off, so 0x1FFFFFF ends as 0xFFFFFFFF, and -2 becomes 0xFFFFFEFF. By the same
// sum -1 would be opaque white, but it is a special case that stores 0.
INSTANTIATE_TEST_SUITE_P(Colors, TextColorTest,
                         ::testing::Values(TextColorCase{0xFF0000, 0xFF0000FFu}, TextColorCase{-1, 0}, TextColorCase{0x1FFFFFF, 0xFFFFFFFFu},
                                           TextColorCase{0x123456, 0x123456FFu}, TextColorCase{-2, 0xFFFFFEFFu}));

TEST(TextFieldNodeTest, StreamWritesTextFontAndRawSlots) {
    DisplayList list;
    TextFieldNode& text = freshText(list);
    // Registered before the stream runs, so that the family name written below can be replaced by
    // its path.
    list.registerCustomFont("Pixel", "/fonts/pixel.ttf");
    std::array<float, 4> sizes{};
    text.sizeOut = &sizes;
    StreamWriter w;
    // The count covers the value words without the slot index: "hello" and its NUL are 6 bytes, so
    // 2 words.
    w.cmd(UpdateCmd::kSetTextProperty).i(text.id).i(2).i(kTextText).s("hello");
    w.cmd(UpdateCmd::kSetTextProperty).i(text.id).i(2).i(kTextFontFamily).s("Pixel");
    w.cmd(UpdateCmd::kSetTextProperty).i(text.id).i(1).i(kTextExplicitWidth).f(120);
    w.cmd(UpdateCmd::kSetTextProperty).i(text.id).i(1).i(kTextWordWrap).i(1);
    EXPECT_EQ(testing::runStream(list, w), UpdateStreamResult::kCompleted);
    EXPECT_EQ(text.text, "hello");
    ASSERT_EQ(text.runs.size(), 1u);
    EXPECT_EQ(text.runs[0].text, "hello");
    // Plain text replaces the runs with a single one whose null format means the field's own
    // properties apply.
    EXPECT_EQ(text.runs[0].format, nullptr);
    EXPECT_EQ(text.fontFamily, "/fonts/pixel.ttf");
    EXPECT_EQ(text.propFloat(kTextExplicitWidth), 120);
    // An explicit width is copied to sizeOut as well as to its slot, so the array has to be
    // attached before the write.
    EXPECT_EQ(sizes[0], 120);
    EXPECT_EQ(text.propInt(kTextWordWrap), 1);
    EXPECT_EQ(text.textDirty, 1);
    EXPECT_EQ(text.needsLayout, 1);
    EXPECT_TRUE(text.cacheDirty);
    EXPECT_EQ(text.getWidth(), 120);
}

TEST(TextFieldNodeTest, IndexesOutsideTheSlotsAreIgnoredAndTheWordsConsumed) {
    DisplayList list;
    TextFieldNode& text = freshText(list);
    for (int32_t index : {28, 40, -1, INT32_MIN, INT32_MAX}) {
        StreamWriter w;
        w.cmd(UpdateCmd::kSetTextProperty).i(text.id).i(2).i(index).i(7).i(7);
        // This command runs correctly only if both value words of the ignored property were
        // skipped. Its x differs in each pass (28, 40, -1, -48, 47), so a value left from the pass
        // before can't satisfy the check.
        w.cmd(UpdateCmd::kSetX).i(text.id).f(static_cast<float>(index % 100));
        text.textDirty = 0;
        EXPECT_EQ(testing::runStream(list, w), UpdateStreamResult::kCompleted) << index;
        EXPECT_EQ(text.x, static_cast<float>(index % 100)) << index;
        EXPECT_EQ(text.textDirty, 0) << index;
    }
    const int32_t none[] = {5};
    // A direct call answers 0 words for such an index, so the stream has to move on by the
    // command's count and not by this answer.
    EXPECT_EQ(text.setProperty(kTextPropertyCount, none), 0);
}

TEST(TextFieldNodeTest, AStringWithoutNulEndsAtTheCommand) {
    DisplayList list;
    TextFieldNode& text = freshText(list);
    // The lowest byte comes first in memory, so 0x61 is the "a".
    const int32_t words[] = {0x64636261};  // "abcd" with no NUL
    EXPECT_EQ(text.setProperty(kTextText, words), 1);
    EXPECT_EQ(text.text, "abcd");
}

// Words of a rich-text block: count, then runs of flag, [7 format words, family], text.
struct RichRun {
    // Decides whether the format words are written at all; without it the fields up to family are
    // ignored.
    bool formatted;
    int32_t color = 0;
    float size = 0;
    float stroke = 0;
    int32_t bold = 0;
    std::string family;
    std::string text;
};

// The count is passed apart from the runs so that a test can announce more runs than it writes.
StreamWriter& writeRichText(StreamWriter& w, int32_t count, const std::vector<RichRun>& runs) {
    w.i(count);
    for (const RichRun& run : runs) {
        w.i(run.formatted ? 1 : 0);
        if (run.formatted) w.i(run.color).i(-1).f(run.size).f(run.stroke).i(run.bold).i(0).i(1).s(run.family);
        w.s(run.text);
    }
    return w;
}

TEST(TextFieldNodeTest, RichTextRunsWithFormats) {
    DisplayList list;
    TextFieldNode& text = freshText(list);
    const int32_t strokeWords[] = {std::bit_cast<int32_t>(2.5f)};
    // Stroke and bold are set on the field first, so that the run below, which gives -1 for both,
    // has values to take over.
    text.setProperty(kTextStroke, strokeWords);
    const int32_t boldWords[] = {1};
    text.setProperty(kTextBold, boldWords);
    StreamWriter block;
    writeRichText(block, 2, {{true, 0x00FF00, 24, -1, -1, "", "green"}, {false, 0, 0, 0, 0, "", "plain"}});
    const std::vector<int32_t> all = block.finish();
    // finish() puts two words of its own in front of the block, and setProperty must not see them.
    const std::span<const int32_t> words = std::span(all).subspan(2);
    EXPECT_EQ(text.setProperty(kTextRichText, words), static_cast<int32_t>(words.size()));
    ASSERT_EQ(text.runs.size(), 2u);
    const TextFormat& format = *text.runs[0].format;
    EXPECT_EQ(text.runs[0].text, "green");
    EXPECT_EQ(static_cast<uint32_t>(format.textColor), 0x00FF00FFu);
    // The block's stroke color word is -1, which becomes 0 just as it does in a color slot.
    EXPECT_EQ(format.strokeColor, 0);
    EXPECT_EQ(format.size, 24);
    EXPECT_EQ(format.stroke, 2.5f);
    EXPECT_EQ(format.bold, 1);
    EXPECT_EQ(format.underline, 1);
    EXPECT_EQ(format.fontFamily, "Arial");
    EXPECT_EQ(text.runs[1].text, "plain");
    EXPECT_EQ(text.runs[1].format, nullptr);
}

TEST(TextFieldNodeTest, RichTextStaysInsideItsWords) {
    DisplayList list;
    TextFieldNode& text = freshText(list);
    // A count far beyond the runs given.
    StreamWriter block;
    writeRichText(block, 1000000, {{false, 0, 0, 0, 0, "", "one"}});
    std::vector<int32_t> all = block.finish();
    // The three words used are the count, the flag and "one". The reader stops at the end of its
    // words, whatever the count says.
    EXPECT_EQ(text.setProperty(kTextRichText, std::span(all).subspan(2)), 3);
    ASSERT_EQ(text.runs.size(), 1u);
    // A run cut off inside its format, and a text without its NUL: only whole runs are kept.
    StreamWriter cut;
    // Two runs are announced, but the second has its flag and just two of its format words.
    cut.i(2).i(0).s("ok").i(1).i(0).i(0);
    all = cut.finish();
    text.setProperty(kTextRichText, std::span(all).subspan(2));
    ASSERT_EQ(text.runs.size(), 1u);
    EXPECT_EQ(text.runs[0].text, "ok");
    const int32_t unterminated[] = {1, 0, 0x64636261};
    text.setProperty(kTextRichText, unterminated);
    // The old "ok" run is gone too, so a field can have no runs. Plain text differs here: without
    // a NUL it is kept up to the end of its words.
    EXPECT_TRUE(text.runs.empty());
    // Through the stream: the command's count bounds the block, and the next command runs.
    StreamWriter w;
    // The 3 covers the run count, the flag and the text word. A reader that trusted the announced
    // 5 runs would go on into the kSetX command behind it.
    w.cmd(UpdateCmd::kSetTextProperty).i(text.id).i(3).i(kTextRichText).i(5).i(0).i(0x64636261);
    w.cmd(UpdateCmd::kSetX).i(text.id).f(9);
    EXPECT_EQ(testing::runStream(list, w), UpdateStreamResult::kCompleted);
    EXPECT_TRUE(text.runs.empty());
    EXPECT_EQ(text.x, 9);
}

TEST(TextFieldNodeTest, WidthAndHeightGoToTheirSlots) {
    DisplayList list;
    TextFieldNode& text = freshText(list);
    std::array<float, 4> sizes{};
    text.sizeOut = &sizes;
    text.textDirty = 0;
    text.setWidth(80);
    text.setHeight(20);
    EXPECT_EQ(text.propFloat(kTextExplicitWidth), 80);
    EXPECT_EQ(text.propFloat(kTextExplicitHeight), 20);
    EXPECT_EQ(sizes[0], 80);
    EXPECT_EQ(sizes[1], 20);
    EXPECT_EQ(text.textDirty, 1);
    EXPECT_EQ(text.getHeight(), 20);
    // With an explicit height of -1, getHeight falls back to the kTextHeight slot, where layout
    // leaves the measured height.
    text.setHeight(-1);
    text.setPropFloat(kTextHeight, 33);
    EXPECT_EQ(text.getHeight(), 33);
}

TEST(TextFieldNodeTest, HideAndRelayoutDropTheTexture) {
    DisplayList list;
    TextFieldNode& text = freshText(list);
    text.textTexture = std::make_shared<RendererResource>();
    text.needsLayout = 0;
    StreamWriter w;
    w.cmd(UpdateCmd::kSetHideText).i(text.id).i(1);
    testing::runStream(list, w);
    EXPECT_TRUE(text.hideText);
    EXPECT_EQ(text.textTexture, nullptr);
    EXPECT_EQ(text.needsLayout, 1);
    // The texture and the flag are set up again, so that this half shows what kRelayoutText does
    // by itself.
    text.textTexture = std::make_shared<RendererResource>();
    text.needsLayout = 0;
    StreamWriter again;
    again.cmd(UpdateCmd::kRelayoutText).i(text.id);
    testing::runStream(list, again);
    EXPECT_EQ(text.textTexture, nullptr);
    EXPECT_EQ(text.needsLayout, 1);
}

}  // namespace
}  // namespace larch

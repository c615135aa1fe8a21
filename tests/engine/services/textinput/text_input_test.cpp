// The input boxes through the script object: password and phone boxes, the maximum-length cut at
// whole characters, return and a second show ending an edit, setBound, alignment, the keyboard
// offset for docked and undocked keyboards, malformed JSON and scales before layout.
#include "tests/engine/services/textinput/text_input_fixture.h"

#include <cmath>

namespace larch::testing {
namespace {

using TextInputTest = TextInputFixture;

std::string boxJson(const std::string& extra) {
    return "{\"x\":10,\"y\":600,\"w\":200,\"h\":40,\"font_size\":20,\"font_color\":16711680" + extra + "}";
}

TEST_F(TextInputTest, PasswordBoxKeepsFiveCharactersAndReturnEndsEditing) {
    startInput();
    input().show(1, 7, boxJson(",\"maxLength\":5,\"inputType\":\"password\",\"text\":\"abc\""));
    SingleLineEdit& field = box().singleLineEdit();
    ASSERT_EQ(box().editing(), &field);
    EXPECT_TRUE(field.secureTextEntry);
    EXPECT_EQ(field.keyboardKind, KeyboardKind::Default);
    EXPECT_TRUE(field.isFirstResponder());
    EXPECT_TRUE(keyboard().visible());
    EXPECT_TRUE(root->contains(&field));
    EXPECT_EQ(root->inserts.back(), 5);
    EXPECT_EQ(field.textColor, ui::Color::hex(0xFF0000));

    ASSERT_TRUE(driver->type("defg"));
    EXPECT_EQ(field.text(), u"abcde");
    EXPECT_EQ(lastCall('n'), "n1:abcde");
    // The password reached script only.
    for (const LogLine& line : log.all()) EXPECT_EQ(line.text.find("abcd"), std::string::npos) << line.text;

    clearCalls();
    ASSERT_TRUE(driver->pressReturn());
    EXPECT_EQ(calls('n'), std::vector<std::string>{"n2:7"});
    EXPECT_EQ(box().editing(), nullptr);
    EXPECT_FALSE(root->contains(&field));
    EXPECT_FALSE(keyboard().visible());
    EXPECT_EQ(root->offsets.back(), 0);
    // Typing after the field left reaches nobody.
    EXPECT_FALSE(driver->type("x"));
    // The mode stays what the last show set.
    EXPECT_EQ(input().mode(), TextInput::kSingleLine);
}

TEST_F(TextInputTest, TelBoxUsesTheDecimalPad) {
    startInput();
    input().show(1, 1, boxJson(",\"inputType\":\"tel\",\"maxLength\":-1"));
    EXPECT_EQ(box().singleLineEdit().keyboardKind, KeyboardKind::DecimalPad);
    EXPECT_FALSE(box().singleLineEdit().secureTextEntry);
    driver->type("0123456789");
    EXPECT_EQ(lastCall('n'), "n1:0123456789");
}

TEST_F(TextInputTest, SecondShowEndsTheFirstEditFirst) {
    startInput();
    input().show(1, 7, boxJson(",\"maxLength\":-1"));
    clearCalls();
    input().show(1, 8, boxJson(",\"maxLength\":-1"));
    EXPECT_EQ(calls('n'), std::vector<std::string>{"n2:7"});
    EXPECT_EQ(box().inputId(), 8);
    EXPECT_TRUE(box().singleLineEdit().isFirstResponder());
    driver->type("z");
    input().hide();
    EXPECT_EQ(calls('n'), (std::vector<std::string>{"n2:7", "n1:z", "n2:8"}));
}

TEST_F(TextInputTest, MultiLineBoxInsertsLineBreaksAndReportsTheWholeText) {
    startInput();
    input().show(2, 3, boxJson(",\"inputType\":\"tel\",\"maxLength\":2,\"text\":\"ab\""));
    MultiLineEdit& view = box().multiLineEdit();
    ASSERT_EQ(box().editing(), &view);
    EXPECT_EQ(view.keyboardKind, KeyboardKind::DecimalPad);
    driver->type("c");
    driver->pressReturn();
    driver->type("d");
    // maxLength is not the multi-line box's.
    EXPECT_EQ(view.text(), u"abc\nd");
    EXPECT_EQ(lastCall('n'), "n1:abc\nd");
    EXPECT_EQ(box().editing(), &view);
    EXPECT_FLOAT_EQ(view.layout().insetTop, -(20.0f / 5 + 8));
    EXPECT_FLOAT_EQ(view.layout().lineSpacing, -4.0f);
}

// A text view keeps its last line in view: typed past the box's height the text scrolls up, and
// it comes back down as lines are deleted.
TEST_F(TextInputTest, MultiLineBoxScrollsWithTheEndBeingTyped) {
    startInput();
    input().show(2, 3, boxJson(""));
    const MultiLineEdit& view = box().multiLineEdit();
    const float line = fontLineHeight(20);
    driver->type("a\nb");
    EXPECT_FLOAT_EQ(view.contentOffsetY, 2 * line - 40);
    driver->type("\nc\nd");
    EXPECT_FLOAT_EQ(view.contentOffsetY, 4 * line - 40);
    for (int i = 0; i < 6; ++i) driver->deleteBackward();
    EXPECT_EQ(view.text(), u"a");
    EXPECT_FLOAT_EQ(view.contentOffsetY, 0);
    // Text set by the game scrolls the same way.
    input().setText("1\n2\n3", 0);
    EXPECT_FLOAT_EQ(view.contentOffsetY, 3 * line - 40);
}

// A long line wraps at the box's width: past the box's height it scrolls to its end, as typed and
// as set by the game.
TEST_F(TextInputTest, MultiLineBoxScrollsWithAWrappedLine) {
    ASSERT_TRUE(wrapLinesWithSystemFont());
    startInput();
    input().show(2, 3, boxJson(""));
    const MultiLineEdit& view = box().multiLineEdit();
    const float line = fontLineHeight(20);
    std::string typed;
    for (int word = 0; word < 12; ++word) typed += "word" + std::to_string(word) + " ";
    ASSERT_TRUE(driver->type(typed));
    const int lines = countLines(view.text(), 20, 200);
    EXPECT_GT(lines, 3);
    EXPECT_FLOAT_EQ(view.contentOffsetY, lines * line - 40);
    while (!view.text().empty()) driver->deleteBackward();
    EXPECT_FLOAT_EQ(view.contentOffsetY, 0);
    input().setText(typed + "\n" + typed, 0);
    EXPECT_FLOAT_EQ(view.contentOffsetY, 2 * lines * line - 40);
}

TEST_F(TextInputTest, SetBoundScalesByTheShowsVerticalScale) {
    // Backing 3 pixels per point over a content scale of 2: scale 1.5.
    startInput(3, 2);
    input().show(2, 1, boxJson(""));
    MultiLineEdit& view = box().multiLineEdit();
    EXPECT_FLOAT_EQ(view.frame.origin.x, 15);
    EXPECT_FLOAT_EQ(view.frame.origin.y, 900);
    EXPECT_FLOAT_EQ(view.fontSize, 30);
    input().setBound("{\"y\":100,\"height\":50}");
    EXPECT_FLOAT_EQ(view.frame.origin.y, 150);
    EXPECT_FLOAT_EQ(view.frame.size.height, 75);
    EXPECT_FLOAT_EQ(view.frame.origin.x, 15);
    EXPECT_FLOAT_EQ(view.frame.size.width, 300);

    input().show(1, 2, boxJson(""));
    const ui::Rect before = box().singleLineEdit().frame;
    input().setBound("{\"y\":100,\"height\":50}");
    EXPECT_EQ(box().singleLineEdit().frame, before);
}

TEST_F(TextInputTest, OnlyExactCenterAndRightAlign) {
    const struct {
        const char* json;
        TextAlignment expected;
    } cases[] = {
        {",\"textAlign\":\"center\"", TextAlignment::Center},
        {",\"textAlign\":\"CENTER\"", TextAlignment::Left},
        {",\"textAlign\":\"right\"", TextAlignment::Right},
        {",\"textAlign\":\"Right\"", TextAlignment::Left},
        {"", TextAlignment::Left},
        {",\"textAlign\":3", TextAlignment::Left},
    };
    startInput();
    for (const auto& c : cases) {
        input().show(1, 1, boxJson(c.json));
        EXPECT_EQ(box().singleLineEdit().alignment, c.expected) << c.json;
    }
}

TEST_F(TextInputTest, KeyboardOffsetReachesTheRootView) {
    startInput();
    input().show(1, 1, boxJson(""));
    // The keyboard takes 40% of 800 points: its top is 480; the box's bottom is 600 + 40 + 5.
    EXPECT_EQ(keyboard().frame(), (ui::Rect{0, 480, 400, 320}));
    EXPECT_EQ(root->offsets.back(), 480 - 645);

    // Undocked, split or floating, the keyboard counts as if its top were the screen's bottom.
    keyboard().undock();
    EXPECT_EQ(root->offsets.back(), 800 - 645);
    keyboard().dock();
    EXPECT_EQ(root->offsets.back(), 480 - 645);
    keyboard().split();
    EXPECT_EQ(root->offsets.back(), 800 - 645);
    keyboard().floatAt({50, 300, 200, 150});
    EXPECT_EQ(root->offsets.back(), 800 - 645);

    keyboard().dock();
    keyboard().setShare(0.25f);
    EXPECT_EQ(root->offsets.back(), 600 - 645);
    ASSERT_TRUE(driver->dismiss());
    // The field ended editing with the keyboard; the offset goes back to 0.
    EXPECT_EQ(root->offsets.back(), 0);
}

TEST_F(TextInputTest, MaximumLengthCutsAtWholeCharacters) {
    const struct {
        const char* initial;
        const char* typed;
        int maxLength;
        const char16_t* expected;
    } cases[] = {
        {"ab", "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7", 6, u"ab"},  // ZWJ family
        {"abcd", "e\xCC\x81", 5, u"abcd"},                                                             // e + acute
        {"abcd", "\xF0\x9F\x98\x80", 5, u"abcd"},                                                     // surrogate pair
        {"abc", "\xF0\x9F\x98\x80", 5, u"abc\U0001F600"},                                            // fits exactly
        {"", "hello world", 0, u""},                                                                 // missing-or-0
        {"abc", "defgh", -1, u"abcdefgh"},                                                           // no limit
    };
    startInput();
    for (const auto& c : cases) {
        input().show(1, 1,
                     boxJson(",\"maxLength\":" + std::to_string(c.maxLength) + ",\"text\":\"" + c.initial + "\""));
        driver->type(c.typed);
        EXPECT_EQ(box().singleLineEdit().text(), c.expected) << c.typed;
    }
}

TEST_F(TextInputTest, MarkedTextIsLeftAloneUntilCommitted) {
    startInput();
    input().show(1, 1, boxJson(",\"maxLength\":5,\"text\":\"abcd\""));
    SingleLineEdit& field = box().singleLineEdit();
    driver->setMarkedText("xyz");
    // While composing the view keeps its text; the cut text is reported.
    EXPECT_EQ(field.text(), u"abcdxyz");
    EXPECT_EQ(lastCall('n'), "n1:abcdx");
    driver->commitMarkedText();
    EXPECT_EQ(field.text(), u"abcdx");
    EXPECT_EQ(lastCall('n'), "n1:abcdx");
}

TEST_F(TextInputTest, MalformedJsonGivesAZeroSizedBoxWithDefaults) {
    startInput();
    input().show(1, 4, "{\"x\":10,");
    SingleLineEdit& field = box().singleLineEdit();
    EXPECT_EQ(field.frame, (ui::Rect{0, 0, 0, 0}));
    EXPECT_FALSE(field.secureTextEntry);
    EXPECT_EQ(field.alignment, TextAlignment::Left);
    EXPECT_EQ(field.maxLength(), 0);
    EXPECT_EQ(field.text(), u"");
    EXPECT_EQ(field.textColor, ui::Color::hex(0));
}

TEST_F(TextInputTest, ScalesBeforeLayoutAreOne) {
    // No window size yet and no content scale: the script units are taken as they are.
    startInput(0, 0);
    input().show(2, 1, boxJson(""));
    const ui::Rect frame = box().multiLineEdit().frame;
    EXPECT_TRUE(std::isfinite(frame.origin.x) && std::isfinite(frame.origin.y) && std::isfinite(frame.size.width) &&
                std::isfinite(frame.size.height));
    EXPECT_EQ(frame, (ui::Rect{10, 600, 200, 40}));
    EXPECT_FLOAT_EQ(box().scaleY(), 1);
    input().setBound("{\"y\":1,\"height\":2}");
    EXPECT_EQ(box().multiLineEdit().frame, (ui::Rect{10, 1, 200, 2}));
}

TEST_F(TextInputTest, SetTextReplacesTextAndColour) {
    startInput();
    input().show(2, 1, boxJson(""));
    input().setText("one\ntwo\nthree", 0x00FF00);
    MultiLineEdit& view = box().multiLineEdit();
    EXPECT_EQ(view.text(), u"one\ntwo\nthree");
    EXPECT_EQ(view.textColor, ui::Color::hex(0x00FF00));
    EXPECT_TRUE(view.attributesApplied());
    // Set by code: no report.
    EXPECT_TRUE(calls('n').empty());
}

TEST_F(TextInputTest, ScriptClassForwardsAndCannotBeConstructed) {
    startInput();
    EXPECT_EQ(evalString("try { new larch_native.TextInput(); 'made' } catch (e) { String(e) }"),
              "TypeError: function is not a constructor");
    eval("larch_native.textInput.show(1.9, '7', JSON.stringify({x: 1, y: 2, w: 3, h: 4, maxLength: 5}));");
    ASSERT_NE(box().editing(), nullptr);
    EXPECT_EQ(box().inputId(), 7);
    driver->type("hello!");
    eval("larch_native.textInput.hide();");
    EXPECT_EQ(calls('n'), (std::vector<std::string>{"n1:hello", "n2:7"}));
    // Another object as this does nothing.
    eval("larch_native.textInput.hide.call({});");
}

TEST_F(TextInputTest, WithoutARootViewNothingIsMade) {
    startInput(2, 2, false);
    EXPECT_EQ(input().box(), nullptr);
    EXPECT_EQ(input().keyboard(), nullptr);
    eval("larch_native.textInput.show(1, 1, '{}'); larch_native.textInput.hide();");
    EXPECT_EQ(input().mode(), TextInput::kSingleLine);
    EXPECT_TRUE(calls().empty());
}

TEST_F(TextInputTest, SecondCreateWarnsAndChangesNothing) {
    startInput();
    InputBox* first = input().box();
    input().create();
    EXPECT_EQ(input().box(), first);
    EXPECT_TRUE(logged("WARNING", "repeated creation of InputBoxImp"));
}

}  // namespace
}  // namespace larch::testing

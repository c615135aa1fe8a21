// The keyboard bar: its config table, its wxnotify sequences with return, confirm and confirmHold,
// the maximum length, growth up to maxLine, and where it sits for docked and other keyboards.
#include "tests/engine/services/textinput/text_input_fixture.h"
#include "tests/support/glyph_shaping.h"

#include <cmath>
#include <string>

namespace larch::testing {
namespace {

using KeyboardBarTest = TextInputFixture;

TEST(TextInputConfigTest, ReadsEachKeyAsTheBarDoes) {
    const struct {
        const char* json;
        bool multiple;
        bool confirmHold;
        int maxLength;
        int confirmType;
        const char16_t* defaultValue;
    } cases[] = {
        {"{}", false, false, -1, 0, u""},
        {"not json", false, false, -1, 0, u""},
        {"[1,2]", false, false, -1, 0, u""},
        {"undefined", false, false, -1, 0, u""},
        {R"({"multiple":"yes","confirmHold":"TRUE"})", true, true, -1, 0, u""},
        {R"({"multiple":"Yes","confirmHold":"no"})", true, false, -1, 0, u""},
        {R"({"multiple":2,"confirmHold":0})", true, false, -1, 0, u""},
        {R"({"multiple":{},"confirmHold":[]})", true, true, -1, 0, u""},
        {R"({"multiple":null,"confirmHold":"1"})", false, false, -1, 0, u""},
        {R"({"maxLength":"3"})", false, false, 3, 0, u""},
        {R"({"maxLength":4.9})", false, false, 4, 0, u""},
        {R"({"maxLength":1e20})", false, false, 2147483647, 0, u""},
        {R"({"maxLength":true})", false, false, -1, 0, u""},
        {R"({"confirmType":"SEND"})", false, false, -1, 4, u""},
        {R"({"confirmType":"next"})", false, false, -1, 1, u""},
        {R"({"confirmType":"Search"})", false, false, -1, 2, u""},
        {R"({"confirmType":"go"})", false, false, -1, 3, u""},
        {R"({"confirmType":"done"})", false, false, -1, 0, u""},
        {R"({"confirmType":4})", false, false, -1, 0, u""},
        {R"({"defaultValue":"h\u00e9llo"})", false, false, -1, 0, u"h\u00e9llo"},
        {R"({"defaultValue":5})", false, false, -1, 0, u""},
    };
    for (const auto& c : cases) {
        const TextInputConfig config = TextInputConfig::parse(c.json);
        EXPECT_EQ(config.multiple, c.multiple) << c.json;
        EXPECT_EQ(config.confirmHold, c.confirmHold) << c.json;
        EXPECT_EQ(config.maxLength, c.maxLength) << c.json;
        EXPECT_EQ(config.confirmType, c.confirmType) << c.json;
        EXPECT_EQ(config.defaultValue, c.defaultValue) << c.json;
    }
}

TEST(TextInputConfigTest, ButtonTitlesAreTheLocalisersTextsForTheKeys) {
    const TextLocalizer bracketed = [](std::string_view key) { return "<" + std::string(key) + ">"; };
    const struct {
        int confirmType;
        const char* key;
    } cases[] = {{1, "Next"}, {2, "Search"}, {3, "Go"}, {4, "Send"}, {0, "Done"}, {9, "Done"}, {-1, "Done"}};
    for (const auto& c : cases) {
        EXPECT_EQ(confirmButtonKey(c.confirmType), c.key) << c.confirmType;
        EXPECT_EQ(confirmButtonTitle(c.confirmType, bracketed), "<" + std::string(c.key) + ">") << c.confirmType;
        // Without a localiser the key is the title.
        EXPECT_EQ(confirmButtonTitle(c.confirmType, {}), c.key) << c.confirmType;
    }
}

// The bar hears every keyboard move from its start, but a box's keyboard is no show of the bar.
TEST_F(KeyboardBarTest, ABoxKeyboardBeforeTheFirstBarReportsNothingToTheBar) {
    startInput();
    input().show(1, 7, R"({"x":1,"y":2,"w":100,"h":20})");
    ASSERT_TRUE(keyboard().visible());
    driver->type("a");
    input().hide();
    EXPECT_TRUE(calls('w').empty());
    input().show(3, -1, "{}");
    EXPECT_EQ(calls('w'), (std::vector<std::string>{"w1:480"}));
}

TEST_F(KeyboardBarTest, OneLineBarReportsShowChangeConfirmAndEnd) {
    startInput();
    input().show(3, -1, R"({"defaultValue":"hi","confirmType":"go"})");
    ASSERT_TRUE(root->contains(&bar()));
    EXPECT_EQ(root->inserts.back(), 5);
    EXPECT_TRUE(bar().fieldShown());
    EXPECT_FALSE(bar().buttonShown());
    EXPECT_EQ(bar().textField().returnKeyType, ReturnKeyType::Go);
    EXPECT_EQ(bar().textField().text(), u"hi");
    // The bar sits on the keyboard, whose top is at 480.
    EXPECT_FLOAT_EQ(bar().frame.maxY(), 480);
    EXPECT_EQ(bar().frame.size.width, 400);

    driver->type("!");
    driver->pressReturn();
    EXPECT_EQ(calls('w'), (std::vector<std::string>{"w1:480", "w2:hi!", "w3:hi!", "w4:hi!"}));
    EXPECT_FALSE(root->contains(&bar()));
    EXPECT_FALSE(keyboard().visible());
}

TEST_F(KeyboardBarTest, ShowEventFiresOncePerShowWithTheScreenHeightWhenNoFrameCame) {
    startInput();
    input().show(3, -1, "{}");
    // The keyboard is up already for the second show: no frame arrives, the screen height is sent.
    input().show(3, -1, "{}");
    EXPECT_EQ(calls('w'), (std::vector<std::string>{"w1:480", "w1:800"}));
}

// Focus moving from the bar's text view to its text field while the keyboard is up brings the
// keyboard's frame again, as the platform's keyboard reports it: the bar goes back onto it.
TEST_F(KeyboardBarTest, ASecondShowOfTheOtherKindPutsTheBarOnTheKeyboardThatIsUp) {
    startInput();
    for (const char* data : {R"({"multiple":true})", "{}"}) {
        SCOPED_TRACE(data);
        input().show(3, -1, data);
        ASSERT_TRUE(keyboard().visible());
        EXPECT_EQ(calls('w').back(), "w1:480") << ::testing::PrintToString(calls('w'));
        EXPECT_FLOAT_EQ(bar().frame.maxY(), 480);
    }
}

// A field's end of editing takes the bar away while the text view takes focus from it; the view
// still ends up focused, so that the next switch back to a field finds the keyboard set up anew.
TEST_F(KeyboardBarTest, FieldThenViewThenFieldPutsTheLastBarOnTheKeyboard) {
    startInput();
    for (const char* data : {"{}", R"({"multiple":true})", "{}"}) {
        SCOPED_TRACE(data);
        input().show(3, -1, data);
        ASSERT_TRUE(keyboard().visible());
    }
    EXPECT_EQ(calls('w').back(), "w1:480") << ::testing::PrintToString(calls('w'));
    EXPECT_FLOAT_EQ(bar().frame.maxY(), 480);
}

TEST_F(KeyboardBarTest, ConfirmHoldKeepsTheMultiLineBar) {
    startInput();
    input().show(3, -1, R"({"multiple":true,"confirmType":"send","confirmHold":true})");
    EXPECT_TRUE(bar().textViewShown());
    EXPECT_TRUE(bar().buttonShown());
    EXPECT_FALSE(bar().fieldShown());
    EXPECT_EQ(bar().sendButton().title, "Send");
    driver->type("a");
    bar().pressSendButton();
    driver->pressReturn();  // a line break in the text view
    driver->type("b");
    bar().pressSendButton();
    EXPECT_EQ(calls('w'), (std::vector<std::string>{"w1:480", "w2:a", "w3:a", "w2:a\n", "w2:a\nb", "w3:a\nb"}));
    EXPECT_TRUE(root->contains(&bar()));
    EXPECT_TRUE(bar().textView().isFirstResponder());
}

TEST_F(KeyboardBarTest, ConfirmWithoutHoldEndsTheMultiLineBar) {
    startInput();
    input().show(3, -1, R"({"multiple":"YES","defaultValue":"x"})");
    EXPECT_EQ(bar().sendButton().title, "Done");
    bar().pressSendButton();
    EXPECT_EQ(calls('w'), (std::vector<std::string>{"w1:480", "w3:x", "w4:x"}));
    EXPECT_FALSE(root->contains(&bar()));
}

TEST_F(KeyboardBarTest, TheButtonIsTitledByTheTextInputsLocaliser) {
    std::vector<std::string> asked;
    localize = [&asked](std::string_view key) {
        asked.emplace_back(key);
        return key == "Send" ? std::string("Envoyer") : key == "Done" ? std::string("OK") : std::string(key);
    };
    startInput();
    input().show(3, -1, R"({"multiple":true,"confirmType":"send"})");
    EXPECT_EQ(bar().sendButton().title, "Envoyer");
    input().hide();
    input().show(3, -1, R"({"multiple":true})");
    EXPECT_EQ(bar().sendButton().title, "OK");
    input().hide();
    // A one-line bar has no button and asks for no title.
    input().show(3, -1, R"({"confirmType":"go"})");
    EXPECT_EQ(asked, (std::vector<std::string>{"Send", "Done"}));
}

TEST_F(KeyboardBarTest, MaxLengthAsTextLimitsTheField) {
    startInput();
    input().show(3, -1, R"({"maxLength":"3","defaultValue":"abcdef"})");
    EXPECT_EQ(bar().textField().text(), u"abc");
    clearCalls();
    driver->type("d");
    EXPECT_EQ(bar().textField().text(), u"abc");
    EXPECT_EQ(calls('w'), std::vector<std::string>{"w2:abc"});
    input().setText("wxyz", 0);
    EXPECT_EQ(bar().textField().text(), u"wxy");
}

TEST_F(KeyboardBarTest, TextViewGrowsUpToMaxLineThenScrolls) {
    startInput();
    input().show(3, -1, R"({"multiple":true})");
    const float line = fontLineHeight(18);
    const double edges = 2 * 10;
    EXPECT_FLOAT_EQ(bar().frame.size.height, static_cast<float>(line + edges));
    for (int lines = 2; lines <= 7; ++lines) {
        driver->pressReturn();
        const float shown = std::min(lines, 5) * line;
        EXPECT_FLOAT_EQ(bar().frame.size.height, static_cast<float>(std::ceil(shown) + edges)) << lines;
        EXPECT_FLOAT_EQ(bar().frame.maxY(), 480) << lines;
        EXPECT_FLOAT_EQ(bar().sendButton().frame.size.height, bar().frame.size.height);
        EXPECT_FLOAT_EQ(bar().lineFrame().size.height, bar().frame.size.height - 10);
    }
    EXPECT_FLOAT_EQ(bar().textView().contentOffsetY, 2 * line);
}

// A long line typed without a return wraps: the bar grows with its wrapped lines up to maxLine,
// then scrolls to the end being typed, and shrinks again as the text is deleted.
TEST_F(KeyboardBarTest, AWrappedLineGrowsTheBarUpToMaxLineThenScrolls) {
    ASSERT_TRUE(wrapLinesWithSystemFont());
    startInput();
    input().show(3, -1, R"({"multiple":true,"defaultValue":"a"})");
    const float line = fontLineHeight(18);
    const double edges = 2 * 10;
    const BarTextView& view = bar().textView();
    const float width = view.frame.size.width;
    EXPECT_FLOAT_EQ(bar().frame.size.height, static_cast<float>(line + edges));
    int grownTo = 1;
    for (int word = 0; word < 40; ++word) {
        ASSERT_TRUE(driver->type(" word" + std::to_string(word)));
        const int lines = countLines(view.text(), 18, width);
        ASSERT_GE(lines, grownTo) << word;
        grownTo = lines;
        EXPECT_FLOAT_EQ(view.contentHeight(), lines * line) << word;
        const float shown = std::min(lines, 5) * line;
        EXPECT_FLOAT_EQ(view.frame.size.height, std::ceil(shown)) << word;
        EXPECT_FLOAT_EQ(bar().frame.size.height, static_cast<float>(std::ceil(shown) + edges)) << word;
        EXPECT_FLOAT_EQ(bar().frame.maxY(), 480) << word;
        EXPECT_FLOAT_EQ(view.contentOffsetY, lines * line - shown) << word;
        EXPECT_FLOAT_EQ(bar().sendButton().frame.size.height, bar().frame.size.height);
    }
    EXPECT_GT(grownTo, 6) << "the words wrap past the limit";
    EXPECT_EQ(view.text().find(u'\n'), std::u16string::npos);
    while (view.text().size() > 1) driver->deleteBackward();
    EXPECT_FLOAT_EQ(bar().frame.size.height, static_cast<float>(line + edges));
    EXPECT_FLOAT_EQ(view.contentOffsetY, 0);
    // Short lines count as many as their line breaks make, wrapped or not.
    input().setText("1\n2\n3", 0);
    EXPECT_FLOAT_EQ(view.contentHeight(), 3 * line);
}

// The game sets a one-word text thousands of characters long, in one go or growing it again and
// again within a frame: the bar lays its text out once for the frame, when its geometry is read,
// in work that grows with the text (twice the word, about twice the glyphs shaped). Its text view
// then shows maxLine lines scrolled to the end.
TEST_F(KeyboardBarTest, ALongWordSetAgainAndAgainIsLaidOutOnceAFrame) {
    ASSERT_TRUE(wrapLinesWithSystemFont());
    startInput();
    input().show(3, -1, R"({"multiple":true})");
    auto shaped = [&](size_t length, int updates) {
        const size_t before = glyphsShaped();
        for (int k = 1; k <= updates; ++k) input().setText(std::string(length * k / updates, 'w'), 0);
        bar().layoutIfNeeded();
        return glyphsShaped() - before;
    };
    const size_t once = shaped(4000, 1);
    const size_t twice = shaped(8000, 1);
    const size_t growing = shaped(8000, 50);
    EXPECT_GT(once, 0u);
    EXPECT_LT(twice, once * 5 / 2) << once << " glyphs shaped for 4000 characters, " << twice << " for 8000";
    EXPECT_LT(growing, twice * 3 / 2) << twice << " glyphs shaped for one text, " << growing << " for 50 growing ones";
    const BarTextView& view = bar().textView();
    const float line = fontLineHeight(18);
    const int lines = countLines(view.text(), 18, view.frame.size.width);
    EXPECT_GT(lines, 5);
    EXPECT_FLOAT_EQ(bar().frame.size.height, static_cast<float>(std::ceil(5 * line) + 2 * 10));
    EXPECT_FLOAT_EQ(bar().frame.maxY(), 480);
    EXPECT_FLOAT_EQ(view.contentOffsetY, lines * line - std::ceil(5 * line));
}

TEST_F(KeyboardBarTest, OtherKeyboardsLeaveTheBarAtTheBottom) {
    startInput();
    input().show(3, -1, "{}");
    EXPECT_FLOAT_EQ(bar().frame.maxY(), 480);
    keyboard().floatAt({50, 300, 200, 150});
    EXPECT_FLOAT_EQ(bar().frame.maxY(), 800);
    keyboard().dock();
    EXPECT_FLOAT_EQ(bar().frame.maxY(), 480);
    EXPECT_GT(bar().lastMoveDuration(), 0);
    keyboard().split();
    EXPECT_FLOAT_EQ(bar().frame.maxY(), 800);
    keyboard().undock();
    EXPECT_FLOAT_EQ(bar().frame.maxY(), 800);
}

TEST_F(KeyboardBarTest, EmptyDataRemovesTheBarAndHideEndsIt) {
    startInput();
    input().show(3, -1, R"({"defaultValue":"q"})");
    input().show(3, -1, "");
    EXPECT_FALSE(root->contains(&bar()));
    input().show(3, -1, R"({"defaultValue":"q"})");
    eval("larch_native.textInput.hide();");
    EXPECT_FALSE(root->contains(&bar()));
    EXPECT_EQ(lastCall('w'), "w4:q");
    // setBound does nothing in the bar's mode.
    input().setBound(R"({"y":1,"height":2})");
    EXPECT_EQ(input().mode(), TextInput::kKeyboardBar);
}

// What the script shows while it hears the end stands; only the bar it did not show again goes.
TEST_F(KeyboardBarTest, AShowFromTheEndsAnswerIsNotUndone) {
    struct Case {
        const char* name;
        const char* showOnEnd;
        const char* confirm;  // how the player ends the bar
        bool barStays;
    };
    const Case cases[] = {
        {"the bar again from the return key", "show(3, -1, '{\"defaultValue\":\"again\"}')", "return", true},
        {"the bar again from the button", "show(3, -1, '{\"multiple\":true}')", "button", true},
        {"a box", "show(1, 9, '{\"x\":1,\"y\":2,\"w\":100,\"h\":20}')", "return", false},
    };
    startInput();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eval(std::string("var shown = false; larch_native.textInput.wxnotify = function (a, b) {"
                         "  calls.push('w' + a + ':' + b);"
                         "  if (a === 4 && !shown) { shown = true; larch_native.textInput.") + c.showOnEnd + "; }"
             "};");
        input().show(3, -1, std::string(c.confirm) == "button" ? R"({"multiple":true,"defaultValue":"x"})"
                                                                : R"({"defaultValue":"x"})");
        clearCalls();
        if (std::string(c.confirm) == "button") bar().pressSendButton();
        else driver->pressReturn();
        // One end, answered once.
        EXPECT_EQ(calls('w').size(), c.barStays ? 3u : 2u) << ::testing::PrintToString(calls('w'));
        EXPECT_EQ(calls('w')[1], "w4:x");
        EXPECT_EQ(root->contains(&bar()), c.barStays);
        EXPECT_TRUE(keyboard().visible());
        if (c.barStays) {
            EXPECT_EQ(input().mode(), TextInput::kKeyboardBar);
            EXPECT_TRUE(bar().multiline() ? bar().textView().isFirstResponder() : bar().textField().isFirstResponder());
        } else {
            EXPECT_TRUE(root->contains(box().editing()));
            EXPECT_TRUE(box().singleLineEdit().isFirstResponder());
        }
        input().hide();
    }
}

TEST_F(KeyboardBarTest, ScriptShowOfTypeThreeWithoutDataShowsDefaults) {
    startInput();
    eval("larch_native.textInput.show(3);");
    EXPECT_TRUE(root->contains(&bar()));
    EXPECT_TRUE(bar().fieldShown());
    EXPECT_EQ(bar().textField().returnKeyType, ReturnKeyType::Done);
}

TEST_F(KeyboardBarTest, SettersGuardTheirValues) {
    startInput();
    bar().setTopOrBottomEdge(0);
    EXPECT_EQ(bar().topOrBottomEdge(), 10);
    bar().setMaxLine(0);
    EXPECT_EQ(bar().maxLine(), 3);
    bar().setFont(std::nullopt);
    EXPECT_EQ(bar().fontSize(), 18);
    EXPECT_EQ(bar().borderColor(), ui::Color::rgb(165, 165, 165));
}

TEST(VirtualKeyboardTest, PostsWillThenDidOnlyWhenTheFrameChanges) {
    VirtualKeyboard keyboard({300, 600});
    std::vector<std::string> seen;
    VirtualKeyboard::Observation observation = keyboard.observe([&](const KeyboardFrameChange& change) {
        seen.push_back((change.did ? "did " : "will ") + std::to_string(static_cast<int>(change.endFrame.origin.y)));
    });
    keyboard.dock();
    keyboard.dock();
    keyboard.setShare(0.5f);
    observation.reset();
    keyboard.undock();
    EXPECT_EQ(seen, (std::vector<std::string>{"will 360", "did 360", "will 300", "did 300"}));
    EXPECT_TRUE(keyboardDocked({0, 300, 300, 300}, {300, 600}));
    // x is truncated: a keyboard half a point off the left edge still counts as docked when it reaches the right.
    EXPECT_TRUE(keyboardDocked({0.5f, 300, 299.5f, 300}, {300, 600}));
    EXPECT_FALSE(keyboardDocked({0, 200, 300, 300}, {300, 600}));
    EXPECT_FALSE(keyboardVisible({0, 600, 300, 300}, {300, 600}));
    EXPECT_FALSE(keyboardVisible({0, 100, 0.5f, 300}, {300, 600}));
}

}  // namespace
}  // namespace larch::testing

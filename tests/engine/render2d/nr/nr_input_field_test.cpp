// An input field as a text input box drives it: shown, then typed into (its text hidden while the
// box edits it), and the colours of its own background and border.
#include "tests/engine/render2d/nr/nr_fixture.h"
#include "tests/engine/render2d/nr/nr_scene_helpers.h"

#include <gtest/gtest.h>

#include <string>

namespace larch {
namespace {

constexpr int kInputScreenSide = 96;

class NrInputFieldTest : public NrFixture {
public:
    NrInputFieldTest() : NrFixture(kInputScreenSide, kInputScreenSide, true) {}

protected:
    void SetUp() override {
        NrFixture::SetUp();
        eval(kSceneHelpers);
        eval("nr.nrInit(); nr.nrResize(96, 96); var root = node(13);"
             "function typing(id, on) { i(137); i(id); i(on ? 1 : 0); send(); }"
             "function sizes(id) { return [nr.nrGetTextWidth(id), nr.nrGetTextHeight(id),"
             "  nr.nrGetTextFieldWidth(id), nr.nrGetTextFieldHeight(id)].join(' '); }");
    }
};

TEST_F(NrInputFieldTest, ATypingFieldAnswersTheSizesOfItsNewText) {
    struct Case {
        const char* name;
        int multiline;
        const char* before;
        const char* typed;
    };
    const Case cases[] = {
        {"one line", 0, "HHH", "HHHHHHHHH"},
        {"multiline", 1, "one", "one\\ntwo\\nthree"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two like fields: one typed into after it was shown, one given the same text untyped.
        eval(std::string("function inputField() { var id = child(root, 7, 0, 0);"
                         "  textProp(id, 16, [1]); textProp(id, 21, [") +
             std::to_string(c.multiline) + "]); textProp(id, 0, [floatWord(20)]);"
             "  textProp(id, 10, packString('" + c.before + "')); return id; }"
             "var typed = inputField(), untyped = inputField(); nr.nrRender();"
             "var before = sizes(typed); typing(typed, true);"
             "textProp(typed, 10, packString('" + c.typed + "')); textProp(untyped, 10, packString('" + c.typed + "'));");
        const std::string expected = evalString("sizes(untyped)");
        ASSERT_NE(evalString("before"), expected);
        EXPECT_EQ(evalString("sizes(typed)"), expected);
        eval("nr.nrRender();");
        EXPECT_EQ(evalString("sizes(typed)"), expected);
    }
}

// The box's own colours are converted as the text colours are: −1 is no colour at all, and a value
// above 0xFFFFFF keeps its low bytes.
TEST_F(NrInputFieldTest, BackgroundAndBorderColoursAreConvertedAsTextColours) {
    eval("function box(y, slot, colour) { var id = child(root, 7, 10, y);"
         "  textProp(id, 16, [1]); textProp(id, 3, [floatWord(60)]); textProp(id, 4, [floatWord(30)]);"
         "  textProp(id, slot - 1, [1]); textProp(id, slot, [colour]); return id; }"
         "box(10, 25, -1); box(50, 23, 0x010000FF); nr.nrRender();");
    const Colours background = countColours(10, 40, 10, 70);
    EXPECT_EQ(background.white, 0) << "a background of colour -1";
    const Colours border = countColours(48, 82, 8, 72);
    EXPECT_GT(border.magenta, 100) << "a border of colour 0x010000FF";
    EXPECT_EQ(border.blue, 0);
}

}  // namespace
}  // namespace larch

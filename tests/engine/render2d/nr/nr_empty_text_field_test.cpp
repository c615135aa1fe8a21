// A text field with a background shows it while it holds no text, as an empty input box of a form
// does, and after its text is cleared.
#include "tests/engine/render2d/nr/nr_fixture.h"
#include "tests/engine/render2d/nr/nr_scene_helpers.h"

#include <gtest/gtest.h>

#include <string>

namespace larch {
namespace {

constexpr int kFieldScreenSide = 96;

class NrEmptyTextFieldTest : public NrFixture {
public:
    NrEmptyTextFieldTest() : NrFixture(kFieldScreenSide, kFieldScreenSide, true) {}
};

TEST_F(NrEmptyTextFieldTest, AnEmptyFieldShowsItsBackground) {
    eval(kSceneHelpers);
    // A 60 x 30 field with a green background and a red border; an input field and a plain one.
    eval("nr.nrInit(); nr.nrResize(96, 96); var root = node(13);"
         "function field(y, type) { var id = child(root, 7, 10, y);"
         "  textProp(id, 0, [floatWord(20)]); textProp(id, 3, [floatWord(60)]); textProp(id, 4, [floatWord(30)]);"
         "  textProp(id, 16, [type]); textProp(id, 24, [1]); textProp(id, 25, [0x00FF00]);"
         "  textProp(id, 22, [1]); textProp(id, 23, [0xFF0000]); return id; }"
         "var plain = field(10, 0), input = field(50, 1);");
    struct Step {
        const char* name;
        const char* script;
    };
    const Step steps[] = {
        {"never given a text", ""},
        {"given an empty text", "textProp(plain, 10, packString('')); textProp(input, 10, packString(''));"},
        {"cleared", "textProp(plain, 10, packString('x')); textProp(input, 10, packString('x')); nr.nrRender();"
                    "textProp(plain, 10, packString('')); textProp(input, 10, packString(''));"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        eval(step.script);
        eval("nr.nrRender();");
        for (const int top : {10, 50}) {
            EXPECT_GT(countColours(top + 4, top + 26, 14, 66).green, 800) << "background of the field at " << top;
        }
    }
}

}  // namespace
}  // namespace larch

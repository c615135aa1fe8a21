// A rich-text run whose style leaves its colours unset is drawn in the field's colours, as its
// underline is; one that sets them is drawn in its own.
#include "tests/engine/render2d/nr/nr_fixture.h"
#include "tests/engine/render2d/nr/nr_scene_helpers.h"

#include <gtest/gtest.h>

namespace larch {
namespace {

constexpr int kRichTextSide = 96;

class NrRichTextTest : public NrFixture {
public:
    NrRichTextTest() : NrFixture(kRichTextSide, kRichTextSide, true) {}
};

TEST_F(NrRichTextTest, ARunWithoutItsOwnColoursTakesTheFieldsColours) {
    eval(kSceneHelpers);
    // Field: blue text; one styled run without colours (-1), bold left to the field; then a run in
    // its own red. Each run is "WW" at 30 pixels on its own line.
    eval("nr.nrInit(); nr.nrResize(96, 96); var root = node(13);"
         "var label = child(root, 7, 4, 4);"
         "textProp(label, 0, [floatWord(30)]); textProp(label, 2, [0x0000FF]); textProp(label, 3, [floatWord(88)]);"
         "function run(color, text) {"
         "  return [1, color, -1, floatWord(-1), floatWord(-1), -1, -1, 0].concat(packString(''), packString(text));"
         "}"
         "textProp(label, 27, [2].concat(run(-1, 'WW\\n'), run(0xFF0000, 'WW')));"
         "nr.nrRender();");
    const Colours top = countColours(0, 34);
    const Colours bottom = countColours(34, kRichTextSide);
    EXPECT_GT(top.blue, 50);
    EXPECT_EQ(top.red, 0);
    EXPECT_GT(bottom.red, 50);
}

}  // namespace
}  // namespace larch

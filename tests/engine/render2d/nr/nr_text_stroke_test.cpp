// A text field's outline is drawn in its stroke colour at full strength whatever the renderer drew
// before it: here an all but invisible hit area, as games lay under their buttons.
#include "tests/engine/render2d/nr/nr_fixture.h"
#include "tests/engine/render2d/nr/nr_scene_helpers.h"

#include <gtest/gtest.h>

#include <string>

namespace larch {
namespace {

constexpr int kStrokeScreenSide = 96;

class NrTextStrokeTest : public NrFixture {
public:
    NrTextStrokeTest() : NrFixture(kStrokeScreenSide, kStrokeScreenSide, true) {}
};

TEST_F(NrTextStrokeTest, AnOutlinedTextFieldOverAnAlmostClearShapeShowsItsOutline) {
    eval(kSceneHelpers);
    eval("nr.nrInit(); nr.nrResize(96, 96); var root = node(13);"
         "var hitArea = child(root, 8, 0, 0); fill(hitArea, 0x808080, 0.02); rect(hitArea, 0, 0, 96, 96);"
         "endFill(hitArea);"
         "var label = child(root, 7, 4, 20);"
         "textProp(label, 0, [floatWord(30)]); textProp(label, 2, [0xFFFFFF]); textProp(label, 3, [floatWord(88)]);"
         "textProp(label, 17, [0x0000FF]); textProp(label, 18, [floatWord(3)]);"
         "textProp(label, 10, packString('WW'));");
    for (int frame = 1; frame <= 2; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        eval("nr.nrRender();");
        EXPECT_GT(countColours(0, kStrokeScreenSide).blue, 100);
    }
}

}  // namespace
}  // namespace larch

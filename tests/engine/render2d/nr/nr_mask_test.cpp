// A container masked by a graphics node draws what it holds inside the mask and nothing outside,
// whatever node it holds: a text field as a graphics node or a bitmap.
#include "tests/engine/render2d/nr/nr_fixture.h"
#include "tests/engine/render2d/nr/nr_scene_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace larch {
namespace {

constexpr int kMaskScreenSide = 96;
// The mask's rectangle on the screen; the container stands at its corner.
constexpr int kMaskLeft = 20;
constexpr int kMaskTop = 20;
constexpr int kMaskWidth = 12;
constexpr int kMaskHeight = 40;

class NrMaskTest : public NrFixture, public ::testing::WithParamInterface<std::string> {
public:
    NrMaskTest() : NrFixture(kMaskScreenSide, kMaskScreenSide, true) {}
};

TEST_P(NrMaskTest, AMaskedContainerDrawsWhatItHoldsInsideTheMaskOnly) {
    const std::string& kind = GetParam();
    eval(kSceneHelpers);
    eval(kNodeMakers);
    eval("nr.nrInit(); nr.nrResize(96, 96); var tileData = new nr.NativeBitmapData(), tile = tileData.nativeId;"
         "var root = node(13);");
    ASSERT_TRUE(giveGreenTile("tile"));
    eval("var box = child(root, 0, 20, 20); makers." + kind +
         "(box, 0, 0, tile);"
         "var mask = child(root, 8, 0, 0); fill(mask, 0xFFFFFF); rect(mask, 20, 20, 12, 40); endFill(mask);"
         "i(131); i(box); i(mask); send();");
    for (int frame = 1; frame <= 2; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        eval("nr.nrRender();");
        const Colours inside =
            countColours(kMaskTop, kMaskTop + kMaskHeight, kMaskLeft, kMaskLeft + kMaskWidth);
        const Colours all = countColours(0, kMaskScreenSide);
        if (kind == "textField") {
            EXPECT_GT(inside.red, 20) << "glyphs inside the mask";
        } else {
            EXPECT_GE(inside.green, (kMaskWidth - 1) * 15) << kind;
        }
        EXPECT_EQ(all.red - inside.red, 0) << "drawn outside the mask";
        EXPECT_EQ(all.green - inside.green, 0) << "drawn outside the mask";
    }
}

INSTANTIATE_TEST_SUITE_P(NodeTypes, NrMaskTest, ::testing::Values("textField", "graphics", "bitmap", "container"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace larch

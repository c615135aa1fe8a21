// Every node type drawn by nrRender on the engine's own GL context, as in the player: alone on the
// stage, last after a text field and first before one, each frame showing every node.
#include "tests/engine/render2d/nr/nr_fixture.h"
#include "tests/engine/render2d/nr/nr_scene_helpers.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace larch {
namespace {

constexpr int kSide = 64;
// The text field stands in the upper half, the node under test in the lower one.
constexpr int kLowerHalf = kSide / 2;

enum class Place { kAlone, kAfterText, kBeforeText };

const char* placeName(Place place) {
    return place == Place::kAlone ? "Alone" : place == Place::kAfterText ? "AfterText" : "BeforeText";
}
void PrintTo(Place place, std::ostream* out) { *out << placeName(place); }

using Case = std::tuple<std::string, Place>;

class NrNodeOrderTest : public NrFixture, public ::testing::WithParamInterface<Case> {
public:
    NrNodeOrderTest() : NrFixture(kSide, kSide, true) {}
};

TEST_P(NrNodeOrderTest, EveryFrameShowsEveryNode) {
    const auto& [kind, place] = GetParam();
    eval(kSceneHelpers);
    eval(kNodeMakers);
    eval("nr.nrInit(); nr.nrResize(64, 64); var tileData = new nr.NativeBitmapData(), tile = tileData.nativeId;"
         "var root = node(13);");
    // Its texture is given as an image's would be, so that nothing but the scene draws with the
    // renderer's canvas: the first text field is the first to use it, as in a game's first frame.
    ASSERT_TRUE(giveGreenTile("tile"));
    const std::string node = "makers." + kind + "(root, 8, 40, tile);";
    const std::string text = "makers.textField(root, 0, 2);";
    const bool hasText = place != Place::kAlone;
    eval(place == Place::kBeforeText ? node + text : place == Place::kAfterText ? text + node : node);
    const bool nodeIsText = kind == "textField";
    for (int frame = 1; frame <= 2; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        eval("nr.nrRender();");
        const Colours upper = countColours(0, kLowerHalf);
        const Colours lower = countColours(kLowerHalf, kSide);
        if (hasText) {
            EXPECT_GT(upper.red, 20) << "the text field above";
        } else {
            EXPECT_EQ(upper.red, 0);
        }
        EXPECT_EQ(upper.green, 0);
        if (nodeIsText) {
            EXPECT_GT(lower.red, 20) << "the text field below";
        } else {
            // 16 x 16, the particle's edge may blend.
            EXPECT_GE(lower.green, 15 * 15) << kind;
            EXPECT_EQ(lower.red, 0);
        }
    }
}

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    return std::get<0>(info.param) + placeName(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(NodeTypes, NrNodeOrderTest,
                         ::testing::Combine(::testing::Values("bitmap", "graphics", "sprite", "container",
                                                              "cachedBoundsContainer", "particles", "bitmapBatch",
                                                              "mesh", "textField"),
                                            ::testing::Values(Place::kAlone, Place::kAfterText, Place::kBeforeText)),
                         caseName);

}  // namespace
}  // namespace larch

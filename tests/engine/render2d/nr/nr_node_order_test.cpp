// Every node type drawn by nrRender on the engine's own GL context, as in the player: alone on the
// stage, last after a text field and first before one, each frame showing every node.
#include "engine/render2d/renderer/renderer_texture.h"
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

// Makers of a node of each type at (x, y), 16 pixels square in green (a text field: red glyphs);
// `tile` is bitmap data of 64 x 64 green pixels.
constexpr char kMakers[] = R"(
function floatList(command, id, values) { i(command); i(id); i(values.length); values.forEach(f); send(); }
function square(g) { fill(g, 0x00FF00); rect(g, 0, 0, 16, 16); endFill(g); }
var makers = {
    bitmap: function (parent, x, y, tile) { bitmap(parent, tile, x, y, 0.25); },
    graphics: function (parent, x, y) { square(child(parent, 8, x, y)); },
    sprite: function (parent, x, y) { square(child(parent, 9, x, y)); },
    container: function (parent, x, y) { square(child(child(parent, 0, x, y), 8, 0, 0)); },
    cachedBoundsContainer: function (parent, x, y) { square(child(child(parent, 14, x, y), 8, 0, 0)); },
    particles: function (parent, x, y, tile) {
        var id = child(parent, 10, x + 8, y + 8);
        i(170); i(id); i(tile); send();
        region(id, 0, 0, 16, 16, 64, 64);
        // One particle at once, still, 16 pixels wide, living long.
        startParticles(id, [3, 1, 10, 1000, 14, 16, 16, 16, 26, 1, 28, 1, 35, 1]);
    },
    bitmapBatch: function (parent, x, y, tile) {
        var id = child(parent, 11, x, y);
        i(171); i(id); i(tile); i(1); [0, 0, 16, 16, 0, 0, 16, 16, 64, 64].forEach(f); send();
    },
    mesh: function (parent, x, y, tile) {
        var id = child(parent, 12, x, y);
        i(169); i(id); i(tile); send();
        region(id, 0, 0, 16, 16, 64, 64);
        floatList(144, id, [0, 0, 16, 0, 16, 16, 0, 16]);
        floatList(145, id, [0, 0, 1, 0, 1, 1, 0, 1]);
        floatList(146, id, [0, 1, 2, 0, 2, 3]);
    },
    textField: function (parent, x, y) {
        var id = child(parent, 7, x, y);
        textProp(id, 0, [floatWord(20)]);
        textProp(id, 2, [0xFF0000]);
        textProp(id, 3, [floatWord(60)]);
        textProp(id, 10, packString('WWW'));
    }
};
)";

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
    eval(kMakers);
    eval("nr.nrInit(); nr.nrResize(64, 64); var tileData = new nr.NativeBitmapData(), tile = tileData.nativeId;"
         "var root = node(13);");
    // Its texture is given as an image's would be, so that nothing but the scene draws with the
    // renderer's canvas: the first text field is the first to use it, as in a game's first frame.
    const BitmapDataRef tile = list().findBitmapData(static_cast<int32_t>(evalNumber("tile")));
    ASSERT_TRUE(tile && tile->record);
    std::vector<uint8_t> green;
    for (int k = 0; k < 64 * 64; ++k) green.insert(green.end(), {0, 255, 0, 255});
    tile->record->texture = RendererTexture::fromPixels(64, 64, green);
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

// A graphics node's records replayed on an off-screen canvas 2D context on real GL: fills, strokes
// and gradients at chosen pixels, and records whose commands cannot be read.
#include "engine/render2d/displaylist/display_list.h"
#include "engine/render2d/displaylist/graphics_node.h"
#include "engine/render2d/renderer/graphics_replay.h"
#include "tests/engine/render2d/canvas2d/canvas2d_fixture.h"

#include <bit>
#include <memory>
#include <vector>

namespace larch::canvas2dtest {
namespace {

constexpr int kSize = 64;
constexpr char kPathError[] = "ERROR|updatePath graphic PathCommand error";

class GraphicsReplayTest : public Canvas2DTest {
protected:
    GraphicsNode& freshGraphics() {
        DisplayNode* node = list.createNode(8);
        EXPECT_EQ(node->type, kNodeGraphics);
        return *static_cast<GraphicsNode*>(node);
    }
    std::vector<uint8_t> replay(const GraphicsNode& graphics) {
        canvas = offscreen(kSize, kSize);
        drawGraphicsPaths(graphics.paths(), *canvas.get());
        return pixelsOf(*canvas.get());
    }

    DisplayList list;
    NativeRef<CanvasRenderingContext2D> canvas;
};

// Gradient data: the matrix mapping the unit gradient onto a box centred at (cx, cy) with half
// width r, then red at 0 and blue at 1.
std::vector<int32_t> unitToBox(float cx, float cy, float r) {
    const float matrix[] = {r, 0, 0, r, cx, cy};
    std::vector<int32_t> words;
    for (float v : matrix) words.push_back(std::bit_cast<int32_t>(v));
    words.insert(words.end(), {std::bit_cast<int32_t>(0.0f), static_cast<int32_t>(0xFF0000FFu),
                               std::bit_cast<int32_t>(1.0f), 0x0000FFFF});
    return words;
}

TEST_F(GraphicsReplayTest, FillStrokeAndLinearGradientLandWhereDrawn) {
    GraphicsNode& graphics = freshGraphics();
    graphics.beginFill(0xFF0000, 1);
    graphics.drawRect(2, 10, 12, 12);
    graphics.endFill();
    graphics.lineStyle(4, 0x0000FF, 1);
    graphics.moveTo(20, 4);
    graphics.lineTo(60, 4);
    graphics.lineStyle(0, 0, 0);
    graphics.beginGradientFill(0, unitToBox(40, 40, 16));
    graphics.drawCircle(40, 40, 16);
    graphics.endFill();
    ASSERT_EQ(graphics.paths().size(), 3u);

    const std::vector<uint8_t> pixels = replay(graphics);
    EXPECT_EQ(at(pixels, kSize, 8, 16), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(at(pixels, kSize, 8, 4), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(at(pixels, kSize, 40, 4), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(at(pixels, kSize, 40, 10), (Rgba{0, 0, 0, 0}));
    // The matrix maps x = -1 .. 1 onto 24 .. 56: red on the left of the circle, blue on the right.
    const Rgba left = at(pixels, kSize, 26, 40);
    const Rgba right = at(pixels, kSize, 54, 40);
    EXPECT_GT(left[0], 200);
    EXPECT_LT(left[2], 55);
    EXPECT_LT(right[0], 55);
    EXPECT_GT(right[2], 200);
    EXPECT_EQ(left[3], 255);
    // Outside the circle but inside its box.
    EXPECT_EQ(at(pixels, kSize, 26, 26), (Rgba{0, 0, 0, 0}));
    // The gradient's matrix does not outlive its fill.
    EXPECT_EQ(canvas->matrix(), kVGIdentity);
    EXPECT_TRUE(log.empty());
}

TEST_F(GraphicsReplayTest, RadialGradientRunsFromCentreToRim) {
    GraphicsNode& graphics = freshGraphics();
    graphics.beginGradientFill(1, unitToBox(32, 32, 24));
    graphics.drawRect(0, 0, kSize, kSize);
    const std::vector<uint8_t> pixels = replay(graphics);
    const Rgba centre = at(pixels, kSize, 32, 32);
    const Rgba rim = at(pixels, kSize, 32, 57);
    EXPECT_GT(centre[0], 200);
    EXPECT_LT(centre[2], 55);
    EXPECT_LT(rim[0], 55);
    EXPECT_GT(rim[2], 200);
    EXPECT_EQ(canvas->matrix(), kVGIdentity);
}

// Two fills side by side; the commands of the left one are replaced.
struct BadCommandsCase {
    const char* name;
    std::vector<float> commands;
};

TEST_F(GraphicsReplayTest, UnreadableCommandsEndOnlyTheirRecord) {
    const BadCommandsCase cases[] = {
        {"unknown code", {1, 2, 2, 2, 30, 2, 9, 30, 30, 2, 2, 30, 2, 2, 2}},
        {"code zero", {1, 2, 2, 0, 30, 2, 2, 30, 30, 2, 2, 30}},
        {"cut lineTo", {1, 2, 2, 2, 30, 2, 2, 30, 30, 2, 2, 30, 2, 2}},
        {"cut cubic", {1, 2, 2, 2, 30, 2, 2, 30, 30, 4, 2, 30, 2, 30}},
        {"code alone", {1, 2, 2, 2, 30, 2, 2, 30, 30, 3}},
    };
    for (const BadCommandsCase& c : cases) {
        log.clear();
        GraphicsNode& graphics = freshGraphics();
        graphics.beginFill(0x00FF00, 1);
        graphics.drawRect(2, 2, 28, 28);
        graphics.beginFill(0xFF0000, 1);
        graphics.drawRect(34, 2, 28, 28);
        ASSERT_EQ(graphics.paths().size(), 2u);
        graphics.paths()[0]->commands = c.commands;
        const std::vector<uint8_t> pixels = replay(graphics);
        EXPECT_TRUE(logged(kPathError)) << c.name;
        EXPECT_EQ(at(pixels, kSize, 16, 16), (Rgba{0, 0, 0, 0})) << c.name;
        EXPECT_EQ(at(pixels, kSize, 48, 16), (Rgba{255, 0, 0, 255})) << c.name;
    }
}

TEST_F(GraphicsReplayTest, TruncatedOperandsAreNotReadPastTheirEnd) {
    // Each list sits in an allocation of exactly its size, so a read past it is a sanitizer fault.
    const std::vector<std::vector<float>> lists = {{2}, {1, 5}, {1, 5, 5, 3, 1, 1, 1}, {4, 1, 1, 1, 1, 1}};
    canvas = offscreen(8, 8);
    for (const std::vector<float>& list : lists) {
        log.clear();
        const auto exact = std::make_unique<float[]>(list.size());
        std::copy(list.begin(), list.end(), exact.get());
        EXPECT_FALSE(replayPathCommands({exact.get(), list.size()}, *canvas.get())) << list.size();
        EXPECT_TRUE(logged(kPathError)) << list.size();
    }
    log.clear();
    const float whole[] = {1, 0, 0, 2, 4, 0, 3, 4, 4, 0, 4, 4, 0, 4, 1, 8, 8, 0};
    EXPECT_TRUE(replayPathCommands(whole, *canvas.get()));
    EXPECT_TRUE(replayPathCommands({}, *canvas.get()));
    EXPECT_TRUE(log.empty());
}

TEST_F(GraphicsReplayTest, UnknownRecordKindIsSkippedWithAWarning) {
    std::vector<std::unique_ptr<GraphicsPath>> paths;
    paths.push_back(std::make_unique<GraphicsPath>(7));
    paths.back()->color = 0x00FF00FF;
    paths.push_back(std::make_unique<GraphicsPath>(kPathSolidFill));
    paths.back()->color = 0xFF0000FF;
    // The unknown record covers the lower half, the solid fill the upper half.
    for (size_t i = 0; i < paths.size(); i++) {
        const float top = i == 0 ? 4.0f : 0.0f;
        paths[i]->moveTo(0, top);
        paths[i]->lineTo(8, top);
        paths[i]->lineTo(8, top + 4);
        paths[i]->lineTo(0, top + 4);
    }
    canvas = offscreen(8, 8);
    drawGraphicsPaths(paths, *canvas.get());
    const std::vector<uint8_t> pixels = pixelsOf(*canvas.get());
    EXPECT_TRUE(logged("WARNING|No graphic Path type=7"));
    EXPECT_EQ(at(pixels, 8, 4, 2), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(at(pixels, 8, 4, 6), (Rgba{0, 0, 0, 0}));
}

}  // namespace
}  // namespace larch::canvas2dtest

// Graphics records, arcs as Béziers, the extent with stroke padding and colour packing.
#include "engine/render2d/displaylist/display_list.h"
#include "engine/render2d/displaylist/graphics_node.h"
#include "tests/engine/render2d/displaylist/display_list_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace larch {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// The cast is unchecked, so 8 has to stay the type code for which the list creates a graphics
// node. The node belongs to the list and the reference must not outlive it.
GraphicsNode& freshGraphics(DisplayList& list) { return *static_cast<GraphicsNode*>(list.createNode(8)); }

// The codes of a path's commands in order.
std::vector<int> pathCodes(const GraphicsPath& path) {
    // Number of floats after each command, indexed by its code: one point for a move or a line,
    // two for a quadratic curve, three for a cubic.
    static const int kOperands[] = {0, 2, 2, 4, 6};
    std::vector<int> codes;
    // Commands and coordinates share one float array, so the walk has to jump over the operands,
    // by 7 entries for a cubic. It relies on the path starting with a command and on codes from 0
    // to 4, since the table is indexed unchecked.
    for (size_t k = 0; k < path.commands.size();) {
        const int code = static_cast<int>(path.commands[k]);
        codes.push_back(code);
        k += 1 + static_cast<size_t>(kOperands[code]);
    }
    return codes;
}

// Expected pixels added by a stroke before the shape (low) and after it (high).
struct PaddingCase {
    int32_t thickness;
    int32_t low;
    int32_t high;
};

class StrokePaddingTest : public ::testing::TestWithParam<PaddingCase> {};

// The line runs from x 10 to 20, so its bare width is 10. With thickness 3 the padding is 1 and 2,
// which moves the origin to 9 and makes the width 13.
TEST_P(StrokePaddingTest, PadsBeforeAndAfter) {
    DisplayList list;
    GraphicsNode& graphics = freshGraphics(list);
    graphics.lineStyle(GetParam().thickness, 0, 1);
    EXPECT_EQ(graphics.padLow, GetParam().low);
    EXPECT_EQ(graphics.padHigh, GetParam().high);
    graphics.moveTo(10, 10);
    graphics.lineTo(20, 10);
    EXPECT_EQ(graphics.bounds.origin.x, 10 - GetParam().low);
    EXPECT_EQ(graphics.bounds.size.width, 10 + GetParam().low + GetParam().high);
}

// Even thicknesses split equally. Of the odd ones, 1 and 3 put the extra pixel after the shape,
// while 5 and 1000001 round the half up on both sides, so 5 pads 3 and 3.
INSTANTIATE_TEST_SUITE_P(Thickness, StrokePaddingTest,
                         ::testing::Values(PaddingCase{1, 0, 1}, PaddingCase{2, 1, 1}, PaddingCase{3, 1, 2}, PaddingCase{4, 2, 2},
                                           PaddingCase{5, 3, 3}, PaddingCase{1000001, 500001, 500001}));

TEST(GraphicsNodeTest, ZeroThicknessEndsTheStroke) {
    DisplayList list;
    GraphicsNode& graphics = freshGraphics(list);
    graphics.lineStyle(4, 0, 1);
    // Thickness 0 ends the stroke and resets the padding, but the record begun by the first call
    // stays in the list, so one path remains.
    graphics.lineStyle(0, 0, 1);
    EXPECT_EQ(graphics.currentStroke, nullptr);
    EXPECT_EQ(graphics.padLow, 0);
    EXPECT_EQ(graphics.padHigh, 0);
    EXPECT_EQ(graphics.paths().size(), 1u);
}

// No fill or stroke is open, yet the extent grows and a redraw is requested. For radius 10 around
// 0 the box runs from -11 to 12: one pixel of margin before the circle and two after it.
TEST(GraphicsNodeTest, CircleBounds) {
    DisplayList list;
    GraphicsNode& graphics = freshGraphics(list);
    graphics.drawCircle(0, 0, 10);
    EXPECT_EQ(graphics.bounds.origin.x, -11);
    EXPECT_EQ(graphics.bounds.origin.y, -11);
    EXPECT_EQ(graphics.bounds.size.width, 23);
    EXPECT_EQ(graphics.bounds.size.height, 23);
    EXPECT_EQ(graphics.redraw, 1);
}

// A move only places the pen. The line then adds both of its ends, so the box spans (10, 10) to
// (20, 30) and does not include the untouched origin at 0.
TEST(GraphicsNodeTest, MoveAloneLeavesBoundsALineSetsThem) {
    DisplayList list;
    GraphicsNode& graphics = freshGraphics(list);
    graphics.moveTo(10, 10);
    EXPECT_EQ(graphics.bounds.size.width, 0);
    EXPECT_EQ(graphics.bounds.origin.x, 0);
    graphics.lineTo(20, 30);
    EXPECT_EQ(graphics.bounds.origin.x, 10);
    EXPECT_EQ(graphics.bounds.origin.y, 10);
    EXPECT_EQ(graphics.bounds.size.width, 10);
    EXPECT_EQ(graphics.bounds.size.height, 20);
}

// Angles are in radians, and the expected number is that of the cubic curves the arc is split
// into.
struct ArcCase {
    const char* name;
    float start;
    float end;
    bool anticlockwise;
    int segments;
};

class ArcSegmentsTest : public ::testing::TestWithParam<ArcCase> {};

TEST_P(ArcSegmentsTest, CubicSegmentCount) {
    DisplayList list;
    GraphicsNode& graphics = freshGraphics(list);
    // Without an open fill there would be no record to receive the arc, and the current fill read
    // below would be null.
    graphics.beginFill(0xFF0000, 1);
    graphics.drawArc(0, 0, 10, GetParam().start, GetParam().end, GetParam().anticlockwise);
    const std::vector<int> codes = pathCodes(*graphics.currentFill);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), kPathCubicTo), GetParam().segments);
    // At most one move and four cubics, which keeps the work bounded even for angles like 1e30.
    EXPECT_LE(codes.size(), 5u);
}

// One cubic covers up to a quarter turn, so a half circle takes 2 and a full one 4. Equal angles,
// such as 1 and 1, mean a whole turn and not an empty arc, and NaN or huge angles also end as four
// segments.
INSTANTIATE_TEST_SUITE_P(
    Arcs, ArcSegmentsTest,
    ::testing::Values(ArcCase{"quarter", 0, kPi / 2, false, 1}, ArcCase{"full", 0, 2 * kPi, false, 4},
                      ArcCase{"half", 0, kPi, false, 2}, ArcCase{"wrapsClockwise", 1, 1, false, 4},
                      ArcCase{"nanAngles", std::numeric_limits<float>::quiet_NaN(), 1, false, 4},
                      ArcCase{"farAngles", 0, 1e30f, false, 4}, ArcCase{"farAnticlockwise", 1e30f, -1e30f, true, 4}),
    [](const ::testing::TestParamInfo<ArcCase>& info) { return std::string(info.param.name); });

TEST(GraphicsNodeTest, ArcQuarterCurveEndsOnTheCircle) {
    DisplayList list;
    GraphicsNode& graphics = freshGraphics(list);
    graphics.beginFill(0, 1);
    graphics.drawArc(5, 5, 10, 0, kPi / 2, false);
    const std::vector<float>& commands = graphics.currentFill->commands;
    // moveTo to the start (the pen was at 0, 0), then one cubic.
    ASSERT_EQ(commands.size(), 3u + 7u);
    EXPECT_EQ(commands[0], kPathMoveTo);
    EXPECT_FLOAT_EQ(commands[1], 15);
    EXPECT_FLOAT_EQ(commands[2], 5);
    EXPECT_EQ(commands[3], kPathCubicTo);
    // Distance of a control point from its end for a quarter circle of radius 1, about 0.5523. The
    // arc starts at (15, 5), so the first control point lies on the vertical tangent at y = 5 +
    // 5.523.
    const float k = 4.0f / 3.0f * std::tan(kPi / 8);
    EXPECT_NEAR(commands[4], 15, 1e-4);
    EXPECT_NEAR(commands[5], 5 + 10 * k, 1e-4);
    // Indexes 4 to 7 hold the two control points, and 8 and 9 the end of the curve at (5, 15).
    EXPECT_NEAR(commands[8], 5, 1e-4);
    EXPECT_NEAR(commands[9], 15, 1e-4);
    // The box of the quarter: its ends and the axis point at π/2, the minimum floored (cos π/2 is
    // a hair below 0 in floats, so x starts one pixel left of the centre).
    EXPECT_EQ(graphics.bounds.origin.x, 4);
    EXPECT_EQ(graphics.bounds.origin.y, 5);
    // From 4 to 15 across and from 5 to 15 down. Only the x minimum falls a pixel lower by
    // flooring, which is why the sizes differ.
    EXPECT_EQ(graphics.bounds.size.width, 11);
    EXPECT_EQ(graphics.bounds.size.height, 10);
}

TEST(GraphicsNodeTest, FarAnglesKeepArcBoundsOnTheCircle) {
    DisplayList list;
    GraphicsNode& graphics = freshGraphics(list);
    // At 1e30 neighbouring floats lie much further apart than a full turn, so the angle says
    // nothing useful about direction. The box still has to stay within the circle and its
    // one-pixel margin.
    graphics.drawArc(0, 0, 10, 0, 1e30f, false);
    EXPECT_GE(graphics.bounds.origin.x, -11);
    EXPECT_LE(graphics.bounds.size.width, 22);
}

TEST(GraphicsNodeTest, FillBegunWhileStrokingGoesBeforeTheStroke) {
    DisplayList list;
    GraphicsNode& graphics = freshGraphics(list);
    graphics.beginFill(0x112233, 1);
    graphics.lineStyle(2, 0x445566, 1);
    graphics.drawRect(0, 0, 5, 5);
    // The stroke is open at this point, so the new fill is inserted in front of it. The list
    // becomes first fill, new fill, stroke, and the stroke stays last.
    graphics.beginFill(0x778899, 0.5f);
    ASSERT_EQ(graphics.paths().size(), 3u);
    EXPECT_EQ(graphics.paths()[0]->kind, kPathSolidFill);
    EXPECT_EQ(graphics.paths()[1].get(), graphics.currentFill);
    EXPECT_EQ(graphics.paths()[2].get(), graphics.currentStroke);
    // The new fill starts at the pen.
    EXPECT_EQ(pathCodes(*graphics.currentFill), std::vector<int>{kPathMoveTo});
    // Half alpha is 127.5, truncated to 127 or 7F, and it takes the low byte under the colour
    // shifted left by eight bits.
    EXPECT_EQ(graphics.currentFill->color, 0x7788997Fu);
    // Both records receive the drawing.
    graphics.lineTo(9, 9);
    EXPECT_EQ(pathCodes(*graphics.currentFill).back(), kPathLineTo);
    EXPECT_EQ(pathCodes(*graphics.currentStroke).back(), kPathLineTo);
}

struct ColorCase {
    int32_t color;
    float alpha;
    uint32_t packed;
};

class ColorPackingTest : public ::testing::TestWithParam<ColorCase> {};

TEST_P(ColorPackingTest, Packs) { EXPECT_EQ(packGraphicsColor(GetParam().color, GetParam().alpha), GetParam().packed); }

// Alpha is scaled by 255 and only the low byte is kept, without clamping: 2 gives 510, or 1FE,
// which leaves FE, and -1 gives 01. NaN, infinity and 1e30 give 0. A colour with bits above the
// lowest 24 gets a full red byte, as 0x010000FF shows.
INSTANTIATE_TEST_SUITE_P(Colors, ColorPackingTest,
                         ::testing::Values(ColorCase{0x112233, 1, 0x112233FFu}, ColorCase{0x112233, 0, 0x11223300u},
                                           ColorCase{0x010000FF, 1, 0xFF00FFFFu}, ColorCase{0x7F0000FF, 1, 0xFF00FFFFu},
                                           ColorCase{0x0000FF, 0.5f, 0x0000FF7Fu}, ColorCase{0x0000FF, 2, 0x0000FFFEu},
                                           ColorCase{0x0000FF, -1, 0x0000FF01u},
                                           ColorCase{0x0000FF, std::numeric_limits<float>::quiet_NaN(), 0x0000FF00u},
                                           ColorCase{0x0000FF, std::numeric_limits<float>::infinity(), 0x0000FF00u},
                                           ColorCase{0x0000FF, 1e30f, 0x0000FF00u}));

TEST(GraphicsNodeTest, ClearEndsFillAndStrokeAndKeepsBounds) {
    DisplayList list;
    GraphicsNode& graphics = freshGraphics(list);
    graphics.beginFill(0, 1);
    graphics.lineStyle(1, 0, 1);
    graphics.drawRect(0, 0, 50, 40);
    // Taken by value, because the bounds of the node go on changing with the drawing after the
    // clear.
    const Rect before = graphics.bounds;
    graphics.clear();
    EXPECT_TRUE(graphics.paths().empty());
    EXPECT_EQ(graphics.currentFill, nullptr);
    EXPECT_EQ(graphics.currentStroke, nullptr);
    // Drawing after clear reaches no record; the extent still grows and keeps the larger box.
    graphics.drawRect(1, 1, 5, 5);
    graphics.drawCircle(2, 2, 1);
    EXPECT_TRUE(graphics.paths().empty());
    EXPECT_EQ(graphics.bounds.size.width, before.size.width);
    EXPECT_EQ(graphics.bounds.size.height, before.size.height);
}

TEST(GraphicsNodeTest, RoundRectShapes) {
    DisplayList list;
    GraphicsNode& graphics = freshGraphics(list);
    graphics.beginFill(0, 1);
    // With -1 as the second corner size the corners are still rounded: one move, then a quadratic
    // curve and a line for each of the four corners.
    graphics.drawRoundRect(0, 0, 20, 10, 4, -1);
    EXPECT_EQ(pathCodes(*graphics.currentFill),
              (std::vector<int>{kPathMoveTo, kPathQuadTo, kPathLineTo, kPathQuadTo, kPathLineTo, kPathQuadTo, kPathLineTo, kPathQuadTo,
                                kPathLineTo}));
    graphics.clear();
    graphics.beginFill(0, 1);
    graphics.drawRoundRect(0, 0, 20, 10, 40, 40);  // clamped to the half sizes: an ellipse
    EXPECT_EQ(std::count(graphics.currentFill->commands.begin(), graphics.currentFill->commands.end(), float(kPathCubicTo)), 4);
    graphics.clear();
    graphics.beginFill(0, 1);
    graphics.drawRoundRect(0, 0, 20, 10, -2, 4);  // negative: a plain rectangle
    EXPECT_EQ(pathCodes(*graphics.currentFill),
              (std::vector<int>{kPathMoveTo, kPathLineTo, kPathLineTo, kPathLineTo, kPathLineTo}));
}

TEST(GraphicsNodeTest, GradientCopiesItsData) {
    DisplayList list;
    GraphicsNode& graphics = freshGraphics(list);
    testing::StreamWriter w;
    // The six floats, the 0.5 and the colour word together make the eight entries checked below,
    // with the colour last at index 7.
    w.cmd(UpdateCmd::kBeginGradientFill).i(graphics.id).i(1).i(1).floats({1, 0, 0, 1, 0, 0}).f(0.5f).i(0x11223344);
    w.cmd(UpdateCmd::kDrawRect).i(graphics.id).floats({0, 0, 4, 4});
    testing::runStream(list, w);
    ASSERT_EQ(graphics.paths().size(), 1u);
    const GraphicsPath& path = *graphics.paths()[0];
    EXPECT_EQ(path.kind, kPathGradientFill);
    EXPECT_EQ(path.gradientKind, 1);
    ASSERT_EQ(path.gradientData.size(), 8u);
    EXPECT_EQ(path.gradientData[7], 0x11223344);
}

TEST(GraphicsNodeTest, StreamReachesASpritesGraphicsAndRedraws) {
    DisplayList list;
    DisplayNode* sprite = list.createNode(9);
    // A sprite has graphics of its own that are found under the sprite's id, so the drawing
    // commands below address the sprite and not the graphics node.
    GraphicsNode* graphics = list.findGraphics(sprite->id);
    ASSERT_NE(graphics, nullptr);
    testing::StreamWriter w;
    w.cmd(UpdateCmd::kLineStyle).i(sprite->id).i(2).i(0xFF).f(1);
    w.cmd(UpdateCmd::kMoveTo).i(sprite->id).floats({0, 0});
    w.cmd(UpdateCmd::kLineTo).i(sprite->id).floats({4, 4});
    w.cmd(UpdateCmd::kEndFill).i(sprite->id);
    testing::runStream(list, w);
    EXPECT_EQ(graphics->paths().size(), 1u);
    Rect bounds;
    sprite->measureBounds(bounds);
    // The line is 4 wide, and a stroke of thickness 2 pads one pixel on each side.
    EXPECT_EQ(bounds.size.width, 6);
    // Both fields are put into the state left after a finished redraw, so that the command visibly
    // sets the flag again and drops the texture.
    graphics->redraw = 0;
    graphics->texture = std::make_shared<RendererResource>();
    testing::StreamWriter redraw;
    redraw.cmd(UpdateCmd::kRedrawGraphics).i(sprite->id);
    testing::runStream(list, redraw);
    EXPECT_EQ(graphics->redraw, 1);
    EXPECT_EQ(graphics->texture, nullptr);
}

}  // namespace
}  // namespace larch

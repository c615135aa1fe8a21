// Path flattening and expansion: point merging, closing, orientation, bezier subdivision, joins,
// fill fringes and stroke caps, and incremental flattening.
#include "engine/render2d/vg_path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace larch {
namespace {

class VGPathTest : public ::testing::Test {
protected:
    void flatten() { flattenPaths(cache, commands, cursor, tol); }
    void moveTo(float x, float y) { commands.insert(commands.end(), {float(kVGMoveTo), x, y}); }
    void lineTo(float x, float y) { commands.insert(commands.end(), {float(kVGLineTo), x, y}); }
    void close() { commands.push_back(float(kVGClose)); }
    // Twice the signed area by the finishing pass's formula: positive for solid paths.
    float area(const VGPath& path) const {
        float a = 0;
        const VGPoint* p = &cache.points[static_cast<size_t>(path.first)];
        for (int i = 2; i < path.count; i++)
            a += (p[i].x - p[0].x) * (p[i - 1].y - p[0].y) - (p[i - 1].x - p[0].x) * (p[i].y - p[0].y);
        return a;
    }

    VGPathCache cache;
    std::vector<float> commands;
    size_t cursor = 0;
    VGTolerances tol;
};

// Only a point the last one is up to rounding merges into it; one a fraction of the distance
// tolerance away (the arc of a pie's thin slice) is kept, so the slice keeps its area.
TEST_F(VGPathTest, APointWithinTheDistanceToleranceMergesIntoTheLastOne) {
    moveTo(10, 10);
    lineTo(10.00005f, 10.00005f);
    lineTo(20, 10);
    flatten();
    ASSERT_EQ(cache.paths.size(), 1u);
    EXPECT_EQ(cache.paths[0].count, 2);
    cache.clear();
    commands.clear();
    cursor = 0;
    moveTo(10, 10);
    lineTo(10.005f, 10.005f);
    lineTo(20, 10);
    flatten();
    ASSERT_EQ(cache.paths.size(), 1u);
    EXPECT_EQ(cache.paths[0].count, 3);
}

TEST_F(VGPathTest, AClosingPointRepeatingTheFirstIsDroppedAndClosesThePath) {
    moveTo(0, 0);
    lineTo(10, 0);
    lineTo(10, 10);
    lineTo(0.005f, 0);
    flatten();
    ASSERT_EQ(cache.paths.size(), 1u);
    EXPECT_EQ(cache.paths[0].count, 3);
    EXPECT_TRUE(cache.paths[0].closed);
}

TEST_F(VGPathTest, PathsAreOrientedByTheirWinding) {
    // The same square drawn both ways, once as a solid and once as a hole.
    for (int winding : {kVGSolid, kVGHole}) {
        for (bool reversed : {false, true}) {
            cache.clear();
            commands.clear();
            cursor = 0;
            moveTo(0, 0);
            if (!reversed) {
                lineTo(10, 0);
                lineTo(10, 10);
                lineTo(0, 10);
            } else {
                lineTo(0, 10);
                lineTo(10, 10);
                lineTo(10, 0);
            }
            close();
            commands.insert(commands.end(), {float(kVGWindingCmd), float(winding)});
            flatten();
            ASSERT_EQ(cache.paths.size(), 1u);
            if (winding == kVGSolid) EXPECT_GT(area(cache.paths[0]), 0) << reversed;
            else EXPECT_LT(area(cache.paths[0]), 0) << reversed;
        }
    }
}

// Finished once (and turned), a path grown by a subpath drawn the same way round is finished
// again with both subpaths turning alike; one drawn the other way stays against the first.
TEST_F(VGPathTest, APathFinishedAgainKeepsTheWayEachSubpathWasDrawn) {
    for (bool against : {false, true}) {
        cache.clear();
        commands.clear();
        cursor = 0;
        const auto square = [this](float at, bool back) {
            moveTo(at, at);
            lineTo(back ? at : at + 10, back ? at + 10 : at);
            lineTo(at + 10, at + 10);
            lineTo(back ? at + 10 : at, back ? at : at + 10);
            close();
        };
        square(0, false);
        flatten();
        square(5, against);
        flatten();
        ASSERT_EQ(cache.paths.size(), 2u);
        EXPECT_EQ((area(cache.paths[0]) > 0) == (area(cache.paths[1]) > 0), !against) << against;
    }
}

TEST_F(VGPathTest, ABezierOnItsChordYieldsItsEndPointOnly) {
    moveTo(0, 0);
    commands.insert(commands.end(), {float(kVGBezierTo), 10, 0, 20, 0, 30, 0});
    flatten();
    ASSERT_EQ(cache.paths[0].count, 2);
    EXPECT_FLOAT_EQ(cache.points[1].x, 30);
}

TEST_F(VGPathTest, BezierSubdivisionStopsAtDepthTen) {
    // A tolerance no curve can meet: every branch runs past depth 10 and gives up without a point.
    tol.tessTol = 0;
    moveTo(0, 0);
    commands.insert(commands.end(), {float(kVGBezierTo), 0, 1000, 1000, 1000, 1000, 0});
    flatten();
    EXPECT_EQ(cache.paths[0].count, 1);
    // A tiny one is met only deep down: at most one point per leaf of depth 10.
    cache.clear();
    cursor = 0;
    tol.tessTol = 1e-4f;
    flatten();
    EXPECT_GT(cache.paths[0].count, 512);
    EXPECT_LE(cache.paths[0].count, 1 + 1024);
}

TEST_F(VGPathTest, ALineToWithoutAPathStartsOne) {
    lineTo(5, 5);
    lineTo(10, 5);
    flatten();
    ASSERT_EQ(cache.paths.size(), 1u);
    EXPECT_EQ(cache.paths[0].count, 2);
}

TEST_F(VGPathTest, FlatteningAgainAppendsOnlyTheNewCommands) {
    moveTo(0, 0);
    lineTo(10, 0);
    flatten();
    moveTo(0, 20);
    lineTo(10, 20);
    flatten();
    ASSERT_EQ(cache.paths.size(), 2u);
    EXPECT_EQ(cache.points.size(), 4u);
    EXPECT_EQ(cache.bounds[3], 20);
}

TEST_F(VGPathTest, MiterJoinsBecomeBevelsPastTheLimitAndShortSharpTurnsGetInnerBevels) {
    // A right angle keeps its miter at limit 10; a hairpin turn does not.
    moveTo(0, 0);
    lineTo(100, 0);
    lineTo(100, 100);
    flatten();
    calculateJoins(cache, 5, kVGMiter, 10);
    EXPECT_FALSE(cache.points[1].flags & kVGPtBevel);

    cache.clear();
    commands.clear();
    cursor = 0;
    moveTo(0, 0);
    lineTo(100, 0);
    lineTo(0, 2);
    flatten();
    calculateJoins(cache, 5, kVGMiter, 10);
    EXPECT_TRUE(cache.points[1].flags & kVGPtBevel);

    // Segments shorter than the width with a sharp turn: the inside of the join is bevelled.
    cache.clear();
    commands.clear();
    cursor = 0;
    moveTo(0, 0);
    lineTo(4, 0);
    lineTo(0, 1);
    flatten();
    calculateJoins(cache, 20, kVGMiter, 10);
    EXPECT_TRUE(cache.points[1].flags & kVGPtInnerBevel);
}

TEST_F(VGPathTest, RoundAndBevelJoinsMarkEveryCorner) {
    for (int join : {kVGRoundJoin, kVGBevel}) {
        cache.clear();
        commands.clear();
        cursor = 0;
        moveTo(0, 0);
        lineTo(100, 0);
        lineTo(100, 100);
        flatten();
        calculateJoins(cache, 5, join, 10);
        EXPECT_TRUE(cache.points[1].flags & kVGPtBevel) << join;
        EXPECT_GE(cache.paths[0].nbevel, 1) << join;
    }
}

TEST_F(VGPathTest, OneConvexPathGetsAHalfFringeAndTwoPathsAFullOne) {
    moveTo(0, 0);
    lineTo(10, 0);
    lineTo(10, 10);
    lineTo(0, 10);
    close();
    flatten();
    expandFill(cache, tol, 1, kVGMiter, 2.4f);
    ASSERT_TRUE(cacheIsConvex(cache));
    const VGPath& single = cache.paths[0];
    EXPECT_EQ(single.nfill, 4);
    // Convex: the fringe's outer edge has u 0.5, half a fringe outside.
    EXPECT_FLOAT_EQ(cache.verts[static_cast<size_t>(single.stroke)].u, 0.5f);

    moveTo(20, 0);
    lineTo(30, 0);
    lineTo(30, 10);
    close();
    flatten();
    expandFill(cache, tol, 1, kVGMiter, 2.4f);
    ASSERT_EQ(cache.paths.size(), 2u);
    EXPECT_FALSE(cacheIsConvex(cache));
    EXPECT_FLOAT_EQ(cache.verts[static_cast<size_t>(cache.paths[0].stroke)].u, 0.0f);
    // The strip closes on copies of its first two vertices.
    const VGPath& path = cache.paths[0];
    const VGVertex& first = cache.verts[static_cast<size_t>(path.stroke)];
    const VGVertex& again = cache.verts[static_cast<size_t>(path.stroke + path.nstroke - 2)];
    EXPECT_FLOAT_EQ(first.x, again.x);
    EXPECT_FLOAT_EQ(first.y, again.y);
}

TEST_F(VGPathTest, AStarPolygonTurnsOneWayButIsNotConvex) {
    // A pentagram: every turn goes the same way, yet it winds round twice.
    for (int i = 0; i < 5; i++) {
        const float a = static_cast<float>(i) * 4 * kVGPi / 5;
        if (i == 0) moveTo(std::sin(a) * 20, -std::cos(a) * 20);
        else lineTo(std::sin(a) * 20, -std::cos(a) * 20);
    }
    close();
    flatten();
    calculateJoins(cache, 1, kVGMiter, 2.4f);
    int left = 0;
    for (const VGPoint& p : cache.points) left += (p.flags & kVGPtLeft) != 0;
    EXPECT_EQ(left, 5);
    EXPECT_FALSE(cache.paths[0].convex);
}

TEST_F(VGPathTest, AFillWithoutFringeIsThePointsThemselves) {
    moveTo(0, 0);
    lineTo(10, 0);
    lineTo(5, 10);
    close();
    flatten();
    expandFill(cache, tol, 0, kVGMiter, 2.4f);
    EXPECT_EQ(cache.paths[0].nfill, 3);
    EXPECT_EQ(cache.paths[0].nstroke, 0);
}

TEST_F(VGPathTest, StrokeCapsExtendAndRoundAsAsked) {
    struct Case {
        int cap;
        float minX;  // the smallest x the stroke of (10,10)-(50,10) at half width 4 reaches
        int minVerts;
    };
    const Case cases[] = {
        {kVGButt, 10 + 0.5f - 1, 4 + 4},      // the end moved in half a fringe, then a fringe out
        {kVGSquare, 10 - 3 - 1, 4 + 4},       // out by the half width less a fringe, then the fringe
        {kVGRoundCap, 10 - 4, 2 * (2 * 2 + 2)},  // a half circle of the half width
    };
    for (const Case& c : cases) {
        cache.clear();
        commands.clear();
        cursor = 0;
        moveTo(10, 10);
        lineTo(50, 10);
        flatten();
        expandStroke(cache, tol, 4, c.cap, kVGMiter, 10);
        const VGPath& path = cache.paths[0];
        EXPECT_GE(path.nstroke, c.minVerts) << c.cap;
        float minX = 1e9f;
        for (int i = 0; i < path.nstroke; i++) minX = std::min(minX, cache.verts[static_cast<size_t>(path.stroke + i)].x);
        EXPECT_NEAR(minX, c.minX, 0.05f) << c.cap;
    }
}

TEST_F(VGPathTest, AClosedStrokeEndsOnItsFirstPair) {
    moveTo(0, 0);
    lineTo(40, 0);
    lineTo(40, 40);
    close();
    flatten();
    expandStroke(cache, tol, 3, kVGButt, kVGRoundJoin, 10);
    const VGPath& path = cache.paths[0];
    const VGVertex& a = cache.verts[static_cast<size_t>(path.stroke)];
    const VGVertex& b = cache.verts[static_cast<size_t>(path.stroke + path.nstroke - 2)];
    EXPECT_FLOAT_EQ(a.x, b.x);
    EXPECT_FLOAT_EQ(a.y, b.y);
    EXPECT_EQ(path.nfill, 0);
}

TEST_F(VGPathTest, AOnePointPathStrokesToNothing) {
    moveTo(5, 5);
    flatten();
    expandStroke(cache, tol, 3, kVGRoundCap, kVGMiter, 10);
    EXPECT_EQ(cache.paths[0].nstroke, 0);
}

TEST_F(VGPathTest, PointsPastTheCapAreDropped) {
    moveTo(0, 0);
    for (size_t i = 0; i < VGPathCache::kMaxPoints + 10; i++) lineTo(static_cast<float>(i % 2), static_cast<float>(i));
    flatten();
    EXPECT_EQ(cache.points.size(), VGPathCache::kMaxPoints);
}

}  // namespace
}  // namespace larch

// A drop shadow (a glow filter moved by a distance at an angle) falls on the side its angle names,
// the angle turning clockwise from the x axis on a screen whose y runs down, as a game library
// draws it in a browser.
#include "tests/engine/render2d/nr/nr_fixture.h"
#include "tests/engine/render2d/nr/nr_scene_helpers.h"

#include <gtest/gtest.h>

#include <string>

namespace larch {
namespace {

constexpr int kShadowScreenSide = 160;
constexpr int kSquareSide = 16;
constexpr int kShadowDistance = 8;

class NrDropShadowTest : public NrFixture {
public:
    NrDropShadowTest() : NrFixture(kShadowScreenSide, kShadowScreenSide, true) {}
};

TEST_F(NrDropShadowTest, TheShadowFallsOnTheSideItsAngleNames) {
    struct Case {
        const char* name;
        const char* angle;
        int x, y;
        int dx, dy;  // the side the shadow falls on
    };
    const Case cases[] = {
        {"right", "0", 20, 20, 1, 0},
        {"down", "Math.PI / 2", 100, 20, 0, 1},
        {"left", "Math.PI", 20, 100, -1, 0},
        {"up", "-Math.PI / 2", 100, 100, 0, -1},
    };
    eval(kSceneHelpers);
    eval("nr.nrInit(); nr.nrResize(160, 160); var root = node(13);");
    for (const Case& c : cases) {
        // A green square whose shadow is solid red, drawn over nothing but the shadow.
        eval("var g = child(root, 8, " + std::to_string(c.x) + ", " + std::to_string(c.y) +
             "); fill(g, 0x00FF00); rect(g, 0, 0, 16, 16); endFill(g);"
             "setFilters(g, [filter(3, 'dist angle color alpha blurX blurY strength inner knockout hideObject ',"
             " [1, " + std::to_string(kShadowDistance) + ", 1, " + c.angle +
             ", 4, 1, 0, 0, 1, 1, 1, 1, 2, 1, 2, 1, 20, 1, 0, 1, 1, 1, 0], 12)]);");
    }
    eval("nr.nrRender();");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Bands as wide as the distance along each side, inset from the square's corners.
        const auto band = [&](int dx, int dy) {
            const int left = dx > 0 ? c.x + kSquareSide + 1 : dx < 0 ? c.x - kShadowDistance + 1 : c.x + 3;
            const int right = dx > 0 ? c.x + kSquareSide + kShadowDistance - 1 : dx < 0 ? c.x - 1 : c.x + kSquareSide - 3;
            const int top = dy > 0 ? c.y + kSquareSide + 1 : dy < 0 ? c.y - kShadowDistance + 1 : c.y + 3;
            const int bottom = dy > 0 ? c.y + kSquareSide + kShadowDistance - 1 : dy < 0 ? c.y - 1 : c.y + kSquareSide - 3;
            return countColours(top, bottom, left, right).red;
        };
        EXPECT_GT(band(c.dx, c.dy), 20) << "shadow on its side";
        EXPECT_EQ(band(-c.dx, -c.dy), 0) << "shadow on the other side";
        EXPECT_GE(countColours(c.y + 2, c.y + kSquareSide - 2, c.x + 2, c.x + kSquareSide - 2).green, 100) << "the square";
    }
}

}  // namespace
}  // namespace larch

// A glow filter rings a shape with its colour within the blur's reach, whatever the position of
// the pixels on the screen: its per-pixel turn of the sampling circle stays a finite number.
#include "tests/engine/render2d/nr/nr_fixture.h"
#include "tests/engine/render2d/nr/nr_scene_helpers.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

namespace larch {
namespace {

constexpr int kGlowScreenWidth = 750;
constexpr int kGlowScreenHeight = 1334;
constexpr int kGlowShapeSide = 60;
constexpr int kGlowBlur = 10;

class NrGlowTest : public NrFixture {
public:
    NrGlowTest() : NrFixture(kGlowScreenWidth, kGlowScreenHeight, true) {}

protected:
    // Counts, in a box around the shape at (x, y): the glow's yellow outside the shape, pure red,
    // and the shape's pixels the glow has turned towards yellow (orange to yellow).
    struct Counts {
        int ringYellow = 0;
        int red = 0;
        int glowInside = 0;
    };
    std::array<int, 4> pixel(int x, int y) {
        uint8_t p[4] = {};
        glReadPixels(x, kGlowScreenHeight - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return {p[0], p[1], p[2], p[3]};
    }
    Counts countAround(int x, int y) {
        std::vector<uint8_t> rgba(static_cast<size_t>(kGlowScreenWidth) * kGlowScreenHeight * 4);
        glReadPixels(0, 0, kGlowScreenWidth, kGlowScreenHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        Counts counts;
        for (int py = y - 2 * kGlowBlur; py < y + kGlowShapeSide + 2 * kGlowBlur; ++py) {
            const uint8_t* row = rgba.data() + static_cast<size_t>((kGlowScreenHeight - 1 - py) * kGlowScreenWidth * 4);
            for (int px = x - 2 * kGlowBlur; px < x + kGlowShapeSide + 2 * kGlowBlur; ++px) {
                const uint8_t* p = row + static_cast<size_t>(px) * 4;
                const bool yellow = p[0] > 40 && p[1] > 40 && p[2] < 20 && std::abs(p[0] - p[1]) < 16;
                const bool inside = px >= x && px < x + kGlowShapeSide && py >= y && py < y + kGlowShapeSide;
                counts.ringYellow += yellow && !inside;
                counts.red += p[0] > 200 && p[1] < 40 && p[2] < 40;
                counts.glowInside += inside && p[0] > 200 && p[1] >= 40 && p[2] < 20;
            }
        }
        return counts;
    }
};

TEST_F(NrGlowTest, AGlowRingsTheShapeWithinTheBlur) {
    struct Case {
        const char* name;
        int inner, knockout, hideObject;
        int x, y;
        bool ring;       // yellow outside the shape
        int minRed;      // red pixels of the shape itself
        int maxRed;
    };
    // Knockout keeps the shape (own alpha times knockout); inner glows only inside, leaving the
    // shape red deep inside, where every sample falls on it.
    const Case cases[] = {
        {"outer, shape knocked out", 0, 0, 0, 50, 50, true, 0, 0},
        {"outer, shape kept", 0, 1, 0, 200, 50, true, kGlowShapeSide * kGlowShapeSide - 2 * kGlowShapeSide, kGlowShapeSide * kGlowShapeSide},
        {"outer, far down the screen", 0, 1, 0, 600, 1200, true, kGlowShapeSide * kGlowShapeSide - 2 * kGlowShapeSide, kGlowShapeSide * kGlowShapeSide},
        {"inner, shape kept", 1, 1, 0, 350, 50, false, (kGlowShapeSide - 2 * kGlowBlur) * (kGlowShapeSide - 2 * kGlowBlur),
         kGlowShapeSide * kGlowShapeSide - 4 * (kGlowShapeSide - 10)},
        {"outer, shape hidden", 0, 1, 1, 500, 50, true, 0, 0},
    };
    eval(kSceneHelpers);
    eval("nr.nrInit(); nr.nrResize(750, 1334); var root = node(13);");
    for (const Case& c : cases) {
        eval("var g = child(root, 8, " + std::to_string(c.x) + ", " + std::to_string(c.y) +
             "); fill(g, 0xFF0000); rect(g, 0, 0, 60, 60); endFill(g);"
             "setFilters(g, [filter(3, 'dist angle color alpha blurX blurY strength inner knockout hideObject ',"
             " [1, 0, 1, 0, 4, 1, 1, 0, 1, 1, 1, 1, 10, 1, 10, 1, 2, 1, " +
             std::to_string(c.inner) + ", 1, " + std::to_string(c.knockout) + ", 1, " + std::to_string(c.hideObject) +
             "], 15)]);");
    }
    eval("nr.nrRender();");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Counts counts = countAround(c.x, c.y);
        if (c.ring) {
            // Samples on rings of 10/7 .. 60/7 px weighted 6 .. 1, doubled by the strength: the glow
            // is 224 at half a pixel from an edge, 139 at 1.5, 123 at 2, 53 at 4, 31 at 5, so it shows (> 40)
            // in a band of about 4.5 px: 4 * 60 * 4.5 = 1080 px, the corners a little less.
            EXPECT_GT(counts.ringYellow, 900);
            EXPECT_LT(counts.ringYellow, 1300);
            const int midY = c.y + kGlowShapeSide / 2;
            EXPECT_GT(pixel(c.x + kGlowShapeSide, midY)[1], 180) << "half a pixel out";
            EXPECT_NEAR(pixel(c.x + kGlowShapeSide + 1, midY)[1], 139, 30) << "1.5 px out";
            EXPECT_LT(pixel(c.x + kGlowShapeSide + 8, midY)[1], 12) << "8.5 px out";
        } else {
            EXPECT_EQ(counts.ringYellow, 0);
            EXPECT_GT(counts.glowInside, 4 * (kGlowShapeSide - 10)) << "an inner rim";
        }
        EXPECT_GE(counts.red, c.minRed);
        EXPECT_LE(counts.red, c.maxRed);
    }
}

}  // namespace
}  // namespace larch

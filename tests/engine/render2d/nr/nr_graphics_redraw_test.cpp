// Graphics nodes drawn by nrRender after their drawing changed: cleared, drawn more or recoloured
// under a cached picture, far larger than any texture beside a small shape, and a rounded
// rectangle whose ellipse height is missing.
#include "tests/engine/render2d/nr/nr_fixture.h"
#include "tests/engine/render2d/nr/nr_scene_helpers.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// A namespace of its own: the unity build puts this file beside others with the same short names.
namespace larch::nr_graphics_redraw {
namespace {

constexpr int kSide = 64;
using Pixel = std::array<int, 4>;
constexpr Pixel kNothing{0, 0, 0, 0};
constexpr Pixel kRed{255, 0, 0, 255};
constexpr Pixel kGreen{0, 255, 0, 255};
constexpr Pixel kBlue{0, 0, 255, 255};

// A point of the screen from the top and the colour it must show.
struct Probe {
    int x;
    int y;
    Pixel expected;
};

struct Case {
    const char* name;
    // Script that makes the scene under `root` (its node there named `top`), draws a frame, then
    // changes the graphics `g`.
    const char* change;
    std::vector<Probe> probes;
};

class NrGraphicsRedrawTest : public NrFixture {
public:
    NrGraphicsRedrawTest() : NrFixture(kSide, kSide, true) {}

protected:
    void SetUp() override {
        NrFixture::SetUp();
        if (HasFatalFailure()) return;
        eval(kSceneHelpers);
        eval("nr.nrInit(); nr.nrResize(64, 64); var root = node(13);"
             "function clearGraphics(g) { i(165); i(g); send(); }"
             "function cache(id) { i(135); i(id); i(1); send(); }"
             // Takes the case's nodes off the stage.
             "function dropAll(ids) { ids.forEach(function (id) { i(2); i(root); i(id); }); send(); childCount[root] = 0; }");
    }
    Pixel pixel(int x, int y) {
        GLState::bindFramebuffer(GL_FRAMEBUFFER, screen_);
        uint8_t rgba[4] = {};
        glReadPixels(x, kSide - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return {rgba[0], rgba[1], rgba[2], rgba[3]};
    }
    int painted() {
        GLState::bindFramebuffer(GL_FRAMEBUFFER, screen_);
        std::vector<uint8_t> rgba(static_cast<size_t>(kSide * kSide * 4));
        glReadPixels(0, 0, kSide, kSide, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        int count = 0;
        for (size_t k = 3; k < rgba.size(); k += 4) count += rgba[k] != 0;
        return count;
    }
    void check(const std::vector<Probe>& probes) {
        for (const Probe& probe : probes) {
            EXPECT_EQ(pixel(probe.x, probe.y), probe.expected) << "at " << probe.x << ", " << probe.y;
        }
    }
};

// A cleared graphics shows nothing, whether it was drawn before, never drawn, or drawn on without
// a new fill.
TEST_F(NrGraphicsRedrawTest, ClearedGraphicsShowsNothing) {
    struct ClearCase {
        const char* name;
        const char* steps;
    };
    const ClearCase cases[] = {
        {"cleared after a frame", "fill(g, 0xFF0000); rect(g, 0, 0, 10, 10); send(); nr.nrRender(); clearGraphics(g);"},
        {"cleared before any frame", "fill(g, 0xFF0000); rect(g, 0, 0, 10, 10); send(); clearGraphics(g);"},
        {"drawn on after clear", "fill(g, 0xFF0000); rect(g, 0, 0, 10, 10); send(); nr.nrRender(); clearGraphics(g);"
                                 "rect(g, 20, 20, 10, 10); send();"},
        {"drawn on after clear, no frame before", "fill(g, 0xFF0000); rect(g, 0, 0, 10, 10); send(); clearGraphics(g);"
                                                  "rect(g, 20, 20, 10, 10); send();"},
    };
    for (const ClearCase& c : cases) {
        SCOPED_TRACE(c.name);
        eval(std::string("var g = child(root, 8, 0, 0);") + c.steps + "nr.nrRender();");
        EXPECT_EQ(painted(), 0);
        // A new fill after the clear is drawn.
        eval("fill(g, 0x0000FF); rect(g, 2, 2, 4, 4); send(); nr.nrRender();");
        EXPECT_EQ(pixel(3, 3), kBlue);
        EXPECT_EQ(painted(), 16);
        eval("dropAll([g]);");
    }
}

// A change below a cached picture is shown: the graphics drawn more, recoloured, two levels down
// (changed twice), or the graphics of a cached sprite.
TEST_F(NrGraphicsRedrawTest, CachedPictureShowsChangesBelowIt) {
    const Case cases[] = {
        {"drawn more", "var top = child(root, 0, 0, 0); cache(top); var g = child(top, 8, 0, 0);"
                       "fill(g, 0xFF0000); rect(g, 0, 0, 10, 10); send(); nr.nrRender();"
                       "rect(g, 20, 20, 10, 10); send();",
         {{5, 5, kRed}, {15, 15, kNothing}, {25, 25, kRed}}},
        {"recoloured", "var top = child(root, 0, 0, 0); cache(top); var g = child(top, 8, 0, 0);"
                       "fill(g, 0xFF0000); rect(g, 0, 0, 10, 10); send(); nr.nrRender();"
                       "clearGraphics(g); fill(g, 0x0000FF); rect(g, 0, 0, 10, 10); send();",
         {{5, 5, kBlue}}},
        {"two levels down, changed twice",
         "var top = child(root, 0, 0, 0); cache(top); var g = child(child(top, 0, 0, 0), 8, 0, 0);"
         "fill(g, 0xFF0000); rect(g, 0, 0, 10, 10); send(); nr.nrRender();"
         "rect(g, 20, 20, 10, 10); send(); nr.nrRender(); rect(g, 40, 40, 10, 10); send();",
         {{5, 5, kRed}, {25, 25, kRed}, {35, 35, kNothing}, {45, 45, kRed}}},
        {"a cached sprite's own graphics", "var g = child(root, 9, 0, 0), top = g; cache(g);"
                                           "fill(g, 0xFF0000); rect(g, 0, 0, 10, 10); send(); nr.nrRender();"
                                           "rect(g, 20, 20, 10, 10); send();",
         {{5, 5, kRed}, {15, 15, kNothing}, {25, 25, kRed}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eval(std::string(c.change) + "nr.nrRender();");
        check(c.probes);
        eval("dropAll([top]);");
    }
}

// A shape far past what a texture holds is drawn at a reduced scale, and a small shape of the same
// frame is drawn too.
TEST_F(NrGraphicsRedrawTest, HugeShapeAndASmallOneAreBothDrawn) {
    for (const int side : {40000, 100000}) {
        SCOPED_TRACE(side);
        eval("var big = child(root, 8, 0, 0); fill(big, 0xFF0000); rect(big, -" + std::to_string(side / 2) + ", -" +
             std::to_string(side / 2) + ", " + std::to_string(side) + ", " + std::to_string(side) +
             "); send(); var small = child(root, 8, 0, 0); fill(small, 0x00FF00); rect(small, 20, 20, 16, 16); send();"
             "nr.nrRender();");
        check({{5, 5, kRed}, {60, 60, kRed}, {28, 28, kGreen}});
        eval("dropAll([big, small]);");
    }
    EXPECT_EQ(countLines("WARNING", "would pass what the engine's textures may hold"), 0);
}

// A rounded rectangle without an ellipse height rounds its corners as wide as they are high and
// loses no column.
TEST_F(NrGraphicsRedrawTest, RoundRectWithoutEllipseHeightIsWhole) {
    eval("var g = child(root, 8, 0, 0); fill(g, 0xFF0000);"
         "i(157); i(g); f(10); f(10); f(40); f(30); f(20); f(NaN); send(); nr.nrRender();");
    // The left edge at mid height, the right edge, and the corners left out.
    check({{10, 25, kRed}, {12, 25, kRed}, {49, 25, kRed}, {30, 11, kRed}, {10, 10, kNothing}, {49, 39, kNothing}});
}

}  // namespace
}  // namespace larch::nr_graphics_redraw

// The native renderer's textures count in the engine's texture budget: a node whose texture the
// budget cannot hold is left out with one warning while the others draw, and drawn once there is
// room; a node whose new picture does not fit shows its old one no more.
#include "engine/gl/webgl/webgl_budget.h"
#include "tests/engine/render2d/nr/nr_fixture.h"
#include "tests/engine/render2d/nr/nr_scene_helpers.h"

#include <gtest/gtest.h>

#include <memory>

namespace larch {
namespace {

constexpr char kWarning[] = "would pass what the engine's textures may hold";

class NrTextureBudgetTest : public NrFixture {
public:
    NrTextureBudgetTest() : NrFixture(64, 64, true) {}

protected:
    Colours frame() {
        eval("nr.nrRender();");
        return countColours(0, 64);
    }
};

TEST_F(NrTextureBudgetTest, NodesPastTheBudgetAreLeftOutWithOneWarning) {
    eval(kSceneHelpers);
    eval("nr.nrInit(); nr.nrResize(64, 64); var root = node(13);"
         "var square = child(root, 8, 0, 0); fill(square, 0x00FF00); rect(square, 0, 0, 24, 24); endFill(square);"
         "var text = child(root, 7, 0, 32);"
         "textProp(text, 0, [floatWord(20)]); textProp(text, 2, [0xFF0000]); textProp(text, 10, packString('WWW'));");
    const std::shared_ptr<WebGLBudget> budget = WebGLBudget::of(context.get());
    ASSERT_TRUE(budget);

    // No room at all: neither is drawn, and the refusals of two frames are told once.
    budget->setByteLimit(budget->heldBytes());
    Colours shown = frame();
    EXPECT_EQ(shown.green, 0);
    EXPECT_EQ(shown.red, 0);
    shown = frame();
    EXPECT_EQ(shown.green + shown.red, 0);
    EXPECT_EQ(countLines("WARNING", kWarning), 1);

    // Room again: both are drawn.
    budget->setByteLimit(budget->heldBytes() + (size_t{1} << 20));
    shown = frame();
    EXPECT_GE(shown.green, 24 * 24);
    EXPECT_GT(shown.red, 20);

    // Full to the byte: a new square does not fit and is left out, the others stay; the frames
    // in between had no refusal, so this one is told.
    budget->setByteLimit(budget->heldBytes());
    eval("var other = child(root, 8, 40, 0); fill(other, 0x0000FF); rect(other, 0, 0, 16, 16); endFill(other);");
    shown = frame();
    EXPECT_EQ(shown.blue, 0);
    EXPECT_GE(shown.green, 24 * 24);
    EXPECT_GT(shown.red, 20);
    EXPECT_EQ(countLines("WARNING", kWarning), 2);

    // The square drawn anew larger does not fit either: it shows its old picture no more.
    eval("rect(square, 0, 0, 30, 30); endFill(square);");
    shown = frame();
    EXPECT_EQ(shown.green, 0);
    EXPECT_GT(shown.red, 20);
    EXPECT_EQ(countLines("WARNING", kWarning), 2);
}

}  // namespace
}  // namespace larch

// Particle systems drawn by the renderer: one quad per live particle at the particle's place,
// size and alpha, checked by vertex colours and pixels.
#include "engine/render2d/displaylist/particle_node.h"
#include "engine/render2d/renderer/opengl_renderer.h"
#include "tests/engine/render2d/renderer/traversal_fixture.h"

#include <gtest/gtest.h>

#include <bit>
#include <vector>

namespace larch::nrtest {
namespace {

constexpr Rgba kNoParticle{0, 0, 0, 0};

class ParticleRenderTest : public TraversalTest {
protected:
    // An emitter at (x, y) with `count` particles 4 pixels wide of a white texel at the alpha.
    ParticleEmitterNode& emitter(float x, float y, float alpha, int count) {
        auto& node = *static_cast<ParticleEmitterNode*>(list.createNode(10));
        node.bitmapData = list.findBitmapData(whiteBitmap());
        node.region = TextureRegion{0, 0, 1, 1, 0, 0, 1, 1, 1, 1, 0};
        list.setParticleRandom([] { return 1073741823; });  // r() ≈ 0: no spread
        node.setParameters(std::vector<float>{0, x, 1, y, 3, 50, 10, 1000, 14, 4, 16, 4, 26, alpha, 28, alpha,
                                              35, static_cast<float>(count)});
        return node;
    }
};

TEST_F(ParticleRenderTest, EachParticleIsAQuadWithItsAlpha) {
    ParticleEmitterNode& node = emitter(10, 10, 0.5f, 2);
    renderer->clear();
    const int32_t floatsBefore = renderer->vertexWrite;
    EXPECT_EQ(renderer->renderParticles(node), 1);
    EXPECT_EQ(renderer->vertexWrite - floatsBefore, 2 * RecordingRenderer::kFloatsPerQuad);
    const auto color = std::bit_cast<std::array<uint8_t, 4>>(renderer->vertexData[static_cast<size_t>(floatsBefore) + 4]);
    EXPECT_EQ(color, (std::array<uint8_t, 4>{128, 128, 128, 128}));
    // Top-left corner at the emitter, four pixels wide.
    EXPECT_EQ(renderer->vertexData[static_cast<size_t>(floatsBefore)], 10);
    EXPECT_EQ(renderer->vertexData[static_cast<size_t>(floatsBefore) + 5], 14);
    renderer->endFrame();
    // Two particles on one spot: half alpha twice.
    EXPECT_TRUE(near(at(12, 12), Rgba{191, 191, 191, 191})) << at(12, 12)[0];
    EXPECT_EQ(at(8, 12), kNoParticle);
    EXPECT_EQ(at(15, 12), kNoParticle);
}

TEST_F(ParticleRenderTest, ParticlesFollowTheNodePlacement) {
    ContainerNode& root = container();
    ParticleEmitterNode& node = emitter(2, 2, 1, 1);
    root.addChildAt(&node, 0);
    node.setX(20);
    node.setY(4);
    renderer->clear();
    render(root);
    renderer->endFrame();
    EXPECT_EQ(at(23, 7), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(at(3, 3), kNoParticle);
}

TEST_F(ParticleRenderTest, ParticlesInAMovedScaledTintedContainerLandWhereTheTraversalPutsThem) {
    ContainerNode& root = container();
    ContainerNode& group = container(&root);
    group.setX(4);
    group.setY(6);
    group.setScaleX(2);
    group.setScaleY(2);
    group.tint = 0x0000FF;  // red
    ParticleEmitterNode& node = emitter(2, 2, 1, 1);
    group.addChildAt(&node, 0);
    node.setX(3);
    node.setY(1);
    renderer->clear();
    render(root);
    // Local quad (2..6, 2..6) in the node, (5..9, 3..7) in the group, doubled and moved by (4, 6).
    ASSERT_EQ(quadCount(), 1);
    EXPECT_EQ(vertex(0, 0, 0), 14);
    EXPECT_EQ(vertex(0, 0, 1), 12);
    EXPECT_EQ(vertex(0, 2, 0), 22);
    EXPECT_EQ(vertex(0, 2, 1), 20);
    EXPECT_EQ(colour(0), (std::array<uint8_t, 4>{255, 0, 0, 255}));
    renderer->endFrame();
    EXPECT_EQ(at(18, 16), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(at(13, 16), kNoParticle);
    EXPECT_EQ(at(22, 16), kNoParticle);
    EXPECT_EQ(at(18, 11), kNoParticle);
    EXPECT_EQ(at(18, 20), kNoParticle);
}

TEST_F(ParticleRenderTest, NothingIsDrawnWithoutContentOrParticles) {
    ParticleEmitterNode& node = emitter(10, 10, 1, 1);
    ParticleEmitterNode& empty = emitter(10, 10, 1, 0);
    const int32_t floatsBefore = renderer->vertexWrite;
    EXPECT_EQ(renderer->renderParticles(empty), 0);
    list.destroyBitmapDataContent(node.bitmapData->record->id);
    EXPECT_EQ(renderer->renderParticles(node), 0);
    node.bitmapData = nullptr;
    EXPECT_EQ(renderer->renderParticles(node), 0);
    EXPECT_EQ(renderer->vertexWrite, floatsBefore);
}

}  // namespace
}  // namespace larch::nrtest

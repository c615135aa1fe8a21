// Particle parameters, initialisation with an injected random source, emission, start and stop.
#include "engine/render2d/displaylist/display_list.h"
#include "engine/render2d/displaylist/particle_node.h"
#include "tests/engine/render2d/displaylist/display_list_test_support.h"

#include <gtest/gtest.h>

#include <limits>

namespace larch {
namespace {

using testing::StreamWriter;

constexpr float kParticleNaN = std::numeric_limits<float>::quiet_NaN();

ParticleEmitterNode& freshEmitter(DisplayList& list) { return *static_cast<ParticleEmitterNode*>(list.createNode(10)); }

TEST(ParticleNodeTest, ParametersSetTheEmitter) {
    DisplayList list;
    ParticleEmitterNode& emitter = freshEmitter(list);
    emitter.setParameters(std::vector<float>{0, 12, 1, 34, 2, -1, 3, 200, 10, 1000, 30, 1.9f});
    EXPECT_EQ(emitter.emitterX, 12);
    EXPECT_EQ(emitter.emitterY, 34);
    EXPECT_FALSE(emitter.hasDuration);
    EXPECT_EQ(emitter.remainingDuration, -1);
    EXPECT_EQ(emitter.maxParticles, 200);
    EXPECT_EQ(emitter.emitInterval, 5);
    EXPECT_EQ(emitter.blendModeParameter(), 1);
    emitter.setParameters(std::vector<float>{2, 500});
    EXPECT_TRUE(emitter.hasDuration);
    EXPECT_EQ(emitter.remainingDuration, 500);
}

TEST(ParticleNodeTest, BadIndexesAndIntegersAreRefused) {
    DisplayList list;
    ParticleEmitterNode& emitter = freshEmitter(list);
    emitter.setParameters(std::vector<float>{36, 5, -1, 5, kParticleNaN, 5, 1e10f, 5, -0.5f, 7, 3, 10});
    EXPECT_EQ(emitter.parameter(0), 7);  // −0.5 truncates to index 0
    EXPECT_EQ(emitter.maxParticles, 10);
    for (float bad : {kParticleNaN, 1e20f, -1e20f, std::numeric_limits<float>::infinity()}) {
        emitter.setParameters(std::vector<float>{3, bad, 30, bad});
        EXPECT_EQ(emitter.maxParticles, 0) << bad;
        EXPECT_EQ(emitter.blendModeParameter(), 0) << bad;
    }
    emitter.setParameters(std::vector<float>{3, 1e9f});
    EXPECT_EQ(emitter.maxParticles, ParticleSystemNode::kMaxParticles);
    // An odd count leaves the last float alone.
    emitter.setParameters(std::vector<float>{4, 2, 5});
    EXPECT_EQ(emitter.parameter(4), 2);
    EXPECT_EQ(emitter.parameter(5), 0);
}

TEST(ParticleNodeTest, BurstStopsAtTheMaximum) {
    DisplayList list;
    ParticleEmitterNode& emitter = freshEmitter(list);
    emitter.setParameters(std::vector<float>{10, 1000, 3, 5, 35, 10});
    EXPECT_EQ(emitter.particleCount, 5);
    EXPECT_EQ(emitter.liveParticles().size(), 5u);
    emitter.setParameters(std::vector<float>{3, 1e9f, 35, 3e9f});
    EXPECT_EQ(emitter.particleCount, ParticleSystemNode::kMaxParticles);
}

TEST(ParticleNodeTest, BoundsNeedAWidthAndAHeight) {
    DisplayList list;
    ParticleEmitterNode& emitter = freshEmitter(list);
    emitter.setParameters(std::vector<float>{31, 1, 32, 2, 33, 0, 34, 40});
    EXPECT_EQ(emitter.maskRect.width, 0);
    emitter.setParameters(std::vector<float>{33, 30});
    EXPECT_EQ(emitter.maskRect.x, 1);
    EXPECT_EQ(emitter.maskRect.width, 30);
    EXPECT_EQ(emitter.fixedBounds.height, 40);
}

TEST(ParticleNodeTest, InitialisationDrawsFromTheInjectedSource) {
    DisplayList list;
    ParticleEmitterNode& emitter = freshEmitter(list);
    emitter.region.sourceWidth = 10;
    int calls = 0;
    list.setParticleRandom([&calls] {
        ++calls;
        return 2147483647;  // r() = 1
    });
    emitter.setParameters(std::vector<float>{0, 100, 1, 50, 4, 2, 10, 800, 11, 200, 14, 20, 15, -40, 16, 30, 26, 1, 28, 0, 30, 1});
    Particle particle;
    emitter.initParticle(particle);
    EXPECT_EQ(particle.life, 1000);
    EXPECT_EQ(particle.x, 102);
    EXPECT_EQ(particle.startX, 100);
    EXPECT_FLOAT_EQ(particle.scale, 0.1f / 10);  // 20 − 40 is below 0.1
    EXPECT_FLOAT_EQ(particle.scaleDelta, (30 - 0.1f) / 1000 / 10);
    EXPECT_FLOAT_EQ(particle.alphaDelta, -1.0f / 1000);
    EXPECT_EQ(particle.blendMode, 1);
    EXPECT_EQ(emitter.blendMode, 1);
    EXPECT_EQ(calls, 13);  // one draw per spread value
}

TEST(ParticleNodeTest, AParticleWithoutLifeKeepsItsValues) {
    DisplayList list;
    ParticleEmitterNode& emitter = freshEmitter(list);
    list.setParticleRandom([] { return 0; });  // r() = −1
    emitter.setParameters(std::vector<float>{10, 100, 11, 100});
    Particle particle;
    particle.x = 77;
    emitter.initParticle(particle);
    EXPECT_EQ(particle.life, 0);
    EXPECT_EQ(particle.x, 77);
}

TEST(ParticleNodeTest, StartStopAndTheUpdateList) {
    DisplayList list;
    ParticleEmitterNode& emitter = freshEmitter(list);
    emitter.start();  // no lifespan yet: interval 0
    EXPECT_FALSE(emitter.running);
    StreamWriter w;
    w.cmd(UpdateCmd::kStartParticles).i(emitter.id).i(6).floats({10, 1000, 3, 4, 35, 3});
    testing::runStream(list, w);
    EXPECT_TRUE(emitter.running);
    EXPECT_EQ(list.updateCallbacks(), std::vector<int32_t>{emitter.id});
    EXPECT_EQ(emitter.particleCount, 3);
    emitter.setParameters(std::vector<float>{31, 0, 32, 0, 33, 5, 34, 5});
    StreamWriter stop;
    stop.cmd(UpdateCmd::kStopParticles).i(emitter.id).i(0);
    testing::runStream(list, stop);
    EXPECT_FALSE(emitter.running);
    EXPECT_TRUE(list.updateCallbacks().empty());
    EXPECT_EQ(emitter.particleCount, 3);
    EXPECT_EQ(emitter.remainingDuration, 0);
    StreamWriter clear;
    clear.cmd(UpdateCmd::kStopParticles).i(emitter.id).i(1);
    testing::runStream(list, clear);
    EXPECT_EQ(emitter.particleCount, 0);
    EXPECT_TRUE(emitter.liveParticles().empty());
    EXPECT_EQ(emitter.maskRect.width, 0);
}

TEST(ParticleNodeTest, RemovedParticlesAreReused) {
    DisplayList list;
    ParticleEmitterNode& emitter = freshEmitter(list);
    emitter.setParameters(std::vector<float>{10, 1000, 3, 10, 35, 3});
    const Particle* second = emitter.liveParticles()[1].get();
    emitter.removeParticle(1);
    emitter.removeParticle(5);
    emitter.removeParticle(-1);
    EXPECT_EQ(emitter.particleCount, 2);
    EXPECT_EQ(emitter.pooledParticles(), 1u);
    emitter.emitParticle();
    EXPECT_EQ(emitter.liveParticles().back().get(), second);
    EXPECT_EQ(emitter.pooledParticles(), 0u);
}

TEST(ParticleNodeTest, ReleasingARunningSystemLeavesTheUpdateList) {
    DisplayList list;
    ParticleEmitterNode& emitter = freshEmitter(list);
    emitter.setParameters(std::vector<float>{10, 1000, 3, 4});
    emitter.start();
    list.releaseNodeById(emitter.id);
    EXPECT_TRUE(list.updateCallbacks().empty());
}

}  // namespace
}  // namespace larch

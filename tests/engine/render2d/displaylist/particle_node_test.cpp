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

// Code 10 has to stay the type code of the emitter, because the cast does not check it. The list
// owns the node, so the reference is good only while the list holds it.
ParticleEmitterNode& freshEmitter(DisplayList& list) { return *static_cast<ParticleEmitterNode*>(list.createNode(10)); }

TEST(ParticleNodeTest, ParametersSetTheEmitter) {
    DisplayList list;
    ParticleEmitterNode& emitter = freshEmitter(list);
    // Parameters come as pairs of index and value, in any order. Lifespan 1000 (index 10) over
    // maximum 200 (index 3) gives an emission interval of 5 ms. A negative duration at index 2
    // means no time limit, and the blend mode 1.9 is truncated to 1.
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
    // The indexes 36, -1, NaN and 1e10 are skipped together with their values, and the pairs after
    // them are still applied.
    emitter.setParameters(std::vector<float>{36, 5, -1, 5, kParticleNaN, 5, 1e10f, 5, -0.5f, 7, 3, 10});
    EXPECT_EQ(emitter.parameter(0), 7);  // −0.5 truncates to index 0
    EXPECT_EQ(emitter.maxParticles, 10);
    // A value that cannot become an integer sets the field to 0. It does not leave the earlier
    // maximum of 10 in place.
    for (float bad : {kParticleNaN, 1e20f, -1e20f, std::numeric_limits<float>::infinity()}) {
        emitter.setParameters(std::vector<float>{3, bad, 30, bad});
        EXPECT_EQ(emitter.maxParticles, 0) << bad;
        EXPECT_EQ(emitter.blendModeParameter(), 0) << bad;
    }
    // A billion fits an integer, so it is not turned into 0 but cut down to the limit of the
    // class.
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
    // Index 35 emits its number of particles at once, inside the call. Ten are asked for, but the
    // maximum of 5 holds.
    emitter.setParameters(std::vector<float>{10, 1000, 3, 5, 35, 10});
    EXPECT_EQ(emitter.particleCount, 5);
    EXPECT_EQ(emitter.liveParticles().size(), 5u);
    // The 3e9 is beyond a 32-bit integer, yet here it fills the system up to the limit instead of
    // counting as 0. The five particles already alive are included in the total.
    emitter.setParameters(std::vector<float>{3, 1e9f, 35, 3e9f});
    EXPECT_EQ(emitter.particleCount, ParticleSystemNode::kMaxParticles);
}

TEST(ParticleNodeTest, BoundsNeedAWidthAndAHeight) {
    DisplayList list;
    ParticleEmitterNode& emitter = freshEmitter(list);
    // Indexes 31 to 34 are x, y, width and height. With width 0 no bounds take effect, but the
    // other three values are kept, so setting the width alone in the next call completes the
    // rectangle.
    emitter.setParameters(std::vector<float>{31, 1, 32, 2, 33, 0, 34, 40});
    EXPECT_EQ(emitter.maskRect.size.width, 0);
    emitter.setParameters(std::vector<float>{33, 30});
    EXPECT_EQ(emitter.maskRect.origin.x, 1);
    EXPECT_EQ(emitter.maskRect.size.width, 30);
    EXPECT_EQ(emitter.fixedBounds.size.height, 40);
}

TEST(ParticleNodeTest, InitialisationDrawsFromTheInjectedSource) {
    DisplayList list;
    ParticleEmitterNode& emitter = freshEmitter(list);
    emitter.region.sourceWidth = 10;
    int calls = 0;
    // The source returns integers from 0 to 2147483647, which r() maps to the range -1 to 1. The
    // counter is captured by reference and has to live as long as the list may draw from it.
    list.setParticleRandom([&calls] {
        ++calls;
        return 2147483647;  // r() = 1
    });
    // Each value is its base plus its spread times r(). With r() at 1 the life is 800 + 200 and x
    // is 100 + 2. Sizes are given in pixels and divided by the region width of 10 to become
    // scales, and the deltas are the whole change divided by the life in ms.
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
    // The draw happens even where the spread is 0, so the number of draws per particle does not
    // depend on the parameters.
    EXPECT_EQ(calls, 13);  // one draw per spread value
}

TEST(ParticleNodeTest, AParticleWithoutLifeKeepsItsValues) {
    DisplayList list;
    ParticleEmitterNode& emitter = freshEmitter(list);
    list.setParticleRandom([] { return 0; });  // r() = −1
    // The life is 100 - 100 = 0. Initialisation stops there, before any position is written and
    // before a delta could be divided by the life.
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
    // The 6 is the number of floats that follow, not of pairs. The interval becomes 1000 / 4 = 250
    // ms, which lets the start succeed, and the burst emits 3 particles.
    w.cmd(UpdateCmd::kStartParticles).i(emitter.id).i(6).floats({10, 1000, 3, 4, 35, 3});
    testing::runStream(list, w);
    EXPECT_TRUE(emitter.running);
    EXPECT_EQ(list.updateCallbacks(), std::vector<int32_t>{emitter.id});
    EXPECT_EQ(emitter.particleCount, 3);
    // Gives the emitter a mask, so that the clearing stop further down has something to reset.
    emitter.setParameters(std::vector<float>{31, 0, 32, 0, 33, 5, 34, 5});
    StreamWriter stop;
    stop.cmd(UpdateCmd::kStopParticles).i(emitter.id).i(0);
    // A final 0 ends the run and takes the emitter off the update list but leaves its particles
    // alive. With 1, as below, the particles and the mask go too.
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
    EXPECT_EQ(emitter.maskRect.size.width, 0);
}

TEST(ParticleNodeTest, RemovedParticlesAreReused) {
    DisplayList list;
    ParticleEmitterNode& emitter = freshEmitter(list);
    emitter.setParameters(std::vector<float>{10, 1000, 3, 10, 35, 3});
    // Kept only to compare identity: the removed particle goes to a pool, and the next emission
    // has to hand out that same object.
    const Particle* second = emitter.liveParticles()[1].get();
    emitter.removeParticle(1);
    // Positions outside the live list, on either side, are ignored.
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
    // The emitter is not stopped first, so the release itself has to take its id out of the update
    // list. The reference is not used after this.
    list.releaseNodeById(emitter.id);
    EXPECT_TRUE(list.updateCallbacks().empty());
}

// Lifespan 1000 and maximum 200: one emission every 5 ms.
ParticleEmitterNode& runningEmitter(DisplayList& list, std::vector<float> extra = {}) {
    ParticleEmitterNode& emitter = freshEmitter(list);
    std::vector<float> pairs{10, 1000, 3, 200};
    // Pairs are applied in order, so an extra pair for index 10 or 3 overrides the default before
    // it.
    pairs.insert(pairs.end(), extra.begin(), extra.end());
    emitter.setParameters(pairs);
    emitter.start();
    return emitter;
}

TEST(ParticleNodeTest, ASixteenMillisecondFrameEmitsFourParticles) {
    DisplayList list;
    // Just under half of the range, so r() is almost 0 and the spreads add next to nothing.
    list.setParticleRandom([] { return 1073741823; });
    ParticleEmitterNode& emitter = runningEmitter(list);
    // The frame is added to an accumulator, which emits while it is above 0 and loses one interval
    // each time: 16, 11, 6 and 1 emit, and -4 is carried over. The next 3 ms only raise it to -1.
    emitter.advance(16);
    EXPECT_EQ(emitter.particleCount, 4);
    EXPECT_EQ(emitter.emitAccumulator, -4);
    // Each new particle was updated once and aged by the frame.
    for (const auto& particle : emitter.liveParticles()) EXPECT_EQ(particle->age, 16 + 0.016f);
    emitter.advance(3);
    EXPECT_EQ(emitter.emitAccumulator, -1);
    EXPECT_EQ(emitter.particleCount, 4);
}

TEST(ParticleNodeTest, ATinyIntervalDoesNotLoopPerInterval) {
    DisplayList list;
    list.setParticleRandom([] { return 1073741823; });
    // Interval 1e-6 ms: a 16 ms frame covers sixteen million of them.
    ParticleEmitterNode& emitter = runningEmitter(list, {10, 0.001f, 3, 1000});
    ASSERT_FLOAT_EQ(emitter.emitInterval, 1e-6f);
    // Emission stops at the maximum of 1000, and the remaining intervals are taken off without a
    // loop. The accumulator ends within a few intervals below 0, so the next frames keep their
    // rhythm.
    emitter.advance(16);
    EXPECT_EQ(emitter.particleCount, 1000);
    EXPECT_LE(emitter.emitAccumulator, 0);
    EXPECT_GT(emitter.emitAccumulator, -1e-5f);
    // The next frame finds no room (its particles die after emission), the one after emits about
    // 200 from where the accumulator stands.
    emitter.advance(0.0002f);
    EXPECT_EQ(emitter.particleCount, 0);
    EXPECT_LE(emitter.emitAccumulator, 0);
    // 0.0002 ms over an interval of 1e-6 ms is about 200 emissions, and the limits leave room for
    // float rounding.
    emitter.advance(0.0002f);
    EXPECT_GE(emitter.particleCount, 190);
    EXPECT_LE(emitter.particleCount, 210);
    EXPECT_LE(emitter.emitAccumulator, 0);
}

TEST(ParticleNodeTest, AnIntervalMadeZeroWhileRunningEmitsNothing) {
    DisplayList list;
    ParticleEmitterNode& emitter = runningEmitter(list);
    // A negative lifespan makes the interval unusable in the middle of a run. No frame may emit
    // then, infinite and NaN ones included, but the run itself goes on.
    emitter.setParameters(std::vector<float>{10, -5});
    emitter.advance(16);
    EXPECT_EQ(emitter.particleCount, 0);
    emitter.advance(std::numeric_limits<float>::infinity());
    emitter.advance(kParticleNaN);
    EXPECT_EQ(emitter.particleCount, 0);
    EXPECT_TRUE(emitter.running);
}

TEST(ParticleNodeTest, AFiniteRunEndsWhenTheLastParticleDies) {
    DisplayList list;
    list.setParticleRandom([] { return 1073741823; });  // r() ≈ 0
    // Duration 10, life 20 and maximum 4, which again makes an interval of 5 ms.
    ParticleEmitterNode& emitter = runningEmitter(list, {2, 10, 10, 20, 3, 4});
    EXPECT_TRUE(emitter.hasDuration);
    emitter.advance(6);  // emits at 6 and 1
    EXPECT_EQ(emitter.particleCount, 2);
    EXPECT_EQ(emitter.remainingDuration, 4);
    // The accumulator goes from -4 to 2 and emits one more, so three are alive. The duration stops
    // at 0 instead of going negative, and the run continues while particles live.
    emitter.advance(6);
    EXPECT_EQ(emitter.remainingDuration, 0);
    EXPECT_TRUE(emitter.running);
    emitter.advance(20);  // no more emission; the particles are updated past their life
    EXPECT_EQ(emitter.particleCount, 3);
    EXPECT_TRUE(emitter.running);
    // A frame removes particles that were already past their life when it began, so those that
    // expired in the previous frame go only now.
    emitter.advance(1);  // and removed: the run ends
    EXPECT_EQ(emitter.particleCount, 0);
    EXPECT_FALSE(emitter.running);
    EXPECT_TRUE(list.updateCallbacks().empty());
}

TEST(ParticleNodeTest, AnEndlessRunNeverEnds) {
    DisplayList list;
    // With life 5 and a maximum of 1, each 16 ms frame outlasts its particle. An empty system ends
    // a run only when a duration is set.
    ParticleEmitterNode& emitter = runningEmitter(list, {2, -1, 10, 5, 3, 1});
    for (int frame = 0; frame < 50; ++frame) emitter.advance(16);
    EXPECT_TRUE(emitter.running);
    EXPECT_EQ(list.updateCallbacks().size(), 1u);
}

TEST(ParticleNodeTest, UpdatesFollowGravityAndDeltas) {
    DisplayList list;
    list.setParticleRandom([] { return 1073741823; });
    ParticleEmitterNode& emitter = freshEmitter(list);
    emitter.region.sourceWidth = 10;
    emitter.setParameters(std::vector<float>{7, 100, 10, 1000, 3, 10, 14, 10, 16, 20, 26, 1, 28, 0});
    Particle particle;
    emitter.initParticle(particle);
    // The frame is 100 ms, and velocity and age work in seconds. Gravity 100 raises the velocity
    // to 10 first, and y then moves by the new velocity, 10 × 0.1 = 1. Scale and alpha use deltas
    // per ms, so the scale grows from 1 to 1.1.
    emitter.updateParticle(particle, 100);
    EXPECT_FLOAT_EQ(particle.age, 0.1f);
    EXPECT_FLOAT_EQ(particle.velocityY, 10);
    EXPECT_FLOAT_EQ(particle.y, 1);
    EXPECT_NEAR(particle.scale, 1 + 0.1f * 0.001f * 1000, 1e-4);
    EXPECT_NEAR(particle.alpha, 1 - 0.1f, 1e-4);
}

TEST(ParticleNodeTest, TheParticleMatrixTurnsAroundTheRegionCentre) {
    DisplayList list;
    ParticleEmitterNode& emitter = freshEmitter(list);
    emitter.region.sourceWidth = 9.5f;   // 10 wide, pivot 5
    emitter.region.sourceHeight = 4;     // pivot 2
    Particle particle;
    particle.x = 50;
    particle.y = 20;
    particle.scale = 2;
    particle.rotation = 720.5f;          // integer part a multiple of 360: no rotation
    Matrix2D m = emitter.particleMatrix(particle);
    EXPECT_EQ(m.a, 2);
    EXPECT_EQ(m.b, 0);
    // The pivot is scaled with the particle: 50 - 2 · 5 = 40 and 20 - 2 · 2 = 16.
    EXPECT_EQ(m.tx, 40);
    EXPECT_EQ(m.ty, 16);
    // A quarter turn makes a and d zero, b 2 and c -2, so the height half of the pivot now shifts
    // x and the width half shifts y.
    particle.rotation = 90;
    m = emitter.particleMatrix(particle);
    EXPECT_NEAR(m.b, 2, 1e-6);
    EXPECT_NEAR(m.c, -2, 1e-6);
    EXPECT_NEAR(m.tx, 50 + 4, 1e-5);   // x − (a·5 + c·2)
    EXPECT_NEAR(m.ty, 20 - 10, 1e-5);  // y − (b·5 + d·2)
}

TEST(ParticleNodeTest, BoundsUnionTheParticleQuads) {
    DisplayList list;
    list.setParticleRandom([] { return 1073741823; });
    ParticleEmitterNode& emitter = freshEmitter(list);
    emitter.region.sourceWidth = 10;
    emitter.region.sourceHeight = 10;
    // Starts with a non-zero size, so that the zero width below shows that the measure wrote it.
    Rect rect{1, 1, 1, 1};
    emitter.measureContentBounds(rect);
    EXPECT_EQ(rect.size.width, 0);  // nothing alive
    emitter.bitmapData = list.createBitmapData();
    // Start and end size of 10 over a region 10 wide give scale 1, so the quad has the size of the
    // region.
    emitter.setParameters(std::vector<float>{0, 100, 1, 50, 10, 1000, 3, 5, 14, 10, 16, 10, 35, 1});
    emitter.measureContentBounds(rect);
    // A 10 × 10 quad around (100, 50), one pixel more on every side.
    EXPECT_EQ(rect.origin.x, 94);
    EXPECT_EQ(rect.origin.y, 44);
    EXPECT_EQ(rect.size.width, 12);
    EXPECT_EQ(rect.size.height, 12);
    // Once the particles are gone the last measure is handed out once.
    emitter.clearParticles();
    emitter.measureContentBounds(rect);
    EXPECT_EQ(rect.size.width, 12);
    emitter.measureContentBounds(rect);
    EXPECT_EQ(rect.size.width, 0);
    // Fixed bounds take over from the particles and are returned even with none alive.
    emitter.setParameters(std::vector<float>{31, 1, 32, 2, 33, 3, 34, 4});
    emitter.measureContentBounds(rect);
    EXPECT_EQ(rect.origin.x, 1);
    EXPECT_EQ(rect.size.height, 4);
}

TEST(ParticleNodeTest, APassAdvancesEveryRunningSystemInOrder) {
    DisplayList list;
    ParticleEmitterNode& first = runningEmitter(list);
    ParticleEmitterNode& second = runningEmitter(list);
    ParticleEmitterNode& stopped = freshEmitter(list);
    // At 10 ms the accumulator emits at 10 and at 5 and stops at exactly 0, so each running system
    // gets two. The third was never started, is not in the update list and is passed over.
    advanceParticleSystems(list, 10);
    EXPECT_EQ(first.particleCount, 2);
    EXPECT_EQ(second.particleCount, 2);
    EXPECT_EQ(stopped.particleCount, 0);
}

}  // namespace
}  // namespace larch

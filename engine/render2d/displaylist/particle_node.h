// Particle nodes: the system base (pool, emission, start and stop) and the emitter with its 36
// parameters and random spread. Advancing runs from the display list's update callbacks.
#pragma once

#include "engine/render2d/displaylist/display_node.h"

#include <array>
#include <memory>
#include <span>
#include <vector>

namespace larch {

struct Particle {
    virtual ~Particle() = default;
    virtual void reset();

    float x = 0, y = 0;
    float scale = 1;
    float rotation = 0;
    float alpha = 1;
    float age = 0;
    float life = 1000;
    int32_t blendMode = 0;
    Matrix2D matrix;
    float startX = 0, startY = 0;
    float velocityX = 0, velocityY = 0;
    float radialAcceleration = 0;
    float tangentialAcceleration = 0;
    float rotationDelta = 0, scaleDelta = 0, alphaDelta = 0;
};

class ParticleSystemNode : public DisplayNode {
public:
    explicit ParticleSystemNode(DisplayList& list);
    ~ParticleSystemNode() override;

    // n floats read as pairs of parameter index and value.
    virtual void setParameters(std::span<const float> pairs) { (void)pairs; }
    // The default particle rises by dtMs / 6 pixels.
    virtual void updateParticle(Particle& particle, float dtMs);
    virtual void initParticle(Particle& particle);
    virtual std::unique_ptr<Particle> createParticle() { return std::make_unique<Particle>(); }
    void measureContentBounds(Rect& rect) override;

    void start();
    void stop(bool clear);
    // One frame of dtMs: emission, particle updates and removal, and the end of a finite run, which
    // calls the script object's "oncomplete". The node may be gone when this returns (the script
    // can release it); the caller must not touch it afterwards. A frame that is not finite is
    // ignored.
    void advance(float dtMs);
    void emitParticle();
    void removeParticle(int32_t index);
    void clearParticles();

    // Where a particle's quad (the region at its source size) is drawn in the node's space.
    Matrix2D particleMatrix(const Particle& particle) const;

    const std::vector<std::unique_ptr<Particle>>& liveParticles() const { return live_; }
    size_t pooledParticles() const { return freePool_.size(); }

    // The most particles a node may keep alive, whatever the script asks for.
    static constexpr int32_t kMaxParticles = 65536;

    TextureRegion region;
    int32_t maxParticles = 200;
    int32_t particleCount = 0;
    float emitAccumulator = 0;
    float emitInterval = 0;
    float emitterX = 0;
    float emitterY = 0;
    float remainingDuration = -1;
    bool hasDuration = false;
    bool running = false;
    Rect fixedBounds;
    Rect measuredBounds;
    BitmapDataRef bitmapData;

private:
    // Adds dtMs to the accumulator and emits one particle per interval it covers while there is
    // room; the intervals past the maximum are taken off in one step.
    void emitForFrame(float dtMs);

    std::vector<std::unique_ptr<Particle>> freePool_;
    std::vector<std::unique_ptr<Particle>> live_;
};

// One pass of the display list's update callbacks with the frame step dtMs, over the list as it
// was when the pass began: an entry removed by an earlier one's "oncomplete" is skipped.
void advanceParticleSystems(DisplayList& list, float dtMs);

enum ParticleParameter : int32_t {
    kParticleEmitterX = 0,
    kParticleEmitterY = 1,
    kParticleGravityX = 6,
    kParticleGravityY = 7,
    kParticleDuration = 2,
    kParticleMaxParticles = 3,
    kParticleLifespan = 10,
    kParticleBlendMode = 30,
    kParticleBoundsX = 31,
    kParticleBurst = 35,
    kParticleParameterCount = 36,
};

class ParticleEmitterNode : public ParticleSystemNode {
public:
    explicit ParticleEmitterNode(DisplayList& list);

    // Pairs whose index is no whole number in 0..35 are ignored; the maximum, the burst and the
    // blend mode are taken only when they are whole numbers in range.
    void setParameters(std::span<const float> pairs) override;
    void initParticle(Particle& particle) override;
    void updateParticle(Particle& particle, float dtMs) override;

    float parameter(int32_t index) const { return parameters_[static_cast<size_t>(index)]; }
    int32_t blendModeParameter() const { return blendModeParameter_; }

private:
    // rand()-style source mapped to −1..1.
    double spread() const;

    std::array<float, kParticleParameterCount> parameters_{};
    int32_t blendModeParameter_ = 0;
};

}  // namespace larch

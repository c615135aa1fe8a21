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
    virtual void initParticle(Particle& particle);
    virtual std::unique_ptr<Particle> createParticle() { return std::make_unique<Particle>(); }

    void start();
    void stop(bool clear);
    void emitParticle();
    void removeParticle(int32_t index);
    void clearParticles();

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
    std::vector<std::unique_ptr<Particle>> freePool_;
    std::vector<std::unique_ptr<Particle>> live_;
};

enum ParticleParameter : int32_t {
    kParticleEmitterX = 0,
    kParticleEmitterY = 1,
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

    float parameter(int32_t index) const { return parameters_[static_cast<size_t>(index)]; }
    int32_t blendModeParameter() const { return blendModeParameter_; }

private:
    // rand()-style source mapped to −1..1.
    double spread() const;

    std::array<float, kParticleParameterCount> parameters_{};
    int32_t blendModeParameter_ = 0;
};

}  // namespace larch

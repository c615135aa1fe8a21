// Particle pool, emission, start and stop, the emitter's parameters and particle initialisation.
#include "engine/render2d/displaylist/particle_node.h"

#include "engine/core/script/script_object.h"
#include "engine/render2d/displaylist/display_list.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace larch {

// Restores the defaults so that a pooled particle carries nothing over from its last life. The
// matrix field is not touched.
void Particle::reset() {
    x = y = 0;
    scale = 1;
    rotation = 0;
    alpha = 1;
    age = 0;
    life = 1000;
    blendMode = 0;
    startX = startY = 0;
    velocityX = velocityY = 0;
    radialAcceleration = tangentialAcceleration = 0;
    rotationDelta = scaleDelta = alphaDelta = 0;
}

ParticleSystemNode::ParticleSystemNode(DisplayList& list) : DisplayNode(list, kNodeParticle) {}

// The list knows the node by id, so its update entry is withdrawn here; the list must still exist
// at this point.
ParticleSystemNode::~ParticleSystemNode() { list().removeUpdateCallback(id); }

void ParticleSystemNode::initParticle(Particle& particle) {
    particle.x = particle.startX = emitterX;
    particle.y = particle.startY = emitterY;
    particle.life = 1000;
}

void ParticleSystemNode::updateParticle(Particle& particle, float dtMs) { particle.y -= dtMs / 6; }

// Scales and rotates about the middle of the region, truncated to whole pixels, and places that
// pivot at the particle's position. A 32 by 32 region at scale 2, unrotated, with the particle at
// (100, 50) gets tx = 100 − 2·16 = 68 and ty = 18.
Matrix2D ParticleSystemNode::particleMatrix(const Particle& particle) const {
    const float width = std::ceil(region.sourceWidth);
    const float height = std::ceil(region.sourceHeight);
    const float pivotX = std::trunc(width / 2);
    const float pivotY = std::trunc(height / 2);
    Matrix2D m;
    m.a = m.d = particle.scale;
    const float whole = std::trunc(particle.rotation);
    // The test uses the whole part of the angle, so 360.4 degrees is drawn as unrotated and skips
    // the trigonometry.
    if (!(std::isfinite(whole) && std::fmod(whole, 360.0f) == 0)) {
        const double radians = static_cast<double>(particle.rotation) * M_PI / 180;
        const auto cosine = static_cast<float>(std::cos(radians));
        const auto sine = static_cast<float>(std::sin(radians));
        m.a = cosine * particle.scale;
        m.b = sine * particle.scale;
        m.c = -sine * particle.scale;
        m.d = cosine * particle.scale;
    }
    m.tx = particle.x - (m.a * pivotX + m.c * pivotY);
    m.ty = particle.y - (m.b * pivotX + m.d * pivotY);
    return m;
}

// Fixed bounds win when they have a size; otherwise the boxes of the live particles are joined.
// This call changes state, so two calls in a row can give different answers.
void ParticleSystemNode::measureContentBounds(Rect& rect) {
    if (fixedBounds.size.width > 0 && fixedBounds.size.height > 0) {
        rect = fixedBounds;
        return;
    }
    if (!live_.empty() && bitmapData && bitmapData->record) {
        const Rect quad{0, 0, std::ceil(region.sourceWidth), std::ceil(region.sourceHeight)};
        float left = 0, top = 0, right = 0, bottom = 0;
        for (size_t i = 0; i < live_.size(); ++i) {
            const Rect box = transformBounds(quad, particleMatrix(*live_[i]));
            const float x0 = std::floor(box.origin.x - 1), y0 = std::floor(box.origin.y - 1);
            const float x1 = std::ceil(box.origin.x + box.size.width + 1), y1 = std::ceil(box.origin.y + box.size.height + 1);
            // The first particle seeds the box, so the initial zeros do not pull the origin into
            // it.
            left = i == 0 ? x0 : std::min(left, x0);
            top = i == 0 ? y0 : std::min(top, y0);
            right = i == 0 ? x1 : std::max(right, x1);
            bottom = i == 0 ? y1 : std::max(bottom, y1);
        }
        measuredBounds = Rect{left, top, right - left, bottom - top};
        rect = measuredBounds;
        return;
    }
    // With nothing live to measure, the last measured box is reported one more time, covering the
    // area the particles have left, and then forgotten.
    if (measuredBounds.size.width > 0 && measuredBounds.size.height > 0) {
        rect = measuredBounds;
        measuredBounds = Rect{};
        return;
    }
    rect = Rect{};
}

void ParticleSystemNode::emitForFrame(float dtMs) {
    emitAccumulator += dtMs;
    // An interval changed to nothing while running would never use the time up.
    if (!(emitInterval > 0)) return;
    // The accumulator may end below zero, which delays the next emission. With an interval of 10
    // and 25 ms gathered, particles are emitted at 25, 15 and 5, leaving −5.
    while (emitAccumulator > 0 && particleCount < maxParticles) {
        emitParticle();
        emitAccumulator -= emitInterval;
    }
    if (emitAccumulator > 0) {
        // What the loop would do with no room left: one subtraction per interval until it is used up.
        const double steps = std::ceil(static_cast<double>(emitAccumulator) / emitInterval);
        // Time that found no room is dropped, not saved for a later burst: 25 left with an
        // interval of 10 takes off three steps and leaves −5.
        emitAccumulator = static_cast<float>(emitAccumulator - steps * emitInterval);
        // Rounding to float can leave a tiny positive rest, which one more interval removes.
        if (emitAccumulator > 0) emitAccumulator -= emitInterval;
    }
}

void ParticleSystemNode::advance(float dtMs) {
    if (!running || !std::isfinite(dtMs)) return;
    // A run without a duration emits for as long as it is running. A finite one of 40 ms with 16
    // ms frames emits in three frames, with 24, 8 and then 0 remaining, after which the live
    // particles play out.
    if (!hasDuration || remainingDuration > 0) {
        emitForFrame(dtMs);
        if (remainingDuration > 0) remainingDuration = std::max(remainingDuration - dtMs, 0.0f);
    }
    for (size_t i = 0; i < live_.size();) {
        Particle& particle = *live_[i];
        if (particle.age < particle.life) {
            updateParticle(particle, dtMs);
            particle.age += dtMs;
            ++i;
        } else {
            // The next particle slides into this index, so i stays where it is.
            removeParticle(static_cast<int32_t>(i));
        }
    }
    // The run ends only when no particle is left and the duration is used up. The initial −1 of an
    // endless run does not pass this test.
    if (particleCount != 0 || std::fabs(remainingDuration) > 1e-7f) return;
    list().removeUpdateCallback(id);
    // The entry and the flag are cleared before the callback, so that a start() made from the
    // script registers the node again and is not undone afterwards.
    running = false;
    // Last: the script may release this node.
    if (auto* script = dynamic_cast<ScriptObject*>(owner)) {
        // Keeps the script object referenced while its own callback runs.
        ObjectRef<ScriptObject> hold(script);
        ScriptObject::invoke(script, kValueUndefined, "oncomplete");
    }
}

void advanceParticleSystems(DisplayList& list, float dtMs) {
    // A copy is walked because advance can change the list. Ids are looked up again for each
    // entry, since a callback may have released the node; entries added during the pass wait for
    // the next one.
    const std::vector<int32_t> pass = list.updateCallbacks();
    for (int32_t nodeId : pass) {
        const std::vector<int32_t>& current = list.updateCallbacks();
        if (std::find(current.begin(), current.end(), nodeId) == current.end()) continue;
        DisplayNode* node = list.findNode(nodeId);
        if (node && node->type == kNodeParticle) static_cast<ParticleSystemNode*>(node)->advance(dtMs);
    }
}

// Reuses the most recently pooled particle before creating one. The limit is not checked here:
// emitForFrame and the burst loop test maxParticles before calling.
void ParticleSystemNode::emitParticle() {
    std::unique_ptr<Particle> particle;
    if (!freePool_.empty()) {
        particle = std::move(freePool_.back());
        freePool_.pop_back();
        particle->reset();
    } else {
        particle = createParticle();
    }
    initParticle(*particle);
    live_.push_back(std::move(particle));
    ++particleCount;
}

void ParticleSystemNode::removeParticle(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= live_.size()) return;
    auto it = live_.begin() + index;
    (*it)->reset();
    // Ownership must move to the pool before the erase, which would otherwise destroy the
    // particle. Erasing keeps the others in order, and an index out of range has no effect.
    freePool_.push_back(std::move(*it));
    live_.erase(it);
    --particleCount;
}

// Frees the pool as well as the live particles. measuredBounds is kept, so the next measurement
// can still report the old area once.
void ParticleSystemNode::clearParticles() {
    live_.clear();
    freePool_.clear();
    particleCount = 0;
    maskRect = Rect{};
}

// Needs a positive interval, which is 0 until it is set; the negated test also refuses NaN. The
// remaining duration is not restored here: stop() zeroes it and a duration pair in setParameters
// sets it.
void ParticleSystemNode::start() {
    if (running || !(emitInterval > 0)) return;
    running = true;
    list().addUpdateCallback(id);
}

// Without clear, the live particles stay where they are, because the node no longer gets frames.
// "oncomplete" is not called from here.
void ParticleSystemNode::stop(bool clear) {
    remainingDuration = 0;
    if (clear) clearParticles();
    list().removeUpdateCallback(id);
    running = false;
}

ParticleEmitterNode::ParticleEmitterNode(DisplayList& list) : ParticleSystemNode(list) {}

// Values persist between calls, so a call may carry a few pairs while the derived fields are
// recomputed from the whole table. A trailing index without a value is ignored.
void ParticleEmitterNode::setParameters(std::span<const float> pairs) {
    for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
        int32_t index = 0;
        if (!floatToIntChecked(pairs[i], 0, kParticleParameterCount - 1, index)) continue;
        const float value = pairs[i + 1];
        parameters_[static_cast<size_t>(index)] = value;
        if (index == kParticleDuration) {
            remainingDuration = value;
            // A duration of −1 means no limit. Only a duration pair resets the remaining time, so
            // changing other parameters does not restart a run.
            hasDuration = std::fabs(value + 1) > 1e-7f;
        } else if (index == kParticleBlendMode) {
            if (!floatToIntChecked(value, INT32_MIN, INT32_MAX, blendModeParameter_)) blendModeParameter_ = 0;
        }
    }
    emitterX = parameters_[kParticleEmitterX];
    emitterY = parameters_[kParticleEmitterY];
    // One lifespan is divided among the maximum number of particles: 1000 ms and 200 particles
    // give one every 5 ms. With both still zero the result is NaN, which start() refuses.
    emitInterval = parameters_[kParticleLifespan] / parameters_[kParticleMaxParticles];
    if (!floatToIntChecked(parameters_[kParticleMaxParticles], INT32_MIN, INT32_MAX, maxParticles)) maxParticles = 0;
    maxParticles = std::min(maxParticles, kMaxParticles);
    if (parameters_[kParticleBoundsX + 2] > 0 && parameters_[kParticleBoundsX + 3] > 0) {
        fixedBounds = Rect{parameters_[kParticleBoundsX], parameters_[kParticleBoundsX + 1], parameters_[kParticleBoundsX + 2],
                           parameters_[kParticleBoundsX + 3]};
        maskRect = fixedBounds;
    }
    // Tops the live count up to the burst, without waiting for start(): a burst of 50 with a
    // maximum of 20 stops at 20. The region needs its size beforehand, since initParticle divides
    // by its width.
    const float burstValue = parameters_[kParticleBurst];
    if (burstValue > 0) {
        int32_t burst = 0;
        if (!floatToIntChecked(burstValue, 0, INT32_MAX, burst)) burst = maxParticles;
        while (particleCount < burst && particleCount < maxParticles) emitParticle();
    }
}

void ParticleEmitterNode::updateParticle(Particle& particle, float dtMs) {
    const float dt = dtMs / 1000;
    particle.age += dt;
    const float step = particle.life - particle.age > dt ? dt : particle.life - particle.age;
    const float dx = particle.x - particle.startX;
    const float dy = particle.y - particle.startY;
    // The lower limit avoids dividing by zero for a particle still at its start point.
    const float distance = std::max(std::sqrt(dx * dx + dy * dy), 0.01f);
    const float nx = dx / distance;
    const float ny = dy / distance;
    const float radial = particle.radialAcceleration;
    const float tangential = particle.tangentialAcceleration;
    // The radial pull acts along (nx, ny) and the tangential one along (−ny, nx): at offset (3, 4)
    // these are (0.6, 0.8) and (−0.8, 0.6). Velocity is updated first and the position then uses
    // the new value.
    particle.velocityX += step * (parameters_[kParticleGravityX] + radial * nx - tangential * ny);
    particle.velocityY += step * (parameters_[kParticleGravityY] + radial * ny + tangential * nx);
    particle.x += step * particle.velocityX;
    particle.y += step * particle.velocityY;
    // step is in seconds while the deltas are per millisecond, hence the factor 1000. Scale stops
    // at zero so that a shrinking particle does not turn inside out.
    particle.scale = std::max(particle.scale + step * particle.scaleDelta * 1000, 0.0f);
    particle.rotation += step * particle.rotationDelta * 1000;
    particle.alpha += step * particle.alphaDelta * 1000;
}

double ParticleEmitterNode::spread() const {
    // Maps 0 to −1 and 2147483647 to 1; each call draws a new number.
    return static_cast<double>(list().particleRandom()) / 2147483647.0 * 2 - 1;
}

// Values are a base plus a random share of its variance. Each spread() takes the next number from
// the list's source, so reordering these lines changes the particles a given sequence produces.
void ParticleEmitterNode::initParticle(Particle& particle) {
    const auto p = [this](int32_t index) { return static_cast<double>(parameters_[static_cast<size_t>(index)]); };
    particle.age = 0;
    const double life = p(10) + spread() * p(11);
    particle.life = static_cast<float>(std::max(life, 0.0));
    // Stops before the divisions by life below. Such a particle has age 0 and no life left, so the
    // next advance that runs removes it.
    if (!(life > 0)) return;
    particle.x = static_cast<float>(emitterX + spread() * p(4));
    particle.y = static_cast<float>(emitterY + spread() * p(5));
    // The start point is the emitter without the random offset, so radial and tangential forces
    // refer to the emitter's position at emission, even if it moves later.
    particle.startX = emitterX;
    particle.startY = emitterY;
    const double angle = (p(12) + spread() * p(13)) * M_PI / 180;
    const double speed = p(8) + spread() * p(9);
    particle.velocityX = static_cast<float>(std::cos(angle) * speed);
    particle.velocityY = static_cast<float>(std::sin(angle) * speed);
    particle.radialAcceleration = static_cast<float>(p(22) + spread() * p(23));
    particle.tangentialAcceleration = static_cast<float>(p(24) + spread() * p(25));
    const double startSize = std::max(p(14) + spread() * p(15), 0.1);
    const double endSize = std::max(p(16) + spread() * p(17), 0.1);
    const double width = region.sourceWidth;
    // Sizes are in pixels and become scales through the region's width. From 64 to 32 over a life
    // of 1000 with a width of 64, scale starts at 1 and changes by −0.0005 per millisecond, ending
    // at 0.5.
    particle.scale = static_cast<float>(startSize / width);
    particle.scaleDelta = static_cast<float>((endSize - startSize) / particle.life / width);
    particle.rotation = static_cast<float>(p(18) + spread() * p(19));
    particle.rotationDelta = static_cast<float>(((p(20) + spread() * p(21)) - particle.rotation) / particle.life);
    particle.alpha = static_cast<float>(p(26) + spread() * p(27));
    particle.alphaDelta = static_cast<float>(((p(28) + spread() * p(29)) - particle.alpha) / particle.life);
    particle.blendMode = blendModeParameter_;
    // The node takes over the blend mode here, so a changed parameter reaches it with the next
    // particle that has a positive life.
    blendMode = blendModeParameter_;
}

}  // namespace larch

// The operations a vector-graphics context hands its finished geometry, paints and commands to.
// One implementation draws with GL; tests record the calls.
#pragma once

#include "engine/render2d/vg_coverage.h"
#include "engine/render2d/vg_path.h"
#include "engine/render2d/vg_types.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace larch {

class TextDrawCommand;
class ImageDrawCommand;

class VGBackend {
public:
    // Releases every texture and GL object the backend made.
    virtual ~VGBackend() = default;

    // Once, when the context is made; false makes the context fail.
    virtual bool create() = 0;
    // type: kVGTextureAlpha or kVGTextureRGBA; `data` may be null. Answers an image id, 0 on failure.
    virtual int createTexture(int type, int width, int height, int flags, const uint8_t* data) = 0;
    // An unknown id is ignored.
    virtual void deleteTexture(int image) = 0;
    // At the start of each frame.
    virtual void viewport(float width, float height, float devicePixelRatio) = 0;
    // At the end of each frame: draws everything recorded since the last flush.
    virtual void flush(bool flip) = 0;
    // The cache's paths hold fill (and fringe) vertex ranges into its vertex array; evenOdd: the
    // even-odd rule, else the non-zero one.
    virtual void fill(const VGPaint& paint, const VGCompositeState& composite, const VGScissor& scissor, float fringe,
                      const std::array<float, 4>& bounds, const VGPathCache& cache, bool evenOdd) = 0;
    // The cache's paths hold stroke vertex ranges.
    virtual void stroke(const VGPaint& paint, const VGCompositeState& composite, const VGScissor& scissor,
                        float fringe, float strokeWidth, const VGPathCache& cache) = 0;
    // A shape whose coverage was measured on the CPU: the paint goes on through it, over its box.
    // False when the backend cannot take it now; the shape is then drawn as a fill or a stroke.
    virtual bool coverage(const VGPaint& paint, const VGCompositeState& composite, const VGScissor& scissor,
                          VGCoverageMask mask) = 0;
    // The cache's paths hold clip polygons; pushes a clip, which holds together with those in force.
    // False when it was not pushed (nothing for resetClip to pop then).
    virtual bool clip(const VGPathCache& cache, bool evenOdd) = 0;
    // Pushes a clip of the pixels the mask covers more than half of (a shape too large for clip
    // polygons). False when it was not pushed.
    virtual bool clipMask(std::shared_ptr<const VGCoverageMask> mask) = 0;
    // Pops a clip; nothing when none is pushed.
    virtual void resetClip() = 0;
    // The backend owns the commands from here on.
    virtual void textCommand(std::unique_ptr<TextDrawCommand> command, const VGPaint& paint,
                             const VGCompositeState& composite, const VGScissor& scissor) = 0;
    // A raw command (a put of pixels) replaces what it covers whatever the composite.
    virtual void imageCommand(std::unique_ptr<ImageDrawCommand> command, const VGPaint& paint,
                              const VGCompositeState& composite, const VGScissor& scissor) = 0;
    // Bytes of driver storage it holds (textures, buffers), for the engine's canvas budget.
    virtual size_t heldBytes() const { return 0; }
};

}  // namespace larch

// The vector-graphics canvas a 2D canvas context draws through: a thin wrapper over one context
// with the GL backend, taking colours as 0xRRGGBBAA words and gradients as word arrays.
#pragma once

#include "engine/render2d/vg_context.h"
#include "engine/render2d/vg_gl_program.h"

#include <GLES2/gl2.h>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace larch {

// A pattern's picture and how it tiles.
struct VGPatternImage {
    int width = 0;
    int height = 0;
    int repeat = 0;  // kVGImageRepeatX, kVGImageRepeatY
    VGTransform xform = kVGIdentity;
    std::vector<uint8_t> pixels;  // width × height straight-alpha RGBA bytes
};

class VGCanvas {
public:
    // Draws into `framebuffer` with `stencilRenderbuffer`; `screen` for the screen drawing buffer.
    // The program comes from `programs` when given (shared with the engine's other canvases).
    VGCanvas(bool screen, GLuint framebuffer, GLuint stencilRenderbuffer, VGProgramCache* programs = nullptr);
    // Over any backend (tests record with one).
    explicit VGCanvas(std::unique_ptr<VGBackend> backend);

    // False when the context could not be made (then every call does nothing).
    bool valid() const { return context_ != nullptr; }
    VGContext* context() { return context_.get(); }
    // Bytes its backend holds in the driver.
    size_t heldBytes() const { return context_ ? context_->backend().heldBytes() : 0; }

    void beginFrame(int width, int height);
    void endFrame(bool flip);
    void setFillColor(uint32_t rgba);
    void setStrokeColor(uint32_t rgba);
    // Words: x0, y0, r0, x1, y1, r1 (radial) or x0, y0, x1, y1 as float bits, then stops of an
    // offset and a colour. `byteLength` beyond the words given is not read.
    void setFillGradient(bool radial, int byteLength, std::span<const uint32_t> words);
    void setStrokeGradient(bool radial, int byteLength, std::span<const uint32_t> words);
    // A pattern as a script hands it over: width, height and repeat flags (1 across, 2 down) as
    // 32-bit integers, the pattern's matrix as six floats, then the RGBA bytes. Null when the sizes
    // are not positive, a side is over kMaxPatternSide, the pixels over kMaxPatternPixels or the
    // bytes are not the picture's.
    static std::shared_ptr<const VGPatternImage> readPattern(std::span<const uint8_t> data);
    void setFillPattern(const VGPatternImage& pattern);
    void setStrokePattern(const VGPatternImage& pattern);
    void setLineWidth(float width);
    float getLineWidth() const;
    void setLineCap(int cap);
    void setLineJoin(int join);
    void setMiterLimit(float limit);
    void setGlobalAlpha(float alpha);
    void setComposite(const VGCompositeState& composite);
    void setShadow(const VGShadow& shadow);

private:
    // The ramp paint of gradient words; false (no paint) for words too few for the geometry.
    bool gradientPaint(bool radial, int byteLength, std::span<const uint32_t> words, VGPaint& paint);

public:
    void arc(bool anticlockwise, float cx, float cy, float r, float a0, float a1);
    void arcTo(float x1, float y1, float x2, float y2, float r);
    void setTransform(float a, float b, float c, float d, float e, float f);
    void beginPath();
    void closePath();
    void moveTo(float x, float y);
    void lineTo(float x, float y);
    // False with no context, or while the path has no point to go on from.
    bool hasCurrentPoint() const;
    void quadraticCurveTo(float cx, float cy, float x, float y);
    void bezierCurveTo(float c1x, float c1y, float c2x, float c2y, float x, float y);
    void rect(float x, float y, float w, float h);
    // evenOdd: the even-odd rule, else the non-zero one.
    void fill(bool evenOdd = false);
    void stroke();
    // The clip pushed, or null when none was (see VGContext::clip).
    std::shared_ptr<const VGClipShape> clip(bool evenOdd = false);
    void fillRect(float x, float y, float w, float h);
    void strokeRect(float x, float y, float w, float h);
    // False with no context (see VGContext::pathContains and strokeContains).
    bool pathContains(float x, float y, bool evenOdd) const;
    bool strokeContains(float x, float y) const;
    void clearRect(float x, float y, float w, float h);
    void scale(float x, float y);
    void rotate(float angle);
    void translate(float x, float y);
    void transform(float a, float b, float c, float d, float e, float f);
    // False when the state stack is full and no level was kept.
    bool save();
    void restore();
    void drawText(std::unique_ptr<TextDrawCommand> command);
    void drawImage(std::unique_ptr<ImageDrawCommand> command);

    static constexpr int kMaxPatternSide = 16384;
    static constexpr int64_t kMaxPatternPixels = int64_t{8192} * 8192;
    // Stops a gradient may carry.
    static constexpr size_t kMaxGradientStops = 4096;
    static VGColor colorOf(uint32_t rgba);

private:
    std::unique_ptr<VGContext> context_;
};

}  // namespace larch

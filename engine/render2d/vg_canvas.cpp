// The vector-graphics canvas wrapper.
#include "engine/render2d/vg_canvas.h"

#include "engine/render2d/image_draw_command.h"
#include "engine/render2d/text_rasterizer.h"
#include "engine/render2d/vg_gl_backend.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace larch {

VGCanvas::VGCanvas(bool screen, GLuint framebuffer, GLuint stencilRenderbuffer, VGProgramCache* programs)
    : VGCanvas(std::make_unique<VGGLBackend>(VGGLBackend::kFlagAntialias | VGGLBackend::kFlagStencilStrokes |
                                                 VGGLBackend::kFlagDebug,
                                             screen, framebuffer, stencilRenderbuffer, programs)) {}

// The context may fail to be made, which leaves context_ null. The methods below therefore test it
// and then do nothing, or answer false, zero or null. Only gradientPaint uses it untested and
// leaves the test to its callers.
VGCanvas::VGCanvas(std::unique_ptr<VGBackend> backend) : context_(VGContext::create(std::move(backend), true)) {}

// Red is the highest byte and alpha the lowest: 0xFF8000FF becomes 1, 0.502, 0, 1.
VGColor VGCanvas::colorOf(uint32_t rgba) {
    return {static_cast<float>((rgba >> 24) & 0xff) / 255.0f, static_cast<float>((rgba >> 16) & 0xff) / 255.0f,
            static_cast<float>((rgba >> 8) & 0xff) / 255.0f, static_cast<float>(rgba & 0xff) / 255.0f};
}

void VGCanvas::beginFrame(int width, int height) {
    if (context_) context_->beginFrame(width, height, 1.0f);
}
void VGCanvas::endFrame(bool flip) {
    if (context_) context_->endFrame(flip);
}
void VGCanvas::setFillColor(uint32_t rgba) {
    if (context_) context_->setFillColor(colorOf(rgba));
}
void VGCanvas::setStrokeColor(uint32_t rgba) {
    if (context_) context_->setStrokeColor(colorOf(rgba));
}

void VGCanvas::setFillGradient(bool radial, int byteLength, std::span<const uint32_t> words) {
    VGPaint paint;
    // The context is tested first because gradientPaint dereferences it. When the words are too
    // few for a header, the paint set before stays in force.
    if (context_ && gradientPaint(radial, byteLength, words, paint)) context_->setFillPaint(paint);
}

void VGCanvas::setStrokeGradient(bool radial, int byteLength, std::span<const uint32_t> words) {
    VGPaint paint;
    if (context_ && gradientPaint(radial, byteLength, words, paint)) context_->setStrokePaint(paint);
}

// The words are a header of float bit patterns (four for a linear gradient, six for a radial one),
// then a pair for each stop: its offset as float bits and its packed colour. A linear gradient of
// 32 bytes has 8 words: 4 of header and 2 stops. Answers false, with `paint` untouched, when the
// header is incomplete.
bool VGCanvas::gradientPaint(bool radial, int byteLength, std::span<const uint32_t> words, VGPaint& paint) {
    const size_t header = radial ? 6 : 4;
    // A short buffer has no stops rather than a negative count.
    const size_t wordCount = std::min(static_cast<size_t>(std::max(byteLength, 0)) / 4, words.size());
    // Without this return the unsigned subtraction below would wrap to a huge count. A header
    // alone passes and gives a paint with no stops.
    if (wordCount < header) return false;
    // A last word without its partner is dropped by the division, and stops past the limit are
    // ignored.
    const size_t count = std::min((wordCount - header) / 2, kMaxGradientStops);
    std::vector<VGGradientStop> stops(count);
    for (size_t i = 0; i < count; i++) {
        stops[i].offset = std::bit_cast<float>(words[header + i * 2]);
        stops[i].color = colorOf(words[header + i * 2 + 1]);
    }
    auto f = [&](size_t i) { return std::bit_cast<float>(words[i]); };
    paint = radial ? context_->radialRampPaint(stops, f(0), f(1), f(2), f(3), f(4), f(5))
                   : context_->linearRampPaint(stops, f(0), f(1), f(2), f(3));
    return true;
}

// Reads nine 4-byte words (width, height, repeat bits, six matrix floats) and then the pixels,
// four bytes each. Answers null unless the sizes are in range and the pixel bytes match them
// exactly. It needs no context, so a pattern can be read before any paint is made from it.
std::shared_ptr<const VGPatternImage> VGCanvas::readPattern(std::span<const uint8_t> data) {
    constexpr size_t kHeader = 9 * 4;
    if (data.size() < kHeader) return nullptr;
    auto word = [&](size_t i) {
        uint32_t value;
        // Copied rather than cast, since the bytes need not be aligned for a 32-bit read.
        std::memcpy(&value, data.data() + i * 4, 4);
        return value;
    };
    auto pattern = std::make_shared<VGPatternImage>();
    pattern->width = static_cast<int32_t>(word(0));
    pattern->height = static_cast<int32_t>(word(1));
    // A size word with its top bit set turns negative in the signed cast and is refused here. The
    // product is taken in 64 bits so that it cannot overflow before it is compared.
    if (pattern->width <= 0 || pattern->height <= 0 || pattern->width > kMaxPatternSide ||
        pattern->height > kMaxPatternSide ||
        static_cast<int64_t>(pattern->width) * pattern->height > kMaxPatternPixels)
        return nullptr;
    const size_t bytes = static_cast<size_t>(pattern->width) * static_cast<size_t>(pattern->height) * 4;
    // The subtraction cannot wrap, as the header's size was checked above. A 2 × 2 picture needs
    // 16 bytes of pixels, so 52 in all; one byte more or less is refused.
    if (data.size() - kHeader != bytes) return nullptr;
    const uint32_t repeat = word(2);
    // Bit 0 repeats along x and bit 1 along y, so 3 repeats both ways and 0 neither; higher bits
    // are ignored.
    pattern->repeat = ((repeat & 1) ? kVGImageRepeatX : 0) | ((repeat & 2) ? kVGImageRepeatY : 0);
    for (size_t i = 0; i < 6; i++) pattern->xform[i] = std::bit_cast<float>(word(3 + i));
    pattern->pixels.assign(data.begin() + kHeader, data.end());
    return pattern;
}

void VGCanvas::setFillPattern(const VGPatternImage& p) {
    // The size is passed on beside the pixels without another check, so `p` must keep the match
    // between them that readPattern established. The first argument tells a fill's pattern from a
    // stroke's.
    if (context_) context_->setFillPaint(context_->patternPaint(false, p.pixels, p.width, p.height, p.repeat, p.xform));
}

void VGCanvas::setStrokePattern(const VGPatternImage& p) {
    if (context_)
        context_->setStrokePaint(context_->patternPaint(true, p.pixels, p.width, p.height, p.repeat, p.xform));
}

void VGCanvas::setLineWidth(float width) {
    if (context_) context_->setStrokeWidth(width);
}
float VGCanvas::getLineWidth() const { return context_ ? context_->getStrokeWidth() : 0.0f; }
void VGCanvas::setLineCap(int cap) {
    // A value that is no known cap becomes the butt cap, so the context is handed only caps it
    // knows.
    if (context_) context_->setLineCap(cap == kVGRoundCap || cap == kVGSquare ? cap : kVGButt);
}
void VGCanvas::setLineJoin(int join) {
    // Likewise, an unknown join becomes a miter.
    if (context_) context_->setLineJoin(join == kVGRoundJoin || join == kVGBevel ? join : kVGMiter);
}
void VGCanvas::setMiterLimit(float limit) {
    if (context_) context_->setMiterLimit(limit);
}
void VGCanvas::setGlobalAlpha(float alpha) {
    if (context_) context_->setGlobalAlpha(alpha);
}

void VGCanvas::setComposite(const VGCompositeState& composite) {
    if (context_) context_->setComposite(composite);
}
void VGCanvas::setShadow(const VGShadow& shadow) {
    if (context_) context_->setShadow(shadow);
}
void VGCanvas::arc(bool anticlockwise, float cx, float cy, float r, float a0, float a1) {
    // The winding constants serve as the direction here: solid runs anticlockwise, hole clockwise.
    if (context_) context_->arc(cx, cy, r, a0, a1, anticlockwise ? kVGSolid : kVGHole);
}
void VGCanvas::arcTo(float x1, float y1, float x2, float y2, float r) {
    if (context_) context_->arcTo(x1, y1, x2, y2, r);
}
void VGCanvas::setTransform(float a, float b, float c, float d, float e, float f) {
    if (!context_) return;
    // The reset makes this replace the current matrix; transform alone would combine the new one
    // with it.
    context_->resetTransform();
    context_->transform(a, b, c, d, e, f);
}
void VGCanvas::beginPath() {
    if (context_) context_->beginPath();
}
void VGCanvas::closePath() {
    if (context_) context_->closePath();
}
void VGCanvas::moveTo(float x, float y) {
    if (context_) context_->moveTo(x, y);
}
void VGCanvas::lineTo(float x, float y) {
    if (context_) context_->lineTo(x, y);
}
bool VGCanvas::hasCurrentPoint() const { return context_ && context_->hasCurrentPoint(); }
void VGCanvas::quadraticCurveTo(float cx, float cy, float x, float y) {
    if (context_) context_->quadTo(cx, cy, x, y);
}
void VGCanvas::bezierCurveTo(float c1x, float c1y, float c2x, float c2y, float x, float y) {
    if (context_) context_->bezierTo(c1x, c1y, c2x, c2y, x, y);
}
void VGCanvas::rect(float x, float y, float w, float h) {
    if (context_) context_->rect(x, y, w, h);
}
void VGCanvas::fill(bool evenOdd) {
    if (context_) context_->fill(evenOdd);
}
void VGCanvas::stroke() {
    if (context_) context_->stroke();
}
std::shared_ptr<const VGClipShape> VGCanvas::clip(bool evenOdd) {
    // Null also stands for a canvas without a context, so callers must test the shape before using
    // it.
    return context_ ? context_->clip(evenOdd) : nullptr;
}
void VGCanvas::fillRect(float x, float y, float w, float h) {
    if (context_) context_->fillRect(x, y, w, h);
}
void VGCanvas::strokeRect(float x, float y, float w, float h) {
    if (context_) context_->strokeRect(x, y, w, h);
}
bool VGCanvas::pathContains(float x, float y, bool evenOdd) const {
    return context_ && context_->pathContains(x, y, evenOdd);
}
bool VGCanvas::strokeContains(float x, float y) const { return context_ && context_->strokeContains(x, y); }
void VGCanvas::clearRect(float x, float y, float w, float h) {
    if (context_) context_->clearRect(x, y, w, h);
}
void VGCanvas::scale(float x, float y) {
    if (context_) context_->scale(x, y);
}
void VGCanvas::rotate(float angle) {
    if (context_) context_->rotate(angle);
}
void VGCanvas::translate(float x, float y) {
    if (context_) context_->translate(x, y);
}
void VGCanvas::transform(float a, float b, float c, float d, float e, float f) {
    if (context_) context_->transform(a, b, c, d, e, f);
}
bool VGCanvas::save() { return context_ && context_->save(); }
void VGCanvas::restore() {
    if (context_) context_->restore();
}
void VGCanvas::drawText(std::unique_ptr<TextDrawCommand> command) {
    // The command is owned by this call: without a context it is destroyed on return, undrawn.
    if (context_) context_->drawTextCommand(std::move(command));
}
void VGCanvas::drawImage(std::unique_ptr<ImageDrawCommand> command) {
    if (context_) context_->drawImageCommand(std::move(command));
}

}  // namespace larch

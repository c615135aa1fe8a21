// The canvas 2D context's life, state and drawing calls: attachment to the screen's or the shared GL
// context, lazy frames of its vector canvas, the matrix kept here and forwarded while a frame is open.
#include "engine/render2d/canvas2d/canvas_rendering_context_2d.h"

#include "engine/core/logger.h"
#include "engine/core/native_context.h"
#include "engine/core/script/array_buffer_budget.h"
#include "engine/gl/gl_state.h"
#include "engine/gl/image.h"
#include "engine/gl/image_codec.h"
#include "engine/render2d/canvas2d/image_rects.h"
#include "engine/render2d/image_draw_command.h"
#include "engine/render2d/text_rasterizer.h"
#include "engine/services/fs/file_system.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace larch {

const ScriptTypeTag CanvasRenderingContext2D::kTypeTag{"CanvasRenderingContext2D", &Canvas2DBatchTarget::kTypeTag};

namespace {

constexpr float kMinFontSize = 1.1920929e-7f;
// Measured on llvmpipe: what a vector canvas holds beside its textures and buffers once it has
// drawn (its context's path and call stores, its share of the driver's state). Its program is
// shared with the engine's other canvases.
constexpr size_t kVGCanvasCost = size_t{48} << 10;

// A browser ignores a path, drawing or transform call given an infinite or NaN number: neither the
// matrix nor the path ever holds one.
// Text as a browser draws and measures it: each tab, line feed, form feed or carriage return a space.
std::string spacedText(std::string_view text) {
    std::string spaced(text);
    const auto blank = [](char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r'; };
    std::replace_if(spaced.begin(), spaced.end(), blank, ' ');
    return spaced;
}

bool allFinite(std::initializer_list<float> values) {
    return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

// One side of a put's dirty rectangle, as a browser cuts it: a negative size spans the other way,
// and the part outside 0..limit goes. Empty when size comes out 0 or less.
struct DirtySide {
    int64_t start;
    int64_t size;
};
DirtySide dirtySide(int64_t start, int64_t size, int64_t limit) {
    if (size < 0) {
        start += size;
        size = -size;
    }
    if (start < 0) {
        size += start;
        start = 0;
    }
    size = std::min(size, limit - start);
    return {start, size};
}

}  // namespace

GLContext* CanvasRenderingContext2D::primaryGLContext() {
    NativeContext* context = NativeContext::current();
    return context ? context->glContext.get() : nullptr;
}

void CanvasRenderingContext2D::useCanvasBlending() {
    GLState::enable(GL_BLEND);
    GLState::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

CanvasRenderingContext2D::CanvasRenderingContext2D() : Canvas2DBatchTarget(kTypeTag) { isWebGL = false; }

NativeRef<CanvasRenderingContext2D> CanvasRenderingContext2D::create(bool attached) {
    NativeRef<CanvasRenderingContext2D> canvas = makeScriptObject<CanvasRenderingContext2D>();
    if (NativeContext* context = NativeContext::current()) {
        canvas->budget_ = context->canvas2DBudget;
        canvas->spareTextures_ = std::make_shared<SpareTextures>(canvas->budget_);
    }
    if (attached) {
        canvas->attached_ = true;
        canvas->makeCurrent();
    }
    return canvas;
}

NativeRef<CanvasRenderingContext2D> CanvasRenderingContext2D::createWithinLimit(bool attached) {
    NativeContext* context = NativeContext::current();
    if (!context) return create(attached);
    NativeContext::Canvas2DBudget& budget = *context->canvas2DBudget;
    if (!budgetFits(budget, kVGCanvasCost)) ArrayBufferBudget::collectBeforeRefusal(budgetShortfall(budget, kVGCanvasCost));
    if (!budgetFits(budget, kVGCanvasCost)) {
        refuse(budget, "one more canvas");
        return {};
    }
    return create(attached);
}

bool CanvasRenderingContext2D::pictureFits() {
    // The screen canvas's picture is what the screen shows: never refused.
    if (pictureGranted_ || attached_ || !budget_) return true;
    const size_t picture = static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4;
    const size_t allocated = static_cast<size_t>(textureWidth_) * static_cast<size_t>(textureHeight_) * 4;
    const size_t more = picture > allocated ? picture - allocated : 0;
    if (!budgetFits(*budget_, more)) ArrayBufferBudget::collectBeforeRefusal(budgetShortfall(*budget_, more));
    if (!budgetFits(*budget_, more)) {
        refuse(*budget_, "a canvas's picture");
        return false;
    }
    pictureGranted_ = true;
    noteNativeCost();
    return true;
}

bool CanvasRenderingContext2D::budgetFits(const NativeContext::Canvas2DBudget& budget, size_t more) {
    return budget.liveBytes + budget.spareBytes + more <= kMaxLiveBytes;
}

size_t CanvasRenderingContext2D::budgetShortfall(const NativeContext::Canvas2DBudget& budget, size_t more) {
    const size_t wanted = budget.liveBytes + budget.spareBytes + more;
    return wanted > kMaxLiveBytes ? wanted - kMaxLiveBytes : 0;
}

void CanvasRenderingContext2D::refuse(NativeContext::Canvas2DBudget& budget, const char* what) {
    if (budget.refusedFrame != ScriptObject::frameCounter())
        LARCH_LOGE("CanvasRenderingContext2D: canvases hold %zu bytes; %s would pass the limit of %zu",
                   budget.liveBytes + budget.spareBytes, what, kMaxLiveBytes);
    budget.refusedFrame = ScriptObject::frameCounter();
}

CanvasRenderingContext2D::~CanvasRenderingContext2D() {
    if (budget_) {
        budget_->liveBytes -= nativeMemoryCost();
        budget_->freed.freed(nativeMemoryCost());
    }
    GLContext* primary = primaryGLContext();
    // The shared context lives while held; the primary one while its engine does.
    const bool alive = glContext_ && (sharedContextHolder_ || glContext_ == primary);
    const auto release = [this, alive] {
        fontSelection_.reset();
        vgCanvas_.reset();
        spareTextures_.reset();
        if (alive && texture_ != 0) GLState::deleteTexture(texture_);
    };
    // A collection drops a canvas in the middle of any GL work: what it made goes in its own
    // context, and what was current stays current.
    if (!alive || !glContext_->runCurrent(release)) release();
    if (alive && glContext_->owner == this) glContext_->owner = nullptr;
    if (primary && primary->owner == this) {
        // The screen must not keep showing a picture that is gone.
        if (primary->drawingBuffer && primary->drawingBuffer->texture == texture_)
            primary->runCurrent([primary] { primary->drawingBuffer.reset(); });
        primary->owner = nullptr;
    }
    sharedContextHolder_.reset();
}

void CanvasRenderingContext2D::createWrapper(JSContextRef ctx) { jsc::createWrapper(ctx, scriptClass, this); }

void CanvasRenderingContext2D::attach(GLContext* context) {
    glContext_ = context;
    context->owner = this;
    context->makeCurrent();
    GLState::bindFramebuffer(GL_FRAMEBUFFER, context->getDefaultFramebuffer());
    viewportRect = {0, 0, width_, height_};
    context->applyViewport(true);
    useCanvasBlending();
    texture_ = GLState::genTexture();
    // The screen samples the screen canvas's picture, which has no mipmaps.
    GLState::bindSmoothTexture(texture_);
    fontSelection_ = std::make_unique<FontSelection>();
    fontSelection_->family.clear();
    VGProgramCache* programs = nullptr;
    if (budget_) {
        if (!budget_->vgPrograms) budget_->vgPrograms = std::make_shared<VGProgramCache>();
        programs = budget_->vgPrograms.get();
    }
    vgCanvas_ = std::make_unique<VGCanvas>(false, context->getDefaultFramebuffer(), context->getStencilRenderbuffer(),
                                           programs);
    noteNativeCost();
    applySize();
}

void CanvasRenderingContext2D::noteNativeCost() {
    const size_t allocated = static_cast<size_t>(textureWidth_) * static_cast<size_t>(textureHeight_) * 4;
    // A canvas granted its picture holds it at its size from then on (allocated when first read
    // or drawn on).
    const size_t picture = pictureGranted_ ? static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4 : 0;
    const size_t snapshot = static_cast<size_t>(snapshot_.width) * static_cast<size_t>(snapshot_.height) * 4;
    const size_t bytes =
        (vgCanvas_ ? kVGCanvasCost + vgCanvas_->heldBytes() : 0) + std::max(allocated, picture) + snapshot;
    if (budget_) {
        budget_->liveBytes = budget_->liveBytes - nativeMemoryCost() + bytes;
        if (bytes < nativeMemoryCost()) budget_->freed.freed(nativeMemoryCost() - bytes);
    }
    setNativeMemoryCost(bytes);
}

bool CanvasRenderingContext2D::makeCurrent() {
    if (!glContext_) {
        GLContext* primary = primaryGLContext();
        if (!primary) return false;
        // The screen canvas too draws into a picture of its own, which the screen shows scaled.
        if (!sharedContextHolder_) sharedContextHolder_.reset(GLContext::getSharedContextObject(primary));
        if (!sharedContextHolder_ || !sharedContextHolder_->context()) return false;
        attach(sharedContextHolder_->context());
        if (attached_) showOnScreen();
    }
    glContext_->makeCurrent();
    return true;
}

void CanvasRenderingContext2D::setBatchContext(std::unique_ptr<GLBatchContext> context) {
    batchContext_ = std::move(context);
}

void CanvasRenderingContext2D::applySize() {
    glContext_->setSize(width_, height_);
    frameBegun_ = false;
}

// State

void CanvasRenderingContext2D::scale(float sx, float sy) {
    if (!allFinite({sx, sy})) return;
    matrix_[0] *= sx;
    matrix_[1] *= sx;
    matrix_[2] *= sy;
    matrix_[3] *= sy;
    if (frameBegun_) vgCanvas_->scale(sx, sy);
}

void CanvasRenderingContext2D::rotate(float angle) {
    if (!allFinite({angle})) return;
    const float s = std::sin(angle);
    const float k = std::cos(angle);
    const VGTransform m = matrix_;
    matrix_[0] = m[0] * k + m[2] * s;
    matrix_[1] = m[1] * k + m[3] * s;
    matrix_[2] = m[2] * k - m[0] * s;
    matrix_[3] = m[3] * k - m[1] * s;
    if (frameBegun_) vgCanvas_->rotate(angle);
}

void CanvasRenderingContext2D::translate(float tx, float ty) {
    if (!allFinite({tx, ty})) return;
    matrix_[4] += matrix_[0] * tx + matrix_[2] * ty;
    matrix_[5] += matrix_[1] * tx + matrix_[3] * ty;
    if (frameBegun_) vgCanvas_->translate(tx, ty);
}

void CanvasRenderingContext2D::transform(float a, float b, float c, float d, float e, float f) {
    if (!allFinite({a, b, c, d, e, f})) return;
    const VGTransform m = matrix_;
    matrix_ = {a * m[0] + b * m[2], a * m[1] + b * m[3], c * m[0] + d * m[2],
               c * m[1] + d * m[3], m[4] + e * m[0] + f * m[2], m[5] + e * m[1] + f * m[3]};
    if (frameBegun_) vgCanvas_->transform(a, b, c, d, e, f);
}

void CanvasRenderingContext2D::setTransform(float a, float b, float c, float d, float e, float f) {
    if (!allFinite({a, b, c, d, e, f})) return;
    matrix_ = {a, b, c, d, e, f};
    if (frameBegun_) vgCanvas_->setTransform(a, b, c, d, e, f);
}

void CanvasRenderingContext2D::save() {
    if (savedStates_.size() >= kMaxSavedStates) return;
    const bool vgLevel = frameBegun_ && vgCanvas_->save();
    savedStates_.push_back({matrix_, drawState_, frameBegun_ ? frameSerial_ : 0, vgLevel, clips_.size()});
}

void CanvasRenderingContext2D::restore() {
    if (savedStates_.empty()) return;
    SavedState saved = std::move(savedStates_.back());
    savedStates_.pop_back();
    matrix_ = saved.matrix;
    drawState_ = std::move(saved.draw);
    clips_.resize(std::min(saved.clips, clips_.size()));
    if (!frameBegun_) return;
    if (saved.frame == frameSerial_ && saved.vgLevel) {
        vgCanvas_->restore();
        return;
    }
    // Saved past the vector canvas's depth, or before this frame began: its first level, holding
    // the clips of earlier saves, drops them all and takes those still in force again.
    if (saved.frame != frameSerial_) {
        vgCanvas_->restore();
        applyClips();
    }
    applyDrawState();
}

void CanvasRenderingContext2D::resetState() {
    // The path goes with the state: it outlives frames and reads, not a new size.
    pendingMoveX_ = pendingMoveY_ = 0;
    pendingMove_ = false;
    if (vgCanvas_) vgCanvas_->beginPath();
    matrix_ = kVGIdentity;
    drawState_ = DrawState{};
    clips_.clear();
    savedStates_.clear();
    textBaseline_ = kBaselineAlphabetic;
    textAlign_ = kTextAlignLeft;
    fontSize_ = 10;
    bold_ = italic_ = false;
    if (fontSelection_) {
        fontSelection_ = std::make_unique<FontSelection>();
        fontSelection_->family.clear();
    }
}

void CanvasRenderingContext2D::applyClips(size_t first) {
    VGContext* context = vgCanvas_->context();
    if (!context) return;
    for (size_t i = first; i < clips_.size(); ++i) context->clipShape(*clips_[i]);
}

void CanvasRenderingContext2D::applyDrawState() {
    const DrawState& state = drawState_;
    const VGTransform& m = matrix_;
    vgCanvas_->setTransform(m[0], m[1], m[2], m[3], m[4], m[5]);
    if (state.fillPattern)
        vgCanvas_->setFillPattern(*state.fillPattern);
    else if (!state.gradient)
        vgCanvas_->setFillColor(state.fillPaint);
    else
        vgCanvas_->setFillGradient(state.gradientKind == 1, static_cast<int>(state.gradient->size() * 4),
                                   *state.gradient);
    if (state.strokePattern)
        vgCanvas_->setStrokePattern(*state.strokePattern);
    else if (!state.strokeGradient)
        vgCanvas_->setStrokeColor(state.strokePaint);
    else
        vgCanvas_->setStrokeGradient(state.strokeGradientKind == 1, static_cast<int>(state.strokeGradient->size() * 4),
                                     *state.strokeGradient);
    vgCanvas_->setLineWidth(state.lineWidth);
    vgCanvas_->setLineCap(state.lineCap);
    vgCanvas_->setLineJoin(state.lineJoin);
    vgCanvas_->setMiterLimit(state.miterLimit);
    vgCanvas_->setGlobalAlpha(state.globalAlpha);
    vgCanvas_->setComposite(state.composite);
    vgCanvas_->setShadow(state.shadow);
}

void CanvasRenderingContext2D::nativeSetFontInfo(float size, bool isBold, bool isItalic) {
    fontSize_ = size;
    bold_ = isBold;
    italic_ = isItalic;
}

int CanvasRenderingContext2D::baselineCode(std::string_view text) {
    if (text == "alphabetic") return kBaselineAlphabetic;
    if (text == "top") return kBaselineTop;
    if (text == "hanging") return kBaselineHanging;
    if (text == "middle") return kBaselineMiddle;
    if (text == "ideographic") return kBaselineIdeographic;
    if (text == "bottom") return kBaselineBottom;
    return kBaselineMiddle;
}

// "start" and "end" as for text written left to right, the only direction drawn.
int CanvasRenderingContext2D::alignCode(std::string_view text) {
    if (text == "center") return kTextAlignCenter;
    if (text == "right" || text == "end") return kTextAlignRight;
    return kTextAlignLeft;
}

void CanvasRenderingContext2D::nativeSetTextBaseline(std::string_view text) { textBaseline_ = baselineCode(text); }
void CanvasRenderingContext2D::nativeSetTextAlign(std::string_view text) { textAlign_ = alignCode(text); }

void CanvasRenderingContext2D::nativeSetFontPath(std::string_view path) {
    if (!fontSelection_ && !makeCurrent()) return;
    fontSelection_->setFontPath(
        path, [](std::string_view text) { return FontCache::localFontFile(NativeContext::current(), text); });
}

FontCache* CanvasRenderingContext2D::fontCache() { return FontCache::of(NativeContext::current()); }

// Drawing

bool CanvasRenderingContext2D::beginDrawing() {
    dropSnapshot();
    if (!frameBegun_) {
        if (!makeCurrent()) return false;
        if (!pictureFits()) return false;
        vgCanvas_->beginFrame(width_, height_);
        ++frameSerial_;
        applyDrawState();
        applyClips();
        frameBegun_ = true;
    }
    frameDirty_ = true;
    presentDue_ = presentDue_ || attached_;
    return vgCanvas_ != nullptr;
}

void CanvasRenderingContext2D::nativeSetGlobalAlpha(float alpha) {
    if (!beginDrawing()) return;
    // Held as given: the vector context rounds it with the paint's own alpha, once.
    drawState_.globalAlpha = alpha;
    vgCanvas_->setGlobalAlpha(alpha);
}

bool CanvasRenderingContext2D::nativeSetCompositeOperation(std::string_view name) {
    VGCompositeState composite;
    if (!vgCompositeOperation(name, composite)) return false;
    drawState_.composite = composite;
    if (beginDrawing()) vgCanvas_->setComposite(composite);
    return true;
}

void CanvasRenderingContext2D::nativeSetShadow(int32_t rgba, float offsetX, float offsetY, float blur) {
    if (!allFinite({offsetX, offsetY, blur}) || blur < 0 || !beginDrawing()) return;
    drawState_.shadow = VGShadow{VGCanvas::colorOf(static_cast<uint32_t>(rgba)), offsetX, offsetY, blur};
    vgCanvas_->setShadow(drawState_.shadow);
}

void CanvasRenderingContext2D::nativeSetFillStyle(int32_t rgba) {
    if (!beginDrawing()) return;
    drawState_.fillColor = drawState_.fillPaint = static_cast<uint32_t>(rgba);
    drawState_.gradient.reset();
    drawState_.fillPattern.reset();
    vgCanvas_->setFillColor(drawState_.fillPaint);
}

namespace {
// Only the geometry and the stops a gradient may carry are read: no copy of a larger array.
std::vector<uint32_t> gradientWords(std::span<const uint8_t> data) {
    const size_t maxWords = 6 + 2 * VGCanvas::kMaxGradientStops;
    std::vector<uint32_t> words(std::min(data.size() / 4, maxWords));
    for (size_t i = 0; i < words.size(); i++)
        words[i] = static_cast<uint32_t>(data[i * 4]) | static_cast<uint32_t>(data[i * 4 + 1]) << 8 |
                   static_cast<uint32_t>(data[i * 4 + 2]) << 16 | static_cast<uint32_t>(data[i * 4 + 3]) << 24;
    return words;
}
}  // namespace

void CanvasRenderingContext2D::nativeSetStrokeGradient(int32_t kind, std::span<const uint8_t> data) {
    if (!beginDrawing()) return;
    if (kind == kPatternKind) {
        // Data that is no pattern leaves the stroke as it was.
        std::shared_ptr<const VGPatternImage> pattern = VGCanvas::readPattern(data);
        if (!pattern) return;
        vgCanvas_->setStrokePattern(*pattern);
        drawState_.strokePattern = std::move(pattern);
        drawState_.strokeGradient.reset();
        return;
    }
    std::vector<uint32_t> words = gradientWords(data);
    vgCanvas_->setStrokeGradient(kind == 1, static_cast<int>(words.size() * 4), words);
    if (words.size() < (kind == 1 ? 6u : 4u)) return;
    drawState_.strokeGradientKind = kind;
    drawState_.strokePattern.reset();
    drawState_.strokeGradient = std::make_shared<const std::vector<uint32_t>>(std::move(words));
}

void CanvasRenderingContext2D::nativeSetFillGradient(int32_t kind, std::span<const uint8_t> data) {
    if (!beginDrawing()) return;
    if (kind == kPatternKind) {
        std::shared_ptr<const VGPatternImage> pattern = VGCanvas::readPattern(data);
        if (!pattern) return;
        vgCanvas_->setFillPattern(*pattern);
        drawState_.fillPattern = std::move(pattern);
        drawState_.gradient.reset();
        return;
    }
    std::vector<uint32_t> words = gradientWords(data);
    const size_t byteLength = words.size() * 4;
    vgCanvas_->setFillGradient(kind == 1, static_cast<int>(byteLength), words);
    // Words too few for the geometry leave the fill as it was, here as in the vector canvas.
    if (words.size() < (kind == 1 ? 6u : 4u)) return;
    drawState_.gradientKind = kind;
    drawState_.fillPattern.reset();
    drawState_.gradient = std::make_shared<const std::vector<uint32_t>>(std::move(words));
}

void CanvasRenderingContext2D::nativeSetStrokeStyle(int32_t rgba) {
    if (!beginDrawing()) return;
    drawState_.strokeColor = drawState_.strokePaint = static_cast<uint32_t>(rgba);
    drawState_.strokeGradient.reset();
    drawState_.strokePattern.reset();
    vgCanvas_->setStrokeColor(drawState_.strokePaint);
}

void CanvasRenderingContext2D::nativeSetLineWidth(int32_t width) { nativeSetFractionalLineWidth(static_cast<float>(width)); }
void CanvasRenderingContext2D::nativeSetFractionalLineWidth(float width) {
    if (!beginDrawing()) return;
    drawState_.lineWidth = width;
    vgCanvas_->setLineWidth(width);
}
void CanvasRenderingContext2D::nativeSetLineCap(int32_t cap) {
    if (!beginDrawing()) return;
    drawState_.lineCap = cap;
    vgCanvas_->setLineCap(cap);
}
void CanvasRenderingContext2D::nativeSetLineJoin(int32_t join) {
    constexpr int32_t kJoins[] = {kVGMiter, kVGRoundJoin, kVGBevel};
    if (join < 0 || join >= static_cast<int32_t>(std::size(kJoins)) || !beginDrawing()) return;
    drawState_.lineJoin = kJoins[join];
    vgCanvas_->setLineJoin(drawState_.lineJoin);
}
void CanvasRenderingContext2D::nativeSetMiterLimit(float limit) {
    if (!(limit > 0) || !std::isfinite(limit) || !beginDrawing()) return;
    drawState_.miterLimit = limit;
    vgCanvas_->setMiterLimit(limit);
}
// Kept for the images drawn from now on; no frame is needed for it.
void CanvasRenderingContext2D::nativeSetImageSmoothingEnabled(bool enabled) { drawState_.imageSmoothing = enabled; }
// A move nothing drew from yet is part of the path it forgets.
void CanvasRenderingContext2D::beginPath() {
    pendingMove_ = false;
    if (beginDrawing()) vgCanvas_->beginPath();
}
void CanvasRenderingContext2D::closePath() {
    if (beginDrawing()) vgCanvas_->closePath();
}
void CanvasRenderingContext2D::clip(bool evenOdd) {
    if (!beginDrawing()) return;
    std::shared_ptr<const VGClipShape> shape = vgCanvas_->clip(evenOdd);
    // The same clip again (a page clipping on every frame) leaves the region as it is: kept once,
    // it does not pile up from frame to frame.
    if (shape && (clips_.empty() || !(*clips_.back() == *shape))) clips_.push_back(std::move(shape));
}
void CanvasRenderingContext2D::fill(bool evenOdd) {
    if (beginDrawing()) vgCanvas_->fill(evenOdd);
}
void CanvasRenderingContext2D::stroke() {
    if (beginDrawing()) vgCanvas_->stroke();
}
// The rectangle starts its own subpath: a move before it no longer says where the next line starts.
void CanvasRenderingContext2D::rect(float x, float y, float w, float h) {
    if (!allFinite({x, y, w, h}) || !beginDrawing()) return;
    pendingMove_ = false;
    vgCanvas_->rect(x, y, w, h);
}
void CanvasRenderingContext2D::fillRect(float x, float y, float w, float h) {
    if (allFinite({x, y, w, h}) && beginDrawing()) vgCanvas_->fillRect(x, y, w, h);
}
void CanvasRenderingContext2D::strokeRect(float x, float y, float w, float h) {
    if (allFinite({x, y, w, h}) && beginDrawing()) vgCanvas_->strokeRect(x, y, w, h);
}
bool CanvasRenderingContext2D::nativeIsPointInPath(float x, float y, bool evenOdd) {
    return allFinite({x, y}) && beginDrawing() && vgCanvas_->pathContains(x, y, evenOdd);
}
bool CanvasRenderingContext2D::nativeIsPointInStroke(float x, float y) {
    return allFinite({x, y}) && beginDrawing() && vgCanvas_->strokeContains(x, y);
}

// Fractions are kept: the overwrite has no fringe, so it clears the pixels whose centres it
// covers, as a browser's does.
void CanvasRenderingContext2D::clearRect(float x, float y, float w, float h) {
    if (w == 0 || h == 0 || !allFinite({x, y, w, h})) return;
    if (beginDrawing()) vgCanvas_->clearRect(x, y, w, h);
}

void CanvasRenderingContext2D::moveTo(float x, float y) {
    if (!allFinite({x, y})) return;
    pendingMoveX_ = x;
    pendingMoveY_ = y;
    pendingMove_ = true;
}

void CanvasRenderingContext2D::flushPendingMove() {
    if (!pendingMove_) return;
    pendingMove_ = false;
    vgCanvas_->moveTo(pendingMoveX_, pendingMoveY_);
}

void CanvasRenderingContext2D::lineTo(float x, float y) {
    if (!allFinite({x, y}) || !beginDrawing()) return;
    flushPendingMove();
    vgCanvas_->lineTo(x, y);
}

void CanvasRenderingContext2D::quadraticCurveTo(float cpx, float cpy, float x, float y) {
    if (!allFinite({cpx, cpy, x, y}) || !beginDrawing()) return;
    flushPendingMove();
    // A curve that begins the path starts at its control point, as a browser's does.
    if (!vgCanvas_->hasCurrentPoint()) vgCanvas_->moveTo(cpx, cpy);
    vgCanvas_->quadraticCurveTo(cpx, cpy, x, y);
}

void CanvasRenderingContext2D::bezierCurveTo(float c1x, float c1y, float c2x, float c2y, float x, float y) {
    if (!allFinite({c1x, c1y, c2x, c2y, x, y}) || !beginDrawing()) return;
    flushPendingMove();
    if (!vgCanvas_->hasCurrentPoint()) vgCanvas_->moveTo(c1x, c1y);
    vgCanvas_->bezierCurveTo(c1x, c1y, c2x, c2y, x, y);
}

void CanvasRenderingContext2D::nativeArcTo(float x1, float y1, float x2, float y2, float r) {
    if (!allFinite({x1, y1, x2, y2, r}) || r < 0 || !beginDrawing()) return;
    flushPendingMove();
    vgCanvas_->arcTo(x1, y1, x2, y2, r);
}
void CanvasRenderingContext2D::nativeArc(bool anticlockwise, float x, float y, float r, float start, float end) {
    if (!allFinite({x, y, r, start, end}) || !beginDrawing()) return;
    flushPendingMove();
    vgCanvas_->arc(anticlockwise, x, y, r, start, end);
}

void CanvasRenderingContext2D::nativeDrawImage(Image* image, float dx, float dy) {
    if (!image) {
        LARCH_LOGE("nativeDrawImage: image is null");
        return;
    }
    if (image->width() != 0 && image->height() != 0)
        nativeDrawImage(image, dx, dy, static_cast<float>(image->width()), static_cast<float>(image->height()));
}

void CanvasRenderingContext2D::nativeDrawImage(Image* image, float dx, float dy, float dw, float dh) {
    if (!image) {
        LARCH_LOGE("nativeDrawImage: image is null");
        return;
    }
    if (dw == 0 || dh == 0 || image->width() == 0 || image->height() == 0) return;
    nativeDrawImage(image, 0, 0, static_cast<float>(image->width()), static_cast<float>(image->height()), dx, dy, dw,
                    dh);
}

void CanvasRenderingContext2D::nativeDrawImage(Image* image, float sx, float sy, float sw, float sh, float dx, float dy,
                                               float dw, float dh) {
    if (!beginDrawing()) return;
    if (!image) {
        LARCH_LOGE("nativeDrawImage: image is null");
        return;
    }
    if (sw == 0 || sh == 0 || dw == 0 || dh == 0 || !allFinite({sx, sy, sw, sh, dx, dy, dw, dh})) return;
    const auto width = static_cast<float>(image->width());
    const auto height = static_cast<float>(image->height());
    ImageRects r{sx, sy, sw, sh, dx, dy, dw, dh};
    if (!fitToSource(r, width, height)) return;
    drawCommandQuad(image, {}, r.sx, r.sy, r.sw, r.sh, width, height, r.dx, r.dy, r.dw, r.dh);
}

void CanvasRenderingContext2D::drawCommandQuad(Image* image, std::shared_ptr<const SharedTexture> texture, float sx,
                                               float sy, float sw, float sh, float sourceWidth, float sourceHeight,
                                               float dx, float dy, float dw, float dh,
                                               std::shared_ptr<const AtlasRegion> region) {
    // An image has no fringe: it covers the pixels whose centres it covers. A side on a centre
    // goes as in a browser, the left and top ones leaving the pixel and the right and bottom ones
    // taking it (GL takes the other way): such a side is moved a hair right or down, the source
    // with it, so that the pixels it keeps sample the picture where they did. Turned a quarter
    // (or three), the image's vertical sides lie along the rows and its horizontal ones along
    // the columns.
    const double xx = matrix_[0], xy = matrix_[1], yx = matrix_[2], yy = matrix_[3];
    constexpr double kSquare = 1e-6;
    const bool upright = std::fabs(xy) + std::fabs(yx) <= kSquare * (std::fabs(xx) + std::fabs(yy));
    const bool turned = std::fabs(xx) + std::fabs(yy) <= kSquare * (std::fabs(xy) + std::fabs(yx));
    if (upright || turned) {
        constexpr double kBrowserTie = 1.0 / 256;
        const auto onCentre = [](double at) { return std::fabs(at - std::floor(at) - 0.5) < kBrowserTie / 2; };
        const auto nudge = [&](double scale, double offset, float& d, float extent, float& s, float sourceExtent) {
            const double from = scale * d + offset, to = scale * (static_cast<double>(d) + extent) + offset;
            if (scale == 0 || !(onCentre(from) || onCentre(to))) return;
            const double by = kBrowserTie / scale;
            d = static_cast<float>(d + by);
            s = static_cast<float>(s + by * sourceExtent / extent);
        };
        if (upright) {
            nudge(xx, matrix_[4], dx, dw, sx, sw);
            nudge(yy, matrix_[5], dy, dh, sy, sh);
        } else {
            nudge(yx, matrix_[4], dy, dh, sy, sh);
            nudge(xy, matrix_[5], dx, dw, sx, sw);
        }
    }
    const auto point = [this](double x, double y) {
        const VGTransform& m = matrix_;
        return std::array<float, 2>{static_cast<float>(m[0] * x + m[2] * y + m[4]),
                                    static_cast<float>(m[1] * x + m[3] * y + m[5])};
    };
    const std::array<std::array<float, 2>, 4> corners{point(dx, static_cast<double>(dy) + dh), point(dx, dy),
                                                      point(static_cast<double>(dx) + dw, static_cast<double>(dy) + dh),
                                                      point(static_cast<double>(dx) + dw, dy)};
    std::array<float, 8> vertices{};
    for (size_t i = 0; i < 4; i++) {
        vertices[i * 2] = corners[i][0];
        vertices[i * 2 + 1] = corners[i][1];
    }
    const std::array<float, 4> uv{sx / sourceWidth, sy / sourceHeight, sw / sourceWidth, sh / sourceHeight};
    std::unique_ptr<ImageDrawCommand> command;
    if (region) {
        const std::array<float, 4> pageUv = region->pageRect(uv);
        command = std::make_unique<ImageDrawCommand>(std::move(region), vertices, pageUv);
    } else if (texture) {
        command = std::make_unique<ImageDrawCommand>(std::move(texture), vertices, uv);
    } else {
        command = std::make_unique<ImageDrawCommand>(image, GLOwnedName{}, vertices, uv);
    }
    command->smooth = drawState_.imageSmoothing;
    vgCanvas_->drawImage(std::move(command));
}

void CanvasRenderingContext2D::fillText(std::string_view text, float x, float y) {
    if (std::fabs(fontSize_) < kMinFontSize || !allFinite({x, y}) || !beginDrawing()) return;
    FontCache* cache = fontCache();
    if (!cache) return;
    vgCanvas_->drawText(TextDrawCommand::createFill(*cache, *fontSelection_, spacedText(text), drawState_.fillColor, bold_, italic_,
                                                    textBaseline_, textAlign_, matrix_, x, y, fontSize_,
                                                    vgCanvas_->getLineWidth()));
}

void CanvasRenderingContext2D::strokeText(std::string_view text, float x, float y) {
    if (std::fabs(fontSize_) < kMinFontSize || !allFinite({x, y}) || !beginDrawing()) return;
    FontCache* cache = fontCache();
    if (!cache) return;
    vgCanvas_->drawText(TextDrawCommand::createStroke(*cache, *fontSelection_, spacedText(text), drawState_.strokeColor, bold_, italic_,
                                                      textBaseline_, textAlign_, matrix_, x, y, fontSize_,
                                                      vgCanvas_->getLineWidth()));
}

void CanvasRenderingContext2D::nativePutImageData(std::span<const uint8_t> pixels, int32_t width, int32_t height,
                                                  int32_t dx, int32_t dy, int32_t dirtyX, int32_t dirtyY,
                                                  int32_t dirtyWidth, int32_t dirtyHeight) {
    if (width <= 0 || height <= 0) return;
    const uint64_t needed = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4;
    if (pixels.size() < needed) return;
    const DirtySide across = dirtySide(dirtyX, dirtyWidth, width);
    const DirtySide down = dirtySide(dirtyY, dirtyHeight, height);
    if (across.size <= 0 || down.size <= 0) return;
    if (!beginDrawing()) return;
    if (width > getMaxTextureSize() || height > getMaxTextureSize()) return;
    // Image data holds the colours drawn; the canvas holds them premultiplied.
    std::vector<uint8_t> premultiplied(pixels.begin(), pixels.begin() + static_cast<std::ptrdiff_t>(needed));
    ImageCodec::premultiplyAlpha(4, premultiplied, width, height);
    GLOwnedName texture(GLNameKind::Texture, GLState::genTexture());
    GLState::bindSmoothTexture(texture.get());
    GLState::pixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, premultiplied.data());
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    // The part is written where it lies in the image data put at (dx, dy), in canvas pixels: the
    // transform, like the clip, global alpha and compositing, has no say in a put.
    const auto left = static_cast<float>(static_cast<int64_t>(dx) + across.start);
    const auto top = static_cast<float>(static_cast<int64_t>(dy) + down.start);
    const auto right = left + static_cast<float>(across.size);
    const auto bottom = top + static_cast<float>(down.size);
    const std::array<float, 8> corners{left, bottom, left, top, right, bottom, right, top};
    const std::array<float, 4> uv{static_cast<float>(across.start) / w, static_cast<float>(down.start) / h,
                                  static_cast<float>(across.size) / w, static_cast<float>(down.size) / h};
    auto command = std::make_unique<ImageDrawCommand>(nullptr, std::move(texture), corners, uv);
    command->raw = true;
    vgCanvas_->drawImage(std::move(command));
}

// Measuring

float CanvasRenderingContext2D::nativeGetTextWidth(std::string_view text) {
    if (std::fabs(fontSize_) < kMinFontSize) return 0;
    if (!fontSelection_ && !makeCurrent()) return 0;
    FontCache* cache = fontCache();
    return cache ? cache->measureText(*fontSelection_, spacedText(text), bold_, italic_, fontSize_) : 0;
}

std::array<float, 8> CanvasRenderingContext2D::textMetrics(std::string_view text) {
    if (std::fabs(fontSize_) < kMinFontSize) return {};
    if (!fontSelection_ && !makeCurrent()) return {};
    FontCache* cache = fontCache();
    if (!cache) return {};
    const std::shared_ptr<Font> font =
        cache->getFont(FontDescriptor(fontSize_, 0, fontSelection_->family, bold_, italic_));
    const std::string spaced = spacedText(text);
    const ::platform::TextInk ink = font->textFont->ink(spaced);
    return {font->measure(spaced), ink.left,     ink.right,     ink.top,
            ink.bottom,            font->ascent, font->descent, font->emAscent};
}

int CanvasRenderingContext2D::cutTextWithWidth(std::string_view text, float maxWidth) {
    if (std::fabs(fontSize_) < kMinFontSize) return -1;
    if (!fontSelection_ && !makeCurrent()) return -1;
    FontCache* cache = fontCache();
    return cache ? cache->cutTextWithWidth(*fontSelection_, text, bold_, italic_, maxWidth, fontSize_) : -1;
}

}  // namespace larch

// Text fields and graphics nodes drawn with the renderer's canvas 2D context into the textures
// their draw commands show, and the measuring their layout uses.
#include "engine/core/logger.h"
#include "engine/core/stage_metrics.h"
#include "engine/gl/gl_context.h"
#include "engine/render2d/displaylist/display_list.h"
#include "engine/render2d/displaylist/graphics_node.h"
#include "engine/render2d/displaylist/text_field_node.h"
#include "engine/render2d/renderer/canvas_text_measurer.h"
#include "engine/render2d/renderer/graphics_replay.h"
#include "engine/render2d/renderer/opengl_renderer.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace larch {
namespace {

// The scale that makes side × scale fit the texture limit; the canvas scale when it fits already.
float fittingScale(float side, float scale, float limit) { return side * scale > limit ? limit / side : scale; }

// The canvas draws on a GL context of its own (sharing textures with the renderer's), and makes it
// current when it first selects a font, as measuring does: the context current before is made
// current again (which finishes the canvas's drawing) before the frame or the caller goes on.
class RendererContextKeeper {
public:
    RendererContextKeeper() : saved_(GLContext::current()) {}
    ~RendererContextKeeper() {
        if (saved_ && GLContext::current() != saved_) saved_->makeCurrent();
    }
    RendererContextKeeper(const RendererContextKeeper&) = delete;
    RendererContextKeeper& operator=(const RendererContextKeeper&) = delete;

private:
    GLContext* saved_;
};

}  // namespace

CanvasTextMeasurer::CanvasTextMeasurer() : canvas_(CanvasRenderingContext2D::create(false)) {}
CanvasTextMeasurer::~CanvasTextMeasurer() = default;

void CanvasTextMeasurer::setFont(const std::string& family, bool bold, bool italic, float size) {
    canvas_->nativeSetFontPath(family);
    canvas_->nativeSetFontInfo(size, bold, italic);
}

float CanvasTextMeasurer::measureTextWidth(std::string_view text, const std::string& family, bool bold, bool italic,
                                           float size) {
    const RendererContextKeeper keeper;
    setFont(family, bold, italic, size);
    return canvas_->nativeGetTextWidth(text);
}

int32_t CanvasTextMeasurer::cutTextWithWidth(std::string_view text, const std::string& family, bool bold, bool italic,
                                             float maxWidth, float size) {
    const RendererContextKeeper keeper;
    setFont(family, bold, italic, size);
    return canvas_->cutTextWithWidth(text, maxWidth);
}

TextMeasurer& OpenGLRenderer::textMeasurer() {
    if (!measurer_) measurer_ = std::make_unique<CanvasTextMeasurer>();
    return *measurer_;
}

CanvasRenderingContext2D* OpenGLRenderer::canvas() { return &static_cast<CanvasTextMeasurer&>(textMeasurer()).canvas(); }

void OpenGLRenderer::endBatch() {
    finishFrame();
    execute(commands.finish());
    RecordingRenderer::beginFrame();
}

std::optional<OpenGLRenderer::TextTextureSize> OpenGLRenderer::textTextureSize(const Rect& box) {
    if (!(box.size.width > 0) || !(box.size.height > 0) || !std::isfinite(box.size.width) ||
        !std::isfinite(box.size.height) || !std::isfinite(box.origin.x) || !std::isfinite(box.origin.y)) {
        return std::nullopt;
    }
    const auto limit = static_cast<float>(std::max(std::min(canvas()->getMaxTextureSize(), maxTextureSize_), 1));
    TextTextureSize size;
    size.scaleX = fittingScale(box.size.width, StageMetrics::getCanvasScaleFactorX(), limit);
    size.scaleY = StageMetrics::getCanvasScaleFactorY();
    size.width = static_cast<int32_t>(std::clamp(std::ceil(box.size.width * size.scaleX), 1.0f, limit));
    // Lines past the rows a texture (and the canvas, beside that width) has are not drawn at all:
    // scaled down into them, each would still be drawn at its full size first.
    const float rows =
        std::min(limit, static_cast<float>(CanvasRenderingContext2D::kMaxCanvasPixels / size.width));
    const float height = std::ceil(box.size.height * size.scaleY);
    size.height = static_cast<int32_t>(std::clamp(height, 1.0f, rows));
    size.shownHeight = height > rows ? rows / size.scaleY : box.size.height;
    return size;
}

void OpenGLRenderer::renderTextTexture(int32_t nodeId) {
    auto* field = displayList_ ? dynamic_cast<TextFieldNode*>(displayList_->findNode(nodeId)) : nullptr;
    if (!field) {
        LARCH_LOGE("%s%d", "draw text id error = ", nodeId);
        return;
    }
    const Rect box = field->textBox;
    const RendererContextKeeper keeper;
    const std::optional<TextTextureSize> size = textTextureSize(box);
    if (!size || (field->lines.empty() && !field->decorations)) return;
    if (size->shownHeight < box.size.height && !toldTextCuts_.contains(field->id)) {
        if (toldTextCuts_.size() >= kMaxToldCuts) toldTextCuts_.clear();
        toldTextCuts_.insert(field->id);
        LARCH_LOGW("display list: text field %d is %.0f tall where a texture holds %.0f; its lines below that are "
                   "left out", field->id, box.size.height, size->shownHeight);
    }
    CanvasRenderingContext2D& context = *canvas();
    const auto limit = static_cast<float>(std::max(context.getMaxTextureSize(), 1));
    CanvasTexture* held = nodeTexture(field->textTexture, "a text field's texture", size->width, size->height);
    if (!held) return;
    const float scaleX = size->scaleX;
    const float scaleY = size->scaleY;
    context.setTransform(scaleX, 0, 0, scaleY, -scaleX * box.origin.x, -scaleY * box.origin.y);
    ObjectRef<WebGLTexture> texture = context.prepareRenderTexture(held->texture(), size->width, size->height);
    if (field->decorations) drawGraphicsPaths(field->decorations->paths(), context);
    const TextFormat& base = field->defaultFormat;
    // The layout places each run by the middle of its line, line after line downwards.
    context.setLineMiddleBaseline();
    const float shownBottom = box.origin.y + size->shownHeight;
    for (const PlacedRun& placed : field->placedRuns) {
        if (placed.line >= field->lines.size() || placed.run >= field->lines[placed.line].lineRuns.size()) continue;
        const TextLine& line = field->lines[placed.line];
        if (placed.y - line.height > shownBottom) break;
        const LineRun& run = line.lineRuns[placed.run];
        const TextFormat& format = run.format;
        const std::string& family = format.fontFamily.empty() ? base.fontFamily : format.fontFamily;
        const std::string* path = displayList_->customFontPath(family);
        context.nativeSetFontPath(path ? *path : family);
        context.nativeSetFontInfo(format.size > 0 ? format.size : base.size, (format.bold == -1 ? base.bold : format.bold) == 1,
                                  (format.italic == -1 ? base.italic : format.italic) == 1);
        const float stroke = format.stroke == -1 ? base.stroke : format.stroke;
        // A run's colour left unset (converted to 0) is the field's, as its underline's is.
        if (stroke > 0) {
            context.nativeSetStrokeStyle(format.strokeColor != 0 ? format.strokeColor : base.strokeColor);
            // A stroke wider than the texture draws nothing more; stream values are unbounded.
            context.nativeSetLineWidth(static_cast<int32_t>(std::min(2 * stroke, limit)));
            context.strokeText(run.text, placed.x, placed.y);
        }
        context.nativeSetFillStyle(format.textColor != 0 ? format.textColor : base.textColor);
        context.fillText(run.text, placed.x, placed.y);
    }
    context.renderToImageTexture(texture.get());
    context.setTransform(scaleX, 0, 0, scaleY, 0, 0);
    keepNodeTexture(field->textTexture, std::move(texture));
    field->textDirty = 0;
}

void OpenGLRenderer::renderGraphicsTexture(GraphicsNode& graphics) {
    const Rect b = graphics.bounds;
    if (!(b.size.width > 0) || !(b.size.height > 0) || !std::isfinite(b.size.width) || !std::isfinite(b.size.height) || !std::isfinite(b.origin.x) ||
        !std::isfinite(b.origin.y)) {
        return;
    }
    const RendererContextKeeper keeper;
    CanvasRenderingContext2D& context = *canvas();
    float scaleX = StageMetrics::getCanvasScaleFactorX();
    float scaleY = StageMetrics::getCanvasScaleFactorY();
    if (b.size.width * scaleX < 1 || b.size.height * scaleY < 1) scaleX = scaleY = 1;
    // Bounds past the texture limit are drawn scaled down to it.
    const auto limit = static_cast<float>(std::max(context.getMaxTextureSize(), 1));
    scaleX = fittingScale(b.size.width, scaleX, limit);
    scaleY = fittingScale(b.size.height, scaleY, limit);
    // Past the pixels a canvas draws, both sides are scaled down alike: a layer far larger than the
    // stage is drawn coarser, neither cut off by the canvas nor taking the budget from the others.
    const double pixels = static_cast<double>(b.size.width * scaleX) * static_cast<double>(b.size.height * scaleY);
    const auto most = static_cast<double>(CanvasRenderingContext2D::kMaxCanvasPixels);
    if (pixels > most) {
        const auto shrink = static_cast<float>(std::sqrt(most / pixels));
        scaleX *= shrink;
        scaleY *= shrink;
    }
    const auto width = static_cast<int32_t>(std::clamp(std::ceil(b.size.width * scaleX), 1.0f, limit));
    const float rows = std::min(limit, static_cast<float>(CanvasRenderingContext2D::kMaxCanvasPixels / width));
    const auto height = static_cast<int32_t>(std::clamp(std::ceil(b.size.height * scaleY), 1.0f, rows));
    CanvasTexture* held = nodeTexture(graphics.texture, "a graphics node's texture", width, height);
    if (!held) return;
    ObjectRef<WebGLTexture> texture = context.prepareRenderTexture(held->texture(), width, height);
    context.setTransform(static_cast<float>(width) / b.size.width, 0, 0, static_cast<float>(height) / b.size.height, 0, 0);
    context.translate(-b.origin.x, -b.origin.y);
    drawGraphicsPaths(graphics.paths(), context);
    context.translate(b.origin.x, b.origin.y);
    context.renderToImageTexture(texture.get());
    keepNodeTexture(graphics.texture, std::move(texture));
    graphics.redraw = 0;
}

CanvasTexture* OpenGLRenderer::nodeTexture(std::shared_ptr<RendererResource>& resource, const char* what,
                                           int32_t width, int32_t height) {
    auto* held = dynamic_cast<CanvasTexture*>(resource.get());
    if (!held) {
        auto made = std::make_shared<CanvasTexture>();
        held = made.get();
        resource = std::move(made);
    }
    if (held->storage.set(GL_TEXTURE_2D, 0, size_t{4} * static_cast<size_t>(width) * static_cast<size_t>(height))) {
        return held;
    }
    // What it showed before is not what it is now: the node is left out until there is room.
    resource.reset();
    refusals_.refused(what, width, height);
    return nullptr;
}

void OpenGLRenderer::keepNodeTexture(std::shared_ptr<RendererResource>& resource, ObjectRef<WebGLTexture> texture) {
    auto* held = dynamic_cast<CanvasTexture*>(resource.get());
    if (held && texture.get()) {
        held->setTexture(std::move(texture));
    } else {
        resource.reset();
    }
}

}  // namespace larch

// The nr operations over the process-wide display list and renderer.
#include "engine/render2d/nr/native_render.h"

#include "engine/core/logger.h"
#include "engine/core/native_context.h"
#include "engine/core/stage_metrics.h"
#include "engine/gl/gl_context.h"
#include "engine/render2d/displaylist/display_list.h"
#include "engine/render2d/displaylist/display_node.h"
#include "engine/render2d/displaylist/particle_node.h"
#include "engine/render2d/displaylist/text_field_node.h"
#include "engine/render2d/displaylist/text_layout.h"
#include "engine/render2d/displaylist/update_stream.h"
#include "engine/render2d/renderer/opengl_renderer.h"

#include <climits>
#include <cstdio>
#include <utility>

namespace larch {
namespace {

std::string pointText(float x, float y) {
    char text[96];
    std::snprintf(text, sizeof text, "%f,%f", static_cast<double>(x), static_cast<double>(y));
    return text;
}

}  // namespace

NativeRender& NativeRender::instance() {
    static NativeRender render;
    return render;
}

NativeRender::~NativeRender() { shutdown(); }

void NativeRender::init() {
    NativeContext* context = NativeContext::current();
    if (context) context->notifyNativeRenderInitialized();
    // Libraries call nrInit once per stage they build; the objects their scripts hold live in this pair.
    if (initialized_) return;
    makePair();
    initialized_ = true;
    if (context) renderer_->setImageSystem(context->imageSystem.get());
    renderer_->init();
    displayList_->deferReleases(true);
}

void NativeRender::makePair() {
    if (displayList_ && renderer_) return;
    displayList_ = std::make_unique<DisplayList>();
    renderer_ = std::make_unique<OpenGLRenderer>();
    renderer_->setDisplayList(displayList_.get());
    // Nothing is drawn before nrInit: an object whose script side goes is released at once.
    displayList_->deferReleases(false);
}

DisplayList& NativeRender::objectList() {
    makePair();
    return *displayList_;
}

OpenGLRenderer& NativeRender::objectRenderer() {
    makePair();
    return *renderer_;
}

void NativeRender::shutdown() {
    initialized_ = false;
    if (renderer_) renderer_->setDisplayList(nullptr);
    if (passes_ > 0) {
        // A script called from a particle pass: the pass still walks this list.
        retiredLists_.push_back(std::move(displayList_));
        retiredRenderers_.push_back(std::move(renderer_));
        return;
    }
    // The display list flushes its pending releases as it goes; the renderer then frees the GL side.
    displayList_.reset();
    renderer_.reset();
}

bool NativeRender::ready(const char* function) const {
    if (initialized_) return true;
    LARCH_LOGW("%s called before nrInit", function);
    return false;
}

void NativeRender::resize(float width, float height) {
    if (!ready("nrResize")) return;
    const float scaledWidth = width * StageMetrics::getCanvasScaleFactorX();
    const float scaledHeight = height * StageMetrics::getCanvasScaleFactorY();
    // Script sizes may be infinite or huge: only whole numbers that fit are passed on.
    int32_t canvasWidth = 0, canvasHeight = 0;
    if (floatToIntChecked(scaledWidth, INT32_MIN, INT32_MAX, canvasWidth)) StageMetrics::setCanvasWidth(canvasWidth);
    if (floatToIntChecked(scaledHeight, INT32_MIN, INT32_MAX, canvasHeight)) StageMetrics::setCanvasHeight(canvasHeight);
    renderer_->resize(scaledWidth, scaledHeight);
}

void NativeRender::update(std::span<const int32_t> words) {
    if (!ready("nrUpdate")) return;
    executeCommands(*displayList_, words);
}

void NativeRender::updateCallbackList(float elapsedMs) {
    if (!ready("nrUpdateCallbackList")) return;
    // A particle's "oncomplete" may call nrInit: the pass goes on over the list it began with,
    // which shutdown keeps until the pass is over.
    ++passes_;
    advanceParticleSystems(*displayList_, elapsedMs);
    if (--passes_ > 0) return;
    retiredLists_.clear();
    retiredRenderers_.clear();
}

void NativeRender::renderFrame(DisplayNode& node, const Matrix2D& matrix) {
    renderer_->beginFrame();
    renderer_->clear();
    renderNodeTree(*renderer_, node, matrix);
    renderer_->endFrame();
    displayList_->flushPendingReleases();
    // A frame drawn on the screen is one to show; one that draws nothing leaves the last shown.
    NativeContext* context = NativeContext::current();
    if (renderer_->drawsOnScreen() && context && context->glContext) {
        context->glContext->drawn = true;
        context->glContext->shownByDisplayList = true;
    }
}

void NativeRender::customRender() {
    if (!ready("nrRender")) return;
    DisplayNode* root = displayList_->root();
    if (!root) {
        LARCH_LOGE("%s render root is nullptr", "customRender");
        return;
    }
    const float scaleX = StageMetrics::getCanvasScaleFactorX();
    const float scaleY = StageMetrics::getCanvasScaleFactorY();
    renderFrame(*root, Matrix2D{scaleX, 0, 0, scaleY, 0, 0});
}

void NativeRender::renderDisplayObject(int32_t id, float scale, bool useOffset, float offsetX, float offsetY) {
    if (!ready("nrRenderDisplayObject")) return;
    DisplayNode* node = displayList_->findNode(id);
    if (!node) return;
    const float tx = useOffset ? -offsetX * scale : 0;
    const float ty = useOffset ? -offsetY * scale : 0;
    renderFrame(*node, Matrix2D{scale, 0, 0, scale, tx, ty});
}

void NativeRender::renderDisplayObject2(int32_t id, float x, float y) {
    if (!ready("nrRenderDisplayObject2")) return;
    if (DisplayNode* node = displayList_->findNode(id)) renderFrame(*node, Matrix2D{1, 0, 0, 1, x, y});
}

void NativeRender::sendTextFieldData(int32_t, std::string_view) {
    LARCH_LOGE("%s DEPRECATE TEXTFIELD INTERFACE !! ", "sendTextFieldData");
}

std::string NativeRender::localToGlobal(int32_t id, float x, float y) {
    if (!ready("nrLocalToGlobal")) return "0,0";
    DisplayNode* node = displayList_->findNode(id);
    if (!node) return "0,0";
    const Matrix2D& m = node->getWorldMatrix();
    return pointText(m.tx + m.a * x + m.c * y, m.ty + m.b * x + m.d * y);
}

std::string NativeRender::globalToLocal(int32_t id, float x, float y) {
    if (!ready("nrGlobalToLocal")) return "0,0";
    DisplayNode* node = displayList_->findNode(id);
    if (!node) return "0,0";
    float localX = 0, localY = 0;
    node->globalToLocal(x, y, localX, localY);
    return pointText(localX, localY);
}

void NativeRender::getPixels(int32_t x, int32_t y, int32_t width, int32_t height, std::span<uint8_t> out) {
    if (!ready("nrGetPixels")) return;
    renderer_->getPixels(x, y, width, height, out);
}

void NativeRender::activeBuffer(int32_t id, int32_t width, int32_t height) {
    if (!ready("nrActiveBuffer")) return;
    renderer_->setActiveBuffer(id, width, height);
}

int32_t NativeRender::addCustomImageData(std::span<const uint8_t> data, int32_t width, int32_t height, int32_t level,
                                         int32_t format) {
    if (!ready("nrAddCustomImageData")) return -1;
    return renderer_->addCustomImageData(data, width, height, level, static_cast<GLenum>(format));
}

void NativeRender::setCustomFont(const std::string& name, const std::string& path) {
    if (!ready("nrSetCustomFont")) return;
    displayList_->registerCustomFont(name, path);
}

TextFieldNode* NativeRender::textField(const char* function, int32_t id) const {
    if (!initialized_) {
        LARCH_LOGW("%s no displaylist!", function);
        return nullptr;
    }
    DisplayNode* node = displayList_->findNode(id);
    return node && node->type == kNodeTextField ? static_cast<TextFieldNode*>(node) : nullptr;
}

TextFieldNode* NativeRender::laidOutTextField(const char* function, int32_t id) {
    TextFieldNode* field = textField(function, id);
    // Laid out as the traversal would before drawing, so the box answers for the current text.
    if (field && renderer_ && (field->needsLayout != 0 || field->textDirty != 0)) {
        prepareTextField(*field, renderer_->textMeasurer());
    }
    return field;
}

// A field's own size is its explicit size or its laid-out text, at any time: before its first
// frame and after any change too.
float NativeRender::getTextFieldWidth(int32_t id) {
    TextFieldNode* field = laidOutTextField("getTextFieldWidth", id);
    return field ? field->getWidth() : -1;
}

float NativeRender::getTextFieldHeight(int32_t id) {
    TextFieldNode* field = laidOutTextField("getTextFieldHeight", id);
    return field ? field->getHeight() : -1;
}

float NativeRender::getTextWidth(int32_t id) {
    TextFieldNode* field = laidOutTextField("getTextWidth", id);
    return field ? field->propFloat(kTextWidth) : -1;
}

float NativeRender::getTextHeight(int32_t id) {
    TextFieldNode* field = laidOutTextField("getTextHeight", id);
    return field ? field->laidOutTextHeight() : -1;
}

}  // namespace larch

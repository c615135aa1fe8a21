// The WebGL context's life: creation, attachment to the primary or a secondary GL context, the
// drawing-buffer texture and the screen canvas, getParameter, extensions and the errors it raises.
#include "engine/gl/webgl/webgl_context.h"

#include "engine/core/logger.h"
#include "engine/core/native_context.h"
#include "engine/core/stage_metrics.h"
#include "engine/gl/drawing_buffer.h"
#include "engine/gl/gl_state.h"
#include "engine/gl/gl_state_scope.h"
#include "engine/gl/webgl/batch/gl_batch_context.h"

#include <algorithm>
#include <array>
#include <string>

namespace larch {

const ScriptTypeTag WebGLRenderingContextBase::kTypeTag{"WebGLRenderingContextBase", &ScriptObject::kTypeTag};
const ScriptTypeTag WebGLRenderingContext::kTypeTag{"WebGLRenderingContext", &WebGLRenderingContextBase::kTypeTag};

namespace {

GLContext* webglPrimaryGLContext() {
    NativeContext* context = NativeContext::current();
    return context ? context->glContext.get() : nullptr;
}

}  // namespace

// Creation and destruction

WebGLRenderingContextBase::WebGLRenderingContextBase(const ScriptTypeTag& tag) : ScriptObject(tag) { isWebGL = true; }

WebGLRenderingContext::WebGLRenderingContext() : WebGLRenderingContextBase(kTypeTag) {}

NativeRef<WebGLRenderingContext> WebGLRenderingContextBase::create(bool attach,
                                                                   const WebGLContextAttributes& attributes) {
    NativeRef<WebGLRenderingContext> context = makeScriptObject<WebGLRenderingContext>();
    context->attributes = attributes;
    // An opaque canvas shows with alpha 1 whatever is drawn, as a browser composites it.
    context->opaqueOutput = !attributes.alpha;
    if (attach) context->drawToDrawingBuffer();
    return context;
}

WebGLRenderingContextBase::~WebGLRenderingContextBase() {
    if (budget_) budget_->leave(*this);
    releaseBindings();
}

void WebGLRenderingContextBase::releaseBindings() {
    registry.reset();
    boundArrayBuffer.reset();
    boundElementArrayBuffer.reset();
    boundFramebuffer.reset();
    boundRenderbuffer.reset();
    if (currentProgram) currentProgram->noLongerInUse();
    currentProgram.reset();
    attribBuffers_.clear();
}

WebGLRenderingContext::~WebGLRenderingContext() {
    // A collection may delete a context in the middle of other GL work: what was current then is
    // current again at the end, unless it is the GL context going away here.
    GLContext* previous = GLContext::current();
    const GLContext* owned = ownedGLContext_.get();
    releaseGLContext();
    if (previous && previous != owned) previous->makeCurrent();
}

void WebGLRenderingContextBase::releaseGLContext() { releaseBindings(); }

void WebGLRenderingContext::releaseGLContext() {
    GLContext* primary = webglPrimaryGLContext();
    const bool glContextAlive = glContext && (ownedGLContext_ || glContext == primary);
    // The objects made here lose their GL names in it.
    if (glContextAlive) glContext->makeCurrent();
    if (primary && primary->owner == this) {
        // The screen must not keep showing (or asking) a context that is gone.
        if (primary->drawingBuffer && drawingBufferTexture &&
            primary->drawingBuffer->texture == drawingBufferTexture->name)
            primary->drawingBuffer.reset();
        primary->owner = nullptr;
    }
    drawingBufferTexture.reset();
    if (glContextAlive) releaseGLContextObjects();
    releaseBindings();
    ownedGLContext_.reset();
    glContext = nullptr;
}

void WebGLRenderingContext::createWrapper(JSContextRef ctx) {
    jsc::createWrapperOnPlainPrototype(ctx, scriptClass, this);
}

// Attachment

// Every context draws into a drawing buffer of its own at the canvas's size, in a GL context of its
// own: the screen shows the screen canvas's buffer, scaled, only when the frame is presented.
void WebGLRenderingContext::attachGLContext() {
    if (glContext || isContextLost()) return;
    GLContext* primary = webglPrimaryGLContext();
    if (!primary) {
        LARCH_LOGE("WebGLRenderingContext: no GL context to attach to");
        return;
    }
    enterBudget();
    ownedGLContext_ = std::make_unique<GLContext>(primary);
    glContext = ownedGLContext_.get();
    glContext->owner = this;
    noteGLContextCost();

    initDrawingState();
    glContext->makeCurrent();
    drawingBufferTexture.reset(WebGLTexture::create(*this).get());
    GLState::bindSmoothTexture(drawingBufferTexture->name);
    GLState::bindTexture(GL_TEXTURE_2D, 0);
    // A page's context starts from GL's defaults, not the blending the shared set-up chose.
    GLState::blendFunc(GL_ONE, GL_ZERO);
    resizeDrawingBuffer();
}

void WebGLRenderingContextBase::initDrawingState() {
    glContext->makeCurrent();
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, maxViewportDims.data());
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    glGetIntegerv(GL_MAX_CUBE_MAP_TEXTURE_SIZE, &maxCubeMapTextureSize);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRenderbufferSize);
    defaultFramebuffer = glContext->getDefaultFramebuffer();
    unpackPremultiplyAlpha = false;
    unpackColorspaceConversion = kBrowserDefaultWebGL;
    depthMaskValue = true;
    clearDepthValue = 1.0f;
    clearStencilValue = 0;
    fitDefaultBoxes();
}

void WebGLRenderingContextBase::fitDefaultBoxes() {
    if (!glContext) return;
    // As in a browser: until the game sets its own, both boxes cover the drawing buffer the context
    // was made with, and a later canvas resize leaves them. GL's own start is no help: a context
    // without a surface starts them empty. That buffer is the one made at the page's first size (perhaps
    // shrunk to fit), or that size itself where the page changed it before GL was attached.
    if (startBox_[0] < 0 && drawingBufferTexture && startWidth_ >= 0 && startHeight_ >= 0)
        startBox_ = {askedWidth_ == startWidth_ ? canvasWidth : startWidth_,
                     askedHeight_ == startHeight_ ? canvasHeight : startHeight_};
    const int width = startBox_[0] < 0 ? canvasWidth : startBox_[0];
    const int height = startBox_[0] < 0 ? canvasHeight : startBox_[1];
    const std::array<int, 4> whole{0, 0, std::clamp(width, 0, maxViewportDims[0]),
                                   std::clamp(height, 0, maxViewportDims[1])};
    if (!viewportSetByGame_) viewportRect = whole;
    if (!scissorSetByGame_) scissorRect = whole;
    if (glContext->owner == this) glContext->applyViewport(true);
}

void WebGLRenderingContextBase::releaseGLContextObjects() {
    // Texture names live in the share group, beyond this GL context.
    for (GLuint& empty : emptyTextures_) {
        if (empty != 0) GLState::deleteTexture(empty);
        empty = 0;
    }
    loseObjects();
    boundFramebuffer.reset();
    boundRenderbuffer.reset();
    boundArrayBuffer.reset();
    boundElementArrayBuffer.reset();
    if (currentProgram) currentProgram->noLongerInUse();
    currentProgram.reset();
    for (WebGLLinkedRef<WebGLBuffer>& attribBuffer : attribBuffers_) attribBuffer.reset();
    attribBuffers_.clear();
}

bool WebGLRenderingContextBase::makeContextCurrent() {
    if (lost_) return false;
    if (!glContext) attachGLContext();
    if (!glContext) return false;
    glContext->makeCurrent();
    if (clearAfterPresent_) {
        clearAfterPresent_ = false;
        clearDrawingBuffer();
    }
    return true;
}

// The drawing buffer and the screen canvas

void WebGLRenderingContextBase::fitCanvasToLimits() {
    const int common = std::min(maxTextureSize, maxRenderbufferSize);
    canvasWidth = std::clamp(canvasWidth, 1, std::max(1, std::min(common, maxViewportDims[0])));
    canvasHeight = std::clamp(canvasHeight, 1, std::max(1, std::min(common, maxViewportDims[1])));
}

// Behind the game's back: the texture and framebuffer it has bound stay bound.
void WebGLRenderingContextBase::allocateDrawingBuffer() {
    if (!drawingBufferTexture || !glContext) return;
    fitCanvasToLimits();
    GLState& state = shadow();
    ScriptObject* bound = state.unitTexture(state.activeUnit, GL_TEXTURE_2D);
    const WebGLTexture* gameTexture = bound ? bound->as<WebGLTexture>() : nullptr;
    const GLuint gameFramebuffer = state.framebuffer;
    const GLenum format = attributes.alpha ? GL_RGBA : GL_RGB;
    GLState::bindTexture(GL_TEXTURE_2D, drawingBufferTexture->name);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), canvasWidth, canvasHeight, 0, format,
                 GL_UNSIGNED_BYTE, nullptr);
    drawingBufferTexture->setNativeMemoryCost(static_cast<size_t>(canvasWidth) * static_cast<size_t>(canvasHeight) *
                                              (attributes.alpha ? 4 : 3));
    GLState::bindFramebuffer(GL_FRAMEBUFFER, defaultFramebuffer);
    GLState::framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, drawingBufferTexture->name, 0);
    GLState::bindFramebuffer(GL_FRAMEBUFFER, gameFramebuffer);
    GLState::bindTexture(GL_TEXTURE_2D, gameTexture ? gameTexture->name : 0);
}

WebGLContextAttributes WebGLRenderingContextBase::contextAttributes() const {
    WebGLContextAttributes inForce = attributes;
    inForce.antialias = false;
    return inForce;
}

void WebGLRenderingContextBase::setCanvasWidth(int width) {
    askedWidth_ = canvasWidth = width;
    if (startWidth_ < 0) startWidth_ = width;
    resizeDrawingBuffer();
}

void WebGLRenderingContextBase::setCanvasHeight(int height) {
    askedHeight_ = canvasHeight = height;
    if (startHeight_ < 0) startHeight_ = height;
    resizeDrawingBuffer();
}

int WebGLRenderingContextBase::drawingBufferWidth() { return makeContextCurrent() ? canvasWidth : 0; }

int WebGLRenderingContextBase::drawingBufferHeight() { return makeContextCurrent() ? canvasHeight : 0; }

void WebGLRenderingContextBase::noteGLContextCost() {
    // What a secondary GL context holds in the driver besides its drawing-buffer texture (which
    // counts itself): about 2 MB measured on llvmpipe, and the stencil buffer at the canvas size.
    static constexpr size_t kSecondaryGLContextCost = size_t{2} << 20;
    if (!glContext || glContext->isPrimary) {
        setNativeMemoryCost(0);
        return;
    }
    setNativeMemoryCost(kSecondaryGLContextCost +
                        static_cast<size_t>(canvasWidth) * static_cast<size_t>(canvasHeight));
}

void WebGLRenderingContextBase::resizeDrawingBuffer() {
    if (!glContext) return;
    glContext->makeCurrent();
    canvasWidth = askedWidth_;
    canvasHeight = askedHeight_;
    fitCanvasToLimits();
    fitDrawingBufferToBudget();
    glContext->setSize(canvasWidth, canvasHeight);
    // The viewport is the context's own (fitDefaultBoxes), not the GL context's.
    glContext->sizeDirty = false;
    allocateDrawingBuffer();
    glContext->attachDepthStencilBuffers(canvasWidth, canvasHeight, attributes.depth, attributes.stencil);
    clearDrawingBuffer();
    noteGLContextCost();
    // From the size the buffer has: at attachment too, where the canvas may have been shrunk.
    fitDefaultBoxes();
}

// A new drawing buffer starts transparent black, its depth at 1 and its stencil at 0, as a
// browser's does; GL leaves new storage undefined. The game's state is put back.
void WebGLRenderingContextBase::clearDrawingBuffer() {
    GLStateScope scope(shadow(), {GLStateScope::ScissorTest, GLStateScope::StencilTest, GLStateScope::ClearColor,
                                  GLStateScope::ColorMask, GLStateScope::Framebuffer});
    GLState::bindFramebuffer(GL_FRAMEBUFFER, defaultFramebuffer);
    GLState::disable(GL_SCISSOR_TEST);
    GLState::colorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    GLState::stencilMask(0xFFFFFFFF);
    GLState::clearColor(0, 0, 0, 0);
    glDepthMask(GL_TRUE);
    glClearDepthf(1.0f);
    glClearStencil(0);
    GLState::clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glDepthMask(depthMaskValue ? GL_TRUE : GL_FALSE);
    glClearDepthf(clearDepthValue);
    glClearStencil(clearStencilValue);
}

// Cleared at the next use, not here: the screen is still being drawn from it in another GL context.
void WebGLRenderingContextBase::picturePresented() {
    if (!attributes.preserveDrawingBuffer) clearAfterPresent_ = true;
}

void WebGLRenderingContextBase::drawToDrawingBuffer() {
    GLContext* primary = webglPrimaryGLContext();
    if (!primary || !makeContextCurrent() || !drawingBufferTexture) return;
    if (primary->owner == this && primary->drawingBuffer &&
        primary->drawingBuffer->texture == drawingBufferTexture->name)
        return;
    primary->owner = this;
    primary->createDrawingBuffer(drawingBufferTexture->name);
}

GLContext* WebGLRenderingContextBase::screenGLContext() const {
    GLContext* primary = webglPrimaryGLContext();
    return primary && primary->owner == this ? primary : nullptr;
}

// Queries

namespace {

constexpr std::array<GLenum, 23> kWebGLSignedIntegerParameters{
    GL_STENCIL_CLEAR_VALUE,
    GL_STENCIL_REF,
    GL_STENCIL_BACK_REF,
    GL_UNPACK_ALIGNMENT,
    GL_PACK_ALIGNMENT,
    GL_SUBPIXEL_BITS,
    GL_RED_BITS,
    GL_GREEN_BITS,
    GL_BLUE_BITS,
    GL_ALPHA_BITS,
    GL_DEPTH_BITS,
    GL_STENCIL_BITS,
    GL_SAMPLE_BUFFERS,
    GL_SAMPLES,
    GL_MAX_RENDERBUFFER_SIZE,
    GL_MAX_CUBE_MAP_TEXTURE_SIZE,
    GL_MAX_VERTEX_ATTRIBS,
    GL_MAX_TEXTURE_IMAGE_UNITS,
    GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS,
    GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS,
    GL_MAX_VERTEX_UNIFORM_VECTORS,
    GL_MAX_VARYING_VECTORS,
    GL_MAX_FRAGMENT_UNIFORM_VECTORS,
};

constexpr std::array<GLenum, 24> kWebGLUnsignedIntegerParameters{
    GL_CULL_FACE_MODE,
    GL_FRONT_FACE,
    GL_DEPTH_FUNC,
    GL_STENCIL_FUNC,
    GL_STENCIL_VALUE_MASK,
    GL_STENCIL_FAIL,
    GL_STENCIL_PASS_DEPTH_FAIL,
    GL_STENCIL_PASS_DEPTH_PASS,
    GL_STENCIL_WRITEMASK,
    GL_STENCIL_BACK_FUNC,
    GL_STENCIL_BACK_FAIL,
    GL_STENCIL_BACK_PASS_DEPTH_FAIL,
    GL_STENCIL_BACK_PASS_DEPTH_PASS,
    GL_STENCIL_BACK_VALUE_MASK,
    GL_STENCIL_BACK_WRITEMASK,
    GL_BLEND_EQUATION_RGB,
    GL_BLEND_EQUATION_ALPHA,
    GL_BLEND_SRC_RGB,
    GL_BLEND_DST_RGB,
    GL_BLEND_SRC_ALPHA,
    GL_BLEND_DST_ALPHA,
    GL_ACTIVE_TEXTURE,
    GL_IMPLEMENTATION_COLOR_READ_TYPE,
    GL_IMPLEMENTATION_COLOR_READ_FORMAT,
};

constexpr std::array<GLenum, 5> kWebGLFloatParameters{GL_LINE_WIDTH, GL_DEPTH_CLEAR_VALUE, GL_POLYGON_OFFSET_UNITS,
                                                      GL_POLYGON_OFFSET_FACTOR, GL_SAMPLE_COVERAGE_VALUE};

constexpr std::array<GLenum, 11> kWebGLBooleanParameters{
    GL_CULL_FACE,       GL_DEPTH_TEST,          GL_DEPTH_WRITEMASK,        GL_STENCIL_TEST,
    GL_DITHER,          GL_BLEND,               GL_SCISSOR_TEST,           GL_POLYGON_OFFSET_FILL,
    GL_SAMPLE_COVERAGE, GL_SAMPLE_ALPHA_TO_COVERAGE, GL_SAMPLE_COVERAGE_INVERT};

template <size_t N>
bool webglParameterIn(const std::array<GLenum, N>& table, GLenum pname) {
    return std::find(table.begin(), table.end(), pname) != table.end();
}

// Float32Array lengths of the float-vector parameters; 0 for others.
int webglFloatVectorLength(GLenum pname) {
    switch (pname) {
        case GL_DEPTH_RANGE:
        case GL_ALIASED_POINT_SIZE_RANGE:
        case GL_ALIASED_LINE_WIDTH_RANGE: return 2;
        case GL_COLOR_CLEAR_VALUE:
        case GL_BLEND_COLOR: return 4;
        default: return 0;
    }
}

ScriptValue webglStringValue(GLenum name) {
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    return ScriptValue::fromString(text ? text : "");
}

}  // namespace

ScriptValue WebGLRenderingContextBase::getParameter(GLenum pname) {
    // A lost context answers null, as a browser's does.
    if (!makeContextCurrent()) return ScriptValue::fromObject(nullptr);
    if (pname == GL_MAX_TEXTURE_SIZE) return ScriptValue::fromNumber(maxTextureSize);
    if (pname == GL_GENERATE_MIPMAP_HINT) return ScriptValue::fromNumber(mipmapHint_);
    if (webglParameterIn(kWebGLSignedIntegerParameters, pname)) {
        GLint value = 0;
        glGetIntegerv(pname, &value);
        return ScriptValue::fromNumber(value);
    }
    // GL answers a mask as an int, so all ones clamps to INT_MAX: the record keeps what was set.
    switch (pname) {
        case GL_STENCIL_VALUE_MASK: return ScriptValue::fromNumber(shadow().stencilValueMaskFront);
        case GL_STENCIL_BACK_VALUE_MASK: return ScriptValue::fromNumber(shadow().stencilValueMaskBack);
        case GL_STENCIL_WRITEMASK: return ScriptValue::fromNumber(shadow().stencilWriteMaskFront);
        case GL_STENCIL_BACK_WRITEMASK: return ScriptValue::fromNumber(shadow().stencilWriteMaskBack);
        default: break;
    }
    if (webglParameterIn(kWebGLUnsignedIntegerParameters, pname)) {
        GLint value = 0;
        glGetIntegerv(pname, &value);
        return ScriptValue::fromNumber(static_cast<uint32_t>(value));
    }
    if (webglParameterIn(kWebGLFloatParameters, pname)) {
        GLfloat value = 0;
        glGetFloatv(pname, &value);
        return ScriptValue::fromNumber(value);
    }
    if (webglParameterIn(kWebGLBooleanParameters, pname)) {
        GLboolean value = GL_FALSE;
        glGetBooleanv(pname, &value);
        return ScriptValue::fromBool(value != GL_FALSE);
    }
    if (pname == kFragmentShaderDerivativeHint && extensionEnabled(WebGLExtensionRegistry::kStandardDerivatives))
        return ScriptValue::fromNumber(derivativeHint_);
    if (pname == kUnpackFlipY) return ScriptValue::fromBool(shadow().unpackFlipY != 0);
    if (pname == kUnpackPremultiplyAlpha) return ScriptValue::fromBool(unpackPremultiplyAlpha);
    if (pname == kUnpackColorspaceConversion) return ScriptValue::fromNumber(unpackColorspaceConversion);
    if (const int length = webglFloatVectorLength(pname); length > 0) {
        std::array<GLfloat, 4> values{};
        glGetFloatv(pname, values.data());
        return ScriptValue::fromBuffer(kValueFloat32Buffer, values.data(), sizeof(GLfloat) * length);
    }
    if (pname == GL_SCISSOR_BOX || pname == GL_MAX_VIEWPORT_DIMS) {
        std::array<GLint, 4> values{};
        glGetIntegerv(pname, values.data());
        const size_t length = pname == GL_SCISSOR_BOX ? 4 : 2;
        return ScriptValue::fromBuffer(kValueInt32Buffer, values.data(), sizeof(GLint) * length);
    }
    if (pname == GL_VIEWPORT) {
        const std::array<GLint, 4>& box = shadow().viewportBox;
        return ScriptValue::fromBuffer(kValueInt32Buffer, box.data(), sizeof box);
    }
    if (pname == GL_COMPRESSED_TEXTURE_FORMATS) {
        // As a browser lists them: the formats of the compressed-texture extensions the page has
        // enabled, not every format the driver knows.
        std::vector<unsigned> formats;
        for (const ObjectRef<WebGLExtensionObject>& made : extensions) {
            const std::span<const unsigned> added = webglCompressedTextureFormats(made->extensionId());
            formats.insert(formats.end(), added.begin(), added.end());
        }
        return ScriptValue::fromBuffer(kValueUint32Buffer, formats.data(), formats.size() * sizeof(unsigned));
    }
    switch (pname) {
        case GL_VENDOR:
        case GL_RENDERER:
        case GL_SHADING_LANGUAGE_VERSION: return webglStringValue(pname);
        case GL_VERSION: {
            const auto* text = reinterpret_cast<const char*>(glGetString(GL_VERSION));
            const std::string version = std::string("WebGL 1.0 (") + (text ? text : "") + ")";
            return ScriptValue::fromString(version.c_str(), static_cast<uint32_t>(version.size()));
        }
        case GL_ARRAY_BUFFER_BINDING: return ScriptValue::fromObject(boundArrayBuffer.get());
        case GL_ELEMENT_ARRAY_BUFFER_BINDING: return ScriptValue::fromObject(boundElementArrayBuffer.get());
        case GL_CURRENT_PROGRAM: return ScriptValue::fromObject(currentProgram.get());
        case GL_FRAMEBUFFER_BINDING: return ScriptValue::fromObject(boundFramebuffer.get());
        case GL_RENDERBUFFER_BINDING: return ScriptValue::fromObject(boundRenderbuffer.get());
        case GL_TEXTURE_BINDING_2D:
        case GL_TEXTURE_BINDING_CUBE_MAP: {
            const GLenum target = pname == GL_TEXTURE_BINDING_2D ? GL_TEXTURE_2D : GL_TEXTURE_CUBE_MAP;
            return ScriptValue::fromObject(shadow().unitTexture(shadow().activeUnit, target));
        }
        // Four booleans, which have no value kind: answered by colorWriteMask.
        case GL_COLOR_WRITEMASK: return {};
        default: recordError(GL_INVALID_ENUM); return ScriptValue::fromObject(nullptr);
    }
}

WebGLExtensionRegistry& WebGLRenderingContextBase::extensionRegistry() {
    if (!registry) {
        registry = std::make_unique<WebGLExtensionRegistry>();
        registry->build();
    }
    return *registry;
}

bool WebGLRenderingContextBase::extensionEnabled(int id) const {
    return std::any_of(extensions.begin(), extensions.end(),
                       [id](const ObjectRef<WebGLExtensionObject>& made) { return made->extensionId() == id; });
}

ScriptValue WebGLRenderingContextBase::getExtension(std::string_view name) {
    const std::string text(name);
    if (makeContextCurrent()) {
        const int id = extensionRegistry().extensionId(name);
        for (const ObjectRef<WebGLExtensionObject>& made : extensions)
            if (made->extensionId() == id) return ScriptValue::fromObject(made.get());
        if (NativeRef<WebGLExtensionObject> extension = WebGLExtensionObject::make(id)) {
            extensions.emplace_back(extension.get());
            return ScriptValue::fromObject(extension.take(), true);
        }
    }
    LARCH_LOGW("WebGLRenderingContextBase::getExtension %s not implemented!", text.c_str());
    return ScriptValue::fromObject(nullptr);
}

std::vector<std::string> WebGLRenderingContextBase::getSupportedExtensions() {
    if (!makeContextCurrent()) return {};
    return extensionRegistry().supportedList();
}

GLenum WebGLRenderingContextBase::getError() {
    if (lost_) return std::exchange(pendingError_, GL_NO_ERROR);
    if (!makeContextCurrent()) return GL_NO_ERROR;
    if (pendingError_ != GL_NO_ERROR) return std::exchange(pendingError_, GL_NO_ERROR);
    return glGetError();
}

void WebGLRenderingContextBase::recordError(GLenum error) {
    if (pendingError_ == GL_NO_ERROR) pendingError_ = error;
}

}  // namespace larch

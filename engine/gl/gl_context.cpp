// GL contexts: construction in a share group, switching, viewport mapping, the frame's end, the
// screen's drawable and present, and the shared secondary context.
#include "engine/gl/gl_context.h"

#include "engine/core/logger.h"
#include "engine/core/stage_metrics.h"
#include "engine/gl/drawing_buffer.h"

#include <GLES2/gl2ext.h>

#include <atomic>
#include <cstring>
#include <string>
#include <utility>

namespace larch {
namespace {

// Creates GL contexts, keeps one of them current together with its GLState record, and brings a
// frame to the screen. Calls made through GLState keep that record in step with GL, while
// functions that call GL directly bypass it and put GL back to the recorded values before they
// return. At a frame's end presentFrame() lets the owner render, then blits the drawing buffer or
// fills in alpha; swapBuffers() shows the default framebuffer through the drawable that
// attachDrawable() stored. The current-context pointer and the current record must change
// together, and neither is guarded by a lock.
GLContext* gCurrentGLContext = nullptr;
// Holds one reference, taken in getSharedContextObject() and given up in
// releaseSharedContextObject().
GLSharedContextObject* gSharedGLContextObject = nullptr;
// Incremented before it is read, so the first context gets id 1 and a destroyed context's id is
// not handed out again.
std::atomic<int> gGLContextCounter{0};

// Matches whole names in the space-separated list, since one extension's name can begin another's.
// Searching "GL_EXT_a GL_EXT_ab" for "GL_EXT_ab" accepts the second entry; searching "GL_EXT_ab"
// for "GL_EXT_a" finds a hit followed by 'b' and rejects it. Without a list from GL the answer is
// false.
bool glContextHasExtension(const char* name) {
    const auto* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!list) return false;
    const size_t length = std::strlen(name);
    for (const char* found = std::strstr(list, name); found; found = std::strstr(found + 1, name)) {
        // The test against the list's start comes first, so found[-1] is not read before the
        // string begins.
        const bool starts = found == list || found[-1] == ' ';
        const bool ends = found[length] == ' ' || found[length] == '\0';
        if (starts && ends) return true;
    }
    return false;
}

// Maps one coordinate or length to screen pixels. With scale 2 and offset 10, position 100 gives
// 210 before nearWholePixel(); a length passes offset 0, so 50 gives 100.
int glContextMap(float scale, int value, float offset) {
    return static_cast<int>(StageMetrics::nearWholePixel(scale * static_cast<float>(value) + offset));
}

}  // namespace

const ScriptTypeTag GLSharedContextObject::kTypeTag = {"GLSharedContextObject", &ScriptObject::kTypeTag};

// The primary must not be null here, or the new context would count as a primary one in a share
// group of its own.
GLSharedContextObject::GLSharedContextObject(GLContext* primary)
    : ScriptObject(kTypeTag), context_(std::make_unique<GLContext>(primary)) {}

// A primary context's primary_ is made from self_, so self_ has to stay declared before primary_.
// A secondary context copies its parent's primary_, so even a child of a secondary context points
// at the group's primary. That pointer is weak and keeps no context alive.
GLContext::GLContext(GLContext* shareParent)
    : isPrimary(shareParent == nullptr),
      id(++gGLContextCounter),
      self_(std::make_shared<GLContext* const>(this)),
      primary_(shareParent ? shareParent->primary_ : self_) {
    std::string error;
    std::shared_ptr<platform::GLDisplay> display = platform::GLDisplay::open(&error);
    if (display) {
        platform::GLContextConfig config;
        // A null share handle starts a new share group; this also happens when the parent itself
        // has no GL context.
        config.shareWith = shareParent ? shareParent->eaglContext.get() : nullptr;
        eaglContext = platform::GLContextHandle::create(display, config, &error);
    }
    if (!eaglContext) LARCH_LOGE("create GL context failed: %s", error.c_str());
    if (eaglContext) eaglContext->makeCurrent();
    glState = std::make_unique<GLState>();
    makeCurrent();

    defaultFramebuffer = GLState::genFramebuffer();
    if (defaultFramebuffer == 0) LARCH_LOGE("create default framebuffer failed");
    GLState::bindFramebuffer(GL_FRAMEBUFFER, defaultFramebuffer);
    // A secondary context gets only the stencil name here; its storage comes with
    // attachStencilBuffer(). The blend function is source-over for colours already multiplied by
    // their alpha.
    if (!isPrimary) {
        stencilRenderbuffer = GLState::genRenderbuffer();
        GLState::bindRenderbuffer(GL_RENDERBUFFER, stencilRenderbuffer);
        GLState::activeTexture(GL_TEXTURE0);
        GLState::disable(GL_SCISSOR_TEST);
        GLState::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
    GLState::getIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    drawingBufferLimits = DrawingBufferLimits::query();
    glState->initVertexAttribs();
}

GLContext::~GLContext() {
    // Released first, while this context, its record and self_ still exist for whatever the
    // drawing buffer has to delete.
    drawingBuffer.reset();
    if (eaglContext) {
        // Framebuffers belong to one context: they are deleted in this one, whatever is current.
        platform::GLCurrentScope scope(*eaglContext);
        if (scope.ok()) {
            const GLuint renderbuffers[] = {colorRenderbuffer, depthRenderbuffer, stencilRenderbuffer};
            for (GLuint name : renderbuffers)
                if (name != 0) glDeleteRenderbuffers(1, &name);
            if (defaultFramebuffer != 0) glDeleteFramebuffers(1, &defaultFramebuffer);
        }
    }
    // Both the engine's pointer and GL's own binding are dropped before the handle below is
    // destroyed, so that nothing is left pointing at a dead context.
    if (gCurrentGLContext == this) {
        gCurrentGLContext = nullptr;
        platform::GLContextHandle::clearCurrent();
    }
    // Names made here and held on are deleted in the primary context from now on.
    self_.reset();
    glState.reset();
    eaglContext.reset();
}

GLContext* GLContext::current() { return gCurrentGLContext; }

void GLContext::makeCurrent() {
    GLContext* previous = gCurrentGLContext;
    if (previous == this) {
        // Made current last, but GL may have been given another context since (a host's, or none
        // outside the engine's scope): the calls that follow, and the records they keep, must go to
        // this one.
        if (eaglContext && !eaglContext->isCurrent() && !eaglContext->makeCurrent())
            LARCH_LOGE("GLContext: make current failed");
        return;
    }
    // The finish acts on whatever context GL holds, so it belongs before the switch below.
    if (previous && !previous->isPrimary) GLState::finish();
    gCurrentGLContext = this;
    if (previous && !previous->eaglContext) {
        GLState::makeCurrent(glState.get(), true);
        return;
    }
    // GL keeps its state per context, so after a real switch only the record has to follow
    // (false). Without a GL context of its own, the differences between the two records are sent
    // instead (true).
    if (eaglContext) {
        if (!eaglContext->makeCurrent()) LARCH_LOGE("GLContext: make current failed");
        GLState::makeCurrent(glState.get(), false);
    } else {
        GLState::makeCurrent(glState.get(), true);
    }
}

bool GLContext::runCurrent(const std::function<void()>& work) {
    // The short way needs all three to agree: the engine's pointer, the current record and GL's
    // own binding. A host may have changed the last one without the engine's pointer knowing.
    if (gCurrentGLContext == this && GLState::current == glState.get() && eaglContext && eaglContext->isCurrent()) {
        work();
        return true;
    }
    if (!eaglContext) return false;
    platform::GLCurrentScope scope(*eaglContext);
    if (!scope.ok()) return false;
    // The pointers are swapped directly instead of through makeCurrent(), so no finish and no
    // state differences are sent on the way in or out. The scope puts GL's binding back on return.
    // Calls may nest, as each keeps its own previous values, but the work must not throw, because
    // plain statements restore the pointers.
    GLContext* const previous = std::exchange(gCurrentGLContext, this);
    GLState* const previousState = std::exchange(GLState::current, glState.get());
    work();
    gCurrentGLContext = previous;
    GLState::current = previousState;
    return true;
}

// The first call on a primary context also leaves the new renderbuffer bound. A secondary context
// answers the name its constructor made, which may not have storage yet.
GLuint GLContext::getStencilRenderbuffer() {
    if (isPrimary && stencilRenderbuffer == 0) {
        stencilRenderbuffer = GLState::genRenderbuffer();
        GLState::bindRenderbuffer(GL_RENDERBUFFER, stencilRenderbuffer);
        GLState::renderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, StageMetrics::getBackingWidth(),
                                     StageMetrics::getBackingHeight());
    }
    return stencilRenderbuffer;
}

// Sizes arrive as 64-bit values so that the limits see them before narrowing: 3000000000 would not
// fit an int. An unchanged size leaves sizeDirty as it is, so a viewport still waiting from an
// earlier change is not lost.
bool GLContext::setSize(int64_t newWidth, int64_t newHeight) {
    if (!drawingBufferLimits.allows(newWidth, newHeight, "GLContext::setSize")) return false;
    if (newWidth == width && newHeight == height) return true;
    // Within the limits, so within an int.
    width = static_cast<int>(newWidth);
    height = static_cast<int>(newHeight);
    sizeDirty = true;
    return true;
}

bool GLContext::attachStencilBuffer(int64_t stencilWidth, int64_t stencilHeight) {
    if (!drawingBufferLimits.allows(stencilWidth, stencilHeight, "GLContext::attachStencilBuffer")) return false;
    // The viewport takes the size from setSize(), not the stencil's size, and is sent once per
    // change.
    if (sizeDirty) {
        GLState::viewport(0, 0, width, height);
        sizeDirty = false;
    }
    const GLuint stencil = getStencilRenderbuffer();
    GLState::bindRenderbuffer(GL_RENDERBUFFER, stencil);
    GLState::renderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, static_cast<GLsizei>(stencilWidth),
                                 static_cast<GLsizei>(stencilHeight));
    GLState::framebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil);
    return true;
}

// Uses direct GL calls, so this context must already be current; unlike swapBuffers(), it does not
// switch by itself. With depth and stencil both asked for, the packed extension gives one 24+8 bit
// renderbuffer for both attachments; without it there are two, 16 bit depth and 8 bit stencil.
bool GLContext::attachDepthStencilBuffers(int64_t bufferWidth, int64_t bufferHeight, bool depth, bool stencil) {
    if (!drawingBufferLimits.allows(bufferWidth, bufferHeight, "GLContext::attachDepthStencilBuffers")) return false;
    const auto w = static_cast<GLsizei>(bufferWidth);
    const auto h = static_cast<GLsizei>(bufferHeight);
    glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebuffer);
    const bool packed = depth && stencil && glContextHasExtension("GL_OES_packed_depth_stencil");
    if (depth) {
        if (depthRenderbuffer == 0) glGenRenderbuffers(1, &depthRenderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, depthRenderbuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, packed ? GL_DEPTH24_STENCIL8_OES : GL_DEPTH_COMPONENT16, w, h);
    }
    // Attaching 0 detaches what an earlier call with other attributes left here; the stencil
    // attachment below works the same way.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth ? depthRenderbuffer : 0);
    GLuint stencilName = 0;
    if (packed) {
        stencilName = depthRenderbuffer;
    } else if (stencil) {
        if (stencilRenderbuffer == 0) glGenRenderbuffers(1, &stencilRenderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, stencilRenderbuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, w, h);
        stencilName = stencilRenderbuffer;
    }
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencilName);
    restoreRecordedBindings();
    return true;
}

// The two flags tell which space the last rectangle was sent in: true for screen pixels, false for
// the owner's own. Moving between the screen and another framebuffer therefore sends each
// rectangle once. A changed rectangle in the same space goes unnoticed unless the caller passes
// force.
void GLContext::applyViewport(bool force) {
    if (!owner) return;
    makeCurrent();
    const std::array<int, 4>& view = owner->viewportRect;
    const std::array<int, 4>& scissor = owner->scissorRect;
    // The record's framebuffer decides, so a bind made behind the record would choose the wrong
    // space.
    if (isPrimary && glState->framebuffer == defaultFramebuffer) {
        const float sx = StageMetrics::getScaleX();
        const float sy = StageMetrics::getScaleY();
        const float ox = StageMetrics::getOffsetX();
        const float oy = StageMetrics::getGLOffsetY();
        if (!viewportScaled || force) {
            GLState::viewport(glContextMap(sx, view[0], ox), glContextMap(sy, view[1], oy), glContextMap(sx, view[2], 0),
                              glContextMap(sy, view[3], 0));
            viewportScaled = true;
        }
        if (!scissorScaled || force) {
            GLState::scissor(glContextMap(sx, scissor[0], ox), glContextMap(sy, scissor[1], oy),
                             glContextMap(sx, scissor[2], 0), glContextMap(sy, scissor[3], 0));
            scissorScaled = true;
        }
        return;
    }
    if (viewportScaled || force) {
        GLState::viewport(view[0], view[1], view[2], view[3]);
        viewportScaled = false;
    }
    if (scissorScaled || force) {
        GLState::scissor(scissor[0], scissor[1], scissor[2], scissor[3]);
        scissorScaled = false;
    }
}

void GLContext::presentFrame() {
    if (!owner) return;
    // Comes before the drawn test, because rendering the recorded frame is what may set drawn.
    if (!owner->isWebGL) owner->endFrame();
    // An undrawn frame leaves both draw-call counts as they were.
    if (!drawn) return;
    if (drawingBuffer) {
        drawingBuffer->draw();
        owner->picturePresented();
    } else if (owner->opaqueOutput) {
        fillScreenAlpha();
    }
    lastFrameDrawCalls = drawCallCount;
    drawCallCount = 0;
}

bool GLContext::showScreenCanvas() {
    if (!drawingBuffer) return false;
    drawingBuffer->draw();
    return true;
}

void GLContext::createDrawingBuffer(GLuint texture, bool rowsTopDown) {
    // Released before the new one is built; assignment alone would construct the new buffer while
    // the old one still held its resources.
    drawingBuffer.reset();
    drawingBuffer = std::make_unique<DrawingBuffer>(this);
    drawingBuffer->setTexture(texture, rowsTopDown);
}

void GLContext::swapBuffers() {
    // The frame's script work may have left another context current: these binds are this one's.
    makeCurrent();
    glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebuffer);
    // Depth is not needed once the picture is finished, and discarding it lets a tile-based GPU
    // skip writing it to memory. It has to come before the present.
    if (glContextHasExtension("GL_EXT_discard_framebuffer")) {
        // Looked up once for the process, on the first swap that finds the extension.
        static const auto discard =
            reinterpret_cast<PFNGLDISCARDFRAMEBUFFEREXTPROC>(platform::glProcAddress("glDiscardFramebufferEXT"));
        const GLenum attachment = GL_DEPTH_ATTACHMENT;
        if (discard) discard(GL_FRAMEBUFFER, 1, &attachment);
    }
    // present() takes no name, so the colour buffer is bound for it beforehand.
    glBindRenderbuffer(GL_RENDERBUFFER, colorRenderbuffer);
    if (!drawable_ || !drawable_->present()) LARCH_LOGD("GLContext: swap buffer failed");
    restoreRecordedBindings();
}

// May be called again, for instance for a drawable of another size: the names are made once, while
// storage is set on each call. The layer is not owned and must outlive its use by swapBuffers().
void GLContext::attachDrawable(platform::GLDrawable& layer) {
    makeCurrent();
    glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebuffer);
    if (colorRenderbuffer == 0) {
        glGenRenderbuffers(1, &colorRenderbuffer);
        if (colorRenderbuffer == 0) LARCH_LOGE("create color buffer failed");
        glGenRenderbuffers(1, &depthRenderbuffer);
        if (depthRenderbuffer == 0) LARCH_LOGE("create depth buffer failed");
        glBindRenderbuffer(GL_RENDERBUFFER, colorRenderbuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRenderbuffer);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, colorRenderbuffer);
    if (!layer.storeRenderbuffer()) LARCH_LOGE("set render buffer failed");
    // The size is read back from the colour storage because OpenGL ES 2.0 requires all attachments
    // of a framebuffer to have equal dimensions.
    GLint storedWidth = 0;
    GLint storedHeight = 0;
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &storedWidth);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &storedHeight);

    glBindRenderbuffer(GL_RENDERBUFFER, depthRenderbuffer);
    if (glContextHasExtension("GL_OES_packed_depth_stencil")) {
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, storedWidth, storedHeight);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRenderbuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthRenderbuffer);
    } else {
        // Without packed depth-stencil storage the screen gets depth only.
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, storedWidth, storedHeight);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRenderbuffer);
    }
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) LARCH_LOGE("Failed to make complete framebuffer object 0x%X", status);
    drawable_ = &layer;
    restoreRecordedBindings();
}

// Alpha 1 over the whole screen, behind the state record's back; GL is put back in step with it.
void GLContext::fillScreenAlpha() {
    makeCurrent();
    const GLState& recorded = *glState;
    glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebuffer);
    // A clear obeys the scissor box, so an enabled scissor test would leave part of the screen
    // unfilled.
    const bool scissored = recorded.capabilities[static_cast<size_t>(GLState::capabilityIndex(GL_SCISSOR_TEST))] != 0;
    if (scissored) glDisable(GL_SCISSOR_TEST);
    // Only alpha is written, so the picture's colours stay: (0.2, 0.4, 0.6, 0.5) becomes (0.2,
    // 0.4, 0.6, 1).
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The old values come from the record, which spares asking GL for them.
    const auto& mask = recorded.colorMaskValue;
    glColorMask(mask[0], mask[1], mask[2], mask[3]);
    const auto& color = recorded.clearColorValue;
    glClearColor(color[0], color[1], color[2], color[3]);
    if (scissored) glEnable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, recorded.framebuffer);
}

// The direct binds above bypass the state record; GL is put back in step with it.
void GLContext::restoreRecordedBindings() {
    glBindFramebuffer(GL_FRAMEBUFFER, glState->framebuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, glState->renderbuffer);
}

// The argument matters only on the call that makes the object; later calls ignore it until a
// release.
GLSharedContextObject* GLContext::getSharedContextObject(GLContext* primary) {
    if (!gSharedGLContextObject) gSharedGLContextObject = makeScriptObject<GLSharedContextObject>(primary).take();
    return gSharedGLContextObject;
}

void GLContext::releaseSharedContextObject() {
    GLSharedContextObject* object = gSharedGLContextObject;
    // Cleared before the release, so code run by the object's destruction cannot get the dying
    // object from here.
    gSharedGLContextObject = nullptr;
    if (object) object->release();
}

}  // namespace larch

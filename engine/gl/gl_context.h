// The engine's OpenGL ES 2.0 contexts: the primary one whose default framebuffer is the screen
// (its colour storage comes from the GL view's drawable) and secondary ones in its share group,
// each with its GL state record, the render context drawing with it and the frame's end.
#pragma once

#include "engine/core/script/script_object.h"
#include "engine/gl/drawing_buffer.h"
#include "engine/gl/gl_names.h"
#include "engine/gl/gl_state.h"
#include "platform/gles/gles.h"

#include <GLES2/gl2.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace larch {

// What a GL context needs of the render context that draws with it (its owner): a canvas 2D
// context or a WebGL context.
class GLContextOwner {
public:
    virtual ~GLContextOwner() = default;
    // A canvas 2D context (false) renders the frame it recorded at the end of every frame.
    virtual void endFrame() {}
    // The screen has just been given the owner's picture (its drawing buffer blitted).
    virtual void picturePresented() {}

    bool isWebGL = true;
    // The owner asked for no alpha: what it draws on the screen shows opaque.
    bool opaqueOutput = false;
    // x, y, width, height in the owner's pixels; mapped to the screen when it draws there.
    std::array<int, 4> viewportRect{0, 0, 0, 0};
    std::array<int, 4> scissorRect{0, 0, 0, 0};
};

class GLSharedContextObject;

class GLContext {
public:
    // Without a share parent: the primary context, in a share group of its own. On failure to get
    // a GL context (no EGL here) the error is logged and the context has no EGL context.
    explicit GLContext(GLContext* shareParent = nullptr);
    // Deletes the framebuffer and renderbuffers (in this context), then the EGL context; when this
    // was the current GL context, no context is current afterwards.
    virtual ~GLContext();
    GLContext(const GLContext&) = delete;
    GLContext& operator=(const GLContext&) = delete;

    // The context made current last.
    static GLContext* current();

    // Switches GL to this context: leaving a secondary context first finishes its commands; the
    // state record becomes current (sending GL the differences when no EGL switch happens).
    void makeCurrent();
    // Runs `work` with this context current and its state record the current one, then puts back
    // exactly what was current before: GL's binding, the current context and the current record.
    // For work that may come at any moment (a collection's), whatever is current then. False,
    // nothing run, when the context cannot be made current.
    bool runCurrent(const std::function<void()>& work);
    GLuint getDefaultFramebuffer() const { return defaultFramebuffer; }
    // Primary: made on first call with stencil storage at the backing size.
    GLuint getStencilRenderbuffer();
    // The owner's drawing-buffer size. A size beyond `drawingBufferLimits` (or negative) is
    // refused with an error and the size stays as it was.
    bool setSize(int64_t width, int64_t height);
    // Sizes the viewport when the size changed, then gives the bound framebuffer a stencil
    // attachment of the given size; a size beyond the limits is refused before any GL call.
    bool attachStencilBuffer(int64_t width, int64_t height);
    // A WebGL drawing buffer's depth and stencil storage as its attributes ask, on this secondary
    // context's own framebuffer whatever the game has bound (the recorded bindings stay).
    bool attachDepthStencilBuffers(int64_t width, int64_t height, bool depth, bool stencil);
    // Sends the owner's viewport and scissor, mapped by the stage scale when drawing to the screen;
    // only what changes space is sent again unless forced. Nothing without an owner.
    void applyViewport(bool force);
    // The end of a frame: a canvas 2D owner renders its frame; when something was drawn, the
    // screen canvas is blitted and the frame's draw calls become the last frame's count.
    void presentFrame();
    // Blits the screen canvas again (after something else drew over the screen); false without one.
    bool showScreenCanvas();
    // Makes the screen show `texture` (a canvas's drawing texture, rows bottom up unless
    // `rowsTopDown`) from now on; a drawing buffer made earlier for another canvas is released.
    void createDrawingBuffer(GLuint texture, bool rowsTopDown = false);
    // Shows the default framebuffer through the drawable (depth discarded first). The recorded
    // bindings are put back afterwards.
    virtual void swapBuffers();
    // Gives the screen's colour storage from the drawable and a depth-stencil buffer of its size
    // to the default framebuffer. The recorded bindings are put back afterwards.
    void attachDrawable(platform::GLDrawable& layer);

    // The shared secondary context (made on first call with `primary` as share parent) and its
    // release by the engine's stop; holders keep it alive after that.
    static GLSharedContextObject* getSharedContextObject(GLContext* primary);
    static void releaseSharedContextObject();

    GLState* state() const { return glState.get(); }
    const platform::GLContextHandle* eglContext() const { return eaglContext.get(); }
    platform::GLDrawable* drawable() const { return drawable_; }

    int maxTextureSize = 0;
    DrawingBufferLimits drawingBufferLimits;
    GLContextOwner* owner = nullptr;
    // Set by the owner when it draws into the default framebuffer; cleared at frame begin.
    bool drawn = false;
    // The display list has drawn the game on this screen; it is no owner.
    bool shownByDisplayList = false;
    // Something shows the game here, an owner or the display list: only then does a frame in which
    // nothing drew keep the last picture instead of being presented.
    bool showsGame() const { return owner != nullptr || shownByDisplayList; }
    GLuint defaultFramebuffer = 0;
    GLuint stencilRenderbuffer = 0;
    std::unique_ptr<platform::GLContextHandle> eaglContext;
    std::unique_ptr<GLState> glState;
    bool isPrimary = false;
    bool viewportScaled = false;
    bool scissorScaled = false;
    int id = 0;
    int width = 0;
    int height = 0;
    bool sizeDirty = false;
    // Shows the screen canvas at each drawn frame's end; empty until a canvas becomes the screen
    // canvas, so a drawn frame only rolls its draw-call count over.
    std::unique_ptr<DrawingBuffer> drawingBuffer;
    GLuint colorRenderbuffer = 0;
    GLuint depthRenderbuffer = 0;

private:
    friend class GLNameHome;

    void restoreRecordedBindings();
    void fillScreenAlpha();

    platform::GLDrawable* drawable_ = nullptr;
    // What the homes of the names made here hold weakly; gone with the context.
    std::shared_ptr<GLContext* const> self_;
    std::weak_ptr<GLContext* const> primary_;
};

// The process-wide secondary context that canvases without a GL context of their own draw with.
class GLSharedContextObject : public ScriptObject {
public:
    static const ScriptTypeTag kTypeTag;
    explicit GLSharedContextObject(GLContext* primary);
    GLContext* context() const { return context_.get(); }

private:
    std::unique_ptr<GLContext> context_;
};

}  // namespace larch

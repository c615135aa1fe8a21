// OpenGL ES 2.0 contexts on the shared display, and the scope that makes one current for a while.
#include "platform/gles/egl_internal.h"

#include <vector>

namespace platform {

namespace {

// Creates OpenGL ES 2.0 contexts, each with a pbuffer where one is asked for or needed, and ties
// their lifetime to a handle. GLContextHandle::create tries this function with robust access where
// the display offers it, then without. GLCurrentScope makes a handle's context current and puts
// the earlier one back at its end. EGL keeps the current context per thread, so these calls
// concern the calling thread only.
EGLContext glContextCreateEgl(const GLDisplay::Impl& display, EGLContext share, bool robust) {
    std::vector<EGLint> attributes = {EGL_CONTEXT_CLIENT_VERSION, 2};
    if (robust) {
        attributes.push_back(EGL_CONTEXT_OPENGL_ROBUST_ACCESS_EXT);
        attributes.push_back(EGL_TRUE);
    }
    attributes.push_back(EGL_NONE);
    return eglCreateContext(display.display, display.config, share, attributes.data());
}

}  // namespace

GLContextHandle::GLContextHandle(std::shared_ptr<GLDisplay> display, std::unique_ptr<Impl> impl,
                                 bool robust, int pbufferWidth, int pbufferHeight)
    : display_(std::move(display)),
      impl_(std::move(impl)),
      robust_(robust),
      pbufferWidth_(pbufferWidth),
      pbufferHeight_(pbufferHeight) {}

GLContextHandle::~GLContextHandle() {
    // Released first, because EGL puts off destroying a context or surface while it is current.
    // The check sees only this thread.
    if (isCurrent()) clearCurrent();
    if (impl_->surface != EGL_NO_SURFACE) eglDestroySurface(impl_->display, impl_->surface);
    eglDestroyContext(impl_->display, impl_->context);
}

std::unique_ptr<GLContextHandle> GLContextHandle::create(std::shared_ptr<GLDisplay> display,
                                                         const GLContextConfig& config,
                                                         std::string* error) {
    auto fail = [error](const char* message) {
        if (error) *error = message;
        return nullptr;
    };
    if (!display) return fail("no display");
    const GLDisplay::Impl& egl = display->impl();
    if (config.shareWith && config.shareWith->display_ != display) {
        return fail("the share context belongs to another display");
    }
    // The bound API is per-thread state that decides which kind of context eglCreateContext makes,
    // so it is set on each call.
    if (!eglBindAPI(EGL_OPENGL_ES_API)) return fail("eglBindAPI failed");

    EGLContext share = config.shareWith ? config.shareWith->impl_->context : EGL_NO_CONTEXT;
    bool robust = egl.robustAccess;
    EGLContext context = robust ? glContextCreateEgl(egl, share, true) : EGL_NO_CONTEXT;
    if (context == EGL_NO_CONTEXT) {
        // Robust access is a wish: a display or share group that refuses it gets a plain context.
        robust = false;
        context = glContextCreateEgl(egl, share, false);
    }
    if (context == EGL_NO_CONTEXT) return fail("eglCreateContext failed");

    auto impl = std::make_unique<Impl>();
    impl->display = egl.display;
    impl->context = context;
    int width = config.pbufferWidth;
    int height = config.pbufferHeight;
    // A size that is not positive asks for no pbuffer, but a display without surfaceless contexts
    // needs some surface to make one current. There 0x0 or 64x0 becomes 1x1; otherwise both are
    // recorded as 0x0.
    if ((width <= 0 || height <= 0) && !egl.surfaceless) width = height = 1;
    if (width > 0 && height > 0) {
        const EGLint attributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
        // A pbuffer needs a config, so asking for one on a configless display ends in the failure
        // below.
        impl->surface = egl.config == EGL_NO_CONFIG_KHR
                            ? EGL_NO_SURFACE
                            : eglCreatePbufferSurface(egl.display, egl.config, attributes);
        if (impl->surface == EGL_NO_SURFACE) {
            // No handle owns the context yet, so it must be destroyed here.
            eglDestroyContext(egl.display, context);
            return fail("eglCreatePbufferSurface failed");
        }
    } else {
        width = height = 0;
    }
    return std::make_unique<GLContextHandle>(std::move(display), std::move(impl), robust, width,
                                             height);
}

bool GLContextHandle::makeCurrent() const {
    return eglMakeCurrent(impl_->display, impl_->surface, impl_->surface, impl_->context) == EGL_TRUE;
}

bool GLContextHandle::isCurrent() const { return eglGetCurrentContext() == impl_->context; }

// Releases whatever context this thread has current, not just the one of a particular handle.
void GLContextHandle::clearCurrent() {
    EGLDisplay display = eglGetCurrentDisplay();
    if (display != EGL_NO_DISPLAY) {
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
}

// The earlier state must be read before makeCurrent replaces it. Members are initialised in
// declaration order, so ok_ has to stay declared after the saved ones.
GLCurrentScope::GLCurrentScope(const GLContextHandle& context)
    : previousDisplay_(eglGetCurrentDisplay()),
      previousContext_(eglGetCurrentContext()),
      previousDraw_(eglGetCurrentSurface(EGL_DRAW)),
      previousRead_(eglGetCurrentSurface(EGL_READ)),
      releaseDisplay_(context.impl().display),
      ok_(context.makeCurrent()) {}

GLCurrentScope::~GLCurrentScope() {
    // With no earlier context there is no earlier display to name either, so the release goes
    // through the display of the scope's own context. The scope must end on the thread it began
    // on, as both calls act on that thread.
    if (previousContext_ == EGL_NO_CONTEXT) {
        eglMakeCurrent(releaseDisplay_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    } else {
        eglMakeCurrent(previousDisplay_, previousDraw_, previousRead_, previousContext_);
    }
}

}  // namespace platform

// The current-context binding that can be captured and made current again, and extension lookup.
#include "platform/gles/egl_internal.h"

namespace platform {

// Saves the thread's current EGL context with its display and its draw and read surfaces as plain
// pointers, so that makeCurrent can hand the same four back to eglMakeCurrent; the binding owns
// none of them.
GLCurrentBinding GLCurrentBinding::capture() {
    GLCurrentBinding binding;
    binding.context_ = eglGetCurrentContext();
    if (binding.context_ == EGL_NO_CONTEXT) {
        // A null context is what isNone and makeCurrent test for.
        binding.context_ = nullptr;
        return binding;
    }
    binding.display_ = eglGetCurrentDisplay();
    binding.draw_ = eglGetCurrentSurface(EGL_DRAW);
    binding.read_ = eglGetCurrentSurface(EGL_READ);
    return binding;
}

bool GLCurrentBinding::makeCurrent() const {
    if (!context_) {
        GLContextHandle::clearCurrent();
        return true;
    }
    return eglMakeCurrent(display_, draw_, read_, context_) == EGL_TRUE;
}

void* glProcAddress(const char* name) {
    return name ? reinterpret_cast<void*>(eglGetProcAddress(name)) : nullptr;
}

}  // namespace platform

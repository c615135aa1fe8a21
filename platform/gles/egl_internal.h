// The EGL handles behind the gles contract; shared by the files of platform/gles only.
#pragma once

#include "platform/gles/gles.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <string>

namespace platform {

struct GLDisplay::Impl {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLConfig config = nullptr;
    std::string extensions;
    bool surfaceless = false;
    bool robustAccess = false;
};

struct GLContextHandle::Impl {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface surface = EGL_NO_SURFACE;
};

// Whether `name` is a whole word of a space-separated extension list (EGL or GL).
bool eglListHasExtension(std::string_view list, std::string_view name);

}  // namespace platform

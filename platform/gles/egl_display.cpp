// The process's surfaceless EGL display: opened once, shared by every context, kept to the end.
#include "platform/gles/egl_internal.h"

#include <cstdlib>
#include <mutex>

namespace platform {

namespace {

std::mutex& glDisplayMutex() {
    static std::mutex mutex;
    return mutex;
}

// EGL itself keeps one display per platform and process; so does this.
std::shared_ptr<GLDisplay>& glDisplayShared() {
    static std::shared_ptr<GLDisplay> shared;
    return shared;
}

void glDisplaySetError(std::string* error, std::string message) {
    if (error) *error = std::move(message);
}

EGLConfig glDisplayChooseConfig(EGLDisplay display, bool surfaceless) {
    const EGLint full[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                           EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                           EGL_DEPTH_SIZE, 24, EGL_STENCIL_SIZE, 8, EGL_NONE};
    const EGLint minimal[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                              EGL_OPENGL_ES2_BIT, EGL_NONE};
    for (const EGLint* attributes : {full, minimal}) {
        EGLConfig config = nullptr;
        EGLint count = 0;
        if (eglChooseConfig(display, attributes, &config, 1, &count) && count > 0) return config;
    }
    // Without pbuffer configs, a display that needs no surface still runs configless contexts.
    return surfaceless ? EGL_NO_CONFIG_KHR : nullptr;
}

}  // namespace

bool eglListHasExtension(std::string_view list, std::string_view name) {
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find(' ', start);
        if (end == std::string_view::npos) end = list.size();
        if (list.substr(start, end - start) == name) return true;
        start = end + 1;
    }
    return false;
}

GLDisplay::GLDisplay(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// The display is never terminated: Mesa's teardown leaks what some drawing paths allocated, and
// loading the driver again for every new user costs more than keeping it.
GLDisplay::~GLDisplay() = default;

std::shared_ptr<GLDisplay> GLDisplay::open(std::string* error) {
    std::lock_guard lock(glDisplayMutex());
    if (glDisplayShared()) return glDisplayShared();

    // Mesa hands out the newest ES version for a version 2 request unless told otherwise.
    const char* chosen = std::getenv("MESA_GLES_VERSION_OVERRIDE");
    if (!chosen || !*chosen) setenv("MESA_GLES_VERSION_OVERRIDE", "2.0", 1);

    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!clientExtensions || !eglListHasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        glDisplaySetError(error, "EGL has no surfaceless platform");
        return nullptr;
    }
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
        glDisplaySetError(error, "eglGetPlatformDisplayEXT is missing");
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0;
    EGLint minor = 0;
    if (impl->display == EGL_NO_DISPLAY || !eglInitialize(impl->display, &major, &minor)) {
        glDisplaySetError(error, "eglInitialize failed");
        return nullptr;
    }
    const char* extensions = eglQueryString(impl->display, EGL_EXTENSIONS);
    impl->extensions = extensions ? extensions : "";
    impl->surfaceless = eglListHasExtension(impl->extensions, "EGL_KHR_surfaceless_context");
    impl->robustAccess = eglListHasExtension(impl->extensions, "EGL_EXT_create_context_robustness");
    impl->config = glDisplayChooseConfig(impl->display, impl->surfaceless);
    if (!impl->config) {
        eglTerminate(impl->display);
        glDisplaySetError(error, "no OpenGL ES 2.0 configuration");
        return nullptr;
    }
    auto display = std::make_shared<GLDisplay>(std::move(impl));
    glDisplayShared() = display;
    return display;
}

bool GLDisplay::hasExtension(std::string_view name) const {
    return eglListHasExtension(impl_->extensions, name);
}

bool GLDisplay::surfaceless() const { return impl_->surfaceless; }

bool GLDisplay::offersRobustAccess() const { return impl_->robustAccess; }

}  // namespace platform

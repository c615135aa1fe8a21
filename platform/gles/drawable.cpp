// The drawable a GL view's colour renderbuffer is stored for, and its present.
#include "platform/gles/egl_internal.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

namespace platform {

namespace {

bool drawableOffersRgba8() {
    const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    return extensions && eglListHasExtension(extensions, "GL_OES_rgb8_rgba8");
}

}  // namespace

void GLDrawable::setSize(int width, int height) {
    width_ = width;
    height_ = height;
}

bool GLDrawable::storeRenderbuffer() {
    GLint bound = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &bound);
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    if (bound == 0 || width_ <= 0 || height_ <= 0 || width_ > maxSize || height_ > maxSize) {
        return false;
    }
    glRenderbufferStorage(GL_RENDERBUFFER, drawableOffersRgba8() ? GL_RGBA8_OES : GL_RGBA4, width_,
                          height_);
    // Reading the size back tells success without taking errors that belong to the engine.
    GLint width = 0;
    GLint height = 0;
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &height);
    if (width != width_ || height != height_) return false;
    storedWidth_ = width_;
    storedHeight_ = height_;
    return true;
}

bool GLDrawable::present() {
    if (storedWidth_ <= 0 || storedHeight_ <= 0) return false;
    sink_->present(storedWidth_, storedHeight_);
    return true;
}

}  // namespace platform

// Texture read-back through a temporary framebuffer.
#include "tests/support/gl_readback.h"

#include <cstddef>

namespace larch::testing {

// Attaches the texture to a temporary framebuffer, reads it and puts the earlier binding back. It
// needs a current GL context.
std::vector<uint8_t> readTexturePixels(GLuint texture, int width, int height) {
    if (width <= 0 || height <= 0) return {};
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    std::vector<uint8_t> pixels;
    // An incomplete framebuffer skips the read, so the result stays empty while the clean-up below
    // still runs.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        // Four bytes a texel: 3 x 2 texels take 24 bytes.
        pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    glDeleteFramebuffers(1, &framebuffer);
    return pixels;
}

}  // namespace larch::testing

// Reading a texture's pixels back in the current GL context, for pixel checks.
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <vector>

namespace larch::testing {

// The RGBA bytes of the texture's first `width` x `height` texels, rows from its first, read
// through a framebuffer made for the purpose; the framebuffer binding is left as it was. Empty
// when the texture cannot be a colour attachment.
std::vector<uint8_t> readTexturePixels(GLuint texture, int width, int height);

}  // namespace larch::testing

// What the WebGL call-log interposers note beyond the call log itself.
#pragma once

#include "platform/gles/gles.h"

#include <GLES2/gl2.h>

#include <string>
#include <string_view>
#include <vector>

namespace larch::webgltest {

// The GL call log with the WebGL tests' entry points recorded as well; other tests' logs keep
// the base set only.
void startCallLog();
std::vector<std::string> stopCallLog();

// The last call of a glDelete function (glDeleteBuffers, glDeleteFramebuffers, glDeleteProgram,
// glDeleteRenderbuffers, glDeleteShader, glDeleteTextures): its (first) name and the GL context
// current then. Name 0 before any.
struct GLDeleteCall {
    GLuint name = 0;
    platform::GLCurrentBinding binding;
};
GLDeleteCall lastDelete(std::string_view function);

}  // namespace larch::webgltest

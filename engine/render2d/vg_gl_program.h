// The shader program of the vector-graphics GL backend and its uniform locations.
#pragma once

#include "engine/gl/gl_program.h"

#include <GLES2/gl2.h>

namespace larch {

struct VGGLProgram {
    GLProgram program;
    GLint viewSize = -1;
    GLint tex = -1;
    GLint frag = -1;
    GLint flipY = -1;
};

// Compiles both stages (the vertex variant chosen by `screen`), binds attribute 0 to "vertex" and
// 1 to "tcoord", and links; logs and answers an empty program on failure.
VGGLProgram buildVGProgram(bool screen, bool edgeAntiAlias);

}  // namespace larch

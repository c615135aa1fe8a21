// The shader program of the vector-graphics GL backend and its uniform locations.
#pragma once

#include <GLES2/gl2.h>

namespace larch {

struct VGGLProgram {
    GLuint program = 0;
    GLuint vertex = 0;
    GLuint fragment = 0;
    GLint viewSize = -1;
    GLint tex = -1;
    GLint frag = -1;
    GLint flipY = -1;
};

// Compiles both stages (the vertex variant chosen by `screen`), binds attribute 0 to "vertex" and
// 1 to "tcoord", and links; logs and answers a zero program on failure.
VGGLProgram buildVGProgram(bool screen, bool edgeAntiAlias);

}  // namespace larch

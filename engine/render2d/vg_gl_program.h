// The shader program of the vector-graphics GL backend and its uniform locations.
#pragma once

#include "engine/gl/gl_program.h"

#include <GLES2/gl2.h>

#include <array>
#include <memory>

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

// The programs of an engine's vector canvases, shared while a canvas holds one: the engine's GL
// contexts are one share group, and a compiled program is most of what a small canvas would hold
// in the driver. Every flush sets the uniforms it draws with, so canvases never see each other's.
class VGProgramCache {
public:
    // The program of the variant, built (in the current GL context) when no canvas holds it; null
    // when it does not build.
    std::shared_ptr<const VGGLProgram> get(bool screen, bool edgeAntiAlias);

private:
    std::array<std::weak_ptr<const VGGLProgram>, 4> programs_;
};

}  // namespace larch

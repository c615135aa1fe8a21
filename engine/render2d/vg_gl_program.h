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
    // Programs that draw through a coverage mask: its sampler (unit 1) and its box in device
    // pixels as x, y, 1 / width, 1 / height.
    GLint mask = -1;
    GLint maskBox = -1;
};

// Fragment types of the uniform records (vggl::ShaderType) are below this.
constexpr int kVGFragTypes = 9;

// Compiles both stages (the vertex variant chosen by `screen`), binds attribute 0 to "vertex" and
// 1 to "tcoord", and links; logs and answers an empty program on failure. With a fragment `type`
// the program draws only records of that type, without the branches of the others, which the
// software rasteriser would run for every pixel; with −1 it draws any record.
// With `masked`, what it draws is multiplied by the alpha of the coverage mask on unit 1.
VGGLProgram buildVGProgram(bool screen, bool edgeAntiAlias, int type = -1, bool masked = false);

// The programs of one variant, one a fragment type, each built at its first use.
class VGGLPrograms {
public:
    VGGLPrograms(bool screen, bool edgeAntiAlias);
    // Null for a type out of range or a program that does not build.
    const VGGLProgram* forType(int type, bool masked = false);

private:
    bool screen_;
    bool edgeAntiAlias_;
    // Each type plain, then each through a mask.
    std::array<std::unique_ptr<const VGGLProgram>, 2 * kVGFragTypes> programs_;
    std::array<bool, 2 * kVGFragTypes> failed_{};
};

// The programs of an engine's vector canvases, shared while a canvas holds one: the engine's GL
// contexts are one share group, and a compiled program is most of what a small canvas would hold
// in the driver. Every flush sets the uniforms it draws with, so canvases never see each other's.
class VGProgramCache {
public:
    // The program of the variant, built (in the current GL context) when no canvas holds it; null
    // when it does not build.
    std::shared_ptr<VGGLPrograms> get(bool screen, bool edgeAntiAlias);

private:
    std::array<std::weak_ptr<VGGLPrograms>, 4> programs_;
};

}  // namespace larch

// Shared by the recording and the replay halves of the vector GL backend: the layout of a
// fragment-uniform record, the shader types and small GL helpers.
#pragma once

#include <GLES2/gl2.h>

#include <cstddef>
#include <cstdint>

namespace larch::vggl {

// A texture binding the cache cannot know (someone else bound one).
constexpr GLuint kUnknownTexture = 0xffffffffu;

// Positions in the fragment-uniform record.
enum Frag : size_t {
    kScissorMat = 0,
    kPaintMat = 12,
    kInnerCol = 24,
    kOuterCol = 28,
    kScissorExt = 32,
    kScissorScale = 34,
    kExtent = 36,
    kRadius = 38,
    kFeather = 39,
    kStrokeMult = 40,
    kStrokeThr = 41,
    kTexType = 42,
    kType = 43,
};

enum ShaderType : int {
    kShaderGradient = 0,
    kShaderImage = 1,
    kShaderStencil = 2,
    kShaderRamp = 4,
    kShaderText = 5,
    kShaderComposite = 6,
    kShaderSolid = 7,
    kShaderPattern = 8,
};

}  // namespace larch::vggl

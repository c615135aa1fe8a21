// GLSL ES 1.00 texts of the display-list renderer's built-in programs: one vertex shader shared
// by all, and the fragment shaders of the plain textured draw and the three filter kinds.
#pragma once

namespace larch::renderer_shaders {

extern const char* const kVertex;
extern const char* const kTexture;
extern const char* const kColorTransform;
extern const char* const kBlur;
extern const char* const kGlow;

}  // namespace larch::renderer_shaders

// The vector-graphics backend's shader program: sources and the one function that builds it.
#include "engine/render2d/vg_gl_program.h"

#include "engine/core/logger.h"
#include "engine/gl/gl_state.h"

#include <array>

namespace larch {
namespace {

constexpr const char* kHeader = "#version 100\n#define UNIFORMARRAY_SIZE 11\n";
constexpr const char* kEdgeAA = "#define EDGE_AA 1\n";

constexpr const char* kVertexOffscreen = R"(
uniform vec2 viewSize;
uniform int flipY;
attribute vec2 vertex;
attribute vec2 tcoord;
varying vec2 ftcoord;
varying vec2 fpos;
void main(void) {
    ftcoord = tcoord;
    fpos = vertex;
    float y = 2.0 * vertex.y / viewSize.y - 1.0;
    if (flipY > 0) y = -y;
    gl_Position = vec4(2.0 * vertex.x / viewSize.x - 1.0, y, 0.0, 1.0);
}
)";

constexpr const char* kVertexScreen = R"(
uniform vec2 viewSize;
uniform int flipY;
attribute vec2 vertex;
attribute vec2 tcoord;
varying vec2 ftcoord;
varying vec2 fpos;
void main(void) {
    ftcoord = tcoord;
    fpos = vertex;
    float y = 1.0 - 2.0 * vertex.y / viewSize.y;
    if (flipY > 0) y = -y;
    gl_Position = vec4(2.0 * vertex.x / viewSize.x - 1.0, y, 0.0, 1.0);
}
)";

constexpr const char* kFragment = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform vec4 frag[UNIFORMARRAY_SIZE];
uniform sampler2D tex;
varying vec2 ftcoord;
varying vec2 fpos;
#define scissorMat mat3(frag[0].xyz, frag[1].xyz, frag[2].xyz)
#define paintMat mat3(frag[3].xyz, frag[4].xyz, frag[5].xyz)
#define innerCol frag[6]
#define outerCol frag[7]
#define scissorExt frag[8].xy
#define scissorScale frag[8].zw
#define extent frag[9].xy
#define radius frag[9].z
#define feather frag[9].w
#define strokeMult frag[10].x
#define strokeThr frag[10].y
#define texType int(frag[10].z)
#define type int(frag[10].w)

float sdroundrect(vec2 pt, vec2 ext, float rad) {
    vec2 ext2 = ext - vec2(rad, rad);
    vec2 d = abs(pt) - ext2;
    return min(max(d.x, d.y), 0.0) + length(max(d, 0.0)) - rad;
}
float scissorMask(vec2 p) {
    vec2 sc = (abs((scissorMat * vec3(p, 1.0)).xy) - scissorExt);
    sc = vec2(0.5, 0.5) - sc * scissorScale;
    return clamp(sc.x, 0.0, 1.0) * clamp(sc.y, 0.0, 1.0);
}
#ifdef EDGE_AA
float strokeMask() {
    return min(1.0, (1.0 - abs(ftcoord.x * 2.0 - 1.0)) * strokeMult) * min(1.0, ftcoord.y);
}
#endif
vec4 texel(vec2 at) {
    vec4 c = texture2D(tex, at);
    if (texType == 1) c = vec4(c.xyz * c.w, c.w);
    if (texType == 2) c = vec4(c.x);
    return c;
}
void main(void) {
    vec4 result;
    float scissor = scissorMask(fpos);
#ifdef EDGE_AA
    float strokeAlpha = strokeMask();
    if (strokeAlpha < strokeThr) discard;
#else
    float strokeAlpha = 1.0;
#endif
    if (type == 0) {
        vec2 pt = (paintMat * vec3(fpos, 1.0)).xy;
        float d = clamp((sdroundrect(pt, extent, radius) + feather * 0.5) / feather, 0.0, 1.0);
        result = mix(innerCol, outerCol, d) * strokeAlpha * scissor;
    } else if (type == 1) {
        vec2 pt = (paintMat * vec3(fpos, 1.0)).xy / extent;
        result = texel(pt) * innerCol * strokeAlpha * scissor;
    } else if (type == 2) {
        result = vec4(1, 1, 1, 1);
    } else if (type == 3) {
        result = texel(ftcoord) * scissor * innerCol;
    } else if (type == 4) {
        vec2 pt = (paintMat * vec3(fpos, 1.0)).xy;
        float d = clamp((sdroundrect(pt, extent, radius) + feather * 0.5) / feather, 0.0, 1.0);
        result = texel(vec2(d, d)) * innerCol * strokeAlpha * scissor;
    } else if (type == 5) {
        result = texture2D(tex, ftcoord) * innerCol.a * scissor;
    } else {
        result = texture2D(tex, ftcoord) * innerCol.a;
    }
    gl_FragColor = result;
}
)";

GLuint compileStage(GLenum stage, const char* source, bool edgeAntiAlias, const char* stageName) {
    const GLuint shader = GLState::createShader(stage);
    const std::array<const GLchar*, 3> strings{kHeader, edgeAntiAlias ? kEdgeAA : "", source};
    GLState::shaderSource(shader, static_cast<GLsizei>(strings.size()), strings.data());
    GLState::compileShader(shader);
    GLint ok = 0;
    GLState::getShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        Logger::print(LOG_ERROR, "Shader %s/%s error:\n%s\n", "shader", stageName,
                      GLState::getShaderInfoLog(shader).c_str());
        GLState::deleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

// The one place that compiles and links; a shared program builder can take its place.
VGGLProgram buildVGProgram(bool screen, bool edgeAntiAlias) {
    VGGLProgram result;
    result.vertex = compileStage(GL_VERTEX_SHADER, screen ? kVertexScreen : kVertexOffscreen, edgeAntiAlias, "vert");
    result.fragment = compileStage(GL_FRAGMENT_SHADER, kFragment, edgeAntiAlias, "frag");
    if (!result.vertex || !result.fragment) {
        if (result.vertex) GLState::deleteShader(result.vertex);
        if (result.fragment) GLState::deleteShader(result.fragment);
        return {};
    }
    result.program = GLState::createProgram();
    GLState::attachShader(result.program, result.vertex);
    GLState::attachShader(result.program, result.fragment);
    GLState::bindAttribLocation(result.program, 0, "vertex");
    GLState::bindAttribLocation(result.program, 1, "tcoord");
    GLState::linkProgram(result.program);
    GLint linked = 0;
    GLState::getProgramiv(result.program, GL_LINK_STATUS, &linked);
    if (!linked) {
        Logger::print(LOG_ERROR, "Program %s error:\n%s\n", "shader",
                      GLState::getProgramInfoLog(result.program).c_str());
        GLState::deleteProgram(result.program);
        GLState::deleteShader(result.vertex);
        GLState::deleteShader(result.fragment);
        return {};
    }
    result.viewSize = GLState::getUniformLocation(result.program, "viewSize");
    result.tex = GLState::getUniformLocation(result.program, "tex");
    result.frag = GLState::getUniformLocation(result.program, "frag");
    result.flipY = GLState::getUniformLocation(result.program, "flipY");
    return result;
}

}  // namespace larch

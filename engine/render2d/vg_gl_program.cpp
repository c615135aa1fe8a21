// The vector-graphics backend's shader program: sources and the one function that builds it.
#include "engine/render2d/vg_gl_program.h"

#include "engine/render2d/vg_gl_internal.h"

#include <string>

namespace larch {
namespace {

// GLSL ES wants #version before anything else in a stage, so this text comes first and the other
// defines follow it. The array holds 11 vec4, or 44 floats, which is the whole record: its last
// position, kType, is 43, read as frag[10].w.
constexpr const char* kHeader = "#version 100\n#define UNIFORMARRAY_SIZE 11\n";
constexpr const char* kEdgeAA = "#define EDGE_AA 1\n";

// Canvas row 0 goes to the bottom of clip space: in a view 100 high, y = 0 gives −1, y = 25 gives
// −0.5 and y = 100 gives 1. A texture drawn this way has canvas row 0 in texture row 0. fpos
// carries the canvas position unchanged, because the scissor, the paint and the coverage box are
// looked up with it.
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

// The offscreen stage with y negated: y = 0 gives 1, the top, and flipY brings back the offscreen
// mapping. drawSegment relies on this when it picks the texture rows of the clip surface's quad.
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

// The #defines must follow the Frag positions, four floats to a vec4: kExtent 36 is frag[9].xy,
// kStrokeThr 41 is frag[10].y. In type 0 a point on the box's edge has distance 0, so d is 0.5,
// halfway from innerCol to outerCol; feather is a divisor there and must not be 0. Type 4 reuses
// fields: radius is r0, feather is r1 − r0. With both centres at the origin, r0 = 0 and feather =
// 10, point (5, 0) gives qa = −100, qb = 0, qc = 25, roots ±0.5, so t = 0.5.
constexpr const char* kFragment = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform vec4 frag[UNIFORMARRAY_SIZE];
uniform sampler2D tex;
#ifdef COVERAGE_MASK
uniform sampler2D coverageMask;
uniform vec4 coverageBox;
#endif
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
#ifdef FRAG_TYPE
#define type FRAG_TYPE
#else
#define type int(frag[10].w)
#endif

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
#if defined(EDGE_AA) && !defined(NO_STROKE_MASK)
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
#if defined(EDGE_AA) && !defined(NO_STROKE_MASK)
    float strokeAlpha = strokeMask();
#ifndef NO_STROKE_DISCARD
    if (strokeAlpha < strokeThr) discard;
#endif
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
        // Two circles: the point is painted with the largest t whose circle, centred at t of the way
        // along the centres (extent, from the first) with a radius of r0 + t (r1 - r0) not below 0,
        // passes through it; with no such circle it is left unpainted.
        vec2 pt = (paintMat * vec3(fpos, 1.0)).xy;
        float qa = dot(extent, extent) - feather * feather;
        float qb = dot(pt, extent) + radius * feather;
        float qc = dot(pt, pt) - radius * radius;
        float t = 0.0;
        bool painted = false;
        if (abs(qa) <= 1e-6 * max(dot(extent, extent), feather * feather)) {
            if (qb != 0.0) {
                t = qc / (2.0 * qb);
                painted = radius + t * feather >= 0.0;
            }
        } else if (qb * qb - qa * qc >= 0.0) {
            float s = sqrt(qb * qb - qa * qc);
            float hi = max((qb + s) / qa, (qb - s) / qa);
            float lo = min((qb + s) / qa, (qb - s) / qa);
            t = radius + hi * feather >= 0.0 ? hi : lo;
            painted = radius + t * feather >= 0.0;
        }
        float d = clamp(t, 0.0, 1.0);
        result = painted ? texel(vec2(d, d)) * innerCol * strokeAlpha * scissor : vec4(0.0);
    } else if (type == 7) {
        result = innerCol * strokeAlpha * scissor;
    } else if (type == 8) {
        // A pattern: one tile is the image; radius and feather say whether the tiles go on across
        // and down, and where they do not nothing is painted.
        vec2 pt = (paintMat * vec3(fpos, 1.0)).xy / extent;
        vec2 repeats = vec2(radius, feather);
        vec2 inside = step(vec2(0.0), pt) * step(pt, vec2(1.0));
        float shown = max(inside.x, repeats.x) * max(inside.y, repeats.y);
        result = texel(mix(pt, fract(pt), repeats)) * innerCol * strokeAlpha * scissor * shown;
    } else if (type == 5) {
        result = texture2D(tex, ftcoord) * innerCol.a * scissor;
    } else {
        result = texture2D(tex, ftcoord) * innerCol.a;
    }
#ifdef COVERAGE_MASK
    float covered = texture2D(coverageMask, (fpos - coverageBox.xy) * coverageBox.zw).a;
    // A clip through a mask: the stencil counts only the pixels it covers more than half of.
    if (type == 2 && covered < 0.5) discard;
    result *= covered;
#endif
    gl_FragColor = result;
}
)";

std::string withHeader(const char* source, bool edgeAntiAlias) {
    return std::string(kHeader) + (edgeAntiAlias ? kEdgeAA : "") + source;
}

// The fragment stage for one type: the branches of the others are left out. Stencil passes, text
// and images have no stroke threshold (it is −1 in their records), so they skip the stroke mask.
std::string fragmentFor(int type, bool edgeAntiAlias, bool masked) {
    std::string header = std::string(kHeader) + (edgeAntiAlias ? kEdgeAA : "");
    if (masked) header += "#define COVERAGE_MASK 1\n";
    // A negative type leaves FRAG_TYPE undefined, so the shader takes the type from the record at
    // run time and keeps the whole chain of branches.
    if (type < 0) return header + kFragment;
    header += "#define FRAG_TYPE " + std::to_string(type) + "\n";
    // NO_STROKE_MASK removes the mask function and the discard together, and strokeAlpha becomes
    // the constant 1.0. A type that needs a soft edge from its tcoord must stay out of this list.
    if (type == vggl::kShaderStencil || type == vggl::kShaderText || type == vggl::kShaderComposite)
        header += "#define NO_STROKE_MASK 1\n";
    // A solid fill keeps its edge's fringe but has no threshold to discard at.
    if (type == vggl::kShaderSolid) header += "#define NO_STROKE_DISCARD 1\n";
    return header + kFragment;
}

}  // namespace

// Attributes get fixed slots because the replay sets its vertex pointers by number, once for many
// programs. A uniform that the compiler drops as unused has location −1, and GL ignores uploads to
// that, so callers need not know which uniforms a type really uses.
VGGLProgram buildVGProgram(bool screen, bool edgeAntiAlias, int type, bool masked) {
    VGGLProgram result;
    result.program = GLProgramBuilder("VGGLBackend")
                         .vertex(withHeader(screen ? kVertexScreen : kVertexOffscreen, edgeAntiAlias))
                         .fragment(fragmentFor(type, edgeAntiAlias, masked))
                         .attribute(0, "vertex")
                         .attribute(1, "tcoord")
                         .build();
    // A failed build goes back with its locations still −1; callers test the program member.
    if (!result.program) return result;
    result.viewSize = result.program.uniform("viewSize");
    result.tex = result.program.uniform("tex");
    result.frag = result.program.uniform("frag");
    result.flipY = result.program.uniform("flipY");
    // The two mask uniforms are declared only under COVERAGE_MASK, so a plain program keeps −1 for
    // them.
    if (masked) {
        result.mask = result.program.uniform("coverageMask");
        result.maskBox = result.program.uniform("coverageBox");
    }
    return result;
}

VGGLPrograms::VGGLPrograms(bool screen, bool edgeAntiAlias) : screen_(screen), edgeAntiAlias_(edgeAntiAlias) {}

// Builds on demand, so a GL context must be current at the first request for a type. The pointer
// belongs to this object and stays good as long as it lives, which lets the replay compare
// programs by address.
const VGGLProgram* VGGLPrograms::forType(int type, bool masked) {
    if (type < 0 || type >= kVGFragTypes) return nullptr;
    // Plain programs take slots 0 to 8 and masked ones 9 to 17: a solid fill (7) is at 7, or at 16
    // through a mask. sendUniforms indexes its own tables the same way.
    const auto at = static_cast<size_t>(type + (masked ? kVGFragTypes : 0));
    // A failure is remembered, so a program that does not build is compiled once and not again at
    // each draw.
    if (!programs_[at] && !failed_[at]) {
        VGGLProgram built = buildVGProgram(screen_, edgeAntiAlias_, type, masked);
        if (built.program) programs_[at] = std::make_unique<const VGGLProgram>(std::move(built));
        else failed_[at] = true;
    }
    return programs_[at].get();
}

std::shared_ptr<VGGLPrograms> VGProgramCache::get(bool screen, bool edgeAntiAlias) {
    // Two bits pick the slot: offscreen without antialiasing is 0, the screen with it is 3.
    std::weak_ptr<VGGLPrograms>& slot = programs_[(screen ? 2 : 0) + (edgeAntiAlias ? 1 : 0)];
    // The cache holds weak references: when the last canvas lets go, the programs are destroyed,
    // and the next call builds a new set.
    if (std::shared_ptr<VGGLPrograms> held = slot.lock()) return held;
    auto built = std::make_shared<VGGLPrograms>(screen, edgeAntiAlias);
    // The image program (the one most frames use) tells at once whether the stages build at all.
    if (!built->forType(vggl::kShaderComposite)) return nullptr;
    // Stored only after the trial build worked, so after a failure the next call tries again.
    slot = built;
    return built;
}

}  // namespace larch

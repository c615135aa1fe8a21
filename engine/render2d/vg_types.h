// Value types shared by the vector-graphics context, its path cache and its backends: paints,
// composite states, scissors, flattened points, vertices and subpaths.
#pragma once

#include <array>
#include <cstdint>
#include <numbers>
#include <string_view>

namespace larch {

constexpr float kVGPi = std::numbers::pi_v<float>;

// `v` within [lo, hi], NaN as lo: a script's NaN or infinity never reaches a count or an index
// (std::clamp keeps a NaN).
constexpr float vgClamp(float v, float lo, float hi) { return v >= lo ? (v <= hi ? v : hi) : lo; }
// The whole part of `v` within [lo, hi], NaN as lo; the bounds must be exact in a float.
constexpr int vgClampToInt(float v, int lo, int hi) {
    return static_cast<int>(vgClamp(v, static_cast<float>(lo), static_cast<float>(hi)));
}

// A point maps to (a·x + c·y + e, b·x + d·y + f).
using VGTransform = std::array<float, 6>;
constexpr VGTransform kVGIdentity{1, 0, 0, 1, 0, 0};

// `t` applied first, then `x`.
VGTransform vgMultiply(const VGTransform& t, const VGTransform& x);
// The identity when the determinant is (nearly) zero.
VGTransform vgInverse(const VGTransform& t);

struct VGColor {
    float r = 0, g = 0, b = 0, a = 0;
    bool operator==(const VGColor&) const = default;
};

// Blend factor bits of a composite state.
enum VGBlendFactor : int {
    kVGZero = 1,
    kVGOne = 2,
    kVGSrcColor = 4,
    kVGOneMinusSrcColor = 8,
    kVGDstColor = 16,
    kVGOneMinusDstColor = 32,
    kVGSrcAlpha = 64,
    kVGOneMinusSrcAlpha = 128,
    kVGDstAlpha = 256,
    kVGOneMinusDstAlpha = 512,
    kVGSrcAlphaSaturate = 1024,
};

struct VGCompositeState {
    int srcRGB = kVGOne;
    int dstRGB = kVGOneMinusSrcAlpha;
    int srcAlpha = kVGOne;
    int dstAlpha = kVGOneMinusSrcAlpha;
    // A mode whose result reaches past the shape (source-in clears what the shape leaves
    // uncovered) or needs two blends (multiply): the shape is drawn alone, and that picture goes
    // over the whole target by the factors above, then by `then` where it is not all zero.
    bool wholeTarget = false;
    std::array<int, 4> then{0, 0, 0, 0};
    bool operator==(const VGCompositeState&) const = default;
};

// The composite of a canvas's globalCompositeOperation, for the modes that blending premultiplied
// colour does exactly (in one or two passes); false (out untouched) for any other name.
bool vgCompositeOperation(std::string_view name, VGCompositeState& out);

struct VGPaint {
    VGTransform xform = kVGIdentity;
    std::array<float, 2> extent{0, 0};
    float radius = 0;
    float feather = 1;
    VGColor innerColor;
    VGColor outerColor;
    int image = 0;
    int rampKind = 0;  // 1: the image is a ramp looked up by the radial distance
    // A pattern: the image (extent the size of one tile) repeats along x and/or y
    // (kVGImageRepeatX, kVGImageRepeatY); where it does not, nothing is painted past it.
    bool pattern = false;
    int patternRepeat = 0;
    bool operator==(const VGPaint&) const = default;

    static VGPaint solid(const VGColor& color) {
        VGPaint paint;
        paint.innerColor = color;
        paint.outerColor = color;
        return paint;
    }
};

// An extent below -0.5 means no scissor; nothing in the system sets one.
struct VGScissor {
    VGTransform xform{0, 0, 0, 0, 0, 0};
    std::array<float, 2> extent{-1, -1};
    bool operator==(const VGScissor&) const = default;
};

enum VGLineCap : int { kVGButt = 0, kVGRoundCap = 1, kVGSquare = 2 };
enum VGLineJoin : int { kVGRoundJoin = 1, kVGBevel = 3, kVGMiter = 4 };
enum VGWinding : int { kVGSolid = 1, kVGHole = 2 };  // counter-clockwise, clockwise

// Image flags, shared by the context and the backends.
enum VGImageFlags : int {
    kVGImageMipmaps = 1,
    kVGImageRepeatX = 2,
    kVGImageRepeatY = 4,
    kVGImageFlipY = 8,
    kVGImagePremultiplied = 16,
    kVGImageNearest = 32,
    kVGImageNoDelete = 65536,
};
enum VGTextureType : int { kVGTextureAlpha = 1, kVGTextureRGBA = 2 };

// kVGPtCurveTurn: a point inside a curve turning too sharply for its miter to pass for the curve's
// outline (a cusp): a stroke rounds it whatever its joins.
enum VGPointFlags : uint8_t {
    kVGPtCorner = 1,
    kVGPtLeft = 2,
    kVGPtBevel = 4,
    kVGPtInnerBevel = 8,
    kVGPtCurveTurn = 16
};

struct VGPoint {
    float x = 0, y = 0;
    float dx = 0, dy = 0;
    float len = 0;
    float dmx = 0, dmy = 0;
    uint8_t flags = 0;
};

// u runs across a stroke or fringe (0 left, 1 right); v is 0 only on the outer end of caps.
struct VGVertex {
    float x = 0, y = 0, u = 0, v = 0;
    bool operator==(const VGVertex&) const = default;
};

// One subpath. Vertex ranges index the cache's vertex array (offset and count), so the array may
// grow while a path is expanded.
struct VGPath {
    int first = 0;
    int count = 0;
    bool closed = false;
    int nbevel = 0;
    int ncurveTurns = 0;
    int fill = -1;
    int nfill = 0;
    int stroke = -1;
    int nstroke = 0;
    int clipFill = -1;
    int nclipFill = 0;
    int winding = kVGSolid;
    bool convex = false;
    // Finishing turned its points round from the way they were drawn.
    bool turned = false;
};

}  // namespace larch

// Affine transform helpers of the vector-graphics types.
#include "engine/render2d/vg_types.h"

#include <cmath>

namespace larch {

VGTransform vgMultiply(const VGTransform& t, const VGTransform& x) {
    return {t[0] * x[0] + t[1] * x[2],         t[0] * x[1] + t[1] * x[3],
            t[2] * x[0] + t[3] * x[2],         t[2] * x[1] + t[3] * x[3],
            t[4] * x[0] + t[5] * x[2] + x[4], t[4] * x[1] + t[5] * x[3] + x[5]};
}

bool vgCompositeOperation(std::string_view name, VGCompositeState& out) {
    struct Mode {
        std::string_view name;
        VGCompositeState composite;
    };
    static constexpr Mode kModes[] = {
        {"source-over", {kVGOne, kVGOneMinusSrcAlpha, kVGOne, kVGOneMinusSrcAlpha}},
        {"source-atop", {kVGDstAlpha, kVGOneMinusSrcAlpha, kVGDstAlpha, kVGOneMinusSrcAlpha}},
        {"destination-over", {kVGOneMinusDstAlpha, kVGOne, kVGOneMinusDstAlpha, kVGOne}},
        {"destination-out", {kVGZero, kVGOneMinusSrcAlpha, kVGZero, kVGOneMinusSrcAlpha}},
        {"lighter", {kVGOne, kVGOne, kVGOne, kVGOne}},
        {"copy", {kVGOne, kVGZero, kVGOne, kVGZero}},
        {"xor", {kVGOneMinusDstAlpha, kVGOneMinusSrcAlpha, kVGOneMinusDstAlpha, kVGOneMinusSrcAlpha}},
        {"screen", {kVGOne, kVGOneMinusSrcColor, kVGOne, kVGOneMinusSrcAlpha}},
        {"source-in", {kVGDstAlpha, kVGZero, kVGDstAlpha, kVGZero, true}},
        {"source-out", {kVGOneMinusDstAlpha, kVGZero, kVGOneMinusDstAlpha, kVGZero, true}},
        {"destination-in", {kVGZero, kVGSrcAlpha, kVGZero, kVGSrcAlpha, true}},
        {"destination-atop", {kVGOneMinusDstAlpha, kVGSrcAlpha, kVGOneMinusDstAlpha, kVGSrcAlpha, true}},
        // s*d + s*(1 - da) + d*(1 - sa) has no single blend: the colour takes s*d + d*(1 - sa) with
        // the alpha kept, then s*(1 - da) under the alpha still untouched, with the alpha's own sum.
        {"multiply",
         {kVGDstColor, kVGOneMinusSrcAlpha, kVGZero, kVGOne, true,
          {kVGOneMinusDstAlpha, kVGOne, kVGOne, kVGOneMinusSrcAlpha}}},
    };
    for (const Mode& mode : kModes)
        if (mode.name == name) {
            out = mode.composite;
            return true;
        }
    return false;
}

VGTransform vgInverse(const VGTransform& t) {
    const double det = static_cast<double>(t[0]) * t[3] - static_cast<double>(t[2]) * t[1];
    // Only a matrix with no inverse in floats falls back: a tiny scale (a pattern of 1e-30) has one.
    if (!(std::fabs(det) > 0) || !std::isfinite(det)) return kVGIdentity;
    const double invdet = 1.0 / det;
    const VGTransform inverse{
        static_cast<float>(t[3] * invdet),
        static_cast<float>(-t[1] * invdet),
        static_cast<float>(-t[2] * invdet),
        static_cast<float>(t[0] * invdet),
        static_cast<float>((static_cast<double>(t[2]) * t[5] - static_cast<double>(t[3]) * t[4]) * invdet),
        static_cast<float>((static_cast<double>(t[1]) * t[4] - static_cast<double>(t[0]) * t[5]) * invdet)};
    for (float v : inverse)
        if (!std::isfinite(v)) return kVGIdentity;
    return inverse;
}

}  // namespace larch

// Shadows of what a canvas draws, as a browser casts them: the shape's coverage moved by the
// offset (in pixels, whatever the matrix), blurred, and painted in the shadow colour under it.
#pragma once

#include "engine/render2d/vg_coverage.h"
#include "engine/render2d/vg_types.h"

namespace larch {

struct VGShadow {
    VGColor color;
    float offsetX = 0;
    float offsetY = 0;
    float blur = 0;
    // A browser casts none when the colour is transparent or there is neither offset nor blur.
    bool casts() const { return color.a > 0 && (offsetX != 0 || offsetY != 0 || blur > 0); }
    bool operator==(const VGShadow&) const = default;
};

// The place a shape's shadow is measured in: the view moved by the offset, with room around it
// for the blur to reach in from outside. A shape moved by (shiftX, shiftY) and measured on a view
// of width × height gives the shadow's coverage, which finishShadow takes back to the view.
struct VGShadowFrame {
    float shiftX = 0;
    float shiftY = 0;
    float width = 0;
    float height = 0;
    int margin = 0;
};

// Blurs past this are cast as this one: a shadow that wide has faded to nothing long before.
inline constexpr float kMaxShadowBlur = 1000;

VGShadowFrame shadowFrame(const VGShadow& shadow, float viewWidth, float viewHeight);
// The coverage measured in the frame, blurred and cut to the view; empty when none is left.
VGCoverageMask finishShadow(VGCoverageMask measured, const VGShadowFrame& frame, const VGShadow& shadow,
                            float viewWidth, float viewHeight);

}  // namespace larch

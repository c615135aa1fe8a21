// Timing curves of view animations (cubic ease curves, a damped spring) and the interpolation of
// a view's animatable values.
#pragma once

#include "platform/ui/presentation.h"

namespace platform::ui {

enum class AnimationCurve { EaseInOut, EaseIn, EaseOut, Linear };

// A spring that settles within the animation's duration. Damping is the ratio to critical
// (below 1 overshoots); the initial velocity is in whole distances per second.
struct Spring {
    double damping = 1;
    double initialVelocity = 0;
};

// Progress 0..1 of the curve at time fraction t (clamped to 0..1).
double curveProgress(AnimationCurve curve, double t);
// Progress of the spring at time fraction t of an animation lasting `duration` seconds; may pass
// 1 on the way (overshoot) and is exactly 1 from t = 1 on.
double springProgress(const Spring& spring, double duration, double t);

// The part of a view's look one animation moves; a frame change moves the centre and the bounds.
enum class AnimatedProperty { Center, Bounds, Transform, Alpha, BackgroundColor, Progress };
inline constexpr AnimatedProperty kAnimatedProperties[] = {AnimatedProperty::Center,    AnimatedProperty::Bounds,
                                                           AnimatedProperty::Transform, AnimatedProperty::Alpha,
                                                           AnimatedProperty::BackgroundColor,
                                                           AnimatedProperty::Progress};
const char* propertyName(AnimatedProperty property);

bool sameValue(AnimatedProperty property, const LayerValues& x, const LayerValues& y);
// Copies one property's value from `from` into `into`.
void copyValue(AnimatedProperty property, const LayerValues& from, LayerValues& into);
// Sets one property of `into` to the value at progress p between `from` and `to` (p may leave
// 0..1 for a spring's overshoot). Transforms are interpolated as translation, rotation (the
// shorter way round), scale and shear; alpha stays within 0..1.
void interpolateValue(AnimatedProperty property, const LayerValues& from, const LayerValues& to, double p,
                      LayerValues& into);

}  // namespace platform::ui

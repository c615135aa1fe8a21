// Ease curves as cubic Béziers through (0,0) and (1,1), the spring as a damped oscillator tuned to
// settle within the duration, and value interpolation per property.
#include "platform/ui/animation_timing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform::ui {
namespace {

// The y of the Bézier with control points (x1, y1), (x2, y2) where its x is `x`.
double bezier(double x1, double y1, double x2, double y2, double x) {
    // One coordinate of the curve at parameter s. The end points are 0 and 1, so the first
    // Bernstein term vanishes and the last is plain s cubed.
    const auto at = [](double p1, double p2, double s) {
        const double u = 1 - s;
        return 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s;
    };
    // x(s) rises monotonically for these control points, so bisection always converges.
    double lo = 0, hi = 1, s = x;
    // Sixty halvings shrink the interval to 2^-60, at a fixed cost per call.
    for (int i = 0; i < 60; i++) {
        s = (lo + hi) / 2;
        if (at(x1, x2, s) < x) lo = s;
        else hi = s;
    }
    // The s found for x now gives y. For ease-in-out at x = 0.5, s is 0.5 and y is 0.375 * 0 +
    // 0.375 * 1 + 0.125 = 0.5.
    return at(y1, y2, s);
}

// Not clamped: from 0 to 10 at p = 1.1 gives 11, which a spring's overshoot relies on. Callers
// clamp where a range must hold.
double lerp(double a, double b, double p) { return a + (b - a) * p; }

// The angle is in radians. sx is a length and never negative, so a mirrored transform shows up as
// a negative sy.
struct Decomposed {
    double tx, ty, angle, sx, sy, shear;
};

// The linear part as a rotation times an upper-triangular scale and shear.
Decomposed decompose(const AffineTransform& t) {
    // sx is the length of the first column (a, b), and that column's direction is the rotation.
    // With sx = 0 there is no direction, and the angle is taken as 0.
    Decomposed d{t.tx, t.ty, 0, std::hypot(t.a, t.b), 0, 0};
    d.angle = d.sx > 0 ? std::atan2(t.b, t.a) : 0;
    const double k = std::cos(d.angle), s = std::sin(d.angle);
    // Turns the second column (c, d) back by the angle, leaving shear and sy. A quarter turn (0,
    // 1, -1, 0) gives angle π/2, sx 1, shear 0 and sy 1.
    d.shear = k * t.c + s * t.d;
    d.sy = -s * t.c + k * t.d;
    return d;
}

// Exact counterpart of decompose(): the field order and the signs of the two must change together.
AffineTransform compose(const Decomposed& d) {
    const double k = std::cos(d.angle), s = std::sin(d.angle);
    return {k * d.sx, s * d.sx, k * d.shear - s * d.sy, s * d.shear + k * d.sy, d.tx, d.ty};
}

AffineTransform interpolate(const AffineTransform& from, const AffineTransform& to, double p) {
    // Equal transforms come back untouched, without the rounding of a trip through sines and
    // cosines.
    if (from == to) return to;
    const Decomposed a = decompose(from), b = decompose(to);
    // remainder() brings the difference into -π..π. From 170° to -170° the raw difference is
    // -340°, which becomes +20°, so the view turns through 180° rather than all the way back.
    double turn = std::remainder(b.angle - a.angle, 2 * std::numbers::pi);
    Decomposed out{lerp(a.tx, b.tx, p), lerp(a.ty, b.ty, p), a.angle + turn * p,
                   lerp(a.sx, b.sx, p), lerp(a.sy, b.sy, p), lerp(a.shear, b.shear, p)};
    return compose(out);
}

}  // namespace

double curveProgress(AnimationCurve curve, double t) {
    // Written as a negation so that NaN also gives 0. Both ends return exact values, without going
    // through the bisection.
    if (!(t > 0)) return 0;
    if (t >= 1) return 1;
    switch (curve) {
        case AnimationCurve::Linear: return t;
        case AnimationCurve::EaseIn: return bezier(0.42, 0, 1, 1, t);
        case AnimationCurve::EaseOut: return bezier(0, 0, 0.58, 1, t);
        case AnimationCurve::EaseInOut: return bezier(0.42, 0, 0.58, 1, t);
    }
    return t;
}

double springProgress(const Spring& spring, double duration, double t) {
    if (!(t > 0)) return 0;
    if (t >= 1) return 1;
    // In units of the whole duration: the envelope falls to a thousandth by its end.
    const double velocity = std::isfinite(spring.initialVelocity * duration) ? spring.initialVelocity * duration : 0;
    // About 6.908. The envelope e^(-zeta * w * t) with w = settle / zeta reaches 1/1000 at t = 1
    // whatever the damping.
    const double settle = std::log(1000.0);
    // The lower bound keeps the division by zeta finite; a damping that is not finite counts as
    // critical.
    const double zeta = std::isfinite(spring.damping) ? std::clamp(spring.damping, 0.05, 1.0) : 1.0;
    // Critical damping needs its own formula, because wd below would be 0 and is divided by.
    if (zeta >= 1) {
        const double w = 9.23;  // e^-w (1 + w) ≈ 1e-3
        return 1 - std::exp(-w * t) * (1 + (w - velocity) * t);
    }
    // For damping 0.5, w is about 13.8 and wd about 12.0, the angular frequency of the swing per
    // whole duration.
    const double w = settle / zeta;
    const double wd = w * std::sqrt(1 - zeta * zeta);
    // The sine's factor is chosen so that the slope at t = 0 equals `velocity`.
    return 1 - std::exp(-zeta * w * t) * (std::cos(wd * t) + (zeta * w - velocity) / wd * std::sin(wd * t));
}

const char* propertyName(AnimatedProperty property) {
    switch (property) {
        case AnimatedProperty::Center: return "center";
        case AnimatedProperty::Bounds: return "bounds";
        case AnimatedProperty::Transform: return "transform";
        case AnimatedProperty::Alpha: return "alpha";
        case AnimatedProperty::BackgroundColor: return "backgroundColor";
        case AnimatedProperty::Progress: return "progress";
    }
    return "";
}

// Only the named property counts. Alpha and progress have no tolerance, so the smallest difference
// makes a new track or ends a running one.
bool sameValue(AnimatedProperty property, const LayerValues& x, const LayerValues& y) {
    switch (property) {
        case AnimatedProperty::Center: return x.center == y.center;
        case AnimatedProperty::Bounds: return x.bounds == y.bounds;
        case AnimatedProperty::Transform: return x.transform == y.transform;
        case AnimatedProperty::Alpha: return x.alpha == y.alpha;
        case AnimatedProperty::BackgroundColor: return x.background == y.background;
        case AnimatedProperty::Progress: return x.progress == y.progress;
    }
    return true;
}

// The other fields of `into` stay as they are, which lets several tracks write to one set of
// values.
void copyValue(AnimatedProperty property, const LayerValues& from, LayerValues& into) {
    switch (property) {
        case AnimatedProperty::Center: into.center = from.center; break;
        case AnimatedProperty::Bounds: into.bounds = from.bounds; break;
        case AnimatedProperty::Transform: into.transform = from.transform; break;
        case AnimatedProperty::Alpha: into.alpha = from.alpha; break;
        case AnimatedProperty::BackgroundColor: into.background = from.background; break;
        case AnimatedProperty::Progress: into.progress = from.progress; break;
    }
}

void interpolateValue(AnimatedProperty property, const LayerValues& from, const LayerValues& to, double p,
                      LayerValues& into) {
    switch (property) {
        case AnimatedProperty::Center:
            into.center = {lerp(from.center.x, to.center.x, p), lerp(from.center.y, to.center.y, p)};
            break;
        // The origin may overshoot but the size may not go below zero: a width from 100 to 0 at p
        // = 1.1 would be -10 and becomes 0.
        case AnimatedProperty::Bounds:
            into.bounds = {lerp(from.bounds.origin.x, to.bounds.origin.x, p), lerp(from.bounds.origin.y, to.bounds.origin.y, p),
                           std::max(0.0, lerp(from.bounds.size.width, to.bounds.size.width, p)),
                           std::max(0.0, lerp(from.bounds.size.height, to.bounds.size.height, p))};
            break;
        case AnimatedProperty::Transform: into.transform = interpolate(from.transform, to.transform, p); break;
        case AnimatedProperty::Alpha: into.alpha = std::clamp(lerp(from.alpha, to.alpha, p), 0.0, 1.0); break;
        case AnimatedProperty::BackgroundColor: {
            // Each channel is clamped by itself: 0.2 to 1 at p = 1.1 would be 1.08 and becomes 1.
            const auto c = [p](double a, double b) { return std::clamp(lerp(a, b, p), 0.0, 1.0); };
            into.background = {c(from.background.r, to.background.r), c(from.background.g, to.background.g),
                               c(from.background.b, to.background.b), c(from.background.a, to.background.a)};
            break;
        }
        case AnimatedProperty::Progress: into.progress = std::clamp(lerp(from.progress, to.progress, p), 0.0, 1.0); break;
    }
}

}  // namespace platform::ui

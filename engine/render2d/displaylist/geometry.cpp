// Matrix concatenation, inversion and box mapping for the display list.
#include "engine/render2d/displaylist/geometry.h"

#include <algorithm>
#include <cmath>

namespace larch {

// Does the matrix and box arithmetic of the display list, plus two number helpers for angles and
// checked integers. A point maps to x' = a*x + c*y + tx and y' = b*x + d*y + ty, and concatenation
// applies m1 first, then m2, so swapping the arguments changes the result.
Matrix2D concatMatrix(const Matrix2D& m1, const Matrix2D& m2) {
    Matrix2D r;
    if (m1.b == 0 && m1.c == 0 && m2.b == 0 && m2.c == 0) {
        r.a = m1.a * m2.a;
        r.d = m1.d * m2.d;
        r.b = 0;
        r.c = 0;
    } else {
        r.a = m1.a * m2.a + m1.b * m2.c;
        r.b = m1.a * m2.b + m1.b * m2.d;
        r.c = m1.c * m2.a + m1.d * m2.c;
        r.d = m1.c * m2.b + m1.d * m2.d;
    }
    // Moving by 10, then scaling by 2 with an offset of 100, gives tx = 10 * 2 + 100 = 120.
    r.tx = m1.tx * m2.a + m1.ty * m2.c + m2.tx;
    r.ty = m1.tx * m2.b + m1.ty * m2.d + m2.ty;
    return r;
}

Matrix2D invertMatrix(const Matrix2D& m) {
    Matrix2D r;
    if (m.b == 0 && m.c == 0) {
        if (m.a == 0 || m.d == 0) return Matrix2D{0, 0, 0, 0, 0, 0};
        r.a = 1 / m.a;
        r.d = 1 / m.d;
        r.b = 0;
        r.c = 0;
        // For a = 2, tx = 10 this gives -5, so 20 maps back to 20 * 0.5 - 5 = 5.
        r.tx = -m.tx * r.a;
        r.ty = -m.ty * r.d;
        return r;
    }
    const float det = m.a * m.d - m.b * m.c;
    if (det == 0) return Matrix2D{};
    r.a = m.d / det;
    r.b = -m.b / det;
    r.c = -m.c / det;
    r.d = m.a / det;
    r.tx = (m.c * m.ty - m.d * m.tx) / det;
    r.ty = (m.b * m.tx - m.a * m.ty) / det;
    return r;
}

Rect transformBounds(const Rect& rect, const Matrix2D& m) {
    const float xs[4] = {rect.origin.x, rect.origin.x + rect.size.width, rect.origin.x, rect.origin.x + rect.size.width};
    const float ys[4] = {rect.origin.y, rect.origin.y, rect.origin.y + rect.size.height, rect.origin.y + rect.size.height};
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (int i = 0; i < 4; ++i) {
        const float px = m.a * xs[i] + m.c * ys[i] + m.tx;
        const float py = m.b * xs[i] + m.d * ys[i] + m.ty;
        // The first corner seeds the extremes; starting from zero would pull the origin into each
        // box.
        if (i == 0) {
            minX = maxX = px;
            minY = maxY = py;
        } else {
            minX = std::min(minX, px);
            maxX = std::max(maxX, px);
            minY = std::min(minY, py);
            maxY = std::max(maxY, py);
        }
    }
    const float x = std::floor(minX);
    const float y = std::floor(minY);
    // Edges round outward: 1.3 to 4.2 becomes x 1, width 4.
    return Rect{x, y, std::ceil(maxX - x), std::ceil(maxY - y)};
}

float normaliseDegrees(float degrees) {
    // fmod keeps the sign, so 270 becomes -90, while 180 and -180 both stay as they are.
    float value = std::fmod(degrees, 360.0f);
    if (value > 180) {
        value -= 360;
    } else if (value < -180) {
        value += 360;
    }
    return value;
}

bool floatToIntChecked(float value, int32_t lo, int32_t hi, int32_t& out) {
    // Tested in double before the cast, since converting an out-of-range float is undefined. NaN
    // fails both comparisons.
    if (!(value > static_cast<double>(lo) - 1.0 && value < static_cast<double>(hi) + 1.0)) return false;
    out = static_cast<int32_t>(value);
    // Still needed after truncation: with lo = 1, 0.5 passes the first test but becomes 0.
    return out >= lo && out <= hi;
}

}  // namespace larch

// 2D affine matrices and rectangles of the display list, and the operations nodes share on them.
#pragma once

#include <cstdint>

#include "platform/ui/geometry.h"

namespace larch {

using Rect = platform::ui::RectF;

// Maps (x, y) to (a·x + c·y + tx, b·x + d·y + ty).
struct Matrix2D {
    float a = 1;
    float b = 0;
    float c = 0;
    float d = 1;
    float tx = 0;
    float ty = 0;

    bool isIdentityLinear() const { return a == 1 && b == 0 && c == 0 && d == 1; }
};

// m1 first, then m2.
Matrix2D concatMatrix(const Matrix2D& m1, const Matrix2D& m2);
// Inverse as the display list takes it: zeros for a singular scale, identity for a singular matrix.
Matrix2D invertMatrix(const Matrix2D& m);
// The axis-aligned box of a rectangle mapped by m: minimum floored, size the ceiling of
// (maximum − floored minimum).
Rect transformBounds(const Rect& rect, const Matrix2D& m);

// Degrees reduced by 360 into −180..180 the way the node transforms keep them.
float normaliseDegrees(float degrees);

// The integer part of a float when it lies in lo..hi; false for NaN and values outside.
bool floatToIntChecked(float value, int32_t lo, int32_t hi, int32_t& out);

}  // namespace larch

// Points, sizes, rectangles, insets, affine transforms and colours of the view tree, in points.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace platform::ui {

// Double in the view tree; the display list keeps its float values (RectF) so that its rounding stays
// that of the stream it reads.
template <class T>
struct BasicPoint {
    T x = 0;
    T y = 0;
    friend bool operator==(const BasicPoint&, const BasicPoint&) = default;
};

template <class T>
struct BasicSize {
    T width = 0;
    T height = 0;
    friend bool operator==(const BasicSize&, const BasicSize&) = default;
};

template <class T>
struct BasicRect {
    BasicPoint<T> origin;
    BasicSize<T> size;
    BasicRect() = default;
    BasicRect(T x, T y, T w, T h) : origin{x, y}, size{w, h} {}
    BasicRect(BasicPoint<T> o, BasicSize<T> s) : origin(o), size(s) {}
    T minX() const { return origin.x; }
    T minY() const { return origin.y; }
    T maxX() const { return origin.x + size.width; }
    T maxY() const { return origin.y + size.height; }
    bool contains(BasicPoint<T> p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
    // The overlap; none when the rectangles do not overlap (touching edges do not count).
    std::optional<BasicRect> intersection(const BasicRect& other) const {
        const T x0 = std::max(minX(), other.minX()), y0 = std::max(minY(), other.minY());
        const T x1 = std::min(maxX(), other.maxX()), y1 = std::min(maxY(), other.maxY());
        if (!(x1 > x0) || !(y1 > y0)) return std::nullopt;
        return BasicRect{x0, y0, x1 - x0, y1 - y0};
    }
    // The smallest rectangle holding both.
    BasicRect united(const BasicRect& other) const {
        const T x0 = std::min(minX(), other.minX()), y0 = std::min(minY(), other.minY());
        return {x0, y0, std::max(maxX(), other.maxX()) - x0, std::max(maxY(), other.maxY()) - y0};
    }
    BasicRect offsetBy(T dx, T dy) const { return {origin.x + dx, origin.y + dy, size.width, size.height}; }
    // Grown by `dx` and `dy` on every side (shrunk for negative ones).
    BasicRect outsetBy(T dx, T dy) const { return {origin.x - dx, origin.y - dy, size.width + 2 * dx, size.height + 2 * dy}; }
    friend bool operator==(const BasicRect&, const BasicRect&) = default;
};

using Point = BasicPoint<double>;
using Size = BasicSize<double>;
using Rect = BasicRect<double>;
using RectF = BasicRect<float>;

// A half-open box of whole pixels, by its edges.
struct PixelBox {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;

    bool empty() const { return x1 <= x0 || y1 <= y0; }
    int width() const { return empty() ? 0 : x1 - x0; }
    int height() const { return empty() ? 0 : y1 - y0; }
    long area() const { return static_cast<long>(width()) * height(); }
    // Empty boxes take no part.
    PixelBox united(const PixelBox& other) const {
        if (other.empty()) return *this;
        if (empty()) return other;
        return {std::min(x0, other.x0), std::min(y0, other.y0), std::max(x1, other.x1), std::max(y1, other.y1)};
    }
    PixelBox intersected(const PixelBox& other) const {
        const PixelBox out{std::max(x0, other.x0), std::max(y0, other.y0), std::min(x1, other.x1), std::min(y1, other.y1)};
        return out.empty() ? PixelBox{} : out;
    }
    bool intersects(const PixelBox& other) const { return !intersected(other).empty(); }
    bool contains(const PixelBox& other) const {
        return other.empty() || (!empty() && x0 <= other.x0 && y0 <= other.y0 && x1 >= other.x1 && y1 >= other.y1);
    }
    friend bool operator==(const PixelBox&, const PixelBox&) = default;
};

struct Insets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
    friend bool operator==(const Insets&, const Insets&) = default;
};

// x' = a x + c y + tx, y' = b x + d y + ty (the usual 2D affine layout).
struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static AffineTransform rotation(double radians) {
        const double s = std::sin(radians), k = std::cos(radians);
        return {k, s, -s, k, 0, 0};
    }
    static AffineTransform translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static AffineTransform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }

    bool isIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0; }
    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // This transform followed by `next`.
    AffineTransform then(const AffineTransform& next) const {
        return {a * next.a + b * next.c,         a * next.b + b * next.d,
                c * next.a + d * next.c,         c * next.b + d * next.d,
                tx * next.a + ty * next.c + next.tx, tx * next.b + ty * next.d + next.ty};
    }
    // Identity when the transform is singular (a view scaled to nothing maps nothing back).
    AffineTransform inverted() const {
        const double det = a * d - b * c;
        if (det == 0 || !std::isfinite(det)) return {};
        return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
    }
    friend bool operator==(const AffineTransform&, const AffineTransform&) = default;
};

// The smallest rectangle holding the transformed corners.
inline Rect boundingRect(const Rect& r, const AffineTransform& t) {
    const Point corners[] = {t.apply({r.minX(), r.minY()}), t.apply({r.maxX(), r.minY()}),
                             t.apply({r.minX(), r.maxY()}), t.apply({r.maxX(), r.maxY()})};
    double x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const Point& p : corners) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// Straight (not premultiplied) colour components 0..1.
struct Color {
    double r = 0, g = 0, b = 0, a = 0;

    static Color rgb(uint8_t r, uint8_t g, uint8_t b, double alpha = 1) { return {r / 255.0, g / 255.0, b / 255.0, alpha}; }
    static Color hex(uint32_t rrggbb, double alpha = 1) {
        return rgb(static_cast<uint8_t>(rrggbb >> 16), static_cast<uint8_t>(rrggbb >> 8), static_cast<uint8_t>(rrggbb), alpha);
    }
    static Color clear() { return {}; }
    static Color white() { return {1, 1, 1, 1}; }
    static Color black() { return {0, 0, 0, 1}; }
    bool isClear() const { return a <= 0; }
    // "#RRGGBBAA", for tree dumps.
    std::string text() const {
        auto byte = [](double v) { return static_cast<unsigned>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
        char out[10];
        std::snprintf(out, sizeof out, "#%02X%02X%02X%02X", byte(r), byte(g), byte(b), byte(a));
        return out;
    }
    friend bool operator==(const Color&, const Color&) = default;
};

// Corners of a rounded rectangle, combinable.
enum Corner : unsigned {
    kCornerTopLeft = 1,
    kCornerTopRight = 2,
    kCornerBottomLeft = 4,
    kCornerBottomRight = 8,
    kAllCorners = 15,
};

}  // namespace platform::ui

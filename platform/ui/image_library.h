// Bundle art found by path under a resource folder, decoded once (PNG), the "@3x", "@2x" or plain
// file picked by the screen's scale, with the names that were asked for and not found kept for
// tests. Main thread only.
#pragma once

#include "platform/ui/geometry.h"

#include <array>
#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace platform::ui {

// The widest or tallest picture decoded.
inline constexpr int kMaxImageSide = 8192;
// Names remembered (found or not) before the memory starts over; views keep what they hold.
inline constexpr size_t kMaxRememberedImages = 1024;

// A decoded picture and its pixels per point: 2 or 3 for "@2x" or "@3x" art, 1 for plain art and
// pictures made in memory. Views lay it out and draw it in points.
class Image {
public:
    // Takes the surface; a scale that is not a positive number counts as 1.
    explicit Image(cairo_surface_t* surface, double scale = 1);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    int pixelWidth() const;
    int pixelHeight() const;
    double scale() const { return scale_; }
    // The size in points: the pixels over the scale.
    Size size() const;
    // "20x10": the size in points, for tree dumps.
    std::string sizeText() const;
    cairo_surface_t* surface() const { return surface_; }

    // The picture as drawn once through a turn, in the device pixels from (x, y); kept for the
    // next draw at the same turn (a wheel's slots are drawn at the same eight again and again).
    struct TurnedCopy {
        // The device matrix, its translation taken from (x, y), and the rect drawn.
        std::array<double, 10> key{};
        int x = 0;
        int y = 0;
        std::shared_ptr<cairo_surface_t> pixels;
    };
    // The newest last; the drawing code keeps them within its own cap. Main thread only.
    std::vector<TurnedCopy>& turnedCopies() const { return turned_; }

private:
    cairo_surface_t* surface_;
    double scale_;
    mutable std::vector<TurnedCopy> turned_;
};

class ImageLibrary {
public:
    // `scale`: the screen's pixels per point.
    explicit ImageLibrary(std::filesystem::path root, double scale = 1) : root_(std::move(root)) { setScale(scale); }

    // The screen's scale picks the art: at 3 "name@3x.png", else "name@2x.png", else "name.png";
    // at 2 "@2x", plain, "@3x"; at 1 plain, "@2x", "@3x". A changed scale forgets what was found.
    double scale() const { return scale_; }
    void setScale(double scale);

    // "GXFUNSDK.bundle/mall/bg_top" or with its ".png": null, and the name recorded as missing,
    // when no such PNG lies under the root (names leaving the root are missing too). A name
    // that itself ends in "@2x" or "@3x" is that file alone.
    std::shared_ptr<const Image> image(std::string_view name);
    // Oldest first, at most kMaxRememberedImages.
    const std::vector<std::string>& missing() const { return missing_; }

private:
    std::filesystem::path root_;
    double scale_ = 1;
    std::map<std::string, std::shared_ptr<const Image>, std::less<>> cache_;
    std::vector<std::string> missing_;
};

}  // namespace platform::ui

// Bundle art found by path under a resource folder, decoded once (PNG), with the names that were
// asked for and not found kept for tests. Main thread only.
#pragma once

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

class Image {
public:
    explicit Image(cairo_surface_t* surface);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    int width() const;
    int height() const;
    cairo_surface_t* surface() const { return surface_; }

private:
    cairo_surface_t* surface_;
};

class ImageLibrary {
public:
    explicit ImageLibrary(std::filesystem::path root) : root_(std::move(root)) {}

    // "GXFUNSDK.bundle/mall/bg_top" or with its ".png": null, and the name recorded as missing,
    // when no such PNG lies under the root (names leaving the root are missing too).
    std::shared_ptr<const Image> image(std::string_view name);
    // Oldest first, at most kMaxRememberedImages.
    const std::vector<std::string>& missing() const { return missing_; }

private:
    std::filesystem::path root_;
    std::map<std::string, std::shared_ptr<const Image>, std::less<>> cache_;
    std::vector<std::string> missing_;
};

}  // namespace platform::ui

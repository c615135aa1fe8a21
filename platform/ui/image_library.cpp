// Bundle art: PNG files under the resource folder, sizes checked from the header before decoding.
#include "platform/ui/image_library.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>

namespace platform::ui {
namespace {

// A relative path that stays under its root.
bool staysInside(const std::filesystem::path& relative) {
    if (relative.empty() || relative.is_absolute() || relative.has_root_name()) return false;
    return std::none_of(relative.begin(), relative.end(), [](const auto& part) { return part == ".."; });
}

// The IHDR size of a PNG file within the caps.
bool pngHeaderFits(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::array<unsigned char, 24> head{};
    if (!in.read(reinterpret_cast<char*>(head.data()), head.size())) return false;
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (!std::equal(std::begin(kSignature), std::end(kSignature), head.begin())) return false;
    const auto be32 = [&](size_t at) {
        return (uint32_t{head[at]} << 24) | (uint32_t{head[at + 1]} << 16) | (uint32_t{head[at + 2]} << 8) | head[at + 3];
    };
    const uint32_t w = be32(16), h = be32(20);
    return w > 0 && h > 0 && w <= kMaxImageSide && h <= kMaxImageSide;
}

}  // namespace

Image::Image(cairo_surface_t* surface) : surface_(surface) {}
Image::~Image() { cairo_surface_destroy(surface_); }
int Image::width() const { return cairo_image_surface_get_width(surface_); }
int Image::height() const { return cairo_image_surface_get_height(surface_); }

std::shared_ptr<const Image> ImageLibrary::image(std::string_view name) {
    if (auto it = cache_.find(name); it != cache_.end()) return it->second;
    std::shared_ptr<const Image> found;
    const std::filesystem::path relative{std::string(name)};
    if (staysInside(relative)) {
        for (std::string candidate : {std::string(name), std::string(name) + ".png", std::string(name) + "@2x.png"}) {
            const auto file = root_ / candidate;
            std::error_code ec;
            if (!std::filesystem::is_regular_file(file, ec) || !pngHeaderFits(file)) continue;
            cairo_surface_t* surface = cairo_image_surface_create_from_png(file.c_str());
            if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
                cairo_surface_destroy(surface);
                continue;
            }
            found = std::make_shared<Image>(surface);
            break;
        }
    }
    if (!found) {
        if (missing_.size() >= kMaxRememberedImages) missing_.erase(missing_.begin());
        missing_.emplace_back(name);
    }
    if (cache_.size() >= kMaxRememberedImages) cache_.clear();
    cache_.emplace(std::string(name), found);
    return found;
}

}  // namespace platform::ui

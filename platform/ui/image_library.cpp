// Bundle art: PNG files under the resource folder, the variant for the screen's scale first, sizes
// checked from the header before decoding.
#include "platform/ui/image_library.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>

namespace platform::ui {
namespace {

// A relative path that stays under its root.
bool staysInside(const std::filesystem::path& relative) {
    // An empty path has no parts, so the ".." test below would let it through; it is turned away
    // here. An absolute path must go too, because joining it to the root with "/" drops the root.
    if (relative.empty() || relative.is_absolute() || relative.has_root_name()) return false;
    return std::none_of(relative.begin(), relative.end(), [](const auto& part) { return part == ".."; });
}

// The IHDR size of a PNG file within the caps.
bool pngHeaderFits(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::array<unsigned char, 24> head{};
    // A file shorter than 24 bytes fails this read and is refused.
    if (!in.read(reinterpret_cast<char*>(head.data()), head.size())) return false;
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (!std::equal(std::begin(kSignature), std::end(kSignature), head.begin())) return false;
    const auto be32 = [&](size_t at) {
        // PNG numbers are big-endian: the bytes 00 00 02 00 give 512. The width starts at byte 16
        // and the height at byte 20, after the signature and the IHDR chunk's length and type.
        return (uint32_t{head[at]} << 24) | (uint32_t{head[at + 1]} << 16) | (uint32_t{head[at + 2]} << 8) | head[at + 3];
    };
    const uint32_t w = be32(16), h = be32(20);
    return w > 0 && h > 0 && w <= kMaxImageSide && h <= kMaxImageSide;
}

struct Candidate {
    std::string file;
    int scale;
};

// The files that may hold `name`, best first for a screen of `screenScale` (1, 2 or 3).
std::vector<Candidate> candidatesFor(std::string_view name, int screenScale) {
    std::string_view stem = name;
    // "bg" and "bg.png" give the same stem, hence the same scaled candidates.
    if (stem.ends_with(".png")) stem.remove_suffix(4);
    for (int scale : {2, 3}) {
        const std::string suffix = "@" + std::to_string(scale) + "x";
        if (stem.ends_with(suffix)) return {{std::string(stem) + ".png", scale}};
    }
    std::vector<int> order{screenScale};
    // Smaller art is tried from the nearest scale down, then larger art upwards: 2 gives 2, 1, 3.
    // At 1 this loop adds nothing, at 3 the next one adds nothing.
    for (int s = screenScale - 1; s >= 1; s--) order.push_back(s);
    for (int s = screenScale + 1; s <= 3; s++) order.push_back(s);
    std::vector<Candidate> out;
    for (int scale : order)
        out.push_back({std::string(stem) + (scale == 1 ? "" : "@" + std::to_string(scale) + "x") + ".png", scale});
    // A file named without ".png" (or with another ending) as it was asked for, last.
    if (stem.size() == name.size()) out.push_back({std::string(name), 1});
    return out;
}

// "%g" drops trailing zeros and keeps six significant digits: 20 gives "20", and 31 pixels at
// scale 3 give "10.3333".
std::string pointsText(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

}  // namespace

Image::Image(cairo_surface_t* surface, double scale)
    : surface_(surface), scale_(std::isfinite(scale) && scale > 0 ? scale : 1) {}
// Releases the reference the constructor took over; copying is deleted so that this happens once.
Image::~Image() { cairo_surface_destroy(surface_); }
int Image::pixelWidth() const { return cairo_image_surface_get_width(surface_); }
int Image::pixelHeight() const { return cairo_image_surface_get_height(surface_); }
Size Image::size() const { return {pixelWidth() / scale_, pixelHeight() / scale_}; }
std::string Image::sizeText() const {
    const Size s = size();
    return pointsText(s.width) + "x" + pointsText(s.height);
}

void ImageLibrary::setScale(double scale) {
    // Rounding comes before the clamp: 2.5 becomes 3, and 0.4 becomes 0 and then 1. Infinity and
    // NaN count as 1.
    const double sane = std::isfinite(scale) ? std::clamp(std::round(scale), 1.0, 3.0) : 1.0;
    if (sane == scale_) return;
    scale_ = sane;
    cache_.clear();
}

std::shared_ptr<const Image> ImageLibrary::image(std::string_view name) {
    // A hit may be null: a name not found is remembered as well, so the files are not tried again
    // for it.
    if (auto it = cache_.find(name); it != cache_.end()) return it->second;
    std::shared_ptr<const Image> found;
    const std::filesystem::path relative{std::string(name)};
    if (staysInside(relative)) {
        for (const Candidate& candidate : candidatesFor(name, static_cast<int>(scale_))) {
            const auto file = root_ / candidate.file;
            std::error_code ec;
            // With the error code a file system failure counts as no file instead of throwing. The
            // header is checked before Cairo allocates pixels for the picture.
            if (!std::filesystem::is_regular_file(file, ec) || !pngHeaderFits(file)) continue;
            cairo_surface_t* surface = cairo_image_surface_create_from_png(file.c_str());
            if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
                cairo_surface_destroy(surface);
                continue;
            }
            // The file's own scale goes in, not the screen's, so a 60-pixel "@2x" file is 30
            // points wide on a "@3x" screen too.
            found = std::make_shared<Image>(surface, candidate.scale);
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

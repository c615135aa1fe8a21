// Reading PNG files with libpng's simplified API.
#include "tests/support/png_reader.h"

#include <png.h>

namespace larch::testing {
namespace {

// Decodes in libpng's two steps: a reader opens the file or the bytes and parses the header, then
// the shared finish step converts to RGBA. The caller's image is not touched until the header has
// been accepted.
bool finishPngRead(png_image& png, RgbaImage& image, std::string* error) {
    png.format = PNG_FORMAT_RGBA;
    image.width = png.width;
    image.height = png.height;
    // The size depends on the format set above: 2 x 2 RGBA pixels take 16 bytes.
    image.pixels.assign(PNG_IMAGE_SIZE(png), 0);
    if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
        if (error) *error = png.message;
        png_image_free(&png);
        // Drops the partly decoded pixels, so a failed read leaves an empty image.
        image = {};
        return false;
    }
    return true;
}

}  // namespace

bool readPngFile(const std::filesystem::path& path, RgbaImage& image, std::string* error) {
    png_image png{};
    // libpng refuses an image whose version is not set.
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        if (error) *error = png.message;
        png_image_free(&png);
        return false;
    }
    return finishPngRead(png, image, error);
}

bool readPngBytes(std::span<const uint8_t> bytes, RgbaImage& image, std::string* error) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
        if (error) *error = png.message;
        png_image_free(&png);
        return false;
    }
    return finishPngRead(png, image, error);
}

}  // namespace larch::testing

// RGBA frames to PNG files through libpng's simplified writer, encoded in memory and written by
// the output writer, so that a failed write removes nothing that was at the path.
#include "platform/gles/gles.h"

#include "platform/foundation/output_file.h"

#include <png.h>

#include <cstring>

namespace platform {

bool writePng(const std::string& path, const GLFrame& frame, std::string* error) {
    const size_t expected = static_cast<size_t>(frame.width > 0 ? frame.width : 0) *
                            static_cast<size_t>(frame.height > 0 ? frame.height : 0) * 4;
    if (frame.width <= 0 || frame.height <= 0 || frame.rgba.size() != expected) {
        if (error) *error = "the frame is empty or its size does not match its pixels";
        return false;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(frame.width);
    image.height = static_cast<png_uint_32>(frame.height);
    image.format = PNG_FORMAT_RGBA;
    // Room for the largest encoding of the picture: one pass.
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
    std::string encoded(size, '\0');
    if (!png_image_write_to_memory(&image, encoded.data(), &size, 0, frame.rgba.data(), 0, nullptr)) {
        if (error) *error = std::string("cannot encode ") + path + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    encoded.resize(size);
    return writeOutputFile(path, encoded, error);
}

}  // namespace platform

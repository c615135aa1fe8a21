// The libpng decoder, used for PNG data that stb_image refuses. Errors leave through libpng's
// longjmp, so nothing with a destructor lives in the frame that calls setjmp. Data that runs out or
// goes bad after the header keeps the rows read before it, as a browser shows such a picture.
#include "engine/gl/image_codec.h"

#include "engine/core/logger.h"
#include "platform/foundation/png_chunks.h"

#include <png.h>

#include <algorithm>
#include <cstring>

namespace larch {
namespace {

struct LibpngSource {
    const uint8_t* bytes;
    size_t length;
    size_t offset;
};

void libpng_user_error_fn(png_structp png, png_const_charp message) {
    LARCH_LOGE("libpng_user_error_fn : %s.", message);
    png_longjmp(png, 1);
}

void libpng_user_warning_fn(png_structp, png_const_charp message) {
    LARCH_LOGE("libpng_user_warning_fn : %s.", message);
}

void libpng_user_read_data(png_structp png, png_bytep out, png_size_t length) {
    auto* source = static_cast<LibpngSource*>(png_get_io_ptr(png));
    if (length > source->length - source->offset) {
        LARCH_LOGE("libpng_user_read_data past buffer");
        // Returning would leave libpng reading whatever the buffer held: a cut file is an error.
        png_error(png, "truncated data");
    }
    std::memcpy(out, source->bytes + source->offset, length);
    source->offset += length;
}

struct LibpngResult {
    uint8_t* pixels;
    int width;
    int height;
    int components;
    int rowsRead;  // below height when the data ended early
};

// C-style on purpose: the longjmp of an error skips every destructor of this frame.
bool libpngDecode(LibpngSource* source, const PictureLimits* limits, LibpngResult* result) {
    png_structp png = png_create_read_struct("1.6.37", nullptr, libpng_user_error_fn, libpng_user_warning_fn);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    uint8_t* volatile pixels = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        // Once the rows are under way the picture is kept; before that nothing is.
        const bool partial = pixels != nullptr;
        if (partial) result->pixels = pixels;
        png_destroy_read_struct(&png, &info, nullptr);
        return partial;
    }
    png_set_read_fn(png, source, libpng_user_read_data);
    png_read_info(png, info);
    // The header decides before any row is read or any pixel block is allocated.
    const int declaredWidth = static_cast<int>(std::min<png_uint_32>(png_get_image_width(png, info), INT32_MAX));
    const int declaredHeight = static_cast<int>(std::min<png_uint_32>(png_get_image_height(png, info), INT32_MAX));
    if (!ImageCodec::checkPictureSize(*limits, declaredWidth, declaredHeight)) png_error(png, "picture over the size limit");

    const png_byte colorType = png_get_color_type(png, info);
    const png_byte bitDepth = png_get_bit_depth(png, info);
    if (bitDepth == 16) png_set_strip_16(png);
    // Palette indices mean nothing to a consumer that asked for colour channels.
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    // Interlaced files are read pass by pass into whole rows.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);

    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    const int channels = png_get_channels(png, info);
    if (width == 0 || height == 0 || width > INT32_MAX || height > INT32_MAX || channels < 1 || channels > 4 ||
        rowBytes != static_cast<size_t>(width) * static_cast<size_t>(channels))
        png_error(png, "unsupported layout");
    size_t total = 0;
    if (__builtin_mul_overflow(rowBytes, static_cast<size_t>(height), &total)) png_error(png, "image too large");
    result->width = static_cast<int>(width);
    result->height = static_cast<int>(height);
    result->components = channels;
    result->rowsRead = 0;
    // Zeroed: rows the data never reaches stay empty.
    pixels = static_cast<uint8_t*>(std::calloc(total, 1));
    if (!pixels) png_error(png, "out of memory");
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < height; ++y) {
            png_read_row(png, pixels + static_cast<size_t>(y) * rowBytes, nullptr);
            // An interlaced picture is whole only after its last pass.
            if (pass == passes - 1) result->rowsRead = static_cast<int>(y) + 1;
        }
    }

    result->pixels = pixels;
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace

PixelBuffer ImageCodec::decodePng(std::span<const uint8_t> bytes, int* width, int* height, int* components,
                                  const PictureLimits& limits) {
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) return {};
    // libpng reserves what an ancillary chunk claims before reading it.
    if (!::platform::pngChunkLengthsFit(bytes)) {
        LARCH_LOGE("Image: a PNG chunk claims more bytes than the picture has");
        return {};
    }
    LibpngSource source{bytes.data(), bytes.size(), 0};
    LibpngResult result{};
    if (!libpngDecode(&source, &limits, &result)) return {};
    PixelBuffer pixels(result.pixels);
    int channels = result.components;
    if (result.rowsRead < result.height) {
        pixels =
            ImageCodec::hideMissingRows(std::move(pixels), result.width, result.height, &channels, result.rowsRead);
        if (!pixels) return {};
    }
    *width = result.width;
    *height = result.height;
    if (components) *components = channels;
    return pixels;
}

}  // namespace larch

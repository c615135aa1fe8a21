// Encoding pixels as PNG data URLs and PNG/JPEG files (stb_image_write), and resizing them
// (stb_image_resize). The flip-on-write switch is process-wide: encoding runs on the main thread.
#include "engine/gl/image_codec.h"

#include "engine/core/base64.h"

#include <stb/stb_image_resize.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

namespace larch {
namespace {

// Turns stb_image_write's flip switch on for one call and always back off.
class EncodeFlipScope {
public:
    explicit EncodeFlipScope(bool flip) : flip_(flip) {
        if (flip_) stbi_flip_vertically_on_write(1);
    }
    // The destructor writes 0 and does not restore an earlier value, so two flipping scopes must
    // not nest: the inner one would switch the outer one's flip off.
    ~EncodeFlipScope() {
        if (flip_) stbi_flip_vertically_on_write(0);
    }
    // A copy would reset the switch at its own end, possibly before the write it was meant for.
    EncodeFlipScope(const EncodeFlipScope&) = delete;
    EncodeFlipScope& operator=(const EncodeFlipScope&) = delete;

private:
    bool flip_;
};

// The encoder may call this many times for one picture, handing over a piece each time, so the
// bytes are appended. The context is the vector the caller passed beside the callback.
void encodeAppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

bool ImageCodec::resizePixels(std::span<const uint8_t> source, int sourceWidth, int sourceHeight,
                              std::span<uint8_t> destination, int destinationWidth, int destinationHeight,
                              int channels) {
    const size_t sourceBytes = pixelBytes(sourceWidth, sourceHeight, channels);
    const size_t destinationBytes = pixelBytes(destinationWidth, destinationHeight, channels);
    // pixelBytes gives 0 for a size or channel count below 1 and for overflow, so the zero checks
    // cover those and only the upper bound on channels is left to test.
    if (sourceBytes == 0 || destinationBytes == 0 || source.size() < sourceBytes ||
        destination.size() < destinationBytes || channels > 4)
        return false;
    // A stride of 0 tells the resizer that rows are tightly packed, which is the layout the byte
    // counts above assume.
    return stbir_resize_uint8_generic(source.data(), sourceWidth, sourceHeight, 0, destination.data(),
                                      destinationWidth, destinationHeight, 0, channels,
                                      STBIR_ALPHA_CHANNEL_NONE, 0, STBIR_EDGE_CLAMP, STBIR_FILTER_DEFAULT,
                                      STBIR_COLORSPACE_LINEAR, nullptr) != 0;
}

std::string ImageCodec::encodePngDataUrl(std::span<const uint8_t> rgba, int width, int height, bool flipY,
                                         int outWidth, int outHeight) {
    const size_t bytes = pixelBytes(width, height, 4);
    if (bytes == 0 || rgba.size() < bytes) return {};
    EncodeFlipScope flip(flipY);
    // Declared outside the branch because the pixel pointer may refer to its storage until the
    // encoder has finished.
    std::vector<uint8_t> resized;
    const uint8_t* pixels = rgba.data();
    int w = width, h = height;
    // Unless both sizes are at least 1 the picture keeps its own size; encodeDataUrl passes zeros
    // for that reason.
    if (outWidth >= 1 && outHeight >= 1) {
        const size_t resizedBytes = pixelBytes(outWidth, outHeight, 4);
        if (resizedBytes == 0) return {};
        resized.resize(resizedBytes);
        if (!resizePixels(rgba, width, height, resized, outWidth, outHeight, 4)) return {};
        pixels = resized.data();
        w = outWidth;
        h = outHeight;
    }
    std::vector<uint8_t> png;
    if (!stbi_write_png_to_func(encodeAppendBytes, &png, w, h, 4, pixels, w * 4)) return {};
    return "data:image/png;base64," + Base64::encode(png);
}

ImageCodec::DataUrlFormat ImageCodec::dataUrlFormatOf(std::string_view type, std::optional<double> quality) {
    constexpr std::string_view kJpeg = "image/jpeg";
    DataUrlFormat format;
    // The sizes are compared first because std::equal reads as many characters of kJpeg as the
    // type has.
    format.jpeg = type.size() == kJpeg.size() &&
                  std::equal(type.begin(), type.end(), kJpeg.begin(), [](char a, char b) {
                      // The cast keeps bytes above 127 from reaching tolower as negative values,
                      // for which it is undefined.
                      return std::tolower(static_cast<unsigned char>(a)) == b;
                  });
    // NaN fails both comparisons and so keeps the default of 92. A quality of 0.5 gives 50, while
    // 0.004 rounds to 0 and is raised to 1, since the encoder reads 0 as a request for its
    // default.
    if (quality && *quality >= 0 && *quality <= 1)
        format.quality = std::max(1, static_cast<int>(std::lround(*quality * 100)));
    return format;
}

std::string ImageCodec::encodeDataUrl(std::span<const uint8_t> rgba, int width, int height, bool flipY,
                                      const DataUrlFormat& format) {
    if (!format.jpeg) return encodePngDataUrl(rgba, width, height, flipY, 0, 0);
    const size_t bytes = pixelBytes(width, height, 4);
    if (bytes == 0 || rgba.size() < bytes) return {};
    std::vector<uint8_t> rgb(bytes / 4 * 3);
    for (size_t from = 0, to = 0; from < bytes; from += 4, to += 3) {
        const unsigned alpha = rgba[from + 3];
        // Adding 127 before the division rounds to the nearest value: colour 200 at alpha 128
        // gives 25727 / 255 = 100. Alpha 255 leaves the colour unchanged and alpha 0 gives black.
        for (size_t c = 0; c < 3; ++c) rgb[to + c] = static_cast<uint8_t>((rgba[from + c] * alpha + 127) / 255);
    }
    EncodeFlipScope flip(flipY);
    std::vector<uint8_t> jpeg;
    if (!stbi_write_jpg_to_func(encodeAppendBytes, &jpeg, width, height, 3, rgb.data(), format.quality)) return {};
    return "data:image/jpeg;base64," + Base64::encode(jpeg);
}

bool ImageCodec::saveToFile(const char* path, std::span<const uint8_t> pixels, int width, int height,
                            bool flipY, int outWidth, int outHeight, int channels, float quality, bool jpeg) {
    const size_t bytes = pixelBytes(width, height, channels);
    if (!path || channels > 4 || bytes == 0 || pixels.size() < bytes) return false;
    std::vector<uint8_t> resized;
    const uint8_t* data = pixels.data();
    // Any difference in size leads to a resize, so here an out size of 0 makes the call fail
    // instead of keeping the picture's size.
    if (outWidth != width || outHeight != height) {
        const size_t resizedBytes = pixelBytes(outWidth, outHeight, channels);
        if (resizedBytes == 0) return false;
        resized.resize(resizedBytes);
        if (!resizePixels(pixels, width, height, resized, outWidth, outHeight, channels)) return false;
        data = resized.data();
    }
    EncodeFlipScope flip(flipY);
    if (jpeg) {
        // A script's quality may be any number; the encoder takes an integer up to 100 (0: its default).
        const float clamped = std::isnan(quality) ? 0.0f : std::clamp(quality, 0.0f, 100.0f);
        // The quality is on the encoder's own scale, not 0 to 1, and its fraction is cut: 92.7
        // encodes at 92, and anything below 1 becomes 0.
        return stbi_write_jpg(path, outWidth, outHeight, channels, data, static_cast<int>(clamped)) != 0;
    }
    return stbi_write_png(path, outWidth, outHeight, channels, data, outWidth * channels) != 0;
}

}  // namespace larch

// The pixel size of a PNG or JPEG picture as it is shown, read from its header and its EXIF
// orientation without decoding it. Any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

namespace platform::ui {

struct PixelSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

// How many bytes of a file are read for its size: the header and an EXIF block lie near its start.
inline constexpr size_t kImageSizeReadBytes = 256 * 1024;

// The EXIF orientation (1 to 8) the bytes carry in a JPEG APP1 segment or a PNG eXIf chunk; none
// when they carry none or it does not read.
std::optional<int> exifOrientation(std::span<const uint8_t> bytes);

// The size the header declares, width and height swapped for EXIF orientations 5 to 8 (the
// picture is turned a quarter); none for another format or a header that does not read.
std::optional<PixelSize> imagePixelSize(std::span<const uint8_t> bytes);

// The same for the first kImageSizeReadBytes of a file; none when it cannot be read.
std::optional<PixelSize> imagePixelSizeOfFile(const std::filesystem::path& file);

}  // namespace platform::ui

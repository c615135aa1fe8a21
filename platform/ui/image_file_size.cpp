// EXIF orientation from the TIFF block of a JPEG APP1 segment or a PNG eXIf chunk, every offset
// checked against the bytes there are; the size itself from the remote-picture header reader.
#include "platform/ui/image_file_size.h"

#include "platform/ui/remote_image_decode.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string_view>
#include <vector>

namespace platform::ui {
namespace {

// Finds the size a JPEG or PNG is shown at without decoding its pixels. The header reader gives
// the format and stored size, then a walk over JPEG segments or PNG chunks finds the EXIF block,
// and TiffReader takes the orientation from it. A missing or malformed orientation does not spoil
// the size, which is then returned unturned.
constexpr uint16_t kOrientationTag = 0x0112;
constexpr uint16_t kTiffShort = 3;

// Reads the orientation from one TIFF block, whose offsets count from its own start. orientation()
// sets the byte order first, and u16() and u32() depend on it.
class TiffReader {
public:
    explicit TiffReader(std::span<const uint8_t> tiff) : tiff_(tiff) {}

    std::optional<int> orientation() const {
        if (tiff_.size() < 8) return std::nullopt;
        if (std::memcmp(tiff_.data(), "II*\0", 4) == 0) little_ = true;
        else if (std::memcmp(tiff_.data(), "MM\0*", 4) == 0) little_ = false;
        else return std::nullopt;
        const uint32_t ifd = u32(4);
        // The directory cannot lie inside the 8-byte header. The sum is 64-bit, so an offset near
        // the 32-bit limit cannot wrap past the check.
        if (ifd < 8 || static_cast<uint64_t>(ifd) + 2 > tiff_.size()) return std::nullopt;
        const uint32_t entries = u16(ifd);
        for (uint32_t i = 0; i < entries; ++i) {
            const uint64_t at = ifd + 2 + uint64_t{12} * i;
            // The entry count comes from the data, so each 12-byte entry is checked before it is
            // read; with the directory at 8, entry 1 starts at 22.
            if (at + 12 > tiff_.size()) return std::nullopt;
            if (u16(static_cast<size_t>(at)) != kOrientationTag) continue;
            if (u16(static_cast<size_t>(at) + 2) != kTiffShort || u32(static_cast<size_t>(at) + 4) != 1) return std::nullopt;
            // A single short sits in the first two bytes of the value field. Read as 32 bits, a
            // big-endian 6 (00 06 00 00) would come out as 393216.
            const uint32_t value = u16(static_cast<size_t>(at) + 8);
            if (value < 1 || value > 8) return std::nullopt;
            return static_cast<int>(value);
        }
        return std::nullopt;
    }

private:
    // No bounds check here or in u32(): callers check the range first.
    uint32_t u16(size_t at) const {
        return little_ ? tiff_[at] | (uint32_t{tiff_[at + 1]} << 8) : (uint32_t{tiff_[at]} << 8) | tiff_[at + 1];
    }
    uint32_t u32(size_t at) const {
        return little_ ? u16(at) | (u16(at + 2) << 16) : (u16(at) << 16) | u16(at + 2);
    }

    std::span<const uint8_t> tiff_;
    mutable bool little_ = true;
};

uint32_t be16(std::span<const uint8_t> b, size_t at) { return (uint32_t{b[at]} << 8) | b[at + 1]; }
uint32_t be32(std::span<const uint8_t> b, size_t at) { return (be16(b, at) << 16) | be16(b, at + 2); }

std::optional<int> jpegOrientation(std::span<const uint8_t> bytes) {
    static constexpr std::string_view kExif{"Exif\0\0", 6};
    size_t at = 2;
    while (at + 4 <= bytes.size()) {
        if (bytes[at] != 0xFF) return std::nullopt;
        const uint8_t marker = bytes[at + 1];
        at += 2;
        if (marker == 0xFF) {
            // Steps back so that the second FF is tried as the start of the marker.
            --at;  // a fill byte
            continue;
        }
        // These markers stand alone, with no length field to skip.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
        if (marker == 0xDA || marker == 0xD9) return std::nullopt;  // image data: no EXIF came first
        // The length counts its own two bytes but not the marker: with `at` 4 and length 16, the
        // payload is 14 bytes and the next marker is at 20.
        const uint32_t length = be16(bytes, at);
        if (length < 2 || at + length > bytes.size()) return std::nullopt;
        const std::span<const uint8_t> payload = bytes.subspan(at + 2, length - 2);
        if (marker == 0xE1 && payload.size() > kExif.size() &&
            std::equal(kExif.begin(), kExif.end(), payload.begin()))
            return TiffReader(payload.subspan(kExif.size())).orientation();
        at += length;
    }
    return std::nullopt;
}

std::optional<int> pngOrientation(std::span<const uint8_t> bytes) {
    size_t at = 8;
    while (at + 12 <= bytes.size()) {
        const uint32_t length = be32(bytes, at);
        // Besides its data a chunk has 12 bytes: length, type and checksum. Subtracting avoids
        // overflow, and the loop condition keeps the difference from going below zero.
        if (length > bytes.size() - at - 12) return std::nullopt;
        const std::string_view type(reinterpret_cast<const char*>(bytes.data() + at + 4), 4);
        if (type == "eXIf") return TiffReader(bytes.subspan(at + 8, length)).orientation();
        if (type == "IDAT" || type == "IEND") return std::nullopt;
        at += 12 + size_t{length};
    }
    return std::nullopt;
}

}  // namespace

std::optional<int> exifOrientation(std::span<const uint8_t> bytes) {
    const auto header = readRemoteImageHeader(bytes);
    if (!header) return std::nullopt;
    return header->format == RemoteImageFormat::Jpeg ? jpegOrientation(bytes) : pngOrientation(bytes);
}

std::optional<PixelSize> imagePixelSize(std::span<const uint8_t> bytes) {
    const auto header = readRemoteImageHeader(bytes);
    if (!header || header->width <= 0 || header->height <= 0) return std::nullopt;
    const int orientation = exifOrientation(bytes).value_or(1);
    // A 4000 by 3000 picture with orientation 6 is shown as 3000 by 4000.
    if (orientation >= 5) return PixelSize{header->height, header->width};
    return PixelSize{header->width, header->height};
}

std::optional<PixelSize> imagePixelSizeOfFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<uint8_t> bytes(kImageSizeReadBytes);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A file shorter than the buffer is normal; the unread zeros are cut off so they are not
    // parsed as picture data.
    bytes.resize(static_cast<size_t>(in.gcount()));
    return imagePixelSize(bytes);
}

}  // namespace platform::ui

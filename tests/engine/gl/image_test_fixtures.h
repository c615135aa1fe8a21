// Picture fixtures made inside the tests: PNG, JPEG and BMP written with stb_image_write, GIF and
// special PNG files assembled by hand (chunks, stored deflate blocks, CRC). Temporary folders
// and log capture come from the test support.
#pragma once

#include "engine/core/logger.h"
#include "tests/support/file_bytes.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"

#include <stb/stb_image_write.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace larch::imagetest {

using Bytes = std::vector<uint8_t>;

// stb may hand over one picture in several pieces, so each call appends. `context` must be the
// address of a Bytes, as the three writers below pass it.
inline void appendToBytes(void* context, void* data, int size) {
    auto* out = static_cast<Bytes*>(context);
    out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

// Rows are read without padding, since the stride given is exactly `width * components`.
inline Bytes writePng(const Bytes& pixels, int width, int height, int components) {
    Bytes out;
    stbi_write_png_to_func(appendToBytes, &out, width, height, components, pixels.data(), width * components);
    return out;
}

// JPEG is lossy even at quality 100, and stb ignores a fourth component, so alpha does not
// survive.
inline Bytes writeJpeg(const Bytes& pixels, int width, int height, int components, int quality = 100) {
    Bytes out;
    stbi_write_jpg_to_func(appendToBytes, &out, width, height, components, pixels.data(), quality);
    return out;
}

inline Bytes writeBmp(const Bytes& pixels, int width, int height, int components) {
    Bytes out;
    stbi_write_bmp_to_func(appendToBytes, &out, width, height, components, pixels.data());
    return out;
}

// A picture of solid colour quadrants (RGBA each): top-left, top-right, bottom-left, bottom-right.
inline Bytes quadrants(int width, int height, int components, const uint8_t (&colours)[4][4]) {
    Bytes pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Row half picks 0 or 2, column half adds 0 or 1: in a 4 x 4 picture, x = 3, y = 1
            // gives 0 + 1, the top-right colour. With an odd size the middle row or column falls
            // to the bottom or right.
            const uint8_t* c = colours[(y >= height / 2 ? 2 : 0) + (x >= width / 2 ? 1 : 0)];
            // Takes the leading `components` bytes of the colour, so `components` must not exceed
            // 4.
            pixels.insert(pixels.end(), c, c + components);
        }
    return pixels;
}

// The CRC-32 that PNG chunks carry. The inversion on entry and exit lets a result be passed back
// in as `crc` to go on over further bytes.
inline uint32_t fixtureCrc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // `0u - (crc & 1u)` is all ones when the low bit is set and zero otherwise, so the
        // polynomial is mixed in just for a set bit, without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline void putBigEndian32(Bytes& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// A PNG put together chunk by chunk.
class PngFile {
public:
    PngFile() { bytes_ = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}; }

    // `type` has to be four characters, which is not checked here. The length counts the data
    // alone, while the CRC covers type and data.
    PngFile& chunk(std::string_view type, const Bytes& data) {
        putBigEndian32(bytes_, static_cast<uint32_t>(data.size()));
        // An index and not a pointer, because the inserts below may move the buffer.
        const size_t typeAt = bytes_.size();
        bytes_.insert(bytes_.end(), type.begin(), type.end());
        bytes_.insert(bytes_.end(), data.begin(), data.end());
        putBigEndian32(bytes_, fixtureCrc32(bytes_.data() + typeAt, bytes_.size() - typeAt));
        return *this;
    }
    // Values go in unchecked, so a test can also describe a header that no decoder accepts. The
    // two zeros are the compression and filter methods.
    PngFile& header(int width, int height, int bitDepth, int colourType, int interlace = 0) {
        Bytes data;
        putBigEndian32(data, static_cast<uint32_t>(width));
        putBigEndian32(data, static_cast<uint32_t>(height));
        data.insert(data.end(), {static_cast<uint8_t>(bitDepth), static_cast<uint8_t>(colourType), 0, 0,
                                 static_cast<uint8_t>(interlace)});
        return chunk("IHDR", data);
    }
    // The filtered scanlines (each starting with its filter byte) in stored deflate blocks.
    PngFile& data(const Bytes& scanlines) {
        Bytes z{0x78, 0x01};
        size_t at = 0;
        // Runs at least once: empty input still needs one block marked as last to close the
        // deflate stream.
        do {
            // A stored block has a 16-bit length, so 70000 bytes become blocks of 65535 and 4465.
            const size_t n = std::min<size_t>(scanlines.size() - at, 65535);
            const bool last = at + n == scanlines.size();
            z.push_back(last ? 1 : 0);
            // The length, low byte first, then its complement: n = 5 gives 05 00 FA FF.
            z.insert(z.end(), {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8),
                               static_cast<uint8_t>(~n), static_cast<uint8_t>(~n >> 8)});
            z.insert(z.end(), scanlines.begin() + static_cast<std::ptrdiff_t>(at),
                     scanlines.begin() + static_cast<std::ptrdiff_t>(at + n));
            at += n;
        } while (at < scanlines.size());
        // Adler-32 over the uncompressed bytes, which zlib expects after the last block, high byte
        // first. A single byte 1 gives a = 2, b = 2, so 0x00020002.
        uint32_t a = 1, b = 0;
        for (uint8_t byte : scanlines) {
            a = (a + byte) % 65521;
            b = (b + a) % 65521;
        }
        putBigEndian32(z, b << 16 | a);
        return chunk("IDAT", z);
    }
    // Call it last and once, since the closing chunk stays in `bytes_`.
    Bytes end() {
        chunk("IEND", {});
        return bytes_;
    }

private:
    Bytes bytes_;
};

// Unfiltered scanlines of rows of `rowBytes` bytes each.
inline Bytes scanlines(const Bytes& rows, size_t rowBytes) {
    Bytes out;
    // `rowBytes` must be above zero and divide the size of `rows`, or the loop would not advance
    // or would read past the end.
    for (size_t at = 0; at < rows.size(); at += rowBytes) {
        // Filter type 0, meaning none: two rows of 3 bytes come out as 8 bytes.
        out.push_back(0);
        out.insert(out.end(), rows.begin() + static_cast<std::ptrdiff_t>(at),
                   rows.begin() + static_cast<std::ptrdiff_t>(at + rowBytes));
    }
    return out;
}

// A GIF with a four-colour table and one frame, LZW-coded as literals.
inline Bytes writeGif(int width, int height, const uint8_t (&palette)[4][3], const Bytes& indices) {
    Bytes out{'G', 'I', 'F', '8', '9', 'a'};
    auto put16 = [&out](int v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    put16(width);
    put16(height);
    // In 0x91 the top bit announces the table and the low three bits, 1, give its size as 2^(1+1).
    out.insert(out.end(), {0x91, 0, 0});  // global table of 4 entries
    for (const auto& entry : palette) out.insert(out.end(), entry, entry + 3);
    out.push_back(0x2C);
    put16(0);
    put16(0);
    put16(width);
    put16(height);
    out.push_back(0);
    // Indices 0 to 3 are literal codes, so clear is 4, stop is 5 and the first free table entry is
    // 6.
    const int minimum = 2, clear = 1 << minimum, stop = clear + 1;
    Bytes code;
    uint32_t bits = 0;
    int bitCount = 0, size = minimum + 1, next = clear + 2;
    bool first = true;
    auto emit = [&](int value) {
        // Codes are packed from the low bit up and may straddle bytes; what is left over waits in
        // `bits`.
        bits |= static_cast<uint32_t>(value) << bitCount;
        bitCount += size;
        while (bitCount >= 8) {
            code.push_back(static_cast<uint8_t>(bits));
            bits >>= 8;
            bitCount -= 8;
        }
    };
    emit(clear);
    for (uint8_t index : indices) {
        emit(index);
        // The table is never used here, but a decoder adds an entry for each code after the first
        // since a clear, and widens its codes accordingly. `next` goes from 6 to 8 by the third
        // index, so the fourth is written with 4 bits.
        if (!first && ++next == (1 << size) && size < 12) ++size;
        first = false;
        // Starts over before the 4096 entries that 12-bit codes can address are full. The clear
        // itself still goes out at the old width, so `size` is reset after it.
        if (next >= 4000) {
            emit(clear);
            size = minimum + 1;
            next = clear + 2;
            first = true;
        }
    }
    emit(stop);
    if (bitCount > 0) code.push_back(static_cast<uint8_t>(bits));
    out.push_back(static_cast<uint8_t>(minimum));
    // Image data travels in sub-blocks of at most 255 bytes, each after its length: 300 bytes
    // become 255 and 45.
    for (size_t at = 0; at < code.size(); at += 255) {
        const size_t n = std::min<size_t>(255, code.size() - at);
        out.push_back(static_cast<uint8_t>(n));
        out.insert(out.end(), code.begin() + static_cast<std::ptrdiff_t>(at),
                   code.begin() + static_cast<std::ptrdiff_t>(at + n));
    }
    // An empty sub-block ends the image data, and 0x3B ends the file.
    out.insert(out.end(), {0x00, 0x3B});
    return out;
}

inline void writeFile(const std::filesystem::path& path, const Bytes& bytes) { testing::writeFileBytes(path, bytes); }

}  // namespace larch::imagetest

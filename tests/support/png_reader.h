// PNG files read back for pixel checks: 8-bit RGBA, rows from the top, with libpng.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace larch::testing {

struct RgbaImage {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;  // width * height * 4 bytes

    // The four bytes of the pixel at column x of row y (row 0 at the top).
    const uint8_t* at(uint32_t x, uint32_t y) const { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }
};

// False with libpng's message in `error` when the file is not a readable PNG.
bool readPngFile(const std::filesystem::path& path, RgbaImage& image, std::string* error = nullptr);
bool readPngBytes(std::span<const uint8_t> bytes, RgbaImage& image, std::string* error = nullptr);

}  // namespace larch::testing

// The PNG reader: RGBA rows from the top, and refusals of what is not a PNG.
#include "tests/support/png_reader.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>
#include <png.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace larch::testing {
namespace {

// Writes a small picture with libpng and reads it back, then feeds the reader inputs it must
// refuse. Each pixel has its own colour, so swapped rows, columns or channels would show.
TEST(PngReader, ReadsRgbaRowsFromTheTop) {
    const TempFolder temp("support");
    // Two by two: red, green on the top row; blue, half-transparent white below.
    const uint8_t pixels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
    png_image written{};
    written.version = PNG_IMAGE_VERSION;
    written.width = 2;
    written.height = 2;
    written.format = PNG_FORMAT_RGBA;
    ASSERT_TRUE(png_image_write_to_file(&written, temp.file("square.png").c_str(), 0, pixels, 0, nullptr));
    RgbaImage image;
    std::string error;
    ASSERT_TRUE(readPngFile(temp.file("square.png"), image, &error)) << error;
    ASSERT_EQ(image.width, 2u);
    ASSERT_EQ(image.height, 2u);
    // Column 1 of row 0 starts at byte (0 * 2 + 1) * 4 = 4, the green pixel.
    EXPECT_EQ(std::vector<uint8_t>(image.at(1, 0), image.at(1, 0) + 4), (std::vector<uint8_t>{0, 255, 0, 255}));
    // Column 1 of row 1 starts at byte (1 * 2 + 1) * 4 = 12; its alpha of 128 must come back
    // unchanged.
    EXPECT_EQ(std::vector<uint8_t>(image.at(1, 1), image.at(1, 1) + 4), (std::vector<uint8_t>{255, 255, 255, 128}));
    EXPECT_EQ(image.pixels, std::vector<uint8_t>(std::begin(pixels), std::end(pixels)));
}

TEST(PngReader, RefusesWhatIsNotAPng) {
    const TempFolder temp("support");
    // The temporary stream closes at the end of the statement, so the text is on file before the
    // read.
    std::ofstream(temp.file("not.png")) << "not a picture";
    RgbaImage image;
    std::string error;
    EXPECT_FALSE(readPngFile(temp.file("not.png"), image, &error));
    EXPECT_FALSE(error.empty());
    // Also covers a failure with no error string to fill.
    EXPECT_FALSE(readPngFile(temp.file("missing.png"), image));
    // Only the first half of the eight-byte PNG signature.
    const uint8_t bytes[] = {0x89, 'P', 'N', 'G'};
    EXPECT_FALSE(readPngBytes(bytes, image));
    EXPECT_TRUE(image.pixels.empty());
}

}  // namespace
}  // namespace larch::testing

// Saving pictures to the photo album (the pictures folder, pointed at a temporary folder): what
// decodes is kept byte for byte under a fresh name with its own extension, anything else leaves
// the album as it was.
#include "engine/core/base64.h"
#include "engine/gl/image_codec.h"
#include "tests/engine/gl/image_test_fixtures.h"
#include "tests/support/env_scope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace larch {
namespace {

using imagetest::Bytes;

constexpr uint8_t kAlbumColours[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {9, 9, 9, 255}};

// A folder that cannot be opened gives an empty list rather than an exception. The order of the
// entries is unspecified, so callers count them or search by extension.
std::vector<std::filesystem::path> albumFiles(const testing::TempFolder& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path(), error)) files.push_back(entry.path());
    return files;
}

// `type` is only a label and is not compared with the bytes, so a test can call plain text a PNG.
std::string albumDataUrl(const char* type, const Bytes& bytes) {
    return std::string("data:image/") + type + ";base64," + Base64::encode(bytes);
}

class PhotoAlbumTest : public ::testing::Test {
protected:
    // Declared before `pictures`, whose constructor needs this folder's path; members are built in
    // this order.
    testing::TempFolder album{"album"};
    testing::EnvScope pictures{"LARCH_PICTURES_DIR", album.path().c_str()};
    testing::LogCapture log{1};  // the saved line is INFO
};

TEST_F(PhotoAlbumTest, PicturesThatDecodeAreKeptAsTheyAreWithTheirExtension) {
    const Bytes pixels = imagetest::quadrants(4, 4, 4, kAlbumColours);
    struct Case {
        const char* type;
        Bytes bytes;
        const char* extension;
    };
    const Case cases[] = {
        {"png", imagetest::writePng(pixels, 4, 4, 4), ".png"},
        {"jpeg", imagetest::writeJpeg(pixels, 4, 4, 4), ".jpg"},
        {"bmp", imagetest::writeBmp(pixels, 4, 4, 4), ".bmp"},
    };
    size_t count = 0;
    for (const Case& c : cases) {
        // The name ends in .png for every case, so the .jpg and .bmp expected below cannot have
        // come from it.
        ImageCodec::saveDataUrlToAlbum("shots/one.png", albumDataUrl(c.type, c.bytes));
        const auto files = albumFiles(album);
        // The album is not emptied between cases, so each save has to add exactly one file.
        ASSERT_EQ(files.size(), ++count) << c.type;
        // The three cases have different extensions, so at most one file of the growing album
        // should match.
        const auto saved = std::find_if(files.begin(), files.end(), [&](const std::filesystem::path& p) {
            return p.extension() == c.extension;
        });
        ASSERT_NE(saved, files.end()) << c.type;
        // Compares the file's bytes and not its pixels, so a picture decoded and encoded again
        // would fail, above all the lossy JPEG.
        const std::string kept = testing::readFileBytes(*saved);
        EXPECT_EQ(Bytes(kept.begin(), kept.end()), c.bytes) << c.type;
        // The script's name does not reach the album.
        EXPECT_EQ(saved->filename().string().find("one"), std::string::npos);
    }
    // The slash of the script's name shows as an underscore in the log.
    EXPECT_TRUE(log.contains("INFO", "shots_one.png saved to the photo album"));
}

// Name and content are both equal here, so the second save may neither replace the first file nor
// be skipped as a duplicate.
TEST_F(PhotoAlbumTest, TheSamePictureTwiceMakesTwoFiles) {
    const std::string url = albumDataUrl("png", imagetest::writePng(imagetest::quadrants(2, 2, 4, kAlbumColours), 2, 2, 4));
    ImageCodec::saveDataUrlToAlbum("a", url);
    ImageCodec::saveDataUrlToAlbum("a", url);
    EXPECT_EQ(albumFiles(album).size(), 2u);
}

TEST_F(PhotoAlbumTest, WhatDoesNotDecodeIsNotSaved) {
    Bytes png = imagetest::writePng(imagetest::quadrants(8, 8, 4, kAlbumColours), 8, 8, 4);
    // The signature and header chunk take 8 + 25 = 33 bytes, so 40 bytes end inside the start of
    // the next chunk.
    const Bytes cutPng(png.begin(), png.begin() + 40);  // a good header over missing data
    const Bytes text = {'h', 'e', 'l', 'l', 'o'};
    // The inputs break at different points: no data URL at all, a URL without a payload, and
    // payloads that are not a whole picture.
    const std::string urls[] = {
        "",
        "data:image/png;base64,",
        "data:image/png;base64,AAAA",
        albumDataUrl("png", cutPng),
        albumDataUrl("png", text),
        "data:image/png",
        "not a data url",
    };
    for (const std::string& url : urls) ImageCodec::saveDataUrlToAlbum("x/y", url);
    // Checked once after all the inputs, so a single file left by any of them fails the test.
    EXPECT_TRUE(albumFiles(album).empty());
    EXPECT_TRUE(log.contains("WARNING", "x_y is not saved to the photo album"));
}

TEST(PhotoAlbumExtensionTest, SignaturesGiveTheirExtension) {
    // The last three rows expect no extension: a PNG signature cut short, no bytes at all, and
    // text that matches no signature.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"\x89PNG\r\n\x1a\n....", ".png"}, {"\xff\xd8\xff\xe0", ".jpg"}, {"GIF89a", ".gif"}, {"BM....", ".bmp"},
        {"8BPS", ".psd"}, {"#?RADIANCE\n", ".hdr"}, {"P6 1 1 255", ".ppm"}, {"P5", ".pgm"},
        {"\x89PN", ""}, {"", ""}, {"<svg>", ""},
    };
    for (const auto& [bytes, extension] : cases)
        EXPECT_EQ(ImageCodec::pictureExtension({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}),
                  extension)
            << bytes;
}

}  // namespace
}  // namespace larch

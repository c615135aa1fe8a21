// The codec functions: decoding every format through stb_image and PNG through libpng, the libpng
// layouts and their conversion, damaged inputs, pixel conversions, encoding and data-URL payloads.
#include "engine/core/base64.h"
#include "engine/gl/image_codec.h"
#include "engine/services/fs/file_system.h"
#include "tests/engine/gl/image_test_fixtures.h"

#include <stb/stb_image.h>

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the sanitizer with a macro, while Clang answers through __has_feature. That call
// sits in a nested #if because a preprocessor without __has_feature could not parse it on the
// #elif line.
#define LARCH_CODEC_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LARCH_CODEC_TEST_ASAN 1
#endif
#endif
#ifdef LARCH_CODEC_TEST_ASAN
// The sanitizer runtime's allocator hooks (its header ships with one compiler only).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, size_t),
                                                          void (*onFree)(const volatile void*));
#endif

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace larch {
namespace {

using imagetest::Bytes;

// RGBA colours in the order top-left, top-right, bottom-left, bottom-right. The alphas 128 and 0
// sit on full-strength colours, so a decoder that premultiplied or cleared hidden colour without
// being asked would change the bytes.
constexpr uint8_t kCodecQuadrants[4][4] = {
    {255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 0}, {255, 255, 255, 255}};

// The pixel at (x, y) of a block of `components` channels.
Bytes codecPixelAt(const uint8_t* pixels, int width, int x, int y, int components) {
    // The cast makes the whole offset size_t arithmetic. Nothing checks x and y here, so the
    // caller must keep them inside the picture.
    const uint8_t* p = pixels + (static_cast<size_t>(y) * width + x) * components;
    return Bytes(p, p + components);
}

// ASSERT_EQ needs a void function and leaves only this helper, so the calling test goes on after a
// size mismatch. The size check must come first, because the loop indexes both vectors by the
// length of `actual`. A tolerance of 0 demands exact bytes.
void expectCodecNear(const Bytes& actual, const Bytes& expected, int tolerance, const std::string& where) {
    ASSERT_EQ(actual.size(), expected.size()) << where;
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << where << " channel " << i;
}

struct CodecFormatCase {
    const char* name;
    Bytes file;
    // The largest difference allowed in a channel. JPEG is lossy and gets 8; the lossless formats
    // get 0.
    int tolerance;
    // When false, the file stores no alpha, and the test expects 255 in the fourth channel in
    // place of the quadrant's own value.
    bool hasAlpha;
};

// Builds the same four-colour picture in each format. The JPEG is 16 x 16, so that each quadrant
// fills a whole 8 x 8 luminance block and no colour edge runs through one; the others are 8 x 8.
std::vector<CodecFormatCase> codecFormatCases() {
    const uint8_t palette[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    // The palette lists the colours in quadrant order, so an index is 2 for the bottom half plus 1
    // for the right half. The pixel at x = 5, y = 2 gets 0 + 1 = 1, which is green, the top-right
    // colour.
    Bytes gifIndices;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) gifIndices.push_back(static_cast<uint8_t>((y >= 4 ? 2 : 0) + (x >= 4 ? 1 : 0)));
    return {
        {"png", imagetest::writePng(imagetest::quadrants(8, 8, 4, kCodecQuadrants), 8, 8, 4), 0, true},
        {"jpeg", imagetest::writeJpeg(imagetest::quadrants(16, 16, 3, kCodecQuadrants), 16, 16, 3), 8, false},
        {"gif", imagetest::writeGif(8, 8, palette, gifIndices), 0, false},
        {"bmp", imagetest::writeBmp(imagetest::quadrants(8, 8, 3, kCodecQuadrants), 8, 8, 3), 0, false},
    };
}

TEST(ImageCodecDecode, EachFormatDecodesThroughStbIntoTheRequestedChannels) {
    for (const CodecFormatCase& c : codecFormatCases()) {
        int w = 0, h = 0;
        PixelBuffer rgba = ImageCodec::decodeFromMemory(c.file, &w, &h, GL_UNSIGNED_BYTE, 4, false, false);
        ASSERT_TRUE(rgba) << c.name;
        // The cases are all square, and the sample points below rely on it: one inset, taken from
        // the width, serves both axes.
        ASSERT_EQ(w, h) << c.name;
        const int q = w / 4;  // a point well inside each quadrant
        // The points follow the order of kCodecQuadrants, so index i picks both the place and the
        // expected colour. For w = 8 the inset is 2 and the coordinates are 2 and 5; for w = 16
        // they are 4 and 11.
        const int points[4][2] = {{q, q}, {w - 1 - q, q}, {q, h - 1 - q}, {w - 1 - q, h - 1 - q}};
        for (int i = 0; i < 4; ++i) {
            Bytes expected(kCodecQuadrants[i], kCodecQuadrants[i] + 4);
            if (!c.hasAlpha) expected[3] = 255;
            expectCodecNear(codecPixelAt(rgba.get(), w, points[i][0], points[i][1], 4), expected, c.tolerance,
                            std::string(c.name) + " quadrant " + std::to_string(i));
        }
        // Three channels drop alpha; one channel is stb's luminance of the colour.
        PixelBuffer rgb = ImageCodec::decodeFromMemory(c.file, &w, &h, GL_UNSIGNED_BYTE, 3, false, false);
        ASSERT_TRUE(rgb) << c.name;
        expectCodecNear(codecPixelAt(rgb.get(), w, q, q, 3), {255, 0, 0}, c.tolerance, c.name);
        PixelBuffer grey = ImageCodec::decodeFromMemory(c.file, &w, &h, GL_UNSIGNED_BYTE, 1, false, false);
        ASSERT_TRUE(grey) << c.name;
        // The luminance weights 77, 150 and 29 add up to 256, so white stays at exactly 255 after
        // the shift by 8.
        expectCodecNear(codecPixelAt(grey.get(), w, w - 1 - q, h - 1 - q, 1), {255}, c.tolerance, c.name);
        // For pure red only the first weight counts: 255 * 77 = 19635, and shifted right by 8 that
        // is 76.
        expectCodecNear(codecPixelAt(grey.get(), w, q, q, 1), {(255 * 77) >> 8}, c.tolerance, c.name);
    }
}

TEST(ImageCodecDecode, LibpngGivesTheSamePixelsAsStbForAPlainPng) {
    // Width and height differ here, so a decoder that swapped them would fail the checks below.
    const Bytes file = imagetest::writePng(imagetest::quadrants(8, 6, 4, kCodecQuadrants), 8, 6, 4);
    int w = 0, h = 0, components = 0;
    PixelBuffer viaLibpng = ImageCodec::decodePng(file, &w, &h, &components);
    ASSERT_TRUE(viaLibpng);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 6);
    EXPECT_EQ(components, 4);
    int sw = 0, sh = 0, sc = 0;
    PixelBuffer viaStb(stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &sw, &sh, &sc, 4));
    ASSERT_TRUE(viaStb);
    // Compares all 192 bytes, including the blue stored under alpha 0. If just one of the decoders
    // cleared or premultiplied it, the buffers would differ.
    EXPECT_EQ(std::memcmp(viaLibpng.get(), viaStb.get(), 8 * 6 * 4), 0);
    // Not a PNG at all: libpng is not even started.
    const Bytes bmp = imagetest::writeBmp(imagetest::quadrants(2, 2, 3, kCodecQuadrants), 2, 2, 3);
    EXPECT_FALSE(ImageCodec::decodePng(bmp, &w, &h, &components));
}

// One PNG layout together with the channel count and bytes that libpng should give for it. The
// pictures are 2 x 1, so two pixels are the whole picture.
struct LibpngLayoutCase {
    const char* name;
    Bytes file;
    int components;  // what libpng delivers
    Bytes firstPixels;  // the first two pixels
};

TEST(ImageCodecDecode, LibpngExpandsDepthsPalettesAndTransparency) {
    using imagetest::PngFile;
    using imagetest::scanlines;
    // Entry 0 is (10, 20, 30) and entry 1 is (200, 100, 50). The palette cases store the indices
    // 1, 0, so output that merely followed the palette's own order would not match.
    const Bytes plte{10, 20, 30, 200, 100, 50};
    // Sixteen-bit samples keep their high byte without rounding: 0x7FFF gives 0x7F. The byte 0x40
    // is 01000000 in binary, so its first two 1-bit pixels are 0 and 1, widened to 0 and 255. A
    // grey tRNS of {0, 7} is the 16-bit key 7: the pixel 7 becomes transparent and 9 stays opaque.
    // A palette tRNS may be shorter than the palette; here it covers entry 0, and entry 1 keeps
    // alpha 255.
    std::vector<LibpngLayoutCase> cases{
        {"16-bit RGB is stripped to 8 bits",
         PngFile().header(2, 1, 16, 2).data(scanlines({0x12, 0x34, 0xAB, 0xCD, 0xFF, 0xFF, 0, 0, 0x80, 0, 0x7F, 0xFF}, 12)).end(),
         3, {0x12, 0xAB, 0xFF, 0, 0x80, 0x7F}},
        {"1-bit grey becomes 8-bit grey",
         PngFile().header(2, 1, 1, 0).data(scanlines({0x40}, 1)).end(), 1, {0, 255}},
        {"grey with a tRNS key gains alpha",
         PngFile().header(2, 1, 8, 0).chunk("tRNS", {0, 7}).data(scanlines({7, 9}, 2)).end(), 2, {7, 0, 9, 255}},
        {"a palette becomes RGB",
         PngFile().header(2, 1, 8, 3).chunk("PLTE", plte).data(scanlines({1, 0}, 2)).end(), 3, {200, 100, 50, 10, 20, 30}},
        {"a palette with tRNS becomes RGBA",
         PngFile().header(2, 1, 8, 3).chunk("PLTE", plte).chunk("tRNS", {0}).data(scanlines({1, 0}, 2)).end(), 4,
         {200, 100, 50, 255, 10, 20, 30, 0}},
    };
    for (const LibpngLayoutCase& c : cases) {
        int w = 0, h = 0, components = 0;
        PixelBuffer pixels = ImageCodec::decodePng(c.file, &w, &h, &components);
        ASSERT_TRUE(pixels) << c.name;
        EXPECT_EQ(components, c.components) << c.name;
        EXPECT_EQ(Bytes(pixels.get(), pixels.get() + c.firstPixels.size()), c.firstPixels) << c.name;
    }
}

TEST(ImageCodecDecode, LibpngReadsInterlacedFilesIntoWholeRows) {
    Bytes rgb = imagetest::quadrants(8, 8, 3, kCodecQuadrants);
    // Adam7 splits the 8x8 picture into seven passes; each pass's scanlines are filtered separately.
    static const int kStarts[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                      {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    // Holds the filtered scanlines of the seven passes in file order, 15 lines in all: 15 filter
    // bytes plus 192 bytes of colour.
    Bytes lines;
    // An entry is {first x, first y, step in x, step in y}. The second pass, {4, 0, 8, 8}, holds
    // the single pixel (4, 0); the last, {0, 1, 1, 2}, holds the odd rows in full. At 8 x 8 no
    // pass is empty, so each one writes at least one scanline.
    for (const auto& pass : kStarts) {
        for (int y = pass[1]; y < 8; y += pass[3]) {
            // Each scanline of each pass opens with its own filter byte; 0 means the bytes that
            // follow are stored unfiltered.
            lines.push_back(0);
            for (int x = pass[0]; x < 8; x += pass[2])
                lines.insert(lines.end(), rgb.begin() + (y * 8 + x) * 3, rgb.begin() + (y * 8 + x) * 3 + 3);
        }
    }
    // The last argument of header is the interlace method, where 1 is Adam7. Without it the
    // reordered lines would be read as plain rows of 25 bytes.
    const Bytes file = imagetest::PngFile().header(8, 8, 8, 2, 1).data(lines).end();
    int w = 0, h = 0, components = 0;
    PixelBuffer pixels = ImageCodec::decodePng(file, &w, &h, &components);
    ASSERT_TRUE(pixels);
    ASSERT_EQ(components, 3);
    // Compares the full picture with the uninterlaced source, so a pass left out or put in the
    // wrong place shows up as wrong pixels.
    EXPECT_EQ(Bytes(pixels.get(), pixels.get() + rgb.size()), rgb);
}

TEST(ImageCodecDecode, StbRefusalFallsBackToLibpngInTheRequestedChannels) {
    testing::LogCapture log(LOG_DEBUG);
    // A tRNS longer than the palette: stb_image gives up, libpng warns and drops the chunk.
    const Bytes file = imagetest::PngFile()
                           .header(2, 2, 8, 3)
                           .chunk("PLTE", {10, 20, 30, 200, 100, 50})
                           .chunk("tRNS", {0, 0, 0})
                           .data(imagetest::scanlines({1, 0, 0, 1}, 2))
                           .end();
    int sw = 0, sh = 0, sc = 0;
    // The precondition of the whole test: stb_image has to refuse this file. If it accepted it,
    // the calls below would succeed without the fallback ever running.
    ASSERT_EQ(stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &sw, &sh, &sc, 4), nullptr);

    int w = 0, h = 0;
    // The stored rows are (1, 0) and (0, 1) as palette indices. With the tRNS chunk dropped,
    // libpng delivers three channels, so alpha 255 has to be added on the way to the four
    // requested.
    PixelBuffer rgba = ImageCodec::decodeFromMemory(file, &w, &h, GL_UNSIGNED_BYTE, 4, false, true);
    ASSERT_TRUE(rgba);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
    // Four channels per pixel, flipped: the bottom row (0, 1) comes first.
    EXPECT_EQ(Bytes(rgba.get(), rgba.get() + 16),
              (Bytes{10, 20, 30, 255, 200, 100, 50, 255, 200, 100, 50, 255, 10, 20, 30, 255}));
    EXPECT_TRUE(log.has("ERROR", "libpng_user_warning_fn : tRNS: invalid."));

    PixelBuffer grey = ImageCodec::decodeFromMemory(file, &w, &h, GL_UNSIGNED_BYTE, 1, false, false);
    ASSERT_TRUE(grey);
    // The fallback uses the same luminance weights as stb_image: 15400 + 15000 + 1450 = 31850, and
    // shifted right by 8 that is 124.
    EXPECT_EQ(grey.get()[0], (200 * 77 + 100 * 150 + 50 * 29) >> 8);
    // 5-6-5 packing needs exactly three channels from the fallback too.
    PixelBuffer packed = ImageCodec::decodeFromMemory(file, &w, &h, GL_UNSIGNED_SHORT_5_6_5, 3, false, false);
    ASSERT_TRUE(packed);
    uint16_t first = 0;
    // The buffer is handed out as bytes, so the 16-bit value is copied out with memcpy; reading it
    // through a cast pointer would break the aliasing rules.
    std::memcpy(&first, packed.get(), 2);
    // The first pixel is palette entry 1. Its channels shrink to 25, 25 and 6, which pack to
    // 0xCB26.
    EXPECT_EQ(first, (200 >> 3) << 11 | (100 >> 2) << 5 | (50 >> 3));
}

// Where the segment with the JPEG marker `code` starts (its 0xFF), or the size when there is none.
size_t codecMarkerAt(const Bytes& jpeg, uint8_t code) {
    // Starts behind the two-byte start marker and hops from segment to segment. The loop condition
    // keeps the marker and both length bytes inside the file.
    for (size_t at = 2; at + 4 <= jpeg.size();) {
        // Something other than 0xFF means the walk has left the chain of segments, for example by
        // running into entropy-coded data after a scan header, so the search ends.
        if (jpeg[at] != 0xFF) break;
        if (jpeg[at + 1] == code) return at;
        // The big-endian length counts its own two bytes but not the marker's. A segment at 2 with
        // length 16 is therefore followed by one at 2 + 2 + 16 = 20.
        at += 2 + (size_t{jpeg[at + 2]} << 8 | jpeg[at + 3]);
    }
    // The callers compare this with the file size before using it as an offset.
    return jpeg.size();
}

// Rows of an RGBA block from the top that are opaque, and whether every row after them is fully
// transparent (colour too).
std::pair<int, bool> codecOpaqueRows(const uint8_t* rgba, int width, int height) {
    // Counts rows until the first one holding a pixel whose alpha is not 255. A row that is only
    // partly opaque counts as not opaque, and its opaque pixels then make the second result false.
    int opaque = 0;
    while (opaque < height) {
        bool all = true;
        for (int x = 0; x < width; ++x) all = all && rgba[(static_cast<size_t>(opaque) * width + x) * 4 + 3] == 255;
        if (!all) break;
        ++opaque;
    }
    const size_t from = static_cast<size_t>(opaque) * width * 4, to = static_cast<size_t>(height) * width * 4;
    // When every row is opaque the range is empty and all_of gives true, so a complete picture
    // returns {height, true}.
    return {opaque, std::all_of(rgba + from, rgba + to, [](uint8_t byte) { return byte == 0; })};
}

// A picture whose data stops after its header is read shows the rows that arrived and leaves the
// rest transparent, as a browser does; a picture without alpha gains an alpha channel for it.
TEST(ImageCodecDecode, APictureCutShortKeepsTheRowsThatArrived) {
    testing::LogCapture log(LOG_DEBUG);
    using imagetest::PngFile;
    using imagetest::scanlines;
    // 8 x 8, the top half red and the bottom half blue, rows stored uncompressed: a cut falls
    // between known rows. The data starts after the signature, IHDR and the IDAT chunk's header
    // (41 bytes), its zlib header and stored block header (7 bytes); a row is 1 + 8 x channels.
    auto halves = [](int components) {
        // Both top quadrants are red and both bottom ones blue, so the colour depends on the row
        // alone: rows 0 to 3 are red, 4 to 7 blue.
        Bytes rows = imagetest::quadrants(8, 8, components, {{255, 0, 0, 255}, {255, 0, 0, 255}, {0, 0, 255, 255},
                                                            {0, 0, 255, 255}});
        // Colour type 6 is RGBA and 2 is RGB, each with 8 bits per channel.
        return PngFile().header(8, 8, 8, components == 4 ? 6 : 2).data(scanlines(rows, 8 * components)).end();
    };
    auto cut = [](const Bytes& file, size_t length) {
        return Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length));
    };
    const Bytes rgba = halves(4), rgb = halves(3);
    Bytes badZlib = rgba;
    // Byte 41 is the first byte of the zlib stream. Its low four bits must be 8 for deflate;
    // inverted they are 7, so inflating fails before a single row comes out.
    badZlib[41] ^= 0xFF;
    Bytes jpegRows;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            jpegRows.insert(jpegRows.end(), {uint8_t(y < 32 ? 255 : 0), 0, uint8_t(y < 32 ? 0 : 255)});
    // Where a JPEG's entropy-coded data starts, after its scan header.
    auto scanData = [](const Bytes& file) {
        const size_t at = codecMarkerAt(file, 0xDA);
        // Skips the marker and the scan header, whose length field includes itself. A missing
        // marker or a header at the very end gives the file size, which the ASSERT_LT checks below
        // turn into a failure.
        return at + 4 < file.size() ? at + 2 + (size_t{file[at + 2]} << 8 | file[at + 3]) : file.size();
    };
    const Bytes jpeg = imagetest::writeJpeg(jpegRows, 64, 64, 3, 90);
    const size_t scanDataAt = scanData(jpeg);
    ASSERT_LT(scanDataAt, jpeg.size());
    Bytes greyRows;
    // Row y is filled with the grey value y * 4, from 0 at the top to 252 at the bottom, which is
    // why the grey case expects black in the first pixel.
    for (int y = 0; y < 64; ++y) greyRows.insert(greyRows.end(), 64, uint8_t(y * 4));
    const Bytes grey = imagetest::writeJpeg(greyRows, 64, 64, 1, 90);
    const size_t greyDataAt = scanData(grey);
    ASSERT_LT(greyDataAt, grey.size());
    const Bytes red{255, 0, 0, 255}, blue{0, 0, 255, 255}, black{0, 0, 0, 255};
    // The cut inside row 5 of the RGBA file keeps 41 + 7 + 165 + 10 = 223 bytes: rows 0 to 4 are
    // whole and row 5 has 10 of its 33 bytes, so five rows are opaque. The last of them, row 4, is
    // the first blue one. Empty `top` or `lastOfBottomHalf` bytes skip that colour check.
    const struct {
        const char* name;
        Bytes file;
        int size;
        int components;  // the channels the cut picture decodes to
        int minRows, maxRows;  // opaque rows from the top
        Bytes top, lastOfBottomHalf;
    } cases[] = {
        {"RGBA PNG cut inside row 5", cut(rgba, 41 + 7 + 33 * 5 + 10), 8, 4, 5, 5, red, blue},
        {"RGB PNG cut inside row 5", cut(rgb, 41 + 7 + 25 * 5 + 10), 8, 4, 5, 5, red, blue},
        {"PNG cut after its IDAT chunk's header", cut(rgba, 41), 8, 4, 0, 0, {}, {}},
        {"PNG whose zlib stream is damaged", badZlib, 8, 4, 0, 0, {}, {}},
        // A JPEG has no alpha: the blocks that never came carry the last values on.
        {"JPEG cut halfway through its scan", cut(jpeg, scanDataAt + (jpeg.size() - scanDataAt) / 2), 64, 3, 64, 64,
         red, {}},
        {"JPEG cut after its scan header", cut(jpeg, scanDataAt), 64, 3, 64, 64, {}, {}},
        {"grey JPEG cut halfway through its scan", cut(grey, greyDataAt + (grey.size() - greyDataAt) / 2), 64, 3, 64,
         64, black, {}},
    };
    for (const auto& c : cases) {
        int w = 0, h = 0, components = 0;
        // The probe has to agree with the decode on a cut file too: the RGB PNG is reported with
        // four channels because the missing rows need alpha, and the grey JPEG with three.
        ASSERT_TRUE(ImageCodec::probeDecode(c.file, &w, &h, &components)) << c.name;
        EXPECT_EQ(components, c.components) << c.name;
        PixelBuffer pixels = ImageCodec::decodeFromMemory(c.file, &w, &h, GL_UNSIGNED_BYTE, 4, false, false);
        ASSERT_TRUE(pixels) << c.name;
        ASSERT_EQ(w, c.size) << c.name;
        ASSERT_EQ(h, c.size) << c.name;
        // For a PNG the opaque rows must be exactly those that arrived in full. A JPEG has no
        // alpha, so all 64 rows are opaque and nothing is left for the second check.
        const auto [rows, restEmpty] = codecOpaqueRows(pixels.get(), w, h);
        EXPECT_GE(rows, c.minRows) << c.name;
        EXPECT_LE(rows, c.maxRows) << c.name;
        EXPECT_TRUE(restEmpty) << c.name;
        if (rows > 0 && !c.top.empty()) expectCodecNear(codecPixelAt(pixels.get(), w, 0, 0, 4), c.top, 2, c.name);
        // Looks at the last row that arrived, and only when it lies in the bottom half. With five
        // of eight rows that is row 4, which must be blue.
        if (rows > h / 2 && !c.lastOfBottomHalf.empty())
            expectCodecNear(codecPixelAt(pixels.get(), w, 0, rows - 1, 4), c.lastOfBottomHalf, 2, c.name);
    }
}

TEST(ImageCodecDecode, DamagedInputsGiveNothingAndNeverCrash) {
    testing::LogCapture log(LOG_DEBUG);
    const Bytes png = imagetest::writePng(imagetest::quadrants(16, 16, 4, kCodecQuadrants), 16, 16, 4);
    const Bytes gif = imagetest::writeGif(4, 4, {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}}, Bytes(16, 1));
    const Bytes jpeg = imagetest::writeJpeg(imagetest::quadrants(16, 16, 3, kCodecQuadrants), 16, 16, 3);
    const size_t scanAt = codecMarkerAt(jpeg, 0xDA);
    ASSERT_LT(scanAt, jpeg.size());
    // The IHDR checksum begins at byte 29: 8 of signature, 4 of length, 4 of type and 13 of data
    // come before it.
    Bytes badCrc = png;
    badCrc[29] ^= 0x01;  // IHDR's CRC: libpng refuses; stb_image never looks
    // Cutting at 20 leaves the width in IHDR but not the height. Cutting at 40 is one byte short
    // of a complete IDAT chunk header; with that byte, at 41, a PNG already counts as a picture
    // with no rows yet. The 13 bytes of the GIF are its signature and screen descriptor, without
    // any image.
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"noise", Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"signature only", Bytes(png.begin(), png.begin() + 8)},
        {"png cut in the header", Bytes(png.begin(), png.begin() + 20)},
        {"png cut in its first IDAT chunk's header", Bytes(png.begin(), png.begin() + 40)},
        {"gif header only", Bytes(gif.begin(), gif.begin() + 13)},
        {"jpeg markers only", Bytes{0xFF, 0xD8, 0xFF, 0xD9}},
        {"jpeg cut before its scan", Bytes(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(scanAt))},
    };
    for (const auto& c : cases) {
        // The outputs start at -1, a size no picture has, so the check after the decode can tell
        // that a failed call left the width alone.
        int w = -1, h = -1;
        // Premultiplying and flipping are both switched on, so the failure has to be noticed
        // before either step works on pixels that do not exist.
        EXPECT_FALSE(ImageCodec::decodeFromMemory(c.bytes, &w, &h, GL_UNSIGNED_BYTE, 4, true, true)) << c.name;
        EXPECT_EQ(w, -1) << c.name;
        int components = 0;
        EXPECT_FALSE(ImageCodec::decodePng(c.bytes, &w, &h, &components)) << c.name;
        EXPECT_FALSE(ImageCodec::probeDecode(c.bytes, &w, &h, &components)) << c.name;
    }
    // A cut file ends libpng's read with an error instead of reading what is not there.
    EXPECT_TRUE(log.has("ERROR", "libpng_user_read_data past buffer"));
    int w = 0, h = 0, components = 0;
    EXPECT_FALSE(ImageCodec::decodePng(badCrc, &w, &h, &components));
    EXPECT_TRUE(log.has("ERROR", "libpng_user_error_fn : IHDR: CRC error."));
    // Channel counts that no GL format has.
    EXPECT_FALSE(ImageCodec::decodeFromMemory(png, &w, &h, GL_UNSIGNED_BYTE, 0, false, false));
    EXPECT_FALSE(ImageCodec::decodeFromMemory(png, &w, &h, GL_UNSIGNED_BYTE, 5, false, false));
}

TEST(ImageCodecPixels, PremultiplyActsOnFourChannelsOnly) {
    Bytes rgba{255, 128, 0, 128, 10, 20, 30, 255, 200, 100, 50, 0, 200, 100, 50, 127};
    ASSERT_TRUE(ImageCodec::premultiplyAlpha(4, rgba, 4, 1));
    // Products are divided by 255 and rounded to the nearest value: 200 * 127 / 255 = 99.6 gives
    // 100, and 50 * 127 / 255 = 24.9 gives 25. Alpha 255 leaves a colour as it is, alpha 0 clears
    // it, and alpha itself does not change.
    EXPECT_EQ(rgba, (Bytes{128, 64, 0, 128, 10, 20, 30, 255, 0, 0, 0, 0, 100, 50, 25, 127}));

    Bytes rgb{200, 100, 50, 10, 20, 30};
    // Without an alpha channel there is nothing to multiply by. That counts as success, so a
    // caller need not treat three channels as a special case.
    ASSERT_TRUE(ImageCodec::premultiplyAlpha(3, rgb, 2, 1));
    EXPECT_EQ(rgb, (Bytes{200, 100, 50, 10, 20, 30}));

    // Too few bytes for the size: nothing is touched.
    Bytes shortBlock{255, 255, 255, 0, 255, 255, 255};
    EXPECT_FALSE(ImageCodec::premultiplyAlpha(4, shortBlock, 2, 1));
    // Two RGBA pixels need 8 bytes and there are 7. The first pixel is complete and has alpha 0,
    // so it would have been cleared if work had begun before the size check.
    EXPECT_EQ(shortBlock, (Bytes{255, 255, 255, 0, 255, 255, 255}));
}

TEST(ImageCodecPixels, FlipReversesRowsOfTheGivenWidth) {
    Bytes rows{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};  // three rows of two 2-channel pixels
    // A row is 2 x 2 = 4 bytes. With an odd number of rows the middle one stays where it is.
    ASSERT_TRUE(ImageCodec::flipVertical(rows, 2, 3, 2));
    EXPECT_EQ(rows, (Bytes{9, 10, 11, 12, 5, 6, 7, 8, 1, 2, 3, 4}));
    // Four rows would need 16 bytes and the block has 12. The next call is refused for its zero
    // width, although zero pixels would fit in any block.
    EXPECT_FALSE(ImageCodec::flipVertical(rows, 2, 4, 2));
    EXPECT_FALSE(ImageCodec::flipVertical(rows, 0, 3, 2));

    // Through the decoder: premultiplied first, then flipped.
    const Bytes file = imagetest::writePng({255, 128, 0, 128, 0, 0, 0, 255}, 1, 2, 4);
    int w = 0, h = 0;
    PixelBuffer pixels = ImageCodec::decodeFromMemory(file, &w, &h, GL_UNSIGNED_BYTE, 4, true, true);
    ASSERT_TRUE(pixels);
    // The half-transparent pixel was stored first and comes out last, with its colour already
    // scaled: 255 becomes 128 and 128 becomes 64.
    EXPECT_EQ(Bytes(pixels.get(), pixels.get() + 8), (Bytes{0, 0, 0, 255, 128, 64, 0, 128}));
}

TEST(ImageCodecPixels, ConvertPixelsPacksSixteenBitTypes) {
    testing::LogCapture log(LOG_DEBUG);
    // In 5-6-5 the second case is 16 << 11 | 16 << 5 | 1 = 0x8201. In 4-4-4-4 each channel keeps
    // its high four bits, so 0x12, 0x34, 0x56, 0x78 give 0x1357. In 5-5-5-1 an alpha of 1 already
    // sets the low bit, so that bit is not simply the top bit of alpha.
    const struct {
        GLenum type;
        int components;
        Bytes pixel;
        uint16_t expected;
    } cases[] = {
        {GL_UNSIGNED_SHORT_5_6_5, 3, {255, 255, 255}, 0xFFFF},
        {GL_UNSIGNED_SHORT_5_6_5, 3, {0x80, 0x40, 0x08}, (0x80 >> 3) << 11 | (0x40 >> 2) << 5 | 1},
        {GL_UNSIGNED_SHORT_4_4_4_4, 4, {0x12, 0x34, 0x56, 0x78}, 0x1357},
        {GL_UNSIGNED_SHORT_5_5_5_1, 4, {255, 0, 0, 0}, 0xF800},
        {GL_UNSIGNED_SHORT_5_5_5_1, 4, {255, 0, 0, 1}, 0xF801},
    };
    for (const auto& c : cases) {
        PixelBuffer packed = convert_pixels(c.pixel.data(), 1, 1, c.components, c.type);
        ASSERT_TRUE(packed);
        uint16_t value = 0;
        std::memcpy(&value, packed.get(), 2);
        EXPECT_EQ(value, c.expected) << std::hex << c.type;
    }
    const Bytes rgb{1, 2, 3};
    EXPECT_FALSE(convert_pixels(rgb.data(), 1, 1, 3, GL_UNSIGNED_SHORT_4_4_4_4));
    EXPECT_TRUE(log.has("ERROR", "convert_pixels failed: GL_UNSIGNED_SHORT_4_4_4_4 with 3 components"));
    // The array holds three bytes while the call claims four channels, so the mismatch with the
    // packed type has to be refused before any pixel is read.
    EXPECT_FALSE(convert_pixels(rgb.data(), 1, 1, 4, GL_UNSIGNED_SHORT_5_6_5));
    EXPECT_TRUE(log.has("ERROR", "convert_pixels failed: GL_UNSIGNED_SHORT_5_6_5 with 4 components"));
    // Drops the two errors above, so that the emptiness check covers the GL_FLOAT call alone: an
    // unsupported type is refused without a log line.
    log.clear();
    EXPECT_FALSE(convert_pixels(rgb.data(), 1, 1, 3, GL_FLOAT));
    EXPECT_TRUE(log.empty());
}

TEST(ImageCodecPixels, ComponentsOfFormat) {
    testing::LogCapture log(LOG_DEBUG);
    EXPECT_EQ(ImageCodec::componentsOfFormat(GL_ALPHA), 1);
    EXPECT_EQ(ImageCodec::componentsOfFormat(GL_LUMINANCE), 1);
    EXPECT_EQ(ImageCodec::componentsOfFormat(GL_LUMINANCE_ALPHA), 2);
    EXPECT_EQ(ImageCodec::componentsOfFormat(GL_RGB), 3);
    EXPECT_EQ(ImageCodec::componentsOfFormat(GL_RGBA), 4);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(ImageCodec::componentsOfFormat(GL_DEPTH_COMPONENT), 0);
    // The message prints the format in hexadecimal; GL_DEPTH_COMPONENT is 0x1902.
    EXPECT_TRUE(log.has("WARNING", "Image: unhandled format 1902"));
}

TEST(ImageCodecPixels, ConvertComponentsBetweenEveryCount) {
    const Bytes grey{100};
    const Bytes greyAlpha{100, 7};
    const Bytes rgb{200, 100, 50};
    const Bytes rgba{200, 100, 50, 9};
    // 15400 + 15000 + 1450 = 31850, shifted right by 8, is 124. Every case that goes from colour
    // to grey expects this value.
    const uint8_t luminance = (200 * 77 + 100 * 150 + 50 * 29) >> 8;
    // Grey is copied into each colour channel, colour is reduced to its luminance, and alpha is
    // carried over when both sides have it, set to 255 when only the target does, and dropped when
    // only the source does.
    const struct {
        const Bytes* from;
        int to;
        Bytes expected;
    } cases[] = {
        {&grey, 3, {100, 100, 100}},          {&grey, 4, {100, 100, 100, 255}}, {&greyAlpha, 4, {100, 100, 100, 7}},
        {&greyAlpha, 1, {100}},               {&rgb, 4, {200, 100, 50, 255}},   {&rgb, 1, {luminance}},
        {&rgba, 2, {luminance, 9}},           {&rgba, 3, {200, 100, 50}},       {&rgb, 2, {luminance, 255}},
    };
    for (const auto& c : cases) {
        // The length of the source vector doubles as its channel count, since each source is a
        // single pixel.
        PixelBuffer out = ImageCodec::convertComponents(c.from->data(), 1, 1, static_cast<int>(c.from->size()), c.to);
        ASSERT_TRUE(out);
        EXPECT_EQ(Bytes(out.get(), out.get() + c.to), c.expected) << c.from->size() << " to " << c.to;
    }
    EXPECT_FALSE(ImageCodec::convertComponents(rgb.data(), 1, 1, 3, 0));
}

// The PNG inside a data URL, decoded to RGBA.
Bytes codecDecodeDataUrl(const std::string& url, int* w, int* h) {
    const std::string png = Base64::decode(ImageCodec::extractDataUrlPayload(url));
    const Bytes bytes(png.begin(), png.end());
    PixelBuffer pixels = ImageCodec::decodeFromMemory(bytes, w, h, GL_UNSIGNED_BYTE, 4, false, false);
    // An empty result stands for a failed decode, so the comparison in the caller fails instead of
    // a null buffer being read.
    if (!pixels) return {};
    return Bytes(pixels.get(), pixels.get() + static_cast<size_t>(*w) * *h * 4);
}

TEST(ImageCodecEncode, PngDataUrlRoundTripWithFlipAndResize) {
    // The values are all different apart from the pure colours, and several pixels have low or
    // zero alpha. The round trip thus also shows that encoding neither premultiplies nor drops
    // colour under transparent pixels.
    const Bytes rgba{255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 9, 8, 7, 6, 1, 2, 3, 4, 50, 60, 70, 80};  // 2x3
    // A target size of 0 x 0 keeps the picture's own size, as the 2 x 3 result below confirms.
    const std::string url = ImageCodec::encodePngDataUrl(rgba, 2, 3, false, 0, 0);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    ASSERT_EQ(url.rfind("data:image/png;base64,", 0), 0u);
    int w = 0, h = 0;
    EXPECT_EQ(codecDecodeDataUrl(url, &w, &h), rgba);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 3);

    const Bytes flipped = codecDecodeDataUrl(ImageCodec::encodePngDataUrl(rgba, 2, 3, true, 0, 0), &w, &h);
    EXPECT_EQ(flipped, (Bytes{1, 2, 3, 4, 50, 60, 70, 80, 0, 0, 255, 0, 9, 8, 7, 6, 255, 0, 0, 255, 0, 255, 0, 128}));
    // The flip switch is process-wide and goes off again after the call.
    EXPECT_EQ(codecDecodeDataUrl(ImageCodec::encodePngDataUrl(rgba, 2, 3, false, 0, 0), &w, &h), rgba);

    const Bytes solid(4 * 4 * 4, 200);
    // One axis grows from 4 to 8 while the other shrinks from 4 to 2, so swapped target sizes
    // would be noticed. A solid colour has to come through the resize unchanged.
    const Bytes resized = codecDecodeDataUrl(ImageCodec::encodePngDataUrl(solid, 4, 4, false, 8, 2), &w, &h);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(resized, Bytes(8 * 2 * 4, 200));
    // Fewer pixels than the size needs: nothing is read past them.
    EXPECT_EQ(ImageCodec::encodePngDataUrl(Bytes(15), 2, 2, false, 0, 0), "");
}

TEST(ImageCodecEncode, SaveToFileWritesPngAndJpegThatDecodeBack) {
    testing::TempFolder folder{"image"};
    const Bytes rgb = imagetest::quadrants(16, 16, 3, kCodecQuadrants);
    const std::string png = (folder.path() / "a.png").string();
    const std::string jpg = (folder.path() / "a.jpg").string();
    // This call flips and keeps the size, with false as the last argument for PNG. The next one
    // halves the size without flipping and passes true for JPEG.
    ASSERT_TRUE(ImageCodec::saveToFile(png.c_str(), rgb, 16, 16, true, 16, 16, 3, 0, false));
    ASSERT_TRUE(ImageCodec::saveToFile(jpg.c_str(), rgb, 16, 16, false, 8, 8, 3, 95.9f, true));

    int w = 0, h = 0;
    PixelBuffer fromPng = ImageCodec::decodeFromFile(png.c_str(), &w, &h, GL_UNSIGNED_BYTE, 3, false, false);
    ASSERT_TRUE(fromPng);
    EXPECT_EQ(w, 16);
    // Written flipped: the blue bottom-left quadrant is now on top.
    EXPECT_EQ(codecPixelAt(fromPng.get(), w, 2, 2, 3), (Bytes{0, 0, 255}));
    // The point (13, 13) lies in the bottom-right quadrant, which after the flip shows the former
    // top-right green.
    EXPECT_EQ(codecPixelAt(fromPng.get(), w, 13, 13, 3), (Bytes{0, 255, 0}));

    PixelBuffer fromJpg = ImageCodec::decodeFromFile(jpg.c_str(), &w, &h, GL_UNSIGNED_BYTE, 3, false, false);
    ASSERT_TRUE(fromJpg);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 8);
    // At 8 x 8 the whole picture is one luminance block holding all four colours, so the loss is
    // larger than for one colour per block, and the tolerance is 12.
    expectCodecNear(codecPixelAt(fromJpg.get(), w, 1, 1, 3), {255, 0, 0}, 12, "jpeg top-left");
    expectCodecNear(codecPixelAt(fromJpg.get(), w, 6, 6, 3), {255, 255, 255}, 12, "jpeg bottom-right");
    // A 16 x 16 RGB picture needs 768 bytes; ten are refused.
    EXPECT_FALSE(ImageCodec::saveToFile(png.c_str(), Bytes(10), 16, 16, false, 16, 16, 3, 0, false));
}

TEST(ImageCodecEncode, ResizeKeepsSolidColoursAndAveragesEdges) {
    const Bytes solid{10, 20, 30, 10, 20, 30, 10, 20, 30, 10, 20, 30};
    // The caller provides the output at its full size, here 48 bytes; resizePixels does not grow
    // it, as the last check of this test shows.
    Bytes big(4 * 4 * 3);
    ASSERT_TRUE(ImageCodec::resizePixels(solid, 2, 2, big, 4, 4, 3));
    for (size_t i = 0; i < big.size(); i += 3) EXPECT_EQ(Bytes(big.begin() + i, big.begin() + i + 3), (Bytes{10, 20, 30}));

    const Bytes ramp{0, 0, 255, 255};  // one row, one channel
    Bytes half(2);
    ASSERT_TRUE(ImageCodec::resizePixels(ramp, 4, 1, half, 2, 1, 1));
    // Plain averaging of pairs would give exactly 0 and 255. The bounds leave room for a wider
    // filter that mixes in some of the other half, while still requiring a dark left and a bright
    // right pixel.
    EXPECT_LT(half[0], 64);
    EXPECT_GT(half[1], 191);
    Bytes tooSmall(3);
    // The target needs 2 x 2 x 1 = 4 bytes and has 3, so the call fails instead of writing past
    // the end.
    EXPECT_FALSE(ImageCodec::resizePixels(ramp, 4, 1, tooSmall, 2, 2, 1));
}

TEST(ImageCodecDataUrl, PayloadExtraction) {
    // The payload is found relative to the ";": the leading "x" in the third row moves everything
    // by one and the result still begins right after the comma. Text before a "?" is taken as the
    // payload when there is no data URL, while bare text with neither mark, such as "QUJDRA==",
    // gives nothing.
    const struct {
        const char* text;
        const char* payload;
    } cases[] = {
        {"data:image/png;base64,QUJD", "QUJD"},
        {"data:image/jpeg;base64,/9j/", "/9j/"},
        {"xdata:image/png;base64,AAAA", "AAAA"},
        {"data:image/png;base64,", ""},
        {"data:image/png;base64", ""},  // cut before the payload: nothing, not past the end
        {"data:image/png;bas", ""},
        {"data:image/png;", ""},
        {"data:image", ""},
        {"data:image/png,QUJD", "age/png,QUJD"},  // no ";": from index 7
        {"QUJD?v=3", "QUJD"},
        {"?", ""},
        {"data:imag", ""},
        {"QUJDRA==", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ImageCodec::extractDataUrlPayload(c.text), c.payload) << c.text;
}

TEST(ImageCodecDecode, FilesDecodeByNameAndThroughTheFileSystem) {
    testing::TempFolder folder{"image"};
    const Bytes file = imagetest::writePng(imagetest::quadrants(4, 4, 4, kCodecQuadrants), 4, 4, 4);
    imagetest::writeFile(folder.path() / "bundle" / "pic.png", file);
    const std::string absolute = (folder.path() / "bundle" / "pic.png").string();
    // The bundle directory outlives this test, so the previous one is kept and put back at the
    // end. Otherwise later tests would look up relative names in this test's temporary folder.
    const std::string previousBundle = FileSystem::bundleDirectory();
    FileSystem::setBundleDirectory((folder.path() / "bundle").string());

    int w = 0, h = 0;
    PixelBuffer byName = ImageCodec::decodeFromFile(absolute.c_str(), &w, &h, GL_UNSIGNED_BYTE, 4, false, false);
    ASSERT_TRUE(byName);
    // A relative name is a bundle (or package) file, read through the file system.
    PixelBuffer relative = ImageCodec::decodeFromFile("pic.png", &w, &h, GL_UNSIGNED_BYTE, 4, false, false);
    ASSERT_TRUE(relative);
    EXPECT_EQ(std::memcmp(byName.get(), relative.get(), 4 * 4 * 4), 0);
    // The top-right pixel with its alpha of 128 shows that reading through the file system gives
    // the real picture, not just two buffers that happen to agree.
    EXPECT_EQ(codecPixelAt(relative.get(), w, 3, 0, 4), (Bytes{0, 255, 0, 128}));

    // A null name and a missing file both come back as an empty buffer.
    EXPECT_FALSE(ImageCodec::decodeFromFile(nullptr, &w, &h, GL_UNSIGNED_BYTE, 4, false, false));
    EXPECT_FALSE(ImageCodec::decodeFromFile("missing.png", &w, &h, GL_UNSIGNED_BYTE, 4, false, false));
    FileSystem::setBundleDirectory(previousBundle);
}

// The largest single allocation made while it lives, seen through the sanitizer's allocator;
// unknown (0) in a build without one.
class LargestAllocation {
public:
    // The flag and the maximum are static, because the allocator hooks are plain functions with no
    // object to write to. Two instances alive at once would therefore reset and stop each other;
    // use one at a time.
    LargestAllocation() { watching().store(true); largest().store(0); }
    ~LargestAllocation() { watching().store(false); }
    size_t bytes() const { return largest().load(); }
    // Says whether bytes() means anything. Callers have to ask first, since 0 from an unhooked
    // build would pass any upper bound.
    static bool measured() { return installed; }

private:
    // A static inside a function is ready on first use, so a hook that fires while other globals
    // are still being set up finds it initialised. It is atomic because allocations can come from
    // any thread.
    static std::atomic<bool>& watching() {
        static std::atomic<bool> flag{false};
        return flag;
    }
    static std::atomic<size_t>& largest() {
        static std::atomic<size_t> value{0};
        return value;
    }
#ifdef LARCH_CODEC_TEST_ASAN
    static void onMalloc(const volatile void*, size_t size) {
        // The hooks stay installed for the rest of the process, so allocations made while no
        // instance is watching are let through here.
        if (!watching().load()) return;
        size_t seen = largest().load();
        // A failed exchange reloads `seen`, so the loop ends once this size is stored or another
        // thread has stored one at least as large. With 100 recorded and threads bringing 200 and
        // 300, the result is 300 in either order.
        while (size > seen && !largest().compare_exchange_weak(seen, size)) {}
    }
    // The installer takes its hooks as a pair, so this empty one accompanies onMalloc.
    static void onFree(const volatile void*) {}
    // Runs once while globals are initialised, before any test. The installer returns 0 when it
    // could not register the hooks, and measured() then reports false.
    static inline const bool installed = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree) != 0;
#else
    // Keeps measured() available without the sanitizer, so the test compiles unchanged and merely
    // skips the size check.
    static inline const bool installed = false;
#endif
};

// A picture of a few dozen bytes whose chunk claims 1.8 GB (a hostile captcha or icon): refused
// from the chunk headers, before either decoder reserves what the chunk claims.
TEST(ImageCodecDecode, AChunkClaimingMoreThanThePictureHoldsIsRefusedBeforeAnyReservation) {
    testing::LogCapture log;
    const Bytes picture = imagetest::PngFile().header(1, 1, 8, 6).data({0, 1, 2, 3, 4}).end();
    Bytes lying(picture.begin(), picture.begin() + 33);  // signature and IHDR
    // 0x6FFFFFF0 is 1879048176, below the 2^31 - 1 that PNG allows for a chunk length. The number
    // is legal in itself; only comparing it with the bytes present reveals the problem.
    imagetest::putBigEndian32(lying, 0x6FFFFFF0u);
    // The data ends the file: no checksum and no IEND follow it.
    lying.insert(lying.end(), {'I', 'D', 'A', 'T', 0x78, 0x01, 1, 4, 0, 0xFB, 0xFF, 0, 1, 2, 3, 4});
    // Image data that stops short is read as a download cut there: the row that arrived is shown.
    const struct {
        const char* type;
        // The width expected after decodeFromMemory. 1 means the picture is shown; -1 means it is
        // refused and the output stays untouched.
        int width;
    } cases[] = {{"IDAT", 1}, {"tEXt", -1}, {"zTXt", -1}};
    for (const auto& [type, shown] : cases) {
        // The type follows the 33 bytes of signature and IHDR and the 4 of the length, so it
        // starts at 37. Only these four bytes change between the cases.
        std::copy(type, type + 4, lying.begin() + 37);
        int width = -1, height = -1, components = 0;
        // Created after the input is built and kept alive through both decoders, so the maximum
        // covers the two calls together.
        LargestAllocation largest;
        EXPECT_EQ(ImageCodec::decodeFromMemory(lying, &width, &height, GL_UNSIGNED_BYTE, 4, false, false) != nullptr,
                  shown == 1)
            << type;
        EXPECT_EQ(width, shown) << type;
        // Reset because the IDAT case has just set it to 1. decodePng refuses all three files,
        // including the one decodeFromMemory shows as a cut download.
        width = -1;
        EXPECT_FALSE(ImageCodec::decodePng(lying, &width, &height, &components)) << type;
        EXPECT_EQ(width, -1) << type;
        if (LargestAllocation::measured()) {
            // One MiB is far above what a 1 x 1 picture needs and far below the claimed length, so
            // only a reservation made on the chunk's word can exceed it.
            EXPECT_LT(largest.bytes(), size_t{1} << 20) << type;
        }
    }
    // A picture whose chunks fit still decodes.
    int width = 0, height = 0;
    EXPECT_TRUE(ImageCodec::decodeFromMemory(picture, &width, &height, GL_UNSIGNED_BYTE, 4, false, false));
}

TEST(ImageCodecDecode, PicturesOverTheLimitsAreRefusedFromTheirHeader) {
    testing::LogCapture log;
    // A valid IHDR declaring 20000 x 20000 RGBA, one short IDAT: 1.6 GB if it were decoded.
    const Bytes huge = imagetest::PngFile().header(20000, 20000, 8, 6).data({0, 1, 2, 3, 4}).end();
    int width = -1, height = -1, components = 0;
    EXPECT_FALSE(ImageCodec::decodeFromMemory(huge, &width, &height, GL_UNSIGNED_BYTE, 4, false, false));
    EXPECT_FALSE(ImageCodec::decodePng(huge, &width, &height, &components));
    EXPECT_EQ(width, -1);
    // Counts the refusals in the log. Each of the two calls has to add exactly one, which shows
    // that both stop for the size and not for the short data.
    int refusals = 0;
    for (const testing::LogLine& line : log.all())
        refusals += line.text.find("Image: a picture of 20000x20000 is over the size limit") != std::string::npos;
    EXPECT_EQ(refusals, 2) << "each decoder refused from the header";

    // Each bound alone, on both decoders, for a 9 x 2 picture.
    const Bytes wide = imagetest::writePng(imagetest::quadrants(9, 2, 4, kCodecQuadrants), 9, 2, 4);
    // The picture has 9 x 2 = 18 pixels and a longest side of 9. Both bounds are inclusive: 18
    // pixels pass and 17 do not, side 9 passes and 8 does not. A maximum side of 0 switches that
    // bound off.
    const struct {
        uint64_t maxPixels;
        int maxSide;
        bool decodes;
    } cases[] = {{18, 0, true}, {17, 0, false}, {1000, 9, true}, {1000, 8, false}, {18, 9, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.maxPixels) + " pixels, side " + std::to_string(c.maxSide));
        const PictureLimits limits{c.maxPixels, c.maxSide};
        // Checks the rule itself beside the decoders, so a failure shows whether the limit or a
        // decoder's use of it is wrong.
        EXPECT_EQ(limits.allows(9, 2), c.decodes);
        EXPECT_EQ(ImageCodec::decodeFromMemory(wide, &width, &height, GL_UNSIGNED_BYTE, 4, false, false, limits) !=
                      nullptr,
                  c.decodes);
        EXPECT_EQ(ImageCodec::decodePng(wide, &width, &height, &components, limits) != nullptr, c.decodes);
    }
    // With the default limits a negative side is refused, 8192 x 8192 = 67108864 pixels are still
    // allowed, and one more column is too much.
    EXPECT_FALSE(PictureLimits{}.allows(-1, 1));
    EXPECT_TRUE(PictureLimits{}.allows(8192, 8192));
    EXPECT_FALSE(PictureLimits{}.allows(8193, 8192));
}

}  // namespace
}  // namespace larch

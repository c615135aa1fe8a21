// The shown size of a picture read from its header and EXIF orientation: PNG and JPEG, both byte
// orders, turned and unturned, and EXIF blocks whose offsets lead outside the bytes.
#include "platform/ui/image_file_size.h"

#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using platform::ui::PixelSize;

namespace {

using Bytes = std::vector<uint8_t>;

// Appends the low 16 bits, high byte first. Higher bits are dropped, which be32 relies on being
// harmless after its own masking and shifting.
void be16(Bytes& out, uint32_t v) { out.insert(out.end(), {uint8_t(v >> 8), uint8_t(v)}); }
void be32(Bytes& out, uint32_t v) { be16(out, v >> 16), be16(out, v & 0xFFFF); }

// A TIFF block whose first directory holds the orientation entry; `ifdOffset` may point elsewhere.
Bytes tiff(bool little, int orientation, uint32_t ifdOffset = 8) {
    // The byte order mark and the number 42, itself written in that order, open a TIFF header. The
    // directory offset that follows completes its 8 bytes, so the default offset of 8 points right
    // behind the header.
    Bytes out = little ? Bytes{'I', 'I', 42, 0} : Bytes{'M', 'M', 0, 42};
    const auto u16 = [&](uint32_t v) {
        if (little) out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8)});
        else be16(out, v);
    };
    // Built from two u16 calls: the halves are ordered here and the bytes inside each half there.
    const auto u32 = [&](uint32_t v) {
        if (little) u16(v & 0xFFFF), u16(v >> 16);
        else u16(v >> 16), u16(v & 0xFFFF);
    };
    u32(ifdOffset);
    // Each entry takes 12 bytes: tag, type, count and a four-byte value. The orientation is
    // therefore found only by a reader that steps over the first entry correctly.
    u16(2);                                   // two entries: another tag first
    u16(0x010F), u16(2), u32(4), u32(0);      // make, ASCII
    // Type 3 is a 16-bit number. It fills the first two bytes of the value field in either byte
    // order, and the zero after it pads the field to four.
    u16(0x0112), u16(3), u32(1), u16(static_cast<uint32_t>(orientation)), u16(0);
    // A next-directory offset of zero ends the chain.
    u32(0);
    return out;
}

// Writes the markers and header segments only, with no scan data, which is enough for reading a
// size. An empty `exif` leaves out the APP1 segment.
Bytes jpeg(int width, int height, const Bytes& exif) {
    Bytes out{0xFF, 0xD8};
    if (!exif.empty()) {
        out.insert(out.end(), {0xFF, 0xE1});
        // The segment length counts its own two bytes and the six of the "Exif" prefix, but not
        // the marker. A 38-byte block gives 46.
        be16(out, static_cast<uint32_t>(exif.size() + 8));
        // The explicit length of 6 keeps the two zero bytes, which a plain C string would drop.
        for (char c : std::string("Exif\0\0", 6)) out.push_back(static_cast<uint8_t>(c));
        out.insert(out.end(), exif.begin(), exif.end());
    }
    out.insert(out.end(), {0xFF, 0xC0});
    // The frame header stores the height before the width. Its length is 2 + 1 + 2 + 2 + 1 + 3 * 3
    // = 17, with three bytes for each of the three components.
    be16(out, 17), out.push_back(8), be16(out, static_cast<uint32_t>(height)), be16(out, static_cast<uint32_t>(width));
    out.push_back(3);
    for (int c = 0; c < 3; ++c) out.insert(out.end(), {uint8_t(c + 1), 0x11, 0});
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

// The length field counts the data alone, not the type or the crc. `type` must have at least four
// characters.
void chunk(Bytes& out, const char* type, const Bytes& data) {
    be32(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    be32(out, 0);  // the crc is not read for a size
}

Bytes png(int width, int height, const Bytes& exif) {
    Bytes out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr;
    be32(ihdr, static_cast<uint32_t>(width)), be32(ihdr, static_cast<uint32_t>(height));
    // Eight bits per channel, colour type 6 (RGBA), then compression, filter and interlace
    // methods, which brings the header data to 13 bytes.
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    chunk(out, "IHDR", ihdr);
    // A PNG carries the bare TIFF block, without the "Exif" prefix a JPEG needs.
    if (!exif.empty()) chunk(out, "eXIf", exif);
    chunk(out, "IDAT", {});
    chunk(out, "IEND", {});
    return out;
}

}  // namespace

// Orientations 5 to 8 include a quarter turn and swap width and height, while 1 to 4 keep them. An
// unreadable orientation must not cost the picture its size, so the last rows expect nullopt
// together with the stored 40 x 30.
TEST(ImageFileSize, QuarterTurnedOrientationsSwapTheSidesInEitherFormatAndByteOrder) {
    struct Case {
        const char* what;
        Bytes bytes;
        std::optional<int> orientation;
        PixelSize size;
    };
    const Case cases[] = {
        {"jpeg without exif", jpeg(40, 30, {}), std::nullopt, {40, 30}},
        {"jpeg 1 little", jpeg(40, 30, tiff(true, 1)), 1, {40, 30}},
        {"jpeg 3 big", jpeg(40, 30, tiff(false, 3)), 3, {40, 30}},
        {"jpeg 5 little", jpeg(40, 30, tiff(true, 5)), 5, {30, 40}},
        {"jpeg 6 big", jpeg(40, 30, tiff(false, 6)), 6, {30, 40}},
        {"jpeg 8 little", jpeg(40, 30, tiff(true, 8)), 8, {30, 40}},
        {"png 7", png(12, 5, tiff(false, 7)), 7, {5, 12}},
        {"png 2", png(12, 5, tiff(true, 2)), 2, {12, 5}},
        {"png without exif", png(12, 5, {}), std::nullopt, {12, 5}},
        // Orientations that do not read leave the picture as it is.
        {"orientation 9", jpeg(40, 30, tiff(true, 9)), std::nullopt, {40, 30}},
        {"directory past the end", jpeg(40, 30, tiff(true, 6, 4000)), std::nullopt, {40, 30}},
        {"directory inside the header", jpeg(40, 30, tiff(false, 6, 2)), std::nullopt, {40, 30}},
        {"not a tiff block", jpeg(40, 30, Bytes{'X', 'X', 0, 0, 0, 0, 0, 8}), std::nullopt, {40, 30}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::ui::exifOrientation(c.bytes), c.orientation) << c.what;
        EXPECT_EQ(platform::ui::imagePixelSize(c.bytes), c.size) << c.what;
    }
}

TEST(ImageFileSize, ADirectoryCountRunningPastTheBytesReadsNoOrientation) {
    Bytes block = tiff(true, 6);
    // Bytes 8 and 9 hold the entry count, behind the 8-byte header.
    block[8] = 0xFF, block[9] = 0xFF;  // 65535 entries, and the block ends after the first
    // 8 + 2 + 12 = 22 bytes keep the header, the count and the first entry, and cut off the
    // orientation. The JPEG segment around the block is still sized correctly, so only the
    // directory's count is false.
    block.resize(22);
    EXPECT_EQ(platform::ui::exifOrientation(jpeg(40, 30, block)), std::nullopt);
    Bytes cut = jpeg(40, 30, tiff(true, 6));
    // The cut leaves the start marker, the segment's marker, length and prefix (12 bytes) and the
    // 8-byte TIFF header. The segment's length would lead to byte 50.
    cut.resize(20);  // the APP1 segment claims more than there is
    EXPECT_EQ(platform::ui::exifOrientation(cut), std::nullopt);
}

TEST(ImageFileSize, FilesAreReadByTheirStartAndWhatIsNoPictureHasNoSize) {
    larch::testing::TempFolder folder("image-size");
    const auto write = [&](const std::string& name, const Bytes& bytes) {
        // The stream is a temporary that closes at the end of the statement, so the bytes are on
        // disk before the path is returned and read.
        std::ofstream(folder.file(name), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                                  static_cast<std::streamsize>(bytes.size()));
        return folder.file(name);
    };
    EXPECT_EQ(platform::ui::imagePixelSizeOfFile(write("turned.jpg", jpeg(640, 480, tiff(false, 6)))), (PixelSize{480, 640}));
    EXPECT_EQ(platform::ui::imagePixelSizeOfFile(write("plain.png", png(3, 9, {}))), (PixelSize{3, 9}));
    // Unknown content, an empty file and a path with no file all give nullopt, whatever the file
    // extension says.
    EXPECT_EQ(platform::ui::imagePixelSizeOfFile(write("text.txt", Bytes{'h', 'i'})), std::nullopt);
    EXPECT_EQ(platform::ui::imagePixelSizeOfFile(write("empty.png", {})), std::nullopt);
    EXPECT_EQ(platform::ui::imagePixelSizeOfFile(folder.file("none.png")), std::nullopt);
}

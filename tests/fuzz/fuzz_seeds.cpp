// Seed inputs of the fuzz targets. Pictures come from stb_image_write and from a small PNG writer
// here (palette, 16-bit, 1-bit grey and interlaced layouts that take other decoder paths);
// packages from the test support's ZIP writer; texts are written out below.
#include "tests/fuzz/fuzz_seeds.h"

#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/fuzz_targets.h"

#include "engine/core/base64.h"
#include "engine/render2d/displaylist/render_command_buffer.h"
#include "engine/services/fs/rc4.h"
#include "platform/foundation/base64.h"
#include "platform/foundation/gzip.h"
#include "sdk/hv/core/scrambler.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"
#include "tests/support/zip_writer.h"

#include <stb/stb_image_write.h>
#include <zlib.h>

#include <bit>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace larch::fuzz {
namespace {

using SeedBytes = std::vector<uint8_t>;

// Copies by the view's length, so a NUL inside the text is kept as long as the caller passes a
// view or string that knows its length.
SeedBytes seedText(std::string_view text) { return {text.begin(), text.end()}; }

// Mostly used to put a target's control byte in front of its data: {{0x3E}, picture} gives the
// byte 0x3E followed by the picture's bytes.
SeedBytes seedJoin(std::initializer_list<SeedBytes> parts) {
    SeedBytes out;
    for (const SeedBytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// ---- pictures

void seedAppendWritten(void* context, void* data, int size) {
    // The stb_image_write callback: context is the SeedBytes given to the writer. One picture may
    // arrive in several calls, so each call appends instead of replacing what is there.
    auto* out = static_cast<SeedBytes*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

// A small gradient with the given channels.
SeedBytes seedPixels(int width, int height, int channels) {
    // Rows from the top, pixels from the left, channels interleaved, with no padding between rows.
    // Values wrap at 256: in a 4 x 3 RGBA picture the last byte is 3 * 40 + 2 * 70 + 3 * 50 = 410,
    // stored as 154.
    SeedBytes pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c) pixels.push_back(static_cast<uint8_t>(x * 40 + y * 70 + c * 50));
    return pixels;
}

// The formats that stb_image_write can produce; seedEncoded has one case for each.
enum class SeedFormat { kPng, kJpeg, kBmp, kTga, kHdr };

// Encodes the same gradient in the chosen format, so that seeds of equal size and channels differ
// only in their container. The pixels and out must outlive the writer call, which reaches out
// through the callback's context pointer.
SeedBytes seedEncoded(SeedFormat format, int width, int height, int channels) {
    const SeedBytes pixels = seedPixels(width, height, channels);
    SeedBytes out;
    switch (format) {
    case SeedFormat::kPng:
        // The last argument is the row stride in bytes. seedPixels packs its rows, so it is width
        // times channels: 16 for a picture 4 pixels wide with 4 channels.
        stbi_write_png_to_func(seedAppendWritten, &out, width, height, channels, pixels.data(), width * channels);
        break;
    case SeedFormat::kJpeg:
        // The 90 is the JPEG quality. The format is lossy, so these seeds hold only an
        // approximation of the gradient.
        stbi_write_jpg_to_func(seedAppendWritten, &out, width, height, channels, pixels.data(), 90);
        break;
    case SeedFormat::kBmp:
        stbi_write_bmp_to_func(seedAppendWritten, &out, width, height, channels, pixels.data());
        break;
    case SeedFormat::kTga:
        stbi_write_tga_to_func(seedAppendWritten, &out, width, height, channels, pixels.data());
        break;
    case SeedFormat::kHdr: {
        // The HDR writer takes floats instead of bytes. Dividing by 64 spreads the byte range over
        // 0 to about 3.98, so that larger gradients also contain light values above 1, which byte
        // formats can't express.
        std::vector<float> light(pixels.begin(), pixels.end());
        for (float& value : light) value /= 64.0f;
        stbi_write_hdr_to_func(seedAppendWritten, &out, width, height, channels, light.data());
        break;
    }
    }
    return out;
}

// PNG stores its integers with the high byte first, whatever the host's order. The shifts 24, 16,
// 8 and 0 turn 258 into 00 00 01 02.
void seedPutBigEndian(SeedBytes& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// Appends a whole chunk: length, type, data, checksum. The type must point to at least four
// characters, as exactly four are copied. Empty data is valid and gives the 12 bytes of an IEND
// chunk.
void seedPngChunk(SeedBytes& out, const char* type, const SeedBytes& data) {
    seedPutBigEndian(out, static_cast<uint32_t>(data.size()));
    // The length field counts the data alone, while the checksum covers type and data but not the
    // length. Noting the position after the length is written marks where the checksummed part
    // begins.
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // Must come after both inserts, since it reads type and data back from out, and before the
    // checksum itself is appended.
    const uLong crc = crc32(0, out.data() + start, static_cast<uInt>(out.size() - start));
    seedPutBigEndian(out, static_cast<uint32_t>(crc));
}

// Describes a PNG that seedPng writes out field by field. Nothing is derived or compared, so the
// caller has to make the scanlines fit the rest: a 2 x 2 picture at 8 bits with a palette needs
// two rows of one filter byte and two indexes, 6 bytes in all.
struct SeedPngLayout {
    uint32_t width;
    uint32_t height;
    uint8_t bitDepth;
    uint8_t colorType;
    uint8_t interlace;
    SeedBytes scanlines;  // each row led by its filter byte, in pass order when interlaced
    SeedBytes palette;    // PLTE when not empty
    SeedBytes transparency;  // tRNS when not empty
};

// Writes the signature and then the chunks in the order PNG demands: IHDR first, the palette
// before the transparency that refers to it, both before the pixel data, and IEND last.
SeedBytes seedPng(const SeedPngLayout& layout) {
    SeedBytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    SeedBytes header;
    seedPutBigEndian(header, layout.width);
    seedPutBigEndian(header, layout.height);
    // The two zeros between colour type and interlace are the compression and filter methods, for
    // which PNG defines no other value.
    header.insert(header.end(), {layout.bitDepth, layout.colorType, 0, 0, layout.interlace});
    seedPngChunk(out, "IHDR", header);
    if (!layout.palette.empty()) seedPngChunk(out, "PLTE", layout.palette);
    if (!layout.transparency.empty()) seedPngChunk(out, "tRNS", layout.transparency);
    // packedSize is read and written by zlib. It goes in as the room available, the worst case
    // from compressBound, and comes back as the bytes used; the resize below cuts the unused tail
    // so that it does not end up inside IDAT.
    uLongf packedSize = compressBound(static_cast<uLong>(layout.scanlines.size()));
    SeedBytes packed(packedSize);
    // The 9 is zlib's strongest compression level. A failure is reported through require, the same
    // check the targets use for their properties.
    require(compress2(packed.data(), &packedSize, layout.scanlines.data(), static_cast<uLong>(layout.scanlines.size()),
                      9) == Z_OK,
            "seed PNG data compresses");
    packed.resize(packedSize);
    seedPngChunk(out, "IDAT", packed);
    seedPngChunk(out, "IEND", {});
    return out;
}

// Layouts that the stb_image writer never makes.
std::vector<FuzzSeed> seedHandmadePngs() {
    // The zeros leading each scanline mean no filter. The palette picture has three colours with
    // alphas 255, 128 and 0. The 16-bit one needs 8 bytes for an RGBA pixel, so eight 8-bit
    // channels stand in for four wide ones. At 1 bit, 8 pixels fill one byte. The grey
    // transparency {0, 10} is the 16-bit value 10, which matches the first pixel. At 1 x 1, only
    // the first interlace pass holds a pixel, so a single scanline is enough.
    return {
        {"png-palette-trns", seedPng({2, 2, 8, 3, 0, {0, 0, 1, 0, 2, 0}, {255, 0, 0, 0, 255, 0, 0, 0, 255}, {255, 128, 0}})},
        {"png-rgba16", seedPng({2, 1, 16, 6, 0, seedJoin({{0}, seedPixels(2, 1, 8)}), {}, {}})},
        {"png-grey1", seedPng({8, 2, 1, 0, 0, {0, 0xAA, 0, 0x55}, {}, {}})},
        {"png-grey-trns", seedPng({2, 1, 8, 0, 0, {0, 10, 200}, {}, {0, 10}})},
        {"png-interlaced", seedPng({1, 1, 8, 2, 1, {0, 200, 100, 50}, {}, {}})},
    };
}

// The well-known smallest picture of that format: one white pixel, a two-colour table.
SeedBytes seedGif() {
    return {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0,
            0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 1, 0, 0x3B};
}

// A picture before any target's control byte is added. The png flag marks those that also make
// sense for the libpng-only reader; seedsImageDecode uses it to choose the extra seeds.
struct SeedPicture {
    std::string name;
    SeedBytes bytes;
    bool png;
};

// Twelve pictures from the list and the five handmade PNGs. Odd sizes are deliberate inputs for
// padding: a 9 x 3 JPEG does not fill its 8 x 8 blocks, and BMP pads 3 RGB pixels, 9 bytes, to a
// row of 12. The PNM ones are a text header followed by raw bytes, 2 * 1 * 3 = 6 of them for P6.
std::vector<SeedPicture> seedPictures() {
    std::vector<SeedPicture> pictures = {
        {"png-rgba", seedEncoded(SeedFormat::kPng, 4, 3, 4), true},
        {"png-rgb", seedEncoded(SeedFormat::kPng, 3, 2, 3), true},
        {"png-grey-alpha", seedEncoded(SeedFormat::kPng, 3, 2, 2), true},
        {"png-grey", seedEncoded(SeedFormat::kPng, 5, 1, 1), true},
        {"jpeg-rgb", seedEncoded(SeedFormat::kJpeg, 8, 8, 3), false},
        {"jpeg-grey", seedEncoded(SeedFormat::kJpeg, 9, 3, 1), false},
        {"bmp-rgb", seedEncoded(SeedFormat::kBmp, 3, 2, 3), false},
        {"tga-rgba", seedEncoded(SeedFormat::kTga, 3, 2, 4), false},
        {"hdr-rgb", seedEncoded(SeedFormat::kHdr, 2, 2, 3), false},
        {"gif", seedGif(), false},
        {"pnm-p6", seedJoin({seedText("P6\n2 1\n255\n"), seedPixels(2, 1, 3)}), false},
        {"pnm-p5", seedJoin({seedText("P5 2 2 255\n"), seedPixels(2, 2, 1)}), false},
    };
    // The name is copied and the bytes moved out of the temporary list. The flag is a fixed true
    // because this list holds nothing but PNGs.
    for (FuzzSeed& seed : seedHandmadePngs()) pictures.push_back({seed.name, std::move(seed.bytes), true});
    return pictures;
}

// Multiplies each picture by the ways to decode it: header, RGBA and one packed type, plus libpng
// alone for PNGs. With 17 pictures, 9 of them PNG, that makes 60 seeds before the two refused
// ones.
std::vector<FuzzSeed> seedsImageDecode() {
    // Control bytes: 0 header reader, 1 libpng alone; 0x3E RGBA premultiplied and flipped; the
    // packed types 5-6-5, 4-4-4-4 and 5-5-5-1 in turn.
    constexpr uint8_t kPacked[] = {0x42, 0x82, 0xC2};
    std::vector<FuzzSeed> seeds;
    // Lives outside the loop so that the packed types rotate over the pictures: the first gets
    // 0x42, the second 0x82, the third 0xC2 and the fourth 0x42 again. Inserting a picture
    // therefore shifts the type of those after it.
    size_t turn = 0;
    for (const SeedPicture& picture : seedPictures()) {
        seeds.push_back({picture.name + "-header", seedJoin({{0x00}, picture.bytes})});
        seeds.push_back({picture.name + "-rgba", seedJoin({{0x3E}, picture.bytes})});
        seeds.push_back({picture.name + "-packed", seedJoin({{kPacked[turn++ % std::size(kPacked)]}, picture.bytes})});
        if (picture.png) seeds.push_back({picture.name + "-libpng", seedJoin({{0x01}, picture.bytes})});
    }
    // A good JPEG behind the control byte for libpng alone: the refusal comes from the choice of
    // reader, not from damage to the picture.
    seeds.push_back({"jpeg-to-libpng", seedJoin({{0x01}, seedEncoded(SeedFormat::kJpeg, 2, 2, 3)}), false});
    // Has no control byte either, so the target meets an input of size zero.
    seeds.push_back({"empty", {}, false});
    return seeds;
}

// Builds texts from a head and the Base64 of a real picture, so that an accepted seed gets through
// payload extraction, decoding and the header reader, and a refused one stops at a known step.
std::vector<FuzzSeed> seedsDataUrl() {
    const auto url = [](std::string_view head, const SeedBytes& bytes) {
        return seedText(std::string(head) + Base64::encode(std::span<const uint8_t>(bytes)));
    };
    const SeedBytes png = seedEncoded(SeedFormat::kPng, 2, 2, 4);
    const SeedBytes jpeg = seedEncoded(SeedFormat::kJpeg, 4, 4, 3);
    // Half of the whole text is kept, not half of the payload. The head is only 22 characters and
    // stays complete, so the extraction still finds a payload, but the picture inside ends early.
    std::string cut = "data:image/png;base64," + Base64::encode(std::span<const uint8_t>(png));
    cut.resize(cut.size() / 2);
    // The question-mark seed has no data: head at all: bare Base64 followed by a query is expected
    // to work too. The no-semicolon seed carries the same PNG as the first one and is refused for
    // its head alone.
    return {
        {"png", url("data:image/png;base64,", png)},
        {"jpeg", url("data:image/jpeg;base64,", jpeg)},
        {"gif", url("data:image/gif;base64,", seedGif())},
        {"no-semicolon", url("data:image/png,", png), false},
        {"question-mark", seedText(Base64::encode(std::span<const uint8_t>(png)) + "?v=1")},
        {"cut-payload", seedText(cut), false},
        {"header-only", seedText("data:image/png;base64"), false},
    };
}

// ---- packages

constexpr uint32_t kSeedZipDate = 0x5A6B1234;
// Names for the third field of a ZipEntry, which would be a bare true or false in the lists below.
constexpr bool kSeedStored = true;
constexpr bool kSeedDeflated = false;

// Takes a detour over a scratch file because the ZIP writer wants a path. The bytes come back in a
// string with its own length, so the NULs in a package survive the copy.
SeedBytes seedZip(const std::vector<testing::ZipEntry>& entries) {
    const testing::TempFolder scratch("fuzz-seed-zip");
    const std::string path = scratch.file("seed.zip");
    std::string error;
    require(testing::writeZipFile(path, entries, &error, "seed package"), "a seed package can be written");
    const std::string bytes = testing::readFileBytes(path);
    return {bytes.begin(), bytes.end()};
}

// The mixed package holds each kind of entry once or more: stored, deflated, a folder, an empty
// file, and 4096 equal letters that deflate to far less than their unpacked size.
std::vector<FuzzSeed> seedsZipPackage() {
    const std::string repeated(4096, 'z');
    const SeedBytes mixed = seedZip({
        {"a.txt", "plain text entry", kSeedStored, kSeedZipDate},
        {"dir/", "", kSeedStored, kSeedZipDate},
        {"dir/b.json", "{\"deflated\":true,\"list\":[1,2,3]}", kSeedDeflated, kSeedZipDate},
        {"empty", "", kSeedStored, kSeedZipDate},
        {"big.txt", repeated, kSeedDeflated, kSeedZipDate},
    });
    // rc4Transform works in place, so it gets a copy; mixed stays readable for the plain and cut
    // seeds. RC4 combines the data with a key stream by XOR, so the same transform with the same
    // key restores the package.
    SeedBytes keyed = mixed;
    rc4Transform(keyed, kFuzzArchiveKey);
    // The fifth field asks for ZIP64 records, which small entries like these would not need by
    // their size. Both a deflated and a stored entry carry them.
    const SeedBytes zip64 = seedZip({{"wide.bin", "zip64 entry", kSeedDeflated, kSeedZipDate, true},
                                     {"x", "y", kSeedStored, kSeedZipDate, true}});
    const SeedBytes none = seedZip({});
    // A ZIP reader starts from the record at the end of the file, so losing the second half hides
    // even the entries whose data is still complete.
    SeedBytes cut = mixed;
    cut.resize(cut.size() / 2);  // no end-of-directory record left
    // The first byte says whether the rest is keyed: 0 for a plain package, 1 for one under
    // kFuzzArchiveKey. The keyed-as-plain seed has the keyed bytes behind a 0 and so must fail to
    // open.
    return {
        {"mixed", seedJoin({{0}, mixed})},
        {"mixed-keyed", seedJoin({{1}, keyed})},
        {"zip64", seedJoin({{0}, zip64})},
        // minizip opens no archive without entries.
        {"no-entries", seedJoin({{0}, none}), false},
        {"cut-in-half", seedJoin({{0}, cut}), false},
        {"keyed-as-plain", seedJoin({{0}, keyed}), false},
    };
}

// ---- texts

FuzzSeed seedOfText(std::string name, std::string_view text, bool accepted = true) {
    // For targets whose input is the text itself, with no control byte added. Accepted is the
    // target's expected return value, which the replay compares for the unchanged seed.
    return {std::move(name), seedText(text), accepted};
}

std::vector<FuzzSeed> seedsFsPath() {
    using namespace std::string_view_literals;
    return {
        seedOfText("user", "user://user/save/data.json"),
        seedOfText("cache", "user://cache/img/a.png"),
        seedOfText("tmp-dots", "user://tmp/x/../y/./z"),
        seedOfText("user-upper-query", "user://USER/./a?x=1#frag"),
        seedOfText("user-climb-stops-at-the-area", "user://user/../../../../etc/passwd"),
        seedOfText("other-area", "user://other/a", false),
        seedOfText("package", "js/main.js"),
        seedOfText("package-absolute", "/game.json"),
        seedOfText("package-empty", ""),
        seedOfText("parent", "../outside", false),
        seedOfText("inner-parent", "a/../b", false),
        seedOfText("dot", "./a", false),
        seedOfText("colon", ":x", false),
        seedOfText("scheme", "http://host/a", false),
        seedOfText("nul", "user://user/a\0b"sv, false),
    };
}

// Besides well-formed text this covers ends cut inside a character. The utf16be seed stops after a
// high surrogate, utf16-odd after half a unit and gbk-broken after a lead byte; all three are
// still accepted. In utf16le the last four bytes are the pair D83D DE00, the single character
// U+1F600. A byte-order mark with nothing behind it is refused.
std::vector<FuzzSeed> seedsTextDecoding() {
    // Control bytes are indexes into the target's charset table.
    constexpr uint8_t kDefault = 0, kGbk = 4, kBig5 = 6, kShiftJis = 7, kIso2022Jp = 13, kUnknown = 15;
    // Puts the charset index in front of the encoded text. The index has to match the order of the
    // target's table, so a change there means changing the constants above.
    const auto seed = [](std::string name, uint8_t charset, SeedBytes bytes, bool accepted = true) {
        return FuzzSeed{std::move(name), seedJoin({{charset}, bytes}), accepted};
    };
    return {
        seed("plain", kDefault, seedText("plain text\nline two")),
        seed("utf8-bom", kDefault, seedJoin({{0xEF, 0xBB, 0xBF}, seedText("bom text")})),
        seed("utf16le", kDefault, {0xFF, 0xFE, 'h', 0, 'i', 0, 0xAC, 0x20, 0x3D, 0xD8, 0x00, 0xDE}),
        seed("utf16be", kDefault, {0xFE, 0xFF, 0, 'h', 0, 'i', 0xD8, 0x3D}),
        seed("utf16-odd", kDefault, {0xFF, 0xFE, 'a', 0, 'b'}),
        seed("bom-only", kDefault, {0xFF, 0xFE}, false),
        seed("gbk", kGbk, {0xD6, 0xD0, 0xCE, 0xC4}),
        seed("gbk-broken", kGbk, {'a', 0x81}),
        seed("big5", kBig5, {0xA4, 0xA4, 0xA4, 0xE5}),
        seed("shift-jis", kShiftJis, {0x93, 0xFA, 0x96, 0x7B}),
        seed("iso-2022-jp", kIso2022Jp, {0x1B, '$', 'B', 0x46, 0x7C, 0x4B, 0x5C, 0x1B, '(', 'B'}),
        seed("unknown", kUnknown, seedText("abc")),
    };
}

std::vector<FuzzSeed> seedsUrl() {
    return {
        seedOfText("dots", "http://Example.COM/a/./b/../c?q=1#frag"),
        seedOfText("user-port", "HTTPS://user@Host:8080/x"),
        seedOfText("file", "file:///tmp/a"),
        seedOfText("blanks", "  ws://h/p"),
        seedOfText("double-slash", "http://h//double/."),
        seedOfText("data", "data:image/png;base64,AAAA"),
        seedOfText("no-scheme", "no-scheme/path", false),
        seedOfText("digit-scheme", "1http://x", false),
        seedOfText("relative", "http://h/a/b\n../c"),
        seedOfText("network-path", "http://h/a/b\n//other/x"),
        seedOfText("rooted", "http://h/a/b?q#f\n/root?q"),
        seedOfText("bad-base", "bad base\nrel", false),
    };
}

// Padding is optional: aGVsbG8= and aGVsbG8 both stand for the five bytes of hello, and YQ alone
// gives one byte. A single character carries just 6 bits, too few for a byte, so it decodes to
// nothing and is refused, like text wholly outside the alphabet.
std::vector<FuzzSeed> seedsBase64() {
    // Every byte value once. 256 bytes encode to (256 + 2) / 3 * 4 = 344 characters, and since one
    // byte is left over after 85 groups of three, the text ends in two pads.
    SeedBytes all(256);
    for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<uint8_t>(i);
    return {
        seedOfText("padded", "aGVsbG8="),
        seedOfText("unpadded", "aGVsbG8"),
        seedOfText("two-pads", "aGVsbA=="),
        seedOfText("pair", "YQ"),
        seedOfText("single", "Y", false),
        seedOfText("blanks", "a b\nc d=="),
        seedOfText("outside-alphabet", "!!!", false),
        seedOfText("empty", "", false),
        {"all-bytes", seedText(Base64::encode(std::span<const uint8_t>(all)))},
    };
}

// Each script brings another UTF-8 length: two bytes for the Latin letters, three for the Chinese
// ones, four for the emoji. The combining seed is one visible letter made of two code points. Only
// the empty text is refused; malformed sequences count as accepted.
std::vector<FuzzSeed> seedsTextUtils() {
    return {
        seedOfText("ascii", "hello"),
        seedOfText("latin", "h\xC3\xA9llo w\xC3\xB6rld"),
        seedOfText("cjk", "\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97"),
        seedOfText("emoji", "\xF0\x9F\x98\x80 emoji"),
        seedOfText("combining", "e\xCC\x81"),
        seedOfText("overlong", "\xC0\x80"),
        // Broken sequences decode to U+FFFD, as a browser decodes them.
        seedOfText("cut", "\xF0\x9F"),
        seedOfText("surrogate", "\xED\xA0\x80"),
        seedOfText("six-byte", "\xFC\x84\x80\x80\x80\x80"),
        seedOfText("empty", "", false),
    };
}

// A JSON array nested deeper than a recursive parser's stack allows.
std::string seedDeepJsonArray() {
    // Gives 400,000 characters of well-formed JSON, so a parser can't reject it for its syntax and
    // has to deal with the depth itself. The seeds that embed it differ in what they expect: some
    // targets still read the members beside it, others refuse the whole text.
    constexpr size_t kDepth = 200000;
    return std::string(kDepth, '[') + std::string(kDepth, ']');
}

// An input counts as accepted when a usable header comes out of it. In the deep seed that is
// X-After, which stands behind the nested value and so shows that reading goes on past it. In
// line-break neither member is usable: one value contains a line break, which could start a second
// header, and the other name contains a space. The raw strings leave \r\n as JSON escapes for the
// parser to decode.
std::vector<FuzzSeed> seedsRequestHeaders() {
    return {
        seedOfText("deep", R"({"deep":)" + seedDeepJsonArray() + R"(,"X-After":"deep"})"),
        seedOfText("two", R"({"Content-Type":"application/json","X-Token":"abc"})"),
        seedOfText("mixed-values", R"({"a":1,"b":"x","c":null})"),
        seedOfText("duplicate", R"({"dup":"1","dup":"2"})"),
        seedOfText("escapes", R"({"k\u00e9":"v\u0000w"})"),
        seedOfText("line-break", R"({"X-A":"v\r\nX-B: w","Bad Name":"v"})", false),
        seedOfText("empty-object", "{}", false),
        seedOfText("array", R"(["a","b"])", false),
        seedOfText("nested", R"({"nested":{"a":"b"}})", false),
        seedOfText("not-json", "not json", false),
    };
}

// Acceptance hangs on a subpackagesurl that is a string: an orientation alone or the number 5 is
// not enough. In the deep seed the member follows the nested value, so it is found only if the
// reader gets past 200,000 levels.
std::vector<FuzzSeed> seedsGameJson() {
    return {
        seedOfText("deep", R"({"deep":)" + seedDeepJsonArray() + R"(,"subpackagesurl":"d"})"),
        seedOfText("full", R"({"deviceOrientation":"landscape","subpackagesurl":"pkgs/{{GAME_ID}}"})"),
        seedOfText("url", R"({"subpackagesurl":"https://x.test/y"})"),
        seedOfText("twice", R"({"subpackagesurl":"a","subpackagesurl":"b"})"),
        seedOfText("orientation", R"({"deviceOrientation":"portrait"})", false),
        seedOfText("number", R"({"subpackagesurl":5})", false),
        seedOfText("array", "[]", false),
        seedOfText("empty", "", false),
        // The JSON reader skips a UTF-8 byte-order mark itself.
        {"bom", seedJoin({{0xEF, 0xBB, 0xBF}, seedText(R"({"subpackagesurl":"a"})")})},
    };
}


// ---- GL batch command streams

SeedBytes seedWords(std::initializer_list<uint32_t> words) {
    // Writes each word with its low byte first, independent of the host: 0x4000 becomes 00 40 00
    // 00. The shift stops at 24, since shifting a 32-bit value by 32 is undefined.
    SeedBytes out;
    for (const uint32_t word : words)
        for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(word >> shift));
    return out;
}

// Returns the float's bit pattern, not its value as a number: 1.0f becomes 0x3F800000. A numeric
// conversion would give the word 1, which reads back as a tiny float.
constexpr uint32_t seedFloat(float value) { return std::bit_cast<uint32_t>(value); }

// With the low byte first, 0x6F505F61 is the four letters a_Po, and the word named on ends in two
// NULs that close the string. The word for font is full with four letters, so a stream has to add
// a 0 word as its terminator; string-without-nul shows the refusal when that end is left out.
std::vector<FuzzSeed> seedsGLBatch() {
    // "a_position" and "font" as string words.
    const uint32_t aPo = 0x6F505F61, siti = 0x69746973, on = 0x00006E6F, font = 0x746E6F66;
    // The words form one flat stream without separators, so each command must be followed by
    // exactly its own arguments, or the next argument is read as a command. The refused streams
    // put valid commands around the broken one: in unknown, 37 stands between two copies of the
    // same command. The count -2 travels as the unsigned word 0xFFFFFFFE.
    return {
        {"clear", seedWords({13, seedFloat(1), 0, 0, seedFloat(1), 12, 0x4000})},
        {"objects",
         seedWords({90, 1, 3, 0x8892, 1, 95, 2, 6, 0x0DE1, 2, 58, 0x0DE1, 0x2801, 0x2600, 91, 3, 4, 0x8D40, 3, 40,
                    0x8D40, 0x8CE0, 0x0DE1, 2, 0, 93, 4, 5, 0x8D41, 4, 48, 0x8D41, 0x81A5, 16, 16, 39, 0x8D40, 0x8D00,
                    0x8D41, 4, 4, 0x8D40, 0, 21, 1, 26, 2})},
        {"program",
         seedWords({94, 1, 0x8B31, 94, 2, 0x8B30, 92, 3, 17, 1, 17, 2, 2, 3, 1, 2, 3, 2, 98, 3, 0, aPo, siti, on, 45,
                    3, 78, 3, 79, 3, 30, 3, 2, 23, 3, 25, 1})},
        {"state",
         seedWords({7, seedFloat(0.5f), 0, 0, 0, 10, 0x0302, 0x0303, 35, 0x0BE2, 16, 1, 0, 1, 256, 28, 0, 50, 0, 0,
                    4, 4, 89, 0, 0, 16, 16, 71, 0, seedFloat(1), 0, 0, 0, 77, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                    0, 0, 0, 0, 0, 36, 0, 88, 0, 2, 0x1406, 0, 8, 0, 33, 5, 0, 4, 34, 4, 6, 0x1403, 0})},
        {"canvas2d", seedWords({3006, 3022, font, 0, 3027, 5, 0, 0, 0, 0, 0, 3039, 0, 0, font, 0, 3007, 12, 0x4000})},
        {"control", seedWords({4004, 32, 4005, 16, 4002, 0, 0, 0, 4003, 4001, 1, 12, 0x4000})},
        {"unknown", seedWords({12, 0x4000, 37, 12, 0x4000}), false},
        {"drawimage-backwards", seedWords({3027, static_cast<uint32_t>(-2), 12, 0x4000}), false},
        {"string-without-nul", seedWords({98, 1, 0, aPo, siti}), false},
        {"lost-context", seedWords({4001, 7, 12, 0x4000})},
    };
}

// ---- display-list update streams (the scene of the target: nodes 1 to 10, bitmap data 1 and
// 2, filters 1 and 2)

int32_t seedFloatWord(float value) {
    // The signed counterpart of seedFloat, for streams made of int32_t words. Copying the bytes
    // keeps the bit pattern: 40.0f becomes 0x42200000, while a cast would store 40.
    int32_t word = 0;
    std::memcpy(&word, &value, sizeof word);
    return word;
}

// An inline string's words: NUL-terminated, padded to whole words.
std::vector<int32_t> seedStringWords(std::string_view text) {
    // The extra word guarantees a terminator even when the text fills its words exactly: Score
    // takes 5 / 4 + 1 = 2 words, a text of four letters also 2, and an empty one a single zero
    // word. The zero fill supplies both the NUL and the padding.
    std::vector<int32_t> words(text.size() / 4 + 1, 0);
    std::memcpy(words.data(), text.data(), text.size());
    return words;
}

// Header words, then the commands; word 1 becomes the total.
FuzzSeed seedStream(std::string name, std::initializer_list<std::vector<int32_t>> commands, bool accepted = true) {
    // Reserves the two header words so that the commands land behind them.
    std::vector<int32_t> words = {0, 0};
    for (const std::vector<int32_t>& command : commands) words.insert(words.end(), command.begin(), command.end());
    // Can be set only once all commands are in, and counts the header too: three commands of three
    // words make 11, and the empty stream says 2. A wrong total would have the target test the
    // length check instead of the commands.
    words[1] = static_cast<int32_t>(words.size());
    SeedBytes bytes(words.size() * sizeof(int32_t));
    // Copies the words in the host's byte order, the order in which code that reads them as
    // int32_t expects them.
    std::memcpy(bytes.data(), words.data(), bytes.size());
    return {std::move(name), std::move(bytes), accepted};
}

// Splices strings into a command, since their word count depends on the text: {151, 4, 2, 10} with
// Score becomes one command of six words. Passing the string to seedStream as a command of its own
// would give the same words but hide that they belong together.
std::vector<int32_t> seedConcat(std::initializer_list<std::vector<int32_t>> parts) {
    std::vector<int32_t> out;
    for (const std::vector<int32_t>& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Each stream groups commands of one area, and later commands build on nodes made or changed by
// earlier ones, so their order matters. The undefined seed has an unknown command between two
// valid ones, and negative-count gives -3 where a number of items belongs. seedsSceneRender takes
// over this whole list, so an edit here changes the inputs of two targets.
std::vector<FuzzSeed> seedsUpdateStream() {
    const auto f = seedFloatWord;
    return {
        seedStream("scene", {{3, 1, 2, 0}, {3, 2, 3, 0}, {3, 2, 4, 1}, {3, 1, 6, 9}, {3, 6, 7, 0}, {3, 10, 9, 0}, {3, 1, 10, 0},
                             {5, 2, 1}, {102, 3, f(40)}, {102, 4, f(10)}, {103, 3, f(45)}, {125, 6, f(2), 0, 0, f(2), f(5), f(6)},
                             {131, 2, 5}, {134, 3, 2, 1, 77}, {176, 6, f(3)}, {178, 1, 1}, {4, 1, 0, 1}, {2, 2, 4}}),
        seedStream("graphics", {{152, 5, 0x336699, f(1)}, {158, 5, f(0), f(0), f(10)}, {155, 6, 3, 0, f(1)},
                                {156, 6, f(-20), f(-20), f(40), f(40)}, {164, 5, f(0), f(0), f(5), f(0), f(3), 1},
                                {157, 5, f(0), f(0), f(20), f(10), f(4), f(-1)}, {160, 5, f(1), f(1)}, {161, 5, f(4), f(4)},
                                {162, 5, f(1), f(2), f(3), f(4)}, {163, 5, f(1), f(2), f(3), f(4), f(5), f(6)},
                                {153, 6, 0, 1, f(1), 0, 0, f(1), 0, 0, f(0.5f), 0x11223344}, {154, 6}, {148, 6}, {165, 5}}),
        seedStream("text", {seedConcat({{151, 4, 2, 10}, seedStringWords("Score")}), {151, 4, 1, 2, 0xFFFF00},
                            seedConcat({{151, 4, 13, 27, 2, 1, 0xFF, -1, f(20), f(-1), -1, 0, 1}, seedStringWords(""),
                                        seedStringWords("a"), {0}, seedStringWords("bc")}),
                            {137, 4, 1}, {149, 4}, {114, 4, f(80)}}),
        seedStream("particles", {{904, 7, 8, 0, f(3), f(3), f(20), f(10), f(1000), f(35), f(4)}, {170, 7, 1},
                                 {167, 7, 0, 0, f(8), f(8), 0, 0, f(8), f(8), f(64), f(64), 0}, {901, 7, 2, f(30), f(1)}, {903, 7, 1}}),
        seedStream("filters", {seedConcat({{174, 1, 4}, seedStringWords("void v(){}"), seedStringWords("void f(){}"),
                                           seedStringWords("a b c ")}),
                               {175, 1, 6, f(1), f(0.5f), f(2), f(1), f(1), f(0)}, {173, 1, 1, 2, f(7), f(8)},
                               {136, 2, f(1), f(2), f(3), f(4)}, {134, 2, 1, 2}, {142, 2}}),
        seedStream("bitmaps", {{166, 1, 0, 4}, {166, 2, -1}, {168, 3, 1}, {124, 3, f(2), f(2), f(4), f(4)}, {150, 3, 1},
                               {169, 9, 2}, {144, 9, 6, f(0), f(0), f(10), f(0), f(0), f(10)}, {145, 9, 2, f(0), f(1)},
                               {146, 9, 3, f(0), f(1), f(2)}, {171, 8, 1, 1, f(0), f(0), f(8), f(8), f(0), f(0), f(8), f(8), f(64), f(64)},
                               {167, 3, 0, 0, f(8), f(8), 0, 0, f(8), f(8), f(64), f(64), 0}, {172, 1}, {135, 2, 1}, {135, 2, 0}}),
        seedStream("release", {{3, 1, 2, 0}, {3, 2, 6, 0}, {131, 6, 3}, {140, 2}, {140, 3}, {142, 1}, {101, 6, f(1)}}),
        seedStream("undefined", {{101, 3, f(1)}, {109, 3, f(2)}, {101, 3, f(3)}}, false),
        seedStream("negative-count", {{134, 3, -3, 0, 0}}, false),
        seedStream("empty", {}),
    };
}

// ---- render command streams (the target's frame: 64 quads, so 1281 floats and 385 indices;
// bitmap data 1 and 2, filters 1 to 4, render target 1)

constexpr int32_t kSeedRenderFloats = 1 + 64 * 20;
// Each quad has 20 floats and 6 indices. The leading 1 in both totals matches the upload pair (1,
// 1) that seedRenderStream opens with. The totals have to stay in step with the target's frame of
// 64 quads.
constexpr int32_t kSeedRenderIndices = 1 + 64 * 6;

// A frame's stream: the index mode and the first upload pair, what `write` adds, the pair closed.
FuzzSeed seedRenderStream(std::string name, const std::function<void(RenderCommandBuffer&)>& write, bool mesh = false,
                          bool accepted = true) {
    // The call order is the stream's layout: index mode first, then the upload pair, then the
    // drawing commands, and the closing of the pair last. The write function may add commands but
    // must leave the opening and closing to this function.
    RenderCommandBuffer buffer;
    buffer.writeIndexMode();
    buffer.writeUploadPair(1, 1);
    if (mesh) buffer.setIndexMode();
    write(buffer);
    // Closes with the totals of the full frame however little was drawn, so a seed with no drawing
    // commands still declares 1281 floats and 385 indices.
    buffer.closeUploadPair(kSeedRenderFloats, kSeedRenderIndices);
    // The span only refers to words held elsewhere, so they are copied into the seed while buffer
    // is still alive.
    const std::span<const int32_t> words = buffer.finish();
    SeedBytes bytes(words.size() * sizeof(int32_t));
    std::memcpy(bytes.data(), words.data(), bytes.size());
    return {std::move(name), std::move(bytes), accepted};
}

// The update stream's seeds, drawn; and sizes no texture can hold.
std::vector<FuzzSeed> seedsSceneRender() {
    // The same float helper as in the update streams: sizes go in as bit patterns.
    const auto f = seedFloatWord;
    // The expected results come along with the streams, so this target has to accept and refuse
    // the same ones as the update-stream target.
    std::vector<FuzzSeed> seeds = seedsUpdateStream();
    // 1e35 is finite as a float, whose limit is about 3.4e38, but far beyond any integer type.
    // Code that turns such a size into pixels has to check the range before converting.
    seeds.push_back(seedStream("huge-graphics", {{152, 5, 0x336699, f(1)}, {156, 5, f(0), f(0), f(1e35f), f(1e35f)}}));
    // Only the width is extreme here, 1e20 by 4, and the node above it is scaled by 1e30, so the
    // product goes past the float range and becomes infinite.
    seeds.push_back(seedStream("huge-cache", {{135, 2, 1}, {114, 3, f(1e30f)}, {156, 6, f(0), f(0), f(1e20f), f(4)}}));
    // Found by fuzzing: a text run whose stroke is wider than any int (the stream ends in a broken op).
    seeds.push_back({"huge-stroke", {
        0x00, 0x00, 0x00, 0x00, 0x26, 0x00, 0x00, 0x00, 0x97, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x02,
        0x00, 0x00, 0x00, 0x0a, 0x00, 0x00, 0x00, 0x53, 0x63, 0x6f, 0x72, 0x65, 0x00, 0x00, 0x00, 0x97, 0x00,
        0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0xff, 0xff,
        0x00, 0x97, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,
        0x00, 0xff, 0xff, 0x00, 0x97, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x0d, 0x00, 0x00, 0x00, 0x1b,
        0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0xff, 0x00, 0x00, 0x00, 0xff, 0x00,
        0x0d, 0x00, 0x00, 0x00, 0x1b, 0x00, 0x00, 0x00, 0x02, 0x73, 0x67, 0x78, 0x00, 0x00, 0x00, 0x01, 0x00,
        0x00, 0x00, 0xff, 0x00, 0x00, 0x00, 0xff, 0xff, 0xff, 0xff, 0x00, 0x00, 0xa0, 0x41, 0x00, 0x00, 0x80,
        0xbf, 0xff, 0xff, 0xff, 0xff, 0x00, 0x00, 0x00, 0x00, 0x01, 0xc3, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x61, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x62, 0x63, 0x00, 0x00, 0x89, 0x00, 0x00, 0x00, 0x04,
        0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0xb5, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x72, 0x00,
        0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0xff, 0x00, 0x00, 0x00, 0xa0, 0x42}, false});
    return seeds;
}

std::vector<FuzzSeed> seedsRenderCommands() {
    // Every seed passes through seedRenderStream, so the lambdas contain only what lies between
    // the opening and closing of the upload pair.
    return {
        seedRenderStream("quads", [](RenderCommandBuffer& b) {
            b.writeClear();
            b.writeDrawBitmap(1, 0, 8);
            b.writeBlendMode(1);
            b.writeDrawBitmap(1, 0, 2);
            b.writeBlendMode(3);
        }),
        seedRenderStream("target", [](RenderCommandBuffer& b) {
            // The target gets its size before it is bound, and the sizes of both calls agree, so
            // the commands up to the next bind draw into 16 x 16 pixels.
            b.writeResizeTarget(1, 16, 16);
            b.writeBindTarget(1, 16, 16);
            b.writeStencilOn();
            b.writeClearBuffers(1, 1, 1);
            b.writePushStencil(0);
            // The -8 puts the scissor partly outside the target, a case in which the box must not
            // be assumed to start at zero or above.
            b.writeScissor(0, -8, 16, 8);
            b.writeDrawBitmap(1, 0, 2);
            b.writeScissorOff();
            b.writePopStencil(0);
            b.writeStencilOff();
            // Target 0 is bound again before target 1 is drawn. Drawing a texture into itself
            // while it is still bound as the output has no defined result in OpenGL.
            b.writeBindTarget(0, 0, 0);
            b.writeDrawTarget(1);
            b.writeDrawBitmap(2, 1, 2);
        }),
        seedRenderStream("filters", [](RenderCommandBuffer& b) {
            // Runs to 5 although the frame has only filters 1 to 4: the last round names a filter
            // that does not exist, and the stream is still expected to be accepted.
            for (int32_t filter = 1; filter <= 5; ++filter) b.writeDrawBitmapFiltered(1, 2, filter);
            b.writeDrawTargetFiltered(1, 2);
            b.writeDrawText(3);
            b.writeDrawGraphicsFiltered(4, 1);
        }),
        seedRenderStream("mesh", [](RenderCommandBuffer& b) { b.writeDrawBitmap(1, 0, 6); }, true),
        seedRenderStream("chunks", [](RenderCommandBuffer& b) {
            b.writeDrawBitmap(1, 0, 4);
            // Starts a second chunk where the first draw ends. Two quads lie before it, so the
            // offsets are 1 + 2 * 20 = 41 floats and 1 + 2 * 6 = 13 indices. Changing the count of
            // the first draw means recomputing both.
            b.writeUploadPair(41, 13);
            b.writeDrawBitmap(1, 0, 4);
        }),
        seedRenderStream("past-the-vertices", [](RenderCommandBuffer& b) { b.writeDrawBitmap(1, 0, 130); }, false, false),
        seedRenderStream("empty", [](RenderCommandBuffer&) {}),
    };
}

// The texts concentrate on places where HTML parsing depends on context: scripts in tables,
// selects and foreign content, stray end tags, and elements left open. The page with a frameset is
// the one refused. Empty input counts as accepted, since the HTML standard builds a document even
// from no text.
std::vector<FuzzSeed> seedsHtmlPage() {
    std::string deep;
    // 400 open tags that are never closed, with a script at the innermost level: the parser has to
    // keep them all open until the text ends.
    for (int i = 0; i < 400; ++i) deep += "<div>";
    return {
        seedOfText("page", "<!DOCTYPE html><html><head><meta name=viewport content='width=1'>"
                           "<script src='a.js'></script></head><body><div id=a class='b c'>t</div>"
                           "<script>x=1</script><canvas id=c></canvas></body></html>"),
        seedOfText("writes", "<body><div><script><p id=w><script>q</script></script></div>"
                             "<table><script><tr><td></script></table><p>after</p></body>"),
        seedOfText("stray-end", "<body></script><script src=b.js></script></script><div>x</div>"),
        seedOfText("foreign", "<body><svg><script>s</script><foreignObject><div>f</div></foreignObject></svg>"
                              "<math><mi>m</mi></math><template><script>t</script></template></body>"),
        seedOfText("frameset", "<frameset><frame></frameset><noscript><div>n</div></noscript>", false),
        seedOfText("deep", "<body>" + deep + "<script>d</script>"),
        seedOfText("head-script", "<head><script>#x</script><title>t</title></head>"),
        // Scripts write their own text: open elements, end tags and rows the page goes on inside.
        seedOfText("open-writes", "<head><script><div id=h></script><meta></head><body><b id=b><script></b><i>"
                                  "</script>t</i><table><script><tr><td id=c></script>cell<script></td><td>"
                                  "</script></table><select><script><option>o</script></select><div><script>"
                                  "</div></div><p></script><script src=a.js></script><p id=z>z</p></body>"),
        // Writes after a formatting element closed by </p>, in a table, and in an annotation for HTML.
        seedOfText("reopened-writes", "<body><p><b id=b class=k>x</p><script>w<i></script>y<table><tr><td>c</td></tr>"
                                      "<script>t<b>f</b></script></table><math><annotation-xml encoding=text/html>"
                                      "<script><div>w</script><div>p</div></annotation-xml></math></body>"),
        seedOfText("empty", "", true),
    };
}

// Accepted means that some visible text comes out: blanks, a line break and an empty list item are
// not enough. The links seed collects addresses that are padded, relative, malformed, missing,
// without a scheme or with one that starts with a digit. In entities, the references to 0 and to
// the surrogate D800 name no valid character, and the raw byte FF is not UTF-8.
std::vector<FuzzSeed> seedsWebPageText() {
    std::string nested;
    // Each round opens two elements, so the text at the end sits 200 levels deep.
    for (int i = 0; i < 100; ++i) nested += "<div><span>";
    return {
        seedOfText("page", "<!DOCTYPE html><html><head><title>公告 标题</title><style>p{}</style></head><body>"
                           "<h1>Welcome</h1><p>Text <a href='next.html'>next</a> and <a href='holvet://rw'>app</a>"
                           "<br>line</p><ul><li>one</li><li><p>two</p></li></ul><script>if (a<b) x();</script>"
                           "<table><tr><td>cell</td></tr></table></body></html>"),
        seedOfText("links", "<p><a href=' /root '>root</a><a href='http://[bad'>bad</a><a>none</a>"
                            "<a href='//other.test/x?y#z'>other</a><a href='javascript:void(0)'>js</a>"
                            "<a href='0holvet://x'>digit scheme</a></p>"),
        seedOfText("nested", nested + "deep"),
        seedOfText("comments", "<!-- <div> --><p>after</p><![CDATA[x]]><textarea><p>raw</textarea>"),
        seedOfText("entities", "<h2>&lt;&amp;&#x4E2D;&#0;&#xD800;</h2><p>\xff bytes</p>"),
        seedOfText("empty", "", false),
        seedOfText("blank", "<p> </p><br><li>\n</li>", false),
    };
}

std::vector<FuzzSeed> seedsRemoteImage() {
    SeedBytes hugePng = seedEncoded(SeedFormat::kPng, 2, 2, 4);
    // Offsets 16 and 20 are the high bytes of width and height in IHDR: 8 bytes of signature, 4 of
    // length and 4 of type come before. A width of 2 becomes 0x7F000002, over two billion pixels.
    // The chunk's checksum is left as it was.
    hugePng[16] = hugePng[20] = 0x7F;
    // PNG and JPEG are taken, other formats refused even when the picture is intact, as the BMP
    // is. The palette picture's data is 4 rows of 5 bytes, all zero: no filter, and four pixels of
    // palette entry 0. SeedBytes needs round brackets there, as braces would make a vector of the
    // two bytes 20 and 0.
    return {
        {"png-rgba", seedEncoded(SeedFormat::kPng, 5, 3, 4), true},
        {"png-grey", seedEncoded(SeedFormat::kPng, 7, 2, 1), true},
        {"png-palette", seedPng({4, 4, 8, 3, 0, SeedBytes(4 * 5, 0), {0, 0, 0, 255, 255, 255}, {}}), true},
        {"jpeg", seedEncoded(SeedFormat::kJpeg, 8, 6, 3), true},
        {"jpeg-grey", seedEncoded(SeedFormat::kJpeg, 9, 9, 1), true},
        {"png-huge-header", hugePng, false},
        {"bmp", seedEncoded(SeedFormat::kBmp, 3, 3, 3), false},
        {"gif-header", seedText("GIF89a\x01\x00\x01\x00"), false},
    };
}

// A reply as the account server writes it: the JSON's Base64 scrambled with the fuzz keys; with
// `inner`, the text before gzip behind an odd first byte.
FuzzSeed seedAccountReply(std::string name, const std::string& json, bool inner, bool accepted) {
    // The optional is dereferenced unchecked, so kFuzzAccountKeys has to be a text from which
    // keyTableFrom makes a table. The target must use the same keys, or the well-formed replies
    // would not unscramble.
    const hv::KeyTable keys = *hv::keyTableFrom(kFuzzAccountKeys);
    // JSON to Base64, then scrambled, then gzip below: a reader undoes these steps in the reverse
    // order. Base64 comes first so that the scrambling works on plain ASCII, even for replies with
    // Chinese text.
    const std::string text = hv::scrambleText(platform::base64Encode(json), keys);
    // The even byte 0 announces a gzip body, 1 the scrambled text itself. The second form lets
    // changed bytes reach the unscrambling directly, where gzip's checksum would otherwise stop
    // most of them.
    SeedBytes bytes{static_cast<uint8_t>(inner ? 1 : 0)};
    if (inner) {
        bytes.insert(bytes.end(), text.begin(), text.end());
    } else {
        const platform::GzipResult zipped =
            platform::gzipCompress(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
        bytes.insert(bytes.end(), zipped.bytes.begin(), zipped.bytes.end());
    }
    return {std::move(name), std::move(bytes), accepted};
}

// The same login reply goes in both with and without gzip. Number fields arrive as numbers, as
// strings and as texts that are no usable number, such as 1e40, nan or x, and lists contain
// members of the wrong type; these replies are still accepted. Refusal is for text that is no JSON
// or is nested too deeply.
std::vector<FuzzSeed> seedsAccountReply() {
    const std::string login = R"({"z":1,"x":"登录成功","b":"player","c":"pw","d":"sign","e":"1600000000","frz":"1"})";
    std::vector<FuzzSeed> seeds = {
        seedAccountReply("login", login, false, true),
        seedAccountReply("login-text", login, true, true),
        seedAccountReply("deep", R"({"z":1,"b":)" + seedDeepJsonArray() + "}", true, false),
        seedAccountReply("notice", R"({"code":1,"msg":"ok","data":{"content":"c","status":1,"id":"7"}})", false, true),
        seedAccountReply("records", R"({"code":"1","data":[{"z":"A1","b":6},{"z":2}]})", true, true),
        seedAccountReply("pay-ways", R"({"code":"1","data":[{"z":1,"d":"a"},{"z":"2","d":"b"}]})", true, true),
        seedAccountReply("pay-way-offer",
                         R"({"code":1,"data":[{"z":31},{"z":"3"},{"z":32}],"ttb":"1e40","djq":2.5,"xingbi":"x","discount":"nan"})",
                         false, true),
        seedAccountReply("coupons",
                         R"({"code":1,"data":[{"cid":7,"pay_money":"99999999999999999","coupon_money":-3.5,"av":"1","gid":0},"x"]})",
                         false, true),
        seedAccountReply("bare-array", R"([1,"two",null])", true, true),
        seedAccountReply("not-json", "not json", true, false),
    };
    // Added without a control byte: its own first character, {, has the odd code 0x7B and is taken
    // as one. The rest is then read as scrambled text, which it is not, so the input is refused.
    const std::string plain = R"({"z":1})";
    seeds.push_back({"plain-json", SeedBytes(plain.begin(), plain.end()), false});
    // One character behind the control byte is the shortest text that can reach the unscrambling.
    seeds.push_back({"one-character", SeedBytes{1, 'x'}, false});
    seeds.push_back({"empty", SeedBytes{}, false});
    return seeds;
}

// These replies are plain JSON, with no scrambling or control byte. Objects and a bare array are
// both accepted. The deep seed is valid JSON of only 300 levels, far fewer than seedDeepJsonArray
// makes, and is already refused here.
std::vector<FuzzSeed> seedsAccountFormReply() {
    return {
        seedOfText("list", R"({"a":1,"b":"ok","c":{"lists":[{"id":1}],"now_page":1,"total_page":3}})"),
        seedOfText("bare-array", R"([{"code":"c1"}])"),
        seedOfText("wx-order", R"({"code":11,"msg":"无需支付","data":"http://pay.invalid/x"})"),
        seedOfText("html", "<html><body>busy</body></html>", false),
        seedOfText("deep", std::string(300, '[') + std::string(300, ']'), false),
        seedOfText("empty", "", false),
    };
}

std::vector<FuzzSeed> seedsCaptchaImage() {
    // Puts the data-URL head before the Base64 of any bytes. With lines set, the Base64 is broken
    // into lines, and the target demands that no line break is left once the text has been read.
    const auto text = [](const SeedBytes& png, bool lines) {
        const std::string body = lines ? platform::base64EncodeLines(png) : platform::base64Encode(png);
        return seedText("data:image/png;base64," + body);
    };
    const SeedBytes png = seedEncoded(SeedFormat::kPng, 6, 4, 4);
    SeedBytes hugePng = seedEncoded(SeedFormat::kPng, 2, 2, 4);
    // The high bytes of width and height, as in seedsRemoteImage: the Base64 and the start of the
    // PNG are fine, and the refusal has to come from the declared size.
    hugePng[16] = hugePng[20] = 0x7F;
    SeedBytes padded = text(png, false);
    // Blanks and a line break in front of the head, so that the head is no longer at the start of
    // the text. The picture is still expected to be found.
    padded.insert(padded.begin(), {' ', '\r', '\n'});
    // The refused seeds stop at successive points: not-a-picture is good Base64 of bytes that are
    // no image, prefix-only has a head with nothing behind it, and short is shorter than the head
    // itself.
    return {
        {"png", text(png, false), true},
        {"png-lines", text(png, true), true},
        {"jpeg", text(seedEncoded(SeedFormat::kJpeg, 8, 6, 3), false), true},
        {"leading-blanks", padded, true},
        {"huge-header", text(hugePng, false), false},
        {"not-a-picture", text(seedText("plain words, not a picture"), false), false},
        {"prefix-only", seedText("data:image/png;base64,"), false},
        seedOfText("short", "abc", false),
    };
}

// The shapes vary on purpose: code comes as a number or a string, list as an array or an object,
// and ids in either type. In notice, the content is JSON inside a JSON string and its url is an
// array. Accepted means that the reply could be read as an object, not that the request succeeded,
// so the refusal with code 400 and the empty code count as accepted. Adjacent raw strings are
// joined into one text by the compiler.
std::vector<FuzzSeed> seedsMallReplies() {
    return {
        seedOfText("menu", R"({"code":200,"msg":"ok","data":{"id":3,"day_gift_get":"0","menu_info":{"get_nums":"2",)"
                           R"("list":[{"id":12,"items":[{"mid":1,"amount":"2","name":"金币"}]}]}}})"),
        seedOfText("holiday", R"({"code":"200","data":{"menu_info":{"list":{"id":1,"prop_list":[{"id":2,"items":[]}]}}}})"),
        seedOfText("bug-turntable", R"({"code":"200","data":{"menu_info":{"list":{"rules":[{"id":4,"online_times":30}],)"
                                    R"("items":[{"mid":"9"}],"rare_items":{"mid":1}}}}})"),
        seedOfText("draw", R"({"code":"200","msg":"","data":{"list":[{"mid":5,"amount":1},{"mid":6}]}})"),
        seedOfText("redlist", R"({"code":200,"data":{"list":[{"menu_id":2,"red_status":"1"}]}})"),
        seedOfText("vouchers", R"({"code":"200","data":[{"id":7,"gameName":"仙侠"}],"records":null})"),
        seedOfText("boot-index", R"({"code":"200","data":{"menu_list":["15","11",12,null],"luck_get":"0",)"
                                 R"("menuHallInfo":[{"menu_id":"15"},{"menu_id":11},{"menu_id":"12"}],"role_level":"9",)"
                                 R"("time":{"shop_time":"60","level_win_status":1,"level_list":["1,10","5",[2]]}}})"),
        seedOfText("role", R"({"role_id":1,"role_name":"张三","role_level":12,"money":null})"),
        seedOfText("level", R"({"code":"200","data":{"money":"6","title":"等级礼包","items":[{"mid":"101","amount":"3",)"
                            R"("name":"金币","icon":"https://127.0.0.1/i.png"},7,null]}})"),
        seedOfText("online", R"({"code":200,"data":{"bug_time":1}})"),
        seedOfText("notice", R"({"code":"200","data":{"notice_data":{"notice_title":"公告","notice_type":3,)"
                             R"("notice_content":"{\"content\":\"点这里\",\"url_content\":\"这里\",\"url\":[1]}"}}})"),
        seedOfText("refused", R"({"code":400,"msg":"库存不足"})"),
        seedOfText("empty-code", R"({"code":""})"),
        seedOfText("deep", R"({"code":"200","data":)" + seedDeepJsonArray() + "}", false),
        seedOfText("array", "[1,2,3]", false),
        seedOfText("html", "<html>502</html>", false),
        seedOfText("empty", "", false),
    };
}

// The quick form carries a name and a password after the mark, separated by &. The mark has to
// follow the :// directly, and both parts must be there. The name is percent-decoded, so the
// encoded one becomes two Chinese characters and %00 becomes a NUL, which is refused. A slash and
// a query inside the password are allowed. Another number at the end of the scheme belongs to
// another game and is refused, as is a name of 3000 characters.
std::vector<FuzzSeed> seedsUrlReturn() {
    return {
        seedOfText("quick", "HolvetAliPaySchemeg-42://HOL_QUICK&boxer&pw123"),
        seedOfText("quick-encoded", "HolvetAliPaySchemeg-42://HOL_QUICK&%E7%8E%A9%E5%AE%B6&pw/path?x=1"),
        seedOfText("pay", "HolvetAliPaySchemeg-42://safepay/?resultStatus=9000&memo=&out_trade_no=H7"),
        seedOfText("quick-bare", "HolvetAliPaySchemeg-42://HOL_QUICK", false),
        seedOfText("quick-mark-inside", "HolvetAliPaySchemeg-42://xHOL_QUICK&boxer&pw123", false),
        seedOfText("quick-nul", "HolvetAliPaySchemeg-42://HOL_QUICK&box%00er&pw123", false),
        seedOfText("quick-long-name", "HolvetAliPaySchemeg-42://HOL_QUICK&" + std::string(3000, 'n') + "&pw", false),
        seedOfText("other-game", "HolvetAliPaySchemeg-43://HOL_QUICK&boxer&pw123", false),
        seedOfText("web", "https://example.invalid/?a=b", false),
    };
}

// First byte even: a configuration reply; odd: an event index byte and the game's message.
FuzzSeed configSeed(const char* name, const std::string& body, bool accepted = true) {
    // The leading NUL is built by count, because the literal "\0" converted to a string would be
    // empty. The target would then take the first character of body as its control byte.
    return seedOfText(name, std::string(1, '\0') + body, accepted);
}
FuzzSeed eventSeed(const char* name, uint8_t event, const std::string& message, bool accepted = true) {
    // The target reads the event byte modulo the size of its event table, so an index past the end
    // picks another event instead of failing. The message begins at the third byte.
    return seedOfText(name, std::string(1, '\1') + std::string(1, static_cast<char>(event)) + message, accepted);
}

// The two forms are accepted for different reasons: a configuration when a game address is taken
// from it, a message when it parses as a JSON object, whatever the event does with it. So open-url
// is refused for being plain text. In config-deep the address is good, but the nesting beside it
// costs the whole reply. The register level is above the largest 64-bit integer, about 1.8e19, and
// the balance 1.5e300 fits only a double.
std::vector<FuzzSeed> seedsAppMessages() {
    return {
        configSeed("config-code-0", R"({"code":0,"data":{"game_url":"http://127.0.0.1:1/game/index.html"}})"),
        configSeed("config-code-1-file", R"({"code":1,"data":{"game_url":"file:///game/index.html"}})"),
        configSeed("config-no-game-url", R"({"code":0,"data":{}})", false),
        configSeed("config-data-array", R"({"code":0,"data":["game_url"]})", false),
        configSeed("config-url-number", R"({"code":0,"data":{"game_url":42}})", false),
        configSeed("config-url-scheme", R"({"code":0,"data":{"game_url":"javascript:void 0"}})", false),
        configSeed("config-garbage", "<html>502</html>", false),
        configSeed("config-deep",
                   R"({"code":0,"data":{"game_url":"http://127.0.0.1:1/game/index.html"},"x":)" + seedDeepJsonArray() + "}",
                   false),
        eventSeed("pay", 4, R"({"id":"b1","itemId":"gem","itemName":"Gems","cost":"600","ext":null})"),
        eventSeed("init", 5, R"({"appId":"1e30","sdk":7})"),
        eventSeed("select-server", 6, R"({"serverId":1,"serverName":null})"),
        eventSeed("register", 8, R"({"userId":9,"level":"99999999999999999999","friendParams":[1]})"),
        eventSeed("update", 10, R"({"level":-3,"balance":1.5e300})"),
        eventSeed("open-url", 24, "file:///etc/passwd", false),
        eventSeed("event", 30, R"({"eventName":"customEvent","eventValue":{"token":"t"}})"),
        eventSeed("event-broken", 30, "{\"eventName\":", false),
        eventSeed("event-deep", 30, R"({"eventName":"customEvent","eventValue":)" + seedDeepJsonArray() + "}", false),
    };
}

// A server's frame: FIN unless `more` follows, unmasked, the length in its shortest form.
SeedBytes seedServerFrame(uint8_t opcode, std::string_view payload, bool more = false) {
    // 0x80 is the FIN bit: a complete text frame starts with 0x81, one with more to follow with
    // 0x01. Continuations use opcode 0.
    SeedBytes frame{static_cast<uint8_t>((more ? 0 : 0x80) | opcode)};
    const uint64_t size = payload.size();
    // Up to 125 the length is the second byte itself, and 126 and 127 announce a longer field. 300
    // is written as 126, 01, 2C; 70000 as 127 and eight bytes ending in 01 11 70. Both fields have
    // the high byte first. The mask bit, 0x80 of the second byte, stays clear.
    if (size < 126) {
        frame.push_back(static_cast<uint8_t>(size));
    } else if (size <= 0xFFFF) {
        frame.insert(frame.end(), {126, static_cast<uint8_t>(size >> 8), static_cast<uint8_t>(size)});
    } else {
        frame.push_back(127);
        for (int shift = 56; shift >= 0; shift -= 8) frame.push_back(static_cast<uint8_t>(size >> shift));
    }
    frame.insert(frame.end(), payload.begin(), payload.end());
    return frame;
}

// A ping may stand between the fragments of a message. 70000 bytes exceed the cap of 64 KiB, or
// 65536. The masked frame is refused because a server must not mask. Huge-length declares 2 to the
// power of 44 bytes and sends none, so nothing may be allocated on its word. The close payload is
// the code 0x03E8, 1000, and a reason; its literal is split because the b of bye is a hex digit
// and would join the escape.
std::vector<FuzzSeed> seedsWebSocketFrames() {
    // 0x3A: a cap of 16 KiB, chunks of 3 bytes; 0x0C: 64 KiB, all at once.
    return {
        {"text", seedJoin({{0x3A}, seedServerFrame(0x1, "hello")})},
        {"fragments-and-ping",
         seedJoin({{0x3A}, seedServerFrame(0x1, "he", true), seedServerFrame(0x9, "p"), seedServerFrame(0x0, "llo")})},
        {"binary-16-bit", seedJoin({{0x1C}, seedServerFrame(0x2, std::string(300, 'b'))})},
        {"binary-64-bit", seedJoin({{0x0C}, seedServerFrame(0x2, std::string(70000, 'c'))}), false},
        {"close-then-more", seedJoin({{0x3A}, seedServerFrame(0x8, std::string("\x03\xE8" "bye", 5)),
                                      seedServerFrame(0x1, "late")})},
        {"masked", seedJoin({{0x3A}, {0x81, 0x82, 1, 2, 3, 4, 'a', 'b'}}), false},
        {"huge-length", seedJoin({{0x00}, {0x82, 127, 0, 0, 0x10, 0, 0, 0, 0, 0}}), false},
        {"bad-utf8", seedJoin({{0x3A}, seedServerFrame(0x1, "\xC0\xAF")}), false},
    };
}

}  // namespace

// Builds the seeds anew on each call. A new target needs a branch here as well as its entries in
// kFuzzTargetNames and the replay table, under the same name in all three.
std::vector<FuzzSeed> fuzzSeeds(std::string_view target) {
    if (target == "image_decode") return seedsImageDecode();
    if (target == "data_url") return seedsDataUrl();
    if (target == "zip_package") return seedsZipPackage();
    if (target == "fs_path") return seedsFsPath();
    if (target == "text_decoding") return seedsTextDecoding();
    if (target == "url") return seedsUrl();
    if (target == "base64") return seedsBase64();
    if (target == "text_utils") return seedsTextUtils();
    if (target == "request_headers") return seedsRequestHeaders();
    if (target == "game_json") return seedsGameJson();
    if (target == "glbatch") return seedsGLBatch();
    if (target == "update_stream") return seedsUpdateStream();
    if (target == "render_commands") return seedsRenderCommands();
    if (target == "html_page") return seedsHtmlPage();
    if (target == "scene_render") return seedsSceneRender();
    if (target == "web_page_text") return seedsWebPageText();
    if (target == "remote_image") return seedsRemoteImage();
    if (target == "account_reply") return seedsAccountReply();
    if (target == "account_form_reply") return seedsAccountFormReply();
    if (target == "mall_replies") return seedsMallReplies();
    if (target == "captcha_image") return seedsCaptchaImage();
    if (target == "url_return") return seedsUrlReturn();
    if (target == "app_messages") return seedsAppMessages();
    if (target == "websocket_frames") return seedsWebSocketFrames();
    // An unknown name gives an empty list instead of an error. The replay tests check this, and
    // they fail for a listed target that ends up here.
    return {};
}

}  // namespace larch::fuzz

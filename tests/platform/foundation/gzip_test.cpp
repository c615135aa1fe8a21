// gzip over zlib: round trips, zlib-wrapped data, damaged input, and the cap on inflated size.
#include "platform/foundation/gzip.h"

#include <zlib.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace platform {
namespace {

// Checks gzip packing and unpacking through results that carry ok, the bytes and an error text.
// The helper here turns text into the byte vector that both calls take, and most tests feed packed
// bytes straight back into gzipDecompress. The failures checked in full must leave the bytes
// empty, so a caller never picks up half of an inflated text.
std::vector<std::uint8_t> gzipBytesOf(const std::string& text) { return {text.begin(), text.end()}; }

TEST(Gzip, RoundTripsWithAGzipHeader) {
    std::string text;
    for (int i = 0; i < 5000; ++i) text += "{\"k\":" + std::to_string(i) + "}";
    // The empty text must still give a complete stream. The 300,000 equal letters pack so small
    // that the output has to grow far beyond the size of the input when they are unpacked.
    const std::vector<std::string> inputs = {"", "x", "中文 and text", text, std::string(300'000, 'z')};
    for (const std::string& input : inputs) {
        const GzipResult packed = gzipCompress(gzipBytesOf(input));
        ASSERT_TRUE(packed.ok) << packed.error;
        // A gzip stream has a header of at least 10 bytes and a trailer of 8, so even empty input
        // gives 18 or more.
        ASSERT_GE(packed.bytes.size(), 18u) << "header and trailer";
        // 1F 8B is the mark of gzip. It is checked by itself because gzipDecompress reads zlib
        // data too, so the round trip alone would not tell which wrapper was written.
        EXPECT_EQ(packed.bytes[0], 0x1F);
        EXPECT_EQ(packed.bytes[1], 0x8B);
        const GzipResult unpacked = gzipDecompress(packed.bytes);
        ASSERT_TRUE(unpacked.ok) << unpacked.error;
        EXPECT_EQ(std::string(unpacked.bytes.begin(), unpacked.bytes.end()), input);
    }
}

TEST(Gzip, ReadsZlibDataAndRefusesWhatIsNotCompressed) {
    const std::string input = "zlib-wrapped text, zlib-wrapped text";
    std::vector<std::uint8_t> wrapped(compressBound(input.size()));
    // Goes in as the room available and comes back as the bytes written; the resize below then
    // drops the unused tail.
    uLongf size = wrapped.size();
    ASSERT_EQ(compress(wrapped.data(), &size, reinterpret_cast<const Bytef*>(input.data()), input.size()), Z_OK);
    wrapped.resize(size);
    const GzipResult unpacked = gzipDecompress(wrapped);
    ASSERT_TRUE(unpacked.ok) << unpacked.error;
    EXPECT_EQ(std::string(unpacked.bytes.begin(), unpacked.bytes.end()), input);

    // No input at all counts as success with no output, although it is not a gzip stream.
    const GzipResult empty = gzipDecompress({});
    EXPECT_TRUE(empty.ok);
    EXPECT_TRUE(empty.bytes.empty());

    const std::vector<std::uint8_t> packed = gzipCompress(gzipBytesOf(input)).bytes;
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<std::uint8_t> flipped = packed;
    // Inverts a byte in the middle, so that either the compressed data no longer decodes or the
    // result no longer matches the checksum in the trailer.
    flipped[packed.size() / 2] ^= 0xFF;
    const Case cases[] = {
        {"plain text", gzipBytesOf("{\"code\":200}")},
        {"truncated", {packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(packed.size() / 2)}},
        {"damaged", flipped},
    };
    for (const Case& c : cases) {
        const GzipResult result = gzipDecompress(c.bytes);
        EXPECT_FALSE(result.ok) << c.what;
        EXPECT_TRUE(result.bytes.empty()) << c.what;
        EXPECT_FALSE(result.error.empty()) << c.what;
    }
}

TEST(Gzip, InflatingStopsAtTheCap) {
    // 17 MiB of zeros pack into a few KiB: a reply that would hold far more than it weighs.
    const std::vector<std::uint8_t> zeros(17 * 1024 * 1024, 0);
    const GzipResult bomb = gzipCompress(zeros);
    ASSERT_TRUE(bomb.ok);
    // Deflate packs at best about 1032 to 1, so 17 MiB come to some 17 KiB.
    ASSERT_LT(bomb.bytes.size(), 64u * 1024);
    const GzipResult capped = gzipDecompress(bomb.bytes);
    EXPECT_FALSE(capped.ok);
    EXPECT_TRUE(capped.bytes.empty());
    // The error has to name the limit, which tells this refusal from damaged data.
    EXPECT_NE(capped.error.find("limit"), std::string::npos) << capped.error;

    // Exactly the cap passes; a caller's smaller cap holds too.
    const std::vector<std::uint8_t> full(kMaxGunzipBytes, 7);
    const GzipResult atCap = gzipDecompress(gzipCompress(full).bytes);
    ASSERT_TRUE(atCap.ok) << atCap.error;
    EXPECT_EQ(atCap.bytes.size(), kMaxGunzipBytes);
    // The cap is inclusive: ten bytes fail with a cap of 9 and pass with 10.
    EXPECT_FALSE(gzipDecompress(gzipCompress(gzipBytesOf("0123456789")).bytes, 9).ok);
    EXPECT_TRUE(gzipDecompress(gzipCompress(gzipBytesOf("0123456789")).bytes, 10).ok);
}

}  // namespace
}  // namespace platform

// MD5, strict Base64, secure random numbers, percent and form encoding.
#include "platform/foundation/base64.h"
#include "platform/foundation/md5.h"
#include "platform/foundation/percent_encoding.h"
#include "platform/foundation/secure_random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace platform;

// Checks the text encodings against tables of literal cases, and the random source by its range
// and variation. Each test stands alone and shares no state with the others. Encoders are compared
// with fixed text; decoders must give the original bytes back or an empty result, so a refusal is
// tested as a return value. Strict and lenient Base64 decoding are run on the same texts in
// places, which holds the difference between the two.
TEST(Md5, KnownDigests) {
    struct Case {
        // A std::string and not a char pointer, so the case with a zero byte in the middle keeps
        // its full length of three.
        std::string input;
        const char* hex;
    };
    const std::vector<Case> cases = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
        {"中文", "a7bac2239fcdcb3a067903d8077c4a07"},
        {std::string("a\0b", 3), "70350f6027bce3713f6b76473084309b"},  // zero bytes are data
    };
    for (const Case& c : cases) EXPECT_EQ(md5Hex(c.input), c.hex) << c.input;
}

TEST(Base64, EncodesAndDecodesRoundTrip) {
    struct Case {
        std::string bytes;
        const char* text;
    };
    // Lengths one to four walk through the padding: one byte leaves two pads, two leave one, three
    // leave none, and the fourth starts a new group. The last case encodes to '+' and '/', the two
    // characters in which the URL alphabet differs.
    const std::vector<Case> cases = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="},
        {"中文", "5Lit5paH"}, {"\xfa\xfb\xfc\xfd\xfe\xff", "+vv8/f7/"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(base64Encode(c.bytes), c.text);
        const auto decoded = base64DecodeStrict(c.text);
        // Fatal on failure, because the next line dereferences the result. The empty text must
        // pass here too: it decodes to no bytes, which is not a refusal.
        ASSERT_TRUE(decoded) << c.text;
        EXPECT_EQ(std::string(decoded->begin(), decoded->end()), c.bytes);
    }
}

TEST(Base64, StrictDecodingRefusesEverythingElse) {
    // The text with a zero byte is built with its length, so it is a whole group of four and only
    // its last character can get it refused. The 0xFF bytes are negative where char is signed, so
    // a table lookup has to convert them first.
    const std::vector<std::string> refused = {
        "Zg",         // missing padding
        "Zg=",        // short group
        "Zm9v\r\nYg==",  // line breaks
        " Zm9v",      // whitespace
        "Zm9v-_8=",   // the URL alphabet
        "Z===",       // three pads
        "Zg==Zm9v",   // data after padding
        "Zm=v",       // '=' inside a group
        std::string("Zm9\0", 4),
        "Zm9v\xff\xff\xff\xff",
    };
    for (const std::string& text : refused) EXPECT_FALSE(base64DecodeStrict(text)) << text;
}

TEST(Base64, LinesOfSixtyFourCharactersJoinedByCrLf) {
    const auto bytes = [](size_t count) {
        std::vector<std::uint8_t> out(count);
        // The letters a to z over and over, so each byte is known from its index: number 48 is 48
        // % 26 = 22, the letter 'w', which is the "dw==" expected below.
        for (size_t i = 0; i < count; ++i) out[i] = static_cast<std::uint8_t>('a' + i % 26);
        return out;
    };
    // 48 bytes are exactly one 64-character line; the 49th starts a second one.
    const std::string one = base64EncodeLines(bytes(48));
    EXPECT_EQ(one.size(), 64u);
    EXPECT_EQ(one.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(one, base64Encode(bytes(48)));
    const std::string two = base64EncodeLines(bytes(49));
    // 64 characters for the first 48 bytes, two for CR LF and four for the padded group of the
    // last byte. Fatal on failure, because substr throws when its start lies past the end.
    ASSERT_EQ(two.size(), 64u + 2 + 4);
    EXPECT_EQ(two.substr(64, 2), "\r\n");
    EXPECT_EQ(two.substr(0, 64), one);
    EXPECT_EQ(two.substr(66), "dw==");
    const std::string three = base64EncodeLines(bytes(96));
    // 96 bytes fill two lines, 64 + 2 + 64 = 130 characters: the break separates lines and does
    // not end them.
    EXPECT_EQ(three.size(), 64u * 2 + 2) << "no break after the last line";
    EXPECT_EQ(base64EncodeLines({}), "");

    // A broken text does not decode strictly; leniently it gives the bytes back.
    EXPECT_FALSE(base64DecodeStrict(two));
    EXPECT_EQ(base64DecodeLenient(two), bytes(49));
}

TEST(Base64, LenientDecodingSkipsForeignCharactersWhereStrictRefuses) {
    struct Case {
        std::string text;
        std::optional<std::string> lenient;
    };
    // Seven characters are enough for "hello": four give "hel", and the other three carry 18 bits,
    // of which 16 make "lo". Five are not enough, as the one left over carries six bits, less than
    // a byte.
    const Case cases[] = {
        {"aGVs\r\nbG8=", "hello"},
        {" aGVs bG8 = ", "hello"},
        {"aGVsbG8", "hello"},                 // padding may be missing
        {"*aGVs#bG8=", "hello"},
        {"aGVsbG8=bWFyaw==", "hello"},        // ends at the first '='
        {"aGVsb", std::nullopt},              // one character over whole groups
        {"", ""},
        {"\xE4\xB8\xAD\r\n", ""},          // nothing of the alphabet
    };
    for (const Case& c : cases) {
        const auto decoded = base64DecodeLenient(c.text);
        // Whether there is a result is compared first, so that neither side is dereferenced when
        // both are empty.
        ASSERT_EQ(decoded.has_value(), c.lenient.has_value()) << c.text;
        if (decoded) {
            EXPECT_EQ(std::string(decoded->begin(), decoded->end()), *c.lenient) << c.text;
        }
        // The empty text is the one case here that both decoders accept, so it is left out of the
        // strict check.
        if (!c.text.empty()) {
            EXPECT_FALSE(base64DecodeStrict(c.text)) << c.text;
        }
    }
}

TEST(SecureRandom, RangesHoldAndValuesVary) {
    struct Case {
        std::uint32_t low, high;
    };
    // The edges are a range of one value and the full 32-bit range. For the latter high - low + 1
    // is 2^32, which wraps to 0 in 32 bits.
    for (const Case c : {Case{10000, 99999}, Case{0, 0}, Case{7, 8}, Case{0, 0xFFFFFFFF}}) {
        for (int i = 0; i < 200; ++i) {
            const auto value = secureRandomInRange(c.low, c.high);
            ASSERT_TRUE(value);
            EXPECT_GE(*value, c.low);
            EXPECT_LE(*value, c.high);
        }
    }
    // A range with its ends reversed holds no value, so the result is empty; the ends are not
    // swapped.
    EXPECT_FALSE(secureRandomInRange(5, 4));
    // Two values drawn 200 times each: both appear (chance of failing is 2^-199).
    std::set<std::uint32_t> seen;
    for (int i = 0; i < 200; ++i) seen.insert(*secureRandomInRange(7, 8));
    EXPECT_EQ(seen.size(), 2u);
    std::vector<std::uint8_t> a(32), b(32);
    ASSERT_TRUE(secureRandomBytes(a));
    ASSERT_TRUE(secureRandomBytes(b));
    // Both vectors start as zeros, so a call that reported success without writing would leave
    // them equal. Two uniform draws of 32 bytes agree with a chance of 2^-256.
    EXPECT_NE(a, b);
}

TEST(PercentEncoding, SetsKeepWhatTheyAllow) {
    struct Case {
        std::string text;
        PercentSet set;
        const char* encoded;
    };
    // Under the query set '&', '=' and '+' stay, under Unreserved they are escaped. The percent
    // sign is escaped even in the wider set; otherwise decoding would take it for the start of an
    // escape and the round trip would break.
    const std::vector<Case> cases = {
        {"a b&c=d+e", PercentSet::UrlQueryAllowed, "a%20b&c=d+e"},
        {"a b&c=d+e", PercentSet::Unreserved, "a%20b%26c%3Dd%2Be"},
        {"中", PercentSet::UrlQueryAllowed, "%E4%B8%AD"},
        {"-._~", PercentSet::Unreserved, "-._~"},
        {"#%\"<>", PercentSet::UrlQueryAllowed, "%23%25%22%3C%3E"},
        {"/?:@", PercentSet::UrlQueryAllowed, "/?:@"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(percentEncode(c.text, c.set), c.encoded) << c.text;
        EXPECT_EQ(percentDecode(c.encoded), c.text) << c.encoded;
    }
    // An escape needs two hex digits after the sign; a text cut short or with another character
    // there is refused as a whole.
    for (const char* bad : {"%", "%4", "%G0", "a%2"}) EXPECT_FALSE(percentDecode(bad)) << bad;
    // Plain percent decoding leaves '+' alone. Only the form decoding below reads it as a space.
    EXPECT_EQ(percentDecode("a+b"), "a+b");
}

TEST(PercentEncoding, Gb18030BytesWithTheCallersSet) {
    // Has no '~', so that character shows that the caller's set decides: it becomes %7E with this
    // set and stays once it is added.
    const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-._";
    struct Case {
        std::string text;
        std::string allowed;
        std::optional<std::string> encoded;
    };
    // Text goes in as UTF-8 and is escaped as GB 18030, so 中 gives two bytes and not three. In
    // %94%39%FC%36 the values 39 and 36 are the codes of '9' and '6', which the set allows, yet
    // they are escaped because they are parts of one character.
    const Case cases[] = {
        {"a b", letters, "a%20b"},
        {"中文", letters, "%D6%D0%CE%C4"},
        // A four-byte GB 18030 form: its ASCII-valued bytes are escaped with the rest.
        {"\xE2\x82\xAC", letters, "%A2%E3"},   // the euro sign, two bytes
        {"\xF0\x9F\x98\x80", letters, "%94%39%FC%36"},
        {"x=1&y=~", letters, "x%3D1%26y%3D%7E"},
        {"x=1&y=~", letters + "=&~", "x=1&y=~"},
        {"100%", letters, "100%25"},
        {"\xFF", letters, std::nullopt},  // not UTF-8
    };
    for (const Case& c : cases) {
        const auto encoded = percentEncodeGb18030(c.text, c.allowed);
        ASSERT_EQ(encoded.has_value(), c.encoded.has_value()) << c.text;
        if (encoded) {
            EXPECT_EQ(*encoded, *c.encoded) << c.text;
        }
    }
}

TEST(FormEncoding, FieldsRoundTripInOrder) {
    const FormFields fields = {{"user name", "李 四"}, {"a&b", "c=d+e"}, {"empty", ""}, {"*-._", "~"}};
    const std::string body = formEncode(fields);
    // Form encoding has its own rules: a space becomes '+', '*' stays and '~' is escaped, while
    // Unreserved above keeps '~'. An empty value still writes its '='.
    EXPECT_EQ(body, "user+name=%E6%9D%8E+%E5%9B%9B&a%26b=c%3Dd%2Be&empty=&*-._=%7E");
    EXPECT_EQ(formDecode(body), fields);
    // Empty pieces, between "&&" and after the last '&', give no field, while a name without '='
    // gives a field with an empty value.
    EXPECT_EQ(formDecode("a&&b=1&"), (FormFields{{"a", ""}, {"b", "1"}}));
    EXPECT_FALSE(formDecode("a=%zz"));
}

/*
 * Pins down the exact bytes and code units that the Base64 and text helpers give, for good input
 * and for damaged input. Several tests run a table of cases through one function, and no test
 * depends on another. The conversions between UTF-8 and UTF-16 run each row twice, once with a
 * known length and once as NUL-terminated text, where a length of -1 means the end is found by the
 * NUL. Damaged text is replaced, skipped or refused depending on the function, and the rows show
 * which.
 */
#include "engine/core/base64.h"
#include "engine/core/text_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace larch {
namespace {

TEST(Base64, EncodesTheRfcVectors) {
    struct Case {
        const char* bytes;
        const char* text;
    };
    // Lengths 0 to 6 cover each remainder of a division by three: one byte left over gives two
    // padding signs, two give one, none gives none. Each row is checked in both directions.
    const Case cases[] = {{"", ""},
                          {"f", "Zg=="},
                          {"fo", "Zm8="},
                          {"foo", "Zm9v"},
                          {"foob", "Zm9vYg=="},
                          {"fooba", "Zm9vYmE="},
                          {"foobar", "Zm9vYmFy"}};
    for (const auto& c : cases) {
        EXPECT_EQ(Base64::encode(std::string_view(c.bytes)), c.text) << c.bytes;
        EXPECT_EQ(Base64::decode(c.text), c.bytes) << c.text;
    }
    // The first three bytes split into the six-bit values 62, 63, 60 and 0, so the last two
    // letters of the alphabet, '+' and '/', both appear. The bytes also include a zero and values
    // above 0x7F.
    const uint8_t high[] = {0xFB, 0xFF, 0x00, 0x80};
    EXPECT_EQ(Base64::encode(high), "+/8AgA==");
}

TEST(Base64, EncodeIntoRefusesAShortBuffer) {
    const uint8_t bytes[] = {1, 2, 3};
    // Three bytes make four characters, and the terminating NUL needs a fifth place. The returned
    // 4 does not count the NUL.
    char exact[5];
    EXPECT_EQ(Base64::encodeInto(bytes, exact), 4);
    EXPECT_STREQ(exact, "AQID");
    char noRoomForNul[4];
    EXPECT_EQ(Base64::encodeInto(bytes, noRoomForNul), -1);
}

TEST(Base64, DecodeSkipsForeignCharactersAndKeepsPartialGroups) {
    EXPECT_EQ(Base64::decode("Zm9v\r\nYmFy"), "foobar");
    EXPECT_EQ(Base64::decode(" Zm 9v Yg = = \n"), "foob");
    EXPECT_EQ(Base64::decode("Zm=9v"), "foo");  // padding inside is skipped
    EXPECT_EQ(Base64::decode("Zg"), "f");       // two characters: one byte
    EXPECT_EQ(Base64::decode("Zm8"), "fo");     // three characters: two bytes
    // One character carries six bits, too few for a byte.
    EXPECT_EQ(Base64::decode("Zm9vY"), "foo");  // a last single character gives nothing
    EXPECT_EQ(Base64::decode("!!!"), "");
    // Holds each byte value once, the NUL included. 256 is 85 groups of three and one byte more,
    // so the round trip also goes through padding.
    const std::string all = [] {
        std::string s;
        for (int i = 0; i < 256; ++i) s.push_back(static_cast<char>(i));
        return s;
    }();
    EXPECT_EQ(Base64::decode(Base64::encode(all)), all);
}

TEST(Utf8, EncodeAndDecodeSequenceLengths) {
    struct Case {
        uint32_t codePoint;
        const char* bytes;
    };
    // One row for each sequence length from one to six. The last two lie past U+10FFFF and use the
    // five- and six-byte forms, which is why the buffer has six places.
    const Case cases[] = {{0x41, "A"},
                          {0xE9, "\xC3\xA9"},
                          {0x20AC, "\xE2\x82\xAC"},
                          {0x1F600, "\xF0\x9F\x98\x80"},
                          {0x200000, "\xF8\x88\x80\x80\x80"},
                          {0x4000000, "\xFC\x84\x80\x80\x80\x80"}};
    for (const auto& c : cases) {
        char buffer[6];
        const int n = utf8EncodeChar(c.codePoint, buffer);
        EXPECT_EQ(std::string(buffer, static_cast<size_t>(n)), c.bytes) << std::hex << c.codePoint;
        // Without a buffer the call only measures, and must give the same length.
        EXPECT_EQ(utf8EncodeChar(c.codePoint, nullptr), n);
        EXPECT_EQ(utf8DecodeChar(c.bytes), c.codePoint);
    }
    // 0x29 is 0xA9 without its top bit.
    EXPECT_EQ(utf8DecodeChar("\xA9"), 0x29u);      // not a lead byte
    // The payload bits read so far are joined: 2 from the lead byte and 2 from the next give 2 *
    // 64 + 2 = 0x82.
    EXPECT_EQ(utf8DecodeChar("\xE2\x82"), 0x82u);  // a NUL ends the sequence early
}

TEST(Utf8, CharCountCountsCompleteSequences) {
    // One, two and three bytes long: six bytes for three characters.
    const char* text = "a\xC3\xA9\xE2\x82\xAC";
    EXPECT_EQ(utf8CharCount(text, -1), 3u);
    EXPECT_EQ(utf8CharCount(text, 6), 3u);
    EXPECT_EQ(utf8CharCount(text, 5), 2u);  // the euro sign is cut
    EXPECT_EQ(utf8CharCount("a\xE2\x82", -1), 1u);
    EXPECT_EQ(utf8CharCount("a\0b", 3), 3u);  // with a length a NUL is a character
    EXPECT_EQ(utf8CharCount(nullptr, 4), 0u);
}

TEST(Utf8, WellFormedTextHasNoOverlongFormsSurrogatesOrCutSequences) {
    struct Case {
        const char* text;
        bool wellFormed;
    };
    // The rows sit at the limits: F4 8F BF BF is U+10FFFF, the last code point, and F4 90 80 80 is
    // one past it. C0 AF and E0 80 AF are overlong forms of '/', and ED A0 80 encodes the
    // surrogate U+D800.
    for (const Case& c : {Case{"", true}, Case{"h\xC3\xA9llo \xE2\x82\xAC \xF0\x9D\x84\x9E", true},
                          Case{"\xF4\x8F\xBF\xBF", true}, Case{"\xC0\xAF", false}, Case{"\xE0\x80\xAF", false},
                          Case{"\xED\xA0\x80", false}, Case{"\xF4\x90\x80\x80", false}, Case{"\xE2\x82", false},
                          Case{"\x80", false}, Case{"a\xC3\x28", false}, Case{"\xFF", false}}) {
        EXPECT_EQ(isWellFormedUtf8(c.text), c.wellFormed) << c.text;
    }
    // The second argument is a byte offset; the result is the length of the sequence that begins
    // there, or 0 if none is complete.
    EXPECT_EQ(utf8WellFormedLength("a\xE2\x82\xAC", 1), 3u);
    EXPECT_EQ(utf8WellFormedLength("a\xE2\x82", 1), 0u);
    EXPECT_EQ(utf8WellFormedLength("a", 1), 0u) << "past the end";
}

// As a browser decodes: each maximal part of a malformed sequence is one U+FFFD, and the byte that
// breaks a sequence starts the next one.
TEST(Utf8, ToUtf16) {
    struct Case {
        std::string_view bytes;
        std::u16string_view expected;
    };
    // How many U+FFFD come out depends on where a sequence breaks. F0 9F 98 is a valid beginning
    // and gives one; in F4 90 80 80 the 90 cannot follow F4, so F4 gives one and each of the three
    // stray bytes another.
    const Case cases[] = {
        {"\xC3\xA9", u"\u00E9"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
        {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        {"\xEF\xBF\xBD", u"\uFFFD"},
        {"x\xA2y", u"x\uFFFDy"},  // a stray continuation byte is no quote
        {"\xBC\xA7", u"\uFFFD\uFFFD"},
        {"var S = \"s\xE4\";", u"var S = \"s\uFFFD\";"},  // a lead byte takes no ASCII after it
        {"a\xA9" "b\xF4\x90\x80\x80" "c\xC3\xA9", u"a\uFFFDb\uFFFD\uFFFD\uFFFD\uFFFDc\u00E9"},  // past U+10FFFF
        {"a\xED\xA0\x80" "b", u"a\uFFFD\uFFFD\uFFFDb"},  // an encoded surrogate
        {"\xC0\x80" "x", u"\uFFFD\uFFFDx"},  // overlong
        {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
        {"\xF0\x9F\x98" "x", u"\uFFFDx"},  // one U+FFFD for the cut sequence
        {"a\xE2\x82", u"a\uFFFD"},           // cut short by the end
        {std::string_view("a\xE2\x82\0b", 5), std::u16string_view(u"a\uFFFD\0b", 4)},  // a NUL is a character
        {"\xF5\xFF\xFE\xC1", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8ToUtf16(c.bytes), c.expected) << c.bytes;
        // The copy into a std::string supplies the closing NUL that a view does not promise.
        // Reading stops at the first NUL, so the expected text is cut there too; without one, find
        // gives npos and the whole text stays.
        EXPECT_EQ(utf8ToUtf16(std::string(c.bytes).c_str(), -1), c.expected.substr(0, c.expected.find(u'\0')))
            << "NUL-terminated " << c.bytes;
    }
    EXPECT_EQ(utf8ToUtf16(nullptr, 3), u"");
}

// As a browser encodes text: a surrogate without its other half becomes U+FFFD.
TEST(Utf16, ToUtf8JoinsPairsAndReplacesLoneSurrogates) {
    struct Case {
        std::u16string units;
        const char* utf8;
    };
    // Some literals are split because a hex escape takes as many digits as follow, and a "b" would
    // be read as one more. In the row with two high surrogates, only the first is replaced and the
    // second still joins its low half.
    const Case cases[] = {
        {u"a\xD83D" u"b", "a\xEF\xBF\xBD" "b"},
        {u"lone\xD800" u"x", "lone\xEF\xBF\xBD" "x"},
        {u"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
        {u"x\xDE00" u"y", "x\xEF\xBF\xBD" "y"},
        {u"\xD800\xD83D\xDE00", "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
        {u"end\xDBFF", "end\xEF\xBF\xBD"},
        {u"\xDE00\xD83D", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {u"\u00E9\u20AC", "\xC3\xA9\xE2\x82\xAC"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf16ToUtf8(c.units), c.utf8) << c.utf8;
        EXPECT_EQ(utf16ToStdString(c.units.c_str(), -1), c.utf8) << "NUL-terminated " << c.utf8;
    }
    EXPECT_EQ(utf16ToUtf8(nullptr, -1), "");
}

// A script's JSON.stringify escapes a lone surrogate; the text must still parse, with U+FFFD there.
TEST(JsonEscapes, LoneSurrogateEscapesBecomeReplacementCharacters) {
    const struct {
        const char* json;
        const char* expected;
    } cases[] = {
        {R"({"v":"half \ud83d"})", R"({"v":"half \uFFFD"})"},
        {R"(["\ud83d\ude00"])", R"(["\ud83d\ude00"])"},
        {R"(["\ude00\ud83d"])", R"(["\uFFFD\uFFFD"])"},
        {R"(["\uDBFF\u0041"])", R"(["\uFFFD\u0041"])"},
        {R"(["\\ud800", "\n\u00e9"])", R"(["\\ud800", "\n\u00e9"])"},
        {R"(["\ud8"])", R"(["\ud8"])"},
        {R"(["end\ud800)", R"(["end\uFFFD)"},
        {R"(\)", R"(\)"},
    };
    for (const auto& c : cases) EXPECT_EQ(jsonWithLoneSurrogateEscapesReplaced(c.json), c.expected) << c.json;
}

TEST(ConvertCharset, DecodesNamedCharsetsAndRefusesBadInput) {
    EXPECT_EQ(convertCharsetToUtf8("caf\xE9", "ISO-8859-1"), "caf\xC3\xA9");
    EXPECT_EQ(convertCharsetToUtf8("\xC4\xE3\xBA\xC3", "GBK"), "\xE4\xBD\xA0\xE5\xA5\xBD");
    // The explicit length is needed because the text holds zero bytes, which would end a C string
    // after the first letter.
    EXPECT_EQ(convertCharsetToUtf8(std::string_view("\x41\x00\x42\x00", 4), "UTF-16LE"), "AB");
    EXPECT_EQ(convertCharsetToUtf8("", "UTF-8"), "");
    // A failure is nullopt, which keeps it apart from the empty string that empty input gives.
    EXPECT_EQ(convertCharsetToUtf8("abc", "no-such-charset"), std::nullopt);
    EXPECT_EQ(convertCharsetToUtf8("\xFF\xFE", "UTF-8"), std::nullopt);
    EXPECT_EQ(convertCharsetToUtf8("abc", nullptr), std::nullopt);
    // Each 0xE9 becomes two bytes, so the output is twice as long as the input and no buffer of
    // the input's size could hold it.
    const std::string big(100000, '\xE9');
    const auto converted = convertCharsetToUtf8(big, "ISO-8859-1");
    ASSERT_TRUE(converted);
    EXPECT_EQ(converted->size(), 200000u);
}

TEST(TruncateAtComposedCharacter, NeverSplitsACharacter) {
    // Four UTF-16 units: two letters and a surrogate pair. The limits below count units, not
    // characters.
    const std::u16string emoji = u"ab\U0001F600";
    EXPECT_EQ(truncateAtComposedCharacter(emoji, 3), u"ab");  // between the two units
    EXPECT_EQ(truncateAtComposedCharacter(emoji, 4), emoji);
    EXPECT_EQ(truncateAtComposedCharacter(emoji, 2), u"ab");
    // A limit of 2 falls between the e and its accent, so both are dropped rather than leaving a
    // bare e.
    EXPECT_EQ(truncateAtComposedCharacter(u"xe\u0301y", 2), u"x");  // e + combining acute
    EXPECT_EQ(truncateAtComposedCharacter(u"xe\u0301y", 3), u"xe\u0301");
    EXPECT_EQ(truncateAtComposedCharacter(u"abc", 0), u"");
    EXPECT_EQ(truncateAtComposedCharacter(u"abc", 10), u"abc");
}

}  // namespace
}  // namespace larch

// The scrambled body both ways, with a key table made by the test.
#include "sdk/hv/core/scrambler.h"

#include "tests/sdk/hv/hv_test_kit.h"

#include <gtest/gtest.h>

#include <sstream>

namespace hv {
namespace {

using testing::gunzip;
using testing::gzip;
using testing::serverBody;
using testing::testKeyTable;

// Checks the body format in both directions with this one key table, which the tests share. On the
// way out a JSON value becomes compact text, then base64, then one number per character shifted by
// a key entry; the numbers are joined by "_" between "x" and "y" and gzipped. decodeBody undoes
// these steps in reverse and gives nothing if one of them fails. The last test covers the settings
// that supply the table, the base address and the app key.
const KeyTable kKeys = testKeyTable();

// Drops the leading "x" and trailing "y" and splits the rest at each "_". The text must have at
// least two characters, since size() - 2 would wrap around for a shorter one; the caller asserts
// this first.
std::vector<std::string> numbersOf(const std::string& text) {
    std::vector<std::string> numbers;
    std::stringstream inner(text.substr(1, text.size() - 2));
    for (std::string piece; std::getline(inner, piece, '_');) numbers.push_back(piece);
    return numbers;
}

// A JSON object of exactly `length` compact bytes.
nlohmann::json objectOfLength(size_t length) {
    // The frame {"a":""} takes 8 bytes, so length 9 holds a single q. A length below 8 would wrap
    // around in the unsigned subtraction.
    return nlohmann::json{{"a", std::string(length - 8, 'q')}};
}

TEST(ScramblerTest, ShortBodiesRoundTripAndLongOnesCarryLineBreaks) {
    // The lengths sit on both sides of 48, because 48 bytes make exactly 64 base64 characters, one
    // full line. The 49th byte starts a second line.
    for (size_t length : {9u, 20u, 47u, 48u, 49u, 120u}) {
        SCOPED_TRACE(length);
        const nlohmann::json value = objectOfLength(length);
        ASSERT_EQ(value.dump().size(), length);
        const auto body = encodeBody(value, kKeys);
        ASSERT_TRUE(body);
        const std::string text = gunzip(*body);
        ASSERT_GE(text.size(), 2u);
        EXPECT_EQ(text.front(), 'x');
        EXPECT_EQ(text.back(), 'y');
        const std::vector<std::string> numbers = numbersOf(text);
        if (length <= 48) {
            // 47 and 48 bytes both give 64 characters, the first with padding, so no line break is
            // added yet.
            EXPECT_LE(numbers.size(), 64u);
            EXPECT_EQ(decodeBody(*body, kKeys), value);
        } else {
            // "\r\n" after 64 characters, shifted by key entries 0 and 1.
            ASSERT_GT(numbers.size(), 66u);
            // Position 64 uses key entry 0 again, so the table restarts after 64 characters and
            // the line break is counted like any other character.
            EXPECT_EQ(numbers[64], std::to_string('\r' + kKeys[0]));
            EXPECT_EQ(numbers[65], std::to_string('\n' + kKeys[1]));
            // A body with line breaks is not read back by decodeBody, so the round trip of
            // encodeBody holds only up to 48 bytes of JSON.
            EXPECT_FALSE(decodeBody(*body, kKeys));
        }
    }
}

TEST(ScramblerTest, NumbersAreCharactersShiftedByTheirKeyEntry) {
    // The input is taken as it stands, without a base64 step. 'Q' is 81, so with a first key entry
    // of 5 the first number would be 86.
    const std::string text = scrambleText("QUJD", kKeys);
    EXPECT_EQ(text, "x" + std::to_string('Q' + kKeys[0]) + "_" + std::to_string('U' + kKeys[1]) + "_" +
                        std::to_string('J' + kKeys[2]) + "_" + std::to_string('D' + kKeys[3]) + "y");
}

TEST(ScramblerTest, ServerRepliesOfAnyLengthAndTypeDecode) {
    // Far longer than 48 bytes, to show that the length limit of the round trip above does not
    // apply to bodies made by serverBody.
    const std::string longJson = "{\"z\":1,\"b\":\"" + std::string(300, 'w') + "\",\"c\":[1,2,{\"d\":null}]}";
    EXPECT_EQ(decodeBody(serverBody(longJson, kKeys), kKeys), nlohmann::json::parse(longJson));
    EXPECT_EQ(decodeBody(serverBody("[1,\"二\"]", kKeys), kKeys), nlohmann::json::parse("[1,\"二\"]"));
    EXPECT_EQ(decodeBody(serverBody("7", kKeys), kKeys), nlohmann::json(7));
    // Another table does not decode it.
    EXPECT_NE(decodeBody(serverBody("{\"z\":1}", kKeys), testKeyTable(7)), nlohmann::json::parse("{\"z\":1}"));
}

TEST(ScramblerTest, MalformedRepliesGiveNil) {
    const std::string good = scrambleText("eyJ6IjoxfQ==", kKeys);  // {"z":1}
    const std::vector<std::uint8_t> zipped = gzip(good);
    // Proves that the unchanged body decodes, so each failure below comes from the one thing that
    // case alters.
    ASSERT_TRUE(decodeBody(zipped, kKeys));
    struct Case {
        const char* name;
        std::vector<std::uint8_t> body;
    };
    const std::string plainJson = "{\"z\":1}";
    // Each case breaks a different stage: the gzip layer, the x and y wrapping, the encoding or
    // the JSON itself. Cutting 4 bytes removes the end of the gzip trailer, and the 200 nested
    // arrays are well-formed JSON that is refused for depth alone.
    const Case cases[] = {
        {"no wrapping", gzip(good.substr(1, good.size() - 2))},
        {"plain JSON", std::vector<std::uint8_t>(plainJson.begin(), plainJson.end())},
        {"empty", {}},
        {"empty inside gzip", gzip("")},
        {"one character", gzip("x")},
        {"only the wrapping", gzip("xy")},
        {"not UTF-8", gzip("x\xff\xfey")},
        {"truncated gzip", std::vector<std::uint8_t>(zipped.begin(), zipped.end() - 4)},
        {"not JSON", gzip(scrambleText("bm90IGpzb24=", kKeys))},  // "not json"
        {"too deep", serverBody(std::string(200, '[') + std::string(200, ']'), kKeys)},
    };
    for (const Case& c : cases) EXPECT_FALSE(decodeBody(c.body, kKeys)) << c.name;
}

TEST(ScramblerTest, AValueThatDoesNotSerialiseGivesNoBody) {
    std::vector<std::string> lines;
    // The byte 0xff is not valid UTF-8, so the JSON library cannot write the value out. encodeBody
    // reports this through the callback with one line and returns no body.
    const auto body = encodeBody(nlohmann::json{{"z", "\xff"}}, kKeys, [&](std::string_view line) { lines.emplace_back(line); });
    EXPECT_FALSE(body);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("JSON序列化失败----"));
}

TEST(ScramblerTest, SettingsCheckTheKeyTableAndAddresses) {
    EXPECT_TRUE(keyTableFrom(std::string(kKeys.begin(), kKeys.end())));
    // One entry too few is refused, and so, below, is a table of the right length in which two
    // entries are equal.
    EXPECT_FALSE(keyTableFrom(std::string(kKeys.begin(), kKeys.end() - 1)));
    std::string repeated(kKeys.begin(), kKeys.end());
    repeated[1] = repeated[0];
    EXPECT_FALSE(keyTableFrom(repeated));
    struct Case {
        const char* base;
        bool usable;
    };
    // A usable base address starts with http or https, names a host and ends in a slash.
    for (const Case c : {Case{"http://127.0.0.1:8/", true}, Case{"https://accounts.example/api/", true},
                         Case{"https://accounts.example", false}, Case{"ftp://x/", false}, Case{"http:///", false},
                         Case{"", false}}) {
        // settingsProblem returns something only when there is a problem, hence the negation.
        EXPECT_EQ(!settingsProblem(testing::testSettings(c.base)), c.usable) << c.base;
    }
    Settings shortKey = testing::testSettings("http://h/");
    // Eight characters are refused as an app key; the nine of "abcdefghi" below are accepted.
    shortKey.appKey = "12345678";
    EXPECT_TRUE(settingsProblem(shortKey));
    const auto fromJson = settingsFromJson({{"baseAddress", "https://a.example/"},
                                            {"keyTable", std::string(kKeys.begin(), kKeys.end())},
                                            {"appKey", "abcdefghi"}});
    ASSERT_TRUE(fromJson);
    EXPECT_EQ(fromJson->keyTable, kKeys);
    std::string problem;
    // The key table and app key are missing here. The second argument receives the reason and may
    // be left out, as in the call before.
    EXPECT_FALSE(settingsFromJson({{"baseAddress", "https://a.example/"}}, &problem));
    EXPECT_FALSE(problem.empty());
}

}  // namespace
}  // namespace hv

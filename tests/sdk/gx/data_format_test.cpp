/*
 * Pins the edge cases of gx's helpers for loose texts and JSON replies: what counts as blank, how
 * strings are encoded and measured, and what a key path yields when a step is missing or of the
 * wrong kind. Many tests walk a table in one loop and stream the row's input into the failure, so
 * a broken row can be told from its neighbours. The tests share no state and can run in any order;
 * the property-list test writes into a temporary folder of its own.
 */
#include "sdk/gx/core/data_format.h"
#include "sdk/gx/core/notice_request.h"
#include "sdk/gx/core/safe_access.h"

#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace {

using nlohmann::json;

// The match is by exact words: "(null)" and "NULL" are blank, yet lower-case "null" is ordinary
// text, and so is "0".
TEST(DataFormat, BlankTextsAreTheSpecialWordsAndWhiteSpace) {
    struct Case {
        std::optional<json> value;
        bool blank;
    };
    const Case cases[] = {
        {json("(null)"), true}, {json("NULL"), true}, {json("  \n"), true}, {std::nullopt, true},
        {json(nullptr), true},  {json(""), true},     {json("null"), false}, {json("0"), false},
        {json(0), true},  // not a text
    };
    // A missing value goes in as a null pointer, a separate case from a pointer to a JSON null;
    // both must come out blank.
    for (const Case& c : cases)
        EXPECT_EQ(gx::isBlankString(c.value ? &*c.value : nullptr), c.blank) << (c.value ? c.value->dump() : "none");
}

TEST(DataFormat, BlankDictionariesAndLists) {
    const json empty = json::object();
    const json one = {{"a", 1}};
    const json list = json::array({1});
    EXPECT_TRUE(gx::isBlankDictionary(nullptr));
    EXPECT_TRUE(gx::isBlankDictionary(&empty));
    EXPECT_TRUE(gx::isBlankDictionary(&list));
    EXPECT_FALSE(gx::isBlankDictionary(&one));
    EXPECT_TRUE(gx::isBlankArr(&one));
    EXPECT_FALSE(gx::isBlankArr(&list));
}

TEST(DataFormat, RandomTextsAreAlwaysFiveDigitsAndVary) {
    std::set<std::string> seen;
    for (int i = 0; i < 300; ++i) {
        const std::string text = gx::randomStr();
        ASSERT_EQ(text.size(), 5u) << text;
        const int value = std::stoi(text);
        EXPECT_GE(value, 10000);
        EXPECT_LE(value, 99999);
        seen.insert(text);
    }
    // With 90,000 possible values, 300 draws repeat less than once on average, so 200 or fewer
    // distinct texts would mean a stuck generator or a far smaller range.
    EXPECT_GT(seen.size(), 200u);
}

TEST(DataFormat, DigestAndTextHelpers) {
    EXPECT_EQ(gx::md5Text(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(gx::md5Text("中"), "aed1dfbc31703955e64806b799b67645");
    // Reserved characters and the space are escaped, but 中 passes through as raw bytes and ~ stays
    // too, so the result is not pure ASCII.
    EXPECT_EQ(gx::urlEncodeStr("a b?&=+%中/~"), "a%20b%3F%26%3D%2B%25中%2F~");
    EXPECT_EQ(gx::trim("\r\n  a b \r\n"), "a b");
    // Just the first match goes: the b at index 1 is cut and the one at index 4 stays.
    // deleteSpecialCharacters below drops repeated matches as well, here both hyphens.
    EXPECT_EQ(gx::removeSubString("abcabc", "b"), "acabc");
    const std::string pieces[] = {"-", " "};
    EXPECT_EQ(gx::deleteSpecialCharacters("1-2 3-4", pieces), "1234");
}

// What counts is a character's length in UTF-8, not its script: 中 and the euro sign take three
// bytes and pass, while é takes two and the emoji four.
TEST(DataFormat, ThreeByteCharactersCountAsChinese) {
    struct Case {
        const char* text;
        bool has;
    };
    const Case cases[] = {{"abc", false}, {"中", true}, {"é", false}, {"\xF0\x9F\x98\x80", false}, {"€", true}, {"", false}};
    for (const Case& c : cases) EXPECT_EQ(gx::isHasChineseChar(c.text), c.has) << c.text;
}

// The sum of units is halved and rounded up. "ab中" gives 1 + 1 + 2 = 4, so 2; "abc" gives 3, so
// 1.5 becomes 2; the emoji is a surrogate pair of two wide units, so 4 gives 2.
TEST(DataFormat, DisplayLengthCountsWideUnitsTwiceAndRoundsUp) {
    EXPECT_EQ(gx::unicodeLengthOfString("ab中"), 2u);
    EXPECT_EQ(gx::unicodeLengthOfString("abc"), 2u);
    EXPECT_EQ(gx::unicodeLengthOfString(""), 0u);
    EXPECT_EQ(gx::unicodeLengthOfString("\xF0\x9F\x98\x80"), 2u) << "two UTF-16 units";
}

TEST(DataFormat, AddressAndMailPatternsKeepTheirQuirks) {
    struct Case {
        const char* text;
        bool url;
        bool mail;
    };
    // Each text goes through both checks. A space spoils an address, a scheme may begin with an
    // underscore but not with a digit, and a@b, with no dot after the @, is refused.
    const Case cases[] = {
        {"http://x.cn/a b", false, false}, {"https://x.cn/a", true, false}, {"_x://y", true, false},
        {"1http://x", false, false},       {"a.b+c@mail.example.cn", false, true}, {"a@b", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gx::isValidUrl(c.text), c.url) << c.text;
        EXPECT_EQ(gx::isValidEmail(c.text), c.mail) << c.text;
    }
}

TEST(DataFormat, DeviceModelsAndProcessorTypes) {
    struct Case {
        const char* machine;
        const char* model;
    };
    const Case cases[] = {
        {"iPhone10,4", "iPhone_8"}, {"iPhone10,5", "iPhone_8_Plus"}, {"iPhone12,8", "iPhone SE2"},
        {"iPad6,4", "iPad Pro 9.7"}, {"iPad4,2", "iPad Air (Cellular)"}, {"x86_64", "Simulator"},
        {"iPhone99,1", "iPhone99,1"}, {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(gx::deviceModelName(c.machine), c.model) << c.machine;
    EXPECT_EQ(gx::cpuTypeOf("x86_64"), "x86_64");
    EXPECT_EQ(gx::cpuTypeOf("aarch64"), "arm64");
    EXPECT_EQ(gx::cpuTypeOf("i686"), "x86");
    EXPECT_EQ(gx::cpuTypeOf("armv7l"), "arm");
    EXPECT_EQ(gx::cpuTypeOf("riscv64"), "unkown");
}

TEST(DataFormat, GameIdComesFromThePropertyListOrIsEmpty) {
    larch::testing::TempFolder folder("gx-plist");
    // The stream is a temporary, so it closes and flushes at the end of its statement, before the
    // returned path is read.
    const auto write = [&](const char* name, const std::string& value) {
        const auto path = folder.path() / name;
        std::ofstream(path) << R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>)" << value
                            << "</dict></plist>";
        return path;
    };
    EXPECT_EQ(gx::gameIdFromPropertyList(folder.path() / "missing.plist"), "");
    EXPECT_EQ(gx::gameIdFromPropertyList(write("a.plist", "<key>game_id</key><string>1234</string>")), "1234");
    EXPECT_EQ(gx::gameIdFromPropertyList(write("b.plist", "<key>game_id</key><integer>77</integer>")), "77");
    EXPECT_EQ(gx::gameIdFromPropertyList(write("c.plist", "<key>game_id</key><string>  </string>")), "");
    EXPECT_EQ(gx::gameIdFromPropertyList(write("d.plist", "<key>other</key><string>1</string>")), "");
}

TEST(DataFormat, TextsNestedTooDeeplyAreNotJson) {
    // The brackets balance and the text is well-formed JSON, so its depth of 100,000 lists is the
    // sole ground for refusing it.
    const std::string deep = "{\"a\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
    EXPECT_FALSE(gx::jsonWithString(deep));
    std::vector<std::string> logged;
    EXPECT_FALSE(gx::dictionaryWithJsonString(deep, [&](std::string_view line) { logged.emplace_back(line); }));
    EXPECT_EQ(logged.size(), 1u);
    // Nesting that real replies use still reads.
    const auto parsed = gx::jsonWithString(R"({"a":[[{"b":[7]}]]})");
    ASSERT_TRUE(parsed);
    EXPECT_EQ((*parsed)["a"][0][0]["b"][0], 7);
}

TEST(SafeAccess, KeyPathsReadNestedValuesAndMissOnTheWay) {
    const json reply = {{"code", 200}, {"data", {{"order_id", 123}, {"name", "礼包"}}}, {"nul", nullptr}};
    // A dot steps into the next object, and a number is returned as text. A step through a number,
    // a null or an absent key ends in the empty text instead of throwing.
    EXPECT_EQ(gx::safeStringForKeyPath(reply, "data.order_id"), "123");
    EXPECT_EQ(gx::safeStringForKeyPath(reply, "data.name"), "礼包");
    EXPECT_EQ(gx::safeStringForKeyPath(reply, "data.order_id.more"), "");
    EXPECT_EQ(gx::safeStringForKeyPath(reply, ""), "");
    EXPECT_EQ(gx::safeStringForKeyPath(json{{"data", nullptr}}, "data.order_id"), "");
    EXPECT_EQ(gx::safeStringForKeyPath(json::object(), "code"), "");
    EXPECT_EQ(gx::safeOriginStringForKeyPath(reply, "code"), "") << "a number is not a text";
    EXPECT_EQ(gx::safeDictionaryForKeyPath(reply, "data").size(), 2u);
    EXPECT_EQ(gx::safeDictionaryForKeyPath(reply, "nul"), json::object());
    EXPECT_EQ(gx::safeArrayForKeyPath(reply, "data"), json::array());
}

TEST(SafeAccess, AnAtKeyIsAPlainKey) {
    const json reply = {{"@count", "7"}, {"list", json::array({1, 2, 3})}};
    EXPECT_EQ(gx::safeIntForKeyPath(reply, "@count"), 7);
    // The step after "@count" meets the text "7", which has no members, so the answer is 0. A
    // Foundation-style collection operator would have given the list's length, 3.
    EXPECT_EQ(gx::safeIntForKeyPath(reply, "@count.list"), 0);
}

TEST(SafeAccess, NumbersFromNumbersAndLeadingDigits) {
    const json reply = {{"n", 12.75}, {"t", "42abc"}, {"x", "abc"}, {"e", ""}, {"o", json::object()}};
    // The fraction is cut off, not rounded: 12.75 gives 12. A text is read up to its first
    // non-digit, and one without leading digits gives 0.
    EXPECT_EQ(gx::safeIntForKeyPath(reply, "n"), 12);
    EXPECT_EQ(gx::safeIntForKeyPath(reply, "t"), 42);
    EXPECT_EQ(gx::safeIntForKeyPath(reply, "x"), 0);
    EXPECT_EQ(gx::safeIntForKeyPath(reply, "o"), 0);
    EXPECT_DOUBLE_EQ(gx::safeDoubleForKeyPath(reply, "n"), 12.75);
    EXPECT_EQ(gx::safeFloatString2DecimalForKeyPath(reply, "n"), "12.75");
    EXPECT_EQ(gx::safeFloatString2DecimalForKeyPath(reply, "e"), "0.00");
}

TEST(SafeAccess, TruthValues) {
    struct Case {
        json value;
        bool fallback;
        bool expected;
    };
    // Texts are compared trimmed and without regard to case. The fallback answers for null, a list
    // and a blank text, whereas the number 0 is false even with a true fallback.
    const Case cases[] = {
        {" TRUE ", false, true}, {"1", false, true}, {"2", false, false}, {nullptr, true, true},
        {nullptr, false, false}, {"yes", false, true}, {0, true, false}, {json::array(), true, true},
        {"   ", true, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gx::safeBoolForKeyPath(json{{"k", c.value}}, "k", c.fallback), c.expected) << c.value.dump();
    EXPECT_TRUE(gx::safeBoolForKeyPath(json{{"k", 1}}, "", true));
}

TEST(SafeAccess, ListsOfObjectsEmptyValuesAndFirstEntries) {
    const json reply = {{"list", json::array({json{{"a", 1}}, 3, "x", json{{"b", 2}}})}};
    EXPECT_EQ(gx::safeArrayAllKey(reply, "list"), json::array({json{{"a", 1}}, json{{"b", 2}}}));
    EXPECT_EQ(gx::deleteEmptyValue(json{{"a", nullptr}, {"b", " \r\n"}, {"c", 0}, {"d", "x"}}),
              (json{{"c", 0}, {"d", "x"}}));
    EXPECT_EQ(gx::firstKey(json{{"k", 5}}), "k");
    EXPECT_EQ(gx::firstValue(json{{"k", 5}}), "5");
    EXPECT_EQ(gx::firstValue(json::object()), "");
    EXPECT_TRUE(gx::containsObjectForKey(json{{"k", nullptr}}, "k"));
    EXPECT_FALSE(gx::containsObjectForKey(json{{"k", 1}}, ""));
}

// A true result means the value is empty: null and whitespace-only text give true, real text and 0
// give false. Callers must branch on it in that sense.
TEST(SafeAccess, ValidObjectAnswersYesForTheEmptyValues) {
    const json null = nullptr;
    const json blank = " \r\n";
    const json text = "a";
    const json zero = 0;
    EXPECT_TRUE(gx::isValidObject(&null));
    EXPECT_TRUE(gx::isValidObject(&blank));
    EXPECT_FALSE(gx::isValidObject(&text));
    EXPECT_FALSE(gx::isValidObject(&zero));
    EXPECT_EQ(gx::safeString(&zero), "0");
    EXPECT_EQ(gx::safeString(&null), "");
}

}  // namespace

// The game records, JSON helper and utilities on their edge cases.
#include "app/game_records.h"
#include "app/json.h"
#include "app/utils.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using nlohmann::json;

// Integers accept several JSON types: the text "12" gives 12, 3.9 is cut to 3, true becomes 1 and
// the unreadable "x" becomes 0. Text members keep the JSON value they came with, so the number 77
// is not turned into a string.
TEST(GameRecords, UserRecordReadsTextsAsGivenAndIntegersLeniently) {
    const app::VIDaraZeru user(
        R"({"uid":"u1","userId":77,"serverId":"s9","name":"Ann","level":"12","rank":3.9,"vip":true,)"
        R"("balance":"x","createAt":9007199254740993,"friendParams":{"a":1},"customEventKey":"k"})");
    EXPECT_EQ(user.uid, "u1");
    EXPECT_EQ(user.userId, 77);  // a number stays a number
    EXPECT_EQ(json({{"v", user.userId}}).dump(), R"({"v":77})");
    EXPECT_EQ(app::recordText(user.userId), "77");
    EXPECT_EQ(user.level, 12);
    EXPECT_EQ(user.rank, 3);
    EXPECT_EQ(user.vip, 1);
    EXPECT_EQ(user.balance, 0);
    // This is 2^53 + 1, which a double cannot hold. Reading it by way of a floating-point number
    // would give 9007199254740992.
    EXPECT_EQ(user.createAt, 9007199254740993LL);
    EXPECT_EQ(user.friendParams, json({{"a", 1}}));
    EXPECT_TRUE(user.serverName.is_null());
    EXPECT_EQ(user.jsonObject["serverId"], "s9");
}

// Zero doubles as the mark for an absent integer, so the incoming level and vip of 0 leave 5 and 2
// in place. Members that were given replace the old ones, except customEventKey, and jsonObject
// still holds the first message.
TEST(GameRecords, MissingLevelIsZeroAndMergingKeepsTheOldOne) {
    app::VIDaraZeru current(R"({"uid":"a","level":5,"vip":2,"customEventKey":"old"})");
    const app::VIDaraZeru incoming(R"({"uid":"b","serverName":"S1","customEventKey":"new","friendParams":[1]})");
    EXPECT_EQ(incoming.level, 0);
    EXPECT_TRUE(incoming.friendParams.is_null());  // not an object
    current.appendUserInfo(incoming);
    EXPECT_EQ(current.level, 5);
    EXPECT_EQ(current.vip, 2);
    EXPECT_EQ(current.uid, "b");
    EXPECT_EQ(current.serverName, "S1");
    EXPECT_EQ(current.customEventKey, "old");
    EXPECT_EQ(current.jsonObject["uid"], "a");
}

TEST(GameRecords, UnparsableMessagesLeaveEmptyRecordsWithOneErrorLine) {
    struct Case {
        const char* message;
        // Tells whether the text parsed at all. "[1,2]" and "5" are valid JSON but not objects:
        // the parsed value is kept, the members stay empty and the error line is still written.
        bool objectKept;
    };
    const Case cases[] = {{"not json", false}, {"", false}, {"[1,2]", true}, {"5", true}, {"{\"level\":", false}};
    for (const Case& c : cases) {
        larch::testing::LogCapture log;
        const app::VIDaraZeru user(c.message);
        EXPECT_TRUE(user.uid.is_null()) << c.message;
        EXPECT_EQ(user.level, 0) << c.message;
        EXPECT_EQ(!user.jsonObject.is_null(), c.objectKept) << c.message;
        int errors = 0;
        // Each comparison adds 0 or 1. The count is finished before the pay record is built from
        // the same text, so only the user record's lines are included.
        for (const auto& line : log.all()) errors += line.text.find("parseWithMessage: error:") != std::string::npos;
        EXPECT_EQ(errors, 1) << c.message;
        const app::VADidIdod pay(c.message);
        EXPECT_EQ(pay.itemCount, 0) << c.message;
    }
}

TEST(GameRecords, PayRecordReadsCostTextAndCountsOneItem) {
    const app::VADidIdod pay(R"({"id":"B-1","itemId":"gem","cost":"600","platform":2,"ip":"1.2.3.4","retryTimes":"3"})");
    EXPECT_EQ(pay.billId, "B-1");
    EXPECT_EQ(pay.cost, 600);
    // The message names no count; one item is set for a message that was read, while the
    // unreadable ones in the test above leave 0.
    EXPECT_EQ(pay.itemCount, 1);
    EXPECT_EQ(pay.platform, 2);
    EXPECT_EQ(pay.retryTimes, 3);
    // The address in the message is deliberately not expected in the record: ip stays null and is
    // described as "nil".
    EXPECT_TRUE(pay.ip.is_null());
    const std::string text = pay.description();
    for (const char* name : {"billId", "itemCount", "transactionResult", "rechargeTime", "retryTimes", "ip", "jsonObject"})
        EXPECT_NE(text.find(std::string(name) + " = "), std::string::npos) << name;
    EXPECT_NE(text.find("ip = nil"), std::string::npos);
}

TEST(GameRecords, LogLinesAndDescriptionsMaskTokens) {
    // The capture has to exist before the record, because the message is logged while the
    // constructor parses it.
    larch::testing::LogCapture log;
    const app::VIDaraZeru user(R"({"uid":"u","token":"SECRET-T","friendParams":{"password":"SECRET-P"}})");
    for (const auto& line : log.all()) EXPECT_EQ(line.text.find("SECRET"), std::string::npos) << line.text;
    EXPECT_EQ(user.description().find("SECRET"), std::string::npos);
    // Masking applies only to text written out. The stored object keeps the real value for the
    // code that needs it.
    EXPECT_EQ(user.jsonObject["token"], "SECRET-T");
}

TEST(ShellJson, ParsesFragmentsAndWritesPrettyText) {
    EXPECT_EQ(app::JSON::parse("5"), json(5));
    EXPECT_EQ(app::JSON::parse("\"x\""), json("x"));
    std::string error;
    EXPECT_FALSE(app::JSON::parse("{", &error));
    EXPECT_FALSE(error.empty());
    const auto text = app::JSON::stringify(json{{"a", 1}});
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "{\n  \"a\": 1\n}");
    // The bytes ff fe are not valid UTF-8, so the text cannot be written; the result is an empty
    // optional, not an exception that callers would have to catch.
    EXPECT_FALSE(app::JSON::stringify(json(std::string("\xff\xfe"))));
}

TEST(ShellUtils, Base64DecodingIsStrictAndWantsUtf8) {
    struct Case {
        const char* text;
        std::optional<std::string> decoded;
    };
    // Empty input is valid and gives an empty text, which callers must tell apart from nullopt for
    // a failure. A line break counts as a foreign character, and nothing is skipped or padded on
    // the caller's behalf.
    const Case cases[] = {
        {"aHR0cDovL2EvYg==", "http://a/b"},
        {"5ri45oiP", "游戏"},
        {"aHR0c*ovL2EvYg==", std::nullopt},  // outside the alphabet
        {"aHR0cDovL2EvYg", std::nullopt},    // padding missing
        {"aHR0\ncDovL2EvYg==", std::nullopt},
        {"//79", std::nullopt},  // bytes ff fe fd are not UTF-8
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(app::Utils::decodeBase64(c.text), c.decoded) << c.text;
}

TEST(ShellUtils, AppendUrlJoinsWithQuestionMarkOrAmpersand) {
    EXPECT_EQ(app::Utils::appendUrl("http://h/p", "a=1"), "http://h/p?a=1");
    EXPECT_EQ(app::Utils::appendUrl("http://h/p?x=2", "a=1"), "http://h/p?x=2&a=1");
}

TEST(ShellUtils, DictSignSortsWithoutCaseEscapesAndLeavesOutSign) {
    // The pairs are joined with no separator between them, the key is appended as "key=K", and the
    // whole text is escaped before hashing, so even the equals signs become %3D.
    const json dict{{"b", "x y"}, {"A", 2}, {"sign", "old"}, {"c", "!/"}};
    // "A=2b=x yc=!/key=K" escaped down to the unreserved characters.
    const std::string expected = app::Utils::MD5FromString("A%3D2b%3Dx%20yc%3D%21%2Fkey%3DK");
    EXPECT_EQ(app::Utils::MD5FromDict(dict, "K"), expected);
    json withoutSign = dict;
    // Removing "sign" must not change the digest, so a received dictionary can be checked without
    // taking its signature out first.
    withoutSign.erase("sign");
    EXPECT_EQ(app::Utils::MD5FromDict(withoutSign, "K"), expected);
    EXPECT_EQ(app::Utils::MD5FromString(""), "d41d8cd98f00b204e9800998ecf8427e");
    const std::uint8_t abc[] = {'a', 'b', 'c'};
    EXPECT_EQ(app::Utils::MD5FromData(abc), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(ShellUtils, RandomFollowsTheUnseededGeneratorAndTimeIsMilliseconds) {
    // In C, a generator that was never seeded behaves as if srand(1) had been called, so this seed
    // reproduces the unseeded sequence. The same seed is set again to get the raw number behind
    // the first result.
    std::srand(1);
    const double first = app::Utils::random();
    std::srand(1);
    const int raw = std::rand();
    // The divisor is 2^31, one more than the largest value rand returns with glibc, so the result
    // stays below 1.
    EXPECT_DOUBLE_EQ(first, raw / 2147483648.0);
    EXPECT_GE(first, 0.0);
    EXPECT_LT(first, 1.0);
    EXPECT_DOUBLE_EQ(app::Utils::currentTime(1.5), 1500.0);
    // 1700000000.1234 s is 1700000000123.4 ms, and the text drops the fraction.
    EXPECT_EQ(app::Utils::currentTimeStr(1700000000.1234), "1700000000123");
}

TEST(ShellUtils, DeviceRecordIsOneJsonTextWithTheEightMembers) {
    const app::DeviceInfoSource source{"Ann's phone", "iPhone", "Linux", "x86_64",
                                      {{"CFBundleName", "App"}, {"CFBundleIdentifier", "com.x"}}};
    const auto record = app::JSON::parse(app::Utils::getDeviceInfo(source));
    ASSERT_TRUE(record && record->is_object());
    // The source supplies only two bundle values, yet all eight members are present. The missing
    // version becomes an empty text, so readers need not test for the member.
    EXPECT_EQ(record->size(), 8u);
    EXPECT_EQ((*record)["mashine"], "x86_64");
    EXPECT_EQ((*record)["deviceName"], "Ann's phone");
    EXPECT_EQ((*record)["bundleId"], "com.x");
    EXPECT_EQ((*record)["versionString"], "");
    EXPECT_FALSE(app::deviceInfoSourceFor("d", "m", {}).systemName.empty());
}

TEST(ShellUtils, TheDeviceRecordsBundleValuesComeFromTheBundlesInfoPlist) {
    larch::testing::TempFolder bundle("bundle-info");
    ASSERT_TRUE(bundle.valid());
    std::FILE* file = std::fopen(bundle.file("Info.plist").c_str(), "w");
    ASSERT_TRUE(file);
    // The boolean entry stands among the string values to show that a value of another type does
    // not stop the others from being read.
    std::fputs(R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>CFBundleName</key><string>Audit</string>
<key>CFBundleIdentifier</key><string>audit.bundle.id</string>
<key>CFBundleShortVersionString</key><string>9.9.9</string>
<key>CFBundleVersion</key><string>42</string>
<key>UIRequiresFullScreen</key><true/>
</dict></plist>)", file);
    // The file must be closed before the bundle is read, or the text might still be in the
    // stream's buffer.
    std::fclose(file);
    const auto record = app::Utils::getDeviceInfoDict(app::deviceInfoSourceFor("d", "m", app::bundleInfoOf(bundle.path())));
    EXPECT_EQ(record["bundleId"], "audit.bundle.id");
    EXPECT_EQ(record["versionString"], "9.9.9");
    EXPECT_EQ(record["bundleVersion"], "42");
    EXPECT_EQ(record["bundleName"], "Audit");
    // A bundle folder that does not exist gives an empty set of values, not a failure.
    EXPECT_TRUE(app::bundleInfoOf(bundle.path() / "missing").empty());
}

}  // namespace

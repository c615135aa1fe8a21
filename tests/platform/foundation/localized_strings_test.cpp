// The bundle's localized texts: the folder chosen by preferred language, both table forms, a key
// the picked language lacks read from the development language, and the key (or the caller's
// default) for what no folder has.
#include "platform/foundation/localized_strings.h"

#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace platform {
namespace {

// Checks how a text is looked up in a bundle's .lproj folders, using a small bundle written afresh
// for each test. The tests build LocalizedStrings from the bundle's path and a list of preferred
// languages, which picks one folder, and then read keys through it. A key that folder lacks is
// looked for in the development language and in Base, and in the end gives the caller's default or
// the key itself. The table test needs no bundle and hands its text straight to the parser.
class LocalizedStringsTest : public ::testing::Test {
protected:
    void write(const std::string& folder, const std::string& table, const std::string& text) {
        const std::filesystem::path dir = bundle.path() / (folder + ".lproj");
        std::filesystem::create_directories(dir);
        // The stream is a temporary, so the file is flushed and closed by the end of this
        // statement, before a test reads it.
        std::ofstream(dir / (table + ".strings"), std::ios::binary) << text;
    }
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test works on a folder
        // that was not made.
        ASSERT_TRUE(bundle.valid());
        // This table mixes both kinds of comment, a key without quotes and escapes inside a text,
        // so each test that reads it also depends on the parser handling them.
        write("en", "Localizable",
              "/* Alerts */\n\"networkError\" = \"Network error\";\n// the only button\nconfirm = \"OK\";\n"
              "\"LoadingAndWait\" = \"Loading, \\\"please\\\" wait\\n\";\n");
        // EF BB BF is the UTF-8 byte order mark; left in, it would spoil the first key. The
        // escapes \U786E and \U5B9A are the characters of 确定.
        write("zh-Hans", "Localizable",
              "\xEF\xBB\xBF\"networkError\" = \"网络错误\";\n\"confirm\" = \"\\U786E\\U5B9A\";\n");
        write("Base", "Other", "\"only\" = \"in base\";");
    }
    larch::testing::TempFolder bundle{"strings"};
};

TEST_F(LocalizedStringsTest, PicksTheFirstPreferredLanguageWithAFolder) {
    struct Case {
        std::vector<std::string> languages;
        std::string localization;
        std::string networkError;
    };
    // zh-Hans-CN finds the zh-Hans folder without its region. There is no French folder, so the
    // next preference, en-GB, leads to en.
    const Case cases[] = {
        {{"zh-Hans-CN", "en"}, "zh-Hans", "网络错误"},
        {{"fr-FR", "en-GB"}, "en", "Network error"},
        {{"de"}, "en", "Network error"},  // the development language
        {{}, "en", "Network error"},
    };
    for (const Case& c : cases) {
        const LocalizedStrings strings(bundle.path().string(), c.languages);
        EXPECT_EQ(strings.localization(), c.localization) << c.languages.size();
        EXPECT_EQ(strings.localizedString("networkError"), c.networkError) << c.localization;
    }
    const LocalizedStrings chinese(bundle.path().string(), {"zh-Hans-CN"});
    EXPECT_EQ(chinese.localizedString("confirm"), "确定");
    const LocalizedStrings english(bundle.path().string(), {"en"});
    EXPECT_EQ(english.localizedString("confirm"), "OK");
    EXPECT_EQ(english.localizedString("LoadingAndWait"), "Loading, \"please\" wait\n");
    EXPECT_EQ(english.localizedString("only", {}, "Other"), "in base") << "a table only Base has";
}

TEST_F(LocalizedStringsTest, AMissingKeyGivesTheKeyOrTheCallersDefault) {
    const LocalizedStrings strings(bundle.path().string(), {"zh-Hans"});
    EXPECT_EQ(strings.localizedString("pleaseLaunch"), "pleaseLaunch");
    EXPECT_EQ(strings.localizedString("pleaseLaunch", "请重新启动"), "请重新启动");
    EXPECT_EQ(strings.localizedString("confirm", {}, "NoSuchTable"), "confirm");
    // Followed as a path, this name would reach the Chinese table and give 确定. Getting the key
    // back shows that it is not.
    EXPECT_EQ(strings.localizedString("confirm", {}, "../zh-Hans.lproj/Localizable"), "confirm");

    // A bundle folder that does not exist is no error: no language is picked and each lookup falls
    // through to the key.
    const LocalizedStrings none((bundle.path() / "missing").string(), {"en"});
    EXPECT_EQ(none.localization(), "");
    EXPECT_EQ(none.localizedString("confirm"), "confirm");
}

TEST_F(LocalizedStringsTest, AKeyThePickedLanguageLacksReadsAsTheDevelopmentLanguageHasIt) {
    // A translation that lags: the alert's button is there in English only.
    write("ja", "Localizable", "\"networkError\" = \"ネットワークエラー\";\n");
    struct Case {
        std::vector<std::string> languages;
        const char* key;
        const char* text;
    } cases[] = {
        {{"ja"}, "confirm", "OK"},
        {{"ja"}, "networkError", "ネットワークエラー"},
        {{"zh-Hans"}, "LoadingAndWait", "Loading, \"please\" wait\n"},
        {{"ja"}, "only", "only"},  // no folder has it in this table
    };
    for (const Case& c : cases) {
        const LocalizedStrings strings(bundle.path().string(), c.languages);
        EXPECT_EQ(strings.localizedString(c.key), c.text) << c.languages[0] << " " << c.key;
    }
    const LocalizedStrings japanese(bundle.path().string(), {"ja"});
    EXPECT_EQ(japanese.localizedString("only", {}, "Other"), "in base") << "Base is the last resort";
}

TEST(LocalizedStringsTable, ParsesTheTextFormAndPropertyListsAndRefusesTheRest) {
    // Quotes are optional for plain words, spaces around '=' are too, and a ';' inside quotes does
    // not end the entry.
    const auto text = LocalizedStrings::parseTable("a = b; \"c d\" = \"e;f\"; /* x */ g=\"\\u00e9\";");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->at("a"), "b");
    EXPECT_EQ(text->at("c d"), "e;f");
    EXPECT_EQ(text->at("g"), "é");
    // The same call also reads an XML property list; the caller does not say which form the text
    // has.
    const auto list = LocalizedStrings::parseTable(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>Done</key>"
        "<string>Fertig</string><key>n</key><integer>3</integer></dict></plist>");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->at("Done"), "Fertig");
    EXPECT_EQ(list->count("n"), 0u) << "only texts are entries";
    // In order: no closing ';', no '=', an open quote, an open comment and no key. One such fault
    // refuses the whole table, not just the entry.
    for (const char* broken : {"\"a\" = \"b\"", "\"a\" \"b\";", "\"a\" = \"b;", "/* open", "= \"b\";"})
        EXPECT_FALSE(LocalizedStrings::parseTable(broken)) << broken;
}

}  // namespace
}  // namespace platform

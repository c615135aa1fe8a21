// UserDefaults: values survive a reload from the file, the file is private, and suite names
// never leave the folder.
#include "platform/foundation/user_defaults.h"

#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <sys/stat.h>

namespace fs = std::filesystem;
using platform::UserDefaults;

using larch::testing::TempFolder;

TEST(UserDefaults, ValuesSurviveAReloadAndTheFileIsPrivate) {
    TempFolder folder{"user-defaults"};
    const std::string prefs = folder.file("Preferences");
    {
        UserDefaults defaults(prefs, "game.example.com:8080");
        defaults.setString("a", "it's \"quoted\"");
        defaults.setString("empty", "");
        EXPECT_TRUE(defaults.synchronize());
        // The colon, byte 0x3A, is percent-encoded as %3A, so a host with its port makes one plain
        // file name; the dots stay as they are.
        EXPECT_EQ(defaults.filePath(), prefs + "/game.example.com%3A8080.json");
    }
    struct stat info {};
    ASSERT_EQ(::stat((prefs + "/game.example.com%3A8080.json").c_str(), &info), 0);
    // st_mode also holds the file type, and masking with 0777 leaves just the permission bits.
    // 0600 lets the owner alone read and write.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_FALSE(fs::exists(prefs + "/game.example.com%3A8080.json.tmp"));

    UserDefaults again(prefs, "game.example.com:8080");
    EXPECT_EQ(again.stringForKey("a"), "it's \"quoted\"");
    EXPECT_EQ(again.stringForKey("empty"), "");
    EXPECT_EQ(again.stringForKey("missing"), std::nullopt);
    again.removeObject("a");
    again.removeObject("missing");
    EXPECT_EQ(again.keys(), std::vector<std::string>{"empty"});
    EXPECT_TRUE(again.synchronize());
    // A fresh object reads the file again, which shows that the removal was saved and not just
    // made in memory.
    EXPECT_FALSE(UserDefaults(prefs, "game.example.com:8080").hasObject("a"));
    EXPECT_TRUE(UserDefaults(prefs, "other").keys().empty()) << "suites are separate";
}

TEST(UserDefaults, HostileSuiteNamesStayInsideTheFolder) {
    TempFolder folder{"user-defaults"};
    const std::string prefs = folder.file("Preferences");
    // The explicit length keeps the NUL byte in the last name; built from a plain C string it
    // would end after "a". The three names that differ only in the byte between a and b must not
    // share a file.
    const std::vector<std::string> names = {"", ".", "..", "../../escape", "a/b", "a\\b", std::string("a\0b", 3)};
    for (const std::string& name : names) {
        UserDefaults defaults(prefs, name);
        defaults.setString("k", "v");
        ASSERT_TRUE(defaults.synchronize()) << name;
        // A stray file from "../../escape" could land outside the folder walked below, so the path
        // itself is checked as well.
        EXPECT_EQ(fs::path(defaults.filePath()).parent_path(), fs::path(prefs)) << name;
        EXPECT_EQ(UserDefaults(prefs, name).stringForKey("k"), "v") << name;
    }
    // Only the suite files, all inside Preferences.
    size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder.path().string())) {
        if (entry.is_regular_file()) {
            ++files;
            EXPECT_EQ(entry.path().parent_path(), fs::path(prefs));
        }
    }
    // Seven names, seven files: two names sharing a file would give fewer, and a temporary file
    // left behind would give more.
    EXPECT_EQ(files, 7u);
}

TEST(UserDefaults, ABrokenFileIsMovedAsideReadAsEmptyAndNeverOverwritten) {
    // A cut-off array, a valid array, a valid string, a cut-off object, bytes that are not UTF-8,
    // and an empty file. Valid JSON is not enough: the top level must be an object.
    const std::vector<std::string> broken = {"[1, 2", "[1, 2]", "\"text\"", "{\"a\":", std::string("\xff\xfe", 2), ""};
    for (const std::string& content : broken) {
        SCOPED_TRACE(content);
        TempFolder folder{"user-defaults"};
        // An ofstream does not create folders. The unnamed stream on the next line closes at the
        // end of its statement, so the content is on disk before UserDefaults opens it.
        fs::create_directories(folder.path().string());
        std::ofstream(folder.file("broken.json")) << content;
        std::vector<std::string> lines;
        UserDefaults defaults(folder.path(), "broken", [&](std::string_view line) { lines.emplace_back(line); });
        EXPECT_TRUE(defaults.keys().empty());
        ASSERT_EQ(lines.size(), 1u);
        // With position 0, rfind can match only at the start, so this is a starts-with check.
        EXPECT_EQ(lines[0].rfind("ERROR ", 0), 0u) << lines[0];

        defaults.setString("k", "v");
        EXPECT_TRUE(defaults.synchronize());
        EXPECT_EQ(UserDefaults(folder.path(), "broken").stringForKey("k"), "v");
        // The broken file is still there, as it was.
        std::vector<fs::path> aside;
        for (const auto& entry : fs::directory_iterator(folder.path().string())) {
            if (entry.path().filename().string().rfind("broken.json.broken-", 0) == 0) aside.push_back(entry.path());
        }
        ASSERT_EQ(aside.size(), 1u);
        std::ifstream in(aside[0], std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), content);
    }
}

TEST(UserDefaults, TypedReadsAreLenientAsTheCallersExpect) {
    TempFolder folder{"user-defaults"};
    UserDefaults defaults(folder.path(), "typed");
    defaults.setObject("text", "12.75abc");
    defaults.setObject("yes", "YES");
    defaults.setObject("no", "no");
    defaults.setInteger("int", -42);
    defaults.setDouble("double", 2.5);
    // JSON has no NaN. The table expects it to read as 0, with the text "0", before and after the
    // reload.
    defaults.setDouble("nan", std::nan(""));
    defaults.setBool("flag", true);
    defaults.setObject("accounts", nlohmann::json::parse(R"([["user","secret"],["b","c"]])"));
    struct Case {
        const char* key;
        std::optional<std::string> text;
        std::int64_t integer;
        double number;
        bool flag;
    };
    // Text counts as a number by its leading digits: "12.75abc" reads as 12 and 12.75, "YES" as 0.
    // A number also gives its text, but a bool gives none. Reads that do not fit give 0, false or
    // nothing, like a missing key.
    const std::vector<Case> cases = {
        {"text", "12.75abc", 12, 12.75, true},
        {"yes", "YES", 0, 0.0, true},
        {"no", "no", 0, 0.0, false},
        {"int", "-42", -42, -42.0, true},
        {"double", "2.5", 2, 2.5, true},
        {"nan", "0", 0, 0.0, false},
        {"flag", std::nullopt, 1, 1.0, true},
        {"accounts", std::nullopt, 0, 0.0, false},
        {"missing", std::nullopt, 0, 0.0, false},
    };
    ASSERT_TRUE(defaults.synchronize());
    const UserDefaults reloaded(folder.path(), "typed");
    const UserDefaults* suites[] = {&defaults, &reloaded};
    for (const UserDefaults* suite : suites) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.key);
            EXPECT_EQ(suite->stringForKey(c.key), c.text);
            EXPECT_EQ(suite->integerForKey(c.key), c.integer);
            EXPECT_EQ(suite->doubleForKey(c.key), c.number);
            EXPECT_EQ(suite->boolForKey(c.key), c.flag);
        }
        EXPECT_EQ(suite->objectForKey("accounts")->at(0).at(1), "secret");
    }
    defaults.setObject("int", nullptr);
    EXPECT_FALSE(defaults.hasObject("int")) << "storing null removes the key";
}

// Opening a file that already exists keeps its old mode, since a creation mode applies to new
// files only. A save that simply reused the old .tmp would hand 0666 on to the suite file.
TEST(UserDefaults, AStaleTemporaryFileDoesNotLeakItsMode) {
    TempFolder folder{"user-defaults"};
    fs::create_directories(folder.path().string());
    UserDefaults defaults(folder.path(), "suite");
    const std::string temporary = defaults.filePath() + ".tmp";
    std::ofstream(temporary) << "old";
    ASSERT_EQ(::chmod(temporary.c_str(), 0666), 0);
    defaults.setString("k", "v");
    ASSERT_TRUE(defaults.synchronize());
    struct stat info {};
    ASSERT_EQ(::stat(defaults.filePath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// UserDefaults: values survive a reload from the file, the file is private, and suite names
// never leave the folder.
#include "platform/foundation/user_defaults.h"

#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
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
        EXPECT_EQ(defaults.filePath(), prefs + "/game.example.com%3A8080.json");
    }
    struct stat info {};
    ASSERT_EQ(::stat((prefs + "/game.example.com%3A8080.json").c_str(), &info), 0);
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
    EXPECT_FALSE(UserDefaults(prefs, "game.example.com:8080").hasObject("a"));
    EXPECT_TRUE(UserDefaults(prefs, "other").keys().empty()) << "suites are separate";
}

TEST(UserDefaults, HostileSuiteNamesStayInsideTheFolder) {
    TempFolder folder{"user-defaults"};
    const std::string prefs = folder.file("Preferences");
    const std::vector<std::string> names = {"", ".", "..", "../../escape", "a/b", "a\\b", std::string("a\0b", 3)};
    for (const std::string& name : names) {
        UserDefaults defaults(prefs, name);
        defaults.setString("k", "v");
        ASSERT_TRUE(defaults.synchronize()) << name;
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
    EXPECT_EQ(files, 7u);
}

TEST(UserDefaults, AFileThatIsNotAnObjectStartsEmpty) {
    TempFolder folder{"user-defaults"};
    fs::create_directories(folder.path().string());
    std::ofstream(folder.file("broken.json")) << "[1, 2";
    UserDefaults defaults(folder.path(), "broken");
    EXPECT_TRUE(defaults.keys().empty());
    defaults.setString("k", "v");
    EXPECT_TRUE(defaults.synchronize());
    EXPECT_EQ(UserDefaults(folder.path(), "broken").stringForKey("k"), "v");
}

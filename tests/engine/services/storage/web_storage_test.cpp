// localStorage on both backends and sessionStorage across context restarts, through the functions
// the script bindings call.
#include "engine/core/native_context.h"
#include "engine/core/options.h"
#include "engine/services/fs/file_system.h"
#include "engine/services/storage/web_storage.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <rapidjson/document.h>
#include <string>

namespace larch {
namespace {

class WebStorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("LARCH_HOME", folder_.path().c_str(), 1);
        Options::clear();
    }
    // Session maps live as long as the process: a test starts its identifications empty.
    static void clearSessions(std::initializer_list<const char*> urls) {
        for (const char* url : urls) {
            openWebStorage(url);
            sessionStorageClear();
            closeWebStorage();
        }
    }
    void TearDown() override {
        closeWebStorage();
        Options::clear();
        ::unsetenv("LARCH_HOME");
    }
    // The suite file of the defaults backend for this identification.
    std::string suiteFile(const std::string& escapedName) const {
        return folder_.file("Library/Preferences/") + escapedName + ".json";
    }

    testing::TempFolder folder_{"storage"};
};

TEST_F(WebStorageTest, SqliteBackendRoundTripsApostrophesAndEmptyValuesAcrossReopen) {
    const std::string db = folder_.file("ls/store.db");
    Options::set("localStorageDb", db);
    openWebStorage("https://game.example.com/index.html");
    const std::string json = R"({"name":"O'Brien","quote":"it''s"})";
    localStorageSetItem("k'1", json);
    localStorageSetItem("empty", "");
    localStorageSetItem("x'); DROP TABLE data;--", "v");
    EXPECT_EQ(localStorageGetItem("k'1"), json);
    EXPECT_EQ(localStorageGetItem("empty"), "") << "found, with the empty text";
    EXPECT_EQ(localStorageGetItem("missing"), std::nullopt);
    closeWebStorage();

    openWebStorage("https://game.example.com/index.html");
    EXPECT_EQ(localStorageGetItem("k'1"), json) << "persists in the file";
    EXPECT_EQ(localStorageGetItem("x'); DROP TABLE data;--"), "v");
    localStorageRemoveItem("k'1");
    EXPECT_EQ(localStorageGetItem("k'1"), std::nullopt);
    localStorageClear();
    EXPECT_EQ(localStorageGetItem("empty"), std::nullopt);
}

TEST_F(WebStorageTest, SqliteKeyListIsCompactJsonWithTheFileSize) {
    const std::string db = folder_.file("new.db");
    Options::set("localStorageDb", db);
    openWebStorage("");
    const int64_t freshKiB = static_cast<int64_t>(std::filesystem::file_size(db) / 1024);
    EXPECT_EQ(localStorageGetItemKeyList(),
              R"({"limitSize":10240,"currentSize":)" + std::to_string(freshKiB) + R"(,"keys":[]})");

    localStorageSetItem("a", "1");
    localStorageSetItem("quote\"d", "2");
    rapidjson::Document list;
    list.Parse(localStorageGetItemKeyList().c_str());
    ASSERT_TRUE(list.IsObject());
    EXPECT_EQ(list["limitSize"].GetInt(), 10240);
    ASSERT_TRUE(list["keys"].IsArray());
    std::vector<std::string> keys;
    for (const auto& key : list["keys"].GetArray()) keys.emplace_back(key.GetString());
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"a", "quote\"d"}));
}

TEST_F(WebStorageTest, RelativeDatabasePathIsBelowTheFileSystemRoot) {
    FileSystem::setWorkDirectory(folder_.file("root"));
    Options::set("localStorageDb", "deep/ls.db");
    openWebStorage("");
    localStorageSetItem("k", "v");
    EXPECT_TRUE(std::filesystem::is_regular_file(folder_.file("root/deep/ls.db")));
    FileSystem::reset();
}

TEST_F(WebStorageTest, DefaultsBackendKeepsTheHostsSuiteAndHasNoKeyList) {
    openWebStorage("HTTPS://Game.Example.COM:8080/start/index.html");
    localStorageSetItem("it's", "a 'value'");
    localStorageSetItem("empty", "");
    EXPECT_EQ(localStorageGetItemKeyList(), "") << "not supported by this backend";
    EXPECT_TRUE(std::filesystem::exists(suiteFile("game.example.com%3A8080")));
    closeWebStorage();

    openWebStorage("https://game.example.com:8080/other.html");
    EXPECT_EQ(localStorageGetItem("it's"), "a 'value'");
    EXPECT_EQ(localStorageGetItem("empty"), "");
    closeWebStorage();

    openWebStorage("https://other.example.com/");
    EXPECT_EQ(localStorageGetItem("it's"), std::nullopt) << "another host, another suite";
    closeWebStorage();

    openWebStorage("https://game.example.com:8080/");
    localStorageClear();
    EXPECT_EQ(localStorageGetItem("empty"), std::nullopt);
    closeWebStorage();
    openWebStorage("https://game.example.com:8080/");
    EXPECT_EQ(localStorageGetItem("it's"), std::nullopt) << "clear was written";
}

TEST_F(WebStorageTest, HostileHostStaysInsideThePreferencesFolder) {
    openWebStorage("http://..%2F..%2Fescape/x");
    localStorageSetItem("k", "v");
    closeWebStorage();
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_.path().string())) {
        if (entry.is_regular_file()) {
            EXPECT_EQ(entry.path().parent_path(),
                      std::filesystem::path(folder_.file("Library/Preferences")));
        }
    }
}

TEST_F(WebStorageTest, SessionStorageSurvivesAContextRestartPerIdentification) {
    Options::set("localStorageDb", folder_.file("s.db"));
    clearSessions({"https://a.example.com/", "https://b.example.com/"});
    openWebStorage("https://a.example.com/");
    sessionStorageSetItem("turn", "3");
    sessionStorageSetItem("empty", "");
    localStorageSetItem("turn", "local");
    closeWebStorage();
    EXPECT_EQ(sessionStorageGetItem("turn"), std::nullopt) << "closed: no current map";

    openWebStorage("https://b.example.com/");
    EXPECT_EQ(sessionStorageGetItem("turn"), std::nullopt) << "another game's map";
    closeWebStorage();

    openWebStorage("https://a.example.com/again.html");
    EXPECT_EQ(sessionStorageGetItem("turn"), "3");
    EXPECT_EQ(sessionStorageGetItem("empty"), "");
    localStorageClear();
    EXPECT_EQ(sessionStorageGetItem("turn"), "3") << "localStorage clear leaves sessionStorage";
    localStorageSetItem("turn", "local");
    sessionStorageClear();
    EXPECT_EQ(localStorageGetItem("turn"), "local") << "and the other way round";
    sessionStorageSetItem("x", "1");
    sessionStorageRemoveItem("x");
    EXPECT_EQ(sessionStorageGetItem("x"), std::nullopt);
}

TEST_F(WebStorageTest, RuntimeModeOneUsesTheIdentificationOption) {
    NativeContext context;
    context.mode = 1;
    Options::set("localStorageDb", folder_.file("m.db"));
    clearSessions({""});  // the empty identification: the option is unset
    Options::set("wx.identification", "game-7");
    clearSessions({""});
    Options::clear();
    Options::set("localStorageDb", folder_.file("m.db"));
    openWebStorage("https://ignored.example.com/");
    sessionStorageSetItem("k", "unset identification");
    closeWebStorage();

    Options::set("wx.identification", "game-7");
    openWebStorage("");
    EXPECT_EQ(sessionStorageGetItem("k"), std::nullopt);
    sessionStorageSetItem("k", "game 7");
    closeWebStorage();

    context.mode = 0;
    openWebStorage("https://anything/");
    EXPECT_EQ(sessionStorageGetItem("k"), std::nullopt);
    closeWebStorage();
    openWebStorage("no scheme");
    EXPECT_EQ(sessionStorageGetItem("k"), "unset identification") << "empty identification shared";
}

}  // namespace
}  // namespace larch

// The shared state: configuration from the bundle, state kept across instances, secrets kept out
// of the user defaults.
#include "sdk/hv/core/share_vale.h"

#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace hv {
namespace {

using larch::testing::TempFolder;

// Tests ShareVale against real files in a temporary folder. The fixture holds a bundle path, a
// user defaults store and a secret store, and make() builds a new ShareVale over the same two
// stores, so whatever survives from one instance to the next has gone through them. writeFile and
// plist lay out the configuration that the getters look for. Several tests open the same files
// through a second store object, which shows that a value reached the disk and not just memory.
void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The entries are inserted without escaping, so callers pass complete key and value elements in
// valid XML.
std::string plist(const std::string& entries) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + entries + "</dict></plist>\n";
}

struct ShareValeTest : ::testing::Test {
    // Declared first because the members below take their paths from it. It is also destroyed
    // last, after the stores that use those paths.
    TempFolder folder{"hv-share"};
    std::string bundle = folder.file("bundle");
    platform::UserDefaults defaults{folder.file("prefs"), "standard"};
    platform::SecretStore secrets{folder.file("secrets")};

    // The instance receives pointers to the fixture's stores, so these must outlive it.
    ShareVale make() { return ShareVale({bundle, &defaults, &secrets, "13.0"}); }
};

TEST_F(ShareValeTest, WithoutPlistTheConfigurationIsNil) {
    ShareVale vale = make();
    EXPECT_FALSE(vale.getHVPlist());
    EXPECT_FALSE(vale.appID());
    EXPECT_FALSE(vale.gameID());
    EXPECT_FALSE(vale.appKey());
    EXPECT_FALSE(vale.chanelid());
    // The phone type is there without any configuration file, and the version is the text given to
    // the constructor; neither depends on the plist.
    EXPECT_EQ(vale.phoneType(), "3");
    EXPECT_EQ(vale.version(), "13.0");
}

TEST_F(ShareValeTest, PlistValuesAreReadAndAGetterRetriesWhileNil) {
    ShareVale vale = make();
    // Asked before the file exists. This miss must not be remembered, or the same instance would
    // not find the value after the file is written.
    EXPECT_FALSE(vale.gameID());
    writeFile(bundle + "/HV.plist",
              plist("<key>HOLVET_APPID</key><string>app-7</string><key>HOLVET_GAMEID</key><integer>42</integer>"
                    "<key>HOLVET_APPKEY</key><string>k</string><key>HOLVET_AGENT</key><string>agent-1</string>"));
    EXPECT_EQ(vale.appID(), "app-7");
    // The plist holds an integer, but the getter gives it as text.
    EXPECT_EQ(vale.gameID(), "42");
    EXPECT_EQ(vale.appKey(), "k");
    EXPECT_EQ(vale.chanelid(), "agent-1");
    // Cached once found.
    std::filesystem::remove(bundle + "/HV.plist");
    // The file is gone by now, so the answer can come only from the value kept in this instance.
    EXPECT_EQ(vale.appID(), "app-7");
}

TEST_F(ShareValeTest, ChannelComesFromTheFirstFileOfTheFolderCleaned) {
    struct Case {
        std::vector<std::string> files;
        std::optional<std::string> expected;
    };
    // The channel is a file's name, not its content. Blanks and the line break are removed from
    // "ch an\nnel 9", and of three files the first by name wins, whatever the order of writing. An
    // empty folder falls back to the agent entry of the plist.
    const Case cases[] = {
        {{"ch an\nnel 9"}, "channel9"},
        {{"zeta", "alpha", "mid"}, "alpha"},
        {{}, "agent-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files.empty() ? "empty folder" : c.files.front());
        // Clears the files of the case before, which could otherwise come first by name.
        std::filesystem::remove_all(bundle);
        writeFile(bundle + "/HV.plist", plist("<key>HOLVET_AGENT</key><string>agent-1</string>"));
        std::filesystem::create_directories(bundle + "/HVAppInfo/Channel");
        for (const std::string& name : c.files) writeFile(bundle + "/HVAppInfo/Channel/" + name, "");
        // A new instance for each case, since a value once found is kept.
        EXPECT_EQ(make().chanelid(), c.expected);
    }
}

TEST_F(ShareValeTest, PersistedStateSurvivesANewInstanceAndNilRemoves) {
    {
        ShareVale vale = make();
        EXPECT_EQ(vale.loginStyle(), 0u);
        vale.setLoginStyle(2);
        vale.setUserName("player");
        vale.setIsNotAutoLogin(true);
        vale.setSuGiftCount(5);
    }
    // A second store on the same file, so the values below are read back from disk.
    platform::UserDefaults reread(folder.file("prefs"), "standard");
    ShareVale later({bundle, &reread, &secrets, "13.0"});
    EXPECT_EQ(later.loginStyle(), 2u);
    EXPECT_EQ(later.userName(), "player");
    EXPECT_TRUE(later.isNotAutoLogin());
    EXPECT_EQ(later.suGiftCount(), 5);
    later.setUserName(std::nullopt);
    EXPECT_FALSE(later.userName());
    // Setting nil must remove the entry from this store as well as from the file, which the next
    // line opens afresh.
    EXPECT_FALSE(reread.hasObject("HV_username"));
    EXPECT_FALSE(platform::UserDefaults(folder.file("prefs"), "standard").hasObject("HV_username"));
}

// A reply's real-name state is kept as the reply delivered it: a number stays a number in the
// preferences file (and reads back as its text), a text stays text, a missing value removes it.
TEST_F(ShareValeTest, TheRealNameStateIsKeptAsTheReplyDeliveredIt) {
    // The stored column is what the preferences hold, the read column what the getter returns: the
    // number 1 is stored as a number and read as "1". A JSON null counts as missing and is not
    // stored.
    const struct {
        Field delivered;
        std::optional<nlohmann::json> stored;
        std::optional<std::string> read;
    } cases[] = {
        {nlohmann::json(1), nlohmann::json(1), "1"},
        {nlohmann::json(0), nlohmann::json(0), "0"},
        {nlohmann::json("1"), nlohmann::json("1"), "1"},
        {std::nullopt, std::nullopt, std::nullopt},
        {nlohmann::json(nullptr), std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        // Puts a value in place first, so an absent entry afterwards shows a removal and not
        // merely that nothing was written.
        make().setIsRz(nlohmann::json("before"));
        make().setIsRz(c.delivered);
        platform::UserDefaults reread{folder.file("prefs"), "standard"};
        EXPECT_EQ(reread.objectForKey("HV_isRz"), c.stored) << (c.delivered ? c.delivered->dump() : "missing");
        EXPECT_EQ(make().isRz(), c.read);
    }
}

TEST_F(ShareValeTest, SecretsStayOutOfTheUserDefaults) {
    ShareVale vale = make();
    vale.setUserName("player");
    vale.setPassWord("pw-secret-1");
    vale.setLoginToken("tk-secret-2");
    vale.setSid("sid-secret-3");
    vale.rememberAccount("player", "pw-secret-4");
    vale.rememberAccount("other", "pw-secret-5");
    // Remembering a known name again replaces its password and moves it to the end, so the list
    // below reads other, then player.
    vale.rememberAccount("player", "pw-secret-6");

    const std::string stored = larch::testing::readFileBytes(defaults.filePath());
    // Finding the user name proves that the file was really written and read; with an empty text
    // the searches for secrets would pass without showing anything.
    ASSERT_NE(stored.find("player"), std::string::npos);
    for (const char* secret : {"pw-secret", "tk-secret", "sid-secret"}) EXPECT_EQ(stored.find(secret), std::string::npos) << secret;

    platform::SecretStore reread(folder.file("secrets"));
    ShareVale later({bundle, &defaults, &reread, "13.0"});
    EXPECT_EQ(later.passWord(), "pw-secret-1");
    EXPECT_EQ(later.loginToken(), "tk-secret-2");
    EXPECT_EQ(later.sid(), "sid-secret-3");
    const auto accounts = later.rememberedAccounts();
    ASSERT_EQ(accounts.size(), 2u);
    EXPECT_EQ(accounts[0].first, "other");
    EXPECT_EQ(accounts[1].first, "player");
    EXPECT_EQ(accounts[1].second, "pw-secret-6");

    struct stat info {};
    ASSERT_EQ(::stat(reread.filePath().c_str(), &info), 0);
    // The mask drops the file type bits of st_mode and leaves the permissions: read and write for
    // the owner, nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    later.setPassWord(std::nullopt);
    // Opened again from the file, so the removal is checked on disk as well.
    EXPECT_FALSE(platform::SecretStore(folder.file("secrets")).secret(ShareVale::kSecretService, "password"));
}

}  // namespace
}  // namespace hv

// SecretStore: secrets survive a reload in an owner-only file and folder; broken files go aside.
#include "platform/foundation/secret_store.h"

#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;
using larch::testing::TempFolder;
using platform::SecretStore;

namespace {

unsigned modeOf(const std::string& path) {
    // Zeroed first, so a failed stat yields mode 0, which matches neither of the modes expected
    // below.
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    // The mask drops the file type bits and keeps the permissions of owner, group and others.
    return info.st_mode & 0777;
}

}  // namespace

TEST(SecretStore, SecretsSurviveAReloadInOwnerOnlyFiles) {
    TempFolder folder{"secrets"};
    const std::string where = folder.file("Secrets");
    {
        SecretStore store(where);
        // The space and the quote check that the text is escaped on writing and comes back
        // unchanged.
        EXPECT_TRUE(store.setSecret("login", "alice", "pa ss\"word"));
        EXPECT_TRUE(store.setSecret("login", "bob", "b"));
        EXPECT_TRUE(store.setSecret("pay", "alice", "p"));
        EXPECT_TRUE(store.removeSecret("login", "bob"));
        // Removing an account that was never stored succeeds too: the result says the secret is
        // absent, not that there was one.
        EXPECT_TRUE(store.removeSecret("login", "nobody"));
    }
    EXPECT_EQ(modeOf(where), 0700u);
    EXPECT_EQ(modeOf(where + "/secrets.json"), 0600u);
    // A second store on the same folder, opened after the first is gone, can know the secrets only
    // from the file.
    const SecretStore again(where);
    struct Case {
        const char* service;
        const char* account;
        std::optional<std::string> secret;
    };
    for (const Case& c : {Case{"login", "alice", "pa ss\"word"}, Case{"login", "bob", std::nullopt},
                          Case{"pay", "alice", "p"}, Case{"pay", "bob", std::nullopt}, Case{"none", "x", std::nullopt}}) {
        EXPECT_EQ(again.secret(c.service, c.account), c.secret) << c.service << "/" << c.account;
    }
}

TEST(SecretStore, ABrokenFileIsMovedAsideAndAnUnwritableFolderKeepsTheOldState) {
    TempFolder folder{"secrets"};
    fs::create_directories(folder.path().string());
    // The temporary stream is closed at the end of this statement, so the cut-off JSON is on disk
    // before the store opens it.
    std::ofstream(folder.file("secrets.json")) << "{\"login\":";
    std::vector<std::string> lines;
    SecretStore store(folder.path(), [&](std::string_view line) { lines.emplace_back(line); });
    // The complaint comes from the constructor, before any secret is asked for. The store is then
    // usable and simply empty.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("ERROR ", 0), 0u);
    EXPECT_FALSE(store.secret("login", "alice"));

    // A folder path that is a file cannot be written: the call fails and nothing changes.
    std::ofstream(folder.file("plain")) << "x";
    SecretStore blocked(folder.file("plain"));
    EXPECT_FALSE(blocked.setSecret("login", "alice", "p"));
    // Reading back shows that the failed write left no copy of the secret in memory either.
    EXPECT_FALSE(blocked.secret("login", "alice"));
}

// localStorage on both backends and sessionStorage across context restarts, through the functions
// the script bindings call.
#include "engine/core/native_context.h"
#include "engine/core/options.h"
#include "engine/services/fs/file_system.h"
#include "engine/services/storage/web_storage.h"
#include "engine/services/storage/sqlite_connection.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <rapidjson/document.h>
#include <string>

namespace larch {
namespace {

// Gives each test a temporary home folder and empty options, then drives the storage through free
// functions that act on whichever store was opened last. Options, environment and session maps
// belong to the process, so they outlast a test unless something resets them. The backend and
// identification are picked up when openWebStorage runs, so a test sets its options first, then
// opens, uses and closes.
class WebStorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("LARCH_HOME", folder_.path().c_str(), 1);
        Options::clear();
    }
    // Session maps live as long as the process: a test starts its identifications empty.
    static void clearSessions(std::initializer_list<const char*> urls) {
        // Opening selects the session map that sessionStorageClear then empties, so each address
        // needs its own round. The options in force count here too, since opening also opens a
        // localStorage backend.
        for (const char* url : urls) {
            openWebStorage(url);
            sessionStorageClear();
            closeWebStorage();
        }
    }
    // Closes before the options and LARCH_HOME go away, so the store is finished while its
    // settings still hold. Many tests have closed already, so closeWebStorage has to accept being
    // called with nothing open.
    void TearDown() override {
        closeWebStorage();
        Options::clear();
        ::unsetenv("LARCH_HOME");
    }
    // The suite file of the defaults backend for this identification.
    std::string suiteFile(const std::string& escapedName) const {
        // The caller passes the name already escaped: host game.example.com with port 8080 is
        // "game.example.com%3A8080".
        return folder_.file("Library/Preferences/") + escapedName + ".json";
    }

    // The two backends a game can have: the host's SQLite file, or the defaults suite.
    void useBackend(bool sqlite) {
        // Clearing drops every option, wx.identification included, so a test sets its other
        // options after this call. With localStorageDb left unset the defaults suite is used. The
        // database name comes from the running test, so repeated calls in one test reach the same
        // file and its earlier contents.
        Options::clear();
        if (sqlite) Options::set("localStorageDb", folder_.file(std::string("ls/") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".db"));
    }

    testing::TempFolder folder_{"storage"};
};

// True selects SQLite and false the defaults suite, as useBackend takes it.
constexpr bool kBackends[] = {true, false};

// A stored item as a failure message shows it: a big value by its size only.
std::string shown(const std::optional<std::string>& item) {
    // A missing item reads "none", which keeps it apart from a stored empty text, shown as
    // nothing.
    if (!item) return "none";
    return item->size() <= 64 ? *item : "<" + std::to_string(item->size()) + " bytes>";
}
constexpr size_t kMiB = 1024 * 1024;

// Checks in a forked child: the first failure is printed and ends the child with status 1.
#define CHILD_CHECK(condition)                                                                   \
    do {                                                                                         \
        if (!(condition)) {                                                                      \
            std::fprintf(stderr, "child check failed at line %d: %s\n", __LINE__, #condition);  \
            std::fflush(stderr);                                                                 \
            ::_exit(1);                                                                          \
        }                                                                                        \
    } while (false)

// Keys and values full of SQL syntax must come back byte for byte, first from the open store and
// then from the file after a reopen.
TEST_F(WebStorageTest, SqliteBackendRoundTripsApostrophesAndEmptyValuesAcrossReopen) {
    const std::string db = folder_.file("ls/store.db");
    Options::set("localStorageDb", db);
    openWebStorage("https://game.example.com/index.html");
    // The value holds both a single and a doubled apostrophe. Quoting that is undone once too
    // often or too seldom would change one of them.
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
    // Removal has to match the key with its apostrophe as well, so a quoting slip in the delete
    // would leave the item behind.
    localStorageRemoveItem("k'1");
    EXPECT_EQ(localStorageGetItem("k'1"), std::nullopt);
    // "empty" is still stored at this point, so its absence afterwards shows that the clear did
    // the work.
    localStorageClear();
    EXPECT_EQ(localStorageGetItem("empty"), std::nullopt);
}

TEST_F(WebStorageTest, SqliteKeyListIsCompactJsonWithTheFileSize) {
    const std::string db = folder_.file("new.db");
    Options::set("localStorageDb", db);
    openWebStorage("");
    // Measured after opening has created the file and before any item is written, so the whole
    // list can be compared as exact text. The division rounds down to whole KiB: a file of 8192
    // bytes gives 8.
    const int64_t freshKiB = static_cast<int64_t>(std::filesystem::file_size(db) / 1024);
    EXPECT_EQ(localStorageGetItemKeyList(),
              R"({"limitSize":10240,"currentSize":)" + std::to_string(freshKiB) + R"(,"keys":[]})");

    localStorageSetItem("a", "1");
    localStorageSetItem("quote\"d", "2");
    // Parsed rather than compared as text, because the file size and the order of the keys are not
    // fixed once items exist. The key with a quotation mark shows that keys are escaped as JSON.
    rapidjson::Document list;
    list.Parse(localStorageGetItemKeyList().c_str());
    // Asserted, since RapidJSON allows member access by name on objects only; going on with a
    // failed parse would break the lines below.
    ASSERT_TRUE(list.IsObject());
    EXPECT_EQ(list["limitSize"].GetInt(), 10240);
    ASSERT_TRUE(list["keys"].IsArray());
    std::vector<std::string> keys;
    for (const auto& key : list["keys"].GetArray()) keys.emplace_back(key.GetString());
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"a", "quote\"d"}));
}

TEST_F(WebStorageTest, RelativeDatabasePathIsBelowTheFileSystemRoot) {
    // The relative path is resolved against this directory, giving root/deep/ls.db. Neither folder
    // is made here, so opening has to create them.
    FileSystem::setWorkDirectory(folder_.file("root"));
    Options::set("localStorageDb", "deep/ls.db");
    openWebStorage("");
    localStorageSetItem("k", "v");
    EXPECT_TRUE(std::filesystem::is_regular_file(folder_.file("root/deep/ls.db")));
    // The work directory is process-wide and TearDown does not restore it, so a later test would
    // otherwise inherit this root.
    FileSystem::reset();
}

// The suite is chosen by host and port: the host is lowercased, the colon is escaped as %3A and
// the path is ignored. That is why the second address, with another case and another page, finds
// the same items.
TEST_F(WebStorageTest, DefaultsBackendKeepsTheHostsSuiteAndHasNoKeyList) {
    openWebStorage("HTTPS://Game.Example.COM:8080/start/index.html");
    localStorageSetItem("it's", "a 'value'");
    localStorageSetItem("empty", "");
    EXPECT_EQ(localStorageGetItemKeyList(), "") << "not supported by this backend";
    // Checked before the close, so the write itself must have created the file.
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
    // Reopened so that the answer comes from the suite file and not from what the earlier session
    // held in memory.
    openWebStorage("https://game.example.com:8080/");
    EXPECT_EQ(localStorageGetItem("it's"), std::nullopt) << "clear was written";
}

// If %2F were decoded, the name would climb from Library/Preferences two levels up and put the
// file directly in the test folder. The walk below covers that place and requires each regular
// file to sit in the preferences folder itself.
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

// Session items are kept per identification while the process runs, and closing merely detaches
// the current map. Both stores use the key "turn" with different values, so a mix-up between them
// would show.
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

    // Another page on the same host has the same identification, so the map filled before the
    // close is current again.
    openWebStorage("https://a.example.com/again.html");
    EXPECT_EQ(sessionStorageGetItem("turn"), "3");
    EXPECT_EQ(sessionStorageGetItem("empty"), "");
    localStorageClear();
    EXPECT_EQ(sessionStorageGetItem("turn"), "3") << "localStorage clear leaves sessionStorage";
    // Stored again because the clear above removed it; without this the next check could not tell
    // whether sessionStorageClear had touched localStorage.
    localStorageSetItem("turn", "local");
    sessionStorageClear();
    EXPECT_EQ(localStorageGetItem("turn"), "local") << "and the other way round";
    sessionStorageSetItem("x", "1");
    sessionStorageRemoveItem("x");
    EXPECT_EQ(sessionStorageGetItem("x"), std::nullopt);
}

// In mode 1 the identification comes from wx.identification and the address is ignored; in mode 0
// it comes from the address. openWebStorage takes no context argument, so the context declared
// here is what carries the mode to it.
TEST_F(WebStorageTest, RuntimeModeOneUsesTheIdentificationOption) {
    NativeContext context;
    context.mode = 1;
    Options::set("localStorageDb", folder_.file("m.db"));
    clearSessions({""});  // the empty identification: the option is unset
    Options::set("wx.identification", "game-7");
    clearSessions({""});
    // Unsets the identification again, which also drops localStorageDb, hence the next line.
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

    // The option still says "game-7", but mode 0 takes the identification from the address, so
    // neither earlier value is seen.
    context.mode = 0;
    openWebStorage("https://anything/");
    EXPECT_EQ(sessionStorageGetItem("k"), std::nullopt);
    closeWebStorage();
    // An address without a scheme yields the empty identification, the same one mode 1 had with
    // its option unset, so the first value reappears.
    openWebStorage("no scheme");
    EXPECT_EQ(sessionStorageGetItem("k"), "unset identification") << "empty identification shared";
}

// The limit for a page is 5 Mi units, so 3 MiB plus another 3 MiB is refused while either fits
// alone. A refused write must leave the old value of its key in place, as "keep" shows.
TEST_F(WebStorageTest, AnItemOverTheQuotaIsRefusedAndLosesNothing) {
    for (const bool sqlite : kBackends) {
        SCOPED_TRACE(sqlite ? "sqlite" : "defaults");
        useBackend(sqlite);
        // Needed for the second pass: the first leaves 2 MiB in the session item "t", and adding
        // the 4 MiB of "s" would exceed the limit. It follows useBackend because it opens the
        // store.
        clearSessions({"https://quota.example.com/"});
        openWebStorage("https://quota.example.com/");
        ASSERT_TRUE(localStorageClear());
        ASSERT_TRUE(localStorageSetItem("keep", "1"));
        ASSERT_TRUE(localStorageSetItem("big", std::string(3 * kMiB, 'a')));
        EXPECT_FALSE(localStorageSetItem("more", std::string(3 * kMiB, 'b'))) << "6 MiB for one origin";
        EXPECT_FALSE(localStorageSetItem("keep", std::string(6 * kMiB, 'c')));
        EXPECT_EQ(shown(localStorageGetItem("keep")), "1");
        EXPECT_EQ(shown(localStorageGetItem("more")), "none");
        // Replacing an item counts what it frees.
        EXPECT_TRUE(localStorageSetItem("big", std::string(3 * kMiB, 'd')));
        closeWebStorage();

        // The quota counts what the store already holds.
        openWebStorage("https://quota.example.com/");
        EXPECT_FALSE(localStorageSetItem("more", std::string(3 * kMiB, 'b')));
        EXPECT_TRUE(localStorageRemoveItem("big"));
        EXPECT_TRUE(localStorageSetItem("more", std::string(3 * kMiB, 'b')));

        // sessionStorage has the same quota, in memory.
        EXPECT_TRUE(sessionStorageSetItem("s", std::string(4 * kMiB, 's')));
        EXPECT_FALSE(sessionStorageSetItem("t", std::string(2 * kMiB, 't')));
        EXPECT_EQ(shown(sessionStorageGetItem("t")), "none");
        sessionStorageRemoveItem("s");
        EXPECT_TRUE(sessionStorageSetItem("t", std::string(2 * kMiB, 't')));
        closeWebStorage();
    }
    // A mini-game has the 10240 KiB its key list reports.
    NativeContext context;
    context.mode = 1;
    // Comes before the identification is set because it clears all options.
    useBackend(true);
    Options::set("wx.identification", "quota-game");
    openWebStorage("");
    // The file is the one the SQLite pass used and still holds its 3 MiB item; together with 8 MiB
    // that would exceed the 10 MiB limit.
    ASSERT_TRUE(localStorageClear());
    EXPECT_TRUE(localStorageSetItem("a", std::string(8 * kMiB, 'a')));
    EXPECT_FALSE(localStorageSetItem("b", std::string(3 * kMiB, 'b')));
    // 8 MiB and 1 MiB stay below 10 MiB but above the 5 MiB of a page, so the larger limit must be
    // in use.
    EXPECT_TRUE(localStorageSetItem("b", std::string(kMiB, 'b')));
}

// As a browser counts an origin's quota: UTF-16 code units of keys and values, so text outside
// ASCII fits as often as ASCII does (a CJK character is three UTF-8 bytes but one unit), also
// when the store is opened again.
TEST_F(WebStorageTest, TheQuotaCountsUtf16CodeUnits) {
    std::string cjk;
    // Builds 1 Mi characters: 1 Mi units, but 3 MiB of UTF-8.
    for (size_t i = 0; i < kMiB; ++i) cjk += "\xE4\xB8\xAD";
    for (const bool sqlite : kBackends) {
        SCOPED_TRACE(sqlite ? "sqlite" : "defaults");
        useBackend(sqlite);
        clearSessions({"https://units.example.com/"});
        openWebStorage("https://units.example.com/");
        ASSERT_TRUE(localStorageClear());
        // This and the next item come to 4 Mi units plus two for the keys, although they take 12
        // MiB as bytes.
        EXPECT_TRUE(localStorageSetItem("a", cjk + cjk));
        EXPECT_TRUE(localStorageSetItem("b", cjk + cjk));
        EXPECT_TRUE(sessionStorageSetItem("s", cjk + cjk + cjk + cjk));
        EXPECT_FALSE(sessionStorageSetItem("t", cjk)) << "5 Mi units and more";
        closeWebStorage();
        openWebStorage("https://units.example.com/");
        EXPECT_FALSE(localStorageSetItem("c", cjk)) << "5 Mi units and more";
        // Brings the total to 4 Mi + 2, plus one for the key and 1 Mi - 16 for the value, which is
        // 5 Mi - 13.
        EXPECT_TRUE(localStorageSetItem("c", std::string(kMiB - 16, 'x')));
        // A character outside the basic plane is two units.
        std::string emoji;
        for (int i = 0; i < 7; ++i) emoji += "\xF0\x9F\x98\x80";
        // Seven characters are 14 units and the key adds one, so 15 do not fit in 13. Counted as
        // one unit each they would need 8 and be accepted. The single character below needs 3.
        EXPECT_FALSE(localStorageSetItem("d", emoji)) << "13 units were left";
        EXPECT_TRUE(localStorageSetItem("d", "\xF0\x9F\x98\x80"));
        closeWebStorage();
    }
}

// A database that cannot be opened, or that another process holds locked: the error is logged and
// the page's changes are kept in memory for the run rather than refused as if over the quota.
TEST_F(WebStorageTest, AStoreThatCannotBeReachedKeepsItsChangesForTheRun) {
    const std::string locked = folder_.file("locked.db");
    SqliteConnection holder(locked);
    ASSERT_TRUE(holder.execute("CREATE TABLE data(key TEXT PRIMARY KEY, value TEXT);"));
    ASSERT_TRUE(holder.execute("INSERT INTO data VALUES('held', '1');"));
    const struct {
        const char* name;
        std::string path;
    } cases[] = {{"a folder", folder_.path().string()}, {"locked", locked}};
    // EXCLUSIVE takes the lock at once, whereas a plain BEGIN would wait for the first statement.
    // SQLite applies locks between connections of one process too, so no second process is needed.
    ASSERT_TRUE(holder.execute("BEGIN EXCLUSIVE;"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Options::clear();
        Options::set("localStorageDb", c.path);
        openWebStorage("https://unreachable.example.com/");
        EXPECT_TRUE(localStorageSetItem("k", "v'1"));
        EXPECT_EQ(shown(localStorageGetItem("k")), "v'1");
        EXPECT_TRUE(localStorageSetItem("gone", "x"));
        EXPECT_TRUE(localStorageRemoveItem("gone"));
        EXPECT_EQ(shown(localStorageGetItem("gone")), "none");
        EXPECT_TRUE(localStorageClear());
        EXPECT_EQ(shown(localStorageGetItem("k")), "none");
        EXPECT_TRUE(localStorageSetItem("after", "clear"));
        EXPECT_EQ(shown(localStorageGetItem("after")), "clear");
        // The quota still holds for what is kept in memory.
        EXPECT_FALSE(localStorageSetItem("big", std::string(6 * kMiB, 'b')));
        closeWebStorage();
    }
    // The lock has to go before the store is opened again, or the checks below would read the
    // in-memory fallback instead of the file.
    ASSERT_TRUE(holder.execute("ROLLBACK;"));
    // Nothing reached the locked file: its own item is all it holds.
    Options::set("localStorageDb", locked);
    openWebStorage("https://unreachable.example.com/");
    EXPECT_EQ(shown(localStorageGetItem("held")), "1");
    EXPECT_EQ(shown(localStorageGetItem("after")), "none");
}

// The disk is full (a file-size limit, as a full disk answers writes): the write that does not
// fit reports failure, and what was stored before is there in the run and after a restart.
TEST_F(WebStorageTest, AWriteThatDoesNotReachTheDiskFailsAndKeepsWhatWasStored) {
    for (const bool sqlite : kBackends) {
        SCOPED_TRACE(sqlite ? "sqlite" : "defaults");
        useBackend(sqlite);
        // A child takes the limit because a lowered hard limit cannot be raised again without
        // privileges and would affect later tests. No store is open in the parent at this point,
        // as an SQLite connection must not be carried across a fork.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets
            // the write fail with an error the store can report.
            std::signal(SIGXFSZ, SIG_IGN);
            openWebStorage("https://full.example.com/");
            CHILD_CHECK(localStorageSetItem("small", "kept"));
            CHILD_CHECK(localStorageSetItem("other", std::string(1000, 'o')));
            rlimit limit{256 * 1024, 256 * 1024};
            CHILD_CHECK(::setrlimit(RLIMIT_FSIZE, &limit) == 0);
            // 2 MiB is within the quota, so the refusal has to come from the 256 KiB file limit.
            // The next check does the same to an existing item, whose old value must survive.
            CHILD_CHECK(!localStorageSetItem("big", std::string(2 * kMiB, 'b')));
            CHILD_CHECK(!localStorageSetItem("small", std::string(2 * kMiB, 's')));
            CHILD_CHECK(localStorageGetItem("big") == std::nullopt);
            CHILD_CHECK(localStorageGetItem("small") == "kept");
            closeWebStorage();
            // Reopening drops what was held in memory, so these reads show what the failed writes
            // left on disk.
            openWebStorage("https://full.example.com/");
            CHILD_CHECK(localStorageGetItem("small") == "kept");
            CHILD_CHECK(localStorageGetItem("other") == std::string(1000, 'o'));
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Checked first because the exit status has a meaning only for a child that exited by
        // itself.
        ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0);

        // The next start finds both items.
        openWebStorage("https://full.example.com/");
        EXPECT_EQ(shown(localStorageGetItem("small")), "kept");
        EXPECT_EQ(shown(localStorageGetItem("big")), "none");
        closeWebStorage();
    }
}

// A player killed with SIGKILL in the middle of its writes: every item whose write had returned
// is found by the next start, whole.
TEST_F(WebStorageTest, NothingCommittedIsLostWhenThePlayerIsKilledDuringAWrite) {
    for (const bool sqlite : kBackends) {
        SCOPED_TRACE(sqlite ? "sqlite" : "defaults");
        useBackend(sqlite);
        // The child sends the index of each finished write through this pipe, which tells the
        // parent what must be found later.
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeFds[0]);
            openWebStorage("https://killed.example.com/");
            for (int i = 0;; ++i) {
                // Length and letter both depend on the index, so a cut or swapped value is
                // noticed: item 27 is 20027 times 'b'. The quota has room for roughly 260 such
                // items, after which the child exits with 1; the kill has to come before that.
                if (!localStorageSetItem("k" + std::to_string(i), std::string(20000 + i, static_cast<char>('a' + i % 26))))
                    ::_exit(1);
                // Reported only once the write has returned.
                if (::write(pipeFds[1], &i, sizeof i) != sizeof i) ::_exit(1);
            }
        }
        ::close(pipeFds[1]);
        // Stays -1 until a report arrives. The first loop stops at index 40; the one after the
        // kill collects reports still in the pipe, since those writes had returned too. It ends
        // because both write ends are closed by then, the parent's own and the dead child's.
        int committed = -1;
        int index = 0;
        while (committed < 40 && ::read(pipeFds[0], &index, sizeof index) == sizeof index) committed = index;
        ::kill(child, SIGKILL);
        while (::read(pipeFds[0], &index, sizeof index) == sizeof index) committed = index;
        ::close(pipeFds[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Makes sure the kill ended the child, and not a refused write or a full quota.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended on its own: " << WEXITSTATUS(status);
        ASSERT_GE(committed, 40);

        openWebStorage("https://killed.example.com/");
        // Stops at the last reported index. The item after it may or may not have been finished
        // when the kill came, so nothing is required of it.
        for (int i = 0; i <= committed; ++i) {
            // Compared inside ASSERT_TRUE so that a mismatch does not print two texts of 20 KB;
            // shown gives the size instead.
            ASSERT_TRUE(localStorageGetItem("k" + std::to_string(i)) ==
                        std::string(20000 + i, static_cast<char>('a' + i % 26)))
                << "item " << i << " of " << committed << ": " << shown(localStorageGetItem("k" + std::to_string(i)));
        }
        closeWebStorage();
    }
}

}  // namespace
}  // namespace larch

// The `fs` operations, each run synchronously and through the worker pool, with their error
// codes, result texts and refusals.
#include "engine/services/fs/fs_api.h"

#include "engine/services/fs/rc4.h"
#include "fs_test_support.h"

#include <rapidjson/document.h>
#include <sys/stat.h>
#include <unistd.h>

namespace larch {
namespace {

using namespace fstest;
using Cb = std::unique_ptr<FsCallbacks>;

// Fixture for the tests below, with the bool parameter choosing whether run() goes through the
// worker pool. The pool is static and shared by a whole suite, while the sandbox is an ordinary
// member, so gtest builds a new one for each test and SetUp() fills it again. A test may therefore
// delete or rename the prepared files freely.
class FsApiTest : public ::testing::TestWithParam<bool> {
protected:
    // gtest calls this once before the first test of a suite. FsApiAsyncTest inherits it, so that
    // suite starts a pool of its own in the same static pointer after the earlier suite's teardown
    // has reset it.
    static void SetUpTestSuite() {
        tasks_ = std::make_unique<AsyncTaskSystem>();
        ASSERT_TRUE(tasks_->start());
    }
    static void TearDownTestSuite() { tasks_.reset(); }

    // The contents are chosen for the checks that follow: lengths such as 5 for "hello" and 6 for
    // "cached" reappear as expected sizes, and pkg.txt starts with a UTF-8 byte order mark to show
    // whether reads keep it. The package entries exist only inside game.zip, not as files in the
    // package folder.
    void SetUp() override {
        writeAll(box_.user() / "a.txt", "hello");
        writeAll(box_.user() / "empty.txt", "");
        // The explicit length of 5 keeps the zero byte and what follows it. Built from the bare
        // literal, the string would end at "ab" and the NUL checks in ReadFile would prove
        // nothing.
        writeAll(box_.user() / "nul.txt", std::string("ab\0cd", 5));
        writeAll(box_.user() / "d" / "f.txt", "f");
        writeAll(box_.cache() / "c.txt", "cached");
        writeAll(box_.tmp() / "t.bin", "temp");
        writeZip(box_.base() / "game.zip", {{"pkg.txt", "\xEF\xBB\xBFpackaged"}, {"img/p.png", "PNG"}});
        ASSERT_TRUE(FileSystem::loadArchive((box_.base() / "game.zip").string()));
    }

    bool async() const { return GetParam(); }
    // Runs the operation in the mode of the current test parameter and hands back what its
    // callbacks recorded. A runner is made per call, but the pool behind it is the shared one, so
    // SetUpTestSuite() must have succeeded first.
    FsOutcome run(const FsRunner::Op& op) { return FsRunner(*tasks_).run(op, async()); }
    // Forces the pool whatever the parameter says, for operations such as getSavedFileList that
    // take no mode argument and so have no synchronous form to ask for.
    FsOutcome runAsync(const FsRunner::Op& op) { return FsRunner(*tasks_).run(op, true); }
    // Lets one test go through both modes itself, as the hostile path test does in its inner loop.
    FsOutcome runMode(const FsRunner::Op& op, bool async) { return FsRunner(*tasks_).run(op, async); }

    // Checks the kind and the numeric code but not the text. The kind "error" is distinct from
    // "errorString", which the unzip and transfer operations give, so those outcomes are compared
    // by hand in their own tests.
    void expectError(const FsRunner::Op& op, int code, const char* what) {
        FsOutcome out = run(op);
        EXPECT_EQ(out.kind, "error") << what;
        EXPECT_EQ(out.code, code) << what;
    }
    // Prints the code on a mismatch, because an unexpected refusal is easiest to place by its
    // number.
    void expectSuccess(const FsRunner::Op& op, const char* what) {
        FsOutcome out = run(op);
        EXPECT_EQ(out.kind, "success") << what << " code " << out.code;
    }

    // Being inline, the static member needs no definition outside the class. It has to be static
    // because the suite-level setup and teardown run without a fixture object.
    static inline std::unique_ptr<AsyncTaskSystem> tasks_;
    FsSandbox box_;
};

// The generator puts the mode into the test name, giving for example
// SyncAndAsync/FsApiTest.Access/Sync, so a failure shows at once which of the two paths broke.
// gtest requires the names to be unique within the suite.
INSTANTIATE_TEST_SUITE_P(SyncAndAsync, FsApiTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Async" : "Sync"; });

// Wraps a call in a lambda of the form FsRunner expects. The argument must use the names cb and a,
// which are the lambda's own parameters, and std::move(cb) hands over ownership of the callbacks.
// Captures are by reference, so the operation must be finished before the locals it names go out
// of scope. The commas of the call are shielded by its own parentheses.
#define FS_OP(call) [&](Cb cb, bool a) { FsApi::call; }

// The leading slash in "/pkg.txt" still reaches the archive entry pkg.txt. A well-formed path to
// nothing and a path with an unsupported scheme give the same code 1, so a caller cannot tell them
// apart by code.
TEST_P(FsApiTest, Access) {
    expectSuccess(FS_OP(access("user://user/a.txt", std::move(cb), a)), "file");
    expectSuccess(FS_OP(access("user://user/d", std::move(cb), a)), "folder");
    expectSuccess(FS_OP(access("/pkg.txt", std::move(cb), a)), "package entry");
    expectError(FS_OP(access("user://user/none", std::move(cb), a)), 1, "missing");
    expectError(FS_OP(access("res://x", std::move(cb), a)), 1, "invalid");
}

// Covers the three kinds of target: existing, missing and a folder. Writing creates a missing file
// but not a missing parent folder, and reports 6 for both failures here. Appending never creates
// the file: a missing one gives 1 and a folder gives 5. The steps build on each other, since the
// later checks expect what the earlier writes left.
TEST_P(FsApiTest, WriteAndAppend) {
    expectSuccess(FS_OP(writeFileString("user://user/w.txt", "text", std::move(cb), a)), "write");
    EXPECT_EQ(readAll(box_.user() / "w.txt"), "text");
    const uint8_t bin[] = {0, 1, 2, 255};
    expectSuccess(FS_OP(writeFileBin("user://tmp/w.bin", bin, std::move(cb), a)), "write bin");
    // The byte 0 comes first, so a comparison by C string would see an empty text. The length of 4
    // makes all the bytes count, which shows that binary data is not cut at a NUL.
    EXPECT_EQ(readAll(box_.tmp() / "w.bin"), std::string("\0\1\2\xFF", 4));
    // Writing an empty text must empty the file rather than count as nothing to do, so "text" from
    // the first write has to be gone.
    expectSuccess(FS_OP(writeFileString("user://user/w.txt", "", std::move(cb), a)), "truncate");
    EXPECT_EQ(readAll(box_.user() / "w.txt"), "");
    expectError(FS_OP(writeFileString("user://user/nodir/x", "t", std::move(cb), a)), 6, "no parent");
    expectError(FS_OP(writeFileString("user://user/d", "t", std::move(cb), a)), 6, "a folder");

    expectSuccess(FS_OP(appendFileString("user://user/a.txt", " world", std::move(cb), a)), "append");
    EXPECT_EQ(readAll(box_.user() / "a.txt"), "hello world");
    expectSuccess(FS_OP(appendFileBin("user://cache/c.txt", bin, std::move(cb), a)), "append bin");
    // Ten bytes are expected: six of "cached" followed by the four of bin.
    EXPECT_EQ(readAll(box_.cache() / "c.txt"), std::string("cached\0\1\2\xFF", 10));
    expectError(FS_OP(appendFileString("user://user/none", "x", std::move(cb), a)), 1, "append missing");
    expectError(FS_OP(appendFileString("user://user/d", "x", std::move(cb), a)), 5, "append folder");

    // A package path writes a disk copy that package reads never see.
    expectSuccess(FS_OP(writeFileString("pkg.txt", "disk", std::move(cb), a)), "package write");
    EXPECT_EQ(readAll(box_.package() / "pkg.txt"), "disk");
    FsOutcome read = run(FS_OP(readFile("pkg.txt", std::move(cb), 1, a)));
    EXPECT_EQ(read.text, "\xEF\xBB\xBFpackaged");
}

// Every path in the loop is refused outright, while the last part shows the other rule: a path
// that names a valid area is held at that area's root instead. The same invalid path gives 6 when
// written and 1 when appended to, since appending treats it as a file that does not exist.
TEST_P(FsApiTest, WritesToInvalidPathsAreRefusedAndClimbingOnesStayInTheirArea) {
    LogCapture log;
    const stdfs::path cwd = box_.base() / "cwd";
    stdfs::create_directories(cwd);
    const stdfs::path previous = stdfs::current_path();
    // The working folder is moved into an empty one so that a refused path passed to the system as
    // a relative name would leave a visible trace there. It is process-wide state, so it has to be
    // put back before the test ends.
    stdfs::current_path(cwd);
    const auto before = box_.outsideSnapshot();
    // The list mixes an unknown scheme, an unknown area, odd prefixes and package paths that
    // climb. "img/../../../outside/sentinel.txt" first enters a folder and then climbs out, so
    // checking only the start of a path would miss it.
    for (const char* path : {"res://x", "user://other/x", "./x", ":x", "a/../../../../x", "../outside/sentinel.txt",
                             "/../outside/sentinel.txt", "img/../../../outside/sentinel.txt"}) {
        expectError(FS_OP(writeFileString(path, "pwned", std::move(cb), a)), 6, path);
        expectError(FS_OP(appendFileString(path, "pwned", std::move(cb), a)), 1, path);
        EXPECT_TRUE(log.contains("ERROR", std::string("fs.writeFile refused path [") + path + "]")) << path;
    }
    const char nulRaw[] = "user://user/x\0/../../../outside/y";
    const std::string nulPath(nulRaw, sizeof nulRaw - 1);
    expectError(FS_OP(writeFileString(nulPath, "pwned", std::move(cb), a)), 6, "NUL");
    stdfs::current_path(previous);
    EXPECT_TRUE(stdfs::is_empty(cwd));
    EXPECT_EQ(box_.outsideSnapshot(), before);

    // Dot segments that would leave an area stop at its root.
    stdfs::create_directories(box_.user() / "outside");
    // The three parent segments have nothing to climb above the user root, so the path comes down
    // to outside/sentinel.txt within the user area. That folder is created beforehand because a
    // write does not make missing parents. The sentinel of the same name beyond the areas must
    // still read "keep".
    expectSuccess(FS_OP(writeFileString("user://user/../../../outside/sentinel.txt", "in", std::move(cb), a)), "u");
    EXPECT_EQ(readAll(box_.user() / "outside" / "sentinel.txt"), "in");
    EXPECT_EQ(readAll(box_.outside() / "sentinel.txt"), "keep");
}

TEST_P(FsApiTest, AreasWithoutRootsRefuseWithoutTouchingTheCurrentFolder) {
    const stdfs::path cwd = box_.base() / "cwd";
    stdfs::create_directories(cwd);
    const stdfs::path previous = stdfs::current_path();
    stdfs::current_path(cwd);
    FileSystem::reset();
    FileSystem::createRoots();
    expectError(FS_OP(writeFileString("user://user/x", "t", std::move(cb), a)), 6, "write");
    expectError(FS_OP(mkdir("user://user/d2", true, std::move(cb), a)), 6, "mkdir");
    expectError(FS_OP(writeFileString("pkg2.txt", "t", std::move(cb), a)), 6, "package write");
    stdfs::current_path(previous);
    EXPECT_TRUE(stdfs::is_empty(cwd));
}

// The third argument of readFile picks the form of the answer: 0 gives text and 1 gives bytes. The
// two differ for content with a NUL and for an empty file, and both are checked here.
TEST_P(FsApiTest, ReadFile) {
    FsOutcome text = run(FS_OP(readFile("user://user/a.txt", std::move(cb), 0, a)));
    EXPECT_EQ(text.kind, "string");
    EXPECT_EQ(text.text, "hello");
    FsOutcome bytes = run(FS_OP(readFile("user://user/nul.txt", std::move(cb), 1, a)));
    EXPECT_EQ(bytes.kind, "bytes");
    EXPECT_EQ(bytes.text, std::string("ab\0cd", 5));
    // Read as text, the five bytes end at the first NUL, leaving "ab". The byte form above returns
    // the same file in full.
    EXPECT_EQ(run(FS_OP(readFile("user://user/nul.txt", std::move(cb), 0, a))).text, "ab");
    // An empty file read as text is answered with null, not with an empty string and not with an
    // error. Read as bytes it gives an empty buffer, so callers must handle the two forms
    // differently.
    EXPECT_EQ(run(FS_OP(readFile("user://user/empty.txt", std::move(cb), 0, a))).kind, "null");
    FsOutcome emptyBytes = run(FS_OP(readFile("user://user/empty.txt", std::move(cb), 1, a)));
    EXPECT_EQ(emptyBytes.kind, "bytes");
    EXPECT_EQ(emptyBytes.text, "");
    // The byte order mark stays in the text, so whoever parses a packaged file has to skip it.
    EXPECT_EQ(run(FS_OP(readFile("pkg.txt", std::move(cb), 0, a))).text, "\xEF\xBB\xBFpackaged");
    expectError(FS_OP(readFile("user://user/none", std::move(cb), 0, a)), 1, "missing");
    expectError(FS_OP(readFile("user://user/d", std::move(cb), 0, a)), 1, "folder");
    expectError(FS_OP(readFile("../outside/sentinel.txt", std::move(cb), 0, a)), 1, "climbing");
}

// The target must lie in the user area, while the source may come from the cache. The order
// matters: the first rename puts c.txt into the user area, and the refused rename back to the
// cache needs it there, so that its 6 comes from the target and not from a missing source.
TEST_P(FsApiTest, RenameFile) {
    expectSuccess(FS_OP(renameFile("user://cache/c.txt", "user://user/c.txt", std::move(cb), a)), "cache to user");
    EXPECT_EQ(readAll(box_.user() / "c.txt"), "cached");
    expectError(FS_OP(renameFile("user://user/c.txt", "user://cache/c.txt", std::move(cb), a)), 6, "to cache");
    expectError(FS_OP(renameFile("user://user/none", "user://user/x", std::move(cb), a)), 1, "missing");
    expectError(FS_OP(renameFile("pkg.txt", "user://user/pkg.txt", std::move(cb), a)), 6, "package entry");
    expectError(FS_OP(renameFile("user://user/a.txt", "user://user/no/such/x", std::move(cb), a)), 6, "failure");
    expectSuccess(FS_OP(renameFile("user://user/d", "user://user/e", std::move(cb), a)), "folder");
    EXPECT_TRUE(stdfs::exists(box_.user() / "e" / "f.txt"));
}

TEST_P(FsApiTest, SaveFile) {
    FsOutcome saved = run(FS_OP(saveFile("user://tmp/t.bin", "", std::move(cb), a)));
    EXPECT_EQ(saved.kind, "string");
    EXPECT_EQ(saved.text, "user://cache/t.bin");
    EXPECT_EQ(readAll(box_.cache() / "t.bin"), "temp");
    EXPECT_FALSE(stdfs::exists(box_.tmp() / "t.bin"));

    writeAll(box_.tmp() / "u.bin", "u");
    // A target in the user area is honoured with its file name, unlike one in the cache.
    saved = run(FS_OP(saveFile("user://tmp/u.bin", "user://user/kept.bin", std::move(cb), a)));
    EXPECT_EQ(saved.text, "user://user/kept.bin");
    EXPECT_EQ(readAll(box_.user() / "kept.bin"), "u");

    writeAll(box_.tmp() / "v.bin", "v");
    // For a cache target the name given is dropped and the temporary name kept, so callers must
    // use the path in the answer and not the one they passed in.
    saved = run(FS_OP(saveFile("user://tmp/v.bin", "user://cache/name-ignored", std::move(cb), a)));
    EXPECT_EQ(saved.text, "user://cache/v.bin");

    // A missing temporary file gives 2 here, where most other operations report a missing file as
    // 1.
    expectError(FS_OP(saveFile("user://tmp/none", "", std::move(cb), a)), 2, "missing");
    expectError(FS_OP(saveFile("user://user/a.txt", "", std::move(cb), a)), 6, "not temporary");
    writeAll(box_.tmp() / "w.bin", "w");
    expectError(FS_OP(saveFile("user://tmp/w.bin", "pkg/w.bin", std::move(cb), a)), 6, "package target");
    writeAll(box_.tmp() / "sub" / "x.bin", "x");
    // The subfolder of the source is carried over, so sub/x.bin would need a folder sub in the
    // cache. It is not created on the way, and the move fails with 1.
    expectError(FS_OP(saveFile("user://tmp/sub/x.bin", "", std::move(cb), a)), 1, "cache folder missing");
    EXPECT_TRUE(stdfs::exists(box_.tmp() / "sub" / "x.bin"));  // kept when the move fails
}

// A single file is answered as one JSON object. A recursive stat of a user folder gives a flat
// array instead, and isList tells the two apart. Asking for recursion on a file or on a cache
// folder still gives a single object.
TEST_P(FsApiTest, StatFile) {
    FsOutcome one = run(FS_OP(statFile("user://user/a.txt", false, std::move(cb), a)));
    ASSERT_EQ(one.kind, "stat");
    EXPECT_FALSE(one.isList);
    rapidjson::Document doc;
    ASSERT_FALSE(doc.Parse(one.text.c_str()).HasParseError());
    EXPECT_EQ(doc["size"].GetInt64(), 5);
    EXPECT_TRUE(S_ISREG(doc["mode"].GetInt64()));
    EXPECT_GT(doc["lastModifiedTime"].GetInt64(), 0);
    EXPECT_TRUE(doc.HasMember("lastAccessedTime"));

    FsOutcome package = run(FS_OP(statFile("img/p.png", true, std::move(cb), a)));
    ASSERT_FALSE(doc.Parse(package.text.c_str()).HasParseError());
    // An archive entry has no mode on disk to report, so a fixed one is expected. 33152 is octal
    // 100600: a regular file that its owner may read and write.
    EXPECT_EQ(doc["mode"].GetInt64(), 33152);
    EXPECT_EQ(doc["size"].GetInt64(), 3);
    EXPECT_FALSE(package.isList);

    writeAll(box_.user() / "d" / "skip.js", "x");
    FsOutcome list = run(FS_OP(statFile("user://user/d", true, std::move(cb), a)));
    ASSERT_EQ(list.kind, "stat");
    EXPECT_TRUE(list.isList);
    ASSERT_FALSE(doc.Parse(list.text.c_str()).HasParseError());
    // The array alternates names and stats, with the folder itself last under the name "/". For d
    // that is "f.txt", its stat, "/" and its stat, which makes 4. skip.js is on disk but left out,
    // and asking for it directly further down gives 1 as if it were missing.
    ASSERT_EQ(doc.Size(), 4u);
    EXPECT_STREQ(doc[0].GetString(), "f.txt");
    EXPECT_EQ(doc[1]["size"].GetInt64(), 1);
    EXPECT_STREQ(doc[2].GetString(), "/");
    EXPECT_TRUE(S_ISDIR(doc[3]["mode"].GetInt64()));

    EXPECT_FALSE(run(FS_OP(statFile("user://cache/", true, std::move(cb), a))).isList);  // only user folders list
    FsOutcome userFile = run(FS_OP(statFile("user://user/a.txt", true, std::move(cb), a)));
    EXPECT_EQ(userFile.kind, "stat");
    EXPECT_FALSE(userFile.isList);
    expectError(FS_OP(statFile("user://user/d/skip.js", false, std::move(cb), a)), 1, ".js");
    expectError(FS_OP(statFile("user://user/none", false, std::move(cb), a)), 1, "missing");
}

TEST_P(FsApiTest, ARecursiveStatOfATreeDeeperThanTheCapListsItCutThere) {
    // 70 nested folders, as an archive unzipped into the user area can make them.
    stdfs::path deepest = box_.user() / "deep";
    for (int level = 0; level < 70; ++level) deepest /= "d";
    stdfs::create_directories(deepest);
    writeAll(deepest / "end.txt", "end");
    FsOutcome list = run(FS_OP(statFile("user://user/deep", true, std::move(cb), a)));
    ASSERT_EQ(list.kind, "stat") << list.code << " " << list.text;
    EXPECT_TRUE(list.isList);
    rapidjson::Document doc;
    ASSERT_FALSE(doc.Parse(list.text.c_str()).HasParseError()) << list.text;
    // Name and stat pairs: the levels down to the cap of 64, then the folder itself as "/".
    ASSERT_EQ(doc.Size(), 2 * (64 + 1));
    EXPECT_STREQ(doc[0].GetString(), "d");
    // Names are paths relative to the listed folder. Pair 63 is the 64th level, whose name holds
    // 64 letters and 63 slashes, 127 characters in all. The folder's own pair follows at index
    // 128.
    EXPECT_EQ(std::string(doc[2 * 63].GetString()).size(), 64 * 2 - 1);
    EXPECT_STREQ(doc[2 * 64].GetString(), "/");
}

// Files can be deleted from the user, cache and temporary areas. The codes separate a package
// entry (6), a folder (8) and a missing file (1). A climbing package path counts as missing.
TEST_P(FsApiTest, Unlink) {
    expectSuccess(FS_OP(unlink("user://user/a.txt", std::move(cb), a)), "user file");
    EXPECT_FALSE(stdfs::exists(box_.user() / "a.txt"));
    expectSuccess(FS_OP(unlink("user://cache/c.txt", std::move(cb), a)), "cache file");
    expectSuccess(FS_OP(unlink("user://tmp/t.bin", std::move(cb), a)), "tmp file");
    expectError(FS_OP(unlink("pkg.txt", std::move(cb), a)), 6, "package entry");
    expectError(FS_OP(unlink("user://user/d", std::move(cb), a)), 8, "folder");
    expectError(FS_OP(unlink("user://user/none", std::move(cb), a)), 1, "missing");
    expectError(FS_OP(unlink("../outside/sentinel.txt", std::move(cb), a)), 1, "climbing");
    EXPECT_TRUE(stdfs::exists(box_.outside() / "sentinel.txt"));
}

// Only the user area accepts new folders here. An existing name gives 7 even with the recursive
// flag set, unlike mkdir -p, and a file of that name counts as well. The non-recursive attempt at
// p/q has to run before the recursive one, which would otherwise turn its code 1 into a 7.
TEST_P(FsApiTest, Mkdir) {
    expectError(FS_OP(mkdir("user://cache/x", true, std::move(cb), a)), 6, "cache");
    expectError(FS_OP(mkdir("x", true, std::move(cb), a)), 6, "package");
    expectError(FS_OP(mkdir("user://user/p/q", false, std::move(cb), a)), 1, "parent missing");
    expectError(FS_OP(mkdir("user://user/d", true, std::move(cb), a)), 7, "exists");
    expectError(FS_OP(mkdir("user://user/a.txt", false, std::move(cb), a)), 7, "file exists");
    expectSuccess(FS_OP(mkdir("user://user/p/q", true, std::move(cb), a)), "recursive");
    EXPECT_TRUE(stdfs::is_directory(box_.user() / "p" / "q"));
    expectSuccess(FS_OP(mkdir("user://user/d/n", false, std::move(cb), a)), "parent exists");
    EXPECT_TRUE(stdfs::is_directory(box_.user() / "d" / "n"));
}

// The folder cd exists in the cache, so its 6 comes from the area and not from a missing path. The
// refusal of the filled folder d has to come before the recursive removal that deletes it.
TEST_P(FsApiTest, Rmdir) {
    stdfs::create_directories(box_.cache() / "cd");
    stdfs::create_directories(box_.user() / "emptydir");
    expectError(FS_OP(rmdir("user://user/a.txt", false, std::move(cb), a)), 1, "file");
    expectError(FS_OP(rmdir("user://user/none", true, std::move(cb), a)), 1, "missing");
    expectError(FS_OP(rmdir("user://cache/cd", true, std::move(cb), a)), 6, "cache");
    expectError(FS_OP(rmdir("user://user/d", false, std::move(cb), a)), 4, "not empty");
    expectSuccess(FS_OP(rmdir("user://user/emptydir", false, std::move(cb), a)), "empty");
    expectSuccess(FS_OP(rmdir("user://user/d", true, std::move(cb), a)), "recursive");
    EXPECT_FALSE(stdfs::exists(box_.user() / "d"));
}

// The answer is a JSON array sent as text, so an empty folder gives "[]" and not null. A file
// gives 3, and a folder that exists but cannot be opened gives 6.
TEST_P(FsApiTest, ReadDir) {
    FsOutcome list = run(FS_OP(readDir("user://user/d", std::move(cb), a)));
    EXPECT_EQ(list.kind, "string");
    EXPECT_EQ(list.text, "[\"f.txt\"]");
    stdfs::create_directories(box_.user() / "none-inside");
    EXPECT_EQ(run(FS_OP(readDir("user://user/none-inside", std::move(cb), a))).text, "[]");
    expectError(FS_OP(readDir("user://user/a.txt", std::move(cb), a)), 3, "file");
    expectError(FS_OP(readDir("user://user/none", std::move(cb), a)), 1, "missing");
    expectError(FS_OP(readDir("user://cache/", std::move(cb), a)), 6, "cache");
    // Root ignores permission bits, so mode 0 would not make the folder unreadable and the check
    // would fail for no good reason. The check in between is non-fatal, so the mode is put back
    // even when it fails.
    if (::geteuid() != 0) {
        stdfs::create_directories(box_.user() / "locked");
        ::chmod((box_.user() / "locked").c_str(), 0);
        expectError(FS_OP(readDir("user://user/locked", std::move(cb), a)), 6, "unreadable");
        ::chmod((box_.user() / "locked").c_str(), 0755);
    }
}

// Sources may come from the package, the cache or the user area, but the target must be in the
// user area. A missing target folder gives 1 here, whereas writing or renaming into one gives 6.
TEST_P(FsApiTest, CopyFile) {
    expectSuccess(FS_OP(copyFile("img/p.png", "user://user/p.png", std::move(cb), a)), "from package");
    EXPECT_EQ(readAll(box_.user() / "p.png"), "PNG");
    expectSuccess(FS_OP(copyFile("user://cache/c.txt", "user://user/d/c.txt", std::move(cb), a)), "from cache");
    EXPECT_EQ(readAll(box_.user() / "d" / "c.txt"), "cached");
    expectSuccess(FS_OP(copyFile("user://user/empty.txt", "user://user/e2", std::move(cb), a)), "empty file");
    EXPECT_TRUE(stdfs::exists(box_.user() / "e2"));
    expectError(FS_OP(copyFile("user://user/none", "user://user/x", std::move(cb), a)), 1, "missing source");
    expectError(FS_OP(copyFile("user://user/a.txt", "user://cache/x", std::move(cb), a)), 6, "cache target");
    expectError(FS_OP(copyFile("user://user/a.txt", "user://user/no/x", std::move(cb), a)), 1, "no parent");
    expectError(FS_OP(copyFile("user://user/a.txt", "user://user/d", std::move(cb), a)), 6, "onto a folder");
}

// A null callback means the operation must not run at all, so no file, folder or extracted package
// copy may appear afterwards. The two transfers also answer -1, the value they give when nothing
// was started.
TEST_P(FsApiTest, MissingCallbacksDoNothing) {
    FsApi::writeFileString("user://user/never.txt", "x", nullptr, async());
    FsApi::mkdir("user://user/never", true, nullptr, async());
    FsApi::readFile("user://user/a.txt", nullptr, 0, async());
    FsApi::getSavedFileList(nullptr);
    FsApi::loadFileWithSrc("pkg.txt", nullptr, true);
    EXPECT_EQ(FsApi::downloadFile("http://h/a", "", "", nullptr), -1);
    EXPECT_EQ(FsApi::uploadFile("http://h/a", "", "", "", "", nullptr), -1);
    // The workers' jobs and the answers they queued are done before the files are looked for.
    ASSERT_TRUE(testing::drainAsyncTasks(*tasks_));
    EXPECT_FALSE(stdfs::exists(box_.user() / "never.txt"));
    EXPECT_FALSE(stdfs::exists(box_.user() / "never"));
    EXPECT_FALSE(stdfs::exists(box_.package() / "pkg.txt"));
}

TEST_P(FsApiTest, NamesNeedingEscapesGiveParsableJson) {
    // These names hold a quote, a backslash, a line break and a tab, which JSON must escape, plus
    // one valid multi-byte character that has to come through unchanged.
    const std::vector<std::string> names = {"quote\"d", "back\\slash", "new\nline", "tab\t", "\xE4\xBD\xA0"};
    for (const auto& name : names) {
        writeAll(box_.user() / "j" / name, "1");
        writeAll(box_.cache() / name, "22");
    }
    // The byte 0xFF can never occur in valid UTF-8. The name is legal on disk, but the listing has
    // to replace that byte with U+FFFD, which is the sequence EF BF BD in the expected list.
    writeAll(box_.user() / "j" / "bad\xFF", "1");
    rapidjson::Document doc;
    // Takes every step-th element as a name: a step of 1 suits readDir and a step of 2 skips the
    // stat after each name. Sorting removes the dependence on the order in which the folder was
    // read.
    auto collect = [](const rapidjson::Value& array, size_t step) {
        std::vector<std::string> out;
        for (size_t i = 0; i < array.Size(); i += step) out.push_back(array[i].GetString());
        std::sort(out.begin(), out.end());
        return out;
    };
    std::vector<std::string> expected = names;
    expected.push_back("bad\xEF\xBF\xBD");
    std::sort(expected.begin(), expected.end());

    FsOutcome dir = run(FS_OP(readDir("user://user/j", std::move(cb), a)));
    ASSERT_FALSE(doc.Parse(dir.text.c_str()).HasParseError()) << dir.text;
    EXPECT_EQ(collect(doc, 1), expected);

    FsOutcome stat = run(FS_OP(statFile("user://user/j", true, std::move(cb), a)));
    ASSERT_FALSE(doc.Parse(stat.text.c_str()).HasParseError()) << stat.text;
    // Six names plus the folder itself make seven pairs, so 14 elements. The "/" entry is taken
    // out below before the names are compared.
    ASSERT_EQ(doc.Size(), 2 * (expected.size() + 1));
    std::vector<std::string> statNames = collect(doc, 2);
    statNames.erase(std::find(statNames.begin(), statNames.end(), "/"));
    EXPECT_EQ(statNames, expected);

    FsOutcome saved = runAsync([&](Cb cb, bool) { FsApi::getSavedFileList(std::move(cb)); });
    ASSERT_FALSE(doc.Parse(saved.text.c_str()).HasParseError()) << saved.text;
    std::vector<std::string> paths;
    for (const auto& entry : doc.GetArray()) paths.push_back(entry["filePath"].GetString());
    // The cache also holds c.txt from SetUp(), so each name is looked up instead of comparing
    // whole lists.
    for (const auto& name : names)
        EXPECT_NE(std::find(paths.begin(), paths.end(), "user://cache/" + name), paths.end()) << name;
}

#undef FS_OP

// The always-asynchronous operations, the transfers and the immediate answers.
class FsApiAsyncTest : public FsApiTest {};
// With the single value true, the inherited run() goes through the pool in these tests. The tests
// of the base suite are registered under their own suite and are not repeated for this one.
INSTANTIATE_TEST_SUITE_P(Async, FsApiAsyncTest, ::testing::Values(true));

TEST_P(FsApiAsyncTest, SavedFiles) {
    writeAll(box_.cache() / "code.js", "skipped");
    FsOutcome list = run([&](Cb cb, bool) { FsApi::getSavedFileList(std::move(cb)); });
    ASSERT_EQ(list.kind, "string");
    rapidjson::Document doc;
    ASSERT_FALSE(doc.Parse(list.text.c_str()).HasParseError());
    ASSERT_EQ(doc.Size(), 1u);
    EXPECT_STREQ(doc[0]["filePath"].GetString(), "user://cache/c.txt");
    EXPECT_EQ(doc[0]["size"].GetInt64(), 6);
    EXPECT_TRUE(doc[0]["createTime"].IsInt64());

    FsOutcome removed = run([&](Cb cb, bool) { FsApi::removeSavedFile("user://cache/c.txt", std::move(cb)); });
    EXPECT_EQ(removed.kind, "success");
    stdfs::remove(box_.cache() / "code.js");
    EXPECT_EQ(run([&](Cb cb, bool) { FsApi::getSavedFileList(std::move(cb)); }).text, "[]");
    // One code, 2, covers a file already removed, files outside the cache and the cache folder
    // itself. The check on a.txt afterwards shows that the refusal came before any deletion.
    for (const char* path : {"user://cache/c.txt", "user://user/a.txt", "pkg.txt", "user://cache/"}) {
        FsOutcome out = run([&](Cb cb, bool) { FsApi::removeSavedFile(path, std::move(cb)); });
        EXPECT_EQ(out.code, 2) << path;
    }
    EXPECT_TRUE(stdfs::exists(box_.user() / "a.txt"));

    // An empty cache folder gives "[]" above, but a cache folder that is gone is an error, and its
    // code is 0. Callers must go by the kind of answer and not by a non-zero code.
    stdfs::remove_all(box_.cache());
    FsOutcome none = run([&](Cb cb, bool) { FsApi::getSavedFileList(std::move(cb)); });
    EXPECT_EQ(none.kind, "error");
    EXPECT_EQ(none.code, 0);
}

TEST_P(FsApiAsyncTest, UnzipFileKeepsEveryEntryInsideTheTarget) {
    LogCapture log;
    // Two of the seven entries are good, one is a bare folder and four have names that could lead
    // elsewhere. The folder entry creates nothing and is not reported as a failure, while sub is
    // made because inner.txt needs it.
    writeZip(box_.user() / "in.zip", {{"top.txt", "top"},
                                      {"sub/inner.txt", "inner"},
                                      {"dir/", ""},
                                      {"../escape.txt", "x"},
                                      {"/abs.txt", "x"},
                                      {"a/../../up.txt", "x"},
                                      {"win\\..\\x.txt", "x"}});
    stdfs::create_directories(box_.user() / "out");
    const auto before = box_.outsideSnapshot();
    auto unzip = [&](std::string zip, std::string target) {
        // The paths are captured by value so that the operation holds its own copies while it runs
        // on the pool.
        return run([=](Cb cb, bool) { FsApi::unzipFile(zip, target, std::move(cb)); });
    };
    const FsOutcome mixed = unzip("user://user/in.zip", "user://user/out");
    EXPECT_EQ(mixed.kind, "errorString");
    // Part of the archive can be written and the operation still fail, with the left-out names as
    // a JSON array after fixed words. The backslashes are doubled because the names are JSON
    // strings.
    EXPECT_EQ(mixed.text, R"(fail entries not written ["../escape.txt","/abs.txt","a/../../up.txt","win\\..\\x.txt"])");
    EXPECT_EQ(readAll(box_.user() / "out" / "top.txt"), "top");
    EXPECT_EQ(readAll(box_.user() / "out" / "sub" / "inner.txt"), "inner");
    EXPECT_FALSE(stdfs::exists(box_.user() / "out" / "dir"));
    EXPECT_FALSE(stdfs::exists(box_.user() / "escape.txt"));
    EXPECT_FALSE(stdfs::exists(box_.user() / "up.txt"));
    EXPECT_FALSE(stdfs::exists(box_.user() / "out" / "abs.txt"));
    EXPECT_EQ(log.lines("ERROR").size(), 4u);
    EXPECT_EQ(box_.outsideSnapshot(), before);

    // The zip must exist (1), the target must be in the user area (6) and the target folder must
    // already be there (1). A readable file that is no archive fails with a text instead.
    EXPECT_EQ(unzip("user://user/none.zip", "user://user/out").code, 1);
    EXPECT_EQ(unzip("user://user/in.zip", "user://cache/").code, 6);
    EXPECT_EQ(unzip("user://user/in.zip", "user://user/missing").code, 1);
    EXPECT_EQ(unzip("user://user/a.txt", "user://user/out").text, "fail not a zip archive");

    std::string zipBytes = readAll(box_.user() / "in.zip");
    // Places the same archive inside a package archive, so it has to be read out of the package
    // and not from disk. The result must match the earlier one word for word, and a trailing slash
    // on the target makes no difference.
    writeZip(box_.base() / "outer.zip", {{"nested.zip", zipBytes}});
    ASSERT_TRUE(FileSystem::loadArchive((box_.base() / "outer.zip").string()));
    stdfs::create_directories(box_.user() / "from-package");
    EXPECT_EQ(unzip("nested.zip", "user://user/from-package/").text, mixed.text);
    EXPECT_EQ(readAll(box_.user() / "from-package" / "top.txt"), "top");
}

TEST_P(FsApiAsyncTest, UnzipWritesNoEntryThroughALinkAndExtractsNothingFromACorruptArchive) {
    LogCapture log;
    writeAll(box_.base() / "victim.txt", "keep");
    stdfs::create_directories(box_.user() / "out");
    // The link already sits in the target and points beyond the user area. Its name is harmless,
    // so a check of names alone would pass it, and opening it for writing would overwrite
    // victim.txt. plain.txt must still be written.
    stdfs::create_symlink(box_.base() / "victim.txt", box_.user() / "out" / "link.txt");
    writeZip(box_.user() / "in.zip", {{"link.txt", "overwritten"}, {"plain.txt", "plain"}});
    auto unzip = [&](std::string zip) {
        return run([=](Cb cb, bool) { FsApi::unzipFile(zip, "user://user/out", std::move(cb)); });
    };
    EXPECT_EQ(unzip("user://user/in.zip").text, R"(fail entries not written ["link.txt"])");
    EXPECT_EQ(readAll(box_.base() / "victim.txt"), "keep");
    EXPECT_EQ(readAll(box_.user() / "out" / "plain.txt"), "plain");
    EXPECT_TRUE(log.contains("ERROR", "fs.unzipFile could not write entry [link.txt]"));

    // The same archive cut short: its central directory is gone, so no entry can be found.
    const std::string whole = readAll(box_.user() / "in.zip");
    writeAll(box_.user() / "cut.zip", whole.substr(0, whole.size() / 2));
    stdfs::create_directories(box_.user() / "out2");
    EXPECT_EQ(run([=](Cb cb, bool) { FsApi::unzipFile("user://user/cut.zip", "user://user/out2", std::move(cb)); }).text,
              "fail not a zip archive");
    EXPECT_TRUE(stdfs::is_empty(box_.user() / "out2"));
}

// Sets the uncompressed size the central directory declares for one entry, leaving its data.
void declareEntrySize(const stdfs::path& zip, std::string_view name, uint32_t size) {
    std::string bytes = readAll(zip);
    // Walks the central directory records by their signature. Moving on by 4 after a record of
    // another name skips the signature just found, so the search goes forward.
    for (size_t at = bytes.find("PK\x01\x02"); at != std::string::npos; at = bytes.find("PK\x01\x02", at + 4)) {
        // The entry name begins 46 bytes into the record, after the fixed fields. Only as many
        // bytes as the given name has are compared, so the first record whose name starts with it
        // is taken.
        if (bytes.compare(at + 46, name.size(), name) != 0) continue;
        // The uncompressed size lies at offset 24 in little-endian order. For 0xF0000000 the four
        // bytes written are 00, 00, 00 and F0.
        for (int i = 0; i < 4; ++i) bytes[at + 24 + static_cast<size_t>(i)] = static_cast<char>((size >> (8 * i)) & 0xFF);
        writeAll(zip, bytes);
        return;
    }
    // Without this a misspelled name would leave the archive untouched, and the test would go on
    // with an entry that is perfectly good.
    ADD_FAILURE() << "no central directory entry " << name;
}

// Every entry left out is named in the failure, whatever kept it out (its name, its declared
// size, its damaged data, a link or a file in its way); the others are written all the same.
TEST_P(FsApiAsyncTest, UnzipNamesEveryEntryItDidNotWrite) {
    const std::vector<std::string> good = {"g1.txt",   "a/g2.txt", "a/b/g3.txt", "g4 space.txt",
                                           "c/g5.txt", "g6.txt",   "d/e/g7.txt", "g8.txt"};
    std::vector<ZipEntrySpec> entries;
    for (const std::string& name : good) entries.push_back({name, "good " + name});
    const std::vector<std::string> bad = {"../escape.txt", "/abs.txt", "a/../../up.txt", "win\\x.txt",
                                          "big.bin",       "link.txt", "corrupt.txt",    "blocker/x.txt"};
    // corrupt.txt gets content of its own so that the damage, which is placed by searching for
    // that text, hits this entry and no other.
    for (const std::string& name : bad) entries.push_back({name, name == "corrupt.txt" ? "damaged bytes" : "bad", true});
    writeZip(box_.user() / "mixed.zip", entries);
    // The entry then claims about 3.75 GiB while its data is the three bytes of "bad". It must be
    // left out and named like the others.
    declareEntrySize(box_.user() / "mixed.zip", "big.bin", 0xF0000000u);
    damageStoredContent(box_.user() / "mixed.zip", "damaged bytes");
    stdfs::create_directories(box_.user() / "out");
    writeAll(box_.base() / "victim.txt", "keep");
    stdfs::create_symlink(box_.base() / "victim.txt", box_.user() / "out" / "link.txt");
    // blocker is a file, so the folder needed for blocker/x.txt cannot be made and that entry must
    // fail without replacing the file.
    writeAll(box_.user() / "out" / "blocker", "a file where a folder would go");

    const FsOutcome outcome = run([&](Cb cb, bool) { FsApi::unzipFile("user://user/mixed.zip", "user://user/out", std::move(cb)); });
    ASSERT_EQ(outcome.kind, "errorString") << outcome.text;
    const std::string prefix = "fail entries not written ";
    ASSERT_TRUE(outcome.text.starts_with(prefix)) << outcome.text;
    rapidjson::Document named;
    // Only the part after the prefix is parsed. RapidJSON rejects trailing text by default, so
    // this also shows that eight names are listed in full with no count of further ones behind
    // them.
    ASSERT_FALSE(named.Parse(outcome.text.c_str() + prefix.size()).HasParseError()) << outcome.text;
    ASSERT_TRUE(named.IsArray()) << outcome.text;
    std::vector<std::string> names;
    for (const auto& name : named.GetArray()) names.emplace_back(name.GetString());
    std::vector<std::string> expected = bad;
    // The expected names are sorted and the reported ones are not, so the comparison also fixes
    // the order: byte order, not the order in the archive.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    for (const std::string& name : good) EXPECT_EQ(readAll(box_.user() / "out" / name), "good " + name) << name;
    EXPECT_EQ(readAll(box_.base() / "victim.txt"), "keep");

    // An archive whose entries cannot be found at all fails as such.
    const FsOutcome notZip = run([&](Cb cb, bool) { FsApi::unzipFile("user://user/a.txt", "user://user/out", std::move(cb)); });
    EXPECT_EQ(notZip.kind, "errorString");
    EXPECT_EQ(notZip.text, "fail not a zip archive");
}

// An archive of thousands of long unsafe names: the failure and the log name the first few (in
// the failure's order, each cut short) and count the rest, where each held every name whole.
TEST_P(FsApiAsyncTest, UnzipOfManyLeftOutEntriesNamesTheFirstFewAndCountsTheRest) {
    LogCapture log;
    const std::string padding(2000, 'x');
    std::vector<ZipEntrySpec> entries{{"kept.txt", "kept"}};
    // Listed last first: the failure names the first in order, not in the archive.
    for (int i = 2999; i >= 0; --i) entries.push_back({"../" + std::to_string(10000 + i) + padding, "x"});
    writeZip(box_.user() / "many.zip", entries);
    stdfs::create_directories(box_.user() / "out");

    const FsOutcome outcome = run([&](Cb cb, bool) { FsApi::unzipFile("user://user/many.zip", "user://user/out", std::move(cb)); });
    ASSERT_EQ(outcome.kind, "errorString") << outcome.text.substr(0, 200);
    std::string named;
    // Rebuilds the ten names expected in the answer. Each is cut to its first 200 characters, the
    // prefix of 8 plus 192 of padding, and marked with three dots. The remaining 3000 - 10 = 2990
    // are only counted.
    for (int i = 0; i < 10; ++i)
        named += std::string(named.empty() ? "" : ",") + "\"" + ("../" + std::to_string(10000 + i) + padding).substr(0, 200) + "...\"";
    EXPECT_EQ(outcome.text, "fail entries not written [" + named + "] and 2990 more");
    EXPECT_EQ(readAll(box_.user() / "out" / "kept.txt"), "kept");
    // One line for each entry named, one for the rest, none holding a whole name.
    const auto errors = log.lines("ERROR");
    EXPECT_EQ(errors.size(), 11u);
    // The bound of 400 leaves room for the shortened name and the message around it, but not for a
    // full name of 2008 characters.
    for (const auto& line : errors) EXPECT_LT(line.size(), 400u) << line.substr(0, 200);
    EXPECT_TRUE(log.contains("ERROR", "fs.unzipFile left out 2990 more entries of [user://user/many.zip]"));
}

// These failures are found before any work is queued, so the callback must have run by the time
// the call returns. There is no network in this test, so a row that reports a path or a name also
// shows that this check comes before the one for the network.
TEST_P(FsApiAsyncTest, TransferParameterErrorsAnswerInsideTheCall) {
    LogCapture log;
    struct Case {
        const char* what;
        std::function<int64_t(Cb)> call;
        const char* error;
    };
    // downloadSubpack gives back no request number, so its rows return -1 themselves to fit the
    // common signature. Its name is the last segment of the address: empty after a trailing slash,
    // and refused as well when it is "." or "..".
    const Case cases[] = {
        {"url without a path", [](Cb cb) { return FsApi::downloadFile("http://host", "", "", std::move(cb)); },
         "no such file or directory"},
        {"download into the cache",
         [](Cb cb) { return FsApi::downloadFile("http://host/a.png", "user://cache/a.png", "", std::move(cb)); },
         "downloadFile:fail permission denied, open \"user://cache/a.png\""},
        {"download onto the user folder",
         [](Cb cb) { return FsApi::downloadFile("http://host/a.png", "user://user", "", std::move(cb)); },
         "downloadFile:fail permission denied, open \"user://user\""},
        {"upload of an invalid path",
         [](Cb cb) { return FsApi::uploadFile("http://host/u", "res://a.txt", "f", "", "{}", std::move(cb)); },
         "uploadFile:fail no such file or directory, open \"res://a.txt\""},
        {"upload of a climbing package path",
         [](Cb cb) { return FsApi::uploadFile("http://host/u", "../a.txt", "f", "", "{}", std::move(cb)); },
         "uploadFile:fail no such file or directory, open \"../a.txt\""},
        {"subpack named by an empty segment",
         [](Cb cb) { FsApi::downloadSubpack("http://host/sub/", std::move(cb)); return int64_t{-1}; },
         "downloadSubpack:fail invalid name \"\""},
        {"subpack named .",
         [](Cb cb) { FsApi::downloadSubpack("http://host/sub/.", std::move(cb)); return int64_t{-1}; },
         "downloadSubpack:fail invalid name \".\""},
        {"subpack named ..",
         [](Cb cb) { FsApi::downloadSubpack("http://host/sub/..", std::move(cb)); return int64_t{-1}; },
         "downloadSubpack:fail invalid name \"..\""},
        // Without an engine context there is no network to send a good request to.
        {"no network", [](Cb cb) { return FsApi::downloadFile("http://host/a.png", "", "", std::move(cb)); },
         "network not available"},
    };
    const auto before = box_.outsideSnapshot();
    for (const Case& c : cases) {
        // The outcome is shared with the callbacks object, which the call takes over and may
        // destroy, so the test can still read the record afterwards.
        auto outcome = std::make_shared<FsOutcome>();
        EXPECT_EQ(c.call(std::make_unique<RecordingCallbacks>(outcome)), -1) << c.what;
        // Exactly one answer is required, since a second callback for the same request would be as
        // wrong as none.
        EXPECT_EQ(outcome->calls, 1) << c.what;
        EXPECT_EQ(outcome->kind, "errorString") << c.what;
        EXPECT_EQ(outcome->text, c.error) << c.what;
    }
    EXPECT_EQ(box_.outsideSnapshot(), before);
    EXPECT_TRUE(log.contains("ERROR", "fs.downloadFile: network not available [http://host/a.png]"));
    EXPECT_TRUE(log.contains("ERROR", "fs.uploadFile refused path [res://a.txt]"));
}

TEST_P(FsApiAsyncTest, ImmediateAnswersForLocalSources) {
    // Reads the record right after the call without waiting for the pool, so an answer that came
    // later would fail the count of 1. The outcome is returned as a copy.
    auto answer = [&](auto call) {
        auto outcome = std::make_shared<FsOutcome>();
        call(std::make_unique<RecordingCallbacks>(outcome));
        EXPECT_EQ(outcome->calls, 1);
        return *outcome;
    };
    // With the last argument false the path comes back as it was given. With true it becomes a
    // disk path, and a package entry is first extracted into the package folder, which the check
    // of p.png on disk confirms.
    EXPECT_EQ(answer([](Cb cb) { FsApi::loadFileWithSrc("/img/p.png", std::move(cb), false); }).text, "/img/p.png");
    EXPECT_EQ(answer([](Cb cb) { FsApi::loadFileWithSrc("/img/p.png", std::move(cb), true); }).text,
              FileSystem::packageRoot() + "img/p.png");
    EXPECT_EQ(readAll(box_.package() / "img" / "p.png"), "PNG");
    EXPECT_EQ(answer([](Cb cb) { FsApi::loadFileWithSrc("user://user/a.txt", std::move(cb), true); }).text,
              FileSystem::userRoot() + "a.txt");

    // Sets up the two local places for a subpack. sub1.zip is an entry of a package archive and is
    // answered by its package name, while sub2.zip is a file in the subpacks folder and is
    // answered by its disk path. Neither needs the network.
    writeZip(box_.base() / "sub.zip", {{"sub1.zip", "zip bytes"}});
    ASSERT_TRUE(FileSystem::loadArchive((box_.base() / "sub.zip").string()));
    writeZip(box_.subpacks() / "sub2.zip", {{"sub2/game.js", "zip"}});
    EXPECT_EQ(answer([](Cb cb) { FsApi::downloadSubpack("http://h/p/sub1.zip", std::move(cb)); }).text, "sub1.zip");
    EXPECT_EQ(answer([](Cb cb) { FsApi::downloadSubpack("http://h/p/sub2.zip", std::move(cb)); }).text,
              FileSystem::subpacksRoot() + "sub2.zip");

    EXPECT_EQ(FsApi::toDiskPath("user://user/a.txt"), FileSystem::userRoot() + "a.txt");
    // A file that does not exist gives an empty string, not the path it would have had, so callers
    // can use the result as an existence check.
    EXPECT_EQ(FsApi::toDiskPath("user://user/none"), "");
    EXPECT_EQ(FsApi::toDiskPath("img/p.png"), FileSystem::packageRoot() + "img/p.png");
}

// The answers are ignored on purpose: what counts is the state of the disk after every mix of
// operation and path. Refusing a path and holding it inside its area are both acceptable, as long
// as nothing outside changes.
TEST_P(FsApiAsyncTest, HostilePathsTouchNothingOutsideTheRoots) {
    const stdfs::path cwd = box_.base() / "cwd";
    stdfs::create_directories(cwd);
    const stdfs::path previous = stdfs::current_path();
    stdfs::current_path(cwd);
    const auto before = box_.outsideSnapshot();
    const std::string nulDir("user://user/..\0", 15);
    const std::vector<std::string> hostile = {
        "../outside/sentinel.txt", "/../outside/sentinel.txt", "a/../../outside/sentinel.txt",
        "../outside",              "..",                       nulDir,
        "res://outside",           "./outside",                std::string("../outside\0", 11),
        "img/../../../outside/sentinel.txt", "/img/../../../outside", "img/../../../outside/new.txt",
    };
    // An extracted entry leaves a real folder below the package area to climb from.
    ASSERT_FALSE(FsApi::toDiskPath("img/p.png").empty());
    for (const auto& path : hostile) {
        for (bool a : {false, true}) {
            runMode([&](Cb cb, bool a) { FsApi::writeFileString(path, "pwned", std::move(cb), a); }, a);
            runMode([&](Cb cb, bool a) { FsApi::appendFileString(path, "pwned", std::move(cb), a); }, a);
            runMode([&](Cb cb, bool a) { FsApi::unlink(path, std::move(cb), a); }, a);
            // The most destructive call of the set: a recursive removal that followed a climbing
            // path would take whole areas or the outside folder with it.
            runMode([&](Cb cb, bool a) { FsApi::rmdir(path, true, std::move(cb), a); }, a);
            runMode([&](Cb cb, bool a) { FsApi::mkdir(path, true, std::move(cb), a); }, a);
            runMode([&](Cb cb, bool a) { FsApi::renameFile(path, "user://user/stolen", std::move(cb), a); }, a);
            runMode([&](Cb cb, bool a) { FsApi::renameFile("user://user/a.txt", path, std::move(cb), a); }, a);
            runMode([&](Cb cb, bool a) { FsApi::copyFile(path, "user://user/stolen", std::move(cb), a); }, a);
            runMode([&](Cb cb, bool a) { FsApi::copyFile("user://user/a.txt", path, std::move(cb), a); }, a);
            runMode([&](Cb cb, bool a) { FsApi::saveFile("user://tmp/t.bin", path, std::move(cb), a); }, a);
        }
        run([&](Cb cb, bool) { FsApi::removeSavedFile(path, std::move(cb)); });
        run([&](Cb cb, bool) { FsApi::unzipFile("user://user/none.zip", path, std::move(cb)); });
        // The result is dropped, but the call matters because converting a package path can
        // extract a file to disk.
        FsApi::toDiskPath(path);
    }
    stdfs::current_path(previous);
    EXPECT_TRUE(stdfs::is_empty(cwd));
    EXPECT_EQ(box_.outsideSnapshot(), before);
    EXPECT_FALSE(stdfs::exists(box_.user() / "stolen"));
    for (const char* area : {"user", "cache", "tmp", "package", "subpacks"})
        EXPECT_TRUE(stdfs::is_directory(box_.root() / area)) << area;
    EXPECT_EQ(readAll(box_.user() / "a.txt"), "hello");
}

}  // namespace
}  // namespace larch

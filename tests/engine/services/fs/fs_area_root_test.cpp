// The folders of the writable areas themselves: listed and written into, never removed, moved
// or replaced, however the path that names them is spelled.
#include "engine/services/fs/fs_api.h"
#include "engine/services/fs/fs_path.h"

#include "fs_test_support.h"

namespace larch {
namespace {

using namespace fstest;
using Cb = std::unique_ptr<FsCallbacks>;

// The parameter is the async flag, so each case runs once with false and once with true. run()
// hands it to the runner, which supplies the operation with callbacks and that flag and returns
// what came back as an FsOutcome.
class FsAreaRootTest : public ::testing::TestWithParam<bool> {
protected:
    static void SetUpTestSuite() {
        tasks_ = std::make_unique<AsyncTaskSystem>();
        ASSERT_TRUE(tasks_->start());
    }
    static void TearDownTestSuite() { tasks_.reset(); }

    FsOutcome run(const FsRunner::Op& op) { return FsRunner(*tasks_).run(op, GetParam()); }
    // Checks the code as well as the kind, so an operation that fails for another reason, such as
    // a missing file, does not count as a refusal. The text names the spelling that failed.
    void expectRefused(const FsRunner::Op& op, const std::string& what) {
        FsOutcome out = run(op);
        EXPECT_EQ(out.kind, "error") << what;
        EXPECT_EQ(out.code, kFsPermissionDenied) << what;
    }

    // One task pool serves the whole suite, while box_ is a new sandbox for each test.
    static inline std::unique_ptr<AsyncTaskSystem> tasks_;
    FsSandbox box_;
};

INSTANTIATE_TEST_SUITE_P(SyncAndAsync, FsAreaRootTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Async" : "Sync"; });

TEST_P(FsAreaRootTest, RootSpellingsAreRecognised) {
    // The "?x=/../../" spelling carries dots and slashes in its query, which must not take part in
    // the path. "a/.." climbs back to the root though no folder "a" exists, and "USER" shows that
    // the area name ignores case.
    for (const char* root : {"user://user", "user://user/", "user://user?x=/../../", "user://user/a/..",
                             "user://USER/./", "user://user//", "user://cache", "user://tmp/x/../"}) {
        EXPECT_TRUE(FsPath(root).isAreaRoot()) << root;
    }
    for (const char* other : {"user://user/a", "user://user/a/", "pkg.txt", "", "user://other/", "/"}) {
        EXPECT_FALSE(FsPath(other).isAreaRoot()) << other;
    }
}

TEST_P(FsAreaRootTest, RootsCannotBeRemovedMovedOrReplaced) {
    // Each area holds a file, so an operation that went through by mistake shows up in the checks
    // after the loop.
    writeAll(box_.user() / "keep.txt", "kept");
    writeAll(box_.cache() / "c.txt", "cached");
    writeAll(box_.tmp() / "t.txt", "temp");
    stdfs::create_directories(box_.user() / "emptydir");
    for (const std::string root : {"user://user", "user://user?x=/../../", "user://user/a/..", "user://cache/.",
                                   "user://tmp//"}) {
        expectRefused([&](Cb cb, bool a) { FsApi::rmdir(root, true, std::move(cb), a); }, "rmdir " + root);
        expectRefused([&](Cb cb, bool a) { FsApi::rmdir(root, false, std::move(cb), a); }, "rmdir " + root);
        expectRefused([&](Cb cb, bool a) { FsApi::unlink(root, std::move(cb), a); }, "unlink " + root);
        // The target is a valid, unused name, so the refusal must come from the source being a
        // root.
        expectRefused([&](Cb cb, bool a) { FsApi::renameFile(root, "user://user/moved", std::move(cb), a); },
                      "rename from " + root);
        expectRefused([&](Cb cb, bool a) { FsApi::writeFileString(root, "x", std::move(cb), a); }, "write " + root);
    }
    // Onto the user root, which is the only area a rename or copy may target.
    expectRefused([&](Cb cb, bool a) { FsApi::renameFile("user://user/emptydir", "user://user/", std::move(cb), a); },
                  "rename onto the root");
    expectRefused([&](Cb cb, bool a) { FsApi::copyFile("user://user/keep.txt", "user://user", std::move(cb), a); },
                  "copy onto the root");

    EXPECT_EQ(readAll(box_.user() / "keep.txt"), "kept");
    EXPECT_EQ(readAll(box_.cache() / "c.txt"), "cached");
    EXPECT_EQ(readAll(box_.tmp() / "t.txt"), "temp");
    EXPECT_TRUE(stdfs::is_directory(box_.user() / "emptydir"));
    EXPECT_FALSE(stdfs::exists(box_.user() / "moved"));

    // Listing still works, and so does every later write.
    EXPECT_EQ(run([&](Cb cb, bool a) { FsApi::readDir("user://user?x=/../../", std::move(cb), a); }).kind, "string");
    EXPECT_EQ(run([&](Cb cb, bool a) { FsApi::writeFileString("user://user/after.txt", "after", std::move(cb), a); }).kind,
              "success");
    EXPECT_EQ(readAll(box_.user() / "after.txt"), "after");
    // A plain rmdir of a folder directly below the root succeeds, so the refusal covers the root
    // alone.
    EXPECT_EQ(run([&](Cb cb, bool a) { FsApi::rmdir("user://user/emptydir", false, std::move(cb), a); }).kind,
              "success");
}

TEST_P(FsAreaRootTest, AnEmptyUserRootIsNotReplacedByARename) {
    // A folder renamed onto an empty folder would replace it on disk.
    stdfs::create_directories(box_.user() / "inner");
    // The target climbs from the source folder back to its parent, so it names the user root
    // without spelling it.
    FsOutcome out = run([&](Cb cb, bool a) { FsApi::renameFile("user://user/inner", "user://user/inner/..", std::move(cb), a); });
    EXPECT_EQ(out.code, kFsPermissionDenied);
    // With "inner" gone the user root is empty, the state in which a folder rename on disk would
    // succeed and replace it.
    stdfs::remove(box_.user() / "inner");
    stdfs::create_directories(box_.cache() / "sub");
    out = run([&](Cb cb, bool a) { FsApi::renameFile("user://cache/sub", "user://user", std::move(cb), a); });
    EXPECT_EQ(out.code, kFsPermissionDenied);
    // The source is still in place, so the refusal came before anything was moved.
    EXPECT_TRUE(stdfs::is_directory(box_.cache() / "sub"));
    EXPECT_TRUE(stdfs::is_directory(box_.user()));
    EXPECT_EQ(run([&](Cb cb, bool a) { FsApi::writeFileString("user://user/x.txt", "x", std::move(cb), a); }).kind,
              "success");
}

}  // namespace
}  // namespace larch

// Package entries that cannot be read: damaged data behind an intact index, entries over the size
// limit, the in-flight read budget and the total cap of one unzip, through the `fs` operations.
#include "engine/core/options.h"
#include "engine/services/fs/fs_api.h"

#include "fs_test_support.h"

namespace larch {
namespace {

using namespace fstest;
using Cb = std::unique_ptr<FsCallbacks>;

// Drives the FsApi operations against mounted ZIP packages whose entries cannot be delivered, and
// checks the error code, that no partial output is left and that the read budget is given back.
// The parameterised fixture sends operations through FsRunner, sync or async by the test
// parameter, on one task system shared by the suite. Each test gets fresh folders from FsSandbox,
// while the budget and the options outlive a test. The budget test stands apart with its own task
// system, since it must hold an answer back.
class FsPackageReadTest : public ::testing::TestWithParam<bool> {
protected:
    static void SetUpTestSuite() {
        tasks_ = std::make_unique<AsyncTaskSystem>();
        ASSERT_TRUE(tasks_->start());
    }
    static void TearDownTestSuite() { tasks_.reset(); }

    // The entry size limit needs no reset here, because the FsSandbox constructor restores it for
    // the next test.
    void TearDown() override {
        FileSystem::archives().setReadBudget(kDefaultZipReadBudget);
        Options::clear();
    }

    FsOutcome run(const FsRunner::Op& op) { return FsRunner(*tasks_).run(op, GetParam()); }
    // For unzipFile, which takes no async flag: FsRunner must pump for its answer whatever the
    // test parameter says.
    FsOutcome runAsync(const FsRunner::Op& op) { return FsRunner(*tasks_).run(op, true); }

    static inline std::unique_ptr<AsyncTaskSystem> tasks_;
    FsSandbox box_;
};

INSTANTIATE_TEST_SUITE_P(SyncAndAsync, FsPackageReadTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Async" : "Sync"; });

// The call text uses cb and a, which exist only as parameters of this lambda; locals such as name
// and format are captured by reference.
#define FS_OP(call) [&](Cb cb, bool a) { FsApi::call; }

TEST_P(FsPackageReadTest, EntriesThatCannotBeReadAreErrorsNeverEmptySuccesses) {
    writeZip(box_.base() / "game.zip", {{"bad.txt", "DAMAGED-ENTRY-CONTENT", true}, {"good.txt", "good"}});
    // Damage comes before mounting. The first byte turns from D to d, so the index still loads and
    // only the content check fails.
    damageStoredContent(box_.base() / "game.zip", "DAMAGED-ENTRY-CONTENT");
    ASSERT_TRUE(FileSystem::loadArchive((box_.base() / "game.zip").string()));
    // The 4096 bytes of big.bin exceed this limit, while the 4 bytes of good.txt stay below it.
    FileSystem::archives().setMaxEntrySize(1000);
    writeZip(box_.base() / "big.zip", {{"big.bin", std::string(4096, 'b')}});
    ASSERT_TRUE(FileSystem::loadArchive((box_.base() / "big.zip").string()));

    for (const char* name : {"bad.txt", "big.bin"}) {
        SCOPED_TRACE(name);
        for (int64_t format : {0, 1}) {
            FsOutcome read = run(FS_OP(readFile(name, std::move(cb), format, a)));
            EXPECT_EQ(read.kind, "error");
            EXPECT_EQ(read.code, kFsNoSuchFile);
        }
        FsOutcome copy = run(FS_OP(copyFile(name, "user://user/copy.bin", std::move(cb), a)));
        EXPECT_EQ(copy.kind, "error");
        EXPECT_EQ(copy.code, kFsNoSuchFile);
        EXPECT_FALSE(stdfs::exists(box_.user() / "copy.bin")) << "no empty copy is written";
        // The index still holds a size for both entries, yet stat must agree with read and report
        // them as missing.
        FsOutcome stat = run(FS_OP(statFile(name, false, std::move(cb), a)));
        EXPECT_EQ(stat.kind, "error");
        EXPECT_EQ(stat.code, kFsNoSuchFile);
    }

    // The intact entry beside them still answers in full.
    EXPECT_EQ(run(FS_OP(readFile("good.txt", std::move(cb), 0, a))).text, "good");
    FsOutcome stat = run(FS_OP(statFile("good.txt", false, std::move(cb), a)));
    EXPECT_EQ(stat.kind, "stat");
    // The comma in the searched text keeps a size such as 40 from matching.
    EXPECT_NE(stat.text.find("\"size\":4,"), std::string::npos) << stat.text;
    EXPECT_EQ(FileSystem::archives().readBytesInFlight(), 0u);
}

TEST_P(FsPackageReadTest, UnzipStopsAtTheTotalCapWithoutTouchingWhatExisted) {
    // 300 KB of repeated text packs into a few hundred bytes: the cap must count inflated bytes.
    writeZip(box_.user() / "bomb.zip", {{"a.txt", std::string(150'000, 'a')}, {"b.txt", std::string(150'000, 'b')}});
    ASSERT_LT(stdfs::file_size(box_.user() / "bomb.zip"), 4000u);
    writeAll(box_.user() / "out" / "a.txt", "existing");
    auto unzip = [&] {
        return runAsync([&](Cb cb, bool) { FsApi::unzipFile("user://user/bomb.zip", "user://user/out", std::move(cb)); });
    };

    LogCapture log;
    // The two entries inflate to 150000 + 150000 = 300000 bytes, one more than this cap.
    Options::set(kFsMaxUnzipBytesOption, "299999");
    FsOutcome refused = unzip();
    EXPECT_EQ(refused.kind, "error");
    EXPECT_EQ(refused.code, kFsPermissionDenied);
    // The refusal has to come before the first write, because an allowed unzip replaces this file.
    EXPECT_EQ(readAll(box_.user() / "out" / "a.txt"), "existing");
    EXPECT_FALSE(stdfs::exists(box_.user() / "out" / "b.txt"));
    EXPECT_TRUE(log.contains("ERROR", "would write 300000 bytes, over the limit of 299999"));

    // A total equal to the cap is allowed.
    Options::set(kFsMaxUnzipBytesOption, "300000");
    EXPECT_EQ(unzip().kind, "success");
    EXPECT_EQ(stdfs::file_size(box_.user() / "out" / "a.txt"), 150'000u);
    EXPECT_EQ(stdfs::file_size(box_.user() / "out" / "b.txt"), 150'000u);
}

TEST_P(FsPackageReadTest, ADamagedZipGivenAsAPackagePathFailsTheUnzip) {
    writeZip(box_.base() / "inner.zip", {{"in.txt", "in"}});
    writeZip(box_.base() / "outer.zip", {{"inner.zip", readAll(box_.base() / "inner.zip"), true}});
    // The first match is the entry name inside the stored bytes of inner.zip, so the outer entry
    // no longer matches its CRC.
    damageStoredContent(box_.base() / "outer.zip", "in.txt");
    ASSERT_TRUE(FileSystem::loadArchive((box_.base() / "outer.zip").string()));
    // The folder must exist beforehand, since is_empty throws on a missing path.
    stdfs::create_directories(box_.user() / "out");
    FsOutcome out = runAsync([&](Cb cb, bool) { FsApi::unzipFile("inner.zip", "user://user/out", std::move(cb)); });
    EXPECT_EQ(out.kind, "error");
    EXPECT_EQ(out.code, kFsNoSuchFile);
    EXPECT_TRUE(stdfs::is_empty(box_.user() / "out"));
}

#undef FS_OP

// Reads whose bytes wait on the main queue keep their share of the budget until they answer.
TEST(FsPackageReadBudgetTest, ReadsBeyondTheBudgetAreRefusedWhileOthersAreInFlight) {
    FsSandbox box;
    AsyncTaskSystem tasks;
    ASSERT_TRUE(tasks.start());
    writeZip(box.base() / "game.zip", {{"one.bin", std::string(2000, '1')}, {"two.bin", std::string(2000, '2')}});
    ASSERT_TRUE(FileSystem::loadArchive((box.base() / "game.zip").string()));
    ZipPackageList& archives = FileSystem::archives();
    archives.setReadBudget(3000);

    // A read larger than the whole budget still runs when it is alone.
    archives.setReadBudget(1000);
    EXPECT_EQ(FsRunner(tasks).run([](Cb cb, bool a) { FsApi::readFile("one.bin", std::move(cb), 1, a); }, false).kind,
              "bytes");
    // One 2000-byte read fits in 3000, but two at once would need 4000.
    archives.setReadBudget(3000);

    auto first = std::make_shared<FsOutcome>();
    // Started without FsRunner, which would pump until the answer arrived and so release the
    // share.
    FsApi::readFile("one.bin", std::make_unique<RecordingCallbacks>(first), 1, true);
    // The worker's read is done once its bytes are counted; its answer waits for the pump.
    ASSERT_TRUE(testing::pumpUntil([] {}, [&] { return archives.readBytesInFlight() != 0; }));
    ASSERT_EQ(archives.readBytesInFlight(), 2000u);
    EXPECT_EQ(first->calls, 0);

    LogCapture log;
    FsOutcome refused = FsRunner(tasks).run([](Cb cb, bool a) { FsApi::readFile("two.bin", std::move(cb), 1, a); }, false);
    EXPECT_EQ(refused.kind, "error");
    EXPECT_EQ(refused.code, kFsNoSuchFile);
    EXPECT_TRUE(log.contains("ERROR", "zip entry [two.bin] refused: 2000 bytes of package reads are in flight"));

    // Running the queue delivers the first answer, after which its 2000 bytes are free again.
    ASSERT_TRUE(testing::pumpUntil([&] { tasks.update(0); }, [&] { return first->calls != 0; }));
    EXPECT_EQ(first->kind, "bytes");
    EXPECT_EQ(first->text, std::string(2000, '1'));
    EXPECT_EQ(archives.readBytesInFlight(), 0u);
    // The refused read now succeeds, so a refusal is not remembered against the entry.
    FsOutcome again = FsRunner(tasks).run([](Cb cb, bool a) { FsApi::readFile("two.bin", std::move(cb), 1, a); }, false);
    EXPECT_EQ(again.text, std::string(2000, '2'));
    // This test has no fixture, so it restores the shared budget itself.
    archives.setReadBudget(kDefaultZipReadBudget);
}

}  // namespace
}  // namespace larch

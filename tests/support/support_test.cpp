// The shared test support: the worker-pool barrier really waits for queued work, temporary
// folders go away, and the ZIP writer's and PNG reader's files are what they claim.
#include "tests/support/async_barrier.h"
#include "tests/support/png_reader.h"
#include "tests/support/temp_folder.h"
#include "tests/support/zip_writer.h"

#include <gtest/gtest.h>
#include <minizip/unzip.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <thread>

namespace larch::testing {
namespace {

// Busy for a while without sleeping, so the work is still running when the barrier starts.
void supportTestSpin(std::chrono::milliseconds duration) {
    // The steady clock keeps the duration right when the system time is changed during a run.
    const auto until = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < until) std::this_thread::yield();
}

TEST(AsyncBarrier, WorkersDrainedMeansEveryQueuedItemHasRun) {
    AsyncTaskSystem tasks;
    ASSERT_TRUE(tasks.start());
    // Atomic because several workers may add to it at once; `completed` is a plain bool because
    // completions run on this thread, inside drainAsyncTasks.
    std::atomic<int> done{0};
    bool completed = false;
    // Eight items of 20 ms each keep the workers busy when the barrier starts, so one that
    // returned early would find `done` below 8.
    for (int i = 0; i < 8; ++i)
        AsyncTaskSystem::addTask([&completed](int64_t) { completed = true; }, 0, [&done] {
            supportTestSpin(std::chrono::milliseconds(20));
            ++done;
        });
    // This drain waits for the work alone and leaves the completions queued; the later
    // drainAsyncTasks runs them too. The checks between the two calls depend on that order.
    ASSERT_TRUE(drainAsyncWorkers());
    EXPECT_EQ(done.load(), 8);
    EXPECT_FALSE(completed) << "completions wait for the main thread";
    ASSERT_TRUE(drainAsyncTasks(tasks));
    EXPECT_TRUE(completed);
}

TEST(AsyncBarrier, ABlockedWorkerFailsTheFullDrainButNotTheOthers) {
    std::promise<void> started, release;
    // Shared, so the work can hold its own copy of the future and the lambda stays copyable.
    auto releaseFuture = release.get_future().share();
    AsyncTaskSystem tasks;
    ASSERT_TRUE(tasks.start());
    AsyncTaskSystem::addTask({}, 0, [&started, releaseFuture] {
        started.set_value();
        releaseFuture.wait();
    });
    // Waits until a worker has really taken the blocking item; before that, the pool could still
    // look wholly free to the drains below.
    ASSERT_EQ(started.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
    // With one worker held, the rest can still meet at a barrier of their own number: in a pool of
    // four, three succeed and four time out after 200 ms.
    EXPECT_TRUE(drainAsyncWorkers(AsyncTaskSystem::workerCount() - 1));
    EXPECT_FALSE(drainAsyncWorkers(AsyncTaskSystem::workerCount(), std::chrono::milliseconds(200)));
    // The held worker must be let go first, or the full drain below could not finish.
    release.set_value();
    EXPECT_TRUE(drainAsyncTasks(tasks));
}

TEST(AsyncBarrier, NoPoolNoBarrier) {
    // Checked first, so that the refusal below can be put down to the missing pool. It holds only
    // while no task system from another test is still running.
    ASSERT_EQ(AsyncTaskSystem::workerCount(), 0u);
    EXPECT_FALSE(drainAsyncWorkers());
}

TEST(TempFolder, MadeFreshAndRemovedWithItsContents) {
    std::filesystem::path kept;
    {
        // The same label twice shows that the random suffix alone keeps the folders apart.
        const TempFolder first("support"), second("support");
        ASSERT_TRUE(first.valid());
        EXPECT_NE(first.path(), second.path());
        EXPECT_TRUE(std::filesystem::is_directory(first.path()));
        EXPECT_EQ(first.file("a/b"), first.path().string() + "/a/b");
        // file() only joins text and creates nothing, so the parent must exist before the stream
        // can open "a/b".
        std::filesystem::create_directories(first.file("a"));
        std::ofstream(first.file("a/b")) << "x";
        kept = first.path();
    }
    EXPECT_FALSE(std::filesystem::exists(kept));
}

TEST(ZipWriter, EntriesReadBackInOrderWithTheirMethods) {
    const TempFolder temp("support");
    const std::string path = temp.file("nested/fixture.zip");
    std::string error;
    // The "nested" folder does not exist yet, so the writer has to make it. The third field asks
    // for storing (method 0); entries that leave it out are deflated, the folder entry included.
    ASSERT_TRUE(writeZipFile(path, {{"a.txt", "stored text", true}, {"dir/", ""}, {"b.txt", std::string(500, 'b')}},
                             &error))
        << error;
    unzFile zip = unzOpen64(path.c_str());
    ASSERT_NE(zip, nullptr);
    const std::pair<const char*, int> expected[] = {{"a.txt", 0}, {"dir/", Z_DEFLATED}, {"b.txt", Z_DEFLATED}};
    ASSERT_EQ(unzGoToFirstFile(zip), UNZ_OK);
    for (size_t i = 0; i < std::size(expected); ++i) {
        char name[64] = {};
        unz_file_info64 info{};
        ASSERT_EQ(unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0), UNZ_OK);
        EXPECT_STREQ(name, expected[i].first);
        EXPECT_EQ(static_cast<int>(info.compression_method), expected[i].second) << name;
        // The end of the list is expected right after the third entry, which shows that the
        // archive holds no extra ones.
        EXPECT_EQ(unzGoToNextFile(zip), i + 1 < std::size(expected) ? UNZ_OK : UNZ_END_OF_LIST_OF_FILE);
    }
    unzClose(zip);
    // A plain file stands where the next path needs a folder, which forces the writer to fail and
    // report an error.
    std::ofstream(temp.file("blocker")) << "a file, not a folder";
    EXPECT_FALSE(writeZipFile(temp.file("blocker/x.zip"), {}, &error));
    EXPECT_FALSE(error.empty());
}

TEST(PngReader, RefusesWhatIsNotAPng) {
    const TempFolder temp("support");
    std::ofstream(temp.file("not.png")) << "not a picture";
    RgbaImage image;
    std::string error;
    EXPECT_FALSE(readPngFile(temp.file("not.png"), image, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(readPngFile(temp.file("missing.png"), image));
    // Input that stops partway through the eight-byte PNG signature.
    const uint8_t bytes[] = {0x89, 'P', 'N', 'G'};
    EXPECT_FALSE(readPngBytes(bytes, image));
    // The same image went through all the refused reads, so none of them left pixels behind.
    EXPECT_TRUE(image.pixels.empty());
}

}  // namespace
}  // namespace larch::testing

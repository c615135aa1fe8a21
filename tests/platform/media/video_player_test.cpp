// The video player against real FFmpeg: a 1 s clip of the test source opens, seeks, plays to its
// end; junk, a clip broken in the middle and one too wide end in Failed; a player destroyed while
// it plays joins its thread.
#include "tests/support/source_root.h"
#include "platform/media/video_player.h"

#include "tests/support/file_bytes.h"
#include "tests/support/pump.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace larch::testing {
namespace {

using platform::VideoPlayer;

std::filesystem::path videoFixture(const char* name) {
    return larch::testing::sourceRoot() / "tests/engine/services/video" / name;
}

// The main thread's queue as the test pumps it.
class ManualQueue {
public:
    // The returned function captures this, so the queue must outlive the players that post to it.
    // In the fixture it does, as the players are locals of the test bodies. The lock lets another
    // thread post while the test thread pumps.
    VideoPlayer::MainQueue poster() {
        return [this](std::function<void()> task) {
            std::lock_guard guard(lock_);
            tasks_.push_back(std::move(task));
        };
    }
    void pump() {
        std::vector<std::function<void()>> tasks;
        {
            std::lock_guard guard(lock_);
            // Swapping the list out lets go of the lock before the tasks run: a task that posts
            // again would otherwise lock the same mutex twice. What it posts waits for the next
            // pump.
            tasks.swap(tasks_);
        }
        for (auto& task : tasks) task();
    }

private:
    std::mutex lock_;
    std::vector<std::function<void()>> tasks_;
};

class VideoPlayerTest : public ::testing::Test {
protected:
    std::unique_ptr<VideoPlayer> makePlayer() {
        return std::make_unique<VideoPlayer>(queue.poster(), [this](VideoPlayer::Event event) { events.push_back(event); });
    }
    // This looks through the events since the last clear, so an old event of the same kind
    // satisfies it at once. Tests that wait for the same kind again clear the list first.
    bool waitFor(VideoPlayer::Event event) {
        return pumpUntil([this] { queue.pump(); },
                         [this, event] { return std::find(events.begin(), events.end(), event) != events.end(); });
    }

    ManualQueue queue;
    std::vector<VideoPlayer::Event> events;
    TempFolder folder;
};

TEST_F(VideoPlayerTest, OpensSeeksAndPlaysToTheEnd) {
    auto player = makePlayer();
    player->open(videoFixture("testsrc_1s.mp4").string());
    ASSERT_TRUE(waitFor(VideoPlayer::Event::Ready));
    EXPECT_NEAR(player->duration(), 1.0, 0.05);
    EXPECT_EQ(player->currentTime(), 0);

    platform::VideoFrame frame;
    player->seek(0.5);
    // The pump step is empty because a frame is fetched straight from the player, without the main
    // queue.
    ASSERT_TRUE(pumpUntil([] {}, [&] { return player->takeFrame(frame); }));
    EXPECT_EQ(frame.width, 64);
    EXPECT_EQ(frame.height, 48);
    EXPECT_EQ(frame.rgba.size(), 64u * 48u * 4u);
    EXPECT_NEAR(frame.time, 0.5, 0.051);
    EXPECT_NEAR(player->currentTime(), 0.5, 0.051);

    player->play();
    ASSERT_TRUE(waitFor(VideoPlayer::Event::Ended));
    EXPECT_FALSE(player->playing());
    // At the end the time is expected near 0.9, not at the duration of 1.0, which lies outside the
    // tolerance of 0.051.
    EXPECT_NEAR(player->currentTime(), 0.9, 0.051);
    EXPECT_EQ(std::count(events.begin(), events.end(), VideoPlayer::Event::Ended), 1);
    // At the end play does nothing until a seek.
    player->play();
    EXPECT_FALSE(player->playing());
    player->seek(0);
    // The seek need not be done when the call returns, so the test waits until the position has
    // left the end, where play would do nothing.
    ASSERT_TRUE(pumpUntil([] {}, [&] { return player->currentTime() < 0.05; }));
    player->play();
    EXPECT_TRUE(player->playing());
}

TEST_F(VideoPlayerTest, FilesItCannotPlayFail) {
    const std::string junk = (folder.path() / "junk.mp4").string();
    writeFileBytes(junk, std::string(3000, 'Z'));
    // Besides bad files the list holds a network address, a concat: path that leads to a good
    // clip, and a folder. Each must fail just as the junk does, without a Ready first.
    const struct {
        std::string path;
    } cases[] = {{junk},
                 {(folder.path() / "missing.mp4").string()},
                 {videoFixture("too_wide.mp4").string()},
                 {"http://127.0.0.1:9/clip.mp4"},
                 {"concat:" + videoFixture("testsrc_1s.mp4").string()},
                 {folder.path().string()}};
    for (const auto& c : cases) {
        events.clear();
        auto player = makePlayer();
        player->open(c.path);
        ASSERT_TRUE(waitFor(VideoPlayer::Event::Failed)) << c.path;
        EXPECT_EQ(events, std::vector<VideoPlayer::Event>{VideoPlayer::Event::Failed}) << c.path;
        EXPECT_EQ(player->duration(), 0);
        platform::VideoFrame frame;
        EXPECT_FALSE(player->takeFrame(frame));
    }
}

TEST_F(VideoPlayerTest, AClipBrokenInTheMiddleFailsWhilePlaying) {
    std::string bytes = readFileBytes(videoFixture("testsrc_1s.mp4"));
    // The loop below overwrites bytes 700 to 1499, so the clip must be longer than that. The fill
    // is a fixed pattern (i = 700 gives 25900, whose low byte is 44), so the damage is the same on
    // each run. It has to spare what opening needs, because Ready must still come.
    ASSERT_GT(bytes.size(), 1600u);
    for (size_t i = 700; i < 1500; ++i) bytes[i] = static_cast<char>(i * 37);
    const std::string broken = (folder.path() / "broken.mp4").string();
    writeFileBytes(broken, bytes);
    auto player = makePlayer();
    player->open(broken);
    ASSERT_TRUE(waitFor(VideoPlayer::Event::Ready));
    player->play();
    ASSERT_TRUE(waitFor(VideoPlayer::Event::Failed));
    EXPECT_FALSE(player->playing());
}

TEST_F(VideoPlayerTest, DestroyedWhilePlayingJoinsAndDropsItsEvents) {
    auto player = makePlayer();
    player->open(videoFixture("testsrc_1s.mp4").string());
    ASSERT_TRUE(waitFor(VideoPlayer::Event::Ready));
    player->play();
    platform::VideoFrame frame;
    // A frame in hand shows that the player is at work when it is destroyed.
    ASSERT_TRUE(pumpUntil([] {}, [&] { return player->takeFrame(frame); }));
    player.reset();
    // Tasks posted before the reset may still be queued. Running them after the list is cleared
    // must add no event.
    events.clear();
    queue.pump();
    EXPECT_TRUE(events.empty());
}

TEST_F(VideoPlayerTest, ANewItemDropsTheOldItemsEvents) {
    auto player = makePlayer();
    player->open((folder.path() / "missing.mp4").string());
    // Nothing is pumped between the two opens, so the first item's Failed may already be in the
    // queue and must not reach the list.
    player->open(videoFixture("testsrc_1s.mp4").string());
    ASSERT_TRUE(waitFor(VideoPlayer::Event::Ready));
    EXPECT_EQ(events, std::vector<VideoPlayer::Event>{VideoPlayer::Event::Ready});
}

// The rate is the player's, not the item's: a play given before the item is ready, or a new item
// opened while one plays, plays the item once it is ready, to its end.
TEST_F(VideoPlayerTest, PlayingCarriesOverToAnItemNotReadyYet) {
    const std::string clip = videoFixture("testsrc_1s.mp4").string();
    const struct {
        const char* name;
        bool openedWhilePlaying;
    } cases[] = {{"play right after open", false}, {"new item while one plays", true}};
    for (const auto& c : cases) {
        events.clear();
        auto player = makePlayer();
        player->open(clip);
        if (c.openedWhilePlaying) {
            ASSERT_TRUE(waitFor(VideoPlayer::Event::Ready)) << c.name;
            player->play();
            ASSERT_TRUE(pumpUntil([] {}, [&] { return player->currentTime() >= 0.3; })) << c.name;
            // Drops the first item's Ready, so the list compared below belongs to the second item
            // alone.
            events.clear();
            player->open(clip);
        } else {
            player->play();
        }
        // The player must report that it is playing without waiting for the new item's Ready.
        EXPECT_TRUE(player->playing()) << c.name;
        ASSERT_TRUE(waitFor(VideoPlayer::Event::Ended)) << c.name;
        EXPECT_EQ(events, (std::vector<VideoPlayer::Event>{VideoPlayer::Event::Ready, VideoPlayer::Event::Ended}))
            << c.name;
        EXPECT_NEAR(player->currentTime(), 0.9, 0.051) << c.name;
    }
}

// A new item that fails leaves the player paused.
TEST_F(VideoPlayerTest, ANewItemThatFailsStopsPlaying) {
    auto player = makePlayer();
    player->open(videoFixture("testsrc_1s.mp4").string());
    player->play();
    player->open((folder.path() / "missing.mp4").string());
    ASSERT_TRUE(waitFor(VideoPlayer::Event::Failed));
    EXPECT_FALSE(player->playing());
}

TEST(VideoPlayerVolumeTest, SystemVolumeIsClamped) {
    VideoPlayer::setSystemVolume(0.5f);
    EXPECT_FLOAT_EQ(VideoPlayer::systemVolume(), 0.5f);
    // Comparisons with NaN are false, so a plain clamp can let it through; here it must end as 0.
    VideoPlayer::setSystemVolume(NAN);
    EXPECT_FLOAT_EQ(VideoPlayer::systemVolume(), 0.0f);
    VideoPlayer::setSystemVolume(3);
    EXPECT_FLOAT_EQ(VideoPlayer::systemVolume(), 1.0f);
}

}  // namespace
}  // namespace larch::testing

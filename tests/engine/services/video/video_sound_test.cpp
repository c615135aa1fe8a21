// A video's sound through OpenAL's wave backend: a clip with a 1 kHz tone is heard at that tone,
// the media volume at 0 silences it, two videos share that volume, and a clip without sound
// still plays to its end.
#include "tests/support/source_root.h"
#include "platform/media/video_player.h"

#include "engine/services/video/native_video.h"
#include "engine/services/video/native_video_binding.h"
#include "tests/engine/services/media/audio_test_support.h"
#include "tests/platform/media/wav_files.h"
#include "tests/support/pump.h"
#include "tests/support/script_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace larch::testing {
namespace {

using platform::VideoPlayer;

std::string fixture(const char* name) { return (larch::testing::sourceRoot() / "tests/engine/services/video" / name).string(); }

// Plays the clip to its end with the media volume given, and closes the player (and with it the
// output device, which finishes the wave file).
class VideoSoundTest : public ::testing::Test {
protected:
    // The media volume is the process's: each test starts at the full one, whatever ran before.
    void SetUp() override {
        waveOutputPath();
        VideoPlayer::setSystemVolume(1);
    }
    void TearDown() override { VideoPlayer::setSystemVolume(1); }

    std::unique_ptr<VideoPlayer> makePlayer() {
        return std::make_unique<VideoPlayer>(
            [this](std::function<void()> task) {
                std::lock_guard guard(lock);
                tasks.push_back(std::move(task));
            },
            [this](VideoPlayer::Event event) { events.push_back(event); });
    }
    bool playToEnd(const std::string& path) {
        auto player = makePlayer();
        player->open(path);
        if (!waitFor(VideoPlayer::Event::Ready)) return false;
        player->play();
        const bool ended = waitFor(VideoPlayer::Event::Ended);
        player.reset();
        return ended;
    }
    bool waitFor(VideoPlayer::Event event) {
        return pumpUntil([this] { pump(); },
                         [this, event] { return std::find(events.begin(), events.end(), event) != events.end(); });
    }
    void pump() {
        std::vector<std::function<void()>> batch;
        {
            std::lock_guard guard(lock);
            batch.swap(tasks);
        }
        for (auto& task : batch) task();
    }

    std::mutex lock;
    std::vector<std::function<void()>> tasks;
    std::vector<VideoPlayer::Event> events;
};

TEST_F(VideoSoundTest, ToneIsHeardAtItsFrequency) {
    ASSERT_TRUE(playToEnd(fixture("tone1k_1s.mp4")));
    const WavData wav = readWav(waveOutputPath());
    ASSERT_EQ(wav.rate, kOutputRate);
    // The tone reaches the device; how much depends on how far the sound ran ahead of the
    // pictures, since what is still queued when the player goes is cut.
    EXPECT_GT(soundingFrames(wav), static_cast<size_t>(kOutputRate) / 100);
    const std::vector<double> left = channelOf(wav, 0);
    EXPECT_GT(goertzel(left, wav.rate, 1000), 100 * goertzel(left, wav.rate, 440));
    EXPECT_GT(goertzel(left, wav.rate, 1000), 100 * goertzel(left, wav.rate, 2000));
}

// Paused mid-way, moved back and played on: the source is stopped and flushed and the tone comes
// again; a second player let go while it plays joins its thread and closes its device.
TEST_F(VideoSoundTest, PauseSeekAndDismissKeepTheTone) {
    auto player = makePlayer();
    player->open(fixture("tone1k_1s.mp4"));
    ASSERT_TRUE(waitFor(VideoPlayer::Event::Ready));
    player->play();
    platform::VideoFrame frame;
    ASSERT_TRUE(pumpUntil([this] { pump(); }, [&] { return player->takeFrame(frame) && frame.time > 0.2; }));
    player->pause();
    player->seek(0.1);
    player->play();
    ASSERT_TRUE(waitFor(VideoPlayer::Event::Ended));
    player.reset();
    const WavData wav = readWav(waveOutputPath());
    EXPECT_GT(soundingFrames(wav), static_cast<size_t>(kOutputRate) / 100);
    const std::vector<double> left = channelOf(wav, 0);
    EXPECT_GT(goertzel(left, wav.rate, 1000), 100 * goertzel(left, wav.rate, 440));

    events.clear();
    player = makePlayer();
    player->open(fixture("tone1k_1s.mp4"));
    ASSERT_TRUE(waitFor(VideoPlayer::Event::Ready));
    player->play();
    frame = {};
    ASSERT_TRUE(pumpUntil([this] { pump(); }, [&] { return player->takeFrame(frame); }));
    EXPECT_TRUE(player->playing());
    player.reset();
}

TEST_F(VideoSoundTest, VolumeZeroIsSilent) {
    VideoPlayer::setSystemVolume(0);
    ASSERT_TRUE(playToEnd(fixture("tone1k_1s.mp4")));
    const WavData wav = readWav(waveOutputPath());
    // The device ran for the clip, and nothing in it sounded.
    EXPECT_GT(wav.frames(), static_cast<size_t>(kOutputRate) / 2);
    EXPECT_EQ(soundingFrames(wav, 1), 0u);
}

TEST_F(VideoSoundTest, ClipWithoutSoundPlaysToItsEnd) {
    EXPECT_TRUE(playToEnd(fixture("testsrc_1s.mp4")));
    EXPECT_EQ(std::count(events.begin(), events.end(), VideoPlayer::Event::Failed), 0);
}

class VideoVolumeScriptTest : public ScriptFixture {
protected:
    void SetUp() override {
        ScriptFixture::SetUp();
        installVideoBindings();
        start();
    }
    void TearDown() override {
        VideoPlayer::setSystemVolume(1);
        ScriptFixture::TearDown();
    }
};

TEST_F(VideoVolumeScriptTest, TwoVideosShareTheVolume) {
    eval("var a = new larch_native.NativeVideo(); var b = new larch_native.NativeVideo(); a.volume = 0.25;");
    EXPECT_EQ(evalNumber("b.volume"), 0.25);
    eval("b.volume = 2;");
    EXPECT_EQ(evalNumber("a.volume"), 1);
    EXPECT_EQ(VideoPlayer::systemVolume(), 1.0f);
}

}  // namespace
}  // namespace larch::testing

// The audio engine with real OpenAL (the wave backend) and real files: static and streamed clips,
// the source pool, shared decoding, seeking, time updates, stopping, suspension and failures.
#include "engine/core/native_context.h"
#include "tests/engine/services/media/audio_test_support.h"
#include "tests/support/log_capture.h"

#include "platform/media/audio_output.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace larch {
namespace {

using namespace larch::testing;

class AudioEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        waveOutputPath();
        engine = std::make_unique<OpenALAudioEngine>(nullptr);
        ASSERT_TRUE(engine->hasDevice());
    }

    // A stereo 440 Hz tone of the given frames at 44100 Hz.
    std::string tone(const std::string& name, size_t frames, int channels = 2, int rate = 44100) {
        const std::string path = folder.file(name);
        EXPECT_TRUE(writeToneWav(path, rate, channels, frames, 440));
        return path;
    }

    std::unique_ptr<AudioPlayer> loaded(const std::string& path, RecordingOwner& owner) {
        auto player = engine->createPlayer(&owner);
        player->load(path);
        return player;
    }

    TempFolder folder{"audio-engine"};
    LogCapture log;
    std::unique_ptr<OpenALAudioEngine> engine;
};

TEST_F(AudioEngineTest, OneMebibyteIsStaticAndOneFrameMoreStreamsInTenthSecondChunks) {
    struct Case {
        size_t frames;
        bool streams;
    };
    for (const Case c : {Case{0x100000 / 4, false}, Case{0x100000 / 4 + 1, true}}) {
        const std::string path = tone("edge" + std::to_string(c.frames) + ".wav", c.frames);
        RecordingOwner owner;
        auto player = loaded(path, owner);
        decodeAndNotify(*engine);
        EXPECT_EQ(owner.codes, std::vector<int>{0});
        const AudioClip* clip = engine->findClip(path);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->totalBytes, static_cast<int64_t>(c.frames) * 4);
        EXPECT_EQ(clip->streams(), c.streams);
        if (c.streams) {
            EXPECT_EQ(clip->chunkFrames, 4410u);
            EXPECT_EQ(clip->chunkBytes, 4410u * 4);
            for (const auto& chunk : clip->streamChunks) EXPECT_EQ(chunk.size(), 4410u * 4);
            EXPECT_EQ(clip->buffer, AudioClip::kNoBuffer);
        } else {
            EXPECT_NE(clip->buffer, AudioClip::kNoBuffer);
            EXPECT_EQ(clip->decodedBytes, clip->totalBytes);
        }
        EXPECT_NEAR(clip->duration, c.frames / 44100.0, 1e-4);
    }
}

TEST_F(AudioEngineTest, FilesThatCannotPlayFailWithCodeTwoAndStayFailed) {
    const std::string threeChannels = tone("three.wav", 4410, 3);
    const std::string empty = tone("empty.wav", 0);
    const std::string noise = folder.file("noise.mp3");
    {
        std::string bytes(8192, '\0');
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7919u) ^ (i >> 3));
        std::ofstream(noise, std::ios::binary) << bytes;
    }
    // An MP3 cut after its first bytes.
    const std::string truncated = folder.file("truncated.mp3");
    {
        std::ifstream in(mediaFixture("tone440.mp3"), std::ios::binary);
        std::string bytes(200, '\0');
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        std::ofstream(truncated, std::ios::binary) << bytes.substr(0, static_cast<size_t>(in.gcount()));
    }
    for (const std::string& path : {threeChannels, empty, noise, truncated, folder.file("missing.wav")}) {
        RecordingOwner owner;
        auto player = loaded(path, owner);
        decodeAndNotify(*engine);
        EXPECT_EQ(owner.codes, std::vector<int>{2}) << path;
        EXPECT_EQ(engine->findClip(path)->state, AudioClip::kFailed) << path;
        // A later load of the failed path hears so at the next update, without a new decode.
        RecordingOwner later;
        auto second = loaded(path, later);
        engine->update(0);
        EXPECT_EQ(later.codes, std::vector<int>{2}) << path;
    }
    EXPECT_EQ(log.lines("ERROR").empty(), false);
}

TEST_F(AudioEngineTest, PlayersOfOnePathShareOneDecode) {
    const std::string path = tone("shared.wav", 4410);
    RecordingOwner first, second, third;
    auto a = loaded(path, first);
    auto b = loaded(path, second);
    EXPECT_EQ(a->clip(), b->clip());
    engine->update(0);  // the one decode
    EXPECT_TRUE(first.codes.empty());
    engine->update(0);  // both hear it
    EXPECT_EQ(first.codes, std::vector<int>{0});
    EXPECT_EQ(second.codes, std::vector<int>{0});
    auto c = loaded(path, third);
    EXPECT_EQ(c->clip(), a->clip());
    EXPECT_TRUE(third.codes.empty());
    engine->update(0);
    EXPECT_EQ(third.codes, std::vector<int>{0});
}

TEST_F(AudioEngineTest, TheTwentyFifthPlayerIsSilentAndHearsNothing) {
    const std::string path = tone("pool.wav", 8820);
    std::vector<RecordingOwner> owners(25);
    std::vector<std::unique_ptr<AudioPlayer>> players;
    for (auto& owner : owners) players.push_back(loaded(path, owner));
    decodeAndNotify(*engine);
    for (auto& player : players) player->play(false);
    EXPECT_EQ(engine->freeSourceCount(), 0);
    for (int i = 0; i < 24; ++i) EXPECT_TRUE(players[i]->started()) << i;
    EXPECT_FALSE(players[24]->hasSource());
    EXPECT_FALSE(players[24]->started());
    ASSERT_TRUE(pumpFrames(*engine, [&] {
        return std::all_of(owners.begin(), owners.begin() + 24, [](const RecordingOwner& o) { return o.count(1) == 1; });
    }));
    EXPECT_EQ(owners[24].codes, std::vector<int>{0});
    EXPECT_EQ(engine->freeSourceCount(), 24);
}

TEST_F(AudioEngineTest, SeekingAStaticClipPastItsEndFails) {
    const std::string path = tone("seek.wav", 22050);
    RecordingOwner owner;
    auto player = loaded(path, owner);
    decodeAndNotify(*engine);
    EXPECT_FALSE(player->setCurrentTime(0.1f)) << "not started yet";
    player->play(false);
    ASSERT_TRUE(player->started());
    EXPECT_TRUE(player->setCurrentTime(0.2f));
    EXPECT_FALSE(player->setCurrentTime(0.75f));
    EXPECT_EQ(log.lines("ERROR"), std::vector<std::string>{"Audio:AP time > duration, time:0.75"});
}

TEST_F(AudioEngineTest, SeekingAPlayingStaticClipPastItsEndEndsIt) {
    // Five seconds, so that a sound left playing from where it was is read there.
    const std::string path = tone("beyond.wav", 5 * 44100, 1);
    RecordingOwner owner;
    auto player = loaded(path, owner);
    decodeAndNotify(*engine);
    ASSERT_FALSE(engine->findClip(path)->streams());
    player->play(false);
    ASSERT_TRUE(player->started());
    EXPECT_FALSE(player->setCurrentTime(10.0f));
    // From the seek on the source stands at its end (or has stopped there, reading 0), never
    // anywhere in the sound's middle; it ends without playing the rest.
    std::vector<float> positions;
    ASSERT_TRUE(pumpFrames(*engine, [&] {
        if (owner.count(1) == 0) positions.push_back(player->getCurrentTime());
        return owner.count(1) == 1;
    }));
    const auto inTheMiddle = std::count_if(positions.begin(), positions.end(), [](float at) { return at != 0.0f && at < 4.99f; });
    EXPECT_EQ(inTheMiddle, 0) << "first read at " << positions.front();
    EXPECT_FALSE(player->started());
}

TEST_F(AudioEngineTest, OnlyStreamsReportTimeAndOnlyAfterMoreThanAThirdOfASecond) {
    const std::string longPath = tone("long.wav", 0x100000 / 4 + 1);
    const std::string shortPath = tone("short.wav", 13230);
    RecordingOwner streamed, fixed;
    auto stream = loaded(longPath, streamed);
    auto clip = loaded(shortPath, fixed);
    decodeAndNotify(*engine);
    stream->play(false);
    clip->play(false);
    EXPECT_TRUE(stream->streaming());
    ASSERT_TRUE(pumpFrames(*engine, [&] { return streamed.count(3) >= 2 && fixed.count(1) == 1; }));
    // Each report comes once the time (in 0.1 s steps) has moved more than 0.3 s since the last:
    // at 0.4 s, then 0.8 s. The times are read when a report is delivered, which can be later
    // than it was posted on a loaded machine, so only their lower bounds are exact.
    ASSERT_GE(streamed.timesAtUpdate.size(), 2u);
    EXPECT_GT(streamed.timesAtUpdate[0], 0.3f);
    EXPECT_GT(streamed.timesAtUpdate[1], 0.7f);
    EXPECT_EQ(fixed.count(3), 0u);
    // Stopping returns once the thread is gone.
    stream->stop();
    EXPECT_FALSE(stream->hasStreamThread());
    EXPECT_FALSE(stream->started());
    EXPECT_EQ(stream->getCurrentTime(), 0.0f);
}

TEST_F(AudioEngineTest, AStreamPlaysToItsEndAndIsReportedEnded) {
    // 1 MiB and one frame at 96 kHz mono: 5.5 s, so a seek near the end is heard to finish.
    const std::string path = tone("ends.wav", 0x100000 / 2 + 1, 1, 96000);
    RecordingOwner owner;
    auto player = loaded(path, owner);
    decodeAndNotify(*engine);
    ASSERT_TRUE(engine->findClip(path)->streams());
    player->setCurrentTime(5.2f);
    player->play(false);
    ASSERT_TRUE(pumpFrames(*engine, [&] { return owner.count(1) == 1; }));
    EXPECT_FALSE(player->hasSource());
    EXPECT_EQ(engine->playingCount(), 0u);
}

TEST_F(AudioEngineTest, ResumeInModeZeroRestartsSoundsAndInModeOneLeavesThemSilent) {
    for (const int mode : {0, 1}) {
        NativeContext context;
        context.mode = mode;
        OpenALAudioEngine modal(&context);
        const std::string path = tone("resume.wav", 22050);
        RecordingOwner owner;
        auto player = modal.createPlayer(&owner);
        player->load(path);
        decodeAndNotify(modal);
        player->play(false);
        ASSERT_TRUE(player->started());
        modal.suspend();
        EXPECT_FALSE(player->hasSource());
        EXPECT_TRUE(player->markedForResume());
        modal.update(0);
        EXPECT_TRUE(owner.count(1) == 0) << "a suspended sound has not ended";
        modal.resume();
        EXPECT_EQ(player->started(), mode == 0) << mode;
        EXPECT_EQ(player->hasSource(), mode == 0) << mode;
        if (mode == 0) {
            EXPECT_LT(player->getCurrentTime(), 0.2f);
        }
        modal.update(0);
        EXPECT_EQ(owner.count(1), 0u) << mode;
    }
}

TEST_F(AudioEngineTest, MemoryEstimateCountsPlayers) {
    RecordingOwner owner;
    EXPECT_EQ(engine->getMemorySize(), 384u);
    auto a = engine->createPlayer(&owner);
    auto b = engine->createPlayer(&owner);
    EXPECT_EQ(engine->getMemorySize(), 384u + 2 * 248u);
    b.reset();
    EXPECT_EQ(engine->getMemorySize(), 384u + 248u);
}

TEST_F(AudioEngineTest, DestroyingTheEngineFirstLeavesPlayersSafe) {
    const std::string path = tone("first.wav", 0x100000 / 4 + 1);
    RecordingOwner owner;
    auto player = loaded(path, owner);
    decodeAndNotify(*engine);
    player->play(false);
    ASSERT_TRUE(player->hasStreamThread());
    engine.reset();
    EXPECT_FALSE(player->hasStreamThread());
    player->play(false);
    player->stop();
    player.reset();
}

// No backend: the engine starts, clips decode and play is silent. Run in a fresh process, as
// OpenAL chooses its backends once per process.
TEST(AudioEngineWithoutDevice, DecodesAndStaysSilent) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempFolder folder("audio-nodevice");
    const std::string path = folder.file("quiet.wav");
    ASSERT_TRUE(writeToneWav(path, 44100, 1, 4410, 440));
    EXPECT_EXIT(
        {
            setenv("ALSOFT_DRIVERS", "no-such-backend", 1);
            OpenALAudioEngine engine(nullptr);
            RecordingOwner owner;
            auto player = engine.createPlayer(&owner);
            player->load(path);
            decodeAndNotify(engine);
            player->play(false);
            engine.update(0);
            const bool ok = !engine.hasDevice() && owner.codes == std::vector<int>{0} &&
                            engine.findClip(path)->state == AudioClip::kReady && !player->hasSource();
            player.reset();
            // exit() skips the child's own folder's destructor
            std::filesystem::remove_all(folder.path());
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Nothing chosen by the environment and no sound output on the machine: the engine plays to the
// null output, and no sound library prints its failed probing. Run in a fresh process, as OpenAL
// reads its drivers once per process.
TEST(AudioEngineWithoutDevice, PlaysToTheNullOutputQuietly) {
    if (platform::soundOutputReachable()) GTEST_SKIP() << "this machine can play sound";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            unsetenv("ALSOFT_DRIVERS");
            unsetenv("ALSOFT_CONF");
            OpenALAudioEngine engine(nullptr);
            std::exit(engine.hasDevice() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), ::testing::Not(::testing::HasSubstr("ALSA lib")));
}

}  // namespace
}  // namespace larch

namespace larch {
namespace {

// An MP3 states more frames than it holds: the static read ends at the real end, inside the block.
TEST_F(AudioEngineTest, AnOverstatedLengthLeavesTheRestOfTheClipSilent) {
    RecordingOwner owner;
    const std::string path = mediaFixture("tone440.mp3").string();
    auto player = loaded(path, owner);
    decodeAndNotify(*engine);
    EXPECT_EQ(owner.codes, std::vector<int>{0});
    const AudioClip* clip = engine->findClip(path);
    ASSERT_EQ(clip->state, AudioClip::kReady);
    EXPECT_FALSE(clip->streams());
    EXPECT_GT(clip->decodedBytes, 0);
    EXPECT_LT(clip->decodedBytes, clip->totalBytes);
}

}  // namespace
}  // namespace larch

namespace larch {
namespace {

// Playing a stream again while it plays starts it over on one thread.
TEST_F(AudioEngineTest, PlayingAStreamTwiceKeepsOneThread) {
    const std::string path = tone("twice.wav", 0x100000 / 4 + 1);
    RecordingOwner owner;
    auto player = loaded(path, owner);
    decodeAndNotify(*engine);
    player->play(false);
    ASSERT_TRUE(player->hasStreamThread());
    player->play(false);
    EXPECT_TRUE(player->hasStreamThread());
    EXPECT_TRUE(player->started());
    EXPECT_EQ(engine->freeSourceCount(), OpenALAudioEngine::kSourceCount - 1);
    player->stop();
    EXPECT_FALSE(player->hasStreamThread());
}

}  // namespace
}  // namespace larch

namespace larch {
namespace {

// An AIFF file whose header claims 2^31 - 16 frames of 16-bit mono while it holds 0.1 s: its size
// in bytes needs more than 32 bits, so the clip streams (no block of that size is made) and ends
// where the data ends.
TEST_F(AudioEngineTest, AHeaderClaimingMoreThanThirtyTwoBitsOfPcmStreams) {
    const uint32_t claimed = 0x7FFFFFF0u;
    std::string data;
    for (size_t f = 0; f < 4410; ++f) {
        const auto v = static_cast<uint16_t>(toneSample(440, 44100, f));
        data.push_back(static_cast<char>(v >> 8));
        data.push_back(static_cast<char>(v & 0xFF));
    }
    auto be = [](std::string& out, uint32_t value, int bytes) {
        for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    std::string comm = "COMM";
    be(comm, 18, 4);
    be(comm, 1, 2);
    be(comm, claimed, 4);
    be(comm, 16, 2);
    comm += std::string("\x40\x0e\xac\x44\x00\x00\x00\x00\x00\x00", 10);  // 44100 as an 80-bit float
    std::string ssnd = "SSND";
    be(ssnd, static_cast<uint32_t>(8 + data.size()), 4);
    be(ssnd, 0, 4);
    be(ssnd, 0, 4);
    ssnd += data;
    std::string form = "FORM";
    be(form, static_cast<uint32_t>(4 + comm.size() + ssnd.size()), 4);
    form += "AIFF" + comm + ssnd;
    const std::string path = folder.file("lies.aiff");
    std::ofstream(path, std::ios::binary) << form;

    RecordingOwner owner;
    auto player = loaded(path, owner);
    decodeAndNotify(*engine);
    ASSERT_EQ(owner.codes, std::vector<int>{0});
    const AudioClip* clip = engine->findClip(path);
    EXPECT_EQ(clip->totalBytes, int64_t{claimed} * 2);
    EXPECT_TRUE(clip->streams());
    EXPECT_EQ(clip->streamChunks[0].size(), 4410u * 2);
    EXPECT_TRUE(clip->streamChunks[1].empty());
    player->play(false);
    ASSERT_TRUE(pumpFrames(*engine, [&] { return owner.count(1) == 1; }));
}

}  // namespace
}  // namespace larch

// The audio-file converter against files with known content: exact frames from WAV, exact seeks,
// compressed formats, and files it must refuse.
#include "platform/media/audio_file.h"
#include "tests/platform/media/wav_files.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

namespace platform {
namespace {

using larch::testing::TempFolder;

// Each frame's value on channel c is frame * 3 + c, modulo 16 bits: every position is recognisable.
int16_t ramp(size_t frame, int channel) { return static_cast<int16_t>(frame * 3 + static_cast<size_t>(channel)); }

std::unique_ptr<AudioFile> openWithClient(const std::string& path) {
    long error = 0;
    auto file = AudioFile::open(path, error);
    if (file) {
        EXPECT_EQ(file->setClientFormat(), 0);
    }
    return file;
}

class AudioFileTest : public ::testing::Test {
protected:
    TempFolder folder{"audio-file"};
};

TEST_F(AudioFileTest, WavGivesItsFormatLengthAndExactFrames) {
    struct Case {
        int rate;
        int channels;
        size_t frames;
    };
    for (const Case c : {Case{8000, 1, 1234}, Case{44100, 2, 44100 + 7}, Case{22050, 3, 999}}) {
        const std::string path = folder.file("ramp.wav");
        ASSERT_TRUE(larch::testing::writeWav(path, c.rate, c.channels, c.frames, ramp));
        auto file = openWithClient(path);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->fileFormat().sampleRate, c.rate);
        EXPECT_EQ(file->fileFormat().channels, c.channels);
        EXPECT_EQ(file->lengthFrames(), static_cast<int64_t>(c.frames));
        // Read in odd-sized pieces up to the end and past it.
        const size_t bytesPerFrame = 2 * static_cast<size_t>(c.channels);
        std::vector<int16_t> all;
        std::vector<uint8_t> piece(bytesPerFrame * 333);
        for (size_t got; (got = file->readFrames(piece)) > 0;) {
            const auto* values = reinterpret_cast<const int16_t*>(piece.data());
            all.insert(all.end(), values, values + got * static_cast<size_t>(c.channels));
        }
        ASSERT_EQ(all.size(), c.frames * static_cast<size_t>(c.channels));
        for (size_t f = 0; f < c.frames; f += 97)
            for (int ch = 0; ch < c.channels; ++ch) EXPECT_EQ(all[f * c.channels + ch], ramp(f, ch));
        EXPECT_EQ(file->readFrames(piece), 0u);
    }
}

TEST_F(AudioFileTest, SeekLandsOnTheExactFrame) {
    const std::string path = folder.file("seek.wav");
    const size_t frames = 48000;
    ASSERT_TRUE(larch::testing::writeWav(path, 48000, 2, frames, ramp));
    auto file = openWithClient(path);
    ASSERT_NE(file, nullptr);
    std::vector<uint8_t> one(4);
    for (int64_t target : {int64_t{0}, int64_t{1}, int64_t{4799}, int64_t{31337}, int64_t{100}, int64_t{47999}}) {
        ASSERT_TRUE(file->seekToFrame(target)) << target;
        ASSERT_EQ(file->readFrames(one), 1u);
        const auto* values = reinterpret_cast<const int16_t*>(one.data());
        EXPECT_EQ(values[0], ramp(static_cast<size_t>(target), 0)) << target;
        EXPECT_EQ(values[1], ramp(static_cast<size_t>(target), 1)) << target;
    }
    EXPECT_FALSE(file->seekToFrame(static_cast<int64_t>(frames) + 10));
    EXPECT_FALSE(file->seekToFrame(-1));
}

TEST_F(AudioFileTest, CompressedFixturesDecodeToTheirTone) {
    for (const char* name : {"tone440.mp3", "tone440.ogg"}) {
        auto file = openWithClient(larch::testing::mediaFixture(name).string());
        ASSERT_NE(file, nullptr) << name;
        EXPECT_EQ(file->fileFormat().sampleRate, 22050) << name;
        EXPECT_EQ(file->fileFormat().channels, 1) << name;
        // 0.3 s, as an estimate for compressed data.
        EXPECT_NEAR(static_cast<double>(file->lengthFrames()), 6615, 2000) << name;
        std::vector<uint8_t> pcm(2 * 22050);
        const size_t got = file->readFrames(pcm);
        EXPECT_NEAR(static_cast<double>(got), 6615, 1200) << name;
        std::vector<double> signal;
        const auto* values = reinterpret_cast<const int16_t*>(pcm.data());
        for (size_t i = 1000; i < std::min<size_t>(got, 5000); ++i) signal.push_back(values[i]);
        EXPECT_GT(larch::testing::goertzel(signal, 22050, 440), 50 * larch::testing::goertzel(signal, 22050, 1000))
            << name;
        // A seek decodes again from a point before the frame and drops up to it.
        ASSERT_TRUE(file->seekToFrame(3000)) << name;
        EXPECT_EQ(file->readFrames(pcm), got - 3000) << name;
    }
}

TEST_F(AudioFileTest, MissingRandomAndEmptyFilesAreRefused) {
    long error = 0;
    EXPECT_EQ(AudioFile::open(folder.file("none.wav"), error), nullptr);
    EXPECT_LT(error, 0);

    std::mt19937 random(7);
    std::string noise(4096, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    std::ofstream(folder.file("noise.mp3"), std::ios::binary) << noise;
    error = 0;
    auto file = AudioFile::open(folder.file("noise.mp3"), error);
    if (file) {
        // A demuxer may accept noise as a stream; nothing decodable comes out of it then.
        EXPECT_EQ(file->setClientFormat(), 0);
        std::vector<uint8_t> pcm(4096);
        EXPECT_TRUE(file->lengthFrames() == 0 || file->readFrames(pcm) == 0);
    } else {
        EXPECT_LT(error, 0);
    }
    std::ofstream(folder.file("empty.wav"), std::ios::binary).flush();
    EXPECT_EQ(AudioFile::open(folder.file("empty.wav"), error), nullptr);
}

// Only files on disk open: a path that names another protocol is refused, even when that
// protocol would find a good sound.
TEST_F(AudioFileTest, OnlyFilesOnDiskOpen) {
    const std::string wav = folder.file("tone.wav");
    ASSERT_TRUE(larch::testing::writeToneWav(wav, 48000, 2, 4800, 440));
    long error = 0;
    ASSERT_NE(AudioFile::open(wav, error), nullptr);
    for (const std::string& path : {"concat:" + wav, "subfile,,start,0,end,0,,:" + wav, std::string("http://127.0.0.1:9/tone.wav")}) {
        error = 0;
        EXPECT_EQ(AudioFile::open(path, error), nullptr) << path;
        EXPECT_LT(error, 0) << path;
    }
}

}  // namespace
}  // namespace platform

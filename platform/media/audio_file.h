// The audio-file converter: opens a sound file and hands out its audio as interleaved signed
// 16-bit PCM at the file's own rate, frame-exactly seekable. Built on FFmpeg.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace platform {

struct AudioFileFormat {
    double sampleRate = 0;
    int channels = 0;
};

class AudioFile {
public:
    ~AudioFile();
    AudioFile(const AudioFile&) = delete;
    AudioFile& operator=(const AudioFile&) = delete;

    // Null when the file cannot be opened or holds no decodable audio; error then holds a
    // negative code (FFmpeg's), never 0.
    static std::unique_ptr<AudioFile> open(const std::string& path, long& error);

    // The file's own rate and channel count.
    AudioFileFormat fileFormat() const { return format_; }
    // Asks for interleaved signed 16-bit frames at the file's rate; 0 or a negative error code.
    // Must succeed before readFrames or seekToFrame.
    long setClientFormat();
    // The length in frames as the container states it: exact for PCM files, an estimate for
    // compressed ones, 0 when unknown.
    int64_t lengthFrames() const { return lengthFrames_; }
    // Fills out (whole frames of 2 × channels bytes) from the current position; the frames
    // written, fewer only at the end of the audio.
    size_t readFrames(std::span<uint8_t> out);
    // Moves to the exact frame (seek, then decode and drop up to it; a compressed file is decoded
    // from its start to go backwards); false when the file cannot seek or the frame lies past the
    // end.
    bool seekToFrame(int64_t frame);

    struct Decoder;

private:
    explicit AudioFile(std::unique_ptr<Decoder> decoder);
    // Decodes at least one more block; false at the end of the audio.
    bool decodeMore();
    bool seekByTimestamp(int64_t frame);

    std::unique_ptr<Decoder> decoder_;
    std::string path_;
    AudioFileFormat format_;
    int64_t lengthFrames_ = 0;
};

}  // namespace platform

// A video's sound track: decoded, converted to interleaved signed 16-bit PCM and queued on a
// streaming OpenAL source of the video's own, at the process-wide media volume.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct AVCodecParameters;
struct AVPacket;

namespace platform {

class VideoSound {
public:
    // Null when the stream cannot be decoded or no output device opens; the video then plays
    // without sound. Everything after runs on the thread that made it (the output's context is
    // current on that thread alone).
    static std::unique_ptr<VideoSound> open(const AVCodecParameters& parameters);
    ~VideoSound();
    VideoSound(const VideoSound&) = delete;
    VideoSound& operator=(const VideoSound&) = delete;

    // Decodes the packet and queues what it gives; false when decoding broke.
    bool send(const AVPacket& packet);
    // The decoder drained and the rest queued, at the end of the stream.
    void finish();
    // Recycles played buffers, follows the volume, and (re)starts the source when it should play.
    void service(bool playing);
    void pause();
    // Stops the source and drops everything queued or half decoded, for a seek.
    void flush();

    struct Output;
    struct Decoder;

private:
    VideoSound(std::unique_ptr<Output> output, std::unique_ptr<Decoder> decoder);
    bool drainFrames();
    void queuePending(bool all);

    std::unique_ptr<Output> output_;
    std::unique_ptr<Decoder> decoder_;
    std::vector<uint8_t> pending_;
};

}  // namespace platform

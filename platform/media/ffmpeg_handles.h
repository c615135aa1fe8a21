// Owning pointers for the FFmpeg objects the video player and its sound output hold.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

#include <memory>

namespace platform::ffmpeg {

// Frees FFmpeg objects through unique_ptr: each deleter calls the library's own release function
// for its type, so an early return gives back whatever was already made. Those functions take the
// address of a pointer and null it; here that is the deleter's own parameter.
struct FormatCloser {
    // Closes the input file as well as freeing the context.
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecFreer {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFreer {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct ResampleFreer {
    void operator()(SwrContext* context) const { swr_free(&context); }
};

using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecFreer>;
using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFreer>;
using ResamplePtr = std::unique_ptr<SwrContext, ResampleFreer>;

}  // namespace platform::ffmpeg

// The audio-file converter over FFmpeg: demux, decode, convert to interleaved s16 at the file's
// rate, and keep the decoded remainder of the last block for the next read.
#include "platform/media/audio_file.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/mathematics.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace platform {

// Decodes one audio stream to interleaved 16-bit samples and hands them out by frame count. open
// builds a Decoder through openDecoder and derives rate, channels and length from it;
// setClientFormat has to follow, since reads and seeks refuse to run before it. readFrames drains
// the pending bytes and calls decodeMore when they run out, which pulls packets through the codec
// and the converter. A seek moves the demuxer for PCM, or reopens the file when another codec has
// to go back, then reads forward to the wanted frame.
struct AudioFile::Decoder {
    // FFmpeg's free functions take the address of a pointer and null it; each closer passes its
    // own copy.
    struct FormatCloser {
        void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
    };
    struct CodecCloser {
        void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
    };
    struct SwrCloser {
        void operator()(SwrContext* c) const { swr_free(&c); }
    };
    struct PacketCloser {
        void operator()(AVPacket* p) const { av_packet_free(&p); }
    };
    struct FrameCloser {
        void operator()(AVFrame* f) const { av_frame_free(&f); }
    };

    std::unique_ptr<AVFormatContext, FormatCloser> format;
    std::unique_ptr<AVCodecContext, CodecCloser> codec;
    std::unique_ptr<SwrContext, SwrCloser> swr;
    std::unique_ptr<AVPacket, PacketCloser> packet{av_packet_alloc()};
    std::unique_ptr<AVFrame, FrameCloser> frame{av_frame_alloc()};
    int streamIndex = -1;
    int swrFormat = -1;  // the input sample format swr was made for
    // PCM: a container seek plus timestamps is exact.
    bool pcm = false;
    bool clientFormatSet = false;
    // Set once the demuxer gives no more packets and the codec has been told to drain; a timestamp
    // seek clears it.
    bool inputEnded = false;
    // Zero until setClientFormat; pendingFrames divides by it, so callers check clientFormatSet
    // first.
    size_t bytesPerFrame = 0;
    // Decoded bytes not yet read, from pendingOffset on; position is the frame index of the first.
    std::vector<uint8_t> pending;
    size_t pendingOffset = 0;
    int64_t position = 0;
    // Timestamp of the newest decoded block, in the stream's time base; seekByTimestamp learns
    // from it where a seek landed.
    int64_t blockStart = AV_NOPTS_VALUE;

    AVStream* stream() const { return format->streams[streamIndex]; }
    size_t pendingFrames() const { return (pending.size() - pendingOffset) / bytesPerFrame; }
    // The count must not exceed pendingFrames. For stereo, dropping 100 frames moves the offset by
    // 400 bytes and position by 100.
    void dropPending(size_t frames) {
        pendingOffset += frames * bytesPerFrame;
        position += static_cast<int64_t>(frames);
        if (pendingOffset >= pending.size()) {
            pending.clear();
            pendingOffset = 0;
        }
    }
    // The timestamp that counts as frame 0, as a stream may start at a nonzero one.
    int64_t startTime() const {
        return stream()->start_time != AV_NOPTS_VALUE ? stream()->start_time : 0;
    }
};

AudioFile::AudioFile(std::unique_ptr<Decoder> decoder) : decoder_(std::move(decoder)) {}
AudioFile::~AudioFile() = default;

namespace {

std::unique_ptr<AudioFile::Decoder> openDecoder(const std::string& path, long& error);

}  // namespace

std::unique_ptr<AudioFile> AudioFile::open(const std::string& path, long& error) {
    // The library's notices about timestamps of trimmed samples are not errors of the file.
    static std::once_flag quiet;
    // The log level is global to the process, so it is set once.
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_ERROR); });
    std::unique_ptr<Decoder> d = openDecoder(path, error);
    if (!d) return nullptr;
    // Both values are read before the decoder is moved into the file object.
    const int channels = d->codec->ch_layout.nb_channels;
    const int rate = d->codec->sample_rate;
    std::unique_ptr<AudioFile> file(new AudioFile(std::move(d)));
    file->path_ = path;
    file->format_ = {static_cast<double>(rate), channels};
    AVStream* stream = file->decoder_->stream();
    // The stream's own duration is preferred: 2500 ticks of 1/1000 s at 44100 Hz give 110250
    // frames. The container's duration, in AV_TIME_BASE units, is the fallback.
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
        file->lengthFrames_ = av_rescale_q(stream->duration, stream->time_base, AVRational{1, rate});
    } else if (file->decoder_->format->duration != AV_NOPTS_VALUE && file->decoder_->format->duration > 0) {
        file->lengthFrames_ = av_rescale(file->decoder_->format->duration, rate, AV_TIME_BASE);
    }
    return file;
}

namespace {

std::unique_ptr<AudioFile::Decoder> openDecoder(const std::string& path, long& error) {
    auto d = std::make_unique<AudioFile::Decoder>();
    if (!d->packet || !d->frame) {
        error = AVERROR(ENOMEM);
        return nullptr;
    }
    // A file path, as a file URL: no other protocol is opened, neither for the path itself
    // ("http:", "concat:") nor for anything a playlist inside the file names.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const std::string url = "file:" + path;
    AVFormatContext* format = nullptr;
    int result = avformat_open_input(&format, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (result < 0) {
        error = result;
        return nullptr;
    }
    // Ownership starts only here, because a failed avformat_open_input frees the context itself.
    d->format.reset(format);
    if ((result = avformat_find_stream_info(format, nullptr)) < 0) {
        error = result;
        return nullptr;
    }
    const AVCodec* codec = nullptr;
    result = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (result < 0 || !codec) {
        error = result < 0 ? result : AVERROR_DECODER_NOT_FOUND;
        return nullptr;
    }
    d->streamIndex = result;
    d->codec.reset(avcodec_alloc_context3(codec));
    if (!d->codec) {
        error = AVERROR(ENOMEM);
        return nullptr;
    }
    if ((result = avcodec_parameters_to_context(d->codec.get(), d->stream()->codecpar)) < 0 ||
        (result = avcodec_open2(d->codec.get(), codec, nullptr)) < 0) {
        error = result;
        return nullptr;
    }
    // The rate becomes a time base's denominator and the channel count sizes a frame, so neither
    // may be zero.
    if (d->codec->ch_layout.nb_channels <= 0 || d->codec->sample_rate <= 0) {
        error = AVERROR_INVALIDDATA;
        return nullptr;
    }
    // A range test that relies on FFmpeg numbering its PCM codec ids consecutively, ahead of the
    // ADPCM ones.
    d->pcm = d->codec->codec_id >= AV_CODEC_ID_PCM_S16LE && d->codec->codec_id < AV_CODEC_ID_ADPCM_IMA_QT;
    return d;
}

}  // namespace

long AudioFile::setClientFormat() {
    decoder_->bytesPerFrame = 2 * static_cast<size_t>(format_.channels);
    decoder_->clientFormatSet = true;
    return 0;
}

// Appends one converted block to pending and returns true, or false at the end, on a decoding
// error, or when conversion cannot go on. The codec is asked for a frame first and fed a packet
// only when it answers EAGAIN.
bool AudioFile::decodeMore() {
    Decoder& d = *decoder_;
    AVCodecContext* codec = d.codec.get();
    AVFrame* frame = d.frame.get();
    for (;;) {
        int result = avcodec_receive_frame(codec, frame);
        if (result == AVERROR(EAGAIN)) {
            if (d.inputEnded) return false;
            result = av_read_frame(d.format.get(), d.packet.get());
            if (result < 0) {
                d.inputEnded = true;
                // The null packet starts draining: frames still held by the codec come out before
                // it reports the end.
                avcodec_send_packet(codec, nullptr);
                continue;
            }
            if (d.packet->stream_index == d.streamIndex) {
                // A damaged packet is skipped; the demuxer ends the loop at the end of the file.
                avcodec_send_packet(codec, d.packet.get());
            }
            av_packet_unref(d.packet.get());
            continue;
        }
        if (result < 0) return false;
        // The file's channel count is what readers were told; a stream that changes it is cut.
        if (frame->ch_layout.nb_channels != format_.channels || frame->sample_rate != codec->sample_rate) {
            av_frame_unref(frame);
            return false;
        }
        // Layout and rate are the same on both sides, so only the sample format and the
        // interleaving change; a new input format needs a new converter.
        if (!d.swr || d.swrFormat != frame->format) {
            SwrContext* swr = nullptr;
            AVChannelLayout layout;
            av_channel_layout_default(&layout, format_.channels);
            if (swr_alloc_set_opts2(&swr, &layout, AV_SAMPLE_FMT_S16, frame->sample_rate, &layout,
                                    static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0,
                                    nullptr) < 0 ||
                swr_init(swr) < 0) {
                swr_free(&swr);
                av_frame_unref(frame);
                return false;
            }
            d.swr.reset(swr);
            d.swrFormat = frame->format;
        }
        // An upper bound, trimmed after converting: if it is 1056 for a stereo block that yields
        // 1024 frames, pending grows by 4224 bytes and is cut back to 4096.
        const int capacity = swr_get_out_samples(d.swr.get(), frame->nb_samples);
        if (capacity <= 0) {
            av_frame_unref(frame);
            continue;
        }
        const size_t oldSize = d.pending.size();
        d.pending.resize(oldSize + static_cast<size_t>(capacity) * d.bytesPerFrame);
        // Taken after the resize, which may move the storage; interleaved output needs just this
        // one plane.
        uint8_t* out = d.pending.data() + oldSize;
        const int converted = swr_convert(d.swr.get(), &out, capacity,
                                          const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
        // Read before the unref, which resets the frame's fields.
        d.blockStart = frame->best_effort_timestamp;
        av_frame_unref(frame);
        d.pending.resize(oldSize + static_cast<size_t>(std::max(converted, 0)) * d.bytesPerFrame);
        if (converted > 0) return true;
    }
}

// Returns the whole frames copied, fewer than asked when decoding stops; 10 bytes of stereo room
// take 2 frames.
size_t AudioFile::readFrames(std::span<uint8_t> out) {
    Decoder& d = *decoder_;
    if (!d.clientFormatSet) return 0;
    const size_t wanted = out.size() / d.bytesPerFrame;
    size_t done = 0;
    while (done < wanted) {
        if (d.pendingFrames() == 0 && !decodeMore()) break;
        const size_t take = std::min(wanted - done, d.pendingFrames());
        std::memcpy(out.data() + done * d.bytesPerFrame, d.pending.data() + d.pendingOffset, take * d.bytesPerFrame);
        d.dropPending(take);
        done += take;
    }
    return done;
}

bool AudioFile::seekToFrame(int64_t frame) {
    if (!decoder_->clientFormatSet || frame < 0) return false;
    if (decoder_->pcm) {
        if (!seekByTimestamp(frame)) return false;
    } else if (frame < decoder_->position) {
        // Codecs with priming and overlap decode the same frames differently after a container
        // seek; starting the file again keeps every frame exact.
        long error = 0;
        // The old decoder is replaced only once the new one has opened, so a failure here leaves
        // the reading position untouched.
        std::unique_ptr<Decoder> fresh = openDecoder(path_, error);
        if (!fresh) return false;
        fresh->clientFormatSet = true;
        fresh->bytesPerFrame = decoder_->bytesPerFrame;
        decoder_ = std::move(fresh);
    }
    // Up to the frame through the reading path itself.
    std::vector<uint8_t> scratch(decoder_->bytesPerFrame * 4096);
    // From position 0 to frame 10000 this discards 4096, 4096 and 1808 frames. It fails if the
    // audio ends first.
    while (decoder_->position < frame) {
        const size_t want = static_cast<size_t>(std::min<int64_t>(4096, frame - decoder_->position));
        if (readFrames(std::span<uint8_t>(scratch.data(), want * decoder_->bytesPerFrame)) < want) return false;
    }
    return true;
}

// Leaves position at or before the wanted frame, with the decoded block pending; seekToFrame reads
// off the rest.
bool AudioFile::seekByTimestamp(int64_t frame) {
    Decoder& d = *decoder_;
    const AVRational frameBase{1, d.codec->sample_rate};
    AVStream* stream = d.stream();
    // Lands at or before the wanted frame; a stream whose timestamps cannot say where it landed
    // is decoded again from its start.
    auto seekTo = [&](int64_t target) {
        // At 48000 Hz with a 1/1000 time base and start time 50, frame 96000 becomes timestamp
        // 2050. If the block found starts at 2040, position is 95520 and 480 frames remain to
        // skip.
        const int64_t ts = av_rescale_q(target, frameBase, stream->time_base) + d.startTime();
        if (avformat_seek_file(d.format.get(), d.streamIndex, INT64_MIN, ts, ts, 0) < 0) return false;
        // Codec state and pending bytes belong to the old place and would otherwise be read as if
        // they followed the seek.
        avcodec_flush_buffers(d.codec.get());
        d.pending.clear();
        d.pendingOffset = 0;
        d.inputEnded = false;
        if (!decodeMore()) return false;
        if (d.blockStart == AV_NOPTS_VALUE) {
            // Without a timestamp the landing place is known only for a seek to the start.
            if (target != 0) return false;
            d.position = 0;
        } else {
            d.position = av_rescale_q(d.blockStart - d.startTime(), stream->time_base, frameBase);
        }
        return true;
    };
    // Also taken when nothing decodes at the target; the caller then reads forward from the start.
    if (!seekTo(frame) || d.position > frame) {
        if (!seekTo(0)) return false;
        if (d.position > frame) d.position = 0;
    }
    return true;
}

}  // namespace platform

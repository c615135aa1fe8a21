// The video's sound output: FFmpeg decodes the audio stream, swresample makes it s16 interleaved
// (mono, or stereo for two channels and more) and OpenAL streams it from a bounded set of buffers.
#include "platform/media/video_sound.h"

#include "platform/media/audio_output.h"
#include "platform/media/ffmpeg_handles.h"
#include "platform/media/video_player.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>

namespace platform {
namespace {

// 50 ms a buffer, 32 buffers: about 1.6 s queued, which covers how far a container interleaves
// sound ahead of pictures.
constexpr int kBuffersPerSecond = 20;
constexpr size_t kMaxBuffers = 32;
// What waits for a free buffer is capped too; beyond it the oldest sound is dropped.
constexpr int kMaxPendingSeconds = 2;
constexpr int kMaxRate = 192000;

using SetThreadContext = ALCboolean(ALC_APIENTRY*)(ALCcontext*);

}  // namespace

// The device, its context (current on the decoding thread only) and the streaming source.
struct VideoSound::Output {
    Output() = default;
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;
    // Runs on the thread that opened it, where the context is still current, because the al calls
    // act on it. The order matters: the source lets go of its buffers before they are deleted, and
    // the context goes before its device.
    ~Output() {
        if (context) {
            if (source) {
                alSourceStop(source);
                alSourcei(source, AL_BUFFER, 0);
                alDeleteSources(1, &source);
            }
            if (!buffers.empty()) alDeleteBuffers(static_cast<ALsizei>(buffers.size()), buffers.data());
            setThreadContext(nullptr);
            alcDestroyContext(context);
        }
        if (device) alcCloseDevice(device);
    }

    bool open() {
        chooseAudioOutput();
        // Each video decodes on its own thread, so the context is made current for that thread
        // alone; without the extension there is no sound.
        if (alcIsExtensionPresent(nullptr, "ALC_EXT_thread_local_context") != ALC_TRUE) return false;
        setThreadContext = reinterpret_cast<SetThreadContext>(alcGetProcAddress(nullptr, "alcSetThreadContext"));
        if (!setThreadContext) return false;
        device = alcOpenDevice(nullptr);
        if (!device) return false;
        context = alcCreateContext(device, nullptr);
        if (!context || setThreadContext(context) != ALC_TRUE) return false;
        // Clears an older error, so that the check below speaks for alGenSources alone.
        alGetError();
        alGenSources(1, &source);
        return alGetError() == AL_NO_ERROR;
    }

    // Played buffers off the source, so that a stopped source never plays them again.
    void recycle() {
        ALint processed = 0;
        alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
        for (ALint i = 0; i < processed; ++i) {
            ALuint buffer = 0;
            alSourceUnqueueBuffers(source, 1, &buffer);
            if (alGetError() != AL_NO_ERROR) break;
            spare.push_back(buffer);
        }
    }

    // A played buffer back, or a new one while under the cap; 0 when all are queued.
    ALuint freeBuffer() {
        recycle();
        if (!spare.empty()) {
            const ALuint buffer = spare.back();
            spare.pop_back();
            return buffer;
        }
        if (buffers.size() >= kMaxBuffers) return 0;
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        if (alGetError() != AL_NO_ERROR) return 0;
        buffers.push_back(buffer);
        return buffer;
    }

    SetThreadContext setThreadContext = nullptr;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    ALuint source = 0;
    std::vector<ALuint> buffers;  // all made
    std::vector<ALuint> spare;    // of those, the ones not queued
};

struct VideoSound::Decoder {
    ffmpeg::CodecPtr codec;
    ffmpeg::FramePtr frame;
    ffmpeg::ResamplePtr swr;
    // The input the resampler was built for; a frame that differs from it makes drainFrames build
    // a new one.
    int swrFormat = -1;
    int swrRate = 0;
    int swrChannels = 0;
    int rate = 0;
    int channels = 0;  // of the output: 1 or 2
};

// Null when the track cannot be decoded or nothing can play it. The decoder is set up first, so no
// device is opened for a track that fails there.
std::unique_ptr<VideoSound> VideoSound::open(const AVCodecParameters& parameters) {
    const AVCodec* codec = avcodec_find_decoder(parameters.codec_id);
    if (!codec) return nullptr;
    auto decoder = std::make_unique<Decoder>();
    decoder->codec.reset(avcodec_alloc_context3(codec));
    if (!decoder->codec || avcodec_parameters_to_context(decoder->codec.get(), &parameters) < 0) return nullptr;
    if (avcodec_open2(decoder->codec.get(), codec, nullptr) < 0) return nullptr;
    const int rate = decoder->codec->sample_rate;
    const int channels = decoder->codec->ch_layout.nb_channels;
    if (rate <= 0 || rate > kMaxRate || channels <= 0) return nullptr;
    decoder->rate = rate;
    decoder->channels = std::min(channels, 2);
    decoder->frame.reset(av_frame_alloc());
    if (!decoder->frame) return nullptr;
    auto output = std::make_unique<Output>();
    if (!output->open()) return nullptr;
    return std::unique_ptr<VideoSound>(new VideoSound(std::move(output), std::move(decoder)));
}

VideoSound::VideoSound(std::unique_ptr<Output> output, std::unique_ptr<Decoder> decoder)
    : output_(std::move(output)), decoder_(std::move(decoder)) {}

VideoSound::~VideoSound() = default;

// Takes every ready frame out after each packet, which leaves the decoder room for the next one.
// False means the track is broken, and the caller then gives up its sound.
bool VideoSound::send(const AVPacket& packet) {
    const int sent = avcodec_send_packet(decoder_->codec.get(), &packet);
    if (sent < 0 && sent != AVERROR(EAGAIN)) return false;
    if (!drainFrames()) return false;
    queuePending(false);
    return true;
}

// The null packet makes the decoder give out what it still holds. After this it takes no packets
// until flush.
void VideoSound::finish() {
    avcodec_send_packet(decoder_->codec.get(), nullptr);
    drainFrames();
    // Takes the last piece too, which may be shorter than a buffer.
    queuePending(true);
}

bool VideoSound::drainFrames() {
    Decoder& d = *decoder_;
    AVFrame* frame = d.frame.get();
    const size_t bytesPerFrame = static_cast<size_t>(d.channels) * 2;
    while (true) {
        const int received = avcodec_receive_frame(d.codec.get(), frame);
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return true;
        if (received < 0) return false;
        const int inChannels = frame->ch_layout.nb_channels;
        if (inChannels <= 0 || frame->sample_rate <= 0 || frame->sample_rate > kMaxRate) {
            av_frame_unref(frame);
            return false;
        }
        // Built at the first frame and again when the stream changes format, rate or channel
        // count; the output side stays as open set it.
        if (!d.swr || d.swrFormat != frame->format || d.swrRate != frame->sample_rate || d.swrChannels != inChannels) {
            AVChannelLayout outLayout;
            av_channel_layout_default(&outLayout, d.channels);
            SwrContext* swr = nullptr;
            if (swr_alloc_set_opts2(&swr, &outLayout, AV_SAMPLE_FMT_S16, d.rate, &frame->ch_layout,
                                    static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr) < 0 ||
                swr_init(swr) < 0) {
                swr_free(&swr);
                av_frame_unref(frame);
                return false;
            }
            d.swr.reset(swr);
            d.swrFormat = frame->format;
            d.swrRate = frame->sample_rate;
            d.swrChannels = inChannels;
        }
        // An upper bound that includes samples the resampler still holds. pending_ grows by it,
        // then shrinks to what swr_convert returned; a negative result adds nothing.
        const int capacity = swr_get_out_samples(d.swr.get(), frame->nb_samples);
        if (capacity > 0) {
            const size_t oldSize = pending_.size();
            pending_.resize(oldSize + static_cast<size_t>(capacity) * bytesPerFrame);
            uint8_t* out = pending_.data() + oldSize;
            const int converted = swr_convert(d.swr.get(), &out, capacity,
                                              const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
            pending_.resize(oldSize + static_cast<size_t>(std::max(converted, 0)) * bytesPerFrame);
        }
        av_frame_unref(frame);
        // At 48000 Hz stereo the cap is 48000 * 2 * 4 = 384000 bytes. Both sizes are whole frames,
        // so cutting the front never swaps left and right.
        const size_t cap = static_cast<size_t>(d.rate) * kMaxPendingSeconds * bytesPerFrame;
        if (pending_.size() > cap)
            pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(pending_.size() - cap));
    }
}

// Moves sound from the front of pending_ into OpenAL buffers, in full chunks unless all is set.
// What finds no free buffer stays for the next call.
void VideoSound::queuePending(bool all) {
    const Decoder& d = *decoder_;
    const size_t bytesPerFrame = static_cast<size_t>(d.channels) * 2;
    // 48000 Hz stereo gives 2400 frames, or 9600 bytes. A rate below 20 would divide to 0 and give
    // empty chunks, hence at least 1.
    const size_t chunk = static_cast<size_t>(std::max(d.rate / kBuffersPerSecond, 1)) * bytesPerFrame;
    size_t offset = 0;
    while (pending_.size() - offset >= chunk || (all && pending_.size() > offset)) {
        const ALuint buffer = output_->freeBuffer();
        if (!buffer) break;
        const size_t size = std::min(chunk, pending_.size() - offset);
        alBufferData(buffer, d.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pending_.data() + offset,
                     static_cast<ALsizei>(size), d.rate);
        alSourceQueueBuffers(output_->source, 1, &buffer);
        offset += size;
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(offset));
}

// Takes played buffers off before counting the queue, so a source that ran dry is not restarted on
// old sound. The gain is set on each call, which is how a change of the system volume reaches a
// playing video.
void VideoSound::service(bool playing) {
    output_->recycle();
    queuePending(false);
    const ALuint source = output_->source;
    alSourcef(source, AL_GAIN, VideoPlayer::systemVolume());
    if (!playing) return;
    ALint state = 0;
    ALint queued = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
    // The source stops by itself when its queue runs dry, and stands paused after pause; both
    // start again here once something is queued.
    if (state != AL_PLAYING && queued > 0) alSourcePlay(source);
}

// The queue and the place in it are kept, so service(true) goes on from there.
void VideoSound::pause() { alSourcePause(output_->source); }

// Empties every stage for a seek: source, decoder, resampler and pending bytes, so no sound from
// the old position is left.
void VideoSound::flush() {
    // The source must be stopped before its queue can be detached with buffer 0.
    alSourceStop(output_->source);
    alSourcei(output_->source, AL_BUFFER, 0);
    // Nothing is queued any more, so every buffer made is spare.
    output_->spare = output_->buffers;
    avcodec_flush_buffers(decoder_->codec.get());
    decoder_->swr.reset();
    pending_.clear();
}

}  // namespace platform

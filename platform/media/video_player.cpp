// The video player's decode thread on FFmpeg: open, decode, pace frames by their timestamps, seek
// with a 1/1000 time base, and convert each shown frame to RGBA with swscale.
#include "platform/media/video_player.h"

#include "platform/media/ffmpeg_handles.h"
#include "platform/media/video_sound.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <utility>

namespace platform {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Atomic because one thread may set it while decode threads read it for their source's gain.
std::atomic<float> gSystemVolume{1.0f};

using ffmpeg::CodecPtr;
using ffmpeg::FormatPtr;
using ffmpeg::FramePtr;
using ffmpeg::PacketPtr;

struct ScaleFreer {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};

using ScalePtr = std::unique_ptr<SwsContext, ScaleFreer>;

}  // namespace

// What the main thread and one item's thread share, under the mutex.
struct VideoItemState {
    std::mutex lock;
    std::condition_variable wake;
    bool stop = false;
    bool playing = false;
    bool ready = false;
    // Set at the end of the stream and cleared by a seek; while it is set, play does nothing.
    bool ended = false;
    std::optional<double> seekTo;
    double position = 0;
    double duration = 0;
    VideoFrame frame;
};

namespace {

// One item's decoding, on its thread.
class VideoDecoder {
public:
    VideoDecoder(VideoItemState& shared, std::function<void(VideoPlayer::Event)> post)
        : shared_(shared), post_(std::move(post)) {}

    // Runs the item from opening to its end on the calling thread. The decoder is made, used and
    // destroyed on that one thread, which the sound output needs because its OpenAL context is
    // current only there. Ready is posted after the duration is stored, so its handler can read
    // it.
    void run(const std::string& path) {
        if (!open(path)) {
            fail();
            return;
        }
        {
            std::lock_guard guard(shared_.lock);
            shared_.ready = true;
            shared_.duration = duration_;
        }
        post_(VideoPlayer::Event::Ready);
        loop();
    }

private:
    bool open(const std::string& path) {
        // A file path, as a file URL: no other protocol is opened, neither for the path itself
        // ("http:", "concat:") nor for anything a playlist inside the file names.
        AVDictionary* options = nullptr;
        av_dict_set(&options, "protocol_whitelist", "file", 0);
        const std::string url = "file:" + path;
        AVFormatContext* raw = nullptr;
        const int opened = avformat_open_input(&raw, url.c_str(), nullptr, &options);
        av_dict_free(&options);
        if (opened < 0) return false;
        format_.reset(raw);
        if (avformat_find_stream_info(format_.get(), nullptr) < 0) return false;
        const AVCodec* codec = nullptr;
        stream_ = av_find_best_stream(format_.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
        if (stream_ < 0 || !codec) return false;
        const AVCodecParameters* parameters = format_->streams[stream_]->codecpar;
        if (parameters->width <= 0 || parameters->height <= 0 || parameters->width > VideoPlayer::kMaxDimension ||
            parameters->height > VideoPlayer::kMaxDimension)
            return false;
        codec_.reset(avcodec_alloc_context3(codec));
        if (!codec_ || avcodec_parameters_to_context(codec_.get(), parameters) < 0) return false;
        // Broken data ends the item in an error instead of being papered over.
        codec_->err_recognition |= AV_EF_EXPLODE;
        if (avcodec_open2(codec_.get(), codec, nullptr) < 0) return false;
        timeBase_ = av_q2d(format_->streams[stream_]->time_base);
        const AVRational rate = format_->streams[stream_]->avg_frame_rate;
        // Seconds per frame: a rate of 25/1 gives 0.04. A stream that states no rate is taken as
        // 30 frames a second.
        frameStep_ = rate.num > 0 && rate.den > 0 ? av_q2d(av_inv_q(rate)) : 1.0 / 30;
        // The container's duration counts in AV_TIME_BASE units, so 12500000 is 12.5 seconds. With
        // neither duration known, duration_ stays 0.
        if (format_->duration > 0) duration_ = static_cast<double>(format_->duration) / AV_TIME_BASE;
        else if (format_->streams[stream_]->duration > 0)
            duration_ = static_cast<double>(format_->streams[stream_]->duration) * timeBase_;
        frame_.reset(av_frame_alloc());
        packet_.reset(av_packet_alloc());
        if (!frame_ || !packet_) return false;
        // Without a sound track, or without a way to play it, the pictures play alone.
        const int audio = av_find_best_stream(format_.get(), AVMEDIA_TYPE_AUDIO, -1, stream_, nullptr, 0);
        if (audio >= 0) sound_ = VideoSound::open(*format_->streams[audio]->codecpar);
        if (sound_) {
            audioStream_ = audio;
            audioTimeBase_ = av_q2d(format_->streams[audio]->time_base);
        }
        return true;
    }

    enum class Next { Frame, End, Error };

    // The next decoded frame into frame_.
    Next decodeNext() {
        // Takes what the decoder has ready before reading more, so a packet is sent only when the
        // decoder asks for input. One packet may yield no frame or several. Sound packets met on
        // the way go to sound_.
        while (true) {
            const int received = avcodec_receive_frame(codec_.get(), frame_.get());
            if (received == 0) return Next::Frame;
            if (received == AVERROR_EOF) return Next::End;
            if (received != AVERROR(EAGAIN)) return Next::Error;
            if (draining_) return Next::End;
            const int read = av_read_frame(format_.get(), packet_.get());
            if (read == AVERROR_EOF) {
                // From here the decoder only gives out the frames it still holds; the null packet
                // tells it that no more input comes.
                draining_ = true;
                if (sound_) sound_->finish();
                if (avcodec_send_packet(codec_.get(), nullptr) < 0) return Next::End;
                continue;
            }
            if (read < 0) return Next::Error;
            int sent = 0;
            if (packet_->stream_index == stream_) sent = avcodec_send_packet(codec_.get(), packet_.get());
            else if (packet_->stream_index == audioStream_) sendSound();
            av_packet_unref(packet_.get());
            if (sent < 0 && sent != AVERROR(EAGAIN)) return Next::Error;
        }
    }

    // Sound before a seek's target is dropped; a sound track that breaks goes silent, the pictures
    // play on.
    void sendSound() {
        // With a time base of 1/48000, pts 96000 is 2.0 seconds and is dropped when soundFrom_ is
        // 2.5; pts 120000 is kept. A packet without a timestamp goes through.
        if (packet_->pts != AV_NOPTS_VALUE && static_cast<double>(packet_->pts) * audioTimeBase_ < soundFrom_) return;
        if (!sound_->send(*packet_)) {
            // Both change together: with audioStream_ at -1, no later packet reaches the empty
            // sound_.
            sound_.reset();
            audioStream_ = -1;
            soundOn_ = false;
        }
    }

    // A frame without a timestamp is placed one frameStep_ after the last one. Call it once per
    // decoded frame, since it moves lastTime_ on.
    double frameTime() {
        const int64_t stamp = frame_->best_effort_timestamp;
        const double time = stamp == AV_NOPTS_VALUE ? lastTime_ + frameStep_ : static_cast<double>(stamp) * timeBase_;
        lastTime_ = time;
        return time;
    }

    // The frame in frame_ converted and handed over.
    bool publish(double time) {
        const int width = frame_->width;
        const int height = frame_->height;
        if (width <= 0 || height <= 0 || width > VideoPlayer::kMaxDimension || height > VideoPlayer::kMaxDimension)
            return false;
        // sws_getCachedContext reuses the old context when nothing changed and otherwise frees it,
        // so scale_ must let go of it first.
        scale_.reset(sws_getCachedContext(scale_.release(), width, height, static_cast<AVPixelFormat>(frame_->format),
                                          width, height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr));
        if (!scale_) return false;
        // The conversion fills a buffer of its own without the lock, so the main thread is held up
        // only for the move. A 1920 by 1080 frame takes 8294400 bytes.
        std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
        uint8_t* planes[4] = {rgba.data(), nullptr, nullptr, nullptr};
        int strides[4] = {width * 4, 0, 0, 0};
        sws_scale(scale_.get(), frame_->data, frame_->linesize, 0, height, planes, strides);
        std::lock_guard guard(shared_.lock);
        shared_.frame.width = width;
        shared_.frame.height = height;
        shared_.frame.rgba = std::move(rgba);
        shared_.frame.time = time;
        ++shared_.frame.serial;
        shared_.position = time;
        return true;
    }

    // Seeks to the time and hands over the first frame at or after it.
    bool seek(double seconds) {
        // Works in whole milliseconds, with negative times taken as 0: 2.5 seconds becomes 2500,
        // then 2500000 in FFmpeg's microsecond base.
        const auto target = static_cast<int64_t>(std::llround(std::max(seconds, 0.0) * 1000));
        const int64_t stamp = av_rescale_q(target, AVRational{1, 1000}, AV_TIME_BASE_Q);
        // Asks for a point at or before the target, since decoding has to start from a key frame;
        // the loop below then drops the frames up to the target.
        if (av_seek_frame(format_.get(), -1, stamp, AVSEEK_FLAG_BACKWARD) < 0) return false;
        // Throws away frames from the old position and ends draining, so a seek also works after
        // the end of the stream.
        avcodec_flush_buffers(codec_.get());
        draining_ = false;
        const double wanted = static_cast<double>(target) / 1000;
        if (sound_) {
            sound_->flush();
            soundOn_ = false;
        }
        // Set before decoding resumes, as decodeNext below already sends sound packets.
        soundFrom_ = wanted;
        while (true) {
            const Next next = decodeNext();
            if (next == Next::Error) return false;
            if (next == Next::End) break;
            const double time = frameTime();
            // Half a frame of slack lets a frame pass that starts slightly before the target. At
            // 30 frames a second and a target of 2.51, the frame at 2.5 passes, as 2.5 + 0.0167 is
            // 2.5167; the one at 2.467 does not.
            if (time + frameStep_ / 2 >= wanted) return publish(time);
        }
        // The target lies past the last frame: no picture is handed over and the position goes no
        // further than the duration. The next decodeNext reports the end again.
        std::lock_guard guard(shared_.lock);
        shared_.position = std::min(wanted, duration_);
        return true;
    }

    // Each round handles, in this order, a stop, a seek, then at most one frame. pending marks a
    // frame decoded but not yet shown; clockStart and clockBase tie a moment of the steady clock
    // to a position in the video. Decoding, sound calls and posted events run with the lock
    // released.
    void loop() {
        bool pending = false;
        double pendingTime = 0;
        SteadyClock::time_point clockStart;
        double clockBase = 0;
        bool clockRunning = false;
        while (true) {
            std::unique_lock guard(shared_.lock);
            // Paused, the sound pauses; at the end what is queued plays out.
            if (soundOn_ && !shared_.playing && !shared_.ended) {
                guard.unlock();
                sound_->pause();
                soundOn_ = false;
                guard.lock();
            }
            shared_.wake.wait(guard, [this] {
                return shared_.stop || shared_.seekTo || (shared_.playing && !shared_.ended);
            });
            if (shared_.stop) return;
            if (shared_.seekTo) {
                const double to = *shared_.seekTo;
                // Taken out before the lock goes, so a request made during this seek is kept for
                // the next round.
                shared_.seekTo.reset();
                shared_.ended = false;
                guard.unlock();
                // A frame still pending belongs to the old position.
                pending = false;
                clockRunning = false;
                if (!seek(to)) {
                    fail();
                    return;
                }
                continue;
            }
            // Restarted after a pause, a seek or the end, so time spent standing still does not
            // count as playing time.
            if (!clockRunning) {
                clockStart = SteadyClock::now();
                clockBase = shared_.position;
                clockRunning = true;
            }
            guard.unlock();

            if (!pending) {
                const Next next = decodeNext();
                if (next == Next::Error) {
                    fail();
                    return;
                }
                if (next == Next::End) {
                    {
                        std::lock_guard endGuard(shared_.lock);
                        shared_.ended = true;
                        shared_.playing = false;
                    }
                    clockRunning = false;
                    // Tops up the source and starts it if it stands still, as no later frame will
                    // do so.
                    if (sound_) sound_->service(true);
                    post_(VideoPlayer::Event::Ended);
                    continue;
                }
                pending = true;
                pendingTime = frameTime();
            }
            if (sound_) {
                sound_->service(true);
                soundOn_ = true;
            }
            // Waits for the frame's time; a pause, seek or stop wakes it early and the frame stays
            // pending.
            const auto due = clockStart + std::chrono::duration_cast<SteadyClock::duration>(
                                              std::chrono::duration<double>(std::max(0.0, pendingTime - clockBase)));
            // With clockBase 2.0 and a frame at 2.04, due is 40 ms after clockStart. A time
            // already past gives no wait, so late frames are still shown and not skipped.
            guard.lock();
            const bool interrupted = shared_.wake.wait_until(guard, due, [this] {
                return shared_.stop || shared_.seekTo || !shared_.playing;
            });
            if (interrupted) {
                clockRunning = false;
                continue;
            }
            guard.unlock();
            if (!publish(pendingTime)) {
                fail();
                return;
            }
            pending = false;
        }
    }

    void fail() {
        {
            std::lock_guard guard(shared_.lock);
            shared_.playing = false;
        }
        post_(VideoPlayer::Event::Failed);
    }

    VideoItemState& shared_;
    std::function<void(VideoPlayer::Event)> post_;
    FormatPtr format_;
    CodecPtr codec_;
    FramePtr frame_;
    PacketPtr packet_;
    ScalePtr scale_;
    int stream_ = -1;
    double timeBase_ = 0;
    double frameStep_ = 1.0 / 30;
    double duration_ = 0;
    double lastTime_ = 0;
    bool draining_ = false;
    std::unique_ptr<VideoSound> sound_;
    int audioStream_ = -1;
    double audioTimeBase_ = 0;
    double soundFrom_ = 0;
    bool soundOn_ = false;
};

}  // namespace

VideoPlayer::VideoPlayer(MainQueue mainQueue, EventHandler onEvent)
    : mainQueue_(std::move(mainQueue)), onEvent_(std::move(onEvent)), generation_(std::make_shared<uint64_t>(0)) {}

// The thread is joined first, while the members its events refer to still exist; dropping
// generation_ then makes events still queued find no player.
VideoPlayer::~VideoPlayer() { stopThread(); }

// Does nothing when no item is open. The join waits for any open or seek under way, because the
// thread reads stop only in loop.
void VideoPlayer::stopThread() {
    if (shared_) {
        std::lock_guard guard(shared_->lock);
        // Set under the lock so that the thread cannot miss it between testing its condition and
        // going to sleep.
        shared_->stop = true;
    }
    if (shared_) shared_->wake.notify_all();
    if (thread_.joinable()) thread_.join();
    shared_.reset();
}

void VideoPlayer::open(const std::string& path) {
    // The player keeps its rate across an item change: playing on, the new item starts once it is ready.
    const bool keepPlaying = playing();
    // Drops shared_, so the playing state had to be read before.
    stopThread();
    ++*generation_;
    shared_ = std::make_shared<VideoItemState>();
    shared_->playing = keepPlaying;
    std::weak_ptr<uint64_t> alive = generation_;
    const uint64_t generation = *generation_;
    // Runs on the decode thread and only queues. handler points into the player, so the queued
    // task may follow it only once alive has locked.
    auto post = [queue = mainQueue_, handler = &onEvent_, alive, generation](Event event) {
        if (!queue) return;
        queue([alive, generation, handler, event] {
            std::shared_ptr<uint64_t> current = alive.lock();
            // Dropped when the player is gone or has moved on to another item.
            if (!current || *current != generation || !*handler) return;
            // A copy: the handler may end the player, and with it the original.
            const EventHandler call = *handler;
            call(event);
        });
    };
    thread_ = std::thread([shared = shared_, post, path] {
        VideoDecoder decoder(*shared, post);
        decoder.run(path);
    });
}

void VideoPlayer::play() {
    if (!shared_) return;
    {
        std::lock_guard guard(shared_->lock);
        // Before the item is ready this is the rate it starts at.
        if (shared_->ended) return;
        shared_->playing = true;
    }
    shared_->wake.notify_all();
}

void VideoPlayer::pause() {
    if (!shared_) return;
    {
        std::lock_guard guard(shared_->lock);
        shared_->playing = false;
    }
    shared_->wake.notify_all();
}

bool VideoPlayer::playing() const {
    if (!shared_) return false;
    std::lock_guard guard(shared_->lock);
    return shared_->playing;
}

void VideoPlayer::seek(double seconds) {
    if (!shared_ || std::isnan(seconds)) return;
    {
        std::lock_guard guard(shared_->lock);
        // Before the item is ready the seek waits for it.
        shared_->seekTo = seconds;
        // Cleared here and not only on the thread, so that a play straight after the seek is not
        // refused.
        shared_->ended = false;
    }
    shared_->wake.notify_all();
}

double VideoPlayer::currentTime() const {
    if (!shared_) return 0;
    std::lock_guard guard(shared_->lock);
    return shared_->position;
}

double VideoPlayer::duration() const {
    if (!shared_) return 0;
    std::lock_guard guard(shared_->lock);
    return shared_->duration;
}

bool VideoPlayer::takeFrame(VideoFrame& frame) const {
    if (!shared_) return false;
    std::lock_guard guard(shared_->lock);
    if (shared_->frame.serial == 0 || shared_->frame.serial == frame.serial) return false;
    frame = shared_->frame;
    return true;
}

void VideoPlayer::setSystemVolume(float volume) {
    // std::clamp would pass NaN through, so it is turned into silence first. Playing videos pick
    // the new value up at their next service call.
    gSystemVolume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
}

float VideoPlayer::systemVolume() { return gSystemVolume; }

}  // namespace platform

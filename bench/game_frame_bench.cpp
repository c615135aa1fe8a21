// A game's frame with toolkit windows over it as the app shows it (the frame sink keeping the
// game's own picture for frames composed without GL), against the same frame with no picture
// kept: the screen of a phone held upright and on its side at two pixels per point (750 x 1334,
// 1334 x 750) and upright at three (1242 x 2208). The game clears and fills 64 boxes; the windows
// are a box filled over it. Each round's frames go in turn, one of each side by side; the median
// round's ratio (kept against not kept) is printed, for a sink that reads every frame back (a
// window shows it) and one that keeps none (headless, no shot due). Target: within 1.10 either way.
#include "engine/gl/gl_context.h"
#include "platform/gles/gles.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <chrono>
#include <utility>
#include <cstdio>
#include <vector>

namespace {

constexpr int kWarmUpFrames = 20;
constexpr int kFrames = 200;
constexpr int kRounds = 5;
constexpr int kBoxes = 64;

// The game's framebuffer: a colour renderbuffer of the screen's size, as a GL view's.
class Screen {
public:
    Screen(int width, int height) : width_(width), height_(height) {
        glGenFramebuffers(1, &framebuffer_);
        glGenRenderbuffers(1, &colour_);
        glBindRenderbuffer(GL_RENDERBUFFER, colour_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
    }
    ~Screen() {
        glDeleteFramebuffers(1, &framebuffer_);
        glDeleteRenderbuffers(1, &colour_);
    }
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    bool complete() const { return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE; }

    // The game's frame, the windows over it, and its present to the sink; finished before it ends.
    void frame(platform::FrameSink& sink, int n) const {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glViewport(0, 0, width_, height_);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0.1f, 0.2f, 0.3f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        for (int box = 0; box < kBoxes; ++box) {
            const int x = (box * 97 + n * 3) % std::max(1, width_ - 64);
            const int y = (box * 61 + n * 5) % std::max(1, height_ - 64);
            glScissor(x, y, 64, 64);
            glClearColor(static_cast<float>(box % 4) / 4, static_cast<float>(n % 8) / 8, 0.5f, 1);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        sink.keepGameFrame(width_, height_);
        glScissor(width_ / 8, height_ / 4, width_ * 3 / 4, height_ / 2);
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        sink.present(width_, height_);
        glFinish();
    }

private:
    int width_;
    int height_;
    GLuint framebuffer_ = 0;
    GLuint colour_ = 0;
};

// Milliseconds per frame of each sink, frames in turn.
struct Round {
    double keptMs = 0;
    double bareMs = 0;
};

Round timeRound(const Screen& screen, platform::FrameSink& kept, platform::FrameSink& bare) {
    using Clock = std::chrono::steady_clock;
    Clock::duration keptTime{}, bareTime{};
    for (int n = 0; n < kFrames; ++n) {
        const Clock::time_point start = Clock::now();
        screen.frame(kept, n);
        const Clock::time_point middle = Clock::now();
        screen.frame(bare, n);
        keptTime += middle - start;
        bareTime += Clock::now() - middle;
    }
    const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count() / kFrames; };
    return {ms(keptTime), ms(bareTime)};
}

bool run(int width, int height, bool readEveryFrame) {
    Screen screen(width, height);
    if (!screen.complete()) {
        std::fprintf(stderr, "game_frame_bench: no %dx%d framebuffer\n", width, height);
        return false;
    }
    platform::FrameSink kept, bare;
    kept.setKeepGameFrames(true);
    for (platform::FrameSink* sink : {&kept, &bare}) sink->setKeepFrames(readEveryFrame);
    for (int n = 0; n < kWarmUpFrames; ++n) {
        screen.frame(kept, n);
        screen.frame(bare, n);
    }
    std::vector<Round> rounds;
    for (int round = 0; round < kRounds; ++round) rounds.push_back(timeRound(screen, kept, bare));
    std::sort(rounds.begin(), rounds.end(),
              [](const Round& a, const Round& b) { return a.keptMs / a.bareMs < b.keptMs / b.bareMs; });
    const Round& median = rounds[rounds.size() / 2];
    std::printf("%4dx%-4d %-26s kept %.2f ms, not kept %.2f ms: ratio %.3f (target <= 1.10)\n", width, height,
                readEveryFrame ? "every frame read back:" : "no frame read back:", median.keptMs, median.bareMs,
                median.keptMs / median.bareMs);
    return true;
}

}  // namespace

int main() {
    larch::GLContext gl;
    if (!gl.eglContext()) {
        std::fprintf(stderr, "game_frame_bench: no GL context\n");
        return 1;
    }
    gl.makeCurrent();
    std::printf("a game's frame under windows with its picture kept for frames composed without GL, against none kept;\n"
                "median of %d rounds of %d frames each:\n", kRounds, kFrames);
    bool ran = true;
    for (const auto& [width, height] : {std::pair{750, 1334}, std::pair{1334, 750}, std::pair{1242, 2208}})
        for (const bool readEveryFrame : {false, true}) ran = run(width, height, readEveryFrame) && ran;
    return ran ? 0 : 1;
}

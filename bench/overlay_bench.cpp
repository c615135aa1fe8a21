// A game's frame with a full-screen toolkit window over it, against the same frame without it:
// an 812 x 375 point screen at two and three pixels per point; the game clears, draws a textured
// background over the screen and 200 sprite quads. The bench window holds a cover (dim fill and
// dark blur over the game), a 667 x 375 art panel and 12 tiles, each a nine-slice button and a
// countdown label. Four runs, each with its frames side by side with the game's own at 60 frames
// a second of a virtual clock: the floor (the game's frame and a clear of the window's painted
// box), the window unchanged, one countdown changing each second, and a spin lighting the next
// tile every 0.06 s. Prints each run's time against the game's own (the median of three rounds),
// the runs against each other (the targets: unchanged within 1.05 of the floor, countdown within
// 1.02 and spin within 1.10 of unchanged), and the milliseconds a change costs the overlay.
// The same runs go on with the props-mall windows over the fake game server, their clocks the
// loop's manual one: the landscape gifts window on its sponsor menu with a countdown, and the
// store spinning its welfare wheel (0.06 s steps) and its bug wheel (0.01 s steps), where each
// spin step's render, upload and draw is also set against the step.
#include "engine/gl/gl_context.h"
#include "engine/gl/gl_program.h"
#include "engine/gl/gl_state.h"
#include "engine/gl/overlay_drawer.h"
#include "platform/text/text.h"
#include "platform/ui/blur_view.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/overlay.h"

#include "mall_overlays.h"
#include "overlay_scene.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace {

namespace ui = platform::ui;
using overlay_bench::kFrameSeconds;
using overlay_bench::OverlayScene;
using overlay_bench::Run;

constexpr double kScreenWidth = 812;
constexpr double kScreenHeight = 375;
constexpr int kSprites = 200;
constexpr int kSpriteSize = 32;
constexpr int kWarmUpFrames = 30;
// Six seconds of frames at 60 a second.
constexpr int kFrames = 360;
constexpr double kSpinStepSeconds = 0.06;
constexpr int kTiles = 12;
constexpr int kRounds = 3;
// Spin steps timed one by one: two bug spins, five welfare spins and a bit.
constexpr int kSpinSteps = 96;

struct Game {
    larch::GLProgram program;
    larch::GLProgram background;
    GLuint buffer = 0;
    GLuint texture = 0;
    GLint sprite = -1;

    bool build() {
        background = larch::GLProgramBuilder("BenchBackground")
                         .vertex("attribute vec2 a_position; varying vec2 v_coord;"
                                 "void main() { v_coord = a_position; gl_Position = vec4(a_position * 2.0 - 1.0, 0.0, 1.0); }")
                         .fragment("precision mediump float; varying vec2 v_coord; uniform sampler2D u_texture;"
                                   "void main() { gl_FragColor = texture2D(u_texture, v_coord); }")
                         .attribute(0, "a_position")
                         .build();
        if (!background) return false;
        // A 256 x 256 gradient stretched over the screen.
        std::vector<uint8_t> pixels(256 * 256 * 4);
        for (size_t i = 0; i < pixels.size(); i += 4) {
            pixels[i] = static_cast<uint8_t>(i / 4 % 256);
            pixels[i + 1] = static_cast<uint8_t>(i / 4 / 256);
            pixels[i + 2] = 128;
            pixels[i + 3] = 255;
        }
        texture = larch::GLState::genTexture();
        larch::GLState::activeTexture(GL_TEXTURE0);
        larch::GLState::bindSmoothTexture(texture);
        larch::GLState::texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 256, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        program = larch::GLProgramBuilder("Bench")
                      .vertex("attribute vec2 a_position; uniform vec4 u_sprite;"
                              "void main() { gl_Position = vec4(u_sprite.xy + a_position * u_sprite.zw, 0.0, 1.0); }")
                      .fragment("precision mediump float; void main() { gl_FragColor = vec4(1.0, 0.5, 0.2, 1.0); }")
                      .attribute(0, "a_position")
                      .build();
        if (!program) return false;
        sprite = program.uniform("u_sprite");
        buffer = larch::GLState::genBuffer();
        larch::GLState::bindBuffer(GL_ARRAY_BUFFER, buffer);
        const GLfloat quad[] = {0, 0, 1, 0, 0, 1, 1, 1};
        larch::GLState::bufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
        return sprite >= 0;
    }

    // The game's own state is set every frame, as a game that owns GL would.
    void frame(larch::GLContext& gl, int width, int height) const {
        larch::GLState::bindFramebuffer(GL_FRAMEBUFFER, gl.getDefaultFramebuffer());
        larch::GLState::viewport(0, 0, width, height);
        larch::GLState::clearColor(0.1f, 0.2f, 0.3f, 1);
        larch::GLState::clear(GL_COLOR_BUFFER_BIT);
        larch::GLState::bindBuffer(GL_ARRAY_BUFFER, buffer);
        larch::GLState::enableVertexAttribArray(0);
        larch::GLState::vertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
        larch::GLState::useProgram(background.name());
        larch::GLState::bindTexture(GL_TEXTURE_2D, texture);
        larch::GLState::drawArrays(GL_TRIANGLE_STRIP, 0, 4);
        larch::GLState::useProgram(program.name());
        const float w = 2.0f * kSpriteSize / static_cast<float>(width);
        const float h = 2.0f * kSpriteSize / static_cast<float>(height);
        for (int i = 0; i < kSprites; ++i) {
            glUniform4f(sprite, static_cast<float>(i % 50) * 0.04f - 1, static_cast<float>(i / 50 % 40) * 0.05f - 1, w, h);
            larch::GLState::drawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
    }
};

// Art made for the run: the panel's picture and the tiles' nine-slice button.
bool writeArt(const std::filesystem::path& folder) {
    const auto write = [&folder](const char* name, int width, int height, auto colour) {
        ui::RgbaPixels art{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * static_cast<size_t>(height) * 4)};
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++) {
                uint8_t* px = &art.pixels[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
                colour(x, y, px);
            }
        return ui::Renderer::writePng(art, folder / name);
    };
    const bool panel = write("panel.png", 667, 375, [](int x, int y, uint8_t* px) {
        px[0] = static_cast<uint8_t>(60 + x * 120 / 667), px[1] = static_cast<uint8_t>(40 + y * 80 / 375), px[2] = 90, px[3] = 255;
    });
    // A rounded 48 x 48 button with a light rim: its corners stay, its middle stretches.
    const bool button = write("button.png", 48, 48, [](int x, int y, uint8_t* px) {
        const double dx = std::max({12.0 - x, 0.0, x - 35.0}), dy = std::max({12.0 - y, 0.0, y - 35.0});
        const double edge = 12 - std::hypot(dx, dy);
        const bool rim = edge < 3;
        px[0] = rim ? 250 : 230, px[1] = rim ? 220 : 140, px[2] = rim ? 120 : 40;
        px[3] = static_cast<uint8_t>(std::clamp(edge, 0.0, 1.0) * 255);
    });
    return panel && button;
}

std::string clockText(int seconds) {
    char text[16];
    std::snprintf(text, sizeof text, "00:%02d:%02d", seconds / 60 % 60, seconds % 60);
    return text;
}

// The bench window: cover, panel and tiles; the tiles' countdowns and the tiles themselves.
class BenchScene : public OverlayScene {
public:
    BenchScene(ui::WindowStack& windows, ui::ImageLibrary& images) : images_(images) {
        window_ = ui::makeView<ui::Window>({0, 0, kScreenWidth, kScreenHeight});
        window_->setBackgroundColor(ui::Color::clear());
        window_->addSubview(ui::makeCover({0, 0, kScreenWidth, kScreenHeight}, ui::Color::rgb(0, 0, 0, 0.4), 1));
        const double panelX = (kScreenWidth - 667) / 2;
        auto panel = ui::makeView<ui::ImageView>({panelX, 0, 667, 375});
        panel->setImage(images, "panel");
        window_->addSubview(panel);
        for (int i = 0; i < kTiles; i++) {
            auto tile = ui::makeView<ui::View>({panelX + 24 + (i % 4) * 158.0, 30 + (i / 4) * 112.0, 146, 100});
            tile->setBackgroundColor(ui::Color::rgb(30, 20, 50, 0.85));
            tile->setCornerRadius(10);
            auto button = ui::makeView<ui::Button>({13, 50, 120, 40});
            button->setBackgroundImage(images, "button", ui::kControlNormal, {16, 16, 16, 16});
            button->setTitle("领取");
            button->setTitleColor(ui::Color::white());
            tile->addSubview(button);
            auto countdown = ui::makeView<ui::Label>({13, 10, 120, 30});
            countdown->setText("00:59:59");
            countdown->setFont("PingFang SC", 18);
            countdown->setTextColor(ui::Color::white());
            countdown->setAlignment(ui::TextAlignment::Center);
            tile->addSubview(countdown);
            window_->addSubview(tile);
            tiles_.push_back(tile);
            countdowns_.push_back(countdown);
        }
        windows.add(window_);
    }

    ui::ImageLibrary& images() override { return images_; }

    bool step(Run run, int frame) override {
        const double now = frame * kFrameSeconds, before = (frame - 1) * kFrameSeconds;
        if (run == Run::Countdown && frame > 0 && std::floor(now) != std::floor(before)) {
            countdowns_[5]->setText(clockText(3599 - static_cast<int>(now)));
            return true;
        }
        if (run == Run::Spin && frame > 0 && std::floor(now / kSpinStepSeconds) != std::floor(before / kSpinStepSeconds)) {
            const int lit = static_cast<int>(std::floor(now / kSpinStepSeconds)) % kTiles;
            ui::View& last = *tiles_[static_cast<size_t>((lit + kTiles - 1) % kTiles)];
            last.setBorderWidth(0);
            ui::View& next = *tiles_[static_cast<size_t>(lit)];
            next.setBorderColor(ui::Color::rgb(255, 230, 80));
            next.setBorderWidth(4);
            return true;
        }
        return false;
    }

private:
    ui::ImageLibrary& images_;
    std::shared_ptr<ui::Window> window_;
    std::vector<std::shared_ptr<ui::View>> tiles_;
    std::vector<std::shared_ptr<ui::Label>> countdowns_;
};

struct Timing {
    double ratio;      // the run's frames against the game's own
    double withoutMs;  // the game's own frame
};

struct Bench {
    larch::GLContext& gl;
    const Game& game;
    int width;
    int height;
    double scale;
    ui::OverlayCompositor& compositor;
    larch::OverlayDrawer& drawer;
    OverlayScene& scene;

    void drawOverlay() {
        const ui::OverlayPicture* picture = compositor.picture();
        if (!picture) return;
        const auto f = [this](double v) { return static_cast<float>(v * scale); };
        drawer.draw(gl,
                    {picture->pixels.pixels, picture->pixels.width, picture->pixels.height, compositor.version(),
                     picture->opaqueTop, picture->opaqueRows, picture->changed, picture->changedSince, picture->opaqueLeft,
                     picture->opaqueColumns},
                    {{f(picture->area.minX()), f(picture->area.minY()), f(picture->area.size.width), f(picture->area.size.height)}},
                    width, height);
    }

    // The least a window over the frame could cost: one clear of its painted box.
    void clearPaintedBox() {
        const ui::OverlayPicture* picture = compositor.picture();
        if (!picture) return;
        const auto px = [this](double v) { return static_cast<GLint>(std::lround(v * scale)); };
        larch::GLState::enable(GL_SCISSOR_TEST);
        larch::GLState::scissor(px(picture->area.minX()), height - px(picture->area.maxY()), px(picture->area.size.width),
                                px(picture->area.size.height));
        larch::GLState::clearColor(0.2f, 0.2f, 0.2f, 1);
        larch::GLState::clear(GL_COLOR_BUFFER_BIT);
        larch::GLState::disable(GL_SCISSOR_TEST);
    }

    Timing time(Run run) {
        double with = 0, without = 0;
        for (int frame = -kWarmUpFrames; frame < kFrames; ++frame) {
            auto start = std::chrono::steady_clock::now();
            scene.step(run, frame);
            game.frame(gl, width, height);
            if (run == Run::Floor) clearPaintedBox();
            else drawOverlay();
            glFinish();
            const double withTime = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            start = std::chrono::steady_clock::now();
            game.frame(gl, width, height);
            glFinish();
            const double withoutTime = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            if (frame < 0) continue;
            with += withTime;
            without += withoutTime;
        }
        return {with / without, without / kFrames};
    }

    // The overlay alone (render, upload, draw) with a change before each of `count` turns, less
    // the same turns without one; NaN when the changes stopped coming.
    double msPerChange(Run run, int count) {
        double changed = 0, unchangedTurns = 0;
        int frame = 1;
        for (int turn = 0; turn < count; ++turn) {
            auto start = std::chrono::steady_clock::now();
            // On to the frame at which the run's next change falls.
            for (const int last = frame + kFrames; !scene.step(run, frame); ++frame)
                if (frame == last) return std::nan("");
            ++frame;
            drawOverlay();
            glFinish();
            changed += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            start = std::chrono::steady_clock::now();
            drawOverlay();
            glFinish();
            unchangedTurns += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        }
        return (changed - unchangedTurns) / count;
    }

    // Each of `count` spin steps' render, upload and draw, whole, in milliseconds.
    std::vector<double> spinStepMs(int count) {
        std::vector<double> times;
        for (int i = 0; i < count && scene.spinStep(); ++i) {
            const auto start = std::chrono::steady_clock::now();
            drawOverlay();
            glFinish();
            times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        return times;
    }
};

// One window's runs: which it makes, the spin's step and its target, and whether each spin step
// is also set against the step.
struct Row {
    const char* key;   // named on the command line to run some rows only
    const char* name;  // "" for the bench window, whose lines read as they always have
    std::vector<Run> runs;
    double spinSeconds;
    const char* spinTarget;
    bool stepBudget;
    std::function<std::unique_ptr<OverlayScene>(ui::WindowStack&)> make;
};

bool has(const Row& row, Run run) { return std::find(row.runs.begin(), row.runs.end(), run) != row.runs.end(); }

bool runRow(const Row& row, larch::GLContext& gl, const Game& game, platform::FontLibrary& fonts, int width, int height,
            double scale) {
    ui::WindowStack windows(ui::Screen{ui::Rect{0, 0, kScreenWidth, kScreenHeight}, scale, ui::Orientation::LandscapeRight, {}});
    const std::unique_ptr<OverlayScene> scene = row.make(windows);
    if (!scene) return false;
    ui::OverlayCompositor compositor(windows, fonts, scene->images());
    larch::OverlayDrawer drawer;
    Bench bench{gl, game, width, height, scale, compositor, drawer, *scene};
    bench.drawOverlay();
    // Rounds of the runs in turn; the median round's ratio stands for each.
    std::vector<Timing> runs[4];
    for (int round = 0; round < kRounds; ++round)
        for (const Run run : row.runs) runs[static_cast<int>(run)].push_back(bench.time(run));
    const auto median = [&runs](Run run) {
        std::vector<Timing> all = runs[static_cast<int>(run)];
        std::sort(all.begin(), all.end(), [](const Timing& a, const Timing& b) { return a.ratio < b.ratio; });
        return all[all.size() / 2];
    };
    const Timing floor = median(Run::Floor), unchanged = median(Run::Unchanged);
    const bool countdown = has(row, Run::Countdown), spin = has(row, Run::Spin);
    const double countdownMs = countdown ? bench.msPerChange(Run::Countdown, 30) : 0;
    const double spinMs = spin ? bench.msPerChange(Run::Spin, 60) : 0;
    std::printf("%dx%d (812x375 pt at %.0fx)%s%s, median of %d rounds of %d frames against the game's own frame (%.2f ms):\n",
                width, height, scale, *row.name ? ", " : "", row.name, kRounds, kFrames, unchanged.withoutMs);
    std::printf("  floor (a clear of the painted box) %.3f; unchanged %.3f", floor.ratio, unchanged.ratio);
    if (countdown) std::printf("; countdown each second %.3f", median(Run::Countdown).ratio);
    if (spin) std::printf("; spin every %.2f s %.3f", row.spinSeconds, median(Run::Spin).ratio);
    std::printf("\n  unchanged / floor = %.3f (target <= 1.05)", unchanged.ratio / floor.ratio);
    if (countdown) std::printf("; countdown / unchanged = %.3f (<= 1.02)", median(Run::Countdown).ratio / unchanged.ratio);
    if (spin) std::printf("; spin / unchanged = %.3f (%s)", median(Run::Spin).ratio / unchanged.ratio, row.spinTarget);
    std::printf("\n  ms per change (render, upload, draw, less an unchanged draw): ");
    if (countdown) std::printf("countdown %.2f%s", countdownMs, spin ? ", " : "");
    if (spin) std::printf("spin %.2f", spinMs);
    std::printf("; last upload %ld texels of %d\n", drawer.lastUploadTexels(), width * height);
    if (row.stepBudget) {
        std::vector<double> steps = bench.spinStepMs(kSpinSteps);
        if (steps.empty()) {
            std::fprintf(stderr, "overlay_bench: the spin made no step\n");
            return false;
        }
        std::sort(steps.begin(), steps.end());
        const double stepMs = row.spinSeconds * 1000, middle = steps[steps.size() / 2], worst = steps.back();
        std::printf("  each spin step whole (render, upload, draw) against its %.0f ms (target < 1): median %.2f ms = %.3f, "
                    "worst %.2f ms = %.3f, of %zu steps\n",
                    stepMs, middle, middle / stepMs, worst, worst / stepMs, steps.size());
    }
    drawer.releaseGL(&gl);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    larch::GLContext gl;
    if (!gl.eglContext()) {
        std::fprintf(stderr, "overlay_bench: no GL context\n");
        return 1;
    }
    gl.makeCurrent();
    Game game;
    std::unique_ptr<platform::FontLibrary> fonts = platform::FontLibrary::create();
    if (!game.build() || !fonts) {
        std::fprintf(stderr, "overlay_bench: the game's program or the fonts failed\n");
        return 1;
    }
    const std::filesystem::path art = std::filesystem::temp_directory_path() / ("overlay_bench_art_" + std::to_string(::getpid()));
    std::filesystem::create_directories(art);
    if (!writeArt(art)) {
        std::fprintf(stderr, "overlay_bench: the art could not be written under %s\n", art.c_str());
        return 1;
    }
    ui::ImageLibrary images(art);
    platform::FontLibrary& fontLibrary = *fonts;
    using overlay_bench::MallOverlay;
    const auto mall = [&fontLibrary](MallOverlay which) {
        return [which, &fontLibrary](ui::WindowStack& windows) { return overlay_bench::makeMallOverlay(which, windows, fontLibrary); };
    };
    const std::vector<Row> rows = {
        {"bench", "", {Run::Floor, Run::Unchanged, Run::Countdown, Run::Spin}, kSpinStepSeconds, "<= 1.10", false,
         [&images](ui::WindowStack& windows) { return std::make_unique<BenchScene>(windows, images); }},
        {"gifts", "the gifts window on its sponsor menu 4", {Run::Floor, Run::Unchanged, Run::Countdown}, 0, "", false,
         mall(MallOverlay::SponsorGifts)},
        {"welfare", "the store spinning its welfare wheel", {Run::Floor, Run::Unchanged, Run::Spin}, 0.06, "<= 1.10", true,
         mall(MallOverlay::WelfareWheel)},
        {"bug", "the store spinning its bug wheel", {Run::Floor, Run::Unchanged, Run::Spin}, 0.01, "no frame target; each step within its time",
         true, mall(MallOverlay::BugWheel)},
    };
    // No keys: every row.
    const auto chosen = [argc, argv](std::string_view key) {
        return argc < 2 || std::find(argv + 1, argv + argc, key) != argv + argc;
    };
    bool ran = true;
    for (const double scale : {2.0, 3.0}) {
        const int width = static_cast<int>(kScreenWidth * scale), height = static_cast<int>(kScreenHeight * scale);
        platform::GLDrawable layer;
        layer.setSize(width, height);
        gl.attachDrawable(layer);
        for (const Row& row : rows)
            if (ran && chosen(row.key)) ran = runRow(row, gl, game, fontLibrary, width, height, scale);
    }
    std::filesystem::remove_all(art);
    return ran ? 0 : 1;
}

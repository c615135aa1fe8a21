// A game's frame with the UI overlay drawn over it, unchanged since its last upload, against the
// same frame without it: the frame clears a 750 x 1334 screen, draws a textured background over
// all of it and sprite quads; the overlay is a pop-up with a title and two buttons, or a one-line
// toast, at two pixels per point, rendered and uploaded once. Turns alternate on one context,
// each until GL has drawn it; the median of the turns' ratios stands for the run. Prints the ratios.
#include "engine/gl/gl_context.h"
#include "engine/gl/gl_program.h"
#include "engine/gl/gl_state.h"
#include "engine/gl/overlay_drawer.h"
#include "platform/text/text.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/overlay.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

namespace ui = platform::ui;

constexpr int kWidth = 750;
constexpr int kHeight = 1334;
constexpr int kSpriteCounts[] = {200, 2000};
constexpr int kSpriteSize = 32;
constexpr int kWarmUpRounds = 30;
constexpr int kRounds = 300;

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
    void frame(larch::GLContext& gl, int sprites) const {
        larch::GLState::bindFramebuffer(GL_FRAMEBUFFER, gl.getDefaultFramebuffer());
        larch::GLState::viewport(0, 0, kWidth, kHeight);
        larch::GLState::clearColor(0.1f, 0.2f, 0.3f, 1);
        larch::GLState::clear(GL_COLOR_BUFFER_BIT);
        larch::GLState::bindBuffer(GL_ARRAY_BUFFER, buffer);
        larch::GLState::enableVertexAttribArray(0);
        larch::GLState::vertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
        larch::GLState::useProgram(background.name());
        larch::GLState::bindTexture(GL_TEXTURE_2D, texture);
        larch::GLState::drawArrays(GL_TRIANGLE_STRIP, 0, 4);
        larch::GLState::useProgram(program.name());
        const float w = 2.0f * kSpriteSize / kWidth;
        const float h = 2.0f * kSpriteSize / kHeight;
        for (int i = 0; i < sprites; ++i) {
            glUniform4f(sprite, static_cast<float>(i % 50) * 0.04f - 1, static_cast<float>(i / 50 % 40) * 0.05f - 1, w, h);
            larch::GLState::drawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
    }
};

// A toast of one line, 160 x 36 points.
std::shared_ptr<ui::Window> makeToast() {
    auto toast = ui::makeView<ui::Window>({107, 560, 160, 36});
    toast->setBackgroundColor({0, 0, 0, 0.7});
    toast->setCornerRadius(8);
    auto text = ui::makeView<ui::Label>({10, 0, 140, 36});
    text->setText("网络连接失败");
    text->setFont("PingFang SC", 15);
    text->setTextColor(ui::Color::white());
    toast->addSubview(text);
    return toast;
}

// A pop-up of 300 x 200 points on a 375 x 667 screen.
std::shared_ptr<ui::Window> makePopup() {
    auto popup = ui::makeView<ui::Window>({37, 233, 300, 200});
    popup->setBackgroundColor({0.95, 0.95, 0.95, 1});
    popup->setCornerRadius(12);
    auto title = ui::makeView<ui::Label>({20, 20, 260, 40});
    title->setText("领取奖励");
    title->setFont("PingFang SC", 20);
    popup->addSubview(title);
    for (int i = 0; i < 2; ++i) {
        auto button = ui::makeView<ui::Button>({20.0 + i * 140, 130, 120, 44});
        button->setBackgroundColor({0, 0.42, 0.7, 1});
        button->setCornerRadius(8);
        button->setTitle(i == 0 ? "取消" : "确定");
        popup->addSubview(button);
    }
    return popup;
}

double quantile(std::vector<double> values, double q) {
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(q * static_cast<double>(values.size() - 1))];
}

struct Ratio {
    double median, low, high, with, without;
};

Ratio timeTurns(larch::GLContext& gl, const Game& game, int sprites, ui::OverlayCompositor& compositor,
                larch::OverlayDrawer& drawer) {
    std::vector<double> ratios, withTimes, withoutTimes;
    const auto drawOverlay = [&] {
        const ui::OverlayPicture* picture = compositor.picture();
        if (!picture) return;
        const double scale = 2;
        const larch::OverlayDrawer::Placement placement{static_cast<float>(picture->area.minX() * scale),
                                                        static_cast<float>(picture->area.minY() * scale),
                                                        static_cast<float>(picture->area.size.width * scale),
                                                        static_cast<float>(picture->area.size.height * scale)};
        drawer.draw(gl,
                    {picture->pixels.pixels, picture->pixels.width, picture->pixels.height, compositor.version(),
                     picture->opaqueTop, picture->opaqueRows},
                    placement, kWidth, kHeight);
    };
    for (int round = 0; round < kWarmUpRounds + kRounds; ++round) {
        auto start = std::chrono::steady_clock::now();
        game.frame(gl, sprites);
        drawOverlay();
        glFinish();
        const double with = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        start = std::chrono::steady_clock::now();
        game.frame(gl, sprites);
        glFinish();
        const double without = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        if (round < kWarmUpRounds) continue;
        ratios.push_back(with / without);
        withTimes.push_back(with);
        withoutTimes.push_back(without);
    }
    return {quantile(ratios, 0.5), quantile(ratios, 0.25), quantile(ratios, 0.75), quantile(withTimes, 0.5),
            quantile(withoutTimes, 0.5)};
}

}  // namespace

int main() {
    larch::GLContext gl;
    if (!gl.eglContext()) {
        std::fprintf(stderr, "overlay_bench: no GL context\n");
        return 1;
    }
    gl.makeCurrent();
    platform::GLDrawable layer;
    layer.setSize(kWidth, kHeight);
    gl.attachDrawable(layer);
    Game game;
    std::unique_ptr<platform::FontLibrary> fonts = platform::FontLibrary::create();
    if (!game.build() || !fonts) {
        std::fprintf(stderr, "overlay_bench: the game's program or the fonts failed\n");
        return 1;
    }
    ui::ImageLibrary images(std::filesystem::temp_directory_path());
    const struct {
        const char* name;
        std::shared_ptr<ui::Window> (*make)();
    } overlays[] = {{"a 300x200 pt pop-up", makePopup}, {"a 160x36 pt toast", makeToast}};
    for (const auto& overlay : overlays) {
        ui::WindowStack windows(ui::Screen{ui::Rect{0, 0, 375, 667}, 2, ui::Orientation::Portrait, {}});
        windows.add(overlay.make());
        ui::OverlayCompositor compositor(windows, *fonts, images);
        larch::OverlayDrawer drawer;
        for (const int sprites : kSpriteCounts) {
            const Ratio r = timeTurns(gl, game, sprites, compositor, drawer);
            std::printf("%s over a background and %d sprites of %d px on %dx%d, %d turns: with the unchanged overlay / "
                        "without = %.3f (quartiles %.3f-%.3f; frames %.0f and %.0f us; %d upload(s))\n",
                        overlay.name, sprites, kSpriteSize, kWidth, kHeight, kRounds, r.median, r.low, r.high, r.with,
                        r.without, drawer.uploadCount());
        }
        drawer.releaseGL(&gl);
    }
    return 0;
}

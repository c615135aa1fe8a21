// The C++ floor of the display-list sprite benchmarks: a GL context drawing into a texture, the
// sprites' positions per frame, and the same quads written by hand and drawn straight with GL.
#pragma once

#include "engine/gl/gl_state.h"
#include "engine/render2d/renderer/renderer_shaders.h"
#include "engine/render2d/renderer/renderer_texture.h"
#include "platform/gles/gles.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace larch::nrbench {

// Gives the sprite benchmarks a common workload, a place to draw it and a hand-written GL
// baseline. The position functions say where a sprite is in a frame; World supplies the
// framebuffer and the sprite texture, and FloorPath turns the positions into quads and draws them
// there. World::open comes first, because FloorPath::open needs a current GL context.
// secondsPerFrame averages one round of frames, and median picks the middle round.
inline constexpr int kSprites = 10000;
inline constexpr int kWidth = 1024;
inline constexpr int kHeight = 768;
inline constexpr float kSide = 16;
inline constexpr int kFramesPerRound = 30;
inline constexpr int kRounds = 7;
// Four vertices a quad make 16,384 per chunk, so the highest index, 16,383, fits the 16-bit index
// buffer; more than 16,384 quads would not.
inline constexpr int kChunkQuads = 4096;

using Clock = std::chrono::steady_clock;

// Columns stand 10 px apart and rows 7 px apart, wrapping at the target's size. Sprite 205 at
// frame 400 has x = 50 + 1200 = 1250, wrapped to 226, and y = 14 + 800 = 814, wrapped to 46. The
// script in nr_script_sprites_bench.cpp repeats these formulas and must change with them.
inline float spriteX(int i, int frame) { return std::fmod(static_cast<float>(i % 100) * 10 + static_cast<float>(frame) * 3, kWidth); }
inline float spriteY(int i, int frame) { return std::fmod(static_cast<float>(i / 100) * 7 + static_cast<float>(frame) * 2, kHeight); }

struct World {
    std::shared_ptr<::platform::GLDisplay> display;
    std::unique_ptr<::platform::GLContextHandle> context;
    std::unique_ptr<larch::GLState> state;
    GLuint colour = 0;
    GLuint framebuffer = 0;
    std::shared_ptr<larch::RendererTexture> texture;

    // With ownContext false the world is made in the context already current (an engine's).
    bool open(bool ownContext = true) {
        if (ownContext) {
            std::string error;
            display = ::platform::GLDisplay::open(&error);
            if (!display) return false;
            context = ::platform::GLContextHandle::create(display, {}, &error);
            if (!context || !context->makeCurrent()) return false;
            state = std::make_unique<larch::GLState>();
            state->initVertexAttribs();
            larch::GLState::makeCurrent(state.get(), false);
        }
        colour = larch::GLState::genTexture();
        larch::GLState::bindTexture(GL_TEXTURE_2D, colour);
        larch::GLState::texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        framebuffer = larch::GLState::genFramebuffer();
        larch::GLState::bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        larch::GLState::framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
        // Every byte is 200, alpha included: white at about 78% opacity, with the colour already
        // multiplied by alpha as the floor's blend function expects.
        std::vector<uint8_t> pixels(static_cast<size_t>(kSide * kSide * 4), 200);
        texture = larch::RendererTexture::fromPixels(16, 16, pixels);
        return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE && texture;
    }
};

// The floor: the same quads written by hand and drawn with the same program.
struct FloorPath {
    GLuint program = 0;
    GLuint vertices = 0;
    GLuint indices = 0;
    GLint projection = -1;
    std::vector<float> data;

    // Does not check the result: a shader that failed to compile makes the link fail, and open()
    // reports that.
    static GLuint compile(GLenum type, const char* source) {
        const GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        return shader;
    }

    bool open() {
        program = glCreateProgram();
        glAttachShader(program, compile(GL_VERTEX_SHADER, larch::renderer_shaders::kVertex));
        glAttachShader(program, compile(GL_FRAGMENT_SHADER, larch::renderer_shaders::kTexture));
        // Locations take effect at link time, so they are bound before glLinkProgram; they match
        // the attribute numbers used in frame().
        glBindAttribLocation(program, 0, "aVertexPosition");
        glBindAttribLocation(program, 1, "aTextureCoord");
        glBindAttribLocation(program, 2, "aColor");
        glLinkProgram(program);
        GLint linked = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        projection = glGetUniformLocation(program, "projectionVector");
        glGenBuffers(1, &vertices);
        glGenBuffers(1, &indices);
        std::vector<uint16_t> pattern;
        for (int q = 0; q < kChunkQuads; ++q) {
            // Two triangles share the diagonal from corner 0 to corner 2; quad 1 gives 4, 5, 6, 4,
            // 6, 7.
            for (int k : {0, 1, 2, 0, 2, 3}) pattern.push_back(static_cast<uint16_t>(q * 4 + k));
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(pattern.size() * 2), pattern.data(), GL_STATIC_DRAW);
        data.resize(static_cast<size_t>(kSprites) * 20);
        return linked != 0;
    }

    // Calls GL directly, past GLState, so a caller that goes on with GLState must set its state
    // again, as nr_sprites_bench.cpp does after the floor's frames.
    void frame(World& world, int number) {
        // Four colour bytes of 255 carried in a float slot. Read as a float the bits are a NaN, so
        // they are only copied, never calculated with.
        const float white = std::bit_cast<float>(0xFFFFFFFFu);
        float* out = data.data();
        for (int i = 0; i < kSprites; ++i) {
            const float x = spriteX(i, number);
            const float y = spriteY(i, number);
            const float quad[20] = {x, y, 0, 0, white, x + kSide, y, 1, 0, white,
                                    x + kSide, y + kSide, 1, 1, white, x, y + kSide, 0, 1, white};
            out = std::copy(std::begin(quad), std::end(quad), out);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, world.framebuffer);
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(program);
        glUniform2f(projection, kWidth / 2.0f, -kHeight / 2.0f);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, world.texture->name());
        glBindBuffer(GL_ARRAY_BUFFER, vertices);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
        // 10,000 sprites go out as 4096, 4096 and 1808 quads. Each chunk is uploaded to the start
        // of the buffer, so the same indices serve every chunk.
        for (int first = 0; first < kSprites; first += kChunkQuads) {
            const int quads = std::min(kChunkQuads, kSprites - first);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads) * 80, data.data() + static_cast<size_t>(first) * 20,
                         GL_DYNAMIC_DRAW);
            glEnableVertexAttribArray(0);
            glEnableVertexAttribArray(1);
            glEnableVertexAttribArray(2);
            glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 20, reinterpret_cast<const void*>(0));
            glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 20, reinterpret_cast<const void*>(8));
            glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, 20, reinterpret_cast<const void*>(16));
            glDrawElements(GL_TRIANGLES, quads * 6, GL_UNSIGNED_SHORT, nullptr);
        }
        // Waits for the GPU, so the time includes the drawing and not just its submission.
        glFinish();
    }
};

inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The callable must wait for the GPU itself if drawing is to count, as FloorPath::frame does.
template <class F>
double secondsPerFrame(F&& run) {
    const auto start = Clock::now();
    for (int i = 0; i < kFramesPerRound; ++i) run(i);
    return std::chrono::duration<double>(Clock::now() - start).count() / kFramesPerRound;
}

}  // namespace larch::nrbench

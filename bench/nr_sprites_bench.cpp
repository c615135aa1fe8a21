// 10,000 moving sprites as display-list bitmap nodes, moved by an update stream and drawn by the
// traversal and the render command executor, against a floor that computes the same quads in
// C++ and draws them straight with GL (same shaders, same buffers layout). Prints the per-frame
// ratio of the two, run side by side, and the traversal alone in quads per second.
#include "engine/gl/gl_state.h"
#include "engine/render2d/displaylist/bitmap_nodes.h"
#include "engine/render2d/displaylist/container_nodes.h"
#include "engine/render2d/displaylist/display_list.h"
#include "engine/render2d/displaylist/update_stream.h"
#include "engine/render2d/renderer/opengl_renderer.h"
#include "engine/render2d/renderer/renderer_shaders.h"
#include "engine/render2d/renderer/renderer_texture.h"
#include "platform/gles/gles.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kSprites = 10000;
constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr float kSide = 16;
constexpr int kFramesPerRound = 30;
constexpr int kRounds = 7;
constexpr int kChunkQuads = 4096;

using Clock = std::chrono::steady_clock;

float spriteX(int i, int frame) { return std::fmod(static_cast<float>(i % 100) * 10 + static_cast<float>(frame) * 3, kWidth); }
float spriteY(int i, int frame) { return std::fmod(static_cast<float>(i / 100) * 7 + static_cast<float>(frame) * 2, kHeight); }

struct World {
    std::shared_ptr<platform::GLDisplay> display;
    std::unique_ptr<platform::GLContextHandle> context;
    std::unique_ptr<larch::GLState> state;
    GLuint colour = 0;
    GLuint framebuffer = 0;
    std::shared_ptr<larch::RendererTexture> texture;

    bool open() {
        std::string error;
        display = platform::GLDisplay::open(&error);
        if (!display) return false;
        context = platform::GLContextHandle::create(display, {}, &error);
        if (!context || !context->makeCurrent()) return false;
        state = std::make_unique<larch::GLState>();
        state->initVertexAttribs();
        larch::GLState::makeCurrent(state.get(), false);
        colour = larch::GLState::genTexture();
        larch::GLState::bindTexture(GL_TEXTURE_2D, colour);
        larch::GLState::texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        framebuffer = larch::GLState::genFramebuffer();
        larch::GLState::bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        larch::GLState::framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
        std::vector<uint8_t> pixels(static_cast<size_t>(kSide * kSide * 4), 200);
        texture = larch::RendererTexture::fromPixels(16, 16, pixels);
        return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE && texture;
    }
};

// The engine path: nodes under a root, an update stream per frame, traversal and executor.
struct EnginePath {
    larch::DisplayList list;
    larch::OpenGLRenderer renderer;
    larch::ContainerNode* root = nullptr;
    std::vector<int32_t> nodeIds;
    std::vector<int32_t> stream;
    std::vector<larch::BitmapDataRef> keep;

    bool open(World& world) {
        renderer.setDisplayList(&list);
        if (!renderer.init()) return false;
        renderer.resize(kWidth, kHeight);
        root = static_cast<larch::ContainerNode*>(list.createNode(13));
        larch::BitmapDataRef data = list.createBitmapData();
        data->record->sourceKind = static_cast<int32_t>(larch::BitmapSourceKind::kImage);
        data->record->texture = world.texture;
        keep.push_back(data);
        for (int i = 0; i < kSprites; ++i) {
            auto* node = static_cast<larch::BitmapNode*>(list.createNode(1));
            node->bitmapData = data;
            node->region = larch::TextureRegion{0, 0, kSide, kSide, 0, 0, kSide, kSide, kSide, kSide, 0};
            root->addChildAt(node, i);
            nodeIds.push_back(node->id);
        }
        return true;
    }

    void move(int frame) {
        stream.assign(2, 0);
        for (int i = 0; i < kSprites; ++i) {
            const int32_t id = nodeIds[static_cast<size_t>(i)];
            stream.insert(stream.end(), {static_cast<int32_t>(larch::UpdateCmd::kSetX), id, std::bit_cast<int32_t>(spriteX(i, frame)),
                                         static_cast<int32_t>(larch::UpdateCmd::kSetY), id, std::bit_cast<int32_t>(spriteY(i, frame))});
        }
        stream[1] = static_cast<int32_t>(stream.size());
        larch::executeCommands(list, stream);
    }

    void frame(int number) {
        move(number);
        renderer.beginFrame();
        renderer.clear();
        renderer.renderNode(*root, larch::Matrix2D{});
        renderer.endFrame();
        glFinish();
    }

    // Only the walk: recorded and dropped.
    void traverse() {
        renderer.beginFrame();
        renderer.renderNode(*root, larch::Matrix2D{});
    }
};

// The floor: the same quads written by hand and drawn with the same program.
struct FloorPath {
    GLuint program = 0;
    GLuint vertices = 0;
    GLuint indices = 0;
    GLint projection = -1;
    std::vector<float> data;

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
            for (int k : {0, 1, 2, 0, 2, 3}) pattern.push_back(static_cast<uint16_t>(q * 4 + k));
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(pattern.size() * 2), pattern.data(), GL_STATIC_DRAW);
        data.resize(static_cast<size_t>(kSprites) * 20);
        return linked != 0;
    }

    void frame(World& world, int number) {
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
        glFinish();
    }
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

template <class F>
double secondsPerFrame(F&& run) {
    const auto start = Clock::now();
    for (int i = 0; i < kFramesPerRound; ++i) run(i);
    return std::chrono::duration<double>(Clock::now() - start).count() / kFramesPerRound;
}

}  // namespace

int main() {
    World world;
    EnginePath engine;
    FloorPath floor;
    if (!world.open() || !engine.open(world) || !floor.open()) {
        std::fprintf(stderr, "GL set-up failed\n");
        return 1;
    }
    larch::GLState::bindFramebuffer(GL_FRAMEBUFFER, world.framebuffer);
    std::vector<double> engineTimes;
    std::vector<double> floorTimes;
    std::vector<double> walkTimes;
    int frame = 0;
    for (int round = 0; round < kRounds; ++round) {
        engineTimes.push_back(secondsPerFrame([&](int) { engine.frame(frame++); }));
        floorTimes.push_back(secondsPerFrame([&](int) { floor.frame(world, frame++); }));
        larch::GLState::makeCurrent(world.state.get(), true);
        larch::GLState::bindFramebuffer(GL_FRAMEBUFFER, world.framebuffer);
        walkTimes.push_back(secondsPerFrame([&](int) { engine.traverse(); }));
    }
    const double engineFrame = median(engineTimes);
    const double floorFrame = median(floorTimes);
    const double walk = median(walkTimes);
    std::printf("sprites %d: engine %.3f ms/frame (update stream + traversal + executor), floor %.3f ms/frame\n", kSprites,
                engineFrame * 1e3, floorFrame * 1e3);
    std::printf("ratio engine/floor: %.2fx (target <= 1.2x)\n", engineFrame / floorFrame);
    std::printf("traversal alone: %.3f ms/frame, %.1f million quads per second\n", walk * 1e3, kSprites / walk / 1e6);
    return 0;
}

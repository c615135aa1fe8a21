// Fuzz target: the display-list renderer's executor of render command streams. The input's bytes
// are the stream's words, run on a strict ES 2.0 context against a frame that recorded 64 quads,
// with bitmap data 1 (a texture) and 2 (render target 1), filters 1 to 4 (one of each kind) and
// render target 1. Afterwards the GL state the renderer does not own must be as it was.
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/fuzz_targets.h"

#include "engine/gl/gl_state.h"
#include "engine/render2d/displaylist/display_list.h"
#include "engine/render2d/renderer/opengl_renderer.h"
#include "engine/render2d/renderer/renderer_texture.h"
#include "platform/gles/gles.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace larch::fuzz {
namespace {

constexpr int32_t kRenderFuzzQuads = 64;
// Render targets made by a stream are folded to at most this many pixels a side, so that runs
// stay within the fuzzer's memory limit.
constexpr float kRenderFuzzMaxSide = 64;

struct RenderFuzzWorld {
    std::shared_ptr<platform::GLDisplay> display;
    std::unique_ptr<platform::GLContextHandle> context;
    std::unique_ptr<GLState> state;
    DisplayList list;
    std::unique_ptr<OpenGLRenderer> renderer;
    std::vector<BitmapDataRef> bitmaps;
};

// The context, scene and renderer for the whole run; null when GL cannot run here.
RenderFuzzWorld* renderFuzzWorld() {
    static std::unique_ptr<RenderFuzzWorld> world;
    if (world) return world->renderer ? world.get() : nullptr;
    world = std::make_unique<RenderFuzzWorld>();
    RenderFuzzWorld& w = *world;
    w.display = platform::GLDisplay::open(nullptr);
    if (!w.display) return nullptr;
    w.context = platform::GLContextHandle::create(w.display, {}, nullptr);
    if (!w.context || !w.context->makeCurrent()) return nullptr;
    w.state = std::make_unique<GLState>();
    w.state->initVertexAttribs();
    GLState::makeCurrent(w.state.get(), false);
    auto renderer = std::make_unique<OpenGLRenderer>();
    renderer->setDisplayList(&w.list);
    if (!renderer->init()) return nullptr;
    renderer->resize(32, 32);
    RenderBufferRecord* target = renderer->createRenderTarget();
    require(target && target->id == 1, "the first render target has id 1");
    BitmapDataRef texture = w.list.createBitmapData();
    texture->record->sourceKind = static_cast<int32_t>(BitmapSourceKind::kImage);
    const uint8_t white[] = {255, 255, 255, 255};
    texture->record->texture = RendererTexture::fromPixels(1, 1, white);
    BitmapDataRef shown = w.list.createBitmapData();
    shown->record->sourceKind = static_cast<int32_t>(BitmapSourceKind::kRenderBuffer);
    shown->record->sourceId = target->id;
    w.bitmaps = {texture, shown};
    const char* vertex = "#version 100\nattribute vec2 aVertexPosition;\nuniform vec2 projectionVector;\n"
                         "void main() { gl_Position = vec4(aVertexPosition / projectionVector, 0.0, 1.0); }\n";
    const char* fragment = "#version 100\nprecision mediump float;\nuniform vec4 tint;\nvoid main() { gl_FragColor = tint; }\n";
    const float uniforms[] = {4, 1, 0, 0, 1, 2, 3, 3, 16, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int32_t kind = 1; kind <= 4; ++kind) {
        FilterRecord* filter = w.list.createFilter();
        require(filter && filter->id == kind, "filters are numbered from 1");
        filter->kind = kind;
        filter->setShaders(vertex, fragment, "tint blur matrix ");
        filter->setUniformData(uniforms);
    }
    w.renderer = std::move(renderer);
    return world.get();
}

// Quads across the screen, each in the standard pattern.
void renderFuzzRecord(OpenGLRenderer& renderer) {
    renderer.vertexWrite = 1;
    renderer.indexWrite = 1;
    for (int32_t quad = 0; quad < kRenderFuzzQuads; ++quad) {
        const auto x = static_cast<float>(quad % 8 * 4);
        const auto y = static_cast<float>(quad / 8 * 4);
        const float color = std::bit_cast<float>(0xFF8040C0u);
        const float vertices[20] = {x, y, 0, 0, color, x + 4, y, 1, 0, color, x + 4, y + 4, 1, 1, color, x, y + 4, 0, 1, color};
        for (float v : vertices) renderer.vertexData[static_cast<size_t>(renderer.vertexWrite++)] = v;
        for (int offset : {0, 1, 2, 0, 2, 3}) {
            renderer.indexData[static_cast<size_t>(renderer.indexWrite++)] = static_cast<uint16_t>(quad * 4 + offset);
        }
    }
}

// Sizes of target resizes above the cap (or not numbers) become the cap.
void renderFuzzFoldSizes(std::span<int32_t> words) {
    size_t at = 1;
    while (at < words.size()) {
        const int32_t length = renderCommandWords(words[at]);
        if (length == 0) {
            ++at;
            continue;
        }
        if (static_cast<size_t>(length) > words.size() - at) return;
        if (words[at] == static_cast<int32_t>(RenderCmd::kResizeTarget)) {
            for (size_t operand : {at + 2, at + 3}) {
                const auto value = std::bit_cast<float>(words[operand]);
                if (!(std::fabs(value) <= kRenderFuzzMaxSide)) words[operand] = std::bit_cast<int32_t>(kRenderFuzzMaxSide);
            }
        }
        at += static_cast<size_t>(length);
    }
}

}  // namespace

bool fuzzRenderCommands(const uint8_t* data, size_t size) {
    static const bool quiet = (silenceLog(), true);
    (void)quiet;
    RenderFuzzWorld* world = renderFuzzWorld();
    if (!world) return false;
    OpenGLRenderer& renderer = *world->renderer;
    renderFuzzRecord(renderer);
    std::vector<int32_t> words(size / sizeof(int32_t));
    if (!words.empty()) std::memcpy(words.data(), data, words.size() * sizeof(int32_t));
    renderFuzzFoldSizes(words);

    GLState::bindFramebuffer(GL_FRAMEBUFFER, 0);
    GLState::blendFunc(GL_SRC_ALPHA, GL_DST_ALPHA);
    GLState::disable(GL_SCISSOR_TEST);
    GLState::disable(GL_STENCIL_TEST);
    const bool ran = renderer.execute(words);

    GLint framebuffer = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    require(framebuffer == 0, "the framebuffer binding is put back");
    GLint blend = 0;
    glGetIntegerv(GL_BLEND_SRC_RGB, &blend);
    require(blend == GL_SRC_ALPHA, "the blend factors are put back");
    require(!glIsEnabled(GL_SCISSOR_TEST) && !glIsEnabled(GL_STENCIL_TEST), "scissor and stencil tests are put back");
    require(GLState::current == world->state.get() && world->state->framebuffer == 0, "the state record matches");
    // Targets a stream resized must stay inside the fold.
    if (const RenderBufferRecord* target = renderer.findRenderTarget(1)) {
        require(target->width <= kRenderFuzzMaxSide && target->height <= kRenderFuzzMaxSide, "target sizes stay folded");
    }
    return ran;
}

}  // namespace larch::fuzz

LARCH_FUZZ_ENTRY(fuzzRenderCommands)

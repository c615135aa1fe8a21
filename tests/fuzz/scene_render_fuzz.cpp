// Fuzz target: update streams applied to a fixed scene that is then drawn by the display-list
// traversal and executed on a strict ES 2.0 context. The input's bytes are the update stream's
// words, run over a tree holding one node of every kind under a root, two textured bitmap data
// and one filter of each kind. Whatever the stream did, the traversal's own command stream must
// run to its end and the GL state the renderer does not own must be as it was.
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/fuzz_targets.h"

#include "engine/gl/gl_state.h"
#include "engine/render2d/displaylist/bitmap_nodes.h"
#include "engine/render2d/displaylist/container_nodes.h"
#include "engine/render2d/displaylist/display_list.h"
#include "engine/render2d/displaylist/update_stream.h"
#include "engine/render2d/renderer/opengl_renderer.h"
#include "engine/render2d/renderer/renderer_texture.h"
#include "platform/gles/gles.h"

#include <EGL/egl.h>

#include <cstring>
#include <memory>
#include <vector>

namespace larch::fuzz {
namespace {

// Script kinds of the scene's nodes, ids 1 to 10 in this order (as the update stream target's).
constexpr int32_t kSceneFuzzKinds[] = {13, 0, 1, 7, 8, 9, 10, 11, 12, 14};
// Offscreen targets stay this small so that runs keep within the fuzzer's memory limit.
constexpr int32_t kSceneFuzzMaxSide = 128;

struct SceneFuzzGL {
    std::shared_ptr<platform::GLDisplay> display;
    std::unique_ptr<platform::GLContextHandle> context;
    std::unique_ptr<GLState> state;
};

// The context of the whole run; null when GL cannot run here.
SceneFuzzGL* sceneFuzzGL() {
    static std::unique_ptr<SceneFuzzGL> gl;
    static bool tried = false;
    if (tried) return gl && gl->state ? gl.get() : nullptr;
    tried = true;
    gl = std::make_unique<SceneFuzzGL>();
    gl->display = platform::GLDisplay::open(nullptr);
    if (!gl->display) return nullptr;
    gl->context = platform::GLContextHandle::create(gl->display, {}, nullptr);
    if (!gl->context || !gl->context->makeCurrent()) return nullptr;
    gl->state = std::make_unique<GLState>();
    gl->state->initVertexAttribs();
    return gl.get();
}

// Whatever context another target left current is current again at the end.
class SceneFuzzCurrent {
public:
    explicit SceneFuzzCurrent(SceneFuzzGL& gl)
        : display_(eglGetCurrentDisplay()), draw_(eglGetCurrentSurface(EGL_DRAW)), read_(eglGetCurrentSurface(EGL_READ)),
          context_(eglGetCurrentContext()), state_(GLState::current) {
        gl.context->makeCurrent();
        GLState::makeCurrent(gl.state.get(), false);
    }
    ~SceneFuzzCurrent() {
        if (context_ != EGL_NO_CONTEXT) eglMakeCurrent(display_, draw_, read_, context_);
        GLState::makeCurrent(state_, false);
    }
    SceneFuzzCurrent(const SceneFuzzCurrent&) = delete;
    SceneFuzzCurrent& operator=(const SceneFuzzCurrent&) = delete;

private:
    EGLDisplay display_;
    EGLSurface draw_;
    EGLSurface read_;
    EGLContext context_;
    GLState* state_;
};

void sceneFuzzBuild(DisplayList& list, std::vector<BitmapDataRef>& bitmaps) {
    for (int32_t kind : kSceneFuzzKinds) require(list.createNode(kind) != nullptr, "the scene's nodes are made");
    auto& root = static_cast<ContainerNode&>(*list.findNode(1));
    auto& group = static_cast<ContainerNode&>(*list.findNode(2));
    root.addChildAt(&group, 0);
    for (int32_t id = 3; id <= 10; ++id) group.addChildAt(list.findNode(id), id - 3);
    const uint8_t pixels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    for (int32_t i = 0; i < 2; ++i) {
        BitmapDataRef data = list.createBitmapData();
        data->record->sourceKind = static_cast<int32_t>(BitmapSourceKind::kImage);
        data->record->texture = RendererTexture::fromPixels(2, 2, pixels);
        bitmaps.push_back(data);
    }
    auto& bitmap = static_cast<BitmapNode&>(*list.findNode(3));
    bitmap.bitmapData = bitmaps[0];
    bitmap.region = TextureRegion{0, 0, 2, 2, 0, 0, 2, 2, 2, 2, 0};
    auto& mesh = static_cast<MeshNode&>(*list.findNode(9));
    mesh.bitmapData = bitmaps[1];
    mesh.region = bitmap.region;
    mesh.vertices = {0, 0, 8, 0, 8, 8, 0, 8};
    mesh.uvs = {0, 0, 1, 0, 1, 1, 0, 1};
    mesh.indices = {0, 1, 2, 0, 2, 3};
    for (int32_t kind = 1; kind <= 4; ++kind) {
        FilterRecord* filter = list.createFilter();
        filter->kind = kind;
        filter->parseUniformNames("blur ");
        const float data[3] = {2, 1, 0};
        filter->setUniformData(data);
    }
}

}  // namespace

bool fuzzSceneRender(const uint8_t* data, size_t size) {
    static const bool quiet = (silenceLog(), true);
    (void)quiet;
    SceneFuzzGL* gl = sceneFuzzGL();
    if (!gl) return false;
    SceneFuzzCurrent current(*gl);
    std::vector<int32_t> words(size / sizeof(int32_t));
    if (!words.empty()) std::memcpy(words.data(), data, words.size() * sizeof(int32_t));

    GLState::bindFramebuffer(GL_FRAMEBUFFER, 0);
    GLState::blendFunc(GL_SRC_ALPHA, GL_DST_ALPHA);
    GLState::disable(GL_SCISSOR_TEST);
    GLState::disable(GL_STENCIL_TEST);
    bool ran = true;
    {
        DisplayList list;
        std::vector<BitmapDataRef> bitmaps;
        sceneFuzzBuild(list, bitmaps);
        OpenGLRenderer renderer;
        renderer.setDisplayList(&list);
        require(renderer.init(), "the renderer starts");
        renderer.limitTextureSize(kSceneFuzzMaxSide);
        renderer.resize(32, 32);
        const UpdateStreamResult result = executeCommands(list, words);
        // Two frames: the second draws what the first cached.
        for (int frame = 0; frame < 2; ++frame) {
            renderer.beginFrame();
            renderer.clear();
            if (DisplayNode* root = list.root()) renderer.renderNode(*root, Matrix2D{});
            ran = renderer.endFrame() && ran;
        }
        require(ran, "the traversal's stream runs to its end");
        ran = result == UpdateStreamResult::kCompleted;
    }
    GLint framebuffer = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    require(framebuffer == 0, "the framebuffer binding is put back");
    GLint blend = 0;
    glGetIntegerv(GL_BLEND_SRC_RGB, &blend);
    require(blend == GL_SRC_ALPHA, "the blend factors are put back");
    require(!glIsEnabled(GL_SCISSOR_TEST) && !glIsEnabled(GL_STENCIL_TEST), "scissor and stencil tests are put back");
    return ran;
}

}  // namespace larch::fuzz

LARCH_FUZZ_ENTRY(fuzzSceneRender)

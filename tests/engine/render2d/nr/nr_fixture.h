// A real engine with the native renderer's script API and a strict ES 2.0 context whose current
// framebuffer (the renderer's screen) is a texture of a given size; stream helpers for the scripts.
#pragma once

#include "engine/core/stage_metrics.h"
#include "engine/gl/gl_context.h"
#include "engine/gl/gl_state.h"
#include "engine/render2d/displaylist/display_list.h"
#include "engine/render2d/nr/native_render.h"
#include "engine/render2d/nr/nr_bindings.h"
#include "engine/render2d/renderer/opengl_renderer.h"
#include "engine/render2d/renderer/renderer_texture.h"
#include "tests/engine/gl/gl_test_context.h"
#include "tests/support/script_fixture.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace larch {

// Stream helpers: i() and f() append a word, send() runs the stream through nrUpdate.
inline constexpr char kStreamPrelude[] = R"(
var nr = larch_native;
var streamBuffer = new ArrayBuffer(4 * 512);
var streamInts = new Int32Array(streamBuffer);
var streamFloats = new Float32Array(streamBuffer);
var streamAt = 2;
function i(v) { streamInts[streamAt++] = v; }
function f(v) { streamFloats[streamAt++] = v; }
function send() { streamInts[1] = streamAt; nr.nrUpdate(new Int32Array(streamBuffer, 0, streamAt)); streamAt = 2; }
// Starts a particle system: parameters as [index, value, ...].
function startParticles(id, pairs) { i(904); i(id); i(pairs.length); pairs.forEach(f); send(); }
)";

class NrFixture : public testing::ScriptFixture {
public:
    // With engineContext the renderer runs on the engine's primary GL context, as in the player,
    // where graphics and text textures drawn by the canvas are shared with it.
    explicit NrFixture(int screenWidth = 8, int screenHeight = 8, bool engineContext = false)
        : screenWidth_(screenWidth), screenHeight_(screenHeight), engineContext_(engineContext) {}

protected:
    void SetUp() override {
        ScriptFixture::SetUp();
        installNativeRenderBindings();
        start();
        if (engineContext_) {
            context->glContext = makeSystem<GLContext>();
            ASSERT_NE(context->glContext->eglContext(), nullptr);
            context->glContext->makeCurrent();
        } else {
            std::string error;
            display_ = platform::GLDisplay::open(&error);
            ASSERT_TRUE(display_) << error;
            glContext_ = platform::GLContextHandle::create(display_, {}, &error);
            ASSERT_TRUE(glContext_) << error;
            ASSERT_TRUE(glContext_->makeCurrent());
            state_ = std::make_unique<GLState>();
            state_->initVertexAttribs();
            GLState::makeCurrent(state_.get(), false);
        }
        screenTexture_ = GLState::genTexture();
        GLState::bindTexture(GL_TEXTURE_2D, screenTexture_);
        GLState::texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, screenWidth_, screenHeight_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        screen_ = GLState::genFramebuffer();
        GLState::bindFramebuffer(GL_FRAMEBUFFER, screen_);
        GLState::framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, screenTexture_, 0);
        eval(kStreamPrelude);
    }

    void TearDown() override {
        NativeRender::instance().shutdown();
        if (engineContext_) {
            if (context && context->glContext) context->glContext->makeCurrent();
            deleteScreen();
            // As the engine's stop does: the next test's canvases share with its own primary context.
            GLContext::releaseSharedContextObject();
            ScriptFixture::TearDown();
            return;
        }
        ScriptFixture::TearDown();
        deleteScreen();
        GLState::current = nullptr;
        state_.reset();
        glContext_.reset();
    }

    void deleteScreen() {
        if (screen_) glDeleteFramebuffers(1, &screen_);
        if (screenTexture_) GLState::deleteTexture(screenTexture_);
        screen_ = screenTexture_ = 0;
    }

    struct Colours {
        int green = 0;
        int red = 0;
        int blue = 0;
        int magenta = 0;
        int white = 0;
    };
    // Pixels of the screen in pure-ish green, red, blue, magenta and white, in the rows from `top` to `bottom`
    // counted from the top and the columns from `left` to `right`.
    Colours countColours(int top, int bottom, int left = 0, int right = 1 << 30) {
        GLState::bindFramebuffer(GL_FRAMEBUFFER, screen_);
        std::vector<uint8_t> rgba(static_cast<size_t>(screenWidth_) * static_cast<size_t>(screenHeight_) * 4);
        glReadPixels(0, 0, screenWidth_, screenHeight_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        Colours counts;
        for (int y = std::max(top, 0); y < std::min(bottom, screenHeight_); ++y) {
            const uint8_t* row = rgba.data() + static_cast<size_t>((screenHeight_ - 1 - y) * screenWidth_ * 4);
            for (int x = std::max(left, 0); x < std::min(right, screenWidth_); ++x) {
                const uint8_t* p = row + x * 4;
                counts.green += p[1] > 200 && p[0] < 80 && p[2] < 80;
                counts.red += p[0] > 150 && p[1] < 80 && p[2] < 80;
                counts.blue += p[2] > 200 && p[0] < 80 && p[1] < 80;
                // Half strength too: a one-pixel line between pixel centres covers two rows by half.
                counts.magenta += p[0] > 100 && p[2] > 100 && p[1] < 60;
                counts.white += p[0] > 200 && p[1] > 200 && p[2] > 200;
            }
        }
        return counts;
    }

    DisplayList& list() { return *NativeRender::instance().displayList(); }
    // Gives the script's bitmap data `name` a solid green 64x64 texture, as an image's would be
    // given, so that nothing but the scene draws with the renderer's canvas. False when it has none.
    bool giveGreenTile(const std::string& name) {
        const BitmapDataRef tile = list().findBitmapData(static_cast<int32_t>(evalNumber(name)));
        if (!tile || !tile->record) return false;
        std::vector<uint8_t> green;
        for (int k = 0; k < 64 * 64; ++k) green.insert(green.end(), {0, 255, 0, 255});
        tile->record->texture = RendererTexture::fromPixels(64, 64, green);
        return true;
    }
    OpenGLRenderer& renderer() { return *NativeRender::instance().renderer(); }
    void collect() { JSSynchronousGarbageCollectForDebugging(ctx()); }
    int countLines(const std::string& tag, const std::string& part) const {
        int count = 0;
        for (const std::string& text : log.lines(tag)) count += text.find(part) != std::string::npos;
        return count;
    }

    std::shared_ptr<platform::GLDisplay> display_;
    std::unique_ptr<platform::GLContextHandle> glContext_;
    std::unique_ptr<GLState> state_;
    GLuint screenTexture_ = 0;
    GLuint screen_ = 0;
    int screenWidth_;
    int screenHeight_;
    bool engineContext_;
};

}  // namespace larch

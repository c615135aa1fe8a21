// A fixture for the display-list renderer: a strict ES 2.0 context, a display list, an initialised
// renderer drawing into an offscreen "screen", and helpers that record quads the way the traversal
// does (20 floats per quad in pixels with y downwards, premultiplied colour bytes).
#pragma once

#include "engine/gl/gl_state.h"
#include "engine/render2d/displaylist/display_list.h"
#include "engine/render2d/renderer/opengl_renderer.h"
#include "engine/render2d/renderer/renderer_texture.h"
#include "tests/engine/gl/gl_test_context.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace larch::nrtest {

using Rgba = std::array<int, 4>;

struct Quad {
    float x = 0, y = 0, width = 0, height = 0;
    std::array<uint8_t, 4> color{255, 255, 255, 255};
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

class RendererTest : public gltest::GLStateTest {
protected:
    static constexpr int kScreen = 32;

    void SetUp() override {
        GLStateTest::SetUp();
        if (HasFatalFailure()) return;
        state = makeState();
        screenTexture = GLState::genTexture();
        GLState::bindTexture(GL_TEXTURE_2D, screenTexture);
        GLState::texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kScreen, kScreen, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        screen = GLState::genFramebuffer();
        GLState::bindFramebuffer(GL_FRAMEBUFFER, screen);
        GLState::framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, screenTexture, 0);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        renderer = std::make_unique<OpenGLRenderer>();
        renderer->setDisplayList(&list);
        ASSERT_TRUE(renderer->init());
        renderer->resize(kScreen, kScreen);
        renderer->beginFrame();
    }
    void TearDown() override {
        renderer.reset();
        if (screen) glDeleteFramebuffers(1, &screen);
        if (screenTexture) GLState::deleteTexture(screenTexture);
        state.reset();
        GLStateTest::TearDown();
    }

    // Appends one quad's vertices (top-left, top-right, bottom-right, bottom-left) and its six
    // indices in the standard pattern.
    void addQuad(const Quad& q) {
        RecordingRenderer& r = *renderer;
        const float color = std::bit_cast<float>(q.color);
        const float vertices[20] = {q.x,           q.y,            q.u0, q.v0, color, q.x + q.width, q.y,
                                    q.u1,          q.v0,           color, q.x + q.width, q.y + q.height, q.u1, q.v1,
                                    color,         q.x,            q.y + q.height, q.u0, q.v1, color};
        const auto base = static_cast<uint16_t>((r.vertexWrite - 1) / 5);
        for (float v : vertices) r.vertexData[static_cast<size_t>(r.vertexWrite++)] = v;
        const uint16_t pattern[6] = {0, 1, 2, 0, 2, 3};
        for (uint16_t i : pattern) r.indexData[static_cast<size_t>(r.indexWrite++)] = static_cast<uint16_t>(base + i);
    }

    // A bitmap data showing an RGBA texture of the pixels.
    int32_t bitmapOf(int32_t width, int32_t height, std::vector<uint8_t> rgba) {
        BitmapDataRef handle = list.createBitmapData();
        handle->record->sourceKind = static_cast<int32_t>(BitmapSourceKind::kImage);
        handle->record->texture = RendererTexture::fromPixels(width, height, rgba);
        bitmaps.push_back(handle);
        return handle->record->id;
    }
    int32_t whiteBitmap() { return bitmapOf(1, 1, {255, 255, 255, 255}); }

    // The screen's pixel at (x, y) counted from the top.
    Rgba at(int x, int y) {
        GLState::bindFramebuffer(GL_FRAMEBUFFER, screen);
        return readAt(x, y, kScreen);
    }
    // A pixel of whatever is bound, in a target `height` high, from the top.
    static Rgba readAt(int x, int y, int height) {
        uint8_t pixel[4] = {};
        GLState::readPixels(x, height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        return {pixel[0], pixel[1], pixel[2], pixel[3]};
    }
    static bool near(const Rgba& a, const Rgba& b, int tolerance = 2) {
        for (size_t i = 0; i < 4; ++i) {
            if (std::abs(a[i] - b[i]) > tolerance) return false;
        }
        return true;
    }

    std::unique_ptr<GLState> state;
    GLuint screenTexture = 0;
    GLuint screen = 0;
    DisplayList list;
    std::unique_ptr<OpenGLRenderer> renderer;
    std::vector<BitmapDataRef> bitmaps;
};

}  // namespace larch::nrtest

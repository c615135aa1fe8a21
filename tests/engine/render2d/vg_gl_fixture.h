// A GL fixture for the vector backend: a strict ES 2.0 context and an offscreen target (RGBA
// texture and stencil renderbuffer) that a canvas draws into, read back top-down; logs captured.
#pragma once

#include "engine/core/logger.h"
#include "engine/gl/gl_state.h"
#include "engine/render2d/vg_context.h"
#include "engine/render2d/vg_gl_backend.h"
#include "platform/gles/gles.h"
#include "tests/engine/gl/gl_test_context.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace larch::vgtest {

using Rgba = std::array<int, 4>;

// Gives each test a GL state, a log observer and, on request, a canvas whose pixels can be
// checked. SetUp builds the state and starts collecting log lines. A test then calls makeCanvas
// before it draws through context, and read turns the target into a frame for at and near to
// compare. TearDown releases the canvas before the state and the base fixture's GL context go.
class VGGLTest : public gltest::GLStateTest {
protected:
    void SetUp() override {
        GLStateTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so it has to be
        // checked here before GL is used.
        if (HasFatalFailure()) return;
        state = makeState();
        // The observer captures this, so TearDown must remove it before the fixture is destroyed.
        Logger::setObserver([this](std::string_view tag, std::string_view text) {
            logLines.push_back(std::string(tag) + "|" + std::string(text));
        });
    }
    void TearDown() override {
        // The context owns the backend, so both go first, while GL is still up and the observer
        // can still record what they log.
        context.reset();
        if (stencil) glDeleteRenderbuffers(1, &stencil);
        if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
        if (colour) glDeleteTextures(1, &colour);
        Logger::setObserver(nullptr);
        state.reset();
        GLStateTest::TearDown();
    }

    // The target and a context drawing into it through the GL backend.
    void makeCanvas(int w, int h) {
        width = w;
        height = h;
        colour = GLState::genTexture();
        GLState::bindTexture(GL_TEXTURE_2D, colour);
        GLState::texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        GLState::bindTexture(GL_TEXTURE_2D, 0);
        stencil = GLState::genRenderbuffer();
        GLState::bindRenderbuffer(GL_RENDERBUFFER, stencil);
        GLState::renderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, w, h);
        framebuffer = GLState::genFramebuffer();
        GLState::bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        GLState::framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
        GLState::framebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil);
        // A failure here leaves only makeCanvas, with context still null; callers check
        // HasFatalFailure before drawing.
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        GLState::viewport(0, 0, w, h);
        GLState::clearColor(0, 0, 0, 0);
        // Both attachments were allocated without data, so their contents are undefined until this
        // clear.
        GLState::clear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        auto made = std::make_unique<VGGLBackend>(VGGLBackend::kFlagAntialias | VGGLBackend::kFlagStencilStrokes |
                                                      VGGLBackend::kFlagDebug,
                                                  false, framebuffer, stencil);
        // Taken before the move hands ownership to the context; the pointer is valid only as long
        // as context lives.
        backend = made.get();
        context = VGContext::create(std::move(made), true);
        ASSERT_TRUE(context);
    }

    // Canvas rows from the top: drawn with flip, GL's bottom-up rows read back top-down.
    platform::GLFrame read() {
        GLState::bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        return platform::readFramebuffer(width, height);
    }
    static Rgba at(const platform::GLFrame& frame, int x, int y) {
        // Four bytes per pixel, rows from the top: in a 320-wide frame (50, 52) starts at (52 *
        // 320 + 50) * 4 = 66760. The point must lie inside the frame.
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(frame.width) + static_cast<size_t>(x)) * 4;
        return {frame.rgba[i], frame.rgba[i + 1], frame.rgba[i + 2], frame.rgba[i + 3]};
    }
    // The tolerance is inclusive and applies to each channel, alpha too: by default a difference
    // of 3 passes and 4 fails.
    static bool near(const Rgba& a, const Rgba& b, int tolerance = 3) {
        for (size_t i = 0; i < 4; i++)
            if (std::abs(a[i] - b[i]) > tolerance) return false;
        return true;
    }
    bool loggedGLError() const {
        for (const std::string& line : logLines)
            if (line.find("Error ") != std::string::npos && line.find(" after ") != std::string::npos) return true;
        return false;
    }

    std::unique_ptr<GLState> state;
    std::unique_ptr<VGContext> context;
    VGGLBackend* backend = nullptr;
    GLuint colour = 0, stencil = 0, framebuffer = 0;
    int width = 0, height = 0;
    std::vector<std::string> logLines;
};

}  // namespace larch::vgtest

// A GL test fixture with a screen: a primary GL context whose default framebuffer has colour
// storage from a drawable of the backing size, read back pixel by pixel; logs are captured.
#pragma once

#include "engine/core/logger.h"
#include "engine/core/options.h"
#include "engine/core/stage_metrics.h"
#include "engine/gl/gl_context.h"
#include "engine/gl/gl_state.h"
#include "platform/gles/gles.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace larch::gltest {

using Rgba = std::array<int, 4>;

class GLScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        StageMetrics::reset(nullptr);
        Options::clear();
        drawCallCount = 0;
        lastFrameDrawCalls = 0;
        previousLevel_ = Logger::level();
        Logger::setLevel(LOG_DEBUG);
        Logger::setObserver([this](std::string_view tag, std::string_view text) {
            logLines.push_back(std::string(tag) + "|" + std::string(text));
        });
    }
    void TearDown() override {
        gl.reset();
        Logger::setObserver(nullptr);
        Logger::setLevel(previousLevel_);
        Options::clear();
        StageMetrics::reset(nullptr);
    }

    // The window in points and its pixel ratio; the screen's storage gets the backing size.
    void makeScreen(int width, int height, float ratio = 1.0f) {
        StageMetrics::setScreen(width, height, ratio);
        gl = std::make_unique<GLContext>();
        ASSERT_TRUE(gl->eglContext()) << "no EGL here";
        layer.setSize(StageMetrics::getBackingWidth(), StageMetrics::getBackingHeight());
        gl->makeCurrent();
        gl->attachDrawable(layer);
        ASSERT_EQ(layer.storedWidth(), StageMetrics::getBackingWidth());
    }

    // Fills the screen with one colour, as a game's frame would, leaving the record as it was.
    void fillScreen(float r, float g, float b, float a) {
        glBindFramebuffer(GL_FRAMEBUFFER, gl->getDefaultFramebuffer());
        glClearColor(r, g, b, a);
        glClear(GL_COLOR_BUFFER_BIT);
        const auto& clear = gl->state()->clearColorValue;
        glClearColor(clear[0], clear[1], clear[2], clear[3]);
        glBindFramebuffer(GL_FRAMEBUFFER, gl->state()->framebuffer);
    }

    // The whole screen, rows bottom-up as GL numbers them.
    std::vector<uint8_t> readScreen() {
        const int width = StageMetrics::getBackingWidth();
        const int height = StageMetrics::getBackingHeight();
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
        glBindFramebuffer(GL_FRAMEBUFFER, gl->getDefaultFramebuffer());
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glPixelStorei(GL_PACK_ALIGNMENT, gl->state()->packAlignment);
        glBindFramebuffer(GL_FRAMEBUFFER, gl->state()->framebuffer);
        return pixels;
    }

    // One screen pixel, x and y counted from the bottom left.
    Rgba pixel(int x, int y) {
        const std::vector<uint8_t> screen = readScreen();
        const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(StageMetrics::getBackingWidth()) +
                           static_cast<size_t>(x)) * 4;
        return {screen[at], screen[at + 1], screen[at + 2], screen[at + 3]};
    }

    static bool near(const Rgba& a, const Rgba& b, int tolerance = 2) {
        for (size_t i = 0; i < 4; ++i)
            if (std::abs(a[i] - b[i]) > tolerance) return false;
        return true;
    }

    bool logged(std::string_view tag, std::string_view text) const {
        for (const std::string& line : logLines)
            if (line == std::string(tag) + "|" + std::string(text)) return true;
        return false;
    }

    std::unique_ptr<GLContext> gl;
    platform::GLDrawable layer;
    std::vector<std::string> logLines;

private:
    int previousLevel_ = LOG_WARNING;
};

}  // namespace larch::gltest

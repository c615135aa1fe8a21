// A canvas 2D test fixture: an engine context with its primary GL context and texture registry,
// log lines recorded, and helpers for off-screen canvases and their pixels.
#pragma once

#include "engine/core/logger.h"
#include "engine/core/native_context.h"
#include "engine/core/stage_metrics.h"
#include "engine/gl/gl_context.h"
#include "engine/gl/image_cache.h"
#include "engine/render2d/canvas2d/canvas_rendering_context_2d.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace larch::canvas2dtest {

using Rgba = std::array<int, 4>;

class Canvas2DTest : public ::testing::Test {
protected:
    void SetUp() override {
        StageMetrics::reset(nullptr);
        engine = std::make_unique<NativeContext>();
        engine->glContext = makeSystem<GLContext>();
        ASSERT_NE(engine->glContext->eglContext(), nullptr);
        engine->imageCache = makeSystem<ImageCache>();
        Logger::setObserver([this](std::string_view tag, std::string_view text) {
            log.push_back(std::string(tag) + "|" + std::string(text));
        });
    }
    void TearDown() override {
        Logger::setObserver(nullptr);
        // As the engine's stop does: the next test's canvases share with its own primary context.
        GLContext::releaseSharedContextObject();
        engine.reset();
        StageMetrics::reset(nullptr);
    }

    NativeRef<CanvasRenderingContext2D> offscreen(int width, int height) {
        NativeRef<CanvasRenderingContext2D> canvas = CanvasRenderingContext2D::create(false);
        canvas->setCanvasWidth(width);
        canvas->setCanvasHeight(height);
        return canvas;
    }

    // The canvas's pixels as nativeGetImageData gives them.
    static std::vector<uint8_t> pixelsOf(CanvasRenderingContext2D& canvas) {
        std::vector<uint8_t> pixels(static_cast<size_t>(canvas.canvasWidth()) * canvas.canvasHeight() * 4);
        canvas.nativeGetImageData(0, 0, canvas.canvasWidth(), canvas.canvasHeight(), pixels);
        return pixels;
    }
    static Rgba at(const std::vector<uint8_t>& pixels, int width, int x, int y) {
        const size_t i = (static_cast<size_t>(y) * width + x) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
    }

    bool logged(std::string_view line) const {
        for (const std::string& entry : log)
            if (entry == line) return true;
        return false;
    }
    bool loggedTag(std::string_view tag) const {
        for (const std::string& entry : log)
            if (entry.starts_with(std::string(tag) + "|")) return true;
        return false;
    }

    std::unique_ptr<NativeContext> engine;
    std::vector<std::string> log;
};

}  // namespace larch::canvas2dtest

// A WebGL test fixture: an engine context with its primary GL context and texture registry, a
// small textured-quad program made through a WebGL context, and pixel read-back helpers.
#pragma once

#include "engine/core/native_context.h"
#include "engine/core/stage_metrics.h"
#include "engine/gl/gl_context.h"
#include "engine/gl/gl_state.h"
#include "engine/gl/image_cache.h"
#include "engine/gl/webgl/webgl_context.h"
#include "tests/engine/gl/webgl/webgl_call_log.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace larch::webgltest {

using Pixel = std::array<int, 4>;

class WebGLTest : public ::testing::Test {
protected:
    void SetUp() override {
        StageMetrics::reset(nullptr);
        drawCallCount = 0;
        engine = std::make_unique<NativeContext>();
        engine->glContext = makeSystem<GLContext>();
        ASSERT_NE(engine->glContext->eglContext(), nullptr);
        engine->imageCache = makeSystem<ImageCache>();
    }
    void TearDown() override {
        engine.reset();
        StageMetrics::reset(nullptr);
        drawCallCount = 0;
    }

    GLContext* primary() const { return engine->glContext.get(); }

    // The calls an operation makes, without the state queries made along the way.
    static std::vector<std::string> callsOf(const std::function<void()>& operation) {
        startCallLog();
        operation();
        std::vector<std::string> calls = stopCallLog();
        std::erase_if(calls, [](const std::string& call) { return call.starts_with("glGetIntegerv"); });
        return calls;
    }

    // A context in runtime mode 1, so that it draws into its own drawing-buffer texture.
    NativeRef<WebGLRenderingContext> offscreenContext(int width, int height) {
        engine->mode = 1;
        NativeRef<WebGLRenderingContext> gl = WebGLRenderingContextBase::create(false);
        gl->setCanvasWidth(width);
        gl->setCanvasHeight(height);
        gl->viewport(0, 0, width, height);
        return gl;
    }

    // A program drawing attribute "position" (vec2, location 0) with texture coordinates "uv"
    // (vec2, location 1), sampling "sampler" and multiplying by the uniform "tint".
    static NativeRef<WebGLProgram> texturedProgram(WebGLRenderingContextBase& gl) {
        NativeRef<WebGLShader> vs = gl.createShader(GL_VERTEX_SHADER);
        gl.shaderSource(vs.get(),
                        "attribute vec2 position; attribute vec2 uv; varying vec2 v_uv;"
                        "void main() { v_uv = uv; gl_Position = vec4(position, 0.0, 1.0); }");
        gl.compileShader(vs.get());
        EXPECT_TRUE(gl.getShaderParameter(vs.get(), GL_COMPILE_STATUS).boolean()) << gl.getShaderInfoLog(vs.get());
        NativeRef<WebGLShader> fs = gl.createShader(GL_FRAGMENT_SHADER);
        gl.shaderSource(fs.get(),
                        "precision mediump float; varying vec2 v_uv; uniform sampler2D sampler; uniform vec4 tint;"
                        "void main() { gl_FragColor = texture2D(sampler, v_uv) * tint; }");
        gl.compileShader(fs.get());
        EXPECT_TRUE(gl.getShaderParameter(fs.get(), GL_COMPILE_STATUS).boolean()) << gl.getShaderInfoLog(fs.get());
        NativeRef<WebGLProgram> program = gl.createProgram();
        gl.attachShader(program.get(), vs.get());
        gl.attachShader(program.get(), fs.get());
        gl.bindAttribLocation(program.get(), 0, "position");
        gl.bindAttribLocation(program.get(), 1, "uv");
        gl.linkProgram(program.get());
        EXPECT_TRUE(gl.getProgramParameter(program.get(), GL_LINK_STATUS).boolean())
            << gl.getProgramInfoLog(program.get());
        return program;
    }

    // Buffers of a quad from (x0, y0) to (x1, y1) in clip space, texture coordinates 0..1 with
    // v = 0 at the bottom, drawn as two indexed triangles; attributes 0 and 1 point into it.
    struct Quad {
        NativeRef<WebGLBuffer> vertices;
        NativeRef<WebGLBuffer> indices;
    };
    static Quad quad(WebGLRenderingContextBase& gl, float x0, float y0, float x1, float y1) {
        const float data[] = {x0, y0, 0, 0, x1, y0, 1, 0, x1, y1, 1, 1, x0, y1, 0, 1};
        const uint16_t order[] = {0, 1, 2, 0, 2, 3};
        Quad q{gl.createBuffer(), gl.createBuffer()};
        gl.bindBuffer(GL_ARRAY_BUFFER, q.vertices.get());
        gl.bufferData(GL_ARRAY_BUFFER, std::span(reinterpret_cast<const uint8_t*>(data), sizeof data), GL_STATIC_DRAW);
        gl.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, q.indices.get());
        gl.bufferData(GL_ELEMENT_ARRAY_BUFFER, std::span(reinterpret_cast<const uint8_t*>(order), sizeof order),
                      GL_STATIC_DRAW);
        gl.enableVertexAttribArray(0);
        gl.enableVertexAttribArray(1);
        gl.vertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, 0);
        gl.vertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, 8);
        return q;
    }

    // Nearest-sampled, edge-clamped texture parameters for the bound 2D texture.
    static void nearest(WebGLRenderingContextBase& gl) {
        gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }

    // One pixel of the framebuffer the context has bound (bottom-left origin).
    static Pixel readPixel(WebGLRenderingContextBase& gl, int x, int y) {
        gl.makeContextCurrent();
        uint8_t rgba[4] = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return {rgba[0], rgba[1], rgba[2], rgba[3]};
    }

    static void expectNear(const Pixel& actual, const Pixel& expected, int tolerance, const std::string& where) {
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(actual[i], expected[i], tolerance) << where << " channel " << i << ": (" << actual[0] << ","
                                                           << actual[1] << "," << actual[2] << "," << actual[3] << ")";
    }

    std::unique_ptr<NativeContext> engine;
};

}  // namespace larch::webgltest

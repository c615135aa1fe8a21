// The GL batch test fixture: the WebGL test engine context with log capture, a batch with one
// context entry and a pool of slots, and the stream flush and read-back helpers.
#pragma once

#include "engine/core/logger.h"
#include "engine/gl/webgl/batch/gl_batch.h"
#include "tests/engine/gl/webgl/batch/gl_batch_stream_writer.h"
#include "tests/engine/gl/webgl/webgl_test_support.h"
#include "tests/support/log_capture.h"

#include <cstdint>
#include <vector>

namespace larch::glbatchtest {

class GLBatchTest : public webgltest::WebGLTest {
protected:
    // A batch made as a script makes it, `slots` empty batch objects reserved, and the context
    // `gl` entered under an id.
    void startBatch(WebGLRenderingContextBase& gl, int slotCount = 16) {
        batch = makeScriptObject<GLBatch>();
        pool = batch->nativeCreateBatchObj(slotCount);
        contextId = batch->getContextBatchId(&gl, true);
        ASSERT_GT(contextId, 0);
    }
    void TearDown() override {
        pool.clear();
        batch = {};
        webgltest::WebGLTest::TearDown();
    }

    // The id of reserved slot i.
    int slot(size_t i) const { return pool.at(i)->getId(); }
    BatchObject* object(size_t i) const { return pool.at(i).get(); }

    // Runs the written words and starts a new stream.
    void flush(StreamWriter& writer) {
        batch->flushCmd(writer.words, static_cast<int64_t>(writer.words.size()));
        writer.clear();
    }

    // The whole framebuffer the context has bound, bottom row first.
    static std::vector<uint8_t> readAll(WebGLRenderingContextBase& gl, int width, int height) {
        gl.makeContextCurrent();
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    testing::LogCapture log{LOG_DEBUG};
    NativeRef<GLBatch> batch;
    std::vector<NativeRef<BatchObject>> pool;
    int contextId = 0;
};

}  // namespace larch::glbatchtest

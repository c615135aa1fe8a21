// Canvas 2D commands of the GL batch stream run on a canvas 2D context entered in a batch.
#include "engine/gl/webgl/batch/gl_batch.h"
#include "engine/gl/webgl/webgl_context.h"
#include "tests/engine/render2d/canvas2d/canvas2d_fixture.h"

#include <bit>
#include <cstring>
#include <string_view>

namespace larch::canvas2dtest {
namespace {

// 32-bit words of a stream: numbers as they are, floats as their bits, strings NUL-ended and padded.
struct Words {
    std::vector<uint32_t> words;
    Words& i(std::initializer_list<int64_t> values) {
        for (int64_t v : values) words.push_back(static_cast<uint32_t>(v));
        return *this;
    }
    Words& f(std::initializer_list<float> values) {
        for (float v : values) words.push_back(std::bit_cast<uint32_t>(v));
        return *this;
    }
    Words& text(std::string_view s) {
        std::vector<uint32_t> packed(s.size() / 4 + 1, 0);
        std::memcpy(packed.data(), s.data(), s.size());
        words.insert(words.end(), packed.begin(), packed.end());
        return *this;
    }
};

TEST_F(Canvas2DTest, BatchCommandsDrawOnTheSelectedCanvas) {
    NativeRef<GLBatch> batch = makeScriptObject<GLBatch>();
    NativeRef<CanvasRenderingContext2D> canvas = offscreen(8, 8);
    const int id = batch->getContextBatchId(canvas.get(), false);
    ASSERT_GT(id, 0);
    Words w;
    w.i({4001, id});
    w.i({3029, static_cast<int64_t>(0xFF0000FFu)}).i({3036}).f({0, 0, 8, 8});
    w.i({3006}).i({3003}).f({4, 0});                     // save, translate
    w.i({3029, 0x0000FFFF}).i({3036}).f({0, 0, 4, 8});  // blue right half
    w.i({3007});                                         // restore
    w.i({3027, 4, 0}).f({1, 2, 3});                      // n = 4: nothing drawn, 6 words
    w.i({3025}).text("center");
    w.i({3024}).text("bottom");
    w.i({3033}).f({12}).i({2, 1});                       // bold only when the word is 1
    w.i({3034, 0, 0, 2, 2});                             // clearRect
    batch->flushCmd(w.words, static_cast<int64_t>(w.words.size()));
    EXPECT_EQ(canvas->textAlign(), 1);
    EXPECT_EQ(canvas->textBaseline(), 5);
    EXPECT_EQ(canvas->matrix(), kVGIdentity);
    const std::vector<uint8_t> pixels = pixelsOf(*canvas.get());
    EXPECT_EQ(at(pixels, 8, 1, 1), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(at(pixels, 8, 2, 5), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(at(pixels, 8, 6, 5), (Rgba{0, 0, 255, 255}));
}

TEST_F(Canvas2DTest, BatchEntriesAreTypeCheckedAndLeaveWithTheirCanvas) {
    NativeRef<GLBatch> batch = makeScriptObject<GLBatch>();
    engine->mode = 1;
    NativeRef<WebGLRenderingContext> gl = WebGLRenderingContextBase::create(false);
    NativeRef<CanvasRenderingContext2D> canvas = offscreen(4, 4);
    // A WebGL context asked for as a 2D one, and a canvas asked for as WebGL, get no entry.
    EXPECT_EQ(batch->getContextBatchId(gl.get(), false), 0);
    EXPECT_EQ(batch->getContextBatchId(canvas.get(), true), 0);
    const int id = batch->getContextBatchId(canvas.get(), false);
    ASSERT_GT(id, 0);
    EXPECT_EQ(batch->liveContexts(), 1u);
    canvas = {};
    EXPECT_EQ(batch->liveContexts(), 0u);
    Words w;
    w.i({4001, id}).i({3036}).f({0, 0, 1, 1});
    batch->flushCmd(w.words, static_cast<int64_t>(w.words.size()));
    EXPECT_TRUE(logged("ERROR|glbatch: gl context is lost"));
}

}  // namespace
}  // namespace larch::canvas2dtest

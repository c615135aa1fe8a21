// Streams that name indices, vertices or uploads beyond what the frame recorded, or are cut
// short, stop with an ERROR line before GL draws anything.
#include "engine/gl/gl_state.h"
#include "tests/engine/render2d/renderer/renderer_fixture.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace larch::nrtest {
namespace {

using testing::LogCapture;

// One way to spoil a good stream. The test records a frame that would draw, hands a copy of its
// words to edit, and expects execute to refuse the result. The name becomes the name of the case.
struct BadStream {
    std::string name;
    // Edits the words of a frame that recorded one quad and one draw of it (words 1..8 are
    // 25, 0, 14, 1, end, 26, 1, end; the draw follows).
    std::function<void(std::vector<int32_t>&)> edit;
};

// GoogleTest finds this through the namespace of BadStream and prints the name in place of the raw
// bytes of the struct.
void PrintTo(const BadStream& bad, std::ostream* out) { *out << bad.name; }

class StreamCheckTest : public RendererTest, public ::testing::WithParamInterface<BadStream> {};

TEST_P(StreamCheckTest, StopsWithAnErrorAndDrawsNothing) {
    const int32_t white = whiteBitmap();
    addQuad({0, 0, 8, 8, {255, 0, 0, 255}});
    renderer->commands.writeDrawBitmap(white, 0, 2);
    renderer->finishFrame();
    // A copy, since the edits overwrite words and one of them removes a word. finishFrame has
    // completed the recording, but nothing has been executed yet.
    std::vector<int32_t> words(renderer->commands.finish().begin(), renderer->commands.finish().end());
    // 1 count word, 8 opening words and 4 for the draw: its id at 9, the bitmap at 10, the
    // triangles at 11 and a zero at 12. The edits write to fixed places, so a stream of another
    // length has to stop the test here.
    ASSERT_EQ(words.size(), 13u);
    GetParam().edit(words);

    LogCapture log;
    // The counter runs on across draws, so the test compares it with its value just before
    // execute.
    const unsigned drawsBefore = drawCallCount;
    EXPECT_FALSE(renderer->execute(words));
    EXPECT_EQ(drawCallCount, drawsBefore);
    EXPECT_TRUE(log.has("ERROR", "stream stopped"));
    EXPECT_EQ(at(4, 4), (Rgba{0, 0, 0, 0}));
}

// The good stream uploads floats 1 to 21, which are 4 vertices of 5 floats. 4 triangles take two
// quads, so 8 vertices, and fail. CommandCutShort lowers the count to 12 along with the vector, so
// the count agrees and the draw itself lacks a word; CountBeyondTheStream keeps the 13 words and
// claims 14.
INSTANTIATE_TEST_SUITE_P(
    Cases, StreamCheckTest,
    ::testing::Values(
        BadStream{"TrianglesPastTheVertices", [](auto& w) { w[11] = 4; }},
        BadStream{"TrianglesPastThePattern", [](auto& w) { w[11] = 8193; }},
        BadStream{"NegativeTriangles", [](auto& w) { w[11] = -2; }},
        BadStream{"VertexUploadPastTheRecord", [](auto& w) { w[5] = 1000; }},
        BadStream{"VertexUploadBeforeTheArray", [](auto& w) { w[4] = 0; }},
        BadStream{"VertexUploadBackwards", [](auto& w) { w[4] = 15; w[5] = 5; }},
        BadStream{"IndexUploadPastTheRecord", [](auto& w) { w[2] = 1; w[8] = 100000; }},
        BadStream{"MeshIndexNamesAVertexNotUploaded",
                  [](auto& w) {
                      // The recorded frame has 0 here, for quads; the two cases about recorded
                      // indices set it to 1.
                      w[2] = 1;
                      // Vertices start at float 1, so the end is 1 + 2 × 5 = 11.
                      w[5] = 11;  // two vertices uploaded, the triangle names a third
                      // One triangle is enough: its indices are 0, 1 and 2.
                      w[11] = 1;
                  }},
        BadStream{"CommandCutShort", [](auto& w) { w.pop_back(); w[0] = static_cast<int32_t>(w.size()); }},
        BadStream{"CountBeyondTheStream", [](auto& w) { w[0] = 14; }},
        BadStream{"CountZero", [](auto& w) { w[0] = 0; }}),
    [](const auto& info) { return info.param.name; });

TEST_F(RendererTest, DrawsBeforeABadCommandStandAndNothingAfterIt) {
    const int32_t white = whiteBitmap();
    addQuad({0, 0, 8, 8, {255, 0, 0, 255}});
    renderer->commands.writeDrawBitmap(white, 0, 2);
    renderer->commands.writeBlendMode(1);  // breaks the merge of the next draws
    // Two quads are recorded in all, which is 4 triangles, and the first draw takes 2 of them. 40
    // more run past the end. Had this merged with the first draw, the good triangles would be
    // refused with the bad ones.
    renderer->commands.writeDrawBitmap(white, 0, 40);
    renderer->commands.writeBlendMode(0);
    addQuad({16, 16, 8, 8, {0, 255, 0, 255}});
    renderer->commands.writeDrawBitmap(white, 0, 2);
    LogCapture log;
    const unsigned drawsBefore = drawCallCount;
    EXPECT_FALSE(renderer->endFrame());
    // The first draw had reached GL before the bad one was met, and it is not undone.
    EXPECT_EQ(drawCallCount, drawsBefore + 1);
    EXPECT_TRUE(log.has("ERROR", "stream stopped"));
    EXPECT_EQ(at(4, 4), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(at(20, 20), (Rgba{0, 0, 0, 0}));
}

TEST_F(RendererTest, UndefinedIdsAreSkippedOneWordAtATime) {
    const int32_t white = whiteBitmap();
    addQuad({0, 0, 8, 8, {255, 0, 0, 255}});
    renderer->commands.writeDrawBitmap(white, 0, 2);
    renderer->finishFrame();
    std::vector<int32_t> words(renderer->commands.finish().begin(), renderer->commands.finish().end());
    // Id 3, then 13: each skipped alone, so the draw after them still runs.
    words.insert(words.begin() + 9, {3, 13});
    // The count includes itself: 13 words and the 2 inserted make 15. A count left at 13 would cut
    // the last two words off the draw.
    words[0] = static_cast<int32_t>(words.size());
    LogCapture log;
    EXPECT_TRUE(renderer->execute(words));
    EXPECT_FALSE(log.has("ERROR", "stream stopped"));
    EXPECT_EQ(at(4, 4), (Rgba{255, 0, 0, 255}));
}

// Each draw takes 6 indices from a running position, whether or not its id is found. Three unknown
// ids move it past three quads, so the last draw shows the fourth, yellow at (20, 20). Without
// that step it would show the first quad, red at (4, 4).
TEST_F(RendererTest, UnknownIdsDrawNothingButKeepTheIndexPosition) {
    const int32_t white = whiteBitmap();
    renderer->clear();
    addQuad({0, 0, 8, 8, {255, 0, 0, 255}});
    renderer->commands.writeDrawBitmap(9999, 0, 2);
    addQuad({16, 0, 8, 8, {0, 255, 0, 255}});
    renderer->commands.writeDrawText(777);
    addQuad({0, 16, 8, 8, {0, 0, 255, 255}});
    renderer->commands.writeDrawTarget(555);
    addQuad({16, 16, 8, 8, {255, 255, 0, 255}});
    renderer->commands.writeDrawBitmap(white, 0, 2);
    LogCapture log;
    renderer->endFrame();
    EXPECT_TRUE(log.has("ERROR", "draw text id error = 777"));
    EXPECT_EQ(at(4, 4), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(at(20, 4), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(at(4, 20), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(at(20, 20), (Rgba{255, 255, 0, 255}));
}

TEST_F(RendererTest, ExecuteWithoutInitLogsAndDoesNothing) {
    OpenGLRenderer bare;
    LogCapture log;
    // 2 × 2 pixels of 4 bytes, filled with a value that shows whether getPixels wrote anything.
    std::vector<uint8_t> pixels(16, 0xAB);
    bare.getPixels(0, 0, 2, 2, pixels);
    EXPECT_FALSE(bare.execute(bare.commands.finish()));
    EXPECT_TRUE(log.has("ERROR", "OpenGLRenderer::getPixels: gl context is null"));
    EXPECT_TRUE(log.has("ERROR", "OpenGLRenderer::execute: gl context is null"));
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0xAB), 16);
}

}  // namespace
}  // namespace larch::nrtest

// The render command stream: the frame's opening words, draw merging, upload pairs, growth and
// the full buffer that ends a batch.
#include "engine/render2d/displaylist/recording_renderer.h"
#include "engine/render2d/displaylist/render_command_buffer.h"
#include "tests/engine/render2d/displaylist/display_list_test_support.h"

#include <gtest/gtest.h>

#include <bit>
#include <functional>

namespace larch {
namespace {

// Checks the command stream word for word: a buffer is filled, finished, and its words copied into
// a vector to compare with literal numbers. Word 0 is the length of the stream, itself included,
// and behind it each command is a code followed by its arguments. Some tests write to a bare
// RenderCommandBuffer, others go through RecordingRenderer, whose beginFrame and finishFrame put
// the mode command and the upload ranges around the content. The renderer's write positions count
// from 1, because slot 0 of the vertex and index arrays holds the frame's count.
std::vector<int32_t> streamOf(RenderCommandBuffer& buffer) {
    const std::span<const int32_t> words = buffer.finish();
    return {words.begin(), words.end()};
}

TEST(RenderCommandBufferTest, EmptyFrame) {
    RecordingRenderer renderer;
    renderer.beginFrame();
    renderer.finishFrame();
    // Nine words: the length, mode command 25 with 0, then upload commands 14 and 26, each with
    // the empty range from 1 to 1.
    EXPECT_EQ(streamOf(renderer.commands), (std::vector<int32_t>{9, 25, 0, 14, 1, 1, 26, 1, 1}));
    EXPECT_EQ(renderer.vertexData[0], 0);
    EXPECT_EQ(renderer.indexData[0], 0);
}

TEST(RenderCommandBufferTest, SameBitmapDrawsMerge) {
    RenderCommandBuffer buffer;
    buffer.writeDrawBitmap(7, 0, 2);
    buffer.writeDrawBitmap(7, 0, 2);
    // The second draw adds its 2 to the count word of the first, so one command with a count of 4
    // remains and the length is 1 + 4 = 5.
    EXPECT_EQ(streamOf(buffer), (std::vector<int32_t>{5, 1, 7, 4, 0}));

    RenderCommandBuffer blended;
    blended.writeDrawBitmap(7, 0, 2);
    // A command in between keeps two like draws apart, since the second has to run under the new
    // blend mode.
    blended.writeBlendMode(1);
    blended.writeDrawBitmap(7, 0, 2);
    EXPECT_EQ(streamOf(blended), (std::vector<int32_t>{11, 1, 7, 2, 0, 2, 1, 1, 7, 2, 0}));

    RenderCommandBuffer other;
    other.writeDrawBitmap(7, 0, 2);
    other.writeDrawBitmap(8, 1, 2);
    other.writeDrawBitmap(8, 1, 2);
    EXPECT_EQ(streamOf(other), (std::vector<int32_t>{9, 1, 7, 2, 0, 1, 8, 4, 1}));
}

TEST(RenderCommandBufferTest, AMeshFrameSwitchesToIndexModeAndPairsChain) {
    RecordingRenderer renderer;
    renderer.beginFrame();
    // Changes the mode word in the frame's opening from 0 to 1; the expected stream holds no
    // second mode command.
    renderer.commands.setIndexMode();
    renderer.vertexWrite = 41;
    renderer.indexWrite = 13;
    // Ends the first ranges at 41 and 13. The next pair begins at these same numbers, so nothing
    // is uploaded twice or left out.
    renderer.commands.writeUploadPair(renderer.vertexWrite, renderer.indexWrite);
    renderer.vertexWrite = 61;
    renderer.indexWrite = 19;
    renderer.finishFrame();
    EXPECT_EQ(streamOf(renderer.commands), (std::vector<int32_t>{15, 25, 1, 14, 1, 41, 26, 1, 13, 14, 41, 61, 26, 13, 19}));
    // 61 - 1 = 60 floats make 12 vertices of five floats, and 19 - 1 = 18 indices make 6
    // triangles.
    EXPECT_EQ(renderer.vertexData[0], 12);
    EXPECT_EQ(renderer.indexData[0], 6);
    // The next frame starts over.
    renderer.beginFrame();
    renderer.finishFrame();
    EXPECT_EQ(streamOf(renderer.commands), (std::vector<int32_t>{9, 25, 0, 14, 1, 1, 26, 1, 1}));
}

TEST(RenderCommandBufferTest, EveryWriterWritesItsCommandsLength) {
    const std::vector<std::function<void(RenderCommandBuffer&)>> writers = {
        [](RenderCommandBuffer& b) { b.writeClear(); },
        [](RenderCommandBuffer& b) { b.writeDrawBitmap(1, 0, 2); },
        [](RenderCommandBuffer& b) { b.writeBlendMode(2); },
        [](RenderCommandBuffer& b) { b.writeBindTarget(3, 64, 32); },
        [](RenderCommandBuffer& b) { b.writeResizeTarget(3, 64, 32); },
        [](RenderCommandBuffer& b) { b.writeScissor(1, -20, 10, 10); },
        [](RenderCommandBuffer& b) { b.writeScissorOff(); },
        [](RenderCommandBuffer& b) { b.writeStencilOn(); },
        [](RenderCommandBuffer& b) { b.writeStencilOff(); },
        [](RenderCommandBuffer& b) { b.writePushStencil(1); },
        [](RenderCommandBuffer& b) { b.writePopStencil(1); },
        [](RenderCommandBuffer& b) { b.writeClearBuffers(1, 0, 1); },
        [](RenderCommandBuffer& b) { b.writeDrawTarget(4); },
        [](RenderCommandBuffer& b) { b.writeDrawBitmapFiltered(1, 2, 5); },
        [](RenderCommandBuffer& b) { b.writeDrawTargetFiltered(4, 5); },
        [](RenderCommandBuffer& b) { b.writeDrawText(6); },
        [](RenderCommandBuffer& b) { b.writeDrawGraphics(6); },
        [](RenderCommandBuffer& b) { b.writeDrawTextFiltered(6, 5); },
        [](RenderCommandBuffer& b) { b.writeDrawGraphicsFiltered(6, 5); },
        [](RenderCommandBuffer& b) { b.writeIndexMode(); },
    };
    for (size_t k = 0; k < writers.size(); ++k) {
        RenderCommandBuffer buffer;
        writers[k](buffer);
        const std::vector<int32_t> words = streamOf(buffer);
        // Word 1 is the command's code, and the size less the length word is what the writer put
        // down. Code that steps through a stream by renderCommandWords loses its place if the two
        // differ.
        EXPECT_EQ(renderCommandWords(words[1]), static_cast<int32_t>(words.size()) - 1) << "writer " << k;
    }
    // An upload pair is two commands in one call, so it doesn't fit the table above, which looks
    // up a single code.
    RenderCommandBuffer pair;
    pair.writeUploadPair(1, 1);
    EXPECT_EQ(renderCommandWords(static_cast<int32_t>(RenderCmd::kUploadVertices)) +
                  renderCommandWords(static_cast<int32_t>(RenderCmd::kUploadIndices)),
              pair.writePosition() - 1);
    RenderCommandBuffer scissor;
    scissor.writeScissor(1.5f, -20, 10, 10);
    // Float arguments are stored as their bit pattern. Word 2 is the first argument, behind the
    // length and the code.
    EXPECT_EQ(std::bit_cast<float>(scissor.words()[2]), 1.5f);
    for (int32_t undefined : {3, 13, 16, 17, 18, 27, -1, 1000}) EXPECT_EQ(renderCommandWords(undefined), 0) << undefined;
}

TEST(RenderCommandBufferTest, GrowsByHalfUpToTheCapThenIsFull) {
    testing::LogCapture log;
    RecordingRenderer renderer;
    renderer.beginFrame();
    RenderCommandBuffer& buffer = renderer.commands;
    std::vector<int32_t> capacities{buffer.capacity()};
    int32_t written = 0;
    // Runs until a write is refused. The mode changes each time, so no two neighbouring commands
    // are alike.
    while (buffer.writeBlendMode(written % 4)) {
        ++written;
        if (buffer.capacity() != capacities.back()) capacities.push_back(buffer.capacity());
    }
    ASSERT_GE(capacities.size(), 4u);
    EXPECT_EQ(capacities[0], 2000);
    EXPECT_EQ(capacities[1], 3000);
    EXPECT_EQ(capacities[2], 4500);
    EXPECT_EQ(capacities.back(), RenderCommandBuffer::kMaxCapacity);
    EXPECT_EQ(log.count("resize cmd buffer: 2000 -> 3000"), 1);
    EXPECT_TRUE(buffer.full());
    EXPECT_LE(buffer.writePosition(), RenderCommandBuffer::kMaxCapacity);
    // Every writer refuses now, and the batch has no room: the traversal ends it.
    EXPECT_FALSE(buffer.writeDrawBitmap(9, 0, 2));
    EXPECT_FALSE(buffer.writeUploadPair(5, 5));
    EXPECT_FALSE(buffer.writeScissor(0, 0, 1, 1));
    // The arrays are still empty here, so the refusal comes from the full command buffer alone.
    EXPECT_FALSE(renderer.roomForQuads(1));
    const int32_t position = buffer.writePosition();
    renderer.finishFrame();
    // Finishing a full buffer adds no words: the size is still the position read before
    // finishFrame.
    EXPECT_EQ(buffer.finish().size(), static_cast<size_t>(position));
    // A new batch starts empty again at the grown size.
    renderer.beginFrame();
    EXPECT_FALSE(buffer.full());
    EXPECT_TRUE(renderer.roomForQuads(1));
}

TEST(RenderCommandBufferTest, RoomForQuadsFollowsTheArrays) {
    RecordingRenderer renderer;
    renderer.beginFrame();
    EXPECT_TRUE(renderer.roomForQuads(RecordingRenderer::kQuadsPerChunk));
    // A quad takes 20 floats, so exactly one fits in what is left and a second doesn't.
    renderer.vertexWrite = RecordingRenderer::kVertexFloats - 20;
    EXPECT_TRUE(renderer.roomForQuads(1));
    EXPECT_FALSE(renderer.roomForQuads(2));
    renderer.vertexWrite = 1;
    // The vertex array is empty again, so only the indices can refuse: a quad takes 6 and 5 are
    // left.
    renderer.indexWrite = RecordingRenderer::kIndexCount - 5;
    EXPECT_FALSE(renderer.roomForQuads(1));
    // A negative count needs its own check: -1 quads would ask for -6 indices, which a plain
    // comparison with the 5 left would let through.
    EXPECT_FALSE(renderer.roomForQuads(-1));
}

}  // namespace
}  // namespace larch

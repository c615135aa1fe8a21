// What the traversal records for a tree: quad colours and corners, the commands and their
// merging, and the batch and chunk limits of quads and meshes.
#include "engine/render2d/displaylist/recording_renderer.h"
#include "engine/render2d/displaylist/text_field_node.h"
#include "tests/engine/render2d/renderer/traversal_fixture.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

namespace larch::nrtest {
namespace {

using Colour = std::array<uint8_t, 4>;

// 0.5 × 255 is 127.5, rounded to 128. The colour is premultiplied, so red, green and blue are
// scaled along with alpha. colour() reads the four bytes from the bits of the vertex's fifth
// float.
TEST_F(TraversalTest, HalfAlphaWithoutTintGivesPremultipliedHalfWhite) {
    ContainerNode& root = container();
    BitmapNode& node = bitmap(root, whiteBitmap(), 1, 1);
    node.alpha = 0.5f;
    render(root);
    ASSERT_EQ(quadCount(), 1);
    EXPECT_EQ(colour(0), (Colour{128, 128, 128, 128}));
}

TEST_F(TraversalTest, QuadColourTable) {
    struct Case {
        float alpha;
        uint32_t tint;
        uint32_t expected;
    };
    for (const Case& c : {Case{1, 0xFFFFFF, 0xFFFFFFFF}, Case{0.5f, 0xFFFFFF, 0x80808080}, Case{1, 0x0000FF, 0xFF0000FF},
                          Case{0.5f, 0x0000FF, 0x80000080}, Case{2, 0x123456, 0xFF123456}, Case{-1, 0xFFFFFF, 0}}) {
        EXPECT_EQ(quadColor(c.alpha, c.tint), c.expected) << c.alpha << " " << c.tint;
    }
}

// Tints are not multiplied down the tree: red times green would be black. White stands for no tint
// of its own, so a white node under a red container comes out red.
TEST_F(TraversalTest, ATintReplacesTheInheritedOneAndWhiteInherits) {
    ContainerNode& root = container();
    ContainerNode& tinted = container(&root);
    tinted.tint = 0x0000FF;
    const int32_t white = whiteBitmap();
    bitmap(tinted, white, 1, 1);                   // inherits red
    bitmap(tinted, white, 1, 1).tint = 0x00FF00;  // green, not red × green
    render(root);
    ASSERT_EQ(quadCount(), 2);
    EXPECT_EQ(colour(0), (Colour{255, 0, 0, 255}));
    EXPECT_EQ(colour(1), (Colour{0, 255, 0, 255}));
}

// 250 over tiles of 100 gives two whole tiles and one of 50. The last is cut rather than squeezed,
// so its u ends at 50 / 100 = 0.5.
TEST_F(TraversalTest, RepeatTilesTheRegionAndClipsTheLastTile) {
    ContainerNode& root = container();
    BitmapNode& node = bitmap(root, whiteBitmap(), 100, 100);
    node.fillMode = 1;
    node.explicitWidth = 250;
    node.explicitHeight = 100;
    render(root);
    ASSERT_EQ(quadCount(), 3);
    EXPECT_EQ(vertex(0, 0, 0), 0);
    EXPECT_EQ(vertex(1, 0, 0), 100);
    EXPECT_EQ(vertex(2, 0, 0), 200);
    EXPECT_EQ(vertex(2, 1, 0), 250);  // 50 wide
    EXPECT_FLOAT_EQ(vertex(2, 1, 2), 0.5f);
}

TEST_F(TraversalTest, NineSliceMakesNineQuadsWithStretchedMiddles) {
    ContainerNode& root = container();
    BitmapNode& node = bitmap(root, whiteBitmap(), 30, 30);
    node.scale9Enabled = true;
    // The grid is the middle cell of the 30 × 30 region, which leaves margins of 10 on all sides.
    // Margins keep their size, so the middle gets 90 − 20 = 70 across and 60 − 20 = 40 down.
    node.scale9Grid = Rect{10, 10, 10, 10};
    node.explicitWidth = 90;
    node.explicitHeight = 60;
    render(root);
    ASSERT_EQ(quadCount(), 9);
    struct Box {
        float x, y, width, height;
    };
    const Box expected[9] = {{0, 0, 10, 10},  {10, 0, 70, 10},  {80, 0, 10, 10},  {0, 10, 10, 40}, {10, 10, 70, 40},
                             {80, 10, 10, 40}, {0, 50, 10, 10}, {10, 50, 70, 10}, {80, 50, 10, 10}};
    // Quads come row by row from the top left. Corner 2 is opposite corner 0, so their difference
    // gives the width and height.
    for (int q = 0; q < 9; ++q) {
        EXPECT_EQ(vertex(q, 0, 0), expected[q].x) << q;
        EXPECT_EQ(vertex(q, 0, 1), expected[q].y) << q;
        EXPECT_EQ(vertex(q, 2, 0) - vertex(q, 0, 0), expected[q].width) << q;
        EXPECT_EQ(vertex(q, 2, 1) - vertex(q, 0, 1), expected[q].height) << q;
    }
    // The middle column samples one third of the texture, stretched.
    EXPECT_FLOAT_EQ(vertex(1, 0, 2), 10.0f / 30);
    EXPECT_FLOAT_EQ(vertex(1, 1, 2), 20.0f / 30);
}

// The margins alone need 10 + 10 = 20 and the node is 15 wide, so the middle would be −5. One axis
// that is too small is enough; the height of 60 would have fitted.
TEST_F(TraversalTest, NineSliceTooSmallForItsMarginsIsOneQuad) {
    ContainerNode& root = container();
    BitmapNode& node = bitmap(root, whiteBitmap(), 30, 30);
    node.scale9Enabled = true;
    node.scale9Grid = Rect{10, 10, 10, 10};
    node.explicitWidth = 15;
    node.explicitHeight = 60;
    render(root);
    EXPECT_EQ(quadCount(), 1);
}

TEST_F(TraversalTest, HiddenTransparentAndMaskNodesCostNothing) {
    ContainerNode& root = container();
    const int32_t white = whiteBitmap();
    bitmap(root, white, 1, 1).visible = false;
    bitmap(root, white, 1, 1).alpha = 0;
    BitmapNode& mask = bitmap(root, white, 1, 1);
    // Not under the root, so the owner is never visited. The mask is still left out: having an
    // owner is what counts, not whether the owner is drawn.
    ContainerNode& other = container();
    mask.maskOwnerId = other.id;
    render(root);
    EXPECT_EQ(quadCount(), 0);
    EXPECT_EQ(countOf(RenderCmd::kDrawBitmap), 0);
}

TEST_F(TraversalTest, DrawsOfTheSameBitmapDataMergeAndBlendIsWrittenOnChange) {
    ContainerNode& root = container();
    const int32_t white = whiteBitmap();
    const int32_t red = solid(1, 1, {255, 0, 0, 255});
    bitmap(root, white, 1, 1);
    bitmap(root, white, 1, 1);
    bitmap(root, red, 1, 1);
    bitmap(root, red, 1, 1).blendMode = 1;
    bitmap(root, red, 1, 1).blendMode = 1;
    render(root);
    // A draw is its id, the bitmap data, the triangles and a zero. Two quads of the same data
    // become one draw of 4 triangles; other data or another blend mode starts a new one. The mode
    // is written once for the two nodes that share it, and is not set back after the last.
    const auto commands = commandList();
    ASSERT_EQ(commands.size(), 4u);
    EXPECT_EQ(commands[0], (std::vector<int32_t>{1, white, 4, 0}));
    EXPECT_EQ(commands[1], (std::vector<int32_t>{1, red, 2, 0}));
    EXPECT_EQ(commands[2], (std::vector<int32_t>{2, 1}));
    EXPECT_EQ(commands[3], (std::vector<int32_t>{1, red, 4, 0}));
}

TEST_F(TraversalTest, TransformsOffsetsAndAnchorsPlaceTheQuad) {
    ContainerNode& root = container();
    ContainerNode& scaled = container(&root);
    scaled.setScaleX(2);
    scaled.setScaleY(2);
    scaled.setX(10);
    BitmapNode& child = bitmap(scaled, whiteBitmap(), 4, 4);
    child.setX(3);
    // Taken off the position before the parent's scale applies, so an offset of 1 moves the quad
    // by 2 on the screen.
    child.anchorOffsetX = 1;
    render(root);
    ASSERT_EQ(quadCount(), 1);
    EXPECT_EQ(vertex(0, 0, 0), 14);  // 10 + 2 × (3 − 1)
    EXPECT_EQ(vertex(0, 1, 0), 22);
    // The lower edge: 4 pixels high, scaled by 2.
    EXPECT_EQ(vertex(0, 2, 1), 8);
}

// A GL scissor is a box along the screen axes and cannot follow a rotation, so the turned
// container has to be clipped by stencil. Each start has its end in the counts, so that the clip
// does not reach later nodes.
TEST_F(TraversalTest, ScrollRectIsAScissorUnrotatedAndAStencilRotated) {
    ContainerNode& root = container();
    ContainerNode& clipped = container(&root);
    clipped.scrollRect = Rect{4, 4, 8, 8};
    clipped.setX(10);
    bitmap(clipped, whiteBitmap(), 16, 16);
    render(root);
    EXPECT_EQ(countOf(RenderCmd::kScissor), 1);
    EXPECT_EQ(countOf(RenderCmd::kScissorOff), 1);
    EXPECT_EQ(countOf(RenderCmd::kPushStencil), 0);
    // 10 − 4 = 6: the container's position less the rectangle's left edge.
    EXPECT_EQ(vertex(0, 0, 0), 6);  // content moved left by the scroll
    // Starts the recording again, so the counts below belong to the rotated tree alone.
    renderer->beginFrame();
    clipped.setRotation(30);
    render(root);
    EXPECT_EQ(countOf(RenderCmd::kScissor), 0);
    EXPECT_EQ(countOf(RenderCmd::kPushStencil), 1);
    EXPECT_EQ(countOf(RenderCmd::kPopStencil), 1);
    EXPECT_EQ(countOf(RenderCmd::kStencilOff), 1);
}

// The first frame fills the cache and shows it; the second finds it clean and records one quad for
// both bitmaps. The two target binds are the switch to the cache and the one back.
TEST_F(TraversalTest, CachedNodeRedrawsOnlyWhenDirty) {
    ContainerNode& root = container();
    ContainerNode& cached = container(&root);
    cached.cacheAsBitmap = true;
    cached.cacheDirty = true;
    const int32_t white = whiteBitmap();
    bitmap(cached, white, 4, 4);
    bitmap(cached, white, 4, 4).setX(4);
    render(root);
    EXPECT_EQ(quadCount(), 3);  // two into the cache, one of the cache
    EXPECT_EQ(countOf(RenderCmd::kBindTarget), 2);
    // The frame has to run, not merely be recorded: the next one relies on the pixels that this
    // one puts into the cache.
    EXPECT_TRUE(renderer->endFrame());
    renderer->beginFrame();
    render(root);
    EXPECT_EQ(quadCount(), 1);
    EXPECT_EQ(countOf(RenderCmd::kDrawTarget), 1);
    EXPECT_EQ(countOf(RenderCmd::kBindTarget), 0);
}

// Blended one by one, the children of a group would also blend with each other. So the group is
// first drawn into a target, which takes a bind there and one back, and then blended as one
// picture. A single bitmap has nothing to group and is drawn directly with its mode.
TEST_F(TraversalTest, BlendModeOnAFilledContainerGoesThroughATargetOnABitmapNot) {
    ContainerNode& root = container();
    ContainerNode& group = container(&root);
    group.blendMode = 1;
    bitmap(group, whiteBitmap(), 4, 4);
    render(root);
    EXPECT_EQ(countOf(RenderCmd::kBindTarget), 2);
    EXPECT_EQ(countOf(RenderCmd::kDrawTarget), 1);
    renderer->beginFrame();
    group.blendMode = 0;
    group.children()[0]->blendMode = 1;
    render(root);
    EXPECT_EQ(countOf(RenderCmd::kBindTarget), 0);
    EXPECT_EQ(countOf(RenderCmd::kDrawBitmap), 1);
}

TEST_F(TraversalTest, TextFieldOfWidthZeroDrawsNothing) {
    ContainerNode& root = container();
    auto& text = *static_cast<TextFieldNode*>(list.createNode(7));
    root.addChildAt(&text, 0);
    text.setPropFloat(kTextExplicitWidth, 0);
    render(root);
    // The quad and the command must be missing together. Draws take their quads in order, so a
    // quad without its command would be picked up by the next draw.
    EXPECT_EQ(quadCount(), 0);
    EXPECT_EQ(countOf(RenderCmd::kDrawText), 0);
}

TEST_F(TraversalTest, TextFieldIsLaidOutWhenTraversedAndDrawnAsItsBox) {
    ContainerNode& root = container();
    auto& text = *static_cast<TextFieldNode*>(list.createNode(7));
    root.addChildAt(&text, 0);
    text.setX(5);
    text.text = "hi\nthere";
    // The run carries the text too, so both are set, and needsLayout tells the traversal that the
    // lines have to be made anew.
    text.runs[0].text = text.text;
    text.needsLayout = 1;
    render(root);
    EXPECT_EQ(text.needsLayout, 0);
    ASSERT_EQ(text.lines.size(), 2u);
    EXPECT_EQ(text.propInt(kTextLineCount), 2);
    ASSERT_EQ(quadCount(), 1);
    // The box's own origin is added to the node's x, so the quad follows the laid-out box and not
    // the bare position.
    EXPECT_EQ(vertex(0, 0, 0), 5 + text.textBox.origin.x);
    EXPECT_EQ(vertex(0, 1, 0) - vertex(0, 0, 0), text.textBox.size.width);
    EXPECT_EQ(text.textBox.size.height, 64);  // two lines of 30, and 4
    const auto commands = commandList();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0], (std::vector<int32_t>{static_cast<int32_t>(RenderCmd::kDrawText), text.id, 2}));
}

// Counts the batches ended; nothing executes.
class CountingRecorder : public RecordingRenderer {
public:
    // Counts, then lets the base class end the batch, so recording goes on as it normally would.
    void endBatch() override {
        ++ended;
        RecordingRenderer::endBatch();
    }
    int ended = 0;
};

TEST(RecordingRendererTest, QuadsPastTheBatchEndItAndBeginANewOne) {
    CountingRecorder recorder;
    recorder.beginFrame();
    // Writing starts at float 1, which explains the − 1, and a quad takes 20 floats: 4 corners of
    // 5.
    const int32_t perBatch = (RecordingRenderer::kVertexFloats - 1) / 20;
    for (int32_t i = 0; i < perBatch + 5; ++i) recorder.pushQuad(false, 0, 0, 1, 1, 0, 0, 1, 1, 1, 1);
    EXPECT_EQ(recorder.ended, 1);
    // The first quad that no longer fits ends the batch. The last 5 then stand at the start of the
    // new one, and the write position is 1 + 100 = 101.
    EXPECT_EQ(recorder.vertexWrite, 1 + 5 * 20);
}

TEST(RecordingRendererTest, AFullChunkStartsANewUploadAndIndicesCountFromIt) {
    CountingRecorder recorder;
    // A small chunk makes the third quad the first one of a second upload.
    recorder.quadsPerChunk = 2;
    recorder.beginFrame();
    for (int i = 0; i < 3; ++i) recorder.pushQuad(false, 0, 0, 1, 1, 0, 0, 1, 1, 1, 1);
    // Indices also start at place 1, 6 to a quad: 1..6, 7..12, then 13. Counted from the start of
    // the batch this would be vertex 8; counted from its own upload it is 0.
    EXPECT_EQ(recorder.indexData[13], 0);  // the third quad's first index
    int uploads = 0;
    for (int32_t word : recorder.commands.words()) uploads += word == static_cast<int32_t>(RenderCmd::kUploadVertices);
    EXPECT_EQ(uploads, 2);
}

// One mesh and whether pushMesh should take it. The indices are floats, so a case can also hold a
// negative one.
struct MeshCase {
    const char* name;
    size_t vertices;
    std::vector<float> indices;
    bool pushed;
};

class MeshPushTest : public ::testing::TestWithParam<MeshCase> {};

TEST_P(MeshPushTest, PushedOrSkipped) {
    const MeshCase& c = GetParam();
    CountingRecorder recorder;
    recorder.quadsPerChunk = 4;  // 16 vertices a chunk
    recorder.beginFrame();
    std::vector<float> vertices(c.vertices * 2, 1.0f);
    std::vector<float> uvs(c.vertices * 2, 0.5f);
    const std::array<float, 11> record{1, 0, 0, 10, 10, 0, 0, 10, 10, 10, 10};
    testing::LogCapture log;
    EXPECT_EQ(recorder.pushMesh(vertices, uvs, c.indices, record), c.pushed);
    // A refused mesh leaves the write position at 1, so nothing is half written. An accepted one
    // adds 5 floats a vertex: 16 vertices end at 81.
    EXPECT_EQ(recorder.vertexWrite, c.pushed ? 1 + static_cast<int32_t>(c.vertices) * 5 : 1);
    EXPECT_EQ(log.has("ERROR", "pushMesh"), !c.pushed);
}

// The cases sit on both sides of each limit. 16 vertices fill a chunk exactly, with 15 as the
// highest index; 17 are refused although their indices are good. With 3 vertices the indices may
// be 0 to 2, so 3 is one too many.
INSTANTIATE_TEST_SUITE_P(Cases, MeshPushTest,
                         ::testing::Values(MeshCase{"Fits", 3, {0, 1, 2}, true},
                                           MeshCase{"WholeChunk", 16, {0, 1, 15}, true},
                                           MeshCase{"LargerThanAChunk", 17, {0, 1, 2}, false},
                                           MeshCase{"IndexPastTheVertices", 3, {0, 1, 3}, false},
                                           MeshCase{"NegativeIndex", 3, {0, -1, 2}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RecordingRendererTest, AMeshPastTheBatchEndsItAndBeginsANewOne) {
    CountingRecorder recorder;
    recorder.beginFrame();
    const int32_t perBatch = (RecordingRenderer::kVertexFloats - 1) / 20;
    // Fills the batch with whole quads, leaving fewer than 20 floats, while the mesh below needs 4
    // × 5 = 20.
    for (int32_t i = 0; i < perBatch; ++i) recorder.pushQuad(false, 0, 0, 1, 1, 0, 0, 1, 1, 1, 1);
    std::vector<float> vertices(8, 1.0f);
    std::vector<float> uvs(8, 0.0f);
    const std::vector<float> indices{0, 1, 2, 0, 2, 3};
    const std::array<float, 11> record{1, 0, 0, 1, 1, 0, 0, 1, 1, 1, 1};
    EXPECT_TRUE(recorder.pushMesh(vertices, uvs, indices, record));
    EXPECT_EQ(recorder.ended, 1);
    EXPECT_EQ(recorder.vertexWrite, 1 + 20);
    // The mesh is first in the new batch, so its indices begin again at vertex 0.
    EXPECT_EQ(recorder.indexData[1], 0);
}

}  // namespace
}  // namespace larch::nrtest

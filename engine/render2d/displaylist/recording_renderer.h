// The base of the display-list renderer: one frame recorded as quads in a vertex and an index
// array plus the render command stream, kept in step. A subclass executes the stream.
#pragma once

#include "engine/render2d/displaylist/geometry.h"
#include "engine/render2d/displaylist/render_command_buffer.h"

#include <cstdint>
#include <span>
#include <vector>

namespace larch {

class FilterRecord;

// What the traversal carries down the tree for one render target (the screen or an offscreen one).
struct DrawState {
    float width = 0;
    float height = 0;
    Matrix2D matrix;
    Matrix2D savedMatrix;
    float alpha = 1;
    uint32_t tint = 0xFFFFFF;  // 0x00BBGGRR
    bool clipping = false;
    const FilterRecord* filter = nullptr;
    int32_t targetId = 0;  // 0 = the screen
    int32_t stencilDepth = 0;
    bool hasScissor = false;
    Rect scissor;
};

// 0xAABBGGRR of a tint at an alpha, premultiplied when the alpha is below 1.
uint32_t quadColor(float alpha, uint32_t tint);

class RecordingRenderer {
public:
    static constexpr int32_t kVertexFloats = 327650;
    static constexpr int32_t kIndexCount = 800000;
    static constexpr int32_t kQuadsPerChunk = 4096;
    static constexpr int32_t kFloatsPerQuad = 20;
    static constexpr int32_t kIndicesPerQuad = 6;

    RecordingRenderer();
    virtual ~RecordingRenderer() = default;
    RecordingRenderer(const RecordingRenderer&) = delete;
    RecordingRenderer& operator=(const RecordingRenderer&) = delete;

    virtual void clear() { commands.writeClear(); }
    // Resets the arrays and the stream; every stream starts 25, 0, 14, 1, end, 26, 1, end.
    virtual void beginFrame();
    // Closes the open upload pair and writes the vertex and triangle counts into slot 0 of the arrays.
    virtual void finishFrame();

    // Whether quads more quads (and a command for them) fit in this batch; when not, the batch is
    // ended (finishFrame, execute, beginFrame) before they are written.
    bool roomForQuads(int32_t quads) const;

    // Ends the batch: what is recorded is executed (here: dropped) and a new batch begins.
    virtual void endBatch();

    // One quad through the current state's matrix, colour and the pending offset. The source and
    // destination rectangles are (sx, sy, sw, sh) and (dx, dy, dw, dh).
    void pushQuad(bool rotated, float sx, float sy, float sw, float sh, float dx, float dy, float dw, float dh,
                  float textureWidth, float textureHeight);
    // A mesh of (x, y) vertices, (u, v) in 0..1 over the record's source rectangle and 16-bit
    // indices, placed by a draw record (bitmap data id, sx, sy, sw, sh, dx, dy, dw, dh, texture
    // width, height). A mesh with more vertices than a chunk holds, or an index naming a vertex it
    // lacks, is logged and skipped (false). With upsideDown the texture holds its rows bottom first
    // (a render buffer's), and v is counted from its end.
    bool pushMesh(std::span<const float> vertices, std::span<const float> uvs, std::span<const float> indices,
                  std::span<const float, 11> record, bool upsideDown = false);

    DrawState screenState;
    DrawState* state = &screenState;

    RenderCommandBuffer commands;
    std::vector<float> vertexData;
    int32_t vertexWrite = 1;
    int32_t chunkWords = 1;
    std::vector<uint16_t> indexData;
    int32_t indexWrite = 1;
    int32_t lastBlendMode = 0;
    int32_t quadsPerChunk = kQuadsPerChunk;
    float pendingOffsetX = 0;
    float pendingOffsetY = 0;
    int32_t totalFloats = 0;
    int32_t totalIndices = 0;
};

}  // namespace larch

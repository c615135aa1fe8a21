// The base of the display-list renderer: one frame recorded as quads in a vertex and an index
// array plus the render command stream, kept in step. A subclass executes the stream.
#pragma once

#include "engine/render2d/displaylist/render_command_buffer.h"

#include <cstdint>
#include <vector>

namespace larch {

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

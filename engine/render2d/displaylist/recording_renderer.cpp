// Frame start and end of the recording renderer and the room left in a batch.
#include "engine/render2d/displaylist/recording_renderer.h"

namespace larch {

RecordingRenderer::RecordingRenderer()
    : vertexData(static_cast<size_t>(kVertexFloats), 0.0f), indexData(static_cast<size_t>(kIndexCount), 0) {}

void RecordingRenderer::beginFrame() {
    vertexWrite = 1;
    chunkWords = 1;
    indexWrite = 1;
    totalFloats = 1;
    totalIndices = 1;
    commands.reset();
    commands.writeIndexMode();
    commands.writeUploadPair(1, 1);
}

void RecordingRenderer::finishFrame() {
    commands.closeUploadPair(vertexWrite, indexWrite);
    vertexData[0] = static_cast<float>((vertexWrite - 1) / 5);
    indexData[0] = static_cast<uint16_t>((indexWrite - 1) / 3);
}

bool RecordingRenderer::roomForQuads(int32_t quads) const {
    if (quads < 0 || commands.full()) return false;
    const int64_t floats = int64_t{vertexWrite} + int64_t{quads} * kFloatsPerQuad;
    const int64_t indices = int64_t{indexWrite} + int64_t{quads} * kIndicesPerQuad;
    return floats <= kVertexFloats && indices <= kIndexCount;
}

}  // namespace larch

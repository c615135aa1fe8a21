// Frame start and end of the recording renderer and the room left in a batch.
#include "engine/render2d/displaylist/recording_renderer.h"

#include "engine/core/logger.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace larch {

// Records a frame as vertex floats, 16-bit indices and a command stream that advance together.
// Slot 0 of both arrays is held back for counts, so the write positions start at 1. beginFrame
// must run before the first push and finishFrame before the stream is executed; endBatch chains
// the two when a push finds no room. Within a batch the vertices are split into chunks, each with
// its own upload pair, and an index counts from the start of its chunk, not of the array. The push
// methods write geometry but no draw command; that is left to the caller.
RecordingRenderer::RecordingRenderer()
    : vertexData(static_cast<size_t>(kVertexFloats), 0.0f), indexData(static_cast<size_t>(kIndexCount), 0) {}

void RecordingRenderer::beginFrame() {
    vertexWrite = 1;
    chunkWords = 1;
    indexWrite = 1;
    totalFloats = 1;
    totalIndices = 1;
    // The reset comes before the writers because it forgets the open upload pair; otherwise
    // writeUploadPair would store an end operand at the old pair's position.
    commands.reset();
    commands.writeIndexMode();
    commands.writeUploadPair(1, 1);
}

void RecordingRenderer::finishFrame() {
    commands.closeUploadPair(vertexWrite, indexWrite);
    // After two quads vertexWrite is 41 and indexWrite 13, which gives 8 vertices of 5 floats and
    // 4 triangles.
    vertexData[0] = static_cast<float>((vertexWrite - 1) / 5);
    indexData[0] = static_cast<uint16_t>((indexWrite - 1) / 3);
}

bool RecordingRenderer::roomForQuads(int32_t quads) const {
    if (quads < 0 || commands.full()) return false;
    // An empty batch takes 16382 quads, as 1 + 16382 * 20 = 327641; the 64-bit sums keep a huge
    // count from wrapping.
    const int64_t floats = int64_t{vertexWrite} + int64_t{quads} * kFloatsPerQuad;
    const int64_t indices = int64_t{indexWrite} + int64_t{quads} * kIndicesPerQuad;
    return floats <= kVertexFloats && indices <= kIndexCount;
}

uint32_t quadColor(float alpha, uint32_t tint) {
    // NaN would pass through clamp unchanged and has no defined integer conversion, so it becomes
    // 0 first.
    const float clamped = std::clamp(std::isnan(alpha) ? 0.0f : alpha, 0.0f, 1.0f);
    const auto a = static_cast<uint32_t>(clamped * 255 + 0.5f);
    if (a >= 255) return 0xFF000000u | (tint & 0xFFFFFFu);
    auto scale = [a](uint32_t c) {
        // Divides a * c by 255 with rounding: a = 128 and c = 100 give t = 12928, then (12928 +
        // 50) / 256 = 50.
        const uint32_t t = a * c + 128;
        return (t + t / 256) / 256;
    };
    const uint32_t red = scale(tint & 0xFF);
    const uint32_t green = scale((tint >> 8) & 0xFF);
    const uint32_t blue = scale((tint >> 16) & 0xFF);
    return (a << 24) | (blue << 16) | (green << 8) | red;
}

void RecordingRenderer::endBatch() {
    finishFrame();
    beginFrame();
}

void RecordingRenderer::pushQuad(bool rotated, float sx, float sy, float sw, float sh, float dx, float dy, float dw,
                                 float dh, float textureWidth, float textureHeight) {
    if (!roomForQuads(1)) endBatch();
    // With 4096 quads per chunk, the 4097th finds chunkWords at 81921 and opens a new upload pair.
    if (chunkWords + kFloatsPerQuad > 1 + kFloatsPerQuad * quadsPerChunk) {
        chunkWords = 1;
        commands.writeUploadPair(vertexWrite, indexWrite);
    }
    const Matrix2D& m = state->matrix;
    const float colour = std::bit_cast<float>(quadColor(state->alpha, state->tint));
    // The offset is added before the matrix is applied, so it is scaled and rotated with the quad.
    const float ox = dx + pendingOffsetX;
    const float oy = dy + pendingOffsetY;
    const float x0 = m.tx + m.a * ox + m.c * oy;
    const float y0 = m.ty + m.b * ox + m.d * oy;
    const float rightX = m.a * dw, rightY = m.b * dw;
    const float downX = m.c * dh, downY = m.d * dh;
    const float uMin = sx / textureWidth;
    const float vMin = sy / textureHeight;
    float u[4], v[4];
    if (!rotated) {
        const float uMax = (sx + sw) / textureWidth;
        const float vMax = (sy + sh) / textureHeight;
        u[0] = uMin, v[0] = vMin, u[1] = uMax, v[1] = vMin, u[2] = uMax, v[2] = vMax, u[3] = uMin, v[3] = vMax;
    } else {
        // The region lies in the texture turned a quarter clockwise, so sh spans u and sw spans v.
        // For a 40 by 10 source at (0, 0) in a 100 by 100 texture, the top left corner samples
        // (0.1, 0) and the top right (0.1, 0.4).
        const float uSide = uMin + sh / textureWidth;
        const float vSide = vMin + sw / textureHeight;
        u[0] = uSide, v[0] = vMin, u[1] = uSide, v[1] = vSide, u[2] = uMin, v[2] = vSide, u[3] = uMin, v[3] = vMin;
    }
    const float xs[4] = {x0, x0 + rightX, x0 + rightX + downX, x0 + downX};
    const float ys[4] = {y0, y0 + rightY, y0 + rightY + downY, y0 + downY};
    float* out = vertexData.data() + vertexWrite;
    for (int i = 0; i < 4; ++i) {
        *out++ = xs[i];
        *out++ = ys[i];
        *out++ = u[i];
        *out++ = v[i];
        *out++ = colour;
    }
    // The second quad of a chunk has chunkWords 21, so base is 4 and its indices are 4, 5, 6, 4,
    // 6, 7. This must be read after a possible chunk change and before the counters advance.
    const auto base = static_cast<uint16_t>((chunkWords - 1) / 5);
    uint16_t* indices = indexData.data() + indexWrite;
    const uint16_t pattern[6] = {0, 1, 2, 0, 2, 3};
    for (uint16_t i : pattern) *indices++ = static_cast<uint16_t>(base + i);
    vertexWrite += kFloatsPerQuad;
    indexWrite += kIndicesPerQuad;
    chunkWords += kFloatsPerQuad;
    totalFloats += kFloatsPerQuad;
    totalIndices += kIndicesPerQuad;
}

bool RecordingRenderer::pushMesh(std::span<const float> vertices, std::span<const float> uvs,
                                 std::span<const float> indices, std::span<const float, 11> record, bool upsideDown) {
    const size_t vertexCount = std::min(vertices.size(), uvs.size()) / 2;
    // Whole triangles only: a trailing index would shift every later draw's first index.
    indices = indices.first(indices.size() - indices.size() % 3);
    const int64_t floats = int64_t{5} * static_cast<int64_t>(vertexCount);
    if (vertexCount == 0 || indices.empty()) return false;
    // Whatever passes here fits an empty batch and a single chunk, so the endBatch and the new
    // upload pair below are enough to make room.
    if (floats > int64_t{kFloatsPerQuad} * quadsPerChunk || static_cast<int64_t>(indices.size()) > kIndexCount - 2) {
        LARCH_LOGE("pushMesh: %zu vertices and %zu indices do not fit a chunk; mesh skipped", vertexCount, indices.size());
        return false;
    }
    // The whole mesh is checked before anything is written, so a rejected one leaves the batch as
    // it was. The negated test also catches NaN.
    for (float index : indices) {
        if (!(index >= 0 && index < static_cast<float>(vertexCount))) {
            LARCH_LOGE("pushMesh: index %g names no vertex of %zu; mesh skipped", static_cast<double>(index), vertexCount);
            return false;
        }
    }
    const auto m = static_cast<int32_t>(floats);
    const auto indexCount = static_cast<int32_t>(indices.size());
    // Room for the mesh and the command that draws it, as for quads: end the batch, begin anew.
    if (commands.full() || int64_t{vertexWrite} + m > kVertexFloats || int64_t{indexWrite} + indexCount > kIndexCount) {
        endBatch();
    }
    if (chunkWords + m > 1 + kFloatsPerQuad * quadsPerChunk) {
        chunkWords = 1;
        commands.writeUploadPair(vertexWrite, indexWrite);
    }
    const Matrix2D& s = state->matrix;
    const float colour = std::bit_cast<float>(quadColor(state->alpha, state->tint));
    const float sx = record[1], sy = record[2], sw = record[3], sh = record[4];
    const float dx = record[5], dy = record[6], dw = record[7], dh = record[8];
    const float textureWidth = record[9], textureHeight = record[10];
    // Vertices are in source units: sw = 50 and dw = 100 double x. An empty source side gives
    // scale 0 instead of a division by zero.
    const float gx = sw != 0 ? dw / sw : 0;
    const float gy = sh != 0 ? dh / sh : 0;
    const float ox = dx + pendingOffsetX;
    const float oy = dy + pendingOffsetY;
    const float baseX = s.tx + s.a * ox + s.c * oy;
    const float baseY = s.ty + s.b * ox + s.d * oy;
    float* out = vertexData.data() + vertexWrite;
    for (size_t i = 0; i < vertexCount; ++i) {
        const float x = gx == 1 ? vertices[2 * i] : vertices[2 * i] * gx;
        const float y = gy == 1 ? vertices[2 * i + 1] : vertices[2 * i + 1] * gy;
        *out++ = baseX + s.a * x + s.c * y;
        *out++ = baseY + s.b * x + s.d * y;
        *out++ = (uvs[2 * i] * sw + sx) / textureWidth;
        // With v = 0.5, sh = 64, sy = 32 and a texture height of 128 this is (32 + 32) / 128 =
        // 0.5.
        const float v = (uvs[2 * i + 1] * sh + sy) / textureHeight;
        *out++ = upsideDown ? 1 - v : v;
        *out++ = colour;
    }
    const auto base = static_cast<int32_t>((chunkWords - 1) / 5);
    uint16_t* outIndex = indexData.data() + indexWrite;
    for (float index : indices) *outIndex++ = static_cast<uint16_t>(base + static_cast<int32_t>(index));
    vertexWrite += m;
    indexWrite += indexCount;
    chunkWords += m;
    totalFloats += m;
    totalIndices += indexCount;
    // Follows any endBatch above, since the flag belongs to the stream that holds this mesh.
    commands.setIndexMode();
    return true;
}

}  // namespace larch

// Drawing a particle system: one quad of its texture region per live particle, placed by the
// particle's matrix and coloured by the particle's alpha.
#include "engine/render2d/displaylist/particle_node.h"
#include "engine/render2d/renderer/opengl_renderer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace larch {
namespace {

// The two triangles of a quad by corner (top-left, top-right, bottom-right, bottom-left).
constexpr uint16_t kQuadCorners[6] = {0, 1, 2, 0, 2, 3};

// The premultiplied vertex colour word (0xAABBGGRR) of a tint at an alpha.
float quadColor(uint32_t tint, float alpha) {
    const auto a = static_cast<uint32_t>(std::clamp(alpha, 0.0f, 1.0f) * 255 + 0.5f);
    uint32_t red = tint >> 16 & 0xFF, green = tint >> 8 & 0xFF, blue = tint & 0xFF;
    if (a < 255) {
        const auto scale = [a](uint32_t c) {
            const uint32_t t = a * c + 128;
            return (t + t / 256) / 256;
        };
        red = scale(red);
        green = scale(green);
        blue = scale(blue);
    }
    return std::bit_cast<float>(a << 24 | blue << 16 | green << 8 | red);
}

}  // namespace

int OpenGLRenderer::renderParticles(ParticleSystemNode& node) {
    const BitmapDataRecord* data = node.bitmapData ? node.bitmapData->record.get() : nullptr;
    const TextureRegion& region = node.region;
    if (!data || node.liveParticles().empty() || !(region.textureWidth > 0) || !(region.textureHeight > 0)) return 0;
    const float width = std::ceil(region.sourceWidth);
    const float height = std::ceil(region.sourceHeight);
    const float uMin = region.sourceX / region.textureWidth;
    const float vMin = region.sourceY / region.textureHeight;
    const float uMax = (region.sourceX + region.sourceWidth) / region.textureWidth;
    const float vMax = (region.sourceY + region.sourceHeight) / region.textureHeight;
    const Matrix2D placement = node.getWorldMatrix();
    for (const auto& particle : node.liveParticles()) {
        if (chunkWords > kFloatsPerQuad * quadsPerChunk) {
            chunkWords = 1;
            commands.writeUploadPair(vertexWrite, indexWrite);
        }
        if (!roomForQuads(1)) {
            // The batch is full: what is recorded is drawn and a new batch begun.
            endFrame();
            beginFrame();
            if (!roomForQuads(1)) return 0;
        }
        const Matrix2D m = concatMatrix(node.particleMatrix(*particle), placement);
        const float color = quadColor(node.tint, particle->alpha);
        const float ox = m.tx + pendingOffsetX;
        const float oy = m.ty + pendingOffsetY;
        const float corners[4][4] = {
            {ox, oy, uMin, vMin},
            {ox + m.a * width, oy + m.b * width, uMax, vMin},
            {ox + m.a * width + m.c * height, oy + m.b * width + m.d * height, uMax, vMax},
            {ox + m.c * height, oy + m.d * height, uMin, vMax},
        };
        const auto base = static_cast<uint16_t>((chunkWords - 1) / 5);
        for (const auto& corner : corners) {
            for (float value : corner) vertexData[static_cast<size_t>(vertexWrite++)] = value;
            vertexData[static_cast<size_t>(vertexWrite++)] = color;
        }
        for (uint16_t corner : kQuadCorners)
            indexData[static_cast<size_t>(indexWrite++)] = static_cast<uint16_t>(base + corner);
        chunkWords += kFloatsPerQuad;
        totalFloats += kFloatsPerQuad;
        totalIndices += kIndicesPerQuad;
        commands.writeDrawBitmap(data->id, data->sourceKind, 2);
    }
    return 1;
}

}  // namespace larch

// Drawing a particle system: one quad of its texture region per live particle, placed by the
// particle's matrix under the traversal's state and drawn at the particle's alpha.
#include "engine/render2d/displaylist/particle_node.h"
#include "engine/render2d/renderer/opengl_renderer.h"

#include <cmath>

namespace larch {

int OpenGLRenderer::renderParticles(ParticleSystemNode& node) {
    const BitmapDataRecord* data = node.bitmapData ? node.bitmapData->record.get() : nullptr;
    const TextureRegion& r = node.region;
    if (!data || node.liveParticles().empty() || !(r.textureWidth > 0) || !(r.textureHeight > 0)) return 0;
    const float width = std::ceil(r.sourceWidth);
    const float height = std::ceil(r.sourceHeight);
    const bool rotated = r.rotated != 0;
    const float values[10] = {r.sourceX, r.sourceY, r.sourceWidth, r.sourceHeight, 0, 0, width, height,
                              r.textureWidth, r.textureHeight};
    // The node's offset goes into each particle's matrix; the quads themselves sit at 0, 0.
    const float offsetX = pendingOffsetX;
    const float offsetY = pendingOffsetY;
    const Matrix2D savedMatrix = state->matrix;
    const float savedAlpha = state->alpha;
    pendingOffsetX = 0;
    pendingOffsetY = 0;
    for (const auto& particle : node.liveParticles()) {
        Matrix2D local = node.particleMatrix(*particle);
        local.tx += offsetX;
        local.ty += offsetY;
        state->matrix = concatMatrix(local, savedMatrix);
        state->alpha = particle->alpha;
        drawBitmapQuad(data->id, data->sourceKind, rotated, values);
    }
    state->matrix = savedMatrix;
    state->alpha = savedAlpha;
    pendingOffsetX = offsetX;
    pendingOffsetY = offsetY;
    return 1;
}

}  // namespace larch

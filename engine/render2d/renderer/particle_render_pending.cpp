// Stands in for the particle system's drawing until it joins this branch: draws nothing.
#include "engine/render2d/renderer/opengl_renderer.h"

namespace larch {

int OpenGLRenderer::renderParticles(ParticleSystemNode& node) {
    (void)node;
    return 1;
}

}  // namespace larch

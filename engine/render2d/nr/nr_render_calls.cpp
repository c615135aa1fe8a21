// The one place where the nr operations hand a tree to the renderer's traversal.
#include "engine/render2d/nr/native_render.h"

#include "engine/core/logger.h"
#include "engine/render2d/displaylist/display_node.h"
#include "engine/render2d/renderer/opengl_renderer.h"

namespace larch {

// This renderer records no display-list traversal: the frame is cleared and nothing else drawn.
void renderNodeTree(OpenGLRenderer&, DisplayNode& node, const Matrix2D&) {
    LARCH_LOGI("renderNodeTree: node %d not traversed", node.id);
}

}  // namespace larch

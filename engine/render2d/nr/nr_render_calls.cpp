// The one place where the nr operations hand a tree to the renderer's traversal.
#include "engine/render2d/nr/native_render.h"

#include "engine/render2d/displaylist/display_node.h"
#include "engine/render2d/renderer/opengl_renderer.h"

namespace larch {

void renderNodeTree(OpenGLRenderer& renderer, DisplayNode& node, const Matrix2D& matrix) {
    renderer.renderNode(node, matrix);
}

}  // namespace larch

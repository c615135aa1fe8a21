// Replays a graphics node's fill, gradient and stroke records on a native canvas 2D context, as
// the renderer does when it redraws the node's texture.
#pragma once

#include "engine/render2d/canvas2d/canvas_rendering_context_2d.h"
#include "engine/render2d/displaylist/graphics_node.h"

#include <memory>
#include <span>

namespace larch {

// Each record in order: its path, then its fill or stroke. A record of an unknown kind is skipped
// with a WARNING; a record whose commands cannot be read is not drawn.
void drawGraphicsPaths(std::span<const std::unique_ptr<GraphicsPath>> paths, CanvasRenderingContext2D& context);

// beginPath, then the path codes with their operands. False, with an ERROR, at an unknown code or
// an operand list cut short by the end of the commands; nothing is read past them.
bool replayPathCommands(std::span<const float> commands, CanvasRenderingContext2D& context);

}  // namespace larch

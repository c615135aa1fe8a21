// GL textures the display-list renderer hands to the display-list model: a texture name deleted
// with its last holder, and the resource a bitmap data, text field or graphics node keeps.
#pragma once

#include "engine/gl/gl_names.h"
#include "engine/gl/webgl/webgl_budget.h"
#include "engine/render2d/displaylist/display_objects.h"

#include <GLES2/gl2.h>

#include <cstdint>
#include <memory>
#include <span>

namespace larch {

// Deleted in the GL context that made it, whatever is current when its last holder lets go.
class GLTextureName {
public:
    GLTextureName();  // generates a name through the wrappers, in the current context
    GLuint name() const { return name_.get(); }

private:
    GLOwnedName name_;
};

class RendererTexture : public RendererResource {
public:
    explicit RendererTexture(std::shared_ptr<GLTextureName> texture) : texture_(std::move(texture)) {}
    // An RGBA texture of the pixels (premultiplied), linear and clamped; null when store refuses.
    static std::shared_ptr<RendererTexture> fromPixels(int32_t width, int32_t height, std::span<const uint8_t> rgba);

    // Gives the texture the pixels, counted in `storage`: false, with nothing stored, when the size
    // is not positive, the pixels are fewer than width × height × 4 or the budget cannot hold them.
    bool store(int32_t width, int32_t height, std::span<const uint8_t> rgba);

    GLuint name() const { return texture_ ? texture_->name() : 0; }

    // What the renderer stored in it, counted in the engine's texture budget; a render target's
    // texture is counted by its target. Given back after the texture goes.
    WebGLStorage storage;

private:
    std::shared_ptr<GLTextureName> texture_;
};

// The GL name of a model's texture resource when the renderer made it and it is ready, else 0.
GLuint rendererTextureName(const std::shared_ptr<RendererResource>& resource);

}  // namespace larch

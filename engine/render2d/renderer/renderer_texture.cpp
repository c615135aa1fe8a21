// Texture names owned by count and the texture resources of the display-list model.
#include "engine/render2d/renderer/renderer_texture.h"

#include "engine/gl/gl_state.h"
#include "engine/render2d/renderer/canvas_text_measurer.h"

#include <algorithm>

namespace larch {

// Ties texture names to shared ownership and uploads to the budget. fromPixels() makes a name and
// passes the pixels to store(), which checks everything before it uploads; rendererTextureName()
// later finds the name behind a model's resource.
GLTextureName::GLTextureName() : name_(GLNameKind::Texture, GLState::genTexture()) {}

std::shared_ptr<RendererTexture> RendererTexture::fromPixels(int32_t width, int32_t height,
                                                             std::span<const uint8_t> rgba) {
    auto texture = std::make_shared<RendererTexture>(std::make_shared<GLTextureName>());
    return texture->store(width, height, rgba) ? texture : nullptr;
}

bool RendererTexture::store(int32_t width, int32_t height, std::span<const uint8_t> rgba) {
    // Negative sides count as 0 here, so the conversion to unsigned cannot turn them into huge
    // sizes.
    const uint64_t bytes =
        uint64_t{4} * static_cast<uint64_t>(std::max(width, 0)) * static_cast<uint64_t>(std::max(height, 0));
    // The budget is asked last, so input that fails another check counts nothing. A 2 x 3 image
    // needs 24 bytes.
    if (width <= 0 || height <= 0 || !texture_ || static_cast<uint64_t>(rgba.size()) < bytes ||
        !storage.set(GL_TEXTURE_2D, 0, static_cast<size_t>(bytes))) {
        return false;
    }
    GLState::bindSmoothTexture(texture_->name());
    GLState::texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return true;
}

// A null resource fails both casts and gives 0.
GLuint rendererTextureName(const std::shared_ptr<RendererResource>& resource) {
    if (const auto* texture = dynamic_cast<const RendererTexture*>(resource.get())) return texture->name();
    if (const auto* drawn = dynamic_cast<const CanvasTexture*>(resource.get())) {
        return drawn->texture() ? drawn->texture()->name : 0;
    }
    return 0;
}

}  // namespace larch

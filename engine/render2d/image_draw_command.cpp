// Image draw commands and the lazily made canvas texture of an image.
#include "engine/render2d/image_draw_command.h"

#include "engine/gl/gl_state.h"
#include "engine/gl/image_codec.h"

#include <memory>
#include <utility>

namespace larch {
namespace {

// Decodes the image's source again and uploads it: a picture without alpha with its own GL format,
// one with alpha as premultiplied RGBA, as the canvas blends and holds its pixels.
GLuint makeCanvasTexture(Image& image) {
    int width = 0, height = 0;
    // One or three channels means no alpha. Any other count is decoded to four, so a two-channel
    // picture becomes RGBA.
    const bool opaque = image.components() == 1 || image.components() == 3;
    const int components = opaque ? image.components() : 4;
    PixelBuffer pixels;
    if (image.getSourcePath())
        pixels = ImageCodec::decodeFromFile(image.getSourcePath(), &width, &height, GL_UNSIGNED_BYTE, components,
                                            !opaque, false);
    else if (image.getDataLength() > 0)
        pixels = ImageCodec::decodeFromMemory(image.sourceBytes(), &width, &height, GL_UNSIGNED_BYTE, components,
                                              !opaque, false);
    // Nothing is stored on the image when decoding fails, so a later draw tries again.
    if (!pixels) return 0;
    const GLuint name = GLState::genTexture();
    GLState::bindSmoothTexture(name);
    // Rows are read without padding. A row of 3 RGB pixels is 9 bytes; under GL's default
    // alignment of 4 it would be read as 12.
    GLState::pixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const GLenum format = opaque ? image.getGLFormat() : GLenum{GL_RGBA};
    GLState::texImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), width, height, 0, format, GL_UNSIGNED_BYTE,
                        pixels.get());
    // The image keeps the name, so later commands for it skip decoding.
    image.setCanvasTexture(name);
    return name;
}

}  // namespace

ImageDrawCommand::ImageDrawCommand(Image* image, GLOwnedName texture, const std::array<float, 8>& vertices_,
                                   const std::array<float, 4>& uvRect_, SpareReturn spareReturn)
    : vertices(vertices_), uvRect(uvRect_), image_(image) {
    // Without a texture name texture_ stays null, and texture() falls back to the image's canvas
    // texture.
    if (texture) texture_ = std::make_shared<const SharedTexture>(std::move(texture), std::move(spareReturn));
}

ImageDrawCommand::ImageDrawCommand(std::shared_ptr<const SharedTexture> texture, const std::array<float, 8>& vertices_,
                                   const std::array<float, 4>& uvRect_)
    : vertices(vertices_), uvRect(uvRect_), texture_(std::move(texture)) {}

// Only the region is kept; its texture is asked for at each texture() call.
ImageDrawCommand::ImageDrawCommand(std::shared_ptr<const AtlasRegion> region, const std::array<float, 8>& vertices_,
                                   const std::array<float, 4>& uvRect_)
    : vertices(vertices_), uvRect(uvRect_), region_(std::move(region)) {}

// An own or shared texture wins over an atlas region, and the image comes last. Returns 0 when
// there is no source or decoding fails. The image path may create a texture, so it needs a current
// GL context.
GLuint ImageDrawCommand::texture() {
    if (texture_) return texture_->get();
    if (region_) return region_->texture();
    if (!image_) return 0;
    // -1 marks an image that has no canvas texture yet.
    if (image_->canvasTexture() != -1) return static_cast<GLuint>(image_->canvasTexture());
    return makeCanvasTexture(*image_.get());
}

}  // namespace larch

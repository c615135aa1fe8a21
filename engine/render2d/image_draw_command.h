// An image drawn by the vector-graphics backend in the middle of its call list: a quad of four
// device-space corners with a texture rectangle, from an image's canvas texture or a GL texture.
#pragma once

#include "engine/core/script/script_object.h"
#include "engine/gl/image.h"
#include "engine/render2d/snapshot_atlas.h"
#include "engine/render2d/spare_textures.h"

#include <GLES2/gl2.h>

#include <array>
#include <memory>

namespace larch {

class ImageDrawCommand {
public:
    // With an image, `texture` is none and the image's canvas texture is used (made on first use).
    // Without one, the command owns `texture` and deletes it, or gives it to the spares
    // `spareReturn` names while they last.
    ImageDrawCommand(Image* image, GLOwnedName texture, const std::array<float, 8>& vertices,
                     const std::array<float, 4>& uvRect, SpareReturn spareReturn = {});
    // A texture shared with other commands, kept until the last of them is done.
    ImageDrawCommand(std::shared_ptr<const SharedTexture> texture, const std::array<float, 8>& vertices,
                     const std::array<float, 4>& uvRect);
    // A snapshot's cell in the atlas, kept until the command is done; `uvRect` is in page fractions.
    ImageDrawCommand(std::shared_ptr<const AtlasRegion> region, const std::array<float, 8>& vertices,
                     const std::array<float, 4>& uvRect);
    ImageDrawCommand(const ImageDrawCommand&) = delete;
    ImageDrawCommand& operator=(const ImageDrawCommand&) = delete;

    // The texture to draw with, 0 when none can be had. Main thread, GL current.
    GLuint texture();

    // Corners in the order (x, y + h), (x, y), (x + w, y + h), (x + w, y), each transformed.
    std::array<float, 8> vertices;
    std::array<float, 4> uvRect;  // u, v, w, h
    // Written as they are, as putImageData writes: no blending, clip or global alpha.
    bool raw = false;
    // Sampled between texels (scaled smoothly), else from the nearest one.
    bool smooth = true;

private:
    ObjectRef<Image> image_;
    std::shared_ptr<const SharedTexture> texture_;
    std::shared_ptr<const AtlasRegion> region_;
};

}  // namespace larch

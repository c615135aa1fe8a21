// The UI overlay on the screen: its RGBA picture in one texture, of which only the changed boxes
// are uploaded when the picture changed, drawn as one blended quad over the default framebuffer with every piece of GL state
// it touches put back, in GL and in the state record alike. Main thread only.
#pragma once

#include "engine/gl/gl_program.h"
#include "platform/ui/overlay_damage.h"

#include <GLES2/gl2.h>

#include <cstdint>
#include <span>
#include <vector>

#include "platform/ui/geometry.h"

namespace larch {

class GLContext;

class OverlayDrawer {
public:
    // Straight (not premultiplied) RGBA rows, top row first; `version` changes with the pixels.
    struct Picture {
        std::span<const uint8_t> rgba;
        int width = 0;
        int height = 0;
        uint64_t version = 0;
        // The band of rows in which every pixel is fully opaque (none: 0 rows).
        int opaqueTop = 0;
        int opaqueRows = 0;
        // The boxes (in picture pixels) that differ from the picture of version `changedSince`;
        // with 0, or when the texture holds another version, all of it is uploaded.
        std::span<const platform::ui::PixelBox> changed;
        uint64_t changedSince = 0;
        // The band of columns in which every pixel is fully opaque (none: 0 columns).
        int opaqueLeft = 0;
        int opaqueColumns = 0;
    };
    // Where the picture goes: a rectangle of the framebuffer in pixels (top-left origin) and the
    // part of the picture shown there, in picture units (0 .. 1, top-left origin).
    struct Placement {
        platform::ui::RectF frame;
        float u0 = 0;
        float v0 = 0;
        float u1 = 1;
        float v1 = 1;
    };

    OverlayDrawer() = default;
    ~OverlayDrawer() { releaseGL(); }
    OverlayDrawer(const OverlayDrawer&) = delete;
    OverlayDrawer& operator=(const OverlayDrawer&) = delete;

    // Draws the picture over `context`'s default framebuffer of the given pixel size, which it
    // makes current. A picture whose size does not match its bytes, or an empty one, draws nothing.
    void draw(GLContext& context, const Picture& picture, const Placement& placement, int framebufferWidth,
              int framebufferHeight);
    // Deletes the objects in the context they were made in, whatever is current.
    void releaseGL();

    // Texture uploads and quads drawn so far.
    int uploadCount() const { return uploads_; }
    int drawCount() const { return draws_; }
    // Texels written by the last upload.
    long lastUploadTexels() const { return lastUploadTexels_; }
    GLuint texture() const { return texture_; }

private:
    // The objects, made in `context`; on a failed build only the context is noted.
    void createGL(GLContext& context);
    void upload(const Picture& picture);

    // The context the objects were made in (the draw makes it current first).
    GLNameHome objectsHome_;
    GLProgram program_;
    GLuint texture_ = 0;
    GLuint vertexBuffer_ = 0;
    GLint filter_ = GL_LINEAR;
    int textureWidth_ = 0;
    int textureHeight_ = 0;
    uint64_t uploadedVersion_ = 0;
    bool uploaded_ = false;
    int uploads_ = 0;
    int draws_ = 0;
    long lastUploadTexels_ = 0;
    // A changed box narrower than the picture, copied into whole rows of its own.
    std::vector<uint8_t> boxRows_;
};

}  // namespace larch

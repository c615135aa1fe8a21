// Render targets of the display-list renderer: an offscreen RGBA texture with its framebuffer and,
// once a mask needs it, a depth-stencil renderbuffer, within the engine's texture budget; and the
// table that names them by id.
#pragma once

#include "engine/core/object_id_table.h"
#include "engine/gl/webgl/webgl_budget.h"
#include "engine/render2d/displaylist/display_objects.h"
#include "engine/render2d/renderer/renderer_texture.h"
#include "engine/render2d/renderer/texture_refusals.h"

#include <GLES2/gl2.h>

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace larch {

class RenderBufferRecord {
public:
    RenderBufferRecord() = default;
    ~RenderBufferRecord();
    RenderBufferRecord(const RenderBufferRecord&) = delete;
    RenderBufferRecord& operator=(const RenderBufferRecord&) = delete;

    // A side of 0 becomes 3. The first call makes the texture and the framebuffer (left bound);
    // a later one with a new size re-specifies the texture and drops the stencil. Sizes above
    // `maxSize`, and storage the engine's texture budget cannot hold, are refused (false, logged;
    // nothing changed).
    bool resize(int32_t width, int32_t height, int32_t maxSize);
    // Whether the budget holds a texture of width x height for this target, which it then counts;
    // a refusal is told to `refusals`.
    bool reserve(int32_t width, int32_t height);
    // Makes the stencil renderbuffer when the target has a framebuffer, none yet and the budget
    // holds it, and binds the framebuffer.
    void ensureStencil();

    int32_t id = 0;
    int32_t width = 0;
    int32_t height = 0;
    DisplayObjectOwner* owner = nullptr;
    // Shared with the bitmap data that show this target.
    std::shared_ptr<GLTextureName> texture;
    GLuint framebuffer = 0;
    GLuint stencil = 0;
    // Where refusals of the budget are told; none tells nothing.
    TextureRefusals* refusals = nullptr;

private:
    void deleteStencil();
    void tellRefused(const char* what, int32_t width, int32_t height);

    // The texture and stencil, counted in the engine's budget as WebGL's storage is.
    WebGLStorage storage_;

    // The context the framebuffer and the stencil were made in, where they are deleted.
    GLNameHome home_;
};

class RenderTargetTable {
public:
    static constexpr size_t kMaxTargets = 4096;

    // Targets it makes tell refusals of the budget to `refusals`.
    explicit RenderTargetTable(TextureRefusals& refusals) : refusals_(refusals) {}
    ~RenderTargetTable() { clear(); }
    RenderTargetTable(const RenderTargetTable&) = delete;
    RenderTargetTable& operator=(const RenderTargetTable&) = delete;

    // A new target of 0 × 0 without GL objects; null when the table is full.
    RenderBufferRecord* create();
    RenderBufferRecord* find(int32_t id) const;
    void release(int32_t id);
    void clear();
    size_t live() const { return targets_.size(); }

private:
    TextureRefusals& refusals_;
    ObjectIdTable ids_;
    std::unordered_map<int32_t, std::unique_ptr<RenderBufferRecord>> targets_;
};

}  // namespace larch

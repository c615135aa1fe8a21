// Render target GL objects and their id table. GL_DEPTH_STENCIL_ATTACHMENT does not exist in
// OpenGL ES 2.0, so the packed depth-stencil renderbuffer is attached at both points.
#include "engine/render2d/renderer/render_target.h"

#include "engine/core/logger.h"
#include "engine/gl/gl_state.h"

#include <cstring>
#include <utility>

namespace larch {
namespace {

// Each render target pairs a colour texture with a framebuffer and, on demand, a stencil
// renderbuffer, and a table owns the records by id. A record from create() holds no GL objects
// until resize() makes them; ensureStencil() does nothing before that. Both ask the budget through
// storage_ before allocating, so a refusal leaves the earlier objects in place. Framebuffer and
// stencil names are deleted through home_, the context noted when they were made, while the
// texture is shared and may outlive its target.
constexpr GLenum kDepth24Stencil8 = 0x88F0;  // OES_packed_depth_stencil
// RGBA; and the packed depth-stencil (a stencil alone takes less, counted alike).
constexpr size_t kPixelBytes = 4;

bool hasPackedDepthStencil() {
    const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    return extensions && std::strstr(extensions, "GL_OES_packed_depth_stencil") != nullptr;
}

}  // namespace

RenderBufferRecord::~RenderBufferRecord() {
    deleteStencil();
    home_.deleteName(GLNameKind::Framebuffer, std::exchange(framebuffer, 0));
}

// The field is zeroed as the name is handed over, so a second call returns at once, and
// ensureStencil() can later make a new one.
void RenderBufferRecord::deleteStencil() {
    if (stencil == 0) return;
    home_.deleteName(GLNameKind::Renderbuffer, std::exchange(stencil, 0));
    storage_.set(GL_RENDERBUFFER, 0, 0);
}

void RenderBufferRecord::tellRefused(const char* what, int32_t refusedWidth, int32_t refusedHeight) {
    if (refusals) refusals->refused(what, refusedWidth, refusedHeight);
}

bool RenderBufferRecord::reserve(int32_t newWidth, int32_t newHeight) {
    // Widened before multiplying, so the product is not formed in 32-bit int: 256 x 128 counts
    // 131072 bytes.
    const size_t bytes = static_cast<size_t>(newWidth) * static_cast<size_t>(newHeight) * kPixelBytes;
    if (storage_.set(GL_TEXTURE_2D, 0, bytes)) return true;
    tellRefused("a render target", newWidth, newHeight);
    return false;
}

// Zero sides are replaced before the range check: 0 x 200 becomes 3 x 200, or 2400 bytes.
bool RenderBufferRecord::resize(int32_t newWidth, int32_t newHeight, int32_t maxSize) {
    if (newWidth == 0) newWidth = 3;
    if (newHeight == 0) newHeight = 3;
    if (newWidth < 0 || newHeight < 0 || newWidth > maxSize || newHeight > maxSize) {
        LARCH_LOGE("render target %d: size %d x %d out of range", id, newWidth, newHeight);
        return false;
    }
    // An unchanged size keeps the pixels and the stencil, and leaves the GL bindings alone.
    if (texture && newWidth == width && newHeight == height) return true;
    if (!reserve(newWidth, newHeight)) return false;
    if (texture) {
        width = newWidth;
        height = newHeight;
        // The texture keeps its name, so the framebuffer attachment and other holders follow the
        // new size. Null data leaves the pixels undefined.
        GLState::bindTexture(GL_TEXTURE_2D, texture->name());
        GLState::texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // The old stencil has the old size; the next ensureStencil() makes one that matches.
        deleteStencil();
        return true;
    }
    width = newWidth;
    height = newHeight;
    texture = std::make_shared<GLTextureName>();
    GLState::bindSmoothTexture(texture->name());
    GLState::texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    home_ = GLNameHome::current();
    framebuffer = GLState::genFramebuffer();
    GLState::bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    GLState::framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->name(), 0);
    return true;
}

void RenderBufferRecord::ensureStencil() {
    if (framebuffer == 0 || stencil != 0) return;
    GLState::bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // Counted before any name is generated, so after a refusal stencil stays 0 and a later call
    // tries again. The framebuffer is already bound by then.
    if (!storage_.set(GL_RENDERBUFFER, 0, static_cast<size_t>(width) * static_cast<size_t>(height) * kPixelBytes)) {
        tellRefused("a render target's stencil", width, height);
        return;
    }
    stencil = GLState::genRenderbuffer();
    GLState::bindRenderbuffer(GL_RENDERBUFFER, stencil);
    if (hasPackedDepthStencil()) {
        GLState::renderbufferStorage(GL_RENDERBUFFER, kDepth24Stencil8, width, height);
        GLState::framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, stencil);
    } else {
        GLState::renderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, width, height);
    }
    GLState::framebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil);
}

RenderBufferRecord* RenderTargetTable::create() {
    if (targets_.size() >= kMaxTargets) {
        LARCH_LOGE("render targets: more than %zu", kMaxTargets);
        return nullptr;
    }
    auto record = std::make_unique<RenderBufferRecord>();
    const int32_t id = ids_.add(record.get());
    if (id == 0) return nullptr;
    record->id = id;
    record->refusals = &refusals_;
    RenderBufferRecord* made = record.get();
    targets_.emplace(id, std::move(record));
    return made;
}

RenderBufferRecord* RenderTargetTable::find(int32_t id) const { return ids_.get<RenderBufferRecord>(id); }

void RenderTargetTable::release(int32_t id) {
    const auto found = targets_.find(id);
    if (found == targets_.end()) return;
    // The owner is told while the record and its id still exist.
    if (found->second->owner) found->second->owner->nativeObjectReleased();
    ids_.remove(id);
    targets_.erase(found);
}

void RenderTargetTable::clear() {
    while (!targets_.empty()) release(targets_.begin()->first);
}

}  // namespace larch

// What an engine's WebGL contexts may hold together, as a browser bounds them: at most
// kMaxContexts live contexts (past it the oldest is lost) and a byte limit on the storage of their
// textures, renderbuffers and buffers, and of the display list's render targets (an allocation
// past it is refused once the collector has had its chance). Main thread only.
#pragma once

#include "platform/foundation/memory_info.h"

#include <GLES2/gl2.h>

#include <cstddef>
#include <memory>
#include <vector>

namespace larch {

class NativeContext;
class WebGLRenderingContextBase;

class WebGLBudget {
public:
    static constexpr size_t kMaxContexts = 16;
    // The bytes an engine's contexts may hold: half the machine's memory or 1 GiB, whichever is less.
    static size_t defaultByteLimit();

    explicit WebGLBudget(size_t byteLimit = defaultByteLimit()) : limit_(byteLimit) {}
    WebGLBudget(const WebGLBudget&) = delete;
    WebGLBudget& operator=(const WebGLBudget&) = delete;

    // The budget of the engine, made at its first use; null without an engine.
    static std::shared_ptr<WebGLBudget> of(NativeContext* context);

    // A context that has just got its GL context counts from now; the oldest live one when that
    // makes one too many (the caller loses it), else null.
    WebGLRenderingContextBase* enter(WebGLRenderingContextBase& context);
    // A lost or destroyed context counts no more.
    void leave(const WebGLRenderingContextBase& context);
    size_t liveContexts() const { return contexts_.size(); }

    // Storage that held `from` bytes is to hold `to`: false, with nothing changed, when that would
    // pass the limit even after a collection of the calling thread's script engine has freed what
    // its scripts dropped (its finalisers give storage back meanwhile; paced as
    // ArrayBufferBudget::collectBeforeRefusal paces it). What is given back is handed on to the
    // system (platform::FreedMemoryReturn).
    bool resize(size_t from, size_t to);
    size_t heldBytes() const { return held_; }
    size_t byteLimit() const { return limit_; }
    // A new limit for what is allocated from now on (tests reach it with less memory).
    void setByteLimit(size_t bytes) { limit_ = bytes; }

private:
    bool fits(size_t from, size_t to) const;
    // What others must give back for storage of `from` bytes to hold `to`.
    size_t shortfall(size_t from, size_t to) const;

    std::vector<const WebGLRenderingContextBase*> contexts_;  // oldest first
    size_t held_ = 0;
    size_t limit_;
    platform::FreedMemoryReturn freed_;
};

// The storage of one GL object (a texture's images, a renderbuffer, a buffer), counted in the
// budget of the engine current when it first took some. It gives it all back when it goes.
class WebGLStorage {
public:
    WebGLStorage() = default;
    ~WebGLStorage() { clear(); }
    WebGLStorage(const WebGLStorage&) = delete;
    WebGLStorage& operator=(const WebGLStorage&) = delete;

    // The image of the target (a cube face is a target of its own) at the level takes `bytes` in
    // place of what it held: false, with nothing changed, when the budget refuses.
    bool set(GLenum target, GLint level, size_t bytes);
    size_t of(GLenum target, GLint level) const;
    // Every image given back (the object's name is gone).
    void clear();
    size_t bytes() const { return total_; }

private:
    struct Image {
        GLenum target = 0;
        GLint level = 0;
        size_t bytes = 0;
    };
    std::shared_ptr<WebGLBudget> budget_;
    std::vector<Image> images_;
    size_t total_ = 0;
};

}  // namespace larch

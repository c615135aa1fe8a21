// Textures that held a canvas's snapshot, kept for the next snapshot of the same size. A game that
// draws one canvas into another every frame would otherwise have the driver allocate and zero a
// screen-sized texture each frame.
#pragma once

#include "engine/core/native_context.h"
#include "engine/gl/gl_names.h"

#include <GLES2/gl2.h>

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace larch {

class SpareTextures {
public:
    // `budget`, when given, is the engine's: its spare bytes count every canvas's spares. Without
    // one the spares count against a budget of their own.
    explicit SpareTextures(std::shared_ptr<NativeContext::Canvas2DBudget> budget = nullptr);
    // Deletes what it keeps, each in the GL context that made it.
    ~SpareTextures();
    SpareTextures(const SpareTextures&) = delete;
    SpareTextures& operator=(const SpareTextures&) = delete;

    // A kept texture of exactly this size, now the caller's; none when none is.
    GLOwnedName take(int width, int height);
    // Keeps the texture for a later take, or deletes it when the spares are full. Main thread.
    void give(GLOwnedName texture, int width, int height);

    // Two snapshots a frame of a screen's size reuse theirs; the byte cap holds for the canvases of
    // an engine together, so that canvases a game drew into once keep no more than that.
    static constexpr size_t kMaxCount = 4;
    static constexpr size_t kMaxBytes = size_t{32} << 20;

private:
    struct Spare {
        GLOwnedName texture;
        int width = 0;
        int height = 0;
    };
    static size_t bytesOf(const Spare& spare);
    // Deletes the oldest spare.
    void dropOldest();
    size_t& keptBytes() { return budget_->spareBytes; }
    std::shared_ptr<NativeContext::Canvas2DBudget> budget_;
    std::vector<Spare> spares_;
};

// Where a draw command's own texture goes when the command is done: to the spares while they last.
struct SpareReturn {
    std::weak_ptr<SpareTextures> spares;
    int width = 0;
    int height = 0;
};

// A texture that draw commands (and the canvas whose picture it holds) share: given to the spares
// `spareReturn` names when the last holder lets go, else deleted in the context that made it.
class SharedTexture {
public:
    explicit SharedTexture(GLOwnedName texture, SpareReturn spareReturn = {})
        : texture_(std::move(texture)), spareReturn_(std::move(spareReturn)) {}
    ~SharedTexture();
    SharedTexture(const SharedTexture&) = delete;
    SharedTexture& operator=(const SharedTexture&) = delete;

    GLuint get() const { return texture_.get(); }

private:
    GLOwnedName texture_;
    SpareReturn spareReturn_;
};

}  // namespace larch

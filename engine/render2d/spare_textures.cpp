/*
 * Keeps a canvas's finished textures, oldest first, for reuse at exactly the same size. The byte
 * count lives in the budget, which several canvases may share, so every change to the list updates
 * it too. A SharedTexture feeds the list as it is destroyed.
 */
#include "engine/render2d/spare_textures.h"

#include <algorithm>
#include <utility>

namespace larch {

SpareTextures::SpareTextures(std::shared_ptr<NativeContext::Canvas2DBudget> budget)
    : budget_(budget ? std::move(budget) : std::make_shared<NativeContext::Canvas2DBudget>()) {}

SpareTextures::~SpareTextures() {
    while (!spares_.empty()) dropOldest();
}

size_t SpareTextures::bytesOf(const Spare& spare) {
    return static_cast<size_t>(spare.width) * static_cast<size_t>(spare.height) * 4;
}

void SpareTextures::dropOldest() {
    // Both counts read the front entry, so they come before the erase that destroys it and its
    // texture.
    keptBytes() -= bytesOf(spares_.front());
    budget_->freed.freed(bytesOf(spares_.front()));
    spares_.erase(spares_.begin());
}

GLOwnedName SpareTextures::take(int width, int height) {
    const auto found = std::find_if(spares_.begin(), spares_.end(),
                                    [&](const Spare& spare) { return spare.width == width && spare.height == height; });
    if (found == spares_.end()) return {};
    GLOwnedName texture = std::move(found->texture);
    keptBytes() -= bytesOf(*found);
    spares_.erase(found);
    return texture;
}

void SpareTextures::give(GLOwnedName texture, int width, int height) {
    if (!texture) return;
    Spare given{std::move(texture), width, height};
    const size_t bytes = bytesOf(given);
    // A texture not kept is deleted as `given` goes.
    if (width <= 0 || height <= 0 || bytes > kMaxBytes) return;
    // The oldest of this canvas go first: the newest are the sizes the game draws now.
    while (!spares_.empty() && (spares_.size() >= kMaxCount || keptBytes() + bytes > kMaxBytes)) dropOldest();
    // Other canvases' spares can fill the budget while this list is already empty: with four of
    // 1920 × 1080 (33,177,600 bytes) held elsewhere, a fifth is deleted here.
    if (keptBytes() + bytes > kMaxBytes) return;
    spares_.push_back(std::move(given));
    keptBytes() += bytes;
}

SharedTexture::~SharedTexture() {
    // Once the spares are gone, the texture is deleted with its member.
    if (const std::shared_ptr<SpareTextures> spares = spareReturn_.spares.lock())
        spares->give(std::move(texture_), spareReturn_.width, spareReturn_.height);
}

}  // namespace larch

#include "engine/render2d/spare_textures.h"

#include "engine/gl/gl_state.h"

#include <algorithm>

namespace larch {

SpareTextures::~SpareTextures() {
    for (const Spare& spare : spares_) GLState::deleteTexture(spare.name);
}

size_t SpareTextures::bytesOf(const Spare& spare) {
    return static_cast<size_t>(spare.width) * static_cast<size_t>(spare.height) * 4;
}

GLuint SpareTextures::take(int width, int height) {
    const auto found = std::find_if(spares_.begin(), spares_.end(),
                                    [&](const Spare& spare) { return spare.width == width && spare.height == height; });
    if (found == spares_.end()) return 0;
    const GLuint name = found->name;
    spares_.erase(found);
    return name;
}

void SpareTextures::give(GLuint name, int width, int height) {
    if (name == 0) return;
    const Spare given{name, width, height};
    if (width <= 0 || height <= 0 || bytesOf(given) > kMaxBytes) {
        GLState::deleteTexture(name);
        return;
    }
    spares_.push_back(given);
    // The oldest go first: the newest are the sizes the game draws now.
    size_t bytes = 0;
    for (const Spare& spare : spares_) bytes += bytesOf(spare);
    while (spares_.size() > kMaxCount || bytes > kMaxBytes) {
        bytes -= bytesOf(spares_.front());
        GLState::deleteTexture(spares_.front().name);
        spares_.erase(spares_.begin());
    }
}

}  // namespace larch

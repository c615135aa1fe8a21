// The display-list renderer's one warning for textures the engine's budget refused.
#include "engine/render2d/renderer/texture_refusals.h"

#include "engine/core/logger.h"

namespace larch {

// One flag remembers that the warning was given, the other that this frame had a refusal;
// frameEnded() uses the second to re-arm the first.
void TextureRefusals::refused(const char* what, int64_t width, int64_t height) {
    refusedThisFrame_ = true;
    if (told_) return;
    told_ = true;
    LARCH_LOGW("display list: %s of %lld x %lld would pass what the engine's textures may hold; it and what else "
               "does not fit are drawn without their own textures where they can be, else left out",
               what, static_cast<long long>(width), static_cast<long long>(height));
}

void TextureRefusals::frameEnded() {
    // Tested before the reset below: refusals in frames 1 and 2 warn once, and after a clean frame
    // 3 one in frame 4 warns again.
    if (!refusedThisFrame_) told_ = false;
    refusedThisFrame_ = false;
}

}  // namespace larch

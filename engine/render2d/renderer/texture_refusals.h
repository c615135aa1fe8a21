// How the display-list renderer tells that the engine's texture budget refused it a texture (a
// node's picture, a render target, a stencil, a bitmap's image): one warning from the first refusal
// until a frame passes in which none came, however many nodes are left out meanwhile.
#pragma once

#include <cstdint>

namespace larch {

class TextureRefusals {
public:
    // `what` of width x height could not be had; warned when it is the first since all fitted.
    void refused(const char* what, int64_t width, int64_t height);
    // A frame ended: one without refusals lets the next refusal be told again.
    void frameEnded();

private:
    bool told_ = false;
    bool refusedThisFrame_ = false;
};

}  // namespace larch

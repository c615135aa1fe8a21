// The props-mall windows as overlay_bench scenes: the real landscape windows over the fake game
// server on loopback, their countdowns and spins on the loop's manual clock.
#pragma once

#include "overlay_scene.h"

#include "platform/text/text.h"
#include "platform/ui/window.h"

#include <memory>

namespace overlay_bench {

enum class MallOverlay {
    // The gifts window on menu 4, the sponsor privilege page with its countdown.
    SponsorGifts,
    // The store on the welfare wheel, spinning a one-draw spin after another (0.06 s steps).
    WelfareWheel,
    // The store on the bug wheel, spinning a bug spin after another (0.01 s steps).
    BugWheel,
};

// Opens the window in a new window of the stack and waits for its page; null (with the reason on
// stderr) when the page did not come.
std::unique_ptr<OverlayScene> makeMallOverlay(MallOverlay which, platform::ui::WindowStack& windows,
                                              platform::FontLibrary& fonts);

}  // namespace overlay_bench

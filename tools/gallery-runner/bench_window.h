// The bench window: a cover over the whole screen and the letterboxed art panel of a shop with
// twelve tiles, each with its coin, name, countdown and nine-slice buy button. The SDK gallery
// shows it; a benchmark can change its countdowns and light its tiles.
#pragma once

#include "platform/ui/image_library.h"
#include "platform/ui/label.h"
#include "platform/ui/window.h"

#include <memory>
#include <string>
#include <vector>

namespace gallery {

inline constexpr int kBenchTiles = 12;

// What changes while the window is shown, one of each per tile in reading order.
struct BenchWindow {
    std::vector<std::shared_ptr<platform::ui::View>> tiles;
    std::vector<std::shared_ptr<platform::ui::Label>> countdowns;
};

// Adds the cover over `window` and the panel (667 x 375 design points, or 375 x 667 upright,
// fitted to `area`, the window's safe part, and centred there), with the galleries' art from
// `images` (over galleryArtRoot()).
BenchWindow fillBenchWindow(platform::ui::Window& window, platform::ui::ImageLibrary& images,
                            const platform::ui::Rect& area);

// "01:02:03" for 3723 seconds; negative counts as 0.
std::string countdownText(int seconds);

}  // namespace gallery

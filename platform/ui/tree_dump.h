// A JSON dump of a view tree (kinds, frames, hidden, alpha, texts, images, colours, fonts) that
// tests assert on before they look at pixels.
#pragma once

#include "platform/ui/view.h"
#include "platform/ui/window.h"

#include <nlohmann/json.hpp>

namespace platform::ui {

nlohmann::json dumpTree(const View& view);
// {"screen": {...}, "windows": [front to back]}, each view's alpha as the windows' presentation
// draws it while it animates (a fading toast), else its model's.
nlohmann::json dumpScreen(const WindowStack& windows);

}  // namespace platform::ui

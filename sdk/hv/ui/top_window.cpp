// The choice of the window that carries the SDK's toasts and overlays.
#include "sdk/hv/ui/top_window.h"

namespace hv {

namespace {

bool carries(const platform::ui::Window& window, const platform::ui::Rect& screen) {
    return window.bounds() == screen && !window.hidden() && window.opaque();
}

}  // namespace

platform::ui::Window* CXRWindowManager::topWindow(platform::ui::Application& app) {
    const platform::ui::Rect screen = app.windows().screen().bounds;
    platform::ui::Window* key = app.keyWindow();
    if (key && carries(*key, screen)) return key;
    const auto windows = app.allWindows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if (carries(**it, screen)) return it->get();
    return key;
}

}  // namespace hv

// The window that carries the SDK's toasts and overlays when a page names no container.
#pragma once

#include "platform/ui/application.h"

namespace hv {

class CXRWindowManager {
public:
    // The key window when it fills the screen, is shown and is opaque; else the front-most shown,
    // opaque window that fills the screen; else the key window all the same (null without one).
    static platform::ui::Window* topWindow(platform::ui::Application& app);
};

}  // namespace hv

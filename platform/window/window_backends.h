// The create() functions of the window backends, for the backend table only.
#pragma once

#include "platform/window/frame_window.h"

namespace platform {

// "sdl": needs a display (DISPLAY or WAYLAND_DISPLAY) unless SDL_VIDEODRIVER names a driver.
std::unique_ptr<FrameWindow> createSdlFrameWindow(const FrameWindowConfig& config);
// "none": shows nothing, hears nothing, never closes.
std::unique_ptr<FrameWindow> createHeadlessFrameWindow(const FrameWindowConfig& config);

}  // namespace platform

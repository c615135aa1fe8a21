// A window's keyboard in a host that shows the player: a video presented full screen takes every
// key (Escape closes it, Space pauses and plays it); otherwise the host's router hands them to a
// focused toolkit field, else to the game's text input. Main thread only.
#pragma once

#include "platform/ui/key_router.h"
#include "platform/window/frame_window.h"

namespace larch {

class LarchEAGLView;

// The router's game input: typed text, Return and Backspace go to the game's text input view that
// has the on-screen keyboard, and Escape dismisses the keyboard; nothing when none has it.
void typeIntoGame(LarchEAGLView& view, const platform::WindowEvent& event);

// A key, typed text or marked text of the window: to the presented video, else to `keys`. False
// for events that are no keyboard input.
bool deliverWindowKey(platform::ui::KeyRouter& keys, const platform::WindowEvent& event);

}  // namespace larch

// The window's keyboard input for a host: to the toolkit's focused text field or view while one
// has the focus, else to the game's own input. Main thread only.
#pragma once

#include "platform/window/frame_window.h"

#include <functional>

namespace platform::ui {

class Keyboard;

class KeyRouter {
public:
    using GameInput = std::function<void(const WindowEvent&)>;
    // `keyboard` (null: no toolkit fields) outlives the router; `game` may be empty.
    KeyRouter(Keyboard* keyboard, GameInput game) : keyboard_(keyboard), game_(std::move(game)) {}

    // Typed text, keys and marked text: a focused field types the text, takes Return and
    // Backspace (left to the input method while it composes), shows the composition, and loses
    // the focus on Escape; other keys stop there. Without a focused field the game has them.
    // False for events that are no keyboard input.
    bool route(const WindowEvent& event);

private:
    Keyboard* keyboard_;
    GameInput game_;
};

}  // namespace platform::ui

// Keyboard input between the toolkit's focused field and the game.
#include "platform/ui/key_router.h"

#include "platform/ui/keyboard.h"
#include "platform/ui/text_input_view.h"

namespace platform::ui {

// Sorts window events: those that are no keyboard input are refused, the others go to the focused
// field or, without one, to the game. The focus is read anew for each event.
bool KeyRouter::route(const WindowEvent& event) {
    using Type = WindowEvent::Type;
    if (event.type != Type::KeyDown && event.type != Type::TextInput && event.type != Type::MarkedText) return false;
    TextInputView* field = keyboard_ ? keyboard_->firstResponder() : nullptr;
    if (!field) {
        // Without a game handler the event is dropped but still counts as taken.
        if (game_) game_(event);
        return true;
    }
    const bool composing = field->markedRange() && field->markedRange()->length > 0;
    switch (event.type) {
    case Type::TextInput:
        field->insertText(event.text);
        break;
    case Type::MarkedText:
        // Empty marked text cancels a composition that is under way.
        if (!event.text.empty()) field->setMarkedText(event.text);
        else if (field->markedRange()) field->cancelMarkedText();
        break;
    default:
        // Escape is held back here too, so it does not end editing in mid-composition.
        if (composing) break;
        if (event.text == "Return") field->pressReturn();
        else if (event.text == "Backspace") field->deleteBackward();
        else if (event.text == "Escape") keyboard_->endEditing();
        break;
    }
    return true;
}

}  // namespace platform::ui

// The keyboard driver's keys, forwarded to the first responder.
#include "engine/services/textinput/keyboard_driver.h"

#include "engine/core/text_utils.h"
#include "engine/services/textinput/editable_view.h"
#include "engine/services/textinput/virtual_keyboard.h"

namespace larch {

// Each key is passed to whichever view has the keyboard at that moment. The responder is looked up
// anew on every call and never stored, since input can move the focus or end editing.
EditableView* KeyboardDriver::responder() const { return keyboard_.firstResponder(); }

// True means that a view received the text, not that its content changed.
bool KeyboardDriver::type(std::string_view text) {
    EditableView* view = responder();
    if (!view) return false;
    view->insertText(utf8ToUtf16(text));
    return true;
}

bool KeyboardDriver::setMarkedText(std::string_view text) {
    EditableView* view = responder();
    if (!view) return false;
    view->setMarkedText(utf8ToUtf16(text));
    return true;
}

bool KeyboardDriver::commitMarkedText() {
    EditableView* view = responder();
    if (!view) return false;
    view->unmarkText();
    return true;
}

bool KeyboardDriver::deleteBackward() {
    EditableView* view = responder();
    if (!view) return false;
    view->deleteBackward();
    return true;
}

bool KeyboardDriver::pressReturn() {
    EditableView* view = responder();
    if (!view) return false;
    // Return takes the same path as typed text, so the view decides what a line break means to it.
    view->insertText(u"\n");
    return true;
}

bool KeyboardDriver::dismiss() {
    EditableView* view = responder();
    if (!view) return false;
    view->resignFirstResponder();
    return true;
}

}  // namespace larch

// Drives the keyboard's first responder as a person at the keyboard would: typing, the input
// method's marked text, the return key and dismissing the keyboard. Text is UTF-8.
#pragma once

#include <string_view>

namespace larch {

class EditableView;
class VirtualKeyboard;

class KeyboardDriver {
public:
    explicit KeyboardDriver(VirtualKeyboard& keyboard) : keyboard_(keyboard) {}

    // Each returns false when no view has the keyboard.
    bool type(std::string_view text);
    bool setMarkedText(std::string_view text);
    bool commitMarkedText();
    bool deleteBackward();
    bool pressReturn();
    // The keyboard's own dismiss key: the first responder resigns.
    bool dismiss();

private:
    EditableView* responder() const;
    VirtualKeyboard& keyboard_;
};

}  // namespace larch

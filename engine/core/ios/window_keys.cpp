// The window's keys: to the presented video first, then the host's router and the game's input.
#include "engine/core/ios/window_keys.h"

#include "engine/core/ios/larch_eagl_view.h"
#include "engine/core/native_context.h"
#include "engine/services/textinput/keyboard_driver.h"
#include "engine/services/textinput/text_input.h"
#include "engine/services/textinput/virtual_keyboard.h"
#include "engine/services/video/video_presentation.h"
#include "engine/services/video/video_view_holder.h"

namespace larch {

void typeIntoGame(LarchEAGLView& view, const platform::WindowEvent& event) {
    NativeContext* context = view.getCtx();
    TextInput* input = context ? context->textInputSystem.get() : nullptr;
    VirtualKeyboard* keyboard = input ? input->keyboard() : nullptr;
    if (!keyboard || !keyboard->firstResponder()) return;
    KeyboardDriver driver(*keyboard);
    if (event.type == platform::WindowEvent::Type::TextInput) {
        driver.type(event.text);
    } else if (event.text == "Return") {
        driver.pressReturn();
    } else if (event.text == "Backspace") {
        driver.deleteBackward();
    } else if (event.text == "Escape") {
        driver.dismiss();
    }
}

bool deliverWindowKey(platform::ui::KeyRouter& keys, const platform::WindowEvent& event) {
    using Type = platform::WindowEvent::Type;
    const bool keyboard = event.type == Type::KeyDown || event.type == Type::TextInput || event.type == Type::MarkedText;
    if (!keyboard) return false;
    // The video covers the fields and the game: nothing of the keyboard reaches them.
    if (LarchAVPlayerViewController* video = topVideoController()) {
        if (event.type == Type::KeyDown) video->pressKey(event.text);
        return true;
    }
    return keys.route(event);
}

}  // namespace larch

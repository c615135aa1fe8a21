// The keyboard's focus and frame, and the notifications that tell the views above it.
#include "platform/ui/keyboard.h"

#include "platform/ui/text_input_view.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {
namespace {

// Tracks which text view has the focus and where the keyboard stands, and tells observers when
// that changes. Focus changes and new input heights get their target from frameFor and go through
// show or hide, which update the state before they post, so an observer asking shown() gets the
// new answer. The responder is held weakly: a destroyed view counts as none.
nlohmann::json keyboardRectJson(const Rect& r) {
    return nlohmann::json::array({r.minX(), r.minY(), r.size.width, r.size.height});
}

}  // namespace

TextInputView* Keyboard::firstResponder() const {
    // The lock lasts for this statement alone, so the caller's pointer is good only while
    // something else owns the view.
    return dynamic_cast<TextInputView*>(responder_.lock().get());
}

Rect Keyboard::frame() const { return shown_ ? frame_ : frameFor(std::nullopt, false); }

Rect Keyboard::frameFor(std::optional<double> inputHeight, bool up) const {
    const Screen& screen = windows_.screen();
    double height = screen.isLandscape() ? kKeyboardHeightLandscape : kKeyboardHeightPortrait;
    // The height is clamped to the screen before the inset is added. On a screen 812 high, an
    // input view of 300 with an inset of 34 makes 334, so y is 478 when up and 812 when down.
    if (inputHeight && std::isfinite(*inputHeight)) height = std::clamp(*inputHeight, 0.0, screen.bounds.size.height);
    height += std::max(0.0, screen.safeInsets.bottom);
    const double y = up ? screen.bounds.maxY() - height : screen.bounds.maxY();
    return {screen.bounds.minX(), y, screen.bounds.size.width, height};
}

void Keyboard::post(const char* name, const Rect& begin, const Rect& end) {
    notifications_.post(name, this,
                        {{kKeyboardFrameBeginKey, keyboardRectJson(begin)},
                         {kKeyboardFrameEndKey, keyboardRectJson(end)},
                         {kKeyboardAnimationDurationKey, kKeyboardAnimationDuration}});
}

void Keyboard::show(const Rect& begin, const Rect& end) {
    shown_ = true;
    frame_ = end;
    post(kKeyboardWillShowNotification, begin, end);
    post(kKeyboardWillChangeFrameNotification, begin, end);
    post(kKeyboardDidShowNotification, begin, end);
    post(kKeyboardDidChangeFrameNotification, begin, end);
}

void Keyboard::focus(TextInputView& view) {
    const auto current = responder_.lock();
    if (current.get() == &view) return;
    responder_ = view.weak_from_this();
    // Moving between fields ends the old one's editing; the keyboard stays up, unless the old field
    // left the screen while typed in: that gave the keyboard up, as the system's does.
    if (auto* old = dynamic_cast<TextInputView*>(current.get())) old->endEditing();
    // A responder destroyed while the keyboard was up also ends here: the keyboard goes down and
    // then comes up for the new view.
    if (!current || !current->window()) hide();
    const Rect end = frameFor(view.inputViewHeight(), true);
    if (!shown_)
        show(frameFor(std::nullopt, false), end);
    else if (end != frame_)
        show(frame_, end);
}

void Keyboard::unfocus(TextInputView& view) {
    if (responder_.lock().get() != &view) return;
    // Cleared before the view ends its editing, so a nested unfocus for the same view returns at
    // once.
    responder_.reset();
    view.endEditing();
    hide();
}

void Keyboard::hide() {
    // A keyboard that is already down posts nothing.
    if (!shown_) return;
    const Rect begin = frame_;
    const Rect end = frameFor(std::nullopt, false);
    shown_ = false;
    post(kKeyboardWillHideNotification, begin, end);
    post(kKeyboardWillChangeFrameNotification, begin, end);
    post(kKeyboardDidHideNotification, begin, end);
    post(kKeyboardDidChangeFrameNotification, begin, end);
}

void Keyboard::reloadInputViews(TextInputView& view) {
    if (responder_.lock().get() != &view || !shown_) return;
    const Rect end = frameFor(view.inputViewHeight(), true);
    if (end != frame_) show(frame_, end);
}

void Keyboard::endEditing() {
    if (TextInputView* view = firstResponder()) view->resignFirstResponder();
}

}  // namespace platform::ui

// The on-screen keyboard of one window stack: it keeps the single first responder among the text
// fields and text views, comes up when one takes focus and goes down when it lets go, posting the
// keyboard notifications with the frames and the animation duration. Main thread only.
#pragma once

#include "platform/foundation/notification_center.h"
#include "platform/text/text.h"
#include "platform/ui/window.h"

#include <memory>
#include <optional>

namespace platform::ui {

class TextInputView;

// Notification names; each carries the userInfo keys below.
inline constexpr const char* kKeyboardWillShowNotification = "KeyboardWillShow";
inline constexpr const char* kKeyboardDidShowNotification = "KeyboardDidShow";
inline constexpr const char* kKeyboardWillHideNotification = "KeyboardWillHide";
inline constexpr const char* kKeyboardDidHideNotification = "KeyboardDidHide";
inline constexpr const char* kKeyboardWillChangeFrameNotification = "KeyboardWillChangeFrame";
inline constexpr const char* kKeyboardDidChangeFrameNotification = "KeyboardDidChangeFrame";
// [x, y, width, height] in screen points, and seconds.
inline constexpr const char* kKeyboardFrameBeginKey = "frameBegin";
inline constexpr const char* kKeyboardFrameEndKey = "frameEnd";
inline constexpr const char* kKeyboardAnimationDurationKey = "animationDuration";

// Posted with the changed view as the object after input changed its text.
inline constexpr const char* kTextFieldTextDidChangeNotification = "TextFieldTextDidChange";
inline constexpr const char* kTextViewTextDidChangeNotification = "TextViewTextDidChange";

inline constexpr double kKeyboardAnimationDuration = 0.25;
// The system keyboard's height above the bottom safe-area inset.
inline constexpr double kKeyboardHeightPortrait = 216;
inline constexpr double kKeyboardHeightLandscape = 162;

class Keyboard {
public:
    // The keyboard outlives the text views made with it.
    Keyboard(WindowStack& windows, NotificationCenter& notifications, FontLibrary& fonts)
        : windows_(windows), notifications_(notifications), fonts_(fonts) {}
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    TextInputView* firstResponder() const;
    bool shown() const { return shown_; }
    // Where the keyboard is: docked at the bottom of the screen when shown, just below it when not.
    Rect frame() const;
    // Ends the first responder's editing, as a tap outside the fields does.
    void endEditing();

    NotificationCenter& notifications() const { return notifications_; }
    FontLibrary& fonts() const { return fonts_; }

    // For the text views: the view takes the focus (an earlier first responder ends editing and
    // the keyboard stays up) or gives it back (the keyboard goes down).
    void focus(TextInputView& view);
    void unfocus(TextInputView& view);
    // The first responder's input view changed height: the keyboard's frame follows.
    void reloadInputViews(TextInputView& view);

private:
    Rect frameFor(std::optional<double> inputHeight, bool up) const;
    void post(const char* name, const Rect& begin, const Rect& end);
    void show(const Rect& begin, const Rect& end);
    void hide();

    WindowStack& windows_;
    NotificationCenter& notifications_;
    FontLibrary& fonts_;
    std::weak_ptr<View> responder_;
    bool shown_ = false;
    Rect frame_;
};

}  // namespace platform::ui

// The keyboard model's frames and its will/did-change-frame notifications.
#include "engine/services/textinput/virtual_keyboard.h"

#include "engine/services/textinput/editable_view.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace larch {

bool keyboardDocked(const ui::Rect& frame, ui::Size screen) {
    return static_cast<int>(frame.origin.x) == 0 && frame.maxX() == screen.width && frame.maxY() >= screen.height;
}

bool keyboardVisible(const ui::Rect& frame, ui::Size screen) {
    return static_cast<int>(frame.size.width) >= 1 && static_cast<int>(frame.size.height) >= 1 && frame.origin.y < screen.height;
}

VirtualKeyboard::Observation::Observation(Observation&& other) noexcept
    : keyboard_(std::exchange(other.keyboard_, nullptr)), token_(std::exchange(other.token_, 0)) {}

VirtualKeyboard::Observation& VirtualKeyboard::Observation::operator=(Observation&& other) noexcept {
    if (this != &other) {
        reset();
        keyboard_ = std::exchange(other.keyboard_, nullptr);
        token_ = std::exchange(other.token_, 0);
    }
    return *this;
}

void VirtualKeyboard::Observation::reset() {
    if (!keyboard_) return;
    auto& list = keyboard_->observers_;
    const uint64_t token = token_;
    std::erase_if(list, [token](const Entry& entry) { return entry.token == token; });
    keyboard_ = nullptr;
}

VirtualKeyboard::Observation VirtualKeyboard::observe(Observer observer) {
    const uint64_t token = nextToken_++;
    observers_.push_back({token, std::move(observer)});
    return Observation(this, token);
}

void VirtualKeyboard::setScreen(ui::Size screen) {
    const bool wasDocked = visible() && keyboardDocked(frame_, screen_);
    screen_ = screen;
    moveTo(wasDocked ? dockedFrame() : (responder_ ? frame_ : hiddenFrame()));
}

void VirtualKeyboard::setShare(float share) {
    share_ = std::isnan(share) ? 0.4f : std::clamp(share, 0.0f, 1.0f);
    if (visible() && keyboardDocked(frame_, screen_)) moveTo(dockedFrame());
}

void VirtualKeyboard::attach(EditableView& view) {
    if (responder_ == &view) return;
    EditableView* previous = std::exchange(responder_, &view);
    // Focus passes over: the keyboard stays where it is and the old view ends editing.
    if (previous) previous->loseFirstResponder();
    // The old view's end of editing may have taken the new one off meanwhile (its bar removed):
    // focus still goes to the new view, bringing the keyboard back up.
    // Once only: a script answering the end by showing again cannot make it go round.
    if (responder_ != &view && !refocusing_) {
        refocusing_ = true;
        view.becomeFirstResponder();
        refocusing_ = false;
        return;
    }
    if (!visible()) {
        moveTo(dockedFrame());
    } else if (previous && previous->multiline() != view.multiline()) {
        // Between a text view and a text field the keyboard is set up anew: it reports its frame,
        // unchanged, as it does when it comes up.
        KeyboardFrameChange change{false, frame_, 0.25};
        post(change);
        change.did = true;
        post(change);
    }
}

void VirtualKeyboard::detach(EditableView& view) {
    if (responder_ != &view) return;
    responder_ = nullptr;
    moveTo(hiddenFrame());
}

void VirtualKeyboard::dock() { moveTo(dockedFrame()); }

void VirtualKeyboard::undock() {
    const ui::Rect docked = dockedFrame();
    moveTo({0, docked.origin.y - screen_.height * 0.2f, screen_.width, docked.size.height});
}

void VirtualKeyboard::split() {
    const ui::Rect docked = dockedFrame();
    moveTo({0, (screen_.height - docked.size.height) / 2, screen_.width, docked.size.height});
}

void VirtualKeyboard::floatAt(const ui::Rect& frame) { moveTo(frame); }

ui::Rect VirtualKeyboard::dockedFrame() const {
    const float height = std::floor(screen_.height * share_);
    return {0, screen_.height - height, screen_.width, height};
}

ui::Rect VirtualKeyboard::hiddenFrame() const {
    const float height = std::floor(screen_.height * share_);
    return {0, screen_.height, screen_.width, height};
}

void VirtualKeyboard::moveTo(const ui::Rect& frame) {
    if (frame == frame_) return;
    KeyboardFrameChange change{false, frame, 0.25};
    post(change);
    frame_ = frame;
    change.did = true;
    post(change);
}

void VirtualKeyboard::post(const KeyboardFrameChange& change) {
    // An observer may end observations (its own or others') while it is told: each one is looked
    // up again before it is called, and one added meanwhile waits for the next change.
    std::vector<uint64_t> tokens;
    tokens.reserve(observers_.size());
    for (const Entry& entry : observers_) tokens.push_back(entry.token);
    for (uint64_t token : tokens) {
        auto it = std::find_if(observers_.begin(), observers_.end(), [token](const Entry& e) { return e.token == token; });
        if (it == observers_.end()) continue;
        Observer observer = it->observer;
        observer(change);
    }
}

}  // namespace larch

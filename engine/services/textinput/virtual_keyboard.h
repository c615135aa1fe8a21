// The on-screen keyboard as a model: it comes up docked at the bottom of the screen when an edit
// view becomes first responder and goes down when it resigns, posting will-change-frame and
// did-change-frame to its observers each time its frame changes. Tests undock, split or float it.
#pragma once

#include "engine/services/textinput/input_view.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace larch {

class EditableView;

struct KeyboardFrameChange {
    bool did = false;          // false: will-change-frame; true: did-change-frame
    ui::Rect endFrame;        // screen coordinates, points
    double duration = 0.25;    // of the animation, seconds
};

// Docked: x truncated is 0, the right edge is the screen's, the bottom not above the screen's.
bool keyboardDocked(const ui::Rect& frame, ui::Size screen);
// Visible: width and height truncated at least 1, y above the screen's bottom.
bool keyboardVisible(const ui::Rect& frame, ui::Size screen);

class VirtualKeyboard {
public:
    using Observer = std::function<void(const KeyboardFrameChange&)>;

    // An observation, ended when it goes.
    class Observation {
    public:
        Observation() = default;
        Observation(VirtualKeyboard* keyboard, uint64_t token) : keyboard_(keyboard), token_(token) {}
        ~Observation() { reset(); }
        Observation(Observation&& other) noexcept;
        Observation& operator=(Observation&& other) noexcept;
        Observation(const Observation&) = delete;
        Observation& operator=(const Observation&) = delete;
        void reset();

    private:
        VirtualKeyboard* keyboard_ = nullptr;
        uint64_t token_ = 0;
    };

    explicit VirtualKeyboard(ui::Size screen) : screen_(screen) { frame_ = hiddenFrame(); }
    VirtualKeyboard(const VirtualKeyboard&) = delete;
    VirtualKeyboard& operator=(const VirtualKeyboard&) = delete;

    [[nodiscard]] Observation observe(Observer observer);

    // The screen changed size; a docked keyboard follows it.
    void setScreen(ui::Size screen);
    ui::Size screen() const { return screen_; }
    // The docked keyboard's share of the screen height, clamped to [0, 1]; 0.4 by default.
    void setShare(float share);

    // The edit view took first responder: an earlier one loses it and the keyboard docks.
    void attach(EditableView& view);
    // The view resigned: when it is the one being edited, the keyboard goes down.
    void detach(EditableView& view);
    EditableView* firstResponder() const { return responder_; }

    // Test and host controls; each posts will/did when the frame changes.
    void dock();
    void undock();  // lifted off the bottom, full width
    void split();   // two halves in the middle of the screen
    void floatAt(const ui::Rect& frame);

    const ui::Rect& frame() const { return frame_; }
    bool visible() const { return keyboardVisible(frame_, screen_); }

private:
    ui::Rect dockedFrame() const;
    ui::Rect hiddenFrame() const;
    void moveTo(const ui::Rect& frame);
    void post(const KeyboardFrameChange& change);

    ui::Size screen_;
    float share_ = 0.4f;
    ui::Rect frame_;
    EditableView* responder_ = nullptr;
    // Focus is being handed back to a view its predecessor's end of editing took off.
    bool refocusing_ = false;
    struct Entry {
        uint64_t token;
        Observer observer;
    };
    std::vector<Entry> observers_;
    uint64_t nextToken_ = 1;
};

}  // namespace larch

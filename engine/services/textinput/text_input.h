// The context's text-input object as the engine core drives it: created at init, started, told to
// leave editing when a touch begins or the game area changes, released at stop.
#pragma once

namespace larch {

class NativeContext;

class TextInput {
public:
    // 0 none, 1 single-line box, 2 multi-line box, 3 keyboard bar.
    enum Mode : int { kNone = 0, kSingleLine = 1, kMultiLine = 2, kKeyboardBar = 3 };

    explicit TextInput(NativeContext* context);
    virtual ~TextInput();
    TextInput(const TextInput&) = delete;
    TextInput& operator=(const TextInput&) = delete;

    // Start-up, once, in the context's init.
    virtual void create();
    // Ends editing: mode 3 removes the keyboard bar, 1 and 2 close the box, 0 does nothing.
    virtual void hide();

    int mode() const { return mode_; }
    NativeContext* context() const { return context_; }

protected:
    NativeContext* context_;
    int mode_ = kNone;
};

}  // namespace larch

// The context's text-input object, seen by scripts as "textInput" of the class "TextInput": it puts
// a real edit view over a game's own text field (a one-line or multi-line box) or shows the
// keyboard bar, and reports to script through its "notify" and "wxnotify" methods. Main thread.
#pragma once

#include "engine/core/script/script_object.h"
#include "engine/services/textinput/editable_view.h"
#include "engine/services/textinput/input_view.h"
#include "engine/services/textinput/text_localizer.h"

#include <JavaScriptCore/JavaScript.h>

#include <cstdint>
#include <memory>
#include <string_view>

namespace larch {

class InputBox;
class KeyboardBar;
class NativeContext;
class VirtualKeyboard;

class TextInput : public ScriptObject {
public:
    static const ScriptTypeTag kTypeTag;
    static JSClassRef scriptClass;

    // 0 none, 1 single-line box, 2 multi-line box, 3 keyboard bar.
    enum Mode : int { kNone = 0, kSingleLine = 1, kMultiLine = 2, kKeyboardBar = 3 };

    // The context hands this object to scripts from now on. Without a root view (no player) create
    // makes nothing and every operation does nothing. The localiser titles the bar's button; the
    // counter says how the root view's drawing wraps the lines of a multi-line box or the bar.
    explicit TextInput(NativeContext* context, std::shared_ptr<InputRootView> rootView = nullptr,
                       TextLocalizer localize = {}, TextLineCounter countLines = {});
    // The box leaves editing (which may send "notify"(2, id)); the bar leaves the root view.
    ~TextInput() override;

    void createWrapper(JSContextRef ctx) override;

    // Start-up, once, in the context's init: the box and the bar.
    virtual void create();
    virtual void show(int32_t type, int32_t inputId, std::string_view data);
    // Mode 3 removes the keyboard bar, 1 and 2 close the box, 0 does nothing.
    virtual void hide();
    virtual void setBound(std::string_view json);
    virtual void setText(std::string_view text, int32_t colour);

    // "notify"(code, text) and "notify"(code, number) on the script object.
    void notify(int code, std::u16string_view text);
    void notify(int code, int value);
    void wxnotify(int code, std::u16string_view text);
    void wxnotify(int code, int value);

    int mode() const { return mode_; }
    // Shows so far: whoever reports to script can tell whether its answer showed anything.
    uint64_t showCount() const { return shows_; }
    NativeContext* nativeContext() const { return owner_; }
    InputBox* box() const { return box_.get(); }
    KeyboardBar* bar() const { return bar_.get(); }
    // The on-screen keyboard; none before create or without a root view.
    VirtualKeyboard* keyboard() const { return keyboard_.get(); }

protected:
    NativeContext* owner_;
    int mode_ = kNone;

private:
    void invokeWithText(const char* method, int code, std::u16string_view text);
    void invokeWithInts(const char* method, int code, int value);

    std::shared_ptr<InputRootView> rootView_;
    TextLocalizer localize_;
    TextLineCounter countLines_;
    uint64_t shows_ = 0;
    // Declared first: the views observe it until they go.
    std::unique_ptr<VirtualKeyboard> keyboard_;
    std::unique_ptr<InputBox> box_;
    std::shared_ptr<KeyboardBar> bar_;
};

}  // namespace larch

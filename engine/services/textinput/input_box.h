// The input box: the host of the two edit views in the root view. It starts and ends editing from
// the show JSON, keeps the box's bounds and text, and moves the game area up when the keyboard
// would cover the box.
#pragma once

#include "engine/services/textinput/input_edits.h"
#include "engine/services/textinput/virtual_keyboard.h"

#include <memory>
#include <string_view>

namespace larch {

class TextInput;

// "center" 1, "right" 2, anything else (capitals included) 0.
TextAlignment textAlignFromString(std::string_view text);

// The scales from script units to points: backing size over window inner size over the GL view's
// content scale, with 1 in place of any size or scale that is still 0 (before layout).
struct InputScales {
    float x = 1;
    float y = 1;
};
InputScales inputScales(float contentScaleFactor);

class InputBox {
public:
    // The counter wraps the multi-line view's lines.
    InputBox(InputRootView& rootView, TextInput& textInput, VirtualKeyboard& keyboard, TextLineCounter countLines = {});
    ~InputBox();
    InputBox(const InputBox&) = delete;
    InputBox& operator=(const InputBox&) = delete;

    void enterEditing(std::string_view json, int inputId, bool multiLine);
    // Nothing when no edit view is on screen; else it leaves and "notify"(2, id) is sent.
    void exitEditing();
    void setBound(std::string_view json);
    void setText(std::u16string text, uint32_t rgb);

    // The edit view's bottom + 5, or 0 when nothing is edited.
    float getInputBoxBottomY() const;

    InputEdit* editing() const { return editing_; }
    SingleLineEdit& singleLineEdit() const { return *singleLineEdit_; }
    MultiLineEdit& multiLineEdit() const { return *multiLineEdit_; }
    int inputId() const { return inputId_; }
    float scaleY() const { return scaleY_; }

private:
    void keyboardHandleNotify(const KeyboardFrameChange& change);

    InputRootView& rootView_;
    TextInput& textInput_;
    std::shared_ptr<SingleLineEdit> singleLineEdit_;
    std::shared_ptr<MultiLineEdit> multiLineEdit_;
    InputEdit* editing_ = nullptr;
    int inputId_ = 0;
    float scaleY_ = 1;
    VirtualKeyboard::Observation keyboardObservation_;
};

}  // namespace larch

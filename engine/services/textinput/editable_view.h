// An edit view model (a text field or a text view): UTF-16 text, the input method's marked range,
// secure entry, keyboard kind, return key, alignment, font size, colour and first responder. The
// keyboard driver types into the first responder as a keyboard would.
#pragma once

#include "engine/services/textinput/input_view.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace larch {

class VirtualKeyboard;

enum class KeyboardKind { Default, DecimalPad };
enum class ReturnKeyType { Default, Done, Next, Search, Go, Send };
// As the text-input JSON names them: 0 left, 1 centre, 2 right.
enum class TextAlignment { Left = 0, Center = 1, Right = 2 };

struct MarkedRange {
    size_t location = 0;
    size_t length = 0;
};

// The line height of the system font at a size, in points; the models lay text out with it.
float fontLineHeight(float fontSize);

// How many lines a text takes laid out at a font size within a width, as the screen draws it: a
// long line wraps onto several. Given by the owner that draws the views; without one, lines end
// only at line breaks.
using TextLineCounter = std::function<int(std::u16string_view text, float fontSize, float width)>;

class EditableView : public InputView {
public:
    explicit EditableView(VirtualKeyboard& keyboard, TextLineCounter countLines = {})
        : keyboard_(keyboard), countLines_(std::move(countLines)) {}
    ~EditableView() override;

    const std::u16string& text() const { return text_; }
    // Set by code: no change is reported (as a platform text view does not report it).
    void setText(std::u16string text);
    // The text's lines, wrapped within the frame's width, times the line height (no insets).
    float contentHeight() const;
    // The input method's composition at the end of the text; none when nothing is composed.
    const std::optional<MarkedRange>& markedRange() const { return marked_; }

    // Takes the keyboard.
    void becomeFirstResponder();
    // Gives the keyboard back and ends editing.
    void resignFirstResponder();
    bool isFirstResponder() const { return firstResponder_; }
    // A text view's text takes several lines; a text field's one.
    bool multiline() const { return insertsLineBreaks(); }
    // Another view took the keyboard (called by the keyboard): editing ends, the keyboard stays.
    void loseFirstResponder();

    // Keyboard input at the end of the text. A line break is the return key: a text view inserts
    // it, a text field asks its shouldReturn instead.
    void insertText(std::u16string_view text);
    void setMarkedText(std::u16string_view text);
    void unmarkText();
    void deleteBackward();

    bool secureTextEntry = false;
    KeyboardKind keyboardKind = KeyboardKind::Default;
    ReturnKeyType returnKeyType = ReturnKeyType::Default;
    bool enablesReturnKeyAutomatically = false;
    bool autocorrection = true;
    TextAlignment alignment = TextAlignment::Left;
    float fontSize = 17;
    ui::Color textColor{0, 0, 0, 1};
    // Points of text scrolled up out of the frame (a text view keeps its caret in view).
    float contentOffsetY = 0;

protected:
    virtual bool insertsLineBreaks() const = 0;
    // The text changed by input (text-did-change).
    virtual void textDidChange() {}
    // The return key in a view that inserts no line breaks.
    virtual void shouldReturn() {}
    // Editing ended (resigned or lost the keyboard).
    virtual void didEndEditing() {}

    VirtualKeyboard& keyboard_;

private:
    void insertPlain(std::u16string_view text);

    TextLineCounter countLines_;
    std::u16string text_;
    std::optional<MarkedRange> marked_;
    bool firstResponder_ = false;
};

}  // namespace larch

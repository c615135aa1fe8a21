// The one-line and multi-line edit views of the input box.
#include "engine/services/textinput/input_edits.h"

#include "engine/services/textinput/max_length_cut.h"
#include "engine/services/textinput/text_input.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace larch {

// One line

SingleLineEdit::SingleLineEdit(TextInput& textInput, VirtualKeyboard& keyboard)
    : InputEdit(keyboard), textInput_(textInput) {
    returnKeyType = ReturnKeyType::Done;
    backgroundColor = {1, 1, 1, 1};
}

// The last parameter, the return type, is ignored: this field's return key is Done. The height is
// raised to one line of the font when the JSON gives less, so a box 10 high with a line height of
// 20 becomes 20 high.
void SingleLineEdit::startEdit(double x, double y, double width, double height, float textSize, ui::Color color,
                               int maxLength, int) {
    backgroundColor = {0, 0, 0, 0};
    fontSize = textSize;
    textColor = color;
    autocorrection = false;
    returnKeyType = ReturnKeyType::Done;
    const float fitting = fontLineHeight(textSize);
    frame = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
             std::max(static_cast<float>(height), fitting)};
    viewWidth_ = frame.size.width;
    maxLength_ = maxLength;
    // Until this is set textDidChange reports nothing. removeFromSuperview clears it, so each show
    // has to pass through here again.
    observing_ = true;
}

// Both properties are assigned on every call because the view is reused: a plain field shown after
// a password field must lose the secure entry.
void SingleLineEdit::setInputType(std::string_view type) {
    secureTextEntry = type == "password";
    keyboardKind = type == "tel" ? KeyboardKind::DecimalPad : KeyboardKind::Default;
}

void SingleLineEdit::removeFromSuperview() {
    observing_ = false;
    InputEdit::removeFromSuperview();
}

void SingleLineEdit::textDidChange() {
    if (!observing_) return;
    // The script gets the text as returned by the cut, not the raw input.
    const std::u16string cut = cutToMaxLength(*this, maxLength_);
    textInput_.notify(1, cut);
}

void SingleLineEdit::shouldReturn() { textInput_.hide(); }

// Several lines

MultiLineEdit::MultiLineEdit(float width, TextInput& textInput, VirtualKeyboard& keyboard, TextLineCounter countLines)
    : InputEdit(keyboard, std::move(countLines)), textInput_(textInput), viewWidth_(width) {
    alignment = TextAlignment::Left;
}

// The maximum length and return type are ignored here: textDidChange reports the whole text, and
// the return key inserts a line break.
void MultiLineEdit::startEdit(double x, double y, double width, double height, float textSize, ui::Color color, int,
                              int) {
    frame = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(width), static_cast<float>(height)};
    backgroundColor = {0, 0, 0, 0};
    fontSize = textSize;
    textSize_ = textSize;
    textColor1_ = color;
    textColor = color;
    autocorrection = false;
    returnKeyType = ReturnKeyType::Default;
    // With a text size of 20 the top inset is -(4 + 8) = -12, so textTop gives 8 - 12 = -4. The
    // left inset of -5 cancels the line padding, so textLeft gives 0.
    layout_.insetTop = -(textSize / 5 + 8);
    layout_.insetLeft = -5;
    layout_.insetBottom = -100;
    layout_.insetRight = 0;
    layout_.paragraphSpacing = -(textSize / 5);
    layout_.lineSpacing = -(textSize / 5);
}

void MultiLineEdit::setInputType(std::string_view type) {
    keyboardKind = type == "tel" ? KeyboardKind::DecimalPad : KeyboardKind::Default;
}

void MultiLineEdit::updateBound(float y, float height) {
    frame.origin.y = y;
    frame.size.height = height;
}

void MultiLineEdit::updateTextColor(ui::Color color) {
    textColor1_ = color;
    textColor = color;
}

void MultiLineEdit::updateConfig() {
    scrollToBottom();
    attributesApplied_ = true;
    textColor = textColor1_;
}

void MultiLineEdit::textDidChange() {
    // The report goes out before the scroll, so if its handler replaces the text, the scroll
    // measures the replacement.
    textInput_.notify(1, text());
    scrollToBottom();
}

void MultiLineEdit::scrollToBottom() {
    const float content = contentHeight();
    // Content 130 high in a frame of 100 scrolls by 30; content of 60 gives 0, not -40, so short
    // text stays at the top.
    contentOffsetY = std::max(0.0f, content - static_cast<float>(frame.size.height));
}

}  // namespace larch

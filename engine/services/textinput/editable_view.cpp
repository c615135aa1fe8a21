// Typing, composition and first responder of the edit view models.
#include "engine/services/textinput/editable_view.h"

#include "engine/services/textinput/virtual_keyboard.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace larch {

// Edits a view's text at its end only: typing, composition and deletion all work on the tail of
// text_. While a composition is pending, marked_ holds its start and everything from there on
// belongs to it. Becoming first responder attaches the view to the keyboard and resigning detaches
// it, while loseFirstResponder ends editing without a detach. Edits report through textDidChange;
// setText does not. A line is 1.2 times the font size, rounded up: size 16 gives 20.
float fontLineHeight(float fontSize) { return std::ceil(std::max(fontSize, 0.0f) * 1.2f); }

EditableView::~EditableView() {
    if (firstResponder_) keyboard_.detach(*this);
}

float EditableView::contentHeight() const {
    // One line break makes 2 lines; if countLines_ answers 3, then 3 are used. Empty text still
    // takes one line.
    const auto breaks = std::count(text_.begin(), text_.end(), u'\n');
    const int wrapped = countLines_ ? countLines_(text_, fontSize, static_cast<float>(frame.size.width)) : 0;
    // A text that does not wrap keeps its count of lines between line breaks.
    const auto lines = std::max<std::ptrdiff_t>(breaks + 1, wrapped);
    return static_cast<float>(lines) * fontLineHeight(fontSize);
}

void EditableView::setText(std::u16string text) {
    text_ = std::move(text);
    marked_.reset();
}

void EditableView::becomeFirstResponder() {
    if (firstResponder_) return;
    firstResponder_ = true;
    keyboard_.attach(*this);
}

void EditableView::resignFirstResponder() {
    if (!firstResponder_) return;
    // Cleared before the keyboard is called, so that a call back into either way of giving up the
    // role returns at its guard and didEndEditing runs once.
    firstResponder_ = false;
    marked_.reset();
    keyboard_.detach(*this);
    didEndEditing();
}

void EditableView::loseFirstResponder() {
    if (!firstResponder_) return;
    firstResponder_ = false;
    marked_.reset();
    didEndEditing();
}

void EditableView::insertText(std::u16string_view text) {
    while (!text.empty()) {
        const size_t lineBreak = text.find(u'\n');
        // With no line break left, the length is npos and substr takes all the rest.
        insertPlain(text.substr(0, lineBreak));
        if (lineBreak == std::u16string_view::npos) return;
        text.remove_prefix(lineBreak + 1);
        if (insertsLineBreaks()) {
            insertPlain(u"\n");
        } else {
            // A pending composition is committed before the return key acts.
            if (marked_) {
                marked_.reset();
                textDidChange();
            }
            shouldReturn();
            // shouldReturn may have ended editing; the text after the break is then dropped.
            if (!firstResponder_) return;
        }
    }
}

void EditableView::insertPlain(std::u16string_view text) {
    if (text.empty() && !marked_) return;
    if (marked_) {
        text_.erase(marked_->location);
        marked_.reset();
    }
    text_.append(text);
    textDidChange();
}

void EditableView::setMarkedText(std::u16string_view text) {
    // A running composition keeps its start: with "ab" typed and "k" marked at 2, marking "ka"
    // erases from 2 and gives "abka".
    const size_t location = marked_ ? marked_->location : text_.size();
    text_.erase(location);
    text_.append(text);
    marked_ = MarkedRange{location, text.size()};
    textDidChange();
}

void EditableView::unmarkText() {
    if (!marked_) return;
    marked_.reset();
    textDidChange();
}

void EditableView::deleteBackward() {
    if (marked_) {
        text_.erase(marked_->location);
        marked_.reset();
    } else if (!text_.empty()) {
        size_t cut = text_.size() - 1;
        // A character outside the BMP is two units, such as D83D DE00; the cut moves back to the
        // first so that no half is left. An unpaired low surrogate goes alone.
        if (cut > 0 && text_[cut] >= 0xDC00 && text_[cut] <= 0xDFFF && text_[cut - 1] >= 0xD800 && text_[cut - 1] <= 0xDBFF)
            --cut;
        text_.erase(cut);
    } else {
        return;
    }
    textDidChange();
}

}  // namespace larch

// Editing of text fields and text views: replacement at the selection, marked text, the focus
// through the keyboard, and the callbacks in the order the app's delegates expect them.
#include "platform/ui/text_input_view.h"

#include "platform/ui/keyboard.h"
#include "platform/ui/label.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace platform::ui {
namespace {

// Edits text while keeping the selection and the marked range in step with it. insertText,
// deleteBackward, setMarkedText and cancelMarkedText change the text through replace and then call
// reportChange; setText and setAttributedText report nothing. becomeFirstResponder sets editing_,
// and endEditing clears it along with the marked range. Ranges count UTF-16 units although text
// arrives as UTF-8, and the low surrogate test keeps the two halves of a pair together when
// deleting and when drawing dots.
bool isLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Ranges need this rather than the byte count: U+00E9 is 2 bytes but 1 unit, U+1F600 is 4 bytes
// and 2 units.
size_t utf16Length(std::string_view utf8) { return toUtf16(utf8).size(); }

}  // namespace

std::string_view keyboardKindName(KeyboardKind kind) {
    switch (kind) {
        case KeyboardKind::Default: return "default";
        case KeyboardKind::NumberPad: return "numberPad";
        case KeyboardKind::DecimalPad: return "decimalPad";
        case KeyboardKind::Phone: return "phone";
        case KeyboardKind::Email: return "email";
        case KeyboardKind::Url: return "url";
    }
    return "default";
}

std::string_view returnKeyKindName(ReturnKeyKind kind) {
    switch (kind) {
        case ReturnKeyKind::Default: return "default";
        case ReturnKeyKind::Done: return "done";
        case ReturnKeyKind::Next: return "next";
        case ReturnKeyKind::Search: return "search";
        case ReturnKeyKind::Go: return "go";
        case ReturnKeyKind::Send: return "send";
    }
    return "default";
}

TextInputView::TextInputView(Keyboard* keyboard) : keyboard_(keyboard) {}
TextInputView::~TextInputView() = default;

void TextInputView::setText(std::string_view text) { setAttributedText(AttributedString(text)); }

void TextInputView::setAttributedText(AttributedString text) {
    text_ = std::move(text);
    // The marked range pointed into the old text. The selection is set after the text, as it takes
    // the new length.
    marked_.reset();
    selection_ = {text_.length(), 0};
    changed();
}

void TextInputView::setAttributedPlaceholder(AttributedString text) {
    // Read before the text is moved away.
    placeholder_ = text.utf8();
    attributedPlaceholder_ = std::move(text);
    changed();
}

void TextInputView::setEditable(bool on) {
    // Cleared first, so a becomeFirstResponder made while focus is given up is refused.
    editable_ = on;
    if (!on && isFirstResponder()) resignFirstResponder();
    changed();
}

TextRange TextInputView::clamped(TextRange range) const {
    const size_t from = std::min(range.location, text_.length());
    // In a text of 5 units, {3, 10} becomes {3, 2} and {9, 1} becomes {5, 0}. The length is
    // compared with what is left, so no sum can overflow.
    return {from, std::min(range.length, text_.length() - from)};
}

void TextInputView::setSelectedRange(TextRange range) {
    selection_ = clamped(range);
    changed();
}

void TextInputView::reloadInputViews() {
    if (keyboard_) keyboard_->reloadInputViews(*this);
}

bool TextInputView::isFirstResponder() const { return keyboard_ && keyboard_->firstResponder() == this; }

bool TextInputView::becomeFirstResponder() {
    if (!keyboard_ || !editable_) return false;
    if (isFirstResponder()) return true;
    const auto keep = weak_from_this().lock();
    // Asked before the focus moves, so a refusal leaves focus and selection as they were.
    if (shouldBeginEditing && !shouldBeginEditing(*this)) return false;
    keyboard_->focus(*this);
    editing_ = true;
    selection_ = {text_.length(), 0};
    changed();
    if (didBeginEditing) didBeginEditing(*this);
    return true;
}

bool TextInputView::resignFirstResponder() {
    // The answer is true even for a view that had no focus.
    if (keyboard_ && isFirstResponder()) keyboard_->unfocus(*this);
    return true;
}

void TextInputView::endEditing() {
    if (!editing_) return;
    // Cleared before the callback, so a nested or repeated call stops at the test above and
    // didEndEditing runs once per edit session.
    editing_ = false;
    // The composition is kept as typed when editing ends.
    marked_.reset();
    changed();
    if (didEndEditing) didEndEditing(*this);
}

void TextInputView::replace(TextRange range, std::string_view text, bool marked) {
    range = clamped(range);
    text_.replaceCharacters(range, text, typing_);
    const size_t length = utf16Length(text);
    // The caret goes behind the new text: replacing {1, 3} of "hello" with "i" gives "hio" and
    // selection {2, 0}, and the marked range {1, 1} if asked for. Marking an empty text leaves no
    // marked range.
    selection_ = {range.location + length, 0};
    if (marked && length > 0)
        marked_ = TextRange{range.location, length};
    else
        marked_.reset();
    changed();
}

void TextInputView::reportChange() {
    // The view must outlive didChange, since it is still used for the notification after it.
    const auto keep = weak_from_this().lock();
    if (didChange) didChange(*this);
    if (keyboard_) keyboard_->notifications().post(changeNotification(), this);
}

void TextInputView::insertText(std::string_view text) {
    if (!editable_) return;
    // Only a lone line break counts as the return key; a longer text containing one is inserted as
    // it is. With the key disabled, nothing happens.
    if (text == "\n" && !insertsLineBreaks()) {
        if (returnKeyEnabled()) returnKey();
        return;
    }
    // Typed text takes the place of a composition in progress, not of the selection.
    const TextRange range = marked_ ? *marked_ : selection_;
    // A refusal leaves the text, the selection and the composition untouched.
    if (shouldChangeCharacters && !shouldChangeCharacters(*this, clamped(range), std::string(text))) return;
    replace(range, text, false);
    reportChange();
}

void TextInputView::deleteBackward() {
    if (!editable_) return;
    TextRange range = marked_ ? *marked_ : selection_;
    if (range.length == 0) {
        if (range.location == 0) return;
        const std::u16string& units = text_.text();
        const size_t at = std::min(range.location, units.size());
        size_t from = at - 1;
        // With "a" and U+1F600 the caret is at 3 and unit 2 is a low surrogate, so the range
        // becomes {1, 2} and the pair goes as one.
        if (from > 0 && isLowSurrogate(units[from])) from--;
        range = {from, at - from};
    }
    if (shouldChangeCharacters && !shouldChangeCharacters(*this, clamped(range), std::string())) return;
    replace(range, "", false);
    reportChange();
}

void TextInputView::setMarkedText(std::string_view text) {
    if (!editable_) return;
    // Each call replaces the previous composition, as marked_ covers it; an empty text removes it.
    // shouldChangeCharacters is not asked.
    replace(marked_ ? *marked_ : selection_, text, true);
    reportChange();
}

void TextInputView::commitMarkedText() {
    if (!marked_) return;
    // The composed text is already in text_, so only its mark goes, yet the change is still
    // reported.
    marked_.reset();
    changed();
    reportChange();
}

void TextInputView::cancelMarkedText() {
    if (!marked_) return;
    replace(*marked_, "", false);
    reportChange();
}

AttributedString TextInputView::shownText(bool& placeholder) const {
    placeholder = text_.empty();
    if (placeholder) {
        if (attributedPlaceholder_) return *attributedPlaceholder_;
        TextAttributes grey;
        grey.color = placeholderColor;
        return AttributedString(placeholder_, grey);
    }
    if (secure_) {
        std::string dots;
        const std::u16string& units = text_.text();
        // One dot per character: a surrogate pair is counted by its first half only.
        for (size_t i = 0; i < units.size(); i++)
            if (!isLowSurrogate(units[i])) dots += "\xE2\x80\xA2";
        return AttributedString(dots);
    }
    // The underline goes on a copy, so it never becomes part of the stored text.
    AttributedString shown = text_;
    if (marked_) {
        TextAttributes underline;
        underline.underline = true;
        shown.addAttributes(underline, *marked_);
    }
    return shown;
}

void TextInputView::touch(TouchPhase phase, Point p) {
    if (phase == TouchPhase::Ended && pointInside(p) && editable_) becomeFirstResponder();
}

void TextInputView::describe(nlohmann::json& out) const {
    // A secure field's dump shows what the screen shows, never the secret.
    bool placeholder = false;
    // An empty secure field gives an empty string here, as shownText would return the placeholder
    // instead.
    out["text"] = secure_ ? (text_.empty() ? std::string() : shownText(placeholder).utf8()) : text_.utf8();
    if (!placeholder_.empty()) out["placeholder"] = placeholder_;
    describeStyle(out, style_);
    out["secure"] = secure_;
    out["editable"] = editable_;
    out["firstResponder"] = isFirstResponder();
    out["keyboard"] = keyboardKindName(keyboardKind);
    out["returnKey"] = returnKeyKindName(returnKeyKind);
    out["selected"] = {selection_.location, selection_.length};
    if (marked_) out["marked"] = {marked_->location, marked_->length};
    // Text in a single run of default attributes adds nothing to the plain text, so it is left
    // out.
    if (text_.runs().size() > 1 || (!text_.runs().empty() && !(text_.runs()[0].attributes == TextAttributes{})))
        text_.describe(out["attributedText"]);
}

}  // namespace platform::ui

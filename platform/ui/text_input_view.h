// What text fields and text views share: editable attributed content in a style, the selection
// and the input method's marked text, the keyboard's settings, the first responder and the
// editing callbacks; input arrives as a keyboard types it. Main thread only.
#pragma once

#include "platform/ui/attributed_text.h"
#include "platform/ui/text_layout.h"
#include "platform/ui/view.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform::ui {

class Keyboard;

enum class KeyboardKind { Default, NumberPad, DecimalPad, Phone, Email, Url };
enum class ReturnKeyKind { Default, Done, Next, Search, Go, Send };

class TextInputView : public View {
public:
    // Without a keyboard the view shows and takes input but never the focus.
    explicit TextInputView(Keyboard* keyboard);
    ~TextInputView() override;

    // Content. Set by code: no callback runs and the marked text ends.
    const AttributedString& attributedText() const { return text_; }
    std::string text() const { return text_.utf8(); }
    void setText(std::string_view text);
    void setAttributedText(AttributedString text);
    const TextStyle& style() const { return style_; }
    void setStyle(const TextStyle& style) { style_ = style, changed(); }
    void setFont(std::string name, double size) { style_.fontName = std::move(name), style_.fontSize = size, changed(); }
    void setTextColor(const Color& c) { style_.color = c, changed(); }
    void setAlignment(TextAlignment a) { style_.alignment = a, changed(); }
    // Attributes of typed text (the style's look by default).
    const TextAttributes& typingAttributes() const { return typing_; }
    void setTypingAttributes(TextAttributes a) { typing_ = std::move(a); }

    // Shown while the content is empty: plain in light grey, or attributed.
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(std::string text) { placeholder_ = std::move(text), attributedPlaceholder_.reset(), changed(); }
    void setAttributedPlaceholder(AttributedString text);
    Color placeholderColor = Color::rgb(0xB4, 0xB4, 0xB4);

    bool secureTextEntry() const { return secure_; }
    void setSecureTextEntry(bool on) { secure_ = on, changed(); }
    bool editable() const { return editable_; }
    void setEditable(bool on);
    KeyboardKind keyboardKind = KeyboardKind::Default;
    ReturnKeyKind returnKeyKind = ReturnKeyKind::Default;
    bool enablesReturnKeyAutomatically = false;
    bool autocorrection = true;
    // The return key works only with text when enablesReturnKeyAutomatically.
    bool returnKeyEnabled() const { return !enablesReturnKeyAutomatically || !text_.empty(); }

    // A custom input view in place of the system keyboard, by its height (nothing: the keyboard).
    std::optional<double> inputViewHeight() const { return inputHeight_; }
    void setInputViewHeight(std::optional<double> height) { inputHeight_ = height; }
    // Applies a changed input view while editing.
    void reloadInputViews();

    // Selection and composition, in UTF-16 units.
    TextRange selectedRange() const { return selection_; }
    void setSelectedRange(TextRange range);
    const std::optional<TextRange>& markedRange() const { return marked_; }

    // The focus. Becoming first responder asks shouldBeginEditing and takes the keyboard.
    bool becomeFirstResponder();
    bool resignFirstResponder();
    bool isFirstResponder() const;

    // Input as the keyboard types it, at the selection (or over the marked text). A line break is
    // the return key: a field asks shouldReturn; a view inserts it when shouldChangeCharacters lets it.
    void insertText(std::string_view text);
    void pressReturn() { insertText("\n"); }
    void deleteBackward();
    // The input method's composition replaces the marked text (or the selection) and stays marked;
    // committing keeps it, cancelling removes it. No shouldChangeCharacters is asked for it.
    void setMarkedText(std::string_view text);
    void commitMarkedText();
    void cancelMarkedText();

    // Callbacks (each may be empty).
    std::function<bool(TextInputView&)> shouldBeginEditing;
    std::function<void(TextInputView&)> didBeginEditing;
    // May refuse a change: the range replaced and the replacement text.
    std::function<bool(TextInputView&, TextRange, const std::string&)> shouldChangeCharacters;
    std::function<void(TextInputView&)> didChange;
    std::function<void(TextInputView&)> didEndEditing;

    void touch(TouchPhase phase, Point p) override;
    void describe(nlohmann::json& out) const override;

    // Called by the keyboard when another view took the focus or the focus was given back.
    void endEditing();

protected:
    virtual bool insertsLineBreaks() const = 0;
    virtual const char* changeNotification() const = 0;
    // The return key in a view that inserts no line breaks.
    virtual void returnKey() {}
    // What is drawn: the content (dots when secure, the marked text underlined) or the placeholder.
    AttributedString shownText(bool& placeholder) const;
    Keyboard* keyboard() const { return keyboard_; }

private:
    void replace(TextRange range, std::string_view text, bool marked);
    void reportChange();
    TextRange clamped(TextRange range) const;

    Keyboard* keyboard_;
    AttributedString text_;
    TextStyle style_;
    TextAttributes typing_;
    std::string placeholder_;
    std::optional<AttributedString> attributedPlaceholder_;
    bool secure_ = false;
    bool editable_ = true;
    bool editing_ = false;
    std::optional<double> inputHeight_;
    TextRange selection_;
    std::optional<TextRange> marked_;
};

std::string_view keyboardKindName(KeyboardKind kind);
std::string_view returnKeyKindName(ReturnKeyKind kind);

}  // namespace platform::ui

// The two edit views of the input box: a one-line text field and a multi-line text view, both
// answering the box's edit protocol (InputEdit). They report to the TextInput that owns them.
#pragma once

#include "engine/services/textinput/editable_view.h"

#include <string>
#include <string_view>

namespace larch {

class TextInput;

// What the box asks of an edit view.
class InputEdit : public EditableView {
public:
    using EditableView::EditableView;
    virtual void startEdit(double x, double y, double width, double height, float textSize, ui::Color textColor,
                           int maxLength, int returnType) = 0;
    void setTextAlignment(TextAlignment value) { alignment = value; }
    void setEditText(std::u16string value) { setText(std::move(value)); }
    virtual void setInputType(std::string_view type) = 0;
    virtual void updateBound(float y, float height) = 0;
    virtual void updateTextColor(ui::Color color) = 0;
    virtual void updateConfig() = 0;
};

class SingleLineEdit final : public InputEdit {
public:
    SingleLineEdit(TextInput& textInput, VirtualKeyboard& keyboard);

    void startEdit(double x, double y, double width, double height, float textSize, ui::Color textColor, int maxLength,
                   int returnType) override;
    void setInputType(std::string_view type) override;
    void updateBound(float, float) override {}
    void updateTextColor(ui::Color color) override { textColor = color; }
    void updateConfig() override {}
    // Stops observing its text changes first.
    void removeFromSuperview() override;

    int maxLength() const { return maxLength_; }
    bool observingTextChanges() const { return observing_; }

protected:
    bool insertsLineBreaks() const override { return false; }
    void textDidChange() override;
    void shouldReturn() override;

private:
    TextInput& textInput_;
    float viewWidth_ = 0;
    int maxLength_ = 0;
    bool observing_ = false;
};

// Layout values of the text view, in points.
struct TextViewLayout {
    float insetTop = 0;
    float insetLeft = 0;
    float insetBottom = 0;
    float insetRight = 0;
    float paragraphSpacing = 0;
    float lineSpacing = 0;
};

class MultiLineEdit final : public InputEdit {
public:
    // The counter wraps the lines of the text at the frame's width.
    MultiLineEdit(float width, TextInput& textInput, VirtualKeyboard& keyboard, TextLineCounter countLines = {});

    void startEdit(double x, double y, double width, double height, float textSize, ui::Color textColor, int maxLength,
                   int returnType) override;
    void setInputType(std::string_view type) override;
    void updateBound(float y, float height) override;
    void updateTextColor(ui::Color color) override;
    void updateConfig() override;

    const TextViewLayout& layout() const { return layout_; }
    // Where the first line starts in the frame, in points: the text view's own container inset
    // (8 at the top) and line padding (5), moved by the layout's insets.
    float textTop() const { return 8 + layout_.insetTop; }
    float textLeft() const { return 5 + layout_.insetLeft; }
    // Whether the shown text carries the typing attributes (set again by updateConfig).
    bool attributesApplied() const { return attributesApplied_; }
    float viewWidth() const { return viewWidth_; }

protected:
    bool insertsLineBreaks() const override { return true; }
    void textDidChange() override;

private:
    void scrollToBottom();

    TextInput& textInput_;
    TextViewLayout layout_;
    float textSize_ = 0;
    float viewWidth_ = 0;
    ui::Color textColor1_;
    bool attributesApplied_ = false;
};

}  // namespace larch

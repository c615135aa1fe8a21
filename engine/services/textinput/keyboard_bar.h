// The keyboard bar: a strip as wide as the screen on top of the keyboard, holding a one-line text
// field, or a growing text view with a confirm button. It follows the keyboard and reports to
// script through "wxnotify".
#pragma once

#include "engine/services/textinput/editable_view.h"
#include "engine/services/textinput/text_localizer.h"
#include "engine/services/textinput/virtual_keyboard.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace larch {

class TextInput;

// The settings of a bar show, from its JSON text; any text that is not a JSON object gives the
// defaults.
struct TextInputConfig {
    std::u16string defaultValue;
    int confirmType = 0;  // 0 done, 1 next, 2 search, 3 go, 4 send
    int maxLength = -1;   // -1: no limit
    bool confirmHold = false;
    bool multiple = false;

    static TextInputConfig parse(std::string_view json);
};

// The localisation key of a confirm type's button: "Next", "Search", "Go", "Send", and "Done" for
// any other type.
std::string_view confirmButtonKey(int confirmType);
// The confirm button's title: its key through the localiser (the key itself without one).
std::string confirmButtonTitle(int confirmType, const TextLocalizer& localize);

class KeyboardBar;

// The bar's one-line field.
class BarTextField final : public EditableView {
public:
    BarTextField(KeyboardBar& bar, VirtualKeyboard& keyboard) : EditableView(keyboard), bar_(bar) {}

protected:
    bool insertsLineBreaks() const override { return false; }
    void textDidChange() override;
    void shouldReturn() override;
    void didEndEditing() override;

private:
    KeyboardBar& bar_;
};

// The bar's growing text view.
class BarTextView final : public EditableView {
public:
    BarTextView(KeyboardBar& bar, VirtualKeyboard& keyboard, TextLineCounter countLines)
        : EditableView(keyboard, std::move(countLines)), bar_(bar) {}

protected:
    bool insertsLineBreaks() const override { return true; }
    void textDidChange() override;

private:
    KeyboardBar& bar_;
};

struct BarButton {
    ui::Rect frame;
    std::string title;
    ui::Color titleColor = ui::Color::rgb(60, 60, 60);
    float titleFontSize = 14;
    ui::Color backgroundColor{1, 1, 1, 1};
};

class KeyboardBar final : public InputView {
public:
    // The bar as made at context start: border, keyboard observation, edge 8, font 18, maxLine 3.
    // The localiser titles the confirm button; the counter wraps the text view's lines.
    KeyboardBar(VirtualKeyboard& keyboard, ui::Size screen, TextLocalizer localize = {},
                TextLineCounter countLines = {});
    ~KeyboardBar() override;

    void beginUpdateUI(TextInput& textInput);
    void show(const TextInputConfig& config);
    // In multi-line mode the bar is resized to the new text by layoutIfNeeded, once for every
    // text set before it.
    void setText(std::u16string_view text);
    // Resizes the text view and the bar to a text set since the last resize. Whoever reads the
    // bar's geometry for a frame calls it first.
    void layoutIfNeeded();
    // 0 stores 10.
    void setTopOrBottomEdge(double edge);
    // Below 1 stores 3.
    void setMaxLine(int maxLine);
    // None stores the system font of size 18.
    void setFont(std::optional<float> size);
    // Leaves the root view; the active field gives the keyboard back.
    void removeFromSuperview() override;

    // The confirm button (multi-line mode).
    void pressSendButton();

    BarTextField& textField() const { return *textField_; }
    BarTextView& textView() const { return *textView_; }
    const BarButton& sendButton() const { return sendBtn_; }
    // The divider, inside the button.
    const ui::Rect& lineFrame() const { return line_; }
    ui::Color lineColor() const { return lineColor_; }
    ui::Color borderColor() const { return borderColor_; }
    float borderWidth() const { return borderWidth_; }
    bool multiline() const { return multiline_; }
    bool fieldShown() const { return fieldShown_; }
    bool textViewShown() const { return textViewShown_; }
    bool buttonShown() const { return buttonShown_; }
    int maxLine() const { return maxLine_; }
    double topOrBottomEdge() const { return topOrBottomEdge_; }
    float fontSize() const { return fontSize_; }
    double keyboardY() const { return keyboardY_; }
    double btnH() const { return btnH_; }
    // Duration of the last move; 0 when it moved at once.
    double lastMoveDuration() const { return lastMoveDuration_; }
    const std::u16string& storedText() const { return text_; }

private:
    friend class BarTextField;
    friend class BarTextView;

    void keyboardHandleNotify(const KeyboardFrameChange& change);
    void updateViewPos(double keyboardY, double duration, bool keyboardVisible);
    void resizeTextField();
    void resizeTextView();
    void fieldChanged();
    void fieldReturned();
    void fieldEnded();
    // "wxnotify"(4, text), then the text input hides, unless the script's answer showed again.
    void endEditing(std::u16string_view text);
    void viewChanged();
    float lineHeight() const;

    TextInput* textInput_ = nullptr;
    ui::Size screen_;
    TextLocalizer localize_;
    double keyboardY_ = 0;
    // Set until the first show: the keyboard that a text box brings up is no show of the bar.
    bool showEventSend_ = true;
    bool multiline_ = false;
    bool confirmHold_ = false;
    int maxLength_ = -1;
    std::u16string text_;
    int maxLine_ = 3;
    double topOrBottomEdge_ = 8;
    float fontSize_ = 18;
    double btnH_ = 0;
    double lastMoveDuration_ = 0;
    ui::Color borderColor_ = ui::Color::rgb(165, 165, 165);
    float borderWidth_ = 1;

    std::unique_ptr<BarTextField> textField_;
    std::unique_ptr<BarTextView> textView_;
    BarButton sendBtn_;
    ui::Rect line_;
    ui::Color lineColor_ = ui::Color::rgb(194, 194, 194);
    bool fieldShown_ = false;
    bool textViewShown_ = false;
    bool buttonShown_ = false;
    // A text was set and the text view not yet resized to it: laying a long text out costs what
    // the text holds, paid once a frame however often the game sets it.
    bool textViewResizePending_ = false;
    VirtualKeyboard::Observation keyboardObservation_;
};

}  // namespace larch

// The keyboard bar: its config, its parts and layout, following the keyboard, and its reports.
#include "engine/services/textinput/keyboard_bar.h"

#include "engine/core/text_utils.h"
#include "engine/services/textinput/input_json.h"
#include "engine/services/textinput/max_length_cut.h"
#include "engine/services/textinput/text_input.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <strings.h>
#include <utility>

namespace larch {
namespace {

// The code is the position in the list plus one, and returnKeyFor and confirmButtonKey switch on
// the same codes, so the order of names must match theirs. "SEARCH" gives 2; empty or unknown text
// gives 0, which both treat as Done.
int confirmTypeFromText(const std::string& text) {
    static constexpr std::array<const char*, 4> kNames{"next", "search", "go", "send"};
    for (size_t i = 0; i < kNames.size(); ++i)
        if (strcasecmp(text.c_str(), kNames[i]) == 0) return static_cast<int>(i) + 1;
    return 0;
}

ReturnKeyType returnKeyFor(int confirmType) {
    switch (confirmType) {
        case 1: return ReturnKeyType::Next;
        case 2: return ReturnKeyType::Search;
        case 3: return ReturnKeyType::Go;
        case 4: return ReturnKeyType::Send;
        default: return ReturnKeyType::Done;
    }
}

// Also taken off the width of both text parts: on a screen 390 wide they are 330 wide and the
// button starts at 330.
constexpr float kButtonWidth = 60;

}  // namespace

TextInputConfig TextInputConfig::parse(std::string_view json) {
    const rapidjson::Document document = inputjson::parseObject(json);
    TextInputConfig config;
    config.defaultValue = utf8ToUtf16(inputjson::text(document, "defaultValue"));
    config.multiple = inputjson::boolean(document, "multiple");
    config.confirmHold = inputjson::boolean(document, "confirmHold");
    // A missing maxLength becomes -1. Show and setText take a negative value as no limit, whereas
    // 0 leaves no text at all.
    config.maxLength = inputjson::integer(document, "maxLength", -1);
    config.confirmType = confirmTypeFromText(inputjson::text(document, "confirmType"));
    return config;
}

std::string_view confirmButtonKey(int confirmType) {
    switch (confirmType) {
        case 1: return "Next";
        case 2: return "Search";
        case 3: return "Go";
        case 4: return "Send";
        default: return "Done";
    }
}

std::string confirmButtonTitle(int confirmType, const TextLocalizer& localize) {
    const std::string_view key = confirmButtonKey(confirmType);
    // Without a localizer the key itself is the title.
    return localize ? localize(key) : std::string(key);
}

// The parts' reports go to the bar.

void BarTextField::textDidChange() { bar_.fieldChanged(); }
void BarTextField::shouldReturn() { bar_.fieldReturned(); }
void BarTextField::didEndEditing() { bar_.fieldEnded(); }

void BarTextView::textDidChange() { bar_.viewChanged(); }

// The bar

KeyboardBar::KeyboardBar(VirtualKeyboard& keyboard, ui::Size screen, TextLocalizer localize, TextLineCounter countLines)
    : screen_(screen),
      localize_(std::move(localize)),
      textField_(std::make_unique<BarTextField>(*this, keyboard)),
      textView_(std::make_unique<BarTextView>(*this, keyboard, std::move(countLines))),
      keyboardObservation_(
          keyboard.observe([this](const KeyboardFrameChange& change) { keyboardHandleNotify(change); })) {
    // These setters run in the body because setFont writes to both text parts, which must exist by
    // then.
    setTopOrBottomEdge(8);
    setFont(18.0f);
    setMaxLine(3);
}

// Unsubscribing first keeps a frame change from reaching the bar while its parts are being
// destroyed.
KeyboardBar::~KeyboardBar() { keyboardObservation_.reset(); }

// An edge of 0 selects the default of 10, so it cannot be used to remove the padding.
void KeyboardBar::setTopOrBottomEdge(double edge) { topOrBottomEdge_ = edge == 0 ? 10 : edge; }

void KeyboardBar::setMaxLine(int maxLine) { maxLine_ = maxLine < 1 ? 3 : maxLine; }

// Both parts get the size that lineHeight uses, so the bar's height limits agree with the text
// view's measured content.
void KeyboardBar::setFont(std::optional<float> size) {
    fontSize_ = size.value_or(18.0f);
    textField_->fontSize = fontSize_;
    textView_->fontSize = fontSize_;
}

float KeyboardBar::lineHeight() const { return fontLineHeight(fontSize_); }

// Has to run before show: the resize steps there keep the bar's width from the frame set here, and
// reports are dropped while textInput_ is null. Example: a line height of 21.5 with an edge of 8
// gives 22 + 16 = 38, so on a screen 800 high the bar's top is at 762.
void KeyboardBar::beginUpdateUI(TextInput& textInput) {
    textInput_ = &textInput;
    const double h = std::ceil(lineHeight()) + 2 * topOrBottomEdge_;
    frame = {0, static_cast<float>(screen_.height - h), screen_.width, static_cast<float>(h)};
    btnH_ = h;
    const ui::Rect partFrame{0, static_cast<float>(topOrBottomEdge_), frame.size.width - kButtonWidth, std::ceil(lineHeight())};
    // setup: the text view, the button with its line, the text field.
    textView_->frame = partFrame;
    textView_->enablesReturnKeyAutomatically = true;
    textViewShown_ = true;
    sendBtn_.frame = {frame.size.width - kButtonWidth, 0, kButtonWidth, static_cast<float>(btnH_)};
    buttonShown_ = true;
    // The line stops 5 points short of the button's top and bottom; resizeTextView keeps the same
    // margin of 10 in total.
    line_ = {0, 5, 1, static_cast<float>(btnH_ - 10)};
    textField_->frame = partFrame;
    textField_->enablesReturnKeyAutomatically = true;
    fieldShown_ = true;
}

void KeyboardBar::show(const TextInputConfig& config) {
    frame.origin.y = screen_.height - frame.size.height;
    // The keyboard counts as down until a frame change says otherwise, so the resize below puts
    // the bar at the bottom of the screen.
    keyboardY_ = screen_.height;
    showEventSend_ = false;
    textViewResizePending_ = false;

    multiline_ = config.multiple;
    confirmHold_ = config.confirmHold;
    maxLength_ = config.maxLength;
    text_ = maxLength_ >= 0 ? truncateAtComposedCharacter(config.defaultValue, static_cast<size_t>(maxLength_))
                            : config.defaultValue;

    EditableView* active = nullptr;
    if (multiline_) {
        fieldShown_ = false;
        sendBtn_.title = confirmButtonTitle(config.confirmType, localize_);
        // The view gets the same text as text_, which viewChanged later compares with to tell
        // whether input changed anything.
        textView_->setText(text_);
        textViewShown_ = true;
        buttonShown_ = true;
        resizeTextView();
        active = textView_.get();
    } else {
        buttonShown_ = false;
        textViewShown_ = false;
        textField_->setText(text_);
        textField_->returnKeyType = returnKeyFor(config.confirmType);
        fieldShown_ = true;
        resizeTextField();
        active = textField_.get();
    }
    active->becomeFirstResponder();
    // Taking focus may already have delivered a frame change, in which case keyboardHandleNotify
    // has sent this event and set the flag. Otherwise it is sent here, so a show sends it at most
    // once.
    if (!showEventSend_) {
        if (textInput_) textInput_->wxnotify(1, static_cast<int>(keyboardY_));
        showEventSend_ = true;
    }
}

void KeyboardBar::setText(std::u16string_view text) {
    text_ = maxLength_ >= 0 ? truncateAtComposedCharacter(text, static_cast<size_t>(maxLength_)) : std::u16string(text);
    if (multiline_) {
        textView_->setText(text_);
        // Only the view's height depends on its text. The resize waits for layoutIfNeeded, which
        // runs at the next keyboard frame change at the latest.
        textViewResizePending_ = true;
    } else {
        textField_->setText(text_);
    }
}

void KeyboardBar::layoutIfNeeded() {
    if (textViewResizePending_ && multiline_) resizeTextView();
    textViewResizePending_ = false;
}

void KeyboardBar::removeFromSuperview() {
    // The link to the root view is cut before focus is given up. Resigning can lead through
    // fieldEnded and endEditing back into this method, and the nested call then finds no superview
    // to leave.
    InputView::removeFromSuperview();
    // The field leaves the screen with the bar, and with it the keyboard.
    if (textField_->isFirstResponder()) textField_->resignFirstResponder();
    if (textView_->isFirstResponder()) textView_->resignFirstResponder();
}

// The bar's bottom edge stays on keyboardY_ and its top moves: a line of 21.5 with an edge of 8
// gives a height of 37.5, so with the keyboard at 500 the bar starts at 462.5.
void KeyboardBar::resizeTextField() {
    const float line = lineHeight();
    textField_->frame.size.height = line;
    const double h = line + 2 * topOrBottomEdge_;
    frame = {0, static_cast<float>(keyboardY_ - h), frame.size.width, static_cast<float>(h)};
}

void KeyboardBar::resizeTextView() {
    textViewResizePending_ = false;
    const float content = textView_->contentHeight();
    const float limit = std::ceil(lineHeight() * static_cast<float>(maxLine_));
    const float height = std::min(content, limit);
    textView_->frame.size.height = height;
    // The selection (at the end) scrolls into view.
    textView_->contentOffsetY = std::max(0.0f, content - height);
    const double h = std::ceil(height) + 2 * topOrBottomEdge_;
    frame = {0, static_cast<float>(keyboardY_ - h), frame.size.width, static_cast<float>(h)};
    sendBtn_.frame.size.height = static_cast<float>(h);
    line_.size.height = static_cast<float>(h - 10);
}

void KeyboardBar::fieldChanged() {
    const std::u16string cut = cutToMaxLength(*textField_, maxLength_);
    if (textInput_) textInput_->wxnotify(2, cut);
}

// The confirm event goes out before focus is given up, as resigning ends the edit and sends event
// 4 through fieldEnded. With confirmHold_ the field keeps the keyboard, so the player can go on
// typing.
void KeyboardBar::fieldReturned() {
    if (textInput_) textInput_->wxnotify(3, textField_->text());
    if (confirmHold_) return;
    textField_->resignFirstResponder();
}

void KeyboardBar::fieldEnded() { endEditing(textField_->text()); }

void KeyboardBar::endEditing(std::u16string_view text) {
    if (!textInput_) return;
    // Read before the report, because its handler may show something. An unchanged count hides the
    // input; a new show in bar mode leaves the bar alone; a new show in another mode removes it.
    // The text is a view of the part's own string, which such a show may replace, so it must not
    // be read after the report.
    const uint64_t shows = textInput_->showCount();
    textInput_->wxnotify(4, text);
    // A game that opens the keyboard again from its answer keeps it open; only a box shown there
    // leaves the bar to go by itself.
    if (textInput_->showCount() == shows) textInput_->hide();
    else if (textInput_->mode() != TextInput::kKeyboardBar) removeFromSuperview();
}

void KeyboardBar::viewChanged() {
    const std::u16string cut = cutToMaxLength(*textView_, maxLength_);
    // Input that the cut takes away again is not reported: with a limit of 3 and "abc" held,
    // typing "d" yields "abc", equal to text_.
    if (cut != text_ && textInput_) textInput_->wxnotify(2, textView_->text());
    text_ = cut;
    resizeTextView();
}

// The multi-line counterpart of fieldReturned, needed because return inserts a line break there.
// It does nothing while the button is hidden, as in one-line mode.
void KeyboardBar::pressSendButton() {
    if (!buttonShown_ || !textInput_) return;
    textInput_->wxnotify(3, textView_->text());
    if (confirmHold_) return;
    textView_->resignFirstResponder();
    endEditing(textView_->text());
}

void KeyboardBar::keyboardHandleNotify(const KeyboardFrameChange& change) {
    // A resize left pending by setText is done first, since updateViewPos places the bar by its
    // current height.
    layoutIfNeeded();
    keyboardY_ = change.endFrame.origin.y;
    if (!showEventSend_) {
        // The event carries the keyboard's own top, cut to a whole number, before the correction
        // below. A visible undocked keyboard at 300 on a screen 800 high reports 300, yet the bar
        // stays at the bottom of the screen.
        if (textInput_) textInput_->wxnotify(1, static_cast<int>(change.endFrame.origin.y));
        showEventSend_ = true;
    }
    const bool visible = keyboardVisible(change.endFrame, screen_);
    if (!(visible && keyboardDocked(change.endFrame, screen_))) keyboardY_ = screen_.height;
    updateViewPos(keyboardY_, change.duration, visible);
}

void KeyboardBar::updateViewPos(double keyboardY, double duration, bool keyboardVisible) {
    // The limit keeps the bar on the screen when the keyboard's top lies below it: 900 on a screen
    // 800 high counts as 800, so a bar 38 high starts at 762.
    frame.origin.y = static_cast<float>(std::min(keyboardY, static_cast<double>(screen_.height)) - frame.size.height);
    lastMoveDuration_ = keyboardVisible ? duration : 0;
}

}  // namespace larch

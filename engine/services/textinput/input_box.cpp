// The input box: editing from the show JSON, bounds, text and the keyboard offset.
#include "engine/services/textinput/input_box.h"

#include "engine/core/stage_metrics.h"
#include "engine/core/text_utils.h"
#include "engine/services/textinput/input_json.h"
#include "engine/services/textinput/text_input.h"

#include <utility>

namespace larch {
namespace {

// The edit views sit above the game and its first overlays.
constexpr int kInputSubviewIndex = 5;

// Before layout a size or scale is 0; the scale is then taken as 1, as the stage metrics do.
float ratio(float numerator, float denominator) {
    // A zero numerator counts as unset too, so a backing size still at 0 cannot scale every frame
    // down to nothing.
    if (numerator == 0 || denominator == 0) return 1;
    return numerator / denominator;
}

}  // namespace

TextAlignment textAlignFromString(std::string_view text) {
    if (text == "center") return TextAlignment::Center;
    if (text == "right") return TextAlignment::Right;
    return TextAlignment::Left;
}

// Example: a backing width of 1200 over an inner width of 600 gives 2; with a content scale of 3
// the x scale is 2/3, so a script x of 300 lands at 200 points. The two axes are worked out apart
// and may differ.
InputScales inputScales(float contentScaleFactor) {
    const float scale = contentScaleFactor == 0 ? 1.0f : contentScaleFactor;
    const float x = ratio(static_cast<float>(StageMetrics::getBackingWidth()),
                          static_cast<float>(StageMetrics::getWindowInnerWidth()));
    const float y = ratio(static_cast<float>(StageMetrics::getBackingHeight()),
                          static_cast<float>(StageMetrics::getWindowInnerHeight()));
    return {x / scale, y / scale};
}

InputBox::InputBox(InputRootView& rootView, TextInput& textInput, VirtualKeyboard& keyboard, TextLineCounter countLines)
    : rootView_(rootView),
      textInput_(textInput),
      singleLineEdit_(std::make_shared<SingleLineEdit>(textInput, keyboard)),
      multiLineEdit_(
          std::make_shared<MultiLineEdit>(rootView.bounds().width, textInput, keyboard, std::move(countLines))),
      keyboardObservation_(keyboard.observe([this](const KeyboardFrameChange& change) {
          // Reports marked did are passed over, so the game area moves only on the others.
          if (!change.did) keyboardHandleNotify(change);
      })) {}

InputBox::~InputBox() {
    // The observation goes first, so that nothing set off by taking the views out reaches
    // keyboardHandleNotify during teardown. Unlike exitEditing, this sends no notify(2).
    keyboardObservation_.reset();
    singleLineEdit_->removeFromSuperview();
    multiLineEdit_->removeFromSuperview();
}

void InputBox::enterEditing(std::string_view json, int inputId, bool multiLine) {
    // A running edit ends before inputId_ is overwritten, so its closing notify(2) still carries
    // the old id.
    if (editing_) exitEditing();
    inputId_ = inputId;
    InputEdit& edit = multiLine ? static_cast<InputEdit&>(*multiLineEdit_) : static_cast<InputEdit&>(*singleLineEdit_);
    editing_ = &edit;

    const rapidjson::Document config = inputjson::parseObject(json);
    const std::string inputType = inputjson::text(config, "inputType");
    const double x = inputjson::number(config, "x");
    const double y = inputjson::number(config, "y");
    const double w = inputjson::number(config, "w");
    const double h = inputjson::number(config, "h");
    const std::string text = inputjson::text(config, "text");
    const auto fontColor = static_cast<uint32_t>(inputjson::integer(config, "font_color", 0));
    const double fontSize = inputjson::number(config, "font_size");
    const int maxLength = inputjson::integer(config, "maxLength", 0);
    const int returnType = inputjson::integer(config, "returnType", 0);
    const std::string textAlign = inputjson::text(config, "textAlign");

    const InputScales scales = inputScales(rootView_.contentScaleFactor());
    // Kept for setBound, whose JSON is in script units as well but comes without the other show
    // values.
    scaleY_ = scales.y;

    edit.setInputType(inputType);
    edit.setTextAlignment(textAlignFromString(textAlign));
    edit.setEditText(utf8ToUtf16(text));
    // The font size follows the x scale, not the y scale, so text grows with the box's width.
    edit.startEdit(scales.x * x, scales.y * y, scales.x * w, scales.y * h, static_cast<float>(scales.x * fontSize),
                   ui::Color::hex(fontColor), maxLength, returnType);

    const std::shared_ptr<InputView> view = multiLine ? std::shared_ptr<InputView>(multiLineEdit_)
                                                      : std::shared_ptr<InputView>(singleLineEdit_);
    insertSubview(rootView_, view, kInputSubviewIndex);
    // Focus comes last: it may bring a keyboard frame change, and keyboardHandleNotify then
    // measures editing_ and its frame, which must be those of this show.
    edit.becomeFirstResponder();
}

void InputBox::exitEditing() {
    if (!editing_) return;
    InputEdit* edit = editing_;
    edit->resignFirstResponder();
    edit->removeFromSuperview();
    editing_ = nullptr;
    // Sent after editing_ is cleared, so an edit started from the handler is not wiped out by the
    // rest of this call.
    textInput_.notify(2, inputId_);
}

// The keys are y and height, while the show JSON has y and h. A missing key reads as 0, so callers
// pass both. Only the multi-line view acts on the values; the one-line field ignores them.
void InputBox::setBound(std::string_view json) {
    if (!editing_) return;
    const rapidjson::Document bound = inputjson::parseObject(json);
    editing_->updateBound(static_cast<float>(inputjson::number(bound, "y")) * scaleY_,
                          static_cast<float>(inputjson::number(bound, "height")) * scaleY_);
}

void InputBox::setText(std::u16string text, uint32_t rgb) {
    if (!editing_) return;
    editing_->updateTextColor(ui::Color::hex(rgb));
    editing_->setEditText(std::move(text));
    // Must follow the new text and colour: the multi-line view measures its content here to scroll
    // to the end, and applies its stored colour again.
    editing_->updateConfig();
}

float InputBox::getInputBoxBottomY() const {
    if (!editing_) return 0;
    return editing_->frame.origin.y + editing_->frame.size.height + 5;
}

// Example on a screen 800 high: a docked keyboard with its top at 500 and a box whose bottom
// counts as 645 give -145. A visible keyboard that is not docked counts as having its top at 800,
// giving 155. With no edit running or no keyboard visible the offset is 0, which puts the game
// area back.
void InputBox::keyboardHandleNotify(const KeyboardFrameChange& change) {
    const ui::Size screen = rootView_.bounds();
    float top = change.endFrame.origin.y;
    if (!keyboardDocked(change.endFrame, screen)) top = screen.height;
    const float bottom = getInputBoxBottomY();
    float offset = 0;
    if (editing_ && keyboardVisible(change.endFrame, screen)) offset = static_cast<float>(static_cast<int>(top)) - bottom;
    rootView_.offsetForKeyBoard(offset);
}

}  // namespace larch

// The text-input object: show, hide, bounds and text for the box and the bar, and its reports to
// script. The text of a box (a password included) goes to script only, never to the log.
#include "engine/services/textinput/text_input.h"

#include "engine/core/logger.h"
#include "engine/core/native_context.h"
#include "engine/core/text_utils.h"
#include "engine/services/textinput/input_box.h"
#include "engine/services/textinput/keyboard_bar.h"
#include "engine/services/textinput/virtual_keyboard.h"

#include <array>
#include <limits>
#include <utility>

namespace larch {
namespace {

// Routes script calls to one of two editors, the box or the keyboard bar, according to mode_, and
// carries their reports back to script. create() must run first: it builds one keyboard model that
// both editors share, and until then the calls find no editor and do nothing visible. show()
// records the mode that later hide, setBound and setText calls go by; hide() leaves it set, so
// text set after hiding still reaches the same editor.
constexpr int kBarSubviewIndex = 5;

}  // namespace

const ScriptTypeTag TextInput::kTypeTag{"TextInput", &ScriptObject::kTypeTag};
JSClassRef TextInput::scriptClass = nullptr;

TextInput::TextInput(NativeContext* context, std::shared_ptr<InputRootView> rootView, TextLocalizer localize,
                     TextLineCounter countLines)
    : ScriptObject(kTypeTag),
      owner_(context),
      rootView_(std::move(rootView)),
      localize_(std::move(localize)),
      countLines_(std::move(countLines)) {
    if (owner_) owner_->textInput.reset(this);
}

TextInput::~TextInput() {
    // Editing ends while the box, the keyboard and this object are still whole, because leaving
    // may report to script.
    if (box_) box_->exitEditing();
    box_.reset();
    // The root view was given the bar as a shared pointer, so resetting bar_ alone need not take
    // it off the screen.
    if (bar_) bar_->removeFromSuperview();
    bar_.reset();
}

void TextInput::createWrapper(JSContextRef ctx) {
    if (scriptClass) jsc::createWrapper(ctx, scriptClass, this);
}

void TextInput::create() {
    // A second run would replace the keyboard that the existing box and bar refer to.
    if (box_) {
        LARCH_LOGW("repeated creation of InputBoxImp");
        return;
    }
    if (!rootView_) return;
    keyboard_ = std::make_unique<VirtualKeyboard>(rootView_->bounds());
    box_ = std::make_unique<InputBox>(*rootView_, *this, *keyboard_, countLines_);
    bar_ = std::make_shared<KeyboardBar>(*keyboard_, rootView_->bounds(), localize_, countLines_);
    bar_->backgroundColor = {1, 1, 1, 1};
    // Replaces the bar's initial 3 lines, and below its initial edge of 8, with 5 and 10.
    bar_->setMaxLine(5);
    bar_->setFont(18.0f);
    bar_->setTopOrBottomEdge(10);
    bar_->beginUpdateUI(*this);
}

void TextInput::show(int32_t type, int32_t inputId, std::string_view data) {
    // Counted on entry, even when nothing gets shown, so comparing showCount() around a report
    // reveals a nested show.
    ++shows_;
    // The box closes before mode_ changes, so a script called from here still meets the old mode.
    if (mode_ != kNone && mode_ != kKeyboardBar && box_) box_->exitEditing();
    mode_ = type;
    if (type == kKeyboardBar) {
        if (!bar_ || !rootView_) return;
        // Empty data takes the bar down, yet the mode stays kKeyboardBar.
        if (data.empty()) {
            bar_->removeFromSuperview();
            return;
        }
        bar_->show(TextInputConfig::parse(data));
        insertSubview(*rootView_, bar_, kBarSubviewIndex);
        return;
    }
    if (box_) box_->enterEditing(data, inputId, type == kMultiLine);
}

void TextInput::hide() {
    if (mode_ == kNone) return;
    if (mode_ == kKeyboardBar) {
        if (bar_) bar_->removeFromSuperview();
        return;
    }
    if (box_) box_->exitEditing();
}

void TextInput::setBound(std::string_view json) {
    // The bar takes its place from the keyboard, so script bounds apply to the box only.
    if (mode_ == kKeyboardBar || !box_) return;
    box_->setBound(json);
}

void TextInput::setText(std::string_view text, int32_t colour) {
    if (mode_ == kKeyboardBar) {
        if (bar_) bar_->setText(utf8ToUtf16(text));
        return;
    }
    // The cast keeps the colour's 32 bits: -1 from script becomes 0xFFFFFFFF.
    if (box_) box_->setText(utf8ToUtf16(text), static_cast<uint32_t>(colour));
}

void TextInput::notify(int code, std::u16string_view text) { invokeWithText("notify", code, text); }
void TextInput::notify(int code, int value) { invokeWithInts("notify", code, value); }
void TextInput::wxnotify(int code, std::u16string_view text) { invokeWithText("wxnotify", code, text); }
void TextInput::wxnotify(int code, int value) { invokeWithInts("wxnotify", code, value); }

void TextInput::invokeWithText(const char* method, int code, std::u16string_view text) {
    std::string utf8 = utf16ToUtf8(text);
    // The length is passed as 32 bits and would wrap beyond that; such a text goes out empty, so
    // script still gets the code.
    if (utf8.size() > std::numeric_limits<uint32_t>::max()) utf8.clear();
    const std::array<ScriptValue, 2> args{ScriptValue::fromNumber(code),
                                          ScriptValue::fromString(utf8.data(), static_cast<uint32_t>(utf8.size()))};
    ScriptObject::invoke(this, kValueUndefined, method, args);
}

void TextInput::invokeWithInts(const char* method, int code, int value) {
    const std::array<ScriptValue, 2> args{ScriptValue::fromNumber(code), ScriptValue::fromNumber(value)};
    ScriptObject::invoke(this, kValueUndefined, method, args);
}

}  // namespace larch

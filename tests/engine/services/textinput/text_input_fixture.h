// The context's TextInput on a real script engine, over a recording root view: the script's
// "notify" and "wxnotify" calls are collected in order, and a keyboard driver types.
#pragma once

#include "engine/core/stage_metrics.h"
#include "engine/core/text_utils.h"
#include "engine/services/textinput/input_box.h"
#include "engine/services/textinput/keyboard_bar.h"
#include "engine/services/textinput/keyboard_driver.h"
#include "engine/services/textinput/text_input.h"
#include "engine/services/textinput/text_input_binding.h"
#include "engine/services/textinput/virtual_keyboard.h"
#include "platform/text/text.h"
#include "platform/ui/text_layout.h"
#include "tests/support/script_fixture.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace larch::testing {

class RecordingRootView final : public InputRootView {
public:
    RecordingRootView(ui::Size size, float scale) : size_(size), scale_(scale) {}
    void insertSubview(const std::shared_ptr<InputView>& view, int index) override {
        inserts.push_back(index);
        const size_t at = std::min(static_cast<size_t>(std::max(index, 0)), subviews.size());
        subviews.insert(subviews.begin() + static_cast<std::ptrdiff_t>(at), view);
    }
    void removeSubview(InputView& view) override {
        std::erase_if(subviews, [&view](const std::shared_ptr<InputView>& v) { return v.get() == &view; });
    }
    ui::Size bounds() const override { return size_; }
    float contentScaleFactor() const override { return scale_; }
    void offsetForKeyBoard(float delta) override { offsets.push_back(delta); }

    bool contains(const InputView* view) const {
        return std::any_of(subviews.begin(), subviews.end(), [view](const auto& v) { return v.get() == view; });
    }

    std::vector<std::shared_ptr<InputView>> subviews;
    std::vector<int> inserts;
    std::vector<float> offsets;

private:
    ui::Size size_;
    float scale_;
};

class TextInputFixture : public ScriptFixture {
protected:
    void SetUp() override {
        ScriptFixture::SetUp();
        StageMetrics::reset(nullptr);
    }
    void TearDown() override {
        ScriptFixture::TearDown();
        StageMetrics::reset(nullptr);
    }

    // A 400 x 800 point screen; the window metrics give scales of ratio / contentScale.
    void startInput(float ratio = 2, float contentScale = 2, bool withRoot = true) {
        if (ratio > 0) StageMetrics::setScreen(400, 800, ratio);
        prepare();
        if (withRoot) root = std::make_shared<RecordingRootView>(ui::Size{400, 800}, contentScale);
        context->textInputSystem =
            adoptSystem<TextInput>(std::make_unique<TextInput>(context.get(), root, localize, countLines));
        input().create();
        installTextInputBindings();
        engine().init();
        eval("var calls = [];"
             "larch_native.textInput.notify = function (a, b) { calls.push('n' + a + ':' + b); };"
             "larch_native.textInput.wxnotify = function (a, b) { calls.push('w' + a + ':' + b); };");
        if (input().keyboard()) driver = std::make_unique<KeyboardDriver>(*input().keyboard());
    }

    // Given to the text input by startInput; none shows the keys.
    TextLocalizer localize;
    // Given to the text input by startInput; none ends lines only at line breaks.
    TextLineCounter countLines;

    // Lines wrap as the screen's system font lays them out. False when no fonts can be set up.
    bool wrapLinesWithSystemFont() {
        fonts = platform::FontLibrary::create();
        if (!fonts) return false;
        countLines = [library = fonts.get()](std::u16string_view text, float fontSize, float width) {
            ui::TextStyle style;
            style.fontName = "PingFang SC";
            style.fontSize = fontSize;
            return ui::lineCount(*library, utf16ToUtf8(text), style, width);
        };
        return true;
    }
    std::unique_ptr<platform::FontLibrary> fonts;

    TextInput& input() { return *context->textInputSystem; }
    VirtualKeyboard& keyboard() { return *input().keyboard(); }
    InputBox& box() { return *input().box(); }
    KeyboardBar& bar() { return *input().bar(); }
    std::vector<std::string> calls() {
        std::vector<std::string> out;
        const std::string joined = evalString("calls.join('\\u0001')");
        size_t start = 0;
        if (joined.empty()) return out;
        while (true) {
            const size_t end = joined.find('\x01', start);
            out.push_back(joined.substr(start, end - start));
            if (end == std::string::npos) break;
            start = end + 1;
        }
        return out;
    }
    // The calls of one method: 'n' notify, 'w' wxnotify.
    std::vector<std::string> calls(char kind) {
        std::vector<std::string> out;
        for (std::string& call : calls())
            if (!call.empty() && call[0] == kind) out.push_back(std::move(call));
        return out;
    }
    void clearCalls() { eval("calls = [];"); }
    std::string lastCall(char kind) {
        const std::vector<std::string> all = calls(kind);
        return all.empty() ? std::string() : all.back();
    }

    std::shared_ptr<RecordingRootView> root;
    std::unique_ptr<KeyboardDriver> driver;
};

}  // namespace larch::testing

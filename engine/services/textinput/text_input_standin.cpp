// Stand-in: no input boxes exist yet. create() only logs once that text input is not available;
// nothing is ever shown, so hide() has nothing to close.
#include "engine/services/textinput/text_input.h"

#include "engine/core/logger.h"

#include <atomic>

namespace larch {
namespace {

std::atomic<bool> gTextInputAnnounced{false};

}  // namespace

TextInput::TextInput(NativeContext* context) : context_(context) {}

TextInput::~TextInput() = default;

void TextInput::create() {
    if (!gTextInputAnnounced.exchange(true)) {
        LARCH_LOGI("text input not available: input boxes and the keyboard bar are not shown");
    }
}

void TextInput::hide() {}

}  // namespace larch

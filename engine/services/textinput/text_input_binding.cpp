// The "TextInput" class: one table row per method, each converting its arguments in script order
// (numbers truncated, a missing one 0; a missing text "undefined") and forwarding to TextInput.
#include "engine/services/textinput/text_input_binding.h"

#include "engine/core/script/jsc_helpers.h"
#include "engine/core/script/script_args.h"
#include "engine/core/script/script_registrations.h"
#include "engine/services/textinput/text_input.h"

namespace larch {
namespace {

const JSStaticFunction kTextInputFunctions[] = {
    {"show", jsc::Forward<&TextInput::show>::call, kJSPropertyAttributeNone},
    {"hide", jsc::Forward<&TextInput::hide>::call, kJSPropertyAttributeNone},
    {"setBound", jsc::Forward<&TextInput::setBound>::call, kJSPropertyAttributeNone},
    {"setText", jsc::Forward<&TextInput::setText>::call, kJSPropertyAttributeNone},
    {nullptr, nullptr, 0},
};

}  // namespace

namespace jsc {

void registerTextInputClass(JSContextRef ctx, JSObjectRef target) {
    ScriptNumbers::detect(ctx);
    if (!TextInput::scriptClass)
        TextInput::scriptClass = makeClass({.name = "TextInput", .functions = kTextInputFunctions});
    registerClass(ctx, target, TextInput::scriptClass, "TextInput", nullptr);
}

}  // namespace jsc

void installTextInputBindings() { jsc::scriptRegistrations().textInputClass = &jsc::registerTextInputClass; }

}  // namespace larch

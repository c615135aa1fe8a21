// The script class "TextInput": show, hide, setBound and setText forwarded to the context's
// TextInput; scripts may not construct it.
#pragma once

#include <JavaScriptCore/JavaScript.h>

namespace larch {
namespace jsc {

// The engine's text-input registration step: the class's constructor on target (larch_native).
void registerTextInputClass(JSContextRef ctx, JSObjectRef target);

}  // namespace jsc

// Installs jsc::registerTextInputClass as that step of the engine's registrations. Main thread,
// before an engine starts.
void installTextInputBindings();

}  // namespace larch

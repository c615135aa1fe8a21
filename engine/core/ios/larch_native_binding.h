// The script object larch_native: its table of 85 functions, in registration order, each converting
// its arguments by the engine's binding rules and forwarding to LarchNative or the system it names.
#pragma once

#include <JavaScriptCore/JavaScript.h>

namespace larch {
namespace jsc {

// The engine's larch_native registration step: adds the functions to target (the larch_native
// object) in table order.
void registerLarchNativeFunctions(JSContextRef ctx, JSObjectRef target);

}  // namespace jsc

// Installs jsc::registerLarchNativeFunctions as the engine's larch_native function table. Main
// thread, once before an engine starts (the player's initialisation).
void installLarchNativeBindings();

}  // namespace larch

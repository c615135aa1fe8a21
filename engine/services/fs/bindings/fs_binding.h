// The script `fs` object on larch_native: functions that convert their arguments, wrap the
// listener object and forward to FsApi.
#pragma once

#include <JavaScriptCore/JavaScript.h>

namespace larch {
namespace jsc {

// The engine's fs and WebSocket registration step: makes the `fs` object and stores it on target
// (the larch_native object) under "fs".
void registerFsAndWebSocket(JSContextRef ctx, JSObjectRef target);

}  // namespace jsc

// Installs jsc::registerFsAndWebSocket as that step of the engine's registrations. Main thread,
// once before an engine starts (the player's initialisation).
void installFsBindings();

}  // namespace larch

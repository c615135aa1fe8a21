// The script class WebSocket on larch_native: new WebSocket(), open, send and close.
#pragma once

#include <JavaScriptCore/JavaScript.h>

namespace larch {
namespace jsc {

// Makes the class once per process and stores its constructor on target (the larch_native
// object) under "WebSocket".
void registerWebSocketClass(JSContextRef ctx, JSObjectRef target);

}  // namespace jsc

// Installs jsc::registerWebSocketClass as the WebSocket part of the engine's fs-and-WebSocket
// registration. Main thread, once before an engine starts.
void installWebSocketBindings();

}  // namespace larch

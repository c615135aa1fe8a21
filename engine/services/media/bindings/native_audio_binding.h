// The script class NativeAudio on larch_native: its function and property tables forwarding to
// the NativeAudio model, and its constructor.
#pragma once

#include <JavaScriptCore/JavaScript.h>

namespace larch {
namespace jsc {

// The engine's media registration step: stores the NativeAudio constructor on target (the
// larch_native object).
void registerMediaClasses(JSContextRef ctx, JSObjectRef target);

}  // namespace jsc

// Installs jsc::registerMediaClasses as that step of the engine's registrations. Main thread,
// once before an engine starts (the player's initialisation).
void installMediaBindings();

}  // namespace larch

// The script class NativeAudio on larch_native: its function and property tables forwarding to
// the NativeAudio model, and its constructor.
#pragma once

#include <JavaScriptCore/JavaScript.h>

namespace larch {
namespace jsc {

// NativeAudio's part of the engine's media registration step: stores its constructor on target
// (the larch_native object).
void registerNativeAudioClass(JSContextRef ctx, JSObjectRef target);

}  // namespace jsc

// Installs the media registration step with NativeAudio in it. Main thread,
// once before an engine starts (the player's initialisation).
void installMediaBindings();

}  // namespace larch

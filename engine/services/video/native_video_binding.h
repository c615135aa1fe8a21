// The script class "NativeVideo": constructor, methods and properties forwarded to NativeVideo.
#pragma once

#include <JavaScriptCore/JavaScript.h>

namespace larch {
namespace jsc {

// The NativeVideo part of the media registration step: the class's constructor on target
// (larch_native).
void registerNativeVideoClass(JSContextRef ctx, JSObjectRef target);

}  // namespace jsc

// Installs the media step with jsc::registerNativeVideoClass as its NativeVideo part. Main thread,
// before an engine starts.
void installVideoBindings();

}  // namespace larch

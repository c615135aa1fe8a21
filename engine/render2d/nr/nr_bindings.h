// The script side of the native renderer: the classes NrNode, NativeBitmapData, NativeFilter and
// NativeRenderBuffer and the nr functions of larch_native, and the step that installs them.
#pragma once

#include <JavaScriptCore/JavaScript.h>

namespace larch {

namespace jsc {

// The four classes, then the nr functions (which take the place of the stand-ins of the
// larch_native table), on target.
void registerNativeRenderClasses(JSContextRef ctx, JSObjectRef target);

}  // namespace jsc

// Installs jsc::registerNativeRenderClasses as the native renderer step of the engine's
// registrations. Main thread, once before an engine starts.
void installNativeRenderBindings();

}  // namespace larch

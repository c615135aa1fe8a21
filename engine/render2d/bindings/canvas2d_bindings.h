// The script classes Image and CanvasRenderingContext2D on larch_native, and the step that installs
// their registration in the script engine.
#pragma once

#include <JavaScriptCore/JavaScript.h>

namespace larch {

namespace canvas2dbinding {

// Each makes its class definition once per process, then stores the constructor on target.
void registerImageClass(JSContextRef ctx, JSObjectRef target);
void registerCanvas2DClass(JSContextRef ctx, JSObjectRef target);

}  // namespace canvas2dbinding

namespace jsc {

// Image, then CanvasRenderingContext2D.
void registerImageAndCanvas2DClasses(JSContextRef ctx, JSObjectRef target);

}  // namespace jsc

// Installs jsc::registerImageAndCanvas2DClasses as the engine's Image and canvas 2D step. Main
// thread, once before an engine starts.
void installCanvas2DBindings();

}  // namespace larch

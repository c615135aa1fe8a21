// The script `indexedDB` on larch_native: its three functions and the "indexedDB" class of the
// database objects handed to open's callbacks.
#pragma once

#include <JavaScriptCore/JavaScript.h>

namespace larch {
namespace jsc {

// The engine's IndexedDB registration step: makes the class once per process and stores its
// constructor, carrying open, deleteDatabase and cmp, on target under "indexedDB".
void registerIndexedDBClass(JSContextRef ctx, JSObjectRef target);

}  // namespace jsc

// Installs jsc::registerIndexedDBClass as that step of the engine's registrations. Main thread,
// once before an engine starts.
void installIndexedDBBindings();

}  // namespace larch

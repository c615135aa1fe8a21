// The script classes of the entry page's document: DomParser, then Node, Text, HTMLElement and
// the six element classes, each stored on larch_native as a constructor scripts cannot call.
#pragma once

#include <JavaScriptCore/JavaScript.h>

namespace larch {

namespace jsc {
void registerDomParserClass(JSContextRef ctx, JSObjectRef target);
void registerDomNodeClasses(JSContextRef ctx, JSObjectRef target);
}  // namespace jsc

// Installs both as the script engine's DOM registration steps; main thread, before an engine starts.
void installDomBindings();

}  // namespace larch

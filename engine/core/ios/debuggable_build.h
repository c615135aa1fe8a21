// Whether this build may be debugged: the bundle's provisioning profile allows attaching a
// debugger ("get-task-allow"). When it does, scripts see larch_native.jsinspector true and the
// script context can be inspected.
#pragma once

#include <JavaScriptCore/JSBase.h>

#include <string>

namespace larch {

// True when the bundle folder has "embedded.mobileprovision" whose text holds a property list
// (from "<plist" to the end of "</plist>") with a dictionary "Entitlements" whose
// "get-task-allow" is a number or boolean that reads true; false in every other case.
bool isDebuggableBuild(const std::string& bundleFolder);

// Whether a debugger may inspect the script context; nothing for a null context. Set either way:
// the script engine's own default differs between platforms.
void setScriptContextInspectable(JSGlobalContextRef context, bool inspectable);

}  // namespace larch

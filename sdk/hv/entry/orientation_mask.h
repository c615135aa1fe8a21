// The orientations the SDK's windows allow, from the app's declared list
// ("UISupportedInterfaceOrientations" of the bundle's Info.plist).
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace hv {

// 26 when the list names a portrait and a landscape entry, 2 for portrait only, else 24 (also
// for a missing or empty list). An entry counts as portrait when it contains "Portrait" and as
// landscape when it contains "Left" or "Right".
unsigned orientationMaskFor(const nlohmann::json& declared);
// The same for "<bundleFolder>/Info.plist"; an unreadable file declares nothing.
unsigned orientationMaskOfBundle(const std::string& bundleFolder);

}  // namespace hv

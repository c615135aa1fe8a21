// The screen the app starts on: the way the player holds the device (the host's choice), within
// the orientations the bundle declares ("UISupportedInterfaceOrientations" of its Info.plist).
#pragma once

#include "platform/ui/window.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace app {

enum class HeldOrientation { Portrait, Landscape };

// "portrait" or "landscape"; none for another word.
std::optional<HeldOrientation> heldOrientationNamed(std::string_view name);

// The orientation mask the bundle's Info.plist declares; every orientation but upside-down when
// it declares none or cannot be read.
unsigned declaredOrientationsOfBundle(const std::filesystem::path& bundleFolder);

// A 375 x 667 point phone screen (scale 2) in the held orientation when `supported` allows it,
// else in the orientation it does allow: the game keeps to what it declares.
platform::ui::Screen launchScreen(HeldOrientation held, unsigned supported);

}  // namespace app

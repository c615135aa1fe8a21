// Choosing the launch screen from the held orientation and the bundle's declared ones.
#include "app/screen_orientation.h"

#include "platform/foundation/property_list.h"
#include "platform/ui/application.h"

#include <string>

namespace app {
namespace {

using platform::ui::Orientation;

// Works out the screen the app starts on. declaredOrientationsOfBundle turns the names in
// Info.plist into a mask by way of this table, and launchScreen matches that mask against the way
// the device is held, with phoneScreen building the result. A new orientation name needs a row in
// the table, as names without one are ignored.
struct DeclaredName {
    const char* name;
    unsigned mask;
};
constexpr DeclaredName kDeclaredNames[] = {
    {"UIInterfaceOrientationPortrait", platform::ui::kOrientationMaskPortrait},
    {"UIInterfaceOrientationPortraitUpsideDown", platform::ui::kOrientationMaskPortraitUpsideDown},
    {"UIInterfaceOrientationLandscapeLeft", platform::ui::kOrientationMaskLandscapeLeft},
    {"UIInterfaceOrientationLandscapeRight", platform::ui::kOrientationMaskLandscapeRight}};

platform::ui::Screen phoneScreen(Orientation orientation) {
    // Landscape swaps the sides: 667 x 375 instead of 375 x 667.
    const bool landscape = orientation == Orientation::LandscapeLeft || orientation == Orientation::LandscapeRight;
    return {landscape ? platform::ui::Rect{0, 0, 667, 375} : platform::ui::Rect{0, 0, 375, 667}, 2, orientation, {}};
}

}  // namespace

// The match is exact, so "Portrait" with a capital gives none.
std::optional<HeldOrientation> heldOrientationNamed(std::string_view name) {
    if (name == "portrait") return HeldOrientation::Portrait;
    if (name == "landscape") return HeldOrientation::Landscape;
    return std::nullopt;
}

unsigned declaredOrientationsOfBundle(const std::filesystem::path& bundleFolder) {
    unsigned mask = 0;
    if (const auto info = platform::readPropertyListFile(bundleFolder / "Info.plist"); info && info->is_object())
        if (const auto list = info->find("UISupportedInterfaceOrientations"); list != info->end() && list->is_array())
            for (const nlohmann::json& entry : *list)
                for (const DeclaredName& declared : kDeclaredNames)
                    if (entry.is_string() && entry.get_ref<const std::string&>() == declared.name) mask |= declared.mask;
    // The mask is still 0 when the file or the list is missing and also when no name in the list
    // is known.
    return mask ? mask : platform::ui::kOrientationMaskAllButUpsideDown;
}

platform::ui::Screen launchScreen(HeldOrientation held, unsigned supported) {
    // The game's controller never turns upside-down.
    const Orientation portrait[] = {Orientation::Portrait};
    // The order is the preference: when both landscapes are supported, LandscapeRight is taken.
    const Orientation landscape[] = {Orientation::LandscapeRight, Orientation::LandscapeLeft};
    const auto first = [supported](const auto& choices) -> std::optional<Orientation> {
        for (const Orientation o : choices)
            if (supported & platform::ui::orientationMaskOf(o)) return o;
        return std::nullopt;
    };
    const std::optional<Orientation> wanted = held == HeldOrientation::Landscape ? first(landscape) : first(portrait);
    const std::optional<Orientation> other = held == HeldOrientation::Landscape ? first(portrait) : first(landscape);
    // Held in landscape with only portrait supported, wanted is empty and other gives Portrait, so
    // the screen is 375 x 667. A mask that allows none of the three choices also ends at Portrait.
    return phoneScreen(wanted.value_or(other.value_or(Orientation::Portrait)));
}

}  // namespace app

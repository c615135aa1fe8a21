// Reading the declared orientations.
#include "sdk/hv/entry/orientation_mask.h"

#include "sdk/hv/bridge/holvet_sdk.h"

#include "platform/foundation/property_list.h"

namespace hv {

// Turns the orientation names an app declares into the bit mask for the SDK's windows. The bundle
// reader fetches the list and passes it on; anything but an array, such as the null left by an
// unreadable file, ends as landscape.
unsigned orientationMaskFor(const nlohmann::json& declared) {
    bool portrait = false, landscape = false;
    if (declared.is_array())
        for (const auto& entry : declared) {
            // get_ref throws on a value of another type, so entries that are not text are skipped.
            if (!entry.is_string()) continue;
            const auto& text = entry.get_ref<const std::string&>();
            // "PortraitUpsideDown" matches too, so on its own it yields the plain portrait mask.
            portrait = portrait || text.find("Portrait") != std::string::npos;
            landscape = landscape || text.find("Left") != std::string::npos || text.find("Right") != std::string::npos;
        }
    if (portrait && landscape) return kAllButUpsideDown;
    if (portrait) return kPortrait;
    return kLandscapeLeft | kLandscapeRight;
}

unsigned orientationMaskOfBundle(const std::string& bundleFolder) {
    nlohmann::json declared;
    // value() throws on anything but an object, hence the test before it.
    if (const auto info = platform::readPropertyListFile(bundleFolder + "/Info.plist"); info && info->is_object())
        declared = info->value("UISupportedInterfaceOrientations", nlohmann::json());
    return orientationMaskFor(declared);
}

}  // namespace hv

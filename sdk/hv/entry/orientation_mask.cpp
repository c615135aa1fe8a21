// Reading the declared orientations.
#include "sdk/hv/entry/orientation_mask.h"

#include "sdk/hv/bridge/holvet_sdk.h"

#include "platform/foundation/property_list.h"

#include <fstream>
#include <sstream>

namespace hv {

namespace {

// An Info.plist is small; anything bigger is not read.
constexpr std::streamoff kMaxInfoPlistBytes = 1 << 20;

}  // namespace

unsigned orientationMaskFor(const nlohmann::json& declared) {
    bool portrait = false, landscape = false;
    if (declared.is_array())
        for (const auto& entry : declared) {
            if (!entry.is_string()) continue;
            const auto& text = entry.get_ref<const std::string&>();
            portrait = portrait || text.find("Portrait") != std::string::npos;
            landscape = landscape || text.find("Left") != std::string::npos || text.find("Right") != std::string::npos;
        }
    if (portrait && landscape) return kAllButUpsideDown;
    if (portrait) return kPortrait;
    return kLandscapeLeft | kLandscapeRight;
}

unsigned orientationMaskOfBundle(const std::string& bundleFolder) {
    std::ifstream file(bundleFolder + "/Info.plist", std::ios::binary);
    nlohmann::json declared;
    if (file) {
        file.seekg(0, std::ios::end);
        const std::streamoff size = file.tellg();
        file.seekg(0);
        if (size > 0 && size <= kMaxInfoPlistBytes) {
            std::ostringstream bytes;
            bytes << file.rdbuf();
            if (const auto info = platform::parsePropertyList(bytes.str()); info && info->is_object())
                declared = info->value("UISupportedInterfaceOrientations", nlohmann::json());
        }
    }
    return orientationMaskFor(declared);
}

}  // namespace hv

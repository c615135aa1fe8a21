// The provisioning profile is a signed envelope around an XML property list; the list is cut out
// of the bytes as text, the way the profile is read on a device.
#include "engine/core/ios/debuggable_build.h"

#include "platform/foundation/property_list.h"

#include <JavaScriptCore/JavaScript.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace larch {
namespace {

// Profiles are a few tens of kilobytes.
constexpr std::uintmax_t kMaxProfileBytes = 4 << 20;

}  // namespace

bool isDebuggableBuild(const std::string& bundleFolder) {
    const std::filesystem::path path = std::filesystem::path(bundleFolder) / "embedded.mobileprovision";
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > kMaxProfileBytes) return false;
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    constexpr std::string_view kEnd = "</plist>";
    const size_t start = text.find("<plist");
    if (start == std::string::npos) return false;
    const size_t end = text.find(kEnd, start);
    if (end == std::string::npos) return false;
    const std::optional<nlohmann::json> list =
        platform::parsePropertyList(std::string_view(text).substr(start, end + kEnd.size() - start));
    if (!list || !list->is_object()) return false;
    const auto entitlements = list->find("Entitlements");
    if (entitlements == list->end() || !entitlements->is_object()) return false;
    const auto allow = entitlements->find("get-task-allow");
    if (allow == entitlements->end()) return false;
    if (allow->is_boolean()) return allow->get<bool>();
    if (allow->is_number()) return allow->get<double>() != 0;
    return false;
}

void setScriptContextInspectable(JSGlobalContextRef context, bool inspectable) {
    if (context) JSGlobalContextSetInspectable(context, inspectable);
}

}  // namespace larch

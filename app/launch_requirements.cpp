// The bundle folder and the server addresses the app needs before it starts.
#include "app/launch_requirements.h"

#include <algorithm>
#include <cctype>

namespace app {

bool addressUnset(std::string_view address) {
    const size_t scheme = address.find("://");
    std::string_view host = scheme == std::string_view::npos ? address : address.substr(scheme + 3);
    host = host.substr(0, host.find_first_of("/:?#"));
    if (!host.empty() && host.back() == '.') host.remove_suffix(1);
    std::string lower(host);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower.empty() || lower == "invalid" || lower.ends_with(".invalid");
}

std::vector<std::string> missingForLaunch(const std::filesystem::path& bundle, std::span<const ServerSetting> servers) {
    std::vector<std::string> missing;
    std::error_code error;
    if (!std::filesystem::is_directory(bundle, error))
        missing.push_back("no app bundle at " + bundle.string() + " (LARCH_BUNDLE_DIR names it)");
    for (const ServerSetting& server : servers) {
        if (!addressUnset(server.address)) continue;
        missing.push_back("no address for " + std::string(server.role) + " (" + std::string(server.variable) + ")");
    }
    return missing;
}

}  // namespace app

// Fixture files read whole under the size and nesting limits of outside input.
#include "tools/fake-mall-server/fixture_file.h"

#include "platform/foundation/file_read.h"
#include "platform/foundation/untrusted_json.h"

#include <string_view>

namespace fakeservers {

std::optional<nlohmann::json> readFixtureFile(const std::string& file, std::string* problem) {
    std::string why;
    std::optional<nlohmann::json> fixtures;
    if (const std::optional<std::string> bytes = platform::readWholeFile(file, kMaxFixtureBytes, &why))
        fixtures = platform::parseUntrustedJson(*bytes, &why);
    if (!fixtures && problem) *problem = file + ": " + why;
    return fixtures;
}

void replaceSelf(nlohmann::json& value, const std::string& address) {
    if (value.is_object() || value.is_array()) {
        for (auto& child : value) replaceSelf(child, address);
        return;
    }
    if (!value.is_string()) return;
    static constexpr std::string_view kSelf = kSelfMarker;
    std::string& text = value.get_ref<std::string&>();
    for (size_t at = text.find(kSelf); at != std::string::npos; at = text.find(kSelf, at + address.size()))
        text.replace(at, kSelf.size(), address);
}

}  // namespace fakeservers

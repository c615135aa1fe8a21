// What the app cannot start without, looked at before anything starts: its bundle folder and the
// addresses of the servers it talks to. Each one missing is named with the setting that gives it.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// A server's address and the variable that sets it.
struct ServerSetting {
    std::string_view variable;
    // What the server is, for the user ("the configuration server").
    std::string_view role;
    std::string_view address;
};

// An address that no request can reach: empty, or under the reserved top-level name "invalid",
// which the settings' built-in stand-ins use.
bool addressUnset(std::string_view address);

// One line per thing missing, in the order given; none when the app can start.
std::vector<std::string> missingForLaunch(const std::filesystem::path& bundle, std::span<const ServerSetting> servers);

}  // namespace app

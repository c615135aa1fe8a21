// What the app cannot start without, looked at before anything starts: its bundle folder with what
// the shell and the SDKs read from it, and the addresses of the servers it talks to. Each one
// missing is named with the file or setting that gives it.
#pragma once

#include <array>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// The texts the shell shows from the bundle's string tables.
inline constexpr std::array<std::string_view, 8> kShellTexts{
    "networkError", "confirm", "FailInit", "pleaseLaunch", "pleaseLogin", "loginFail", "LoadingAndWait", "Loading"};

// A server's address and the variable that sets it.
struct ServerSetting {
    std::string_view variable;
    // What the server is, for the user ("the configuration server").
    std::string_view role;
    std::string_view address;
};

// The bundle and what is read from it.
struct LaunchBundle {
    std::filesystem::path folder;
    // The props mall's resource bundle: the app bundle's GXFUNSDK.bundle, or LARCH_GX_BUNDLE_DIR.
    std::filesystem::path mallBundle;
    // The account SDK's real backend reads its ids and pictures from the bundle; its stand-in not.
    bool accountSdk = false;
    // The user's languages, most preferred first: the shell's texts are looked up as the app will.
    std::vector<std::string> languages;
    // Why the bundle's settings file could not be read; empty when it could (or there is none).
    std::string settingsProblem;
};

// An address that no request can reach: empty, or under the reserved top-level name "invalid",
// which the settings' built-in stand-ins use.
bool addressUnset(std::string_view address);

// One line per thing missing, in the order given; none when the app can start.
std::vector<std::string> missingForLaunch(const LaunchBundle& bundle, std::span<const ServerSetting> servers);

}  // namespace app

// The SDK's deployment settings: the account server's addresses (endpoint slots 1 to 4), the
// body scrambler's key table and the signing key of the web-page query. Nothing of these is built
// in; the host supplies them and checks them once.
#pragma once

#include <nlohmann/json.hpp>

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace hv {

// 64 distinct one-character entries; entry i mod 64 serves character i of a body.
using KeyTable = std::array<char, 64>;

// None unless the text is exactly 64 distinct printable ASCII characters other than a blank.
std::optional<KeyTable> keyTableFrom(std::string_view text);

struct Settings {
    // The account server's base address: "http://" or "https://", ending in "/"; every path is
    // appended to it as it is. Certificates of an https server are always verified.
    std::string baseAddress;
    // The box app's URL scheme, the Referer origin of the web payment page, and the box app's
    // welcome page.
    std::string boxAppScheme;
    std::string refererOrigin;
    std::string boxWelcomePage;
    KeyTable keyTable{};
    // The signing key of the web-page query, agreed with the server: 9 characters.
    std::string appKey;
};

// Why the settings cannot serve, or none when they can.
std::optional<std::string> settingsProblem(const Settings& settings);

// From a JSON object {"baseAddress", "boxAppScheme", "refererOrigin", "boxWelcomePage",
// "keyTable", "appKey"}; none with a reason in `problem` when a value is missing or unusable.
std::optional<Settings> settingsFromJson(const nlohmann::json& object, std::string* problem = nullptr);

}  // namespace hv

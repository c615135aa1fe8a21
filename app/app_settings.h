// The shell's settings: the bundle's "AppSettings.json" with environment overrides. They name the
// configuration server, the default game address in its prefixed Base64 form, the application id
// and the device's name and model.
#pragma once

#include <string>

namespace app {

// The default game address is kept as this many characters of prefix followed by its Base64 text.
inline constexpr std::size_t kEncodedAddressPrefixLength = 10;

struct AppSettings {
    // Scheme, host and port; the request path is the bridge's.
    std::string configServer = "https://appconfig.larch.invalid";
    std::string encodedGameAddress = "LarchGame:aHR0cHM6Ly9nYW1lLmxhcmNoLmludmFsaWQvaW5kZXguaHRtbA==";
    std::string appId = "100";
    std::string deviceName = "Larch Phone";
    std::string model = "iPhone";
    // The account SDK's user centre: its tasks page key (12 characters, signs the page's address)
    // and its customer-service chat page.
    std::string holvetTasksKey;
    std::string holvetChatAddress = "https://chat.larch.invalid/service";

    // The file's members "configServer", "encodedGameAddress", "appId", "deviceName", "model",
    // "holvetTasksKey" and "holvetChatAddress" (texts; others and a broken file, or one that is no
    // regular file, are ignored, with an error in `error`), then the variables LARCH_APP_CONFIG_SERVER, LARCH_APP_GAME_ADDRESS (a plain
    // address, encoded here), LARCH_APP_ID, LARCH_DEVICE_NAME, LARCH_DEVICE_MODEL,
    // LARCH_HOLVET_TASKS_KEY and LARCH_HOLVET_CHAT_ADDRESS.
    static AppSettings load(const std::string& bundleFolder, std::string* error = nullptr);
    // The prefixed form of a plain address.
    static std::string encodeAddress(const std::string& address);
};

}  // namespace app

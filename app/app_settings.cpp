// Reading the shell's settings.
#include "app/app_settings.h"

#include "app/json.h"
#include "platform/foundation/base64.h"
#include "platform/foundation/file_read.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

namespace app {

namespace {

// 65,536 bytes, the limit handed to the file reader.
constexpr std::size_t kMaxSettingsBytes = 64 * 1024;

// An unset or empty variable leaves the field alone, so a variable can replace a value but cannot
// blank it.
void override(std::string& field, const char* variable) {
    if (const char* value = std::getenv(variable); value && *value) field = value;
}

}  // namespace

// The prefix is 10 characters long and must stay equal to kEncodedAddressPrefixLength, which tells
// how many characters come before the Base64 text.
std::string AppSettings::encodeAddress(const std::string& address) {
    return std::string("LarchGame:") + platform::base64Encode(address);
}

// Later sources win: the defaults, then the file, then the variables. A bad file only fills the
// error; the variables still apply and settings are still returned.
AppSettings AppSettings::load(const std::string& bundleFolder, std::string* error) {
    AppSettings settings;
    const std::string path = bundleFolder + "/AppSettings.json";
    // A bundle without the file takes the defaults.
    std::error_code absent;
    // The link itself is examined, not its target, so a dangling link counts as present and goes
    // on to the reader instead of passing for a missing file.
    if (std::filesystem::symlink_status(path, absent).type() != std::filesystem::file_type::not_found) {
        std::string problem;
        const std::optional<std::string> bytes = platform::readRegularFile(path, kMaxSettingsBytes, &problem);
        std::string parseError;
        const auto parsed = bytes ? JSON::parse(*bytes, &parseError) : std::nullopt;
        if (!bytes) {
            if (error) *error = path + ": " + problem;
        } else if (parsed && parsed->is_object()) {
            // A missing member or one that is not text keeps the default. An empty text does
            // replace it, unlike an empty variable.
            const auto take = [&](const char* member, std::string& field) {
                const auto found = parsed->find(member);
                if (found != parsed->end() && found->is_string()) field = found->get<std::string>();
            };
            take("configServer", settings.configServer);
            take("encodedGameAddress", settings.encodedGameAddress);
            take("appId", settings.appId);
            take("deviceName", settings.deviceName);
            take("model", settings.model);
            take("holvetTasksKey", settings.holvetTasksKey);
            take("holvetChatAddress", settings.holvetChatAddress);
        } else if (error) {
            *error = path + " is not a JSON object of settings";
        }
    }
    override(settings.configServer, "LARCH_APP_CONFIG_SERVER");
    // The variable holds a plain address while the field holds the prefixed form, so override
    // cannot be used here.
    if (const char* address = std::getenv("LARCH_APP_GAME_ADDRESS"); address && *address)
        settings.encodedGameAddress = encodeAddress(address);
    override(settings.appId, "LARCH_APP_ID");
    override(settings.deviceName, "LARCH_DEVICE_NAME");
    override(settings.model, "LARCH_DEVICE_MODEL");
    override(settings.holvetTasksKey, "LARCH_HOLVET_TASKS_KEY");
    override(settings.holvetChatAddress, "LARCH_HOLVET_CHAT_ADDRESS");
    return settings;
}

}  // namespace app

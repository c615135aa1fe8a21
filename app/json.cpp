// Parsing and writing JSON for the shell's messages.
#include "app/json.h"

#include "engine/core/logger.h"

#include "platform/foundation/untrusted_json.h"

namespace app {

// Turns text into JSON values and back, reporting failure as an empty optional. The forms without
// an error parameter call the others with a local string and log the reason they get.
std::optional<nlohmann::json> JSON::parse(std::string_view text, std::string* error) {
    return platform::parseUntrustedJson(text, error);
}

std::optional<nlohmann::json> JSON::parse(std::string_view text) {
    std::string error;
    auto value = parse(text, &error);
    if (!value) LARCH_LOGE("parseWithMessage: error: %s", error.c_str());
    return value;
}

std::optional<std::string> JSON::stringify(const nlohmann::json& value, std::string* error) {
    try {
        // The strict handler makes dump throw on bytes that are not UTF-8 instead of replacing or
        // dropping them; the catch turns that into nullopt.
        return value.dump(2, ' ', false, nlohmann::json::error_handler_t::strict);
    } catch (const nlohmann::json::exception& e) {
        LARCH_LOGE("error:%s", e.what());
        if (error) *error = e.what();
        return std::nullopt;
    }
}

std::optional<std::string> JSON::stringify(const nlohmann::json& value) {
    std::string error;
    auto text = stringify(value, &error);
    if (!text) LARCH_LOGE("parseWithMessage: error: %s", error.c_str());
    return text;
}

}  // namespace app

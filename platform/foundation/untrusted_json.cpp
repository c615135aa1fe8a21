// Parsing outside JSON under the depth limit.
#include "platform/foundation/untrusted_json.h"

namespace platform {
namespace {

// Whether brackets outside strings nest no deeper than `limit`; stops at the first one past it.
bool depthWithin(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

}  // namespace

std::optional<nlohmann::json> parseUntrustedJson(std::string_view text, std::string* error) {
    if (!depthWithin(text, kMaxUntrustedJsonDepth)) {
        if (error) *error = "nested deeper than " + std::to_string(kMaxUntrustedJsonDepth) + " levels";
        return std::nullopt;
    }
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
}

}  // namespace platform

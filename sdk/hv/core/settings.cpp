// Checking and reading the SDK's deployment settings.
#include "sdk/hv/core/settings.h"

#include <algorithm>

namespace hv {

// Returns a complete table or none, so a caller never sees one filled in part.
std::optional<KeyTable> keyTableFrom(std::string_view text) {
    if (text.size() != 64) return std::nullopt;
    KeyTable table{};
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // The search covers just the entries already filled, so a repeat is caught at its second
        // place. A byte above 0x7F is refused whether char is signed or not: it is either negative
        // or greater than "~".
        if (c <= ' ' || c > '~' || std::find(table.begin(), table.begin() + static_cast<std::ptrdiff_t>(i), c) !=
                                       table.begin() + static_cast<std::ptrdiff_t>(i))
            return std::nullopt;
        table[i] = c;
    }
    return table;
}

// Reports the first problem found, in the order address, key table, application key.
std::optional<std::string> settingsProblem(const Settings& settings) {
    const std::string_view base = settings.baseAddress;
    const bool webScheme = base.starts_with("http://") || base.starts_with("https://");
    // Without "://" the sum wraps around to 2, but webScheme is false then and the test below
    // stops before it indexes the text.
    const size_t hostStart = base.find("://") + 3;
    if (!webScheme || base.size() <= hostStart || base.back() != '/' || base[hostStart] == '/')
        return "the base address must be an http or https address ending in \"/\"";
    // Settings filled in by hand get the same check as parsed ones; a table left at its default of
    // zeros fails here.
    if (!keyTableFrom(std::string_view(settings.keyTable.data(), settings.keyTable.size())))
        return "the key table must hold 64 distinct printable characters";
    if (settings.appKey.size() != 9) return "the application key must be 9 characters long";
    return std::nullopt;
}

// `problem` may be null and is written only on failure, so a caller should go by the result and
// not by the text.
std::optional<Settings> settingsFromJson(const nlohmann::json& object, std::string* problem) {
    const auto fail = [&](std::string why) -> std::optional<Settings> {
        if (problem) *problem = std::move(why);
        return std::nullopt;
    };
    if (!object.is_object()) return fail("the settings are not an object");
    // An absent member and one of another type both become "", which the checks on the address,
    // key table and application key then refuse.
    const auto text = [&](const char* key) -> std::string {
        const auto found = object.find(key);
        return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
    };
    Settings settings;
    settings.baseAddress = text("baseAddress");
    settings.boxAppScheme = text("boxAppScheme");
    settings.refererOrigin = text("refererOrigin");
    settings.boxWelcomePage = text("boxWelcomePage");
    settings.appKey = text("appKey");
    // The length can only be checked while the table is still a text, so a bad table is reported
    // ahead of a bad address.
    const std::optional<KeyTable> table = keyTableFrom(text("keyTable"));
    if (!table) return fail("the key table must hold 64 distinct printable characters");
    settings.keyTable = *table;
    if (auto why = settingsProblem(settings)) return fail(*why);
    return settings;
}

}  // namespace hv

// Locale names from the environment turned into language tags.
#include "platform/foundation/preferred_languages.h"

#include <cstdlib>

namespace platform {
namespace {

// Reads locale variables and rewrites their names as language tags, dropping entries that give no
// tag. A list variable is tried first and may yield several languages; the single-locale variables
// serve only when it yields none. An unset variable reads as empty text, so unset and empty are
// treated alike.
std::string environmentText(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

std::string languageTagFromLocale(std::string_view locale) {
    // Drop ".codeset" and "@modifier".
    const size_t cut = locale.find_first_of(".@");
    if (cut != std::string_view::npos) locale = locale.substr(0, cut);
    if (locale.empty()) return "";
    if (locale == "C" || locale == "POSIX") return "en";
    std::string language(locale.substr(0, locale.find('_')));
    std::string region;
    if (const size_t underscore = locale.find('_'); underscore != std::string_view::npos)
        region = std::string(locale.substr(underscore + 1));
    // Both parts are kept: "zh_TW.UTF-8" is cut to "zh_TW" and becomes "zh-Hant-TW", while a bare
    // "zh" becomes "zh-Hans".
    if (language == "zh") {
        const bool traditional = region == "TW" || region == "HK" || region == "MO";
        language += traditional ? "-Hant" : "-Hans";
    }
    return region.empty() ? language : language + "-" + region;
}

std::vector<std::string> preferredLanguages() {
    std::vector<std::string> languages;
    const std::string list = environmentText("LANGUAGE");
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        std::string tag = languageTagFromLocale(std::string_view(list).substr(start, end - start));
        if (!tag.empty()) languages.push_back(std::move(tag));
        // Steps over the ':'; after the last entry this passes the size and ends the loop.
        start = end + 1;
    }
    if (!languages.empty()) return languages;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        std::string tag = languageTagFromLocale(environmentText(name));
        // The first variable that gives a tag wins, so this path returns one language at most.
        if (!tag.empty()) return {std::move(tag)};
    }
    return languages;
}

}  // namespace platform

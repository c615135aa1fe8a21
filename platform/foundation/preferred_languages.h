// The user's preferred languages, most wanted first, as language tags ("en-GB", "zh-Hans-CN"):
// what the system's language list holds, read here from the POSIX locale settings.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// LANGUAGE (a ':'-separated list), else the first set of LC_ALL, LC_MESSAGES and LANG; "C" and
// "POSIX" read as "en". Empty when none is set.
std::vector<std::string> preferredLanguages();

// One POSIX locale name ("en_GB.UTF-8", "zh_TW") as a language tag ("en-GB", "zh-Hant-TW"); Chinese
// takes its script from the region (Traditional for TW, HK and MO). Empty for an empty name.
std::string languageTagFromLocale(std::string_view locale);

}  // namespace platform

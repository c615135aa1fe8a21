// The user's languages from the locale settings, as language tags.
#include "platform/foundation/preferred_languages.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

namespace platform {
namespace {

TEST(PreferredLanguagesTest, LocaleNamesBecomeLanguageTags) {
    // The encoding after the dot and the modifier after the @ are dropped. Chinese gains a script
    // chosen by region: CN gives Hans, TW and HK give Hant. C and POSIX, with or without an
    // encoding, become en, while an empty name stays empty.
    const std::pair<const char*, const char*> cases[] = {
        {"en_GB.UTF-8", "en-GB"}, {"zh_CN.UTF-8", "zh-Hans-CN"}, {"zh_TW.Big5", "zh-Hant-TW"}, {"zh_HK", "zh-Hant-HK"},
        {"de_DE@euro", "de-DE"},  {"ko", "ko"},                  {"C", "en"},                {"POSIX", "en"},
        {"C.UTF-8", "en"},        {"", ""},
    };
    for (const auto& [locale, tag] : cases) EXPECT_EQ(languageTagFromLocale(locale), tag) << locale;
}

// Sets and afterwards restores the locale variables.
class LocaleEnvironment {
public:
    LocaleEnvironment() {
        for (size_t i = 0; i < kNames.size(); ++i) {
            // A variable that was not set leaves its slot empty, so the destructor can tell
            // "unset" from "set to nothing" and restore either.
            if (const char* value = std::getenv(kNames[i])) saved_[i] = value;
            ::unsetenv(kNames[i]);
        }
    }
    ~LocaleEnvironment() {
        for (size_t i = 0; i < kNames.size(); ++i) {
            if (saved_[i]) ::setenv(kNames[i], saved_[i]->c_str(), 1);
            else ::unsetenv(kNames[i]);
        }
    }

private:
    static constexpr std::array<const char*, 4> kNames{"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    // Slot i belongs to kNames[i], so the two arrays must keep the same length.
    std::array<std::optional<std::string>, 4> saved_;
};

TEST(PreferredLanguagesTest, TheListComesFromLanguageElseTheFirstLocaleSet) {
    // Clears the variables of the machine running the test; the settings below then build on each
    // other.
    LocaleEnvironment restore;
    EXPECT_TRUE(preferredLanguages().empty());
    ::setenv("LANG", "fr_FR.UTF-8", 1);
    EXPECT_EQ(preferredLanguages(), (std::vector<std::string>{"fr-FR"}));
    ::setenv("LC_MESSAGES", "ja_JP.UTF-8", 1);
    // LANG still says French, so this shows LC_MESSAGES ranking above it.
    EXPECT_EQ(preferredLanguages(), (std::vector<std::string>{"ja-JP"}));
    ::setenv("LANGUAGE", "en_GB:en::zh_CN", 1);
    // LANGUAGE replaces the single locale instead of adding to it, and the empty entry between the
    // two colons is skipped.
    EXPECT_EQ(preferredLanguages(), (std::vector<std::string>{"en-GB", "en", "zh-Hans-CN"}));
}

}  // namespace
}  // namespace platform

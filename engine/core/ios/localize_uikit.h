// The platform's own translation of a button title: the user's first preferred language picks a
// localisation folder of the UI bundle (a table shipped with the engine), whose "Localizable"
// table answers the key. Any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace larch {

class UIKitLocalization {
public:
    // uiBundle: the folder holding "<folder>.lproj/Localizable.strings" (property lists); an empty
    // path or a missing folder means there is no UI bundle. languages: most preferred first.
    UIKitLocalization(std::string uiBundle, std::vector<std::string> languages);

    // The bundle shipped with the engine: $LARCH_UI_BUNDLE when set, else the engine's own.
    static std::string defaultBundle();

    // The translation, or the key itself when there is no bundle, no such folder or no entry.
    std::string localizeWithUIKit(std::string_view key) const;

    // The folder name for a language tag: the first of "zh-Hans", "en", "fr", "zh-Hant", "ja",
    // "es", "it", "de" that the tag contains picks zh_CN, English, French, zh_TW, Japanese,
    // Spanish, Italian or German; any other tag is its own folder name.
    static std::string folderForLanguage(std::string_view language);

private:
    std::string uiBundle_;
    std::vector<std::string> languages_;
};

}  // namespace larch

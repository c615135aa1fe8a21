// The bundle's contents and the server addresses the app needs before it starts.
#include "app/launch_requirements.h"

#include "platform/foundation/localized_strings.h"
#include "platform/foundation/property_list.h"
#include "platform/ui/image_library.h"

#include <algorithm>
#include <cctype>

namespace app {

namespace {

// Gathers what a start would lack as readable lines, going on past the first gap so that one run
// names them together. The bundle's contents are looked at only when its folder exists, while the
// server addresses are checked either way. An empty list means nothing was found missing.
bool isDictionaryFile(const std::filesystem::path& file) {
    const auto list = platform::readPropertyListFile(file);
    return list && list->is_object() && !list->empty();
}

// What a bundle folder lacks of the shell's and the SDKs' resources.
void missingFromBundle(const LaunchBundle& bundle, std::vector<std::string>& missing) {
    const auto lacks = [&](const std::string& what, const std::string& where) {
        missing.push_back("no " + what + " in the app bundle at " + bundle.folder.string() + " (" + where + ")");
    };
    if (!bundle.settingsProblem.empty()) missing.push_back(bundle.settingsProblem);
    // The launch screen and the splash show it; a file that is no picture is as good as none.
    platform::ui::ImageLibrary pictures(bundle.folder, 2);
    if (!pictures.image("Launcher")) lacks("launch picture", "Launcher.png, @2x or @3x");
    // The shell's alerts and loading label. No table value is this control character.
    constexpr std::string_view kAbsent = "\x1f";
    const platform::LocalizedStrings strings(bundle.folder.string(), bundle.languages);
    std::string texts;
    // The lookup hands back its fallback for an absent key, so getting kAbsent marks a gap even
    // where a table holds an empty text. The keys found are joined into one entry.
    for (const std::string_view key : kShellTexts)
        if (strings.localizedString(key, kAbsent) == kAbsent) texts += (texts.empty() ? "" : ", ") + std::string(key);
    if (!texts.empty()) lacks("shell texts " + texts, "<language>.lproj/Localizable.strings");
    if (!isDictionaryFile(bundle.mallBundle / "MenuInfo.plist"))
        missing.push_back("no props-mall resource bundle at " + bundle.mallBundle.string() +
                          " (its MenuInfo.plist; LARCH_GX_BUNDLE_DIR names another)");
    // Ends the checks for a bundle without the account SDK, so a check meant for every bundle
    // belongs above this line.
    if (!bundle.accountSdk) return;
    if (!isDictionaryFile(bundle.folder / "HV.plist")) lacks("account SDK ids", "HV.plist");
    std::error_code error;
    if (!std::filesystem::is_directory(bundle.folder / "DOZUV.bundle", error)) lacks("account SDK pictures", "DOZUV.bundle");
}

}  // namespace

bool addressUnset(std::string_view address) {
    const size_t scheme = address.find("://");
    std::string_view host = scheme == std::string_view::npos ? address : address.substr(scheme + 3);
    host = host.substr(0, host.find_first_of("/:?#"));
    if (!host.empty() && host.back() == '.') host.remove_suffix(1);
    std::string lower(host);
    // Taking unsigned char matters: tolower is undefined for negative values other than EOF.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    // The dot in the suffix keeps a host such as "notinvalid" from matching.
    return lower.empty() || lower == "invalid" || lower.ends_with(".invalid");
}

std::vector<std::string> missingForLaunch(const LaunchBundle& bundle, std::span<const ServerSetting> servers) {
    std::vector<std::string> missing;
    std::error_code error;
    if (!std::filesystem::is_directory(bundle.folder, error))
        missing.push_back("no app bundle at " + bundle.folder.string() + " (LARCH_BUNDLE_DIR names it)");
    else
        missingFromBundle(bundle, missing);
    for (const ServerSetting& server : servers) {
        if (!addressUnset(server.address)) continue;
        missing.push_back("no address for " + std::string(server.role) + " (" + std::string(server.variable) + ")");
    }
    return missing;
}

}  // namespace app

// Localisation lookups in the shipped UI bundle; the table is read at each lookup (alerts are rare).
#include "engine/core/ios/localize_uikit.h"

#include "platform/foundation/property_list.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

namespace larch {
namespace {

// A localisation table is a few kilobytes; anything far larger is not one.
constexpr std::uintmax_t kMaxLocalizationTableBytes = 1 << 20;

// One row of the language table: a tag that has `contains` anywhere in it maps to `folder`, the
// folder's name without its ".lproj" ending.
struct LanguageFolder {
    const char* contains;
    const char* folder;
};

constexpr LanguageFolder kLanguageFolders[] = {
    {"zh-Hans", "zh_CN"}, {"en", "English"}, {"fr", "French"},  {"zh-Hant", "zh_TW"},
    {"ja", "Japanese"},   {"es", "Spanish"}, {"it", "Italian"}, {"de", "German"},
};

// The size is checked before anything is read, so an oversized file costs no memory; exactly
// 1048576 bytes still pass. A missing file already fails in file_size. `bytes` is replaced only
// once the file is open.
bool readLocalizationTable(const std::filesystem::path& path, std::string& bytes) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > kMaxLocalizationTableBytes) return false;
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
}

}  // namespace

UIKitLocalization::UIKitLocalization(std::string uiBundle, std::vector<std::string> languages)
    : uiBundle_(std::move(uiBundle)), languages_(std::move(languages)) {}

// A variable that is set but empty still counts as set: the path is then empty and lookups return
// their keys.
std::string UIKitLocalization::defaultBundle() {
    if (const char* bundle = std::getenv("LARCH_UI_BUNDLE")) return bundle;
    return LARCH_UI_BUNDLE_DIR;
}

std::string UIKitLocalization::folderForLanguage(std::string_view language) {
    // The match is case-sensitive and the first row wins: "fr-CA" gives French, while "pt-BR"
    // matches no row and stays "pt-BR".
    for (const LanguageFolder& entry : kLanguageFolders)
        if (language.find(entry.contains) != std::string_view::npos) return entry.folder;
    return std::string(language);
}

std::string UIKitLocalization::localizeWithUIKit(std::string_view key) const {
    std::error_code error;
    // The error_code overload keeps a failing file system from throwing; the failure reads as no
    // bundle.
    if (uiBundle_.empty() || !std::filesystem::is_directory(uiBundle_, error)) return std::string(key);
    // Only the first language is tried, with no fallback to the second. With no languages the
    // folder name comes out empty and the check below returns the key.
    const std::string language = languages_.empty() ? std::string() : languages_.front();
    const std::string folder = folderForLanguage(language);
    // A folder name is one path component; anything else names no folder of the bundle.
    if (folder.empty() || folder == "." || folder == ".." || folder.find('/') != std::string::npos)
        return std::string(key);
    const std::filesystem::path table = std::filesystem::path(uiBundle_) / (folder + ".lproj") / "Localizable.strings";
    std::string bytes;
    if (!readLocalizationTable(table, bytes)) return std::string(key);
    const std::optional<nlohmann::json> entries = platform::parsePropertyList(bytes);
    if (!entries || !entries->is_object()) return std::string(key);
    const auto found = entries->find(std::string(key));
    // Asking nlohmann::json for a string throws when the value is of another type, so a nested
    // entry counts as no translation.
    if (found == entries->end() || !found->is_string()) return std::string(key);
    return found->get<std::string>();
}

}  // namespace larch

// The bundle's localized texts: "<language>.lproj/<table>.strings" tables, the language picked
// from the user's preferred languages among the folders the bundle has. A table is either the
// text form ("key" = "value"; with comments) or a property list. Main thread (tables are cached).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class LocalizedStrings {
public:
    // Larger files are not tables and are ignored.
    static constexpr std::size_t kMaxTableBytes = 1 << 20;

    // bundle: the folder holding the ".lproj" folders. languages: most preferred first, as
    // preferredLanguages() gives them. The development language serves when none of them has a
    // folder; "Base" when that has none either.
    LocalizedStrings(std::string bundle, std::vector<std::string> languages, std::string developmentLanguage = "en");

    // The folder picked (its name without ".lproj"); empty when the bundle has none that fits. A
    // tag matches a folder of its own name or of a shorter prefix ("zh-Hans-CN", "zh-Hans", "zh").
    const std::string& localization() const { return localization_; }

    // The key's text in the table of the picked folder; a key (or table) that folder lacks is
    // looked up in the development folder, then "Base". Missing from all: `fallback` when not
    // empty, else the key itself.
    std::string localizedString(std::string_view key, std::string_view fallback = {},
                                std::string_view table = "Localizable") const;

    // The entries of a table's bytes; none when they are neither form.
    static std::optional<std::map<std::string, std::string, std::less<>>> parseTable(std::string_view bytes);

private:
    using Table = std::map<std::string, std::string, std::less<>>;
    // One folder's table, loaded once; empty when the folder has none.
    const Table* table(const std::string& folder, std::string_view name) const;
    std::optional<Table> load(const std::string& folder, std::string_view name) const;

    std::string bundle_;
    std::string localization_;
    std::vector<std::string> fallbacks_;  // folders asked when the picked one lacks a table
    mutable std::map<std::string, Table, std::less<>> tables_;  // by "<folder>/<table>"
};

}  // namespace platform

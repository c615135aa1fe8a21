// Localized string tables: language folder choice, the text form's parser, and lookups.
#include "platform/foundation/localized_strings.h"

#include "platform/foundation/property_list.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

namespace platform {
namespace {

namespace fs = std::filesystem;

// Refuses names that would lead out of the bundle folder or name no single folder in it. The
// error_code overload makes a missing or unreadable path read as false instead of throwing.
bool lprojFolderExists(const std::string& bundle, const std::string& name) {
    std::error_code error;
    return !name.empty() && name.find('/') == std::string::npos && name != "." && name != ".." &&
           fs::is_directory(fs::path(bundle) / (name + ".lproj"), error);
}

// The tag and its shorter prefixes, longest first: "zh-Hans-CN", "zh-Hans", "zh".
std::vector<std::string> languageTagAndPrefixes(std::string tag) {
    std::vector<std::string> out;
    while (!tag.empty()) {
        out.push_back(tag);
        const size_t dash = tag.rfind('-');
        if (dash == std::string::npos) break;
        tag.resize(dash);
    }
    return out;
}

// Three bytes are the longest form needed, as the only caller passes the value of four hex digits,
// at most 0xFFFF. 0xE9 takes the two-byte branch and becomes C3 A9.
void stringsAppendUtf8(std::string& out, unsigned code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

// The text form: ("key" | word) "=" ("value" | word) ";", with /* */ and // comments between.
class StringsParser {
public:
    explicit StringsParser(std::string_view text) : text_(text) {}

    // Reads one entry per round and gives up on the whole table at the first syntax error, so the
    // entries read before it are dropped too. When a key appears twice, the later value wins.
    std::optional<std::map<std::string, std::string, std::less<>>> parse() {
        std::map<std::string, std::string, std::less<>> entries;
        for (;;) {
            if (!skipSpace()) return std::nullopt;
            // The end of the text is accepted only here, between entries. Anywhere inside an entry
            // it makes token() or take() fail.
            if (at_ == text_.size()) return entries;
            auto key = token();
            if (!key || !skipSpace() || !take('=') || !skipSpace()) return std::nullopt;
            auto value = token();
            if (!value || !skipSpace() || !take(';')) return std::nullopt;
            entries.insert_or_assign(std::move(*key), std::move(*value));
        }
    }

private:
    // Moves past the character only when it matches; on a mismatch or at the end of the text the
    // position stays where it was.
    bool take(char c) {
        if (at_ >= text_.size() || text_[at_] != c) return false;
        ++at_;
        return true;
    }
    // False on an unclosed comment.
    bool skipSpace() {
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
                ++at_;
            } else if (text_.substr(at_, 2) == "//") {
                // A line comment may be the last thing in the text without a newline; the position
                // then goes to the end.
                const size_t end = text_.find('\n', at_);
                at_ = end == std::string_view::npos ? text_.size() : end + 1;
            } else if (text_.substr(at_, 2) == "/*") {
                const size_t end = text_.find("*/", at_ + 2);
                if (end == std::string_view::npos) return false;
                at_ = end + 2;
            } else {
                break;
            }
        }
        return true;
    }
    // Slash and colon belong to words, so a "//" within a word is part of it; comments are
    // recognised only where skipSpace runs, between tokens.
    static bool wordCharacter(char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               std::string_view("_$./:-").find(c) != std::string_view::npos;
    }
    std::optional<std::string> token() {
        if (at_ < text_.size() && text_[at_] == '"') return quoted();
        const size_t start = at_;
        while (at_ < text_.size() && wordCharacter(text_[at_])) ++at_;
        // A word needs at least one character, while a quoted "" is a valid empty token.
        if (at_ == start) return std::nullopt;
        return std::string(text_.substr(start, at_ - start));
    }
    // Expects the position on the opening quote and leaves it just after the closing one. Text
    // that ends before the closing quote gives none. Raw newlines inside the quotes are kept as
    // they are.
    std::optional<std::string> quoted() {
        ++at_;
        std::string out;
        while (at_ < text_.size()) {
            const char c = text_[at_++];
            if (c == '"') return out;
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            if (at_ >= text_.size()) return std::nullopt;
            const char escaped = text_[at_++];
            switch (escaped) {
                case 'n': out.push_back('\n'); break;
                case 't': out.push_back('\t'); break;
                case 'r': out.push_back('\r'); break;
                case 'U':
                case 'u': {
                    unsigned code = 0;
                    // Exactly four hex digits are required, and whatever follows them is ordinary
                    // text: \U00e9s gives the character 0xE9 and then an "s".
                    for (int i = 0; i < 4; ++i) {
                        if (at_ >= text_.size()) return std::nullopt;
                        const char h = text_[at_++];
                        const int v = h >= '0' && h <= '9'   ? h - '0'
                                      : h >= 'a' && h <= 'f' ? h - 'a' + 10
                                      : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                                             : -1;
                        if (v < 0) return std::nullopt;
                        code = code * 16 + static_cast<unsigned>(v);
                    }
                    stringsAppendUtf8(out, code);
                    break;
                }
                default: out.push_back(escaped); break;  // \" \\ \' and the rest stand for themselves
            }
        }
        return std::nullopt;
    }

    std::string_view text_;
    size_t at_ = 0;
};

}  // namespace

// Each language's prefixes are tried before the next language. With "pt-BR", "fr" and folders for
// pt and fr, pt is picked. The picked name is the folder's, not the user's tag.
LocalizedStrings::LocalizedStrings(std::string bundle, std::vector<std::string> languages, std::string developmentLanguage)
    : bundle_(std::move(bundle)) {
    for (const std::string& language : languages) {
        for (const std::string& candidate : languageTagAndPrefixes(language)) {
            if (lprojFolderExists(bundle_, candidate)) {
                localization_ = candidate;
                break;
            }
        }
        if (!localization_.empty()) break;
    }
    // Runs after the user's languages. The first of these folders that exists is picked if nothing
    // else was, and the others become fallbacks in this order. The picked folder is left out so
    // that it is not asked twice.
    for (const std::string& folder : {developmentLanguage, std::string("Base")}) {
        if (!lprojFolderExists(bundle_, folder)) continue;
        if (localization_.empty()) localization_ = folder;
        if (folder != localization_) fallbacks_.push_back(folder);
    }
}

// The first bytes decide the form: a binary or XML property list goes to parsePropertyList,
// anything else to the text parser.
std::optional<std::map<std::string, std::string, std::less<>>> LocalizedStrings::parseTable(std::string_view bytes) {
    if (bytes.starts_with("bplist") || bytes.starts_with("<?xml")) {
        const std::optional<nlohmann::json> list = parsePropertyList(bytes);
        if (!list || !list->is_object()) return std::nullopt;
        Table entries;
        // Entries whose value is not a string are skipped, and the rest of the table is still
        // used.
        for (const auto& [key, value] : list->items())
            if (value.is_string()) entries.emplace(key, value.get<std::string>());
        return entries;
    }
    // The UTF-8 byte order mark is neither space nor a word character, so left in place it would
    // fail the first token.
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    return StringsParser(bytes).parse();
}

std::optional<LocalizedStrings::Table> LocalizedStrings::load(const std::string& folder, std::string_view name) const {
    const fs::path path = fs::path(bundle_) / (folder + ".lproj") / (std::string(name) + ".strings");
    std::error_code error;
    // The size is checked before reading, so an oversized file is never loaded into memory. A
    // missing file ends here too, through the error code.
    const std::uintmax_t size = fs::file_size(path, error);
    if (error || size > kMaxTableBytes) return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // A table that does not parse gives no texts, as a missing one.
    return parseTable(bytes).value_or(Table{});
}

// A folder without the table is cached as an empty one, so the disk is asked once per folder and
// table. The returned pointer stays valid as more tables are added, because map nodes do not move.
// Null is returned only for names that cannot be a file in the folder, and those are not cached.
const LocalizedStrings::Table* LocalizedStrings::table(const std::string& folder, std::string_view name) const {
    std::string key = folder + "/" + std::string(name);
    if (const auto found = tables_.find(key); found != tables_.end()) return &found->second;
    if (folder.empty() || name.empty() || name.find('/') != std::string_view::npos || name == "." || name == "..")
        return nullptr;
    return &tables_.emplace(std::move(key), load(folder, name).value_or(Table{})).first->second;
}

std::string LocalizedStrings::localizedString(std::string_view key, std::string_view fallback, std::string_view table) const {
    // A key the picked language lacks reads as the development language has it, never as the key.
    for (size_t i = 0; i <= fallbacks_.size(); ++i) {
        // Round 0 asks the picked folder and round i the fallback i - 1, hence the <= in the loop.
        // With no folder picked, table() gives null and the loop ends without a text.
        const Table* entries = this->table(i == 0 ? localization_ : fallbacks_[i - 1], table);
        if (!entries) continue;
        // An entry with an empty text counts as found and is returned as it is; `fallback` is not
        // used for it.
        if (const auto found = entries->find(key); found != entries->end()) return found->second;
    }
    return std::string(fallback.empty() ? key : fallback);
}

}  // namespace platform

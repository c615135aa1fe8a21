// Numeric character references past Unicode, written out before the HTML library reads a page.
#include "engine/core/dom/dom_char_refs.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace larch {
namespace {

constexpr uint32_t kPastUnicode = 0x110000;

char domLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool domStartsWithIgnoringCase(std::string_view text, size_t at, std::string_view prefix) {
    if (text.size() - at < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (domLower(text[at + i]) != prefix[i]) return false;
    return true;
}

int domDigit(char c, bool hex) {
    if (c >= '0' && c <= '9') return c - '0';
    if (!hex) return -1;
    const char lower = domLower(c);
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

// Elements whose text holds no references (RCDATA ones, textarea and title, do decode them).
constexpr std::array<std::string_view, 8> kRawTextElements = {"script", "style",    "xmp",     "iframe",
                                                              "noembed", "noframes", "noscript", "plaintext"};

// Where the raw text opened by a start tag at `at` ends (the start of its end tag, or the end of
// the text); npos when `at` starts no such tag.
size_t domRawTextEnd(std::string_view text, size_t at) {
    for (std::string_view name : kRawTextElements) {
        const size_t after = at + 1 + name.size();
        if (!domStartsWithIgnoringCase(text, at + 1, name) || after >= text.size()) continue;
        const char next = text[after];
        if (next != '>' && next != '/' && next != ' ' && next != '\t' && next != '\n' && next != '\r' && next != '\f')
            continue;
        const size_t tagEnd = text.find('>', after);
        if (tagEnd == std::string_view::npos) return text.size();
        if (name == "plaintext") return text.size();
        for (size_t end = text.find("</", tagEnd); end != std::string_view::npos; end = text.find("</", end + 2))
            if (domStartsWithIgnoringCase(text, end + 2, name)) return end;
        return text.size();
    }
    return std::string_view::npos;
}

}  // namespace

std::optional<std::string> domReplaceOverflowingReferences(std::string_view text) {
    if (text.find("&#") == std::string_view::npos) return std::nullopt;
    std::optional<std::string> out;
    size_t copied = 0;  // text before this is in `out` already
    size_t skipTo = 0;  // end of the raw text of the tag being read, once its '>' is passed
    size_t tagEnd = std::string_view::npos;
    for (size_t at = 0; at < text.size(); ++at) {
        if (tagEnd != std::string_view::npos && at > tagEnd) {
            at = skipTo;
            tagEnd = std::string_view::npos;
            if (at >= text.size()) break;
        }
        const char c = text[at];
        if (c == '<' && tagEnd == std::string_view::npos) {
            if (text.compare(at, 4, "<!--") == 0) {
                const size_t end = text.find("-->", at + 4);
                if (end == std::string_view::npos) break;
                at = end + 2;
                continue;
            }
            if (const size_t rawEnd = domRawTextEnd(text, at); rawEnd != std::string_view::npos) {
                // The start tag's attributes decode references; its content does not.
                tagEnd = text.find('>', at);
                skipTo = rawEnd;
                if (tagEnd == std::string_view::npos) break;
            }
            continue;
        }
        if (c != '&' || at + 2 >= text.size() || text[at + 1] != '#') continue;
        size_t digits = at + 2;
        const bool hex = text[digits] == 'x' || text[digits] == 'X';
        if (hex) ++digits;
        uint32_t value = 0;
        size_t end = digits;
        for (int digit; end < text.size() && (digit = domDigit(text[end], hex)) >= 0; ++end)
            value = std::min<uint32_t>(value * (hex ? 16 : 10) + static_cast<uint32_t>(digit), kPastUnicode);
        if (end == digits || value < kPastUnicode) continue;
        if (!out) out.emplace().reserve(text.size());
        out->append(text.substr(copied, digits - copied));
        out->append(hex ? "FFFD" : "65533");
        copied = end;
        at = end - 1;
    }
    if (!out) return std::nullopt;
    out->append(text.substr(copied));
    return out;
}

}  // namespace larch

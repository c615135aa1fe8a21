// The word-break scanner: the positions a search for "a word boundary or white space not followed
// by closing punctuation" yields when run repeatedly from each found position.
#include "engine/render2d/displaylist/text_word_breaks.h"

#include <array>

namespace larch {
namespace {

bool isWordByte(unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

bool isSpaceByte(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Every byte of the UTF-8 forms of 。，！、》…）”】 and the ASCII )}.,!?]:
constexpr std::array<bool, 256> kClosingBytes = [] {
    std::array<bool, 256> table{};
    for (unsigned char c : {0xE3, 0x80, 0x82, 0xEF, 0xBC, 0x8C, 0x81, 0x8B, 0xE2, 0xA6, 0x89, 0x9D, 0x91}) table[c] = true;
    for (unsigned char c : std::string_view(")}.,!?]:")) table[c] = true;
    return table;
}();

// The first p ≥ from that matches; the byte at `from` counts as having no word before it.
int64_t nextMatch(std::string_view text, size_t from) {
    const size_t size = text.size();
    for (size_t p = from; p <= size; ++p) {
        const bool rightWord = p < size && isWordByte(static_cast<unsigned char>(text[p]));
        const bool leftWord = p > from && isWordByte(static_cast<unsigned char>(text[p - 1]));
        const bool boundary = p > from && leftWord != rightWord;
        const bool space = p < size && isSpaceByte(static_cast<unsigned char>(text[p]));
        if (!boundary && !space) continue;
        if (p < size && kClosingBytes[static_cast<unsigned char>(text[p])]) continue;
        return static_cast<int64_t>(p);
    }
    return -1;
}

}  // namespace

std::vector<int32_t> findWordBreaks(std::string_view text) {
    std::vector<int32_t> positions{0};
    size_t at = 0;
    while (at <= text.size()) {
        const int64_t p = nextMatch(text, at);
        if (p < 0) break;
        at = static_cast<size_t>(p) == at ? at + 1 : static_cast<size_t>(p);
        positions.push_back(static_cast<int32_t>(at));
    }
    if (positions.back() < static_cast<int32_t>(text.size())) positions.push_back(static_cast<int32_t>(text.size()));
    return positions;
}

}  // namespace larch

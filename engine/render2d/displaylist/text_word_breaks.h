// Word-break positions of a run of UTF-8 text for word wrap, found by a scanner (a regular
// expression matcher recurses per byte and overflows the stack on long game texts).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace larch {

// Cumulative byte offsets, starting with 0 and ending with the length: a break lies before a byte
// that is white space or starts or ends an ASCII word, never before a byte of the closing
// punctuation 。，！、》…）)}”】.,!?]: (so CJK text without spaces has no positions inside).
std::vector<int32_t> findWordBreaks(std::string_view text);

}  // namespace larch

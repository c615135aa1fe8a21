// Numeric character references past Unicode, written out before the HTML library reads a page: it
// sums their digits in a 32-bit int, so a long one wraps to some other character where a browser
// gives U+FFFD.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace larch {

// The text with every numeric reference above U+10FFFF (in text and attribute values, not in
// script, style and the other raw-text elements, nor in comments) replaced by U+FFFD's reference
// in the same radix; none when there is nothing to replace.
std::optional<std::string> domReplaceOverflowingReferences(std::string_view text);

}  // namespace larch

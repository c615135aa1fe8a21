// Colours from hex texts and numbers.
#include "sdk/hv/ui/hex_color.h"

#include "sdk/hv/core/string_helpers.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace hv {

using platform::ui::Color;

namespace {

// Turns hex texts and packed numbers into colours whose channels run from 0 to 1.
// colorWithHexString trims the text and converts it to upper case first, which is why hexDigit
// accepts only capital letters and answers -1 for other non-digits.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

Color colorWithHexString(std::string_view text) {
    std::string s = trimmedWhitespaceAndNewlineString(text);
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (s.size() < 6) return Color::clear();
    std::string_view digits = s;
    if (digits.starts_with("0X")) digits.remove_prefix(2);
    if (digits.starts_with("#")) digits.remove_prefix(1);
    if (digits.size() != 6) return Color::clear();
    double channels[3];
    for (int i = 0; i < 3; ++i) {
        // "61" gives 97, stored as 97 / 255, about 0.38. With one bad digit, "5G" keeps the 5
        // while "G5" gives 0.
        const int high = hexDigit(digits[2 * i]), low = hexDigit(digits[2 * i + 1]);
        // A pair that is not hex reads as 0, as a scanner that stops at the first bad digit does.
        channels[i] = (high < 0 || low < 0) ? (high < 0 ? 0 : high) : high * 16 + low;
        channels[i] /= 255.0;
    }
    return {channels[0], channels[1], channels[2], 1};
}

// 0x80FF0000 is red with alpha 128 / 255, about 0.5, and 0x00FF0000 is opaque red. Full
// transparency therefore needs the overload that takes alpha, which ignores the top byte.
Color fromHexValue(std::uint32_t value) {
    const std::uint32_t top = value >> 24;
    return fromHexValue(value, top == 0 ? 1.0 : top / 255.0);
}

Color fromHexValue(std::uint32_t value, double alpha) {
    return {((value >> 16) & 0xff) / 255.0, ((value >> 8) & 0xff) / 255.0, (value & 0xff) / 255.0, alpha};
}

// 0xF80 gives 15 / 15, 8 / 15 and 0 / 15, that is 1, about 0.53 and 0.
Color fromShortHexValue(std::uint32_t value, double alpha) {
    return {((value >> 8) & 0xf) / 15.0, ((value >> 4) & 0xf) / 15.0, (value & 0xf) / 15.0, alpha};
}

}  // namespace hv

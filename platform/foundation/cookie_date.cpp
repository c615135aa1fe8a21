/*
 * Cuts the text at delimiter characters and offers each token to one of four slots: time, day,
 * month or year. The first token that reads properly fills a slot, and one that does not leaves it
 * open for a later token. When all four are filled, the year is widened to its century, the whole
 * is checked for range, and the result is turned into seconds.
 */
#include "platform/foundation/cookie_date.h"

#include "platform/foundation/ascii_text.h"
#include "platform/foundation/gregorian_calendar.h"

#include <algorithm>
#include <array>

namespace platform {
namespace {

// The ranges leave out the digits and ':' (0x30 to 0x3a), so "08:49:37" stays one token.
bool isDelimiter(unsigned char c) {
    return c == 0x09 || (c >= 0x20 && c <= 0x2f) || (c >= 0x3b && c <= 0x40) || (c >= 0x5b && c <= 0x60) ||
           (c >= 0x7b && c <= 0x7e);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// All digits and not empty; values past a million are only ever out of range, so they stop there.
std::optional<int64_t> number(std::string_view token) {
    // all_of is true for an empty range, hence the separate test.
    if (token.empty() || !std::all_of(token.begin(), token.end(), isDigit)) return std::nullopt;
    int64_t value = 0;
    // Capping after each digit keeps the product small, so a digit run of any length cannot
    // overflow.
    for (const char c : token) value = std::min<int64_t>(value * 10 + (c - '0'), 1'000'000);
    return value;
}

struct Time {
    int64_t hour = 0, minute = 0, second = 0;
};

std::optional<Time> timeOf(std::string_view token) {
    std::array<int64_t, 3> parts{};
    for (size_t i = 0; i < parts.size(); ++i) {
        // The first two parts end at a colon and the last takes all that remains. "12:30" fails
        // for want of a second colon, and "1:2:3:4" fails because "3:4" is not all digits.
        const size_t colon = i + 1 < parts.size() ? token.find(':') : token.size();
        if (colon == std::string_view::npos) return std::nullopt;
        const std::optional<int64_t> part = number(token.substr(0, colon));
        if (!part) return std::nullopt;
        parts[i] = *part;
        // The last part has no colon after it, so the step is held to what is left; remove_prefix
        // must not go past the end.
        token.remove_prefix(std::min(token.size(), colon + 1));
    }
    return Time{parts[0], parts[1], parts[2]};
}

std::optional<int> monthOf(std::string_view token) {
    static constexpr std::array<std::string_view, 12> kMonths = {"jan", "feb", "mar", "apr", "may", "jun",
                                                                 "jul", "aug", "sep", "oct", "nov", "dec"};
    if (token.size() < 3) return std::nullopt;
    const std::string prefix = asciiLowered(token.substr(0, 3));
    const auto it = std::find(kMonths.begin(), kMonths.end(), prefix);
    if (it == kMonths.end()) return std::nullopt;
    return static_cast<int>(it - kMonths.begin()) + 1;
}

}  // namespace

std::optional<int64_t> cookieDateSeconds(std::string_view text) {
    std::optional<Time> time;
    std::optional<int64_t> day;
    std::optional<int> month;
    std::optional<int64_t> year;
    for (size_t at = 0; at < text.size();) {
        while (at < text.size() && isDelimiter(static_cast<unsigned char>(text[at]))) ++at;
        size_t end = at;
        while (end < text.size() && !isDelimiter(static_cast<unsigned char>(text[end]))) ++end;
        const std::string_view token = text.substr(at, end - at);
        at = end;
        if (token.empty()) continue;
        // The order of these cases decides what a number means. In "06 Nov 94" the 06 becomes the
        // day, and 94 can then only be the year. Weekday names match no month and are passed over.
        if (!isDigit(token.front())) {
            if (!month) month = monthOf(token);
        } else if (token.find(':') != std::string_view::npos) {
            if (!time) time = timeOf(token);
        } else if (!day && token.size() <= 2) {
            day = number(token);
        } else if (!year && token.size() <= 5) {
            year = number(token);
        }
    }
    if (!time || !day || !month || !year) return std::nullopt;
    int64_t fullYear = *year;
    if (fullYear <= 69)
        fullYear += 2000;
    else if (fullYear <= 99)
        fullYear += 1900;
    CivilDate date{static_cast<int>(fullYear), *month, static_cast<int>(*day)};
    // Checked with the year as written, before the clamping below. A leap second, 60, is refused.
    if (!isValidDate(date) || time->hour > 23 || time->minute > 59 || time->second > 59) return std::nullopt;
    if (fullYear < 1601) return 1;
    // 9999 is not a leap year, so 29 February of a later leap year becomes the 28th.
    if (fullYear > 9999) date = {9999, date.month, std::min(date.day, daysInMonth(9999, date.month))};
    // Never below 1, because an expiry of 0 in a cookie line means a session cookie. Midnight on 1
    // January 1970 therefore reads as 1.
    return std::max<int64_t>(1, daysFromCivil(date) * 86400 + time->hour * 3600 + time->minute * 60 + time->second);
}

}  // namespace platform

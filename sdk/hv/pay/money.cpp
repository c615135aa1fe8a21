// The cashier's decimal arithmetic.
#include "sdk/hv/pay/money.h"

#include "sdk/hv/core/string_helpers.h"

namespace hv {

namespace {

// Holds an amount as a whole number of billionths of a yuan in a 128-bit integer, which keeps
// decimal texts exact. Money::parse bounds the digits it reads, and minus and times check their
// results against the same limit, so parsed amounts and what is computed from them stay far from
// overflow. Both rounding methods go through floorDiv. The free functions at the end wrap this for
// callers that hold text: parse, compute, round, print.
constexpr __int128 pow10(int n) {
    __int128 value = 1;
    while (n-- > 0) value *= 10;
    return value;
}

// 10^15 yuan × 10^9 units is 10^24, an exclusive bound; the type itself reaches about 1.7 × 10^38.
constexpr __int128 kLimit = pow10(Money::kMaxIntegerDigits) * pow10(Money::kMaxFractionDigits);

__int128 floorDiv(__int128 a, __int128 b) {
    __int128 q = a / b;
    // C++ division drops the fraction toward zero, so a negative inexact quotient needs one more
    // step down: -7 / 2 gives -3 and becomes -4.
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

}  // namespace

std::optional<Money> Money::parse(std::string_view text) {
    bool negative = false;
    if (!text.empty() && text.front() == '-') negative = true, text.remove_prefix(1);
    const size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    if (whole.empty() && fraction.empty()) return std::nullopt;
    // Checked before any digit is added up, so units cannot overflow below. Leading zeros count as
    // digits too.
    if (whole.size() > kMaxIntegerDigits || fraction.size() > kMaxFractionDigits) return std::nullopt;
    __int128 units = 0;
    for (char c : whole) {
        if (c < '0' || c > '9') return std::nullopt;
        units = units * 10 + (c - '0');
    }
    int places = 0;
    for (char c : fraction) {
        if (c < '0' || c > '9') return std::nullopt;
        units = units * 10 + (c - '0');
        ++places;
    }
    // Scales up for the places not written: "12.5" has read 125 with one place, and × 10^8 makes
    // 12,500,000,000 units.
    units *= pow10(kMaxFractionDigits - places);
    return Money(negative ? -units : units);
}

std::optional<Money> Money::minus(const Money& other) const {
    const __int128 result = units_ - other.units_;
    if (result >= kLimit || result <= -kLimit) return std::nullopt;
    return Money(result);
}

std::optional<Money> Money::times(const Money& other) const {
    // a × b in units is a × (whole b) + a × (fraction of b) / scale; each part is checked or
    // small enough for 127 bits (|a| < 10^24, the fraction below 10^9).
    const __int128 wholeB = other.units_ / kScale, fractionB = other.units_ % kScale;
    const __int128 absA = units_ < 0 ? -units_ : units_, absWholeB = wholeB < 0 ? -wholeB : wholeB;
    // Compares by division because the product itself could overflow: 10^24 × 10^15 is 10^39, more
    // than the type holds.
    if (absWholeB != 0 && absA > kLimit / absWholeB) return std::nullopt;
    // For 19.9 × 0.85 the whole part adds 0 and the fraction part 16,915,000,000 units, which is
    // 16.915. Anything beyond nine places is floored.
    const __int128 result = units_ * wholeB + floorDiv(units_ * fractionB, kScale);
    if (result >= kLimit || result <= -kLimit) return std::nullopt;
    return Money(result);
}

Money Money::roundedDown2() const {
    const __int128 step = kScale / 100;
    // Cuts to whole cents of 10,000,000 units: 16.915 becomes 16.91, and -0.005 becomes -0.01.
    return Money(floorDiv(units_, step) * step);
}

std::int64_t Money::platformCoins() const {
    const __int128 tenth = kScale / 10;
    // Negating before and after turns the floor into a ceiling: 5.4 yuan gives 54 coins, 5.41
    // gives 55.
    const __int128 tenths = -floorDiv(-units_, tenth);
    return static_cast<std::int64_t>(tenths);
}

std::string Money::text() const {
    __int128 magnitude = units_ < 0 ? -units_ : units_;
    __int128 whole = magnitude / kScale, fraction = magnitude % kScale;
    std::string digits;
    // Runs at least once, so a whole part of zero still prints "0".
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(whole % 10)));
        whole /= 10;
    } while (whole > 0);
    std::string out = units_ < 0 ? "-" + digits : digits;
    if (fraction == 0) return out;
    std::string tail(kMaxFractionDigits, '0');
    // Fills all nine places from the right, which keeps the zeros after the point: 0.05 gives
    // "050000000", trimmed to "05".
    for (int i = kMaxFractionDigits - 1; i >= 0; --i) {
        tail[static_cast<size_t>(i)] = static_cast<char>('0' + static_cast<int>(fraction % 10));
        fraction /= 10;
    }
    while (!tail.empty() && tail.back() == '0') tail.pop_back();
    return out + "." + tail;
}

std::optional<std::string> calculateMoney(std::string_view a, std::string_view b, std::string_view way) {
    const auto left = Money::parse(a), right = Money::parse(b);
    if (!left || !right) return std::nullopt;
    std::optional<Money> result;
    if (way == "-")
        result = left->minus(*right);
    else if (way == "*")
        result = left->times(*right);
    // Empty for an unknown way as well as for a result out of range. "10" minus "3.456" is 6.544
    // and returns "6.54".
    if (!result) return std::nullopt;
    return result->roundedDown2().text();
}

bool isWellFormedAmount(const std::optional<std::string>& text) {
    // Also shuts out the leading "-" that Money::parse would accept, and has to come first because
    // the text is dereferenced next.
    if (!isNumber(text)) return false;
    return text->find('.') == text->rfind('.') && text->find_first_of("0123456789") != std::string::npos &&
           Money::parse(*text).has_value();
}

std::string platformCoinsText(std::string_view yuan) {
    const auto money = Money::parse(yuan);
    // An unreadable text and a zero amount both give "0", so callers cannot tell them apart from
    // the result.
    return std::to_string(money ? money->platformCoins() : 0);
}

}  // namespace hv

// Money as the cashier computes it: decimal texts read into a scaled integer, subtracted or
// multiplied exactly and rounded down to two places, printed plainly ("5.4", "6", "12.34"); never
// binary floating point. Platform coins are the yuan amount × 10 rounded up.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hv {

class Money {
public:
    // Digits kept on either side of the point; longer texts are not read.
    static constexpr int kMaxIntegerDigits = 15;
    static constexpr int kMaxFractionDigits = 9;

    // An optional "-", digits with at most one point and at least one digit ("5", "5.", ".5").
    static std::optional<Money> parse(std::string_view text);
    static Money fromUnits(__int128 units) { return Money(units); }

    // Exact; none when the result leaves the range of kMaxIntegerDigits.
    std::optional<Money> minus(const Money& other) const;
    std::optional<Money> times(const Money& other) const;
    // Toward negative infinity, to two decimal places.
    Money roundedDown2() const;
    // Up to a whole number of tenths of a yuan: the platform coins of a yuan amount.
    std::int64_t platformCoins() const;
    bool negative() const { return units_ < 0; }
    // Plain text without trailing zeros: "5.4", "6", "-0.5".
    std::string text() const;

private:
    static constexpr __int128 kScale = 1'000'000'000;  // units per yuan: kMaxFractionDigits places
    explicit Money(__int128 units) : units_(units) {}
    __int128 units_ = 0;
};

// calculateMoney: "-" subtracts b from a, "*" multiplies; rounded down to two places and printed
// plainly. None (a nil result) for another way, or an operand that is not a decimal.
std::optional<std::string> calculateMoney(std::string_view a, std::string_view b, std::string_view way);

// The amount rule of orders and top-ups: isNumber (digits and "." only, not empty) and a
// well-formed decimal with at most one point and at least one digit.
bool isWellFormedAmount(const std::optional<std::string>& text);

// "%d" of the yuan amount × 10 rounded up; "0" for a text that is not a decimal.
std::string platformCoinsText(std::string_view yuan);

}  // namespace hv

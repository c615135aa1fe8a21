// The cashier's decimal arithmetic and amount rule.
#include "sdk/hv/pay/money.h"

#include <gtest/gtest.h>

namespace {

TEST(Money, CalculatesRoundsDownAndPrintsPlainly) {
    struct Case {
        const char* a;
        const char* b;
        const char* way;
        // nullopt marks a refused calculation: an unknown operator, a malformed operand or a
        // result too large. 999999999999999 - (-1) needs a sixteenth digit and is refused.
        std::optional<std::string> result;
    } cases[] = {
        {"6", "0.900000", "*", "5.4"},
        {"0.99", "0.850000", "*", "0.84"},
        {"6", "1.000000", "*", "6"},
        {"12.345", "1", "*", "12.34"},
        {"6", "1", "-", "5"},
        {"6", "10", "-", "-4"},
        {"0.1", "0.105", "-", "-0.01"},
        {"-4", "0.900000", "*", "-3.6"},
        {"6", "0.9", "/", std::nullopt},
        {"6", "(null)", "-", std::nullopt},
        {"1.2.3", "1", "*", std::nullopt},
        {".", "1", "*", std::nullopt},
        {"999999999999999", "999999999999999", "*", std::nullopt},
        {"999999999999999", "-1", "-", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hv::calculateMoney(c.a, c.b, c.way), c.result) << c.a << " " << c.way << " " << c.b;
}

// A part of a coin counts as a whole one: 6.05 yuan is 60.5 coins and becomes 61, 0.84 is 8.4 and
// becomes 9. Text that is no number gives 0.
TEST(Money, PlatformCoinsAreTenPerYuanRoundedUp) {
    struct Case {
        const char* yuan;
        const char* coins;
    } cases[] = {{"6.05", "61"}, {"6", "60"}, {"0.84", "9"}, {"0", "0"}, {"5.4", "54"}, {"abc", "0"}};
    for (const auto& c : cases) EXPECT_EQ(hv::platformCoinsText(c.yuan), c.coins) << c.yuan;
}

// One digit and at most one point are enough, on either side of the point. Signs, exponents,
// spaces and full-width digits are refused, as is a missing amount.
TEST(Money, OrderAmountsMustBeWellFormedDecimals) {
    struct Case {
        std::optional<std::string> text;
        bool ok;
    } cases[] = {{"6", true},       {"0.5", true},  {"12.", true},   {".5", true},  {"1.2.3", false},
                 {".", false},      {"", false},    {std::nullopt, false}, {"-1", false}, {"1e3", false},
                 {"12 ", false},    {"１２", false}};
    for (const auto& c : cases) EXPECT_EQ(hv::isWellFormedAmount(c.text), c.ok) << c.text.value_or("<nil>");
}

}  // namespace

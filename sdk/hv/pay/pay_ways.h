// The cashier's reading of the pay-way reply: the preselected style, which rows are offered, the
// balances, the discount and which order paths the payment app and the official WeChat page use.
// Any JSON value is read; unknown codes are ignored.
#pragma once

#include "sdk/hv/core/reply_values.h"

#include <array>
#include <cstddef>

namespace hv {

struct PayWayOffer {
    // Entries of "data" looked at.
    static constexpr size_t kMaxEntries = 64;

    // The first entry's code as a pay style (31 is 5, 32 is 6); 0 without one.
    unsigned firstSelected = 0;
    // Indexed by pay style (0 to 10).
    std::array<bool, 11> offered{};
    bool isAlipayTwo = false;
    bool isWxpayTwo = false;
    float ptb = 0, djq = 0, xingbi = 0;
    // 1 when the reply's is 0, missing or not finite.
    float discount = 1;
};

// Codes 1 and 3 are the WeChat web row (style 1) and the platform-coin row (style 3), both for the
// preselection and for the rows offered.
PayWayOffer readPayWays(const nlohmann::json& reply);

// The float value of a reply value: numbers as they are, texts by their leading number, true 1.
float floatValueOf(const Field& field);

}  // namespace hv

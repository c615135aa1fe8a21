// The pay-way reply.
#include "sdk/hv/pay/pay_ways.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace hv {

// Reads loosely typed reply values into a PayWayOffer. readPayWays takes the preselection from the
// first entry, then the amounts through floatValueOf, and last marks the offered rows, so the
// amounts are read even when "data" is no list. A text such as "12.5x" gives 12.5, and one without
// a leading number gives 0.
float floatValueOf(const Field& field) {
    if (!field) return 0;
    if (field->is_number()) return field->get<float>();
    if (field->is_boolean()) return field->get<bool>() ? 1.0f : 0.0f;
    if (field->is_string()) return std::strtof(field->get_ref<const std::string&>().c_str(), nullptr);
    return 0;
}

PayWayOffer readPayWays(const nlohmann::json& reply) {
    PayWayOffer offer;
    const Field data = member(reply, "data");
    const bool listed = data && data->is_array();
    if (listed && !data->empty()) {
        const std::int64_t code = integerOf(member(data->front(), "z"));
        // Clamped before the cast, so -1 becomes 0 rather than a huge unsigned value. The result
        // can still reach 1000, so check it before using it as an index into offered.
        offer.firstSelected = code == 31 ? 5 : code == 32 ? 6 : static_cast<unsigned>(std::clamp<std::int64_t>(code, 0, 1000));
    }
    offer.ptb = floatValueOf(member(reply, "ttb"));
    offer.djq = floatValueOf(member(reply, "djq"));
    offer.xingbi = floatValueOf(member(reply, "xingbi"));
    const float discount = floatValueOf(member(reply, "discount"));
    // The finite check covers texts too, since strtof accepts "nan" and "inf".
    offer.discount = discount == 0 || !std::isfinite(discount) ? 1.0f : discount;
    if (!listed) return offer;
    size_t seen = 0;
    for (const auto& entry : *data) {
        if (++seen > PayWayOffer::kMaxEntries) break;
        const std::int64_t code = integerOf(member(entry, "z"));
        switch (code) {
            case 1: case 2: case 3: case 4: case 10: offer.offered[static_cast<size_t>(code)] = true; break;
            // The last of these entries decides the flag: 31 followed by 5 leaves isAlipayTwo
            // false.
            case 5: case 31: offer.offered[5] = true, offer.isAlipayTwo = code == 31; break;
            case 6: case 32: offer.offered[6] = true, offer.isWxpayTwo = code == 32; break;
            default: break;
        }
    }
    return offer;
}

}  // namespace hv

// Records as event data.
#include "sdk/gx/pages/page_events.h"

namespace gx {

// Turns a privilege tier into the JSON object that an event carries, with its items nested as an
// array of objects in the tier's own order.
nlohmann::json tierRecordJson(const List& tier) {
    nlohmann::json items = nlohmann::json::array();
    for (const Items& item : tier.items)
        items.push_back({{"amount", item.amount}, {"desc", item.desc}, {"mid", item.mid}, {"bind", item.bind},
                         {"type", item.type}, {"name", item.name}, {"icon", item.icon}});
    // The finished array is moved into the result, so items must not be read after this. A tier
    // without items still gets an empty array, not null.
    return {{"id", tier.ID},
            {"title", tier.title},
            {"total_money", tier.total_money},
            {"good_id", tier.good_id},
            {"good_name", tier.good_name},
            {"good_desc", tier.good_desc},
            {"money", tier.money},
            {"content", tier.content},
            {"is_open", tier.is_open},
            {"is_get", tier.is_get},
            {"is_buy", tier.is_buy},
            {"refresh_time", tier.refresh_time},
            {"lost_time", tier.lost_time},
            {"items", std::move(items)}};
}

}  // namespace gx

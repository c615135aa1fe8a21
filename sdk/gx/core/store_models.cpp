// The store's records written back as JSON.
#include "sdk/gx/core/store_models.h"

namespace gx {

namespace {

// Writes a store entry back as JSON, with both of its item lists going through one helper. An
// empty list comes out as [], so the keys "free_items" and "items" are present in every entry.
nlohmann::json itemsJson(const std::vector<Items>& items) {
    nlohmann::json list = nlohmann::json::array();
    for (const Items& item : items)
        list.push_back({{"amount", item.amount}, {"desc", item.desc}, {"mid", item.mid}, {"bind", item.bind},
                        {"type", item.type}, {"name", item.name}, {"icon", item.icon}});
    return list;
}

}  // namespace

nlohmann::json propsEntryJson(const RPList& entry) {
    // Braced pairs that each start with a text become a JSON object, not a list. The member ID is
    // written under the lower-case key "id".
    return {{"id", entry.ID},
            {"title", entry.title},
            {"rule_content", entry.rule_content},
            {"money", entry.money},
            {"prop_img", entry.prop_img},
            {"game_coin", entry.game_coin},
            {"is_open", entry.is_open},
            {"is_buy", entry.is_buy},
            {"prop_get", entry.prop_get},
            {"free_times", entry.free_times},
            {"welfare_nums", entry.welfare_nums},
            {"super_welfare_nums", entry.super_welfare_nums},
            {"free_items", itemsJson(entry.free_items)},
            {"items", itemsJson(entry.items)}};
}

}  // namespace gx

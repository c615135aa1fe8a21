// What the landscape menu and the portrait strip are bound with in their tests: named menu items
// and the red-dot list's reply.
#pragma once

#include "sdk/gx/windows/mall_window.h"

#include <nlohmann/json.hpp>

#include <initializer_list>
#include <utility>
#include <vector>

namespace gx::testing {

// Items of (menu id, name).
inline std::vector<MenuItemRef> menuItems(std::initializer_list<std::pair<const char*, const char*>> entries) {
    std::vector<GXJHMenuItem> items;
    for (const auto& [id, name] : entries) items.push_back({id, name, {}, false});
    return sharedMenuItems(items);
}

// The red-dot list's reply with (menu id, red_status) records.
inline nlohmann::json redlist(std::initializer_list<std::pair<const char*, int>> dots) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& [id, status] : dots) list.push_back({{"menu_id", id}, {"red_status", status}});
    return {{"code", "200"}, {"msg", "ok"}, {"data", {{"list", list}}}};
}

}  // namespace gx::testing

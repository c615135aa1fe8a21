// The current role and the current order of the props-mall SDK, built from the game's JSON.
// A field the JSON did not give stays absent: requests leave it out and signs read it as "(null)".
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace gx {

using Text = std::optional<std::string>;

struct SuperRoleModel {
    Text power_value;
    Text super_user_id;
    Text role_id;
    Text superrole_id;
    Text game_id;
    Text service_id;
    Text service_name;
    Text role_name;
    Text role_level;
    Text describe;
    Text money;
    Text experience;
    Text platform_id;
};

struct SuperPayModel {
    Text good_id;
    Text good_name;
    Text role_id;
    Text superrole_id;
    Text game_order_sn;
    Text package;
    Text money;
    Text service_id;
    Text service_name;
    Text role_name;
    Text role_level;
    Text platform_id;
    Text super_user_id;
    Text remark;
    Text superOrderID;
};

// None unless the value is a JSON object; text given as JSON text; bytes as UTF-8 JSON text.
std::optional<SuperRoleModel> roleModelFrom(const nlohmann::json& object);
std::optional<SuperRoleModel> roleModelFromText(std::string_view json);
std::optional<SuperPayModel> payModelFrom(const nlohmann::json& object);
std::optional<SuperPayModel> payModelFromText(std::string_view json);

// The defaults of a reported role: power "1", describe "", money "金币", experience "" when blank.
void completeRoleDefaults(SuperRoleModel& role);
// The current role's values over the order's: role ids, server, role name, platform.
void applyRole(SuperPayModel& order, const SuperRoleModel& role);

// The text or "(null)", as a sign reads an absent value.
std::string signText(const Text& value);

}  // namespace gx

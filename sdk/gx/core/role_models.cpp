// Mapping of the role and order records.
#include "sdk/gx/core/role_models.h"

#include "sdk/gx/core/data_format.h"
#include "sdk/gx/core/model_mapping.h"

#include <array>

namespace gx {
namespace {

// Turns the game's JSON into role and order records through one table per record, each row tying a
// JSON key to a member. The object forms refuse anything but a JSON object, and the text forms
// parse first and then go through them. The remaining functions work on finished records: blank
// role fields get defaults, an order takes over the current role's identity, and an absent value
// gets its sign spelling.
const std::array<platform::FieldRow<SuperRoleModel>, 13>& roleTable() {
    using R = SuperRoleModel;
    // Built on the first call and kept until the program ends, so handing out a reference is
    // sound.
    static const std::array<platform::FieldRow<R>, 13> table{
        textRow<R>("power_value", &R::power_value), textRow<R>("super_user_id", &R::super_user_id),
        textRow<R>("role_id", &R::role_id),         textRow<R>("superrole_id", &R::superrole_id),
        textRow<R>("game_id", &R::game_id),         textRow<R>("service_id", &R::service_id),
        textRow<R>("service_name", &R::service_name), textRow<R>("role_name", &R::role_name),
        textRow<R>("role_level", &R::role_level),   textRow<R>("describe", &R::describe),
        textRow<R>("money", &R::money),             textRow<R>("experience", &R::experience),
        textRow<R>("platform_id", &R::platform_id),
    };
    return table;
}

const std::array<platform::FieldRow<SuperPayModel>, 15>& payTable() {
    using P = SuperPayModel;
    static const std::array<platform::FieldRow<P>, 15> table{
        textRow<P>("good_id", &P::good_id),           textRow<P>("good_name", &P::good_name),
        textRow<P>("role_id", &P::role_id),           textRow<P>("superrole_id", &P::superrole_id),
        textRow<P>("game_order_sn", &P::game_order_sn), textRow<P>("package", &P::package),
        textRow<P>("money", &P::money),               textRow<P>("service_id", &P::service_id),
        textRow<P>("service_name", &P::service_name), textRow<P>("role_name", &P::role_name),
        textRow<P>("role_level", &P::role_level),     textRow<P>("platform_id", &P::platform_id),
        textRow<P>("super_user_id", &P::super_user_id), textRow<P>("remark", &P::remark),
        textRow<P>("superOrderID", &P::superOrderID),
    };
    return table;
}

// Absent and blank count alike, and a field with content stays as it is.
void defaultWhenBlank(Text& field, const char* fallback) {
    if (!field || isBlankString(*field)) field = fallback;
}

}  // namespace

std::optional<SuperRoleModel> roleModelFrom(const nlohmann::json& object) {
    // A list, text or null gives no record at all, not a record with every field absent.
    if (!object.is_object()) return std::nullopt;
    return platform::mapRecord<SuperRoleModel>(object, roleTable());
}

std::optional<SuperRoleModel> roleModelFromText(std::string_view json) {
    const auto parsed = jsonWithString(json);
    // Text that parses but is not an object, such as "[1]", is still refused by roleModelFrom.
    return parsed ? roleModelFrom(*parsed) : std::nullopt;
}

std::optional<SuperPayModel> payModelFrom(const nlohmann::json& object) {
    if (!object.is_object()) return std::nullopt;
    return platform::mapRecord<SuperPayModel>(object, payTable());
}

std::optional<SuperPayModel> payModelFromText(std::string_view json) {
    const auto parsed = jsonWithString(json);
    return parsed ? payModelFrom(*parsed) : std::nullopt;
}

void completeRoleDefaults(SuperRoleModel& role) {
    defaultWhenBlank(role.power_value, "1");
    // The "" default is not idle: it turns an absent field into a present empty one, which
    // signText reads as "" and no longer as "(null)".
    defaultWhenBlank(role.describe, "");
    defaultWhenBlank(role.money, "金币");
    defaultWhenBlank(role.experience, "");
}

void applyRole(SuperPayModel& order, const SuperRoleModel& role) {
    // The role wins even where its value is absent: the order's own value is then cleared.
    // role_level and super_user_id exist in both records but are not copied, so the order keeps
    // its own.
    order.role_id = role.role_id;
    order.superrole_id = role.superrole_id;
    order.service_id = role.service_id;
    order.service_name = role.service_name;
    order.role_name = role.role_name;
    order.platform_id = role.platform_id;
    if (!order.remark || isBlankString(*order.remark)) order.remark = "";
}

std::string signText(const Text& value) { return value ? *value : std::string("(null)"); }

}  // namespace gx

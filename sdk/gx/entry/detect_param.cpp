// Role and order checks.
#include "sdk/gx/entry/detect_param.h"

#include "sdk/gx/core/data_format.h"

#include <span>
#include <utility>

namespace gx {
namespace {

// Finds the first blank field of a role or an order by walking a table that pairs each field with
// its message. The two public functions differ only in the record type and table they hand to the
// shared loop, so a new check is a new table row. Nothing is stored between calls.
template <class Record>
struct Check {
    Text Record::*field;
    const char* message;
};

// The order decides which message wins: with service_id and role_level both blank, the result is
// "区服ID为空", and role_level is not looked at.
const Check<SuperRoleModel> kRoleChecks[] = {
    {&SuperRoleModel::super_user_id, "未检测到您的登录信息"},
    {&SuperRoleModel::service_id, "区服ID为空"},
    {&SuperRoleModel::service_name, "区服名称为空"},
    {&SuperRoleModel::role_name, "角色名为空"},
    {&SuperRoleModel::role_level, "角色等级为空"},
    {&SuperRoleModel::game_id, "填入的游戏ID有误"},
    {&SuperRoleModel::role_id, "角色ID为空"},
    {&SuperRoleModel::platform_id, "未检测到您的初始化信息"},
};

const Check<SuperPayModel> kPayChecks[] = {
    {&SuperPayModel::role_id, "role_id为空"},
    {&SuperPayModel::superrole_id, "未检测到您的角色信息"},
    {&SuperPayModel::super_user_id, "未检测到您的登录信息"},
    {&SuperPayModel::good_id, "商品ID为空"},
    {&SuperPayModel::good_name, "商品名称为空"},
    {&SuperPayModel::platform_id, "未检测到您的初始化信息"},
    {&SuperPayModel::game_order_sn, "订单号为空"},
    {&SuperPayModel::money, "支付金额为空"},
    {&SuperPayModel::service_id, "区服id为空"},
    {&SuperPayModel::service_name, "区服名称为空"},
    {&SuperPayModel::role_name, "角色名为空"},
};

template <class Record>
std::optional<std::string> firstBlank(const Record& record, std::span<const Check<Record>> checks) {
    for (const Check<Record>& check : checks)
        if (isBlankText(record.*check.field)) return std::string(check.message);
    return std::nullopt;
}

}  // namespace

// Absence is tested first, so an absent value is not dereferenced.
bool isBlankText(const Text& value) { return !value || isBlankString(*value); }

std::optional<std::string> firstBlankRoleField(const SuperRoleModel& role) {
    // The record type is spelled out because a plain array does not let the compiler deduce the
    // span's element type.
    return firstBlank<SuperRoleModel>(role, kRoleChecks);
}

std::optional<std::string> firstBlankPayField(const SuperPayModel& order) {
    return firstBlank<SuperPayModel>(order, kPayChecks);
}

}  // namespace gx

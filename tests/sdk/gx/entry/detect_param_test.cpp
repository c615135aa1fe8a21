/*
 * Tests the blank-field checks for a role report and a pay order, and the birthday worked out from
 * a clock. Both check tests start from a model with its checked fields filled, blank one field at
 * a time and expect that field's own message, with nullopt meaning nothing is blank. The birthday
 * test feeds fixed instants through a manual run loop, so its results do not depend on the day it
 * runs.
 */
#include "sdk/gx/entry/core_entity.h"
#include "sdk/gx/entry/detect_param.h"

#include "platform/runloop/run_loop.h"

#include <gtest/gtest.h>

namespace {

// Must pass the check as it stands: a role field that becomes mandatory needs a value here too, or
// the nullopt expectation fails and the cases below report the wrong field.
gx::SuperRoleModel fullRole() {
    gx::SuperRoleModel role;
    role.super_user_id = "u";
    role.service_id = "s";
    role.service_name = "一区";
    role.role_name = "张三";
    role.role_level = "3";
    role.game_id = "g";
    role.role_id = "r";
    role.platform_id = "256";
    return role;
}

gx::SuperPayModel fullOrder() {
    gx::SuperPayModel order;
    order.role_id = "r";
    order.superrole_id = "sr";
    order.super_user_id = "u";
    order.good_id = "g1";
    order.good_name = "金币";
    order.platform_id = "256";
    order.game_order_sn = "sn";
    order.money = "6";
    order.service_id = "s";
    order.service_name = "一区";
    order.role_name = "张三";
    return order;
}

TEST(DetectParam, TheFirstBlankRoleFieldGivesItsMessage) {
    struct Case {
        // A pointer to member lets one loop blank a different field for each row.
        gx::Text gx::SuperRoleModel::*field;
        const char* message;
    };
    const Case cases[] = {
        {&gx::SuperRoleModel::super_user_id, "未检测到您的登录信息"}, {&gx::SuperRoleModel::service_id, "区服ID为空"},
        {&gx::SuperRoleModel::service_name, "区服名称为空"},          {&gx::SuperRoleModel::role_name, "角色名为空"},
        {&gx::SuperRoleModel::role_level, "角色等级为空"},            {&gx::SuperRoleModel::game_id, "填入的游戏ID有误"},
        {&gx::SuperRoleModel::role_id, "角色ID为空"},                 {&gx::SuperRoleModel::platform_id, "未检测到您的初始化信息"},
    };
    EXPECT_EQ(gx::firstBlankRoleField(fullRole()), std::nullopt);
    for (const Case& c : cases) {
        // Four forms count as blank: an unset value, an empty string, whitespace alone and the
        // literal text "(null)".
        for (const gx::Text& blank : {gx::Text(), gx::Text(""), gx::Text(" \n"), gx::Text("(null)")}) {
            gx::SuperRoleModel role = fullRole();
            role.*c.field = blank;
            EXPECT_EQ(gx::firstBlankRoleField(role), c.message);
        }
    }
    // Two blanks: the earlier one in the checks' order speaks.
    gx::SuperRoleModel two = fullRole();
    // platform_id is blanked first, yet service_name is checked earlier and wins.
    two.platform_id.reset();
    two.service_name = "";
    EXPECT_EQ(gx::firstBlankRoleField(two), "区服名称为空");
}

TEST(DetectParam, TheFirstBlankOrderFieldGivesItsMessage) {
    struct Case {
        gx::Text gx::SuperPayModel::*field;
        const char* message;
    };
    // Messages are matched exactly and are not shared with the role check throughout: a blank
    // service_id reads 区服id为空 here but 区服ID为空 there.
    const Case cases[] = {
        {&gx::SuperPayModel::role_id, "role_id为空"},           {&gx::SuperPayModel::superrole_id, "未检测到您的角色信息"},
        {&gx::SuperPayModel::super_user_id, "未检测到您的登录信息"}, {&gx::SuperPayModel::good_id, "商品ID为空"},
        {&gx::SuperPayModel::good_name, "商品名称为空"},          {&gx::SuperPayModel::platform_id, "未检测到您的初始化信息"},
        {&gx::SuperPayModel::game_order_sn, "订单号为空"},        {&gx::SuperPayModel::money, "支付金额为空"},
        {&gx::SuperPayModel::service_id, "区服id为空"},           {&gx::SuperPayModel::service_name, "区服名称为空"},
        {&gx::SuperPayModel::role_name, "角色名为空"},
    };
    EXPECT_EQ(gx::firstBlankPayField(fullOrder()), std::nullopt);
    for (const Case& c : cases) {
        gx::SuperPayModel order = fullOrder();
        order.*c.field = "  ";
        EXPECT_EQ(gx::firstBlankPayField(order), c.message);
    }
}

TEST(Birthday, NineteenYearsTwoMonthsAndADayBackWithTheDayClamped) {
    struct Case {
        double epoch;  // noon UTC, so that the local date is the same in any usual zone
        const char* birthday;
    };
    // Years and months go back first, then the day is clamped, then one day is taken off. For 30
    // April 2025 that gives 30 February 2006, clamped to the 28th, then the 27th; taking the day
    // off before clamping would give the 28th.
    const Case cases[] = {
        {1715342400, "2005-03-09"},  // 10 May 2024
        {1743422400, "2006-01-30"},  // 31 March 2025
        {1709208000, "2004-12-28"},  // 29 February 2024
        {1746014400, "2006-02-27"},  // 30 April 2025: 30 February clamps to the 28th
    };
    platform::RunLoop loop(platform::RunLoop::Clock::Manual);
    for (const Case& c : cases) EXPECT_EQ(gx::birthdayFor(platform::WallClock::following(loop, c.epoch)), c.birthday) << c.epoch;
}

}  // namespace

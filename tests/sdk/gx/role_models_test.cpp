/*
 * Checks, without a network or a loop, how role and order records are read from JSON and how a
 * claim becomes a signed form. The record tests cover conversion, defaults and the merge of a role
 * into an order. The claim tests pin the text that is signed and then have the fake server's own
 * calculation confirm the signature, so both sides must agree.
 */
#include "sdk/gx/core/data_format.h"
#include "sdk/gx/core/role_models.h"
#include "sdk/gx/core/signed_request.h"
#include "tools/fake-mall-server/fake_mall_server.h"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;

// The object form suits lookups by name but loses the order of the fields and would merge repeated
// names, so the order and the number of fields are checked on the list itself.
json formObject(const platform::FormFields& form) {
    json object = json::object();
    for (const auto& [name, value] : form) object[name] = value;
    return object;
}

// The values differ from field to field, so two swapped ones show in the signed text.
gx::SuperRoleModel fullRole() {
    gx::SuperRoleModel role;
    role.platform_id = "256";
    role.super_user_id = "u-1";
    role.superrole_id = "sr-2";
    role.role_id = "r-3";
    role.service_id = "s-4";
    role.role_name = "张三";
    return role;
}

TEST(RoleModels, NumbersBecomeTextsAndOtherKindsStayAbsent) {
    // One case of each kind: the number 12 becomes text, null and an array count as absent, and an
    // unknown key does no harm to the rest.
    const auto role = gx::roleModelFrom(json{{"role_level", 12}, {"role_name", "张三"}, {"money", nullptr},
                                             {"service_id", json::array()}, {"unknown", 1}});
    ASSERT_TRUE(role);
    EXPECT_EQ(role->role_level, "12");
    EXPECT_EQ(role->role_name, "张三");
    EXPECT_FALSE(role->money);
    EXPECT_FALSE(role->service_id);
    EXPECT_FALSE(role->superrole_id);
}

TEST(RoleModels, OnlyAnObjectMakesARecord) {
    const char* texts[] = {"[1,2]", "12", "\"x\"", "{bad", ""};
    // Valid JSON of another kind and text that does not parse end alike, with no record.
    for (const char* text : texts) {
        EXPECT_FALSE(gx::roleModelFromText(text)) << text;
        EXPECT_FALSE(gx::payModelFromText(text)) << text;
    }
    EXPECT_TRUE(gx::payModelFromText(R"({"good_id":7})"));
    EXPECT_EQ(gx::payModelFromText(R"({"good_id":7})")->good_id, "7");
}

TEST(RoleModels, BlankRoleValuesTakeTheirDefaults) {
    auto role = gx::roleModelFromText(R"({"role_id":"r","describe":"  ","experience":"9"})");
    ASSERT_TRUE(role);
    // Works on the record in place: an absent power_value and an absent money get defaults, the
    // two spaces in describe become an empty text, and the given experience stays.
    gx::completeRoleDefaults(*role);
    EXPECT_EQ(role->power_value, "1");
    EXPECT_EQ(role->describe, "");
    EXPECT_EQ(role->money, "金币");
    EXPECT_EQ(role->experience, "9");
}

TEST(RoleModels, TheCurrentRoleOverwritesTheOrdersRoleValues) {
    auto order = gx::payModelFromText(
        R"({"good_id":"g","good_name":"月卡","money":6,"role_id":"from-order","game_order_sn":"cp-1","remark":null})");
    ASSERT_TRUE(order);
    // The role's values win over the one the order brought, from-order giving way to r-3, while
    // game_order_sn stays. The null remark ends as an empty text, not as absent.
    gx::applyRole(*order, fullRole());
    EXPECT_EQ(order->role_id, "r-3");
    EXPECT_EQ(order->superrole_id, "sr-2");
    EXPECT_EQ(order->service_id, "s-4");
    EXPECT_EQ(order->platform_id, "256");
    EXPECT_EQ(order->money, "6");
    EXPECT_EQ(order->game_order_sn, "cp-1");
    EXPECT_EQ(order->remark, "");
}

TEST(SignedClaim, FieldsInWireOrderAndASignTheServerAccepts) {
    const std::string key = fakemall::makeKey();
    const gx::ClaimValues claim{"13", "1", "5"};
    const auto form = gx::claimFormWithRandom(claim, fullRole(), "g-100", key, "12345");
    std::vector<std::string> names;
    for (const auto& [name, value] : form) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"game_id", "role_id", "role_name", "server_id", "menu_id", "good_id",
                                               "platform_id", "super_user_id", "player_id", "remarks", "random",
                                               "sign"}));
    // The parts are joined without separators: menu 13, good 1, platform 256, u-1, sr-2, r-3, s-4,
    // game g-100, remark 5, random 12345. The role name is sent but not signed, and the key is
    // appended just before hashing.
    EXPECT_EQ(gx::claimSignInput(claim, fullRole(), "g-100", "12345"), "131256u-1sr-2r-3s-4g-100512345");
    const json object = formObject(form);
    EXPECT_EQ(object["role_id"], "sr-2");
    EXPECT_EQ(object["player_id"], "r-3");
    EXPECT_EQ(object["sign"], gx::md5Text("131256u-1sr-2r-3s-4g-100512345" + key));
    EXPECT_EQ(object["sign"], fakemall::FakeMallServer::claimSign(object, key));
}

TEST(SignedClaim, AMissingRoleValueLeavesTheFormAndIsSignedAsNull) {
    auto role = fullRole();
    role.superrole_id.reset();
    role.role_name.reset();
    const std::string key = fakemall::makeKey();
    const auto form = gx::claimFormWithRandom({"2", "7", "7"}, role, "g", key, "54321");
    const json object = formObject(form);
    EXPECT_FALSE(object.contains("role_id"));
    EXPECT_FALSE(object.contains("role_name"));
    // Twelve fields less the two absent ones. In the signed text the missing superrole_id still
    // holds its place as (null), while the missing role name leaves no trace.
    EXPECT_EQ(form.size(), 10u);
    EXPECT_EQ(gx::claimSignInput({"2", "7", "7"}, role, "g", "54321"), "27256u-1(null)r-3s-4g754321");
    EXPECT_EQ(object["sign"], fakemall::FakeMallServer::claimSign(object, key));
}

TEST(SignedClaim, EachSendDrawsItsOwnRandomAndSign) {
    const std::string key = fakemall::makeKey();
    json first;
    json second;
    // Two draws of five digits collide one time in 90000; a third try makes a flaky pass impossible
    // without making a real fault pass.
    for (int attempt = 0; attempt < 3; ++attempt) {
        first = formObject(gx::claimForm({"12", "1", "1"}, fullRole(), "g", key));
        second = formObject(gx::claimForm({"12", "1", "1"}, fullRole(), "g", key));
        if (first["random"] != second["random"]) break;
    }
    EXPECT_NE(first["random"], second["random"]);
    EXPECT_NE(first["sign"], second["sign"]);
    EXPECT_EQ(first["sign"], fakemall::FakeMallServer::claimSign(first, key));
    EXPECT_EQ(second["sign"], fakemall::FakeMallServer::claimSign(second, key));
}

}  // namespace

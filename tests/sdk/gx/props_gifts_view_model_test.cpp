/*
 * Drives the view model against a fake mall server and checks both ends of an exchange: the
 * request as the fake logged it and what the page's handlers were told. A test arms a reply where
 * the fake's default does not serve, calls the model, then settles the loop before it looks at the
 * results. Handler calls are kept as text in one shared list and error messages in another, so a
 * silent refusal shows as two empty lists.
 */
#include "sdk/gx/core/props_gifts_view_model.h"
#include "tests/sdk/gx/mall_fixture.h"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;

// Member order matters: the client is built from the fixture base and the model from the client,
// so the model is destroyed first and does not outlive the client it was given.
struct GiftsViewModelTest : ::testing::Test, gx::testing::MallFixture {
    gx::MallClient client{net, settings(), [this](std::string message) {
                              // The copy is taken before the move on the next line; in the other
                              // order the list would record a moved-from string.
                              shown.push_back(message);
                              hud.showError(std::move(message));
                          }};
    std::unique_ptr<gx::GXJHPropsGiftsViewModel> model = std::make_unique<gx::GXJHPropsGiftsViewModel>(client);
    // Every handler call, as text.
    std::vector<std::string> calls;

    // The tag in front tells the two handlers apart in the shared list, so one comparison checks
    // which was called, in what order and with what. dump() writes object keys in alphabetical
    // order, which the expected texts rely on.
    gx::GXJHPropsGiftsViewModel::Data onData() {
        return [this](const json& data) { calls.push_back("data " + data.dump()); };
    }
    gx::GXJHPropsGiftsViewModel::Failure onFail() {
        return [this](const std::string& message) { calls.push_back("fail " + message); };
    }
    // Settling comes first: it lets the request reach the fake and the reply come back, so the
    // handlers have run before the caller looks. With no request sent the result is a null value.
    json last() {
        settle();
        const auto requests = fake.requests();
        return requests.empty() ? json() : requests.back();
    }
    json menuReply(json code, json data) { return {{"code", std::move(code)}, {"msg", "m"}, {"data", std::move(data)}}; }
    // The size noted is that of the whole cache handed over, not of the page just loaded, and a
    // null table is noted as gone. The fixed role values reappear in the expected query.
    void loadMenu(const std::string& id) {
        model->loadMenuData({{"game_id", "g-100"}, {"server_id", "s-4"}, {"role_id", "sr-2"}, {"menu_id", id}},
                            [this](const gx::MenuTable* table) {
                                calls.push_back(table ? "menus " + std::to_string(table->size()) : "menus gone");
                            },
                            onFail());
        settle();
    }
};

TEST_F(GiftsViewModelTest, MenuPagesAreBuiltByIdAndKeptByTheirIdText) {
    fake.setReply("/newmenu/index", menuReply(200, {{"id", 7}, {"menu_info", {{"list", {{{"id", "12"}}}}}}}));
    loadMenu("7");
    const json request = fake.requests().back();
    EXPECT_EQ(request["method"], "GET");
    EXPECT_EQ(request["query"], (json{{"game_id", "g-100"}, {"server_id", "s-4"}, {"role_id", "sr-2"}, {"menu_id", "7"}}));
    ASSERT_TRUE(model->mDict().contains("7"));
    const auto* props = std::get_if<gx::GXJHPropsModel>(&model->mDict().at("7"));
    ASSERT_NE(props, nullptr);
    EXPECT_EQ(props->ID, "7");
    ASSERT_TRUE(props->menu_info);
    EXPECT_EQ(props->menu_info->list.at(0).ID, "12");

    // The armed reply still carries id 7, so finding the entry under 14 shows that the key is the
    // id asked for, not the one in the reply.
    loadMenu("14");
    EXPECT_TRUE(std::holds_alternative<gx::GXResourcesPropsModel>(model->mDict().at("14")));
    // Ids without a class store nothing, yet the page hears of its (unchanged) cache.
    loadMenu("1");
    loadMenu("16");
    EXPECT_EQ(model->mDict().size(), 2u);
    // Two stored pages and then two that store nothing: the count goes 1, 2 and stays at 2, while
    // the handler is called all four times.
    EXPECT_EQ(calls, (std::vector<std::string>{"menus 1", "menus 2", "menus 2", "menus 2"}));
}

TEST_F(GiftsViewModelTest, AMenuReplyWithAnotherCodeCallsNothingAndAGoneModelGetsNoTable) {
    // Neither a code other than 200 nor a body that is not JSON reaches a handler, the failure
    // handler included.
    fake.setReply("/newmenu/index", menuReply("201", json::object()));
    loadMenu("3");
    fake.setRawBody("/newmenu/index", "<html>");
    loadMenu("3");
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(model->mDict().empty());

    fake.setReply("/newmenu/index", menuReply("200", nullptr));
    model->loadMenuData({{"menu_id", "3"}}, [this](const gx::MenuTable* table) {
        calls.push_back(table ? "table" : "no table");
    }, onFail());
    // The model goes before the loop has run, so the reply finds no owner. The handler captures
    // the fixture, not the model, and is still called, with a null table.
    model.reset();
    settle();
    EXPECT_EQ(calls, std::vector<std::string>{"no table"});
}

TEST_F(GiftsViewModelTest, RedDotsComeFromTheRedList) {
    std::vector<std::string> dots;
    model->getBootRedlistStatus(gx::testing::sampleRole(), [&](const std::vector<gx::GXRedlistItem>& list) {
        for (const auto& item : list) dots.push_back(item.menu_id + "=" + std::to_string(item.red_status));
    }, onFail());
    const json request = last();
    // The names cross here as in the claim form: the role's superrole_id value sr-2 travels as
    // role_id, and its role_id value r-3 as player_id.
    EXPECT_EQ(request["query"], (json{{"game_id", "g-100"}, {"role_id", "sr-2"}, {"server_id", "s-4"}, {"player_id", "r-3"}}));
    EXPECT_EQ(dots, (std::vector<std::string>{"2=1", "3=0"}));
}

TEST_F(GiftsViewModelTest, TheDailyGiftAnswersOnlyWithAtLeastOneItem) {
    struct Case {
        json reply;
        std::size_t items;  // 0: no call
    };
    const Case cases[] = {
        {menuReply("200", {{"list", gx::testing::prizes(2)}}), 2},
        {menuReply("200", {{"list", json::array()}}), 0},
        {menuReply("200", nullptr), 0},
        {menuReply("500", {{"list", gx::testing::prizes(2)}}), 0},
    };
    for (const Case& c : cases) {
        fake.setReply("/getprop/daymenu", c.reply);
        // An optional keeps apart a handler that was not called and one called with an empty list.
        // Both read as 0 in the first check after the request, so has_value() is what catches a
        // call with nothing in it.
        std::optional<std::size_t> got;
        model->dayGiftImageGet("4", gx::testing::sampleRole(), [&](const std::vector<gx::Items>& items) {
            got = items.size();
        }, onFail());
        const json request = last();
        EXPECT_EQ(request["sign_ok"], true);
        EXPECT_EQ(request["form"]["menu_id"], "4");
        EXPECT_EQ(request["form"]["good_id"], "1");
        EXPECT_EQ(request["form"]["remarks"], "1");
        EXPECT_EQ(got.value_or(0), c.items) << c.reply.dump();
        EXPECT_EQ(got.has_value(), c.items > 0);
    }
    EXPECT_TRUE(calls.empty());
}

TEST_F(GiftsViewModelTest, ClaimsAndOrdersSendTheirValuesAndHandOverTheData) {
    const auto role = gx::testing::sampleRole();
    fake.setReply("/neworder/index", menuReply("200", {{"order_id", "o-1"}, {"remark", "r"}}));
    fake.setReply("/getprop/infinite", menuReply(200, {{"ok", 1}}));
    // Null data under code 200 still counts as success and reaches the handler as an empty object,
    // the first entry expected below.
    fake.setReply("/getprop/privilege4", menuReply("200", nullptr));
    model->getprop("4", "g9", "t9", role, "/getprop/privilege4", onData(), onFail());
    json request = last();
    EXPECT_EQ(request["path"], "/getprop/privilege4");
    EXPECT_EQ(request["form"]["good_id"], "g9");
    EXPECT_EQ(request["form"]["remarks"], "t9");
    model->getpropInfinite("11", role, "e5", "/getprop/infinite", onData(), onFail());
    request = last();
    EXPECT_EQ(request["form"]["good_id"], "e5");
    EXPECT_EQ(request["form"]["remarks"], "e5");
    model->postInfiniteOrder("14", "e6", role, onData(), onFail());
    request = last();
    EXPECT_EQ(request["path"], "/neworder/index");
    EXPECT_EQ(request["form"]["remarks"], "e6");
    model->commonCharge("2", "g1", "g1|m1|m2", role, onData(), onFail());
    request = last();
    EXPECT_EQ(request["form"]["remarks"], "g1|m1|m2");
    for (const json& logged : fake.requests()) EXPECT_EQ(logged["sign_ok"], true) << logged.dump();
    // The order and the charge post to the same path and so get the same reply, which is why the
    // last two entries are equal.
    EXPECT_EQ(calls, (std::vector<std::string>{"data {}", R"(data {"ok":1})", R"(data {"order_id":"o-1","remark":"r"})",
                                               R"(data {"order_id":"o-1","remark":"r"})"}));
    EXPECT_TRUE(shown.empty());
}

TEST_F(GiftsViewModelTest, RefusedClaimsCallNothingAndOnlyARefusedChargeShowsItsMessage) {
    const auto role = gx::testing::sampleRole();
    fake.setCode("/getprop/privilege", "500", "未达到");
    fake.setCode("/getprop/supportpower", "500", "未激活");
    fake.setCode("/neworder/index", "300", "已售罄");
    // These three are refused under codes 500, 500 and 300, and the model reports none of them: no
    // data, no failure, no message.
    model->getprop("3", "1", "1", role, "/getprop/privilege", onData(), onFail());
    model->getpropInfinite("14", role, "2", "/getprop/supportpower", onData(), onFail());
    model->postInfiniteOrder("14", "2", role, onData(), onFail());
    settle();
    // Checked before the charge is sent; afterwards a message could not be attributed to the
    // charge alone.
    EXPECT_TRUE(shown.empty());
    model->commonCharge("2", "1", "1", role, onData(), onFail());
    settle();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(shown, std::vector<std::string>{"已售罄"});
}

TEST_F(GiftsViewModelTest, ARoleNameCannotAddFieldsAndAMissingRoleValueIsSignedAsNull) {
    auto role = gx::testing::sampleRole();
    // The name holds characters that separate, join or escape form fields, so it arrives whole
    // only if it is escaped on the way out.
    role.role_name = "x&targetGameId=9+1%";
    role.superrole_id.reset();
    model->getprop("3", "1", "1", role, "/getprop/privilege", onData(), onFail());
    const json request = last();
    EXPECT_EQ(request["form"]["role_name"], "x&targetGameId=9+1%");
    EXPECT_FALSE(request["form"].contains("targetGameId"));
    EXPECT_FALSE(request["form"].contains("role_id"));
    // A full claim has twelve fields; without role_id eleven are left.
    EXPECT_EQ(request["form"].size(), 11u);
    EXPECT_EQ(request["sign_ok"], true) << "the server reads the absent role id as (null)";
}

TEST_F(GiftsViewModelTest, TheSameClaimTwiceDiffersInRandomAndSign) {
    const auto role = gx::testing::sampleRole();
    model->getprop("3", "1", "1", role, "/getprop/privilege", onData(), onFail());
    model->getprop("3", "1", "1", role, "/getprop/privilege", onData(), onFail());
    settle();
    const auto requests = fake.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0]["sign_ok"], true);
    EXPECT_EQ(requests[1]["sign_ok"], true);
    // One pair in 90000 draws the same random; the sign then matches too, which the check allows.
    if (requests[0]["form"]["random"] != requests[1]["form"]["random"]) {
        EXPECT_NE(requests[0]["form"]["sign"], requests[1]["form"]["sign"]);
    }
}

TEST_F(GiftsViewModelTest, TheGameListHasFourFieldsOrFiveWithAName) {
    std::vector<std::size_t> counts;
    const auto collect = [&](const std::vector<gx::GXJHVoucherListModel>& games) { counts.push_back(games.size()); };
    model->getList("", "256", collect, onFail());
    json request = last();
    EXPECT_EQ(request["query"], (json{{"status", "1"}, {"isConvertVoucher", "1"}, {"isRecomVoucher", "1"}, {"platformId", "256"}}));
    model->getList("仙 侠&", "256", collect, onFail());
    request = last();
    EXPECT_EQ(request["query"].size(), 5u);
    EXPECT_EQ(request["query"]["gameName"], "仙 侠&");
    // Unlike the daily gift, an empty list here does call the handler, noted as the final 0.
    fake.setReply("/serv/game/getList", menuReply("200", json::array()));
    model->getList("", "256", collect, onFail());
    settle();
    EXPECT_EQ(counts, (std::vector<std::size_t>{1, 1, 0}));
}

TEST_F(GiftsViewModelTest, ExchangeRecordsAskForTheFirstPageOfThirty) {
    // Numeric ids become text, and the second record counts although it has no gameName.
    fake.setReply("/serv/gameShiftVoucher/getListBy",
                  menuReply("200", {{"records", {{{"id", 3}, {"gameName", "a"}}, {{"id", 4}}}}}));
    std::vector<std::string> ids;
    model->loadGameShiftVoucher("g-100", "s-4", "r-3", [&](const std::vector<gx::GXJHVoucherListModel>& games) {
        for (const auto& game : games) ids.push_back(game.ID.value_or(""));
    }, onFail());
    const json request = last();
    EXPECT_EQ(request["query"], (json{{"current", "1"}, {"size", "30"}, {"gameId", "g-100"}, {"serviceId", "s-4"}, {"roleId", "r-3"}}));
    EXPECT_EQ(ids, (std::vector<std::string>{"3", "4"}));
}

TEST_F(GiftsViewModelTest, APictureCodeNeedsMoreThan22CharactersAndAUuid) {
    struct Case {
        std::string image;
        json uuid;
        bool answered;
    };
    // 23 characters pass and 22 fail, which pins the limit. The two pictures of 40 characters fail
    // on the uuid alone, one blank and one null.
    const Case cases[] = {
        {std::string(23, 'a'), "u", true}, {std::string(22, 'a'), "u", false}, {std::string(40, 'a'), "", false},
        {std::string(40, 'a'), nullptr, false}, {"", "u", false},
    };
    for (const Case& c : cases) {
        calls.clear();
        fake.setReply("/serv/imgVerifyCode/getVerifiCodeBase64", menuReply("200", {{"imgBase64", c.image}, {"uuid", c.uuid}}));
        model->getVerifiCodeBase64(onData(), onFail());
        settle();
        ASSERT_EQ(calls.size(), c.answered ? 1u : 0u) << c.image.size();
        if (c.answered) {
            EXPECT_EQ(calls[0], "data " + json({{"imgBase64", c.image}, {"uuid", "u"}}).dump());
        }
    }
}

TEST_F(GiftsViewModelTest, RoleListAndTransferSendTheirFormsAndShowARefusal) {
    std::vector<std::string> roles;
    model->getsuperRoleList("AB12", "uuid-1", "256", "7", "张三", [&](const std::vector<gx::GXJHVoucherRoleModel>& list) {
        for (const auto& role : list) roles.push_back(role.ID.value_or("") + ":" + role.roleName);
    }, onFail());
    json request = last();
    EXPECT_EQ(request["form"], (json{{"uuid", "uuid-1"}, {"platformId", "256"}, {"gameId", "7"}, {"roleName", "张三"}, {"verifyCode", "AB12"}}));
    EXPECT_EQ(roles, std::vector<std::string>{"9:张三"});
    model->getsuperRoleList("AB12", "", "256", "7", "张三", [&](const auto&) {}, onFail());
    EXPECT_EQ(last()["form"], (json{{"platformId", "256"}, {"gameId", "7"}, {"roleName", "张三"}, {"verifyCode", "AB12"}}))
        << "no captcha received, no uuid";

    // The source game g-100 is not an argument; it comes from the client's settings.
    model->gameShiftVoucherPush("7", "sr-2", "256", "9", onData(), onFail());
    request = last();
    EXPECT_EQ(request["form"], (json{{"gameId", "g-100"}, {"platformId", "256"}, {"targetGameId", "7"},
                                     {"roleIdPublish", "9"}, {"targetRoleIdPublish", "sr-2"}}));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NE(calls[0].find("\"code\":\"200\""), std::string::npos) << "the whole reply";

    model->gameShiftVoucherPush("7", "sr-2", "256", std::nullopt, onData(), onFail());
    request = last();
    EXPECT_EQ(request["form"], (json{{"gameId", "g-100"}, {"platformId", "256"}, {"targetGameId", "7"},
                                     {"targetRoleIdPublish", "sr-2"}}))
        << "no picked role, no roleIdPublish";
    ASSERT_EQ(calls.size(), 2u);

    fake.setCode("/serv/superRole/getList", "500", "验证码错误");
    fake.setCode("/serv/gameShiftVoucher/push", "500", "转移失败");
    model->getsuperRoleList("x", "u", "256", "7", "n", [&](const auto&) { roles.push_back("again"); }, onFail());
    // Both requests are under way together, so their messages may arrive in either order; sorting
    // before the comparison makes the test independent of it.
    model->gameShiftVoucherPush("7", "sr-2", "256", "9", onData(), onFail());
    settle();
    EXPECT_EQ(roles.size(), 1u);
    EXPECT_EQ(calls.size(), 2u);
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<std::string>{"转移失败", "验证码错误"}));
}

}  // namespace

// The fake mall server as the demo runs it: replies naming the server's own pictures wherever
// "$SELF" stands, and a good ordered from a menu showing bought on that menu's page afterwards.
#include "tools/fake-mall-server/fake_mall_server.h"

#include "platform/foundation/percent_encoding.h"

#include "tests/support/loopback_http_server.h"

#include <gtest/gtest.h>

namespace {

struct FakeMallFixtures : ::testing::Test {
    fakemall::SigningKeys keys{fakemall::makeKey(), fakemall::makeKey()};
    fakemall::FakeMallServer fake{keys};
    LoopbackHttpServer http;

    void SetUp() override {
        fake.install(http.server());
        http.start();
        ASSERT_GT(http.port(), 0);
    }
    httplib::Client client() { return httplib::Client("127.0.0.1", http.port()); }
    std::string self() const { return "http://127.0.0.1:" + std::to_string(http.port()); }

    nlohmann::json get(const std::string& target) {
        const auto reply = client().Get(target);
        if (!reply) return nullptr;
        return nlohmann::json::parse(reply->body, nullptr, false);
    }
    // An order of the good from the menu, signed with the game key unless `badSign`.
    nlohmann::json order(const std::string& menu, const std::string& good, bool badSign = false) {
        nlohmann::json form = {{"game_id", "100"}, {"role_id", "sr-88"}, {"role_name", "Ranger"}, {"server_id", "1"},
                               {"menu_id", menu}, {"good_id", good}, {"platform_id", "256"}, {"super_user_id", "su-77"},
                               {"player_id", "10001"}, {"remarks", "1"}, {"random", "12345"}};
        form["sign"] = badSign ? std::string(32, '0') : fakemall::FakeMallServer::claimSign(form, keys.game);
        platform::FormFields fields;
        for (const auto& [name, value] : form.items()) fields.emplace_back(name, value.get<std::string>());
        const auto reply = client().Post("/neworder/index", platform::formEncode(fields), "application/x-www-form-urlencoded");
        return reply ? nlohmann::json::parse(reply->body, nullptr, false) : nlohmann::json(nullptr);
    }
    // Each pack's "is_buy" on the page of menu 7, by its good id.
    std::map<std::string, int> bought() {
        std::map<std::string, int> flags;
        const nlohmann::json page = get("/newmenu/index?menu_id=7&role_id=sr-88");
        for (const auto& pack : page["data"]["menu_info"]["list"])
            flags[pack["good_id"].get<std::string>()] = pack["is_buy"].get<int>();
        return flags;
    }
};

TEST_F(FakeMallFixtures, SelfInAnyTextOfAReplyNamesTheServer) {
    fake.setReply("/getprop/welfare", nlohmann::json::parse(R"({"code": "200", "msg": "$SELF and $SELF", "data": {
        "list": [{"name": "金币", "icon": "$SELF/pictures/props/coin.png"}, {"name": "钻石", "icon": "no address"}]}})"));
    const nlohmann::json reply = get("/getprop/welfare");
    EXPECT_EQ(reply["data"]["list"][0]["icon"], self() + "/pictures/props/coin.png");
    EXPECT_EQ(reply["data"]["list"][1]["icon"], "no address");
    EXPECT_EQ(reply["msg"], self() + " and " + self());
}

TEST_F(FakeMallFixtures, AnOrderedPackShowsBoughtOnItsMenuPage) {
    fake.setReply("/newmenu/index?menu_id=7", nlohmann::json::parse(R"({"code": "200", "msg": "成功", "data": {
        "menu_id": "7", "menu_info": {"list": [{"good_id": "701", "is_buy": 0}, {"good_id": "702", "is_buy": 0}]}}})"));
    EXPECT_EQ(bought(), (std::map<std::string, int>{{"701", 0}, {"702", 0}}));
    // A refused sign and another menu's order buy nothing here.
    EXPECT_EQ(order("7", "701", true)["code"], "200");
    EXPECT_EQ(order("4", "701")["code"], "200");
    EXPECT_EQ(bought(), (std::map<std::string, int>{{"701", 0}, {"702", 0}}));
    // The signed order of pack 701 of menu 7: that pack alone is bought from then on.
    EXPECT_EQ(order("7", "701")["code"], "200");
    EXPECT_EQ(bought(), (std::map<std::string, int>{{"701", 1}, {"702", 0}}));
    // An order the server refuses buys nothing.
    fake.setCode("/neworder/index", "500", "busy");
    EXPECT_EQ(order("7", "702")["code"], "500");
    EXPECT_EQ(bought(), (std::map<std::string, int>{{"701", 1}, {"702", 0}}));
}

}  // namespace

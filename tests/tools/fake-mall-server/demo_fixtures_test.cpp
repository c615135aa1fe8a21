// The fake mall server as the demo runs it: replies naming the server's own pictures wherever
// "$SELF" stands, fixtures dated around the day it runs, a good ordered from a menu showing bought
// on that menu's page afterwards, the online page counting the time the reports add up to, the
// holiday page closed outside its dates, and the demo's one recharge total on every page.
#include "tools/fake-mall-server/fake_mall_server.h"
#include "tools/fake-mall-server/fixture_file.h"

#include "platform/foundation/percent_encoding.h"

#include "tests/support/loopback_http_server.h"
#include "tests/support/source_root.h"

#include "platform/ui/web_page_text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

namespace {

struct FakeMallFixtures : ::testing::Test {
    fakemall::SigningKeys keys{fakemall::makeKey(), fakemall::makeKey()};
    fakemall::FakeMallServer fake{keys};
    LoopbackHttpServer http;

    void SetUp() override {
        fake.answerAsTheAccountStands();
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
    // A signed online report of the role.
    void reportOnline(const std::string& role) {
        nlohmann::json query = {{"game_id", "100"}, {"role_id", role}, {"server_id", "1"}, {"player_level", "3"}, {"random", "12345"}};
        query["sign"] = fakemall::FakeMallServer::bootSign(query, false, keys.game);
        httplib::Params params;
        for (const auto& [name, value] : query.items()) params.emplace(name, value.get<std::string>());
        ASSERT_TRUE(client().Get("/boot/online", params, httplib::Headers{}));
    }
    nlohmann::json claimHoliday() {
        platform::FormFields fields{{"menu_id", "10"}, {"good_id", "1000"}, {"random", "1"}};
        const auto reply = client().Post("/getprop/holiday", platform::formEncode(fields), "application/x-www-form-urlencoded");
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

// Fixtures name their days from the day the servers run: a shown date stays around today.
TEST(FixtureDays, ADayMarkerWritesTheDayCountedFromToday) {
    const fakeservers::Day from{2026, 12, 31};
    const struct {
        const char* text;
        const char* written;
    } cases[] = {
        {"$DAY(0)", "2026-12-31"},
        {"$DAY(1)", "2027-01-01"},
        {"$DAY(+60,%m.%d)", "03.01"},
        {"$DAY(-15) 09:30", "2026-12-16 09:30"},
        {"$DAY(-30,%Y.%m.%d)-$DAY(30,%Y.%m.%d)", "2026.12.01-2027.01.30"},
        {"第$DAY(-1,%d)天", "第30天"},
        {"$DAY(x)", "$DAY(x)"},
        {"$DAY(99999)", "$DAY(99999)"},
        {"$DAY(3", "$DAY(3"},
        {"no marker", "no marker"},
    };
    for (const auto& c : cases) {
        nlohmann::json value = {{"list", {c.text}}};
        fakeservers::replaceDays(value, from);
        EXPECT_EQ(value["list"][0], c.written) << c.text;
    }
    nlohmann::json leap = "$DAY(-1)";
    fakeservers::replaceDays(leap, {2024, 3, 1});
    EXPECT_EQ(leap, "2024-02-29");
}

// The online page counts the time the role's signed reports add up to and opens a reward once its
// minutes and its recharge amount are reached, where a fixed "90 minutes" showed from the start.
TEST_F(FakeMallFixtures, TheOnlinePageCountsTheReportedTimeAndOpensWhatItReaches) {
    fake.setReply("/boot/index", {{"code", "200"}, {"data", {{"time", {{"online_time_report", 1800}}}}}});
    fake.setReply("/newmenu/index?menu_id=8", nlohmann::json::parse(R"({"code": "200", "data": {"menu_id": "8",
        "menu_info": {"total_money": "168", "online_times": "5400",
          "horizontal_title": [{"id": 0, "title": "6元"}, {"id": 1, "title": "200元"}],
          "list": [{"online_times": "30", "pay_rules": [{"pid": 0, "is_get": 1, "is_open": 1}, {"pid": 1, "is_get": 0, "is_open": 1}]},
                   {"online_times": "60", "pay_rules": [{"pid": 0, "is_get": 0, "is_open": 1}, {"pid": 1, "is_get": 0, "is_open": 1}]}]}}})"));
    const auto flags = [&] {
        const nlohmann::json info = get("/newmenu/index?menu_id=8&role_id=sr-88")["data"]["menu_info"];
        std::vector<std::string> shown{info["online_times"].get<std::string>()};
        for (const auto& row : info["list"])
            for (const auto& rule : row["pay_rules"])
                shown.push_back(std::to_string(rule["is_open"].get<int>()) + std::to_string(rule["is_get"].get<int>()));
        return shown;
    };
    EXPECT_EQ(flags(), (std::vector<std::string>{"0", "00", "00", "00", "00"}));
    reportOnline("sr-88");
    // Another role's reports are not this role's time.
    reportOnline("sr-99");
    EXPECT_EQ(flags(), (std::vector<std::string>{"1800", "11", "00", "00", "00"}));
    reportOnline("sr-88");
    EXPECT_EQ(flags(), (std::vector<std::string>{"3600", "11", "00", "10", "00"}));
}

// A holiday's page opens nothing and its rewards are refused outside its dates; within them the
// page is as its fixture says.
TEST_F(FakeMallFixtures, AHolidayOutsideItsDatesOpensNothingAndRefusesClaims) {
    const fakeservers::Day today = fakeservers::today();
    const auto page = [&](int start, int end) {
        nlohmann::json reply = nlohmann::json::parse(R"({"code": "200", "data": {"menu_id": "10", "menu_info": {"list": {
            "prop_list": [{"id": "1000", "is_get": 0, "is_open": 1}, {"id": "1001", "is_get": 1, "is_open": 1}]}}}})");
        nlohmann::json& activity = reply["data"]["menu_info"]["list"];
        activity["start_time"] = fakeservers::formatDay(fakeservers::addDays(today, start), "%m.%d");
        activity["end_time"] = fakeservers::formatDay(fakeservers::addDays(today, end), "%m.%d");
        return reply;
    };
    const auto flags = [&] {
        std::vector<int> shown;
        const nlohmann::json reply = get("/newmenu/index?menu_id=10");
        for (const auto& tier : reply["data"]["menu_info"]["list"]["prop_list"])
            shown.push_back(tier["is_open"].get<int>() * 10 + tier["is_get"].get<int>());
        return shown;
    };
    fake.setReply("/newmenu/index?menu_id=10", page(-2, 5));
    EXPECT_EQ(flags(), (std::vector<int>{10, 11}));
    EXPECT_EQ(claimHoliday()["code"], "200");
    fake.setReply("/newmenu/index?menu_id=10", page(10, 17));
    EXPECT_EQ(flags(), (std::vector<int>{0, 0}));
    EXPECT_NE(claimHoliday()["code"], "200");
    fake.setReply("/newmenu/index?menu_id=10", page(-17, -10));
    EXPECT_EQ(flags(), (std::vector<int>{0, 0}));
}

// The demo's account has one recharge total: every page that shows one shows it, the tiers it
// reaches are open and the others not, and the title its rules give for it is the badge's (the
// badge picture, fixtures/make_pictures.py, reads 侠客). The online page starts at no time.
TEST(DemoMallFixtures, OneRechargeTotalOnEveryPageAndTheTitleItEarns) {
    const auto read = [](const char* name) {
        std::ifstream in(larch::testing::sourceRoot() / "samples/app/fixtures" / name, std::ios::binary);
        return nlohmann::json::parse(in, nullptr, false);
    };
    const nlohmann::json mall = read("mall.json");
    const nlohmann::json account = read("account.json");
    ASSERT_TRUE(mall.is_object() && account.is_object());
    std::vector<std::string> totals;
    std::vector<std::string> wrong;
    const auto tiersFollow = [&](const nlohmann::json& tiers, double total, const std::string& where) {
        for (const auto& tier : tiers) {
            const bool reached = std::stod(tier["total_money"].get<std::string>()) <= total;
            if (tier["is_open"].get<int>() != (reached ? 1 : 0) || (!reached && tier["is_get"].get<int>() != 0))
                wrong.push_back(where + " " + tier.dump().substr(0, 60));
        }
    };
    for (const char* menu : {"3", "4", "8", "9"})
        totals.push_back(mall["/newmenu/index?menu_id=" + std::string(menu)]["data"]["menu_info"]["total_money"]);
    for (const auto& activity : mall["/newmenu/index?menu_id=6"]["data"]["menu_info"]["list"])
        totals.push_back(activity["total_money"]);
    ASSERT_FALSE(totals.empty());
    for (const std::string& total : totals) EXPECT_EQ(total, totals.front());
    const double total = std::stod(totals.front());
    tiersFollow(mall["/newmenu/index?menu_id=3"]["data"]["menu_info"]["list"], total, "menu 3");
    for (const auto& activity : mall["/newmenu/index?menu_id=6"]["data"]["menu_info"]["list"])
        tiersFollow(activity["list"], total, "menu 6");
    EXPECT_EQ(wrong, std::vector<std::string>{});
    EXPECT_EQ(mall["/newmenu/index?menu_id=8"]["data"]["menu_info"]["online_times"], "0");

    // The title rules' page: "NAME：累计充值满N元。" a line; the highest reached is the title.
    const platform::ui::WebPageText rules =
        platform::ui::webPageText(account["pages"]["Agreement/tx"].get<std::string>(), "http://127.0.0.1/Agreement/tx");
    std::string title;
    double reachedAt = -1;
    static const std::regex rule("(.+)：累计充值满([0-9]+)元");
    for (const auto& block : rules.blocks) {
        std::smatch found;
        const std::string text = block.text();
        if (!std::regex_search(text, found, rule)) continue;
        const double at = std::stod(found[2].str());
        if (at <= total && at > reachedAt) title = found[1].str(), reachedAt = at;
    }
    EXPECT_EQ(title, "侠客");
}

}  // namespace

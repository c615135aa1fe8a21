// The privilege page on the content table: the recharge switch from the property list, the claim
// and sponsor button tables, the threshold and charge texts, the countdown texts and their
// clamping, a reload with fewer tiers, nothing carried over between menus, the claim, purchase
// and recharge events, and the daily free gift.
#include "sdk/gx/pages/privilege_page.h"

#include "sdk/gx/pages/privilege_child_cell.h"
#include "sdk/gx/views/common_gift_view.h"

#include "tests/sdk/gx/pages/pages_fixture.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace gx;
using namespace gx::testing;

namespace {

nlohmann::json privilegeTier(const std::string& id, int open, int get, int buy = 0, std::int64_t refresh = 0,
                    const std::string& money = "1000") {
    return {{"id", id},          {"title", "档位" + id}, {"total_money", money}, {"is_open", open},
            {"is_get", get},     {"is_buy", buy},       {"refresh_time", refresh}, {"items", prizes(2)}};
}

nlohmann::json privilegeMenu(const std::string& id, nlohmann::json tiers, int dayGift = 0) {
    return {{"menu_id", id},
            {"title", "特权" + id},
            {"rule_1", "顶部提示" + id},
            {"rule_2", "规则" + id},
            {"day_gift_get", dayGift},
            {"menu_info", {{"total_money", "1288"}, {"list", std::move(tiers)}}}};
}

struct PrivilegePageTest : ::testing::Test, PagesFixture {
    larch::testing::TempFolder folder{"gx-privilege"};
    std::filesystem::path plist = folder.path() / "GXJHPLIST.plist";
    std::unique_ptr<GXJHRightBaseController> table;
    MenuTable menus;

    PrivilegePageTest() {
        writePlist("<integer>1</integer>");
        GiftPageTable pages;
        addPrivilegePages(pages, plist);
        table = contentTable(std::move(pages));
        table->setUserInfo(sampleRole());
        listen(*table);
    }
    // The "openRecharge" entry as property-list XML; empty leaves the key out.
    void writePlist(const std::string& value) {
        std::ofstream out(plist);
        out << R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict><key>game_id</key><string>g-100</string>)";
        if (!value.empty()) out << "<key>openRecharge</key>" << value;
        out << "</dict></plist>";
    }
    GXJHPrivilegeCell& bind(const std::string& id, const nlohmann::json& data, int index = 0) {
        store(menus, id, data);
        table->bindViewWithEvent(id, menus, index);
        loop.runUntilIdle();
        auto* page = dynamic_cast<GXJHPrivilegeCell*>(table->currentPage());
        EXPECT_NE(page, nullptr);
        return *page;
    }
    static std::string titleOf(const platform::ui::Button& button) {
        const auto* title = button.currentAttributedTitle();
        return title ? title->utf8() : "";
    }
    static bool outlined(const platform::ui::Button& button) {
        const auto* title = button.currentAttributedTitle();
        if (!title || title->runs().empty()) return false;
        const auto& a = title->runs().front().attributes;
        return a.strokeWidth == -2.0 && a.color == platform::ui::Color::white();
    }
    // The text of a run's colour at a UTF-16 index.
    static std::string colourAt(const platform::ui::AttributedString& text, std::size_t index) {
        const auto at = text.attributesAt(index);
        return at && at->first.color ? at->first.color->text() : "";
    }
};

TEST_F(PrivilegePageTest, TheRechargeSwitchReadsTheListAtEveryBindingOnMenuThreeOnly) {
    struct Case {
        std::string value;  // property-list XML of the entry; "" leaves it out
        bool on;
    };
    const std::vector<Case> cases = {{"<integer>1</integer>", true}, {"<true/>", true},
                                     {"<string>1</string>", true},   {"<integer>0</integer>", false},
                                     {"<string>yes</string>", false}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.empty() ? "missing" : c.value);
        writePlist(c.value);
        for (const std::string id : {"3", "5"}) {
            SCOPED_TRACE("menu " + id);
            auto& page = bind(id, privilegeMenu(id, {privilegeTier("t1", 1, 0)}));
            EXPECT_EQ(page.chargeBtn().hidden(), !(c.on && id == "3"));
            EXPECT_FALSE(page.getBtn().hidden());
            EXPECT_EQ(titleOf(page.getBtn()), "一键领取");
            EXPECT_TRUE(page.getBtn().userInteractionEnabled());
            EXPECT_TRUE(outlined(page.getBtn()));
            EXPECT_FALSE(page.moneyBg().hidden());
            EXPECT_FALSE(page.moneyLabel().hidden());
            EXPECT_EQ(page.moneyLabel().attributedText()->utf8(), (id == "3" ? "已经" : "累计") + std::string("充值：1288元"));
        }
    }
    std::filesystem::remove(plist);
    EXPECT_EQ(openRechargeText(plist), "(null)");
    EXPECT_TRUE(bind("3", privilegeMenu("3", {privilegeTier("t1", 1, 0)})).chargeBtn().hidden()) << "no property list";

    writePlist("<integer>1</integer>");
    auto& page = bind("3", privilegeMenu("3", {privilegeTier("t1", 1, 0)}));
    expectFrame(page.chargeBtn().frame(), {318, 74, 75, 26}, "chargeBtn");
    EXPECT_EQ(titleOf(page.chargeBtn()), "充 值");
    EXPECT_TRUE(outlined(page.chargeBtn()));
    EXPECT_EQ(page.chargeBtn().currentBackgroundImageName(), "GXFUNSDK.bundle/gifts/time_btn_normal");
    const auto& money = *page.moneyLabel().attributedText();
    EXPECT_EQ(colourAt(money, 4), platform::ui::Color::rgb(0x55, 0x35, 0x3D).text());
    for (std::size_t i = 5; i < 10; ++i) EXPECT_EQ(colourAt(money, i), platform::ui::Color::rgb(0xF2, 0x42, 0x42).text()) << i;
}

TEST_F(PrivilegePageTest, ClaimTiersFollowTheirStateTable) {
    struct Case {
        std::string menu;
        int open, get;
        std::string title;
        bool enabled, outlined, charge;
    };
    const std::vector<Case> cases = {
        {"3", 1, 1, "已领取", false, false, false},  {"3", 1, 0, "一键领取", true, true, true},
        {"3", 0, 0, "一键领取", false, false, true}, {"3", 2, 0, "一键领取", true, true, true},
        {"5", 1, 1, "已领取", false, false, false},  {"5", 0, 1, "一键领取", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("menu " + c.menu + " open " + std::to_string(c.open) + " get " + std::to_string(c.get));
        auto& page = bind(c.menu, privilegeMenu(c.menu, {privilegeTier("t1", c.open, c.get)}));
        EXPECT_EQ(titleOf(page.getBtn()), c.title);
        EXPECT_EQ(page.getBtn().userInteractionEnabled(), c.enabled);
        EXPECT_EQ(outlined(page.getBtn()), c.outlined);
        EXPECT_EQ(page.getBtn().currentBackgroundImageName(), c.enabled ? "GXFUNSDK.bundle/gifts/time_btn_normal"
                                                                        : "GXFUNSDK.bundle/gifts/time_btn_disabled");
        EXPECT_EQ(page.chargeBtn().hidden(), !c.charge);
        EXPECT_TRUE(page.buyBtn().hidden());
        EXPECT_TRUE(page.countLabel().hidden());
        EXPECT_EQ(page.titleLabel().text(), "档位t1") << "claim menus show the tier's title";
        EXPECT_FALSE(page.subtitleLabel().hidden());
    }
}

TEST_F(PrivilegePageTest, TheThresholdHighlightsOnlyTheAmountAndSitsBesideTheTitle) {
    for (const LandCase& c : landCases()) {
        SCOPED_TRACE(c.name);
        use(c.screen);
        GiftPageTable pages;
        addPrivilegePages(pages, plist);
        table = contentTable(std::move(pages));
        auto& page = bind("3", privilegeMenu("3", {privilegeTier("t1", 1, 0, 0, 0, "1000")}));
        const auto& text = *page.subtitleLabel().attributedText();
        EXPECT_EQ(text.utf8(), "(累计充值1000元领取)");
        for (std::size_t i = 0; i < text.length(); ++i) {
            const bool amount = i >= 5 && i < 9;
            EXPECT_EQ(colourAt(text, i), (amount ? platform::ui::Color::rgb(0xE1, 0x29, 0x57)
                                                 : platform::ui::Color::rgb(0x55, 0x35, 0x3D)).text()) << i;
        }
        const Rect title = page.titleLabel().frame();
        EXPECT_NEAR(title.minX(), c.L(30), 1e-9);
        EXPECT_NEAR(title.minY(), c.L(62), 1e-9);
        const Rect sub = page.subtitleLabel().frame();
        EXPECT_NEAR(sub.minX(), title.size.width + c.L(35), 1e-9);
        EXPECT_NEAR(sub.minY(), title.maxY() - c.L(18), 1e-9);
        EXPECT_NEAR(sub.size.height, c.L(15), 1e-9);
        EXPECT_GT(sub.size.width, 0);
        expectFrame(page.ruleLabel().frame(), {c.L(30), c.L(92), c.L(280), c.L(40)}, "ruleLabel");
        expectFrame(page.contentBg().frame(), {c.L(15), c.L(140), c.L(474), c.L(227)}, "contentBg");
        expectFrame(page.collectionView().frame(), {c.L(10), c.L(5), c.L(474) - c.L(20), c.L(227) - c.L(10)}, "grid");
        expectFrame(page.getBtn().frame(), {c.L(404), c.L(74), c.L(76), c.L(26)}, "getBtn");
        expectFrame(page.buyBtn().frame(), {c.L(405), c.L(108), c.L(75), c.L(26)}, "buyBtn");
        expectFrame(page.countLabel().frame(), {c.L(197), c.L(74), c.L(200), c.L(26)}, "countLabel");
        expectFrame(page.moneyBg().frame(), {c.L(321), c.L(114), c.L(159), c.L(20)}, "moneyBg");
        EXPECT_EQ(page.topTipLabel().text(), "顶部提示3");
        EXPECT_EQ(page.ruleLabel().text(), "规则3");
        table->tableView()->removeFromSuperview();
    }
    EXPECT_EQ(missingArt(images), std::vector<std::string>{});
}

TEST_F(PrivilegePageTest, TheThresholdIsWideEnoughForItsTextOnEveryScreen) {
    std::vector<Screen> screens;
    for (const LandCase& c : landCases()) screens.push_back(c.screen);
    screens.push_back({{0, 0, 375, 667}, 2, Orientation::Portrait, {}});
    for (const Screen& screen : screens) {
        SCOPED_TRACE(std::to_string(screen.bounds.size.width) + "x" + std::to_string(screen.bounds.size.height));
        use(screen);
        GiftPageTable pages;
        addPrivilegePages(pages, plist);
        table = contentTable(std::move(pages));
        auto& page = bind("3", privilegeMenu("3", {privilegeTier("t1", 1, 0, 0, 0, "1000")}));
        const auto& label = page.subtitleLabel();
        const double needed = services.kit.measure(label, label.attributedText()->utf8(), 1e4).width;
        EXPECT_GE(label.frame().size.width + 1e-9, needed);
        table->tableView()->removeFromSuperview();
    }
}

TEST_F(PrivilegePageTest, AMissingAmountFormatsAsEmptyText) {
    nlohmann::json data = privilegeMenu("3", {privilegeTier("t1", 1, 0)});
    data["menu_info"].erase("total_money");
    data["menu_info"]["list"][0].erase("total_money");
    auto& page = bind("3", data);
    EXPECT_EQ(page.subtitleLabel().attributedText()->utf8(), "(累计充值元领取)");
    EXPECT_EQ(page.moneyLabel().attributedText()->utf8(), "已经充值：元");
    EXPECT_EQ(colourAt(*page.subtitleLabel().attributedText(), 5), platform::ui::Color::rgb(0x55, 0x35, 0x3D).text());
}

TEST_F(PrivilegePageTest, SponsorTiersFollowTheirStateTable) {
    struct Case {
        int open, buy, get;
        std::string get_title;
        bool get_enabled, buy_shown;
    };
    const std::vector<Case> cases = {
        {1, 0, 1, "已领取", false, false},   {1, 1, 1, "已领取", false, false}, {1, 1, 0, "免费领取", true, false},
        {1, 0, 0, "免费领取", true, false},  {0, 1, 1, "已领取", false, false}, {0, 1, 0, "立即领取", true, false},
        {0, 0, 0, "免费领取", false, true},  {0, 0, 1, "免费领取", false, true}, {2, 0, 0, "免费领取", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("open " + std::to_string(c.open) + " buy " + std::to_string(c.buy) + " get " + std::to_string(c.get));
        auto& page = bind("4", privilegeMenu("4", {privilegeTier("t1", c.open, c.get, c.buy, 0, "30")}));
        EXPECT_EQ(titleOf(page.getBtn()), c.get_title);
        EXPECT_EQ(page.getBtn().userInteractionEnabled(), c.get_enabled);
        EXPECT_EQ(outlined(page.getBtn()), c.get_enabled);
        EXPECT_EQ(page.buyBtn().hidden(), !c.buy_shown);
        if (c.buy_shown) {
            EXPECT_EQ(titleOf(page.buyBtn()), "¥30购买");
            EXPECT_TRUE(outlined(page.buyBtn()));
            EXPECT_TRUE(page.buyBtn().userInteractionEnabled());
        }
        EXPECT_TRUE(page.countLabel().hidden()) << "no refresh time";
        EXPECT_TRUE(page.chargeBtn().hidden());
        EXPECT_TRUE(page.subtitleLabel().hidden());
        EXPECT_TRUE(page.moneyBg().hidden());
        EXPECT_EQ(page.titleLabel().text(), "特权4") << "the sponsor menu shows its own title";
    }
}

TEST_F(PrivilegePageTest, CountdownTextsShowDaysHoursAndMinutesOrElseSeconds) {
    const std::vector<std::pair<double, std::string>> cases = {
        {90061, "倒计时：1天1时1分"}, {3600, "倒计时：1时"},   {61, "倒计时：1分"},        {45, "倒计时：45秒"},
        {86400, "倒计时：1天"},       {59.9, "倒计时：59秒"}, {31536000, "倒计时：365天"}, {1, "倒计时：1秒"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(privilegeCountdownText(seconds), text) << seconds;
}

TEST_F(PrivilegePageTest, ASponsorCountdownShowsOnItsTierAndServerTimesAreClamped) {
    struct Case {
        std::int64_t refresh;
        bool counts;
        std::string text;
    };
    const std::vector<Case> cases = {{90061, true, "倒计时：1天1时1分"},
                                     {45, true, "倒计时：45秒"},
                                     {-5, false, ""},
                                     {1000000000000, true, "倒计时：365天"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refresh);
        countdown.cancelAll();
        auto& page = bind("4", privilegeMenu("4", {privilegeTier("t1", 0, 0, 0, c.refresh, "30")}));
        EXPECT_EQ(countdown.checkExistTimer("4-档位t1t1"), c.counts);
        EXPECT_EQ(page.countLabel().hidden(), !c.counts);
        EXPECT_EQ(page.countLabel().text(), c.text);
        EXPECT_EQ(titleOf(page.buyBtn()), "¥30购买");
    }
    auto& page = bind("4", privilegeMenu("4", {privilegeTier("t1", 0, 0, 0, 61, "30")}));
    EXPECT_EQ(page.countLabel().text(), "倒计时：1分");
    loop.advance(1);
    loop.runUntilIdle();
    EXPECT_EQ(page.countLabel().text(), "倒计时：1分") << "60 s left";
    loop.advance(1);
    loop.runUntilIdle();
    EXPECT_EQ(page.countLabel().text(), "倒计时：59秒");
}

TEST_F(PrivilegePageTest, AnotherTiersCountdownLeavesTheLabelAndItsEndAsksForAReload) {
    // Tier 0 counts; tier 1, selected, does not.
    auto& page = bind("4", privilegeMenu("4", {privilegeTier("a", 0, 0, 0, 3), privilegeTier("b", 0, 1, 1, 0)}), 1);
    EXPECT_EQ(page.timeKey(), "4-档位aa");
    EXPECT_TRUE(page.countLabel().hidden());
    EXPECT_EQ(page.countLabel().text(), "");
    loop.advance(1);
    loop.runUntilIdle();
    EXPECT_EQ(page.countLabel().text(), "");
    ASSERT_TRUE(heard.empty());
    loop.advance(3);
    loop.runUntilIdle();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].type, GXSubviewEventRefresh);
    EXPECT_EQ(heard[0].data, (nlohmann::json{{"menu_id", "4"}}));
    EXPECT_EQ(heard[0].menu, "4");
    EXPECT_FALSE(countdown.checkExistTimer("4-档位aa"));
}

TEST_F(PrivilegePageTest, AnOpenBoughtTierCancelsNoOtherTiersCountdown) {
    auto& page = bind("4", privilegeMenu("4", {privilegeTier("a", 0, 0, 0, 2), privilegeTier("b", 1, 0, 1, 0)}), 1);
    EXPECT_EQ(titleOf(page.getBtn()), "免费领取");
    EXPECT_TRUE(page.getBtn().userInteractionEnabled());
    EXPECT_TRUE(countdown.checkExistTimer("4-档位aa")) << "tier a still counts towards its refresh";
    loop.advance(3);
    loop.runUntilIdle();
    ASSERT_EQ(heard.size(), 1u) << "and its end reloads the menu";
    EXPECT_EQ(heard[0].data, (nlohmann::json{{"menu_id", "4"}}));
}

TEST_F(PrivilegePageTest, AReloadWithFewerTiersShowsTheFirstAndNoTiersShowTheNotice) {
    auto& page = bind("3", privilegeMenu("3", {privilegeTier("a", 1, 0), privilegeTier("b", 1, 1), privilegeTier("c", 0, 0)}), 2);
    EXPECT_EQ(page.currentindex(), 2);
    EXPECT_EQ(page.titleLabel().text(), "档位c");
    bind("3", privilegeMenu("3", {privilegeTier("a", 1, 0)}), 2);
    EXPECT_EQ(page.currentindex(), 0);
    EXPECT_EQ(page.titleLabel().text(), "档位a");
    EXPECT_EQ(titleOf(page.getBtn()), "一键领取");
    bind("3", privilegeMenu("3", {privilegeTier("a", 1, 0)}), -1);
    EXPECT_EQ(page.currentindex(), 0);

    bind("3", privilegeMenu("3", nlohmann::json::array()), 1);
    EXPECT_EQ(page.currentindex(), 0);
    EXPECT_FALSE(page.nosetLabel().hidden());
    EXPECT_TRUE(page.contentBg().hidden());
    EXPECT_TRUE(page.subtitleLabel().hidden());
    EXPECT_TRUE(page.getBtn().hidden());
    EXPECT_TRUE(page.chargeBtn().hidden());
    EXPECT_TRUE(page.moneyBg().hidden());
    EXPECT_EQ(page.titleLabel().text(), "特权3");
    EXPECT_EQ(page.collectionView().numberOfItems(0), 0);

    // Taps on a page without tiers send nothing.
    page.getBtnClick();
    page.buybtnClick();
    settleAll();
    EXPECT_TRUE(requestsTo("/getprop/privilege").empty());
    EXPECT_TRUE(heard.empty());

    bind("3", privilegeMenu("3", {privilegeTier("a", 1, 0)}));
    EXPECT_TRUE(page.nosetLabel().hidden()) << "tiers again: the notice goes";
    EXPECT_FALSE(page.contentBg().hidden());
}

TEST_F(PrivilegePageTest, NothingOfTheLastMenuCarriesOver) {
    auto& page = bind("4", privilegeMenu("4", {privilegeTier("a", 0, 0, 0, 100, "30")}));
    EXPECT_FALSE(page.buyBtn().hidden());
    EXPECT_FALSE(page.countLabel().hidden());
    bind("3", privilegeMenu("3", {privilegeTier("a", 1, 0)}));
    EXPECT_TRUE(page.buyBtn().hidden());
    EXPECT_TRUE(page.countLabel().hidden());
    loop.advance(1);
    loop.runUntilIdle();
    EXPECT_TRUE(page.countLabel().hidden()) << "menu 4's countdown writes nothing into menu 3's page";
    EXPECT_FALSE(page.moneyBg().hidden());
    EXPECT_FALSE(page.chargeBtn().hidden());
    bind("4", privilegeMenu("4", {privilegeTier("a", 1, 0, 0, 0)}));
    EXPECT_TRUE(page.moneyBg().hidden());
    EXPECT_TRUE(page.moneyLabel().hidden());
    EXPECT_TRUE(page.chargeBtn().hidden());
}

TEST_F(PrivilegePageTest, ClaimsPostTheTierToTheMenusPathThenAskForAReload) {
    for (const auto& [id, path] : std::vector<std::pair<std::string, std::string>>{
             {"3", "/getprop/privilege"}, {"4", "/getprop/privilege4"}, {"5", "/getprop/privilege5"}}) {
        SCOPED_TRACE(id);
        heard.clear();
        fake.setReply(path, {{"code", "200"}, {"msg", "ok"}, {"data", nlohmann::json::object()}});
        bind(id, privilegeMenu(id, {privilegeTier("x", 0, 0, 1), privilegeTier("t9", 1, 0, 1)}), 1);
        ASSERT_TRUE(tap("gx.privilege.get"));
        ASSERT_TRUE(tap("gx.privilege.get")) << "no lock against a second tap";
        settleAll();
        const auto posts = requestsTo(path);
        ASSERT_EQ(posts.size(), 2u);
        EXPECT_EQ(posts[0]["form"]["good_id"], "t9");
        EXPECT_EQ(posts[0]["form"]["remarks"], "t9");
        EXPECT_EQ(posts[0]["form"]["menu_id"], id);
        EXPECT_EQ(posts[0]["form"]["role_id"], "sr-2");
        EXPECT_EQ(posts[0]["sign_ok"], true);
        ASSERT_EQ(heard.size(), 2u);
        EXPECT_EQ(heard[0].type, GXSubviewEventRefresh);
        EXPECT_EQ(heard[0].data, id);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back(), "领取成功");
    }
    heard.clear();
    shown.clear();
    fake.setReply("/getprop/privilege", {{"code", "500"}, {"msg", "未达到"}});
    bind("3", privilegeMenu("3", {privilegeTier("t1", 1, 0)}));
    ASSERT_TRUE(tap("gx.privilege.get"));
    settleAll();
    EXPECT_TRUE(heard.empty()) << "a refused claim asks for nothing";
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "领取成功"), 0);
}

TEST_F(PrivilegePageTest, BuyAndRechargeAreEventsToTheWindow) {
    bind("4", privilegeMenu("4", {privilegeTier("a", 1, 1), privilegeTier("t2", 0, 0, 0, 0, "30")}), 1);
    ASSERT_TRUE(tap("gx.privilege.buy"));
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].type, GXSubviewEventPrivilegeBuy);
    EXPECT_EQ(heard[0].menu, "4");
    ASSERT_EQ(heard[0].data.size(), 1u);
    const auto& record = heard[0].data.at("4");
    EXPECT_EQ(record["id"], "t2");
    EXPECT_EQ(record["title"], "档位t2");
    EXPECT_EQ(record["total_money"], "30");
    EXPECT_EQ(record["items"].size(), 2u);

    bind("3", privilegeMenu("3", {privilegeTier("a", 1, 0)}));
    ASSERT_TRUE(tap("gx.privilege.charge"));
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1].type, GXSubviewEventRecharge);
    EXPECT_EQ(heard[1].data, "charge");
    EXPECT_EQ(heard[1].menu, "3");
}

TEST_F(PrivilegePageTest, TheTilesShowTheSelectedTiersProps) {
    nlohmann::json t = privilegeTier("a", 1, 0);
    t["items"] = prizes(5);
    auto& page = bind("3", privilegeMenu("3", {privilegeTier("z", 1, 0), t}), 1);
    page.collectionView().layoutVisibleCells();
    ASSERT_EQ(page.collectionView().numberOfItems(0), 5);
    auto* tile = dynamic_cast<GXPrivilegeChildCell*>(page.collectionView().cellForItem({0, 4}));
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->name().text(), "奖4");
    EXPECT_EQ(tile->num().text(), "5");
    expectFrame(page.collectionView().frameFor({0, 4}), {0, 140, 112, 140}, "four to a line: the fifth starts the second");
    expectFrame(tile->iconBg().frame(), {32, 35, 50, 50}, "iconBg");
    expectFrame(tile->giftContent().frame(), {8, 85, 105, 140 - 85 - 7}, "giftContent");

    t["items"] = nlohmann::json::array();
    bind("3", privilegeMenu("3", {t}));
    EXPECT_EQ(page.collectionView().numberOfItems(0), 0) << "a tier without props: an empty grid";
}

TEST_F(PrivilegePageTest, ThePortraitTileLayout) {
    use({{0, 0, 375, 667}, 2, Orientation::Portrait, {}});
    GXPrivilegeChildCell tile(services.kit);
    tile.binType(2);
    expectFrame(tile.backImg().frame(), {0, 0, 112 * 375.0 / 667, 140 * 375.0 / 667}, "other types change nothing");
    tile.binType(1);
    expectFrame(tile.backImg().frame(), {0, 0, 130, 154}, "backImg");
    expectFrame(tile.name().frame(), {0, 5, 130, 25}, "name");
    expectFrame(tile.iconBg().frame(), {32, 41, 60, 60}, "iconBg");
    expectFrame(tile.icon().frame(), {7, 7, 45, 45}, "icon");
    expectFrame(tile.num().frame(), {0, 45, 53, 10}, "num");
    expectFrame(tile.giftContent().frame(), {6, 101, 122, 154 - 101 - 8}, "giftContent");
    EXPECT_DOUBLE_EQ(tile.name().style().fontSize, 14);
    EXPECT_DOUBLE_EQ(tile.num().style().fontSize, 10);
}

TEST_F(PrivilegePageTest, TheDailyFreeGiftFollowsTheModelAndClaimsForTheMenu) {
    auto& page = bind("5", privilegeMenu("5", {privilegeTier("a", 1, 0)}, 1));
    EXPECT_EQ(page.dayGiftImage().currentBackgroundImageName(), "GXFUNSDK.bundle/mall/img_float_giftgeted");
    EXPECT_FALSE(page.dayGiftImage().userInteractionEnabled());
    bind("5", privilegeMenu("5", {privilegeTier("a", 1, 0)}, 0));
    EXPECT_EQ(page.dayGiftImage().currentBackgroundImageName(), "GXFUNSDK.bundle/gifts/img_float_gift");
    expectFrame(page.dayGiftImage().frame(), {483, 307, 62, 60}, "not taken");

    ASSERT_TRUE(tap("gx.page.dayGift"));
    settleAll();
    const auto posts = requestsTo("/getprop/daymenu");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0]["form"]["menu_id"], "5");
    expectFrame(page.dayGiftImage().frame(), {478, 305, 68, 55}, "taken");
    EXPECT_FALSE(page.dayGiftImage().userInteractionEnabled());
    EXPECT_EQ(page.contentView().subviews().back().get(), &page.dayGiftImage());
    bool popUp = false;
    for (const auto& v : window->subviews()) popUp |= v->kind() == GXCommonGiftView::kKind;
    EXPECT_TRUE(popUp);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].type, GXSubviewEventRefresh);
    EXPECT_EQ(heard[0].data, "5");
    EXPECT_EQ(missingArt(images), std::vector<std::string>{});
}

}  // namespace

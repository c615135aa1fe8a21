// The landscape sponsor VIP page on the content table against the loopback fake of the game
// server: tiles by entry count, the action area by flags, the free-activation countdown, claims
// and paid activations, the reward lists, the daily free gift, and a reused tile's countdown.
#include "sdk/gx/store/sponsor_vip_page.h"

#include "sdk/gx/store/props_store_pages.h"

#include "tests/sdk/gx/pages/pages_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace gx;
using namespace gx::testing;

namespace {

nlohmann::json sponsorEntry(int id, int isOpen = 0, int isBuy = 0, int propGet = 0, std::int64_t freeTimes = 0) {
    return {{"id", id},
            {"title", "赞助" + std::to_string(id)},
            {"rule_content", "标签" + std::to_string(id)},
            {"money", std::to_string(id * 6)},
            {"prop_img", ""},
            {"is_open", isOpen},
            {"is_buy", isBuy},
            {"prop_get", propGet},
            {"free_times", freeTimes},
            {"free_items", prizes(2)},
            {"items", prizes(1)}};
}

nlohmann::json sponsorMenu(nlohmann::json list, int dayGift = 0) {
    return {{"menu_id", "14"},
            {"rule_1", "赞助规则"},
            {"rule_2", "赞助说明"},
            {"day_gift_get", dayGift},
            {"menu_info", {{"list", std::move(list)}}}};
}

nlohmann::json sponsorEntries(int count) {
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < count; ++i) list.push_back(sponsorEntry(i + 1));
    return list;
}

struct SponsorPageTest : ::testing::Test, PagesFixture {
    std::unique_ptr<GXJHRightBaseController> table;
    MenuTable menus;

    SponsorPageTest() { rebuild(); }
    void rebuild() {
        GiftPageTable pages;
        addPropsStorePages(pages);
        table = contentTable(std::move(pages));
        table->setUserInfo(sampleRole());
        listen(*table);
    }
    GXSponsorVIPPropsCell& bind(const nlohmann::json& data) {
        store(menus, "14", data);
        table->bindViewWithEvent("14", menus, 0);
        loop.runUntilIdle();
        auto* page = dynamic_cast<GXSponsorVIPPropsCell*>(table->currentPage());
        EXPECT_NE(page, nullptr);
        return *page;
    }
    GXSponsorEntryParts& tile(GXSponsorVIPPropsCell& page, std::size_t i) { return page.welfarecellArray()[i]->parts(); }
    void seconds(double s) {
        loop.advance(s);
        loop.runUntilIdle();
    }
};

TEST_F(SponsorPageTest, TheFirstFourEntriesFillTheTilesAndAnEmptyListShowsTheNotice) {
    struct Case {
        int entries;
        std::size_t shown;
    };
    for (const LandCase& c : landCases()) {
        SCOPED_TRACE(c.name);
        use(c.screen);
        rebuild();
        for (const Case& n : std::vector<Case>{{6, 4}, {2, 2}, {0, 0}, {4, 4}}) {
            SCOPED_TRACE(n.entries);
            auto& page = bind(sponsorMenu(sponsorEntries(n.entries)));
            EXPECT_EQ(page.nosetLabel().hidden(), n.shown > 0);
            EXPECT_EQ(page.scrollView().hidden(), n.shown == 0);
            for (std::size_t i = 0; i < GXSponsorVIPPropsCell::kTiles; ++i) {
                EXPECT_EQ(page.welfarecellArray()[i]->hidden(), i >= n.shown) << i;
                if (i < n.shown) {
                    EXPECT_EQ(tile(page, i).propsName().text(), "赞助" + std::to_string(i + 1));
                }
            }
            EXPECT_EQ(page.topTipLabel().text(), "赞助规则");
            EXPECT_EQ(page.ruleContent().text(), "赞助说明");
            EXPECT_TRUE(page.cellContentImage().hidden());
            expectFrame(page.scrollView().frame(), {c.L(15), c.L(88), c.L(445), c.L(226)}, "scrollView");
            expectFrame(page.welfarecellArray()[3]->frame(), {c.L(324), 0, c.L(108), c.L(226)}, "tile 3");
        }
    }
    for (const std::string& name : missingArt(images)) EXPECT_EQ(name.find("sponsor"), std::string::npos) << name;
}

TEST_F(SponsorPageTest, TheFlagsChooseTheActionArea) {
    struct Case {
        std::string name;
        int isOpen, isBuy, propGet;
        std::int64_t freeTimes;
        bool state, passive, count;
        std::string stateTitle, passiveTitle;
    };
    const auto& kit = services.kit;
    for (const Case& c : std::vector<Case>{
             {"activated, claimed", 1, 0, 1, 0, false, true, false, "", "已领取"},
             {"activated", 1, 0, 0, 0, true, false, false, "一键领取", ""},
             {"bought, claimed", 0, 1, 1, 0, false, true, false, "", "已领取"},
             {"bought", 0, 1, 0, 500, true, false, false, "一键领取", ""},
             {"waiting", 0, 0, 0, 3600, true, true, true, "6元激活", "免费激活"},
             {"no free time", 0, 0, 1, 0, true, true, false, "6元激活", "免费激活"},
         }) {
        SCOPED_TRACE(c.name);
        auto& page = bind(sponsorMenu({sponsorEntry(1, c.isOpen, c.isBuy, c.propGet, c.freeTimes)}));
        auto& parts = tile(page, 0);
        EXPECT_EQ(!parts.stateBtn().hidden(), c.state);
        EXPECT_EQ(!parts.disableBtn().hidden(), c.passive);
        EXPECT_EQ(!parts.countLabel().hidden(), c.count);
        if (c.state) {
            ASSERT_NE(parts.stateBtn().currentAttributedTitle(), nullptr);
            EXPECT_EQ(parts.stateBtn().currentAttributedTitle()->utf8(), c.stateTitle);
        }
        if (c.passive) {
            EXPECT_EQ(parts.disableBtn().currentTitle(), c.passiveTitle);
        }
        const double w = kit.L(108), h = kit.L(226);
        if (c.state && !c.passive)
            expectFrame(parts.stateBtn().frame(), {w * 0.5 - kit.L(22), h - kit.L(40), kit.L(44), kit.L(16)}, "single");
        if (c.state && c.passive) {
            expectFrame(parts.stateBtn().frame(), {kit.L(6), h - kit.L(40), kit.L(44), kit.L(16)}, "pay");
            expectFrame(parts.disableBtn().frame(), {kit.L(55), h - kit.L(40), kit.L(44), kit.L(16)}, "free");
        }
        EXPECT_EQ(services.countdown.checkExistTimer("14-1赞助1"), c.count);
    }
}

TEST_F(SponsorPageTest, TheCountdownShowsDaysHoursMinutesAndItsEndRefreshesTheMenu) {
    auto& page = bind(sponsorMenu({sponsorEntry(1, 0, 0, 0, 86400 + 3600 + 60 + 1), sponsorEntry(2, 0, 0, 0, 59)}));
    EXPECT_EQ(services.countdown.keys(), (std::vector<std::string>{"14-1赞助1", "14-2赞助2"}));
    seconds(0);
    EXPECT_EQ(tile(page, 0).countLabel().text(), "1天1时1分");
    EXPECT_EQ(tile(page, 1).countLabel().text(), "0天0时0分");
    seconds(58);
    EXPECT_TRUE(heard.empty());
    seconds(1);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].type, GXSubviewEventRefresh);
    EXPECT_EQ(heard[0].data, "14");
    EXPECT_EQ(heard[0].menu, "14");
    // Only this page's keys go when the window leaves menu 14.
    services.countdown.time(30, [](double) {}, [](const std::string&) {}, "11-9柜");
    services.countdown.cancelWithPrefix("14-");
    EXPECT_EQ(services.countdown.keys(), std::vector<std::string>{"11-9柜"});
}

TEST_F(SponsorPageTest, AClaimPostsToSupportPowerAndEachTapClaimsAgain) {
    bind(sponsorMenu({sponsorEntry(7, 1, 0, 0)}));
    for (int round = 1; round <= 2; ++round) {
        ASSERT_TRUE(tap("gx.sponsor.tile.0.state"));
        settleAll();
        const auto sent = requestsTo("/getprop/supportpower");
        ASSERT_EQ(sent.size(), static_cast<std::size_t>(round));
        EXPECT_EQ(sent.back()["form"]["good_id"], "7");
        EXPECT_EQ(sent.back()["form"]["remarks"], "7");
        EXPECT_EQ(sent.back()["form"]["menu_id"], "14");
        EXPECT_EQ(sent.back()["sign_ok"], true);
        ASSERT_EQ(heard.size(), static_cast<std::size_t>(round));
        EXPECT_EQ(heard.back().type, GXSubviewEventRefresh);
        EXPECT_EQ(heard.back().data, "14");
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"领取成功", "领取成功"}));

    // A refused claim shows the server's message and sends nothing.
    heard.clear();
    shown.clear();
    fake.setReply("/getprop/supportpower", {{"code", 400}, {"msg", "已经领过了"}});
    ASSERT_TRUE(tap("gx.sponsor.tile.0.state"));
    settleAll();
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(shown, std::vector<std::string>{"已经领过了"});
}

TEST_F(SponsorPageTest, ThePriceButtonAsksTheWindowToActivateAlsoWhenTheFingerLeavesIt) {
    auto& page = bind(sponsorMenu({sponsorEntry(3, 0, 0, 0, 100), sponsorEntry(4, 0, 1, 1)}));
    ASSERT_TRUE(tap("gx.sponsor.tile.0.state"));
    auto& button = tile(page, 0).stateBtn();
    button.touch(platform::ui::TouchPhase::Began, {1, 1});
    button.touch(platform::ui::TouchPhase::Ended, {-50, -50});
    ASSERT_EQ(heard.size(), 2u);
    for (const HeardEvent& event : heard) {
        EXPECT_EQ(event.type, GXSubviewEventActivate);
        EXPECT_EQ(event.data["id"], "3");
        EXPECT_EQ(event.data["title"], "赞助3");
        EXPECT_EQ(event.data["money"], "18");
    }
    // "免费激活" and "已领取" answer nothing.
    ASSERT_TRUE(tap("gx.sponsor.tile.0.passive"));
    ASSERT_TRUE(tap("gx.sponsor.tile.1.passive"));
    settleAll();
    EXPECT_EQ(heard.size(), 2u);
    EXPECT_TRUE(requestsTo("/getprop/supportpower").empty());
}

TEST_F(SponsorPageTest, RewardListsAreOneLinePerItemAndAnEmptyClaimNowListLeavesItsPlace) {
    auto first = sponsorEntry(1);
    first["free_items"] = {{{"name", "A"}, {"amount", 2}}, {{"name", "B"}, {"amount", 10}}};
    auto second = sponsorEntry(2);
    second["free_items"] = nlohmann::json::array();
    second["items"] = nlohmann::json::array();
    auto& page = bind(sponsorMenu({first, second}));
    const auto& kit = services.kit;

    auto& full = tile(page, 0);
    EXPECT_EQ(full.getnowTitle().text(), "立即领取");
    EXPECT_EQ(full.getnowDesc().text(), "A * 2\nB * 10");
    EXPECT_EQ(full.getdayTitle().text(), "每日领取");
    EXPECT_EQ(full.getdayDesc().text(), "奖0 * 1");
    const double sw = full.scrollView().frame().size.width;
    const double nowHeight = kit.measure(full.getnowDesc(), "A * 2\nB * 10", sw - 30).height + 1;
    expectFrame(full.getnowDesc().frame(), {kit.L(5), kit.L(15), sw - kit.L(10), nowHeight}, "now");
    EXPECT_NEAR(full.getdayTitle().frame().minY(), kit.L(15) + nowHeight, 1e-6);
    EXPECT_NEAR(full.scrollView().contentSize().height,
                full.getdayDesc().frame().size.height + full.getdayTitle().frame().maxY(), 1e-6);

    auto& empty = tile(page, 1);
    EXPECT_TRUE(empty.getnowTitle().hidden());
    EXPECT_TRUE(empty.getnowDesc().hidden());
    EXPECT_TRUE(empty.getdayDesc().hidden());
    EXPECT_NEAR(empty.getdayTitle().frame().minY(), kit.L(25), 1e-6);

    // Tile 0 given the empty entry lays out as a fresh tile, not under its earlier list.
    bind(sponsorMenu({second}));
    EXPECT_NEAR(full.getdayTitle().frame().minY(), kit.L(25), 1e-6);
    EXPECT_EQ(full.scrollView().contentSize(), full.scrollView().frame().size);
}

TEST_F(SponsorPageTest, AReusedTileShowsOnlyTheCountdownOfItsOwnEntry) {
    auto& page = bind(sponsorMenu({sponsorEntry(1, 0, 0, 0, 2 * 86400)}));
    seconds(0.5);
    auto& label = tile(page, 0).countLabel();
    EXPECT_EQ(label.text(), "2天0时0分");
    // The next load puts another entry on tile 0 while the first one's countdown still runs.
    bind(sponsorMenu({sponsorEntry(2, 0, 0, 0, 3 * 3600)}));
    EXPECT_TRUE(services.countdown.checkExistTimer("14-1赞助1"));
    EXPECT_EQ(tile(page, 0).timeKey(), "14-2赞助2");
    for (int step = 0; step < 8; ++step) {
        seconds(0.5);
        EXPECT_EQ(label.text().rfind("0天", 0), 0u) << label.text();
    }
}

TEST_F(SponsorPageTest, TheDailyGiftIsTakenOnceAndShowsTheReceivedLook) {
    auto& page = bind(sponsorMenu(sponsorEntries(1)));
    EXPECT_EQ(page.dayGiftImage().currentBackgroundImageName(), "GXFUNSDK.bundle/mall/img_float_gift");
    ASSERT_TRUE(tap("gx.page.dayGift"));
    settleAll();
    const auto& kit = services.kit;
    expectFrame(page.dayGiftImage().frame(), {kit.L(440), kit.L(305), kit.L(68), kit.L(55)}, "received");
    EXPECT_FALSE(page.dayGiftImage().userInteractionEnabled());
    EXPECT_NE(window->viewWithAccessibilityId("gx.reward"), nullptr);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].data, "14");
    EXPECT_EQ(requestsTo("/getprop/daymenu").back()["form"]["menu_id"], "14");

    auto& again = bind(sponsorMenu(sponsorEntries(1), 1));
    EXPECT_EQ(again.dayGiftImage().currentBackgroundImageName(), "GXFUNSDK.bundle/mall/img_float_giftgeted");
}

TEST_F(SponsorPageTest, OtherMenusLeaveThePageAsItWas) {
    auto& page = bind(sponsorMenu(sponsorEntries(2)));
    page.binDataWithEvent("11", menus, 0);
    EXPECT_EQ(tile(page, 0).propsName().text(), "赞助1");
    EXPECT_FALSE(page.welfarecellArray()[1]->hidden());
}

}  // namespace

namespace {

TEST(PropsStoreRules, CountdownTextDropsSecondsAndKeepsServerNoiseOut) {
    struct Case {
        double seconds;
        std::string text;
    };
    for (const Case& c : std::vector<Case>{{86400 + 3600 + 60 + 1, "1天1时1分"},
                                           {59, "0天0时0分"},
                                           {3 * 86400 + 23 * 3600 + 59 * 60 + 59.9, "3天23时59分"},
                                           {std::nan(""), "0天0时0分"}})
        EXPECT_EQ(freeActivationText(c.seconds), c.text) << c.seconds;
    RPList entry;
    entry.free_times = 40'000'000'000;
    EXPECT_EQ(freeActivationSeconds(entry), 31'536'000);
    entry.free_times = -5;
    EXPECT_FALSE(waitsForFreeActivation(entry));
    EXPECT_EQ(propsRewardLines(std::vector<Items>{}), "");
}

}  // namespace

// The landscape resource cabinet on the content table against the loopback fake of the game
// server: slots by entry count, buttons by flags, the countdown that only the selected slot shows,
// claim against activation by the button's title, the reward lists, the badge and the daily gift.
#include "sdk/gx/store/cabinet_page.h"

#include "sdk/gx/store/props_store_pages.h"

#include "tests/sdk/gx/pages/pages_fixture.h"
#include "tests/support/screen_check.h"

#include "platform/ui/renderer.h"

#include <gtest/gtest.h>

using namespace gx;
using namespace gx::testing;

namespace {

nlohmann::json cabinetEntry(int id, int isOpen = 0, int isBuy = 0, int propGet = 0, std::int64_t freeTimes = 0) {
    return {{"id", id},
            {"title", "资源" + std::to_string(id)},
            {"rule_content", "规则" + std::to_string(id)},
            {"money", std::to_string(id * 10)},
            {"prop_img", ""},
            {"is_open", isOpen},
            {"is_buy", isBuy},
            {"prop_get", propGet},
            {"free_times", freeTimes},
            {"free_items", prizes(1)},
            {"items", prizes(2)}};
}

nlohmann::json cabinetMenu(nlohmann::json list, int dayGift = 0) {
    return {{"menu_id", "11"}, {"rule_1", "资源规则"}, {"day_gift_get", dayGift}, {"menu_info", {{"list", std::move(list)}}}};
}

nlohmann::json cabinetEntries(int count) {
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < count; ++i) list.push_back(cabinetEntry(i + 1));
    return list;
}

struct CabinetPageTest : ::testing::Test, PagesFixture {
    std::unique_ptr<GXJHRightBaseController> table;
    MenuTable menus;

    CabinetPageTest() { rebuild(); }
    void rebuild() {
        GiftPageTable pages;
        addPropsStorePages(pages);
        table = contentTable(std::move(pages));
        table->setUserInfo(sampleRole());
        listen(*table);
    }
    GXResourceCabinetCell& bind(const nlohmann::json& data) {
        store(menus, "11", data);
        table->bindViewWithEvent("11", menus, 0);
        loop.runUntilIdle();
        auto* page = dynamic_cast<GXResourceCabinetCell*>(table->currentPage());
        EXPECT_NE(page, nullptr);
        return *page;
    }
    void seconds(double s) {
        loop.advance(s);
        loop.runUntilIdle();
    }
};

TEST_F(CabinetPageTest, OneToFourEntriesFillTheSlotsAndNoneOrFiveShowTheNotice) {
    struct Case {
        int entries;
        std::size_t shown;
    };
    for (const LandCase& c : landCases()) {
        SCOPED_TRACE(c.name);
        use(c.screen);
        rebuild();
        for (const Case& n : std::vector<Case>{{4, 4}, {1, 1}, {0, 0}, {5, 0}, {4, 4}}) {
            SCOPED_TRACE(n.entries);
            auto& page = bind(cabinetMenu(cabinetEntries(n.entries)));
            EXPECT_EQ(page.nosetLabel().hidden(), n.shown > 0);
            EXPECT_EQ(page.descBg().hidden(), n.shown == 0);
            for (std::size_t i = 0; i < GXResourceCabinetCell::kSlots; ++i) {
                EXPECT_EQ(page.welfarecellArray()[i]->hidden(), i >= n.shown) << i;
                if (i < n.shown) {
                    EXPECT_EQ(page.welfarecellArray()[i]->name().text(), "资源" + std::to_string(i + 1));
                    EXPECT_EQ(page.welfarecellArray()[i]->money().text(), std::to_string((i + 1) * 10) + "元");
                }
            }
            EXPECT_EQ(page.topTipLabel().text(), "资源规则");
            EXPECT_EQ(page.cellContentImage().imageName(), "GXFUNSDK.bundle/mall/bg_content");
            const double W = page.cellContentImage().frame().size.width;
            expectFrame(page.descBg().frame(), {W - c.L(206), c.L(7), c.L(192), c.L(235)}, "panel");
            expectFrame(page.welfarecellArray()[3]->frame(), {c.L(126), c.L(117), c.L(98), c.L(105)}, "slot 3");
            if (n.shown > 0) {
                EXPECT_EQ(page.selectmodel().ID, "1");
                EXPECT_EQ(page.ruleContent().text(), "规则1");
                EXPECT_EQ(page.propsName().text(), "资源1");
            }
        }
    }
    for (const std::string& name : missingArt(images)) EXPECT_EQ(name.find("/mall/"), std::string::npos) << name;
}

TEST_F(CabinetPageTest, TheSelectedEntrysFlagsChooseTheButtonsAndTheBadge) {
    struct Case {
        std::string name;
        int isOpen, isBuy, propGet;
        std::int64_t freeTimes;
        bool state, passive, count, badge;
        std::string stateTitle, passiveTitle;
    };
    const auto& kit = services.kit;
    for (const Case& c : std::vector<Case>{
             {"activated, claimed", 1, 0, 1, 0, false, true, false, false, "", "已领取"},
             {"activated", 1, 1, 0, 0, true, false, false, true, "一键领取", ""},
             {"bought, claimed", 0, 1, 1, 0, false, true, false, false, "", "已领取"},
             {"bought", 0, 1, 0, 60, true, false, false, false, "一键领取", ""},
             {"waiting", 0, 0, 0, 600, true, true, true, false, "10元激活", "免费激活"},
             {"no free time", 0, 0, 0, 0, true, true, false, false, "10元激活", "免费激活"},
         }) {
        SCOPED_TRACE(c.name);
        auto& page = bind(cabinetMenu({cabinetEntry(1, c.isOpen, c.isBuy, c.propGet, c.freeTimes)}));
        EXPECT_EQ(!page.stateBtn().hidden(), c.state);
        EXPECT_EQ(!page.disableBtn().hidden(), c.passive);
        EXPECT_EQ(!page.countLabel().hidden(), c.count);
        EXPECT_EQ(!page.welfarecellArray()[0]->propGetImg().hidden(), c.badge);
        if (c.state) {
            EXPECT_EQ(page.stateBtn().currentTitle(), c.stateTitle);
        }
        if (c.passive) {
            EXPECT_EQ(page.disableBtn().currentTitle(), c.passiveTitle);
        }
        const double w = page.descBg().frame().size.width, h = page.descBg().frame().size.height;
        if (c.state != c.passive)
            expectFrame((c.state ? page.stateBtn() : page.disableBtn()).frame(),
                        {w / 2 - kit.L(34), h - kit.L(46), kit.L(68), kit.L(26)}, "single");
        if (c.state && c.passive) {
            expectFrame(page.stateBtn().frame(), {kit.L(27), h - kit.L(46), kit.L(68), kit.L(26)}, "pay");
            expectFrame(page.disableBtn().frame(), {kit.L(108), h - kit.L(46), kit.L(68), kit.L(26)}, "free");
        }
        EXPECT_EQ(page.timecellArray().size(), c.count ? 1u : 0u);
        EXPECT_EQ(services.countdown.checkExistTimer("11-1资源1"), c.count);
    }
}

TEST_F(CabinetPageTest, OnlyTheSelectedSlotWritesTheCountdownAndEveryEndRefreshes) {
    auto& page = bind(cabinetMenu({cabinetEntry(1, 0, 0, 0, 86400 + 3600 + 60 + 1), cabinetEntry(2, 0, 0, 0, 59)}));
    seconds(0);
    EXPECT_EQ(page.countLabel().text(), "1天1时1分");
    seconds(1);
    EXPECT_EQ(page.countLabel().text(), "1天1时1分");

    ASSERT_TRUE(tap("gx.cabinet.slot.1"));
    EXPECT_EQ(page.selectmodel().ID, "2");
    EXPECT_TRUE(page.welfarecellArray()[1]->selected());
    EXPECT_FALSE(page.welfarecellArray()[0]->selected());
    seconds(1);
    EXPECT_EQ(page.countLabel().text(), "0天0时0分");

    // Back on the first slot the second's end still refreshes with its own id.
    ASSERT_TRUE(tap("gx.cabinet.slot.0"));
    seconds(1);
    EXPECT_EQ(page.countLabel().text(), "1天1时0分");
    seconds(60);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].type, GXSubviewEventRefresh);
    EXPECT_EQ(heard[0].data, "2");
    EXPECT_EQ(page.countLabel().text(), "1天0时59分");
}

TEST_F(CabinetPageTest, AReusedSlotShowsOnlyTheCountdownOfItsOwnEntry) {
    auto& page = bind(cabinetMenu({cabinetEntry(1, 0, 0, 0, 2 * 86400)}));
    seconds(0.5);
    EXPECT_EQ(page.countLabel().text(), "2天0时0分");
    bind(cabinetMenu({cabinetEntry(2, 0, 0, 0, 3 * 3600)}));
    EXPECT_TRUE(services.countdown.checkExistTimer("11-1资源1"));
    for (int step = 0; step < 8; ++step) {
        seconds(0.5);
        EXPECT_EQ(page.countLabel().text().rfind("0天", 0), 0u) << page.countLabel().text();
    }
}

TEST_F(CabinetPageTest, TheTitleDecidesBetweenClaimAndActivation) {
    bind(cabinetMenu({cabinetEntry(1, 1, 0, 0), cabinetEntry(2, 0, 0, 0, 30)}));
    for (int round = 1; round <= 2; ++round) {
        ASSERT_TRUE(tap("gx.cabinet.state"));
        settleAll();
        const auto sent = requestsTo("/getprop/infinite");
        ASSERT_EQ(sent.size(), static_cast<std::size_t>(round));
        EXPECT_EQ(sent.back()["form"]["good_id"], "1");
        EXPECT_EQ(sent.back()["form"]["remarks"], "1");
        EXPECT_EQ(sent.back()["form"]["menu_id"], "11");
        EXPECT_EQ(sent.back()["sign_ok"], true);
        EXPECT_EQ(heard.back().type, GXSubviewEventRefresh);
        EXPECT_EQ(heard.back().data, "11");
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"领取成功", "领取成功"}));

    heard.clear();
    ASSERT_TRUE(tap("gx.cabinet.slot.1"));
    auto& page = *dynamic_cast<GXResourceCabinetCell*>(table->currentPage());
    ASSERT_TRUE(tap("gx.cabinet.state"));
    // Lifting the finger outside the button still activates.
    page.stateBtn().touch(platform::ui::TouchPhase::Began, {1, 1});
    page.stateBtn().touch(platform::ui::TouchPhase::Ended, {-40, -40});
    ASSERT_TRUE(tap("gx.cabinet.passive"));
    settleAll();
    ASSERT_EQ(heard.size(), 2u);
    for (const HeardEvent& event : heard) {
        EXPECT_EQ(event.type, GXSubviewEventActivate);
        EXPECT_EQ(event.data["id"], "2");
        EXPECT_EQ(event.data["title"], "资源2");
        EXPECT_EQ(event.data["money"], "20");
    }
    EXPECT_EQ(requestsTo("/getprop/infinite").size(), 2u);

    // A failed claim sends nothing and leaves the button ready.
    heard.clear();
    shown.clear();
    ASSERT_TRUE(tap("gx.cabinet.slot.0"));
    fake.setReply("/getprop/infinite", {{"code", 400}, {"msg", "领取失败"}});
    ASSERT_TRUE(tap("gx.cabinet.state"));
    settleAll();
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(shown, std::vector<std::string>{"领取失败"});
    EXPECT_FALSE(page.stateBtn().hidden());
}

TEST_F(CabinetPageTest, TheDailyListStandsUnderTheMeasuredClaimNowListAndTheContentGrows) {
    auto first = cabinetEntry(1);
    first["free_items"] = {{{"name", "A"}, {"amount", 2}}, {{"name", "B"}, {"amount", 10}}, {{"name", "C"}, {"amount", 3}}};
    first["items"] = prizes(6);
    auto second = cabinetEntry(2);
    second["free_items"] = nlohmann::json::array();
    auto& page = bind(cabinetMenu({first, second}));
    const auto& kit = services.kit;
    const double sw = page.scrollView().frame().size.width;

    EXPECT_EQ(page.getnowTitle().text(), "立即领取");
    EXPECT_EQ(page.getnowDesc().text(), "A * 2\nB * 10\nC * 3");
    const double nowHeight = kit.measure(page.getnowDesc(), "A * 2\nB * 10\nC * 3", sw - 30).height + 1;
    expectFrame(page.getnowDesc().frame(), {kit.L(12), kit.L(15), sw - kit.L(24), nowHeight}, "now");
    EXPECT_NEAR(page.getdayTitle().frame().minY(), page.getnowDesc().frame().maxY(), 1e-6);
    EXPECT_NEAR(page.getdayDesc().frame().minY(), page.getdayTitle().frame().maxY(), 1e-6);
    EXPECT_GT(page.scrollView().contentSize().height, page.scrollView().frame().size.height);
    EXPECT_NEAR(page.scrollView().contentSize().height, page.getdayDesc().frame().maxY(), 1e-6);

    ASSERT_TRUE(tap("gx.cabinet.slot.1"));
    EXPECT_TRUE(page.getnowTitle().hidden());
    EXPECT_TRUE(page.getnowDesc().hidden());
    EXPECT_FALSE(page.getdayTitle().hidden());
    EXPECT_NEAR(page.getdayTitle().frame().minY(), kit.L(25), 1e-6);
    EXPECT_EQ(page.getdayDesc().text(), "奖0 * 1\n奖1 * 2");
}

TEST_F(CabinetPageTest, TheDailyGiftIsTakenOnceAndShowsTheReceivedLook) {
    auto& page = bind(cabinetMenu(cabinetEntries(1)));
    ASSERT_TRUE(tap("gx.page.dayGift"));
    settleAll();
    const auto& kit = services.kit;
    expectFrame(page.dayGiftImage().frame(), {kit.L(440), kit.L(305), kit.L(68), kit.L(55)}, "received");
    EXPECT_NE(window->viewWithAccessibilityId("gx.reward"), nullptr);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].data, "11");
    auto& again = bind(cabinetMenu(cabinetEntries(1), 1));
    EXPECT_EQ(again.dayGiftImage().currentBackgroundImageName(), "GXFUNSDK.bundle/mall/img_float_giftgeted");
    EXPECT_FALSE(again.dayGiftImage().userInteractionEnabled());
}

TEST_F(CabinetPageTest, ASelectionPastANewShorterListFallsBackToTheFirstSlot) {
    bind(cabinetMenu(cabinetEntries(3)));
    ASSERT_TRUE(tap("gx.cabinet.slot.2"));
    auto& page = bind(cabinetMenu(cabinetEntries(2)));
    EXPECT_TRUE(page.welfarecellArray()[2]->hidden());
    EXPECT_TRUE(page.welfarecellArray()[0]->selected());
    EXPECT_EQ(page.selectmodel().ID, "1");
    // A selection inside the list stays across binds.
    ASSERT_TRUE(tap("gx.cabinet.slot.1"));
    bind(cabinetMenu(cabinetEntries(4)));
    EXPECT_EQ(page.selectmodel().ID, "2");
}

}  // namespace

namespace {

// The selected entry's rule text is written along the foot of the page's art in light orange: the
// screen check finds it readable there.
TEST_F(CabinetPageTest, TheRuleTextStandsOutFromThePageUnderIt) {
    const auto& page = bind(cabinetMenu(cabinetEntries(2)));
    ASSERT_EQ(page.ruleContent().text(), "规则1");
    const platform::ui::Renderer renderer(*kit.fonts, images);
    const platform::ui::RgbaPixels shown = renderer.renderScreen(app.windows());
    for (const auto& finding : platform::ui::testing::checkScreen(app.windows(), shown, *kit.fonts, images))
        EXPECT_EQ(finding.view.find("gx.cabinet.rule"), std::string::npos)
            << platform::ui::testing::describeFinding(finding);
}

}  // namespace

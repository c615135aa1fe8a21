// The portrait cumulative-charge page in a real portrait gifts window over the fake game server,
// registered as the SDK registers it: a claimed tier and an ended activity reload menu 6, the page
// comes back at the chosen activity, and a tier tile's tooltip lands in the window.
#include "sdk/gx/pages/portrait_privilege_page.h"
#include "sdk/gx/pages/portrait_total_charge_page.h"
#include "sdk/gx/windows/portrait_gifts_window.h"

#include "tests/sdk/gx/windows/gifts_window_fixture.h"

namespace {

using gx::MallMenuType;
using gx::testing::menus;
using nlohmann::json;
using platform::ui::Orientation;

// Builds the reply envelope that the scripted server answers share. The code is the text "200",
// not a number, and the payload sits under "data".
json okReply(json data) { return {{"code", "200"}, {"msg", "ok"}, {"data", std::move(data)}}; }

// Answers menu 6 with two activities. A1 has no tiers; A2 has one open, unclaimed tier F2 with a
// single prize, so a test must choose row 1 before there is a tier to tap. The argument becomes
// A2's refresh_time: 2 gives it a short countdown, while 0 is the value for an activity that is
// not about to end.
json chargeMenu(std::int64_t secondRefresh) {
    const json prize = {{"mid", "9"}, {"name", "金币"}, {"amount", 3}, {"desc", "说明"}};
    const json tier = {{"full_id", "F2"}, {"title", "档"},  {"total_money", "60"},
                       {"is_open", 1},    {"is_get", 0},   {"items", json::array({prize})}};
    const json first = {{"id", "A1"}, {"title", "甲"}, {"total_money", "6"}, {"refresh_time", 0}, {"list", json::array()}};
    const json second = {{"id", "A2"},
                         {"title", "乙"},
                         {"total_money", "60"},
                         {"refresh_time", secondRefresh},
                         {"list", json::array({tier})}};
    return okReply({{"menu_id", "6"}, {"title", "累计充值"}, {"menu_info", {{"list", json::array({first, second})}}}});
}

struct PorTotalChargeWindowTest : gx::testing::GiftsWindowFixture {
    void SetUp() override { use({{0, 0, 375, 667}, 2, Orientation::Portrait, {}}); }

    // Registers both page kinds in a fresh table, the privilege pages with an empty property-list
    // path and the cumulative-charge row. User info and the menu list are set before the window is
    // shown, and settling afterwards lets the menu load, so callers can read the page at once.
    std::shared_ptr<gx::GXJHPorPropsGiftsView> openPor() {
        gx::GiftWindowServices made = services();
        made.portraitPages = gx::PortraitPageTable();
        gx::addPortraitPrivilegePages(made.portraitPages, {}, gx::portraitTotalChargeRow());
        gx::addPortraitTotalChargePage(made.portraitPages);
        auto window = std::make_shared<gx::GXJHPorPropsGiftsView>(MallMenuType::Gifts, std::move(made));
        window->setUserInfo(role());
        window->setMenuList(menus({"6"}));
        window->setPropsCloseBlock([](int) {});
        window->showWithIndex(*host, 0);
        settle();
        return window;
    }
    // Lays the content table out first so that the current page matches the latest data. The
    // result is null when another kind of page is shown. The window owns the page, so ask again
    // after a reload instead of keeping the pointer.
    static gx::GXPorTotalChargeCell* page(gx::GXJHPorPropsGiftsView& window) {
        window.dataVC().tableView()->layoutIfNeeded();
        return dynamic_cast<gx::GXPorTotalChargeCell*>(window.dataVC().currentPage());
    }
    // Tiers sit in a table inside the right panel's row, so each table is laid out before its cell
    // is asked for. The result is null if the panel has no such row or the row has no tier cell.
    static gx::GXTCChildCell* firstTier(gx::GXPorTotalChargeCell& page) {
        page.rightDataVC().tableView()->layoutVisibleCells();
        auto* row = dynamic_cast<gx::GXPorTotalChargeRightCell*>(page.rightDataVC().currentRow());
        if (!row) return nullptr;
        row->tableView().layoutVisibleCells();
        return dynamic_cast<gx::GXTCChildCell*>(row->tableView().cellForRow({0, 0}));
    }
};

TEST_F(PorTotalChargeWindowTest, AClaimReloadsTheMenuAtTheChosenActivityAndTipsLandInTheWindow) {
    fake.setReply("/newmenu/index?menu_id=6", chargeMenu(0));
    fake.setReply("/getprop/cumulative", okReply(json::object()));
    const auto shown = openPor();
    ASSERT_EQ(shown->dataVC().eventID(), "6");
    auto* first = page(*shown);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->listModel()->ID, "A1");

    ASSERT_TRUE(tap("gx.porTotalCharge.menu.row.1"));
    settle();
    auto* tier = firstTier(*first);
    ASSERT_NE(tier, nullptr);
    // The cast is to a reference, so a first subview of another type throws and fails the test
    // instead of giving a null tile.
    auto& tile = dynamic_cast<const gx::GXJHPropsButton&>(*tier->scrollView().subviews().at(0));
    tier->clickFixedBtn(tile);
    std::size_t tips = 0;
    for (const auto& child : shown->subviews()) tips += child->kind() == "GXFloatTipView" ? 1 : 0;
    EXPECT_EQ(tips, 1u) << "the tier tile's tip is in the gifts window";

    // The requests made by opening the window lie before this mark. That is why menuLoads can be
    // expected to hold exactly one "6" after the claim.
    mark = fake.requests().size();
    ASSERT_TRUE(tap("gx.totalCharge.tier.claim"));
    settleAll();
    ASSERT_EQ(menuLoads(), std::vector<std::string>{"6"}) << "the claim reloads menu 6";
    const auto claims = [&] {
        std::vector<json> found;
        for (const json& r : fake.requests())
            if (r["path"] == "/getprop/cumulative") found.push_back(r);
        return found;
    }();
    ASSERT_EQ(claims.size(), 1u);
    EXPECT_EQ(claims[0]["form"]["good_id"], "F2");
    EXPECT_EQ(claims[0]["form"]["remarks"], "A2");
    // The reload may have rebuilt the page, so it is looked up again. The reply lists A1 first;
    // finding A2 therefore shows that the chosen row survived the reload.
    auto* again = page(*shown);
    ASSERT_NE(again, nullptr);
    ASSERT_NE(again->listModel(), nullptr);
    EXPECT_EQ(again->listModel()->ID, "A2") << "back at the chosen activity";
    shown->dissmiss();
    settle();
}

TEST_F(PorTotalChargeWindowTest, AnEndedActivityReloadsTheMenu) {
    fake.setReply("/newmenu/index?menu_id=6", chargeMenu(2));
    const auto shown = openPor();
    ASSERT_NE(page(*shown), nullptr);
    // The timer key is the menu id, a dash, the activity's title and its id: "6", "-", "乙" and
    // "A2".
    EXPECT_TRUE(countdown.checkExistTimer("6-乙A2"));
    mark = fake.requests().size();
    // The reply is swapped before the countdown ends. With refresh_time still at 2, the reload
    // would start another short countdown and could ask for the menu again.
    fake.setReply("/newmenu/index?menu_id=6", chargeMenu(0));
    // Four one-second steps leave room for a two-second countdown. The loop stops at the first
    // menu load, so the check below sees that load alone.
    for (int i = 0; i < 4 && menuLoads().empty(); ++i) {
        loop.advance(1);
        settleAll();
    }
    EXPECT_EQ(menuLoads(), std::vector<std::string>{"6"});
    shown->dissmiss();
    settle();
    EXPECT_FALSE(countdown.checkExistTimer("6-乙A2"));
}

// The portrait window letterboxed on a landscape screen keeps its page in portrait units, so the
// tier's tiles and claim button lie inside their strip and take the player's taps.
TEST_F(PorTotalChargeWindowTest, OnALandscapeScreenTheTierTilesAndClaimTakeTaps) {
    // Replaces the portrait screen from SetUp, and must come before openPor so that the window is
    // built for 667 by 375.
    use({{0, 0, 667, 375}, 2, Orientation::LandscapeRight, {}});
    fake.setReply("/newmenu/index?menu_id=6", chargeMenu(0));
    fake.setReply("/getprop/cumulative", okReply(json::object()));
    const auto shown = openPor();
    ASSERT_TRUE(tap("gx.porTotalCharge.menu.row.1"));
    settle();
    // The tile is tapped by its id here, whereas the first test calls the cell's click handler
    // directly, so this case also depends on where the tile lies on the screen.
    ASSERT_TRUE(tap("gx.totalCharge.tier.item.0"));
    std::size_t tips = 0;
    for (const auto& child : shown->subviews()) tips += child->kind() == "GXFloatTipView" ? 1 : 0;
    EXPECT_EQ(tips, 1u) << "the tile's tip is in the gifts window";
    ASSERT_TRUE(tap("gx.totalCharge.tier.claim"));
    settleAll();
    EXPECT_EQ(requestsTo("/getprop/cumulative").size(), 1u);
    shown->dissmiss();
    settle();
}

}  // namespace

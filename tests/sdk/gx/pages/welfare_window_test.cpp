// The limited-time and online-welfare pages in a real landscape gifts window over the fake game
// server: a choice pack bought with its chosen item reaches the order path under menu 2, a slot
// tip of the online grid lands in the window's content background, and an online row without
// rewards scrolled to shows none.
#include "sdk/gx/pages/limit_time_page.h"
#include "sdk/gx/pages/online_welfare_page.h"

#include "tests/sdk/gx/windows/gifts_window_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

using gx::MallMenuType;
using gx::testing::menus;
using nlohmann::json;

// Wraps a menu's data in the reply envelope these tests use. The code is the string "200", not a
// number, and the data is moved into the result.
json okReply(json data) { return {{"code", "200"}, {"msg", "ok"}, {"data", std::move(data)}}; }

// The canned replies are set in the constructor, so they are in place before a test opens the
// window. A test that needs other data for a menu sets its own reply before calling open. The temp
// folder is a member, so it exists before the constructor body takes its path and is gone before
// the base fixture is torn down.
struct WelfareWindowTest : gx::testing::GiftsWindowFixture {
    larch::testing::TempFolder folder{"gx-welfare-window"};
    WelfareWindowTest() {
        realPages = folder.path() / "GXJHPLIST.plist";
        // One pack with a fixed gift, f0, and two optional ones, o0 and o1, of which optional_num
        // lets the player take one. Two options let the order show which was chosen.
        fake.setReply("/newmenu/index?menu_id=2",
                      okReply({{"menu_id", "2"}, {"title", "限时礼包"},
                               {"menu_info", {{"refresh_time", "0"},
                                              {"list", {{{"good_id", "88"}, {"gift_name", "自选礼包"}, {"gift_money", "30"},
                                                         {"is_all_fixed", 1}, {"optional_num", 1},
                                                         {"fixed_gift", {{{"mid", "f0"}, {"name", "金币"}, {"amount", 1}}}},
                                                         {"optional_gift", {{{"mid", "o0"}, {"name", "钻石"}, {"amount", 2}},
                                                                            {{"mid", "o1"}, {"name", "体力"}, {"amount", 3}}}}}}}}}}));
        // Three rewards that are open and not yet taken, with mids "0" to "2".
        json rules = json::array();
        for (int i = 0; i < 3; ++i)
            rules.push_back({{"is_open", 1}, {"is_get", 0}, {"items", {{"mid", std::to_string(i)}, {"name", "奖励"}, {"amount", 1}}}});
        fake.setReply("/newmenu/index?menu_id=8",
                      okReply({{"menu_id", "8"}, {"title", "在线福利"},
                               {"menu_info", {{"total_money", "6"}, {"online_times", "600"},
                                              {"horizontal_title", {{{"title", "6元"}}}},
                                              {"list", {{{"tid", "T1"}, {"online_times", "10"}, {"pay_rules", rules}}}}}}}));
    }
};

TEST_F(WelfareWindowTest, AChosenPackIsOrderedUnderItsMenuAndAGridTipLandsInTheContentBackground) {
    const auto shown = open(MallMenuType::Gifts, menus({"2", "8"}));
    settle();
    ASSERT_EQ(shown->rightDataVC().eventID(), "2");
    shown->rightDataVC().tableView()->layoutIfNeeded();
    auto* page = dynamic_cast<gx::GXLimiltTimeGiftCell*>(shown->rightDataVC().currentPage());
    ASSERT_NE(page, nullptr);
    page->tableView().layoutVisibleCells();
    auto* row = dynamic_cast<gx::GXTimeLimitChildCell*>(page->tableView().cellForRow({0, 0}));
    ASSERT_NE(row, nullptr);
    // This click has to bring up the props view that the next steps choose from. The reference
    // cast throws if the tagged view is of another class.
    row->clickFixedBtn(dynamic_cast<gx::GXJHFixButton&>(*row->fixView().viewWithTag(100)));
    ASSERT_NE(row->propsView(), nullptr);
    // Subview 1 is the second choice, so the order below must carry o1 and not o0.
    row->propsView()->ClickFixView(dynamic_cast<gx::GXJHFixButton&>(*row->propsView()->scrollView().subviews()[1]));
    // The row is laid out and looked up again after the choice, so the purchase doesn't rely on a
    // cell pointer taken before it.
    page->tableView().layoutVisibleCells();
    row = dynamic_cast<gx::GXTimeLimitChildCell*>(page->tableView().cellForRow({0, 0}));
    ASSERT_NE(row, nullptr);
    row->buyBtnClick();
    settle();
    // Exactly one request is expected: choosing an item must not post an order by itself, and
    // buying must post just one.
    const auto posted = requestsTo("/neworder/index");
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0]["form"]["menu_id"], "2");
    EXPECT_EQ(posted[0]["form"]["good_id"], "88");
    // The remarks join the pack's id and the chosen item's mid with a bar; the fixed gift f0 is
    // not listed.
    EXPECT_EQ(posted[0]["form"]["remarks"], "88|o1");
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(json::parse(orders[0])["good_id"], "88");

    ASSERT_TRUE(tap("gx.gifts.menu.8"));
    settle();
    ASSERT_EQ(shown->rightDataVC().eventID(), "8");
    shown->rightDataVC().tableView()->layoutIfNeeded();
    auto* online = dynamic_cast<gx::GXOnlineWelfareCell*>(shown->rightDataVC().currentPage());
    ASSERT_NE(online, nullptr);
    online->tableView().layoutVisibleCells();
    auto* grid = dynamic_cast<gx::GXOWChildCell*>(online->tableView().cellForRow({0, 0}));
    ASSERT_NE(grid, nullptr);
    grid->clickFixedBtn(grid->slot(1));
    platform::ui::View* background = shown->rightDataVC().tableView()->superview();
    ASSERT_NE(background, nullptr);
    int tips = 0;
    // Only direct subviews count, so a tip placed inside the table or one of its cells would leave
    // the sum at 0.
    for (const auto& view : background->subviews()) tips += view->kind() == "GXFloatTipView";
    EXPECT_EQ(tips, 1);
    shown->dissmiss();
    settle();
}

// Scrolled to in the window, an online row without rewards shows no slot and nothing to claim,
// though the cell it is drawn in held a row whose rewards were all claimed.
TEST_F(WelfareWindowTest, AScrolledToOnlineRowWithoutRewardsShowsNoSlotsAndClaimsNothing) {
    json claimed = json::array();
    for (int i = 0; i < 3; ++i)
        claimed.push_back({{"is_open", 1}, {"is_get", 1}, {"items", {{"mid", std::to_string(i)}, {"name", "奖励"}, {"amount", 1}}}});
    json rows = json::array();
    // Row r asks for 30 * (r + 1) minutes, so the row without rewards, r = 4, is T4 at 150
    // minutes. Its neighbours all have claimed rewards.
    for (int r = 0; r < 6; ++r)
        rows.push_back({{"tid", "T" + std::to_string(r)}, {"online_times", std::to_string(30 * (r + 1))},
                        {"pay_rules", r == 4 ? json::array() : claimed}});
    // Uses the same path as the fixture's reply for menu 8, and must be set before the window
    // opens and asks for it.
    fake.setReply("/newmenu/index?menu_id=8",
                  okReply({{"menu_id", "8"}, {"title", "在线福利"},
                           {"menu_info", {{"total_money", "6"}, {"online_times", "600"},
                                          {"horizontal_title", {{{"title", "6元"}}, {{"title", "12元"}}, {{"title", "18元"}}}},
                                          {"list", rows}}}}));
    const auto shown = open(MallMenuType::Gifts, menus({"2", "8"}));
    settle();
    ASSERT_TRUE(tap("gx.gifts.menu.8"));
    settle();
    shown->rightDataVC().tableView()->layoutIfNeeded();
    auto* online = dynamic_cast<gx::GXOnlineWelfareCell*>(shown->rightDataVC().currentPage());
    ASSERT_NE(online, nullptr);
    auto& grid = online->tableView();
    // The row of tid T4 when all of it lies inside the grid on the screen.
    const auto emptyRow = [&]() -> gx::GXOWChildCell* {
        // Laying out first makes each call see the cells for the current scroll position.
        grid.layoutVisibleCells();
        const platform::ui::Rect inside = grid.convertRect(grid.bounds(), nullptr);
        for (int r = 0; r < grid.numberOfRows(0); ++r) {
            auto* cell = dynamic_cast<gx::GXOWChildCell*>(grid.cellForRow({0, r}));
            // Matched by the tid of the bound model, because a cell object may be reused for
            // another row.
            if (!cell || cell->hidden() || !cell->listmodel() || cell->listmodel()->tid != "T4") continue;
            const platform::ui::Rect at = cell->convertRect(cell->bounds(), nullptr);
            // Half a point of rounding is allowed at each edge: with the grid's top at 100, a cell
            // starting at 99.6 passes and one at 99.4 doesn't.
            if (at.minY() >= inside.minY() - 0.5 && at.maxY() <= inside.maxY() + 0.5) return cell;
        }
        return nullptr;
    };
    // Guards the setup: were the row visible at once, the case would not exercise scrolling.
    ASSERT_EQ(emptyRow(), nullptr) << "the row starts below the grid's edge";
    // Each drag moves up by 60% of the grid's height, from 30% below the middle to 30% above; at a
    // height of 300 that is 180 points. It stops once the row is wholly visible, and after six
    // drags at the latest, when the check below fails.
    for (int drag = 0; drag < 6 && !emptyRow(); ++drag) {
        const platform::ui::Rect inside = grid.convertRect(grid.bounds(), nullptr);
        const double x = inside.minX() + inside.size.width / 2, middle = inside.minY() + inside.size.height / 2;
        ASSERT_TRUE(app.windows().drag({x, middle + inside.size.height * 0.3}, {x, middle - inside.size.height * 0.3}, 6));
        settle();
    }
    gx::GXOWChildCell* row = emptyRow();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->titleLabel().text(), "累计在线\n150分钟");
    // Goes through all kOnlineSlots positions, since any of them could still show what an earlier
    // row left behind.
    for (int i = 0; i < gx::kOnlineSlots; ++i) {
        EXPECT_TRUE(row->slot(i).hidden()) << "slot " << i;
        EXPECT_TRUE(row->divider(i).hidden()) << "divider " << i;
    }
    EXPECT_FALSE(row->getBtn().userInteractionEnabled());
    EXPECT_EQ(row->getBtn().currentBackgroundImageName(), "GXFUNSDK.bundle/gifts/time_btn_disabled");
    // The player taps the row's one-key button where it shows.
    const platform::ui::Rect button = row->getBtn().convertRect(row->getBtn().bounds(), nullptr);
    // Tapping through the window system tests the real touch path, where a direct call to the
    // handler would bypass the disabled interaction. The result is ignored because another view
    // may take the tap; what matters is that no claim request follows.
    app.windows().tap({button.minX() + button.size.width / 2, button.minY() + button.size.height / 2});
    settle();
    EXPECT_EQ(requestsTo("/getprop/online").size(), 0u);
    EXPECT_EQ(findingsAbout({"gx.online.row"}), std::vector<std::string>{});
    shown->dissmiss();
    settle();
}

}  // namespace

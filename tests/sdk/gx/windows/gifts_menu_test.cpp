// The landscape gifts menu: binding, taps that expand and collapse the privilege rows, red dots, the
// row looks, and the tier list's rows in tier and list mode.
#include "sdk/gx/windows/gifts_menu.h"
#include "sdk/gx/windows/menu_sub_view.h"
#include "tests/sdk/gx/windows/menu_replies.h"
#include "tests/sdk/gx/windows/window_fixture.h"

namespace {

using gx::MenuItemRef;
using nlohmann::json;
using platform::ui::Rect;
using gx::testing::menuItems;
using gx::testing::redlist;

// Places a real menu controller's table in the fixture's window and records what its selection
// block reports, so the tests can tap rows by name and read the cells' looks back.
struct MenuTest : gx::testing::WindowFixture {
    std::unique_ptr<gx::GXJHGiftsMenuController> menu;
    // What the selection block heard: menu id and row.
    std::vector<std::pair<std::string, int>> picked;

    void SetUp() override { build(); }
    // Kept apart from SetUp so that a test that changes the screen can run it again: the frame is
    // computed through kit().L at build time and would otherwise keep the old scale.
    void build() {
        menu = std::make_unique<gx::GXJHGiftsMenuController>(kit(), client, "gx.gifts");
        menu->setUserInfo(gx::testing::sampleRole());
        menu->tableView()->setFrame({kit().L(10), kit().L(80), kit().L(96), kit().L(295)});
        window->addSubview(menu->tableView());
        menu->setCellMenuSelectedBlock([this](const MenuItemRef& item, int row) { picked.emplace_back(item->menu_id, row); });
    }
    // The base tears down first, while the controller still exists; the controller is released
    // last.
    void TearDown() override {
        WindowFixture::TearDown();
        menu.reset();
    }
    // Lays the table out before the lookup so that pending changes have reached the cells, and
    // looks the cell up anew on each call, so a reload between two checks is no problem. The cast
    // relies on the table holding only this cell class.
    const gx::GXJHGiftMenuCell& row(int at) {
        menu->tableView()->layoutIfNeeded();
        const auto* cell = menu->tableView()->cellForRow({0, at});
        EXPECT_TRUE(cell) << "row " << at;
        return *static_cast<const gx::GXJHGiftMenuCell*>(cell);
    }
    // The arrow's art of the row's title, or "" without one.
    std::string arrowOf(int at) {
        const auto& text = row(at).menuLabel().attributedText();
        if (!text) return "";
        // The first run with an attachment decides; a title of plain runs falls through to the
        // empty string.
        for (const auto& run : text->runs())
            if (run.attributes.attachment) return run.attributes.attachment->imageName;
        return "";
    }
};

TEST_F(MenuTest, BindingSelectsTheRowOnTheNextTurnAndAsksForRedDotsAtOnce) {
    auto items = menuItems({{"1", "首充"}, {"3", "特权"}, {"4", "赞助"}});
    // The second argument is the row to select: 2 is the third item, whose menu id is 4.
    menu->bindMeniWithArray(items, 2);
    EXPECT_TRUE(picked.empty()) << "not inside the call";
    settle();
    EXPECT_EQ(picked, (std::vector<std::pair<std::string, int>>{{"4", 2}}));
    EXPECT_EQ(menu->selectedIndexPath(), (platform::ui::IndexPath{0, 2}));
    const auto dots = requestsTo("/boot/redlist");
    ASSERT_EQ(dots.size(), 1u);
    // The whole query object is compared, so an extra parameter fails as much as a missing one.
    EXPECT_EQ(dots[0]["query"], (json{{"game_id", "g-100"}, {"role_id", "sr-2"}, {"server_id", "s-4"}, {"player_id", "r-3"}}));
    EXPECT_EQ(row(0).menuLabel().text(), "首充");
    EXPECT_EQ(arrowOf(0), "") << "only the privilege rows carry an arrow";
    EXPECT_EQ(arrowOf(1), "GXFUNSDK.bundle/gifts/page_menu_down");
    EXPECT_EQ(arrowOf(2), "GXFUNSDK.bundle/gifts/page_dis_down");

    // An empty list selects nothing and calls nothing, but the red dots are asked for.
    picked.clear();
    menu->bindMeniWithArray({}, 0);
    settle();
    EXPECT_TRUE(picked.empty());
    // The count covers the whole test: one request from the first binding and one from this.
    EXPECT_EQ(requestsTo("/boot/redlist").size(), 2u);
}

TEST_F(MenuTest, TapsToggleOneExpandedFlagAndRecordTheTappedRowInTheWindow) {
    auto items = menuItems({{"1", "首充"}, {"3", "特权"}, {"4", "赞助"}, {"5", "会员"}});
    menu->bindMeniWithArray(items, 0);
    settle();
    picked.clear();
    struct Step {
        const char* tap;
        // Expected both of the controller and of the item that was tapped.
        bool expanded;
        // The arrows of rows 1 to 3 afterwards.
        std::vector<std::string> arrows;
    };
    const std::string menuDown = "GXFUNSDK.bundle/gifts/page_menu_down", menuUp = "GXFUNSDK.bundle/gifts/page_menu_up";
    const std::string disDown = "GXFUNSDK.bundle/gifts/page_dis_down", disUp = "GXFUNSDK.bundle/gifts/page_dis_up";
    // Tapping 3 three times gives expanded, collapsed, expanded. Going on to 4 does not collapse
    // anything: the flag stays true and the up arrow moves from row 1 to row 2. Menu 1 has no
    // arrow, yet its taps drive the same flag, so after its first tap the flag is true while all
    // three arrows point down.
    const Step steps[] = {
        {"3", true, {menuUp, disDown, menuDown}},
        {"3", false, {menuDown, disDown, menuDown}},
        {"3", true, {menuUp, disDown, menuDown}},
        {"4", true, {menuDown, disUp, menuDown}},
        {"5", true, {menuDown, disDown, menuUp}},
        {"1", true, {menuDown, disDown, menuDown}},
        {"1", false, {menuDown, disDown, menuDown}},
    };
    int taps = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string("tap ") + step.tap + " #" + std::to_string(taps));
        ASSERT_TRUE(tap(std::string("gx.gifts.menu.") + step.tap));
        ++taps;
        settle();
        EXPECT_EQ(menu->isExpand(), step.expanded);
        ASSERT_FALSE(picked.empty());
        EXPECT_EQ(picked.back().first, step.tap);
        // picked is not cleared between steps, so the newest entry belongs to this tap.
        const int at = picked.back().second;
        EXPECT_EQ(items[static_cast<std::size_t>(at)]->isExpand, step.expanded) << "written on the shared item";
        EXPECT_EQ((std::vector<std::string>{arrowOf(1), arrowOf(2), arrowOf(3)}), step.arrows);
        // The binding made the first request, so the total after the nth tap is n + 1; after the
        // seventh it is 8.
        EXPECT_EQ(requestsTo("/boot/redlist").size(), 1u + taps) << "every tap asks for the red dots";
    }
    // An expanding tap records the row's rectangle in the coordinates of the table's holder.
    const gx::MenuRect rect = items[2]->touchRect;
    // The table starts at 10, 80 and its rows are 40 high, so row 2 begins at 80 + 80 = 160. Menu
    // 4 was tapped at the fourth step, and the later taps on other rows left its rectangle as it
    // was.
    EXPECT_EQ((std::vector<double>{rect.x, rect.y, rect.width, rect.height}), (std::vector<double>{10, 80 + 2 * 40, 96, 40}));
}

TEST_F(MenuTest, TheTouchRectFollowsTheDesignScaleOnALargerScreen) {
    use({{0, 0, 1024, 768}, 2, platform::ui::Orientation::LandscapeRight, {}});
    // The scale is the screen width over the design width of 667, about 1.535, and it applies to
    // heights too: row 1 begins at 120 * 1.535, about 184.
    const double f = 1024.0 / 667;
    // SetUp has already built a menu for the default screen, so it is built again with the new
    // scale.
    build();
    auto items = menuItems({{"2", "限时"}, {"3", "特权"}});
    menu->bindMeniWithArray(items, 0);
    settle();
    ASSERT_TRUE(tap("gx.gifts.menu.3"));
    const gx::MenuRect rect = items[1]->touchRect;
    EXPECT_NEAR(rect.x, 10 * f, 1e-6);
    EXPECT_NEAR(rect.y, (80 + 40) * f, 1e-6);
    EXPECT_NEAR(rect.width, 96 * f, 1e-6);
    EXPECT_NEAR(rect.height, 40 * f, 1e-6);
    EXPECT_TRUE(items[1]->isExpand);
    EXPECT_FALSE(items[0]->isExpand) << "an untapped row keeps its flag";
}

TEST_F(MenuTest, RowLooksFollowTheSelectionAndTheDiscountStyle) {
    auto items = menuItems({{"2", "限时"}, {"6", "累充"}});
    menu->bindMeniWithArray(items, 0);
    settle();
    struct Look {
        int row;
        const char* art;
        platform::ui::Color colour;
        double labelWidth;
    };
    const auto check = [&](const Look& look) {
        // Fetched through row() at each check, so the second pair of checks sees the cells as they
        // are after the tap.
        const auto& cell = row(look.row);
        EXPECT_EQ(cell.bgImage().imageName(), look.art) << look.row;
        EXPECT_EQ(cell.menuLabel().style().color, look.colour) << look.row;
        EXPECT_EQ(cell.menuLabel().frame().size.width, look.labelWidth) << look.row;
        EXPECT_EQ(cell.menuLabel().style().fontName, "YouSheBiaoTiHei");
    };
    // Menu 2 wears the discount art and blue shades, menu 6 the ordinary menu art and brown ones.
    // In both styles the label is 96 wide when selected and 80 when not. Binding with 0 selected
    // the first row.
    check({0, "GXFUNSDK.bundle/gifts/page_discount_selected", platform::ui::Color::rgb(6, 60, 118), 96});
    check({1, "GXFUNSDK.bundle/gifts/page_menu_unselected", platform::ui::Color::rgb(103, 81, 48), 80});
    ASSERT_TRUE(tap("gx.gifts.menu.6"));
    check({0, "GXFUNSDK.bundle/gifts/page_discount_unselected", platform::ui::Color::rgb(87, 115, 130), 80});
    check({1, "GXFUNSDK.bundle/gifts/page_menu_selected", platform::ui::Color::rgb(85, 53, 61), 96});
}

TEST_F(MenuTest, RedDotsFollowTheirEntriesAndRowsWithoutOneKeepTheirDot) {
    // Rows are matched by menu id, not by position: 2 and 6 light up, 3 is listed with 0 and stays
    // dark, 5 has no entry and stays dark, and 9 has no row.
    fake.setReply("/boot/redlist", redlist({{"2", 1}, {"3", 0}, {"9", 1}, {"6", 1}}));
    auto items = menuItems({{"2", "限时"}, {"3", "特权"}, {"5", "会员"}, {"6", "累充"}});
    menu->bindMeniWithArray(items, 0);
    settle();
    // Reads the cells anew on each call, so one lambda serves before and after every refresh.
    const auto dots = [&] {
        return std::vector<bool>{!row(0).hintImage().hidden(), !row(1).hintImage().hidden(),
                                 !row(2).hintImage().hidden(), !row(3).hintImage().hidden()};
    };
    EXPECT_EQ(dots(), (std::vector<bool>{true, false, false, true})) << "an entry for a menu not listed shows nothing";
    EXPECT_EQ(row(2).hintImage().imageName(), "GXFUNSDK.bundle/gifts/menu_hint");
    // The next reply replaces the list: 2 goes out, 6 has no entry and keeps its dot.
    fake.setReply("/boot/redlist", redlist({{"2", 0}, {"5", 3}}));
    menu->refreshRedList();
    settle();
    EXPECT_EQ(dots(), (std::vector<bool>{false, false, true, true}));
    EXPECT_EQ(menu->selectedIndexPath(), (platform::ui::IndexPath{0, 0})) << "the selection is given back after the reload";
    EXPECT_EQ(menu->tableView()->selectedIndexPath(), (platform::ui::IndexPath{0, 0}));
    // A refused reply changes nothing.
    fake.setReply("/boot/redlist", {{"code", "500"}, {"msg", "no"}});
    menu->refreshRedList();
    settle();
    EXPECT_EQ(dots(), (std::vector<bool>{false, false, true, true}));
}

// A fixture of its own, so these tests run without the menu controller that MenuTest builds.
struct SubViewTest : gx::testing::WindowFixture {};

TEST_F(SubViewTest, TierRowsShowALockBeforeClosedTiersInTheMenusColour) {
    struct Case {
        const char* menuId;
        std::int64_t isOpen;
        std::string lock;  // "" when the title shows alone
        const char* unselectedArt;
        platform::ui::Color unselectedColour;
    };
    // Zero means closed, and both 1 and 5 count as open. Menu 4 has the blue lock and art, while 3
    // and 5 share the other set, so the menu id alone picks the look.
    const Case cases[] = {
        {"3", 1, "", "GXFUNSDK.bundle/gifts/page_submenu_unselected", platform::ui::Color::rgb(157, 132, 78)},
        {"3", 0, "GXFUNSDK.bundle/gifts/image_lock", "GXFUNSDK.bundle/gifts/page_submenu_unselected",
         platform::ui::Color::rgb(157, 132, 78)},
        {"4", 0, "GXFUNSDK.bundle/gifts/image_blue_lock", "GXFUNSDK.bundle/gifts/page_subdis_unselected",
         platform::ui::Color::rgb(113, 142, 158)},
        {"4", 5, "", "GXFUNSDK.bundle/gifts/page_subdis_unselected", platform::ui::Color::rgb(113, 142, 158)},
        {"5", 0, "GXFUNSDK.bundle/gifts/image_lock", "GXFUNSDK.bundle/gifts/page_submenu_unselected",
         platform::ui::Color::rgb(157, 132, 78)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.menuId) + " open " + std::to_string(c.isOpen));
        // Built directly, without a table, so nothing has selected it and the unselected art and
        // colour apply.
        gx::GXJHMenuSubViewCell cell(kit(), "tier");
        gx::List tier;
        tier.title = "白银";
        tier.is_open = c.isOpen;
        cell.binData(tier, c.menuId);
        // The three bytes are U+FFFC in UTF-8, the object replacement character that stands in the
        // text where the lock image is attached.
        EXPECT_EQ(cell.label().text(), c.lock.empty() ? "白银" : "\xEF\xBF\xBC白银");
        // Stays empty when no run has an attachment, which is what the open tiers expect.
        std::string lock;
        if (const auto& text = cell.label().attributedText())
            for (const auto& run : text->runs())
                if (run.attributes.attachment) {
                    lock = run.attributes.attachment->imageName;
                    EXPECT_EQ(run.attributes.attachment->bounds, (Rect{-2, 0, 10, 10}));
                }
        EXPECT_EQ(lock, c.lock);
        EXPECT_EQ(cell.bgImage().imageName(), c.unselectedArt);
        EXPECT_EQ(cell.label().style().color, c.unselectedColour);
    }
}

TEST_F(SubViewTest, TiersSelectTheGivenRowOnTheNextTurnAndATapReportsItsRow) {
    auto sub = std::make_shared<gx::GXJHMenuSubView>(kit());
    // A height of 90 holds three rows of 30, so every tier's row is in view and can be looked up
    // or tapped.
    sub->setFrame({18, 120, 78, 90});
    window->addSubview(sub);
    std::vector<int> tapped;
    sub->setSelectBlock([&](int row) { tapped.push_back(row); });
    gx::Menu_Info info;
    for (const char* title : {"青铜", "白银", "黄金"}) {
        gx::List tier;
        tier.title = title;
        tier.is_open = 1;
        info.list.push_back(tier);
    }
    const auto item = gx::sharedMenuItems({{"4", "赞助", {}, true}})[0];
    sub->setMenuInfoModel(info, item, 1);
    // Selection waits for the next turn, so nothing is selected straight after the call; row 1 is
    // selected once the loop has settled.
    EXPECT_FALSE(sub->selectedIndexPath());
    settle();
    EXPECT_EQ(sub->selectedIndexPath(), (platform::ui::IndexPath{0, 1}));
    sub->layoutIfNeeded();
    const auto* selected = static_cast<const gx::GXJHMenuSubViewCell*>(sub->cellForRow({0, 1}));
    ASSERT_TRUE(selected);
    EXPECT_EQ(selected->bgImage().imageName(), "GXFUNSDK.bundle/gifts/page_subdis_selected");
    EXPECT_EQ(selected->label().style().color, platform::ui::Color::rgb(6, 60, 118));
    EXPECT_EQ(selected->label().frame(), (Rect{0, 0, 78, 30}));
    ASSERT_TRUE(tap("gx.tier.2"));
    // The exact list also proves that selecting row 1 from code did not reach the block: only the
    // tap is reported.
    EXPECT_EQ(tapped, std::vector<int>{2});
    EXPECT_EQ(sub->selectedRow(), (platform::ui::IndexPath{0, 2}));
    // Looked up again after the tap; the row that lost the selection must be back in its
    // unselected art.
    const auto* left = static_cast<const gx::GXJHMenuSubViewCell*>(sub->cellForRow({0, 1}));
    EXPECT_EQ(left->bgImage().imageName(), "GXFUNSDK.bundle/gifts/page_subdis_unselected");

    // An empty tier list selects nothing.
    sub->setMenuInfoModel(gx::Menu_Info{}, item, 0);
    settle();
    EXPECT_EQ(sub->numberOfRows(0), 3) << "not reloaded";
}

TEST_F(SubViewTest, ListModeShowsRoleNamesInTheBrownLook) {
    auto sub = std::make_shared<gx::GXJHMenuSubView>(kit());
    sub->setFrame({0, 0, 78, 90});
    window->addSubview(sub);
    sub->setRoleInfoList({{"张三", "1"}, {"李四", "2"}}, 1);
    sub->layoutIfNeeded();
    ASSERT_EQ(sub->numberOfRows(0), 2);
    // The second row is checked, so a list that repeated its first name in every row would fail.
    const auto* cell = static_cast<const gx::GXJHMenuSubViewCell*>(sub->cellForRow({0, 1}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->label().text(), "李四");
    // Names belong to no menu, so the id is empty, and an empty id takes the same art as menus 3
    // and 5 in the tier test.
    EXPECT_EQ(cell->menu_id(), "");
    EXPECT_EQ(cell->bgImage().imageName(), "GXFUNSDK.bundle/gifts/page_submenu_unselected");
}

}  // namespace

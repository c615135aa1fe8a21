// The portrait privilege page on the portrait content table: the tier menu's rows and selection,
// the tier panel's buttons and their places per menu and state, the recharge and threshold header,
// the sponsor countdowns, a refresh with fewer tiers, the bought tier's own countdown, claims,
// purchases and recharge as events, the daily gift, and the panel's cumulative-charge row.
#include "sdk/gx/pages/portrait_privilege_page.h"

#include "sdk/gx/pages/privilege_child_cell.h"
#include "sdk/gx/pages/privilege_page.h"
#include "sdk/gx/views/common_gift_view.h"

#include "tests/sdk/gx/pages/pages_fixture.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace gx;
using namespace gx::testing;

namespace {

// Builds one tier. Its title is "VIP" plus the id, so id "1" gives "VIP1". The money is the tier's
// threshold or price as text, while the refresh time is a plain number of seconds.
nlohmann::json porTier(const std::string& id, int open, int get, int buy = 0, std::int64_t refresh = 0,
                       const std::string& money = "100") {
    return {{"id", id},      {"title", "VIP" + id}, {"total_money", money}, {"is_open", open},
            {"is_get", get}, {"is_buy", buy},       {"refresh_time", refresh}, {"items", prizes(3)}};
}

// Wraps the tiers in a menu. The total here is what the player has charged so far and is separate
// from the tiers' own total_money, so the header can show 30 beside a threshold of 100.
nlohmann::json porMenu(const std::string& id, nlohmann::json tiers, int dayGift = 0, const std::string& total = "30") {
    return {{"menu_id", id},
            {"title", "特权" + id},
            {"rule_1", "底部提示" + id},
            {"rule_2", "规则" + id},
            {"day_gift_get", dayGift},
            {"menu_info", {{"total_money", total}, {"list", std::move(tiers)}}}};
}

// At this size the portrait factor is 1, so the frames in these tests can be written as plain
// units.
const Screen kPorScreen{{0, 0, 375, 667}, 2, Orientation::Portrait, {}};

// Holds the portrait table with the privilege pages and records what reaches the window: events in
// heard and tier choices in selected. The tests go through bind, then look at the page, its tier
// menu or its panel.
struct PorPrivilegeTest : ::testing::Test, PagesFixture {
    larch::testing::TempFolder folder{"gx-porprivilege"};
    // Built from the folder, so it has to be declared after it; members are initialised in the
    // order of declaration.
    std::filesystem::path plist = folder.path() / "GXJHPLIST.plist";
    std::unique_ptr<GXPorContentViewController> table;
    MenuTable menus;
    // Tier positions reported to the window, oldest first. The window would use the last one as
    // the index of the next binding.
    std::vector<int> selected;

    // The screen is set before the table exists, and the plist is on disk before the pages are
    // given its path.
    PorPrivilegeTest() {
        use(kPorScreen);
        writePlist(true);
        PortraitPageTable pages;
        addPortraitPrivilegePages(pages, plist);
        table = std::make_unique<GXPorContentViewController>(services, std::move(pages), "gx.porgifts.content");
        table->tableView()->setFrame({0, 80, 375, 525});
        window->addSubview(table->tableView());
        table->setUserInfo(sampleRole());
        table->setEventHandlerBlock([this](int type, const nlohmann::json& data, const std::string& menu) {
            heard.push_back({type, data, menu});
        });
        table->setSelectBlock([this](int index) { selected.push_back(index); });
    }
    // The body of a destructor runs before the members are destroyed, so the countdowns stop while
    // the table and its pages still exist. A timer left running could otherwise call into a page
    // that is gone.
    ~PorPrivilegeTest() override { countdown.cancelAll(); }
    // Replaces the whole file with the one key openRecharge. The stream closes when the method
    // returns, so the file is complete before the next binding. Tests change the flag between
    // bindings.
    void writePlist(bool recharge) {
        std::ofstream out(plist);
        out << R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>)";
        out << "<key>openRecharge</key><integer>" << (recharge ? 1 : 0) << "</integer></dict></plist>";
    }
    // Stores the data, binds the table, runs the queued work and lays the page out, in that order,
    // so that frames and texts are final for the caller. Menus "3", "4" and "5" share one page,
    // and tests keep using an earlier reference after binding again.
    GXPorPrivilegeCell& bind(const std::string& id, const nlohmann::json& data, int index = 0) {
        store(menus, id, data);
        table->bindViewWithEvent(id, menus, index);
        loop.runUntilIdle();
        auto* page = dynamic_cast<GXPorPrivilegeCell*>(table->currentPage());
        EXPECT_NE(page, nullptr);
        page->layoutIfNeeded();
        return *page;
    }
    // Answers the tier panel now shown in the right-hand table. Tests call it again after a
    // binding or a tap to read the current row.
    static GXPorPrivilegeRightCell& panel(GXPorPrivilegeCell& page) {
        auto* row = dynamic_cast<GXPorPrivilegeRightCell*>(page.rightDataVC().currentRow());
        EXPECT_NE(row, nullptr);
        return *row;
    }
    // The layout comes first so that the visible rows have cells to look up. The result is null
    // when the cell has another type.
    static GXPorPrivilegeMenuCell* menuRow(GXPorPrivilegeCell& page, int row) {
        page.propsMenuVC().tableView()->layoutVisibleCells();
        return dynamic_cast<GXPorPrivilegeMenuCell*>(page.propsMenuVC().tableView()->cellForRow({0, row}));
    }
    // Answers an empty text for a button without an attributed title, so a comparison fails
    // instead of reading through null.
    static std::string titleOf(const platform::ui::Button& button) {
        const auto* title = button.currentAttributedTitle();
        return title ? title->utf8() : "";
    }
    // The colour at one character, as text. An index without attributes, or a run without a
    // colour, gives an empty text, which matches no expected colour.
    static std::string colourAt(const platform::ui::AttributedString& text, std::size_t index) {
        const auto at = text.attributesAt(index);
        return at && at->first.color ? at->first.color->text() : "";
    }
};

TEST_F(PorPrivilegeTest, TierRowsLockClosedPrivilegeTiersAndFollowTheSelection) {
    // The first tier is neither open nor bought and so gets the lock; the second is open and
    // doesn't.
    auto& page = bind("4", porMenu("4", {porTier("1", 0, 0), porTier("2", 1, 0)}));
    ASSERT_EQ(page.propsMenuVC().numberOfRows(), 2);
    auto* closed = menuRow(page, 0);
    auto* open = menuRow(page, 1);
    ASSERT_TRUE(closed && open);
    const auto& locked = *closed->label().attributedText();
    // U+FFFC is the object replacement character. It holds the place of the lock image, so the
    // attachment is found at index 0 and the title starts at index 1.
    EXPECT_EQ(locked.utf8(), "\uFFFCVIP1");
    const auto lock = locked.attributesAt(0);
    ASSERT_TRUE(lock && lock->first.attachment);
    EXPECT_EQ(lock->first.attachment->imageName, "GXFUNSDK.bundle/gifts/image_lock");
    EXPECT_EQ(lock->first.attachment->bounds, (Rect{-2, 0, 10, 10}));
    EXPECT_EQ(open->label().text(), "VIP2");
    // The open row uses plain text. Attributed text left on it would mean that a lock had been
    // set.
    EXPECT_FALSE(open->label().attributedText().has_value());
    EXPECT_EQ(closed->menu_id(), "4");

    EXPECT_TRUE(closed->selected()) << "the bound position is selected";
    EXPECT_EQ(closed->bgImage().imageName(), "GXFUNSDK.bundle/portrait/page_submenu_selected");
    EXPECT_EQ(closed->label().style().color, platform::ui::Color::rgb(0x55, 0x35, 0x3D));
    EXPECT_EQ(open->bgImage().imageName(), "GXFUNSDK.bundle/portrait/page_submenu_unselected");
    EXPECT_EQ(open->label().style().color, platform::ui::Color::rgb(0x9D, 0x84, 0x4E));
    EXPECT_TRUE(selected.empty()) << "binding selects without reporting";

    // Unlike a binding, a tap reports the position and moves the page and its panel along with the
    // row.
    ASSERT_TRUE(tap("gx.porprivilege.menu.row.1"));
    EXPECT_EQ(selected, std::vector<int>{1});
    EXPECT_EQ(page.currentindex(), 1);
    EXPECT_EQ(panel(page).currentindex(), 1);
    EXPECT_EQ(open->bgImage().imageName(), "GXFUNSDK.bundle/portrait/page_submenu_selected");
    EXPECT_EQ(closed->bgImage().imageName(), "GXFUNSDK.bundle/portrait/page_submenu_unselected");
    EXPECT_EQ(closed->label().style().color, platform::ui::Color::rgb(0x9D, 0x84, 0x4E));

    // A refresh binds the page again at the reported tier.
    bind("4", porMenu("4", {porTier("1", 0, 0), porTier("2", 1, 0)}), selected.back());
    EXPECT_TRUE(menuRow(page, 1)->selected());

    // The rounded menu: its left corners, over the 372 units the mask was made for.
    const auto& mask = page.menuClip().cornerMask();
    ASSERT_TRUE(mask.has_value());
    EXPECT_EQ(mask->corners, platform::ui::kCornerTopLeft | platform::ui::kCornerBottomLeft);
    EXPECT_EQ(mask->radius, 22);
    EXPECT_EQ(mask->rect, (Rect{0, 0, 43, 372}));
    // The clip is 378 tall, six units more than the mask's rectangle; the two heights are checked
    // separately and must not be made to agree.
    expectFrame(page.menuClip().frame(), {3, 3, 43, 378}, "menu clip");
    expectFrame(page.rightDataVC().tableView()->frame(), {50, 0, 270, 378}, "panel");
    expectFrame(page.contentBg().frame(), {25, 95, 320, 378}, "contentBg");
}

TEST_F(PorPrivilegeTest, ActivityRowsOfTheCumulativeChargeMenuNeverShowALock) {
    // The menu controller is used on its own here, without the page or the content table, and gets
    // its frame and window by hand.
    GXPorPrivilegeMenuController menu(services.kit, "gx.tcmenu");
    menu.tableView()->setFrame({0, 0, 43, 378});
    window->addSubview(menu.tableView());
    GXTotalChargeModel model;
    // menu_info is optional and must be given a value before activities can be added to its list.
    model.menu_info.emplace();
    for (const char* title : {"活动一", "活动二"}) {
        TCList activity;
        activity.title = title;
        model.menu_info->list.push_back(activity);
    }
    menu.setDataType(6);
    // Index 5 lies outside the two activities, so the selection has to fall back to row 0.
    menu.setTotalChargeModel(model, 5);
    EXPECT_EQ(menu.numberOfRows(), 2);
    loop.runUntilIdle();
    menu.tableView()->layoutVisibleCells();
    auto* first = dynamic_cast<GXPorPrivilegeMenuCell*>(menu.tableView()->cellForRow({0, 0}));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->label().text(), "活动一");
    EXPECT_FALSE(first->label().attributedText().has_value());
    // The row's menu id comes from the data type set above, turned into text.
    EXPECT_EQ(first->menu_id(), "6");
    EXPECT_TRUE(first->selected()) << "an index the list lacks selects the first row";
}

// Each case binds one tier and checks the three buttons. Menu "3" with recharge on and the tier
// unclaimed has two buttons, at 45 and 140; a single button stands at 95. Menu "4" shows the buy
// button for a tier neither open nor bought, and the claim button otherwise.
TEST_F(PorPrivilegeTest, PanelButtonsStandByMenuAndTierState) {
    // An empty title stands for a hidden button; the expected place and tap setting are then not
    // compared.
    struct Case {
        std::string menu;
        bool recharge;
        int open, get, buy;
        std::string get_title;  // "" : hidden
        double get_x;
        bool get_enabled;
        bool charge;
        std::string buy_title;  // "" : hidden
    };
    // The order counts. All cases run on the same table, so a button left over from an earlier
    // case would show, which is why the first case is repeated after the purchase tiers.
    const std::vector<Case> cases = {
        {"3", true, 1, 0, 0, "一键领取", 140, true, true, ""},
        {"3", true, 1, 1, 0, "已领取", 95, false, false, ""},
        {"3", true, 0, 0, 0, "一键领取", 140, false, true, ""},
        {"3", false, 1, 0, 0, "一键领取", 95, true, false, ""},
        {"5", true, 1, 0, 0, "一键领取", 95, true, false, ""},
        {"4", true, 0, 0, 0, "", 0, false, false, "¥100购买"},
        {"4", true, 1, 0, 1, "免费领取", 95, true, false, ""},
        {"4", true, 0, 0, 1, "立即领取", 95, true, false, ""},
        {"4", true, 0, 1, 1, "已领取", 95, false, false, ""},
        {"3", true, 1, 0, 0, "一键领取", 140, true, true, ""},  // after a purchase tier: the buy button goes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("menu " + c.menu + " open " + std::to_string(c.open) + " get " + std::to_string(c.get) +
                     " buy " + std::to_string(c.buy) + (c.recharge ? " recharge" : ""));
        // The flag is written before the binding so that the panel is built with this case's
        // setting.
        writePlist(c.recharge);
        auto& row = panel(bind(c.menu, porMenu(c.menu, {porTier("1", c.open, c.get, c.buy)})));
        EXPECT_EQ(row.getBtn().hidden(), c.get_title.empty());
        if (!c.get_title.empty()) {
            EXPECT_EQ(titleOf(row.getBtn()), c.get_title);
            EXPECT_EQ(row.getBtn().userInteractionEnabled(), c.get_enabled);
            // The art must agree with the tap setting: a claim button that takes no taps has the
            // disabled picture.
            EXPECT_EQ(row.getBtn().currentBackgroundImageName(), c.get_enabled ? "GXFUNSDK.bundle/gifts/time_btn_normal"
                                                                              : "GXFUNSDK.bundle/gifts/time_btn_disabled");
            expectFrame(row.getBtn().frame(), {c.get_x, 342, 76, 26}, "getBtn");
        }
        EXPECT_EQ(row.chargeBtn().hidden(), !c.charge);
        if (c.charge) {
            expectFrame(row.chargeBtn().frame(), {45, 342, 76, 26}, "chargeBtn");
            EXPECT_EQ(titleOf(row.chargeBtn()), "充 值");
        }
        EXPECT_EQ(row.buyBtn().hidden(), c.buy_title.empty());
        // The price in the title is the tier's total_money, here the default "100", which gives
        // "¥100购买".
        if (!c.buy_title.empty()) {
            EXPECT_EQ(titleOf(row.buyBtn()), c.buy_title);
            EXPECT_EQ(row.buyBtn().currentAttributedTitle()->runs().front().attributes.fontSize, 13);
            expectFrame(row.buyBtn().frame(), {95, 342, 76, 26}, "buyBtn");
        }
    }
}

// The badge shows the menu's total and stays the same, while the line below it follows the chosen
// tier. Wording and places also differ between menus "3", "4" and "5".
TEST_F(PorPrivilegeTest, TheHeaderShowsTheTotalAndTheChosenTiersThreshold) {
    auto& page = bind("3", porMenu("3", {porTier("1", 1, 0, 0, 0, "100"), porTier("2", 0, 0, 0, 0, "2000")}));
    EXPECT_FALSE(page.moneyBg().hidden());
    const auto& money = *page.moneyLabel().attributedText();
    EXPECT_EQ(money.utf8(), "已经充值：30元");
    // Index 4 is the colon, the last character in the plain colour. Indexes 5 to 7 are "30元", so
    // the unit is highlighted together with the number.
    EXPECT_EQ(colourAt(money, 4), platform::ui::Color::rgb(85, 53, 61).text());
    for (std::size_t i = 5; i < 8; ++i) EXPECT_EQ(colourAt(money, i), platform::ui::Color::rgb(242, 66, 66).text()) << i;
    // Reads the label anew on each call, since choosing a tier replaces its text.
    const auto threshold = [&] { return page.subtitleLabel().attributedText()->utf8(); };
    EXPECT_EQ(threshold(), "(累计充值100元领取)");
    const auto& text = *page.subtitleLabel().attributedText();
    // In "(累计充值100元领取)" the digits take indexes 5 to 7. Here the unit at index 8 keeps the plain
    // colour, unlike in the badge.
    for (std::size_t i = 0; i < text.length(); ++i)
        EXPECT_EQ(colourAt(text, i), (i >= 5 && i < 8 ? platform::ui::Color::rgb(225, 41, 87)
                                                      : platform::ui::Color::rgb(85, 53, 61)).text()) << i;
    const Rect badge = page.moneyBg().frame();
    const Rect sub = page.subtitleLabel().frame();
    // The line is placed by its right edge, so a longer threshold has to grow to the left and the
    // edge stays under the badge's.
    EXPECT_NEAR(sub.maxX(), badge.maxX(), 1e-9) << "flush with the badge's right edge";
    EXPECT_NEAR(sub.minY(), badge.maxY() + 2, 1e-9);
    EXPECT_GT(sub.size.width, 20);
    expectFrame(page.bottomTipLabel().frame(), {22, 484, 320, 22}, "bottom tip");
    EXPECT_EQ(page.titleLabel().text(), "特权3");

    ASSERT_TRUE(tap("gx.porprivilege.menu.row.1"));
    EXPECT_EQ(threshold(), "(累计充值2000元领取)");
    EXPECT_EQ(page.moneyLabel().attributedText()->utf8(), "已经充值：30元") << "the badge keeps the menu's total";
    EXPECT_EQ(panel(page).currentindex(), 1);

    // Menu "5" words the same total differently from menu "3".
    EXPECT_EQ(bind("5", porMenu("5", {porTier("1", 1, 0)})).moneyLabel().attributedText()->utf8(), "累计充值：30元");
    expectFrame(bind("4", porMenu("4", {porTier("1", 1, 0)})).bottomTipLabel().frame(), {22, 482, 320, 22}, "menu 4");
    // This is the reference from the first binding; it shows menu "4" by now because the page is
    // reused.
    EXPECT_TRUE(page.moneyBg().hidden()) << "menu 4 shows no badge";
}

// Tier 1 runs for 120 seconds, tier 2 is open and bought without a time, and tier 3 runs for 7200.
// Only the chosen tier's time is displayed, but the end of another tier's countdown still asks for
// a reload.
TEST_F(PorPrivilegeTest, SponsorCountdownsShowForTheChosenLockedTierAndTheirEndAsksForAReload) {
    const nlohmann::json tiers = {porTier("1", 0, 0, 0, 120), porTier("2", 1, 0, 1), porTier("3", 0, 0, 0, 7200)};
    auto& page = bind("4", porMenu("4", tiers), 2);
    // A countdown's key is the menu id, a dash, the tier's title and its id: "4-" with "VIP1" and
    // "1" gives "4-VIP11".
    EXPECT_TRUE(countdown.checkExistTimer("4-VIP11"));
    EXPECT_TRUE(countdown.checkExistTimer("4-VIP33"));
    EXPECT_EQ(page.timeKey(), "4-VIP33");
    // Advancing by zero runs what is already due without using up a second, so the full two hours
    // can be read.
    loop.advance(0);
    loop.runUntilIdle();
    EXPECT_FALSE(page.countLabel().hidden());
    EXPECT_EQ(page.countLabel().text(), "倒计时：2时");
    EXPECT_FALSE(page.getBtn().hidden()) << "the free-claim badge of a tier neither open nor bought";
    EXPECT_FALSE(page.getBtn().userInteractionEnabled());
    EXPECT_EQ(titleOf(page.getBtn()), "免费领取");
    loop.advance(1);
    loop.runUntilIdle();
    // One second less than 7200 is 1 hour, 59 minutes and 59 seconds; the text leaves out the
    // seconds once there are hours.
    EXPECT_EQ(page.countLabel().text(), "倒计时：1时59分");

    ASSERT_TRUE(tap("gx.porprivilege.menu.row.1"));
    EXPECT_TRUE(page.countLabel().hidden());
    EXPECT_TRUE(page.getBtn().hidden());
    // Two more seconds let the other tiers tick. A tick that didn't check which tier it belongs to
    // would bring the label back.
    loop.advance(2);
    loop.runUntilIdle();
    EXPECT_TRUE(page.countLabel().hidden()) << "the running ticks belong to other tiers";

    ASSERT_TRUE(tap("gx.porprivilege.menu.row.2"));
    loop.runUntilIdle();
    // Three seconds have passed by now, yet the text is again the full 7200 seconds.
    EXPECT_EQ(page.countLabel().text(), "倒计时：2时") << "choosing restarts from the bound model";

    heard.clear();
    // Steps one second at a time and stops at the first event. 122 steps are enough for the 120
    // seconds of tier 1 but far too few for the chosen tier's 7200, so the reload comes from a
    // tier that is not on display.
    for (int i = 0; i < 122 && heard.empty(); ++i) {
        loop.advance(1);
        loop.runUntilIdle();
    }
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].type, GXSubviewEventRefresh);
    // The reload after a countdown carries an object with the menu id, whereas a claim's reload
    // carries the id alone.
    EXPECT_EQ(heard[0].data, (nlohmann::json{{"menu_id", "4"}}));
    EXPECT_EQ(heard[0].menu, "4");
}

TEST_F(PorPrivilegeTest, ABoughtChosenTierStopsItsOwnCountdownNotTheLastStarted) {
    // The bought tier comes first, so the last countdown started belongs to the other tier.
    auto& page = bind("4", porMenu("4", {porTier("1", 0, 0, 1, 50), porTier("2", 0, 0, 0, 90)}), 0);
    // timeKey names the countdown started last, which here is not that of the chosen tier. Using
    // it to decide what to stop would end tier 2's countdown and leave tier 1's running.
    EXPECT_EQ(page.timeKey(), "4-VIP22");
    EXPECT_FALSE(countdown.checkExistTimer("4-VIP11")) << "the chosen, bought tier's countdown stops";
    EXPECT_TRUE(countdown.checkExistTimer("4-VIP22")) << "another tier's countdown runs on";
    EXPECT_TRUE(page.countLabel().hidden());
    // Bought but not yet open gives this title; a tier both open and bought would read "免费领取".
    EXPECT_EQ(titleOf(panel(page).getBtn()), "立即领取");
}

// Position 2 is kept while the list has three tiers. With one tier left it falls back to 0, and
// only that correction is reported to the window.
TEST_F(PorPrivilegeTest, ARefreshWithFewerTiersShowsTheFirstAndReportsIt) {
    bind("3", porMenu("3", {porTier("1", 1, 0), porTier("2", 1, 0), porTier("3", 1, 0, 0, 0, "300")}), 2);
    EXPECT_TRUE(selected.empty()) << "a position the list has is not reported";
    auto& page = bind("3", porMenu("3", {porTier("1", 1, 1)}), 2);
    EXPECT_EQ(page.currentindex(), 0);
    EXPECT_EQ(panel(page).currentindex(), 0);
    // The remaining tier is already claimed, so this title also shows that the panel took the new
    // data and not the old tier at that position.
    EXPECT_EQ(titleOf(panel(page).getBtn()), "已领取");
    EXPECT_EQ(page.subtitleLabel().attributedText()->utf8(), "(累计充值100元领取)");
    EXPECT_TRUE(menuRow(page, 0)->selected());
    EXPECT_EQ(selected, std::vector<int>{0}) << "the window keeps 0 for the next refresh";

    // No tiers: the ended notice instead of the panel.
    bind("3", porMenu("3", nlohmann::json::array()), 0);
    EXPECT_FALSE(page.nosetLabel().hidden());
    EXPECT_TRUE(page.contentBg().hidden());
    EXPECT_TRUE(page.moneyBg().hidden());
    // An empty list reports nothing: the single 0 is still the one from the refresh before.
    EXPECT_EQ(selected, std::vector<int>{0});
}

// Three ways out of the panel: a claim is posted to the server and then asks for a reload, while
// buying and recharging only go up as events for the window to handle.
TEST_F(PorPrivilegeTest, ThePanelClaimsBuysAndRechargesThroughTheWindow) {
    // The answer has to be in place before the tap sends the request. The path ends in the menu's
    // id.
    fake.setReply("/getprop/privilege5", {{"code", "200"}, {"msg", "ok"}, {"data", nlohmann::json::object()}});
    // The second tier is bound as chosen, so a claim that ignored the choice would send "a"
    // instead of "t9".
    bind("5", porMenu("5", {porTier("a", 1, 0), porTier("t9", 1, 0)}), 1);
    ASSERT_TRUE(tap("gx.porprivilege.get"));
    // Lets the request and its answer finish; the message and the reload event come only after
    // that.
    settleAll();
    const auto posts = requestsTo("/getprop/privilege5");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0]["form"]["good_id"], "t9");
    EXPECT_EQ(posts[0]["form"]["remarks"], "t9");
    EXPECT_EQ(posts[0]["form"]["menu_id"], "5");
    EXPECT_EQ(posts[0]["form"]["role_id"], "sr-2");
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), "领取成功");
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].type, GXSubviewEventRefresh);
    EXPECT_EQ(heard[0].data, "5");

    heard.clear();
    // The first tier is claimed and the second is neither open nor bought, so the buy button
    // belongs to the chosen second tier.
    bind("4", porMenu("4", {porTier("a", 1, 1), porTier("t2", 0, 0, 0, 0, "30")}), 1);
    ASSERT_TRUE(tap("gx.porprivilege.buy"));
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].type, GXSubviewEventPrivilegeBuy);
    EXPECT_EQ(heard[0].menu, "4");
    // The purchase event holds the tier's own data under the menu id, so the receiver needs the id
    // to find it.
    EXPECT_EQ(heard[0].data.at("4")["id"], "t2");
    EXPECT_EQ(heard[0].data.at("4")["total_money"], "30");

    // The charge button needs the recharge flag as well as an unclaimed tier in menu "3".
    writePlist(true);
    bind("3", porMenu("3", {porTier("a", 1, 0)}));
    ASSERT_TRUE(tap("gx.porprivilege.charge"));
    // heard was not cleared after the purchase, so the recharge is the second entry.
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1].type, GXSubviewEventRecharge);
    EXPECT_EQ(heard[1].data, "charge");
}

TEST_F(PorPrivilegeTest, TilesKeepThePortraitLayoutAfterReuse) {
    // Five prizes instead of the usual three, so that the grid needs a third line and switching
    // tiers changes the number of tiles.
    nlohmann::json many = porTier("b", 1, 0);
    many["items"] = prizes(5);
    auto& page = bind("3", porMenu("3", {porTier("a", 1, 0), many}), 1);
    auto& grid = panel(page).collectionView();
    expectFrame(grid.frame(), {0, 5, 262, 330}, "grid");
    grid.layoutVisibleCells();
    ASSERT_EQ(grid.numberOfItems(0), 5);
    // Two tiles of 130 fit into the width of 262, so item 2 opens the second line, one tile height
    // of 154 further down.
    expectFrame(grid.frameFor({0, 2}), {0, 154, 130, 154}, "two to a line");
    // Going to the tier with three prizes and back makes the grid fill its tiles again, which is
    // where a layout set only once would be lost.
    bind("3", porMenu("3", {porTier("a", 1, 0), many}), 0);
    bind("3", porMenu("3", {porTier("a", 1, 0), many}), 1);
    grid.layoutVisibleCells();
    // The first four tiles make two lines, 308 units high, and so lie fully inside the grid's 330.
    for (int i = 0; i < 4; ++i) {
        auto* tile = dynamic_cast<GXPrivilegeChildCell*>(grid.cellForItem({0, i}));
        ASSERT_NE(tile, nullptr) << i;
        expectFrame(tile->backImg().frame(), {0, 0, 130, 154}, "tile " + std::to_string(i));
        EXPECT_EQ(tile->name().style().fontSize, 14);
    }
    EXPECT_EQ(missingArt(images), std::vector<std::string>{});
}

// Goes through three states on one page: bound as taken, bound as claimable, then claimed by a
// tap. Each has to replace the art and tap setting of the one before.
TEST_F(PorPrivilegeTest, TheDailyGiftSitsByItsStateAndClaimsForTheMenu) {
    auto& page = bind("3", porMenu("3", {porTier("a", 1, 0)}, 1));
    expectFrame(page.dayGiftImage().frame(), {305, 470, 68, 55}, "taken");
    EXPECT_FALSE(page.dayGiftImage().userInteractionEnabled());
    bind("3", porMenu("3", {porTier("a", 1, 0)}, 0));
    expectFrame(page.dayGiftImage().frame(), {313, 465, 62, 60}, "not taken");
    EXPECT_EQ(page.dayGiftImage().currentBackgroundImageName(), "GXFUNSDK.bundle/gifts/img_float_gift");

    ASSERT_TRUE(tap("gx.porpage.daygift"));
    settleAll();
    const auto posts = requestsTo("/getprop/daymenu");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0]["form"]["menu_id"], "3");
    // The bound data still says the gift is not taken, so the new art comes from the claim's
    // answer and not from another binding.
    EXPECT_EQ(page.dayGiftImage().currentBackgroundImageName(), "GXFUNSDK.bundle/mall/img_float_giftgeted");
    bool popUp = false;
    for (const auto& v : window->subviews()) popUp |= v->kind() == GXCommonGiftView::kKind;
    EXPECT_TRUE(popUp);
    ASSERT_EQ(heard.size(), 1u);
    // The claim only asks for a reload; the window is left to bind the page again with fresh data.
    EXPECT_EQ(heard[0].type, GXSubviewEventRefresh);
    EXPECT_EQ(heard[0].data, "3");
}

// The cumulative-charge page's row as that page's library provides it: what it was bound with.
struct RecordingChargeRow : GXPorTotalChargeRightBase {
    // The name given to the base is the same one the test passes along with the factory below.
    RecordingChargeRow() : GXPorTotalChargeRightBase("RecordingChargeRow") {}
    // Copies what it was given instead of drawing it. The role is read at this moment, so the
    // controller must hand the user info to the row before binding it. A missing menu or role is
    // kept as an empty text.
    void bindViewWithPropsModel(const GXTotalChargeModel& model, int subViewIndex) override {
        boundTotal = model.menu_info ? model.menu_info->total_money : "";
        boundIndex = subViewIndex;
        boundRole = userInfo.role_id.value_or("");
    }
    std::string boundTotal, boundRole;
    // Starts at -1, so a row that was never bound can't be mistaken for one bound at position 0.
    int boundIndex = -1;
};

// Type 6 is served by a row that is supplied from outside. Without a supplied row the panel stays
// empty; with one, the panel passes the model, position and role down and the row's events up.
TEST_F(PorPrivilegeTest, OtherTypesShowTheCumulativeChargeRowAndPassItsEvents) {
    GXPorPrivilegeRightVc bare(services, plist, "gx.bare");
    bare.tableView()->setFrame({0, 0, 270, 378});
    window->addSubview(bare.tableView());
    GXTotalChargeModel model;
    model.menu_info.emplace().total_money = "648";
    bare.bindViewWithPropsModel(model, 6, 1);
    bare.tableView()->layoutVisibleCells();
    EXPECT_EQ(bare.tableView()->numberOfRows(0), 0) << "no row without the page's row";
    EXPECT_EQ(bare.currentRow(), nullptr);

    // The last argument pairs the row's name with a factory. The controller makes the row through
    // it and so needs to know only the base type.
    GXPorPrivilegeRightVc vc(services, plist, "gx.tc",
                             {"RecordingChargeRow", [](const GXPageServices&) { return std::make_shared<RecordingChargeRow>(); }});
    vc.tableView()->setFrame({0, 0, 270, 378});
    window->addSubview(vc.tableView());
    std::vector<std::pair<int, nlohmann::json>> passed;
    // The handler and the user info are set before the binding that creates the row, so both are
    // there to be passed on.
    vc.setEventHandlerBlock([&](int type, const nlohmann::json& data) { passed.emplace_back(type, data); });
    vc.setUserInfo(sampleRole());
    vc.bindViewWithPropsModel(model, 6, 1);
    vc.tableView()->layoutVisibleCells();
    EXPECT_EQ(vc.tableView()->numberOfRows(0), 1);
    auto* row = dynamic_cast<RecordingChargeRow*>(vc.currentRow());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->boundTotal, "648");
    EXPECT_EQ(row->boundIndex, 1);
    // The fallback differs from the row's empty one on purpose in effect: if the sample role had
    // no id, "-" would not equal "" and the test would fail instead of comparing two blanks.
    EXPECT_EQ(row->boundRole, sampleRole().role_id.value_or("-"));
    // Stops the test if the controller gave the row no handler, as the next line calls it
    // directly.
    ASSERT_TRUE(row->eventHandlerBlock);
    row->eventHandlerBlock(GXSubviewEventTierClaim, "6");
    ASSERT_EQ(passed.size(), 1u);
    EXPECT_EQ(passed[0].first, GXSubviewEventTierClaim);
    EXPECT_EQ(passed[0].second, "6");
}

}  // namespace

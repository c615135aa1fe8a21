// The store window over the fake game server on the manual clock, in both orientations: opening
// at a position, the events it acts on, activation orders, the payment reload and the wheels' prize
// buttons; landscape alone, its parts, menu switches and their countdown sweeps, backgrounds and red
// dots by menu and the base page for unknown menus (the portrait window's own cases are in
// portrait_store_window_test.cpp).
#include "tests/sdk/gx/windows/store_window_fixture.h"
#include "tests/sdk/gx/windows/store_wheel_taps.h"

#include <set>

namespace {

using gx::testing::Bindings;
using gx::testing::LandscapeStoreWindowTest;
using gx::testing::menus;
using gx::testing::StoreWindowTest;
using nlohmann::json;
using platform::ui::Orientation;
using platform::ui::Rect;

// A landscape menu row.
const gx::GXJHPropsMenuCell* menuCell(platform::ui::Window& window, const std::string& menuId) {
    // Null comes back both when no view carries the id and when the view found is of another
    // class, so a test asserts on the result before it reads the cell.
    return dynamic_cast<const gx::GXJHPropsMenuCell*>(window.viewWithAccessibilityId("gx.store.menu." + menuId));
}

// Parsing drops the layout of the text and throws on malformed JSON, which fails the test that
// called it.
json storeOrder(const std::string& text) { return json::parse(text); }

// All cases share one host and one fake server, so each closes its window before the next opens.
// The expectations pin down the full cost of opening: two menu loads, two page bindings and a
// single red dot request.
TEST_P(StoreWindowTest, OpeningSelectsItsRowWithTwoLoadsAndOneRedDotRequestAndAMissingRowOpensTheFirst) {
    struct Case {
        std::vector<gx::GXJHMenuItem> list;
        std::size_t position;
        const char* menu;
        int row;
    };
    // A position past the end falls back to the first row and is not clamped to the last. Position
    // 7 in the list 12, 13 expects row 0 and menu 12, where clamping would give row 1 and menu 13.
    const Case cases[] = {
        {menus({"11", "15", "12"}), 0, "11", 0},
        {menus({"11", "15", "12"}), 1, "15", 1},
        {menus({"11", "15", "12"}), 2, "12", 2},
        {menus({"12", "13", "14"}), 2, "14", 2},
        // The bug prompt asks for row 1 of a list holding only the cabinet.
        {menus({"11"}), 1, "11", 0},
        {menus({"12", "13"}), 7, "12", 0},
        {menus({"12", "13"}), 9, "12", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.menu) + " at " + std::to_string(c.position));
        // The mark separates this case's menu loads from those of earlier cases. Red dot requests
        // are counted by difference instead, because requestsTo goes through every request the
        // fake still holds.
        mark = fake.requests().size();
        const std::size_t dots = requestsTo("/boot/redlist").size();
        bindings->clear();
        const auto shown = openStore(c.list, c.position);
        settleAll();
        EXPECT_EQ(menuLoads(), (std::vector<std::string>{c.menu, c.menu}));
        // This walks the loads of the earlier cases too, which asked for other menus. That is why
        // menu_id is compared with itself: the line checks the other three values and that no
        // further key is sent.
        for (const json& load : requestsTo("/newmenu/index"))
            EXPECT_EQ(load["query"], (json{{"game_id", "g-100"}, {"server_id", "s-4"}, {"role_id", "sr-2"},
                                           {"menu_id", load["query"]["menu_id"]}}));
        EXPECT_EQ(requestsTo("/boot/redlist").size(), dots + 1);
        EXPECT_EQ(selectedIndexPath(*shown), (platform::ui::IndexPath{0, c.row}));
        EXPECT_EQ(static_cast<int>(index(*shown)), c.row);
        ASSERT_TRUE(shown->currentItem());
        EXPECT_EQ(shown->currentItem()->menu_id, c.menu);
        EXPECT_EQ(*bindings, (Bindings{{c.menu, 0}, {c.menu, 0}}));
        EXPECT_EQ(eventID(*shown), c.menu);
        shown->dissmiss();
        // The closing has to run to its end here, or requests it leaves behind could be counted in
        // the next case.
        settleAll();
    }
}

TEST_P(StoreWindowTest, BeforeAnyPageIsBoundTheSweepMatchesNoKey) {
    countdown.time(1000, [](double) {}, [](const std::string&) {}, "11-a");
    // Nothing stands before this key's dash. A sweep that built its prefix from a menu that is not
    // there would look for "-" and cancel it.
    countdown.time(1000, [](double) {}, [](const std::string&) {}, "-a");
    // With the reply dropped no page is bound, so lastMenu stays empty while 11 is already the
    // menu being opened. The key 11-a shows that the sweep does not take the opening menu for one
    // that was left.
    fake.setDrop("/newmenu/index?menu_id=11");
    const auto shown = openStore(menus({"11", "12"}));
    settle();
    EXPECT_FALSE(shown->lastMenu());
    EXPECT_EQ(keys(), (std::set<std::string>{"-a", "11-a"}));
    shown->dissmiss();
    settle();
}

// Each of the four types is sent to the same open window, and none may order, reload or close it.
TEST_P(StoreWindowTest, OnlyEventsOneAndSixAreActedOn) {
    const auto shown = openStore(menus({"11", "12"}));
    settle();
    ASSERT_TRUE(hasProbe(*shown));
    const std::size_t loads = menuLoads().size();
    for (const int type : {gx::GXSubviewEventBuy, gx::GXSubviewEventTierClaim, gx::GXSubviewEventPrivilegeBuy,
                           gx::GXSubviewEventRecharge}) {
        SCOPED_TRACE(type);
        // The entry carries the id, title and money that an activation would use, so an event is
        // ignored for its type and not for want of data.
        sendEvent(*shown, type, {{"id", "p-1"}, {"good_id", "p-1"}, {"remarks", "p-1"}, {"title", "t"}, {"money", "6"},
                                        {"11", {{"id", "t0"}}}});
        settleAll();
        // Two seconds outlast the one-second delay of a refresh's second reload, so a delayed
        // effect would show up in the counts below.
        loop.advance(2.0);
        settleAll();
        EXPECT_TRUE(requestsTo("/neworder/index").empty());
        EXPECT_TRUE(orders.empty());
        EXPECT_EQ(menuLoads().size(), loads);
        EXPECT_EQ(plainCloses, 0);
        EXPECT_EQ(shown->superview(), host.get());
    }
}

// Follows an entry from the page's event through the order post to the text handed to the core,
// then repeats it with keys missing, with numbers in place of text, with unusable entries and with
// a refused order.
TEST_P(StoreWindowTest, AnActivationPostsTheEntryAndHandsTheTenKeyOrderToTheCore) {
    const auto shown = openStore(menus({"11", "14"}));
    settle();
    ASSERT_TRUE(hasProbe(*shown));
    sendEvent(*shown, gx::GXSubviewEventActivate, {{"id", "p-7"}, {"title", "资源柜"}, {"money", "30"}});
    settle();
    auto posted = requestsTo("/neworder/index");
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0]["form"]["menu_id"], "11");
    // The entry's id is posted twice, as good_id and again as remarks.
    EXPECT_EQ(posted[0]["form"]["good_id"], "p-7");
    EXPECT_EQ(posted[0]["form"]["remarks"], "p-7");
    EXPECT_EQ(posted[0]["sign_ok"], true);
    ASSERT_EQ(orders.size(), 1u);
    // Comparing the whole object catches an extra key as well as a missing one. The role_id here
    // is r-3, while the menu requests send sr-2 under the same name, so the two values must not be
    // swapped.
    EXPECT_EQ(storeOrder(orders[0]), (json{{"super_user_id", "u-1"}, {"good_id", "p-7"}, {"good_name", "资源柜"},
                                        {"game_order_sn", "GX20261213001"}, {"money", "30"}, {"service_id", "s-4"},
                                        {"service_name", "一区"}, {"role_id", "r-3"}, {"role_name", "张三"},
                                        {"remark", "remark-1"}}));
    // The parsed comparison above cannot see whitespace, so the raw text is searched for a line
    // break and a two-space indent before a key.
    EXPECT_NE(orders[0].find("\n  \""), std::string::npos) << "pretty-printed";

    // The sponsor page's entry without a title or price: those keys stay out; a numeric price is text.
    ASSERT_TRUE(tap(menuId("14")));
    settle();
    // One at a time: the replies of two posts in flight may come in either order.
    sendEvent(*shown, gx::GXSubviewEventActivate, {{"id", 42}});
    settle();
    sendEvent(*shown, gx::GXSubviewEventActivate, {{"id", "p-9"}, {"money", 12}});
    settle();
    // requestsTo returns a copy, so the list has to be fetched again to hold the later posts.
    posted = requestsTo("/neworder/index");
    ASSERT_EQ(posted.size(), 3u);
    // The post names the menu on show at the time of the event, 14 after the tap, and not the one
    // the window opened at.
    EXPECT_EQ(posted[1]["form"]["menu_id"], "14");
    EXPECT_EQ(posted[1]["form"]["good_id"], "42");
    ASSERT_EQ(orders.size(), 3u);
    // The keys must be absent altogether; an empty string or a null would fail here.
    EXPECT_FALSE(storeOrder(orders[1]).contains("good_name"));
    EXPECT_FALSE(storeOrder(orders[1]).contains("money"));
    EXPECT_EQ(storeOrder(orders[2])["money"], "12");

    // An entry without an id orders nothing; a refused order hands nothing on.
    for (const json& entry : {json{{"title", "无"}}, json{{"id", ""}}, json("not an entry")}) {
        // The last entry is a bare string and not an object, so the handler may not assume that it
        // can look up keys in what a page sends.
        sendEvent(*shown, gx::GXSubviewEventActivate, entry);
        settle();
    }
    EXPECT_EQ(requestsTo("/neworder/index").size(), 3u);
    // A refused order still costs a post, the fourth, but the core keeps its three orders and the
    // player sees the server's message.
    fake.setReply("/neworder/index", {{"code", "400"}, {"msg", "库存不足"}});
    sendEvent(*shown, gx::GXSubviewEventActivate, {{"id", "p-10"}});
    settle();
    EXPECT_EQ(requestsTo("/neworder/index").size(), 4u);
    EXPECT_EQ(orders.size(), 3u);
    // The local window named shown hides the fixture's list of messages, hence the qualified name.
    ASSERT_FALSE(MallFixture::shown.empty());
    EXPECT_EQ(MallFixture::shown.back(), "库存不足");
}

TEST_P(StoreWindowTest, RefreshReloadsAtOnceAndAgainAfterTheMenuIsBoundOneSecondLater) {
    const auto shown = openStore(menus({"11", "13"}));
    settle();
    ASSERT_TRUE(tap(menuId("13")));
    settle();
    const std::size_t dots = requestsTo("/boot/redlist").size();
    // Opening loads its menu twice, once for the show and once for the first selection, while a
    // tap on another menu loads it once.
    EXPECT_EQ(menuLoads(), (std::vector<std::string>{"11", "11", "13"}));
    // The empty braces make a null json: a refresh carries no data and must work without it.
    sendEvent(*shown, gx::GXSubviewEventRefresh, {});
    settle();
    EXPECT_EQ(menuLoads(), (std::vector<std::string>{"11", "11", "13", "13"}));
    EXPECT_EQ(requestsTo("/boot/redlist").size(), dots);
    // The clock is manual, so the second reload comes only when the test moves time on. Unlike the
    // immediate one, it also asks for the red dots and leaves the selected row as it was.
    loop.advance(1.0);
    settle();
    EXPECT_EQ(menuLoads(), (std::vector<std::string>{"11", "11", "13", "13", "13"}));
    EXPECT_EQ(requestsTo("/boot/redlist").size(), dots + 1);
    EXPECT_EQ(selectedIndexPath(*shown), (platform::ui::IndexPath{0, 1}));

    notifications.post(gx::kPaySuccessNotification);
    settleAll();
    // Five loads were made before the payment, so six means that it reloads the current menu
    // exactly once.
    EXPECT_EQ(menuLoads().size(), 6u);
    EXPECT_EQ(menuLoads().back(), "13");
    EXPECT_EQ(requestsTo("/boot/redlist").size(), dots + 1) << "a payment leaves the red dots";
    shown->dissmiss();
    settle();
    // The same notification goes out again after the close. An observer still registered would
    // raise the count to seven.
    notifications.post(gx::kPaySuccessNotification);
    settleAll();
    EXPECT_EQ(menuLoads().size(), 6u) << "a closed window stops observing";
}

TEST_P(StoreWindowTest, APaymentBeforeAnySelectionLoadsTheOpeningMenu) {
    const auto shown = openStore(menus({"11", "15", "12"}), 2);
    // The loop has not run since the window was shown, so no row is selected yet and refreshData
    // has no current item to go by.
    EXPECT_FALSE(shown->currentItem());
    // The reload has to fall back on the opening position: row 2 is menu 12, while a fallback to
    // the first row would load 11.
    shown->refreshData();
    settle();
    // Show, the payment, then the menu's own first selection.
    EXPECT_EQ(menuLoads(), (std::vector<std::string>{"12", "12", "12"}));
    shown->dissmiss();
    settle();
}

// Both wheels' prize buttons take a finger anywhere on them, where the corners of the hub's square
// reach over the diagonal slots too, and each opens its own prize's tooltip.
TEST_P(StoreWindowTest, EveryPrizeButtonOpensItsTooltipWhereverTheFingerLands) {
    // Both flags are read when openStore builds the page table, so they must be set before it.
    // wheelPages matters in portrait only; the landscape table holds its real pages as soon as
    // probes is off.
    probes = false;
    wheelPages = true;
    if (!portrait) use({{0, 0, 667, 375}, 2, Orientation::LandscapeRight, {}});
    for (const char* menu : {"12", "13"}) {
        SCOPED_TRACE(menu);
        fake.setReply(std::string("/newmenu/index?menu_id=") + menu, gx::testing::wheelMenuReply(menu));
        const auto shown = openStore(menus({menu}));
        settle();
        // Eight slots with nine points each make 72 taps per wheel. A fatal failure in the helper
        // ends only the helper, so the window is still closed and the next wheel still runs.
        gx::testing::expectEachPrizeButtonOpensItsTip(app.windows(), *shown, loop);
        shown->dissmiss();
        loop.runUntilIdle();
    }
}

// The server takes the draw but lists no prize: the player reads its message, the page is reloaded
// for the count the server now has, and either button draws again at once.
TEST_P(StoreWindowTest, ADrawAnsweredWithNoPrizeShowsTheMessageAndTheWheelDrawsAgain) {
    probes = false;
    wheelPages = true;
    if (!portrait) use({{0, 0, 667, 375}, 2, Orientation::LandscapeRight, {}});
    struct Case {
        const char* menu;
        const char* path;
        const char* prefix;
    };
    for (const Case& c : {Case{"12", "/getprop/welfare", "gx.welfare"}, Case{"13", "/getprop/superwelfare", "gx.super"}}) {
        SCOPED_TRACE(c.menu);
        // This is the fixture's list of messages. It is emptied for each wheel so that the final
        // count covers this wheel alone.
        shown.clear();
        fake.setReply(std::string("/newmenu/index?menu_id=") + c.menu, gx::testing::wheelMenuReply(c.menu));
        // The code reports success and the list is empty, so the page has to handle a draw that
        // went through without a prize to show.
        fake.setReply(c.path, {{"code", "200"}, {"msg", "未中奖"}, {"data", {{"list", json::array()}}}});
        const auto window = openStore(menus({c.menu}));
        settleAll();
        const std::string prefix = c.prefix;
        // The first button comes round again at the end, so a draw of either size is shown to
        // leave the buttons usable.
        for (const std::string& button : {prefix + ".drawOne", prefix + ".drawFive", prefix + ".drawOne"}) {
            const std::size_t draws = requestsTo(c.path).size();
            const std::size_t loads = menuLoads().size();
            ASSERT_TRUE(tap(button)) << "after " << draws << " draws";
            settleAll();
            EXPECT_EQ(requestsTo(c.path).size(), draws + 1);
            EXPECT_EQ(menuLoads().size(), loads + 1) << "reloaded";
            EXPECT_EQ(shown.back(), "未中奖");
        }
        // Three presses give three messages, so neither opening the page nor the reloads after the
        // draws may show one of their own.
        EXPECT_EQ(shown.size(), 3u);
        window->dissmiss();
        settleAll();
    }
}

// Bool() yields false and true, which StoreSideName turns into Landscape and Portrait. Every
// TEST_P of this suite therefore has to hold in both orientations.
INSTANTIATE_TEST_SUITE_P(Orientations, StoreWindowTest, ::testing::Bool(), gx::testing::StoreSideName());

TEST_F(LandscapeStoreWindowTest, TheWindowIsLetterboxedWithItsPartsInDesignUnits) {
    for (const gx::testing::Letterbox& c : gx::testing::landscapeLetterboxes()) {
        SCOPED_TRACE(c.name());
        use(c.screen(Orientation::LandscapeRight));
        const auto shown = openLand(menus({"11", "12"}));
        gx::testing::expectNearFrame(shown->frame(), c.frame, "window");
        const auto part = [&](const char* id) { return gx::testing::partFrame(*shown, id); };
        // Part frames are relative to their parent, so they scale with f but leave out the
        // letterbox's offset on the screen. On the 736x414 screen f is 414 / 375 = 1.104, which
        // puts the menu at x 28 * 1.104 = 30.912 with a width of 75 * 1.104 = 82.8.
        const double f = c.f;
        gx::testing::expectNearFrame(part("gx.store.background"), {0, 0, c.frame.size.width, c.frame.size.height}, "background");
        gx::testing::expectNearFrame(part("gx.store.sash"), {48 * f, 215 * f, 190 * f, 160 * f}, "sash");
        gx::testing::expectNearFrame(part("gx.store.menu"), {28 * f, 66 * f, 75 * f, 260 * f}, "menu");
        gx::testing::expectNearFrame(part("gx.store.page"), {105 * f, 0, 562 * f, 375 * f}, "page");
        gx::testing::expectNearFrame(part("gx.store.close"), {539 * f, 30 * f, 60 * f, 60 * f}, "close");
        // The version label hangs from the bottom edge. At scale 1 its top is at 375 - 15 = 360.
        gx::testing::expectNearFrame(part("gx.store.version"), {10 * f, c.frame.size.height - 15 * f, 60 * f, 15 * f}, "version");
        settle();
        // One row is as tall as the whole page area, so a single page fills it.
        EXPECT_NEAR(shown->rightDataVC().tableView()->frameFor({0, 0}).size.height, 375 * f, 1e-3);
        // The static_cast does not check the class, so this id must stay on a Label.
        const auto* version = static_cast<const platform::ui::Label*>(shown->viewWithAccessibilityId("gx.store.version"));
        ASSERT_TRUE(version);
        EXPECT_EQ(version->text(), "V1.5.0");
        EXPECT_EQ(version->style().alignment, platform::ui::TextAlignment::Left);
        const auto* cover = host->viewWithAccessibilityId("gx.store.cover");
        ASSERT_TRUE(cover);
        // The cover spans the whole host, including the bars that the letterboxed window leaves
        // free.
        EXPECT_EQ(cover->frame(), host->bounds());
        EXPECT_EQ(host->subviews().back().get(), shown.get()) << "in front, the cover beneath";
        EXPECT_EQ(shown->kind(), gx::mallWindowKind(gx::MallMenuType::Store, true));
        shown->dissmiss();
        settle();
    }
}

TEST_F(LandscapeStoreWindowTest, SwitchingCancelsOnlyTheLeftPagesKeysAndClosingAllButTheBootKeys) {
    // The key 111-z begins with the same digits as menu 11. It survives the switch only if the
    // sweep matches the prefix together with its dash, "11-".
    for (const char* key : {"11-a", "11-b", "12-x", "14-y", "luck_time", "bug_time", "shop_time", "online_time_report", "111-z"})
        countdown.time(1000, [](double) {}, [](const std::string&) {}, key);
    const auto shown = openLand(menus({"11", "12", "14"}), 0, false);
    settle();
    ASSERT_TRUE(tap("gx.store.menu.12"));
    // The keys are read before anything settles, so the old page's countdowns must be gone with
    // the tap itself and not with the new menu's reply.
    const std::set<std::string> afterSwitch = keys();
    settle();
    EXPECT_EQ(shown->rightDataVC().eventID(), "12");
    struct Row {
        const char* key;
        bool afterSwitch, afterClose;
    };
    const Row rows[] = {
        {"11-a", false, false},       {"11-b", false, false},     {"11-probe", false, false},
        {"12-x", true, false},        {"14-y", true, false},      {"111-z", true, false},
        {"luck_time", true, true},    {"bug_time", true, true},   {"shop_time", true, true},
        {"online_time_report", true, true},
    };
    for (const Row& row : rows) EXPECT_EQ(afterSwitch.count(row.key) == 1, row.afterSwitch) << row.key << " after the switch";
    // The probe page of menu 12 starts its countdown once it is bound, and the sweep of menu 11
    // must not take it along.
    EXPECT_TRUE(keys().count("12-probe"));

    // Opened by the bug prompt: no close block, and closing still sweeps and removes.
    shown->dissmiss();
    // Read before settling again: closing sweeps at once, and only the four keys without a menu
    // prefix remain.
    const std::set<std::string> afterClose = keys();
    for (const Row& row : rows) EXPECT_EQ(afterClose.count(row.key) == 1, row.afterClose) << row.key << " after the close";
    EXPECT_FALSE(afterClose.count("12-probe"));
    EXPECT_EQ(plainCloses, 0);
    settle();
    EXPECT_EQ(shown->superview(), nullptr);
    EXPECT_TRUE(host->subviews().empty()) << "the cover went too";
}

TEST_F(LandscapeStoreWindowTest, TheBackgroundFollowsTheMenu) {
    const auto shown = openLand(menus({"11", "12", "13", "14", "15"}));
    settle();
    // The order makes the expected picture change at every step, so a background left over from
    // the previous menu cannot pass.
    const std::pair<const char*, const char*> rows[] = {
        {"14", "bgcon_sponsovipr"}, {"11", "bgcon_supermall"}, {"15", "bgcon_bugturnable"},
        {"12", "bgcon_supermall"},  {"14", "bgcon_sponsovipr"}, {"13", "bgcon_supermall"},
    };
    for (const auto& [menu, art] : rows) {
        SCOPED_TRACE(menu);
        ASSERT_TRUE(tap(std::string("gx.store.menu.") + menu));
        settle();
        EXPECT_EQ(shown->backBgView().imageName(), std::string("GXFUNSDK.bundle/mall/") + art);
        EXPECT_EQ(shown->rightDataVC().eventID(), menu);
    }
    // A failed load keeps the background of the page on screen.
    fake.setDrop("/newmenu/index?menu_id=15");
    ASSERT_TRUE(tap("gx.store.menu.15"));
    settle();
    // Menu 15 showed another picture earlier in this test. Still seeing the one of menu 13 means
    // that the background waits for the reply and does not change on the tap.
    EXPECT_EQ(shown->backBgView().imageName(), "GXFUNSDK.bundle/mall/bgcon_supermall");
}

TEST_F(LandscapeStoreWindowTest, RowsStepAndRedDotsFollowTheirRecordsOnly) {
    // Statuses 1 and 2 both light the dot, and menus 13 to 15 have no record, so theirs stay
    // hidden.
    fake.setReply("/boot/redlist", {{"code", 200}, {"msg", "ok"},
                                    {"data", {{"list", {{{"menu_id", "11"}, {"red_status", 1}}, {{"menu_id", "12"}, {"red_status", 2}}}}}}});
    const auto shown = openLand(menus({"11", "12", "13", "14", "15"}));
    settle();
    // The offset goes by row and not by menu: the first two rows stand at 0, and the next three
    // move right by 1, 3 and 5 points. The background and the dot move with it, the label does
    // not.
    const double steps[] = {0, 0, 1, 3, 5};
    const char* ids[] = {"11", "12", "13", "14", "15"};
    for (int row = 0; row < 5; ++row) {
        SCOPED_TRACE(ids[row]);
        const auto* cell = menuCell(*window, ids[row]);
        ASSERT_TRUE(cell);
        // A step moves the whole tab: it keeps its size and tucks its right end under the menu's edge.
        EXPECT_EQ(cell->bgImage().frame(), (Rect{steps[row], 0, 75, 52}));
        EXPECT_EQ(cell->hintImage().frame(), (Rect{steps[row], 0, 12, 12}));
        EXPECT_EQ(cell->menuLabel().frame(), (Rect{0, 0, 75, 52}));
        EXPECT_EQ(cell->menuLabel().text(), std::string("菜单") + ids[row]);
        const bool selected = row == 0;
        EXPECT_EQ(cell->bgImage().imageName(),
                  std::string("GXFUNSDK.bundle/mall/page_menu_") + (selected ? "selected" : "unselected"));
        EXPECT_EQ(cell->menuLabel().style().color,
                  selected ? platform::ui::Color::rgb(155, 66, 17) : platform::ui::Color::rgb(113, 51, 39));
        EXPECT_EQ(cell->menuLabel().style().fontName, "FZCuYuan-M03S");
        EXPECT_EQ(cell->menuLabel().style().fontSize, selected ? 12 : 10);
        EXPECT_EQ(!cell->hintImage().hidden(), row < 2) << "the dot";
    }
    // A record with 0 hides the dot; a menu without a record keeps the dot it showed.
    fake.setReply("/boot/redlist", {{"code", 200}, {"msg", "ok"}, {"data", {{"list", {{{"menu_id", "11"}, {"red_status", 0}}}}}}});
    // Selecting another menu is what asks for the red dots again, so the new reply takes effect
    // only after this tap.
    ASSERT_TRUE(tap("gx.store.menu.13"));
    settle();
    EXPECT_TRUE(menuCell(*window, "11")->hintImage().hidden());
    // Menu 12 is missing from the second reply. Clearing every dot before applying the records
    // would wrongly hide this one.
    EXPECT_FALSE(menuCell(*window, "12")->hintImage().hidden());
    EXPECT_TRUE(menuCell(*window, "13")->hintImage().hidden());
    EXPECT_EQ(menuCell(*window, "13")->bgImage().imageName(), "GXFUNSDK.bundle/mall/page_menu_selected");
    EXPECT_EQ(menuCell(*window, "11")->bgImage().imageName(), "GXFUNSDK.bundle/mall/page_menu_unselected");
}

TEST_F(LandscapeStoreWindowTest, AMenuOutsideTheStoreGetsTheEmptyBasePage) {
    probes = false;
    const auto shown = openLand(menus({"16", "12"}));
    // The page's own loads, which the first replies start, are in before the count is taken.
    settleAll();
    auto* page = storePage(*shown);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->kind(), gx::GXPropsRightBaseCell::kKind);
    EXPECT_EQ(shown->rightDataVC().cellClassWithEvent("16"), gx::GXPropsRightBaseCell::kKind);
    // An id that is not a number must also end at the base page and not fail in a conversion.
    EXPECT_EQ(shown->rightDataVC().cellClassWithEvent("abc"), gx::GXPropsRightBaseCell::kKind);
    EXPECT_EQ(shown->rightDataVC().cellClassWithEvent("12"), "GXWelfareTurnTableCell");
    EXPECT_TRUE(page->nosetLabel().hidden());
    EXPECT_EQ(page->dayGiftImage().currentBackgroundImageName(), "");
    const std::size_t before = fake.requests().size();
    // The tap has to succeed first, so that the unchanged request count speaks for the page and
    // not for a button that could not be reached.
    ASSERT_TRUE(tap("gx.page.dayGift"));
    settleAll();
    EXPECT_EQ(fake.requests().size(), before) << "the base gift button claims nothing";
    EXPECT_TRUE(orders.empty());
}

TEST_F(LandscapeStoreWindowTest, TheMakerOpensTheStoreInLandscape) {
    const gx::MallWindowMaker make = gx::mallWindowMaker(services());
    // The true asks for landscape. The maker only builds the window and does not show it, so its
    // class and kind are all there is to check.
    const auto made = make(gx::MallMenuType::Store, true);
    ASSERT_TRUE(made);
    EXPECT_TRUE(std::dynamic_pointer_cast<gx::GXJHPropsMallView>(made));
    EXPECT_EQ(made->kind(), "GXJHPropsMallView");
}

}  // namespace

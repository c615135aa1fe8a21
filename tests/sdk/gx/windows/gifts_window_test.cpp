// The landscape gifts and super-discount windows over the fake game server: letterboxing, opening,
// menu loads and countdown sweeps, orders, reloads, the tier list and closing.
#include "tests/sdk/gx/windows/gifts_window_fixture.h"

#include <algorithm>
#include <set>

namespace {

using gx::MallMenuType;
using gx::testing::Bindings;
using gx::testing::menus;
using nlohmann::json;
using platform::ui::Orientation;
using platform::ui::Rect;

// The assertions read what the inherited fixture records: the gifts window reports a close with a
// number collected in closes, while the discount window's close carries none and is only counted
// in plainCloses.
struct GiftsWindowTest : gx::testing::GiftsWindowFixture {};

// Each part's expected frame is written in design units and multiplied by the screen's factor, so
// one set of numbers covers screens of different shapes. Only the window frame itself is taken
// ready-made from the letterbox table.
TEST_F(GiftsWindowTest, TheWindowIsTheLargestCentredDesignRectangleWithItsPartsInDesignUnits) {
    for (const gx::testing::Letterbox& c : gx::testing::landscapeLetterboxes()) {
        SCOPED_TRACE(c.name());
        use(c.screen(Orientation::LandscapeRight));
        const auto shown = open(MallMenuType::Gifts, menus({"2", "3"}));
        gx::testing::expectNearFrame(shown->frame(), c.frame, "window");
        const auto part = [&](const char* id) { return gx::testing::partFrame(*shown, id); };
        // The factor turns design units into points. With f = 0.5 the close button would be
        // expected at {288.5, 14, 30, 30}.
        const double f = c.f;
        gx::testing::expectNearFrame(part("gx.gifts.content"), {25 * f, 0, 545 * f, 367 * f}, "content");
        gx::testing::expectNearFrame(part("gx.gifts.menu"), {10 * f, 80 * f, 96 * f, 295 * f}, "menu");
        gx::testing::expectNearFrame(part("gx.gifts.close"), {577 * f, 28 * f, 60 * f, 60 * f}, "close");
        // The version label hangs from the window's bottom edge: 15 units high and starting 15
        // units above the frame's height, it ends exactly there.
        gx::testing::expectNearFrame(part("gx.gifts.version"), {10 * f, c.frame.size.height - 15 * f, 60 * f, 15 * f}, "version");
        const auto* cover = host->viewWithAccessibilityId("gx.gifts.cover");
        ASSERT_TRUE(cover);
        EXPECT_EQ(cover->frame(), host->bounds()) << "the cover takes the host's bounds";
        // The last subview is drawn on top, so the window has to be the host's last one for the
        // cover to lie behind it.
        EXPECT_EQ(host->subviews().back().get(), shown.get()) << "in front, the cover beneath";
        // Removal from the host waits for the next turn, so the pass closes and settles here;
        // otherwise this window and its cover would still be in the host when the next screen is
        // set up.
        shown->dissmiss();
        settle();
    }
}

// The two loads have different causes: opening the window requests the first menu at once, and the
// menu's own first selection, which runs on a later turn, requests it again. Binding the menu is
// what asks for the red dots, hence one request for them.
TEST_F(GiftsWindowTest, OpeningLoadsTheFirstMenuTwiceAndAsksForRedDotsOnce) {
    const auto shown = open(MallMenuType::Gifts, menus({"2", "6", "7"}));
    settle();
    const auto loads = requestsTo("/newmenu/index");
    ASSERT_EQ(loads.size(), 2u);
    for (const json& load : loads)
        EXPECT_EQ(load["query"], (json{{"game_id", "g-100"}, {"server_id", "s-4"}, {"role_id", "sr-2"}, {"menu_id", "2"}}));
    EXPECT_EQ(requestsTo("/boot/redlist").size(), 1u);
    // Each pair is a menu id and the tier index its page was bound with. Both replies bind the
    // page, so the same pair stands twice.
    EXPECT_EQ(*bindings, (Bindings{{"2", 0}, {"2", 0}}));
    ASSERT_TRUE(shown->currentItem());
    EXPECT_EQ(shown->currentItem()->menu_id, "2");
    const auto* version = static_cast<const platform::ui::Label*>(shown->viewWithAccessibilityId("gx.gifts.version"));
    ASSERT_TRUE(version);
    EXPECT_EQ(version->text(), "V1.5.0");
}

// The sweep is checked at two moments. Leaving a menu cancels the keys that begin with its id and
// a dash; closing cancels the rest and spares the one exact key luck_time.
TEST_F(GiftsWindowTest, LeavingAMenuSweepsItsPrefixAtTheRequestAndClosingSweepsAllButTheBootKeys) {
    // The keys are picked to catch a loose match. "12-x" contains "2-" but does not begin with it,
    // so leaving menu 2 must keep it; "luck_time2" begins with "luck_time" but is another key, so
    // closing must cancel it.
    for (const char* key : {"2-timeLimit", "6-12A", "luck_time", "luck_time2", "12-x"})
        countdown.time(1000, [](double) {}, [](const std::string&) {}, key);
    const auto shown = open(MallMenuType::Gifts, menus({"2", "6"}));
    settle();
    // Menu 6's reply never comes; the page of menu 2 stops counting anyway.
    fake.setDrop("/newmenu/index?menu_id=6");
    ASSERT_TRUE(tap("gx.gifts.menu.6"));
    // The keys are read before the loop settles, which proves that the sweep happens inside the
    // tap, when the request goes out, and does not wait for the reply.
    const std::set<std::string> afterSwitch = keys();
    settle();
    struct Row {
        const char* key;
        bool afterSwitch, afterClose;
    };
    // Unlike the others, "2-probe" is not started above: it comes with the binding of menu 2's
    // page. It has to go at the switch like the seeded "2-timeLimit".
    const Row rows[] = {
        {"2-timeLimit", false, false}, {"6-12A", true, false}, {"luck_time", true, true},
        {"luck_time2", true, false},   {"12-x", true, false},  {"2-probe", false, false},
    };
    for (const Row& row : rows) EXPECT_EQ(afterSwitch.count(row.key) == 1, row.afterSwitch) << row.key << " after the switch";
    // The failed load leaves menu 2's page on screen under the new selection.
    EXPECT_EQ(shown->rightDataVC().eventID(), "2");
    // The two differ while a load is outstanding or has failed: currentItem is the selection, here
    // 6, and lastMenu is the menu whose data the page last received, here 2.
    EXPECT_EQ(shown->currentItem()->menu_id, "6");
    EXPECT_EQ(shown->lastMenu()->menu_id, "2");

    shown->dissmiss();
    // The keys are read straight after the call again, so closing must cancel its countdowns at
    // once although the view leaves the host only on the next turn.
    const std::set<std::string> afterClose = keys();
    for (const Row& row : rows) EXPECT_EQ(afterClose.count(row.key) == 1, row.afterClose) << row.key << " after the close";
    // An ordinary close reports 0; a close on the way to a recharge reports 1.
    EXPECT_EQ(closes, std::vector<int>{0});
    EXPECT_EQ(shown->superview(), host.get()) << "removed on the next turn";
    settle();
    EXPECT_EQ(shown->superview(), nullptr);
    EXPECT_TRUE(host->subviews().empty()) << "the cover went too";
    shown->dissmiss();
    settle();
    EXPECT_EQ(closes, std::vector<int>{0}) << "a second close calls nothing";
}

TEST_F(GiftsWindowTest, AMenuReplyAfterTheCloseBindsNothing) {
    const auto shown = open(MallMenuType::Gifts, menus({"2"}));
    // There is no settle between opening and closing, so the opening request is still unanswered
    // and the menu's first selection has not run yet. Both then meet a window that is already
    // closed.
    shown->dissmiss();
    settle();
    // An open window would show two requests here. The one that remains was sent by the opening
    // itself, before the close.
    EXPECT_EQ(requestsTo("/newmenu/index").size(), 1u) << "the menu's own selection never ran";
    EXPECT_TRUE(bindings->empty());
    EXPECT_FALSE(shown->lastMenu());
    // The page starts this countdown when it is bound, so its absence is a second sign that the
    // late reply reached no page.
    for (const std::string& key : keys()) EXPECT_NE(key, "2-probe");
}

// Parsing lets the orders be compared by content, whatever their key order and spacing. Text that
// is not valid JSON throws and fails the test.
json orderOf(const std::string& text) { return json::parse(text); }

// One purchase passes through three forms: the page's event, the signed form posted to the server,
// and the JSON text handed to the core. The test follows three purchases and checks that the menu
// id comes from the page on screen.
TEST_F(GiftsWindowTest, BuysOrderTheMenuOfThePageThatAskedAndHandTheTenKeyOrderToTheCore) {
    fake.setReply("/newmenu/index?menu_id=3", gx::testing::privilegeReply("3", 2));
    const auto shown = open(MallMenuType::Gifts, menus({"2", "3", "7"}));
    settle();
    ASSERT_TRUE(page(*shown));
    page(*shown)->sendEvent(gx::GXSubviewEventBuy, {{"good_id", "g-9"}, {"remarks", "r-9"}, {"title", "礼包"}, {"money", "6"}});
    settle();
    ASSERT_EQ(orders.size(), 1u);
    // The page's title becomes good_name, and its good id and money are carried over. The page's
    // remarks "r-9" goes to the posted form, while the order carries a different remark,
    // "remark-1".
    EXPECT_EQ(orderOf(orders[0]), (json{{"super_user_id", "u-1"}, {"good_id", "g-9"}, {"good_name", "礼包"},
                                        {"game_order_sn", "GX20261213001"}, {"money", "6"}, {"service_id", "s-4"},
                                        {"service_name", "一区"}, {"role_id", "r-3"}, {"role_name", "张三"},
                                        {"remark", "remark-1"}}));
    // The check needs the raw text, since parsing drops the layout: a line break followed by two
    // spaces and a quote shows an indent of two.
    EXPECT_NE(orders[0].find("\n  \""), std::string::npos) << "pretty-printed";
    auto posted = requestsTo("/neworder/index");
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0]["form"]["menu_id"], "2");
    EXPECT_EQ(posted[0]["form"]["good_id"], "g-9");
    EXPECT_EQ(posted[0]["form"]["remarks"], "r-9");
    EXPECT_EQ(posted[0]["sign_ok"], true);

    // A load that fails leaves page 2 on screen: its buy still orders menu 2, not the selected 7.
    fake.setDrop("/newmenu/index?menu_id=7");
    ASSERT_TRUE(tap("gx.gifts.menu.7"));
    settle();
    // This event differs from the first in two ways: it has no title, and its money is a number.
    // The order must then lack good_name altogether rather than hold an empty one, and must give
    // the money as the string "12".
    page(*shown)->sendEvent(gx::GXSubviewEventBuy, {{"good_id", "g-10"}, {"remarks", "r-10"}, {"money", 12}});
    settle();
    posted = requestsTo("/neworder/index");
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[1]["form"]["menu_id"], "2");
    ASSERT_EQ(orders.size(), 2u);
    const json second = orderOf(orders[1]);
    EXPECT_FALSE(second.contains("good_name")) << "a value the page left out stays out";
    EXPECT_EQ(second["money"], "12");

    // The privilege page's tier: its id is both good id and remark.
    ASSERT_TRUE(tap("gx.gifts.menu.3"));
    settle();
    ASSERT_EQ(shown->rightDataVC().eventID(), "3");
    // This event nests the tier under the id of its menu, and names the price total_money where an
    // ordinary buy says money. The order must come out with the same keys as before.
    page(*shown)->sendEvent(gx::GXSubviewEventPrivilegeBuy,
                            {{"3", {{"id", "t1"}, {"title", "档1"}, {"total_money", "12"}}}});
    settle();
    posted = requestsTo("/neworder/index");
    ASSERT_EQ(posted.size(), 3u);
    EXPECT_EQ(posted[2]["form"]["menu_id"], "3");
    EXPECT_EQ(posted[2]["form"]["good_id"], "t1");
    EXPECT_EQ(posted[2]["form"]["remarks"], "t1");
    ASSERT_EQ(orders.size(), 3u);
    EXPECT_EQ(orderOf(orders[2])["good_id"], "t1");
    EXPECT_EQ(orderOf(orders[2])["good_name"], "档1");
    EXPECT_EQ(orderOf(orders[2])["money"], "12");
}

// Every case sends an event that must not become an order, either because no usable good id can be
// found in it or because its type does not buy anything in this window.
TEST_F(GiftsWindowTest, NoOrderIsPostedWithoutAGoodId) {
    fake.setReply("/newmenu/index?menu_id=3", gx::testing::privilegeReply("3", 1));
    const auto shown = open(MallMenuType::Gifts, menus({"3", "2"}));
    settle();
    struct Case {
        const char* showing;  // the page's menu
        int type;
        json data;
    };
    // In order: an empty good id, none at all, data that is not an object, a tier filed under menu
    // 4 while page 3 sends it, and a tier with an empty id. The last three come from menu 2's
    // page: a privilege buy, though filed under the right id, and two event types that order
    // nothing even with a good id.
    const Case cases[] = {
        {"3", gx::GXSubviewEventBuy, {{"good_id", ""}, {"remarks", "r"}}},
        {"3", gx::GXSubviewEventBuy, {{"remarks", "r"}, {"title", "t"}}},
        {"3", gx::GXSubviewEventBuy, "not a dictionary"},
        {"3", gx::GXSubviewEventPrivilegeBuy, {{"4", {{"id", "t0"}}}}},
        {"3", gx::GXSubviewEventPrivilegeBuy, {{"3", {{"id", ""}, {"title", "档0"}}}}},
        {"2", gx::GXSubviewEventPrivilegeBuy, {{"2", {{"id", "t0"}}}}},
        {"2", gx::GXSubviewEventTierClaim, {{"good_id", "f-1"}}},
        {"2", gx::GXSubviewEventActivate, {{"good_id", "p-1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.showing) + " event " + std::to_string(c.type) + " " + c.data.dump());
        // The window opens on menu 3, so the first five cases need no tap and only the sixth
        // switches to menu 2. Tapping a privilege row that is already selected would work its tier
        // list instead.
        if (shown->rightDataVC().eventID() != c.showing) {
            ASSERT_TRUE(tap(std::string("gx.gifts.menu.") + c.showing));
            settle();
        }
        ASSERT_EQ(shown->rightDataVC().eventID(), c.showing);
        page(*shown)->sendEvent(c.type, c.data);
        // A wrongly posted order would need a turn to reach the server and come back, so the loop
        // runs before the two lists are found empty.
        settle();
        EXPECT_TRUE(requestsTo("/neworder/index").empty());
        EXPECT_TRUE(orders.empty());
    }
}

// A recharge is the one close here that must not sweep: the countdowns stay alive although the
// window goes. The same "6-12A" key is cancelled by an ordinary close.
TEST_F(GiftsWindowTest, RechargeClosesWithOneAndLeavesCountdownsRunningInBothWindows) {
    for (const MallMenuType type : {MallMenuType::Gifts, MallMenuType::Discount}) {
        SCOPED_TRACE(type == MallMenuType::Gifts ? "gifts" : "discount");
        // Both windows run in one test on the same fixture, so the records of the first pass are
        // emptied before the second.
        closes.clear();
        plainCloses = 0;
        countdown.time(1000, [](double) {}, [](const std::string&) {}, "6-12A");
        const auto shown = open(type, menus({"3", "6"}));
        settle();
        ASSERT_TRUE(page(*shown));
        page(*shown)->sendEvent(gx::GXSubviewEventRecharge, "charge");
        if (type == MallMenuType::Gifts) EXPECT_EQ(closes, std::vector<int>{1});
        else EXPECT_EQ(plainCloses, 1);
        // One key was started by the test and the other by the page's binding; both must outlive
        // the window, whoever started them.
        EXPECT_TRUE(countdown.checkExistTimer("6-12A"));
        EXPECT_TRUE(countdown.checkExistTimer("3-probe"));
        settle();
        EXPECT_EQ(shown->superview(), nullptr);
        EXPECT_TRUE(host->subviews().empty());
        // The countdowns survive the close on purpose, so they are cancelled by hand; left
        // running, they would let the second pass find its keys without starting them.
        countdown.cancelAll();
    }
}

TEST_F(GiftsWindowTest, TheDiscountWindowOpensAtItsPositionAndAMissingPositionOpensTheFirst) {
    struct Case {
        std::size_t position;
        const char* menu;
        std::size_t index;
    };
    // With three menus, position 2 is the last valid one and opens menu 7. Position 5 lies past
    // the end and falls back to index 0, menu 2.
    for (const Case& c : {Case{2, "7", 2}, Case{5, "2", 0}}) {
        SCOPED_TRACE(c.position);
        // Moving the mark past the requests made so far lets the pass count its own loads only;
        // without it the second pass would see four instead of two.
        mark = fake.requests().size();
        bindings->clear();
        const auto shown = open(MallMenuType::Discount, menus({"2", "4", "7"}), c.position);
        EXPECT_EQ(shown->kind(), "GXJHPropsDiscountView");
        // The index is read before the loop runs, so an absent position must already be corrected
        // while the window opens, not by the menu's later selection.
        EXPECT_EQ(shown->index(), c.index);
        settle();
        EXPECT_EQ(menuLoads(), (std::vector<std::string>{c.menu, c.menu}));
        EXPECT_EQ(shown->propsMenuVC().selectedIndexPath(), (platform::ui::IndexPath{0, static_cast<int>(c.index)}));
        const auto* close = shown->viewWithAccessibilityId("gx.discount.close");
        ASSERT_TRUE(close);
        // This button sits ten units lower than the one of the gifts window, which starts at 28.
        EXPECT_EQ(close->frame(), (Rect{577, 38, 60, 60}));
        shown->dissmiss();
        settle();
    }
    EXPECT_EQ(plainCloses, 2);
}

// On a screen the window fills, the close buttons keep clear of the floating button docked at the
// right edge: a tap anywhere on them closes the window.
TEST_F(GiftsWindowTest, TheCloseButtonsKeepClearOfTheDockedFloatingButton) {
    dockFloatingButton();
    for (const MallMenuType type : {MallMenuType::Gifts, MallMenuType::Discount}) {
        const auto shown = open(type, type == MallMenuType::Gifts ? menus({"2", "6"}) : menus({"2", "4", "7"}));
        settle();
        const std::string close = shown->accessibilityId() + ".close";
        // An empty list means that nothing was found against the button. The tap that follows
        // shows that it also works, as each window must report its close.
        EXPECT_EQ(findingsAbout({close}), std::vector<std::string>{});
        ASSERT_TRUE(tap(close));
        settle();
    }
    EXPECT_EQ(closes, std::vector<int>{0});
    EXPECT_EQ(plainCloses, 1);
}

// A page's refresh sets off two reloads: one at once, which leaves the menu alone, and one a
// second later, when the menu is bound again, asks for red dots and repeats its selection. A
// payment causes only the first kind.
TEST_F(GiftsWindowTest, RefreshReloadsAtOnceAndAgainAfterTheMenuIsBoundOneSecondLater) {
    const auto shown = open(MallMenuType::Gifts, menus({"2", "6"}));
    settle();
    ASSERT_TRUE(tap("gx.gifts.menu.6"));
    settle();
    const std::size_t dots = requestsTo("/boot/redlist").size();
    // The two loads of 2 belong to the opening and the single 6 to the tap; later expectations
    // extend this list by one load at a time.
    EXPECT_EQ(menuLoads(), (std::vector<std::string>{"2", "2", "6"}));
    page(*shown)->sendEvent(gx::GXSubviewEventRefresh, {{"menu_id", "6"}});
    settle();
    EXPECT_EQ(menuLoads(), (std::vector<std::string>{"2", "2", "6", "6"}));
    EXPECT_EQ(requestsTo("/boot/redlist").size(), dots);
    // The re-bind waits on the loop's clock, so nothing more happens until the test moves it by
    // the full second.
    loop.advance(1.0);
    settle();
    EXPECT_EQ(menuLoads(), (std::vector<std::string>{"2", "2", "6", "6", "6"})) << "the re-bound menu selects 6 again";
    EXPECT_EQ(requestsTo("/boot/redlist").size(), dots + 1);

    // A payment reloads the current menu without binding the menu again.
    notifications.post(gx::kPaySuccessNotification);
    settleAll();
    EXPECT_EQ(menuLoads().back(), "6");
    EXPECT_EQ(menuLoads().size(), 6u);
    EXPECT_EQ(requestsTo("/boot/redlist").size(), dots + 1);
    // Two seconds is longer than the delay after a refresh, so a re-bind wrongly scheduled by the
    // payment would show up as a seventh load.
    loop.advance(2.0);
    settle();
    EXPECT_EQ(menuLoads().size(), 6u);
    shown->dissmiss();
    settle();
    notifications.post(gx::kPaySuccessNotification);
    settleAll();
    EXPECT_EQ(menuLoads().size(), 6u) << "a closed window stops observing";
}

TEST_F(GiftsWindowTest, AWindowClosedWithinTheSecondAfterARefreshIsReleasedAndNotBoundAgain) {
    auto shown = open(MallMenuType::Gifts, menus({"2", "6"}));
    settle();
    page(*shown)->sendEvent(gx::GXSubviewEventRefresh, {{"menu_id", "2"}});
    settle();
    shown->dissmiss();
    settle();
    // The window is already out of the host and the test gives up its own reference next, so the
    // weak pointer expires only if nothing else, such as the scheduled re-bind, still owns it.
    const std::weak_ptr<gx::GXJHPropsGiftsView> weak = shown;
    shown.reset();
    EXPECT_TRUE(weak.expired()) << "the pending re-bind holds no window";
    const std::size_t dots = requestsTo("/boot/redlist").size();
    const std::size_t loads = menuLoads().size();
    // The delay runs out after the window is gone; the scheduled work must then do nothing, which
    // the two unchanged counts show.
    loop.advance(1.0);
    settleAll();
    EXPECT_EQ(requestsTo("/boot/redlist").size(), dots) << "no menu bound on a window that went";
    EXPECT_EQ(menuLoads().size(), loads);
}

TEST_F(GiftsWindowTest, APaymentBeforeAnySelectionReloadsTheOpeningMenu) {
    for (const MallMenuType type : {MallMenuType::Gifts, MallMenuType::Discount}) {
        mark = fake.requests().size();
        const auto shown = open(type, menus({"2", "4", "7"}), type == MallMenuType::Gifts ? 0 : 1);
        // The call comes before the loop has run, so the menu has selected nothing yet. The reload
        // has to fall back on the menu the window was opened with: 2 for the gifts, and 4, at
        // position 1, for the discount window.
        shown->refreshData();
        settle();
        // Show, the payment, then the menu's own first selection.
        const std::string opening = type == MallMenuType::Gifts ? "2" : "4";
        EXPECT_EQ(menuLoads(), (std::vector<std::string>{opening, opening, opening}));
        shown->dissmiss();
        settle();
    }
}

// The test walks the list through its whole life: opened by a row, chosen from, reopened,
// collapsed, replaced by another row's list and finally removed. Collapsing only hides the list's
// image, whereas a menu without tiers takes it out of the window.
TEST_F(GiftsWindowTest, ThePrivilegeTierListOpensUnderTheTappedRowAndRebindsThePageWithoutARequest) {
    fake.setReply("/newmenu/index?menu_id=3", gx::testing::privilegeReply("3", 3));
    fake.setReply("/newmenu/index?menu_id=4", gx::testing::privilegeReply("4", 20));
    const auto shown = open(MallMenuType::Gifts, menus({"2", "3", "4"}));
    settle();
    ASSERT_TRUE(tap("gx.gifts.menu.3"));
    settle();
    // Row 1 spans y 120 to 160 in the window; the list starts 5 units above its bottom.
    EXPECT_EQ(shown->bgImage().superview(), shown.get());
    EXPECT_FALSE(shown->bgImage().hidden());
    // The top is 160 - 5 = 155, and three tiers of 30 units each make the height of 90.
    EXPECT_EQ(shown->bgImage().frame(), (Rect{18, 155, 78, 90}));
    EXPECT_EQ(shown->bgImage().imageName(), "GXFUNSDK.bundle/gifts/bg_expand");
    EXPECT_EQ(shown->subMenuView().frame(), (Rect{0, 0, 78, 90}));
    EXPECT_EQ(shown->subMenuView().numberOfRows(0), 3);
    EXPECT_EQ(shown->subMenuView().selectedIndexPath(), (platform::ui::IndexPath{0, 0}));
    EXPECT_EQ(bindings->back(), (std::pair<std::string, int>{"3", 0}));

    const std::size_t loads = menuLoads().size();
    ASSERT_TRUE(tap("gx.tier.2"));
    // The binding is checked without settling, so the tap itself must re-bind the page, with no
    // reply in between.
    EXPECT_EQ(bindings->back(), (std::pair<std::string, int>{"3", 2}));
    EXPECT_EQ(shown->lastindex(), 2);
    EXPECT_EQ(menuLoads().size(), loads) << "a tier re-binds from the loaded data";
    // A payment reloads the menu and binds its page with the chosen tier.
    notifications.post(gx::kPaySuccessNotification);
    settleAll();
    EXPECT_EQ(menuLoads().size(), loads + 1);
    EXPECT_EQ(menuLoads().back(), "3");
    EXPECT_EQ(bindings->back(), (std::pair<std::string, int>{"3", 2}));

    // The row opens its list again on the chosen tier; tapped once more it collapses the list and
    // keeps the tier.
    ASSERT_TRUE(tap("gx.gifts.menu.3"));
    settle();
    EXPECT_FALSE(shown->bgImage().hidden());
    EXPECT_EQ(shown->subMenuView().selectedIndexPath(), (platform::ui::IndexPath{0, 2}));
    ASSERT_TRUE(tap("gx.gifts.menu.3"));
    settle();
    EXPECT_TRUE(shown->bgImage().hidden());
    EXPECT_EQ(shown->bgImage().superview(), shown.get());
    EXPECT_EQ(bindings->back(), (std::pair<std::string, int>{"3", 2}));

    // Another privilege row: the blue list, as tall as the window leaves below the row.
    ASSERT_TRUE(tap("gx.gifts.menu.4"));
    settle();
    EXPECT_FALSE(shown->bgImage().hidden());
    // Row 2 ends at y 200, so the list starts at 195. Twenty tiers would need 20 * 30 = 600 units,
    // but the window is 375 high, which leaves 375 - 195 = 180.
    EXPECT_EQ(shown->bgImage().frame(), (Rect{18, 195, 78, 180}));
    EXPECT_EQ(shown->bgImage().imageName(), "GXFUNSDK.bundle/gifts/bg_dis_expand");
    EXPECT_EQ(shown->subMenuView().numberOfRows(0), 20) << "the rest scrolls";
    // The tier chosen on menu 3 does not carry over: another menu starts at tier 0.
    EXPECT_EQ(bindings->back(), (std::pair<std::string, int>{"4", 0}));

    // A menu without tiers takes the list away.
    ASSERT_TRUE(tap("gx.gifts.menu.2"));
    settle();
    EXPECT_EQ(shown->bgImage().superview(), nullptr);
    EXPECT_EQ(shown->lastindex(), 0);
    shown->dissmiss();
    settle();
}

TEST_F(GiftsWindowTest, AReloadOfTheSamePrivilegeMenuUnlocksANewlyReachedTierAndKeepsTheChosenOne) {
    fake.setReply("/newmenu/index?menu_id=3", gx::testing::privilegeReply("3", 3));
    const auto shown = open(MallMenuType::Gifts, menus({"2", "3"}));
    settle();
    ASSERT_TRUE(tap("gx.gifts.menu.3"));
    settle();
    // An open tier reads exactly "档" and its row number, such as "档1" for row 1, so any other text
    // counts as locked. A missing cell fails the expectation and then counts as not locked.
    const auto locked = [&](int row) {
        auto* cell = dynamic_cast<const gx::GXJHMenuSubViewCell*>(shown->subMenuView().cellForRow({0, row}));
        EXPECT_NE(cell, nullptr) << row;
        const auto text = cell ? cell->label().attributedText() : std::nullopt;
        return text && text->utf8() != "档" + std::to_string(row);
    };
    ASSERT_TRUE(locked(1)) << "tier 1 is locked at first";
    ASSERT_TRUE(tap("gx.tier.2"));
    // A payment reaches tier 1: the reload lists it open.
    nlohmann::json reply = gx::testing::privilegeReply("3", 3);
    // Only the flag changes and the list keeps its three tiers, so the difference seen afterwards
    // comes from the reloaded data and not from a new number of rows.
    for (auto& tier : reply["data"]["menu_info"]["list"]) tier["is_open"] = 1;
    fake.setReply("/newmenu/index?menu_id=3", reply);
    notifications.post(gx::kPaySuccessNotification);
    settleAll();
    EXPECT_FALSE(locked(1)) << "the tier list follows the reload";
    EXPECT_EQ(shown->subMenuView().selectedIndexPath(), (platform::ui::IndexPath{0, 2}));
    EXPECT_EQ(bindings->back(), (std::pair<std::string, int>{"3", 2}));
    shown->dissmiss();
    settle();
}

// The tier list drops over the menu rows below its row; a tier chosen, it closes, the row's arrow
// turns back down, and the rows it lay over are shown and taken again.
TEST_F(GiftsWindowTest, ChoosingATierClosesTheListThatLayOverTheMenuRowsBelow) {
    fake.setReply("/newmenu/index?menu_id=3", gx::testing::privilegeReply("3", 3));
    const auto shown = open(MallMenuType::Gifts, menus({"2", "3", "6", "7"}));
    settle();
    ASSERT_TRUE(tap("gx.gifts.menu.3"));
    settle();
    ASSERT_FALSE(shown->bgImage().hidden());
    // Menu 3 is row 1, so its list covers y 155 to 245, over row 2 (160 to 200) and row 3 (200 to
    // 240), which are menus 6 and 7.
    EXPECT_FALSE(findingsAbout({"gx.gifts.menu.6", "gx.gifts.menu.7"}).empty()) << "the open list lies over the rows below";

    ASSERT_TRUE(tap("gx.tier.1"));
    settle();
    EXPECT_EQ(bindings->back(), (std::pair<std::string, int>{"3", 1}));
    EXPECT_TRUE(shown->bgImage().hidden());
    EXPECT_FALSE(shown->propsMenuVC().isExpand());
    // The first entry ends in a dot and so stands for all rows of the menu, not just the two that
    // were covered.
    EXPECT_EQ(findingsAbout({"gx.gifts.menu.", "gx.gifts.tiers"}), std::vector<std::string>{});
    ASSERT_TRUE(tap("gx.gifts.menu.6"));
    settle();
    EXPECT_EQ(bindings->back().first, "6");
    shown->dissmiss();
    settle();
}

}  // namespace

// The portrait gifts and super-discount windows over the fake game server: letterboxing to 375:667
// with their parts in design units, opening, the sub-page index kept for the same menu, orders,
// refresh, the recharge close and the close, and the window maker's portrait cases.
#include "sdk/gx/windows/portrait_gifts_window.h"
#include "tests/sdk/gx/windows/gifts_window_fixture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using gx::MallMenuType;
using gx::testing::Bindings;
using gx::testing::menus;
using nlohmann::json;
using platform::ui::Orientation;
using platform::ui::Rect;

// A portrait page for the menus 2 to 10 that logs its bindings, counts down under its menu's prefix
// and sends events and sub-page choices as a page does.
class PorWindowProbe : public gx::testing::ProbeOf<gx::GXPorContentGiftCell> {
public:
    // The log is shared, so bindings from successive pages land in one list in the order they
    // happened.
    PorWindowProbe(const gx::GXPageServices& services, std::shared_ptr<Bindings> log)
        : ProbeOf(services, std::move(log), "PorWindowProbe") {}
};

// Opens windows directly, without the window maker. Tests that show a window dismiss it or close
// it by tap or recharge and then settle, because the view leaves its host on a later turn of the
// loop.
struct PorGiftsWindowTest : gx::testing::GiftsWindowFixture {
    gx::GiftWindowServices porServices() {
        gx::GiftWindowServices made = services();
        // The factory holds its own reference to the log, so a page can be built from these
        // services whenever the window asks for one.
        for (int menu = 2; menu <= 10; ++menu)
            made.portraitPages.add(menu, "PorWindowProbe", [log = bindings](const gx::GXPageServices& s) {
                return std::make_shared<PorWindowProbe>(s, log);
            });
        return made;
    }
    // Returns before the loop has run, so a caller can act between the show and the strip's first
    // report. Position counts from 0 in the list: 2 in {"2", "4", "7"} opens menu 7.
    std::shared_ptr<gx::GXJHPorPropsGiftsView> openPor(std::vector<gx::GXJHMenuItem> list,
                                                       MallMenuType type = MallMenuType::Gifts, std::size_t position = 0) {
        auto window = std::make_shared<gx::GXJHPorPropsGiftsView>(type, porServices());
        window->setUserInfo(role());
        // Role, menus and close block go in before the show, since showing already asks the server
        // for the menu at that position with the role's ids.
        window->setMenuList(list);
        window->setPropsCloseBlock([this](int value) { closes.push_back(value); });
        window->showWithIndex(*host, position);
        return window;
    }
    // Lays the table out first so that its current page exists. The result is null when there is
    // no page or it is not a probe, hence the asserts before its use. The pointer is not owned, so
    // fetch it again after the loop has run.
    PorWindowProbe* porPage(gx::GXJHPorPropsGiftsView& window) {
        window.dataVC().tableView()->layoutIfNeeded();
        return dynamic_cast<PorWindowProbe*>(window.dataVC().currentPage());
    }
    // The design size itself, so one unit is one point and the window fills the screen unless a
    // test calls use again.
    void SetUp() override { use({{0, 0, 375, 667}, 2, Orientation::Portrait, {}}); }
};

TEST_F(PorGiftsWindowTest, TheWindowIsTheLargestCentredPortraitRectangleWithItsPartsInDesignUnits) {
    for (const gx::testing::Letterbox& c : gx::testing::portraitLetterboxes()) {
        SCOPED_TRACE(c.name());
        use(c.screen(Orientation::Portrait));
        const auto shown = openPor(menus({"2", "3"}));
        gx::testing::expectNearFrame(shown->frame(), c.frame, "window");
        const auto part = [&](const char* id) { return gx::testing::partFrame(*shown, id); };
        // Points per design unit; the numbers below are on the 375 by 667 sheet. The background,
        // for example, spans 5 to 370 and so leaves 5 units on either side.
        const double f = c.f;
        gx::testing::expectNearFrame(part("gx.porgifts.menu"), {22 * f, 42 * f, 325 * f, 36 * f}, "strip");
        gx::testing::expectNearFrame(part("gx.porgifts.background"), {5 * f, 77 * f, 365 * f, 520 * f}, "background");
        gx::testing::expectNearFrame(part("gx.porgifts.content"), {0, 77 * f, 375 * f, 525 * f}, "content");
        // Past the window's left edge only where the window does not start at the screen's.
        const double closeX = c.frame.minX() > 0 ? -5 * f : 0;
        // The top is 611 units: the background's 77 and 520 plus a gap of 14. With 42 of height
        // the button ends at 653, inside the window's 667.
        gx::testing::expectNearFrame(part("gx.porgifts.close"), {closeX, (77 + 520 + 14) * f, 55 * f, 42 * f}, "close");
        // Measured from the window's lower right corner: 10 units in from the right edge and flush
        // with the bottom.
        gx::testing::expectNearFrame(part("gx.porgifts.version"),
                                     {c.frame.size.width - 70 * f, c.frame.size.height - 15 * f, 60 * f, 15 * f}, "version");
        EXPECT_EQ(shown->sdkVersion().text(), "V1.5.0");
        EXPECT_EQ(shown->backBgView().imageName(), "GXFUNSDK.bundle/portrait/bg_supergifts");
        // The strip first, the version label last, the close button above the content.
        const auto& order = shown->subviews();
        // A fatal check, because the fixed index 3 below is valid only with this count.
        ASSERT_EQ(order.size(), 5u);
        EXPECT_EQ(order.front().get(), shown->propsMenuView().collectionView().get());
        EXPECT_EQ(order.back().get(), &shown->sdkVersion());
        EXPECT_EQ(order[3].get(), &shown->closeButton());
        // Looked up from the host, as the cover is the window's sibling and also has to fill the
        // margins that letterboxing leaves.
        const auto* cover = host->viewWithAccessibilityId("gx.porgifts.cover");
        ASSERT_TRUE(cover);
        EXPECT_EQ(cover->frame(), host->bounds());
        EXPECT_EQ(host->subviews().back().get(), shown.get()) << "in front, the cover beneath";
        // The window must be gone before the next round sets up another screen.
        shown->dissmiss();
        settle();
    }
}

TEST_F(PorGiftsWindowTest, OpeningLoadsTheFirstMenuTwiceAndTheSameMenuKeepsItsSubPage) {
    const auto shown = openPor(menus({"3", "6", "7"}));
    settle();
    // Taken before any tap: one load comes from the show, the other from the strip selecting its
    // opening tab.
    const auto loads = requestsTo("/newmenu/index");
    ASSERT_EQ(loads.size(), 2u);
    // The load goes out with role_id sr-2, while the order handed to the game in the buy test
    // carries r-3. The two ids must not be swapped.
    for (const json& load : loads)
        EXPECT_EQ(load["query"], (json{{"game_id", "g-100"}, {"server_id", "s-4"}, {"role_id", "sr-2"}, {"menu_id", "3"}}));
    // Two menu loads but one red-dot request, so the two opening loads are not alike in what they
    // ask for.
    EXPECT_EQ(requestsTo("/boot/redlist").size(), 1u);
    // A pair is the menu id and the sub-page index the page was bound with.
    EXPECT_EQ(*bindings, (Bindings{{"3", 0}, {"3", 0}}));

    // The page picks its second tier; the same tab again keeps it, another tab starts at 0.
    ASSERT_TRUE(porPage(*shown));
    porPage(*shown)->selectBlock(2);
    // Holds at once, before the loop runs: the page's choice reaches the window directly.
    EXPECT_EQ(shown->lastindex(), 2);
    ASSERT_TRUE(tap("gx.porgifts.menu.3"));
    settle();
    // The reload hands the kept 2 back to the page, which would otherwise jump to its first
    // sub-page.
    EXPECT_EQ(bindings->back(), (std::pair<std::string, int>{"3", 2}));
    ASSERT_TRUE(tap("gx.porgifts.menu.6"));
    settle();
    EXPECT_EQ(shown->lastindex(), 0);
    EXPECT_EQ(bindings->back(), (std::pair<std::string, int>{"6", 0}));
    EXPECT_FALSE(countdown.checkExistTimer("3-probe")) << "leaving a menu sweeps its countdowns";
    EXPECT_TRUE(countdown.checkExistTimer("6-probe"));
    shown->dissmiss();
    settle();
}

TEST_F(PorGiftsWindowTest, AMenuThatAnswersAfterTheNextTapLeavesTheTappedMenusPage) {
    // The opening menu's reply is slow; the player taps another tab before it comes.
    fake.setReply("/newmenu/index?menu_id=3", {{"code", "200"}, {"msg", "成功"}, {"data", {{"title", "礼包"}}}});
    fake.setDelay("/newmenu/index?menu_id=3", 0.5);
    const auto shown = openPor(menus({"3", "7"}));
    // The clock is not advanced, so the reply due after half a second is still outstanding at the
    // tap. Without that there would be no race to test.
    loop.runUntilIdle();
    ASSERT_TRUE(tap("gx.porgifts.menu.7"));
    settleAll();
    // The opening menu is asked for at the show and again when the strip selects it, just before
    // the tap asks for menu 7: the server may see those last two in either order.
    std::vector<std::string> loads = menuLoads();
    std::sort(loads.begin(), loads.end());
    EXPECT_EQ(loads, (std::vector<std::string>{"3", "3", "7"}));
    ASSERT_FALSE(bindings->empty());
    // The text is printed on failure and tells what went wrong then. The rule is that menu 7 stays
    // bound last.
    EXPECT_EQ(bindings->back(), (std::pair<std::string, int>{"7", 0})) << "a late reply binds over the tapped menu";
    shown->dissmiss();
    settle();
}

TEST_F(PorGiftsWindowTest, ABuyOrdersThePagesMenuAndRefreshReloadsNowAndAfterASecond) {
    const auto shown = openPor(menus({"7", "6"}));
    settle();
    ASSERT_TRUE(porPage(*shown));
    // The page's title becomes good_name in the game's order, but its remarks do not pass through:
    // the game gets remark-1, not r-9.
    porPage(*shown)->sendEvent(gx::GXSubviewEventBuy, {{"good_id", "g-9"}, {"remarks", "r-9"}, {"title", "礼包"}, {"money", "6"}});
    settle();
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(json::parse(orders[0]), (json{{"super_user_id", "u-1"}, {"good_id", "g-9"}, {"good_name", "礼包"},
                                            {"game_order_sn", "GX20261213001"}, {"money", "6"}, {"service_id", "s-4"},
                                            {"service_name", "一区"}, {"role_id", "r-3"}, {"role_name", "张三"},
                                            {"remark", "remark-1"}}));
    const auto posted = requestsTo("/neworder/index");
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0]["form"]["menu_id"], "7");
    porPage(*shown)->sendEvent(gx::GXSubviewEventBuy, {{"good_id", ""}, {"title", "空"}});
    settle();
    EXPECT_EQ(requestsTo("/neworder/index").size(), 1u) << "no order without a good id";

    // A baseline taken after opening and ordering, so the checks below count only what the refresh
    // causes.
    const std::size_t dots = requestsTo("/boot/redlist").size();
    porPage(*shown)->sendEvent(gx::GXSubviewEventRefresh, "");
    settle();
    // Two opening loads and the immediate reload. The red dots are left alone until the delayed
    // one.
    EXPECT_EQ(menuLoads(), (std::vector<std::string>{"7", "7", "7"}));
    EXPECT_EQ(requestsTo("/boot/redlist").size(), dots);
    // The second reload falls due one second after the refresh and brings the red-dot request with
    // it.
    loop.advance(1.0);
    settle();
    EXPECT_EQ(menuLoads(), (std::vector<std::string>{"7", "7", "7", "7"}));
    EXPECT_EQ(requestsTo("/boot/redlist").size(), dots + 1);
    notifications.post(gx::kPaySuccessNotification);
    settleAll();
    EXPECT_EQ(menuLoads().size(), 5u) << "a payment reloads the page";
    shown->dissmiss();
    settle();
}

TEST_F(PorGiftsWindowTest, RechargeClosesWithOneKeepingCountdownsAndTheCloseButtonSweepsThem) {
    struct Case {
        MallMenuType type;
        const char* close;
        int value;
    };
    // The value is what the close block must receive: 1 for recharge, 0 for the close button.
    const Case cases[] = {
        {MallMenuType::Gifts, "gx.porgifts.close", 1},
        {MallMenuType::Gifts, "gx.porgifts.close", 0},
        {MallMenuType::Discount, "gx.pordiscount.close", 1},
        {MallMenuType::Discount, "gx.pordiscount.close", 0},
    };
    for (const auto& [type, closeId, value] : cases) {
        SCOPED_TRACE(std::string(closeId) + " " + std::to_string(value));
        closes.clear();
        // Started before the window opens and without a menu prefix, so sweeping the menu's own
        // countdowns must pass it by.
        countdown.time(1000, [](double) {}, [](const std::string&) {}, "luck_time");
        const auto shown = openPor(menus({"3", "6"}), type);
        settle();
        ASSERT_TRUE(porPage(*shown));
        if (value == 1) porPage(*shown)->sendEvent(gx::GXSubviewEventRecharge, "charge");
        else ASSERT_TRUE(tap(closeId));
        // Checked before the loop runs, so the report has to come within the event or tap. The
        // braces build a one-element list: a row with 0 expects a single report of 0, not none.
        EXPECT_EQ(closes, std::vector<int>{value});
        EXPECT_EQ(countdown.checkExistTimer("3-probe"), value == 1);
        EXPECT_TRUE(countdown.checkExistTimer("luck_time")) << "boot timers always stay";
        EXPECT_EQ(shown->superview(), host.get()) << "removed on the next turn";
        settle();
        EXPECT_EQ(shown->superview(), nullptr);
        EXPECT_TRUE(host->subviews().empty());
        // Clears luck_time and, after a recharge, the surviving 3-probe, which would otherwise
        // leak into the next row.
        countdown.cancelAll();
    }
}

TEST_F(PorGiftsWindowTest, TheCloseButtonLiesWhollyOnEveryPortraitScreenAndCloses) {
    // The sizes cover both limits. At 375 by 812 the width decides and the margins lie above and
    // below. At 768 by 1024 the height decides: 1024 / 667 is about 1.535, so the window is about
    // 576 wide with about 96 free on either side.
    const platform::ui::Size screens[] = {{375, 667}, {375, 812}, {320, 568}, {768, 1024}};
    const std::pair<MallMenuType, const char*> windows[] = {{MallMenuType::Gifts, "gx.porgifts.close"},
                                                            {MallMenuType::Discount, "gx.pordiscount.close"}};
    for (const auto& size : screens) {
        for (const auto& [type, closeId] : windows) {
            SCOPED_TRACE(std::string(closeId) + " on " + std::to_string(size.width) + "x" + std::to_string(size.height));
            use({{0, 0, size.width, size.height}, 2, Orientation::Portrait, {}});
            closes.clear();
            const auto shown = openPor(menus({"2", "3"}), type);
            settle();
            // The button's frame is relative to the window, so its bounds are converted to screen
            // coordinates before comparing with the screen's size.
            const Rect onScreen = shown->closeButton().convertRect(shown->closeButton().bounds(), nullptr);
            EXPECT_GE(onScreen.minX(), 0);
            EXPECT_GE(onScreen.minY(), 0);
            EXPECT_LE(onScreen.maxX(), size.width);
            EXPECT_LE(onScreen.maxY(), size.height);
            ASSERT_TRUE(tap(closeId));
            settle();
            EXPECT_EQ(closes, std::vector<int>{0});
        }
    }
}

TEST_F(PorGiftsWindowTest, TheMakerOpensThePortraitGiftsAndDiscountWindows) {
    const gx::MallWindowMaker make = gx::mallWindowMaker(porServices());
    // Both windows must pass the cast to the gifts class below, so the discount one is told apart
    // by its kind and type. The pairs deduce const char* for the names, which lets literals of
    // different length share one list.
    for (const auto& [type, kind] : {std::pair{MallMenuType::Gifts, "GXJHPorPropsGiftsView"},
                                     std::pair{MallMenuType::Discount, "GXPorPropsDiscountView"}}) {
        const auto made = make(type, false);
        ASSERT_TRUE(made);
        EXPECT_EQ(made->kind(), kind);
        const auto window = std::dynamic_pointer_cast<gx::GXJHPorPropsGiftsView>(made);
        ASSERT_TRUE(window) << kind;
        EXPECT_EQ(window->type(), type);
    }
    // The flag is true for landscape: the same menu type then gives the landscape class.
    EXPECT_EQ(make(MallMenuType::Gifts, true)->kind(), "GXJHPropsGiftsView");
}

TEST_F(PorGiftsWindowTest, TheDiscountPanelSitsTwoUnitsHigherUnderItsOwnArtWithTheCloseButtonBelowIt) {
    use({{0, 0, 375, 812}, 3, Orientation::Portrait, {}});
    const auto shown = openPor(menus({"2", "3"}), MallMenuType::Discount);
    // The width limits this screen, so a unit is one point and the height is 667. That leaves (812
    // - 667) / 2 = 72.5 above the window.
    const double ratio = 667.0 / 375.0;
    gx::testing::expectNearFrame(shown->frame(), {0, (812 - 375 * ratio) / 2, 375, 375 * ratio}, "window");
    EXPECT_EQ(shown->accessibilityId(), "gx.pordiscount");
    EXPECT_EQ(shown->backBgView().imageName(), "GXFUNSDK.bundle/portrait/bg_supergifts_dis");
    gx::testing::expectNearFrame(shown->backBgView().frame(), {5, 75, 365, 520}, "background");
    // The button follows the raised background: 75 + 520 + 14 = 609, against 611 in the gifts
    // window. The content below keeps its top at 77.
    gx::testing::expectNearFrame(shown->closeButton().frame(), {0, 75 + 520 + 14, 55, 42}, "close");
    gx::testing::expectNearFrame(shown->dataVC().tableView()->frame(), {0, 77, 375, 525}, "content");
    EXPECT_EQ(shown->sdkVersion().text(), "V1.5.0");
    EXPECT_TRUE(host->viewWithAccessibilityId("gx.pordiscount.cover"));
    shown->dissmiss();
    settle();
}

TEST_F(PorGiftsWindowTest, TheDiscountWindowOpensAtItsPositionEvenForAPaymentBeforeTheStripReports) {
    const auto shown = openPor(menus({"2", "4", "7"}), MallMenuType::Discount, 2);
    // The index is set by the show itself, not by the strip's later report. A reload in between
    // depends on it.
    EXPECT_EQ(shown->index(), 2u);
    // The payment lands before the strip's first report.
    notifications.post(gx::kPaySuccessNotification);
    settleAll();
    // Two opening loads and the payment's, none for menu 2, which a window still at index 0 would
    // have asked for.
    EXPECT_EQ(menuLoads(), (std::vector<std::string>{"7", "7", "7"}));
    EXPECT_EQ(shown->propsMenuView().selectedIndexPath(), (platform::ui::IndexPath{0, 2}));
    ASSERT_TRUE(shown->currentItem());
    EXPECT_EQ(shown->currentItem()->menu_id, "7");
    EXPECT_EQ(requestsTo("/boot/redlist").size(), 1u);
    shown->dissmiss();
    settle();
}

TEST_F(PorGiftsWindowTest, TheDiscountPagesChoiceIsKeptForItsOwnMenuOnly) {
    const auto shown = openPor(menus({"4", "7"}), MallMenuType::Discount);
    settle();
    ASSERT_TRUE(porPage(*shown));
    porPage(*shown)->selectBlock(3);
    EXPECT_EQ(shown->lastindex(), 3);
    // No tap here: the reload takes both the menu and the sub-page index from what the window
    // holds.
    porPage(*shown)->sendEvent(gx::GXSubviewEventRefresh, "");
    settle();
    EXPECT_EQ(bindings->back(), (std::pair<std::string, int>{"4", 3})) << "a refresh reloads at the page's choice";
    ASSERT_TRUE(tap("gx.pordiscount.menu.4"));
    settle();
    EXPECT_EQ(bindings->back(), (std::pair<std::string, int>{"4", 3}));
    ASSERT_TRUE(tap("gx.pordiscount.menu.7"));
    settle();
    // The 3 belonged to menu 4. Carried over, it would open menu 7 at a sub-page the player never
    // chose there.
    EXPECT_EQ(shown->lastindex(), 0);
    EXPECT_EQ(bindings->back(), (std::pair<std::string, int>{"7", 0}));
    EXPECT_FALSE(countdown.checkExistTimer("4-probe"));
    shown->dissmiss();
    settle();
}

TEST_F(PorGiftsWindowTest, DiscountOrdersGoUnderThePagesMenuAndNeverWithoutAGoodId) {
    fake.setReply("/newmenu/index?menu_id=4", gx::testing::privilegeReply("4", 2));
    const auto shown = openPor(menus({"4", "7"}), MallMenuType::Discount);
    settle();
    ASSERT_TRUE(porPage(*shown));
    // Menu 7 is selected but its load fails: page 4 stays, and its tier buy orders menu 4.
    fake.setDrop("/newmenu/index?menu_id=7");
    ASSERT_TRUE(tap("gx.pordiscount.menu.7"));
    settle();
    // The strip's item and the page's id now differ, which is the state this test needs: an order
    // built from the selected tab would go out under 7.
    ASSERT_EQ(shown->currentItem()->menu_id, "7");
    ASSERT_EQ(shown->dataVC().eventID(), "4");
    // Tier data is keyed by menu id. The tier's id serves as both good_id and remarks, title
    // becomes good_name and total_money becomes money.
    porPage(*shown)->sendEvent(gx::GXSubviewEventPrivilegeBuy, {{"4", {{"id", "t1"}, {"title", "档1"}, {"total_money", "12"}}}});
    settle();
    auto posted = requestsTo("/neworder/index");
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0]["form"]["menu_id"], "4");
    EXPECT_EQ(posted[0]["form"]["good_id"], "t1");
    EXPECT_EQ(posted[0]["form"]["remarks"], "t1");
    ASSERT_EQ(orders.size(), 1u);
    const json order = json::parse(orders[0]);
    EXPECT_EQ(order["good_id"], "t1");
    EXPECT_EQ(order["good_name"], "档1");
    EXPECT_EQ(order["money"], "12");
    EXPECT_EQ(order["remark"], "remark-1");

    // Orders that would go out with an empty good id are not sent at all.
    const json refused[] = {
        {{"7", {{"id", "t1"}}}},
        {{"4", {{"id", ""}, {"title", "档0"}}}},
        {{"4", {{"title", "档0"}}}},
    };
    for (const json& data : refused) {
        SCOPED_TRACE(data.dump());
        porPage(*shown)->sendEvent(gx::GXSubviewEventPrivilegeBuy, data);
        // The plain buy is tried in the same round. The count below stays at the one order sent
        // earlier.
        porPage(*shown)->sendEvent(gx::GXSubviewEventBuy, {{"good_id", ""}, {"remarks", "r"}});
        settle();
        EXPECT_EQ(requestsTo("/neworder/index").size(), 1u);
    }
    EXPECT_EQ(orders.size(), 1u);
    shown->dissmiss();
    settle();
}

}  // namespace

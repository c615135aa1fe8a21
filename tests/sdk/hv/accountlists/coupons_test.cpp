// The coupon centre and the own-coupons page: hidden taken rows, taking one or all, the tabs and
// their backgrounds, paging with a failed next page and the row caps.
#include "sdk/hv/accountlists/coupon_centre.h"
#include "sdk/hv/accountlists/my_coupons.h"

#include "list_kit.h"

#include "tests/support/screen_check.h"
#include "tests/support/ui_hooks.h"

namespace {

namespace ui = platform::ui;
using hv::HVSuCouponVC;
using hv::HVSuMyCouponVC;
using hv::testing::ListKit;
using nlohmann::json;

// Requests are recorded and counted per path, which lets the tests tell a take from a reload of
// the list.
constexpr const char* kCentre = "Sdkdetail/couponlists";
constexpr const char* kTake = "Sdkdetail/getcoupon";
constexpr const char* kTakeAll = "Sdkdetail/getcouponall";
constexpr const char* kMine = "Sdkhome/mycoupon";

// A null isGet leaves "is_get" out of the row. The amount repeats the id, so a money label shows
// which coupon a row holds: coupon(2, "0") shows "2".
json coupon(int cid, const char* isGet) {
    json row = {{"gamename", "星海"},
                {"time", "2026-12-31前有效"},
                {"cid", cid},
                {"coupon_money", std::to_string(cid)},
                {"pay_money", "50"}};
    if (isGet) row["is_get"] = isGet;
    return row;
}

// The centre's rows sit under "c" and "data", with "a" as the result code, unlike the own-coupons
// list, whose "lists" is at the top level.
json centreReply(json rows) {
    return {{"a", 1}, {"b", "ok"}, {"c", {{"data", std::move(rows)}}}};
}

// The screen, game id and reply must all be in place before the page opens: the page is laid out
// for that screen and its first request carries the game id.
struct CentreKit : ListKit {
    std::shared_ptr<HVSuCouponVC> page;
    explicit CentreKit(const json& reply, std::optional<ui::Screen> screen = std::nullopt) {
        if (screen) useScreen(*screen);
        sdk.vale.setGameID(std::string("g-42"));
        sdk.fake.setReply(kCentre, reply);
        page = open(std::make_shared<HVSuCouponVC>(context()), kCentre);
    }
    // Reads the height from the table's layout, not from a cell, so it also works for folded rows.
    // A folded row has height 0 but keeps its index, so row numbers go on matching the list.
    double height(int row) {
        page->tableView().layoutIfNeeded();
        return page->tableView().frameFor({0, row}).size.height;
    }
};

TEST(CouponCentre, ListsTheWholeListAndHidesTakenRows) {
    // Of these four values, "0" and a missing key leave the row shown, while "1" and "yes" both
    // fold it.
    CentreKit kit(centreReply(json::array({coupon(1, "1"), coupon(2, "0"), coupon(3, nullptr), coupon(4, "yes")})));
    const json params = kit.lastParams(kCentre);
    EXPECT_EQ(params, json({{"username", "player01"}, {"type", "ios"}, {"cpsId", "cps-9"}, {"gid", "g-42"}}));
    auto& page = *kit.page;
    EXPECT_EQ(page.navTitleL().text(), "抵扣券领取");
    // Taken coupons stay in the table as rows; only their height changes.
    ASSERT_EQ(page.tableView().numberOfRows(0), 4);
    const double heights[] = {0, 110, 110, 0};
    for (int row = 0; row < 4; ++row) EXPECT_EQ(kit.height(row), heights[row]) << row;
    auto* shown = page.tableView().cellForRow({0, 1});
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(shown->hidden());
    // Row 1 shows coupon 2, so the folded row before it has not shifted the indexes.
    EXPECT_EQ(ListKit::labelText(*shown, "hv.coupons.row.money"), "2");
    EXPECT_EQ(ListKit::labelText(*shown, "hv.coupons.row.threshold"), "满50元可用");
    EXPECT_EQ(ListKit::labelText(*shown, "hv.coupons.row.game"), "适用于《星海》");
    EXPECT_EQ(ListKit::labelText(*shown, "hv.coupons.row.time"), "2026-12-31前有效");
    ASSERT_TRUE(page.showRefreshFooter());
    EXPECT_EQ(page.refreshFooter()->shownText(), "已全部加载完毕");
    EXPECT_EQ(page.navigationItem().rightView->subviews().front().get(), &page.navBtn());
    EXPECT_EQ(page.navBtn().currentTitle(), "我的抵扣券");
}

TEST(CouponCentre, AllTakenShowsNoRowsButTheFooter) {
    CentreKit kit(centreReply(json::array({coupon(1, "1"), coupon(2, "1")})));
    EXPECT_EQ(kit.height(0), 0);
    EXPECT_EQ(kit.height(1), 0);
    // Folded rows still count as a loaded list, so the footer appears, in contrast to a refused
    // list, which has none.
    ASSERT_TRUE(kit.page->showRefreshFooter());
    EXPECT_EQ(kit.page->refreshFooter()->state(), hv::RefreshFooter::State::NoMoreData);
}

TEST(CouponCentre, ARefusedListToastsAndShowsNoFooter) {
    // With "a" at 0 the reply's "b" becomes the toast and no rows are stored.
    CentreKit kit(json{{"a", 0}, {"b", "活动未开始"}});
    EXPECT_EQ(ListKit::lastToast(*kit.page->view()), "活动未开始");
    EXPECT_TRUE(kit.page->dataSource.empty());
    EXPECT_FALSE(kit.page->showRefreshFooter());
}

TEST(CouponCentre, TakingOneCouponHidesOnlyItsRow) {
    // Just the accepted take hides the row. A refusal shows the server's own text, while a dropped
    // connection, having no reply, shows a fixed one.
    struct Case {
        const char* name;
        std::optional<json> reply;  // none: the connection drops
        const char* toast;
        bool hidden;
    } cases[] = {
        {"taken", json{{"a", 1}, {"b", "ok"}}, "领取成功", true},
        {"refused", json{{"a", 0}, {"b", "已领完"}}, "已领完", false},
        {"transport failure", std::nullopt, "服务器错误", false},
    };
    for (const auto& c : cases) {
        // A fresh kit for each case keeps faults, toasts and folded rows from carrying over. The
        // tapped coupon is the middle one, so a fold of the wrong neighbour is seen on either
        // side.
        CentreKit kit(centreReply(json::array({coupon(5, "0"), coupon(7, "0"), coupon(9, "0")})));
        if (c.reply)
            kit.sdk.fake.setReply(kTake, *c.reply);
        else
            kit.sdk.fake.setFault(kTake, hv::fake::Fault::DropConnection);
        ASSERT_TRUE(kit.tapRow(kit.page->tableView(), 1)) << c.name;
        ASSERT_TRUE(kit.waitSent(kTake, 1)) << c.name;
        // A recorded request does not mean that its reply has been handled, so the toast is
        // awaited before the row heights are read.
        ASSERT_TRUE(kit.waitFor([&] { return ListKit::lastToast(*kit.page->view()).has_value(); })) << c.name;
        const auto request = kit.sdk.fake.lastRequest(kTake);
        ASSERT_TRUE(request->scrambled);
        // A json number and a json string never compare equal, so sending "7" would fail here.
        EXPECT_EQ(request->params["cid"], json(7)) << "the coupon id goes as a number";
        EXPECT_EQ(request->params["username"], "player01");
        EXPECT_EQ(ListKit::lastToast(*kit.page->view()), c.toast) << c.name;
        EXPECT_EQ(kit.height(0), 110) << c.name;
        EXPECT_EQ(kit.height(1), c.hidden ? 0 : 110) << c.name;
        EXPECT_EQ(kit.height(2), 110) << c.name;
        // The row is folded from the take's own reply, without loading the list afresh.
        EXPECT_EQ(kit.sent(kCentre), 1u) << "the list is not asked again";
        if (!c.hidden) {
            // The row stays tappable and takes the coupon on the next tap.
            kit.sdk.fake.clearFault(kTake);
            // This reply has no "b": "a" being 1 is enough for the take to count.
            kit.sdk.fake.setReply(kTake, {{"a", 1}});
            ASSERT_TRUE(kit.tapRow(kit.page->tableView(), 1)) << c.name;
            ASSERT_TRUE(kit.waitSent(kTake, 2)) << c.name;
            EXPECT_TRUE(kit.waitFor([&] { return kit.height(1) == 0; })) << c.name;
        }
    }
}

// A taken coupon's row folds to nothing and the footer moves up under the rows still shown, where
// it stayed at the list's old end and left a row's height of empty space above it.
TEST(CouponCentre, TheFooterFollowsTheRowsUpWhenACouponIsTaken) {
    // Covers a fold between two shown rows and one at the very end of the list.
    for (int taken : {1, 2}) {
        SCOPED_TRACE(taken);
        CentreKit kit(centreReply(json::array({coupon(5, "0"), coupon(7, "0"), coupon(9, "0")})),
                      ui::Screen{{0, 0, 375, 667}, 2, ui::Orientation::Portrait, {}});
        kit.sdk.fake.setReply(kTake, {{"a", 1}, {"b", "ok"}});
        auto& table = kit.page->tableView();
        ASSERT_TRUE(kit.tapRow(table, taken));
        ASSERT_TRUE(kit.waitFor([&] { return kit.height(taken) == 0; }));
        // The height can reach 0 before the footer has its new place, so pending work and layout
        // are finished before positions are compared.
        kit.settle();
        kit.window().layoutIfNeeded();
        // Three rows less the folded one leave two row heights of content, and the footer starts
        // exactly there.
        EXPECT_EQ(table.contentSize().height, 2 * HVSuCouponVC::kRowHeight);
        ASSERT_NE(kit.page->refreshFooter(), nullptr);
        const ui::View& footer = *kit.page->refreshFooter();
        EXPECT_EQ(footer.frame().minY(), table.contentSize().height) << "no gap above the footer";
        // Compares addresses, so the footer found on screen must be this page's own and not merely
        // one with the same id.
        EXPECT_EQ(ui::testing::findShownView(kit.f.app.windows(), "refresh_footer"), &footer);
    }
}

TEST(CouponCentre, TakingAllEmptiesTheListUntilItIsOpenedAgain) {
    CentreKit kit(centreReply(json::array({coupon(5, "0"), coupon(7, "0")})));
    // The refusal comes first: its text is shown and both rows stay, which proves that the later
    // emptying is due to the accepted reply.
    kit.sdk.fake.setReply(kTakeAll, {{"a", 0}, {"b", "今日已领取"}});
    auto* takeAll = static_cast<ui::Button*>(kit.page->view()->viewWithAccessibilityId("hv.coupons.takeAll"));
    ASSERT_NE(takeAll, nullptr);
    takeAll->sendActions(ui::ControlEvent::TouchUpInside);
    ASSERT_TRUE(kit.waitSent(kTakeAll, 1));
    EXPECT_EQ(ListKit::lastToast(*kit.page->view()), "今日已领取");
    EXPECT_EQ(kit.page->tableView().numberOfRows(0), 2);

    kit.sdk.fake.setReply(kTakeAll, {{"a", 1}, {"b", "ok"}});
    kit.page->getAllCoupons();
    ASSERT_TRUE(kit.waitSent(kTakeAll, 2));
    EXPECT_EQ(kit.lastParams(kTakeAll), json({{"gid", "g-42"}, {"username", "player01"}}));
    EXPECT_EQ(ListKit::lastToast(*kit.page->view()), "领取成功");
    // Taking all removes the rows from the table, whereas taking one keeps its row at height 0.
    EXPECT_EQ(kit.page->tableView().numberOfRows(0), 0);
    EXPECT_EQ(kit.sent(kCentre), 1u);

    kit.sdk.fake.setReply(kCentre, centreReply(json::array({coupon(5, "1"), coupon(7, "1")})));
    auto again = kit.open(std::make_shared<HVSuCouponVC>(kit.context()), kCentre);
    // A newly opened page loads the list again. Both coupons are now marked taken, yet they count
    // as two rows, because folding does not remove them.
    EXPECT_EQ(again->tableView().numberOfRows(0), 2);
}

TEST(CouponCentre, TheBoxControlOpensTheBoxPageAndTheBarButtonPushesMyCoupons) {
    CentreKit kit(centreReply(json::array()));
    kit.sdk.vale.iosWapBoxUrl = "holvetbox://open?game=g-42";
    kit.page->goToBox();
    EXPECT_EQ(kit.f.launched, std::vector<std::string>{"holvetbox://open?game=g-42"});
    // The pushed page sends its first request on opening, so the reply must be ready before the
    // button is pressed.
    kit.sdk.fake.setReply(kMine, {{"lists", json::array()}, {"now_page", 1}, {"total_page", 1}});
    kit.page->navBtn().sendActions(ui::ControlEvent::TouchUpInside);
    ASSERT_TRUE(kit.waitSent(kMine, 1));
    EXPECT_EQ(kit.nav->topViewController()->kind(), "HVSuMyCouponVC");
}

// The header row, the rows and the box control keep out of a cutout's side strips.
TEST(CouponCentre, NothingOfThePageLiesInTheSideStripsOfAScreenWithACutout) {
    // Neither coupon counts as taken, so both rows have a height and take part in the check.
    CentreKit kit(centreReply(json::array({coupon(5, nullptr), coupon(7, "0")})), hv::testing::cutoutLandscape());
    // The window is laid out before the table so that the rows get their cells at the final width
    // before the strips are examined.
    kit.window().layoutIfNeeded();
    kit.page->tableView().layoutIfNeeded();
    EXPECT_EQ(ui::testing::drawnInUnsafeStrips(kit.f.app.windows(), *kit.page->view(), kit.services->fonts(), kit.services->images()),
              std::vector<std::string>{});
}

// Builds an own-coupons reply in which the amount stands for the id, so {10, 20} gives rows of 10
// and 20. An empty list gives a valid page without rows, which the cap test then fills itself.
json mine(std::initializer_list<int> cids, int now, int total) {
    json rows = json::array();
    for (int cid : cids)
        rows.push_back({{"gamename", "星海"},
                        {"coupon_money", std::to_string(cid)},
                        {"pay_money", "100"},
                        {"end_time", "2026-12-31"}});
    return {{"lists", rows}, {"now_page", now}, {"total_page", total}};
}

// The game and app ids are set before opening because the first request already sends them as
// "gid" and "appid".
struct MineKit : ListKit {
    std::shared_ptr<HVSuMyCouponVC> page;
    explicit MineKit(const json& reply) {
        sdk.vale.setGameID(std::string("g-42"));
        sdk.vale.setAppID(std::string("app-7"));
        sdk.fake.setReply(kMine, reply);
        page = open(std::make_shared<HVSuMyCouponVC>(context()), kMine);
    }
    // Returns the row's background image name. A missing cell gives "<no cell>", so a search for
    // an image name fails with a readable value instead of reading through a null pointer.
    std::string background(int row) {
        page->tableView().layoutIfNeeded();
        auto* cell = dynamic_cast<hv::HVSuMyCouponCell*>(page->tableView().cellForRow({0, row}));
        return cell ? cell->bgPic().imageName() : "<no cell>";
    }
};

TEST(MyCoupons, TabsSendTheirStatusAndRedrawEveryRowWhenTheReplyArrives) {
    MineKit kit(mine({10, 20}, 1, 1));
    auto& page = *kit.page;
    EXPECT_EQ(page.navTitleL().text(), "我的抵扣券");
    EXPECT_EQ(kit.lastParams(kMine), json({{"username", "player01"},
                                           {"gid", "g-42"},
                                           {"cpsId", "cps-9"},
                                           {"appid", "app-7"},
                                           {"status", "1"},
                                           {"pagecode", "1"}}));
    auto* cell = dynamic_cast<hv::HVSuMyCouponCell*>(page.tableView().cellForRow({0, 1}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->moneyL().text(), "¥20");
    EXPECT_EQ(cell->manL().text(), "满100可用");
    EXPECT_EQ(cell->showL().text(), "满100减20") << "the threshold is named before the amount";
    EXPECT_EQ(cell->nameL().text(), "星海可用");
    EXPECT_EQ(cell->timeL().text(), "2026-12-31到期");
    EXPECT_NE(kit.background(0).find("hv_tab_myCouponBg1.png"), std::string::npos);

    auto* usable = static_cast<ui::Button*>(page.topView().viewWithTag(HVSuMyCouponVC::kUsableTag));
    auto* unusable = static_cast<ui::Button*>(page.topView().viewWithTag(HVSuMyCouponVC::kUnusableTag));
    // The selected tab sends nothing (a disabled button takes no action, and btnClick ignores it too).
    page.btnClick(*usable);
    kit.settle();
    EXPECT_EQ(kit.sent(kMine), 1u);

    // Three rows replace two, so the row count alone tells whether the new tab's reply has been
    // taken.
    kit.sdk.fake.setReply(kMine, mine({30, 40, 50}, 1, 1));
    unusable->sendActions(ui::ControlEvent::TouchUpInside);
    // The status and the selected button change at the tap, before any reply; the rows follow
    // later.
    EXPECT_EQ(page.status(), "0");
    EXPECT_EQ(page.nowBtn(), unusable);
    EXPECT_FALSE(unusable->enabled());
    EXPECT_TRUE(usable->enabled());
    // Until the reply comes the old rows keep their tab's look, also when they are drawn afresh.
    page.tableView().reloadData();
    EXPECT_NE(kit.background(0).find("hv_tab_myCouponBg1.png"), std::string::npos);
    ASSERT_TRUE(kit.waitSent(kMine, 2));
    EXPECT_EQ(kit.lastParams(kMine)["status"], "0");
    // The other tab starts from its own first page.
    EXPECT_EQ(kit.lastParams(kMine)["pagecode"], "1");
    ASSERT_EQ(page.tableView().numberOfRows(0), 3);
    // The digit in the image name matches the status the rows were loaded with: Bg1 for "1" and
    // Bg0 for "0". Each row is checked, since one left undrawn would keep the old tab's look.
    for (int row = 0; row < 3; ++row)
        EXPECT_NE(kit.background(row).find("hv_tab_myCouponBg0.png"), std::string::npos) << row;
    EXPECT_EQ(page.indicator().center().x, unusable->center().x);
}

TEST(MyCoupons, AFailedNextPageIsAskedForAgain) {
    MineKit kit(mine({1, 2}, 1, 3));
    auto& page = *kit.page;
    ASSERT_EQ(page.page, 1);
    ASSERT_EQ(page.totalPage, 3);

    // Each step pulls the footer once. A next page counts only with both its rows and its page
    // number, so the first three steps leave page 1 with two rows and ask for "2" again. Pages 2
    // and 3 then add one row each, giving three and four.
    struct Step {
        const char* name;
        std::optional<json> reply;  // none: the connection drops
        int pagecodeSent, pageAfter;
        size_t rowsAfter;
    } steps[] = {
        {"dropped", std::nullopt, 2, 1, 2},
        {"without rows", json{{"now_page", 2}}, 2, 1, 2},
        {"without its page", json{{"lists", json::array({json::object()})}}, 2, 1, 2},
        {"taken", mine({3}, 2, 3), 2, 2, 3},
        {"last", mine({4}, 3, 3), 3, 3, 4},
    };
    // The opening request is already counted, so the first pull is number 2.
    size_t requests = 1;
    for (const auto& s : steps) {
        if (s.reply) {
            // A fault set by an earlier step would still drop the connection, so it is cleared
            // before the reply is set.
            kit.sdk.fake.clearFault(kMine);
            kit.sdk.fake.setReply(kMine, *s.reply);
        } else {
            kit.sdk.fake.setFault(kMine, hv::fake::Fault::DropConnection);
        }
        page.tableViewDidTriggerFooterRefresh();
        ASSERT_TRUE(kit.waitSent(kMine, ++requests)) << s.name;
        // Waits for the reply to be handled, not just for the request to be sent, so that the next
        // step starts from a footer at rest.
        ASSERT_TRUE(kit.waitFor([&] { return !page.isFooterRefreshing(); }));
        EXPECT_EQ(kit.lastParams(kMine)["pagecode"], std::to_string(s.pagecodeSent)) << s.name;
        EXPECT_EQ(page.page, s.pageAfter) << s.name;
        EXPECT_EQ(page.dataSource.size(), s.rowsAfter) << s.name;
    }
    EXPECT_EQ(page.refreshFooter()->state(), hv::RefreshFooter::State::NoMoreData);
    EXPECT_EQ(page.refreshFooter()->shownText(), "已全部加载完毕");
}

TEST(MyCoupons, RepliesPastTheCapsAreCutWithALogLine) {
    json first = mine({}, 1, 40);
    // The amounts are the row indexes 0 to 149. Keeping the first 100 makes "99" the last one, so
    // the cut falls on the tail and the log names 150 - 100 = 50 dropped.
    for (int i = 0; i < 150; ++i) first["lists"].push_back({{"coupon_money", std::to_string(i)}});
    MineKit kit(first);
    auto& page = *kit.page;
    ASSERT_EQ(page.dataSource.size(), 100u);
    EXPECT_EQ(page.dataSource.back()["coupon_money"], "99");
    ASSERT_FALSE(kit.logs.empty());
    EXPECT_NE(kit.logs.back().find("50 dropped"), std::string::npos) << kit.logs.back();

    // Next pages of 100 fill the list to 2,000 rows; then paging stops.
    json next = mine({}, 0, 40);
    // With 120 rows each next page is over the limit of 100 too. Pages 2 to 20 add 19 x 100 rows
    // to the first 100, which makes exactly 2,000.
    for (int i = 0; i < 120; ++i) next["lists"].push_back({{"coupon_money", "n"}});
    size_t requests = 1;
    for (int p = 2; p <= 20; ++p) {
        next["now_page"] = p;
        kit.sdk.fake.setReply(kMine, next);
        page.tableViewDidTriggerFooterRefresh();
        ASSERT_TRUE(kit.waitSent(kMine, ++requests)) << p;
        // The page number moves when the reply is taken. Without this wait the next pull could
        // start while the previous one is still under way.
        ASSERT_TRUE(kit.waitFor([&] { return page.page == p; })) << p;
    }
    EXPECT_EQ(page.dataSource.size(), 2000u);
    // The replies announce 40 pages, so at page 20 it is the full list, not the page count, that
    // ends paging.
    ASSERT_TRUE(kit.waitFor([&] { return page.refreshFooter()->state() == hv::RefreshFooter::State::NoMoreData; }));
    // Calling the footer handler directly still sends a request although the footer has stopped.
    // The page number moves to 21, but the list has no room left, so all 120 rows are dropped and
    // logged.
    next["now_page"] = 21;
    kit.sdk.fake.setReply(kMine, next);
    page.tableViewDidTriggerFooterRefresh();
    ASSERT_TRUE(kit.waitSent(kMine, ++requests));
    ASSERT_TRUE(kit.waitFor([&] { return page.page == 21; }));
    EXPECT_EQ(page.dataSource.size(), 2000u);
    EXPECT_NE(kit.logs.back().find("120 dropped"), std::string::npos) << kit.logs.back();
}

}  // namespace

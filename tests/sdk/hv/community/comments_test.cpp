// The comments page and the comment detail: sorting, refusals, paging with caps, the cells'
// ribbon, badges and like, posting comments and replies, and the record the two pages share.
#include "sdk/hv/community/comment_detail.h"
#include "sdk/hv/community/comment_list.h"
#include "sdk/hv/core/page_text.h"
#include "sdk/hv/ui/hex_color.h"
#include "sdk/hv/web/sdk_web_page.h"

#include "community_kit.h"

#include "tests/support/screen_check.h"

namespace {

namespace ui = platform::ui;
using hv::HVPingCell;
using hv::HVPingModel;
using hv::HVPingTwoVC;
using hv::HVPingVC;
using hv::testing::CommunityKit;
using nlohmann::json;

// Runs the comments page and the comment detail against a fake server whose rows, refusals and
// dropped connections each test sets up beforehand. A test acts on a page, waits until a path has
// been requested a given number of times, then checks the parameters sent, the records held and
// what cells and toasts show. The list and the detail opened from it hold the same record, so a
// like made in one is visible in the other. Request counts run from the start of a kit and include
// failed requests, so each wait asks for one more than the last. Replies have to be set before the
// action that fetches them.
constexpr const char* kCommentsPath = "Sdkcomments/get";
constexpr const char* kReplies = "Sdkcomments/listscomments";
constexpr const char* kPost = "Sdkcomments/commit";
constexpr const char* kLike = "Sdkcomments/good";

// Builds one server row, unliked, with 7 likes and no badges. The day is id % 9 + 1, so dates rise
// with the id only within a run of nine: id 8 gives 12-09, id 9 gives 12-01. Tests that sort by
// time need ids from one such run.
json comment(int id, json extra = json::object()) {
    json row = {{"id", id},
                {"full_name", "玩家" + std::to_string(id)},
                {"content", "评论内容" + std::to_string(id)},
                {"createtime", "12-0" + std::to_string(id % 9 + 1) + " 10:00"},
                {"plpic", ""},
                {"avatar", ""},
                {"number_reply", 0},
                {"good", 7},
                {"isgood", 0},
                {"level", 0},
                {"goldcoin", 0},
                {"vippic", ""},
                {"paypic", json::array()}};
    // Keys in extra replace the defaults whole, nested values included, and may change a value's
    // type, such as a level given as a string.
    row.update(extra);
    return row;
}

// Consecutive ids beginning at first: comments(2, 40) gives 40 and 41. Different starts keep
// replies and comments apart in the checks.
json comments(int count, int first = 1) {
    json rows = json::array();
    for (int i = first; i < first + count; ++i) rows.push_back(comment(i));
    return rows;
}

struct CommentsKit : CommunityKit {
    // Made before the constructor's body runs, with the context of the base kit, which is complete
    // by then. The body may still change the screen before the page is opened.
    std::shared_ptr<HVPingVC> page = std::make_shared<HVPingVC>(context());

    explicit CommentsKit(const json& rows, int perPage = 10, std::optional<ui::Screen> screen = std::nullopt) {
        if (screen) useScreen(*screen);
        // The rows must be in place before the page opens, because opening it sends the first
        // request. That request counts as number 1, which is why later waits begin at 2.
        sdk.fake.setListRows(kCommentsPath, rows, perPage);
        // Replies are empty unless a test sets others before it opens the detail.
        sdk.fake.setListRows(kReplies, json::array(), 10);
        open(page, kCommentsPath);
        flush();
    }
    // A table has cells only for rows on the screen, so the row is scrolled into view and laid out
    // before it is looked up. A missing cell or one of another type throws, as there is no
    // reference to return.
    HVPingCell& cell(int row) {
        page->tableView().scrollToRow({0, row}, ui::ScrollPosition::Top, false);
        page->tableView().layoutIfNeeded();
        auto* found = dynamic_cast<HVPingCell*>(page->tableView().cellForRow({0, row}));
        if (!found) throw std::runtime_error("no cell for row " + std::to_string(row));
        return *found;
    }
    // Toasts fade after two seconds: this lets less time pass than flush().
    void waitFor(const char* path, size_t count) { waitSent(path, count); }
    std::optional<std::string> toastOn(ui::ViewController& on) { return lastToast(*on.view()); }
    // Opens the row's detail page and waits for its replies.
    HVPingTwoVC& openDetail(int row) {
        // The count is read before the tap, so the helper also works when a detail is opened a
        // second time: it waits for one request more than there were.
        const size_t before = sent(kReplies);
        // EXPECT instead of ASSERT, because a fatal assertion returns without a value and cannot
        // be used in a function that returns a reference.
        EXPECT_TRUE(tapRow(page->tableView(), row));
        waitFor(kReplies, before + 1);
        auto* detail = dynamic_cast<HVPingTwoVC*>(nav->topViewController());
        EXPECT_NE(detail, nullptr);
        return *detail;
    }
};

TEST(Comments, StartsByPopularityAndSortingByTimeSendsPxZero) {
    CommentsKit kit(comments(3));
    auto& page = *kit.page;
    EXPECT_EQ(page.menu().title(), "按热度");
    EXPECT_EQ(page.flag, 1);
    // Sorting by popularity is flag 1 and goes out as the string "1" in px. Comparing the whole
    // object also catches a parameter that is added or lost.
    EXPECT_EQ(kit.lastParams(kCommentsPath), json({{"appid", "app-7"},
                                           {"gid", "g-42"},
                                           {"username", "player01"},
                                           {"cpsId", "cps-9"},
                                           {"px", "1"},
                                           {"pagecode", "1"}}));
    EXPECT_EQ(page.menu().dataSource.numberOfOptions(), 2);
    EXPECT_EQ(page.menu().dataSource.heightOfOption(0), 30);
    EXPECT_EQ(page.menu().dataSource.titleOfOption(0), "按时间");
    EXPECT_EQ(page.models().size(), 3u);
    EXPECT_TRUE(page.showRefreshHeader());

    // Set before the choice, because choosing an option sends a request at once. The new ids 40
    // and 41 make it visible that the old rows 1 to 3 are gone.
    kit.sdk.fake.setListRows(kCommentsPath, comments(2, 40), 10);
    page.menu().chooseOption(0);
    kit.waitFor(kCommentsPath, 2);
    EXPECT_EQ(page.flag, 0);
    EXPECT_EQ(page.menu().title(), "按时间");
    EXPECT_EQ(kit.lastParams(kCommentsPath)["px"], "0");
    // A new order starts again at the first page; going on from a later one would leave out rows.
    EXPECT_EQ(kit.lastParams(kCommentsPath)["pagecode"], "1");
    ASSERT_EQ(page.models().size(), 2u) << "the rows are replaced";
    // By time the server answers newest first: 41 (12-06) before 40 (12-05).
    EXPECT_EQ(page.models()[0]->Id, 41);
    EXPECT_EQ(kit.cell(0).face().nameL->text(), "玩家41");
}

TEST(Comments, ARefusedFirstPageShowsItsMessageAndLeavesRowsAndRefresh) {
    CommentsKit kit(comments(3));
    auto& page = *kit.page;
    // A reply with "a" at 0 is a refusal and "b" carries its message, which the page shows as a
    // toast.
    kit.sdk.fake.setReply(kCommentsPath, {{"a", 0}, {"b", "评论区维护中"}});
    page.refreshHeader()->beginRefreshing();
    kit.waitFor(kCommentsPath, 2);
    EXPECT_EQ(kit.toastOn(page), "评论区维护中");
    EXPECT_EQ(page.models().size(), 3u);
    EXPECT_TRUE(page.isHeaderRefreshing()) << "the pull-down is not ended";
    // A transport failure ends it; the rows stay.
    kit.sdk.fake.clearReply(kCommentsPath);
    kit.sdk.fake.setFault(kCommentsPath, hv::fake::Fault::DropConnection);
    // The header is still refreshing from the refusal, so the handler is called directly instead
    // of starting another pull.
    page.tableViewDidTriggerHeaderRefresh();
    kit.waitFor(kCommentsPath, 3);
    EXPECT_FALSE(page.isHeaderRefreshing());
    EXPECT_EQ(page.models().size(), 3u);
}

TEST(Comments, PagingRetriesAFailedOrHollowNextPageAndKeepsToTheCaps) {
    // 25 rows at 10 a page make three pages, so there is a next page to ask for.
    CommentsKit kit(comments(25));
    auto& page = *kit.page;
    // The reply claims success but holds no rows. The page must treat it like a failure and step
    // its counter back from 2 to 1, or the next try would ask for page 3 and rows 11 to 20 would
    // be missing.
    kit.sdk.fake.setReply(kCommentsPath, {{"a", 1}, {"b", "ok"}});  // no "c"
    page.tableViewDidTriggerFooterRefresh();
    kit.waitFor(kCommentsPath, 2);
    EXPECT_EQ(page.page, 1) << "the page goes back instead of to 0";
    EXPECT_EQ(page.models().size(), 10u);
    kit.sdk.fake.clearReply(kCommentsPath);
    page.tableViewDidTriggerFooterRefresh();
    kit.waitFor(kCommentsPath, 3);
    EXPECT_EQ(kit.lastParams(kCommentsPath)["pagecode"], "2");
    EXPECT_EQ(page.models().size(), 20u) << "no row twice";
    // Index 10 is the first row of the second page, so id 11 shows that page 2 was joined directly
    // after page 1.
    EXPECT_EQ(page.models()[10]->Id, 11);

    // The server puts all 150 rows into one reply, and the page keeps no more than
    // kMaxRowsPerReply of them.
    CommentsKit big(comments(150), 150);
    EXPECT_EQ(big.page->models().size(), hv::AccountListPage::kMaxRowsPerReply);
}

TEST(Comments, CellsShowRibbonsBadgesAndLikes) {
    struct Case {
        const char* name;
        // Level and goldcoin come as numbers in one case and as strings in the next, and both must
        // be read. For the payer badge, paypic is an object with a picture instead of the default
        // empty array.
        json extra;
        bool ribbon;
        const char* ribbonColour;
        // The level goes into the picture's file name. From "3/../../x" only the leading 3 may get
        // there, so the text cannot lead to another path.
        const char* ribbonArt;
        bool vip;
        bool payer;
        // The payer badge sits at 5 when it is alone and moves to 60 when the VIP badge stands
        // before it. It is compared only in cases that show the badge.
        double payerLeft;
        bool liked;
    } cases[] = {
        {"plain", json::object(), false, "", "", false, false, 5, false},
        {"level 1", {{"level", 1}, {"goldcoin", 50}}, true, "#6137E7", "hv_tab_ping_gold1.png", false, false, 5, false},
        {"level 2", {{"level", "2"}, {"goldcoin", "80"}}, true, "#e6a04d", "hv_tab_ping_gold2.png", false, false, 5,
         false},
        {"a level naming a path", {{"level", "3/../../x"}}, true, "#e6a04d", "hv_tab_ping_gold3.png", false, false, 5,
         false},
        {"payer alone", {{"paypic", {{"pic", "http://127.0.0.1:9/p.png"}}}}, false, "", "", false, true, 5, false},
        {"payer beside VIP",
         {{"paypic", {{"pic", "http://127.0.0.1:9/p.png"}}}, {"vippic", "http://127.0.0.1:9/v.png"}},
         false, "", "", true, true, 60, false},
        {"liked", {{"isgood", 1}}, false, "", "", false, false, 5, true},
    };
    json rows = json::array();
    // Case i becomes id i + 1 and is read back from row i, so the table's order ties each
    // expectation to its row.
    for (size_t i = 0; i < std::size(cases); ++i) rows.push_back(comment(static_cast<int>(i) + 1, cases[i].extra));
    CommentsKit kit(rows);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        auto& face = kit.cell(static_cast<int>(i)).face();
        EXPECT_EQ(face.goldView->hidden(), !c.ribbon) << c.name;
        if (c.ribbon) {
            EXPECT_EQ(face.goldL->style().color, hv::colorWithHexString(c.ribbonColour)) << c.name;
            EXPECT_NE(face.goldPicView->imageName().find(c.ribbonArt), std::string::npos) << c.name;
            EXPECT_EQ(face.goldL->text(), "奖励" + kit.page->models()[i]->goldcoin + "金币") << c.name;
        }
        EXPECT_EQ(face.vipPic->hidden(), !c.vip) << c.name;
        EXPECT_EQ(face.payPic->hidden(), !c.payer) << c.name;
        if (c.payer) {
            EXPECT_EQ(face.payPicLeft, c.payerLeft) << c.name;
        }
        // A liked comment has its button disabled, which is what keeps a second like from being
        // sent.
        EXPECT_EQ(face.goodBtn->enabled(), !c.liked) << c.name;
        EXPECT_NE(face.goodIcon->imageName().find(c.liked ? "hv_tab_ping_good1.png" : "hv_tab_ping_good0.png"),
                  std::string::npos)
            << c.name;
        EXPECT_EQ(face.numberL->text(), "7") << c.name;
        EXPECT_EQ(face.showL->text(), "评论内容" + std::to_string(i + 1)) << c.name;
    }
}

TEST(Comments, ALikeCountsOnceAndAFailedOneCanBeTriedAgain) {
    CommentsKit kit(comments(2));
    // A lost reply and a refusal change nothing.
    auto& lost = kit.cell(0).face();
    // Row 0 gets the lost reply and row 1 the refusal, so at the end row 0 also shows that a
    // failure left no count behind.
    kit.sdk.fake.setFault(kLike, hv::fake::Fault::DropConnection);
    ASSERT_TRUE(kit.tapCentre(*lost.goodBtn));
    kit.waitFor(kLike, 1);
    // Cleared before the next tap, so the second request reaches the refusal set for it.
    kit.sdk.fake.clearFault(kLike);
    EXPECT_TRUE(lost.goodBtn->enabled());
    EXPECT_EQ(lost.numberL->text(), "7");
    EXPECT_EQ(kit.page->models()[0]->isgood, 0);

    auto& face = kit.cell(1).face();
    kit.sdk.fake.setReply(kLike, {{"a", 0}, {"b", "稍后再试"}});
    ASSERT_TRUE(kit.tapCentre(*face.goodBtn));
    // The dropped request was counted too, so the refused one is number 2 and the successful one
    // below is number 3.
    kit.waitFor(kLike, 2);
    EXPECT_TRUE(face.goodBtn->enabled());
    EXPECT_EQ(face.numberL->text(), "7");
    EXPECT_EQ(kit.page->models()[1]->isgood, 0);
    EXPECT_EQ(kit.toastOn(*kit.page), std::nullopt) << "a failed like shows nothing";

    kit.sdk.fake.clearReply(kLike);
    // The same button is tapped again after the refusal, which works only because a failed like
    // leaves it enabled.
    ASSERT_TRUE(kit.tapCentre(*face.goodBtn));
    kit.waitFor(kLike, 3);
    EXPECT_EQ(kit.lastParams(kLike), json({{"username", "player01"}, {"appid", "app-7"}, {"comments_id", "2"}}));
    EXPECT_FALSE(face.goodBtn->enabled());
    EXPECT_EQ(face.numberL->text(), "8");
    EXPECT_NE(face.goodIcon->imageName().find("hv_tab_ping_good1.png"), std::string::npos);
    // The record changes along with the label, from 7 to 8. Without that a reused or reloaded cell
    // would show the old count again.
    EXPECT_EQ(kit.page->models()[1]->good, 8);
    EXPECT_EQ(kit.page->models()[0]->good, 7) << "the lost like left its row alone";
}

TEST(Comments, PostsGoOutAsTypedAndShowTheServersMessage) {
    CommentsKit kit(comments(1));
    auto& bar = kit.page->inputView();
    // An emoji from the emoji keyboard and text typed after it.
    bar.toggleKeyboardDidClick();
    kit.flush();
    ASSERT_TRUE(kit.tapCentre(*bar.stickerKeyboard().emojiKeys()[0]));
    bar.textView().insertText("好评");
    ASSERT_TRUE(kit.tapCentre(bar.stickerKeyboard().sendKey()));
    kit.waitFor(kPost, 1);
    // The emoji goes out as its own character in front of the typed text, with no placeholder or
    // picture name in its place.
    EXPECT_EQ(kit.lastParams(kPost), json({{"gid", "g-42"},
                                           {"username", "player01"},
                                           {"appid", "app-7"},
                                           {"content", "\U0001F620好评"},
                                           {"cpsId", "cps-9"}}));
    EXPECT_EQ(kit.toastOn(*kit.page), "评论成功，审核后显示");
    // After a successful post the page empties the box and closes the keyboard. The list is not
    // fetched again, as the new comment waits for approval.
    EXPECT_EQ(bar.plainText(), "");
    EXPECT_FALSE(bar.isFirstResponder());
    EXPECT_EQ(kit.sent(kCommentsPath), 1u) << "no reload after posting";

    // Nothing typed: an empty comment goes out and the refusal shows.
    bar.sendBtn().sendActions(ui::ControlEvent::TouchUpInside);
    // An empty text is not held back by the page. The refusal comes from the server, and its
    // message is shown as it is.
    kit.waitFor(kPost, 2);
    EXPECT_EQ(kit.lastParams(kPost)["content"], "");
    EXPECT_EQ(kit.toastOn(*kit.page), "评论内容不能为空");

    kit.sdk.fake.setFault(kPost, hv::fake::Fault::DropConnection);
    bar.sendBtn().sendActions(ui::ControlEvent::TouchUpInside);
    kit.waitFor(kPost, 3);
    // With the connection dropped there is no server message to show, so the page uses a text of
    // its own.
    EXPECT_EQ(kit.toastOn(*kit.page), "服务器错误");
}

TEST(Comments, TheHeaderHeightIsMeasuredOnceAndOverlongTextIsCutForIt) {
    CommentsKit kit(comments(1));
    auto& fonts = kit.services->fonts();
    HVPingModel model;
    model.content = "一条不长的评论";
    const double first = model.headH(fonts, 375);
    // The text is measured at size 13 in a width of 343, which is 375 less 32 for the margins. The
    // fixed parts around the text add 147.5.
    EXPECT_DOUBLE_EQ(first, hv::getHeightWithText(fonts, model.content, 343, 13) + 147.5);
    model.content = std::string(3000, 'x');
    // The first result is stored in the record, so later content does not change it. A test that
    // needs another height needs a new record.
    EXPECT_DOUBLE_EQ(model.headH(fonts, 375), first) << "kept";

    HVPingModel longOne, cut;
    for (int i = 0; i < 2500; ++i) longOne.content += "长";
    for (int i = 0; i < 2000; ++i) cut.content += "长";
    // 2500 and 2000 characters give the same height, so text beyond the first 2000 adds nothing to
    // the measurement. Two new records are used because each keeps its first height.
    EXPECT_DOUBLE_EQ(longOne.headH(fonts, 375), cut.headH(fonts, 375));
}

TEST(CommentDetail, ShowsTheListsRecordAndItsRepliesAndALikeShowsInBoth) {
    CommentsKit kit(comments(3));
    // Replies get ids from 100, so they cannot be mistaken for the list's comments 1 to 3.
    kit.sdk.fake.setListRows(kReplies, comments(2, 100), 10);
    auto& detail = kit.openDetail(1);
    // This compares pointers. A copy with equal values would fail, and a like made here would then
    // not reach the list.
    EXPECT_EQ(detail.headModel(), kit.page->models()[1]) << "the same record, not a copy";
    EXPECT_EQ(detail.navTitleL().text(), "评论");
    // Row 1 holds comment 2, and its id goes out as comments_id. Replies carry no px, as they have
    // no choice of order.
    EXPECT_EQ(kit.lastParams(kReplies), json({{"appid", "app-7"},
                                              {"gid", "g-42"},
                                              {"username", "player01"},
                                              {"cpsId", "cps-9"},
                                              {"comments_id", "2"},
                                              {"pagecode", "1"}}));
    EXPECT_FALSE(detail.showRefreshHeader());
    EXPECT_TRUE(detail.showRefreshFooter());
    EXPECT_EQ(detail.models().size(), 2u);
    EXPECT_EQ(detail.tableView().tableHeaderView(), &detail.headView());
    EXPECT_DOUBLE_EQ(detail.headView().frame().size.height, detail.headModel()->cachedHeadH());
    EXPECT_EQ(detail.tableView().frame().minY(), 64);
    EXPECT_DOUBLE_EQ(detail.inputView().frame().maxY(), detail.view()->bounds().size.height);

    ASSERT_TRUE(kit.tapCentre(*detail.headView().face().goodBtn));
    kit.waitFor(kLike, 1);
    EXPECT_EQ(detail.headView().face().numberL->text(), "8");
    EXPECT_FALSE(detail.headView().face().goodBtn->enabled());
    // openDetail hands out a bare reference and keeps no owner, so detail is not used after this
    // pop.
    kit.nav->popViewController(false);
    kit.flush();
    EXPECT_EQ(kit.page->models()[1]->isgood, 1);
    EXPECT_EQ(kit.page->models()[1]->good, 8);
    const ui::IndexPath paths[] = {{0, 1}};
    // The row is rebuilt from the shared record, so the cell must now show what was liked on the
    // other page.
    kit.page->tableView().reloadRows(paths);
    EXPECT_FALSE(kit.cell(1).face().goodBtn->enabled());
    EXPECT_EQ(kit.cell(1).face().numberL->text(), "8");

    // A like in the list shows in the detail opened again, with the height kept.
    const double height = kit.page->models()[1]->cachedHeadH();
    ASSERT_TRUE(kit.tapCentre(*kit.cell(2).face().goodBtn));
    kit.waitFor(kLike, 2);
    // A second detail page, made for row 2, takes the like from the record and not from its own
    // request.
    auto& again = kit.openDetail(2);
    EXPECT_FALSE(again.headView().face().goodBtn->enabled());
    EXPECT_EQ(again.headView().face().numberL->text(), "8");
    kit.nav->popViewController(false);
    kit.flush();
    EXPECT_EQ(kit.page->models()[1]->cachedHeadH(), height);
}

TEST(CommentDetail, AReplyCarriesPidAndIsNotShownUntilReloaded) {
    CommentsKit kit(comments(2));
    auto& detail = kit.openDetail(0);
    EXPECT_TRUE(detail.models().empty()) << "a comment without replies";
    auto& bar = detail.inputView();
    ASSERT_TRUE(bar.textView().becomeFirstResponder());
    bar.textView().insertText("同意");
    bar.textView().pressReturn();
    kit.waitFor(kPost, 1);
    // A reply goes to the same path as a comment. What makes it a reply is pid, the id of the
    // comment it answers, here 1 for row 0.
    EXPECT_EQ(kit.lastParams(kPost), json({{"gid", "g-42"},
                                           {"username", "player01"},
                                           {"appid", "app-7"},
                                           {"content", "同意"},
                                           {"pid", "1"},
                                           {"cpsId", "cps-9"}}));
    EXPECT_EQ(kit.toastOn(detail), "评论成功，审核后显示");
    EXPECT_TRUE(detail.models().empty());
    // Still only the request made on opening: posting does not fetch the replies again.
    EXPECT_EQ(kit.sent(kReplies), 1u);
}

TEST(CommentDetail, RepliesComePageByPageForTheirComment) {
    CommentsKit kit(comments(2));
    // 15 replies at 10 a page give two pages, with ids 200 to 214.
    kit.sdk.fake.setListRows(kReplies, comments(15, 200), 10);
    auto& detail = kit.openDetail(1);
    EXPECT_EQ(detail.models().size(), 10u);
    EXPECT_EQ(detail.totalPage, 2);
    detail.tableViewDidTriggerFooterRefresh();
    kit.waitFor(kReplies, 2);
    // The second request must name the same comment again, or the added rows could belong to
    // another one.
    EXPECT_EQ(kit.lastParams(kReplies)["pagecode"], "2");
    EXPECT_EQ(kit.lastParams(kReplies)["comments_id"], "2");
    EXPECT_FALSE(kit.lastParams(kReplies).contains("px"));
    EXPECT_EQ(detail.models().size(), 15u);
    // Ten rows come from page 1, so index 10 is the first of page 2: 200 + 10 = 210. The last five
    // rows bring the total to 15, and the footer then says that everything is loaded.
    EXPECT_EQ(detail.models()[10]->Id, 210);
    EXPECT_EQ(detail.refreshFooter()->shownText(), "已全部加载完毕");
}

TEST(CommentDetail, AHomeIndicatorMovesTheTableAndTheBar) {
    struct Case {
        ui::Insets safe;
        // Without insets the table starts at 64, with a safe top of 44 at 88. It moves by 24, not
        // by the whole 44.
        double top;
        double inset;
    } cases[] = {{{}, 64, 0}, {{44, 0, 34, 0}, 88, 34}};
    for (const auto& c : cases) {
        hv::testing::CommunityKit kit(c.safe);
        kit.sdk.fake.setListRows(kReplies, json::array(), 10);
        auto detail = std::make_shared<HVPingTwoVC>(kit.context());
        auto record = std::make_shared<HVPingModel>(HVPingModel::fromJson(comment(5)));
        // The record has to be set before the page opens, because the first request takes its
        // comments_id from it and the header shows it.
        detail->setHeadModel(record);
        kit.open(detail, kReplies);
        kit.flush();
        EXPECT_EQ(detail->tableView().frame().minY(), c.top);
        // The bar ends 34 above the page's bottom when there is a home indicator. The table must
        // end exactly where the bar begins, so no row lies hidden behind it.
        EXPECT_DOUBLE_EQ(detail->inputView().frame().maxY(), detail->view()->bounds().size.height - c.inset);
        EXPECT_DOUBLE_EQ(detail->tableView().frame().maxY(), detail->inputView().frame().minY());
    }
}

// The header row with its sort menu, the rows and the comment bar keep out of a cutout's side strips.
TEST(Comments, NothingOfThePageLiesInTheSideStripsOfAScreenWithACutout) {
    // The landscape screen goes in through the constructor, so it is in use before the page is
    // opened and laid out.
    CommentsKit kit(comments(2), 10, hv::testing::cutoutLandscape());
    kit.window().layoutIfNeeded();
    // The table gets a layout of its own after the window's, so that its cells have their final
    // frames before the strips are checked.
    kit.page->tableView().layoutIfNeeded();
    // Returns what is drawn inside the strips. An empty list is the pass, and otherwise the
    // failure message names the views concerned.
    EXPECT_EQ(ui::testing::drawnInUnsafeStrips(kit.f.app.windows(), *kit.page->view(), kit.services->fonts(),
                                             kit.services->images()),
              std::vector<std::string>{});
}

}  // namespace

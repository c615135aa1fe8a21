// The activities page and the server list: their requests, paging with a failed next page and
// the row caps, the empty-list note, the dynamic-opening note, the rows and an activity's page.
#include "sdk/hv/community/activities.h"
#include "sdk/hv/community/server_list.h"
#include "sdk/hv/core/endpoints.h"
#include "sdk/hv/ui/hex_color.h"
#include "sdk/hv/web/sdk_web_page.h"

#include "../accountlists/list_kit.h"

namespace {

namespace ui = platform::ui;
using hv::RefreshFooter;
using hv::testing::ListKit;
using nlohmann::json;

// Checks two paged lists, activities and servers, and the card layout that post lists share. The
// kits put rows or a fixed reply on the fake server, open the page through ListKit and then
// trigger the header or the footer, by call or by a drag. A header refresh asks for page 1 and
// replaces the rows, while a footer refresh asks for the next page and adds to them. A next page
// that fails must leave the page number and the rows as they were, so that the same page is asked
// for again. The layout test calls postCardLayout directly and needs no page or server.
const std::string kActivityList(hv::path::kActivities);
const std::string kServerPages(hv::path::kServerList);

// The colour has no "#" by default, the form in which the tag must also be understood. Taking i %
// 10 keeps the day at two digits: 12 gives "2026-12-02".
json activity(int i, std::string colour = "FF5A3C") {
    return {{"flag", "热门"},
            {"flag_color", colour},
            {"post_title", "活动" + std::to_string(i)},
            {"post_date", "2026-12-0" + std::to_string(i % 10)},
            {"pic1", ""},
            {"openurl", "http://127.0.0.1:9/activity/" + std::to_string(i)}};
}

// Numbers run on from the first: activities(1, 2) holds activities 1 and 2.
json activities(int from, int count) {
    json rows = json::array();
    for (int i = from; i < from + count; ++i) rows.push_back(activity(i));
    return rows;
}

// The status is json because it may arrive as a boolean or as a string.
json server(int i, json status) {
    return {{"servername", "双线" + std::to_string(i) + "服"}, {"day", "12-1" + std::to_string(i)}, {"hour", "10:00"},
            {"status", status}};
}

// The rows are stored on the fake server before the page opens, and the server cuts them into
// pages of perPage. With setListRows a test need not script a reply for each page.
struct ActivityKit : ListKit {
    std::shared_ptr<hv::HVActivityVC> page = std::make_shared<hv::HVActivityVC>(context());
    ActivityKit(json rows, int perPage) {
        sdk.fake.setListRows(kActivityList, std::move(rows), perPage);
        open(page, kActivityList);
    }
    // The note is judged by whether it sits directly in the page's view, so a note that was taken
    // out counts as not shown.
    bool noteShown() { return page->tempView().superview() == page->view().get(); }
};

TEST(Activities, SendsTheGameAndShowsTheRows) {
    ActivityKit kit(activities(1, 2), 10);
    auto& page = *kit.page;
    // A comparison of the whole object: a missing, extra or renamed parameter fails it.
    EXPECT_EQ(kit.lastParams(kActivityList), json({{"username", "player01"}, {"gid", "g-42"}, {"cpsId", "cps-9"},
                                                   {"appid", "app-7"}, {"type", "ios"}, {"pagecode", "1"}}));
    EXPECT_TRUE(page.showRefreshHeader());
    EXPECT_FALSE(kit.noteShown());
    page.tableView().layoutIfNeeded();
    // Row 1 is the second activity, so its title ends in 2 and its date in 02.
    auto* cell = dynamic_cast<hv::HVActivityCell*>(page.tableView().cellForRow({0, 1}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->nameL().text(), "活动2");
    EXPECT_EQ(cell->tagL().text(), "热门");
    EXPECT_EQ(cell->timeL().text(), "发布时间：2026-12-02");
    EXPECT_EQ(cell->tagL().backgroundColor(), hv::colorWithHexString("#FF5A3C"));
    EXPECT_GT(cell->frame().size.height, 200) << "the row is as high as its card";
    // With or without the leading "#".
    cell->setDic(activity(3, "#00AA00"));
    EXPECT_EQ(cell->tagL().backgroundColor(), ui::Color::hex(0x00AA00));
}

// A post card's picture keeps the art's shape on every list: above the words where the list shows
// such a card whole, else beside them, as high as the list lets it be and as wide as the words
// leave room for; the card never runs past a list that holds its words.
TEST(PostCards, ThePictureKeepsTheArtsShapeAboveOrBesideTheWords) {
    // Width is what the card may take, list the height of the list it is shown on, inset the
    // margin around the picture, and words the height of the text. Beside tells whether the text
    // should stand next to the picture or under it.
    struct Case {
        const char* name;
        double width, list, inset, words;
        bool beside;
    } cases[] = {
        {"activities upright", 345, 476, 0, 72, false},
        {"activities 667x375", 637, 184, 0, 72, true},
        {"activities 812x375", 694, 126, 0, 72, true},
        {"strategies upright", 343, 476, 10, 57, false},
        {"strategies 667x375", 635, 184, 10, 57, true},
        {"strategies on a taller landscape list", 635, 233, 10, 57, true},
        {"a list not yet laid out", 343, std::numeric_limits<double>::infinity(), 10, 57, false},
        {"a list lower than the words", 637, 60, 0, 72, true},
    };
    for (const Case& c : cases) {
        const hv::PostCardLayout card = hv::postCardLayout(c.width, c.list, c.inset, c.words);
        const ui::Rect& picture = card.picture;
        // Holds in both arrangements: the picture may shrink to fit, but it is never stretched.
        EXPECT_NEAR(picture.size.width / picture.size.height, hv::PostCardLayout::kArtAspect, 1e-9) << c.name;
        EXPECT_EQ(picture.minX(), c.inset) << c.name;
        EXPECT_EQ(picture.minY(), c.inset) << c.name;
        EXPECT_EQ(card.words.size.height, c.words) << c.name;
        if (c.beside) {
            EXPECT_GE(card.words.minX(), picture.maxX()) << c.name;
            EXPECT_GE(card.words.size.width, hv::PostCardLayout::kMinWordsWidth) << c.name;
            EXPECT_LE(card.words.maxY(), card.height) << c.name;
            // The higher of picture and words sets the height, with the inset above and below. For
            // strategies on a list 184 high the card may reach 168, which leaves at most 148 for
            // the picture.
            EXPECT_DOUBLE_EQ(card.height, std::max(picture.size.height, c.words) + 2 * c.inset) << c.name;
        } else {
            // Above the words the picture fills the card between the insets: 343 wide with an
            // inset of 10 gives 323.
            EXPECT_DOUBLE_EQ(picture.size.width, c.width - 2 * c.inset) << c.name;
            EXPECT_GE(card.words.minY(), picture.maxY()) << c.name;
            // In this arrangement the card ends where the words end, with no inset added below
            // them.
            EXPECT_DOUBLE_EQ(card.height, card.words.maxY()) << c.name;
        }
        // The card has to leave 16 points of the list free, but only where the words themselves
        // fit. A list of 60 leaves 44 for words of 72, so that case is exempt; the infinite list
        // meets the limit at any height.
        if (c.list - 16 >= c.words + 2 * c.inset) EXPECT_LE(card.height, c.list - 16) << c.name;
    }
}

TEST(Activities, AnEmptyListShowsTheNoteUntilAPullDownBringsRows) {
    ActivityKit kit(json::array(), 10);
    auto& page = *kit.page;
    ASSERT_TRUE(kit.noteShown());
    page.view()->layoutIfNeeded();
    kit.settle();
    EXPECT_EQ(ListKit::labelText(page.tempView(), "hv.activity.empty.text"), "此游戏暂无活动，敬请期待哦~");
    EXPECT_EQ(page.tempView().center(), page.tableView().center());
    // Replaces the empty list on the server; the page learns of it only through the next request.
    kit.sdk.fake.setListRows(kActivityList, activities(1, 1));
    page.tableViewDidTriggerHeaderRefresh();
    ASSERT_TRUE(kit.waitSent(kActivityList, 2));
    EXPECT_FALSE(kit.noteShown());
    EXPECT_EQ(page.dataSource.size(), 1u);
}

// One activity does not fill the list, yet a downward drag past the header reloads it, as with
// fifteen; a short pull does not.
TEST(Activities, ADownwardDragReloadsAListOfOne) {
    // With 10 to a page, 15 activities load 10 rows at first, against a list of a single row.
    for (int count : {1, 15}) {
        SCOPED_TRACE(count);
        ActivityKit kit(activities(1, count), 10);
        auto& table = kit.page->tableView();
        kit.window().layoutIfNeeded();
        const ui::Rect shown = table.convertRect(table.bounds(), nullptr);
        // From the middle of the list, clear of the navigation bar over its top.
        const double x = shown.minX() + shown.size.width / 2, y = shown.minY() + shown.size.height / 2 - 80;
        // A pull of 60 stays short of the header's trigger, so the count below is still the one
        // request from opening.
        ASSERT_TRUE(kit.f.app.windows().drag({x, y}, {x, y + 60}, 4));
        kit.settle();
        EXPECT_EQ(kit.sent(kActivityList), 1u);
        // The same start but 150 down, which is far enough to reload; the request asks for page 1
        // again.
        ASSERT_TRUE(kit.f.app.windows().drag({x, y}, {x, y + 150}, 6));
        ASSERT_TRUE(kit.waitSent(kActivityList, 2));
        EXPECT_EQ(kit.lastParams(kActivityList)["pagecode"], "1");
        EXPECT_FALSE(kit.page->isHeaderRefreshing());
        // Once the reload is over the list has to be back at its top. That is compared with
        // minOffset and not with 0, as a bar over the list can move its resting place.
        EXPECT_EQ(table.contentOffset().y, table.minOffset().y);
    }
}

TEST(Activities, PagingStopsAtTheLastPageAndAFailedNextPageIsAskedForAgain) {
    {
        // Two rows fit on one page of 10, so the footer is finished from the start. The inner
        // scope ends this kit before the next one is built.
        ActivityKit kit(activities(1, 2), 10);
        EXPECT_EQ(kit.page->refreshFooter()->state(), RefreshFooter::State::NoMoreData) << "one page of one";
    }
    // Six rows at two to a page give three pages, so there is a page to fail on and more to come
    // after it.
    ActivityKit kit(activities(1, 6), 2);
    auto& page = *kit.page;
    ASSERT_EQ(page.totalPage, 3);
    ASSERT_EQ(page.refreshFooter()->state(), RefreshFooter::State::Idle);
    kit.sdk.fake.setFault(kActivityList, hv::fake::Fault::DropConnection);
    page.tableViewDidTriggerFooterRefresh();
    ASSERT_TRUE(kit.waitSent(kActivityList, 2));
    EXPECT_EQ(kit.lastParams(kActivityList)["pagecode"], "2");
    EXPECT_EQ(page.page, 1) << "the failed page is put back";
    EXPECT_EQ(page.dataSource.size(), 2u);
    kit.sdk.fake.clearFault(kActivityList);
    // Page 2 comes first again because its failed request did not count; page 3 then ends the
    // list.
    for (const char* expected : {"2", "3"}) {
        // Counted before the trigger: its request may reach the server before the next line runs.
        const size_t asked = kit.sent(kActivityList);
        page.tableViewDidTriggerFooterRefresh();
        ASSERT_TRUE(kit.waitSent(kActivityList, asked + 1));
        EXPECT_EQ(kit.lastParams(kActivityList)["pagecode"], expected);
    }
    ASSERT_EQ(page.dataSource.size(), 6u);
    // Checks the order as well as the number, so a page added twice or skipped would show.
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(page.dataSource[i]["post_title"], "活动" + std::to_string(i + 1)) << "once each";
    EXPECT_EQ(page.refreshFooter()->state(), RefreshFooter::State::NoMoreData);
    EXPECT_EQ(page.refreshFooter()->shownText(), "已全部加载完毕");
    EXPECT_TRUE(kit.noteShown() == false) << "a next page leaves the note as it was";
}

TEST(Activities, ARepliesRowsStopAtTheCaps) {
    ListKit kit;
    // A fixed reply puts all 150 rows into one page, which the server's own paging would have
    // split. The page keeps no more than its cap for one reply.
    kit.sdk.fake.setReply(kActivityList, {{"lists", activities(1, 150)}, {"now_page", 1}, {"total_page", 5}});
    auto page = kit.open(std::make_shared<hv::HVActivityVC>(kit.context()), kActivityList);
    EXPECT_EQ(page->dataSource.size(), hv::AccountListPage::kMaxRowsPerReply);
}

TEST(Activities, ARowPushesItsPageAndBackReturnsToTheList) {
    ActivityKit kit(activities(1, 2), 10);
    // The tap goes through the window's hit test, so the row must really be reachable on screen.
    ASSERT_TRUE(kit.tapRow(kit.page->tableView(), 0));
    kit.settle();
    auto* web = dynamic_cast<hv::HVSuWebVC*>(kit.nav->topViewController());
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->url, "http://127.0.0.1:9/activity/1");
    // An activity's web page is given an empty name, unlike a message's, which carries the
    // message's title.
    EXPECT_EQ(web->name, "");
    EXPECT_TRUE(web->isShowSuperVc);
    // Going back from the web page as it was opened pops it, and the list page that comes up is
    // the same object as before.
    web->goBack();
    kit.settle();
    EXPECT_EQ(kit.nav->topViewController(), kit.page.get());
}

// The reply is fixed, not cut from stored rows, so the server repeats it for each request until a
// test sets another.
struct ServerKit : ListKit {
    std::shared_ptr<hv::HVServerVC> page = std::make_shared<hv::HVServerVC>(context());
    explicit ServerKit(const json& reply) {
        sdk.fake.setReply(kServerPages, reply);
        open(page, kServerPages);
    }
    // Lays the table out before asking for the cell, so that the returned cell shows current data.
    // The row must exist. EXPECT is used because ASSERT cannot stand in a function that returns a
    // value.
    hv::HVServerCell& cell(int row) {
        page->tableView().layoutIfNeeded();
        auto* cell = dynamic_cast<hv::HVServerCell*>(page->tableView().cellForRow({0, row}));
        EXPECT_NE(cell, nullptr);
        return *cell;
    }
};

TEST(ServerList, SendsOnlyTheGameAndShowsOpenAndNotOpenRows) {
    // True means open, while false and the string "0" both mean not open. A test for mere presence
    // or for a non-empty string would get the third row wrong.
    ServerKit kit({{"lists", json::array({server(1, true), server(2, false), server(3, "0")})},
                   {"now_page", 1}, {"total_page", 1}});
    // Unlike the activities request this one carries no username, and the comparison of the whole
    // object proves it.
    EXPECT_EQ(kit.lastParams(kServerPages), json({{"gid", "g-42"}, {"pagecode", "1"}}));
    EXPECT_FALSE(kit.page->showRefreshHeader());
    // The reply has no "auto", so no note stands above the rows.
    EXPECT_EQ(kit.page->tableView().tableHeaderView(), nullptr);
    EXPECT_EQ(kit.cell(0).serverL().text(), "双线1服");
    EXPECT_EQ(kit.cell(0).timeL().text(), "12-11 10:00");
    EXPECT_EQ(kit.cell(0).statusL().text(), "已开服");
    EXPECT_EQ(kit.cell(0).statusL().backgroundColor(), ui::Color::rgb(211, 211, 211));
    for (int row : {1, 2}) {
        EXPECT_EQ(kit.cell(row).statusL().text(), "未开服") << row;
        EXPECT_EQ(kit.cell(row).statusL().backgroundColor(), hv::colorWithHexString("#6137E7")) << row;
    }
    // The tint colours the icon only when it is drawn as a template, so both are checked.
    EXPECT_TRUE(kit.cell(0).pointIcon().rendersAsTemplate());
    EXPECT_EQ(kit.cell(0).pointIcon().tintColor(), hv::colorWithHexString("#6137E7"));
    EXPECT_EQ(kit.page->refreshFooter()->state(), RefreshFooter::State::NoMoreData);
}

TEST(ServerList, TheDynamicNoteFollowsTheFirstPagesAuto) {
    // A total of 2 leaves a page for the footer to ask for.
    ServerKit kit({{"lists", json::array({server(1, true)})}, {"now_page", 1}, {"total_page", 2}, {"auto", true}});
    auto& page = *kit.page;
    ASSERT_EQ(page.tableView().tableHeaderView(), &page.headView());
    EXPECT_EQ(page.headView().frame().size.height, 80);
    EXPECT_EQ(ListKit::labelText(page.headView(), "hv.server.note.title"), "开服说明：动态开服");
    EXPECT_EQ(ListKit::labelText(page.headView(), "hv.server.note.text"),
              "动态开服即上一区服玩家人数达到要求后自动开启下一区服，请以游戏内具体区服为准");
    // A next page's "auto" is not read.
    kit.sdk.fake.setReply(kServerPages, {{"lists", json::array({server(2, false)})}, {"now_page", 2}, {"auto", false}});
    page.tableViewDidTriggerFooterRefresh();
    ASSERT_TRUE(kit.waitSent(kServerPages, 2));
    EXPECT_EQ(kit.lastParams(kServerPages), json({{"gid", "g-42"}, {"pagecode", "2"}}));
    // The second page said "auto" false, yet the note from the first page is still there.
    EXPECT_EQ(page.tableView().tableHeaderView(), &page.headView());
    EXPECT_EQ(page.dataSource.size(), 2u);
    // A later first page without it removes the note.
    kit.sdk.fake.setReply(kServerPages, {{"lists", json::array({server(1, true)})}, {"now_page", 1}, {"total_page", 1}, {"auto", false}});
    page.tableViewDidTriggerHeaderRefresh();
    ASSERT_TRUE(kit.waitSent(kServerPages, 3));
    EXPECT_EQ(page.tableView().tableHeaderView(), nullptr);
    // Down from two rows to one: a header refresh replaces the rows and does not add to them.
    EXPECT_EQ(page.dataSource.size(), 1u);
}

TEST(ServerList, AFailedNextPageAtTheEndIsAskedForAgain) {
    ListKit kit;
    json rows = json::array();
    // Servers 1 and 2 are open and 3 and 4 are not; at two to a page that makes two pages.
    for (int i = 1; i <= 4; ++i) rows.push_back(server(i, i < 3));
    kit.sdk.fake.setListRows(kServerPages, rows, 2);
    auto page = kit.open(std::make_shared<hv::HVServerVC>(kit.context()), kServerPages);
    ASSERT_EQ(page->totalPage, 2);
    kit.sdk.fake.setFault(kServerPages, hv::fake::Fault::DropConnection);
    page->tableViewDidTriggerFooterRefresh();
    ASSERT_TRUE(kit.waitSent(kServerPages, 2));
    EXPECT_EQ(page->dataSource.size(), 2u);
    // Had the failed request left the page number at 2 of 2, the footer would take the list as
    // finished and the last two rows could never be loaded.
    EXPECT_EQ(page->refreshFooter()->state(), RefreshFooter::State::Idle) << "page 2 is still to come";
    kit.sdk.fake.clearFault(kServerPages);
    page->tableViewDidTriggerFooterRefresh();
    ASSERT_TRUE(kit.waitSent(kServerPages, 3));
    EXPECT_EQ(kit.lastParams(kServerPages)["pagecode"], "2");
    EXPECT_EQ(page->dataSource.size(), 4u);
    EXPECT_EQ(page->refreshFooter()->state(), RefreshFooter::State::NoMoreData);
}

}  // namespace

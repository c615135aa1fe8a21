// The message centre: the list and its counters, read and unread taps, the read mark and
// refreshBlock, refusals, paging with a failed next page.
#include "sdk/hv/accountlists/messages.h"
#include "sdk/hv/web/sdk_web_page.h"

#include "list_kit.h"

#include "tests/support/ui_hooks.h"

namespace {

namespace ui = platform::ui;
using hv::HVUserMsgVC;
using hv::testing::ListKit;
using nlohmann::json;

// Opens the message centre on a scripted first reply and follows what taps and paging do to its
// rows, its requests and its footer. A tap on a row pushes a web page and, for an unread row, also
// sends a read mark; only an accepted mark turns the row's dot off and runs refreshBlock. Replies
// and faults are set on the fake server before the step that sends the request, and each test then
// waits on the loop before it looks. The last test checks the row's layout on three screens.
constexpr const char* kList = "Mynews/listnews";
constexpr const char* kRead = "Mynews/news";

// The id is repeated in the title and the url, so a test can tell which row it is looking at: id 7
// gives "公告7". The status is a string, "1" for a read message; "0" and the empty string both show
// the unread dot.
json message(int id, const char* status) {
    return {{"id", id},          {"status", status},   {"title", "公告" + std::to_string(id)},
            {"content", "内容"}, {"addtime", "12-01"}, {"url", "http://127.0.0.1:9/news/" + std::to_string(id)}};
}

// The counters are passed as json so that a test can send them as strings or as numbers, "2" or 2;
// the page has to take both.
json messages(json rows, json now, json all) {
    return {{"a", 1}, {"b", "ok"}, {"c", rows}, {"nowpage", now}, {"allnum", all}};
}

// Builds the page from context() once the ListKit base is ready, then sets both replies before
// open, because opening sends the first list request at once and waits for its answer. The read
// mark is accepted unless a test replaces that reply.
struct MessageKit : ListKit {
    std::shared_ptr<HVUserMsgVC> page = std::make_shared<HVUserMsgVC>(context());
    int refreshed = 0;
    explicit MessageKit(const json& reply, bool withBlock = true, std::optional<ui::Screen> screen = std::nullopt) {
        // The screen and the window's frame change before the page is shown, so the page is opened
        // at that size.
        if (screen) {
            f.app.setScreen(*screen);
            window().setFrame(screen->bounds);
        }
        if (withBlock) page->refreshBlock = [this] { ++refreshed; };
        sdk.fake.setReply(kList, reply);
        sdk.fake.setReply(kRead, {{"a", 1}, {"b", "ok"}});
        open(page, kList);
    }
    // Lays the table out first so that the cell reflects the latest data. A row without a cell
    // counts as having no dot.
    bool dotShown(int row) {
        page->tableView().layoutIfNeeded();
        auto* cell = dynamic_cast<hv::HVUserMsgCell*>(page->tableView().cellForRow({0, row}));
        return cell && !cell->pointView().hidden();
    }
    // Taps the row and waits for the web page to be on top.
    void tapAndReturn(int row) {
        // A failed ASSERT leaves only this helper, and the calling test runs on.
        ASSERT_TRUE(tapRow(page->tableView(), row));
        settle();
        auto* web = dynamic_cast<hv::HVSuWebVC*>(nav->topViewController());
        ASSERT_NE(web, nullptr);
        EXPECT_TRUE(web->isShowSuperVc);
        // The expected name is rebuilt from the id in the page's own row, which ties the web page
        // to the row that was tapped.
        EXPECT_EQ(web->name, "公告" + std::to_string(page->dataSource[static_cast<size_t>(row)]["id"].get<int>()));
        nav->popViewController(false);
        settle();
    }
};

TEST(Messages, ListsWithDotsAndCountersFromTheirOwnKeys) {
    // Both counters are "2", so the page believes it is on the last page after a single request,
    // and the footer says that all is loaded.
    MessageKit kit(messages(json::array({message(1, "0"), message(2, "1"), message(3, "")}), "2", "2"));
    auto& page = *kit.page;
    EXPECT_EQ(page.navTitleL().text(), "消息中心");
    // The pagecode goes out as a string. Comparing the whole object also fails on a parameter too
    // many.
    EXPECT_EQ(kit.lastParams(kList), json({{"username", "player01"}, {"channel", "cps-9"}, {"pagecode", "1"}}));
    EXPECT_EQ(page.page, 2) << "from \"nowpage\"";
    EXPECT_EQ(page.totalPage, 2) << "from \"allnum\"";
    EXPECT_EQ(page.refreshFooter()->shownText(), "已全部加载完毕");
    EXPECT_TRUE(kit.dotShown(0));
    EXPECT_FALSE(kit.dotShown(1));
    EXPECT_TRUE(kit.dotShown(2));
    auto* cell = dynamic_cast<hv::HVUserMsgCell*>(page.tableView().cellForRow({0, 0}));
    EXPECT_EQ(cell->nameL().text(), "公告1");
    EXPECT_EQ(cell->timeL().text(), "12-01");
    EXPECT_EQ(cell->showL().text(), "内容");
}

TEST(Messages, AReadMessageOpensWithoutARequest) {
    MessageKit kit(messages(json::array({message(1, "1")}), 1, 1));
    kit.tapAndReturn(0);
    kit.settle();
    EXPECT_EQ(kit.sent(kRead), 0u);
    EXPECT_EQ(kit.refreshed, 0);
}

TEST(Messages, AnUnreadMessageIsMarkedOnceAndRefreshBlockRunsOnce) {
    MessageKit kit(messages(json::array({message(7, "0"), message(8, "0")}), 1, 1));
    kit.tapAndReturn(0);
    // The block runs only after the mark's reply is handled, which can be later than the return
    // from the web page, hence the wait.
    ASSERT_TRUE(kit.waitFor([&] { return kit.refreshed == 1; }));
    const auto request = kit.sdk.fake.lastRequest(kRead);
    ASSERT_TRUE(request);
    // The id is a number in the row and a string in the request.
    EXPECT_EQ(request->params, json({{"id", "7"}, {"username", "player01"}}));
    EXPECT_FALSE(kit.dotShown(0));
    EXPECT_TRUE(kit.dotShown(1)) << "only the read row changes";
    // The same row again, now read: the web page opens, while the mark count and the block count
    // both stay at 1.
    kit.tapAndReturn(0);
    kit.settle();
    EXPECT_EQ(kit.sent(kRead), 1u);
    EXPECT_EQ(kit.refreshed, 1);
}

TEST(Messages, TwoQuickTapsSendOneMark) {
    MessageKit kit(messages(json::array({message(7, "0")}), 1, 1));
    // Calling didSelectRow directly leaves no turn of the loop between the two taps, so the second
    // comes while the first mark is still unanswered. It must not send another one.
    kit.page->didSelectRow(0);
    kit.page->didSelectRow(0);
    ASSERT_TRUE(kit.waitFor([&] { return kit.refreshed == 1; }));
    kit.settle();
    EXPECT_EQ(kit.sent(kRead), 1u);
    EXPECT_EQ(kit.refreshed, 1);
}

TEST(Messages, AFailedOrRefusedMarkLeavesTheRowUnread) {
    // An empty reply stands for a dropped connection, withBlock says whether refreshBlock is set,
    // and read is whether the row should end up read.
    struct Case {
        const char* name;
        std::optional<json> reply;
        bool withBlock;
        bool read;
    } cases[] = {
        {"refused", json{{"a", 0}, {"b", "失败"}}, true, false},
        {"dropped", std::nullopt, true, false},
        {"no block", json{{"a", 1}}, false, true},
    };
    for (const auto& c : cases) {
        MessageKit kit(messages(json::array({message(7, "0")}), 1, 1), c.withBlock);
        // Set after the list has loaded and before the tap, as the mark is sent only by the tap.
        if (c.reply)
            kit.sdk.fake.setReply(kRead, *c.reply);
        else
            kit.sdk.fake.setFault(kRead, hv::fake::Fault::DropConnection);
        kit.tapAndReturn(0);
        ASSERT_TRUE(kit.waitSent(kRead, 1)) << c.name;
        kit.settle();
        EXPECT_EQ(kit.dotShown(0), !c.read) << c.name;
        // Zero for a different reason in each case: the first two marks fail, and the third
        // succeeds with no block to run.
        EXPECT_EQ(kit.refreshed, 0) << c.name;
        EXPECT_FALSE(ListKit::lastToast(*kit.page->view())) << c.name << ": a mark fails silently";
        // The row is still unread after a failure, so a second tap has to send a second mark, this
        // time against a working server.
        if (!c.read) {
            kit.sdk.fake.clearFault(kRead);
            kit.sdk.fake.setReply(kRead, {{"a", 1}});
            kit.tapAndReturn(0);
            ASSERT_TRUE(kit.waitSent(kRead, 2)) << c.name << ": the next tap marks again";
        }
    }
}

TEST(Messages, ARefusedListToastsAndStaysEmptyWithoutAFooter) {
    MessageKit kit(json{{"a", 0}, {"b", "请先登录"}});
    EXPECT_EQ(ListKit::lastToast(*kit.page->view()), "请先登录");
    EXPECT_TRUE(kit.page->dataSource.empty());
    EXPECT_FALSE(kit.page->showRefreshFooter());
}

TEST(Messages, PagingRetriesAFailedNextPage) {
    MessageKit kit(messages(json::array({message(1, "1")}), 1, 3));
    auto& page = *kit.page;
    // The steps run in order on one page, each starting from what the last one left. The first two
    // fail, so the page stays at 1 and page 2 is asked for three times. A reply without "nowpage"
    // adds no rows, which is why message 9 never counts. The third step is accepted despite "a"
    // being 0, which would refuse a first page.
    struct Step {
        const char* name;
        std::optional<json> reply;
        int pagecode, pageAfter;
        size_t rows;
    } steps[] = {
        {"dropped", std::nullopt, 2, 1, 1},
        {"without nowpage", json{{"a", 1}, {"c", json::array({message(9, "0")})}}, 2, 1, 1},
        {"next page ignores \"a\"", json{{"a", 0}, {"c", json::array({message(2, "0")})}, {"nowpage", 2}}, 2, 2, 2},
        {"third", json{{"c", json::array({message(3, "0")})}, {"nowpage", "3"}}, 3, 3, 3},
    };
    // Starts at 1 because opening the page has already sent the first request.
    size_t requests = 1;
    for (const auto& s : steps) {
        if (s.reply) {
            kit.sdk.fake.clearFault(kList);
            kit.sdk.fake.setReply(kList, *s.reply);
        } else {
            kit.sdk.fake.setFault(kList, hv::fake::Fault::DropConnection);
        }
        page.tableViewDidTriggerFooterRefresh();
        ASSERT_TRUE(kit.waitSent(kList, ++requests)) << s.name;
        EXPECT_EQ(kit.lastParams(kList)["pagecode"], std::to_string(s.pagecode)) << s.name;
        EXPECT_EQ(page.page, s.pageAfter) << s.name;
        EXPECT_EQ(page.dataSource.size(), s.rows) << s.name;
    }
    EXPECT_EQ(page.refreshFooter()->shownText(), "已全部加载完毕");
}

}  // namespace

// Held landscape, a row spans the screen: the time at its right, the summary as wide as the row.
TEST(Messages, ARowSpansTheScreenItIsShownOn) {
    // Two landscape widths and one upright, so that a width fixed for one screen would show up on
    // another.
    for (const ui::Screen& screen : {ui::Screen{{0, 0, 667, 375}, 2, ui::Orientation::LandscapeRight, {}},
                                     ui::Screen{{0, 0, 812, 375}, 3, ui::Orientation::LandscapeLeft, {}},
                                     ui::Screen{{0, 0, 375, 667}, 2, ui::Orientation::Portrait, {}}}) {
        SCOPED_TRACE(screen.bounds.size.width);
        MessageKit kit(messages(json::array({message(1, "0")}), "1", "1"), true, screen);
        kit.window().layoutIfNeeded();
        kit.page->tableView().layoutIfNeeded();
        const ui::View* row = ui::testing::findShownView(kit.f.app.windows(), "hv.messages.row");
        const ui::View* time = ui::testing::findShownView(kit.f.app.windows(), "hv.messages.row.time");
        const ui::View* summary = ui::testing::findShownView(kit.f.app.windows(), "hv.messages.row.summary");
        ASSERT_TRUE(row && time && summary);
        // Converting to a null view gives window coordinates, which makes edges of views with
        // different parents comparable. For a row ending at 667, the time and the summary should
        // both end at 652, within half a point.
        const double rowRight = row->convertRect(row->bounds(), nullptr).maxX();
        EXPECT_NEAR(time->convertRect(time->bounds(), nullptr).maxX(), rowRight - 15, 0.5) << "the time at the row's right";
        EXPECT_NEAR(summary->convertRect(summary->bounds(), nullptr).maxX(), rowRight - 15, 0.5);
    }
}

// The paged-list base: the finish step, the controls and the one paging step.
#include "sdk/hv/ui/refresh_view_controller.h"

#include "platform/runloop/run_loop.h"
#include "platform/ui/application.h"

#include "tests/support/app_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace ui = platform::ui;
using hv::HVRefreshViewController;
using hv::RefreshFooter;
using nlohmann::json;

// A list that counts its hooks and shows a row per model.
class CountingList : public HVRefreshViewController {
public:
    using HVRefreshViewController::HVRefreshViewController;
    void tableViewDidTriggerHeaderRefresh() override { ++headerLoads; }
    void tableViewDidTriggerFooterRefresh() override { ++footerLoads; }
    int headerLoads = 0;
    int footerLoads = 0;

protected:
    int numberOfRows(int) override { return static_cast<int>(dataSource.size()); }
};

struct ListKit {
    ui::testing::AppFixture f;
    std::shared_ptr<CountingList> list = std::make_shared<CountingList>(f.loop);
    ListKit() {
        list->view()->setFrame(f.window->bounds());
        list->tableView().setFrame({{0, 64}, {f.window->bounds().size.width, 300}});
        f.app.setRootViewController(*f.window, list);
    }
    void settle() { f.loop.runUntilIdle(); }
};

TEST(PagedList, StartsWithNoControlsAndPageZero) {
    ListKit kit;
    EXPECT_EQ(kit.list->page, 0);
    EXPECT_FALSE(kit.list->showRefreshHeader());
    EXPECT_FALSE(kit.list->showRefreshFooter());
    EXPECT_FALSE(kit.list->isHeaderRefreshing());
    EXPECT_FALSE(kit.list->isFooterRefreshing());
    EXPECT_EQ(kit.list->view()->backgroundColor(), ui::Color::white());
    EXPECT_EQ(kit.list->tableView().separatorStyle(), ui::SeparatorStyle::None);
    EXPECT_EQ(kit.list->tableView().tableFooterView(), &kit.list->defaultFooterView());
    EXPECT_EQ(kit.list->navigationItem().titleView.get(), &kit.list->navTitleL());
    // No header: the automatic first load does nothing.
    kit.list->autoTriggerHeaderRefresh();
    EXPECT_EQ(kit.list->headerLoads, 0);
    kit.list->setShowRefreshHeader(true);
    kit.list->autoTriggerHeaderRefresh();
    EXPECT_EQ(kit.list->headerLoads, 1);
    EXPECT_TRUE(kit.list->refreshHeader()->stateTextHidden());
    EXPECT_EQ(kit.list->refreshHeader()->accessibilityId(), "refresh_header");
}

TEST(PagedList, SettingAControlToItsValueKeepsIt) {
    ListKit kit;
    kit.list->setShowRefreshFooter(true);
    RefreshFooter* footer = kit.list->refreshFooter();
    footer->endRefreshingWithNoMoreData();
    kit.list->setShowRefreshFooter(true);
    EXPECT_EQ(kit.list->refreshFooter(), footer);
    EXPECT_EQ(footer->state(), RefreshFooter::State::NoMoreData);
    EXPECT_EQ(footer->accessibilityId(), "refresh_footer");
    kit.list->setShowRefreshFooter(false);
    EXPECT_EQ(kit.list->refreshFooter(), nullptr);
    EXPECT_EQ(kit.list->tableView().viewWithAccessibilityId("refresh_footer"), nullptr);
}

TEST(PagedList, FinishStepSettlesTheFooterByTheCounters) {
    using S = RefreshFooter::State;
    struct Case {
        bool isHeader;
        int page, totalPage;
        S before, after;
    } cases[] = {
        {true, 1, 1, S::Idle, S::NoMoreData},   {true, 1, 3, S::NoMoreData, S::Idle},
        {true, 0, 0, S::Idle, S::NoMoreData},   {false, 3, 3, S::Refreshing, S::NoMoreData},
        {false, 2, 3, S::Refreshing, S::Idle},  {false, 5, 3, S::Refreshing, S::NoMoreData},
        {false, 0, 0, S::Refreshing, S::NoMoreData},
    };
    for (const auto& c : cases) {
        ListKit kit;
        kit.list->setShowRefreshFooter(true);
        RefreshFooter& footer = *kit.list->refreshFooter();
        if (c.before == S::Refreshing) footer.beginRefreshing();
        if (c.before == S::NoMoreData) footer.endRefreshingWithNoMoreData();
        kit.list->page = c.page;
        kit.list->totalPage = c.totalPage;
        kit.list->tableViewDidFinishTriggerHeader(c.isHeader, true);
        EXPECT_EQ(footer.state(), c.before) << "deferred to the loop";
        kit.settle();
        EXPECT_EQ(footer.state(), c.after) << c.isHeader << " " << c.page << "/" << c.totalPage;
        if (c.after == S::NoMoreData) {
            EXPECT_EQ(footer.shownText(), "已全部加载完毕");
        }
    }
}

TEST(PagedList, HeaderFinishWithoutAFooterTouchesOnlyTheHeader) {
    ListKit kit;
    kit.list->tableViewDidFinishTriggerHeader(true, false);
    kit.settle();
    EXPECT_FALSE(kit.list->showRefreshFooter());
    kit.list->setShowRefreshHeader(true);
    kit.list->refreshHeader()->beginRefreshing();
    EXPECT_TRUE(kit.list->isHeaderRefreshing());
    kit.list->tableViewDidFinishTriggerHeader(true, false);
    kit.settle();
    EXPECT_FALSE(kit.list->isHeaderRefreshing());
    EXPECT_FALSE(kit.list->showRefreshFooter());
}

json pageReply(std::initializer_list<const char*> rows, json now, std::optional<json> total) {
    json data = {{"lists", json::array()}, {"now_page", now}};
    for (const char* r : rows) data["lists"].push_back({{"id", r}});
    if (total) data["total_page"] = *total;
    return data;
}

TEST(PagedList, FailedOrIncompleteNextPagesAskForTheSamePageAgain) {
    ListKit kit;
    auto& list = *kit.list;
    EXPECT_EQ(list.pageCodeForLoad(true), 1);
    ASSERT_TRUE(list.finishPageLoad(true, pageReply({"a", "b"}, "1", json("3"))));
    kit.settle();
    EXPECT_EQ(list.dataSource.size(), 2u);
    EXPECT_EQ(list.page, 1);
    EXPECT_EQ(list.totalPage, 3);
    ASSERT_TRUE(list.showRefreshFooter());
    EXPECT_EQ(list.refreshFooter()->state(), RefreshFooter::State::Idle);
    EXPECT_EQ(list.tableView().numberOfRows(0), 2);

    // A failed next page: the page goes back, the footer stays usable.
    EXPECT_EQ(list.pageCodeForLoad(false), 2);
    EXPECT_FALSE(list.finishPageLoad(false, std::nullopt));
    kit.settle();
    EXPECT_EQ(list.page, 1);
    EXPECT_EQ(list.refreshFooter()->state(), RefreshFooter::State::Idle);

    // Replies without their rows or page number are refused the same way: no rows twice.
    const json incomplete[] = {json::object(), json{{"lists", json::array({{{"id", "c"}}})}},
                               json{{"now_page", 2}}, json{{"lists", "x"}, {"now_page", 2}}};
    for (const auto& reply : incomplete) {
        EXPECT_EQ(list.pageCodeForLoad(false), 2);
        EXPECT_FALSE(list.finishPageLoad(false, reply)) << reply.dump();
        kit.settle();
        EXPECT_EQ(list.page, 1);
        EXPECT_EQ(list.dataSource.size(), 2u);
    }

    EXPECT_EQ(list.pageCodeForLoad(false), 2);
    ASSERT_TRUE(list.finishPageLoad(false, pageReply({"c"}, 2, std::nullopt)));
    EXPECT_EQ(list.pageCodeForLoad(false), 3);
    ASSERT_TRUE(list.finishPageLoad(false, pageReply({"d"}, "3", std::nullopt)));
    kit.settle();
    ASSERT_EQ(list.dataSource.size(), 4u);
    EXPECT_EQ(list.dataSource[3]["id"], "d");
    EXPECT_EQ(list.refreshFooter()->state(), RefreshFooter::State::NoMoreData);

    // A new first page replaces the rows and wakes the footer.
    ASSERT_TRUE(list.finishPageLoad(true, pageReply({"z"}, 1, json(2))));
    kit.settle();
    EXPECT_EQ(list.dataSource.size(), 1u);
    EXPECT_EQ(list.refreshFooter()->state(), RefreshFooter::State::Idle);
}

// Every first page that arrives is taken: its rows are shown, and a missing "now_page" or
// "total_page" reads as 0, which ends paging.
TEST(PagedList, AFirstPageWithoutItsCountersShowsItsRowsAndEndsPaging) {
    const struct {
        json reply;
        size_t rows;
    } cases[] = {
        {pageReply({"a", "b"}, 1, std::nullopt), 2},
        {json{{"lists", json::array({{{"id", "a"}}})}}, 1},
        {json{{"lists", json::array({{{"id", "a"}}})}, {"total_page", 4}}, 1},
        {json{{"total_page", 2}, {"now_page", 1}}, 0},
        {json::object(), 0},
    };
    for (const auto& c : cases) {
        ListKit kit;
        auto& list = *kit.list;
        list.dataSource.push_back({{"id", "old"}});
        EXPECT_TRUE(list.finishPageLoad(true, c.reply)) << c.reply.dump();
        kit.settle();
        EXPECT_EQ(list.dataSource.size(), c.rows) << c.reply.dump();
        EXPECT_EQ(list.tableView().numberOfRows(0), static_cast<int>(c.rows)) << c.reply.dump();
        ASSERT_TRUE(list.showRefreshFooter()) << c.reply.dump();
        EXPECT_EQ(list.refreshFooter()->state(), c.reply.contains("now_page") && c.reply.contains("total_page")
                                                     ? RefreshFooter::State::Idle
                                                     : RefreshFooter::State::NoMoreData)
            << c.reply.dump();
    }
}

TEST(PagedList, ScrollingToTheEndLoadsTheNextPageOnce) {
    ListKit kit;
    auto& list = *kit.list;
    std::initializer_list<const char*> rows = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
    ASSERT_TRUE(list.finishPageLoad(true, pageReply(rows, 1, json(2))));
    kit.settle();
    auto& table = list.tableView();
    table.layoutIfNeeded();
    ASSERT_GT(table.contentSize().height, table.bounds().size.height);
    table.setContentOffset({0, 10});
    EXPECT_EQ(list.footerLoads, 0);
    table.setContentOffset(table.maxOffset());
    EXPECT_EQ(list.footerLoads, 1);
    EXPECT_TRUE(list.isFooterRefreshing());
    table.setContentOffset({0, 0});
    table.setContentOffset(table.maxOffset());
    EXPECT_EQ(list.footerLoads, 1);
}

// A next page that fails leaves the footer idle with the list still at its end: the spring back
// after the drag, or any later scroll that stays there, asks for nothing; the player has to drag
// again at the end, or scroll away and back, for another try.
TEST(PagedList, AFailedNextPageIsAskedForAgainOnlyAfterANewScrollToTheEnd) {
    ListKit kit;
    auto& list = *kit.list;
    std::initializer_list<const char*> rows = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
    ASSERT_TRUE(list.finishPageLoad(true, pageReply(rows, 1, json(3))));
    kit.settle();
    auto& table = list.tableView();
    table.layoutIfNeeded();
    ASSERT_GT(table.contentSize().height, table.bounds().size.height + 100);
    const ui::Rect onScreen = table.convertRect(table.bounds(), nullptr);
    const double x = onScreen.minX() + onScreen.size.width / 2, top = onScreen.minY(), bottom = onScreen.maxY();
    const auto fail = [&] {
        EXPECT_EQ(list.pageCodeForLoad(false), 2);
        EXPECT_FALSE(list.finishPageLoad(false, std::nullopt));
        kit.settle();
        ASSERT_EQ(list.refreshFooter()->state(), RefreshFooter::State::Idle);
    };
    const auto rest = [&kit] {
        kit.f.loop.advance(2);
        kit.settle();
    };

    // One long drag up pulls the list past its end: the next page is asked for, and fails while
    // the list is still over its end.
    ASSERT_TRUE(kit.f.app.windows().drag({x, bottom - 10}, {x, top + 10}, 8));
    ASSERT_TRUE(kit.f.app.windows().drag({x, bottom - 10}, {x, top + 10}, 8));
    ASSERT_EQ(list.footerLoads, 1);
    fail();
    rest();
    EXPECT_EQ(table.contentOffset().y, table.maxOffset().y) << "at rest at the end";
    EXPECT_EQ(list.footerLoads, 1) << "the spring back is not a new scroll to the end";
    table.setContentOffset(table.maxOffset());
    rest();
    EXPECT_EQ(list.footerLoads, 1);

    // A fresh pull at the end tries again, once.
    ASSERT_TRUE(kit.f.app.windows().drag({x, top + 200}, {x, top + 100}, 4));
    EXPECT_EQ(list.footerLoads, 2);
    fail();
    rest();
    EXPECT_EQ(list.footerLoads, 2);

    // So does scrolling away and back.
    table.setContentOffset({0, 0});
    table.setContentOffset(table.maxOffset());
    EXPECT_EQ(list.footerLoads, 3);
}

// A page of rows that does not fill its table still answers the player's drags: pulled up, the
// footer asks for the next page; pulled down past the header, the header reloads. Dragged through
// the window stack, as a finger does.
TEST(PagedList, AListShorterThanItsTableLoadsOnAndRefreshesUnderADrag) {
    ListKit kit;
    auto& list = *kit.list;
    list.setShowRefreshHeader(true);
    ASSERT_TRUE(list.finishPageLoad(true, pageReply({"1", "2", "3"}, 1, json(2))));
    kit.settle();
    auto& table = list.tableView();
    table.setRowHeight(44);
    table.reloadData();
    ASSERT_LT(table.contentSize().height, table.bounds().size.height);
    ASSERT_EQ(list.refreshFooter()->state(), RefreshFooter::State::Idle);
    const ui::Rect onScreen = table.convertRect(table.bounds(), nullptr);
    const double x = onScreen.minX() + onScreen.size.width / 2, top = onScreen.minY(), bottom = onScreen.maxY();
    // The spring back after a release runs on the loop's clock.
    const auto rest = [&kit] {
        kit.f.loop.advance(1);
        kit.settle();
    };

    // A short pull down, not past the header, loads nothing; nor does the list at rest.
    kit.f.app.windows().drag({x, top + 20}, {x, top + 80}, 4);
    rest();
    EXPECT_EQ(list.headerLoads, 0);
    EXPECT_EQ(list.footerLoads, 0);
    EXPECT_EQ(table.contentOffset().y, 0) << "sprung back";

    // Up from a row: the next page.
    ASSERT_TRUE(kit.f.app.windows().drag({x, top + 60}, {x, top + 20}, 4));
    EXPECT_EQ(list.footerLoads, 1);
    EXPECT_EQ(list.headerLoads, 0);
    rest();
    ASSERT_TRUE(list.finishPageLoad(false, pageReply({"4"}, 2, std::nullopt)));
    kit.settle();
    EXPECT_EQ(list.refreshFooter()->state(), RefreshFooter::State::NoMoreData);
    EXPECT_EQ(table.numberOfRows(0), 4);

    // Down from below the rows, past the header's height: the first page again.
    ASSERT_TRUE(kit.f.app.windows().drag({x, bottom - 200}, {x, bottom - 10}, 6));
    EXPECT_EQ(list.headerLoads, 1);
    EXPECT_EQ(list.footerLoads, 1);
}

// At the end of a list longer than its table the footer's text is the last thing the player sees
// once the list comes to rest: the table makes room for it below the rows, in both orientations'
// a tall table and a short one; taking the footer away gives the room back.
TEST(PagedList, TheFooterIsOnScreenWhenALongListRestsAtItsEnd) {
    for (const bool tall : {true, false}) {
        ListKit kit;
        auto& list = *kit.list;
        auto& table = list.tableView();
        const double height = tall ? kit.f.window->bounds().size.height - 64 : 200;
        table.setFrame({{0, 64}, {kit.f.window->bounds().size.width, height}});
        std::vector<std::string> ids;
        for (int i = 1; i <= 30; ++i) ids.push_back(std::to_string(i));
        json data = {{"lists", json::array()}, {"now_page", 1}, {"total_page", 1}};
        for (const auto& id : ids) data["lists"].push_back({{"id", id}});
        ASSERT_TRUE(list.finishPageLoad(true, data));
        kit.settle();
        table.setRowHeight(44);
        table.reloadData();
        ASSERT_GT(table.contentSize().height, table.bounds().size.height + 100);
        RefreshFooter& footer = *list.refreshFooter();
        ASSERT_EQ(footer.state(), RefreshFooter::State::NoMoreData);

        const ui::Rect onScreen = table.convertRect(table.bounds(), nullptr);
        const double x = onScreen.minX() + onScreen.size.width / 2;
        for (int i = 0; i < 20 && table.contentOffset().y < table.maxOffset().y; ++i) {
            kit.f.app.windows().drag({x, onScreen.maxY() - 10}, {x, onScreen.minY() + 10}, 8);
            kit.f.loop.advance(2);
            kit.settle();
        }
        ASSERT_EQ(table.contentOffset().y, table.maxOffset().y) << "at rest at the end";
        const ui::Rect shown = footer.convertRect(footer.bounds(), nullptr);
        EXPECT_GE(shown.minY(), onScreen.minY()) << height;
        EXPECT_LE(shown.maxY(), onScreen.maxY()) << height << ": footer at " << shown.minY() << " below the table";
        EXPECT_EQ(footer.shownText(), "已全部加载完毕");

        const double bottom = table.contentInset().bottom;
        list.setShowRefreshFooter(false);
        EXPECT_EQ(table.contentInset().bottom, bottom - RefreshFooter::kHeight);
    }
}

}  // namespace

// The strategies tab: its two-page container and the strategy list with its paging, empty view
// and post pages.
#include "sdk/hv/community/comment_list.h"
#include "sdk/hv/community/strategies.h"
#include "sdk/hv/web/sdk_web_page.h"

#include "community_kit.h"

namespace {

namespace ui = platform::ui;
using hv::HVStrategyVC;
using hv::HVSuStrategyVC;
using hv::testing::CommunityKit;
using nlohmann::json;

constexpr const char* kStrategiesPath = "Sdkdetail/gonglue";
constexpr const char* kCommentsOfTab = "Sdkcomments/get";

// The day is i % 9 + 1, which stays a single digit from 1 to 9 behind the fixed "0": post 1 gets
// 02, post 8 gets 09 and post 9 gets 01.
json posts(int count) {
    json rows = json::array();
    for (int i = 1; i <= count; ++i)
        rows.push_back({{"post_title", "攻略" + std::to_string(i)},
                        {"post_date", "2026-12-0" + std::to_string(i % 9 + 1)},
                        {"pic1", ""},
                        {"openurl", "http://127.0.0.1:9/post/" + std::to_string(i)}});
    return rows;
}

// Opens the container on its strategy list and lets it settle, so each test starts with the first
// page loaded and one strategies request sent.
struct StrategyKit : CommunityKit {
    std::shared_ptr<HVSuStrategyVC> container;
    int backs = 0;

    explicit StrategyKit(const json& rows, ui::Insets safe = {}) : CommunityKit(safe) {
        // Replies are set before the container opens, as opening it sends the first request. The
        // 10 is the page size: 25 rows make three pages.
        sdk.fake.setListRows(kStrategiesPath, rows, 10);
        sdk.fake.setListRows(kCommentsOfTab, json::array(), 10);
        // The callback captures this kit to count presses of the back button, so the kit must stay
        // in place while the container can still call it.
        container = std::make_shared<HVSuStrategyVC>(context(), [this] { ++backs; });
        open(container, kStrategiesPath);
        flush();
    }
    HVStrategyVC& list() { return static_cast<HVStrategyVC&>(*container->children().at(0)); }
    ui::Button& strip(int index) {
        return static_cast<ui::Button&>(*container->topView().viewWithTag(HVSuStrategyVC::kFirstButtonTag + index));
    }
    // Calls the footer's handler directly instead of dragging the table. The count is read before
    // the call, so the wait is for this request and not an earlier one.
    void pullUp() {
        const size_t before = sent(kStrategiesPath);
        list().tableViewDidTriggerFooterRefresh();
        waitSent(kStrategiesPath, before + 1);
        flush();
    }
};

TEST(Strategies, TheContainerOpensOnTheListAndLoadsTheCommentsWhenFirstReached) {
    StrategyKit kit(posts(3));
    auto& c = *kit.container;
    EXPECT_EQ(c.navigationItem().title, "攻略");
    ASSERT_EQ(c.children().size(), 2u);
    EXPECT_EQ(c.children()[0]->kind(), "HVStrategyVC");
    EXPECT_EQ(c.children()[1]->kind(), "HVPingVC");
    // Centred on the screen: (375 - 240) / 2 = 67.5 from the left. The two buttons of 120 fill the
    // 240 exactly.
    EXPECT_EQ(c.topView().frame(), ui::Rect((CommunityKit::kScreenWidth - 240) / 2, 85, 240, 36));
    for (int i = 0; i < 2; ++i) EXPECT_EQ(kit.strip(i).frame(), ui::Rect(i * 120.0, 0, 120, 36)) << i;
    EXPECT_EQ(kit.strip(0).currentTitle(), "攻略");
    EXPECT_EQ(kit.strip(1).currentTitle(), "评论");
    EXPECT_TRUE(kit.strip(0).selected());
    // The pages begin 21 below the strip, at 85 + 36 + 21 = 142.
    EXPECT_EQ(c.scrollView().frame().minY(), 85 + 36 + 21);
    EXPECT_EQ(c.scrollView().contentSize().width, 2 * c.scrollView().bounds().size.width);
    EXPECT_FALSE(c.scrollView().bounces());
    EXPECT_TRUE(c.scrollView().pagingEnabled());
    // Must be checked before the tap below: the comments page builds its view and asks for its
    // rows only when it is reached.
    EXPECT_FALSE(c.children()[1]->isViewLoaded());
    EXPECT_EQ(kit.sent(kCommentsOfTab), 0u);

    ASSERT_TRUE(kit.tapCentre(kit.strip(1)));
    kit.waitSent(kCommentsOfTab, 1);
    kit.flush();
    EXPECT_TRUE(kit.strip(1).selected());
    EXPECT_FALSE(kit.strip(0).selected());
    EXPECT_TRUE(c.children()[1]->isViewLoaded());
    // The second page starts one page width in, so this offset shows that the scroll has come to
    // rest on it.
    EXPECT_EQ(c.scrollView().contentOffset().x, c.scrollView().bounds().size.width);

    ASSERT_TRUE(kit.tapCentre(kit.strip(0)));
    kit.flush();
    EXPECT_TRUE(kit.strip(0).selected());
    EXPECT_EQ(c.scrollView().contentOffset().x, 0);
    EXPECT_EQ(kit.sent(kStrategiesPath), 1u) << "going back does not reload the list";
    EXPECT_EQ(kit.sent(kCommentsOfTab), 1u);

    // The button runs the callback given to the container's constructor, which the kit counts.
    ASSERT_TRUE(kit.tapCentre(c.backBtn()));
    EXPECT_EQ(kit.backs, 1);
}

TEST(Strategies, TheStripSitsLowerAboveAHomeIndicator) {
    StrategyKit kit(posts(1), {44, 0, 34, 0});
    // These insets move the strip from 85 down to 109.
    EXPECT_EQ(kit.container->topView().frame().minY(), 109);
    // The tab bar controller ends the container's view at its bar: the pages reach that bottom.
    const double bottom = kit.container->scrollView().frame().maxY();
    EXPECT_EQ(bottom, kit.container->view()->bounds().size.height);
}

TEST(Strategies, TheListPagesWithoutAPullDownAndEndsWithTheNoMoreNote) {
    StrategyKit kit(posts(25));
    auto& list = kit.list();
    EXPECT_FALSE(list.showRefreshHeader()) << "no pull-down reload";
    // Asks for a header refresh outright. With the header off it must do nothing, so the request
    // count stays at one.
    list.autoTriggerHeaderRefresh();
    kit.flush();
    EXPECT_EQ(kit.sent(kStrategiesPath), 1u);
    EXPECT_EQ(kit.lastParams(kStrategiesPath), json({{"username", "player01"},
                                           {"gid", "g-42"},
                                           {"cpsId", "cps-9"},
                                           {"appid", "app-7"},
                                           {"type", "ios"},
                                           {"pagecode", "1"}}));
    // 25 rows at 10 a page need three pages, the last holding 5. The list grows from 10 to 20 to
    // 25 as each page is added to the rows before it.
    EXPECT_EQ(list.totalPage, 3);
    EXPECT_EQ(list.dataSource.size(), 10u);
    kit.pullUp();
    EXPECT_EQ(kit.lastParams(kStrategiesPath)["pagecode"], "2");
    kit.pullUp();
    EXPECT_EQ(kit.lastParams(kStrategiesPath)["pagecode"], "3");
    EXPECT_EQ(list.dataSource.size(), 25u);
    // Page 3 equals totalPage, so the footer changes to its closing note.
    EXPECT_EQ(list.refreshFooter()->shownText(), "已全部加载完毕");

    list.tableView().layoutIfNeeded();
    auto* cell = dynamic_cast<hv::HVStrategyCell*>(list.tableView().cellForRow({0, 0}));
    ASSERT_NE(cell, nullptr);
    // The row is as high as its card, whose picture keeps the art's shape above the title and date.
    const ui::Rect picture = cell->picView().frame();
    // The ratio comes from floating-point division, hence a tolerance instead of an exact match.
    EXPECT_NEAR(picture.size.width / picture.size.height, hv::PostCardLayout::kArtAspect, 1e-9);
    EXPECT_DOUBLE_EQ(cell->bounds().size.height, cell->bgView().frame().size.height + 16);
    EXPECT_LT(picture.maxY(), cell->nameL().frame().minY());
    EXPECT_EQ(cell->nameL().text(), "攻略1");
    // Row 0 is post 1, whose day is 1 % 9 + 1 = 2.
    EXPECT_EQ(cell->timeL().text(), "发布时间：2026-12-02");
    EXPECT_GT(cell->bgView().shadow().opacity, 0);
}

TEST(Strategies, AFailedNextPageIsAskedForAgain) {
    StrategyKit kit(posts(25));
    auto& list = kit.list();
    // The fault starts only after the kit has loaded page 1, so it is the request for page 2 that
    // fails.
    kit.sdk.fake.setFault(kStrategiesPath, hv::fake::Fault::DropConnection);
    kit.pullUp();
    EXPECT_EQ(list.page, 1) << "the page goes back";
    EXPECT_EQ(list.dataSource.size(), 10u);
    kit.sdk.fake.clearFault(kStrategiesPath);
    kit.pullUp();
    // The retry asks for page 2 again. If the failed pull had left the page number raised, this
    // request would be for page 3 and posts 11 to 20 would be missing from the list.
    EXPECT_EQ(kit.lastParams(kStrategiesPath)["pagecode"], "2");
    EXPECT_EQ(list.dataSource.size(), 20u);
    EXPECT_EQ(list.page, 2);
}

TEST(Strategies, AFailedFirstPageLeavesAnEmptyListWithoutFooterOrNote) {
    // Uses the plain CommunityKit, because StrategyKit opens the container in its constructor,
    // before a test could set a fault.
    CommunityKit kit;
    kit.sdk.fake.setFault(kStrategiesPath, hv::fake::Fault::DropConnection);
    auto container = std::make_shared<HVSuStrategyVC>(kit.context(), [] {});
    kit.open(container, kStrategiesPath);
    kit.flush();
    auto& list = static_cast<HVStrategyVC&>(*container->children().at(0));
    EXPECT_TRUE(list.dataSource.empty());
    EXPECT_FALSE(list.showRefreshFooter());
    // The note says the game has no strategies, which a failed request can't tell. It belongs to a
    // reply that came and was empty, as in the next test.
    EXPECT_EQ(list.view()->viewWithAccessibilityId("hv.strategies.empty"), nullptr);
}

TEST(Strategies, AnEmptyListShowsItsNoteCentredOnTheTable) {
    StrategyKit kit(json::array());
    auto& list = kit.list();
    // Lays the view out first, so the sizes and centres compared below are final.
    list.view()->layoutIfNeeded();
    ui::View& empty = list.tempView();
    ASSERT_EQ(empty.superview(), list.view().get());
    EXPECT_EQ(CommunityKit::labelText(empty, "hv.strategies.empty.text"), "此游戏暂无攻略，敬请期待哦~");
    EXPECT_EQ(empty.bounds().size, (ui::Size{200, 120}));
    EXPECT_EQ(empty.center(), list.tableView().center());
}

TEST(Strategies, ARowOpensItsPostInTheTabAndBackReturns) {
    StrategyKit kit(posts(2));
    ASSERT_TRUE(kit.tapRow(kit.list().tableView(), 1));
    kit.flush();
    auto* web = dynamic_cast<hv::HVSuWebVC*>(kit.nav->topViewController());
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->name, "");
    // Rows count from 0 and posts from 1, so row 1 opens post 2.
    EXPECT_EQ(web->url, "http://127.0.0.1:9/post/2");
    EXPECT_TRUE(web->isShowSuperVc);
    web->goBack();
    kit.flush();
    // Compares the pointer, so it must be the same container that is on top again, not a new one.
    EXPECT_EQ(kit.nav->topViewController(), kit.container.get());
}

}  // namespace

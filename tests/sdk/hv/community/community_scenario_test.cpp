// The comments half of a visit to the user centre on the virtual clock against the fake account
// server: the strategies tab with its two pages, the comments sorted and liked, a like shared by
// the list and the detail, an emoji comment and a reply; held landscape, the room the list gets.
#include "sdk/hv/community/comment_detail.h"
#include "sdk/hv/community/comment_list.h"
#include "sdk/hv/community/strategies.h"
#include "sdk/hv/web/sdk_web_page.h"

#include "../usercenter/centre_kit.h"

#include "platform/ui/window.h"

namespace {

namespace ui = platform::ui;
using hv::testing::CentreKit;
using nlohmann::json;

constexpr const char* kStrategyPosts = "Sdkdetail/gonglue";
constexpr const char* kCommentRows = "Sdkcomments/get";
constexpr const char* kReplyRows = "Sdkcomments/listscomments";
constexpr const char* kCommit = "Sdkcomments/commit";
constexpr const char* kGood = "Sdkcomments/good";

ui::Screen portraitPhone() {
    ui::Screen screen;
    screen.bounds = {0, 0, 375, 667};
    screen.orientation = ui::Orientation::Portrait;
    return screen;
}

struct VisitCommentsKit : CentreKit {
    explicit VisitCommentsKit(const ui::Screen& screen = portraitPhone()) {
        f.app.setScreen(screen);
        window().setFrame(screen.bounds);
        json posts = json::array(), rows = json::array(), replies = json::array();
        for (int i = 1; i <= 12; ++i)
            posts.push_back({{"post_title", "攻略" + std::to_string(i)}, {"post_date", "2026-12-01"}, {"pic1", ""},
                             {"openurl", "http://127.0.0.1:9/p"}});
        for (int i = 1; i <= 3; ++i)
            rows.push_back({{"id", i}, {"full_name", "玩家" + std::to_string(i)}, {"content", "评论" + std::to_string(i)},
                            {"createtime", "12-01"}, {"good", 3}, {"isgood", 0}, {"level", i - 1},
                            {"goldcoin", 10}, {"vippic", ""}, {"paypic", json::array()}});
        replies.push_back({{"id", 90}, {"full_name", "回复者"}, {"content", "回复"}, {"createtime", "12-02"}});
        sdk.fake.setListRows(kStrategyPosts, posts, 10);
        sdk.fake.setListRows(kCommentRows, rows, 10);
        sdk.fake.setListRows(kReplyRows, replies, 10);
    }
    // Lets replies arrive and the page's loop, its animations and notifications run.
    void settle(const char* path, size_t count) {
        // The page's loop runs too: a page may send its request once a scroll has ended.
        EXPECT_TRUE(sdk.pumpUntil([&] {
            loop().runUntilIdle();
            loop().advance(0.05);
            return replies(path) >= count;
        })) << path;
        for (int i = 0; i < 3; ++i) {
            loop().runUntilIdle();
            loop().advance(0.4);
        }
    }
    bool tapCentre(ui::View& view) {
        window().layoutIfNeeded();
        return f.app.windows().tap(view.convertPoint({view.bounds().size.width / 2, view.bounds().size.height / 2},
                                                     nullptr));
    }
    // The user centre open on the strategies tab's comments page, its first page of rows come.
    hv::HVPingVC& openComments() {
        auto centre = open();
        centre->setSelectedIndex(3);
        settle(kStrategyPosts, 1);
        auto& container = static_cast<hv::HVSuStrategyVC&>(*CentreKit::tab(*centre, 3).viewControllers().front());
        EXPECT_TRUE(tapCentre(*container.topView().viewWithTag(hv::HVSuStrategyVC::kFirstButtonTag + 1)));
        settle(kCommentRows, 1);
        auto& comments = static_cast<hv::HVPingVC&>(*container.children()[1]);
        window().layoutIfNeeded();
        comments.tableView().layoutIfNeeded();
        return comments;
    }
};

ui::Rect onScreen(const ui::View& view) { return view.convertRect(view.bounds(), nullptr); }

TEST(CommunityScenario, StrategiesThenCommentsLikesAnEmojiCommentAndAReply) {
    VisitCommentsKit kit;
    auto centre = kit.open();
    centre->setSelectedIndex(3);
    kit.settle(kStrategyPosts, 1);
    auto& nav = CentreKit::tab(*centre, 3);
    auto& container = static_cast<hv::HVSuStrategyVC&>(*nav.viewControllers().front());
    ASSERT_EQ(container.children().size(), 2u);
    auto& strategies = static_cast<hv::HVStrategyVC&>(*container.children()[0]);
    EXPECT_EQ(strategies.dataSource.size(), 10u);
    EXPECT_FALSE(strategies.showRefreshHeader()) << "no pull-down reload";
    EXPECT_EQ(kit.sent(kCommentRows), 0u);

    // The comments page: loaded when reached, by popularity, then by time.
    auto& strip = *container.topView().viewWithTag(hv::HVSuStrategyVC::kFirstButtonTag + 1);
    ASSERT_TRUE(kit.tapCentre(strip));
    kit.settle(kCommentRows, 1);
    auto& comments = static_cast<hv::HVPingVC&>(*container.children()[1]);
    EXPECT_EQ(comments.menu().title(), "按热度");
    EXPECT_EQ(kit.sdk.fake.lastRequest(kCommentRows)->params["px"], "1");
    comments.menu().chooseOption(0);
    kit.settle(kCommentRows, 2);
    EXPECT_EQ(kit.sdk.fake.lastRequest(kCommentRows)->params["px"], "0");
    ASSERT_EQ(comments.models().size(), 3u);

    // A like in the list shows in the detail and back: one record.
    comments.tableView().layoutIfNeeded();
    auto* row = dynamic_cast<hv::HVPingCell*>(comments.tableView().cellForRow({0, 0}));
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(kit.tapCentre(*row->face().goodBtn));
    kit.settle(kGood, 1);
    EXPECT_EQ(row->face().numberL->text(), "4");
    ASSERT_TRUE(kit.tapCentre(*row->face().showL));
    kit.settle(kReplyRows, 1);
    auto* detail = dynamic_cast<hv::HVPingTwoVC*>(nav.topViewController());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->headModel(), comments.models()[0]);
    EXPECT_FALSE(detail->headView().face().goodBtn->enabled());
    EXPECT_EQ(detail->headView().face().numberL->text(), "4");
    EXPECT_EQ(detail->models().size(), 1u);

    // A reply with an emoji from the emoji keyboard, sent by its send key, carries "pid".
    auto& bar = detail->inputView();
    ASSERT_TRUE(kit.tapCentre(bar.emojiBtn()));
    kit.loop().runUntilIdle();
    ASSERT_EQ(bar.keyboardType(), hv::HVInputView::kEmoji);
    ASSERT_TRUE(kit.tapCentre(*bar.stickerKeyboard().emojiKeys()[5]));
    bar.textView().insertText("赞同");
    ASSERT_TRUE(kit.tapCentre(bar.stickerKeyboard().sendKey()));
    kit.settle(kCommit, 1);
    const auto reply = kit.sdk.fake.lastRequest(kCommit);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->params["content"], "\U0001F630赞同");
    EXPECT_EQ(reply->params["pid"], "1");
    EXPECT_FALSE(kit.services->keyboard().shown());

    // Back on the list: a new comment typed with an emoji goes out as typed, without "pid".
    nav.popViewController(false);
    kit.loop().runUntilIdle();
    auto& listBar = comments.inputView();
    EXPECT_DOUBLE_EQ(listBar.frame().maxY(), comments.view()->bounds().size.height);
    ASSERT_TRUE(listBar.textView().becomeFirstResponder());
    kit.loop().runUntilIdle();
    kit.loop().advance(0.5);
    EXPECT_DOUBLE_EQ(listBar.convertRect(listBar.bounds(), nullptr).maxY(), kit.services->keyboard().frame().minY())
        << "the bar rides on the keyboard above the tab bar";
    listBar.textView().insertText("好玩\U0001F44D\U0001F3FD");
    listBar.textView().pressReturn();
    kit.settle(kCommit, 2);
    const auto posted = kit.sdk.fake.lastRequest(kCommit);
    EXPECT_EQ(posted->params["content"], "好玩\U0001F44D\U0001F3FD");
    EXPECT_FALSE(posted->params.contains("pid"));
    EXPECT_EQ(kit.sent(kStrategyPosts), 1u);
}

// Held landscape the page under the tab strip is short: the banner and the header ride on the list
// and scroll away with it, so the list has the page's height above the input bar, and the first
// comment shows its name, date and text above the bar from the start. (A game that declares
// landscape only: otherwise the user centre turns the screen upright.)
TEST(CommunityScenario, HeldLandscapeTheListHasThePagesRoomAndTheFirstCommentShowsWhole) {
    ui::Screen landscape;
    landscape.bounds = {0, 0, 667, 375};
    landscape.orientation = ui::Orientation::LandscapeRight;
    VisitCommentsKit kit(landscape);
    kit.f.app.setDeclaredOrientations(ui::kOrientationMaskLandscape);
    hv::HVPingVC& comments = kit.openComments();
    const ui::Rect page = onScreen(*comments.view());
    const ui::Rect list = onScreen(comments.tableView());
    const double barTop = onScreen(comments.inputView()).minY();
    EXPECT_DOUBLE_EQ(list.minY(), page.minY());
    EXPECT_DOUBLE_EQ(list.maxY(), barTop);
    auto* first = dynamic_cast<hv::HVPingCell*>(comments.tableView().cellForRow({0, 0}));
    ASSERT_NE(first, nullptr);
    for (const auto* label : {first->face().nameL.get(), first->face().timeL.get(), first->face().showL.get()}) {
        const ui::Rect shown = onScreen(*label);
        EXPECT_GE(shown.minY(), list.minY()) << label->text();
        EXPECT_LE(shown.maxY(), barTop) << label->text() << " runs under the input bar";
    }
    // The banner scrolls away with the list and still opens the rules.
    const double bannerTop = onScreen(comments.picView()).minY();
    comments.tableView().setContentOffset({0, 30});
    EXPECT_DOUBLE_EQ(onScreen(comments.picView()).minY(), bannerTop - 30);
    comments.tableView().setContentOffset({0, 0});
    ASSERT_TRUE(kit.tapCentre(comments.picView()));
    kit.loop().runUntilIdle();
    auto* rules = dynamic_cast<hv::HVSuWebVC*>(hv::stackOf(&comments)->topViewController());
    ASSERT_NE(rules, nullptr);
    EXPECT_EQ(rules->name, "评论规则");
}

}  // namespace

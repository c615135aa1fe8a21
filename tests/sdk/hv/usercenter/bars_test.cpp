// The user centre's pages between its bars, as a player meets them on an upright phone: home's last
// row clear of the tab bar after a pushed page, pushed pages down to the bottom once the bar hides,
// the strategies tab's pages down to the bar with a sideways swipe between them, and the comment bar
// on the keyboard's top.
#include "centre_kit.h"

#include "sdk/hv/community/comment_input_bar.h"
#include "sdk/hv/community/comment_list.h"
#include "sdk/hv/community/strategies.h"

#include "platform/ui/keyboard.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/window.h"
#include "tests/support/ui_hooks.h"

namespace {

namespace ui = platform::ui;
using hv::testing::CentreKit;
using nlohmann::json;

struct UprightCentreKit : CentreKit {
    UprightCentreKit() {
        ui::Screen screen;
        screen.bounds = {0, 0, 375, 667};
        screen.orientation = ui::Orientation::Portrait;
        f.app.setScreen(screen);
        window().setFrame(screen.bounds);
        json posts = json::array(), rows = json::array();
        for (int i = 1; i <= 3; ++i)
            posts.push_back({{"post_title", "攻略" + std::to_string(i)}, {"post_date", "2026-12-01"}, {"pic1", ""},
                             {"openurl", "http://127.0.0.1:9/p"}});
        rows.push_back({{"id", 1}, {"full_name", "玩家"}, {"content", "评论"}, {"createtime", "12-01"}, {"good", 3},
                        {"isgood", 0}, {"level", 1}, {"goldcoin", 10}, {"vippic", ""}, {"paypic", json::array()}});
        sdk.fake.setListRows("Sdkdetail/gonglue", posts, 10);
        sdk.fake.setListRows("Sdkcomments/get", rows, 10);
    }
    // Lets the transfers in flight end and their replies arrive, and the loop's posted work,
    // notifications and animations run; a reply may start another transfer, waited for next round.
    void settle() {
        for (int i = 0; i < 8; ++i) {
            EXPECT_TRUE(sdk.pumpUntil([&] { return sdk.session.activeCount() == 0; })) << "a transfer never ended";
            sdk.loop.runUntilIdle();
            loop().runUntilIdle();
            loop().advance(0.25);
        }
        loop().runUntilIdle();
    }
    ui::Rect onScreen(ui::View& view) {
        window().layoutIfNeeded();
        return view.convertRect(view.bounds(), nullptr);
    }
    bool tap(std::string_view id) {
        const auto result = ui::testing::tapView(f.app.windows(), id);
        EXPECT_TRUE(result) << result.failure;
        return static_cast<bool>(result);
    }
};

TEST(UserCentreBars, HomesLastRowClearsTheTabBarAfterAPushedPageAndThePushedPageReachesTheBottom) {
    UprightCentreKit kit;
    auto centre = kit.open();
    auto& home = CentreKit::home(*centre);
    auto& nav = CentreKit::tab(*centre, 0);
    kit.settle();
    ASSERT_TRUE(kit.tap("hv.home.shortcut.13"));
    kit.settle();
    ASSERT_EQ(nav.viewControllers().size(), 2u);
    ui::ViewController& bookings = *nav.viewControllers().back();
    EXPECT_TRUE(centre->tabBar().hidden());
    EXPECT_EQ(kit.onScreen(*bookings.view()).maxY(), 667) << "no blank band where the tab bar was";

    ASSERT_TRUE(kit.tap("hv.nav.back"));
    kit.settle();
    ASSERT_EQ(nav.viewControllers().size(), 1u);
    ASSERT_FALSE(centre->tabBar().hidden());
    const double barTop = kit.onScreen(centre->tabBar()).minY();
    EXPECT_EQ(kit.onScreen(*home.view()).maxY(), barTop);
    // Scrolled to its end, home shows its version and logout above the bar, and logout takes the tap.
    auto* scroll = dynamic_cast<ui::ScrollView*>(home.view()->subviews().front().get());
    ASSERT_NE(scroll, nullptr);
    scroll->setContentOffset(scroll->maxOffset());
    for (const char* id : {"hv.home.version", "hv.home.logout"}) {
        ui::View* row = home.view()->viewWithAccessibilityId(id);
        ASSERT_NE(row, nullptr) << id;
        EXPECT_LE(kit.onScreen(*row).maxY(), barTop) << id;
    }
    ASSERT_TRUE(kit.tap("hv.home.logout"));
}

TEST(UserCentreBars, TheStrategiesPagesReachTheTabBarSwipeAndTheCommentBarSitsOnTheKeyboard) {
    UprightCentreKit kit;
    auto centre = kit.open();
    centre->setSelectedIndex(3);
    kit.settle();
    auto& container = static_cast<hv::HVSuStrategyVC&>(*CentreKit::tab(*centre, 3).viewControllers().front());
    const double barTop = kit.onScreen(centre->tabBar()).minY();
    const ui::Rect pages = kit.onScreen(container.scrollView());
    EXPECT_EQ(pages.maxY(), barTop) << "the pages end on the tab bar";

    // A sideways swipe that starts on the strategy list turns to the comments.
    auto& strategies = static_cast<hv::HVStrategyVC&>(*container.children()[0]);
    ASSERT_FALSE(strategies.dataSource.empty());
    const double y = pages.minY() + pages.size.height / 2;
    ASSERT_TRUE(kit.f.app.windows().drag({pages.maxX() - 20, y}, {pages.minX() + 20, y}, 8));
    kit.settle();
    EXPECT_EQ(container.scrollView().contentOffset().x, container.scrollView().bounds().size.width);
    auto* comments = container.topView().viewWithTag(hv::HVSuStrategyVC::kFirstButtonTag + 1);
    ASSERT_NE(comments, nullptr);
    EXPECT_TRUE(static_cast<ui::Button*>(comments)->selected());
    ASSERT_TRUE(container.children()[1]->isViewLoaded());
    EXPECT_GE(kit.sent("Sdkcomments/get"), 1u);

    // The comment bar rests on the tab bar, and on the keyboard while typing.
    auto* bar = dynamic_cast<hv::HVInputView*>(ui::testing::findShownView(kit.f.app.windows(), "hv.input"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(kit.onScreen(*bar).maxY(), barTop);
    ASSERT_TRUE(kit.tap("hv.input.text"));
    kit.settle();
    ASSERT_TRUE(kit.services->keyboard().shown());
    EXPECT_EQ(kit.onScreen(*bar).maxY(), kit.services->keyboard().frame().minY());
    bar->resignFirstResponder();
    kit.settle();
}

}  // namespace

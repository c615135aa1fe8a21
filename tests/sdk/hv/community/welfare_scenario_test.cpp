// The welfare tab in the whole user centre on the virtual clock against the fake account server:
// the strip, pages loaded once when first reached, a gift code claimed and one copied, and an
// activity that opens its page.
#include "sdk/hv/community/activities.h"
#include "sdk/hv/community/gift_codes.h"
#include "sdk/hv/community/strategies.h"
#include "sdk/hv/community/welfare_page.h"
#include "sdk/hv/community/welfare_tab.h"
#include "sdk/hv/core/endpoints.h"
#include "sdk/hv/ui/top_window.h"
#include "sdk/hv/web/sdk_web_page.h"

#include "../usercenter/centre_kit.h"

#include "tests/support/screen_check.h"
#include "tests/support/ui_hooks.h"

namespace {

namespace ui = platform::ui;
using hv::testing::CentreKit;
using nlohmann::json;

const std::string kWelfarePath(hv::path::kWelfare);
const std::string kGiftPath(hv::path::kGiftCodes);
const std::string kClaimPath(hv::path::kClaimGiftCode);
const std::string kActivityPath(hv::path::kActivities);
const std::string kServerPath(hv::path::kServerList);
const std::string kStrategyPath(hv::path::kStrategies);

struct WelfareScenario : CentreKit {
    WelfareScenario() {
        sdk.fake.setReply(kWelfarePath, {{"a", 1}, {"b", "ok"},
                                         {"c", {{"fanli", "单日充值满100返10%"},
                                                {"vipList", json::array({{{"item1", "VIP1"}, {"item2", "100"}}})},
                                                {"box_content", "每日登录送金币"}}}});
        sdk.fake.setListRows(kGiftPath, json::array({{{"id", "11"}, {"name", "新手礼包"}, {"status", false},
                                                      {"end_time", "2027-01-01"}, {"excerpt", "金币x100"}},
                                                     {{"id", "12"}, {"name", "充值礼包"}, {"status", true},
                                                      {"code", "HOLV-12"}, {"card_context", "进入游戏兑换"}}}));
        sdk.fake.setListRows(kActivityPath, json::array({{{"flag", "新"}, {"flag_color", "#FF5A3C"},
                                                          {"post_title", "双旦活动"}, {"post_date", "2026-12-20"},
                                                          {"pic1", ""}, {"openurl", "http://127.0.0.1:9/act/1"}}}));
        sdk.fake.setListRows(kStrategyPath, json::array({{{"post_title", "新手攻略"}, {"post_date", "2026-12-01"},
                                                          {"pic1", ""}, {"openurl", "http://127.0.0.1:9/p/1"}}}));
        sdk.fake.setListRows(kServerPath, json::array({{{"servername", "一服"}, {"day", "12-01"}, {"hour", "10:00"},
                                                        {"status", true}}}));
    }
    // Taps a view's centre through the window and lets the clock run the animations.
    void tap(ui::View& view) {
        const ui::Point centre = view.convertPoint({view.bounds().size.width / 2, view.bounds().size.height / 2}, nullptr);
        ASSERT_TRUE(f.app.windows().tap(centre));
        run(0.5);
    }
    void run(double seconds) {
        for (double t = 0; t < seconds; t += 0.05) {
            loop().advance(0.05);
            loop().runUntilIdle();
        }
    }
    std::optional<std::string> topToast() {
        ui::Window* top = hv::CXRWindowManager::topWindow(f.app);
        return top ? lastToast(*top) : std::nullopt;
    }
};

TEST(WelfareScenario, StripPagesGiftCodesAndAnActivity) {
    WelfareScenario kit;
    auto centre = kit.open();
    EXPECT_EQ(kit.sent(kWelfarePath), 0u) << "nothing before the tab shows";
    centre->setSelectedIndex(1);
    kit.loop().runUntilIdle();
    ASSERT_TRUE(kit.waitForReplies(kWelfarePath, 1));
    auto& nav = CentreKit::tab(*centre, 1);
    auto& container = dynamic_cast<hv::HVSuWelfareVC&>(*nav.viewControllers().front());
    for (size_t i = 0; i < 4; ++i) ASSERT_NE(container.stripButton(i), nullptr);
    EXPECT_EQ(container.stripButton(4), nullptr);
    auto& welfare = dynamic_cast<hv::HVWelfareVC&>(*container.children()[0]);
    EXPECT_EQ(welfare.fanliL().text(), "单日充值满100返10%");
    EXPECT_EQ(kit.sent(kGiftPath) + kit.sent(kActivityPath) + kit.sent(kServerPath), 0u);

    // The gift page loads when reached.
    kit.tap(*container.stripButton(2));
    ASSERT_TRUE(kit.waitForReplies(kGiftPath, 1));
    auto& gifts = dynamic_cast<hv::HVGiftVC&>(*container.children()[2]);
    gifts.tableView().layoutIfNeeded();
    auto* unclaimed = dynamic_cast<hv::HVGiftCell*>(gifts.tableView().cellForRow({0, 0}));
    ASSERT_NE(unclaimed, nullptr);
    ASSERT_EQ(unclaimed->btn().currentTitle(), "领取");

    // Claim: the server's message, then the list again with the code.
    kit.tap(unclaimed->btn());
    ASSERT_TRUE(kit.waitForReplies(kClaimPath, 1));
    ASSERT_TRUE(kit.waitForReplies(kGiftPath, 2));
    EXPECT_EQ(kit.topToast(), "领取成功");
    gifts.tableView().layoutIfNeeded();
    auto* claimed = dynamic_cast<hv::HVGiftCell*>(gifts.tableView().cellForRow({0, 0}));
    ASSERT_NE(claimed, nullptr);
    EXPECT_EQ(claimed->showL().text(), "礼包码：GIFT-11");

    // Copy: the pasteboard at once, the toast a tenth of a second later, no request.
    gifts.tableView().setContentOffset({0, hv::HVGiftVC::kRowHeight});  // the next pack, scrolled to
    auto* other = dynamic_cast<hv::HVGiftCell*>(gifts.tableView().cellForRow({0, 1}));
    ASSERT_NE(other, nullptr);
    const size_t requests = kit.sdk.fake.transcript().size();
    other->btn().sendActions(ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(kit.services->pasteboard().string(), "HOLV-12");
    kit.run(0.2);
    EXPECT_EQ(kit.topToast(), "复制成功");
    EXPECT_EQ(kit.sdk.fake.transcript().size(), requests);

    // Back to the welfare page: shown as it was, not loaded again.
    kit.tap(*container.stripButton(0));
    EXPECT_EQ(container.scrollView().contentOffset().x, 0);
    EXPECT_EQ(kit.sent(kWelfarePath), 1u);

    // An activity row pushes its page; back returns to the list inside the open centre.
    kit.tap(*container.stripButton(1));
    ASSERT_TRUE(kit.waitForReplies(kActivityPath, 1));
    auto& activities = dynamic_cast<hv::HVActivityVC&>(*container.children()[1]);
    activities.tableView().layoutIfNeeded();
    auto* row = activities.tableView().cellForRow({0, 0});
    ASSERT_NE(row, nullptr);
    kit.tap(*row);
    auto* web = dynamic_cast<hv::HVSuWebVC*>(nav.topViewController());
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->url, "http://127.0.0.1:9/act/1");
    web->goBack();
    kit.run(0.5);
    EXPECT_EQ(nav.topViewController(), &container);
    EXPECT_EQ(kit.root->presentedViewController(), centre.get());
    EXPECT_EQ(kit.sent(kServerPath), 0u) << "the server page was never reached";
    EXPECT_EQ(kit.sent(kWelfarePath), 1u);
    EXPECT_EQ(kit.sent(kGiftPath), 2u);
}

// The list under a tab's strip on a landscape phone is lower than a post's card at its full height:
// the card's picture gives way so that a whole card, its title and date with it, shows on the list.
TEST(WelfareScenario, AWholePostCardShowsOnTheListOfALandscapePhone) {
    const ui::Screen phone{{0, 0, 667, 375}, 2, ui::Orientation::LandscapeRight, {}};
    const struct {
        const char* tab;
        const char* strip;  // the strip button of the post page, none for the tab's first page
        std::string path;
        std::string row;
    } cases[] = {
        {"tab.1", "hv.welfare.strip.1", kActivityPath, "hv.activity.row"},
        {"tab.3", nullptr, kStrategyPath, "hv.strategies.row"},
    };
    for (const ui::Screen& screen : {phone, hv::testing::cutoutLandscape()}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.row + " on " + std::to_string(static_cast<int>(screen.bounds.size.width)));
            WelfareScenario kit;
            kit.useScreen(screen);
            auto centre = kit.open();
            ui::WindowStack& windows = kit.f.app.windows();
            for (const char* control : {c.tab, c.strip}) {
                if (!control) continue;
                const auto tapped = ui::testing::waitAndTap(kit.loop(), windows, control, 2);
                ASSERT_TRUE(tapped) << tapped.failure;
                kit.run(0.5);
            }
            ASSERT_TRUE(kit.waitForReplies(c.path, 1));
            const ui::View* title = ui::testing::waitForView(kit.loop(), windows, c.row + ".title", 2);
            ASSERT_NE(title, nullptr);
            const ui::View* list = title->superview();
            while (list && list->kind() != "TableView") list = list->superview();
            ASSERT_NE(list, nullptr);
            const ui::Rect shown = list->convertRect(list->bounds(), nullptr);
            for (const std::string part : {".card", ".title", ".time"}) {
                const ui::View* view = ui::testing::findShownView(windows, c.row + part);
                ASSERT_NE(view, nullptr) << part;
                const ui::Rect at = view->convertRect(view->bounds(), nullptr);
                EXPECT_LE(at.maxY(), shown.maxY() + 0.5) << part << " lies below the list's bottom at " << shown.maxY();
                EXPECT_GE(at.minY(), shown.minY() - 0.5) << part;
            }
            const auto findings = ui::testing::checkShownScreen(windows, kit.services->fonts(), kit.services->images());
            EXPECT_EQ(ui::testing::findingsAbout(findings, {c.row}), std::vector<std::string>{});
        }
    }
}

}  // namespace

// The portrait limited-time, online and holiday pages in a real portrait gifts window and a real
// portrait discount window over the fake game server: tooltips of a pack tile, a grid slot and a
// card item land in the window that holds the page, kept inside 375 x 667 and then moved up and
// left by the page's shift.
#include "sdk/gx/pages/portrait_holiday_page.h"
#include "sdk/gx/pages/portrait_limit_time_page.h"
#include "sdk/gx/pages/portrait_online_page.h"
#include "sdk/gx/windows/portrait_gifts_window.h"

#include "tests/sdk/gx/windows/gifts_window_fixture.h"

namespace {

using gx::MallMenuType;
using gx::testing::menus;
using nlohmann::json;
using platform::ui::Orientation;
using platform::ui::Rect;

json okReply(json data) { return {{"code", "200"}, {"msg", "ok"}, {"data", std::move(data)}}; }

struct PorTimedWindowTest : gx::testing::GiftsWindowFixture {
    PorTimedWindowTest() {
        fake.setReply("/newmenu/index?menu_id=2",
                      okReply({{"menu_id", "2"}, {"title", "限时礼包"},
                               {"menu_info", {{"refresh_time", "0"},
                                              {"list", {{{"good_id", "88"}, {"gift_name", "礼包"}, {"gift_money", "30"},
                                                         {"is_all_fixed", 0},
                                                         {"fixed_gift", {{{"mid", "f0"}, {"name", "金币"}, {"amount", 1},
                                                                          {"desc", "说明"}}}}}}}}}}));
        json rules = json::array();
        for (int i = 0; i < 5; ++i)
            rules.push_back({{"is_open", 1}, {"is_get", 0}, {"items", {{"mid", std::to_string(i)}, {"name", "奖励"}, {"amount", 1}}}});
        fake.setReply("/newmenu/index?menu_id=8",
                      okReply({{"menu_id", "8"}, {"title", "在线福利"},
                               {"menu_info", {{"total_money", "6"}, {"online_times", "600"},
                                              {"horizontal_title", {{{"title", "6元"}}}},
                                              {"list", {{{"tid", "T1"}, {"online_times", "10"}, {"pay_rules", rules}}}}}}}));
        fake.setReply("/newmenu/index?menu_id=10",
                      okReply({{"menu_id", "10"}, {"title", "节日"},
                               {"menu_info", {{"list", {{"id", "H9"}, {"title", "主题"}, {"prop_list",
                                   {{{"id", "P0"}, {"title", "档"}, {"is_open", 1}, {"is_get", 0},
                                     {"items", {{{"mid", "1"}, {"name", "金币"}, {"amount", 9}}}}}}}}}}}}));
    }
    void SetUp() override { use({{0, 0, 375, 667}, 2, Orientation::Portrait, {}}); }

    std::shared_ptr<gx::GXJHPorPropsGiftsView> openPor(MallMenuType type) {
        gx::GiftWindowServices made = services();
        made.portraitPages = gx::PortraitPageTable();
        gx::addPortraitTimedAndWelfarePages(made.portraitPages);
        auto window = std::make_shared<gx::GXJHPorPropsGiftsView>(type, std::move(made));
        window->setUserInfo(role());
        window->setMenuList(menus({"2", "8", "10"}));
        window->setPropsCloseBlock([](int) {});
        window->showWithIndex(*host, 0);
        settle();
        return window;
    }
    template <class Page>
    Page* page(gx::GXJHPorPropsGiftsView& window) {
        window.dataVC().tableView()->layoutIfNeeded();
        return dynamic_cast<Page*>(window.dataVC().currentPage());
    }
    static std::vector<platform::ui::View*> tips(const platform::ui::View& view) {
        std::vector<platform::ui::View*> found;
        for (const auto& child : view.subviews())
            if (child->kind() == "GXFloatTipView") found.push_back(child.get());
        return found;
    }
    // The tip's place for a tile: its origin in the window, kept inside the portrait canvas, then
    // moved up and left by `shift` (the window is 375 x 667 here, so units are points).
    static platform::ui::Point expectedTip(const platform::ui::View& window, const platform::ui::View& tile,
                                           const platform::ui::View& tip, double shift) {
        const Rect at = tile.convertRect(tile.bounds(), &window);
        const platform::ui::Size size = tip.frame().size;
        double x = at.minX(), y = at.minY();
        if (y + size.height > 667) y = 667 - size.height;
        if (x + size.width > 375) x = 375 - size.width;
        return {x - shift, y - shift};
    }
};

// A limited-time pack's tile shows its tip only in the discount window; the welfare pages' tiles
// only in the gifts window.
TEST_F(PorTimedWindowTest, APackTipShowsOnlyInTheDiscountWindowAndAWelfareTipOnlyInTheGiftsWindow) {
    for (const MallMenuType type : {MallMenuType::Gifts, MallMenuType::Discount}) {
        const bool gifts = type == MallMenuType::Gifts;
        SCOPED_TRACE(gifts ? "gifts" : "discount");
        const std::string prefix = gifts ? "gx.porgifts" : "gx.pordiscount";
        const auto shown = openPor(type);
        ASSERT_EQ(shown->dataVC().eventID(), "2");

        auto* limit = page<gx::GXPorLimiltTimeGiftCell>(*shown);
        ASSERT_NE(limit, nullptr);
        limit->tableView().layoutVisibleCells();
        auto* row = dynamic_cast<gx::GXTimeLimitChildCell*>(limit->tableView().cellForRow({0, 0}));
        ASSERT_NE(row, nullptr);
        auto& fixed = dynamic_cast<gx::GXJHFixButton&>(*row->fixView().subviews().at(0));
        row->clickFixedBtn(fixed);
        auto found = tips(*shown);
        if (gifts) {
            EXPECT_EQ(found.size(), 0u) << "no pack tip outside the discount window";
        } else {
            ASSERT_EQ(found.size(), 1u) << "the pack tile's tip is in the window";
            const auto packTip = expectedTip(*shown, fixed, *found[0], 20);
            EXPECT_NEAR(found[0]->frame().minX(), packTip.x, 1e-6);
            EXPECT_NEAR(found[0]->frame().minY(), packTip.y, 1e-6);
        }

        ASSERT_TRUE(tap(prefix + ".menu.8"));
        settle();
        ASSERT_EQ(shown->dataVC().eventID(), "8");
        auto* online = page<gx::GXPorOnlineWelfareCell>(*shown);
        ASSERT_NE(online, nullptr);
        online->tableView().layoutVisibleCells();
        auto* grid = dynamic_cast<gx::GXPorOWChildCell*>(online->tableView().cellForRow({0, 0}));
        ASSERT_NE(grid, nullptr);
        // The pack's tip may still be up: the slot's tip would replace it, so it goes first.
        for (platform::ui::View* tip : tips(*shown)) tip->removeFromSuperview();
        grid->clickFixedBtn(grid->slot(4));
        found = tips(*shown);
        if (gifts) {
            ASSERT_EQ(found.size(), 1u) << "the slot's tip came, alone";
            // The fifth slot starts at x 22 + 36 + 200 = 258 in the window, so the tip is pulled left
            // to end at 375, then moved 55 up and left; the row's top is at 77 + 117.
            EXPECT_NEAR(found[0]->frame().minX(), 375 - found[0]->frame().size.width - 55, 1e-6);
            EXPECT_NEAR(found[0]->frame().minY(), 77 + 117 + 12 - 55, 1e-6);
        } else {
            EXPECT_EQ(found.size(), 0u) << "no welfare tip in the discount window";
        }

        ASSERT_TRUE(tap(prefix + ".menu.10"));
        settle();
        ASSERT_EQ(shown->dataVC().eventID(), "10");
        auto* holiday = page<gx::GXPorHolidayWelfareCell>(*shown);
        ASSERT_NE(holiday, nullptr);
        holiday->collectionView().layoutIfNeeded();
        auto* card = dynamic_cast<gx::GXHolidayChildCell*>(holiday->collectionView().cellForItem({0, 0}));
        ASSERT_NE(card, nullptr);
        auto& item = *card->scrollView().subviews().at(0);
        for (platform::ui::View* tip : tips(*shown)) tip->removeFromSuperview();
        card->clickFixedBtn(dynamic_cast<const gx::GXJHPropsButton&>(item));
        found = tips(*shown);
        if (gifts) {
            ASSERT_EQ(found.size(), 1u);
            const auto cardTip = expectedTip(*shown, item, *found[0], 40);
            EXPECT_NEAR(found[0]->frame().minX(), cardTip.x, 1e-6);
            EXPECT_NEAR(found[0]->frame().minY(), cardTip.y, 1e-6);
        } else {
            EXPECT_EQ(found.size(), 0u) << "no welfare tip in the discount window";
        }
        shown->dissmiss();
        settle();
    }
}

// Letterboxed on a landscape screen, the window keeps its pages in portrait units: the limited-time
// pack's buy button, the online row's claim and the holiday card's claim take the player's taps.
TEST_F(PorTimedWindowTest, OnALandscapeScreenThePagesButtonsTakeTaps) {
    use({{0, 0, 667, 375}, 2, Orientation::LandscapeRight, {}});
    fake.setReply("/neworder/index", okReply({{"order_id", "O1"}, {"remark", "r"}}));
    fake.setReply("/getprop/online", okReply(json::object()));
    fake.setReply("/getprop/holiday", okReply(json::object()));
    const auto shown = openPor(MallMenuType::Gifts);
    struct Case {
        const char* menu;
        const char* control;
        const char* path;
    };
    const Case cases[] = {{"2", "gx.limitTime.pack.buy", "/neworder/index"},
                          {"8", "gx.online.row.claim", "/getprop/online"},
                          {"10", "gx.holiday.card.claim", "/getprop/holiday"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        ASSERT_TRUE(tap(std::string("gx.porgifts.menu.") + c.menu));
        settle();
        ASSERT_EQ(shown->dataVC().eventID(), c.menu);
        EXPECT_TRUE(tap(c.control));
        settleAll();
        EXPECT_EQ(requestsTo(c.path).size(), 1u);
    }
    shown->dissmiss();
    settle();
}

}  // namespace

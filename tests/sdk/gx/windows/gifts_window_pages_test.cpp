// The gift windows with their real pages: a limited-buy pack and a sponsor tier bought through the
// page's own button reach the core's order path with the window's order JSON, and the privilege
// page's recharge button closes either window with 1.
#include "tests/sdk/gx/windows/gifts_window_fixture.h"
#include "tests/support/temp_folder.h"

#include <fstream>

namespace {

using gx::MallMenuType;
using gx::testing::menus;
using nlohmann::json;

// Wraps the data in the success envelope that the replies below share.
json ok(json data) { return {{"code", "200"}, {"msg", "ok"}, {"data", std::move(data)}}; }

// Replaces the fixture's probe pages with the real ones and gives each of the three menus a canned
// reply, so that taps on the pages' own buttons run the whole way to an order or a close.
struct GiftsWindowPagesTest : gx::testing::GiftsWindowFixture {
    // A member, so the property list written into it stays on disk for as long as the test runs.
    larch::testing::TempFolder folder{"gx-window-pages"};
    GiftsWindowPagesTest() {
        const auto plist = folder.path() / "GXJHPLIST.plist";
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before a page can read it.
        std::ofstream(plist) << R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>)"
                             << "<key>game_id</key><string>g-100</string><key>openRecharge</key><string>1</string>"
                             << "</dict></plist>";
        // Must be set before a test calls open(), because services() chooses between probe and
        // real pages at that moment.
        realPages = plist;
        fake.setReply("/newmenu/index?menu_id=7",
                      ok({{"menu_id", "7"}, {"title", "限购礼包"},
                          {"menu_info", {{"list", {{{"good_id", "701"}, {"good_name", "新手礼包"}, {"money", "6"},
                                                    {"lost_time", 3725}, {"is_buy", 0}}}}}}}));
        fake.setReply("/newmenu/index?menu_id=4",
                      ok({{"menu_id", "4"}, {"title", "赞助礼包"},
                          {"menu_info", {{"total_money", "12"},
                                         {"list", {{{"id", "41"}, {"title", "白银赞助"}, {"total_money", "30"}, {"is_open", 0},
                                                    {"is_buy", 0}, {"is_get", 0}, {"refresh_time", 600}}}}}}}));
        fake.setReply("/newmenu/index?menu_id=3",
                      ok({{"menu_id", "3"}, {"title", "特权礼包"},
                          {"menu_info", {{"total_money", "12"},
                                         {"list", {{{"id", "31"}, {"title", "青铜特权"}, {"total_money", "30"}, {"is_open", 0},
                                                    {"is_get", 0}}}}}}}));
    }
};

TEST_F(GiftsWindowPagesTest, PageButtonsOrderTheirPackAndTierUnderTheirMenu) {
    const auto shown = open(MallMenuType::Gifts, menus({"7", "4"}));
    settle();
    ASSERT_EQ(shown->rightDataVC().eventID(), "7");
    ASSERT_TRUE(tap("gx.limitbuy.pack.buy"));
    // Lets the first order finish before the menu changes, so the two orders are recorded in the
    // order of the taps.
    settle();
    ASSERT_TRUE(tap("gx.gifts.menu.4"));
    settle();
    ASSERT_EQ(shown->rightDataVC().eventID(), "4");
    ASSERT_TRUE(tap("gx.privilege.buy"));
    settle();

    const auto posted = requestsTo("/neworder/index");
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0]["form"]["menu_id"], "7");
    EXPECT_EQ(posted[0]["form"]["good_id"], "701");
    // remarks repeats the good's id, taken from good_id for a pack and from id for a tier.
    EXPECT_EQ(posted[0]["form"]["remarks"], "701");
    EXPECT_EQ(posted[1]["form"]["menu_id"], "4");
    EXPECT_EQ(posted[1]["form"]["good_id"], "41");
    EXPECT_EQ(posted[1]["form"]["remarks"], "41");
    ASSERT_EQ(orders.size(), 2u);
    const json pack = json::parse(orders[0]), tier = json::parse(orders[1]);
    EXPECT_EQ(pack["good_id"], "701");
    EXPECT_EQ(pack["good_name"], "新手礼包");
    EXPECT_EQ(pack["money"], "6");
    // No menu reply contains this number, so the order JSON joins the page's data with what the
    // order request returned.
    EXPECT_EQ(pack["game_order_sn"], "GX20261213001");
    EXPECT_EQ(pack.size(), 10u);
    EXPECT_EQ(tier["good_id"], "41");
    // A tier has no good_name or money of its own: its title and total_money fill those two keys,
    // giving the same ten keys as a pack.
    EXPECT_EQ(tier["good_name"], "白银赞助");
    EXPECT_EQ(tier["money"], "30");
    EXPECT_EQ(tier.size(), 10u);
    shown->dissmiss();
    settle();
}

TEST_F(GiftsWindowPagesTest, TheRechargeButtonClosesEitherWindowWithOneAndLeavesItsCountdowns) {
    for (const MallMenuType type : {MallMenuType::Gifts, MallMenuType::Discount}) {
        SCOPED_TRACE(type == MallMenuType::Gifts ? "gifts" : "discount");
        // Both rounds share one fixture, so the first round's closes must not count in the second.
        closes.clear();
        plainCloses = 0;
        // Started before the window opens, under a key that begins with menu 4, which the window
        // also lists. Closing through the recharge button must leave it running.
        countdown.time(1000, [](double) {}, [](const std::string&) {}, "4-白银赞助41");
        const auto shown = open(type, menus({"3", "4"}));
        settle();
        ASSERT_EQ(shown->rightDataVC().eventID(), "3");
        ASSERT_TRUE(tap("gx.privilege.charge"));
        // open() gives the gifts window the handler that takes a value and the discount window the
        // plain one, so only the gifts round can check the 1.
        if (type == MallMenuType::Gifts) EXPECT_EQ(closes, std::vector<int>{1});
        else EXPECT_EQ(plainCloses, 1);
        settle();
        EXPECT_EQ(shown->superview(), nullptr);
        EXPECT_TRUE(countdown.checkExistTimer("4-白银赞助41"));
        // Ends the timer so that the next round has to find its own, not one left over from this
        // round.
        countdown.cancelAll();
    }
}

}  // namespace

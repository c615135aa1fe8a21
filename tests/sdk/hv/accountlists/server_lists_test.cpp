// The list pages against the fake server's own list state: paging to the end, and takes and read
// marks that a page opened again sees.
#include "sdk/hv/accountlists/coupon_centre.h"
#include "sdk/hv/accountlists/messages.h"

#include "list_kit.h"

namespace {

using hv::testing::ListKit;
using nlohmann::json;

// Lets the fake server keep the lists itself, so that paging, read marks and coupon takes change
// its stored rows and not just a scripted reply. Each test opens a page, acts on it, checks the
// server's rows or the page's, and then opens a second page object whose data can only come from
// the server. Requests are counted per path, so each wait names the total sent so far.
TEST(ServerLists, MessagesPageToTheEndAndAReadMarkOutlivesThePage) {
    ListKit kit;
    json rows = json::array();
    for (int i = 1; i <= 25; ++i)
        rows.push_back({{"id", i}, {"status", i == 2 ? "1" : "0"}, {"title", "消息" + std::to_string(i)},
                        {"url", "http://127.0.0.1:9/m"}});
    // 25 rows at 10 to a page make three pages of 10, 10 and 5, hence totalPage 3 and a last row
    // with id 25. Row 2 starts out read.
    kit.sdk.fake.setListRows("Mynews/listnews", rows, 10);
    auto page = kit.open(std::make_shared<hv::HVUserMsgVC>(kit.context()), "Mynews/listnews");
    ASSERT_EQ(page->dataSource.size(), 10u);
    EXPECT_EQ(page->totalPage, 3);
    // Counts from 2, since open has sent the first request.
    for (size_t sent = 2; sent <= 3; ++sent) {
        page->tableViewDidTriggerFooterRefresh();
        ASSERT_TRUE(kit.waitSent("Mynews/listnews", sent));
    }
    ASSERT_TRUE(kit.waitFor([&] { return page->dataSource.size() == 25; }));
    EXPECT_EQ(page->dataSource[24]["id"], 25);
    EXPECT_EQ(page->refreshFooter()->shownText(), "已全部加载完毕");

    int refreshed = 0;
    page->refreshBlock = [&] { ++refreshed; };
    page->didSelectRow(0);
    ASSERT_TRUE(kit.waitFor([&] { return refreshed == 1; }));
    // Read from the server's own rows, so a change made only in the page's copy would not pass.
    EXPECT_EQ(kit.sdk.fake.listRows("Mynews/listnews")[0]["status"], "1");
    auto again = kit.open(std::make_shared<hv::HVUserMsgVC>(kit.context()), "Mynews/listnews");
    EXPECT_EQ(again->dataSource[0]["status"], "1");
}

TEST(ServerLists, ATakenCouponStaysTakenWhenTheCentreOpensAgain) {
    ListKit kit;
    kit.sdk.fake.setListRows("Sdkdetail/couponlists",
                             json::array({{{"cid", 11}, {"is_get", "0"}, {"coupon_money", "5"}},
                                          {{"cid", 12}, {"is_get", "0"}, {"coupon_money", "8"}}}));
    auto page = kit.open(std::make_shared<hv::HVSuCouponVC>(kit.context()), "Sdkdetail/couponlists");
    // Index 1 is coupon 12; coupon 11 must stay untaken until getAllCoupons.
    page->takeCouponAt(1);
    ASSERT_TRUE(kit.waitSent("Sdkdetail/getcoupon", 1));
    ASSERT_TRUE(kit.waitFor([&] { return page->dataSource[1]["is_get"] == "1"; }));
    auto again = kit.open(std::make_shared<hv::HVSuCouponVC>(kit.context()), "Sdkdetail/couponlists");
    ASSERT_EQ(again->dataSource.size(), 2u);
    EXPECT_EQ(again->dataSource[0]["is_get"], "0");
    EXPECT_EQ(again->dataSource[1]["is_get"], "1");
    // Coupon 12 is already taken here, so this take has only coupon 11 left to change.
    again->getAllCoupons();
    ASSERT_TRUE(kit.waitSent("Sdkdetail/getcouponall", 1));
    for (const auto& row : kit.sdk.fake.listRows("Sdkdetail/couponlists")) EXPECT_EQ(row["is_get"], "1");
}

}  // namespace

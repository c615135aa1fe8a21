// The gift page: claimed and unclaimed rows, categories, claiming with its reload, copying, and
// list replies of every shape.
#include "sdk/hv/community/gift_codes.h"
#include "sdk/hv/core/endpoints.h"
#include "sdk/hv/ui/hex_color.h"
#include "sdk/hv/ui/toast.h"
#include "sdk/hv/ui/top_window.h"

#include "../accountlists/list_kit.h"

namespace {

namespace ui = platform::ui;
using hv::HVGiftCell;
using hv::testing::ListKit;
using nlohmann::json;

const std::string kGiftList(hv::path::kGiftCodes);
const std::string kClaim(hv::path::kClaimGiftCode);

// Builds one row as the list reply carries it. The id is a string, "lx" a number that sets the
// category, and "code" is there only for a claimed pack.
json pack(int id, bool claimed, int lx = 0) {
    json p = {{"id", std::to_string(id)}, {"name", "礼包" + std::to_string(id)}, {"status", claimed},
              {"card_context", "进入游戏兑换"},  {"end_time", "2027-01-0" + std::to_string(id)},
              {"excerpt", "金币x" + std::to_string(id * 100)}, {"lx", lx}};
    if (claimed) p["code"] = "CODE" + std::to_string(id);
    return p;
}

struct GiftKit : ListKit {
    // Made after the ListKit base is built, since it needs that base's context().
    std::shared_ptr<hv::HVGiftVC> page = std::make_shared<hv::HVGiftVC>(context());
    explicit GiftKit(json rows) {
        // The rows must be in the fake server before the page opens, because opening sends the
        // first list request. That request counts as number one in the tests below.
        sdk.fake.setListRows(kGiftList, std::move(rows));
        open(page, kGiftList);
    }
    HVGiftCell& cell(int row) {
        // Lay the table out first, so that the cell looked up matches the current rows. Tests call
        // this again after a reload instead of keeping the earlier cell.
        page->tableView().layoutIfNeeded();
        auto* cell = dynamic_cast<HVGiftCell*>(page->tableView().cellForRow({0, row}));
        EXPECT_NE(cell, nullptr) << row;
        return *cell;
    }
    // The toast in the top window, if one shows.
    std::optional<std::string> topToast() {
        // Claim and copy messages are looked for in the top window, while a failed list load shows
        // its toast in the page's own view. With no top window there is no toast to report.
        ui::Window* top = hv::CXRWindowManager::topWindow(f.app);
        return top ? lastToast(*top) : std::nullopt;
    }
};

TEST(GiftCodes, RowsShowClaimedAndUnclaimedPacks) {
    GiftKit kit(json::array({pack(1, false), pack(2, true)}));
    // The whole object is compared, so an added or missing parameter fails here too.
    EXPECT_EQ(kit.lastParams(kGiftList), json({{"appid", "app-7"}, {"gid", "g-42"}, {"username", "player01"}, {"lx", "0"}}));
    // Each row adds 120 to the height, so two packs make 240.
    EXPECT_EQ(kit.page->tableViewH, 240);
    HVGiftCell& open = kit.cell(0);
    EXPECT_EQ(open.nameL().text(), "礼包1");
    EXPECT_EQ(open.btn().currentTitle(), "领取");
    EXPECT_EQ(open.btn().backgroundColor(), hv::colorWithHexString("#6137E7"));
    EXPECT_EQ(open.timeL().text(), "有效期至：2027-01-01");
    EXPECT_EQ(open.showL().text(), "金币x100");
    HVGiftCell& claimed = kit.cell(1);
    EXPECT_EQ(claimed.btn().currentTitle(), "复制");
    EXPECT_EQ(claimed.showL().text(), "礼包码：CODE2");
    // The same label has two uses: the expiry date for an unclaimed pack, the "card_context" text
    // for a claimed one.
    EXPECT_EQ(claimed.timeL().text(), "进入游戏兑换");
}

TEST(GiftCodes, ACategoryButtonSendsItsTagLessTenAndTheOneInForceSendsNothing) {
    // One pack has "lx" 0 and two have 2, so the number of rows alone tells which category is
    // showing.
    GiftKit kit(json::array({pack(1, false, 0), pack(2, false, 2), pack(3, false, 2)}));
    auto& page = *kit.page;
    ASSERT_EQ(page.nowBtn(), &page.oneBtn());
    EXPECT_EQ(page.dataSource.size(), 1u);
    page.oneBtn().sendActions(ui::ControlEvent::TouchUpInside);
    // Gives a wrongly sent request time to go out before the count is checked.
    kit.settle();
    EXPECT_EQ(kit.sent(kGiftList), 1u) << "the category in force";
    ui::Button& third = *page.categoryButtons().at(2);
    // Tag 12 less 10 gives the "2" expected in "lx" below.
    ASSERT_EQ(third.tag(), 12);
    third.sendActions(ui::ControlEvent::TouchUpInside);
    ASSERT_TRUE(kit.waitSent(kGiftList, 2));
    EXPECT_EQ(kit.lastParams(kGiftList)["lx"], "2");
    EXPECT_EQ(page.nowBtn(), &third);
    EXPECT_TRUE(third.selected());
    EXPECT_EQ(third.backgroundColor(), hv::colorWithHexString("#6137E7"));
    EXPECT_FALSE(page.oneBtn().selected());
    EXPECT_EQ(page.oneBtn().backgroundColor(), ui::Color::clear());
    EXPECT_EQ(page.dataSource.size(), 2u);
    EXPECT_EQ(page.tableViewH, 240);
}

TEST(GiftCodes, AClaimShowsTheMessageAndReloadsSoThePackShowsItsCode) {
    GiftKit kit(json::array({pack(7, false)}));
    kit.cell(0).btn().sendActions(ui::ControlEvent::TouchUpInside);
    // The count runs from the opening of the page, so the second list request is the reload.
    ASSERT_TRUE(kit.waitSent(kGiftList, 2)) << "the reload after the claim";
    const auto claim = kit.sdk.fake.lastRequest(kClaim);
    ASSERT_TRUE(claim);
    EXPECT_TRUE(claim->scrambled);
    EXPECT_EQ(claim->params["cardid"], "7");
    EXPECT_EQ(claim->params["username"], "player01");
    EXPECT_EQ(kit.topToast(), "领取成功");
    EXPECT_EQ(kit.cell(0).btn().currentTitle(), "复制");
    // The pack was set up without a code, so the one shown here can't come from the rows first
    // listed.
    EXPECT_EQ(kit.cell(0).showL().text(), "礼包码：GIFT-7");
}

TEST(GiftCodes, ARefusedClaimShowsItsMessageAndDoesNotReload) {
    GiftKit kit(json::array({pack(7, false)}));
    // With "a" at 0 the claim counts as refused, and the text in "b" is what the toast shows.
    kit.sdk.fake.setReply(kClaim, {{"a", 0}, {"b", "礼包已领完"}});
    kit.cell(0).btn().sendActions(ui::ControlEvent::TouchUpInside);
    ASSERT_TRUE(kit.waitSent(kClaim, 1));
    EXPECT_EQ(kit.topToast(), "礼包已领完");
    EXPECT_EQ(kit.sent(kGiftList), 1u);
    EXPECT_EQ(kit.cell(0).btn().currentTitle(), "领取");
}

TEST(GiftCodes, CopyPutsTheCodeOnThePasteboardAndToastsATenthOfASecondLater) {
    GiftKit kit(json::array({pack(3, true)}));
    // Drops the opening list request from the record, so that the empty transcript at the end
    // speaks for the copy alone.
    kit.sdk.fake.clearTranscript();
    kit.cell(0).btn().sendActions(ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(kit.services->pasteboard().string(), "CODE3");
    EXPECT_EQ(kit.topToast(), std::nullopt) << "not yet";
    kit.loop().advance(0.05);
    EXPECT_EQ(kit.topToast(), std::nullopt);
    // The clock now stands at 0.05 + 0.06 = 0.11 seconds, just past the tenth of a second after
    // which the toast is due.
    kit.loop().advance(0.06);
    EXPECT_EQ(kit.topToast(), "复制成功");
    kit.settle();
    EXPECT_TRUE(kit.sdk.fake.transcript().empty()) << "no request";
}

TEST(GiftCodes, OnlyABareArrayListsPacks) {
    // An object with packs under "c" lists nothing, and neither does a scalar or null. In the
    // mixed array the entries 1 and "x" are skipped and the pack after them is kept.
    const json replies[] = {json::array(), json::object({{"a", 1}, {"c", json::array({pack(1, false)})}}),
                            json("礼包"), json(3), json(nullptr), json::array({1, "x", pack(4, false)})};
    const size_t rows[] = {0, 0, 0, 0, 0, 1};
    for (size_t i = 0; i < std::size(replies); ++i) {
        // A new kit for each reply, so no rows or toasts carry over from the one before.
        ListKit kit;
        kit.sdk.fake.setReply(kGiftList, replies[i]);
        auto page = kit.open(std::make_shared<hv::HVGiftVC>(kit.context()), kGiftList);
        EXPECT_EQ(page->dataSource.size(), rows[i]) << replies[i].dump();
        EXPECT_EQ(page->tableViewH, 120.0 * static_cast<double>(rows[i])) << replies[i].dump();
        EXPECT_EQ(ListKit::lastToast(*page->view()), std::nullopt) << replies[i].dump();
    }
}

TEST(GiftCodes, ALongListStopsAtTheCap) {
    json packs = json::array();
    // The list has to be longer than the cap: should kMaxRowsPerReply rise above 150, this count
    // must rise with it.
    for (int i = 1; i <= 150; ++i) packs.push_back(pack(i, false));
    GiftKit kit(packs);
    EXPECT_EQ(kit.page->dataSource.size(), hv::AccountListPage::kMaxRowsPerReply);
    EXPECT_EQ(kit.page->tableViewH, 120.0 * static_cast<double>(hv::AccountListPage::kMaxRowsPerReply));
}

TEST(GiftCodes, AFailedListShowsTheServerErrorAndKeepsTheRows) {
    GiftKit kit(json::array({pack(1, false)}));
    // Set after the page has opened, so the first load succeeds and there is a row to keep when
    // the category change fails.
    kit.sdk.fake.setRawFormReply(kGiftList, "oops", "text/plain", 500);
    kit.page->categoryButtons().at(1)->sendActions(ui::ControlEvent::TouchUpInside);
    ASSERT_TRUE(kit.waitSent(kGiftList, 2));
    EXPECT_EQ(ListKit::lastToast(*kit.page->view()), "服务器错误");
    EXPECT_EQ(kit.page->dataSource.size(), 1u);
}

}  // namespace

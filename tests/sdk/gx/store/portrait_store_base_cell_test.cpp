// The portrait store base page cell: its views and frames on portrait screens, the store page
// table's fallback to it, the unbound page, and the daily free gift's portrait looks and claim.
#include "sdk/gx/store/portrait_store_base_cell.h"

#include "tests/sdk/gx/store/portrait_store_fixture.h"

#include <gtest/gtest.h>

#include <variant>

using namespace gx;
using namespace gx::testing;

namespace {

// Checks the base page cell on its own, as the fallback for menus without a page, and as the
// parent of a page with the daily gift. The layout test makes the cell directly; the others take
// it from a page table through the fixture's show(), which also records its events. GiftPage
// stands in for a real store page: binding picks the gift's look, and a tap claims with the menu
// id kept from that bind. The claim tests set the fake's reply before tapping, then read the look,
// requests, pop-up and events.
struct PortraitStoreBaseCellTest : ::testing::Test, PortraitStoreFixture {};

TEST_F(PortraitStoreBaseCellTest, TheViewsFollowTheLayoutWithoutTitleOrRule) {
    for (const PorCase& c : porCases()) {
        SCOPED_TRACE(c.name);
        use(c.screen);
        // Made without show(), so the frames checked below come from the cell's own making and not
        // from being placed in a window.
        const auto cell = GXPorContentMallCell::make(services);
        const auto& views = cell->contentView().subviews();
        // Subviews are listed back to front, so this fixes the drawing order as well as the count.
        ASSERT_EQ(views.size(), 3u);
        EXPECT_EQ(views[0].get(), &cell->bottomBg());
        EXPECT_EQ(views[1].get(), &cell->dayGiftImage());
        EXPECT_EQ(views[2].get(), &cell->nosetLabel());
        // The title and rule labels can still be asked for but belong to no view, so they are
        // never drawn on a portrait page.
        EXPECT_EQ(cell->titleLabel().superview(), nullptr);
        EXPECT_EQ(cell->ruleLabel().superview(), nullptr);
        EXPECT_EQ(cell->bottomTips().superview(), &cell->bottomBg());

        expectFrame(cell->bottomBg().frame(), {c.P(8), c.P(361), c.P(365), c.P(84)}, "bottomBg");
        // Relative to the bottom background, not the page: at scale 1 the text starts at 8 + 32 =
        // 40 across and 361 + 25 = 386 down.
        expectFrame(cell->bottomTips().frame(), {c.P(32), c.P(25), c.P(270), c.P(40)}, "bottomTips");
        expectFrame(cell->dayGiftImage().frame(), {c.P(313), c.P(390), c.P(52), c.P(55)}, "dayGift");
        expectFrame(cell->nosetLabel().frame(), {c.P(80), c.P(180), c.P(260), c.P(46)}, "noset");
        EXPECT_EQ(cell->bottomBg().imageName(), "GXFUNSDK.bundle/portrait/bg_mallbottom");
        const auto& tips = cell->bottomTips().style();
        EXPECT_EQ(tips.fontName, "FZZhengHeiS-B-GB");
        EXPECT_DOUBLE_EQ(tips.fontSize, c.P(9));
        EXPECT_EQ(tips.color.text(), platform::ui::Color::rgb(184, 93, 53).text());
        EXPECT_EQ(tips.alignment, platform::ui::TextAlignment::Left);
        EXPECT_EQ(cell->bottomTips().numberOfLines(), 0);
        // The notice is hidden from the start but already has its text, so a page only has to
        // unhide it.
        EXPECT_TRUE(cell->nosetLabel().hidden());
        ASSERT_TRUE(cell->nosetLabel().attributedText().has_value());
        EXPECT_NE(cell->nosetLabel().attributedText()->utf8().find("此活动为限时活动，活动时间已结束。"), std::string::npos);
        EXPECT_EQ(cell->kind(), "GXPorContentMallCell");
    }
    EXPECT_EQ(missingArt(images), std::vector<std::string>{});
}

TEST_F(PortraitStoreBaseCellTest, AMenuWithoutAPageGetsTheBaseCellWhichShowsNothingAndSendsNothing) {
    PortraitStorePageTable pages;
    // No class was added to the table, so empty, numeric and non-numeric ids must all end at the
    // base cell.
    for (const std::string_view id : {"", "11", "15", "16", "abc"})
        EXPECT_EQ(pages.cellClassWithEvent(id), "GXPorContentMallCell") << id;
    const auto page = show(pages, "16");
    ASSERT_NE(page, nullptr);
    // The reply carries a rule and a gift flag on purpose: the base cell must take neither, as the
    // empty tip and missing gift art below show.
    bind(*page, "16", {{"menu_id", "16"}, {"day_gift_get", 0}, {"rule_1", "规则"}});
    EXPECT_EQ(page->bottomTips().text(), "");
    EXPECT_TRUE(page->nosetLabel().hidden());
    EXPECT_EQ(page->dayGiftImage().currentBackgroundImageName(), "") << "no art of its own";
    // The gift view is there and takes the tap, yet neither an event nor a request may follow.
    ASSERT_TRUE(tap("gx.porpage.daygift"));
    settleAll();
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(fake.requests().empty());
}

// A page with the daily free gift, as the store pages of menus 11 to 14 wire it.
struct GiftPage : GXPorContentMallCell {
    using GXPorContentMallCell::GXPorContentMallCell;
    using GXPorContentMallCell::drawIt;
    // Empty until a bind finds its menu; the claim sends this id.
    std::string menu;
    // A menu absent from the table leaves the page as it was, menu id included.
    void binDataWithEvent(const std::string& menuId, const MenuTable& data, int) override {
        const auto found = data.find(menuId);
        if (found == data.end()) return;
        menu = menuId;
        // The table holds a different model type per menu, so the visitor is generic and relies on
        // each of them having day_gift_get. Anything but 0 counts as received.
        queueDayGiftLook(std::visit([](const auto& model) { return model.day_gift_get; }, found->second) != 0);
    }
    void dayGiftImageClick() override { claimDayGift(menu); }
};

TEST_F(PortraitStoreBaseCellTest, TheDailyGiftTakesThePortraitLooksAndClaimsWithAPopUpAndARefresh) {
    PortraitStorePageTable pages;
    // A page is made in two steps, the constructor and then drawIt, which GiftPage opens up so
    // that the factory can call it.
    pages.add(11, "GiftPage", [](const GXPageServices& s) -> std::shared_ptr<GXPorContentMallCell> {
        auto page = std::make_shared<GiftPage>(s, "GiftPage");
        page->drawIt();
        return page;
    });
    for (const PorCase& c : porCases()) {
        SCOPED_TRACE(c.name);
        use(c.screen);
        // The event list runs on across screens, so it is emptied for the count of one below to
        // hold.
        heard.clear();
        const auto page = show<GiftPage>(pages, "11");
        ASSERT_NE(page, nullptr);
        struct Look {
            int got;
            std::string art;
            Rect frame;
            bool taps;
        };
        // Received comes first, so the second bind has to undo it, and the loop ends with a gift
        // that can be tapped for the claim.
        for (const Look& look : {Look{1, "GXFUNSDK.bundle/mall/img_float_giftgeted", {307, 390, 68, 55}, false},
                                 Look{0, "GXFUNSDK.bundle/mall/img_float_gift", {313, 390, 52, 55}, true}}) {
            bind(*page, "11", {{"menu_id", "11"}, {"day_gift_get", look.got}});
            EXPECT_EQ(page->dayGiftImage().currentBackgroundImageName(), look.art);
            expectFrame(page->dayGiftImage().frame(),
                        {c.P(look.frame.minX()), c.P(look.frame.minY()), c.P(look.frame.size.width),
                         c.P(look.frame.size.height)},
                        look.art);
            EXPECT_EQ(page->dayGiftImage().userInteractionEnabled(), look.taps);
        }

        fake.setReply("/getprop/daymenu", {{"code", 200}, {"msg", "ok"}, {"data", {{"list", prizes(2)}}}});
        // Requests of earlier screens stay in the fake's log, so the claim is counted against the
        // number before it.
        const auto before = requestsTo("/getprop/daymenu").size();
        ASSERT_TRUE(tap("gx.porpage.daygift"));
        settleAll();
        const auto sent = requestsTo("/getprop/daymenu");
        ASSERT_EQ(sent.size(), before + 1);
        EXPECT_EQ(sent.back()["form"]["menu_id"], "11");
        expectFrame(page->dayGiftImage().frame(), {c.P(307), c.P(390), c.P(68), c.P(55)}, "received");
        EXPECT_FALSE(page->dayGiftImage().userInteractionEnabled());
        // The last subview is drawn on top. The cell is made with the gift below the notice, so by
        // now it must have been moved forward.
        EXPECT_EQ(page->contentView().subviews().back().get(), &page->dayGiftImage()) << "in front";
        auto* const reward = window->viewWithAccessibilityId("gx.reward");
        EXPECT_NE(reward, nullptr);
        // The pop-up is taken away because the next screen looks for the same id and would find
        // this one.
        if (reward) reward->removeFromSuperview();
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].type, GXSubviewEventRefresh);
        EXPECT_EQ(heard[0].data, "11");
        // Otherwise the next screen's tap by id could reach this old page.
        page->removeFromSuperview();
    }
}

TEST_F(PortraitStoreBaseCellTest, AFailedClaimKeepsTheAvailableLookAndSendsNoRefresh) {
    PortraitStorePageTable pages;
    pages.add(12, "GiftPage", [](const GXPageServices& s) -> std::shared_ptr<GXPorContentMallCell> {
        auto page = std::make_shared<GiftPage>(s, "GiftPage");
        page->drawIt();
        return page;
    });
    const auto page = show<GiftPage>(pages, "12");
    ASSERT_NE(page, nullptr);
    bind(*page, "12", {{"menu_id", "12"}, {"day_gift_get", 0}});
    // The refusal is in the reply's code. The gift must stay tappable so that the user can try
    // again, with no pop-up and no refresh.
    fake.setReply("/getprop/daymenu", {{"code", 500}, {"msg", "领过了"}, {"data", nlohmann::json::object()}});
    ASSERT_TRUE(tap("gx.porpage.daygift"));
    settleAll();
    EXPECT_EQ(page->dayGiftImage().currentBackgroundImageName(), "GXFUNSDK.bundle/mall/img_float_gift");
    EXPECT_TRUE(page->dayGiftImage().userInteractionEnabled());
    EXPECT_EQ(window->viewWithAccessibilityId("gx.reward"), nullptr);
    EXPECT_TRUE(heard.empty());
}

}  // namespace

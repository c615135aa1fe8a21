// The coupon chooser: rows from numbers and texts, usable and grey coupons, the general-coupon
// label, failures without a message, the box app and cancel.
#include "pay_kit.h"

#include "platform/ui/text_layout.h"

namespace {

namespace ui = platform::ui;
using hv::HVCouponsCell;
using hv::HVCouponsModel;
using hv::HVCouponsVC;
using hv::testing::PayKit;

// Every coupon handed back through the page's block lands in chosen, in order, so a test can check
// both what was picked and that nothing was. The block captures this kit by pointer, so the kit
// has to outlive any tap on the page.
struct ChooserKit : PayKit {
    std::vector<HVCouponsModel> chosen;
    // The amount and the block are set before the page is presented, so both are in place however
    // early the page starts its request; the amount "30" comes back as the mm parameter. With
    // withBlock false, couponsBlock is left unset.
    std::shared_ptr<HVCouponsVC> open(bool withBlock = true) {
        auto page = std::make_shared<HVCouponsVC>(context());
        page->money = "30";
        if (withBlock) page->couponsBlock = [this](const HVCouponsModel& coupon) { chosen.push_back(coupon); };
        page->setModalPresentationStyle(ui::ModalPresentationStyle::Custom);
        root->present(page, false);
        settle();
        return page;
    }
    // Scrolls the row to the top and lays out again before asking for its cell, so rows below the
    // fold can be checked too. The cast gives null when there is no cell or it is of another type,
    // so callers that may miss should assert first.
    HVCouponsCell* cell(HVCouponsVC& page, int row) {
        page.tableView().layoutIfNeeded();
        page.tableView().scrollToRow({0, row}, ui::ScrollPosition::Top, false);
        page.tableView().layoutIfNeeded();
        return dynamic_cast<HVCouponsCell*>(page.tableView().cellForRow({0, row}));
    }
};

TEST(CouponChooser, RowsFromNumbersAndTexts) {
    ChooserKit kit;
    // The reply mixes numbers and strings for the same fields on purpose: code is "1" here and 1
    // in other tests, cid is 12 or "c-2", and gid is 0 or "0". The last entry is a plain string,
    // so six entries must give five rows.
    kit.sdk.fake.setReply("pay/getcoupons",
                          {{"code", "1"},
                           {"data",
                            {{{"cid", 12}, {"coupon_name", "满减券"}, {"pay_money", 30}, {"coupon_money", 5.5},
                              {"av_time", "2027-01-01至2027-02-01"}, {"av", "1"}, {"gid", 0}},
                             {{"cid", "c-2"}, {"coupon_name", "专属券"}, {"pay_money", "100"}, {"coupon_money", "20"},
                              {"av_time", "长期"}, {"av", "0"}, {"gid", "42"}},
                             {{"av", 1}, {"gid", "0"}},
                             {{"coupon_name", "无编号券"}, {"coupon_money", "1"}, {"pay_money", "1"}, {"av", "1"},
                              {"gid", 0}, {"av_time", "2026-12-31"}},
                             {{"cid", "c-9"}, {"coupon_name", "大额券"}, {"pay_money", 100000}, {"coupon_money", 99999.99},
                              {"av_time", "长期"}, {"av", "1"}, {"gid", 0}},
                             "not a coupon"}}});
    auto page = kit.open();
    // Entries that are not objects are left out.
    ASSERT_TRUE(kit.waitFor([&] { return page->dataSource().size() == 5; }));
    EXPECT_EQ(kit.lastParams("pay/getcoupons"),
              (nlohmann::json{{"z", "player"}, {"b", "app-7"}, {"e", "g-42"}, {"f", "agent-1"}, {"mm", "30"}}));
    // Expected labels per row, in reply order. A gid of 0 or "0" reads as a general coupon and
    // "42" as a special one. The second coupon is unusable because av is "0"; the third and fourth
    // have av set but no cid, which alone keeps their buttons disabled.
    struct Row {
        const char* name;
        const char* amount;
        const char* minimum;
        const char* time;
        const char* scope;
        bool usable;
    } rows[] = {
        {"满减券", "5.5元", "满30元可用", "有效期:2027-01-01至2027-02-01", "通用券", true},
        {"专属券", "20元", "满100元可用", "有效期:长期", "专用券", false},
        // What the server left out stays blank; a coupon without an id is never handed to an order.
        {"", "", "", "", "通用券", false},
        {"无编号券", "1元", "满1元可用", "有效期:2026-12-31", "通用券", false},
        {"大额券", "99999.99元", "满100000元可用", "有效期:长期", "通用券", true},
    };
    for (int i = 0; i < 5; ++i) {
        HVCouponsCell* cell = kit.cell(*page, i);
        ASSERT_TRUE(cell) << i;
        EXPECT_EQ(cell->nameL().text(), rows[i].name) << i;
        EXPECT_EQ(cell->couponsL().text(), rows[i].amount) << i;
        EXPECT_EQ(cell->moneyL().text(), rows[i].minimum) << i;
        EXPECT_EQ(cell->timeL().text(), rows[i].time) << i;
        EXPECT_EQ(cell->showL().text(), rows[i].scope) << i;
        EXPECT_EQ(cell->btn().enabled(), rows[i].usable) << i;
        // The button's own background colour is the same for usable and unusable rows; only the
        // enabled flag tells them apart here.
        EXPECT_EQ(cell->btn().backgroundColor(), ui::Color::rgb(40, 144, 249)) << i;
        // The money is read whole, however long.
        for (ui::Label* money : {&cell->couponsL(), &cell->moneyL()})
            EXPECT_LE(ui::measureText(kit.services->fonts(), money->text(), money->style(), {}).width,
                      money->bounds().size.width)
                << i << " " << money->text() << " at " << money->style().fontSize;
    }
    // The numeric cid 12 is held as text, the form in which the block receives it below.
    EXPECT_EQ(page->dataSource()[0].cid, "12");

    // A usable coupon is handed back and the page leaves.
    kit.cell(*page, 0)->btn().sendActions(ui::ControlEvent::TouchUpInside);
    kit.settle();
    ASSERT_EQ(kit.chosen.size(), 1u);
    EXPECT_EQ(kit.chosen[0].cid, "12");
    // The model keeps the bare amount; the 元 suffix appears only in the cell's label, "5.5元".
    EXPECT_EQ(kit.chosen[0].coupon_money, "5.5");
    EXPECT_FALSE(kit.root->presentedViewController());
}

TEST(CouponChooser, RefusedOrFailedListsStayEmptyWithoutAMessage) {
    struct Case {
        const char* name;
        // No value stands for a dropped connection instead of a reply.
        std::optional<nlohmann::json> reply;
    } cases[] = {
        {"refused", nlohmann::json{{"code", 0}, {"msg", "暂无优惠券"}}},
        {"empty", nlohmann::json{{"code", 1}, {"data", nlohmann::json::array()}}},
        {"dropped", std::nullopt},
    };
    for (const auto& c : cases) {
        // A fresh kit per case keeps the request count starting over and stops one case's reply or
        // fault from reaching the next.
        ChooserKit kit;
        if (c.reply)
            kit.sdk.fake.setReply("pay/getcoupons", *c.reply);
        else
            kit.sdk.fake.setFault("pay/getcoupons", hv::fake::Fault::DropConnection);
        auto page = kit.open();
        // The list is also empty before any answer comes, so the test waits for the request to be
        // counted and then settles; otherwise the checks below could pass too early.
        ASSERT_TRUE(kit.waitFor([&] { return kit.requestsTo("pay/getcoupons") == 1; })) << c.name;
        kit.settle();
        EXPECT_TRUE(page->dataSource().empty()) << c.name;
        // A message could be shown on the page or on the window, so both are searched.
        EXPECT_FALSE(PayKit::lastToast(*page->view())) << c.name;
        EXPECT_FALSE(PayKit::lastToast(kit.window())) << c.name;
    }
}

TEST(CouponChooser, WithoutABlockATapStays) {
    ChooserKit kit;
    // The coupon has an id and av "1", like the usable rows above, so the missing block is what
    // sets this tap apart.
    kit.sdk.fake.setReply("pay/getcoupons", {{"code", 1}, {"data", {{{"cid", 1}, {"coupon_money", 1}, {"av", "1"}}}}});
    auto page = kit.open(false);
    ASSERT_TRUE(kit.waitFor([&] { return page->dataSource().size() == 1; }));
    kit.cell(*page, 0)->btn().sendActions(ui::ControlEvent::TouchUpInside);
    kit.settle();
    EXPECT_EQ(kit.root->presentedViewController(), page.get());
}

// The title stands centred on the card, clear of its left edge and of the cancel button.
TEST(CouponChooser, TheTitleIsCentredClearOfCancel) {
    ChooserKit kit;
    auto page = kit.open();
    auto* title = dynamic_cast<ui::Label*>(page->view()->viewWithAccessibilityId("hv.coupons.title"));
    ui::View* cancel = page->view()->viewWithAccessibilityId("hv.coupons.cancel");
    ui::View* card = page->view()->viewWithAccessibilityId("hv.coupons.card");
    ASSERT_TRUE(title && cancel && card);
    EXPECT_EQ(title->style().alignment, ui::TextAlignment::Center);
    EXPECT_GE(title->frame().minX(), page->left());
    EXPECT_LE(title->frame().maxX(), cancel->frame().minX());
    // Equal gaps on both sides mean minX equals width minus maxX, so the two edges add up to the
    // card's width: on a card 300 wide, a title from 50 to 250 gives 300. Together with the
    // centred alignment, this puts the text itself in the middle.
    EXPECT_DOUBLE_EQ(title->frame().minX() + title->frame().maxX(), card->bounds().size.width);
}

TEST(CouponChooser, TheBoxAppAndCancelLeave) {
    // Both buttons must close the page without choosing a coupon; they differ only in that the box
    // button also launches one address, while cancel launches none.
    for (const bool box : {true, false}) {
        ChooserKit kit;
        auto page = kit.open();
        ASSERT_TRUE(kit.tap(box ? "hv.coupons.box" : "hv.coupons.cancel"));
        kit.settle();
        EXPECT_FALSE(kit.root->presentedViewController()) << box;
        EXPECT_EQ(kit.f.launched, box ? std::vector<std::string>{"https://box.example/wap"} : std::vector<std::string>{});
        EXPECT_TRUE(kit.chosen.empty());
    }
}

}  // namespace

// The content table: the page class by menu class, one row of the landscape height, the same page
// object bound again while the class stays, events passed up with the menu of the page's binding,
// and the base page's parts and its daily free gift claim.
#include "sdk/gx/pages/gifts_content_table.h"

#include "sdk/gx/views/common_gift_view.h"

#include "tests/sdk/gx/pages/pages_fixture.h"

#include "platform/ui/tree_dump.h"

#include <gtest/gtest.h>

using namespace gx;
using namespace gx::testing;

namespace {

// A page class that records its bindings, can send an event while being bound, and claims the
// daily free gift of the menu it shows.
class ProbePage : public GXRightViewCell {
public:
    static constexpr std::string_view kKind = "ProbePage";
    // The base receives the same kKind that probeTable registers the page under, so the name the
    // table looks up and the kind() of the page it gets agree.
    explicit ProbePage(const GXPageServices& services) : GXRightViewCell(services, std::string(kKind)) {}
    std::string_view kind() const override { return kKind; }

    // Stands in for the base page's binding without calling it. The steps run in a fixed order:
    // record the binding, send if asked, then put the daily gift button into its claimable look,
    // which the claim tests read straight after binding.
    void binDataWithEvent(const std::string& menuId, const MenuTable& data, int subViewIndex) override {
        // The model's presence is kept as a bool, so a test can tell a menu bound without data
        // from one bound with it: menu 5, never stored, records false.
        bindings.push_back({menuId, subViewIndex, data.contains(menuId)});
        // Sent from inside the binding, before the table has given the page a handler for the new
        // menu. The event therefore travels through whatever handler the previous binding left, or
        // nowhere on a first binding.
        if (sendWhileBinding) sendEvent(GXSubviewEventRefresh, "during " + menuId);
        setDayGiftTaken(false);
    }
    // The menu comes from the page's own binding and not from the tapped button, so a claim made
    // after binding "4" posts menu_id "4".
    void dayGiftImageClick() override { claimDayGift(boundMenu()); }
    void send(int type, const nlohmann::json& data) const { sendEvent(type, data); }

    struct Binding {
        std::string menu;
        int index;
        bool hasModel;
        // Memberwise equality lets EXPECT_EQ compare the whole vector of bindings, order included.
        friend bool operator==(const Binding&, const Binding&) = default;
    };
    std::vector<Binding> bindings;
    bool sendWhileBinding = false;
};

// Registers one page class under menus 3, 4 and 5, so moving between them keeps the class, while
// another id such as 2 falls back to the base page. The maker captures the flag by value because
// it runs after this function has returned.
GiftPageTable probeTable(bool sendWhileBinding = false) {
    GiftPageTable pages;
    for (int menu : {3, 4, 5})
        pages.add(menu, ProbePage::kKind, [sendWhileBinding](const GXPageServices& s) {
            // The flag is set before the page is handed over, so even its very first binding can
            // send.
            auto page = std::make_shared<ProbePage>(s);
            page->sendWhileBinding = sendWhileBinding;
            return page;
        });
    return pages;
}

// PagesFixture is mixed in beside the gtest base, which lets the TEST_F bodies use its window,
// fake server and list of heard events without qualification.
struct ContentTableTest : ::testing::Test, PagesFixture {};

// Works on the lookup table alone, with no screen or window. Looking up a class name doesn't run
// the makers, so makers that return null are enough here.
TEST(GiftPageTableTest, MenuClassesPickTheirPageAndEveryOtherIdTheBase) {
    GiftPageTable pages;
    const auto none = [](const GXPageServices&) { return std::shared_ptr<GXRightViewCell>(); };
    pages.add(2, "GXLimiltTimeGiftCell", none);
    for (int menu : {3, 4, 5}) pages.add(menu, "GXJHPrivilegeCell", none);
    pages.add(7, "GXJHLimitBuyCell", none);
    // The id is read as a leading number: " 7" and "7-x" both give 7, while "" and "abc" give no
    // registered menu. The last id has twenty digits, more than a 64-bit integer holds, and must
    // fall back to the base page instead of wrapping round to some registered menu.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"1", "GXRightViewCell"},  {"11", "GXRightViewCell"},     {"", "GXRightViewCell"},
        {"abc", "GXRightViewCell"}, {"0", "GXRightViewCell"},     {"-3", "GXRightViewCell"},
        {"6", "GXRightViewCell"},  {"2", "GXLimiltTimeGiftCell"}, {"3", "GXJHPrivilegeCell"},
        {"4", "GXJHPrivilegeCell"}, {"5", "GXJHPrivilegeCell"},   {"7", "GXJHLimitBuyCell"},
        {" 7", "GXJHLimitBuyCell"}, {"7-x", "GXJHLimitBuyCell"},  {"99999999999999999999", "GXRightViewCell"},
    };
    for (const auto& [menu, cls] : cases) EXPECT_EQ(pages.cellClassWithEvent(menu), cls) << "menu '" << menu << "'";

    // The base class heads the list although no add() call named it, and GXJHPrivilegeCell appears
    // once although three menus share it.
    std::vector<std::string> names;
    for (const auto& c : pages.classes()) names.push_back(c.name);
    EXPECT_EQ(names, (std::vector<std::string>{"GXRightViewCell", "GXLimiltTimeGiftCell", "GXJHPrivilegeCell",
                                                "GXJHLimitBuyCell"}))
        << "each class once, in the order first added";

    pages.add(3, "GXOther", none);
    EXPECT_EQ(pages.cellClassWithEvent("3"), "GXOther") << "a later row replaces the menu's class";
    EXPECT_EQ(pages.cellClassWithEvent("4"), "GXJHPrivilegeCell");
}

// No bindViewWithEvent call is made here. The table must still supply a row, so that currentPage()
// is usable before the first menu arrives.
TEST_F(ContentTableTest, BeforeAnyBindingOneBasePageWithEmptyParts) {
    for (const LandCase& c : landCases()) {
        SCOPED_TRACE(c.name);
        use(c.screen);
        auto table = contentTable(probeTable());
        // Lays the row out at once, so that its cell exists before the checks ask for the current
        // page.
        table->tableView()->layoutVisibleCells();
        EXPECT_EQ(table->tableView()->estimatedRowHeight(), c.L(367));
        EXPECT_EQ(table->tableView()->numberOfSections(), 1);
        EXPECT_EQ(table->tableView()->numberOfRows(0), 1);
        EXPECT_NEAR(table->tableView()->frameFor({0, 0}).size.height, c.L(367), 1e-9);
        EXPECT_EQ(table->tableView()->separatorStyle(), platform::ui::SeparatorStyle::None);
        EXPECT_TRUE(table->eventID().empty());
        GXRightViewCell* page = table->currentPage();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->kind(), "GXRightViewCell");
        EXPECT_EQ(page->boundMenu(), "");
        // The window lives through the whole loop, so the table is taken out of it before the next
        // screen's table goes in.
        table->tableView()->removeFromSuperview();
    }
}

TEST_F(ContentTableTest, TheBasePageLaysItsPartsOutInTheLandscapeScale) {
    for (const LandCase& c : landCases()) {
        SCOPED_TRACE(c.name);
        use(c.screen);
        auto table = contentTable(probeTable());
        MenuTable menus;
        // The stored texts read "not shown". They are there to be ignored: if the base page copied
        // title or rule_1 into a label, the empty-text checks further down would fail.
        store(menus, "1", {{"title", "不显示"}, {"rule_1", "不显示"}});
        table->bindViewWithEvent("1", menus, 0);
        GXRightViewCell* page = table->currentPage();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->kind(), "GXRightViewCell");
        EXPECT_EQ(page->boundMenu(), "1");
        const auto L = [&](double x) { return c.L(x); };
        expectFrame(page->dayGiftImage().frame(), Rect{L(483), L(307), L(62), L(60)}, "dayGiftImage");
        expectFrame(page->topTipLabel().frame(), Rect{L(12), L(22), L(533), L(22)}, "topTipLabel");
        expectFrame(page->titleLeftLine().frame(), Rect{L(20), L(70), L(2), L(16)}, "titleLeftLine");
        expectFrame(page->titleLabel().frame(), Rect{L(28), L(63), L(545) - L(28), L(25)}, "titleLabel");
        expectFrame(page->titleBottomLine().frame(), Rect{L(28), L(90), L(125), L(1)}, "titleBottomLine");
        // The top, 88 + 2 = 90, is level with the line under the title. The width is what the 545
        // wide row leaves after 28 on the left and 65 on the right, 452 in design units.
        expectFrame(page->ruleLabel().frame(), Rect{L(28), L(88) + L(2), L(545) - L(28) - L(65), L(40)}, "ruleLabel");
        expectFrame(page->nosetLabel().frame(), Rect{L(150), L(180), L(480), L(46)}, "nosetLabel");

        // The order the parts were added in.
        std::vector<const platform::ui::View*> order;
        // Compares the views by address, so the list pins the stacking order as well as the set of
        // parts. The gift button comes first and so lies behind the others until a claim brings it
        // forward.
        for (const auto& v : page->contentView().subviews()) order.push_back(v.get());
        EXPECT_EQ(order, (std::vector<const platform::ui::View*>{&page->dayGiftImage(), &page->topTipLabel(),
                                                                 &page->titleLeftLine(), &page->titleLabel(),
                                                                 &page->titleBottomLine(), &page->ruleLabel(),
                                                                 &page->nosetLabel()}));

        // A menu without a page class: decorations only.
        EXPECT_EQ(page->titleLabel().text(), "");
        EXPECT_EQ(page->ruleLabel().text(), "");
        EXPECT_EQ(page->topTipLabel().text(), "");
        EXPECT_EQ(page->dayGiftImage().currentBackgroundImageName(), "");
        EXPECT_TRUE(page->nosetLabel().hidden());
        EXPECT_FALSE(page->titleLeftLine().hidden());
        EXPECT_FALSE(page->titleBottomLine().hidden());
        EXPECT_FALSE(page->titleLeftLine().imageMissing());

        EXPECT_EQ(page->titleLabel().style().fontName, "YouSheBiaoTiHei");
        EXPECT_DOUBLE_EQ(page->titleLabel().style().fontSize, L(20));
        EXPECT_EQ(page->titleLabel().style().color, platform::ui::Color::rgb(85, 53, 61));
        EXPECT_EQ(page->topTipLabel().style().fontName, "FZCuYuan-M03S");
        EXPECT_EQ(page->topTipLabel().style().color, platform::ui::Color::rgb(101, 80, 46));
        EXPECT_EQ(page->ruleLabel().style().fontName, "FZLanTingKanHei-R-GBK");
        EXPECT_EQ(page->ruleLabel().numberOfLines(), 0);
        EXPECT_EQ(page->nosetLabel().style().color, platform::ui::Color::rgb(136, 98, 69));

        // The ended notice: a picture lowered against the baseline, then the text.
        const auto& notice = page->nosetLabel().attributedText();
        ASSERT_TRUE(notice.has_value());
        // The three bytes are UTF-8 for U+FFFC, the object replacement character that holds the
        // picture's place in the text. That is why the attachment is looked up at index 0.
        EXPECT_EQ(notice->plainText(), std::string("\xEF\xBF\xBC") + GXRightViewCell::kEndedNotice);
        const auto first = notice->attributesAt(0);
        ASSERT_TRUE(first && first->first.attachment);
        EXPECT_EQ(first->first.attachment->imageName, "GXFUNSDK.bundle/gifts/voucher_reco_icon");
        EXPECT_NE(first->first.attachment->image, nullptr);
        // With y at -20, a picture 46 high reaches 20 below the baseline and 26 above it.
        EXPECT_EQ(first->first.attachment->bounds, (Rect{0, L(-20), L(46), L(46)}));
        table->tableView()->removeFromSuperview();
    }
    EXPECT_EQ(missingArt(images), std::vector<std::string>{});
}

// Follows one page through six bindings. Pages are told apart by address, so a table that built a
// new cell for a menu of the same class would fail here even if the new cell showed the right
// content.
TEST_F(ContentTableTest, OnePageObjectServesItsMenusAndIsBoundAgainOnEveryReload) {
    auto table = contentTable(probeTable());
    MenuTable menus;
    store(menus, "3", {{"menu_id", "3"}});
    store(menus, "4", {{"menu_id", "4"}});
    table->bindViewWithEvent("3", menus, 0);
    auto* page = dynamic_cast<ProbePage*>(table->currentPage());
    ASSERT_NE(page, nullptr);
    table->bindViewWithEvent("3", menus, 2);  // a tier pick: the same data, another index
    table->bindViewWithEvent("4", menus, 0);
    table->bindViewWithEvent("5", menus, 1);  // no model loaded for 5
    EXPECT_EQ(table->currentPage(), page) << "the class stays, so the cell is the same";
    // There is one record for each of the four calls so far, in call order. The repeated "3" is
    // bound again and not skipped, and "5" is bound although it has no model.
    EXPECT_EQ(page->bindings, (std::vector<ProbePage::Binding>{{"3", 0, true}, {"3", 2, true}, {"4", 0, true}, {"5", 1, false}}));
    EXPECT_EQ(table->indexRow(), 1);
    EXPECT_EQ(table->eventID(), "5");

    // Menu 2 has no row in probeTable, so the base page takes the row and the probe page leaves
    // it.
    table->bindViewWithEvent("2", menus, 0);
    EXPECT_EQ(table->currentPage()->kind(), "GXRightViewCell");
    table->bindViewWithEvent("4", menus, 0);
    EXPECT_EQ(table->currentPage(), page) << "the page came back from the pool";
    // Six bindings needed two cells, one probe page and one base page.
    EXPECT_EQ(table->tableView()->cellsMade(), 2u);
}

// The menu attached to an event is the one the page was bound with when its handler was set,
// whatever the event's data says or whichever menu the table is changing to.
TEST_F(ContentTableTest, EventsCarryTheMenuOfThePagesOwnBinding) {
    auto table = contentTable(probeTable());
    listen(*table);
    MenuTable menus;
    table->bindViewWithEvent("3", menus, 0);
    auto* page = dynamic_cast<ProbePage*>(table->currentPage());
    ASSERT_NE(page, nullptr);
    page->send(GXSubviewEventPrivilegeBuy, {{"3", {{"id", "t1"}}}});
    page->send(GXSubviewEventBuy, {{"good_id", "g"}});

    // A binding that sends at once reaches the previous binding's handler, with its menu.
    page->sendWhileBinding = true;
    table->bindViewWithEvent("4", menus, 0);
    page->sendWhileBinding = false;
    page->send(GXSubviewEventRecharge, "charge");

    // Two events under menu 3, one during the change to 4 and one after it. This is an assertion
    // because the lines below index the list.
    ASSERT_EQ(heard.size(), 4u);
    EXPECT_EQ(heard[0].type, GXSubviewEventPrivilegeBuy);
    EXPECT_EQ(heard[0].menu, "3");
    EXPECT_EQ(heard[0].data["3"]["id"], "t1");
    EXPECT_EQ(heard[1].type, GXSubviewEventBuy);
    EXPECT_EQ(heard[1].menu, "3") << "event 0's data names no menu; the table does";
    EXPECT_EQ(heard[2].data, "during 4");
    // The data names 4 but the menu is still 3: the event left the page before the handler for 4
    // was in place.
    EXPECT_EQ(heard[2].menu, "3");
    EXPECT_EQ(heard[3].type, GXSubviewEventRecharge);
    EXPECT_EQ(heard[3].menu, "4");

    // A new page's event during its first binding reaches nobody.
    auto other = contentTable(probeTable(true));
    listen(*other);
    heard.clear();
    other->bindViewWithEvent("5", menus, 0);
    // Shows that a probe page was really made, so the silence comes from the missing handler and
    // not from a missing page.
    ASSERT_NE(dynamic_cast<ProbePage*>(other->currentPage()), nullptr);
    EXPECT_TRUE(heard.empty());

    // Pages that outlive their table tell nobody.
    const auto kept = std::static_pointer_cast<ProbePage>(page->shared_from_this());
    table.reset();
    kept->send(GXSubviewEventRefresh, "3");
    EXPECT_TRUE(heard.empty());
}

TEST_F(ContentTableTest, TheDailyFreeGiftTakesItsLookShowsTheRewardsThenAsksForAReload) {
    auto table = contentTable(probeTable());
    listen(*table);
    // The role has to be set before the claim, because the posted role_id is taken from it.
    table->setUserInfo(sampleRole());
    MenuTable menus;
    table->bindViewWithEvent("4", menus, 0);
    auto* page = table->currentPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->dayGiftImage().currentBackgroundImageName(), "GXFUNSDK.bundle/gifts/img_float_gift");
    EXPECT_TRUE(page->dayGiftImage().userInteractionEnabled());

    // The tap runs dayGiftImageClick, which claims for the bound menu. The visible changes wait
    // for the reply, so settleAll() has to come before the checks.
    ASSERT_TRUE(tap("gx.page.dayGift"));
    settleAll();
    const auto posts = requestsTo("/getprop/daymenu");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0]["form"]["menu_id"], "4");
    // The menu table is empty in this test, so the "1" comes from the claim itself and not from
    // bound data.
    EXPECT_EQ(posts[0]["form"]["good_id"], "1");
    EXPECT_EQ(posts[0]["form"]["role_id"], "sr-2");
    EXPECT_EQ(posts[0]["sign_ok"], true);

    const auto& button = page->dayGiftImage();
    EXPECT_EQ(button.currentBackgroundImageName(), "GXFUNSDK.bundle/mall/img_float_giftgeted");
    EXPECT_FALSE(button.userInteractionEnabled());
    // The taken picture has its own frame: the claimable one stands at {483, 307, 62, 60} in
    // design units.
    EXPECT_EQ(button.frame(), (Rect{478, 305, 68, 55}));
    EXPECT_EQ(page->contentView().subviews().back().get(), &button) << "in front";

    GXCommonGiftView* pop = nullptr;
    // The reward view is added to the window and not to the page. Checking kind() first is what
    // makes the static_cast valid.
    for (const auto& v : window->subviews())
        if (v->kind() == GXCommonGiftView::kKind) pop = static_cast<GXCommonGiftView*>(v.get());
    ASSERT_NE(pop, nullptr);
    ASSERT_EQ(pop->scrollView().subviews().size(), 2u) << "the fake's two won items";

    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].type, GXSubviewEventRefresh);
    EXPECT_EQ(heard[0].data, "4");
    EXPECT_EQ(heard[0].menu, "4");
    EXPECT_EQ(missingArt(images), std::vector<std::string>{});
}

// Covers two different ways to get nothing: a success code with an empty reward list, and an error
// code with a message. In both the button keeps its claimable picture and no refresh is sent, so
// the player can try again.
TEST_F(ContentTableTest, AnEmptyOrRefusedDailyGiftChangesNothing) {
    for (const nlohmann::json& reply : {nlohmann::json{{"code", "200"}, {"data", {{"list", nlohmann::json::array()}}}},
                                        nlohmann::json{{"code", "500"}, {"msg", "已领取"}}}) {
        SCOPED_TRACE(reply.dump());
        fake.setReply("/getprop/daymenu", reply);
        heard.clear();
        auto table = contentTable(probeTable());
        listen(*table);
        MenuTable menus;
        table->bindViewWithEvent("3", menus, 0);
        ASSERT_TRUE(tap("gx.page.dayGift"));
        settleAll();
        EXPECT_EQ(table->currentPage()->dayGiftImage().currentBackgroundImageName(), "GXFUNSDK.bundle/gifts/img_float_gift");
        EXPECT_TRUE(heard.empty());
        // Without this the old button would stay in the window under the same identifier, and the
        // next round's tap could land on it.
        table->tableView()->removeFromSuperview();
    }
}

}  // namespace

// The welfare tab: the container's strip and pages loaded on arrival, the welfare page's table
// and text folds, its refusals, and the stand-alone strip control.
#include "sdk/hv/community/gift_codes.h"
#include "sdk/hv/community/welfare_page.h"
#include "sdk/hv/community/welfare_tab.h"
#include "sdk/hv/community/welfare_tab_strip.h"
#include "sdk/hv/core/endpoints.h"
#include "sdk/hv/ui/hex_color.h"

#include "platform/ui/tab_bar_controller.h"

#include "../accountlists/list_kit.h"

namespace {

namespace ui = platform::ui;
using hv::testing::ListKit;
using nlohmann::json;

const std::string kWelfare(hv::path::kWelfare);
const std::string kGifts(hv::path::kGiftCodes);
const std::string kActivities(hv::path::kActivities);
const std::string kServers(hv::path::kServerList);

// Starting from json::array() makes n = 0 an empty list and not null. Levels count from 1:
// vipRows(2) gives VIP1 with 100 and VIP2 with 200.
json vipRows(int n) {
    json rows = json::array();
    for (int i = 1; i <= n; ++i) rows.push_back({{"item1", "VIP" + std::to_string(i)}, {"item2", std::to_string(i * 100)}});
    return rows;
}

// A reply the page accepts: a is 1, where the refusal test sends 2. The rebate text is fixed; the
// tests vary the number of levels and the benefits text.
json welfare(int levels, std::string text) {
    return {{"a", 1}, {"b", "ok"}, {"c", {{"fanli", "充值返利 10%"}, {"vipList", vipRows(levels)}, {"box_content", text}}}};
}

// The break goes before each line from the second on, so lines(3) holds two breaks and exactly
// three rows, which the fold test counts.
std::string lines(int n) {
    std::string text;
    for (int i = 1; i <= n; ++i) text += (i > 1 ? "\n" : "") + std::string("第") + std::to_string(i) + "行福利";
    return text;
}

// Brings a welfare page up on one given reply. The reply is set before open, because opening makes
// the page ask for it; the tests read the page's fields straight after construction.
struct WelfareKit : ListKit {
    std::shared_ptr<hv::HVWelfareVC> page = std::make_shared<hv::HVWelfareVC>(context());
    explicit WelfareKit(const json& reply) {
        sdk.fake.setReply(kWelfare, reply);
        open(page, kWelfare);
    }
    // Lays the table out first so that its cells exist. A missing cell, or a tag that belongs to
    // no label, gives a placeholder text, so the comparison fails readably and no null is
    // followed.
    std::string cellText(int row, int tag) {
        page->tableView().layoutIfNeeded();
        auto* cell = page->tableView().cellForRow({0, row});
        auto* label = cell ? dynamic_cast<ui::Label*>(cell->viewWithTag(tag)) : nullptr;
        return label ? label->text() : "<none>";
    }
};

TEST(WelfarePage, SendsTheGameAndShowsTheRebateAndTheHeaderRowFirst) {
    WelfareKit kit(welfare(2, "福利"));
    EXPECT_EQ(kit.lastParams(kWelfare),
              json({{"username", "player01"}, {"gid", "g-42"}, {"cpsId", "cps-9"}, {"appid", "app-7"}}));
    EXPECT_EQ(kit.page->fanliL().text(), "充值返利 10%");
    // Two levels from the server plus the header row that the page puts in front, so VIP2 is found
    // in row 2.
    ASSERT_EQ(kit.page->dataSource.size(), 3u);
    EXPECT_EQ(kit.cellText(0, 10), "等级");
    EXPECT_EQ(kit.cellText(0, 11), "充值");
    EXPECT_EQ(kit.cellText(2, 10), "VIP2");
    EXPECT_EQ(kit.cellText(2, 11), "200");
    auto* header = static_cast<hv::HVWelfareVipCell*>(kit.page->tableView().cellForRow({0, 0}));
    auto* plain = static_cast<hv::HVWelfareVipCell*>(kit.page->tableView().cellForRow({0, 1}));
    EXPECT_TRUE(header->isFirst());
    EXPECT_FALSE(plain->isFirst());
    auto& headerLabel = static_cast<ui::Label&>(*header->viewWithTag(10));
    auto& plainLabel = static_cast<ui::Label&>(*plain->viewWithTag(10));
    EXPECT_EQ(headerLabel.style().color, hv::colorWithHexString("#4816CA"));
    EXPECT_TRUE(headerLabel.style().bold);
    EXPECT_EQ(plainLabel.style().color, hv::colorWithHexString("#666666"));
    EXPECT_FALSE(plainLabel.style().bold);
}

TEST(WelfarePage, TheVipTableFoldsOnlyWhenItHoldsThreeLevelsOrMore) {
    struct Case {
        int levels;
        double height;
        bool buttonShown;
        std::vector<double> afterTaps;  // heights after each tap of the fold button
    };
    // Each row takes 44, the header included: two levels give 3 * 44 = 132, three give 176, six
    // give 7 * 44 = 308. Folded, the table keeps the header and three levels, 176, so three levels
    // stay at 176 through both taps while six go from 308 to 176 and back.
    const Case cases[] = {{2, 132, false, {}}, {3, 176, true, {176, 176}}, {6, 308, true, {176, 308}}};
    for (const Case& c : cases) {
        WelfareKit kit(welfare(c.levels, "福利"));
        auto& page = *kit.page;
        EXPECT_EQ(page.tableViewH, c.height) << c.levels;
        EXPECT_EQ(page.vipBtn().hidden(), !c.buttonShown) << c.levels;
        if (!c.buttonShown) EXPECT_EQ(page.tableViewBottom, 0) << c.levels;
        else EXPECT_TRUE(page.vipBtn().selected()) << "starts unfolded";
        // tableViewH is the height the page worked out, the frame what the table really has;
        // checking both catches a new height that was not applied.
        EXPECT_EQ(page.tableView().frame().size.height, c.height) << c.levels;
        for (const double expected : c.afterTaps) {
            page.vipBtn().sendActions(ui::ControlEvent::TouchUpInside);
            EXPECT_EQ(page.tableViewH, expected) << c.levels;
            EXPECT_EQ(page.tableView().frame().size.height, expected) << c.levels;
        }
    }
}

TEST(WelfarePage, TheBenefitsTextFoldsToThreeLinesFromFourOn) {
    // Untrimmed this would be five rows, three of text between two blank ones, and would fold;
    // trimmed it is three and stays whole.
    WelfareKit three(welfare(2, "  \n" + lines(3) + "\n  "));
    auto& short_ = *three.page;
    EXPECT_EQ(short_.fuliL().text(), lines(3)) << "blanks and line breaks trimmed";
    EXPECT_EQ(short_.fuliL().rows(), 3);
    EXPECT_TRUE(short_.fuliBtn().hidden());
    EXPECT_EQ(short_.fuliBottom, 16);
    EXPECT_EQ(short_.fuliH, short_.fuliL().maxHeight());

    WelfareKit five(welfare(2, lines(5)));
    auto& page = *five.page;
    EXPECT_EQ(page.fuliL().rows(), 5);
    ASSERT_FALSE(page.fuliBtn().hidden());
    // Selected means unfolded, as on the VIP table's button, but the two start differently: the
    // text folded, the table unfolded.
    EXPECT_FALSE(page.fuliBtn().selected());
    const double folded = page.fuliH;
    EXPECT_LT(folded, page.fuliL().maxHeight());
    // Three rows kept out of five make three fifths of the full height; the 2 allows for an
    // inexact cut.
    EXPECT_NEAR(folded, page.fuliL().maxHeight() * 3 / 5, 2) << "three of five lines";
    page.fuliBtn().sendActions(ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(page.fuliH, page.fuliL().maxHeight());
    EXPECT_EQ(page.fuliL().frame().size.height, page.fuliL().maxHeight());
    page.fuliBtn().sendActions(ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(page.fuliH, folded);

    WelfareKit blank(welfare(2, " \n\t \n"));
    EXPECT_EQ(blank.page->fuliL().text(), "");
    EXPECT_TRUE(blank.page->fuliBtn().hidden());
}

TEST(WelfarePage, ARefusalShowsItsMessageAndAFailedTransferTheServerError) {
    // The refusal still carries a rebate text, so the test fails if the page shows c without
    // having looked at a.
    WelfareKit refused({{"a", 2}, {"b", "活动未开始"}, {"c", {{"fanli", "不应显示"}}}});
    EXPECT_EQ(ListKit::lastToast(*refused.page->view()), "活动未开始");
    EXPECT_EQ(refused.page->fanliL().text(), "") << "nothing else changes";
    EXPECT_TRUE(refused.page->dataSource.empty());

    // A plain ListKit, because WelfareKit's constructor sets a JSON reply; here the server answers
    // with status 500 and a body that is not JSON.
    ListKit kit;
    kit.sdk.fake.setRawFormReply(kWelfare, "oops", "text/plain", 500);
    auto page = kit.open(std::make_shared<hv::HVWelfareVC>(kit.context()), kWelfare);
    EXPECT_EQ(ListKit::lastToast(*page->view()), "服务器错误");
    EXPECT_TRUE(page->dataSource.empty());
}

TEST(WelfarePage, ALongVipListIsCutAtItsCap) {
    // The expected size follows the constant, which has to stay at 150 or less for this to hold:
    // above that nothing is cut and the page has 151 rows.
    WelfareKit kit(welfare(150, "福利"));
    EXPECT_EQ(kit.page->dataSource.size(), hv::HVWelfareVC::kMaxVipRows + 1) << "the header row and the cap";
}

// Each of the four pages has a reply ready, the lists empty ones, so a page that loads too early
// gets an answer and shows up in the sent counts. The path given to open is the one the first page
// asks for.
struct ContainerKit : ListKit {
    std::shared_ptr<hv::HVSuWelfareVC> container = std::make_shared<hv::HVSuWelfareVC>(context());
    ContainerKit() {
        sdk.fake.setReply(kWelfare, welfare(2, "福利"));
        sdk.fake.setListRows(kGifts, json::array());
        sdk.fake.setListRows(kActivities, json::array());
        sdk.fake.setListRows(kServers, json::array());
        open(container, kWelfare);
    }
    bool loaded(size_t index) const { return container->children().at(index)->isViewLoaded(); }
};

TEST(WelfareContainer, BuildsTheStripAndLoadsOnlyTheFirstPage) {
    ContainerKit kit;
    auto& c = *kit.container;
    EXPECT_EQ(c.navigationItem().title, "福利");
    EXPECT_EQ(c.navigationItem().leftView.get(), &c.backBtn());
    const std::vector<std::string> kinds = {"HVWelfareVC", "HVActivityVC", "HVGiftVC", "HVServerVC"};
    ASSERT_EQ(c.children().size(), kinds.size());
    const std::vector<std::string> titles = {"福利", "活动", "礼包", "开服"};
    const ui::Size page = c.view()->bounds().size;
    // The strip is inset by 32 on both sides, hence the width less 64. The pages start 21 below
    // it, at 85 + 36 + 21 = 142, and end 49 above the bottom.
    EXPECT_EQ(c.topView().frame(), (ui::Rect{{32, 85}, {page.width - 64, 36}}));
    EXPECT_EQ(c.scrollView().frame(), (ui::Rect{{0, 85 + 36 + 21}, {page.width, page.height - (85 + 36 + 21) - 49}}));
    EXPECT_EQ(c.scrollView().contentSize().width, 4 * page.width);
    for (size_t i = 0; i < kinds.size(); ++i) {
        EXPECT_EQ(c.children()[i]->kind(), kinds[i]);
        EXPECT_EQ(c.stripButton(i)->tag(), 10 + static_cast<int>(i));
        EXPECT_EQ(c.stripButton(i)->currentTitle(), titles[i]);
        EXPECT_EQ(c.stripButton(i)->selected(), i == 0);
        EXPECT_EQ(kit.loaded(i), i == 0) << i;
    }
    EXPECT_EQ(c.nowBtn(), c.stripButton(0));
    // The counts are unsigned, so a sum of 0 means that each of the three is 0.
    EXPECT_EQ(kit.sent(kGifts) + kit.sent(kActivities) + kit.sent(kServers), 0u);
}

TEST(WelfareContainer, AStripTapLoadsItsPageOnceAndTheWayBackLoadsNothing) {
    ContainerKit kit;
    auto& c = *kit.container;
    // The point is converted to window coordinates, so this tap has to find the button through the
    // window; the sendActions calls further down go straight to it.
    ASSERT_TRUE(kit.f.app.windows().tap(c.stripButton(2)->convertPoint({10, 10}, nullptr)));
    kit.settle();  // the scroll animation runs on the loop's clock
    EXPECT_TRUE(kit.waitSent(kGifts, 1));
    EXPECT_EQ(c.scrollView().contentOffset().x, 2 * c.scrollView().bounds().size.width);
    EXPECT_TRUE(kit.loaded(2));
    EXPECT_FALSE(kit.loaded(1)) << "the page scrolled past stays unloaded";
    EXPECT_EQ(c.children()[2]->view()->frame().origin.x, 2 * c.scrollView().bounds().size.width);
    EXPECT_EQ(c.nowBtn(), c.stripButton(2));
    EXPECT_FALSE(c.stripButton(0)->selected());

    // The button of the page on show does nothing.
    c.stripButton(2)->sendActions(ui::ControlEvent::TouchUpInside);
    kit.settle();
    EXPECT_EQ(kit.sent(kGifts), 1u);

    // Back to a page already loaded, then to the other one: both counts below still have to stand
    // at 1.
    c.stripButton(0)->sendActions(ui::ControlEvent::TouchUpInside);
    kit.settle();
    c.stripButton(2)->sendActions(ui::ControlEvent::TouchUpInside);
    kit.settle();
    EXPECT_EQ(c.scrollView().contentOffset().x, 2 * c.scrollView().bounds().size.width);
    EXPECT_EQ(kit.sent(kWelfare), 1u);
    EXPECT_EQ(kit.sent(kGifts), 1u);
}

TEST(WelfareContainer, ASwipeLoadsThePageAndTheStripFollows) {
    ContainerKit kit;
    auto& c = *kit.container;
    const ui::Rect area = c.scrollView().convertRect(c.scrollView().bounds(), nullptr);
    const double y = area.origin.y + area.size.height / 2;
    // From 20 inside the right edge to 20 inside the left one, a move of the width less 40;
    // dragging left brings in page 1.
    ASSERT_TRUE(kit.f.app.windows().drag({area.origin.x + area.size.width - 20, y}, {area.origin.x + 20, y}));
    kit.settle();
    EXPECT_TRUE(kit.waitSent(kActivities, 1));
    EXPECT_EQ(c.scrollView().contentOffset().x, c.scrollView().bounds().size.width);
    EXPECT_TRUE(kit.loaded(1));
    EXPECT_EQ(c.nowBtn(), c.stripButton(1));
    EXPECT_TRUE(c.stripButton(1)->selected());
    EXPECT_FALSE(c.stripButton(0)->selected());
}

TEST(WelfareContainer, TheRebateButtonSelectsTheCustomerServiceTab) {
    ListKit kit;
    kit.sdk.fake.setReply(kWelfare, welfare(2, "福利"));
    auto tabs = std::make_shared<ui::TabBarController>(&kit.services->images());
    std::vector<std::shared_ptr<ui::ViewController>> roots;
    auto container = std::make_shared<hv::HVSuWelfareVC>(kit.context());
    // Five tabs, with the container in the second and bare controllers in the others; the button
    // has to select the last, index 4.
    for (int i = 0; i < 5; ++i) {
        auto nav = std::make_shared<ui::NavigationController>(i == 1 ? container : std::make_shared<ui::ViewController>());
        tabs->addChild(nav);
    }
    // Selected before the tabs become the root, so that the welfare tab is the one on show and its
    // first page sends the request awaited below.
    tabs->setSelectedIndex(1);
    kit.f.app.setRootViewController(kit.window(), tabs);
    ASSERT_TRUE(kit.waitSent(kWelfare, 1));
    // From here on the name welfare means the page and hides the function that builds replies.
    auto& welfare = static_cast<hv::HVWelfareVC&>(*container->children().front());
    welfare.fanliBtn().sendActions(ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(tabs->selectedIndex(), 4u);
}

struct Listener : hv::HVTabDelegate {
    std::vector<long> heard;
    void tabDidSelectedItemNumber(hv::HVTab&, long index) override { heard.push_back(index); }
};

TEST(WelfareStrip, ItemsSeparatorsAndSelection) {
    const ui::Color line = ui::Color::hex(0x6137E7), normal = ui::Color::white(), chosen = ui::Color::hex(0x6137E7);
    const ui::Color normalTitle = ui::Color::hex(0x333333), chosenTitle = ui::Color::white();
    const auto separators = [](const hv::HVTab& tab) {
        std::vector<double> xs;
        for (const auto& v : tab.subviews())
            if (v->accessibilityId() == "hv.tab.separator") xs.push_back(v->frame().origin.x);
        return xs;
    };
    auto one = hv::HVTab::create({{0, 0}, {90, 30}}, 2, line);
    one->setItemsWithTitle(std::vector<std::string>{"全部"}, normal, chosen, normalTitle, chosenTitle, 14, 0);
    EXPECT_TRUE(separators(*one).empty());
    EXPECT_TRUE(one->clipsToBounds());
    EXPECT_EQ(one->borderWidth(), 2);

    auto tab = hv::HVTab::create({{0, 0}, {300, 30}}, 2, line);
    auto listener = std::make_shared<Listener>();
    // Set before the items, so that a call made for the initial selection would be heard; the
    // single 2 after the tap shows there was none.
    tab->delegate = listener;
    tab->setItemsWithTitle(std::vector<std::string>{"甲", "乙", "丙"}, normal, chosen, normalTitle, chosenTitle, 14, 1);
    // Three items share 300, so each is 100 wide. A separator takes the last point of items 0 and
    // 1, at 100 - 1 = 99 and 200 - 1 = 199; the last item has none.
    EXPECT_EQ(separators(*tab), (std::vector<double>{99, 199}));
    const auto item = [&](int i) { return static_cast<ui::Button*>(tab->viewWithTag(1000 + i)); };
    EXPECT_EQ(item(2)->frame(), (ui::Rect{{200, 0}, {100, 30}}));
    EXPECT_EQ(item(1)->backgroundColor(), chosen);
    EXPECT_EQ(item(0)->currentTitleColor(), normalTitle);

    item(2)->sendActions(ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(listener->heard, (std::vector<long>{2}));
    EXPECT_EQ(item(2)->backgroundColor(), chosen);
    EXPECT_EQ(item(2)->currentTitleColor(), chosenTitle);
    EXPECT_EQ(item(1)->backgroundColor(), normal);

    tab->setTabStateIndex(0);
    EXPECT_EQ(item(0)->backgroundColor(), chosen);
    EXPECT_EQ(listener->heard.size(), 1u) << "no delegate call";
    // An index that no item has, 7 with three items, leaves none of them chosen.
    tab->setTabStateIndex(7);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(item(i)->backgroundColor(), normal) << i;
}

}  // namespace

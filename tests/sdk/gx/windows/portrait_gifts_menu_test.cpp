// The portrait gifts menu strip and content table: binding and taps report the tab, red dots follow
// their entries, the tab looks, and the content table's page by menu class, its one row and the
// blocks that pass a page's events and sub-page choices up.
#include "sdk/gx/pages/portrait_content_table.h"
#include "sdk/gx/windows/portrait_gifts_menu.h"
#include "tests/sdk/gx/windows/menu_replies.h"
#include "tests/sdk/gx/windows/window_fixture.h"

namespace {

using gx::MenuItemRef;
using nlohmann::json;
using platform::ui::Color;
using gx::testing::menuItems;
using gx::testing::redlist;

const platform::ui::Screen kPortrait{{0, 0, 375, 667}, 2, platform::ui::Orientation::Portrait, {}};

// The strip is tested without its window: its collection view is put straight into the test
// window, and picked stands in for whoever listens to the selections.
struct PorStripTest : gx::testing::WindowFixture {
    std::unique_ptr<gx::GXPorGiftsMenuView> strip;
    // What the selection block heard: menu id and position.
    std::vector<std::pair<std::string, int>> picked;

    void SetUp() override {
        use(kPortrait);
        strip = std::make_unique<gx::GXPorGiftsMenuView>(kit(), client, "gx.porgifts");
        strip->setUserInfo(gx::testing::sampleRole());
        // No gifts window lays the strip out here, so the test has to give the collection view its
        // frame; tabs need an area to appear in before they can be found or tapped.
        strip->collectionView()->setFrame({22, 42, 325, 36});
        window->addSubview(strip->collectionView());
        strip->setCellMenuSelectedBlock([this](const MenuItemRef& item, int row) { picked.emplace_back(item->menu_id, row); });
    }
    void TearDown() override {
        // The base class tears down first while the strip is still alive, because the strip's
        // collection view was placed in the window; the strip itself goes last.
        WindowFixture::TearDown();
        strip.reset();
    }
    const gx::GXPorGiftMenuCell& tab(int at) {
        // Cells are made by layout, so a pending one is completed before the lookup. The position
        // must belong to a tab that is laid out, as the result is a reference to its cell.
        strip->collectionView()->layoutIfNeeded();
        const auto* cell = strip->collectionView()->cellForItem({0, at});
        EXPECT_TRUE(cell) << "tab " << at;
        return *static_cast<const gx::GXPorGiftMenuCell*>(cell);
    }
};

TEST_F(PorStripTest, BindingReportsTheTabOnTheNextTurnAndAnEmptyListOnlyAsksForDots) {
    auto items = menuItems({{"1", "首充"}, {"7", "限购"}, {"9", "福利"}});
    strip->bindMeniWithArray(items, 1);
    // The report is put off to a later turn, so a caller can finish its own setup after binding
    // without being called back in the middle of it.
    EXPECT_TRUE(picked.empty()) << "not inside the call";
    settle();
    EXPECT_EQ(picked, (std::vector<std::pair<std::string, int>>{{"7", 1}}));
    EXPECT_EQ(strip->selectedIndexPath(), (platform::ui::IndexPath{0, 1}));
    EXPECT_TRUE(tab(1).selected());
    EXPECT_EQ(requestsTo("/boot/redlist").size(), 1u);
    EXPECT_EQ(tab(0).menuLabel().text(), "首充");

    // A position the list lacks selects the first tab.
    picked.clear();
    // The list has three tabs, so position 7 is past its end and the selection falls back to
    // position 0, menu 1.
    strip->bindMeniWithArray(items, 7);
    settle();
    EXPECT_EQ(picked, (std::vector<std::pair<std::string, int>>{{"1", 0}}));

    picked.clear();
    strip->bindMeniWithArray({}, 0);
    settle();
    EXPECT_TRUE(picked.empty());
    EXPECT_EQ(strip->collectionView()->numberOfItems(0), 0);
    // Each of the three binds asked once, the empty one included.
    EXPECT_EQ(requestsTo("/boot/redlist").size(), 3u) << "an empty bind still asks for the red dots";
}

// Two things decide a tab's look: its menu picks the art family and the selection picks the
// variant and colour within it.
TEST_F(PorStripTest, TabLooksFollowTheMenuAndTheSelection) {
    auto items = menuItems({{"2", "限时"}, {"4", "赞助"}, {"7", "限购"}, {"6", "累充"}, {"9", "福利"}});
    strip->bindMeniWithArray(items, 0);
    settle();
    struct Look {
        int tab;
        bool selected;
        const char* art;
        Color colour;
        double fontSize;
    };
    // Menus 2, 4 and 7 use the pagedis art and menus 6 and 9 the page art, each with its own text
    // colour. Menu 9 is also the one tab here with size 11 text.
    const Look looks[] = {
        {0, true, "GXFUNSDK.bundle/portrait/pagedis_menu_selected", Color::rgb(6, 60, 118), 12},
        {1, false, "GXFUNSDK.bundle/portrait/pagedis_menu_unselected", Color::rgb(87, 115, 130), 12},
        {2, false, "GXFUNSDK.bundle/portrait/pagedis_menu_unselected", Color::rgb(87, 115, 130), 12},
        {3, false, "GXFUNSDK.bundle/portrait/page_menu_unselected", Color::rgb(103, 81, 48), 12},
        {4, false, "GXFUNSDK.bundle/portrait/page_menu_unselected", Color::rgb(103, 81, 48), 11},
    };
    for (const Look& look : looks) {
        const auto& cell = tab(look.tab);
        EXPECT_EQ(cell.selected(), look.selected) << look.tab;
        EXPECT_EQ(cell.bgImage().imageName(), look.art) << look.tab;
        EXPECT_EQ(cell.menuLabel().style().color, look.colour) << look.tab;
        EXPECT_EQ(cell.menuLabel().style().fontName, "YouSheBiaoTiHei");
        EXPECT_DOUBLE_EQ(cell.menuLabel().style().fontSize, look.fontSize) << look.tab;
    }
    ASSERT_TRUE(tap("gx.porgifts.menu.6"));
    // The tap moves the selection from tab 0 to tab 3, across the two art families, so both the
    // tab that loses it and the tab that gains it must be redrawn in their own family. No settle
    // is needed for that.
    EXPECT_EQ(tab(0).bgImage().imageName(), "GXFUNSDK.bundle/portrait/pagedis_menu_unselected");
    EXPECT_EQ(tab(3).bgImage().imageName(), "GXFUNSDK.bundle/portrait/page_menu_selected");
    EXPECT_EQ(tab(3).menuLabel().style().color, Color::rgb(114, 68, 11));
}

TEST_F(PorStripTest, TapsReportEveryTimeAndAskForDotsEachTime) {
    auto items = menuItems({{"2", "限时"}, {"3", "特权"}, {"5", "会员"}});
    strip->bindMeniWithArray(items, 0);
    settle();
    picked.clear();
    // The second "3" hits the tab that is already selected. It must be reported like the others,
    // so a listener may get the same tab twice in a row.
    for (const char* id : {"3", "3", "5"}) {
        ASSERT_TRUE(tap(std::string("gx.porgifts.menu.") + id));
        settle();
        ASSERT_FALSE(picked.empty());
        EXPECT_EQ(picked.back().first, id) << "a tap on the selected tab is reported again";
    }
    EXPECT_EQ(picked.size(), 3u);
    EXPECT_EQ(strip->selectedIndexPath(), (platform::ui::IndexPath{0, 2}));
    // One request comes from the bind and one from each of the three taps, the repeated one
    // included.
    EXPECT_EQ(requestsTo("/boot/redlist").size(), 4u);
}

TEST_F(PorStripTest, RedDotsFollowTheirEntriesAndKeepTheSelection) {
    // The reply is set before the bind because binding is what asks for it. Menu 5 is left out on
    // purpose, to show what a tab without an entry does.
    fake.setReply("/boot/redlist", redlist({{"2", 1}, {"3", 0}, {"6", 1}}));
    auto items = menuItems({{"2", "限时"}, {"3", "特权"}, {"5", "会员"}, {"6", "累充"}});
    strip->bindMeniWithArray(items, 1);
    settle();
    // The result holds one flag per tab in tab order, true where the dot is visible.
    const auto dots = [&] {
        std::vector<bool> shown;
        for (int at = 0; at < 4; ++at) shown.push_back(!tab(at).hintImage().hidden());
        return shown;
    };
    EXPECT_EQ(dots(), (std::vector<bool>{true, false, false, true})) << "a new tab starts without a dot";
    EXPECT_EQ(tab(0).hintImage().imageName(), "GXFUNSDK.bundle/gifts/menu_hint");
    EXPECT_TRUE(tab(1).selected()) << "the reply keeps the selected tab";
    EXPECT_EQ(strip->listArray().size(), 3u);

    // The next reply replaces the list: 2 goes out, 6 has no entry and keeps its dot.
    fake.setReply("/boot/redlist", redlist({{"2", 0}, {"5", 3}}));
    strip->refreshRedList();
    settle();
    // Menu 5 gains a dot with status 3, so a status other than 1 lights it too. Menu 3 has no
    // entry this time and stays dark, just as 6 stays lit.
    EXPECT_EQ(dots(), (std::vector<bool>{false, false, true, true}));
    EXPECT_TRUE(tab(1).selected());

    // A failed reply changes nothing.
    fake.setReply("/boot/redlist", {{"code", "500"}, {"msg", "busy"}});
    strip->refreshRedList();
    settle();
    EXPECT_EQ(dots(), (std::vector<bool>{false, false, true, true}));
}

// A page class that records its bindings and can send events and sub-page choices.
class PorProbePage : public gx::GXPorContentGiftCell {
public:
    // The same name is used to register the page in the table and is returned by kind(), which
    // lets the tests compare the class chosen for a menu with the page actually shown.
    static constexpr std::string_view kKind = "ProbePorPage";
    explicit PorProbePage(const gx::GXPageServices& services) : GXPorContentGiftCell(services, std::string(kKind)) {}
    std::string_view kind() const override { return kKind; }
    // Nothing is drawn. The record keeps whether the data holds a model under the menu's own id,
    // and the role as it stands at this moment, so a role handed over after the binding would show
    // as missing.
    void binDataWithEvent(const std::string& menuId, const gx::MenuTable& data, int subViewIndex) override {
        bindings.push_back({menuId, subViewIndex, data.contains(menuId), userInfo.role_id});
    }
    // Tests raise an event through this as the page itself would, so it takes the usual way up
    // through the blocks the table has set.
    void send(int type, const json& data) const { sendEvent(type, data); }

    struct Binding {
        std::string menu;
        int index;
        bool hasModel;
        gx::Text role;
        // Comparing whole records lets one expectation cover menu, index, model and role together.
        friend bool operator==(const Binding&, const Binding&) = default;
    };
    std::vector<Binding> bindings;
};

struct PorContentTest : gx::testing::WindowFixture {
    gx::GXPageServices services() { return {kit(), client, countdown}; }
    std::unique_ptr<gx::GXPorContentViewController> table() {
        gx::PortraitPageTable pages;
        // Only menu 7 gets a page class of its own; every other id has to be served by the base
        // class.
        pages.add(7, PorProbePage::kKind, [](const gx::GXPageServices& s) { return std::make_shared<PorProbePage>(s); });
        auto made = std::make_unique<gx::GXPorContentViewController>(services(), std::move(pages), "gx.porgifts.content");
        made->tableView()->setFrame({0, kit().P(77), kit().P(375), kit().P(525)});
        window->addSubview(made->tableView());
        return made;
    }
    gx::GXPorContentGiftCell* page(gx::GXPorContentViewController& t) {
        // The page lives in the table's one row and is reached after the visible cells have been
        // laid out, so a binding made just before is already in place.
        t.tableView()->layoutVisibleCells();
        return t.currentPage();
    }
};

TEST_F(PorContentTest, ThePageFollowsTheMenuClassAndTheBaseServesEveryOtherId) {
    const platform::ui::Screen screens[] = {kPortrait, {{0, 0, 375, 812}, 3, platform::ui::Orientation::Portrait, {}},
                                            {{0, 0, 768, 1024}, 2, platform::ui::Orientation::Portrait, {}}};
    for (const auto& screen : screens) {
        // The screen is chosen before the table is made, because the table's frame is computed
        // with kit().P, which depends on it.
        use(screen);
        SCOPED_TRACE(screen.bounds.size.height);
        auto content = table();
        ASSERT_NE(page(*content), nullptr);
        EXPECT_EQ(page(*content)->kind(), "GXPorContentGiftCell") << "before the first bind";
        EXPECT_EQ(content->tableView()->numberOfRows(0), 1);
        // The row is as high as the table itself, 525 design units, so a page fills the table
        // exactly.
        EXPECT_NEAR(content->tableView()->frameFor({0, 0}).size.height, kit().P(525), 1e-9);
        EXPECT_EQ(content->tableView()->separatorStyle(), platform::ui::SeparatorStyle::None);

        // The table of models stays empty: the page class is chosen from the id alone, before any
        // data has arrived.
        gx::MenuTable menus;
        // The ids cover an unregistered 0 and 11, one that is no number, and an empty one. Menu 7
        // comes between them, so the change to a special page and the change back to the base are
        // both checked.
        for (const auto& [menu, cls] : std::vector<std::pair<std::string, std::string>>{
                 {"0", "GXPorContentGiftCell"}, {"11", "GXPorContentGiftCell"}, {"abc", "GXPorContentGiftCell"},
                 {"7", "ProbePorPage"}, {"", "GXPorContentGiftCell"}}) {
            EXPECT_EQ(content->cellClassWithEvent(menu), cls) << "menu '" << menu << "'";
            content->bindViewWithEvent(menu, menus, 0);
            ASSERT_NE(page(*content), nullptr);
            EXPECT_EQ(page(*content)->kind(), cls) << "menu '" << menu << "'";
            EXPECT_NEAR(content->tableView()->frameFor({0, 0}).size.height, kit().P(525), 1e-9) << "whatever the page";
        }
        // The controller ends with this pass, so its table leaves the window first and the next
        // screen starts without it.
        content->tableView()->removeFromSuperview();
    }
}

// The role, the data and the index go down to the page with a binding; events and sub-page choices
// come back up through two blocks. The page sends only type and data, and the menu id is added on
// the way.
TEST_F(PorContentTest, ThePageGetsTheRoleDataAndIndexAndItsEventsCarryItsMenu) {
    use(kPortrait);
    auto content = table();
    std::vector<std::tuple<int, json, std::string>> events;
    std::vector<int> chosen;
    content->setEventHandlerBlock([&](int type, const json& data, const std::string& menu) {
        events.emplace_back(type, data, menu);
    });
    content->setSelectBlock([&](int index) { chosen.push_back(index); });
    // The role is set before the binding, since the probe records the role it has when it is
    // bound.
    content->setUserInfo(gx::testing::sampleRole());

    gx::MenuTable menus;
    menus["7"] = gx::AnyMenuModel{};
    content->bindViewWithEvent("7", menus, 2);
    // The cast gives null for any other page class, so it also proves that menu 7 brought up the
    // registered page.
    auto* probe = dynamic_cast<PorProbePage*>(page(*content));
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(content->eventID(), "7");
    EXPECT_EQ(content->indexRow(), 2);
    ASSERT_FALSE(probe->bindings.empty());
    EXPECT_EQ(probe->bindings.back(), (PorProbePage::Binding{"7", 2, true, gx::testing::sampleRole().role_id}));

    probe->send(gx::GXSubviewEventBuy, {{"good_id", "g1"}});
    probe->selectBlock(3);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(std::get<0>(events[0]), gx::GXSubviewEventBuy);
    EXPECT_EQ(std::get<1>(events[0]), (json{{"good_id", "g1"}}));
    EXPECT_EQ(std::get<2>(events[0]), "7");
    EXPECT_EQ(chosen, std::vector<int>{3});

    // After the controller goes, a page that outlives it sends into nothing.
    auto keep = std::static_pointer_cast<PorProbePage>(probe->shared_from_this());
    content.reset();
    keep->send(gx::GXSubviewEventRefresh, "late");
    keep->selectBlock(1);
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(chosen.size(), 1u);
}

}  // namespace

// The portrait store window over the fake game server on the manual clock, where it differs from
// the landscape one: letterboxing to 375:667 with its parts in design units, activations under the
// page's menu, title art and rule text by menu, the tab looks and their scroll, the base page for
// unknown menus, the maker, and the tooltips and daily gift over the window.
#include "sdk/gx/views/float_tip_view.h"
#include "tests/sdk/gx/windows/store_window_fixture.h"
#include "tests/sdk/gx/windows/store_wheel_taps.h"

namespace {

using gx::testing::Bindings;
using gx::testing::menus;
using gx::testing::PortraitStoreWindowTest;
using nlohmann::json;
using platform::ui::Orientation;
using platform::ui::Rect;

TEST_F(PortraitStoreWindowTest, TheWindowIsLetterboxedWithItsPartsInDesignUnits) {
    for (const gx::testing::Letterbox& c : gx::testing::portraitLetterboxes()) {
        SCOPED_TRACE(c.name());
        use(c.screen(Orientation::Portrait));
        const auto shown = openPor(menus({"11", "12"}));
        gx::testing::expectNearFrame(shown->frame(), c.frame, "window");
        const auto part = [&](const char* id) { return gx::testing::partFrame(*shown, id); };
        const double f = c.f;
        gx::testing::expectNearFrame(part("gx.porstore.background"), {0, 42 * f, 375 * f, 545 * f}, "panel");
        gx::testing::expectNearFrame(part("gx.porstore.title"), {0, 12 * f, 215 * f, 86 * f}, "title");
        gx::testing::expectNearFrame(part("gx.porstore.content"), {0, 118 * f, 375 * f, 445 * f}, "page");
        gx::testing::expectNearFrame(part("gx.porstore.menu"), {36 * f, 77 * f, 309 * f, 41 * f}, "strip");
        // The rule text keeps a clear gap from the title plate and ends above the tab strip.
        gx::testing::expectNearFrame(part("gx.porstore.rule"), {225 * f, 12 * f, 113 * f, 63 * f}, "rule");
        EXPECT_GE(part("gx.porstore.rule").minX() - part("gx.porstore.title").maxX(), 10 * f - 1e-6);
        EXPECT_LE(part("gx.porstore.rule").maxY(), part("gx.porstore.menu").minY() + 1e-6);
        gx::testing::expectNearFrame(part("gx.porstore.close"), {0, 601 * f, 66 * f, 66 * f}, "close");
        gx::testing::expectNearFrame(part("gx.porstore.version"),
                                     {c.frame.size.width - 70 * f, c.frame.size.height - 15 * f, 60 * f, 15 * f}, "version");
        // The panel and its children hang off the panel; the close button and version off the window.
        EXPECT_EQ(shown->titleBg().superview(), &shown->mainBg());
        EXPECT_EQ(shown->dataVC().tableView()->superview(), &shown->mainBg());
        EXPECT_EQ(shown->mainBg().imageName(), "GXFUNSDK.bundle/portrait/bgcon_supermall");
        settle();
        EXPECT_NEAR(shown->dataVC().tableView()->frameFor({0, 0}).size.height, 440 * f, 1e-3);
        const auto* version = static_cast<const platform::ui::Label*>(shown->viewWithAccessibilityId("gx.porstore.version"));
        ASSERT_TRUE(version);
        EXPECT_EQ(version->text(), "V1.5.0");
        EXPECT_EQ(version->style().alignment, platform::ui::TextAlignment::Right);
        // Three tabs and a gap fill less than the strip; the tab is 96 by 41.
        ASSERT_TRUE(tab("11"));
        EXPECT_NEAR(tab("11")->frame().size.width, 96 * f, 1e-3);
        EXPECT_NEAR(tab("12")->frame().minX(), (96 * f) + 2, 1e-3);
        const auto* cover = host->viewWithAccessibilityId("gx.porstore.cover");
        ASSERT_TRUE(cover);
        EXPECT_EQ(cover->frame(), host->bounds());
        EXPECT_EQ(host->subviews().back().get(), shown.get()) << "in front, the cover beneath";
        EXPECT_EQ(shown->kind(), gx::mallWindowKind(gx::MallMenuType::Store, false));
        shown->dissmiss();
        settle();
    }
}

TEST_F(PortraitStoreWindowTest, TheTitleArtAndRuleTextFollowTheMenuAndAMissingRuleShowsNothing) {
    for (const char* menu : {"11", "12", "13", "14", "15"})
        fake.setReply(std::string("/newmenu/index?menu_id=") + menu,
                      {{"code", 200}, {"msg", "ok"},
                       {"data", {{"id", 1}, {"menu_id", menu}, {"rule_1", std::string("规则") + menu}, {"menu_info", json::object()}}}});
    // The same menu class without a rule: nothing of the rule before is left.
    fake.setReply("/newmenu/index?menu_id=13",
                  {{"code", 200}, {"msg", "ok"}, {"data", {{"id", 1}, {"menu_id", "13"}, {"menu_info", json::object()}}}});
    const auto shown = openPor(menus({"11", "12", "13", "14", "15", "16"}));
    settle();
    EXPECT_EQ(shown->topTipLabel().text(), "规则11");
    struct Row {
        const char* menu;
        const char* art;
        const char* rule;
    };
    const Row rows[] = {
        {"14", "por_tqtitlebg", "规则14"},  {"15", "por_bugtitlebg", "规则15"}, {"12", "por_shoptitlebg", "规则12"},
        {"13", "por_shoptitlebg", ""},      {"15", "por_bugtitlebg", "规则15"}, {"11", "por_shoptitlebg", "规则11"},
        // Outside the store: the shop title, the rule text left as it was.
        {"16", "por_shoptitlebg", "规则11"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.menu);
        ASSERT_TRUE(tapTab(*shown, row.menu));
        settle();
        EXPECT_EQ(shown->dataVC().eventID(), row.menu);
        EXPECT_EQ(shown->titleBg().imageName(), std::string("GXFUNSDK.bundle/portrait/") + row.art);
        EXPECT_EQ(shown->topTipLabel().text(), row.rule);
        // The rule reads as a paragraph: spaced lines, the first indented.
        const auto& rule = shown->topTipLabel().attributedText();
        if (*row.rule) {
            ASSERT_TRUE(rule.has_value());
            ASSERT_FALSE(rule->runs().empty());
            const auto& paragraph = rule->runs()[0].attributes.paragraph;
            ASSERT_TRUE(paragraph.has_value());
            EXPECT_EQ(paragraph->lineSpacing, 2);
            EXPECT_EQ(paragraph->firstLineHeadIndent, 15);
        }
        EXPECT_EQ(shown->mainBg().imageName(), "GXFUNSDK.bundle/portrait/bgcon_supermall") << "the panel stays";
    }
    // A failed load keeps the title and the rule of the page on screen.
    fake.setDrop("/newmenu/index?menu_id=14");
    ASSERT_TRUE(tapTab(*shown, "14"));
    settle();
    EXPECT_EQ(shown->titleBg().imageName(), "GXFUNSDK.bundle/portrait/por_shoptitlebg");
    EXPECT_EQ(shown->topTipLabel().text(), "规则11");
}

TEST_F(PortraitStoreWindowTest, TabsShowTheirSelectionAndRedDots) {
    fake.setReply("/boot/redlist", {{"code", 200}, {"msg", "ok"},
                                    {"data", {{"list", {{{"menu_id", "11"}, {"red_status", 1}}, {{"menu_id", "12"}, {"red_status", 2}}}}}}});
    const auto shown = openPor(menus({"11", "12", "13", "14"}));
    settle();
    const auto expectLook = [&](const char* menu, bool selected, bool dot) {
        SCOPED_TRACE(menu);
        const auto* cell = tab(menu);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->menuLabel().text(), std::string("菜单") + menu);
        EXPECT_EQ(cell->bgImage().imageName(),
                  std::string("GXFUNSDK.bundle/portrait/pagemall_menu_") + (selected ? "selected" : "unselected"));
        EXPECT_EQ(cell->menuLabel().style().color,
                  selected ? platform::ui::Color::rgb(155, 66, 17) : platform::ui::Color::rgb(113, 51, 39));
        EXPECT_EQ(cell->menuLabel().style().fontName, "FZLanTingHeiS-H-GB");
        EXPECT_EQ(cell->menuLabel().style().fontSize, selected ? 19 : 17);
        EXPECT_EQ(cell->menuLabel().frame(), (Rect{0, selected ? 0.0 : 2.0, 96, 38}));
        EXPECT_EQ(cell->hintImage().frame(), (Rect{86, 5, 10, 10}));
        EXPECT_EQ(!cell->hintImage().hidden(), dot);
    };
    expectLook("11", true, true);
    expectLook("12", false, true);
    expectLook("13", false, false);
    // A record with 0 hides the dot; a menu without a record keeps it.
    fake.setReply("/boot/redlist", {{"code", 200}, {"msg", "ok"}, {"data", {{"list", {{{"menu_id", "11"}, {"red_status", 0}}}}}}});
    ASSERT_TRUE(tap("gx.porstore.menu.13"));
    settle();
    expectLook("11", false, false);
    expectLook("12", false, true);
    expectLook("13", true, false);
    EXPECT_EQ(shown->propsMenuVC().selectedIndexPath(), (platform::ui::IndexPath{0, 2}));
}

TEST_F(PortraitStoreWindowTest, ATappedTabScrollsToTheStripsCentreAndClosingKeepsOnlyTheBootKeys) {
    for (const char* key : {"11-a", "13-b", "luck_time", "bug_time", "shop_time", "online_time_report"})
        countdown.time(1000, [](double) {}, [](const std::string&) {}, key);
    const auto shown = openPor(menus({"11", "12", "13", "14", "15"}));
    settle();
    // The third tab spans 196 to 292 of the strip's content; centred in the 309-wide strip.
    ASSERT_TRUE(tap("gx.porstore.menu.13"));
    loop.advance(1.0);
    settle();
    EXPECT_NEAR(shown->propsMenuVC().collectionView()->contentOffset().x, 2 * 98 + 48 - 309 / 2.0, 1e-3);
    EXPECT_EQ(shown->dataVC().eventID(), "13");
    EXPECT_FALSE(keys().count("11-a")) << "leaving 11 cancels its keys";
    EXPECT_TRUE(keys().count("13-b"));

    ASSERT_TRUE(tap("gx.porstore.close"));
    EXPECT_EQ(keys(), (std::set<std::string>{"bug_time", "luck_time", "online_time_report", "shop_time"}));
    EXPECT_EQ(plainCloses, 1);
    settle();
    EXPECT_EQ(shown->superview(), nullptr);
    EXPECT_TRUE(host->subviews().empty()) << "the cover went too";
}

// On a screen the window fills, the rule text keeps clear of the floating button docked at the
// right edge: none of its words lie under the button.
TEST_F(PortraitStoreWindowTest, TheRuleTextKeepsClearOfTheDockedFloatingButton) {
    fake.setReply("/newmenu/index?menu_id=11",
                  {{"code", 200},
                   {"msg", "ok"},
                   {"data", {{"id", 1}, {"menu_id", "11"}, {"rule_1", "激活资源柜后，每日登录即可领取丰厚资源。"}, {"menu_info", json::object()}}}});
    dockFloatingButton();
    const auto shown = openPor(menus({"11", "12"}));
    settle();
    ASSERT_EQ(shown->topTipLabel().text(), "激活资源柜后，每日登录即可领取丰厚资源。");
    EXPECT_EQ(findingsAbout({"gx.porstore.rule"}), std::vector<std::string>{});
}

TEST_F(PortraitStoreWindowTest, AMenuOutsideTheStoreGetsTheBasePage) {
    probes = false;
    const auto shown = openPor(menus({"16", "12"}));
    settle();
    auto* page = storePage(*shown);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->kind(), gx::GXPorContentMallCell::kKind);
    EXPECT_EQ(shown->dataVC().cellClassWithEvent("abc"), gx::GXPorContentMallCell::kKind);
    EXPECT_EQ(shown->titleBg().imageName(), "GXFUNSDK.bundle/portrait/por_shoptitlebg");
    EXPECT_EQ(shown->topTipLabel().text(), "");
}

TEST_F(PortraitStoreWindowTest, TheMakerOpensTheStoreInPortraitWithTheTurntablePages) {
    const gx::MallWindowMaker make = gx::mallWindowMaker(services());
    const auto made = std::dynamic_pointer_cast<gx::GXPorPropsMallView>(make(gx::MallMenuType::Store, false));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->kind(), "GXPorPropsMallView");
    EXPECT_EQ(made->dataVC().cellClassWithEvent("12"), "GXPorWelfareTurnTableCell");
    EXPECT_EQ(made->dataVC().cellClassWithEvent("13"), "GXPorSuperTurnTableCell");
    EXPECT_EQ(made->dataVC().cellClassWithEvent("16"), gx::GXPorContentMallCell::kKind);
}

// A slot near the wheel's edge opens its tooltip over the store window, not inside the page cell
// that would clip it.
TEST_F(PortraitStoreWindowTest, ASlotsTooltipOpensOverTheStoreWindow) {
    probes = false;
    wheelPages = true;
    fake.setReply("/newmenu/index?menu_id=12",
                  {{"code", 200}, {"msg", "ok"},
                   {"data", {{"menu_id", "12"}, {"rule_1", "规则"}, {"rule_2", "规则"}, {"day_gift_get", 0},
                             {"menu_info", {{"title", "福利转盘"}, {"rule_content", "抽奖"}, {"welfare_nums", 4},
                                            {"items", gx::testing::prizes(8)},
                                            {"rare_items", {{"name", "稀有"}, {"amount", 2}, {"desc", "大奖"}}}}}}}});
    const auto shown = openPor(menus({"12"}));
    settle();
    ASSERT_TRUE(tap("gx.wheel.slot.2.tips"));
    std::vector<const gx::GXFloatTipView*> tips;
    for (const auto& view : shown->subviews())
        if (const auto* tip = dynamic_cast<const gx::GXFloatTipView*>(view.get())) tips.push_back(tip);
    ASSERT_EQ(tips.size(), 1u);
    EXPECT_EQ(tips.front()->model()->name, "奖2");
    const Rect tip = tips.front()->frame();
    EXPECT_GE(tip.minX(), 0);
    EXPECT_LE(tip.maxX(), shown->bounds().size.width);
    loop.advance(3.01);
    loop.runUntilIdle();
}

// The content row runs past the panel's lower edge and the daily gift at its foot hangs over it: a
// finger anywhere on the gift asks for it.
TEST_F(PortraitStoreWindowTest, TheDailyGiftTakesAFingerAlsoWhereItHangsBelowThePanel) {
    probes = false;
    wheelPages = true;
    fake.setReply("/newmenu/index?menu_id=12", gx::testing::wheelMenuReply("12"));
    // Refused, so the gift stays on offer for the next finger.
    fake.setReply("/getprop/daymenu", {{"code", 500}, {"msg", "稍后再试"}});
    const auto shown = openPor(menus({"12"}));
    settle();
    const platform::ui::View* gift = platform::ui::testing::findShownView(app.windows(), "gx.porpage.daygift");
    ASSERT_NE(gift, nullptr);
    const auto& panel = shown->mainBg();
    ASSERT_GT(gift->convertRect(gift->bounds(), nullptr).maxY(), panel.convertRect(panel.bounds(), nullptr).maxY());
    std::size_t asked = 0;
    for (const platform::ui::Point at : gx::testing::fingerPoints(*gift)) {
        SCOPED_TRACE(std::to_string(at.x) + ", " + std::to_string(at.y));
        EXPECT_TRUE(app.windows().tap(at));
        settleAll();
        EXPECT_EQ(requestsTo("/getprop/daymenu").size(), ++asked);
    }
}

}  // namespace

// The privilege page of both orientations in its content table: claims posted to the menu's path
// and the reload after, purchase and recharge as events to the window, and the daily free gift;
// the landscape recharge switch, button tables, threshold and charge texts, countdown texts and
// clamping, reloads and tiles; the portrait tier menu, panel buttons per menu and state, header,
// sponsor countdowns, reloads, tiles and the panel's cumulative-charge row.
#include "sdk/gx/pages/portrait_privilege_page.h"
#include "sdk/gx/pages/privilege_page.h"

#include "sdk/gx/pages/privilege_child_cell.h"

#include "tests/sdk/gx/pages/twin_pages_fixture.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

using namespace gx;
using namespace gx::testing;

namespace {

// A tier titled `prefix` and its id, with `props` prizes.
nlohmann::json privilegeTier(const std::string& id, int open, int get, int buy = 0, std::int64_t refresh = 0,
                             const std::string& money = "1000", int props = 2, const std::string& prefix = "档位") {
    // The title is the prefix followed by the id, so "t9" becomes "档位t9". Countdown keys join
    // title and id, which is why tier "a" of menu 4 counts under "4-档位aa". A refresh time of 0
    // starts no countdown, and amounts are text.
    return {{"id", id},          {"title", prefix + id}, {"total_money", money}, {"is_open", open},
            {"is_get", get},     {"is_buy", buy},       {"refresh_time", refresh}, {"items", prizes(props)}};
}

nlohmann::json privilegeMenu(const std::string& id, JsonList tiers, int dayGift = 0, const std::string& total = "1288",
                             const std::string& tip = "顶部提示") {
    // The id is added to the title, tip and rule so that a test can tell whose texts are on the
    // page, such as "特权3". The total_money inside menu_info is the menu's own total and is
    // separate from the threshold with the same key in each tier.
    return {{"menu_id", id},
            {"title", "特权" + id},
            {"rule_1", tip + id},
            {"rule_2", "规则" + id},
            {"day_gift_get", dayGift},
            {"menu_info", {{"total_money", total}, {"list", std::move(tiers)}}}};
}

// The portrait cases' tiers and menus: "VIP" tiers of three prizes at 100, a total of 30.
nlohmann::json porTier(const std::string& id, int open, int get, int buy = 0, std::int64_t refresh = 0,
                       const std::string& money = "100") {
    // With the "VIP" prefix, tier "1" is titled "VIP1" and its countdown in menu 4 has the key
    // "4-VIP11".
    return privilegeTier(id, open, get, buy, refresh, money, 3, "VIP");
}
nlohmann::json porMenu(const std::string& id, JsonList tiers, int dayGift = 0, const std::string& total = "30") {
    return privilegeMenu(id, std::move(tiers), dayGift, total, "底部提示");
}

// The game's property list, there before the page libraries that read it.
struct PrivilegeList {
    larch::testing::TempFolder folder{"gx-privilege"};
    // Built from the folder's path, so it must stay declared after the folder: members are
    // initialised in declaration order.
    std::filesystem::path plist = folder.path() / "GXJHPLIST.plist";

    PrivilegeList() { writePlist("<integer>1</integer>"); }
    // The "openRecharge" entry as property-list XML; empty leaves the key out.
    void writePlist(const std::string& value) {
        // Opening the stream empties the file, so each call replaces the whole list. The stream
        // closes when the function returns, and the next binding then reads the complete text.
        std::ofstream out(plist);
        out << R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict><key>game_id</key><string>g-100</string>)";
        if (!value.empty()) out << "<key>openRecharge</key>" << value;
        out << "</dict></plist>";
    }
    void writeRecharge(bool on) { writePlist(std::string(on ? "<integer>1</integer>" : "<integer>0</integer>")); }
};

// PrivilegeList must stay the first base. Bases are initialised in the order listed, so the file
// and its path exist before the twin fixture receives the lambdas that use them. The lambdas
// capture this object and read its path when they are run.
struct PrivilegePages : PrivilegeList, TwinPagesFixture {
    explicit PrivilegePages(Twin twin)
        : TwinPagesFixture(std::move(twin), {[this](GiftPageTable& pages) { addPrivilegePages(pages, plist); },
                                             [this](PortraitPageTable& pages) { addPortraitPrivilegePages(pages, plist); }}) {}
    // Binding again reuses the page while the table stands, even for another menu. Tests rely on
    // this when they keep the first reference and read it after later bindings; after makeTable
    // they bind afresh and take a new one.
    GXJHPrivilegeCell& bindLand(const std::string& id, const nlohmann::json& data, int index = 0) {
        return bind<GXJHPrivilegeCell>(id, data, index);
    }
    // The layout pass makes the tier menu and the right panel's row, which the helpers below look
    // up straight after binding.
    GXPorPrivilegeCell& bindPor(const std::string& id, const nlohmann::json& data, int index = 0) {
        auto& page = bind<GXPorPrivilegeCell>(id, data, index);
        page.layoutIfNeeded();
        return page;
    }
    template <class Body>
    void withPage(const std::string& id, const nlohmann::json& data, int index, Body&& body) {
        // The body is compiled for both page classes whichever orientation runs, so it has to be a
        // generic lambda that uses only members the two pages share.
        if (landscape()) body(bindLand(id, data, index));
        else body(bindPor(id, data, index));
    }
    // The tap ids of the page's claim, purchase and recharge buttons.
    std::string button(const std::string& name) const { return (landscape() ? "gx.privilege." : "gx.porprivilege.") + name; }
    // In portrait the claim, purchase and recharge buttons and the prize grid belong to this row,
    // not to the page. The page has a getBtn of its own, the free-claim badge, so a test must
    // choose the right one of the two.
    static GXPorPrivilegeRightCell& panel(GXPorPrivilegeCell& page) {
        auto* row = dynamic_cast<GXPorPrivilegeRightCell*>(page.rightDataVC().currentRow());
        EXPECT_NE(row, nullptr);
        return *row;
    }
    // Cells exist only once they are laid out, hence the layout call before the lookup. The result
    // is null when there is no cell of this type at that row.
    static GXPorPrivilegeMenuCell* menuRow(GXPorPrivilegeCell& page, int row) {
        page.propsMenuVC().tableView()->layoutVisibleCells();
        return dynamic_cast<GXPorPrivilegeMenuCell*>(page.propsMenuVC().tableView()->cellForRow({0, row}));
    }
    // Only the first run of the title is examined. A missing or empty attributed title counts as
    // not outlined, which is how disabled buttons are told apart from enabled ones in the state
    // tables.
    static bool outlined(const platform::ui::Button& button) {
        const auto* title = button.currentAttributedTitle();
        if (!title || title->runs().empty()) return false;
        const auto& a = title->runs().front().attributes;
        return a.strokeWidth == -2.0 && a.color == platform::ui::Color::white();
    }
};

using PrivilegePageTest = OnTwins<PrivilegePages>;
using LandPrivilegePageTest = OnLandscape<PrivilegePages>;
using PorPrivilegeTest = OnPortrait<PrivilegePages>;

TEST_P(PrivilegePageTest, ClaimsPostTheTierToTheMenusPathThenAskForAReload) {
    for (const auto& [menu, menuPath] : std::vector<std::pair<std::string, std::string>>{
             {"3", "/getprop/privilege"}, {"4", "/getprop/privilege4"}, {"5", "/getprop/privilege5"}}) {
        // Lambdas below capture these; a structured binding is not capturable everywhere yet.
        const std::string& id = menu;
        const std::string& path = menuPath;
        SCOPED_TRACE(id);
        // Events gather across the menus in the loop, so they are cleared for each one. Requests
        // need no clearing, because each menu posts to a path of its own.
        heard.clear();
        fake.setReply(path, {{"code", "200"}, {"msg", "ok"}, {"data", nlohmann::json::object()}});
        // Tier "t9" is open, bought and unclaimed, which makes it claimable under the rules of
        // menus 3 and 5 as well as those of the sponsor menu 4. The closed tier "x" stands before
        // it, so a page that posted the first tier instead of the chosen one would send the wrong
        // good_id.
        withPage(id, privilegeMenu(id, {privilegeTier("x", 0, 0, 1), privilegeTier("t9", 1, 0, 1)}), 1, [&](auto&) {
            ASSERT_TRUE(tap(button("get")));
            // Both taps come before the loop settles, so the first claim has no answer yet when
            // the second is made. Two posts and two reload events must follow.
            ASSERT_TRUE(tap(button("get"))) << "no lock against a second tap";
            settleAll();
            const auto posts = requestsTo(path);
            ASSERT_EQ(posts.size(), 2u);
            EXPECT_EQ(posts[0]["form"]["good_id"], "t9");
            EXPECT_EQ(posts[0]["form"]["remarks"], "t9");
            EXPECT_EQ(posts[0]["form"]["menu_id"], id);
            EXPECT_EQ(posts[0]["form"]["role_id"], "sr-2");
            EXPECT_EQ(posts[0]["sign_ok"], true);
            ASSERT_EQ(heard.size(), 2u);
            EXPECT_EQ(heard[0].type, GXSubviewEventRefresh);
            // After a claim the event's data is the bare menu id as text. The end of a countdown
            // sends an object with a "menu_id" key instead, so a handler has to accept both forms.
            EXPECT_EQ(heard[0].data, id);
            ASSERT_FALSE(shown.empty());
            EXPECT_EQ(shown.back(), "领取成功");
        });
    }
    heard.clear();
    shown.clear();
    // The same path now answers with a refusal. The messages were cleared just before, so the
    // count below covers this claim alone. Other messages may be shown; only the success text must
    // be absent.
    fake.setReply("/getprop/privilege", {{"code", "500"}, {"msg", "未达到"}});
    withPage("3", privilegeMenu("3", {privilegeTier("t1", 1, 0)}), 0, [&](auto&) {
        ASSERT_TRUE(tap(button("get")));
        settleAll();
        EXPECT_TRUE(heard.empty()) << "a refused claim asks for nothing";
        EXPECT_EQ(std::count(shown.begin(), shown.end(), "领取成功"), 0);
    });
}

TEST_P(PrivilegePageTest, BuyAndRechargeAreEventsToTheWindow) {
    // The chosen tier is closed and unbought, the sponsor state that offers a purchase. The tier
    // before it is already claimed, so the id and the price in the event show that the selected
    // record was sent.
    withPage("4", privilegeMenu("4", {privilegeTier("a", 1, 1), privilegeTier("t2", 0, 0, 0, 0, "30")}), 1, [&](auto&) {
        ASSERT_TRUE(tap(button("buy")));
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].type, GXSubviewEventPrivilegeBuy);
        EXPECT_EQ(heard[0].menu, "4");
        ASSERT_EQ(heard[0].data.size(), 1u);
        // The purchase event carries an object with one key, the menu id, whose value is the
        // tier's full record including its prizes.
        const auto& record = heard[0].data.at("4");
        EXPECT_EQ(record["id"], "t2");
        EXPECT_EQ(record["title"], "档位t2");
        EXPECT_EQ(record["total_money"], "30");
        EXPECT_EQ(record["items"].size(), 2u);
    });
    withPage("3", privilegeMenu("3", {privilegeTier("a", 1, 0)}), 0, [&](auto&) {
        ASSERT_TRUE(tap(button("charge")));
        // The events are not cleared between the two halves, so the recharge is the second entry
        // and the purchase remains the first.
        ASSERT_EQ(heard.size(), 2u);
        EXPECT_EQ(heard[1].type, GXSubviewEventRecharge);
        EXPECT_EQ(heard[1].data, "charge");
        EXPECT_EQ(heard[1].menu, "3");
    });
}

TEST_P(PrivilegePageTest, TheDailyFreeGiftFollowsTheModelComesToTheFrontAndClaimsForTheMenu) {
    // The two pictures differ in size as well as in place, 68 by 55 when taken and 62 by 60 when
    // not, so the frame has to change together with the image.
    const Rect taken = landscape() ? Rect{478, 305, 68, 55} : Rect{305, 470, 68, 55};
    const Rect untaken = landscape() ? Rect{483, 307, 62, 60} : Rect{313, 465, 62, 60};
    // The page is bound first with the gift taken and then with it untaken. This proves that a new
    // binding restores the picture and frame, before the claim below turns them back again.
    withPage("5", privilegeMenu("5", {privilegeTier("a", 1, 0)}, 1), 0, [&](auto& page) {
        EXPECT_EQ(page.dayGiftImage().currentBackgroundImageName(), "GXFUNSDK.bundle/mall/img_float_giftgeted");
        EXPECT_FALSE(page.dayGiftImage().userInteractionEnabled());
        expectFrame(page.dayGiftImage().frame(), taken, "taken");
        bindAgain(page, "5", privilegeMenu("5", {privilegeTier("a", 1, 0)}, 0));
        EXPECT_EQ(page.dayGiftImage().currentBackgroundImageName(), "GXFUNSDK.bundle/gifts/img_float_gift");
        expectFrame(page.dayGiftImage().frame(), untaken, "not taken");

        ASSERT_TRUE(tap(landscape() ? "gx.page.dayGift" : "gx.porpage.daygift"));
        settleAll();
        const auto posts = requestsTo("/getprop/daymenu");
        ASSERT_EQ(posts.size(), 1u);
        EXPECT_EQ(posts[0]["form"]["menu_id"], "5");
        expectFrame(page.dayGiftImage().frame(), taken, "taken after the claim");
        EXPECT_EQ(page.dayGiftImage().currentBackgroundImageName(), "GXFUNSDK.bundle/mall/img_float_giftgeted");
        EXPECT_FALSE(page.dayGiftImage().userInteractionEnabled());
        // The last subview is drawn over the others, so being last is what puts the gift in front.
        EXPECT_EQ(page.contentView().subviews().back().get(), &page.dayGiftImage());
        EXPECT_TRUE(rewardsShown());
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].type, GXSubviewEventRefresh);
        EXPECT_EQ(heard[0].data, "5");
        EXPECT_EQ(missingArt(images), std::vector<std::string>{});
    });
}

// Runs the three TEST_P cases above once for each twin. Parameterised bodies do not run without an
// instantiation, and twinName supplies the name of each run.
INSTANTIATE_TEST_SUITE_P(Orientations, PrivilegePageTest, twins(), twinName);

// The file is rewritten between bindings while the same table stays in place, so a value read once
// and kept would fail here. Menu 5 goes through the same values as a control and shows no recharge
// button for any of them.
TEST_F(LandPrivilegePageTest, TheRechargeSwitchReadsTheListAtEveryBindingOnMenuThreeOnly) {
    struct Case {
        std::string value;  // property-list XML of the entry; "" leaves it out
        bool on;
    };
    // An integer 1, a true and the text "1" all switch recharge on. Zero, other text such as "yes"
    // and a missing key leave it off.
    const std::vector<Case> cases = {{"<integer>1</integer>", true}, {"<true/>", true},
                                     {"<string>1</string>", true},   {"<integer>0</integer>", false},
                                     {"<string>yes</string>", false}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.empty() ? "missing" : c.value);
        writePlist(c.value);
        for (const std::string id : {"3", "5"}) {
            SCOPED_TRACE("menu " + id);
            auto& page = bindLand(id, privilegeMenu(id, {privilegeTier("t1", 1, 0)}));
            EXPECT_EQ(page.chargeBtn().hidden(), !(c.on && id == "3"));
            EXPECT_FALSE(page.getBtn().hidden());
            EXPECT_EQ(titleOf(page.getBtn()), "一键领取");
            EXPECT_TRUE(page.getBtn().userInteractionEnabled());
            EXPECT_TRUE(outlined(page.getBtn()));
            EXPECT_FALSE(page.moneyBg().hidden());
            EXPECT_FALSE(page.moneyLabel().hidden());
            EXPECT_EQ(page.moneyLabel().attributedText()->utf8(), (id == "3" ? "已经" : "累计") + std::string("充值：1288元"));
        }
    }
    std::filesystem::remove(plist);
    // With the file gone the reader returns the text "(null)" instead of failing. That is not an
    // "on" value, so the button stays hidden.
    EXPECT_EQ(openRechargeText(plist), "(null)");
    EXPECT_TRUE(bindLand("3", privilegeMenu("3", {privilegeTier("t1", 1, 0)})).chargeBtn().hidden()) << "no property list";

    writePlist("<integer>1</integer>");
    auto& page = bindLand("3", privilegeMenu("3", {privilegeTier("t1", 1, 0)}));
    expectFrame(page.chargeBtn().frame(), {318, 74, 75, 26}, "chargeBtn");
    EXPECT_EQ(titleOf(page.chargeBtn()), "充 值");
    EXPECT_TRUE(outlined(page.chargeBtn()));
    EXPECT_EQ(page.chargeBtn().currentBackgroundImageName(), "GXFUNSDK.bundle/gifts/time_btn_normal");
    const auto& money = *page.moneyLabel().attributedText();
    // In "已经充值：1288元" the colon is character 4, the digits are 5 to 8 and "元" is 9. The red
    // therefore covers the unit as well, unlike the threshold text, where it stops at the last
    // digit.
    EXPECT_EQ(colourAt(money, 4), platform::ui::Color::rgb(0x55, 0x35, 0x3D).text());
    for (std::size_t i = 5; i < 10; ++i) EXPECT_EQ(colourAt(money, i), platform::ui::Color::rgb(0xF2, 0x42, 0x42).text()) << i;
}

TEST_F(LandPrivilegePageTest, ClaimTiersFollowTheirStateTable) {
    struct Case {
        std::string menu;
        int open, get;
        std::string title;
        bool enabled, outlined, charge;
    };
    // On claim menus an open value of 2 behaves like 1. A claimed mark counts only when the tier
    // is open: open 1 with get 1 reads "已领取", while open 0 with get 1 keeps the ordinary title,
    // disabled. On menu 3 the recharge button stays for closed tiers and goes once the tier is
    // claimed.
    const std::vector<Case> cases = {
        {"3", 1, 1, "已领取", false, false, false},  {"3", 1, 0, "一键领取", true, true, true},
        {"3", 0, 0, "一键领取", false, false, true}, {"3", 2, 0, "一键领取", true, true, true},
        {"5", 1, 1, "已领取", false, false, false},  {"5", 0, 1, "一键领取", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("menu " + c.menu + " open " + std::to_string(c.open) + " get " + std::to_string(c.get));
        auto& page = bindLand(c.menu, privilegeMenu(c.menu, {privilegeTier("t1", c.open, c.get)}));
        EXPECT_EQ(titleOf(page.getBtn()), c.title);
        EXPECT_EQ(page.getBtn().userInteractionEnabled(), c.enabled);
        EXPECT_EQ(outlined(page.getBtn()), c.outlined);
        EXPECT_EQ(page.getBtn().currentBackgroundImageName(), c.enabled ? "GXFUNSDK.bundle/gifts/time_btn_normal"
                                                                        : "GXFUNSDK.bundle/gifts/time_btn_disabled");
        EXPECT_EQ(page.chargeBtn().hidden(), !c.charge);
        EXPECT_TRUE(page.buyBtn().hidden());
        EXPECT_TRUE(page.countLabel().hidden());
        EXPECT_EQ(page.titleLabel().text(), "档位t1") << "claim menus show the tier's title";
        EXPECT_FALSE(page.subtitleLabel().hidden());
    }
}

TEST_F(LandPrivilegePageTest, TheThresholdHighlightsOnlyTheAmountAndSitsBesideTheTitle) {
    for (const TwinScreen& c : twin.screens) {
        SCOPED_TRACE(c.name);
        // The table is made again after the screen changes, so that the page's frames are worked
        // out for the new size. The expected values are design units passed through the screen's
        // own D.
        use(c.screen);
        makeTable();
        auto& page = bindLand("3", privilegeMenu("3", {privilegeTier("t1", 1, 0, 0, 0, "1000")}));
        const auto& text = *page.subtitleLabel().attributedText();
        EXPECT_EQ(text.utf8(), "(累计充值1000元领取)");
        for (std::size_t i = 0; i < text.length(); ++i) {
            // In "(累计充值1000元领取)" the bracket and four characters take places 0 to 4 and the digits
            // 5 to 8. The unit at place 9 is already back in the plain colour.
            const bool amount = i >= 5 && i < 9;
            EXPECT_EQ(colourAt(text, i), (amount ? platform::ui::Color::rgb(0xE1, 0x29, 0x57)
                                                 : platform::ui::Color::rgb(0x55, 0x35, 0x3D)).text()) << i;
        }
        const Rect title = page.titleLabel().frame();
        EXPECT_NEAR(title.minX(), c.D(30), 1e-9);
        EXPECT_NEAR(title.minY(), c.D(62), 1e-9);
        const Rect sub = page.subtitleLabel().frame();
        // The title starts at 30, so an offset of its width plus 35 leaves a gap of 5 between the
        // two labels. Vertically the threshold starts 18 above the title's bottom and is 15 high,
        // so it ends 3 above it.
        EXPECT_NEAR(sub.minX(), title.size.width + c.D(35), 1e-9);
        EXPECT_NEAR(sub.minY(), title.maxY() - c.D(18), 1e-9);
        EXPECT_NEAR(sub.size.height, c.D(15), 1e-9);
        EXPECT_GT(sub.size.width, 0);
        expectFrame(page.ruleLabel().frame(), {c.D(30), c.D(92), c.D(280), c.D(40)}, "ruleLabel");
        expectFrame(page.contentBg().frame(), {c.D(15), c.D(140), c.D(474), c.D(227)}, "contentBg");
        // The grid keeps 10 units free at either side and 5 at the top and bottom of its
        // background: 474 less 20 is 454 wide, and 227 less 10 is 217 high.
        expectFrame(page.collectionView().frame(), {c.D(10), c.D(5), c.D(474) - c.D(20), c.D(227) - c.D(10)}, "grid");
        expectFrame(page.getBtn().frame(), {c.D(404), c.D(74), c.D(76), c.D(26)}, "getBtn");
        expectFrame(page.buyBtn().frame(), {c.D(405), c.D(108), c.D(75), c.D(26)}, "buyBtn");
        expectFrame(page.countLabel().frame(), {c.D(197), c.D(74), c.D(200), c.D(26)}, "countLabel");
        expectFrame(page.moneyBg().frame(), {c.D(321), c.D(114), c.D(159), c.D(20)}, "moneyBg");
        EXPECT_EQ(page.topTipLabel().text(), "顶部提示3");
        EXPECT_EQ(page.ruleLabel().text(), "规则3");
    }
    EXPECT_EQ(missingArt(images), std::vector<std::string>{});
}

TEST_F(LandPrivilegePageTest, TheThresholdIsWideEnoughForItsTextOnEveryScreen) {
    std::vector<Screen> screens;
    for (const TwinScreen& c : twin.screens) screens.push_back(c.screen);
    // A portrait screen is added although this is the landscape page, because scaled widths and
    // text widths need not shrink in step on a narrow screen.
    screens.push_back({{0, 0, 375, 667}, 2, Orientation::Portrait, {}});
    for (const Screen& screen : screens) {
        SCOPED_TRACE(std::to_string(screen.bounds.size.width) + "x" + std::to_string(screen.bounds.size.height));
        use(screen);
        makeTable();
        auto& page = bindLand("3", privilegeMenu("3", {privilegeTier("t1", 1, 0, 0, 0, "1000")}));
        const auto& label = page.subtitleLabel();
        // The limit of 10000 is far wider than the text, so the measured width is that of a single
        // unwrapped line. The small tolerance below absorbs floating-point rounding.
        const double needed = services.kit.measure(label, label.attributedText()->utf8(), 1e4).width;
        EXPECT_GE(label.frame().size.width + 1e-9, needed);
    }
}

// A tier or menu title longer than the room beside the threshold and the claim button keeps inside
// the page: it ends in an ellipsis where the room ends, and the threshold stands after it.
TEST_F(LandPrivilegePageTest, ALongTitleKeepsInsideThePageOnEveryScreen) {
    const std::string longTitle = "至尊无敌超级豪华特权礼包第一档位尊享全部奖励另加限定皮肤一套";
    for (const TwinScreen& c : twin.screens) {
        SCOPED_TRACE(c.name);
        use(c.screen);
        // Menu 3 shows the chosen tier's title and menu 4 the menu's own, so the long text is put
        // in both places and each menu exercises a different source.
        for (const std::string menu : {"3", "4"}) {
            SCOPED_TRACE(menu);
            makeTable();
            nlohmann::json data = privilegeMenu(menu, {privilegeTier("t1", 1, 0, 0, 0, "1000")});
            data["title"] = longTitle;
            data["menu_info"]["list"][0]["title"] = longTitle;
            auto& page = bindLand(menu, data);
            // The page stands alone here, with nothing drawn behind it: how its texts stand out is
            // not judged.
            auto findings = platform::ui::testing::checkShownScreen(app.windows(), *kit.fonts, images);
            std::erase_if(findings, [](const auto& f) { return f.rule == platform::ui::testing::ScreenRule::NotVisible; });
            EXPECT_EQ(platform::ui::testing::findingsAbout(findings, {"gx.page.title", "gx.privilege."}),
                      std::vector<std::string>{});
            EXPECT_EQ(page.titleLabel().text(), longTitle) << "the whole title is kept";
            // The bounds are converted to the page's coordinates, so the title and the threshold
            // can be compared even if they have different parents.
            const Rect title = page.titleLabel().convertRect(page.titleLabel().bounds(), &page);
            EXPECT_LE(title.maxX(), page.getBtn().frame().minX()) << "the title runs under the claim button";
            // The sponsor menu hides the threshold, so this part applies to menu 3 only. There the
            // threshold has to fit between the end of the title and the claim button.
            if (!page.subtitleLabel().hidden()) {
                const Rect sub = page.subtitleLabel().convertRect(page.subtitleLabel().bounds(), &page);
                EXPECT_GE(sub.minX(), title.maxX());
                EXPECT_LE(sub.maxX(), page.getBtn().frame().minX());
            }
        }
    }
}

TEST_F(LandPrivilegePageTest, AMissingAmountFormatsAsEmptyText) {
    // Both amounts are removed, the menu's total and the tier's threshold. The texts close up
    // around the gap, which puts "元" at place 5 of the threshold. It must have the plain colour,
    // because an empty amount has nothing to highlight.
    nlohmann::json data = privilegeMenu("3", {privilegeTier("t1", 1, 0)});
    data["menu_info"].erase("total_money");
    data["menu_info"]["list"][0].erase("total_money");
    auto& page = bindLand("3", data);
    EXPECT_EQ(page.subtitleLabel().attributedText()->utf8(), "(累计充值元领取)");
    EXPECT_EQ(page.moneyLabel().attributedText()->utf8(), "已经充值：元");
    EXPECT_EQ(colourAt(*page.subtitleLabel().attributedText(), 5), platform::ui::Color::rgb(0x55, 0x35, 0x3D).text());
}

TEST_F(LandPrivilegePageTest, SponsorTiersFollowTheirStateTable) {
    struct Case {
        int open, buy, get;
        std::string get_title;
        bool get_enabled, buy_shown;
    };
    // For an open tier the purchase flag makes no difference: it is claimed or free to claim. A
    // closed tier that was bought can be claimed at once under a different title. A closed,
    // unbought tier offers the purchase beside a disabled claim button, whatever its claimed flag
    // says. An open value of 2 counts as closed here, although the claim menus treat it as open.
    const std::vector<Case> cases = {
        {1, 0, 1, "已领取", false, false},   {1, 1, 1, "已领取", false, false}, {1, 1, 0, "免费领取", true, false},
        {1, 0, 0, "免费领取", true, false},  {0, 1, 1, "已领取", false, false}, {0, 1, 0, "立即领取", true, false},
        {0, 0, 0, "免费领取", false, true},  {0, 0, 1, "免费领取", false, true}, {2, 0, 0, "免费领取", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("open " + std::to_string(c.open) + " buy " + std::to_string(c.buy) + " get " + std::to_string(c.get));
        auto& page = bindLand("4", privilegeMenu("4", {privilegeTier("t1", c.open, c.get, c.buy, 0, "30")}));
        EXPECT_EQ(titleOf(page.getBtn()), c.get_title);
        EXPECT_EQ(page.getBtn().userInteractionEnabled(), c.get_enabled);
        EXPECT_EQ(outlined(page.getBtn()), c.get_enabled);
        EXPECT_EQ(page.buyBtn().hidden(), !c.buy_shown);
        if (c.buy_shown) {
            EXPECT_EQ(titleOf(page.buyBtn()), "¥30购买");
            EXPECT_TRUE(outlined(page.buyBtn()));
            EXPECT_TRUE(page.buyBtn().userInteractionEnabled());
        }
        EXPECT_TRUE(page.countLabel().hidden()) << "no refresh time";
        EXPECT_TRUE(page.chargeBtn().hidden());
        EXPECT_TRUE(page.subtitleLabel().hidden());
        EXPECT_TRUE(page.moneyBg().hidden());
        EXPECT_EQ(page.titleLabel().text(), "特权4") << "the sponsor menu shows its own title";
    }
}

TEST_F(LandPrivilegePageTest, CountdownTextsShowDaysHoursAndMinutesOrElseSeconds) {
    // 90061 seconds are 86400 + 3600 + 60 + 1, shown as one day, one hour and one minute with the
    // last second dropped. Parts that are zero are left out, so 3600 gives only "1时". Seconds
    // appear only below a minute and are cut, not rounded: 59.9 gives 59.
    const std::vector<std::pair<double, std::string>> cases = {
        {90061, "倒计时：1天1时1分"}, {3600, "倒计时：1时"},   {61, "倒计时：1分"},        {45, "倒计时：45秒"},
        {86400, "倒计时：1天"},       {59.9, "倒计时：59秒"}, {31536000, "倒计时：365天"}, {1, "倒计时：1秒"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(privilegeCountdownText(seconds), text) << seconds;
}

TEST_F(LandPrivilegePageTest, ASponsorCountdownShowsOnItsTierAndServerTimesAreClamped) {
    struct Case {
        std::int64_t refresh;
        bool counts;
        std::string text;
    };
    // A negative time starts no countdown and leaves the label hidden and empty. The huge one is
    // cut to 365 days, which is 31536000 seconds.
    const std::vector<Case> cases = {{90061, true, "倒计时：1天1时1分"},
                                     {45, true, "倒计时：45秒"},
                                     {-5, false, ""},
                                     {1000000000000, true, "倒计时：365天"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refresh);
        // The cases share one timer key. Without this, the 45-second countdown would still be
        // running when the -5 case checks that no timer exists.
        countdown.cancelAll();
        auto& page = bindLand("4", privilegeMenu("4", {privilegeTier("t1", 0, 0, 0, c.refresh, "30")}));
        EXPECT_EQ(countdown.checkExistTimer("4-档位t1t1"), c.counts);
        EXPECT_EQ(page.countLabel().hidden(), !c.counts);
        EXPECT_EQ(page.countLabel().text(), c.text);
        EXPECT_EQ(titleOf(page.buyBtn()), "¥30购买");
    }
    // Binding again under the same key replaces the 365-day countdown left by the last case. From
    // 61 seconds, one step leaves 60, still a whole minute, and the next leaves 59, where the text
    // changes to seconds.
    auto& page = bindLand("4", privilegeMenu("4", {privilegeTier("t1", 0, 0, 0, 61, "30")}));
    EXPECT_EQ(page.countLabel().text(), "倒计时：1分");
    loop.advance(1);
    loop.runUntilIdle();
    EXPECT_EQ(page.countLabel().text(), "倒计时：1分") << "60 s left";
    loop.advance(1);
    loop.runUntilIdle();
    EXPECT_EQ(page.countLabel().text(), "倒计时：59秒");
}

TEST_F(LandPrivilegePageTest, AnotherTiersCountdownLeavesTheLabelAndItsEndAsksForAReload) {
    // Tier 0 counts; tier 1, selected, does not.
    auto& page = bindLand("4", privilegeMenu("4", {privilegeTier("a", 0, 0, 0, 3), privilegeTier("b", 0, 1, 1, 0)}), 1);
    // The page's key names the countdown that was started, not the chosen tier. Ticks therefore
    // have to be matched against the selection before they write to the label, or tier a's time
    // would appear under tier b.
    EXPECT_EQ(page.timeKey(), "4-档位aa");
    EXPECT_TRUE(page.countLabel().hidden());
    EXPECT_EQ(page.countLabel().text(), "");
    loop.advance(1);
    loop.runUntilIdle();
    EXPECT_EQ(page.countLabel().text(), "");
    ASSERT_TRUE(heard.empty());
    // With the step before, four seconds have passed on a three-second countdown. It ends once and
    // asks for one reload, even though its tier is not the one on show.
    loop.advance(3);
    loop.runUntilIdle();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].type, GXSubviewEventRefresh);
    EXPECT_EQ(heard[0].data, (nlohmann::json{{"menu_id", "4"}}));
    EXPECT_EQ(heard[0].menu, "4");
    EXPECT_FALSE(countdown.checkExistTimer("4-档位aa"));
}

TEST_F(LandPrivilegePageTest, AnOpenBoughtTierCancelsNoOtherTiersCountdown) {
    // Tier b is open and bought and has no countdown of its own. Choosing it must not stop the
    // two-second countdown of tier a, whose key is the one the page holds.
    auto& page = bindLand("4", privilegeMenu("4", {privilegeTier("a", 0, 0, 0, 2), privilegeTier("b", 1, 0, 1, 0)}), 1);
    EXPECT_EQ(titleOf(page.getBtn()), "免费领取");
    EXPECT_TRUE(page.getBtn().userInteractionEnabled());
    EXPECT_TRUE(countdown.checkExistTimer("4-档位aa")) << "tier a still counts towards its refresh";
    loop.advance(3);
    loop.runUntilIdle();
    ASSERT_EQ(heard.size(), 1u) << "and its end reloads the menu";
    EXPECT_EQ(heard[0].data, (nlohmann::json{{"menu_id", "4"}}));
}

TEST_F(LandPrivilegePageTest, AReloadWithFewerTiersShowsTheFirstAndNoTiersShowTheNotice) {
    auto& page = bindLand("3", privilegeMenu("3", {privilegeTier("a", 1, 0), privilegeTier("b", 1, 1), privilegeTier("c", 0, 0)}), 2);
    EXPECT_EQ(page.currentindex(), 2);
    EXPECT_EQ(page.titleLabel().text(), "档位c");
    // Position 2 does not exist in a list of one tier. The page goes back to the first tier, not
    // to the nearest valid position, and a negative index is treated the same way.
    bindLand("3", privilegeMenu("3", {privilegeTier("a", 1, 0)}), 2);
    EXPECT_EQ(page.currentindex(), 0);
    EXPECT_EQ(page.titleLabel().text(), "档位a");
    EXPECT_EQ(titleOf(page.getBtn()), "一键领取");
    bindLand("3", privilegeMenu("3", {privilegeTier("a", 1, 0)}), -1);
    EXPECT_EQ(page.currentindex(), 0);

    bindLand("3", privilegeMenu("3", nlohmann::json::array()), 1);
    EXPECT_EQ(page.currentindex(), 0);
    EXPECT_FALSE(page.nosetLabel().hidden());
    EXPECT_TRUE(page.contentBg().hidden());
    EXPECT_TRUE(page.subtitleLabel().hidden());
    EXPECT_TRUE(page.getBtn().hidden());
    EXPECT_TRUE(page.chargeBtn().hidden());
    EXPECT_TRUE(page.moneyBg().hidden());
    // Claim menus normally show the tier's title. With no tier to take it from, the menu's own
    // title is shown.
    EXPECT_EQ(page.titleLabel().text(), "特权3");
    EXPECT_EQ(page.collectionView().numberOfItems(0), 0);

    // Taps on a page without tiers send nothing.
    page.getBtnClick();
    page.buybtnClick();
    // Settling before the checks gives a request sent by mistake time to reach the fake server.
    settleAll();
    EXPECT_TRUE(requestsTo("/getprop/privilege").empty());
    EXPECT_TRUE(heard.empty());

    bindLand("3", privilegeMenu("3", {privilegeTier("a", 1, 0)}));
    EXPECT_TRUE(page.nosetLabel().hidden()) << "tiers again: the notice goes";
    EXPECT_FALSE(page.contentBg().hidden());
}

TEST_F(LandPrivilegePageTest, NothingOfTheLastMenuCarriesOver) {
    // An unbought sponsor tier with a countdown shows the purchase button and the time label, and
    // menu 3 uses neither. Going to menu 3 and back checks that each menu hides what the other one
    // left on the reused page.
    auto& page = bindLand("4", privilegeMenu("4", {privilegeTier("a", 0, 0, 0, 100, "30")}));
    EXPECT_FALSE(page.buyBtn().hidden());
    EXPECT_FALSE(page.countLabel().hidden());
    bindLand("3", privilegeMenu("3", {privilegeTier("a", 1, 0)}));
    EXPECT_TRUE(page.buyBtn().hidden());
    EXPECT_TRUE(page.countLabel().hidden());
    // Menu 4's countdown was started with 100 seconds, so one second later it would still have
    // time to write. The label has to stay hidden because the page now belongs to menu 3.
    loop.advance(1);
    loop.runUntilIdle();
    EXPECT_TRUE(page.countLabel().hidden()) << "menu 4's countdown writes nothing into menu 3's page";
    EXPECT_FALSE(page.moneyBg().hidden());
    EXPECT_FALSE(page.chargeBtn().hidden());
    bindLand("4", privilegeMenu("4", {privilegeTier("a", 1, 0, 0, 0)}));
    EXPECT_TRUE(page.moneyBg().hidden());
    EXPECT_TRUE(page.moneyLabel().hidden());
    EXPECT_TRUE(page.chargeBtn().hidden());
}

TEST_F(LandPrivilegePageTest, TheTilesShowTheSelectedTiersProps) {
    nlohmann::json t = privilegeTier("a", 1, 0);
    t["items"] = prizes(5);
    // The first tier has the usual two prizes and the chosen one five, so the item count alone
    // shows whose prizes fill the grid.
    auto& page = bindLand("3", privilegeMenu("3", {privilegeTier("z", 1, 0), t}), 1);
    page.collectionView().layoutVisibleCells();
    ASSERT_EQ(page.collectionView().numberOfItems(0), 5);
    auto* tile = dynamic_cast<GXPrivilegeChildCell*>(page.collectionView().cellForItem({0, 4}));
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->name().text(), "奖4");
    EXPECT_EQ(tile->num().text(), "5");
    // Item indexes start at 0, so with four tiles of 112 to a line, index 4 is the first tile of
    // the second line, at x 0 and y 140.
    expectFrame(page.collectionView().frameFor({0, 4}), {0, 140, 112, 140}, "four to a line: the fifth starts the second");
    expectFrame(tile->iconBg().frame(), {32, 35, 50, 50}, "iconBg");
    expectFrame(tile->giftContent().frame(), {8, 85, 105, 140 - 85 - 7}, "giftContent");

    t["items"] = nlohmann::json::array();
    bindLand("3", privilegeMenu("3", {t}));
    EXPECT_EQ(page.collectionView().numberOfItems(0), 0) << "a tier without props: an empty grid";
}

TEST_F(LandPrivilegePageTest, ThePortraitTileLayout) {
    // A single tile is built without a page, so the portrait layout can be checked among the
    // landscape tests. On this screen portrait units are points, while the landscape layout is
    // scaled by 375/667.
    use({{0, 0, 375, 667}, 2, Orientation::Portrait, {}});
    GXPrivilegeChildCell tile(services.kit);
    tile.binType(2);
    // Type 2 keeps the initial landscape tile, about 63 by 79 points here. Only the type 1 call
    // that follows changes it to the 130 by 154 portrait tile.
    expectFrame(tile.backImg().frame(), {0, 0, 112 * 375.0 / 667, 140 * 375.0 / 667}, "other types change nothing");
    tile.binType(1);
    expectFrame(tile.backImg().frame(), {0, 0, 130, 154}, "backImg");
    expectFrame(tile.name().frame(), {0, 5, 130, 25}, "name");
    expectFrame(tile.iconBg().frame(), {32, 41, 60, 60}, "iconBg");
    expectFrame(tile.icon().frame(), {7, 7, 45, 45}, "icon");
    expectFrame(tile.num().frame(), {0, 45, 53, 10}, "num");
    expectFrame(tile.giftContent().frame(), {6, 101, 122, 154 - 101 - 8}, "giftContent");
    EXPECT_DOUBLE_EQ(tile.name().style().fontSize, 14);
    EXPECT_DOUBLE_EQ(tile.num().style().fontSize, 10);
}

TEST_F(PorPrivilegeTest, TierRowsLockClosedPrivilegeTiersAndFollowTheSelection) {
    // Tier 1 is closed and tier 2 open, so the two rows show both forms of label. The closed row's
    // text starts with U+FFFC, the character that stands for an attached image, with the lock
    // picture on it at place 0. The open row uses plain text and has no attributed text at all.
    auto& page = bindPor("4", porMenu("4", {porTier("1", 0, 0), porTier("2", 1, 0)}));
    ASSERT_EQ(page.propsMenuVC().numberOfRows(), 2);
    auto* closed = menuRow(page, 0);
    auto* open = menuRow(page, 1);
    ASSERT_TRUE(closed && open);
    const auto& locked = *closed->label().attributedText();
    EXPECT_EQ(locked.utf8(), "\uFFFCVIP1");
    const auto lock = locked.attributesAt(0);
    ASSERT_TRUE(lock && lock->first.attachment);
    EXPECT_EQ(lock->first.attachment->imageName, "GXFUNSDK.bundle/gifts/image_lock");
    EXPECT_EQ(lock->first.attachment->bounds, (Rect{-2, 0, 10, 10}));
    EXPECT_EQ(open->label().text(), "VIP2");
    EXPECT_FALSE(open->label().attributedText().has_value());
    EXPECT_EQ(closed->menu_id(), "4");

    EXPECT_TRUE(closed->selected()) << "the bound position is selected";
    EXPECT_EQ(closed->bgImage().imageName(), "GXFUNSDK.bundle/portrait/page_submenu_selected");
    EXPECT_EQ(closed->label().style().color, platform::ui::Color::rgb(0x55, 0x35, 0x3D));
    EXPECT_EQ(open->bgImage().imageName(), "GXFUNSDK.bundle/portrait/page_submenu_unselected");
    EXPECT_EQ(open->label().style().color, platform::ui::Color::rgb(0x9D, 0x84, 0x4E));
    // Only a choice made by the player is reported. If a valid binding reported its position too,
    // every refresh would look like a new tap.
    EXPECT_TRUE(selected.empty()) << "binding selects without reporting";

    ASSERT_TRUE(tap("gx.porprivilege.menu.row.1"));
    EXPECT_EQ(selected, std::vector<int>{1});
    EXPECT_EQ(page.currentindex(), 1);
    // One tap has to move three things together: the page's index, the panel's index and the
    // pictures and colours of both menu rows.
    EXPECT_EQ(panel(page).currentindex(), 1);
    EXPECT_EQ(open->bgImage().imageName(), "GXFUNSDK.bundle/portrait/page_submenu_selected");
    EXPECT_EQ(closed->bgImage().imageName(), "GXFUNSDK.bundle/portrait/page_submenu_unselected");
    EXPECT_EQ(closed->label().style().color, platform::ui::Color::rgb(0x9D, 0x84, 0x4E));

    // A refresh binds the page again at the reported tier.
    bindPor("4", porMenu("4", {porTier("1", 0, 0), porTier("2", 1, 0)}), selected.back());
    EXPECT_TRUE(menuRow(page, 1)->selected());

    // The rounded menu: its left corners, over the 372 units the mask was made for.
    const auto& mask = page.menuClip().cornerMask();
    ASSERT_TRUE(mask.has_value());
    EXPECT_EQ(mask->corners, platform::ui::kCornerTopLeft | platform::ui::kCornerBottomLeft);
    EXPECT_EQ(mask->radius, 22);
    EXPECT_EQ(mask->rect, (Rect{0, 0, 43, 372}));
    expectFrame(page.menuClip().frame(), {3, 3, 43, 378}, "menu clip");
    expectFrame(page.rightDataVC().tableView()->frame(), {50, 0, 270, 378}, "panel");
    expectFrame(page.contentBg().frame(), {25, 95, 320, 378}, "contentBg");
}

TEST_F(PorPrivilegeTest, ActivityRowsOfTheCumulativeChargeMenuNeverShowALock) {
    // The menu controller is built alone and fed the cumulative-charge model, because these rows
    // share their cell class with the privilege tiers. Activities have no open state to lock on,
    // so the label must stay plain text.
    GXPorPrivilegeMenuController menu(services.kit, "gx.tcmenu");
    menu.tableView()->setFrame({0, 0, 43, 378});
    window->addSubview(menu.tableView());
    GXTotalChargeModel model;
    model.menu_info.emplace();
    for (const char* title : {"活动一", "活动二"}) {
        TCList activity;
        activity.title = title;
        model.menu_info->list.push_back(activity);
    }
    menu.setDataType(6);
    // Index 5 is outside a list of two activities and must fall back to row 0. The data type is
    // set before the model, and it is what the cells report as menu id "6".
    menu.setTotalChargeModel(model, 5);
    EXPECT_EQ(menu.numberOfRows(), 2);
    // The row count is right at once, but the selected state is read only after the loop has run
    // and the cells are laid out.
    loop.runUntilIdle();
    menu.tableView()->layoutVisibleCells();
    auto* first = dynamic_cast<GXPorPrivilegeMenuCell*>(menu.tableView()->cellForRow({0, 0}));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->label().text(), "活动一");
    EXPECT_FALSE(first->label().attributedText().has_value());
    EXPECT_EQ(first->menu_id(), "6");
    EXPECT_TRUE(first->selected()) << "an index the list lacks selects the first row";
}

TEST_F(PorPrivilegeTest, PanelButtonsStandByMenuAndTierState) {
    struct Case {
        std::string menu;
        bool recharge;
        int open, get, buy;
        std::string get_title;  // "" : hidden
        double get_x;
        bool get_enabled;
        bool charge;
        std::string buy_title;  // "" : hidden
    };
    // The claim button stands at 140 when the recharge button shares the line at 45, and at 95
    // when it is alone. Menu 3 therefore moves it back to 95 once the tier is claimed or the
    // switch is off. Unlike the landscape page, the panel hides the claim button altogether for a
    // closed, unbought sponsor tier and shows only the purchase button in its place.
    const std::vector<Case> cases = {
        {"3", true, 1, 0, 0, "一键领取", 140, true, true, ""},
        {"3", true, 1, 1, 0, "已领取", 95, false, false, ""},
        {"3", true, 0, 0, 0, "一键领取", 140, false, true, ""},
        {"3", false, 1, 0, 0, "一键领取", 95, true, false, ""},
        {"5", true, 1, 0, 0, "一键领取", 95, true, false, ""},
        {"4", true, 0, 0, 0, "", 0, false, false, "¥100购买"},
        {"4", true, 1, 0, 1, "免费领取", 95, true, false, ""},
        {"4", true, 0, 0, 1, "立即领取", 95, true, false, ""},
        {"4", true, 0, 1, 1, "已领取", 95, false, false, ""},
        {"3", true, 1, 0, 0, "一键领取", 140, true, true, ""},  // after a purchase tier: the buy button goes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("menu " + c.menu + " open " + std::to_string(c.open) + " get " + std::to_string(c.get) +
                     " buy " + std::to_string(c.buy) + (c.recharge ? " recharge" : ""));
        // The switch is read when the page is bound, so the file has to be written before bindPor.
        writeRecharge(c.recharge);
        // The same page is bound for case after case, so a button left visible by one case would
        // show up in the next. The order of the table matters for that reason.
        auto& row = panel(bindPor(c.menu, porMenu(c.menu, {porTier("1", c.open, c.get, c.buy)})));
        EXPECT_EQ(row.getBtn().hidden(), c.get_title.empty());
        if (!c.get_title.empty()) {
            EXPECT_EQ(titleOf(row.getBtn()), c.get_title);
            EXPECT_EQ(row.getBtn().userInteractionEnabled(), c.get_enabled);
            EXPECT_EQ(row.getBtn().currentBackgroundImageName(), c.get_enabled ? "GXFUNSDK.bundle/gifts/time_btn_normal"
                                                                              : "GXFUNSDK.bundle/gifts/time_btn_disabled");
            expectFrame(row.getBtn().frame(), {c.get_x, 342, 76, 26}, "getBtn");
        }
        EXPECT_EQ(row.chargeBtn().hidden(), !c.charge);
        if (c.charge) {
            expectFrame(row.chargeBtn().frame(), {45, 342, 76, 26}, "chargeBtn");
            EXPECT_EQ(titleOf(row.chargeBtn()), "充 值");
        }
        EXPECT_EQ(row.buyBtn().hidden(), c.buy_title.empty());
        if (!c.buy_title.empty()) {
            EXPECT_EQ(titleOf(row.buyBtn()), c.buy_title);
            // The font size is read from the title's first run, since the purchase title is
            // attributed text and carries its own size.
            EXPECT_EQ(row.buyBtn().currentAttributedTitle()->runs().front().attributes.fontSize, 13);
            expectFrame(row.buyBtn().frame(), {95, 342, 76, 26}, "buyBtn");
        }
    }
}

TEST_F(PorPrivilegeTest, TheHeaderShowsTheTotalAndTheChosenTiersThreshold) {
    auto& page = bindPor("3", porMenu("3", {porTier("1", 1, 0, 0, 0, "100"), porTier("2", 0, 0, 0, 0, "2000")}));
    EXPECT_FALSE(page.moneyBg().hidden());
    const auto& money = *page.moneyLabel().attributedText();
    EXPECT_EQ(money.utf8(), "已经充值：30元");
    EXPECT_EQ(colourAt(money, 4), platform::ui::Color::rgb(85, 53, 61).text());
    // In "已经充值：30元" places 5 to 7 are the two digits and "元", all red. In the threshold below, the
    // same places hold only the three digits of 100, and its unit is plain.
    for (std::size_t i = 5; i < 8; ++i) EXPECT_EQ(colourAt(money, i), platform::ui::Color::rgb(242, 66, 66).text()) << i;
    // Reads the label again at each call, because choosing another tier gives it a new text. A
    // reference to the old text must not be used after the tap.
    const auto threshold = [&] { return page.subtitleLabel().attributedText()->utf8(); };
    EXPECT_EQ(threshold(), "(累计充值100元领取)");
    const auto& text = *page.subtitleLabel().attributedText();
    for (std::size_t i = 0; i < text.length(); ++i)
        EXPECT_EQ(colourAt(text, i), (i >= 5 && i < 8 ? platform::ui::Color::rgb(225, 41, 87)
                                                      : platform::ui::Color::rgb(85, 53, 61)).text()) << i;
    const Rect badge = page.moneyBg().frame();
    const Rect sub = page.subtitleLabel().frame();
    // The threshold is aligned by its right edge, so a longer amount makes it grow to the left
    // while it stays 2 units below the badge.
    EXPECT_NEAR(sub.maxX(), badge.maxX(), 1e-9) << "flush with the badge's right edge";
    EXPECT_NEAR(sub.minY(), badge.maxY() + 2, 1e-9);
    EXPECT_GT(sub.size.width, 20);
    expectFrame(page.bottomTipLabel().frame(), {22, 484, 320, 22}, "bottom tip");
    EXPECT_EQ(page.titleLabel().text(), "特权3");

    ASSERT_TRUE(tap("gx.porprivilege.menu.row.1"));
    EXPECT_EQ(threshold(), "(累计充值2000元领取)");
    EXPECT_EQ(page.moneyLabel().attributedText()->utf8(), "已经充值：30元") << "the badge keeps the menu's total";
    EXPECT_EQ(panel(page).currentindex(), 1);

    // Menus 3 and 5 word the badge differently, "已经" against "累计". Menu 4 hides the badge and sets
    // the bottom tip 2 units higher. The earlier page reference is still good afterwards because
    // these bindings reuse the page.
    EXPECT_EQ(bindPor("5", porMenu("5", {porTier("1", 1, 0)})).moneyLabel().attributedText()->utf8(), "累计充值：30元");
    expectFrame(bindPor("4", porMenu("4", {porTier("1", 1, 0)})).bottomTipLabel().frame(), {22, 482, 320, 22}, "menu 4");
    EXPECT_TRUE(page.moneyBg().hidden()) << "menu 4 shows no badge";
}

TEST_F(PorPrivilegeTest, SponsorCountdownsShowForTheChosenLockedTierAndTheirEndAsksForAReload) {
    // Tiers 1 and 3 are locked and count 120 and 7200 seconds; tier 2 is open and does not count.
    // Tier 3 is both the chosen tier and the last one started, so its key is the one the page
    // holds.
    const nlohmann::json tiers = {porTier("1", 0, 0, 0, 120), porTier("2", 1, 0, 1), porTier("3", 0, 0, 0, 7200)};
    auto& page = bindPor("4", porMenu("4", tiers), 2);
    EXPECT_TRUE(countdown.checkExistTimer("4-VIP11"));
    EXPECT_TRUE(countdown.checkExistTimer("4-VIP33"));
    EXPECT_EQ(page.timeKey(), "4-VIP33");
    // Moving the clock by zero and running the loop delivers the first tick without using up any
    // time, so the label still shows the full two hours.
    loop.advance(0);
    loop.runUntilIdle();
    EXPECT_FALSE(page.countLabel().hidden());
    EXPECT_EQ(page.countLabel().text(), "倒计时：2时");
    EXPECT_FALSE(page.getBtn().hidden()) << "the free-claim badge of a tier neither open nor bought";
    EXPECT_FALSE(page.getBtn().userInteractionEnabled());
    EXPECT_EQ(titleOf(page.getBtn()), "免费领取");
    loop.advance(1);
    loop.runUntilIdle();
    // One second less is 7199, which is 1 hour, 59 minutes and 59 seconds. The seconds are dropped
    // because larger parts are shown.
    EXPECT_EQ(page.countLabel().text(), "倒计时：1时59分");

    ASSERT_TRUE(tap("gx.porprivilege.menu.row.1"));
    EXPECT_TRUE(page.countLabel().hidden());
    EXPECT_TRUE(page.getBtn().hidden());
    loop.advance(2);
    loop.runUntilIdle();
    EXPECT_TRUE(page.countLabel().hidden()) << "the running ticks belong to other tiers";

    ASSERT_TRUE(tap("gx.porprivilege.menu.row.2"));
    loop.runUntilIdle();
    // Three seconds have gone by, yet the label is back at two hours: choosing a tier starts again
    // from the refresh time in the bound model, not from the time left.
    EXPECT_EQ(page.countLabel().text(), "倒计时：2时") << "choosing restarts from the bound model";

    heard.clear();
    // Tier 1's 120 seconds run out within 122 steps even if choosing a tier started them again.
    // The loop stops at the first event, so exactly one reload request is expected, although tier
    // 3 still has most of its time left.
    for (int i = 0; i < 122 && heard.empty(); ++i) {
        loop.advance(1);
        loop.runUntilIdle();
    }
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].type, GXSubviewEventRefresh);
    EXPECT_EQ(heard[0].data, (nlohmann::json{{"menu_id", "4"}}));
    EXPECT_EQ(heard[0].menu, "4");
}

TEST_F(PorPrivilegeTest, ABoughtChosenTierStopsItsOwnCountdownNotTheLastStarted) {
    // The bought tier comes first, so the last countdown started belongs to the other tier.
    auto& page = bindPor("4", porMenu("4", {porTier("1", 0, 0, 1, 50), porTier("2", 0, 0, 0, 90)}), 0);
    // The key held by the page belongs to tier 2, which was started last. Cancelling by that key
    // would stop the wrong countdown, so the key of the chosen, bought tier has to be worked out
    // from the tier itself.
    EXPECT_EQ(page.timeKey(), "4-VIP22");
    EXPECT_FALSE(countdown.checkExistTimer("4-VIP11")) << "the chosen, bought tier's countdown stops";
    EXPECT_TRUE(countdown.checkExistTimer("4-VIP22")) << "another tier's countdown runs on";
    EXPECT_TRUE(page.countLabel().hidden());
    EXPECT_EQ(titleOf(panel(page).getBtn()), "立即领取");
}

TEST_F(PorPrivilegeTest, ARefreshWithFewerTiersShowsTheFirstAndReportsIt) {
    bindPor("3", porMenu("3", {porTier("1", 1, 0), porTier("2", 1, 0), porTier("3", 1, 0, 0, 0, "300")}), 2);
    EXPECT_TRUE(selected.empty()) << "a position the list has is not reported";
    // Position 2 no longer exists, so the page shows the first tier and, unlike an ordinary
    // binding, reports it. Without the report the window would go on passing 2 at later refreshes.
    // The threshold must change too, from the 300 of the old third tier to 100.
    auto& page = bindPor("3", porMenu("3", {porTier("1", 1, 1)}), 2);
    EXPECT_EQ(page.currentindex(), 0);
    EXPECT_EQ(panel(page).currentindex(), 0);
    EXPECT_EQ(titleOf(panel(page).getBtn()), "已领取");
    EXPECT_EQ(page.subtitleLabel().attributedText()->utf8(), "(累计充值100元领取)");
    EXPECT_TRUE(menuRow(page, 0)->selected());
    EXPECT_EQ(selected, std::vector<int>{0}) << "the window keeps 0 for the next refresh";

    // No tiers: the ended notice instead of the panel.
    bindPor("3", porMenu("3", nlohmann::json::array()), 0);
    EXPECT_FALSE(page.nosetLabel().hidden());
    EXPECT_TRUE(page.contentBg().hidden());
    EXPECT_TRUE(page.moneyBg().hidden());
    // Still the single entry from the earlier fallback: binding an empty list at position 0
    // reports nothing more.
    EXPECT_EQ(selected, std::vector<int>{0});
}

TEST_F(PorPrivilegeTest, TilesKeepThePortraitLayoutAfterReuse) {
    nlohmann::json many = porTier("b", 1, 0);
    many["items"] = prizes(5);
    auto& page = bindPor("3", porMenu("3", {porTier("a", 1, 0), many}), 1);
    auto& grid = panel(page).collectionView();
    expectFrame(grid.frame(), {0, 5, 262, 330}, "grid");
    grid.layoutVisibleCells();
    ASSERT_EQ(grid.numberOfItems(0), 5);
    // Two tiles of 130 fit in the grid's 262 units, so index 2 starts the second line, one tile
    // height of 154 down.
    expectFrame(grid.frameFor({0, 2}), {0, 154, 130, 154}, "two to a line");
    // Going to the tier with three prizes and back to the one with five makes the grid fill its
    // tiles again. Tiles that lost the portrait layout on the way would have the landscape size
    // and font.
    bindPor("3", porMenu("3", {porTier("a", 1, 0), many}), 0);
    bindPor("3", porMenu("3", {porTier("a", 1, 0), many}), 1);
    grid.layoutVisibleCells();
    for (int i = 0; i < 4; ++i) {
        auto* tile = dynamic_cast<GXPrivilegeChildCell*>(grid.cellForItem({0, i}));
        ASSERT_NE(tile, nullptr) << i;
        expectFrame(tile->backImg().frame(), {0, 0, 130, 154}, "tile " + std::to_string(i));
        EXPECT_EQ(tile->name().style().fontSize, 14);
    }
    EXPECT_EQ(missingArt(images), std::vector<std::string>{});
}

// The cumulative-charge page's row as that page's library provides it: what it was bound with.
struct RecordingChargeRow : GXPorTotalChargeRightBase {
    RecordingChargeRow() : GXPorTotalChargeRightBase("RecordingChargeRow") {}
    // Copies what it needs while being bound and keeps no reference to the model. The role is read
    // from the row's user info at that moment, so the test can tell whether the panel passed it on
    // before binding. An index of -1 means that the row was not bound.
    void bindViewWithPropsModel(const GXTotalChargeModel& model, int subViewIndex) override {
        boundTotal = model.menu_info ? model.menu_info->total_money : "";
        boundIndex = subViewIndex;
        boundRole = userInfo.role_id.value_or("");
    }
    std::string boundTotal, boundRole;
    int boundIndex = -1;
};

TEST_F(PorPrivilegeTest, OtherTypesShowTheCumulativeChargeRowAndPassItsEvents) {
    // This panel is built without a row factory. Type 6 then has nothing to show, and the result
    // must be an empty table and a null current row instead of a failure.
    GXPorPrivilegeRightVc bare(services, plist, "gx.bare");
    bare.tableView()->setFrame({0, 0, 270, 378});
    window->addSubview(bare.tableView());
    GXTotalChargeModel model;
    model.menu_info.emplace().total_money = "648";
    bare.bindViewWithPropsModel(model, 6, 1);
    bare.tableView()->layoutVisibleCells();
    EXPECT_EQ(bare.tableView()->numberOfRows(0), 0) << "no row without the page's row";
    EXPECT_EQ(bare.currentRow(), nullptr);

    GXPorPrivilegeRightVc vc(services, plist, "gx.tc",
                             {"RecordingChargeRow", [](const GXPageServices&) { return std::make_shared<RecordingChargeRow>(); }});
    vc.tableView()->setFrame({0, 0, 270, 378});
    window->addSubview(vc.tableView());
    std::vector<std::pair<int, nlohmann::json>> passed;
    vc.setEventHandlerBlock([&](int type, const nlohmann::json& data) { passed.emplace_back(type, data); });
    // The user info is set before the binding because the row reads it while it is being bound.
    vc.setUserInfo(sampleRole());
    vc.bindViewWithPropsModel(model, 6, 1);
    vc.tableView()->layoutVisibleCells();
    EXPECT_EQ(vc.tableView()->numberOfRows(0), 1);
    auto* row = dynamic_cast<RecordingChargeRow*>(vc.currentRow());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->boundTotal, "648");
    EXPECT_EQ(row->boundIndex, 1);
    // The fallbacks differ on purpose of the check: the row records an empty text for a missing
    // role id and this side uses "-", so two missing ids cannot pass as equal.
    EXPECT_EQ(row->boundRole, sampleRole().role_id.value_or("-"));
    ASSERT_TRUE(row->eventHandlerBlock);
    // The event is raised on the row itself. The panel has to hand it to its own handler once,
    // with the type and the data unchanged.
    row->eventHandlerBlock(GXSubviewEventTierClaim, "6");
    ASSERT_EQ(passed.size(), 1u);
    EXPECT_EQ(passed[0].first, GXSubviewEventTierClaim);
    EXPECT_EQ(passed[0].second, "6");
}

}  // namespace

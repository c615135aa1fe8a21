// The resource cabinet in both orientations against the loopback fake of the game server: slots by
// entry count, buttons by flags, the countdown that only the selected slot writes, claim against
// activation by the button's title, the reward lists, the badge and the daily gift. Landscape, on
// the content table; portrait, in the portrait store window's content row.
#include "sdk/gx/store/cabinet_page.h"
#include "sdk/gx/store/portrait_cabinet_page.h"
#include "sdk/gx/store/sponsor_props_button.h"

#include "tests/sdk/gx/store/store_pages_fixture.h"
#include "tests/support/png_reader.h"
#include "tests/support/screen_check.h"
#include "tests/support/source_root.h"

#include "platform/ui/renderer.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace gx;
using namespace gx::testing;

namespace {

// Entry n made from this look is titled 资源n, carries the rule 规则n and costs 10n, so entry 2 is 资源2
// at 20元. Unless a test replaces its lists it has one prize to take now and two a day, which the
// reward tests rely on.
const EntryLook kResource{"资源", "规则", 10, 1, 2};

// With the defaults an entry is neither activated, bought nor claimed and has no free time left.
// `freeTimes` is in seconds: 59 gives a countdown that ends within the minute.
nlohmann::json cabinetEntry(int id, int isOpen = 0, int isBuy = 0, int propGet = 0, std::int64_t freeTimes = 0) {
    return propsEntry(kResource, id, isOpen, isBuy, propGet, freeTimes);
}

// This is what `bindMenu` takes: the menu's data without the code and msg around it. A `dayGift`
// of 1 makes the page show the daily gift as already received.
nlohmann::json cabinetMenu(JsonList list, int dayGift = 0) {
    return {{"menu_id", "11"}, {"rule_1", "资源规则"}, {"day_gift_get", dayGift}, {"menu_info", {{"list", std::move(list)}}}};
}

nlohmann::json cabinetEntries(int count) { return propsEntries(kResource, count); }

// Only reward tiles count. Anything else the grid holds among its subviews is passed over, so the
// result can be compared with the number of prizes sent.
std::size_t tilesIn(const platform::ui::View& grid) {
    std::size_t count = 0;
    for (const auto& view : grid.subviews()) count += std::dynamic_pointer_cast<GXPorPropsBtn>(view) ? 1 : 0;
    return count;
}

// The parts both cabinets have, whichever page holds them.
struct Cabinet {
    // These are references into the live page, not copies. A `Cabinet` taken once therefore shows
    // the effect of later taps and binds, but it must not outlive its page: take a new one after
    // `reset()`.
    platform::ui::Label& nosetLabel;
    platform::ui::ImageView& descBg;
    const RPList& selectmodel;
    const std::vector<std::shared_ptr<GXResourceBtn>>& welfarecellArray;
    const std::vector<std::shared_ptr<GXResourceBtn>>& timecellArray;
    platform::ui::Label& countLabel;
    platform::ui::Button& stateBtn;
    platform::ui::Button& disableBtn;
    platform::ui::Button& dayGiftImage;

    // The braces fill the fields by position, so their order must follow the declarations above.
    // Several neighbours share a type, such as `stateBtn` and `disableBtn` or the two slot arrays,
    // and swapping them would still compile.
    template <class Page>
    static Cabinet of(const Page& p) {
        return {p.nosetLabel(), p.descBg(),     p.selectmodel(), p.welfarecellArray(), p.timecellArray(),
                p.countLabel(), p.stateBtn(),   p.disableBtn(),  p.dayGiftImage()};
    }
};

// Ties the shared store fixture to menu 11 and hides the orientation from the tests: `open` binds
// a menu and returns the parts of whichever page is in use, while `id`, `dayGiftId` and
// `artFolder` give that side's names. Tests that need one side's own parts go to `land()` or
// `por()`.
struct CabinetFixture : StorePagesFixture<GXResourceCabinetCell, GXPorResourceCabinetCell> {
    explicit CabinetFixture(const StoreSide& s) : StorePagesFixture(s, "11") {}
    Cabinet open(const nlohmann::json& data) {
        bindMenu(data);
        return side.portrait ? Cabinet::of(por()) : Cabinet::of(land());
    }
    // A slot's or button's accessibility id.
    std::string id(std::string_view part) const {
        return (side.portrait ? "gx.porCabinet." : "gx.cabinet.") + std::string(part);
    }
    // The daily gift's id does not start with the cabinet's prefix, so `id()` cannot build it, and
    // the two sides also differ in the case of the g.
    std::string dayGiftId() const { return side.portrait ? "gx.porpage.daygift" : "gx.page.dayGift"; }
    std::string artFolder() const { return side.portrait ? "portrait/" : "/mall/"; }
};

using CabinetPageTest = OnBothSides<CabinetFixture>;
using LandscapeCabinetTest = OnLandscape<CabinetFixture>;
using PortraitCabinetTest = OnPortrait<CabinetFixture>;

// Runs each `CabinetPageTest` case once per orientation. The landscape and portrait fixtures need
// no such line, since their tests are plain `TEST_F`.
INSTANTIATE_TEST_SUITE_P(Orientations, CabinetPageTest, ::testing::Values(kLandscapeStore, kPortraitStore), storeSideName);

TEST_P(CabinetPageTest, OneToFourEntriesFillTheSlotsAndNoneOrFiveShowTheNotice) {
    if (side.portrait) {
        EXPECT_EQ(pages.cellClassWithEvent("11"), "GXPorResourceCabinetCell");
    }
    // `entries` is the length of the list sent and `shown` the number of slots that must be
    // visible. They differ for five entries, where no slot is shown rather than the first four.
    struct Case {
        int entries;
        std::size_t shown;
    };
    for (const SideScreen& c : screens()) {
        SCOPED_TRACE(c.name);
        // Frames are compared in the units of this screen, so the screen is set and the page
        // rebuilt before anything is bound.
        use(c.screen);
        reset();
        // The same page is bound five times in this order, so slots left over from a longer list
        // would show up at 1 and 0, and a notice left over from 5 would show up at the last 4.
        for (const Case& n : std::vector<Case>{{4, 4}, {1, 1}, {0, 0}, {5, 0}, {4, 4}}) {
            SCOPED_TRACE(n.entries);
            const Cabinet page = open(cabinetMenu(cabinetEntries(n.entries)));
            EXPECT_EQ(page.nosetLabel.hidden(), n.shown > 0);
            EXPECT_EQ(page.descBg.hidden(), n.shown == 0);
            for (std::size_t i = 0; i < GXResourceCabinetCell::kSlots; ++i) {
                const auto& slot = *page.welfarecellArray[i];
                EXPECT_EQ(slot.hidden(), i >= n.shown) << i;
                if (i < n.shown) {
                    EXPECT_EQ(slot.name().text(), "资源" + std::to_string(i + 1));
                    EXPECT_EQ(slot.money().text(), std::to_string((i + 1) * 10) + "元");
                }
            }
            if (side.portrait) {
                // A column of slots beside the panel, the rule at the foot.
                const auto& p = por();
                EXPECT_EQ(p.kind(), "GXPorResourceCabinetCell");
                EXPECT_EQ(p.leftBg().hidden(), n.shown == 0);
                for (std::size_t i = 0; i < GXPorResourceCabinetCell::kSlots; ++i) {
                    const auto& slot = *p.welfarecellArray()[i];
                    EXPECT_EQ(slot.kind(), "GXPorResourceBtn");
                    // Slots are stacked 95 units apart: slot 3 starts at 285 and ends at 380,
                    // below the column's visible height of 324. That is why the fourth slot has to
                    // be scrolled to.
                    expectFrame(slot.frame(), {0, c.U(95) * static_cast<double>(i), c.U(98), c.U(95)}, "slot");
                    if (i < n.shown) {
                        EXPECT_TRUE(slot.name().attributedText().has_value());
                    }
                }
                if (n.shown > 0) {
                    EXPECT_EQ(p.bottomTips().text(), "规则1");
                }
                expectFrame(p.descBg().frame(), {c.U(135), c.U(28), c.U(205), c.U(280)}, "panel");
                // The column runs from 36 to 134 across, one unit short of the panel's left edge
                // at 135.
                expectFrame(p.leftScrollView().frame(), {c.U(36), c.U(5), c.U(98), c.U(324)}, "column");
                // The column's art runs on below the slots' room, over the top of the tip panel.
                expectFrame(p.leftBg().frame(), {c.U(36), c.U(5), c.U(95), c.U(374)}, "column art");
            } else {
                // Slots in a square left of the panel, the rule on top.
                const auto& p = land();
                EXPECT_EQ(p.topTipLabel().text(), "资源规则");
                EXPECT_EQ(p.cellContentImage().imageName(), "GXFUNSDK.bundle/mall/bg_content");
                const double W = p.cellContentImage().frame().size.width;
                // The panel hangs from the right edge of the content art: starting 206 units
                // before it and being 192 wide, it leaves a margin of 14 whatever the art's width.
                expectFrame(p.descBg().frame(), {W - c.U(206), c.U(7), c.U(192), c.U(235)}, "panel");
                expectFrame(p.welfarecellArray()[3]->frame(), {c.U(126), c.U(117), c.U(98), c.U(105)}, "slot 3");
                expectFrame(p.topTipLabel().frame(), {c.U(15), c.U(48), c.U(150), c.U(25)}, "rule line");
                const Rect panel = p.descBg().bounds();
                // The reward room is what the panel leaves after its header and buttons. For a
                // panel of 192 by 235 units that is 149 by 63, starting 112 down.
                expectFrame(p.scrollView().frame(), {c.U(23), c.U(112), panel.size.width - c.U(43), panel.size.height - c.U(172)},
                            "rewards");
                EXPECT_EQ(p.descBg().viewWithAccessibilityId("gx.cabinet.rewards.more"), nullptr) << "no mark of more rewards";
                // With nothing to select, the selection and the rule text are not checked.
                // Otherwise the first entry must be selected without a tap.
                if (n.shown > 0) {
                    EXPECT_EQ(p.selectmodel().ID, "1");
                    EXPECT_EQ(p.ruleContent().text(), "规则1");
                    EXPECT_EQ(p.propsName().text(), "资源1");
                }
            }
        }
    }
    // Art missing from other folders is tolerated here; only a name inside this orientation's own
    // folder fails the test.
    for (const std::string& name : missingArt(images)) EXPECT_EQ(name.find(artFolder()), std::string::npos) << name;
}

// Activated or bought, an entry offers the claim until `propGet` is set, then only the passive
// 已领取. An entry that is neither offers its price beside 免费激活. The badge needs `isOpen` and an
// unclaimed reward, so a merely bought entry has none, and the countdown needs an entry that still
// waits with time left: the bought one with 60 seconds shows none.
TEST_P(CabinetPageTest, TheSelectedEntrysFlagsChooseTheButtonsAndTheBadge) {
    struct Case {
        std::string name;
        int isOpen, isBuy, propGet;
        std::int64_t freeTimes;
        bool state, passive, count, badge;
        std::string stateTitle, passiveTitle;
    };
    for (const Case& c : std::vector<Case>{
             {"activated, claimed", 1, 0, 1, 0, false, true, false, false, "", "已领取"},
             {"activated", 1, 1, 0, 0, true, false, false, true, "一键领取", ""},
             {"bought, claimed", 0, 1, 1, 0, false, true, false, false, "", "已领取"},
             {"bought", 0, 1, 0, 60, true, false, false, false, "一键领取", ""},
             {"waiting", 0, 0, 0, 600, true, true, true, false, "10元激活", "免费激活"},
             {"no free time", 0, 0, 0, 0, true, true, false, false, "10元激活", "免费激活"},
         }) {
        SCOPED_TRACE(c.name);
        const Cabinet page = open(cabinetMenu({cabinetEntry(1, c.isOpen, c.isBuy, c.propGet, c.freeTimes)}));
        EXPECT_EQ(!page.stateBtn.hidden(), c.state);
        EXPECT_EQ(!page.disableBtn.hidden(), c.passive);
        EXPECT_EQ(!page.countLabel.hidden(), c.count);
        EXPECT_EQ(!page.welfarecellArray[0]->propGetImg().hidden(), c.badge);
        if (c.state) {
            EXPECT_EQ(page.stateBtn.currentTitle(), c.stateTitle);
        }
        if (c.passive) {
            EXPECT_EQ(page.disableBtn.currentTitle(), c.passiveTitle);
        }
        // Landscape, the buttons stand at the panel's foot; portrait, under the panel.
        const double w = page.descBg.frame().size.width, h = page.descBg.frame().size.height;
        // A lone button takes the middle place, which overlaps both places of a pair. In a pair
        // the paid button stands on the left in landscape and on the right in portrait, so the two
        // sides cannot share one rule.
        const Rect single = side.portrait ? Rect{U(190), U(325), U(88), U(34)} : Rect{w / 2 - U(34), h - U(46), U(68), U(26)};
        const Rect pay = side.portrait ? Rect{U(238), U(325), U(88), U(34)} : Rect{U(27), h - U(46), U(68), U(26)};
        const Rect free = side.portrait ? Rect{U(135), U(325), U(88), U(34)} : Rect{U(108), h - U(46), U(68), U(26)};
        // True when exactly one of the two buttons is shown, whichever it is; both then use the
        // same place.
        if (c.state != c.passive) expectFrame((c.state ? page.stateBtn : page.disableBtn).frame(), single, "single");
        if (c.state && c.passive) {
            expectFrame(page.stateBtn.frame(), pay, "pay");
            expectFrame(page.disableBtn.frame(), free, "free");
        }
        if (side.portrait && c.count) expectFrame(page.countLabel.frame(), {U(130), U(308), U(90), U(18)}, "count");
        // Only an entry with a running countdown is listed among the timed slots. Its timer's key
        // is the menu id, a dash, the entry's id and its title. The last two rows share that key,
        // so binding the entry again with no free time must also drop the timer the row before
        // started.
        EXPECT_EQ(page.timecellArray.size(), c.count ? 1u : 0u);
        EXPECT_EQ(services.countdown.checkExistTimer("11-1资源1"), c.count);
    }
}

TEST_F(LandscapeCabinetTest, OnlyTheSelectedSlotWritesTheCountdownAndEveryEndRefreshes) {
    // The first entry has 90061 seconds: one day, one hour, one minute and one second. One second
    // later 90060 are left, which still reads 1天1时1分; the text first changes on the second after
    // that.
    const Cabinet page = open(cabinetMenu({cabinetEntry(1, 0, 0, 0, 86400 + 3600 + 60 + 1), cabinetEntry(2, 0, 0, 0, 59)}));
    seconds(0);
    EXPECT_EQ(page.countLabel.text(), "1天1时1分");
    seconds(1);
    EXPECT_EQ(page.countLabel.text(), "1天1时1分");

    ASSERT_TRUE(tap("gx.cabinet.slot.1"));
    EXPECT_EQ(page.selectmodel.ID, "2");
    EXPECT_TRUE(page.welfarecellArray[1]->selected());
    EXPECT_FALSE(page.welfarecellArray[0]->selected());
    // Two seconds in, entry 2 has 57 left, less than a minute, so its text is all zeros while its
    // timer still runs. The first entry's timer ticks on too, but must not write the label.
    seconds(1);
    EXPECT_EQ(page.countLabel.text(), "0天0时0分");

    // Back on the first slot the second's end still refreshes with its own id.
    ASSERT_TRUE(tap("gx.cabinet.slot.0"));
    seconds(1);
    EXPECT_EQ(page.countLabel.text(), "1天1时0分");
    // At 63 seconds the first entry has 89998 left, hence 1天0时59分. Entry 2 ran out at 59 although
    // its slot was not selected, and its refresh carries the entry's id, unlike a claim's refresh,
    // which carries the menu id.
    seconds(60);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].type, GXSubviewEventRefresh);
    EXPECT_EQ(heard[0].data, "2");
    EXPECT_EQ(page.countLabel.text(), "1天0时59分");
}

TEST_F(LandscapeCabinetTest, AReusedSlotShowsOnlyTheCountdownOfItsOwnEntry) {
    const Cabinet page = open(cabinetMenu({cabinetEntry(1, 0, 0, 0, 2 * 86400)}));
    seconds(0.5);
    EXPECT_EQ(page.countLabel.text(), "2天0时0分");
    open(cabinetMenu({cabinetEntry(2, 0, 0, 0, 3 * 3600)}));
    // Binding another entry to the slot does not stop the old entry's timer. The slot must
    // therefore ignore ticks that are not for its present key.
    EXPECT_TRUE(services.countdown.checkExistTimer("11-1资源1"));
    // Half-second steps catch the ticks of both timers, which are half a second apart. The old
    // entry has less than two days left by then and would write a text starting with 1天, so
    // checking for 0天 at the start tells them apart.
    for (int step = 0; step < 8; ++step) {
        seconds(0.5);
        EXPECT_EQ(page.countLabel.text().rfind("0天", 0), 0u) << page.countLabel.text();
    }
}

TEST_F(PortraitCabinetTest, OnlyTheSelectedSlotWritesTheCountdownAndAReusedSlotKeepsItsOwnKey) {
    const Cabinet p = open(cabinetMenu({cabinetEntry(1, 0, 0, 0, 86400 + 3600 + 60 + 1), cabinetEntry(2, 0, 0, 0, 59)}));
    seconds(0);
    EXPECT_EQ(p.countLabel.text(), "1天1时1分");
    ASSERT_TRUE(tap("gx.porCabinet.slot.1"));
    EXPECT_EQ(p.selectmodel.ID, "2");
    seconds(1);
    EXPECT_EQ(p.countLabel.text(), "0天0时0分");
    ASSERT_TRUE(tap("gx.porCabinet.slot.0"));
    // After 61 seconds in all the first entry has exactly 90000 left, one day and one hour. Entry
    // 2 ended two seconds earlier, while slot 0 was selected.
    seconds(60);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].type, GXSubviewEventRefresh);
    EXPECT_EQ(heard[0].data, "2");
    EXPECT_EQ(p.countLabel.text(), "1天1时0分");

    // Slot 0 given another entry half a second between the first one's ticks, which run on.
    seconds(0.5);
    // Entry 3 has 10830 seconds. The 30 extra ones keep the text at 0天3时0分 through the three
    // seconds that follow, so a single write from the first entry's timer would break the loop
    // below.
    open(cabinetMenu({cabinetEntry(3, 0, 0, 0, 3 * 3600 + 30)}));
    EXPECT_TRUE(services.countdown.checkExistTimer("11-1资源1"));
    EXPECT_EQ(p.welfarecellArray[0]->timeKey(), "11-3资源3");
    for (int step = 0; step < 6; ++step) {
        seconds(0.5);
        EXPECT_EQ(p.countLabel.text(), "0天3时0分");
    }
    // A timer of another menu is added to show that cancelling by the prefix 11- clears this
    // menu's timers, whatever their entries, and leaves the other one alone.
    services.countdown.time(30, [](double) {}, [](const std::string&) {}, "14-9赞助");
    services.countdown.cancelWithPrefix("11-");
    EXPECT_EQ(services.countdown.keys(), std::vector<std::string>{"14-9赞助"});
}

TEST_P(CabinetPageTest, TheTitleDecidesBetweenClaimAndActivation) {
    // Entry 1 is activated and unclaimed, so its button reads 一键领取; entry 2 waits, so the same
    // button reads 20元激活. One tap target thus leads to two different actions.
    const Cabinet page = open(cabinetMenu({cabinetEntry(1, 1, 0, 0), cabinetEntry(2, 0, 0, 0, 30)}));
    // A successful claim does not itself change the button: until the page is bound again it still
    // claims, so the second round must send a second request and another refresh.
    for (int round = 1; round <= 2; ++round) {
        ASSERT_TRUE(tap(id("state")));
        settleAll();
        const auto sent = requestsTo("/getprop/infinite");
        ASSERT_EQ(sent.size(), static_cast<std::size_t>(round));
        EXPECT_EQ(sent.back()["form"]["good_id"], "1");
        EXPECT_EQ(sent.back()["form"]["remarks"], "1");
        EXPECT_EQ(sent.back()["form"]["menu_id"], "11");
        EXPECT_EQ(sent.back()["sign_ok"], true);
        ASSERT_FALSE(heard.empty());
        EXPECT_EQ(heard.back().type, GXSubviewEventRefresh);
        EXPECT_EQ(heard.back().data, "11");
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"领取成功", "领取成功"}));

    heard.clear();
    ASSERT_TRUE(tap(id("slot.1")));
    ASSERT_TRUE(tap(id("state")));
    // Lifting the finger outside the button still activates.
    page.stateBtn.touch(platform::ui::TouchPhase::Began, {1, 1});
    page.stateBtn.touch(platform::ui::TouchPhase::Ended, {-40, -40});
    // The passive 免费激活 button sends nothing. The two events counted below come from the tap on the
    // price button and from the lift outside it.
    ASSERT_TRUE(tap(id("passive")));
    settleAll();
    ASSERT_EQ(heard.size(), 2u);
    for (const HeardEvent& event : heard) {
        EXPECT_EQ(event.type, GXSubviewEventActivate);
        EXPECT_EQ(event.data["id"], "2");
        EXPECT_EQ(event.data["title"], "资源2");
        EXPECT_EQ(event.data["money"], "20");
    }
    // The count is still that of the two claims, so activating did not go through the claim
    // request.
    EXPECT_EQ(requestsTo("/getprop/infinite").size(), 2u);

    // A failed claim sends nothing and leaves the button ready.
    heard.clear();
    shown.clear();
    ASSERT_TRUE(tap(id("slot.0")));
    // The reply's code makes the claim fail, and its msg is the text that must be shown.
    fake.setReply("/getprop/infinite", {{"code", 400}, {"msg", "领取失败"}});
    ASSERT_TRUE(tap(id("state")));
    settleAll();
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(shown, std::vector<std::string>{"领取失败"});
    EXPECT_FALSE(page.stateBtn.hidden());
}

TEST_F(LandscapeCabinetTest, TheDailyListStandsUnderTheMeasuredClaimNowListAndTheContentGrows) {
    auto first = cabinetEntry(1);
    first["free_items"] = {{{"name", "A"}, {"amount", 2}}, {{"name", "B"}, {"amount", 10}}, {{"name", "C"}, {"amount", 3}}};
    first["items"] = prizes(6);
    auto second = cabinetEntry(2);
    // An empty list to take now is the second case: its title and text are hidden and the daily
    // part moves up into their room.
    second["free_items"] = nlohmann::json::array();
    open(cabinetMenu({first, second}));
    const auto& page = land();
    const auto& kit = services.kit;
    const double sw = page.scrollView().frame().size.width;

    EXPECT_EQ(page.getnowTitle().text(), "立即领取");
    EXPECT_EQ(page.getnowDesc().text(), "A * 2\nB * 10\nC * 3");
    // The height is taken from the text wrapped at `sw - 30`, plus one, although the label itself
    // is `sw` less 24 scaled units wide. The expected value has to be measured the same way, or a
    // wrapped line would give another height.
    const double nowHeight = kit.measure(page.getnowDesc(), "A * 2\nB * 10\nC * 3", sw - 30).height + 1;
    expectFrame(page.getnowDesc().frame(), {kit.L(12), kit.L(15), sw - kit.L(24), nowHeight}, "now");
    // The parts are chained: the daily title starts where the measured text ends, the daily text
    // where its title ends, and the content ends with the daily text. A longer first list
    // therefore pushes everything below it down.
    EXPECT_NEAR(page.getdayTitle().frame().minY(), page.getnowDesc().frame().maxY(), 1e-6);
    EXPECT_NEAR(page.getdayDesc().frame().minY(), page.getdayTitle().frame().maxY(), 1e-6);
    EXPECT_GT(page.scrollView().contentSize().height, page.scrollView().frame().size.height);
    EXPECT_NEAR(page.scrollView().contentSize().height, page.getdayDesc().frame().maxY(), 1e-6);

    ASSERT_TRUE(tap("gx.cabinet.slot.1"));
    EXPECT_TRUE(page.getnowTitle().hidden());
    EXPECT_TRUE(page.getnowDesc().hidden());
    EXPECT_FALSE(page.getdayTitle().hidden());
    EXPECT_NEAR(page.getdayTitle().frame().minY(), kit.L(25), 1e-6);
    // The default pair of daily prizes, written one per line as name * amount.
    EXPECT_EQ(page.getdayDesc().text(), "奖0 * 1\n奖1 * 2");
}

// The demo's gold cabinet (two to take now, four a day) runs on below the panel's reward room, and
// scrolling the room brings its last daily reward into view. Its rule, a line and a little more,
// breaks onto a second line that its box holds whole.
TEST_F(LandscapeCabinetTest, TheRewardsScrollToTheirEndAndTheRuleFitsItsBox) {
    const auto items = [](std::initializer_list<std::pair<const char*, int>> list) {
        nlohmann::json out = nlohmann::json::array();
        for (const auto& [name, amount] : list) out.push_back({{"name", name}, {"amount", amount}});
        return out;
    };
    auto gold = cabinetEntry(1);
    gold["free_items"] = items({{"钻石", 40}, {"经验药水", 60}});
    gold["items"] = items({{"经验药水", 60}, {"强化石", 80}, {"神秘宝箱", 100}, {"体力", 120}});
    const std::string rule = "激活资源柜后，每日登录即可领取丰厚资源。";
    auto menu = cabinetMenu({gold});
    // The line at the top shows the menu's `rule_1`, not the entry's `rule_content`, so the long
    // text goes here.
    menu["rule_1"] = rule;
    open(menu);
    auto& page = land();
    const auto& kit = services.kit;
    platform::ui::ScrollView& rewards = page.scrollView();
    ASSERT_GT(rewards.contentSize().height, rewards.frame().size.height);
    rewards.setContentOffset(rewards.maxOffset());
    // Converted into the scroll view's coordinates, the daily text can be compared with the
    // visible bounds; its own frame is relative to its parent. The small tolerance absorbs
    // rounding.
    const Rect daily = page.getdayDesc().convertRect(page.getdayDesc().bounds(), &rewards);
    EXPECT_LE(daily.maxY(), rewards.bounds().maxY() + 1e-6) << "the last daily reward stays out of reach";

    const platform::ui::Label& tip = page.topTipLabel();
    const double width = tip.frame().size.width;
    // One character gives the height of a single line at the box's width. More than one and a half
    // times that means the rule did wrap, so the check that it fits is not met by a one-line text.
    const double line = kit.measure(tip, "激", width).height;
    const double height = kit.measure(tip, rule, width).height;
    EXPECT_GT(height, 1.5 * line) << "two lines";
    EXPECT_LE(height, tip.frame().size.height) << "the rule's second line is cut";
}

TEST_F(PortraitCabinetTest, RewardsFillGridsOfThreeAndTheFourthSlotScrollsTheColumn) {
    const auto& kit = services.kit;
    auto first = cabinetEntry(1);
    first["free_items"] = prizes(3);
    first["items"] = nlohmann::json::array();
    auto second = cabinetEntry(2);
    second["free_items"] = prizes(1);
    second["items"] = prizes(7);
    open(cabinetMenu({first, second, cabinetEntry(3), cabinetEntry(4)}));
    auto& p = por();
    struct Case {
        std::size_t slot;
        std::size_t now, daily;
        double nowHeight, dailyHeight;
        bool scrolled;
    };
    // Called as the slot's action: the fourth slot lies below the column's edge until it scrolls.
    for (const Case& c : std::vector<Case>{
             {0, 3, 0, 130, 65, false}, {1, 1, 7, 65, 195, false}, {3, 1, 2, 65, 65, true}, {2, 1, 2, 65, 65, false}}) {
        SCOPED_TRACE(c.slot);
        p.tapResourcePropsView(*p.welfarecellArray()[c.slot]);
        seconds(1);
        EXPECT_EQ(tilesIn(p.getnowScrollView()), c.now);
        EXPECT_EQ(tilesIn(p.getdayScrollView()), c.daily);
        EXPECT_NEAR(p.getnowScrollView().contentSize().height, kit.P(c.nowHeight), 1e-6);
        EXPECT_NEAR(p.getdayScrollView().contentSize().height, kit.P(c.dailyHeight), 1e-6);
        // Asked for 58, the column stops at its end: 380 of content in 324.
        EXPECT_NEAR(p.leftScrollView().contentOffset().y, c.scrolled ? kit.P(380) - kit.P(324) : 0, 1e-6);
    }
    // The third tile of a row ends the row; the fourth starts the next.
    p.tapResourcePropsView(*p.welfarecellArray()[1]);
    // The tiles are picked out in the order the grid holds them, so the indexes below are the
    // prizes' positions. Index 2 is the third column, at 2 × 52 = 104; index 3 is back at 0, one
    // row of 65 down.
    std::vector<Rect> frames;
    for (const auto& view : p.getdayScrollView().subviews())
        if (std::dynamic_pointer_cast<GXPorPropsBtn>(view)) frames.push_back(view->frame());
    ASSERT_EQ(frames.size(), 7u);
    expectFrame(frames[2], {kit.P(104), 0, kit.P(52), kit.P(65)}, "third");
    expectFrame(frames[3], {0, kit.P(65), kit.P(52), kit.P(65)}, "fourth");

    // A server list of any length makes at most 99 tiles.
    auto many = cabinetEntry(1);
    many["free_items"] = prizes(150);
    open(cabinetMenu({many}));
    // The 99 tiles make 33 full rows, and by the same rule as above the content is 34 rows high.
    EXPECT_EQ(tilesIn(p.getnowScrollView()), 99u);
    EXPECT_NEAR(p.getnowScrollView().contentSize().height, kit.P(65) * 34, 1e-6);
}

TEST_P(CabinetPageTest, TheDailyGiftIsTakenOnceAndShowsTheReceivedLook) {
    // Portrait binds two entries because the check further down looks at the second slot.
    const Cabinet page = open(cabinetMenu(cabinetEntries(side.portrait ? 2 : 1)));
    if (side.portrait) {
        expectFrame(page.dayGiftImage.frame(), {U(313), U(390), U(52), U(55)}, "gift");
    }
    ASSERT_TRUE(tap(dayGiftId()));
    settleAll();
    // The received picture is 68 units wide, not 52, so in portrait it also starts further left,
    // at 307 instead of 313.
    const Rect received = side.portrait ? Rect{U(307), U(390), U(68), U(55)} : Rect{U(440), U(305), U(68), U(55)};
    expectFrame(page.dayGiftImage.frame(), received, "received");
    EXPECT_NE(window->viewWithAccessibilityId("gx.reward"), nullptr);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].data, "11");
    EXPECT_EQ(requestsTo("/getprop/daymenu").back()["form"]["menu_id"], "11");
    if (side.portrait) {
        EXPECT_FALSE(page.dayGiftImage.userInteractionEnabled());
        // Another menu's reply leaves the page as it is.
        por().binDataWithEvent("14", menus, 0);
        EXPECT_FALSE(page.welfarecellArray[1]->hidden());
        EXPECT_EQ(page.selectmodel.ID, "1");
    } else {
        // A menu that already reports the gift as taken must give the same look without a tap, and
        // the gift must not accept another one.
        const Cabinet again = open(cabinetMenu(cabinetEntries(1), 1));
        EXPECT_EQ(again.dayGiftImage.currentBackgroundImageName(), "GXFUNSDK.bundle/mall/img_float_giftgeted");
        EXPECT_FALSE(again.dayGiftImage.userInteractionEnabled());
    }
}

TEST_F(LandscapeCabinetTest, ASelectionPastANewShorterListFallsBackToTheFirstSlot) {
    open(cabinetMenu(cabinetEntries(3)));
    ASSERT_TRUE(tap("gx.cabinet.slot.2"));
    // The selection is kept as a position: slot 2 does not exist in a list of two, so it returns
    // to slot 0 and entry 1 is selected.
    const Cabinet page = open(cabinetMenu(cabinetEntries(2)));
    EXPECT_TRUE(page.welfarecellArray[2]->hidden());
    EXPECT_TRUE(page.welfarecellArray[0]->selected());
    EXPECT_EQ(page.selectmodel.ID, "1");
    // A selection inside the list stays across binds.
    ASSERT_TRUE(tap("gx.cabinet.slot.1"));
    open(cabinetMenu(cabinetEntries(4)));
    EXPECT_EQ(page.selectmodel.ID, "2");
}

// The selected entry's rule text is written along the foot of the page's art in light orange: the
// screen check finds it readable there.
TEST_F(LandscapeCabinetTest, TheRuleTextStandsOutFromThePageUnderIt) {
    open(cabinetMenu(cabinetEntries(2)));
    // Makes sure there is a rule on the page to judge before the screen is drawn.
    ASSERT_EQ(land().ruleContent().text(), "规则1");
    const platform::ui::Renderer renderer(*kit.fonts, images);
    const platform::ui::RgbaPixels shown = renderer.renderScreen(app.windows());
    // The check covers the whole screen, but only findings on the rule's own view fail this test.
    for (const auto& finding : platform::ui::testing::checkScreen(app.windows(), shown, *kit.fonts, images))
        EXPECT_EQ(finding.view.find("gx.cabinet.rule"), std::string::npos)
            << platform::ui::testing::describeFinding(finding);
}

// The landscape slot's free badge is a red band across its corner, cut off by the picture's top
// and left edges: its words 免费领 stand whole inside the band, so a point along each cut edge
// holds only the band's red (or nothing).
TEST(CabinetArt, TheFreeBadgesWordsStandClearOfTheBandsCutEnds) {
    // Both picture scales are separate files, so each is read and measured by itself.
    for (int scale : {2, 3}) {
        SCOPED_TRACE(scale);
        larch::testing::RgbaImage art;
        std::string error;
        ASSERT_TRUE(larch::testing::readPngFile(larch::testing::sourceRoot() / "sdk/gx/GXFUNSDK.bundle/mall" /
                                                    ("getforfreetips@" + std::to_string(scale) + "x.png"),
                                                art, &error))
            << error;
        // A pixel counts as the band's red when each channel is within 24 of it, which lets slight
        // shading pass. The subtraction is done in int, so a darker pixel gives a negative
        // difference and not a wrapped one.
        const auto bandRed = [](const uint8_t* px) {
            return std::abs(px[0] - 0xE9) <= 24 && std::abs(px[1] - 0x4B) <= 24 && std::abs(px[2] - 0x3C) <= 24;
        };
        int words = 0, onEdges = 0;
        for (uint32_t y = 0; y < art.height; ++y)
            for (uint32_t x = 0; x < art.width; ++x) {
                const uint8_t* px = art.at(x, y);
                // Pixels that are nearly transparent are skipped along with the red; whatever is
                // left is taken to be part of the words.
                if (px[3] < 32 || bandRed(px)) continue;
                ++words;
                // One point is as many pixels as the scale: the first two columns and rows at 2x,
                // the first three at 3x.
                if (x < static_cast<uint32_t>(scale) || y < static_cast<uint32_t>(scale)) ++onEdges;
            }
        // Without this an empty or all-red picture would pass the edge check.
        EXPECT_GT(words, 0) << "the badge carries words";
        EXPECT_EQ(onEdges, 0) << "the words run into the band's ends";
    }
}

TEST_F(PortraitCabinetTest, TheRewardTilesBadgeIsSixUnitsWiderThanItsCountAndAtMostFiftyTwo) {
    use({{0, 0, 375, 812}, 3, Orientation::Portrait, {}});
    const auto& kit = services.kit;
    struct Case {
        // The amount is 64 bits wide because the long case, twelve digits, does not fit in 32.
        std::int64_t amount;
    };
    for (const Case& c : std::vector<Case>{{5}, {123456789012}}) {
        SCOPED_TRACE(c.amount);
        auto tile = platform::ui::makeView<GXPorPropsBtn>({0, 0, kit.P(52), kit.P(65)}, kit);
        Items prize;
        prize.amount = c.amount;
        prize.name = "金币";
        tile->setModel(prize);
        const double text = kit.measure(tile->num(), std::to_string(c.amount), 44).width;
        // The margin and the cap scale with the screen, while the 44 the text is measured in does
        // not.
        const double expected = std::min(text + kit.P(6), kit.P(52));
        EXPECT_NEAR(tile->num().frame().size.width, expected, 1e-6);
        // The right edge stays at 45, so a longer count widens the badge to the left; at the full
        // 52 it would start 7 units outside the tile.
        EXPECT_NEAR(tile->num().frame().maxX(), kit.P(45), 1e-6);
        EXPECT_LE(tile->num().frame().size.width, kit.P(52) + 1e-9);
        EXPECT_EQ(tile->name().text(), "金币");
        EXPECT_EQ(tile->iconBg().imageName(), "GXFUNSDK.bundle/portrait/bg_propsicon");
    }
}

}  // namespace

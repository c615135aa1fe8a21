// The turntable ring, its spin on the manual clock, the slot tooltips and the result pop-up with
// the bug wheel's settled "再抽一次".
#include "sdk/gx/store/turntable_gift_view.h"
#include "sdk/gx/store/turntable_wheel.h"

#include "sdk/gx/views/float_tip_view.h"

#include "tests/sdk/gx/pages/pages_fixture.h"

#include "platform/ui/renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace gx;
using namespace gx::testing;
using platform::ui::makeView;
using platform::ui::View;

namespace {

// Checks a TurntableWheel and its pop-up GXTurnTableGiftView without a store page around them. A
// wheel is made from WheelParams, buildRing puts eight slots on a ring view, bindItems fills them,
// and lotteryActionWithStopTime walks the highlight until its stop block runs. Time moves only by
// loop.advance, and runUntilIdle then lets the due work run, so spins, tooltips and delayed draws
// are tested to the tick. The items made here are numbered: item i has amount i + 1, so a slot
// shows which item reached it.
std::vector<Items> itemsOf(int count) {
    std::vector<Items> items;
    for (int i = 0; i < count; ++i) {
        Items item;
        item.name = "奖" + std::to_string(i);
        item.amount = i + 1;
        item.desc = "说明" + std::to_string(i);
        items.push_back(item);
    }
    return items;
}

// The views below are sized with L(), which reads services.kit; that works in member initializers
// because the PagesFixture base is constructed first. The depth of the chain matters too: the
// tooltip test expects the tips as children of cell, two levels above the ring.
struct WheelTest : ::testing::Test, PagesFixture {
    // A page cell's chain as the landscape pages have it: cell, content, ring.
    std::shared_ptr<View> cell = makeView<View>({L(103), L(8), L(545), L(367)});
    std::shared_ptr<View> content = makeView<View>({0, 0, L(545), L(367)});
    std::shared_ptr<View> ring = makeView<View>({L(34), L(80), L(265), L(285)});

    WheelTest() {
        ring->setUserInteractionEnabled(true);
        cell->addSubview(content);
        content->addSubview(ring);
        window->addSubview(cell);
    }
    double L(double x) const { return services.kit.L(x); }
    // Builds on whatever view ring points to at the call. Slots of an earlier wheel stay on that
    // view, so a test that makes several wheels gives ring a new view or removes the old slots.
    std::unique_ptr<TurntableWheel> wheel(WheelParams params) {
        auto made = std::make_unique<TurntableWheel>(services.kit, std::move(params));
        made->buildRing(*ring);
        return made;
    }
    // Looks at the window's direct children, where show() puts a pop-up; an empty result therefore
    // means it was closed.
    std::vector<std::shared_ptr<GXTurnTableGiftView>> popUps() const {
        std::vector<std::shared_ptr<GXTurnTableGiftView>> found;
        for (const auto& view : window->subviews())
            if (auto pop = std::dynamic_pointer_cast<GXTurnTableGiftView>(view)) found.push_back(pop);
        return found;
    }
};

TEST_F(WheelTest, TheRingTurnsEachSlotByItsEighthAboutThePivotAndLightsOnlySlotZero) {
    auto made = wheel(welfareWheel());
    ASSERT_EQ(made->welfarecellArray().size(), 8u);
    EXPECT_EQ(made->litSlots(), std::vector<int>{0});
    // In design units the pivot is (132.5, 126.5), 16 above the ring's middle. Slot 0 has its top
    // centre straight above at (132.5, 8.5), and slot 2, a quarter turn clockwise, at (250.5,
    // 126.5).
    const platform::ui::Point pivot{L(265) / 2, L(285) / 2 - L(16)};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const auto& slot = *made->welfarecellArray()[static_cast<std::size_t>(i)];
        // The slot's top centre lies a slot height from the pivot, in the direction of i x 45 degrees.
        const auto top = slot.convertPoint({slot.bounds().size.width / 2, 0}, ring.get());
        const double angle = i * std::numbers::pi / 4;
        EXPECT_NEAR(top.x, pivot.x + std::sin(angle) * L(118), 1e-6);
        EXPECT_NEAR(top.y, pivot.y - std::cos(angle) * L(118), 1e-6);
        EXPECT_EQ(slot.arrow().hidden(), i != 0);
        EXPECT_EQ(slot.arrow().imageName(), "GXFUNSDK.bundle/mall/arrow_welfare");
        EXPECT_EQ(slot.iconBg().imageName(),
                  i == 0 ? "GXFUNSDK.bundle/mall/frame_specialitem" : "GXFUNSDK.bundle/mall/frame_item");
        // Icons stand upright whatever the slot's turn.
        const auto iconTransform = slot.iconBg().toSuperview().then(slot.toSuperview());
        // The icon's own turn followed by the slot's must cancel out: b is the sine of the sum and
        // a the cosine, so 0 and 1 mean no turn is left.
        EXPECT_NEAR(iconTransform.b, 0, 1e-9);
        EXPECT_NEAR(iconTransform.a, 1, 1e-9);
    }
    // Only the bottom slot's text is turned back upright.
    const auto& bottom = *made->welfarecellArray()[4];
    // Slot 4 is turned by half a circle, so its name would stand on its head with a cosine of -1.
    // The name in slot 2 has no turn of its own and follows its slot.
    EXPECT_NEAR(bottom.name().toSuperview().then(bottom.toSuperview()).a, 1, 1e-9);
    EXPECT_EQ(made->welfarecellArray()[2]->name().transform(), platform::ui::AffineTransform{});

    // The bug wheel's pivot is raised by 5 points, not scaled, and keeps the slot's own arrow.
    auto bug = std::make_unique<TurntableWheel>(services.kit, bugWheel());
    auto otherRing = makeView<View>({0, 0, L(265), L(285)});
    bug->buildRing(*otherRing);
    EXPECT_EQ(bug->welfarecellArray()[0]->arrow().imageName(), GXPieceTurnView::kDefaultArrowArt);
    // Slot 0 is not turned, so the lower edge of its frame is the height of the pivot.
    EXPECT_NEAR(bug->welfarecellArray()[0]->frame().maxY(), L(285) / 2 - 5, 1e-6);
}

// The store's own prize names with their amounts stand whole on the slots, in both wheels' units:
// none is cut short ("坐骑碎… 140").
TEST_F(WheelTest, EveryPrizeNameAndAmountStandsWholeOnItsSlot) {
    const std::pair<const char*, int> prizes[] = {{"金币", 20},     {"钻石", 40},     {"经验药水", 60},   {"强化石", 80},
                                                  {"神秘宝箱", 100}, {"体力", 120},    {"坐骑碎片", 140}, {"金币", 160}};
    std::vector<Items> items;
    for (const auto& [name, amount] : prizes) {
        Items item;
        item.name = name;
        item.amount = amount;
        items.push_back(item);
    }
    for (const Screen& screen : {landCases()[0].screen, landCases()[2].screen, Screen{{0, 0, 375, 812}, 3, Orientation::Portrait, {}}}) {
        use(screen);
        // Both wheels are tried on each screen because they have their own measures for the slots.
        for (WheelParams params : {welfareWheel(), bugWheel()}) {
            auto made = wheel(params);
            // Without this check a refused list would leave the names unbound and the width checks
            // would say nothing about these prizes.
            ASSERT_TRUE(made->bindItems(items));
            for (const auto& slot : made->welfarecellArray()) {
                const platform::ui::Label& name = slot->name();
                SCOPED_TRACE(name.text());
                EXPECT_LE(name.sizeThatFits(*kit.fonts, 0).width, name.bounds().size.width) << "the name is cut short";
                EXPECT_LE(name.frame().maxX(), slot->bounds().maxX() + 1e-9);
                EXPECT_GE(name.frame().minX(), -1e-9);
                // Text can be made to fit by shrinking it, so the width checks alone would pass an
                // unreadably small name. The font has to stay at 7 scaled units or more.
                EXPECT_GE(name.style().fontSize, services.kit.S(7) - 1e-9) << "still readable";
            }
            // The ring is shared by the rounds, so these slots must go before the next wheel
            // builds its own on it.
            for (const auto& slot : made->welfarecellArray()) slot->removeFromSuperview();
        }
    }
}

// Each slot's backing plate lies under its icon frame, which is open in the middle: the plate shows
// there on every slot, the specially framed top one included.
TEST_F(WheelTest, EachSlotsBackingPlateShowsThroughItsIconFrame) {
    // A plain colour behind the slots gives the plates something to differ from once they are
    // hidden.
    ring->setBackgroundColor(platform::ui::Color::rgb(184, 96, 42));
    auto made = wheel(welfareWheel());
    const platform::ui::Renderer renderer(*kit.fonts, images);
    // The same screen is drawn with the plates and without them. Nothing else changes in between,
    // so a pixel that differs is one where a plate could be seen.
    const platform::ui::RgbaPixels with = renderer.renderScreen(app.windows());
    for (const auto& slot : made->welfarecellArray()) slot->maskingBg().setHidden(true);
    const platform::ui::RgbaPixels without = renderer.renderScreen(app.windows());
    ASSERT_EQ(with.pixels.size(), without.pixels.size());
    const double scale = app.windows().screen().scale;
    for (std::size_t i = 0; i < made->welfarecellArray().size(); ++i) {
        SCOPED_TRACE(i);
        const auto& plate = made->welfarecellArray()[i]->maskingBg();
        // The plate's box in window coordinates, which times the screen's scale gives pixel
        // positions in the two pictures.
        const platform::ui::Rect box = plate.convertRect(plate.bounds(), nullptr);
        int all = 0, changed = 0;
        for (int y = static_cast<int>(box.minY() * scale); y < static_cast<int>(box.maxY() * scale); ++y)
            for (int x = static_cast<int>(box.minX() * scale); x < static_cast<int>(box.maxX() * scale); ++x) {
                const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(with.width) +
                                        static_cast<std::size_t>(x)) * 4;
                // The largest change among red, green and blue, alpha left out. Changes of 4, 15
                // and 2 give 15, which counts; anything below 12 of 255 is taken as too faint to
                // see.
                int most = 0;
                for (std::size_t c = 0; c < 3; ++c)
                    most = std::max(most, std::abs(with.pixels[at + c] - without.pixels[at + c]));
                ++all;
                if (most >= 12) ++changed;
            }
        // With no pixels at all the next check would compare 0 with 0 and pass.
        ASSERT_GT(all, 0);
        // The icon and the rim of its frame cover part of the plate, so a third of the box is
        // enough.
        EXPECT_GE(changed, all / 3) << changed << " of " << all << " pixels";
    }
}

TEST_F(WheelTest, ASpinWalksTheHighlightAroundAndComesToRestOnSlotZero) {
    struct Case {
        std::string name;
        WheelParams params;
        int stop;
        int steps;
    };
    // The step counts are whole rounds of eight slots, two, three and four of them, which is why
    // the spins end where they began.
    const std::vector<Case> cases = {
        {"welfare one draw", welfareWheel(), kStopDrawOne, 16},
        {"welfare five draws", welfareWheel(), kStopDrawFive, 24},
        {"bug", bugWheel(), kStopBug, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new ring for each case, so that the slots of the wheel before are not underneath.
        ring = makeView<View>({0, 0, L(265), L(285)});
        content->addSubview(ring);
        auto made = wheel(c.params);
        std::vector<int> walk;
        int stops = 0;
        std::vector<int> litAtStop;
        // The stop block notes the lit slot at the moment it runs, which shows whether the last
        // highlight came before it. The last argument is an object the spin keeps alive; none is
        // needed here, as the test holds the wheel.
        made->lotteryActionWithStopTime(
            c.stop, [&] { ++stops, litAtStop = made->litSlots(); }, nullptr);
        loop.runUntilIdle();
        EXPECT_EQ(made->litSlots(), std::vector<int>{0}) << "nothing moves before the first tick";
        // One interval at a time, so that no highlight is skipped. The limit of 40 lies above the
        // longest spin of 32 and ends the loop if no stop comes.
        for (int step = 0; step < 40 && stops == 0; ++step) {
            loop.advance(c.params.intervalSeconds);
            loop.runUntilIdle();
            const auto lit = made->litSlots();
            ASSERT_EQ(lit.size(), 1u);
            walk.push_back(lit.front());
        }
        std::vector<int> expected;
        // Tick t lights slot t modulo 8: tick 7 lights slot 7, tick 8 slot 0 again.
        for (int t = 1; t <= c.steps; ++t) expected.push_back(t % 8);
        EXPECT_EQ(walk, expected);
        EXPECT_EQ(stops, 1);
        EXPECT_EQ(litAtStop, std::vector<int>{0}) << "the stop comes after the last highlight";
        EXPECT_FALSE(made->spinning());
        // A timer left running would show up within this second as a second stop or a moved
        // highlight.
        loop.advance(1);
        loop.runUntilIdle();
        EXPECT_EQ(stops, 1);
        EXPECT_EQ(made->litSlots(), std::vector<int>{0});
    }
}

// Starting again sets the tick count to 0 but leaves the highlight where it was. The first spin
// had 11 of its 16 ticks to go, so if it still ran, its block would be called within the 16 ticks
// of the second.
TEST_F(WheelTest, ANewSpinRestartsAtTickZeroAndTheOldOneNeverStops) {
    auto made = wheel(welfareWheel());
    int firstStops = 0, secondStops = 0;
    made->lotteryActionWithStopTime(kStopDrawOne, [&] { ++firstStops; }, nullptr);
    for (int i = 0; i < 5; ++i) loop.advance(0.06), loop.runUntilIdle();
    EXPECT_EQ(made->currentTime(), 5);
    made->lotteryActionWithStopTime(kStopDrawOne, [&] { ++secondStops; }, nullptr);
    EXPECT_EQ(made->currentTime(), 0);
    for (int i = 0; i < 16; ++i) loop.advance(0.06), loop.runUntilIdle();
    EXPECT_EQ(firstStops, 0);
    EXPECT_EQ(secondStops, 1);
    // The restart walked from slot 5; the highlight still ends on one slot.
    EXPECT_EQ(made->litSlots().size(), 1u);
}

TEST_F(WheelTest, ASpinHoldsItsPageUntilItStops) {
    // Made directly and not through wheel(), since the spin needs a shared pointer to hold. The
    // wheel stands in for its page here.
    auto made = std::make_shared<TurntableWheel>(services.kit, welfareWheel());
    made->buildRing(*ring);
    std::weak_ptr<TurntableWheel> weak = made;
    bool stopped = false;
    made->lotteryActionWithStopTime(kStopDrawOne, [&] { stopped = true; }, made);
    // From now on the spin is the sole owner, as the stop block captures no pointer to the wheel.
    // The loop looks before each of the 16 ticks, and the last tick runs the block and lets go.
    made.reset();
    for (int i = 0; i < 16; ++i) {
        EXPECT_FALSE(weak.expired());
        loop.advance(0.06), loop.runUntilIdle();
    }
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(weak.expired()) << "the page goes once its spin stopped";
}

TEST_F(WheelTest, OnlyAListOfEightItemsReachesTheSlots) {
    auto welfare = wheel(welfareWheel());
    ASSERT_TRUE(welfare->bindItems(itemsOf(8)));
    for (int i = 0; i < 8; ++i) {
        const auto& slot = *welfare->welfarecellArray()[static_cast<std::size_t>(i)];
        ASSERT_TRUE(slot.item());
        EXPECT_EQ(slot.item()->name, "奖" + std::to_string(i));
        EXPECT_EQ(slot.name().text(), "奖" + std::to_string(i) + " * " + std::to_string(i + 1));
        EXPECT_EQ(slot.type(), 0);
    }
    for (const int count : {0, 7, 9}) {
        SCOPED_TRACE(count);
        auto other = itemsOf(count);
        // New names make a partial write visible: with the usual ones, slot 3 would read the same
        // whether or not the refused list had reached it.
        for (auto& item : other) item.name = "别的";
        EXPECT_FALSE(welfare->bindItems(other));
        EXPECT_EQ(welfare->welfarecellArray()[3]->name().text(), "奖3 * 4");
    }

    ring = makeView<View>({0, 0, L(265), L(285)});
    auto bug = wheel(bugWheel());
    ASSERT_TRUE(bug->bindItems(itemsOf(8)));
    // The bug wheel writes the name without its amount and marks its slots with type 15, where the
    // welfare wheel has 0.
    EXPECT_EQ(bug->welfarecellArray()[5]->name().text(), "奖5");
    EXPECT_EQ(bug->welfarecellArray()[5]->type(), 15);
}

TEST_F(WheelTest, ATapOnATurnedSlotOpensItsTooltipAndALaterTapReplacesIt) {
    auto made = wheel(welfareWheel());
    ASSERT_TRUE(made->bindItems(itemsOf(8)));
    // Slot 3 is turned by 135 degrees, so the tap has to be carried through the slot's turn to
    // find its button.
    ASSERT_TRUE(tap("gx.wheel.slot.3.tips"));
    std::vector<GXFloatTipView*> tips;
    for (const auto& view : cell->subviews())
        if (auto* tip = dynamic_cast<GXFloatTipView*>(view.get())) tips.push_back(tip);
    ASSERT_EQ(tips.size(), 1u);
    ASSERT_TRUE(tips.front()->model());
    EXPECT_EQ(tips.front()->model()->name, "奖3");
    EXPECT_EQ(tips.front()->titleLabel().text(), "奖3 * 4");

    // Two seconds on, the first tip is still up, as tips last 3 s. Finding one tip after the next
    // tap therefore means it was replaced and had not simply run out.
    loop.advance(2);
    ASSERT_TRUE(tap("gx.wheel.slot.5.tips"));
    tips.clear();
    for (const auto& view : cell->subviews())
        if (auto* tip = dynamic_cast<GXFloatTipView*>(view.get())) tips.push_back(tip);
    ASSERT_EQ(tips.size(), 1u);
    EXPECT_EQ(tips.front()->model()->name, "奖5");
    // Slot 5 sits low on the ring: its tip is kept above design y 367 and moved 55 right.
    const auto& anchor = made->welfarecellArray()[5]->tipsBtn();
    // The button's box is converted to the cell's coordinates, in which the tip's frame is given.
    const auto at = anchor.convertRect(anchor.bounds(), cell.get());
    const auto frame = tips.front()->frame();
    EXPECT_NEAR(frame.minX(), at.minX() + L(55), 1e-6);
    // The tip starts level with the button unless it would reach below 367. One that is 60 high,
    // for example, can start at 307 at the lowest.
    EXPECT_NEAR(frame.minY(), std::min(at.minY(), L(367) - frame.size.height), 1e-6);
    EXPECT_LE(frame.maxY(), L(367) + 1e-6);

    loop.advance(3);
    loop.runUntilIdle();
    // The content view is what remains in the cell, and its kind is the plain "View".
    for (const auto& view : cell->subviews()) EXPECT_EQ(view->kind(), "View") << "every tip went after 3 s";
}

TEST_F(WheelTest, ThePopUpListsEveryItemAndItsButtonsCloseIt) {
    struct Case {
        std::int64_t type;
        std::string title;
        std::string art;
    };
    for (const Case& c : std::vector<Case>{{12, "确定", "GXFUNSDK.bundle/portrait/frame_tablegift"},
                                           {15, "再抽一次", "GXFUNSDK.bundle/portrait/frame_tablebuggift"}}) {
        SCOPED_TRACE(c.type);
        auto pop = std::make_shared<GXTurnTableGiftView>(services.kit);
        pop->binData(itemsOf(7), c.type);
        pop->show();
        loop.runUntilIdle();
        ASSERT_NE(pop->sureBtn().currentAttributedTitle(), nullptr);
        EXPECT_EQ(pop->sureBtn().currentAttributedTitle()->utf8(), c.title);
        EXPECT_EQ(pop->backBg().imageName(), c.art);
        // Lays the cells out first, because cellForItem is then asked for all seven.
        pop->collectionView().layoutVisibleCells();
        EXPECT_EQ(pop->collectionView().numberOfItems(0), 7);
        for (int k = 0; k < 7; ++k) {
            auto* cellK = dynamic_cast<GXJHTurnTableGiftCell*>(pop->collectionView().cellForItem({0, k}));
            ASSERT_NE(cellK, nullptr) << k;
            EXPECT_EQ(cellK->cellBtn().model()->name, "奖" + std::to_string(k));
        }
        // The cover around the pop-up takes touches and does nothing.
        EXPECT_EQ(window->hitTest({2, 2}), pop->coverView());
        EXPECT_TRUE(app.windows().tap({2, 2}));
        loop.runUntilIdle();
        EXPECT_EQ(popUps().size(), 1u);
        int closes = 0;
        pop->setCloseBlock([&] { ++closes; });
        ASSERT_TRUE(tap("gx.turnGift.close"));
        EXPECT_EQ(closes, 1);
        EXPECT_TRUE(popUps().empty());
        // The cover is a view of its own and must leave with the pop-up, or it would go on taking
        // the touches of the page.
        EXPECT_EQ(pop->coverView()->superview(), nullptr);
    }
}

TEST_F(WheelTest, TapsOnDrawAgainSettleIntoOneDrawASecondAfterTheLastEvenAcrossAClose) {
    auto pop = std::make_shared<GXTurnTableGiftView>(services.kit);
    pop->binData(itemsOf(2), GXTurnTableGiftView::kBugType);
    int draws = 0, closes = 0;
    pop->setMoreBlock([&] { ++draws; });
    pop->setCloseBlock([&] { ++closes; });
    pop->show();
    loop.runUntilIdle();
    ASSERT_TRUE(tap("gx.turnGift.sure"));
    loop.advance(0.5);
    loop.runUntilIdle();
    ASSERT_TRUE(tap("gx.turnGift.sure"));
    loop.advance(0.9);
    loop.runUntilIdle();
    EXPECT_EQ(draws, 0) << "the second tap restarted the wait";
    ASSERT_TRUE(tap("gx.turnGift.close"));
    EXPECT_EQ(closes, 1) << "the close runs its block at once";
    EXPECT_TRUE(popUps().empty());
    loop.advance(0.1);
    loop.runUntilIdle();
    EXPECT_EQ(draws, 1) << "the pending draw still starts";
    loop.advance(2);
    loop.runUntilIdle();
    EXPECT_EQ(draws, 1);

    // The other wheels' confirm closes at once.
    auto plain = std::make_shared<GXTurnTableGiftView>(services.kit);
    // With type 12 the same button runs the more block within the tap, without the clock moving,
    // and closes the pop-up.
    plain->binData(itemsOf(1), 12);
    int mores = 0;
    plain->setMoreBlock([&] { ++mores; });
    plain->show();
    loop.runUntilIdle();
    ASSERT_TRUE(tap("gx.turnGift.sure"));
    EXPECT_EQ(mores, 1);
    EXPECT_TRUE(popUps().empty());
}

}  // namespace

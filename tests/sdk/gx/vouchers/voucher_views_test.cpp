// The voucher rows and pop-ups: the recommendation row shown per bound list, the list row in
// both bindings, the notice, list and rule pop-ups laid out on the key window, and the titles the
// exchange, search and record pop-ups open under.
#include "sdk/gx/vouchers/exchange_view.h"
#include "sdk/gx/vouchers/voucher_common_cell.h"
#include "sdk/gx/vouchers/voucher_list_popups.h"
#include "sdk/gx/vouchers/voucher_pop_view.h"
#include "sdk/gx/vouchers/voucher_recommend_cell.h"
#include "sdk/gx/vouchers/voucher_rule_view.h"

#include "tests/sdk/gx/vouchers/voucher_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace gx;
using namespace gx::testing;
using platform::ui::Rect;

namespace {

// Builds each row and pop-up on its own, binds it to a list from this helper, and compares frames,
// texts and hidden flags with the design's numbers. Entry i carries i in its names and id, so a
// text such as "游戏2" or an id "2" tells which entry reached a view. Rows are tested without a
// window, while pop-ups are put on the key window by show() and leave it after a tap and a run of
// the loop. The last test instead renders the frame art and counts the pixels of its title.
std::vector<GXJHVoucherListModel> entries(int count) {
    std::vector<GXJHVoucherListModel> list;
    for (int i = 1; i <= count; ++i)
        list.push_back({"旧名" + std::to_string(i), "游戏" + std::to_string(i), "", std::to_string(i), "状态"});
    return list;
}

struct VoucherViewsTest : ::testing::Test, VoucherFixture {};

TEST_F(VoucherViewsTest, TheRecommendationRowShowsOneItemPerGameOfTheLastList) {
    for (const auto& screen : {landscapeScreen(), portraitScreen()}) {
        use(screen);
        const double s = 1;  // both design screens
        auto row = std::make_shared<GXVoucherRecommendCell>(page.view);
        // The four items exist before any list is bound and start hidden; binding fills and shows
        // them but makes no new ones.
        ASSERT_EQ(row->listArray().size(), 4u);
        for (std::size_t i = 0; i < 4; ++i) {
            // The step between items depends on the way the screen is held: the third item starts
            // at 25 + 220 = 245 in landscape and at 15 + 196 = 211 in portrait.
            const double x = screen.isLandscape() ? 25 + 110.0 * i : 15 + 98.0 * i;
            expectFrame(row->listArray()[i]->frame(), {x * s, 0, 90 * s, 124 * s}, "item " + std::to_string(i));
            EXPECT_TRUE(row->listArray()[i]->hidden());
        }
        // The same row is bound again and again with longer and shorter lists. Going from 4 to 1
        // must hide the items that the longer list had shown, and 0 must hide them all.
        for (const int count : {2, 4, 1, 0}) {
            SCOPED_TRACE(count);
            const auto list = entries(count);
            row->binData(list);
            for (int i = 0; i < 4; ++i) {
                const auto& item = *row->listArray()[static_cast<std::size_t>(i)];
                EXPECT_EQ(item.hidden(), i >= count) << i;
                if (i < count) {
                    EXPECT_EQ(item.oldnameLabel().text(), "旧名" + std::to_string(i + 1));
                    EXPECT_EQ(item.nameLabel().text(), "游戏" + std::to_string(i + 1));
                    EXPECT_EQ(item.icon().imageName(), kVoucherIconPlaceholder) << "an empty icon address";
                }
            }
        }
    }
}

TEST_F(VoucherViewsTest, AnItemsButtonHandsItsGameUpOnlyWhenTheRowHasABlock) {
    auto row = std::make_shared<GXVoucherRecommendCell>(page.view);
    row->binData(entries(3));
    row->listArray()[1]->exchangeBtnClick();  // no block: nothing
    std::vector<std::string> picked;
    row->cellBlock = [&](const GXJHVoucherListModel& game) { picked.push_back(game.ID.value_or("")); };
    // Sent as a control event to prove that the button is wired to the handler; the next item
    // calls the handler directly. Item 1 holds the second entry, so the id handed up is "2".
    row->listArray()[1]->exchangeBtn().sendActions(platform::ui::ControlEvent::TouchUpInside);
    row->listArray()[2]->exchangeBtnClick();
    EXPECT_EQ(picked, (std::vector<std::string>{"2", "3"}));
}

TEST_F(VoucherViewsTest, TheListRowLaysOutByWidthAndBindsTwoWays) {
    for (const auto& screen : {landscapeScreen(), portraitScreen()}) {
        use(screen);
        auto cell = std::make_shared<GXVoucherCommonCell>(page.view);
        cell->setFrame({0, 0, 300, 66});
        // The frame comes first, since the content is fitted to it and the layout then works from
        // that width of 300.
        cell->fitContent();
        cell->layoutSubviews();
        const double W = 300;
        // The width is W - 20 = 280 either way; only the left inset changes, so the background
        // ends at 300 in landscape and at 290 in portrait.
        expectFrame(cell->contentBg().frame(), {screen.isLandscape() ? 20.0 : 10.0, 0, W - 20, 60}, "contentBg");
        expectFrame(cell->icon().frame(), {30, 10, 40, 40}, "icon");
        expectFrame(cell->exchangeBtn().frame(), {W - 93, 20, 58, 20}, "exchangeBtn");
        // The names end 4 before the exchange button; a record row without the button keeps the full width.
        expectFrame(cell->oldnameLabel().frame(), {66, 16, W - 163, 15}, "oldname");
        // The name runs from 66 to 66 + 137 = 203, and the button starts at 300 - 93 = 207.
        expectFrame(cell->nameLabel().frame(), {66, 30, W - 163, 20}, "name");

        const auto game = entries(1)[0];
        cell->binData(game);
        EXPECT_EQ(cell->oldnameLabel().text(), "旧名1");
        EXPECT_EQ(cell->nameLabel().text(), "游戏1");
        EXPECT_FALSE(cell->exchangeBtn().hidden());
        std::string picked;
        // The block is set after the binding, so the row has to read it at the click.
        cell->cellBlock = [&](const GXJHVoucherListModel& g) { picked = g.ID.value_or(""); };
        cell->exchangeBtnClick();
        EXPECT_EQ(picked, "1");

        auto record = std::make_shared<GXVoucherCommonCell>(page.view);
        record->binRecData(game);
        // A record moves the texts by one: the game's name takes the label of the old name, and
        // the state takes the label of the name.
        EXPECT_EQ(record->oldnameLabel().text(), "游戏1");
        EXPECT_EQ(record->nameLabel().text(), "状态");
        EXPECT_TRUE(record->exchangeBtn().hidden());
        record->setFrame({0, 0, 300, 66});
        record->fitContent();
        record->layoutSubviews();
        // Without the button the name may run on to 66 + 156 = 222, past the place where the
        // button would start.
        expectFrame(record->nameLabel().frame(), {66, 30, W - 144, 20}, "record name");
        // A record binding keeps no game in the row, unlike binData(), so there is nothing to hand
        // up for an exchange.
        EXPECT_FALSE(record->vlmodel().has_value());
    }
}

TEST_F(VoucherViewsTest, ThePopUpsLieCentredOnTheKeyWindowAndTheirCloseOnlyCloses) {
    for (const auto& screen : {landscapeScreen(), portraitScreen()}) {
        use(screen);
        const Rect b = screen.bounds;
        // For the notice of 320 x 206 this gives an origin of (173.5, 84.5) in landscape and
        // (27.5, 230.5) in portrait.
        const auto centred = [&](double w, double h) {
            return Rect{(b.size.width - w) / 2, (b.size.height - h) / 2, w, h};
        };
        auto notice = std::make_shared<GXVoucherPopView>(page.view);
        notice->show();
        expectFrame(notice->frame(), centred(320, 206), "notice");
        // The art starts 26 below the pop-up's top and reaches its bottom: 26 + 180 = 206.
        expectFrame(notice->backBg().frame(), {0, 26, 320, 180}, "notice frame art");
        expectFrame(notice->contentBg().frame(), {22, 74, 320 - 42, 25}, "voucher art");
        EXPECT_EQ(notice->titleBg().superview(), &notice->backBg());
        EXPECT_FALSE(notice->backBg().imageMissing());

        auto records = std::make_shared<GXRecordListView>(page.view);
        records->bindListData({});
        records->show();
        expectFrame(records->frame(), centred(320, 286), "records");
        expectFrame(records->nolistLabel().frame(), {80, 140, 200, 46}, "records empty text");
        expectFrame(records->tableView().frame(), {0, 65, 300, 170}, "records table");

        auto search = std::make_shared<GXSearResultView>(page.view);
        search->bindListData(entries(2));
        search->show();
        EXPECT_TRUE(search->nolistLabel().hidden());
        expectFrame(search->nolistLabel().frame(), {50, 120, 255, 46}, "search empty text");

        auto rules = std::make_shared<GXJHVoucherRuleView>(page.view);
        int closes = 0;
        rules->closeBlock = [&] { ++closes; };
        rules->show();
        expectFrame(rules->frame(), centred(360, 286), "rules");
        // In landscape the button is a child of the pop-up itself, in portrait of its frame art.
        // Its own frame is therefore relative to different parents, and the next check converts it
        // to the pop-up's coordinates.
        EXPECT_EQ(rules->closeBtn().superview(), screen.isLandscape() ? static_cast<platform::ui::View*>(rules.get())
                                                                      : &rules->backBg());
        expectFrame(rules->closeBtn().convertRect(rules->closeBtn().bounds(), rules.get()), {315, 20, 36, 36},
                    "the close button in the same place");

        // The rule pop-up's cover is dimmed; the others' are clear.
        const auto& views = window->subviews();
        // Only direct children of the window are counted, so the close buttons inside the pop-ups
        // do not add to the four covers, one for each pop-up still open.
        std::size_t covers = 0;
        for (const auto& view : views)
            if (view->kind() == "Button") ++covers;
        EXPECT_EQ(covers, 4u);

        // The front pop-up first: each close takes its own pop-up and cover away.
        ASSERT_TRUE(tapOn(rules->closeBtn()));
        // The loop must finish the dismissal before the next tap, or the cover that is leaving
        // could still lie over the pop-up below and take the touch.
        loop.runUntilIdle();
        EXPECT_EQ(rules->superview(), nullptr);
        EXPECT_EQ(closes, 0) << "the rule pop-up never calls its block";
        ASSERT_TRUE(tapOn(search->closeBtn()));
        loop.runUntilIdle();
        ASSERT_TRUE(tapOn(records->closeBtn()));
        loop.runUntilIdle();
        ASSERT_TRUE(tapOn(notice->closeBtn()));
        loop.runUntilIdle();
        EXPECT_TRUE(window->subviews().empty()) << "covers and pop-ups all gone";
    }
}

// Each pop-up's frame art carries its title on a band above its content, between its left edge
// and the close button: a pop-up does not open as an untitled box.
TEST_F(VoucherViewsTest, TheExchangeSearchAndRecordPopUpsOpenUnderATitle) {
    const platform::ui::Renderer renderer{*kit.fonts, images};
    // None of the three is shown: their frame art is rendered straight after construction, so the
    // title must not depend on show() or on a bound list.
    const auto exchange = std::make_shared<GXJHExchangeView>(page);
    const auto search = std::make_shared<GXSearResultView>(page.view);
    const auto records = std::make_shared<GXRecordListView>(page.view);
    // The list holds plain pointers into the pop-ups, which the shared pointers above keep alive
    // through the loop.
    for (const auto& [name, frame] : std::vector<std::pair<std::string, platform::ui::ImageView*>>{
             {"exchange", &exchange->backBg()}, {"search", &search->backBg()}, {"records", &records->backBg()}}) {
        SCOPED_TRACE(name);
        ASSERT_FALSE(frame->imageMissing());
        // Two pixels to a point, so the half-point steps of the scan below visit each pixel of the
        // band once.
        const double scale = 2;
        const platform::ui::RgbaPixels shown = renderer.render(*frame, scale);
        // Turns a point into the address of its pixel in rows of four-byte RGBA: (160, 200) is
        // column 320 of row 400. There is no bounds check, so the points asked for must lie inside
        // the rendered frame.
        const auto at = [&](double x, double y) {
            return &shown.pixels[(static_cast<size_t>(y * scale) * static_cast<size_t>(shown.width) +
                                  static_cast<size_t>(x * scale)) * 4];
        };
        // The frame's own ground, well inside it below the band.
        const uint8_t* ground = at(160, 200);
        size_t ink = 0, all = 0;
        for (double y = 6; y < 32; y += 0.5)
            for (double x = 90; x < 230; x += 0.5, ++all) {
                const uint8_t* p = at(x, y);
                // The largest difference in red, green or blue decides, and alpha is ignored. A
                // difference of exactly 48 still counts as ground, which leaves room for shading
                // in the art.
                const int far = std::max({std::abs(p[0] - ground[0]), std::abs(p[1] - ground[1]), std::abs(p[2] - ground[2])});
                ink += far > 48;
            }
        // The band has 52 rows of 280 pixels, 14560 in all, so more than 2912 must stand out. A
        // plain band, or one with a few stray marks, stays below that.
        EXPECT_GT(ink, all / 5) << ink << " of " << all << " pixels of the title band stand out from the frame";
    }
}

}  // namespace

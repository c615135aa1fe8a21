// The optional-gift chooser: its panel and grid on several screens with 0, 3 and 10 choices, the
// records all marked chosen, the cover and close button around it, a choice that closes first and
// then reports the very record, and a close that reports nothing.
#include "sdk/gx/views/optional_gift_view.h"

#include "tests/sdk/gx/views/views_fixture.h"

#include <gtest/gtest.h>

using namespace gx;
using namespace gx::testing;

namespace {

using Record = GXJHOptionalGiftView::Record;

// The states run through 0 to 4 in turn, so the chooser's marking shows up as a change on all
// records but those that start at 2. Amounts start at 1.
std::vector<Record> choices(size_t count) {
    std::vector<Record> records;
    for (size_t i = 0; i < count; ++i) {
        auto record = std::make_shared<Optional_Gift>();
        record->name = "自选" + std::to_string(i);
        record->amount = static_cast<std::int64_t>(i + 1);
        record->mid = "m" + std::to_string(i);
        record->state = static_cast<std::int64_t>(i % 5);
        records.push_back(record);
    }
    return records;
}

// The chooser is kept between calls of open(), as its owner would keep it. A test that loops over
// screens must reset it, or the panel built for the screen before is used again.
struct OptionalGiftViewTest : ::testing::Test, ViewsFixture {
    std::shared_ptr<GXJHOptionalGiftView> chooser;
    // Holds the reported records themselves, in the order of the reports, so that they can be
    // compared by identity.
    std::vector<Record> chosen;
    // Whether the panel was already off the window when the choice was reported.
    std::vector<bool> closedBeforeReport;

    // Follows the order list, block, show. The block captures the fixture and not a shared pointer
    // to the chooser; otherwise the chooser would keep itself alive and could not be dropped.
    std::shared_ptr<GXJHOptionalGiftView> open(const std::vector<Record>& list) {
        if (!chooser) chooser = std::make_shared<GXJHOptionalGiftView>(kit());
        chooser->setGiftArray(list);
        chooser->setChooseBlock([this](const Record& record) {
            chosen.push_back(record);
            // Checked inside the block, because afterwards one could not tell whether closing came
            // before or after the report. The cover is dereferenced here, so coverView() has to
            // keep returning it after it has left the window.
            closedBeforeReport.push_back(chooser->superview() == nullptr && chooser->closeBtn().superview() == nullptr &&
                                         chooser->coverView()->superview() == nullptr);
        });
        chooser->show();
        return chooser;
    }
};

TEST_F(OptionalGiftViewTest, ThePanelAndGridFollowTheirFormulasForZeroThreeAndTenChoices) {
    struct Count {
        size_t count;
        // The number of complete rows of three, so 10 choices give 3. It is a double because it
        // goes straight into the height formula.
        double fullRows;
    };
    for (const ScreenCase& c : screenCases()) {
        for (const Count& n : {Count{0, 0}, Count{3, 1}, Count{10, 3}}) {
            SCOPED_TRACE(c.name + " choices " + std::to_string(n.count));
            use(c.screen);
            auto view = std::make_shared<GXJHOptionalGiftView>(kit());
            // Until it is shown the panel sits at the origin; show() is what centres it.
            expectFrame(view->giftView().frame(), {0, 0, c.S(320), c.S(230)}, "panel");
            EXPECT_EQ(view->giftView().imageName(), "GXFUNSDK.bundle/gifts/time_gift_selectbg");
            EXPECT_FALSE(view->giftView().imageMissing());
            EXPECT_TRUE(view->giftView().userInteractionEnabled());
            EXPECT_EQ(view->scrollView().superview(), &view->giftView());
            expectFrame(view->scrollView().frame(),
                        {c.S(43), c.S(40), c.S(260), c.landscape() ? c.L(150) : c.P(145)}, "grid");
            // This is the content height before any list is set; setGiftArray replaces it.
            EXPECT_NEAR(view->scrollView().contentSize().height, c.S(145), 1e-9);
            EXPECT_EQ(view->closeBtn().superview(), nullptr) << "not a subview of the chooser";

            const auto list = choices(n.count);
            view->setGiftArray(list);
            // Comparing vectors of shared pointers compares addresses, so equal copies of the
            // records would fail.
            EXPECT_EQ(view->giftArray(), list) << "the same records";
            const auto& tiles = view->scrollView().subviews();
            // The loop below indexes both tiles and list, so a wrong count has to end the test
            // here.
            ASSERT_EQ(tiles.size(), n.count);
            for (size_t i = 0; i < n.count; ++i) {
                // The kind is asserted first because the static_cast below checks nothing itself.
                ASSERT_EQ(tiles[i]->kind(), "GXJHFixButton");
                const auto& tile = static_cast<const GXJHFixButton&>(*tiles[i]);
                EXPECT_EQ(tile.model(), list[i]);
                // setGiftArray writes 2 into the caller's own records, whatever state they came
                // with. The visible count and the hidden mask are the look of state 2.
                EXPECT_EQ(list[i]->state, 2) << "every record is marked chosen";
                EXPECT_FALSE(tile.num().hidden());
                EXPECT_TRUE(tile.maskingIcon().hidden());
                // Three columns, filled row by row; i / 3 is a whole-number division. Tile 4 is in
                // column 1 and row 1 and so starts at S(93), S(75).
                expectFrame(tile.frame(), {c.S(93.0 * (i % 3)), c.S(75.0 * (i / 3)), c.S(50), c.S(65)},
                            "tile " + std::to_string(i));
                // Portrait tiles get the larger layout of the second binding.
                EXPECT_DOUBLE_EQ(tile.num().style().fontSize, c.S(8));
                expectFrame(tile.iconBg().frame(), {0, 0, c.S(48), c.S(48)}, "tile frame");
            }
            // The content height counts one row more than the complete ones. With unscaled values
            // 0, 3 and 10 choices give 93, 186 and 372 in landscape, and 72, 144 and 288 in
            // portrait.
            const double rowHeight = c.landscape() ? c.L(93) : c.P(72);
            EXPECT_NEAR(view->scrollView().contentSize().height, rowHeight * (n.fullRows + 1), 1e-9);
            EXPECT_NEAR(view->scrollView().contentSize().width, c.S(260), 1e-9);
        }
    }
}

// Tiles are 75 apart, but a portrait row counts only 72 towards the content height. The tenth tile
// is in row 3, starts at 3 * 75 = 225 and ends at 290, while the content ends at 4 * 72 = 288.
TEST_F(OptionalGiftViewTest, TenChoicesInPortraitCutTheLastRowByTwoUnits) {
    use(screenCases()[1].screen);
    auto view = std::make_shared<GXJHOptionalGiftView>(kit());
    view->setGiftArray(choices(10));
    const auto& last = *view->scrollView().subviews().back();
    EXPECT_EQ(last.frame().minY(), 225);
    EXPECT_EQ(view->scrollView().contentSize().height, 288);
    EXPECT_EQ(last.frame().maxY() - view->scrollView().contentSize().height, 2);
}

TEST_F(OptionalGiftViewTest, ShowPutsCoverPanelAndCloseButtonOnTheKeyWindow) {
    for (const ScreenCase& c : screenCases()) {
        SCOPED_TRACE(c.name);
        use(c.screen);
        // Makes open() build a new chooser under the screen just set.
        chooser.reset();
        open(choices(3));
        // The order matters: the cover goes below the panel, and the close button comes last
        // because it overlaps the panel's upper right corner.
        EXPECT_EQ(kindsIn(*window), (std::vector<std::string>{"Button", "GXJHOptionalGiftView", "Button"}));
        platform::ui::Button* cover = chooser->coverView();
        ASSERT_NE(cover, nullptr);
        EXPECT_EQ(window->subviews()[0].get(), cover);
        EXPECT_EQ(window->subviews()[2].get(), &chooser->closeBtn());
        expectFrame(cover->frame(), c.screen.bounds, "cover");
        EXPECT_EQ(cover->backgroundColor().text(), platform::ui::Color::rgb(0, 0, 0, 0.5).text());
        ASSERT_EQ(cover->subviews().size(), 1u);
        EXPECT_EQ(cover->subviews()[0]->kind(), "BlurView");
        EXPECT_DOUBLE_EQ(cover->subviews()[0]->alpha(), 0.5);
        const double w = c.S(320), h = c.S(230);
        // The panel is centred in the screen. On one of 667 by 375 with unscaled values it starts
        // at 173.5, 72.5, and the close button at 453.5, 62.5, that is 10 above the panel's top
        // edge.
        const platform::ui::Rect panel{(c.screen.bounds.size.width - w) / 2, (c.screen.bounds.size.height - h) / 2, w, h};
        expectFrame(chooser->frame(), panel, "chooser");
        expectFrame(chooser->closeBtn().frame(), {panel.maxX() - c.S(40), panel.minY() - c.S(10), c.S(36), c.S(36)}, "close");
        EXPECT_EQ(chooser->closeBtn().currentBackgroundImageName(), "GXFUNSDK.bundle/gifts/time_gift_selectclose");

        // The cover takes a tap and does nothing with it.
        EXPECT_TRUE(app.windows().tap({1, c.screen.bounds.size.height - 1}));
        // Runs whatever the tap may have queued, so that a delayed close or report would show in
        // the checks that follow.
        loop.runUntilIdle();
        EXPECT_EQ(chooser->superview(), window.get());
        EXPECT_TRUE(chosen.empty());

        // Closing reports nothing and removes all three at once.
        ASSERT_TRUE(tapOn(chooser->closeBtn()));
        // Checked before the loop runs: the removal has to happen within the tap itself.
        EXPECT_TRUE(window->subviews().empty());
        EXPECT_TRUE(chosen.empty());
        loop.runUntilIdle();
        EXPECT_TRUE(chosen.empty());

        // Shown again: a new cover, the same close button.
        const auto firstCover = cover->shared_from_this();
        platform::ui::Button* close = &chooser->closeBtn();
        open(choices(2));
        // firstCover still owns the old cover, so its address cannot be given to the new one and
        // comparing the pointers is conclusive.
        EXPECT_NE(chooser->coverView(), firstCover.get());
        EXPECT_EQ(&chooser->closeBtn(), close);
        // Closing by call has the same effect as the button and leaves the window empty for the
        // next screen.
        chooser->dissmiss();
        EXPECT_TRUE(window->subviews().empty());
    }
}

TEST_F(OptionalGiftViewTest, AChoiceClosesFirstAndReportsTheVeryRecord) {
    for (const ScreenCase& c : {screenCases()[0], screenCases()[1]}) {
        SCOPED_TRACE(c.name);
        use(c.screen);
        // The counts and lists below are compared as a whole, so nothing may be left from the
        // screen before.
        chooser.reset();
        chosen.clear();
        closedBeforeReport.clear();
        // The cell's own list, and the copy it hands over: the records are shared.
        const auto cellList = choices(5);
        // The first record is held back, which shifts the indexes by one: tile 2 stands for
        // cellList[3].
        open(std::vector<Record>(cellList.begin() + 1, cellList.end()));
        const auto& tiles = chooser->scrollView().subviews();
        ASSERT_EQ(tiles.size(), 4u);
        ASSERT_TRUE(tapOn(*tiles[2]));
        ASSERT_EQ(chosen.size(), 1u);
        EXPECT_EQ(chosen[0], cellList[3]) << "identity, not a copy";
        EXPECT_EQ(closedBeforeReport, (std::vector<bool>{true}));
        EXPECT_TRUE(window->subviews().empty());
        EXPECT_EQ(cellList[0]->state, 0) << "a record not handed over keeps its state";
        // This record started with state 4, so the 2 can only come from the marking.
        EXPECT_EQ(cellList[4]->state, 2) << "one handed over but not chosen is marked too";

        // The kept chooser serves the next choice with a fresh list.
        open(std::vector<Record>{cellList[0]});
        // The four tiles of the earlier list are gone; a new list replaces the grid and does not
        // add to it.
        ASSERT_EQ(chooser->scrollView().subviews().size(), 1u);
        ASSERT_TRUE(tapOn(*chooser->scrollView().subviews()[0]));
        ASSERT_EQ(chosen.size(), 2u);
        EXPECT_EQ(chosen[1], cellList[0]);
        EXPECT_EQ(closedBeforeReport, (std::vector<bool>{true, true}));
    }
}

// With no tiles the content still has the height of one row, (0 + 1) * 93. A tap on the panel
// itself is accepted but closes nothing, so the close button is the way out.
TEST_F(OptionalGiftViewTest, AnEmptyListOnlyLetsThePlayerClose) {
    use(screenCases()[0].screen);
    open({});
    EXPECT_TRUE(chooser->scrollView().subviews().empty());
    EXPECT_NEAR(chooser->scrollView().contentSize().height, 93, 1e-9);
    EXPECT_TRUE(tapOn(chooser->giftView()));
    EXPECT_EQ(chooser->superview(), window.get());
    ASSERT_TRUE(tapOn(chooser->closeBtn()));
    EXPECT_TRUE(window->subviews().empty());
    EXPECT_TRUE(chosen.empty());
}

// The close button is a subview of the window and not of the chooser, so removing the panel and
// the cover leaves it standing. Destroying the chooser has to take it away.
TEST_F(OptionalGiftViewTest, AChooserDroppedWhileShownTakesItsCloseButtonAlong) {
    use(screenCases()[0].screen);
    open(choices(2));
    chooser->removeFromSuperview();
    // Has to come before the reset, as the cover is reached through the chooser.
    chooser->coverView()->removeFromSuperview();
    std::weak_ptr<platform::ui::View> gone = chooser;
    chooser.reset();
    // Proves that the fixture held the last owner: neither the window nor the close button's own
    // action keeps the chooser alive.
    EXPECT_TRUE(gone.expired());
    EXPECT_TRUE(window->subviews().empty()) << "no close button left behind that would act on nothing";
}

}  // namespace

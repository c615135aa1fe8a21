// The reward pop-up: its parts laid out from the table on several screens, the row of reward
// tiles, the cover that swallows taps, and the two ways out (close: no callback; confirm: the
// callback first, the removal on the loop's next turn).
#include "sdk/gx/views/common_gift_view.h"

#include "sdk/gx/views/prop_buttons.h"

#include "tests/sdk/gx/views/views_fixture.h"

#include "platform/ui/blur_view.h"

#include <gtest/gtest.h>

using namespace gx;
using namespace gx::testing;

namespace {

// Builds the reward pop-up on a range of screens and checks its parts, its row of tiles and how it
// comes and goes. Items pass from rewards() through binData() into the tiles, and show() puts a
// cover and then the pop-up on the window. Every way out only posts the removal, so a test must
// let the loop run before it expects an empty window. The pop-up is created after the screen is
// chosen, because its frames are in units of that screen.
std::vector<Items> rewards(size_t count) {
    std::vector<Items> items(count);
    for (size_t i = 0; i < count; ++i) {
        items[i].name = "奖励" + std::to_string(i);
        // Amounts run 0, 10, 20 and so on, so the first tile also covers an amount of zero, which
        // is still written as "0".
        items[i].amount = static_cast<std::int64_t>(i * 10);
        items[i].desc = "说明";
    }
    return items;
}

struct CommonGiftViewTest : ::testing::Test, ViewsFixture {
    // Returns a shared pointer so that the test can go on reading the pop-up and its cover after
    // both have left the window. A close block may be set after this, as it is needed only when a
    // button is tapped.
    std::shared_ptr<GXCommonGiftView> showPopUp(size_t count) {
        auto pop = std::make_shared<GXCommonGiftView>(kit());
        pop->binData(rewards(count));
        pop->show();
        return pop;
    }
};

TEST_F(CommonGiftViewTest, ThePartsFollowTheLayoutTableOnEveryScreen) {
    for (const ScreenCase& c : screenCases()) {
        SCOPED_TRACE(c.name);
        use(c.screen);
        // Neither bound nor shown: the constructor alone must have laid out all the parts.
        auto pop = std::make_shared<GXCommonGiftView>(kit());
        const nlohmann::json dump = platform::ui::dumpTree(*pop);
        EXPECT_EQ(dump["kind"], "GXCommonGiftView");
        const auto& parts = dump["subviews"];
        std::vector<std::string> ids;
        for (const auto& part : parts) ids.push_back(part["id"]);
        // Ids are listed from back to front. In landscape the close button is the pop-up's last
        // child, while in portrait it belongs to the background and is missing from this list.
        if (c.landscape()) {
            EXPECT_EQ(ids, (std::vector<std::string>{"gx.reward.background", "gx.reward.message.panel", "gx.reward.message",
                                                     "gx.reward.items", "gx.reward.sure", "gx.reward.close"}))
                << "the close button in front";
        } else {
            EXPECT_EQ(ids, (std::vector<std::string>{"gx.reward.background", "gx.reward.message.panel", "gx.reward.message",
                                                     "gx.reward.items", "gx.reward.sure"}));
            ASSERT_EQ(parts[0]["subviews"].size(), 1u);
            EXPECT_EQ(parts[0]["subviews"][0]["id"], "gx.reward.close") << "on the background in portrait";
        }
        // The cast gives both branches the same pointer type, without which the conditional would
        // not compile.
        EXPECT_EQ(pop->closeBtn().superview(), c.landscape() ? static_cast<platform::ui::View*>(pop.get()) : &pop->backBg());
        expectFrame(pop->backBg().frame(), {0, 0, c.S(360), c.S(286)}, "backBg");
        // One frame serves both orientations, since the background starts at (0, 0) and its
        // coordinates match the pop-up's.
        expectFrame(pop->closeBtn().frame(), {c.S(315), c.S(20), c.S(36), c.S(36)}, "closeBtn");
        expectFrame(pop->contentBg().frame(), {c.S(40), c.S(70), c.S(280), c.S(70)}, "contentBg");
        expectFrame(pop->content().frame(), {c.S(40), c.S(70), c.S(280), c.S(70)}, "content");
        expectFrame(pop->scrollView().frame(), {c.S(30), c.S(155), c.S(300), c.S(65)}, "scrollView");
        expectFrame(pop->sureBtn().frame(), {c.S(145), c.S(248), c.S(75), c.S(26)}, "sureBtn");
        // Before any binding the content is as wide as the row itself. binData() then sets it to
        // 60 units for each item, which is 0 for an empty list.
        EXPECT_NEAR(pop->scrollView().contentSize().width, c.S(300), 1e-9);

        EXPECT_EQ(parts[0]["image"], "GXFUNSDK.bundle/portrait/frame_propsbg");
        EXPECT_TRUE(pop->backBg().userInteractionEnabled());
        EXPECT_FALSE(pop->backBg().imageMissing());
        EXPECT_EQ(pop->contentBg().backgroundColor().text(), platform::ui::Color::rgb(250, 235, 211).text());
        EXPECT_EQ(pop->contentBg().cornerRadius(), 4);
        EXPECT_TRUE(pop->contentBg().clipsToBounds());
        EXPECT_EQ(pop->content().text(), "恭喜获得丰厚奖励, 请前往邮件查收。");
        EXPECT_EQ(pop->content().style().fontName, "FZLanTingKanHei-R-GBK");
        EXPECT_DOUBLE_EQ(pop->content().style().fontSize, c.S(14));
        // Zero means no limit on the lines, so the message may wrap.
        EXPECT_EQ(pop->content().numberOfLines(), 0);
        EXPECT_EQ(pop->closeBtn().currentBackgroundImageName(), "GXFUNSDK.bundle/gifts/time_gift_selectclose");
        EXPECT_EQ(pop->sureBtn().currentBackgroundImageName(), "GXFUNSDK.bundle/gifts/pop_litime_btn");
        const platform::ui::AttributedString* title = pop->sureBtn().currentAttributedTitle();
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->utf8(), "确 定");
        ASSERT_EQ(title->runs().size(), 1u);
        const platform::ui::TextAttributes& a = title->runs()[0].attributes;
        EXPECT_EQ(a.fontName, "FZZhengHeiS-B-GB");
        EXPECT_DOUBLE_EQ(*a.fontSize, c.S(14));
        EXPECT_EQ(a.color->text(), platform::ui::Color::rgb(143, 62, 13).text());
        ASSERT_TRUE(a.shadow);
        EXPECT_EQ(a.shadow->offset, (platform::ui::Size{0, 1}));
        EXPECT_EQ(a.shadow->blur, 0);
        EXPECT_EQ(a.shadow->color.text(), platform::ui::Color::rgb(252, 232, 109).text());
    }
}

TEST_F(CommonGiftViewTest, TheRewardRowHoldsOneTilePerItemAndScrollsPastFive) {
    struct Case {
        size_t count;
        bool scrolls;
    };
    for (const ScreenCase& c : screenCases()) {
        use(c.screen);
        auto pop = std::make_shared<GXCommonGiftView>(kit());
        // One pop-up bound again and again: each binding replaces the row.
        for (const Case& row : {Case{0, false}, Case{5, false}, Case{6, true}, Case{12, true}, Case{1, false}}) {
            SCOPED_TRACE(c.name + " count " + std::to_string(row.count));
            // The counts go up to 12 and then down to 1, so tiles left over from an earlier
            // binding would be noticed.
            pop->binData(rewards(row.count));
            const auto& tiles = pop->scrollView().subviews();
            ASSERT_EQ(tiles.size(), row.count);
            for (size_t i = 0; i < tiles.size(); ++i) {
                // The static_cast below checks nothing at run time, so the kind has to be
                // confirmed first, with an ASSERT that stops the test.
                ASSERT_EQ(tiles[i]->kind(), "GXJHPropsButton");
                const auto& tile = static_cast<const GXJHPropsButton&>(*tiles[i]);
                // Tiles start every 60 units and are 56 wide, leaving gaps of 4. Tile 2, for
                // example, covers 120 to 176.
                expectFrame(tile.frame(), {c.S(60.0 * i), 0, c.S(56), c.S(65)}, "tile " + std::to_string(i));
                EXPECT_FALSE(tile.userInteractionEnabled());
                ASSERT_TRUE(tile.model());
                EXPECT_EQ(tile.model()->name, "奖励" + std::to_string(i));
                EXPECT_EQ(tile.num().text(), std::to_string(i * 10));
            }
            EXPECT_NEAR(pop->scrollView().contentSize().width, c.S(60) * row.count, 1e-9);
            EXPECT_NEAR(pop->scrollView().contentSize().height, c.S(65), 1e-9);
            // Five tiles take 5 * 60 = 300 units, exactly the row's width, and do not scroll; a
            // sixth makes it 360.
            EXPECT_EQ(pop->scrollView().canScroll(), row.scrolls);
        }
    }
}

TEST_F(CommonGiftViewTest, ShowCentresThePopUpOverACoverThatSwallowsTaps) {
    for (const ScreenCase& c : screenCases()) {
        SCOPED_TRACE(c.name);
        use(c.screen);
        int closed = 0;
        auto pop = showPopUp(3);
        pop->setCloseBlock([&] { ++closed; });
        ASSERT_NE(pop->coverView(), nullptr);
        // The cover must come first, beneath the pop-up; the other way round it would swallow the
        // taps meant for the buttons.
        EXPECT_EQ(kindsIn(*window), (std::vector<std::string>{"Button", "GXCommonGiftView"}));
        EXPECT_EQ(window->subviews()[0].get(), pop->coverView());
        expectFrame(pop->coverView()->frame(), c.screen.bounds, "cover");
        EXPECT_TRUE(pop->coverView()->backgroundColor().isClear());
        ASSERT_EQ(pop->coverView()->subviews().size(), 1u);
        EXPECT_EQ(pop->coverView()->subviews()[0]->kind(), "BlurView");
        EXPECT_DOUBLE_EQ(pop->coverView()->subviews()[0]->alpha(), 0.5);
        const double w = c.S(360), h = c.S(286);
        // Centred on both axes. With a scale of 1 on a screen of 812 by 375 the origin would be
        // ((812 - 360) / 2, (375 - 286) / 2) = (226, 44.5).
        expectFrame(pop->frame(), {(c.screen.bounds.size.width - w) / 2, (c.screen.bounds.size.height - h) / 2, w, h}, "pop-up");

        // A tap beside the pop-up lands on the cover, which does nothing.
        EXPECT_TRUE(app.windows().tap({2, 2}));
        // The cover has no colour of its own, only a half-transparent blur, yet it must still be
        // the view that is hit.
        EXPECT_EQ(app.windows().hitTest({2, 2}), pop->coverView());
        loop.runUntilIdle();
        EXPECT_EQ(pop->superview(), window.get());
        EXPECT_EQ(closed, 0);

        // Shown again after closing, it brings a cover of its own.
        const auto first = pop->coverView()->shared_from_this();
        pop->dissmiss();
        loop.runUntilIdle();
        EXPECT_TRUE(window->subviews().empty());
        pop->show();
        // The old cover is still owned by first, so its address cannot be reused and comparing the
        // pointers is meaningful.
        EXPECT_NE(pop->coverView(), first.get());
        EXPECT_EQ(kindsIn(*window), (std::vector<std::string>{"Button", "GXCommonGiftView"}));
        pop->dissmiss();
        loop.runUntilIdle();
        EXPECT_TRUE(window->subviews().empty());
    }
}

TEST_F(CommonGiftViewTest, CloseLeavesOnTheNextTurnWithoutTheCallback) {
    use(screenCases()[1].screen);
    int closed = 0;
    auto pop = showPopUp(2);
    pop->setCloseBlock([&] { ++closed; });
    // Tapping does not run the posted work, which is why the pop-up can still be seen on the
    // window in the next check.
    ASSERT_TRUE(tapOn(pop->closeBtn()));
    EXPECT_EQ(pop->superview(), window.get()) << "the removal is posted";
    loop.runUntilIdle();
    EXPECT_EQ(pop->superview(), nullptr);
    // Leaving also takes the close button off its own parent, not just the pop-up off the window.
    EXPECT_EQ(pop->closeBtn().superview(), nullptr);
    EXPECT_EQ(pop->coverView()->superview(), nullptr);
    EXPECT_TRUE(window->subviews().empty());
    // The block belongs to the confirm button alone, so closing must leave the counter untouched.
    EXPECT_EQ(closed, 0);
}

TEST_F(CommonGiftViewTest, ConfirmCallsTheBlockWhileThePopUpIsStillUp) {
    for (const ScreenCase& c : {screenCases()[0], screenCases()[1]}) {
        SCOPED_TRACE(c.name);
        use(c.screen);
        // Holds one entry for each call, so a single comparison checks both how often the block
        // ran and what it saw.
        std::vector<bool> upWhenCalled;
        auto pop = showPopUp(0);
        EXPECT_TRUE(pop->scrollView().subviews().empty()) << "no items: message and an empty row";
        // Captures by reference, so the block does not own the pop-up that stores it; a copied
        // pointer would form a cycle. The entry is true only if pop-up and cover are both still
        // attached.
        pop->setCloseBlock([&] { upWhenCalled.push_back(pop->superview() != nullptr && pop->coverView()->superview()); });
        ASSERT_TRUE(tapOn(pop->sureBtn()));
        // Checked before the loop runs, so the block is called within the tap itself, ahead of the
        // posted removal.
        EXPECT_EQ(upWhenCalled, (std::vector<bool>{true}));
        loop.runUntilIdle();
        EXPECT_TRUE(window->subviews().empty());

        // Without a block the confirm button only closes.
        auto plain = showPopUp(1);
        ASSERT_TRUE(tapOn(plain->sureBtn()));
        loop.runUntilIdle();
        EXPECT_TRUE(window->subviews().empty());
        // Still one call: the second pop-up has no block, and the first one's did not run again.
        EXPECT_EQ(upWhenCalled.size(), 1u);
    }
}

}  // namespace

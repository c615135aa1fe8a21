// Scroll views, tables and collections: offsets, drags, paging, reuse, flow-layout frames and
// selection by tapping through the window stack.
#include "platform/runloop/run_loop.h"
#include "platform/ui/button.h"
#include "platform/ui/collection_view.h"
#include "platform/ui/label.h"
#include "platform/ui/renderer.h"
#include "platform/ui/table_view.h"
#include "platform/ui/tree_dump.h"
#include "platform/ui/window.h"
#include "tests/support/app_fixture.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace platform::ui;

namespace {

// A screen-sized window holding one view at the given frame.
struct Stage {
    // The screen is 375 by 667 points at scale 2 with no safe-area insets. The window below has
    // the same frame, so a touch given in screen points is also a point in the window.
    WindowStack windows{Screen{{0, 0, 375, 667}, 2, Orientation::Portrait, {}}};
    std::shared_ptr<Window> window = std::make_shared<Window>(Rect{0, 0, 375, 667});
    Stage() {
        // The window is held by its own shared pointer as well as being put on the stack, so tests
        // can add views to it and compare hit-test results against it.
        windows.add(window);
        windows.makeKey(*window);
    }
};

// Puts one table at the window's top-left corner and records what it asks for and reports. With
// 44-point rows its 375-point height shows eight whole rows and 23 points of a ninth. The closures
// capture this, so a fixture has to stay where it was built: a copy or a move would leave the
// table writing into the old object.
struct TableFixture {
    Stage stage;
    std::shared_ptr<TableView> table = makeView<TableView>({0, 0, 375, 375});
    std::vector<IndexPath> selected, deselected;
    int bindings = 0;

    explicit TableFixture(int rows, double rowHeight = 44) {
        table->setRowHeight(rowHeight);
        table->registerCell("Row", [](const std::string& id) { return std::make_shared<TableViewCell>(id); });
        // The row count is copied into the closure. A test that wants another count replaces the
        // whole closure and then reloads.
        table->dataSource.numberOfRows = [rows](TableView&, int) { return rows; };
        table->dataSource.cellForRow = [this](TableView& t, IndexPath path) {
            auto cell = t.dequeueReusableCell("Row");
            // The tag names the row a cell is bound to at the moment, so a reused cell that was
            // not bound again would show up with the tag of its former row.
            cell->setTag(1000 + path.row);
            // Counts calls for a cell, not distinct rows or cells: a row that scrolls out and back
            // in counts again.
            bindings++;
            return cell;
        };
        table->delegate.didSelectRow = [this](TableView&, IndexPath p) { selected.push_back(p); };
        table->delegate.didDeselectRow = [this](TableView&, IndexPath p) { deselected.push_back(p); };
        stage.window->addSubview(table);
        // Comes last, when the cell factory, the data source and the window are in place. The
        // first cells therefore exist when the constructor returns, and tests can call cellForRow
        // straight away.
        table->reloadData();
    }
};

}  // namespace

// On each axis the offset may run from minus the leading inset to content plus trailing inset
// minus view size. Here that is 0..200 across and 0..150 down while there are no insets.
TEST(ScrollView, OffsetsAreClampedToTheContentAndItsInsets) {
    auto scroll = makeView<ScrollView>({0, 0, 100, 100});
    scroll->setContentSize({300, 250});
    struct Case {
        const char* what;
        Insets inset;
        Point asked;
        Point expected;
    };
    // The insets are given as top, left, bottom, right. In the last case x stops at minus the left
    // inset, -20, and y at 250 + 30 - 100 = 180. A NaN on one axis becomes 0 there and leaves the
    // other axis as asked.
    const Case cases[] = {
        {"inside", {}, {50, 60}, {50, 60}},
        {"past the end", {}, {900, 900}, {200, 150}},
        {"before the start", {}, {-40, -5}, {0, 0}},
        {"not a number", {}, {NAN, 20}, {0, 20}},
        {"insets extend both ends", {10, 20, 30, 40}, {-100, 999}, {-20, 180}},
    };
    for (const Case& c : cases) {
        // The inset goes in before the offset, because the offset is clamped against the inset in
        // force at that moment.
        scroll->setContentInset(c.inset);
        scroll->setContentOffset(c.asked);
        EXPECT_EQ(scroll->contentOffset(), c.expected) << c.what;
    }
    // Content smaller than the view does not scroll at all.
    scroll->setContentInset({});
    scroll->setContentSize({50, 50});
    // No offset was set since the last case left it at (-20, 180), so changing the insets and the
    // size must itself bring the offset back into range.
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
    // With 50 points of content in a 100-point view the upper limit would be -50; it counts as 0,
    // so the range is the single point 0.
    scroll->setContentOffset({30, 30});
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
}

TEST(ScrollView, AnimatedOffsetsMoveOnTheVirtualClockAndReportTheirEnd) {
    // The manual clock moves in advance() alone, which makes the state halfway through the
    // animation repeatable. The view gets the loop by address, so the loop is declared first and
    // outlives it.
    platform::RunLoop loop(platform::RunLoop::Clock::Manual);
    auto scroll = makeView<ScrollView>({0, 0, 100, 100});
    scroll->setRunLoop(&loop);
    scroll->setContentSize({400, 100});
    std::vector<double> seen;
    int ended = 0;
    // Each report notes the offset at that moment. The list is used at the end to show that the
    // animation never stepped back.
    scroll->onDidScroll = [&](ScrollView& s) { seen.push_back(s.contentOffset().x); };
    scroll->onDidEndScrollingAnimation = [&](ScrollView&) { ended++; };

    scroll->setContentOffset({200, 0}, true);
    EXPECT_EQ(scroll->contentOffset().x, 0) << "nothing moves before the clock does";
    // Half the duration first, then a whole one: together one and a half durations, so the second
    // step runs past the end of the animation.
    ASSERT_TRUE(loop.advance(ScrollView::kAnimationSeconds / 2));
    const double halfway = scroll->contentOffset().x;
    // Only strictly between start and target is required, so the test holds for any easing curve
    // that moves forward.
    EXPECT_GT(halfway, 0);
    EXPECT_LT(halfway, 200);
    EXPECT_EQ(ended, 0);
    ASSERT_TRUE(loop.advance(ScrollView::kAnimationSeconds));
    // The animation has to land on the target exactly, although the clock overshoots its end by
    // half a duration, and its end is reported once.
    EXPECT_EQ(scroll->contentOffset().x, 200);
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << "the offset only moves forward";
    EXPECT_FALSE(scroll->isAnimating());

    // Without animation: at once, and no animation end.
    scroll->setContentOffset({50, 0});
    EXPECT_EQ(scroll->contentOffset().x, 50);
    // Gives a wrongly started animation a full second to report its end; the count must stay at
    // the 1 from the animated move.
    loop.advance(1);
    EXPECT_EQ(ended, 1);
}

TEST(ScrollView, DraggingMovesTheContentAndSubviewsAreDrawnWithTheOffset) {
    Stage stage;
    auto scroll = makeView<ScrollView>({0, 100, 200, 200});
    scroll->setContentSize({200, 1000});
    // Lies at content y 300..340, outside the first 200 points that show, so it comes into view
    // only by scrolling.
    auto label = makeView<Label>({0, 300, 200, 40});
    label->setText("第七行");
    scroll->addSubview(label);
    stage.window->addSubview(scroll);
    int scrolled = 0, began = 0;
    scroll->onDidScroll = [&](ScrollView&) { scrolled++; };
    scroll->onWillBeginDragging = [&](ScrollView&) { began++; };

    // The label lies at content y 300, below the view's 200 points: clipped, not drawn there.
    EXPECT_EQ(stage.windows.hitTest({100, 100 + 310}), stage.window.get());
    // The finger goes up 150 points in five moves of 30. The offset grows by the full 150, so
    // nothing is lost to the distance that tells a drag from a tap, and each move makes one scroll
    // report.
    ASSERT_TRUE(stage.windows.drag({100, 280}, {100, 130}, 5));
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 150}));
    EXPECT_EQ(began, 1);
    EXPECT_EQ(scrolled, 5);
    // Now at window y 100 + 300 - 150; converting and the tree dump agree.
    EXPECT_EQ(label->convertPoint({0, 0}, nullptr), (Point{0, 250}));
    const auto dump = dumpTree(*scroll);
    EXPECT_EQ(dump["contentOffset"], nlohmann::json::array({0, 150}));
    EXPECT_EQ(dump["kind"], "ScrollView");

    // Dragging past the end without bounces stops at the end.
    scroll->setBounces(false);
    // Each drag covers 180 points and the end is at 1000 - 200 = 800. From 150 the first three
    // reach 690, the fourth is cut off at 800, and the fifth starts at the end and must not move
    // at all.
    stage.windows.drag({100, 290}, {100, 110}, 3);
    stage.windows.drag({100, 290}, {100, 110}, 3);
    stage.windows.drag({100, 290}, {100, 110}, 3);
    stage.windows.drag({100, 290}, {100, 110}, 3);
    stage.windows.drag({100, 290}, {100, 110}, 3);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 800}));
    // A horizontal drag does not move content that is no wider than the view.
    stage.windows.drag({150, 200}, {20, 200}, 3);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 800}));
    // Scrolling off does not move anything.
    scroll->setScrollEnabled(false);
    // The finger goes down, towards the start of the content, where there are 800 points of room.
    // If scrolling were still on, the offset would fall to 620.
    stage.windows.drag({100, 110}, {100, 290}, 3);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 800}));
}

TEST(ScrollView, BouncesPullPastTheEdgeAndSpringBack) {
    // Springing back takes time, so the test drives the clock by hand and can look at the pulled
    // state before the return and at the result after it.
    platform::RunLoop loop(platform::RunLoop::Clock::Manual);
    Stage stage;
    auto scroll = makeView<ScrollView>({0, 0, 200, 200});
    scroll->setRunLoop(&loop);
    scroll->setContentSize({200, 600});
    stage.window->addSubview(scroll);
    int decelerated = 0;
    bool willDecelerate = false;
    // The flag says whether movement goes on after the finger lifts. It is true here because the
    // content still has to return from -50 to 0.
    scroll->onDidEndDragging = [&](ScrollView&, bool d) { willDecelerate = d; };
    scroll->onDidEndDecelerating = [&](ScrollView&) { decelerated++; };

    // The touch is sent in single phases and not with drag(), so the offset can be read while the
    // finger is still down.
    stage.windows.touchBegan({100, 50});
    stage.windows.touchMoved({100, 150});
    EXPECT_EQ(scroll->contentOffset().y, -50) << "pulled 100 points, moved half";
    stage.windows.touchEnded({100, 150});
    EXPECT_TRUE(willDecelerate);
    // Lets the spring-back run out. The offset must be exactly 0 and the end of the movement must
    // be reported once.
    loop.advance(1);
    EXPECT_EQ(scroll->contentOffset().y, 0);
    EXPECT_EQ(decelerated, 1);
}

// A release moves the pager to the page nearest to its offset. The cases share one pager and build
// on each other: each starts on the page where the one before settled, so their order matters.
TEST(ScrollView, PagingSettlesOnTheNearestPage) {
    platform::RunLoop loop(platform::RunLoop::Clock::Manual);
    Stage stage;
    auto pager = makeView<ScrollView>({0, 0, 300, 200});
    pager->setRunLoop(&loop);
    // 1200 points in a 300-point view make four pages, 0 to 3, with a largest offset of 900. The
    // height of 0 leaves nothing to scroll up or down.
    pager->setContentSize({1200, 0});
    pager->setPagingEnabled(true);
    pager->setBounces(false);
    stage.window->addSubview(pager);
    std::vector<double> pagesAtEnd;
    // Notes the offset in pages. A whole number means the pager came to rest on a page boundary.
    pager->onDidEndDecelerating = [&](ScrollView& s) { pagesAtEnd.push_back(s.contentOffset().x / s.bounds().size.width); };

    struct Case {
        const char* what;
        double from, to;
        double page;
    };
    // Traced from offset 0: 200 is 0.67 pages and settles on 1; 300 + 100 = 400 is 1.33 and stays
    // on 1; 300 - 230 = 70 is 0.23 and goes back to 0. Then 280 gives 1, 580 gives 2 and 880 gives
    // 3, and from 900 there is nowhere further to go.
    const Case cases[] = {
        {"more than half a page left", 250, 50, 1},
        {"less than half a page left", 250, 150, 1},
        {"back right by most of a page", 50, 280, 0},
        {"two pages at the end", 290, 10, 1},
        {"to the end", 290, 10, 2},
        {"clamped at the last page", 290, 10, 3},
        {"clamped at the last page again", 290, 10, 3},
    };
    for (const Case& c : cases) {
        stage.windows.drag({c.from, 100}, {c.to, 100}, 4);
        // Settling runs on the clock. Without this step the next case would begin from an offset
        // between two pages.
        loop.advance(1);
        EXPECT_EQ(pager->contentOffset().x, c.page * 300) << c.what;
    }
    // Without this check the loop below would pass on an empty list, as when no end of
    // deceleration was ever reported.
    EXPECT_FALSE(pagesAtEnd.empty());
    for (double page : pagesAtEnd) EXPECT_EQ(page, std::floor(page)) << "decelerating ends on a whole page";
}

TEST(TableView, AThousandRowsScrolledEndToEndMakeTheVisibleCellsPlusOne) {
    TableFixture f(1000);
    // 375 / 44 is 8.52, so nine rows show at rest. While scrolling, a cut-off row at the top and
    // another at the bottom can make it ten, which is where the one extra cell comes from.
    const int visibleAtRest = static_cast<int>(std::ceil(375.0 / 44));
    EXPECT_EQ(f.table->visibleIndexPaths().size(), static_cast<size_t>(visibleAtRest));
    EXPECT_EQ(f.table->contentSize().height, 44000);
    // Drag by uneven steps so rows straddle both edges on the way.
    int drags = 0;
    // The limit on drags turns a table that stops moving into a failed check and not an endless
    // loop. A drag covers 333 points, so the 43625 points to the end take about 132 drags.
    while (f.table->contentOffset().y < f.table->maxOffset().y && drags < 1000) {
        f.stage.windows.drag({180, 360}, {180, 27}, 7);
        drags++;
    }
    EXPECT_EQ(f.table->contentOffset().y, 44000 - 375);
    // One cell more than at rest is enough for 1000 rows when each cell that leaves is handed out
    // again. A count that grew with the rows would mean that reuse had broken.
    EXPECT_EQ(f.table->cellsMade(), static_cast<size_t>(visibleAtRest + 1));
    // The last row is on screen and bound to its cell.
    TableViewCell* last = f.table->cellForRow({0, 999});
    // Tag 1999 is 1000 + 999, so the cell was bound for the last row and does not show an earlier
    // row's content.
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->tag(), 1999);
    // Row 999 starts at 999 * 44 = 43956. Less the offset of 43625 that is 331, and 331 + 44 = 375
    // is the table's bottom edge.
    EXPECT_EQ(last->convertRect(last->bounds(), nullptr), (Rect{0, 331, 375, 44}));
    // A lower bound, since a row may be bound more than once; fewer calls would mean that rows
    // were skipped on the way down.
    EXPECT_GE(f.bindings, 1000);
    // Back to the top with scrollToRow: still no new cells.
    f.table->scrollToRow({0, 0}, ScrollPosition::Top, false);
    EXPECT_EQ(f.table->contentOffset().y, 0);
    // Row 0's cell was reused for later rows during the drags, so tag 1000 shows that jumping back
    // bound a cell to row 0 again.
    EXPECT_EQ(f.table->cellForRow({0, 0})->tag(), 1000);
    EXPECT_EQ(f.table->cellsMade(), static_cast<size_t>(visibleAtRest + 1));
}

TEST(TableView, SectionsHeadersFootersAndPerRowHeights) {
    Stage stage;
    auto table = makeView<TableView>({0, 0, 320, 400});
    table->setSeparatorStyle(SeparatorStyle::None);
    table->registerCell("c", [](const std::string& id) { return std::make_shared<TableViewCell>(id); });
    table->dataSource.numberOfSections = [](TableView&) { return 3; };
    // Section s has s + 1 rows, so the three sections hold 1, 2 and 3.
    table->dataSource.numberOfRows = [](TableView&, int s) { return s + 1; };
    table->dataSource.cellForRow = [](TableView& t, IndexPath) {
        return t.dequeueReusableCell("c");
    };
    // Hidden rows of height 0 still get their cell.
    table->delegate.heightForRow = [](TableView&, IndexPath p) { return p.row == 1 ? 0.0 : 30.0 + p.section; };
    table->delegate.heightForHeader = [](TableView&, int s) { return s == 1 ? 0.0 : 20.0; };
    table->setSectionFooterHeight(5);
    // Would give a view for section 1 too. That none turns up among the subviews comes from its
    // header height of 0.
    table->delegate.viewForHeader = [](TableView&, int s) {
        auto title = std::make_shared<Label>();
        title->setText("第" + std::to_string(s) + "组");
        return title;
    };
    // The width of 10 is there to be overridden: the table stretches its footer to its own 320
    // points and keeps the height of 50.
    auto footer = makeView<View>({0, 0, 10, 50});
    table->setTableFooterView(footer);
    stage.window->addSubview(table);
    table->reloadData();

    struct Case {
        IndexPath path;
        Rect frame;
    };
    // Section 0: header 20, row 30, footer 5. Section 1: no header, rows 31 and 0, footer 5.
    // Section 2: header 20, rows 32, 0, 32, footer 5.
    const Case cases[] = {
        {{0, 0}, {0, 20, 320, 30}},  {{1, 0}, {0, 55, 320, 31}},  {{1, 1}, {0, 86, 320, 0}},
        {{2, 0}, {0, 111, 320, 32}}, {{2, 1}, {0, 143, 320, 0}}, {{2, 2}, {0, 143, 320, 32}},
    };
    // Section 0 takes 20 + 30 + 5 = 55 points and section 1 takes 31 + 0 + 5 = 36, so section 2
    // begins at 91 and its first row at 111. The whole content of 230 points fits the 400-point
    // table, so every row listed must have a cell.
    for (const Case& c : cases) {
        EXPECT_EQ(table->frameFor(c.path), c.frame) << c.path.section << "," << c.path.row;
        ASSERT_NE(table->cellForRow(c.path), nullptr) << c.path.section << "," << c.path.row;
    }
    // Section 2's rows end at 143 + 32 = 175, where its footer begins. The table's own footer view
    // follows at 180 and its 50 points bring the content to 230.
    EXPECT_EQ(table->rectForFooter(2), (Rect{0, 175, 320, 5}));
    EXPECT_EQ(footer->frame(), (Rect{0, 180, 320, 50}));
    EXPECT_EQ(table->contentSize(), (Size{320, 230}));
    // Two header views (section 1 has none) with their texts.
    std::vector<std::string> headers;
    // Header views are direct children of the table, next to the cells, so they are picked out by
    // their type.
    for (const auto& child : table->subviews())
        if (auto* label = dynamic_cast<Label*>(child.get())) headers.push_back(label->text());
    EXPECT_EQ(headers, (std::vector<std::string>{"第0组", "第2组"}));
    EXPECT_EQ(dumpTree(*table)["separator"], "none");
}

TEST(TableView, TapsThroughTheWindowStackSelectAndDeselectRows) {
    TableFixture f(20);
    // A label inside the cell takes no touches; the tap reaches the table through the cell.
    auto text = makeView<Label>({10, 0, 200, 44});
    f.table->cellForRow({0, 2})->contentView().addSubview(text);
    // The point (50, 108) lies on the added label as well as in row 2. If the label took the
    // touch, the table would hear no tap.
    ASSERT_TRUE(f.stage.windows.tap({50, 2 * 44 + 20}));
    EXPECT_EQ(f.selected, (std::vector<IndexPath>{{0, 2}}));
    EXPECT_TRUE(f.table->cellForRow({0, 2})->selected());
    EXPECT_EQ(f.table->selectedIndexPath(), (IndexPath{0, 2}));

    // Tapping y 240 picks row 5. One row is selected at a time, so the table also deselects row 2,
    // tells the delegate and clears that cell's selected state.
    f.stage.windows.tap({50, 5 * 44 + 20});
    EXPECT_EQ(f.selected, (std::vector<IndexPath>{{0, 2}, {0, 5}}));
    EXPECT_EQ(f.deselected, (std::vector<IndexPath>{{0, 2}}));
    EXPECT_FALSE(f.table->cellForRow({0, 2})->selected());

    // A drag is no tap.
    f.stage.windows.drag({50, 300}, {50, 200}, 3);
    EXPECT_EQ(f.selected.size(), 2u);

    // Selecting in code tells no delegate; reloadData clears the selection.
    f.table->selectRow({0, 7}, false, ScrollPosition::None);
    // The delegate hears about taps and not about selections made by the program, so the count
    // stays at the two taps.
    EXPECT_EQ(f.selected.size(), 2u);
    EXPECT_TRUE(f.table->cellForRow({0, 7})->selected());
    f.table->deselectRow({0, 7}, false);
    EXPECT_FALSE(f.table->selectedIndexPath().has_value());
    // Selected again so that reloadData has a selection to clear.
    f.table->selectRow({0, 7}, false, ScrollPosition::None);
    f.table->reloadData();
    EXPECT_FALSE(f.table->selectedIndexPath().has_value());

    // Taps are ignored when selection is off.
    f.table->setAllowsSelection(false);
    f.stage.windows.tap({50, 20});
    EXPECT_EQ(f.selected.size(), 2u);
}

TEST(TableView, ReloadingRowsAsksForThemAgainAndKeepsTheSelection) {
    TableFixture f(20);
    // Selects row 3 by tapping at y 152, so the reload below acts on a selected row.
    ASSERT_TRUE(f.stage.windows.tap({50, 3 * 44 + 20}));
    // Kept to compare addresses later: a reload of other rows has to leave this row's cell alone.
    TableViewCell* untouched = f.table->cellForRow({0, 1});
    const int before = f.bindings;
    int rowHeight = 44;
    // Holds the height by reference, so row 3's new height of 60 comes into force without
    // replacing the closure. The table finds out about it only through the reload.
    f.table->delegate.heightForRow = [&rowHeight](TableView&, IndexPath p) { return p.row == 3 ? rowHeight : 44.0; };
    rowHeight = 60;
    // Row 50 is beyond the data and row 15 is not shown: neither is bound.
    const std::vector<IndexPath> paths{{0, 3}, {0, 5}, {0, 15}, {0, 50}};
    // Of the four paths, rows 3 and 5 are on screen, which makes exactly two more bindings. The
    // path past the data is passed over without an error.
    f.table->reloadRows(paths);
    EXPECT_EQ(f.bindings, before + 2);
    EXPECT_EQ(f.table->selectedIndexPath(), (IndexPath{0, 3}));
    ASSERT_NE(f.table->cellForRow({0, 3}), nullptr);
    // Row 3 was bound again and may have got another cell, so the selected state has to be put on
    // whichever cell it has now.
    EXPECT_TRUE(f.table->cellForRow({0, 3})->selected());
    EXPECT_EQ(f.table->cellForRow({0, 3})->frame().size.height, 60);
    // Row 4 was not named in the reload but moves down all the same: it starts at 132 + 60 = 192
    // instead of 176.
    EXPECT_EQ(f.table->cellForRow({0, 4})->frame().minY(), 3 * 44 + 60);
    EXPECT_EQ(f.table->cellForRow({0, 1}), untouched);
    EXPECT_EQ(dumpTree(*f.table)["selectedIndexPath"], nlohmann::json::parse("[0, 3]"));
    // Keeping the selection through a reload is silent. The one entry is the tap, and no
    // deselection was reported.
    EXPECT_EQ(f.selected.size(), 1u);
    EXPECT_TRUE(f.deselected.empty());

    // A selection whose row went away is dropped.
    f.table->dataSource.numberOfRows = [](TableView&, int) { return 2; };
    // Only row 1 is reloaded, yet the table reads the row count again, finds that selected row 3
    // no longer exists and drops the selection.
    f.table->reloadRows(std::vector<IndexPath>{{0, 1}});
    EXPECT_FALSE(f.table->selectedIndexPath().has_value());
}

// Row 10 spans 440..484 in a 375-point view. Top puts its start at the top edge, Middle its centre
// 462 at the view's centre, giving 274.5, and Bottom its end at the bottom edge, giving 109.
TEST(TableView, ScrollToRowPositions) {
    TableFixture f(100);
    struct Case {
        ScrollPosition position;
        IndexPath path;
        double offset;
    };
    // The cases run in order on one table and the None cases depend on it. The first moves from
    // 109 just far enough to show row 50, to 1869. The view then covers 1869..2244, where row 48
    // at 2112..2156 already lies. Row 99 would start at 4356, past the largest offset of 4025.
    const Case cases[] = {
        {ScrollPosition::Top, {0, 10}, 440},
        {ScrollPosition::Middle, {0, 10}, 440 + 22 - 187.5},
        {ScrollPosition::Bottom, {0, 10}, 484 - 375},
        {ScrollPosition::None, {0, 50}, 2244 - 375},  // from below: its bottom edge comes in
        {ScrollPosition::None, {0, 48}, 2244 - 375},  // already in view: no move
        {ScrollPosition::Top, {0, 99}, 4400 - 375},   // clamped
    };
    for (const Case& c : cases) {
        f.table->scrollToRow(c.path, c.position, false);
        EXPECT_DOUBLE_EQ(f.table->contentOffset().y, c.offset) << c.path.row;
    }
    // Rows that do not exist do nothing.
    f.table->scrollToRow({0, 100}, ScrollPosition::Top, false);
    // The fixture sets no section count, which leaves the table one section, so section 1 is out
    // of range just as row 100 is.
    f.table->scrollToRow({1, 0}, ScrollPosition::Top, false);
    EXPECT_DOUBLE_EQ(f.table->contentOffset().y, 4400 - 375);
}

// The layout puts as many items on a line as fit with the smallest gap, then spreads the space
// left over between them. A lone item is centred. In a horizontal layout the lines are columns.
TEST(CollectionView, FlowLayoutFrames) {
    struct Case {
        const char* what;
        // After the item size come the gap between lines, the smallest gap between items on a
        // line, the insets and the scroll direction.
        FlowLayout layout;
        Size viewSize;
        int items;
        std::vector<Rect> frames;  // of the first items
        Size content;
    };
    // First case: three cards take 465 of 474 points, and the 9 left over make two gaps of 4.5, so
    // the second starts at 159.5. The fourth, alone on an unfilled last line, starts at the left
    // edge. Third case: 100 - 6 - 6 leaves 88 points, two items take 80, and the gap grows from 5
    // to 8, which puts the second at 6 + 40 + 8 = 54.
    const Case cases[] = {
        {"three cards spread over a 474 grid",
         {{155, 230}, 0, 0, {}, ScrollDirection::Vertical},
         {474, 300},
         4,
         {{0, 0, 155, 230}, {159.5, 0, 155, 230}, {319, 0, 155, 230}, {0, 230, 155, 230}},
         {474, 460}},
        {"horizontal strip with a 2 point gap",
         {{96, 41}, 2, 0, {}, ScrollDirection::Horizontal},
         {309, 41},
         4,
         {{0, 0, 96, 41}, {98, 0, 96, 41}, {196, 0, 96, 41}, {294, 0, 96, 41}},
         {390, 41}},
        {"insets and spacing",
         {{40, 30}, 10, 5, {8, 6, 4, 6}, ScrollDirection::Vertical},
         {100, 100},
         3,
         {{6, 8, 40, 30}, {54, 8, 40, 30}, {6, 48, 40, 30}},
         {100, 8 + 30 + 10 + 30 + 4}},
        {"one item per line is centred across",
         {{60, 20}, 3, 0, {}, ScrollDirection::Vertical},
         {100, 100},
         2,
         {{20, 0, 60, 20}, {20, 23, 60, 20}},
         {100, 43}},
        {"horizontal with two items per column",
         {{30, 40}, 6, 10, {}, ScrollDirection::Horizontal},
         {200, 90},
         3,
         {{0, 0, 30, 40}, {0, 50, 30, 40}, {36, 0, 30, 40}},
         {66, 90}},
    };
    for (const Case& c : cases) {
        auto grid = makeView<CollectionView>({{0, 0}, c.viewSize});
        grid->setLayout(c.layout);
        // Neither a cell type nor a cell source is set: frames and content size follow from the
        // layout and the item count.
        grid->dataSource.numberOfItems = [n = c.items](CollectionView&, int) { return n; };
        grid->reloadData();
        for (size_t i = 0; i < c.frames.size(); i++)
            EXPECT_EQ(grid->frameFor({0, static_cast<int>(i)}), c.frames[i]) << c.what << " item " << i;
        EXPECT_EQ(grid->contentSize(), c.content) << c.what;
    }
}

TEST(CollectionView, ReusesCellsAndSelectsByTap) {
    Stage stage;
    auto grid = makeView<CollectionView>({0, 0, 300, 200});
    grid->setLayout({{100, 50}, 0, 0, {}, ScrollDirection::Vertical});
    grid->registerCell("Tile", [](const std::string& id) { return std::make_shared<CollectionViewCell>(id); });
    grid->dataSource.numberOfItems = [](CollectionView&, int) { return 300; };
    grid->dataSource.cellForItem = [](CollectionView& g, IndexPath p) {
        auto cell = g.dequeueReusableCell("Tile");
        cell->setTag(p.row);
        return cell;
    };
    std::vector<IndexPath> picked;
    grid->delegate.didSelectItem = [&](CollectionView&, IndexPath p) { picked.push_back(p); };
    stage.window->addSubview(grid);
    grid->reloadData();
    // Three tiles of 100 points fit across 300 and four lines of 50 fit into 200, which makes 12.
    EXPECT_EQ(grid->visibleIndexPaths().size(), 12u);
    while (grid->contentOffset().y < grid->maxOffset().y) stage.windows.drag({150, 190}, {150, 13}, 6);
    // Four lines at rest, five while rows straddle the edges: one line more.
    EXPECT_EQ(grid->cellsMade(), 15u);
    EXPECT_EQ(grid->contentOffset().y, 100 * 50 - 200);

    stage.windows.tap({250, 190});
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_EQ(picked[0], (IndexPath{0, 299}));
    EXPECT_TRUE(grid->cellForItem({0, 299})->selected());
    EXPECT_EQ(dumpTree(*grid)["selectedIndexPath"], nlohmann::json::array({0, 299}));
}

TEST(TableView, ReloadHandsTheSameCellsBackAndPooledCellsStayHidden) {
    TableFixture f(3);
    // The addresses of two cells are kept to show that a reload gives each row the very cell it
    // had, not just some cell of the same kind.
    TableViewCell* first = f.table->cellForRow({0, 0});
    TableViewCell* third = f.table->cellForRow({0, 2});
    ASSERT_NE(first, nullptr);
    // A one-row page table reloads into the cell it already had while the identifier matches.
    f.table->reloadData();
    EXPECT_EQ(f.table->cellForRow({0, 0}), first);
    EXPECT_EQ(f.table->cellForRow({0, 2}), third);
    // Still three cells after two loads of three rows, so the reload made no new ones.
    EXPECT_EQ(f.table->cellsMade(), 3u);
    EXPECT_FALSE(first->hidden());

    // Fewer rows: the cells left over wait in the pool, hidden and out of hit testing.
    f.table->dataSource.numberOfRows = [](TableView&, int) { return 1; };
    f.table->reloadData();
    // Cells waiting for reuse stay children of the table and are hidden, so they are counted among
    // its subviews.
    size_t hiddenCells = 0;
    for (const auto& child : f.table->subviews())
        if (dynamic_cast<TableViewCell*>(child.get()) && child->hidden()) hiddenCells++;
    EXPECT_EQ(hiddenCells, 2u);
    // The point (50, 64) was in row 1 before the reload. The cell that lay there must not catch
    // the touch, so the table itself is hit.
    EXPECT_EQ(f.stage.windows.hitTest({50, 44 + 20}), f.table.get());
}

TEST(TableView, ADragThatBeganOnACellKeepsScrollingAfterTheCellLeaves) {
    TableFixture f(100);
    f.table->setBounces(false);
    // Begin on row 0 and pull far past it: the content follows the finger the whole way.
    f.stage.windows.touchBegan({100, 20});
    // The moves go from y 10 down to -980 in steps of 30. Row 0 is 44 points high and scrolls out
    // after the first few, so the cell that the touch began on leaves the screen in the middle of
    // the drag.
    for (int y = 10; y >= -980; y -= 30) f.stage.windows.touchMoved({100, static_cast<double>(y)});
    f.stage.windows.touchEnded({100, -980});
    // The finger travelled 20 + 980 = 1000 points, counted from where it went down. The table can
    // scroll up to 4400 - 375 = 4025, so nothing was cut off.
    EXPECT_EQ(f.table->contentOffset().y, 1000);
}

TEST(TableView, ADragFromAButtonInAGroupedTableScrollsItAndFiresNothing) {
    Stage stage;
    auto table = makeView<TableView>({0, 0, 375, 300});
    table->setSectionHeaderHeight(30);
    table->setRowHeight(60);
    table->registerCell("c", [](const std::string& id) { return std::make_shared<TableViewCell>(id); });
    table->dataSource.numberOfSections = [](TableView&) { return 3; };
    table->dataSource.numberOfRows = [](TableView&, int) { return 4; };
    std::vector<std::string> fired;
    table->dataSource.cellForRow = [&fired](TableView& t, IndexPath path) {
        // A reused cell comes with the button of its former row, whose handlers report that row's
        // name. The loop below takes it out, so a cell holds one button and subviews().at(0) is
        // the current one.
        auto cell = t.dequeueReusableCell("c");
        while (!cell->contentView().subviews().empty()) cell->contentView().subviews().back()->removeFromSuperview();
        auto button = makeView<Button>({250, 10, 100, 40});
        const std::string name = std::to_string(path.section) + "." + std::to_string(path.row);
        // The two handlers tell a finger lifted on the button from one lifted elsewhere. A
        // cancelled touch calls neither, so an empty list shows that the button lost its touch.
        button->addTarget(ControlEvent::TouchUpInside, [&fired, name](Control&) { fired.push_back("inside " + name); });
        button->addTarget(ControlEvent::TouchUpOutside, [&fired, name](Control&) { fired.push_back("outside " + name); });
        cell->contentView().addSubview(button);
        return cell;
    };
    int selections = 0;
    table->delegate.didSelectRow = [&selections](TableView&, IndexPath) { selections++; };
    stage.window->addSubview(table);
    table->reloadData();
    // Section 0's header is 0..30, its row 1 at 90..150: the button's centre at (300, 120).
    auto* button = dynamic_cast<Button*>(table->cellForRow({0, 1})->contentView().subviews().at(0).get());
    ASSERT_NE(button, nullptr);

    struct Case {
        const char* what;
        Point to;
        double offset;
        std::vector<std::string> fired;
    };
    // The second case strays about 6 points, which still counts as a tap. In the last the finger
    // lifts outside the button, and even so no outside event is expected.
    const Case cases[] = {
        {"a tap", {300, 120}, 0, {"inside 0.1"}},
        {"a wobble inside the slop", {305, 124}, 0, {"inside 0.1"}},
        {"a drag up", {300, 20}, 100, {}},
        {"a drag sideways out of the button", {100, 125}, 0, {}},
    };
    for (const Case& c : cases) {
        fired.clear();
        // Scrolls back to the start, since each case puts its finger at (300, 120) and expects the
        // button there.
        table->setContentOffset({0, 0});
        ASSERT_TRUE(stage.windows.touchBegan({300, 120})) << c.what;
        EXPECT_TRUE(button->highlighted()) << c.what;
        // Four equal steps by hand, so that the highlight can be checked between the touch going
        // down and the first move. In the drag up each step is 25 points.
        for (int i = 1; i <= 4; i++)
            stage.windows.touchMoved({300 + (c.to.x - 300) * i / 4, 120 + (c.to.y - 120) * i / 4});
        stage.windows.touchEnded(c.to);
        EXPECT_EQ(fired, c.fired) << c.what;
        EXPECT_EQ(table->contentOffset().y, c.offset) << c.what;
        EXPECT_FALSE(button->highlighted()) << c.what;
        EXPECT_FALSE(table->isDragging()) << c.what;
    }
    // Four touches began on the button inside a row, and none of them may count as a tap on the
    // row.
    EXPECT_EQ(selections, 0);

    // A list whose rows all fit still bounces under the drag, as a phone's table does: the button
    // loses its touch. Without bounces it cannot move, and the button keeps its touch.
    table->dataSource.numberOfSections = [](TableView&) { return 1; };
    table->dataSource.numberOfRows = [](TableView&, int) { return 2; };
    // One header of 30 and two rows of 60 make 150 points in a 300-point table, so there is
    // nothing left to scroll.
    table->reloadData();
    button = dynamic_cast<Button*>(table->cellForRow({0, 1})->contentView().subviews().at(0).get());
    fired.clear();
    stage.windows.drag({300, 120}, {300, 20}, 4);
    EXPECT_EQ(fired, std::vector<std::string>{});
    table->setBounces(false);
    stage.windows.drag({300, 120}, {300, 20}, 4);
    // The touch stayed with the button, which spans y 100..140, and the finger lifted at y 20: the
    // outside handler runs.
    EXPECT_EQ(fired, (std::vector<std::string>{"outside 0.1"}));
}

// A list whose rows do not fill it pulls past both ends under a drag, at half the finger's way,
// hears the drag like a long one, and springs back on release; a collection does not, unless asked.
TEST(TableView, AListShorterThanItsFrameBouncesUnderADrag) {
    // Declared before the fixture, so the loop is still there when the table that was given its
    // address is destroyed.
    platform::RunLoop loop(platform::RunLoop::Clock::Manual);
    TableFixture f(3);
    f.table->setRunLoop(&loop);
    // The test rests on this: three rows take 132 of 375 points. With more content than fits, the
    // upward drag would scroll normally and not bounce.
    ASSERT_LT(f.table->contentSize().height, f.table->bounds().size.height);
    // On without being set, which is where tables differ from the collection further down.
    EXPECT_TRUE(f.table->alwaysBounceVertical());
    std::vector<double> seen;
    int ended = 0;
    f.table->onDidScroll = [&](ScrollView& s) { seen.push_back(s.contentOffset().y); };
    f.table->onDidEndDragging = [&](ScrollView&, bool) { ended++; };
    struct Case {
        const char* what;
        double from, to;
        double pulled;
    } cases[] = {{"up", 300, 100, 100}, {"down", 100, 300, -100}};
    // Content that fits has 0 as its only resting offset, so both directions pull past an end. The
    // finger goes 200 points and the offset 100, positive for up and negative for down.
    for (const Case& c : cases) {
        seen.clear();
        f.stage.windows.touchBegan({100, c.from});
        f.stage.windows.touchMoved({100, c.to});
        EXPECT_EQ(f.table->contentOffset().y, c.pulled) << c.what;
        f.stage.windows.touchEnded({100, c.to});
        // The offset returns over time on the loop's clock. Without this the second case would
        // start from a pulled list.
        loop.advance(1);
        EXPECT_EQ(f.table->contentOffset().y, 0) << c.what << ": springs back";
        EXPECT_FALSE(seen.empty()) << c.what;
    }
    EXPECT_EQ(ended, 2);
    EXPECT_EQ(f.selected.size(), 0u) << "a drag is no tap";
    // Sideways it does not move, and without bounces it does not move at all.
    f.stage.windows.drag({300, 100}, {100, 100}, 4);
    EXPECT_EQ(f.table->contentOffset(), (Point{0, 0}));
    f.table->setBounces(false);
    f.stage.windows.drag({100, 300}, {100, 100}, 4);
    EXPECT_EQ(f.table->contentOffset(), (Point{0, 0}));

    Stage stage;
    auto grid = makeView<CollectionView>({0, 0, 300, 300});
    grid->registerCell("c", [](const std::string& id) { return std::make_shared<CollectionViewCell>(id); });
    grid->dataSource.numberOfItems = [](CollectionView&, int) { return 2; };
    grid->dataSource.cellForItem = [](CollectionView& c, IndexPath) { return c.dequeueReusableCell("c"); };
    stage.window->addSubview(grid);
    grid->reloadData();
    // Two items, and the bounce for short content has not been switched on: the finger goes up 200
    // points and the grid stays at 0. After setAlwaysBounceVertical the same movement pulls it by
    // 100.
    stage.windows.touchBegan({100, 250});
    stage.windows.touchMoved({100, 50});
    EXPECT_EQ(grid->contentOffset().y, 0);
    stage.windows.touchEnded({100, 50});
    grid->setAlwaysBounceVertical(true);
    stage.windows.touchBegan({100, 250});
    stage.windows.touchMoved({100, 50});
    EXPECT_EQ(grid->contentOffset().y, 100);
    stage.windows.touchEnded({100, 50});
}

// Packs in a vertical list, each with a sideways strip of prop tiles: a drag belongs to the
// nearest scroll view, from where it starts up, that can move along it. Started on a tile or on
// the strip, a vertical drag scrolls the list and a sideways one the strip; a strip whose tiles
// all fit hands sideways drags on too; a scroll view that can move that way keeps its drags.
TEST(ScrollView, ADragBelongsToTheNearestScrollViewThatCanMoveAlongIt) {
    Stage stage;
    auto list = makeView<TableView>({0, 0, 375, 400});
    list->setRowHeight(150);
    list->setBounces(false);
    std::vector<std::string> fired;
    // Filled in the order the rows are bound, so entries 0 and 1 are the strips of rows 0 and 1
    // from the first load. Rows bound later are added behind them.
    std::vector<std::shared_ptr<CollectionView>> strips;
    list->registerCell("pack", [](const std::string& id) { return std::make_shared<TableViewCell>(id); });
    list->dataSource.numberOfRows = [](TableView&, int) { return 10; };
    list->dataSource.cellForRow = [&](TableView& t, IndexPath path) {
        auto cell = t.dequeueReusableCell("pack");
        while (!cell->contentView().subviews().empty()) cell->contentView().subviews().back()->removeFromSuperview();
        // Row 0's strip holds six tiles (wider than the strip), the others two.
        const int tiles = path.row == 0 ? 6 : 2;
        // Six tiles of 70 with gaps of 10 take 470 points and can scroll in the 300-point strip;
        // two take 150 and cannot.
        auto strip = makeView<CollectionView>({20, 40, 300, 80});
        strip->setLayout({{70, 80}, 10, 0, {}, ScrollDirection::Horizontal});
        // With bounces on, a strip might still move at its ends. Off, a strip whose tiles fit
        // cannot move at all.
        strip->setBounces(false);
        strip->registerCell("tile", [](const std::string& id) { return std::make_shared<CollectionViewCell>(id); });
        strip->dataSource.numberOfItems = [tiles](CollectionView&, int) { return tiles; };
        strip->dataSource.cellForItem = [&fired](CollectionView& c, IndexPath item) {
            auto tile = c.dequeueReusableCell("tile");
            auto button = makeView<Button>({5, 5, 60, 70});
            button->addTarget(ControlEvent::TouchUpInside,
                              [&fired, item](Control&) { fired.push_back("tile " + std::to_string(item.row)); });
            tile->contentView().addSubview(button);
            return tile;
        };
        cell->contentView().addSubview(strip);
        strip->reloadData();
        strips.push_back(strip);
        return cell;
    };
    stage.window->addSubview(list);
    list->reloadData();
    // No case scrolls the list by more than 100 points and row 0 is 150 high, so rows 0 and 1 stay
    // on screen and these two strips stay in their cells.
    CollectionView* wide = strips.at(0).get();
    CollectionView* narrow = strips.at(1).get();
    // These three facts carry the cases below: the wide strip can move sideways, the narrow one in
    // neither direction.
    ASSERT_GT(wide->contentSize().width, wide->bounds().size.width);
    ASSERT_LE(narrow->contentSize().width, narrow->bounds().size.width);
    ASSERT_LE(narrow->contentSize().height, narrow->bounds().size.height);

    // Row 0's strip spans (20..320, 40..120) on the screen, row 1's (20..320, 190..270).
    struct Case {
        const char* what;
        Point from, to;
        // The expected end offsets: the list's y and the wide strip's x. The narrow strip is
        // expected to stay at its start in each case.
        double list, wide;
    } cases[] = {
        {"up from a tile of a strip that scrolls sideways", {60, 80}, {60, 20}, 60, 0},
        {"up from a tile of a strip whose tiles fit", {60, 230}, {60, 130}, 100, 0},
        {"up from the empty end of a strip", {300, 230}, {300, 180}, 50, 0},
        {"a slant, mostly up, from a tile", {60, 230}, {90, 130}, 100, 0},
        {"sideways from a tile of a strip that scrolls", {200, 80}, {100, 80}, 0, 100},
        {"sideways from a tile of a strip whose tiles fit", {60, 230}, {10, 230}, 0, 0},
        {"a tap on a tile", {60, 230}, {60, 230}, 0, 0},
    };
    for (const Case& c : cases) {
        // Each case is measured from the start, and its points name tiles by where they lie when
        // nothing has scrolled.
        list->setContentOffset({0, 0});
        wide->setContentOffset({0, 0});
        fired.clear();
        stage.windows.drag(c.from, c.to, 4);
        EXPECT_EQ(list->contentOffset().y, c.list) << c.what;
        EXPECT_EQ(wide->contentOffset().x, c.wide) << c.what;
        EXPECT_EQ(narrow->contentOffset(), (Point{0, 0})) << c.what;
        // A button fires when the finger did not move, as in the last case. The number is the
        // tile's place in its strip, so this is the first tile of row 1's strip.
        EXPECT_EQ(fired, c.from == c.to ? std::vector<std::string>{"tile 0"} : std::vector<std::string>{}) << c.what;
        EXPECT_FALSE(list->isDragging()) << c.what;
    }

    // A strip that can move up and down keeps a vertical drag started on it.
    Stage nested;
    auto page = makeView<ScrollView>({0, 0, 375, 600});
    page->setContentSize({375, 2000});
    page->setBounces(false);
    // 500 points of content in a 200-point view give this inner view 300 points of its own to
    // scroll, more than the drag of 100 needs.
    auto column = makeView<ScrollView>({0, 100, 375, 200});
    column->setContentSize({375, 500});
    column->setBounces(false);
    page->addSubview(column);
    nested.window->addSubview(page);
    nested.windows.drag({100, 250}, {100, 150}, 4);
    EXPECT_EQ(column->contentOffset().y, 100);
    EXPECT_EQ(page->contentOffset().y, 0);
    // Starts at y 50, above the inner view, which begins at 100, so the page is the nearest scroll
    // view there.
    nested.windows.drag({100, 50}, {100, 20}, 4);
    EXPECT_EQ(page->contentOffset().y, 30);
}

// A page of cards: a drag that starts on a card, or on what a card holds, scrolls the page; the
// view it started on hears its touch cancelled. A scroll view inside keeps its own drags.
TEST(ScrollView, ADragFromAPlainViewInsideScrollsTheNearestScrollView) {
    Stage stage;
    auto page = makeView<ScrollView>({0, 0, 375, 300});
    page->setContentSize({375, 900});
    page->setBounces(false);
    auto card = makeView<View>({15, 20, 345, 170});
    page->addSubview(card);
    auto area = makeView<View>({10, 10, 100, 100});
    std::vector<TouchPhase> heard;
    // Notes the phases the inner area hears over all the cases together, so a stray touch from
    // another case would show up in the final list.
    area->touchHandler = [&heard](View&, TouchPhase phase, Point) { heard.push_back(phase); };
    card->addSubview(area);
    auto strip = makeView<ScrollView>({0, 200, 375, 80});
    strip->setContentSize({1000, 80});
    strip->setBounces(false);
    page->addSubview(strip);
    stage.window->addSubview(page);

    struct Case {
        const char* what;
        Point from, to;
        Point page, strip;
    };
    // The area spans x 25..125 and y 30..130 in the window, so only the second case starts on it;
    // the first and third start on the card beside it. The strip lies at y 200..280 and can scroll
    // 625 points.
    const Case cases[] = {
        {"from the card", {300, 150}, {300, 50}, {0, 100}, {0, 0}},
        {"from a view the card holds", {60, 60}, {60, 20}, {0, 40}, {0, 0}},
        {"a tap on the card", {300, 150}, {300, 150}, {0, 0}, {0, 0}},
        {"sideways on the strip inside", {300, 240}, {100, 240}, {0, 0}, {200, 0}},
    };
    for (const Case& c : cases) {
        page->setContentOffset({0, 0});
        strip->setContentOffset({0, 0});
        stage.windows.drag(c.from, c.to, 4);
        EXPECT_EQ(page->contentOffset(), c.page) << c.what;
        EXPECT_EQ(strip->contentOffset(), c.strip) << c.what;
    }
    // No Moved comes in between, as the first step of 10 points is already enough to make the
    // touch a drag. Cancelled in place of Ended tells the view not to act on the touch.
    EXPECT_EQ(heard, (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Cancelled}));
}

TEST(CollectionView, SelectingAndScrollingAHorizontalStrip) {
    Stage stage;
    auto strip = makeView<CollectionView>({0, 0, 309, 41});
    strip->setLayout({{96, 41}, 2, 0, {}, ScrollDirection::Horizontal});
    strip->registerCell("Tab", [](const std::string& id) { return std::make_shared<CollectionViewCell>(id); });
    strip->dataSource.numberOfItems = [](CollectionView&, int) { return 8; };
    strip->dataSource.cellForItem = [](CollectionView& c, IndexPath) { return c.dequeueReusableCell("Tab"); };
    stage.window->addSubview(strip);
    strip->reloadData();
    // The tapped tab comes to the horizontal centre.
    strip->scrollToItem({0, 4}, ScrollPosition::CenteredHorizontally, false);
    // A tab and its gap take 98 points, so tab 4 has its centre at 392 + 48 = 440. Less half the
    // strip's width that is 285.5.
    EXPECT_DOUBLE_EQ(strip->contentOffset().x, 4 * 98 + 48 - 154.5);
    EXPECT_EQ(strip->contentOffset().y, 0);
    // Selecting without scrolling leaves the offset; the last tab's centre is clamped to the end.
    strip->selectItem({0, 7}, false, ScrollPosition::None);
    EXPECT_DOUBLE_EQ(strip->contentOffset().x, 4 * 98 + 48 - 154.5);
    strip->scrollToItem({0, 7}, ScrollPosition::CenteredHorizontally, false);
    // Centring tab 7 would take 734 - 154.5 = 579.5, but the content is 782 wide and the offset
    // ends at 473.
    EXPECT_DOUBLE_EQ(strip->contentOffset().x, 8 * 96 + 7 * 2 - 309);
    // The tab came into view after it was selected, so the selection has to be applied when its
    // cell is shown.
    EXPECT_TRUE(strip->cellForItem({0, 7})->selected());
}

TEST(ScrollView, ContentIsDrawnAtTheOffsetAndClippedToTheView) {
    auto fonts = platform::FontLibrary::create();
    // Must stop the test on failure, because the renderer below is built from the dereferenced
    // pointer.
    ASSERT_TRUE(fonts);
    larch::testing::TempFolder folder{"ui-scroll-draw"};
    ImageLibrary images{folder.path()};
    const Renderer renderer{*fonts, images};
    // Twice as high as the scroll view, so the picture has rows below it where content that was
    // not clipped would show.
    auto holder = makeView<View>({0, 0, 100, 200});
    auto scroll = makeView<ScrollView>({0, 0, 100, 100});
    scroll->setContentSize({100, 400});
    // Covers content y 150..250. At offset 120 that is 30..130 in the view, of which the part from
    // 100 on must be cut off.
    auto red = makeView<View>({0, 150, 100, 100});
    red->setBackgroundColor(Color::rgb(255, 0, 0));
    scroll->addSubview(red);
    holder->addSubview(scroll);
    scroll->setContentOffset({0, 120});
    const RgbaPixels image = renderer.render(*holder, 1);
    // Scale 1 makes a pixel the same as a point. The index picks column 50 of row y, four bytes to
    // a pixel, and reads the red byte, which comes first.
    const auto redAt = [&](int y) { return image.pixels[static_cast<size_t>(y * image.width + 50) * 4] == 255; };
    EXPECT_FALSE(redAt(25)) << "above the red view (content y 145)";
    EXPECT_TRUE(redAt(35)) << "content y 155";
    EXPECT_TRUE(redAt(95)) << "content y 215, still inside the view";
    EXPECT_FALSE(redAt(105)) << "content y 225 lies outside the scroll view: clipped";
}

TEST(TableView, SelfSizingRowsTakeTheHeightTheirCellsNeed) {
    Stage stage;
    auto table = makeView<TableView>({0, 0, 300, 200});
    // Makes the table take each row's height from its cell and not from a fixed number.
    table->setRowHeight(TableView::kAutomaticDimension);
    table->registerCell("Text", [](const std::string& id) {
        auto cell = std::make_shared<TableViewCell>(id);
        auto text = makeView<Label>({});
        // The tag is how cellForRow finds the label again in a reused cell.
        text->setTag(10);
        cell->contentView().addSubview(text);
        return cell;
    });
    table->dataSource.numberOfRows = [](TableView&, int) { return 50; };
    table->dataSource.cellForRow = [](TableView& t, IndexPath p) {
        auto cell = t.dequeueReusableCell("Text");
        // Rows alternate between one and three lines of text.
        cell->viewWithTag(10)->setFrame({10, 5, 280, p.row % 2 ? 60.0 : 20.0});
        return cell;
    };
    stage.window->addSubview(table);
    table->reloadData();
    EXPECT_EQ(table->frameFor({0, 0}), (Rect{0, 0, 300, 25}));
    EXPECT_EQ(table->frameFor({0, 1}), (Rect{0, 25, 300, 65}));
    EXPECT_EQ(table->frameFor({0, 2}), (Rect{0, 90, 300, 25}));
    // Half of the 50 rows are of each height, 25 * 90 = 2250. The size is exact straight after
    // loading, so rows far below the screen are measured too.
    EXPECT_EQ(table->contentSize().height, 25 * (25 + 65));
    // Measuring borrows a pooled cell: only the cells that show were made.
    EXPECT_LE(table->cellsMade(), table->visibleIndexPaths().size() + 1);
}

// Held landscape on a screen with a cutout, rows keep out of the side strips that the table
// reaches into, wherever the table lies; a table clear of the strips keeps its full width.
TEST(TableView, RowsKeepOutOfTheSideStripsOfTheSafeArea) {
    platform::ui::testing::AppFixture f;
    // 812 by 375 points with insets of 44 on the left, 21 at the bottom and 44 on the right. The
    // side insets are the strips, so rows may use x 44..768.
    Screen screen{{0, 0, 812, 375}, 3, Orientation::LandscapeRight, {0, 44, 21, 44}};
    f.app.windows().setScreen(screen);
    f.window->setFrame(screen.bounds);
    struct Case {
        const char* name;
        Rect table;
        // Window coordinates, so tables at different positions can be compared with the same
        // strips.
        double rowLeft, rowRight;  // on the screen
    };
    // The second table spans 16..796 and its rows are cut to 44..768, not moved in by another 44.
    // The third, at 60..660, touches neither strip. The fourth ends at 30, before the free part
    // begins, so its rows shrink to no width at its right edge and never get a negative one.
    const Case cases[] = {
        {"full width", {0, 64, 812, 311}, 44, 768},
        {"a margin inside the strips", {16, 64, 780, 311}, 44, 768},
        {"clear of the strips", {60, 64, 600, 311}, 60, 660},
        {"wholly inside the left strip", {0, 64, 30, 311}, 30, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto table = makeView<TableView>(c.table);
        table->registerCell("Row", [](const std::string& id) { return std::make_shared<TableViewCell>(id); });
        table->dataSource.numberOfRows = [](TableView&, int) { return 3; };
        table->dataSource.cellForRow = [](TableView& t, IndexPath) { return t.dequeueReusableCell("Row"); };
        // Given no width, so the edges checked below come from the table's own placing of the
        // header.
        auto header = makeView<View>({0, 0, 0, 20});
        table->delegate.viewForHeader = [header](TableView&, int) { return header; };
        table->setSectionHeaderHeight(20);
        f.window->addSubview(table);
        table->reloadData();
        f.window->layoutIfNeeded();
        // Rows count as visible by their vertical position: even the table that leaves them no
        // width reports all three.
        ASSERT_EQ(table->visibleIndexPaths().size(), 3u);
        for (const IndexPath& path : table->visibleIndexPaths()) {
            const Rect row = table->cellForRow(path)->convertRect(table->cellForRow(path)->bounds(), f.window.get());
            EXPECT_DOUBLE_EQ(row.minX(), c.rowLeft) << "row " << path.row;
            EXPECT_DOUBLE_EQ(row.maxX(), c.rowRight) << "row " << path.row;
        }
        const Rect head = header->convertRect(header->bounds(), f.window.get());
        EXPECT_DOUBLE_EQ(head.minX(), c.rowLeft);
        EXPECT_DOUBLE_EQ(head.maxX(), c.rowRight);
        // Taken out so that the next case has the window to itself.
        table->removeFromSuperview();
    }
    // A table on a page of a paging scroll view keeps out of the strips its page lies beside when
    // shown, whichever page the scroll view shows as the table lays out.
    for (const double shown : {812.0, 0.0}) {
        SCOPED_TRACE(shown);
        auto pages = makeView<ScrollView>({0, 64, 812, 311});
        pages->setPagingEnabled(true);
        pages->setContentSize({812 * 2, 311});
        // Set before the tables are added and laid out, so that in each round one of the two pages
        // lies off the screen during layout.
        pages->setContentOffset({shown, 0});
        f.window->addSubview(pages);
        std::vector<std::shared_ptr<TableView>> tables;
        for (const double page : {0.0, 812.0}) {
            auto table = makeView<TableView>({page, 0, 812, 311});
            table->registerCell("Row", [](const std::string& id) { return std::make_shared<TableViewCell>(id); });
            table->dataSource.numberOfRows = [](TableView&, int) { return 1; };
            table->dataSource.cellForRow = [](TableView& t, IndexPath) { return t.dequeueReusableCell("Row"); };
            pages->addSubview(table);
            table->reloadData();
            tables.push_back(table);
        }
        f.window->layoutIfNeeded();
        // Both tables get the same frame, 812 - 44 - 44 = 724 wide. Taking the strips from where a
        // table lies at that moment would leave the hidden page's rows without the right insets.
        for (const auto& table : tables) EXPECT_EQ(table->cellForRow({0, 0})->frame(), (Rect{44, 0, 724, 44}));
        pages->removeFromSuperview();
    }
    // Turned to portrait, the strips are gone and rows span the table again.
    auto table = makeView<TableView>({0, 64, 375, 600});
    table->registerCell("Row", [](const std::string& id) { return std::make_shared<TableViewCell>(id); });
    table->dataSource.numberOfRows = [](TableView&, int) { return 1; };
    table->dataSource.cellForRow = [](TableView& t, IndexPath) { return t.dequeueReusableCell("Row"); };
    f.window->addSubview(table);
    table->reloadData();
    f.window->layoutIfNeeded();
    // The table ends at x 375, well short of the right strip, so the left edge alone is moved in.
    EXPECT_DOUBLE_EQ(table->cellForRow({0, 0})->frame().minX(), 44);
    f.app.windows().setScreen({{0, 0, 375, 812}, 3, Orientation::Portrait, {44, 0, 34, 0}});
    f.window->setFrame({0, 0, 375, 812});
    // The table's own frame does not change when the screen turns, so it is marked for layout here
    // and its rows are placed anew with the side insets of 0.
    table->setNeedsLayout();
    f.window->layoutIfNeeded();
    EXPECT_EQ(table->cellForRow({0, 0})->frame(), (Rect{0, 0, 375, 44}));
}

// The game-booking pages: the request, the welfare and discount tags of reused cells, the box-app
// row tap, paging with a failed next page.
#include "sdk/hv/accountlists/bookings.h"

#include "list_kit.h"

#include "tests/support/screen_check.h"
#include "tests/support/ui_hooks.h"

namespace {

namespace ui = platform::ui;
using hv::HVSuOrderCell;
using hv::HVSuOrderVC;
using hv::testing::ListKit;
using nlohmann::json;

// The fake server is keyed by these paths: a reply or fault is set under one, and lastParams and
// waitSent read back the requests recorded under it. One test can therefore script both lists
// without mixing them up.
constexpr const char* kBookings = "Sdkhome/bookinglist";
constexpr const char* kMyBookings = "Sdkhome/mybookinglist";

// A null fuli or discount leaves its key out of the row, while "" or an empty array sends the key
// with an empty value. The tests use both forms, since the page has to treat a missing tag and an
// empty one alike.
json game(const char* name, json fuli, json discount, json downloads = 12000) {
    json row = {{"id", 3},
                {"pic1", "not a url"},
                {"welfare", "送648"},
                {"gamesize", "1.2G"},
                {"downloadnum", downloads},
                {"gamename", name}};
    if (!fuli.is_null()) row["fuli"] = std::move(fuli);
    if (!discount.is_null()) row["box_discount"] = std::move(discount);
    return row;
}

// The page numbers are json values rather than ints so that a test can send them as numbers or as
// strings, 1 or "1".
json list(json rows, json now, json total) {
    return {{"lists", rows}, {"now_page", now}, {"total_page", total}};
}

// The reply is set before the page is opened because opening sends the first request. When the
// constructor returns, that request is already recorded, so tests count later ones from 2.
struct BookingKit : ListKit {
    std::shared_ptr<HVSuOrderVC> page;
    explicit BookingKit(const json& reply) {
        sdk.fake.setReply(kBookings, reply);
        page = open(std::make_shared<HVSuOrderVC>(context()), kBookings);
    }
    // Lays the table out first so that the cell reflects the latest data. The result is null when
    // the row has no cell or one of another type, so callers assert on it before use.
    HVSuOrderCell* cell(int row) {
        page->tableView().layoutIfNeeded();
        return dynamic_cast<HVSuOrderCell*>(page->tableView().cellForRow({0, row}));
    }
    // Returns the texts of the visible tag labels in tag order. The labels carry consecutive view
    // tags from kFirstTagLabel, and the cast is unchecked, so each of those tags must belong to a
    // Label in the cell.
    static std::vector<std::string> shownTags(HVSuOrderCell& cell) {
        std::vector<std::string> shown;
        for (int i = 0; i < HVSuOrderCell::kTagLabels; ++i) {
            auto* label = static_cast<ui::Label*>(cell.viewWithTag(HVSuOrderCell::kFirstTagLabel + i));
            if (!label->hidden()) shown.push_back(label->text());
        }
        return shown;
    }
};

TEST(GameBookings, RowsShowTheFactsAndAtMostThreeWelfareTags) {
    // The rows cover five welfare tags, exactly three, and none. Their discounts are a text, an
    // empty string and a missing key.
    BookingKit kit(list(json::array({game("五个", {"a", "b", "c", "d", "e"}, "0.1折"),
                                     game("三个", {"x", "y", "z"}, ""), game("没有", json::array(), nullptr)}),
                        1, 1));
    // The whole parameter object is compared, so an added or lost parameter fails too. The page
    // number goes out as the string "1".
    EXPECT_EQ(kit.lastParams(kBookings),
              json({{"username", "player01"}, {"type", "ios"}, {"cpsId", "cps-9"}, {"pagecode", "1"}}));
    EXPECT_EQ(kit.page->navTitleL().text(), "游戏预约");
    // Each tag text gains a space on both sides, so "a" shows as " a ". Row 0 keeps its first
    // three tags and loses "d" and "e"; an empty discount hides the tag just as a missing one
    // does.
    struct Case {
        int row;
        std::vector<std::string> tags;
        bool discount;
    } cases[] = {{0, {" a ", " b ", " c "}, true}, {1, {" x ", " y ", " z "}, false}, {2, {}, false}};
    for (const auto& c : cases) {
        auto* cell = kit.cell(c.row);
        ASSERT_NE(cell, nullptr) << c.row;
        EXPECT_EQ(BookingKit::shownTags(*cell), c.tags) << c.row;
        EXPECT_EQ(!cell->tagL().hidden(), c.discount) << c.row;
        EXPECT_EQ(cell->showL().text(), "送648 1.2G 12000人在玩") << c.row;
        // "not a url" leaves the placeholder.
        EXPECT_NE(cell->iconView().imageName().find("hv_tab_gamePlace.png"), std::string::npos) << c.row;
    }
    auto* first = kit.cell(0);
    EXPECT_EQ(first->tagL().text(), "  0.1折  ");
    EXPECT_EQ(first->tagL().maskedCorners(), ui::kCornerTopRight | ui::kCornerBottomLeft);
    EXPECT_EQ(first->nameL().text(), "五个");
}

TEST(GameBookings, TheDiscountTagSitsAtTheRowsRightEdge) {
    // A short discount beside a welfare tag and a long one without any: the tag must end at the
    // same edge whatever its width.
    BookingKit kit(list(json::array({game("有", {"a"}, "0.1折"), game("长", nullptr, "新人专享3折")}), 1, 1));
    for (int row : {0, 1}) {
        auto* cell = kit.cell(row);
        ASSERT_NE(cell, nullptr);
        kit.window().layoutIfNeeded();
        // Both rectangles are converted to the same target, so their edges can be compared
        // although the tag and the row are nested differently.
        const ui::Rect tag = cell->tagL().convertRect(cell->tagL().bounds(), nullptr);
        const ui::Rect rowOnScreen = cell->convertRect(cell->bounds(), nullptr);
        // An empty tag could pass the edge checks below, so its width is checked first.
        EXPECT_GT(tag.size.width, 0) << row;
        EXPECT_DOUBLE_EQ(tag.maxX(), rowOnScreen.maxX()) << row;
        EXPECT_GE(tag.minX(), rowOnScreen.minX()) << row;
        EXPECT_DOUBLE_EQ(tag.minY(), rowOnScreen.minY()) << row;
    }
}

// Welfare tags longer than four characters show whole, each as wide as its text, one after the
// other along the row.
TEST(GameBookings, WelfareTagsFitTheirTexts) {
    // The first row fills all three labels with long texts, "永久VIP10" being seven characters. The
    // second has two short tags, which leaves its third label hidden and skipped below.
    BookingKit kit(list(json::array({game("长标签", {"首充双倍返利", "永久VIP10", "上线送神装礼包"}, "0.1折"),
                                     game("短标签", {"首充", "VIP5"}, nullptr)}),
                        1, 1));
    kit.window().layoutIfNeeded();
    const auto findings = ui::testing::checkShownScreen(kit.f.app.windows(), kit.services->fonts(), kit.services->images());
    EXPECT_EQ(ui::testing::findingsAbout(findings, {"hv.bookings.row.fuli"}), std::vector<std::string>{});
    for (int row : {0, 1}) {
        auto* cell = kit.cell(row);
        ASSERT_NE(cell, nullptr);
        // Holds the right edge of the last visible label. The comparison is strict, so the first
        // label must start past 0 and each later one must leave a gap after its neighbour.
        double right = 0;
        for (int i = 0; i < HVSuOrderCell::kTagLabels; ++i) {
            auto* label = static_cast<ui::Label*>(cell->viewWithTag(HVSuOrderCell::kFirstTagLabel + i));
            if (label->hidden()) continue;
            EXPECT_GE(label->frame().size.width, label->sizeThatFits(kit.services->fonts(), 0).width) << label->text();
            EXPECT_GT(label->frame().minX(), right) << "a gap before " << label->text();
            right = label->frame().maxX();
        }
        // After the loop this is the end of the last visible tag, so the whole line of tags must
        // fit inside the row.
        EXPECT_LE(right, cell->bounds().size.width);
    }
}

TEST(GameBookings, AReusedCellLosesItsOldTags) {
    BookingKit kit(list(json::array({game("有", {"a", "b"}, "5折")}), 1, 1));
    auto* before = kit.cell(0);
    ASSERT_NE(before, nullptr);
    ASSERT_FALSE(before->tagL().hidden());
    // The new list also has one row, so the table can give the same cell to the new data.
    kit.sdk.fake.setReply(kBookings, list(json::array({game("无", nullptr, nullptr)}), 1, 1));
    kit.page->tableViewDidTriggerHeaderRefresh();
    ASSERT_TRUE(kit.waitSent(kBookings, 2));
    auto* after = kit.cell(0);
    // The checks below mean something only for the same cell object; a new cell would have no old
    // tags to lose.
    ASSERT_EQ(after, before) << "the same cell is used again";
    EXPECT_TRUE(after->tagL().hidden());
    EXPECT_EQ(after->tagL().text(), "");
    EXPECT_TRUE(BookingKit::shownTags(*after).empty());
    EXPECT_EQ(after->nameL().text(), "无");
}

TEST(GameBookings, ARowTapOpensTheBoxPageInBothPagesWithoutARequest) {
    BookingKit kit(list(json::array({game("一", nullptr, nullptr), game("二", nullptr, nullptr)}), 1, 1));
    // Set after the page was opened, so the tap passes only if the address is read at the time of
    // the tap.
    kit.sdk.vale.iosWapBoxUrl = "https://box.example/app";
    // Counts requests to every path, so a request of any kind caused by the tap would show up
    // after settle.
    const size_t before = kit.sdk.fake.transcript().size();
    ASSERT_TRUE(kit.tapRow(kit.page->tableView(), 1));
    EXPECT_EQ(kit.f.launched, std::vector<std::string>{"https://box.example/app"});
    kit.settle();
    EXPECT_EQ(kit.sdk.fake.transcript().size(), before);

    // The pushed page asks for its list as it opens, so its reply has to be in place before the
    // button is pressed.
    kit.sdk.fake.setReply(kMyBookings, list(json::array({game("三", nullptr, nullptr)}), 1, 1));
    kit.page->navBtn().sendActions(ui::ControlEvent::TouchUpInside);
    ASSERT_TRUE(kit.waitSent(kMyBookings, 1));
    auto* mine = dynamic_cast<hv::HVSuMyOrderVC*>(kit.nav->topViewController());
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->navTitleL().text(), "我的预约");
    EXPECT_EQ(kit.lastParams(kMyBookings)["cpsId"], "cps-9");
    ASSERT_TRUE(kit.tapRow(mine->tableView(), 0));
    EXPECT_EQ(kit.f.launched.size(), 2u);

    // Without a box-app address a tap opens nothing.
    kit.sdk.vale.iosWapBoxUrl.reset();
    ASSERT_TRUE(kit.tapRow(mine->tableView(), 0));
    EXPECT_EQ(kit.f.launched.size(), 2u);
}

TEST(GameBookings, PagingRetriesAFailedNextPageAndStopsAtTheLast) {
    // The page numbers arrive as strings here and as numbers in the later reply; both forms must
    // be read.
    BookingKit kit(list(json::array({game("一", nullptr, nullptr)}), "1", "2"));
    auto& page = *kit.page;
    ASSERT_EQ(page.totalPage, 2);
    ASSERT_EQ(page.refreshFooter()->state(), hv::RefreshFooter::State::Idle);
    // The request for page 2 goes out but its reply is lost. The page number stays 1, so the next
    // pull asks for "2" again instead of skipping to 3.
    kit.sdk.fake.setFault(kBookings, hv::fake::Fault::DropConnection);
    page.tableViewDidTriggerFooterRefresh();
    ASSERT_TRUE(kit.waitSent(kBookings, 2));
    EXPECT_EQ(kit.lastParams(kBookings)["pagecode"], "2");
    EXPECT_EQ(page.page, 1);
    kit.sdk.fake.clearFault(kBookings);
    kit.sdk.fake.setReply(kBookings, list(json::array({game("二", nullptr, nullptr)}), 2, 2));
    page.tableViewDidTriggerFooterRefresh();
    ASSERT_TRUE(kit.waitSent(kBookings, 3));
    EXPECT_EQ(kit.lastParams(kBookings)["pagecode"], "2");
    EXPECT_EQ(page.page, 2);
    // The retried page is added after the first one: one row plus one row.
    ASSERT_EQ(page.tableView().numberOfRows(0), 2);
    EXPECT_EQ(page.refreshFooter()->shownText(), "已全部加载完毕");
}

// Every reply that arrives is taken: a first page whose reply lacks "total_page" (or "now_page")
// shows its rows with the footer saying all is loaded, and scrolling to the end asks for nothing.
TEST(GameBookings, RepliesWithoutPageCountsShowTheirRows) {
    // The opening list lacks only the total, while the reply for the second page lacks both
    // numbers.
    BookingKit kit({{"lists", json::array({game("一", nullptr, nullptr), game("二", nullptr, nullptr)})}, {"now_page", 1}});
    kit.sdk.fake.setReply(kMyBookings, {{"lists", json::array({game("三", nullptr, nullptr)})}});
    // Takes the common base type so that one set of checks serves both pages. Rows without a cell,
    // or with a hidden one, are left out of the names, so a loaded but unseen row fails the
    // comparison.
    const auto shows = [&kit](hv::BookingListPage& page, std::vector<std::string> names) {
        page.tableView().layoutIfNeeded();
        std::vector<std::string> shown;
        for (int row = 0; row < page.tableView().numberOfRows(0); ++row)
            if (auto* cell = dynamic_cast<HVSuOrderCell*>(page.tableView().cellForRow({0, row})); cell && !cell->hidden())
                shown.push_back(cell->nameL().text());
        EXPECT_EQ(shown, names);
        ASSERT_NE(page.refreshFooter(), nullptr);
        EXPECT_EQ(page.refreshFooter()->shownText(), "已全部加载完毕");
        EXPECT_NE(ui::testing::findShownView(kit.f.app.windows(), "hv.bookings.row"), nullptr);
        kit.window().layoutIfNeeded();
        const auto findings = ui::testing::checkShownScreen(kit.f.app.windows(), kit.services->fonts(), kit.services->images());
        EXPECT_EQ(ui::testing::findingsAbout(findings, {"hv.bookings"}), std::vector<std::string>{});
        // Counted just before the scroll, so requests made while opening the pages do not matter.
        const size_t sent = kit.sdk.fake.transcript().size();
        auto& table = page.tableView();
        table.setContentOffset(table.maxOffset());
        kit.settle();
        EXPECT_EQ(kit.sdk.fake.transcript().size(), sent) << "no next page is asked for";
    };
    // The first page is checked before the second is pushed over it, since the checks look at what
    // the windows show.
    shows(*kit.page, {"一", "二"});
    ASSERT_TRUE(ui::testing::tapView(kit.f.app.windows(), "hv.bookings.mine"));
    ASSERT_TRUE(kit.waitSent(kMyBookings, 1));
    auto* mine = dynamic_cast<hv::HVSuMyOrderVC*>(kit.nav->topViewController());
    ASSERT_NE(mine, nullptr);
    shows(*mine, {"三"});
}

}  // namespace

// The daily-welfare pages of menu 9 in both orientations against the fake servers: the game
// table's rows, the qualification, the search, records, rules and exchange, and the claim of the
// day's gift with its two refresh events around the reward pop-up.
#include "sdk/gx/vouchers/day_welfare_cell.h"
#include "sdk/gx/vouchers/por_day_welfare_cell.h"

#include "sdk/gx/views/common_gift_view.h"
#include "sdk/gx/vouchers/exchange_view.h"
#include "sdk/gx/vouchers/voucher_common_cell.h"
#include "sdk/gx/vouchers/voucher_list_popups.h"
#include "sdk/gx/vouchers/voucher_pop_view.h"
#include "sdk/gx/vouchers/voucher_recommend_cell.h"
#include "sdk/gx/vouchers/voucher_rule_view.h"

#include "tests/sdk/gx/vouchers/voucher_fixture.h"

#include <gtest/gtest.h>

using namespace gx;
using namespace gx::testing;
using nlohmann::json;

namespace {

constexpr const char* kGames = "/serv/game/getList";
// The same path answers both the qualification check made on binding and the record list pop-up,
// so a reply set for one also reaches the other if it is asked later in the test.
constexpr const char* kRecords = "/serv/gameShiftVoucher/getListBy";
constexpr const char* kDayGift = "/getprop/daymenu";

// One page of either orientation behind the same few calls.
struct Page {
    std::shared_ptr<platform::ui::TableViewCell> cell;
    // Points into cell, which keeps it alive; the two functions below hold the cell as well.
    DayWelfareCorner* corner = nullptr;
    std::function<void(const std::string&, const MenuTable&)> bind;
    std::function<void(GXEventHandler)> setEvents;
    // How many games the first table row takes: 4 in landscape, 3 in portrait. The row and index
    // sums in the tests start from it.
    std::size_t recommended = 4;
};

// A table with the single key "9". g, the gifts taken, travels inside menu_info, while d, today's
// claim, sits on the model itself; the rule is the text the page shows as its tip.
MenuTable menu9(std::int64_t g, std::int64_t d, const std::string& rule = "每日登录领取礼包") {
    GXJHPropsModel model;
    model.rule_1 = rule;
    model.day_gift_get = d;
    model.menu_info = Menu_Info{g, "0", {}};
    return {{"9", model}};
}

// The parameter is true for landscape. It picks the screen in the base constructor, so the screen
// is in place before the cell is built. The two cell classes name their calls differently, and
// Page hides that so that each test body can run for both.
struct DayWelfarePageTest : ::testing::TestWithParam<bool>, VoucherFixture {
    std::vector<std::pair<int, json>> events;
    Page page9;

    DayWelfarePageTest() : VoucherFixture(GetParam() ? landscapeScreen() : portraitScreen()) {
        if (GetParam()) {
            auto cell = GXDayWelfareCell::make(services, nullptr);
            cell->setUserInfo(sampleRole());
            page9 = {cell, &cell->corner(), [cell](const std::string& id, const MenuTable& t) { cell->bindPage(id, t, 0); },
                     [cell](GXEventHandler h) { cell->setEventHandlerBlock(std::move(h)); }, 4};
        } else {
            auto cell = GXPorDayWelfareCell::make(services, nullptr);
            cell->userInfo = sampleRole();
            page9 = {cell, &cell->corner(), [cell](const std::string& id, const MenuTable& t) { cell->binDataWithEvent(id, t, 0); },
                     [cell](GXEventHandler h) { cell->eventHandlerBlock = std::move(h); }, 3};
        }
        page9.cell->setFrame(GetParam() ? platform::ui::Rect{0, 0, 545, 375} : platform::ui::Rect{0, 0, 375, 540});
        page9.cell->fitContent();
        window->addSubview(page9.cell);
    }
    DayWelfareCorner& corner() { return *page9.corner; }
    // Binds and lets the page's requests finish. A test that wants to look at the page while a
    // reply is still on its way calls page9.bind directly.
    void bind(std::int64_t g, std::int64_t d) {
        page9.bind("9", menu9(g, d));
        settle();
    }
    // Not done in the constructor, so a test chooses the moment from which events are recorded, or
    // sets a handler of its own.
    void setEvents() {
        page9.setEvents([this](int type, const json& data) { events.emplace_back(type, data); });
    }
};

// The counts lie around the step from one row to two. With 4 games landscape still has the single
// recommended row, while portrait already has a second row for the fourth game.
TEST_P(DayWelfarePageTest, TheTableShowsTheRecommendedGamesThenOneRowEach) {
    const std::size_t r = page9.recommended;
    for (const int count : {0, 1, 3, 4, 5, 9}) {
        SCOPED_TRACE(count);
        fake.setReply(kGames, okReply(games(count)));
        bind(1, 0);
        // The recommended row is there even with no games, and each game beyond the first r adds a
        // row. Nine games give 9 - 4 + 1 = 6 rows in landscape and 9 - 3 + 1 = 7 in portrait.
        const int rows = count < static_cast<int>(r) + 1 ? 1 : count - static_cast<int>(r) + 1;
        EXPECT_EQ(corner().numberOfRows(), rows);
        auto& table = corner().tableView();
        EXPECT_EQ(table.numberOfRows(0), rows);
        table.layoutIfNeeded();
        auto* reco = dynamic_cast<GXVoucherRecommendCell*>(table.cellForRow({0, 0}));
        ASSERT_NE(reco, nullptr);
        // The recommended cell has four items in both orientations. In portrait the fourth must
        // stay hidden however many games there are, as its game has a row of its own.
        for (std::size_t i = 0; i < 4; ++i) {
            const bool shown = i < std::min<std::size_t>(r, static_cast<std::size_t>(count));
            EXPECT_EQ(!reco->listArray()[i]->hidden(), shown) << "item " << i;
            if (shown) {
                EXPECT_EQ(reco->listArray()[i]->nameLabel().text(), "游戏" + std::to_string(i + 1));
            }
        }
        for (int row = 1; row < rows; ++row) {
            const auto game = corner().gameOfRow(row);
            ASSERT_TRUE(game.has_value());
            // Row 1 maps to index r, the first game not recommended: index 4, "游戏5", in landscape
            // and index 3, "游戏4", in portrait.
            EXPECT_EQ(*game, r - 1 + static_cast<std::size_t>(row)) << "row " << row;
        }
        if (rows > 1) {
            auto* plain = dynamic_cast<GXVoucherCommonCell*>(table.cellForRow({0, 1}));
            ASSERT_NE(plain, nullptr);
            EXPECT_EQ(plain->nameLabel().text(), "游戏" + std::to_string(r + 1));
        }
    }
    // The page's own list and the search use the same path, and only a search carries gameName.
    EXPECT_FALSE(requestsTo(kGames).back()["query"].contains("gameName"));
}

TEST_P(DayWelfarePageTest, BindingEmptiesTheTableAtOnceSoNoRowAsksForAGoneGame) {
    fake.setReply(kGames, okReply(games(9)));
    bind(1, 0);
    ASSERT_GT(corner().numberOfRows(), 1);
    // Set after the first bind, so only the second list is late and the moment between binding and
    // reply can be looked at.
    fake.setDelay(kGames, 0.3);
    // Not the fixture's bind, which would settle and bring the new list in before the checks.
    page9.bind("9", menu9(1, 0));
    EXPECT_TRUE(corner().listArray().empty());
    // The one row left is the recommended row, which needs no game.
    EXPECT_EQ(corner().tableView().numberOfRows(0), 1) << "the table was reloaded with the emptied list";
    settle();
    EXPECT_EQ(corner().tableView().numberOfRows(0), corner().numberOfRows());
}

TEST_P(DayWelfarePageTest, TheQualificationFollowsTheRecordsAndTheGiftsTaken) {
    struct Case {
        int records;
        std::int64_t g;
        const char* shown;  // nullptr: hidden
    };
    // A record gives "X0" whatever g is. Without a record g decides: 3 gives "X1", and 2 hides
    // both the count and its caption.
    for (const Case& c : std::vector<Case>{{1, 0, "X0"}, {1, 5, "X0"}, {0, 3, "X1"}, {0, 2, nullptr}}) {
        SCOPED_TRACE(std::to_string(c.records) + " records, g " + std::to_string(c.g));
        json records = json::array();
        for (int i = 0; i < c.records; ++i) records.push_back(game(i));
        // Set before binding, because the page asks for the records while it is being bound.
        fake.setReply(kRecords, okReply({{"records", records}}));
        bind(c.g, 0);
        EXPECT_EQ(corner().subLabel().hidden(), c.shown == nullptr);
        EXPECT_EQ(corner().exchangeCountLabel().hidden(), c.shown == nullptr);
        if (!c.shown) continue;
        ASSERT_TRUE(corner().exchangeCountLabel().attributedText().has_value());
        const std::string text = corner().exchangeCountLabel().attributedText()->utf8();
        // The last two bytes are enough because "X0" and "X1" are plain ASCII; the text before
        // them is left open.
        EXPECT_EQ(text.substr(text.size() - 2), c.shown);
        if (!GetParam()) {
            // The count and its caption end before the rules button beside them, whatever the count's width.
            const platform::ui::Label& count = corner().exchangeCountLabel();
            const platform::ui::Label& caption = corner().subLabel();
            // The end of the text is measured on its own, since a label's frame may be wider or
            // narrower than the text drawn in it.
            const double textEnd = count.frame().minX() + count.sizeThatFits(page.view.fonts, 0).width;
            EXPECT_LE(textEnd, corner().voucherRuleBtn().frame().minX()) << "the count runs under the rules button";
            EXPECT_LE(count.frame().maxX(), corner().voucherRuleBtn().frame().minX());
            // The caption's frame reaches 2 design points into the count's frame.
            EXPECT_NEAR(caption.frame().maxX(), count.frame().minX() + page.view.P(2), 0.01) << "the caption right before the count";
            EXPECT_EQ(count.frame().minY(), page.view.P(25));
        }
    }
    // Taken from the last case's request; the fake server hands query values back as strings, so
    // the numbers are compared as text.
    const auto query = requestsTo(kRecords).back()["query"];
    EXPECT_EQ(query["current"], "1");
    EXPECT_EQ(query["size"], "30");
    EXPECT_EQ(query["roleId"], "r-3");
    EXPECT_EQ(query["serviceId"], "s-4");
}

TEST_P(DayWelfarePageTest, ABlankSearchAsksNothingAndASearchOpensTheResult) {
    bind(1, 0);
    // Binding has already asked for the list once, so the searches are counted from here.
    const std::size_t before = requestsTo(kGames).size();
    // The words "NULL" and "(null)" count as blank, just like spaces. shown is emptied on each
    // turn, so each blank has to give the message exactly once.
    for (const std::string blank : {"", "   ", "NULL", "(null)"}) {
        shown.clear();
        corner().searchField().setText(blank);
        corner().searchBtnClick();
        settle();
        EXPECT_EQ(shown, std::vector<std::string>{"请输入游戏名称"}) << blank;
    }
    EXPECT_EQ(requestsTo(kGames).size(), before);

    fake.setReply(kGames, okReply(json::array()));
    corner().searchField().setText(" 仙&侠+2 ");
    corner().searchBtnClick();
    settle();
    ASSERT_EQ(requestsTo(kGames).size(), before + 1);
    // The spaces, the & and the + must all arrive as typed. Left unescaped in a query, the & would
    // start another field and the + could be read as a space.
    EXPECT_EQ(requestsTo(kGames).back()["query"]["gameName"], " 仙&侠+2 ") << "as typed, one field";
    auto result = front<GXSearResultView>();
    ASSERT_NE(result, nullptr);
    EXPECT_FALSE(result->nolistLabel().hidden());
    EXPECT_NE(result->nolistLabel().attributedText()->utf8().find("很遗憾，未搜索到该游戏。"), std::string::npos);

    // A game found: its exchange button closes the result first, then opens the dialog.
    fake.setReply(kGames, okReply(games(2)));
    // The field still holds the earlier text, so this is the same search with a different reply.
    corner().searchBtnClick();
    settle();
    auto second = front<GXSearResultView>();
    ASSERT_NE(second, result);
    EXPECT_TRUE(second->nolistLabel().hidden());
    second->tableView().layoutIfNeeded();
    // The result list has no recommended row, so row 1 is the second game, unlike in the page's
    // own table.
    auto* row = dynamic_cast<GXVoucherCommonCell*>(second->tableView().cellForRow({0, 1}));
    ASSERT_NE(row, nullptr);
    row->exchangeBtnClick();
    settle();
    EXPECT_EQ(second->superview(), nullptr);
    auto dialog = front<GXJHExchangeView>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->nameLabel().text(), "游戏2");
    // The two searches answered with no game and with two, so a list of one can only be the one
    // loaded on binding.
    EXPECT_EQ(corner().listArray().size(), 1u) << "a search leaves the page's list alone";
}

TEST_P(DayWelfarePageTest, RecordsAndRulesOpenTheirPopUps) {
    bind(1, 0);
    // Set after binding, so this empty reply is the one the button's own request gets.
    fake.setReply(kRecords, okReply({{"records", json::array()}}));
    corner().recordBtnClick();
    settle();
    auto empty = front<GXRecordListView>();
    ASSERT_NE(empty, nullptr);
    EXPECT_FALSE(empty->nolistLabel().hidden());
    EXPECT_NE(empty->nolistLabel().attributedText()->utf8().find("暂无申请记录。"), std::string::npos);

    json records = json::array({{{"gameName", "仙侠"}, {"statusStr", "审核中"}}});
    fake.setReply(kRecords, okReply({{"records", records}}));
    // The page is not bound again, so the new row can only come from a fresh request made by this
    // click. The pop-up must be a new one too.
    corner().recordBtnClick();
    settle();
    auto list = front<GXRecordListView>();
    ASSERT_NE(list, empty);
    list->tableView().layoutIfNeeded();
    auto* row = dynamic_cast<GXVoucherCommonCell*>(list->tableView().cellForRow({0, 0}));
    ASSERT_NE(row, nullptr);
    // Records reuse the cell of the game rows: the game's name goes to oldnameLabel, the status
    // takes nameLabel, and the exchange button is hidden.
    EXPECT_EQ(row->oldnameLabel().text(), "仙侠");
    EXPECT_EQ(row->nameLabel().text(), "审核中");
    EXPECT_TRUE(row->exchangeBtn().hidden());

    // There is no settle here: the rules are a fixed text and have to be on screen as soon as the
    // click returns.
    corner().voucherRuleClick();
    auto rules = front<GXJHVoucherRuleView>();
    ASSERT_NE(rules, nullptr);
    EXPECT_EQ(rules->content().text(),
              "1、每个账号只能兑换一次，只可兑换128元的充值货 币，不可参与充值的运营活动，也不可以获取线下返利， 不可参与任何活动；\n"
              " 2、可以兑换我们公司旗下的任意一款游戏的128元充 值货币（只有充值货币，并不是充值）包括本游戏；\n"
              " 3、活动最终解释权归本公司所有。");
    ASSERT_TRUE(tapOn(rules->sureBtn()));
    loop.runUntilIdle();
    EXPECT_EQ(rules->superview(), nullptr);
}

TEST_P(DayWelfarePageTest, AClaimSendsTheRefreshTwiceAroundTheRewardAndTheVoucherDayOnlyShowsTheNotice) {
    fake.setReply(kGames, okReply(games(1)));
    bind(2, 0);
    // A reference to the page's own buttons, used again after the second bind below.
    const auto& days = corner().numsArray();
    // (2, 0) gives the looks "ccaV", so the third and fourth buttons can both be tapped, one for a
    // claim and one for the notice.
    ASSERT_TRUE(days[3]->userInteractionEnabled());
    // The 128 voucher at g = 2 only shows the notice: no claim, no event.
    setEvents();
    ASSERT_TRUE(tapOn(*days[3]));
    settle();
    auto notice = front<GXVoucherPopView>();
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(requestsTo(kDayGift).empty());
    EXPECT_TRUE(events.empty());
    // The notice has to be gone before the next day is tapped, as taps go in by screen position
    // and the view in front would get them.
    ASSERT_TRUE(tapOn(notice->closeBtn()));
    loop.runUntilIdle();
    EXPECT_EQ(notice->superview(), nullptr);

    // "第三天" claims; the reward pop-up lies between the two events.
    std::size_t rewardsAtFirst = 99;
    page9.setEvents([&](int type, const json& data) {
        // Counted only for the first event, and before that event is stored, since the empty list
        // is what marks it as the first.
        if (events.empty()) rewardsAtFirst = countOf<GXCommonGiftView>();
        events.emplace_back(type, data);
    });
    ASSERT_TRUE(tapOn(*days[2]));
    settle();
    ASSERT_EQ(requestsTo(kDayGift).size(), 1u);
    EXPECT_EQ(requestsTo(kDayGift)[0]["form"]["menu_id"], "9");
    // Checked before both entries are read; on failure it prints the messages shown and the claim
    // request.
    ASSERT_EQ(events.size(), 2u) << ::testing::PrintToString(shown) << requestsTo(kDayGift)[0].dump();
    EXPECT_EQ(events[0], (std::pair<int, json>{GXSubviewEventRefresh, "9"}));
    EXPECT_EQ(events[1], (std::pair<int, json>{GXSubviewEventRefresh, "9"}));
    // No reward was up at the first event and one is in front once everything has settled, so the
    // first refresh comes before the pop-up.
    EXPECT_EQ(rewardsAtFirst, 0u);
    auto reward = front<GXCommonGiftView>();
    ASSERT_NE(reward, nullptr);
    EXPECT_EQ(reward->scrollView().subviews().size(), 2u) << "one tile per won item";
    reward->dissmiss();
    loop.runUntilIdle();

    // g = 6, d = 0: tag 13 claims.
    bind(6, 0);
    ASSERT_TRUE(days[3]->userInteractionEnabled());
    ASSERT_TRUE(tapOn(*days[3]));
    settle();
    EXPECT_EQ(requestsTo(kDayGift).size(), 2u);
    // The base cell's daily gift button never reacts here.
    EXPECT_FALSE(GetParam() ? static_cast<GXDayWelfareCell&>(*page9.cell).dayGiftImage().userInteractionEnabled()
                            : static_cast<GXPorDayWelfareCell&>(*page9.cell).dayGiftImage().userInteractionEnabled());
}

TEST_P(DayWelfarePageTest, TheExchangeDialogsCloseBlockSendsTheRefreshWithTen) {
    fake.setReply(kGames, okReply(games(2)));
    // (3, 1) leaves all four days waiting, so no day button can be tapped and the only event comes
    // from the dialog.
    bind(3, 1);
    setEvents();
    auto& table = corner().tableView();
    table.layoutIfNeeded();
    auto* reco = dynamic_cast<GXVoucherRecommendCell*>(table.cellForRow({0, 0}));
    ASSERT_NE(reco, nullptr);
    // Index 1 is the second recommended game in both orientations, so the dialog must name "游戏2".
    reco->listArray()[1]->exchangeBtnClick();
    settle();
    auto dialog = front<GXJHExchangeView>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->nameLabel().text(), "游戏2");
    // Calling an empty std::function throws, so the block has to be there before it is run.
    ASSERT_TRUE(dialog->closeBlock);
    dialog->closeBlock();
    // No settle is needed: the block sends its event before it returns. The event carries "10",
    // while a claim on this page sends "9".
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], (std::pair<int, json>{GXSubviewEventRefresh, "10"}));
}

TEST_P(DayWelfarePageTest, AnotherMenuIdOnlySetsTheTakenGiftButton) {
    // The table holds only "9", so the page is bound to an id that has no entry in it. The page is
    // new as well, so the empty request lists below cover everything it has asked for.
    page9.bind("3", menu9(1, 0));
    settle();
    EXPECT_TRUE(requestsTo(kGames).empty());
    EXPECT_TRUE(requestsTo(kRecords).empty());
    auto& gift = GetParam() ? static_cast<GXDayWelfareCell&>(*page9.cell).dayGiftImage()
                            : static_cast<GXPorDayWelfareCell&>(*page9.cell).dayGiftImage();
    EXPECT_FALSE(gift.userInteractionEnabled());
    EXPECT_EQ(gift.currentBackgroundImageName(), "GXFUNSDK.bundle/mall/img_float_giftgeted");
    const double s = GetParam() ? page.view.L(1) : page.view.P(1);
    // Same size in both orientations, but another corner offset: 478, 305 in landscape and 305,
    // 470 in portrait, before scaling.
    expectFrame(gift.frame(), GetParam() ? platform::ui::Rect{478 * s, 305 * s, 68 * s, 55 * s}
                                         : platform::ui::Rect{305 * s, 470 * s, 68 * s, 55 * s},
                "taken gift button");
}

// Covers the test in the next namespace block too, because googletest expands a parameterised
// suite at start-up, after all of its tests are registered.
INSTANTIATE_TEST_SUITE_P(Orientations, DayWelfarePageTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Landscape" : "Portrait"; });

}  // namespace

namespace {

TEST_P(DayWelfarePageTest, TheViewsFollowTheLayoutOfTheOrientation) {
    // At g = 2 the count and its caption are hidden unless there is a record, so one record is
    // given to have them on the page while their frames are checked.
    fake.setReply(kRecords, okReply({{"records", json::array({game(1)})}}));
    bind(2, 0);
    auto& c = corner();
    const bool land = GetParam();
    // Design points to screen points, by the landscape or the portrait scale; R does the same for
    // a whole frame.
    const auto D = [&](double x) { return land ? page.view.L(x) : page.view.P(x); };
    const auto R = [&](double x, double y, double w, double h) { return platform::ui::Rect{D(x), D(y), D(w), D(h)}; };
    if (land) {
        auto& cell = static_cast<GXDayWelfareCell&>(*page9.cell);
        expectFrame(c.searchField().frame(), R(28, 95, 130, 18), "searchField");
        expectFrame(c.searchBtn().frame(), R(168, 93, 45, 20), "searchBtn");
        expectFrame(c.recordBtn().frame(), R(405, 91, 75, 26), "recordBtn");
        expectFrame(c.voucherRuleBtn().frame(), R(320, 91, 75, 26), "voucherRuleBtn");
        expectFrame(c.progressBg().frame(), R(113, 145, 265, 12), "progressBg");
        // The day buttons stand 82 points apart, at x = 85, 167, 249 and 331 here; the portrait
        // row uses the same step from 35.
        for (int i = 0; i < 4; ++i)
            expectFrame(c.numsArray()[static_cast<std::size_t>(i)]->frame(), R(85 + 82 * i, 125, 58, 50), "day");
        expectFrame(c.voucherBg().frame(), R(15, 180, 465, 187), "voucherBg");
        // The table is 34 points shorter than the background: 187 - 34 = 153 here, and 300 - 34 =
        // 266 in portrait.
        expectFrame(c.tableView().frame(), {0, D(30), D(445), D(187) - D(34)}, "table");
        // The title's width depends on the font, so it is read from the label and not written out.
        // The caption and the count are placed from it, 35 and 75 points further on, and would
        // drift if they had fixed positions.
        const double title = cell.titleLabel().frame().size.width;
        EXPECT_EQ(cell.titleLabel().text(), "128礼包");
        // Width and height are the label's own, so this line only pins the title's position.
        expectFrame(cell.titleLabel().frame(), {D(30), D(62), title, cell.titleLabel().frame().size.height}, "title");
        expectFrame(c.subLabel().frame(), {title + D(35), D(75), D(35), D(10)}, "subLabel after the title");
        expectFrame(c.exchangeCountLabel().frame(), {title + D(75), D(70), D(100), D(20)}, "count after the title");
        EXPECT_EQ(cell.topTipLabel().text(), "每日登录领取礼包");
        // The rule given to menu9 appears in topTipLabel here and in bottomTipLabel in portrait;
        // ruleLabel stays hidden in both.
        EXPECT_TRUE(cell.ruleLabel().hidden());
    } else {
        auto& cell = static_cast<GXPorDayWelfareCell&>(*page9.cell);
        expectFrame(c.searchField().frame(), R(30, 65, 130, 18), "searchField");
        expectFrame(c.searchBtn().frame(), R(165, 64, 45, 20), "searchBtn");
        expectFrame(c.recordBtn().frame(), R(265, 60, 75, 26), "recordBtn");
        expectFrame(c.voucherRuleBtn().frame(), R(265, 30, 75, 26), "voucherRuleBtn");
        expectFrame(c.progressBg().frame(), R(60, 430, 265, 12), "progressBg");
        for (int i = 0; i < 4; ++i)
            expectFrame(c.numsArray()[static_cast<std::size_t>(i)]->frame(), R(35 + 82 * i, 410, 58, 50), "day");
        expectFrame(c.voucherBg().frame(), R(28, 99, 315, 300), "voucherBg");
        EXPECT_EQ(c.voucherBg().imageName(), "GXFUNSDK.bundle/portrait/bg_voucher.png");
        expectFrame(c.tableView().frame(), {0, D(32), D(315), D(300) - D(34)}, "table");
        EXPECT_EQ(cell.titleLabel().text(), "128礼包");
        EXPECT_TRUE(cell.ruleLabel().hidden());
        ASSERT_TRUE(cell.bottomTipLabel().attributedText().has_value());
        const auto& tip = *cell.bottomTipLabel().attributedText();
        EXPECT_EQ(tip.utf8(), "每日登录领取礼包");
        // The run and its shadow are read without further checks below, so each must be known to
        // exist first.
        ASSERT_FALSE(tip.runs().empty());
        ASSERT_TRUE(tip.runs()[0].attributes.shadow.has_value());
        EXPECT_EQ(tip.runs()[0].attributes.shadow->offset, (platform::ui::Size{0, 1}));
        EXPECT_EQ(tip.runs()[0].attributes.color->text(), platform::ui::Color::rgb(114, 68, 11).text());
    }
    // The bar of g = 2: 176 of 265.
    expectFrame(c.progressImg().frame(), {0, 0, D(176), D(12)}, "bar");
}

}  // namespace

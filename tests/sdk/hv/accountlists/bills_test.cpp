// The bills page: ledger, side and filter to path, "screen" and dropdown; the sign of a row kept
// with its side, and no amount for a row without one; the indicator across layouts; the dropdown
// through taps; paging.
#include "sdk/hv/accountlists/bills.h"

#include "list_kit.h"

#include "tests/support/screen_check.h"
#include "tests/support/ui_hooks.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace ui = platform::ui;
using hv::HVSuBillVC;
using hv::testing::ListKit;
using Ledger = HVSuBillVC::Ledger;
using nlohmann::json;

json billPage(json rows, int now, int total) {
    return {{"a", 1}, {"b", "ok"}, {"c", {{"lists", rows}, {"now_page", now}, {"total_page", total}}}};
}

json billRow(json money) {
    return {{"time", "2026-12-01 10:00"}, {"money", money}, {"remark", "充值"}};
}

const char* const kBillPaths[] = {"Userexpand/getptblog", "Userexpand/payptblog",   "Sdkhome/getdjqlog",
                                  "Sdkhome/paydjqlog",    "Sdkhome/getstarcoinlog", "Sdkhome/paystarcoinlog"};

// Entries numbered from 1, their remarks "第n笔".
json billEntries(int count) {
    json rows = json::array();
    for (int i = 1; i <= count; ++i)
        rows.push_back({{"time", "2026-12-01 10:00"}, {"money", std::to_string(i)}, {"remark", "第" + std::to_string(i) + "笔"}});
    return rows;
}

const ui::Screen kPortrait{{0, 0, 375, 667}, 2, ui::Orientation::Portrait, {}};
const ui::Screen kLandscape{{0, 0, 667, 375}, 2, ui::Orientation::LandscapeRight, {}};

struct BillKit : ListKit {
    std::shared_ptr<HVSuBillVC> page;
    // Every log answers `reply`, or, given `entries`, pages them ten at a time as the server does.
    explicit BillKit(Ledger ledger, const json& reply = billPage(json::array({billRow("10")}), 1, 1),
                     std::optional<ui::Screen> screen = std::nullopt, const json& entries = nullptr) {
        if (screen) {
            f.app.setScreen(*screen);
            window().setFrame(screen->bounds);
        }
        sdk.vale.setAppID(std::string("app-7"));
        for (const char* path : kBillPaths) {
            if (entries.is_array())
                sdk.fake.setListRows(path, entries, 10);
            else
                sdk.fake.setReply(path, reply);
        }
        page = std::make_shared<HVSuBillVC>(context(), ledger);
        nav = std::make_shared<ui::NavigationController>(page);
        f.app.setRootViewController(window(), nav);
        EXPECT_TRUE(waitFor([&] { return total() == 1; }));
        settle();
    }
    size_t total() const { return sdk.fake.transcript().size(); }
    // The path and "screen" of the newest request after waiting for the n-th.
    std::pair<std::string, std::string> nth(size_t n) {
        EXPECT_TRUE(waitFor([&] { return total() >= n; })) << n;
        settle();
        const auto all = sdk.fake.transcript();
        if (all.size() < n) return {};
        return {all[n - 1].path, all[n - 1].params.value("screen", "")};
    }
    bool menuShown() {
        ui::View* menu = page->bgView().viewWithAccessibilityId("hv.dropdown");
        return menu && !menu->hidden();
    }
    std::vector<std::string> options() {
        if (!menuShown()) return {};
        return page->menuArr();
    }
    // Drags the list up by most of its height through the window stack, from its middle, and
    // lets the spring back and any page it asked for land.
    void dragUp() {
        auto& table = page->tableView();
        const ui::Rect shown = table.convertRect(table.bounds(), nullptr);
        const double x = shown.minX() + shown.size.width / 2, middle = shown.minY() + shown.size.height / 2;
        const double reach = shown.size.height * 0.4;
        EXPECT_TRUE(f.app.windows().drag({x, middle + reach}, {x, middle - reach}, 6));
        settle();
    }
    // The rows whose cells lie wholly inside the table's frame, by their remarks.
    std::vector<std::string> rowsInView() {
        auto& table = page->tableView();
        table.layoutIfNeeded();
        const ui::Rect shown = table.convertRect(table.bounds(), nullptr);
        std::vector<std::string> out;
        for (int row = 0; row < table.numberOfRows(0); ++row) {
            auto* cell = dynamic_cast<hv::HVSuBillCell*>(table.cellForRow({0, row}));
            if (!cell || cell->hidden()) continue;
            const ui::Rect r = cell->convertRect(cell->bounds(), nullptr);
            if (r.minY() >= shown.minY() && r.maxY() <= shown.maxY()) out.push_back(cell->extL().text());
        }
        return out;
    }
    std::string money(int row) {
        page->tableView().layoutIfNeeded();
        auto* cell = dynamic_cast<hv::HVSuBillCell*>(page->tableView().cellForRow({0, row}));
        return cell ? cell->numL().text() : "<no cell>";
    }
};

TEST(Bills, LedgerSideAndFilterChooseThePathScreenAndDropdown) {
    const std::vector<std::string> voucherIn = {"后台代充", "金币兑换", "渠道代充"};
    const std::vector<std::string> voucherOut = {"游戏充值", "代理撤回"};
    const std::vector<std::string> starIn = {"后台发放", "金币兑换"};
    enum class Do { Open, Income, Spending, Option2 };
    struct Step {
        Do action;
        const char* path;  // null: nothing is sent
        const char* screen;
        std::vector<std::string> options;  // empty: no dropdown shown
        const char* title;
    };
    struct Case {
        Ledger ledger;
        const char* showL;
        const char* navTitle;
        std::vector<Step> steps;
    } cases[] = {
        {Ledger::Vouchers,
         "代金券",
         "代金券明细",
         {{Do::Open, "Sdkhome/getdjqlog", "0", voucherIn, "后台代充"},
          {Do::Option2, "Sdkhome/getdjqlog", "3", voucherIn, "渠道代充"},
          {Do::Spending, "Sdkhome/paydjqlog", "1", voucherOut, "游戏充值"},
          {Do::Spending, nullptr, "", voucherOut, "游戏充值"},
          {Do::Income, "Sdkhome/getdjqlog", "1", voucherIn, "后台代充"}}},
        {Ledger::PlatformCoins,
         "平台币",
         "平台币明细",
         {{Do::Open, "Userexpand/getptblog", "0", {}, ""},
          {Do::Spending, "Userexpand/payptblog", "1", {}, ""},
          {Do::Income, "Userexpand/getptblog", "1", {}, ""}}},
        {Ledger::StarCoins,
         "星币",
         "星币明细",
         {{Do::Open, "Sdkhome/getstarcoinlog", "0", starIn, "后台发放"},
          {Do::Spending, "Sdkhome/paystarcoinlog", "1", {}, ""},
          {Do::Income, "Sdkhome/getstarcoinlog", "1", starIn, "后台发放"},
          {Do::Income, nullptr, "", starIn, "后台发放"}}},
    };
    for (const auto& c : cases) {
        BillKit kit(c.ledger);
        auto& page = *kit.page;
        EXPECT_EQ(page.showL().text(), c.showL);
        EXPECT_EQ(page.navTitleL().text(), c.navTitle);
        size_t requests = 0;
        for (const auto& s : c.steps) {
            switch (s.action) {
                case Do::Open:
                    break;
                case Do::Income:
                    page.oneBtn().sendActions(ui::ControlEvent::TouchUpInside);
                    break;
                case Do::Spending:
                    page.twoBtn().sendActions(ui::ControlEvent::TouchUpInside);
                    break;
                case Do::Option2:
                    page.menu().chooseOption(2);
                    break;
            }
            const std::string where = std::string(c.navTitle) + " step " + std::to_string(&s - c.steps.data());
            if (s.path) {
                const auto [path, screen] = kit.nth(++requests);
                EXPECT_EQ(path, s.path) << where;
                EXPECT_EQ(screen, s.screen) << where;
                const json params = kit.lastParams(s.path);
                EXPECT_EQ(params["username"], "player01") << where;
                EXPECT_EQ(params["appid"], "app-7") << where;
                EXPECT_EQ(params["type"], "ios") << where;
                EXPECT_EQ(params["pagecode"], "1") << where;
            } else {
                kit.settle();
                EXPECT_EQ(kit.total(), requests) << where << ": the selected side sends nothing";
            }
            EXPECT_EQ(kit.options(), s.options) << where;
            if (!s.options.empty()) {
                EXPECT_EQ(page.menu().title(), s.title) << where;
            }
        }
    }
}

TEST(Bills, ARowKeepsTheSignOfTheSideItWasAskedFor) {
    BillKit kit(Ledger::Vouchers, billPage(json::array({billRow("10"), billRow(10)}), 1, 1));
    EXPECT_EQ(kit.money(0), "+10");
    EXPECT_EQ(kit.money(1), "+10");
    kit.page->twoBtn().sendActions(ui::ControlEvent::TouchUpInside);
    // Drawn afresh before the spending side's rows arrive, the income rows keep "+".
    kit.page->tableView().reloadData();
    EXPECT_EQ(kit.money(0), "+10");
    ASSERT_EQ(kit.nth(2).first, "Sdkhome/paydjqlog");
    ASSERT_TRUE(kit.waitFor([&] { return kit.money(0) == "-10"; }));
    EXPECT_EQ(kit.money(1), "-10");
    auto* cell = dynamic_cast<hv::HVSuBillCell*>(kit.page->tableView().cellForRow({0, 0}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->timeL().text(), "2026-12-01 10:00");
    EXPECT_EQ(cell->extL().text(), "充值");
}

TEST(Bills, TheIndicatorStaysUnderTheSelectedSideAcrossLayouts) {
    BillKit kit(Ledger::PlatformCoins);
    auto& page = *kit.page;
    EXPECT_EQ(page.indicator().center().x, page.oneBtn().center().x);
    // The other side's list is refused; the reply is set before the tap that asks for it.
    kit.sdk.fake.setReply("Userexpand/payptblog", {{"a", 0}, {"b", "暂无记录"}});
    page.twoBtn().sendActions(ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(page.indicator().center().x, page.twoBtn().center().x);
    // The refusal's toast lands on the view, seen before the loop's clock moves on and fades it,
    // and a layout pass follows.
    EXPECT_TRUE(kit.waitFor([&] { return ListKit::lastToast(*page.view()) == "暂无记录"; }));
    EXPECT_EQ(kit.nth(2).first, "Userexpand/payptblog");
    page.view()->setNeedsLayout();
    page.view()->layoutIfNeeded();
    EXPECT_EQ(page.indicator().center().x, page.twoBtn().center().x);
    EXPECT_EQ(page.dataSource.size(), 1u) << "a refused first page leaves the rows";
}

TEST(Bills, TheDropdownOpensOnATapAndAChosenOptionReloads) {
    BillKit kit(Ledger::Vouchers);
    auto& windows = kit.f.app.windows();
    ASSERT_TRUE(static_cast<bool>(ui::testing::tapView(windows, "hv.dropdown.title")));
    ASSERT_TRUE(kit.page->menu().isOpen());
    kit.settle();
    ASSERT_NE(ui::testing::findShownView(windows, "hv.dropdown.option1"), nullptr);
    EXPECT_NE(kit.page->menu().arrow().transform().a, 1.0) << "the arrow turns";
    ASSERT_TRUE(static_cast<bool>(ui::testing::tapView(windows, "hv.dropdown.option1")));
    EXPECT_FALSE(kit.page->menu().isOpen());
    EXPECT_EQ(ui::testing::findShownView(windows, "hv.dropdown.option1"), nullptr);
    EXPECT_EQ(kit.page->menu().title(), "金币兑换");
    EXPECT_EQ(kit.nth(2).second, "2");
    // A tap beside an open list closes it and sends nothing.
    ASSERT_TRUE(static_cast<bool>(ui::testing::tapView(windows, "hv.dropdown.title")));
    kit.settle();
    ASSERT_TRUE(kit.page->menu().isOpen());
    ASSERT_TRUE(kit.f.app.windows().tap({5, kit.window().bounds().size.height - 5}));
    EXPECT_FALSE(kit.page->menu().isOpen());
    kit.settle();
    EXPECT_EQ(kit.total(), 2u);
}

TEST(Bills, PagingTakesRowsFromTheLedgerAndRetriesAFailedNextPage) {
    BillKit kit(Ledger::StarCoins, billPage(json::array({billRow("1"), billRow("2")}), 1, 2));
    auto& page = *kit.page;
    ASSERT_EQ(page.totalPage, 2);
    const char* path = "Sdkhome/getstarcoinlog";
    struct Step {
        const char* name;
        std::optional<json> reply;
        int pageAfter;
        size_t rows;
    } steps[] = {
        {"dropped", std::nullopt, 1, 2},
        {"no data", json{{"a", 1}}, 1, 2},
        {"refused next page without rows", json{{"a", 0}, {"b", "x"}}, 1, 2},
        {"taken", billPage(json::array({billRow("3")}), 2, 2), 2, 3},
    };
    size_t requests = 1;
    for (const auto& s : steps) {
        if (s.reply) {
            kit.sdk.fake.clearFault(path);
            kit.sdk.fake.setReply(path, *s.reply);
        } else {
            kit.sdk.fake.setFault(path, hv::fake::Fault::DropConnection);
        }
        page.tableViewDidTriggerFooterRefresh();
        ASSERT_EQ(kit.nth(++requests).first, path) << s.name;
        EXPECT_EQ(kit.lastParams(path)["pagecode"], "2") << s.name;
        EXPECT_EQ(page.page, s.pageAfter) << s.name;
        EXPECT_EQ(page.dataSource.size(), s.rows) << s.name;
    }
    EXPECT_EQ(page.refreshFooter()->shownText(), "已全部加载完毕");
}

}  // namespace

namespace {

TEST(Bills, AReplyOfAnOvertakenSideIsDropped) {
    BillKit kit(Ledger::Vouchers, billPage(json::array({billRow("1")}), 1, 1));
    kit.sdk.fake.setReply("Sdkhome/paydjqlog", billPage(json::array({billRow("99"), billRow("98")}), 1, 1));
    kit.sdk.fake.setSlowReplyMillis(300);
    kit.sdk.fake.setFault("Sdkhome/paydjqlog", hv::fake::Fault::SlowReply);
    kit.sdk.fake.setReply("Sdkhome/getdjqlog", billPage(json::array({billRow("7")}), 1, 1));
    // The spending side's reply is on its way when the player goes back to the income side.
    kit.page->twoBtn().sendActions(ui::ControlEvent::TouchUpInside);
    kit.page->oneBtn().sendActions(ui::ControlEvent::TouchUpInside);
    const auto dropped = [&] {
        return std::any_of(kit.logs.begin(), kit.logs.end(),
                           [](const std::string& l) { return l.find("overtaken load dropped") != std::string::npos; });
    };
    ASSERT_TRUE(kit.waitFor(dropped));
    kit.settle();
    ASSERT_EQ(kit.page->dataSource.size(), 1u);
    EXPECT_EQ(kit.page->dataSource[0]["money"], "7");
    EXPECT_EQ(kit.money(0), "+7");
}

}  // namespace

// Held landscape, as held portrait, the rows' amounts stand at the right under the balance's name.
TEST(Bills, TheAmountsStandUnderTheBalanceNameOnEveryScreen) {
    for (const ui::Screen& screen : {ui::Screen{{0, 0, 667, 375}, 2, ui::Orientation::LandscapeRight, {}},
                                     ui::Screen{{0, 0, 812, 375}, 3, ui::Orientation::LandscapeLeft, {}},
                                     ui::Screen{{0, 0, 375, 667}, 2, ui::Orientation::Portrait, {}}}) {
        SCOPED_TRACE(screen.bounds.size.width);
        BillKit kit(Ledger::Vouchers, billPage(json::array({billRow("10")}), 1, 1), screen);
        kit.window().layoutIfNeeded();
        kit.page->tableView().layoutIfNeeded();
        const ui::View* kind = ui::testing::findShownView(kit.f.app.windows(), "hv.bills.kind");
        const ui::View* money = ui::testing::findShownView(kit.f.app.windows(), "hv.bills.row.money");
        ASSERT_TRUE(kind && money);
        const ui::Rect kindOnScreen = kind->convertRect(kind->bounds(), nullptr);
        const ui::Rect moneyOnScreen = money->convertRect(money->bounds(), nullptr);
        EXPECT_NEAR(moneyOnScreen.maxX(), kindOnScreen.maxX(), 12) << "the amount sits away from the right edge";
        EXPECT_EQ(kit.money(0), "+10");
    }
}

// A row the server sent without an amount shows none on either side: neither a bare sign nor
// "(null)"; rows with an amount keep their sign. The player opens the ledger and taps the other side.
TEST(Bills, ARowWithoutAnAmountShowsNoAmountOnEitherSide) {
    struct Case {
        const char* remark;
        std::optional<json> money;
        const char* income;
        const char* spending;
    };
    const std::vector<Case> cases = {
        {"missing", std::nullopt, "", ""}, {"null", json(nullptr), "", ""}, {"empty", json(""), "", ""},
        {"text", json("10"), "+10", "-10"}, {"number", json(10), "+10", "-10"},
    };
    json rows = json::array();
    for (const Case& c : cases) {
        json row = {{"time", "2026-12-01 10:00"}, {"remark", c.remark}};
        if (c.money) row["money"] = *c.money;
        rows.push_back(row);
    }
    BillKit kit(Ledger::Vouchers, billPage(rows, 1, 1), kPortrait);
    // The amounts on the screen, by their rows' remarks.
    const auto shownAmounts = [&] {
        kit.window().layoutIfNeeded();
        kit.page->tableView().layoutIfNeeded();
        std::map<std::string, std::string> out;
        for (int row = 0; row < kit.page->tableView().numberOfRows(0); ++row) {
            auto* cell = dynamic_cast<hv::HVSuBillCell*>(kit.page->tableView().cellForRow({0, row}));
            if (cell && !cell->hidden()) out[cell->extL().text()] = cell->numL().text();
        }
        return out;
    };
    auto income = shownAmounts();
    ASSERT_TRUE(static_cast<bool>(ui::testing::tapView(kit.f.app.windows(), "hv.bills.spending")));
    ASSERT_TRUE(kit.waitSent("Sdkhome/paydjqlog", 1));
    auto spending = shownAmounts();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remark);
        EXPECT_EQ(income[c.remark], c.income);
        EXPECT_EQ(spending[c.remark], c.spending);
    }
    const auto findings = ui::testing::checkShownScreen(kit.f.app.windows(), kit.services->fonts(), kit.services->images());
    EXPECT_EQ(ui::testing::findingsAbout(findings, {"hv.bills.row"}), std::vector<std::string>{});
}

// A row's remark and time take the width the amount leaves them: held landscape, a remark of
// some 340 points shows whole beside its amount, where a 200-point box cut it.
TEST(Bills, ARemarkTakesTheWidthTheAmountLeaves) {
    json row = billRow("10");
    row["remark"] = "金币兑换代金券：活动期间充值返利（十二月第一周）补发";
    BillKit kit(Ledger::Vouchers, billPage(json::array({row}), 1, 1), kLandscape);
    kit.window().layoutIfNeeded();
    kit.page->tableView().layoutIfNeeded();
    auto* cell = dynamic_cast<hv::HVSuBillCell*>(kit.page->tableView().cellForRow({0, 0}));
    ASSERT_NE(cell, nullptr);
    EXPECT_GT(cell->extL().frame().size.width, 380);
    EXPECT_LE(cell->extL().frame().maxX(), cell->numL().frame().minX());
    EXPECT_EQ(cell->timeL().frame().size.width, cell->extL().frame().size.width);
    const auto findings = ui::testing::checkShownScreen(kit.f.app.windows(), kit.services->fonts(), kit.services->images());
    EXPECT_EQ(ui::testing::findingsAbout(findings, {"hv.bills.row"}), std::vector<std::string>{});
}

// The sides, the balance's name, the filter and the rows keep out of a cutout's side strips.
TEST(Bills, NothingOfThePageLiesInTheSideStripsOfAScreenWithACutout) {
    for (const Ledger ledger : {Ledger::Vouchers, Ledger::StarCoins}) {
        SCOPED_TRACE(static_cast<int>(ledger));
        BillKit kit(ledger, billPage(json::array({billRow("10")}), 1, 1), hv::testing::cutoutLandscape());
        kit.window().layoutIfNeeded();
        kit.page->tableView().layoutIfNeeded();
        EXPECT_EQ(ui::testing::drawnInUnsafeStrips(kit.f.app.windows(), *kit.page->view(), kit.services->fonts(),
                                                 kit.services->images()),
                  std::vector<std::string>{});
    }
}

namespace {

// Portrait 代金券明细 with 25 entries: the first page's ten rows (450 points) fit the 514-point
// table, yet upward drags bounce it, the footer asks for the next pages, and entries 11-25 come
// into view.
TEST(Bills, AFirstPageThatFitsTheTablePagesOnUnderUpwardDrags) {
    BillKit kit(Ledger::Vouchers, {}, kPortrait, billEntries(25));
    auto& page = *kit.page;
    auto& table = page.tableView();
    kit.window().layoutIfNeeded();
    ASSERT_EQ(table.bounds().size.height, 514);
    ASSERT_EQ(page.dataSource.size(), 10u);
    ASSERT_LE(table.contentSize().height, 514);
    for (int drag = 0; drag < 13 && page.refreshFooter()->state() != hv::RefreshFooter::State::NoMoreData; ++drag)
        kit.dragUp();
    EXPECT_EQ(kit.sent("Sdkhome/getdjqlog"), 3u);
    EXPECT_EQ(kit.lastParams("Sdkhome/getdjqlog")["pagecode"], "3");
    ASSERT_EQ(page.dataSource.size(), 25u);
    EXPECT_EQ(page.refreshFooter()->shownText(), "已全部加载完毕");
    for (int drag = 0; drag < 13 && table.contentOffset().y < table.maxOffset().y; ++drag) kit.dragUp();
    const auto shown = kit.rowsInView();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), "第25笔");
    EXPECT_EQ(kit.sent("Sdkhome/getdjqlog"), 3u) << "nothing after the last page";
}

// Held landscape, the income list scrolled down its pages with more to come: the spending side's
// one page opens at its first row, and no second page of it is asked for.
TEST(Bills, ASideOpensAtItsFirstRowAndAsksForNoPageItLacks) {
    BillKit kit(Ledger::Vouchers, {}, kLandscape, billEntries(45));
    kit.sdk.fake.setListRows("Sdkhome/paydjqlog", billEntries(10), 10);
    auto& page = *kit.page;
    auto& table = page.tableView();
    for (int drag = 0; drag < 6; ++drag) kit.dragUp();
    ASSERT_GE(page.dataSource.size(), 20u);
    ASSERT_EQ(page.refreshFooter()->state(), hv::RefreshFooter::State::Idle) << "more income to come";
    ASSERT_GT(table.contentOffset().y, 5 * HVSuBillVC::kRowHeight);
    ASSERT_TRUE(static_cast<bool>(ui::testing::tapView(kit.f.app.windows(), "hv.bills.spending")));
    ASSERT_TRUE(kit.waitSent("Sdkhome/paydjqlog", 1));
    kit.settle();
    EXPECT_EQ(kit.sent("Sdkhome/paydjqlog"), 1u);
    EXPECT_EQ(kit.lastParams("Sdkhome/paydjqlog")["pagecode"], "1");
    EXPECT_EQ(page.page, 1);
    EXPECT_EQ(table.contentOffset().y, table.minOffset().y);
    const auto shown = kit.rowsInView();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), "第1笔");
    EXPECT_EQ(page.refreshFooter()->shownText(), "已全部加载完毕");
}

}  // namespace

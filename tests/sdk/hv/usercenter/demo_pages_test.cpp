// The user centre over the demo's account fixtures (samples/app/fixtures), as the demo's player
// taps through it: the comment rules behind the comments' banner, the pages of the messages,
// activities and strategies, the welfare tab's server openings, the ledgers, the coupons held,
// the sub-accounts' roles and the game bookings show the demo's data, the balances agree wherever
// they show and a payment moves them, no page of the fixtures repeats its title, which the page's
// bar already shows, and the demo's texts are in the interface's Chinese.
#include "sdk/hv/core/endpoints.h"
#include "sdk/hv/core/pay_requests.h"
#include "sdk/hv/web/sdk_web_page.h"

#include "centre_kit.h"

#include "tests/support/png_reader.h"
#include "tests/support/pump.h"
#include "tests/support/screen_check.h"
#include "tests/support/source_root.h"
#include "tests/support/ui_hooks.h"
#include "tools/fake-mall-server/fixture_file.h"

#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/web_page_text.h"

#include <algorithm>
#include <functional>
#include <regex>
#include <set>
#include <fstream>
#include <iterator>
#include <optional>

namespace {

namespace ui = platform::ui;
using hv::testing::CentreKit;
using nlohmann::json;

const std::filesystem::path kFixtures = larch::testing::sourceRoot() / "samples/app/fixtures/account.json";

struct DemoCentre : CentreKit {
    std::shared_ptr<hv::HVSuTabBarVC> centre;
    // Held as `held` says (the fixture's screen when none).
    explicit DemoCentre(std::optional<ui::Screen> held = std::nullopt) {
        if (held) {
            f.app.setScreen(*held);
            window().setFrame(held->bounds);
        }
        const auto refused =
            hv::fake::loadFixtureFile(sdk.fake, kFixtures, "http://127.0.0.1:" + std::to_string(sdk.http.port()));
        EXPECT_FALSE(refused) << *refused;
        // The player opens the user centre from the floating button.
        button->userCentreFactory = hv::userCentreFactory(context());
        button->show();
        tap("hv.floatButton");
        centre = std::dynamic_pointer_cast<hv::HVSuTabBarVC>(
            root->presentedViewController() ? root->presentedViewController()->shared_from_this() : nullptr);
        EXPECT_TRUE(centre && until([this] { return !home(*centre).dic().empty(); }));
        loop().runUntilIdle();
    }
    ui::WindowStack& windows() { return f.app.windows(); }
    // Waits for the view, laid out as a drawn frame would, and taps it.
    void tap(std::string_view id) {
        EXPECT_TRUE(waitShown(id)) << id;
        const auto tapped = ui::testing::tapView(windows(), id);
        EXPECT_TRUE(tapped) << id << ": " << tapped.failure;
        settled();
    }
    // The pushes and fades the last tap started have ended.
    void settled() {
        EXPECT_TRUE(until([this] { return !f.app.animator().hasAnimations(); }));
    }
    bool waitShown(std::string_view id) {
        return until([&] { return ui::testing::findShownView(windows(), id) != nullptr; });
    }
    // Lets the app's clock run a frame at a time, the windows laid out as each frame draws them and
    // the replies handed to the requests' loop, until `done` holds.
    bool until(const std::function<bool()>& done) {
        return larch::testing::pumpUntil(
            [this] {
                loop().advance(1.0 / 60);
                loop().runUntilIdle();
                sdk.loop.runUntilIdle();
            },
            [&] {
                window().layoutIfNeeded();
                return done();
            });
    }
    // The texts of the shown labels with the id, from the top of the screen down.
    std::vector<std::string> shownTexts(std::string_view id) {
        window().layoutIfNeeded();
        std::vector<std::pair<double, std::string>> found;
        const std::function<void(const ui::View&)> walk = [&](const ui::View& view) {
            if (view.hidden() || view.alpha() <= 0) return;
            if (auto* label = dynamic_cast<const ui::Label*>(&view); label && label->accessibilityId() == id)
                found.emplace_back(label->convertRect(label->bounds(), nullptr).minY(), label->text());
            for (const auto& child : view.subviews()) walk(*child);
        };
        for (const auto& window : windows().frontToBack()) walk(*window);
        std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<std::string> texts;
        for (auto& [y, text] : found) texts.push_back(std::move(text));
        return texts;
    }
    // Waits until the labels with the id show exactly these texts.
    void expectShown(std::string_view id, const std::vector<std::string>& texts) {
        EXPECT_TRUE(until([&] { return shownTexts(id) == texts; })) << id;
        EXPECT_EQ(shownTexts(id), texts);
    }
    // What the screen check finds on the views of the page under test.
    std::vector<std::string> findingsAbout(std::initializer_list<std::string_view> page) {
        settled();
        return ui::testing::findingsAbout(ui::testing::checkShownScreen(windows(), services->fonts(), services->images()),
                                          page);
    }
    // The page shown on top of the tab's stack, once its web view has loaded.
    hv::HVSuWebVC* loadedWebPage(size_t tabIndex) {
        hv::HVSuWebVC* web = nullptr;
        EXPECT_TRUE(until([&] {
            web = dynamic_cast<hv::HVSuWebVC*>(tab(*centre, tabIndex).topViewController());
            return web && web->isViewLoaded() && web->webView() && !web->webView()->isLoading() &&
                   !web->webView()->url().empty();
        }));
        loop().runUntilIdle();
        return web;
    }
};

TEST(DemoUserCentre, TheCommentsBannerOpensTheCommentRules) {
    DemoCentre kit;
    ASSERT_TRUE(kit.centre);
    kit.tap("tab.3");
    kit.tap("hv.strategies.strip.comments");
    ASSERT_TRUE(kit.waitShown("hv.comments.row"));
    kit.tap("hv.comments.banner");
    hv::HVSuWebVC* rules = kit.loadedWebPage(3);
    ASSERT_NE(rules, nullptr);
    EXPECT_EQ(rules->name, "评论规则");
    std::string text;
    for (const auto& block : rules->webView()->page().blocks) text += block.text();
    EXPECT_NE(text.find("文明发言"), std::string::npos) << "the page shows: " << text;
    EXPECT_EQ(kit.findingsAbout({"hv.web", "hv.page"}), std::vector<std::string>{});
}

// Held landscape, the floating button opens the user centre upright: the screen turns for it, its
// pages lay out on the upright screen and the check finds nothing on them; closing it turns the
// screen back for the game, the button showing again where it was.
TEST(DemoUserCentre, HeldLandscapeTheCentreOpensUprightAndClosingTurnsBack) {
    const ui::Screen landscape{{0, 0, 667, 375}, 2, ui::Orientation::LandscapeRight, {}};
    DemoCentre kit(landscape);
    ASSERT_TRUE(kit.centre);
    const ui::Screen& upright = kit.windows().screen();
    EXPECT_EQ(upright.orientation, ui::Orientation::Portrait);
    EXPECT_EQ(upright.bounds, (ui::Rect{0, 0, 375, 667}));
    EXPECT_EQ(kit.window().frame(), upright.bounds);
    EXPECT_EQ(kit.centre->view()->frame(), upright.bounds);
    ASSERT_TRUE(kit.waitShown("hv.home.scroll"));
    const ui::View* scroll = ui::testing::findShownView(kit.windows(), "hv.home.scroll");
    EXPECT_EQ(scroll->convertRect(scroll->bounds(), nullptr).size.width, 375);
    EXPECT_EQ(kit.findingsAbout({"hv.home", "tab."}), std::vector<std::string>{});

    kit.tap("hv.home.back");
    EXPECT_TRUE(kit.until([&] { return kit.root->presentedViewController() == nullptr; }));
    EXPECT_EQ(kit.windows().screen().orientation, ui::Orientation::LandscapeRight);
    EXPECT_EQ(kit.windows().screen().bounds, landscape.bounds);
    EXPECT_EQ(kit.window().frame(), landscape.bounds);
    EXPECT_EQ(kit.root->view()->frame(), landscape.bounds);
    EXPECT_TRUE(kit.waitShown("hv.floatButton"));
}

TEST(DemoUserCentre, TheWelfareTabListsTheServerOpenings) {
    DemoCentre kit;
    ASSERT_TRUE(kit.centre);
    kit.tap("tab.1");
    kit.tap("hv.welfare.strip.3");
    kit.expectShown("hv.server.row.name", {"1服 松岭", "2服 杉湖", "3服 落松谷"});
    kit.expectShown("hv.server.row.status", {"已开服", "已开服", "未开服"});
    EXPECT_EQ(kit.findingsAbout({"hv.server"}), std::vector<std::string>{});
}

TEST(DemoUserCentre, ThePlatformCoinLedgerListsBothSides) {
    DemoCentre kit;
    ASSERT_TRUE(kit.centre);
    kit.tap("hv.home.ptb.open");
    kit.expectShown("hv.bills.row.remark", {"充值", "活动奖励"});
    kit.expectShown("hv.bills.row.money", {"+100", "+20"});
    EXPECT_EQ(kit.findingsAbout({"hv.bills"}), std::vector<std::string>{});
    kit.tap("hv.bills.spending");
    kit.expectShown("hv.bills.row.remark", {"松谷物语消费"});
    kit.expectShown("hv.bills.row.money", {"-6"});
}

// The account's one ledger: the home's balances and coupons, the star-coin bills and the coupons
// held say the same, and a payment in platform coins with a coupon moves each of them.
TEST(DemoUserCentre, TheHomeTheBillsAndTheCouponsReadOneLedger) {
    DemoCentre kit;
    ASSERT_TRUE(kit.centre);
    kit.expectShown("hv.home.ptb", {"114"});
    kit.expectShown("hv.home.djq", {"20.5"});
    kit.expectShown("hv.home.stars", {"3"});
    kit.expectShown("hv.home.couponCount", {"共2张"});
    EXPECT_EQ(kit.home(*kit.centre).dic()["coupon"]["money"], "3");
    kit.tap("hv.home.stars.open");
    kit.expectShown("hv.bills.row.remark", {"后台发放"});
    kit.expectShown("hv.bills.row.money", {"+3"});
    kit.tap("hv.bills.spending");
    kit.expectShown("hv.bills.row.money", {"-2"});
    EXPECT_EQ(kit.findingsAbout({"hv.bills"}), std::vector<std::string>{});
    kit.tap("hv.nav.back");
    kit.tap("hv.home.coupons.open");
    kit.tap("hv.coupons.mine");
    kit.expectShown("hv.myCoupons.row.rule", {"满5减1", "满3减2"});
    EXPECT_EQ(kit.findingsAbout({"hv.myCoupons"}), std::vector<std::string>{});
    kit.tap("hv.myCoupons.unusable");
    kit.expectShown("hv.myCoupons.row.rule", {"满328减30"});
    kit.tap("hv.nav.back");
    kit.tap("hv.nav.back");

    // 36 coins for an order of 6 yuan with the coupon of 2 off, at 9.0折.
    hv::PayRequests pay(kit.sdk.context());
    hv::PayOrder order;
    order.money = "60", order.realMoney = "36", order.cid = "78", order.discount = "0.90", order.productName = "60钻石";
    bool paid = false;
    pay.doPtbPay(order, [&](const hv::PtbPay&) { paid = true; }, [](const hv::Field&, const hv::Field&) {});
    ASSERT_TRUE(kit.until([&] { return paid; }));
    // The home reloads as it comes back into view.
    kit.tap("hv.home.ptb.open");
    kit.tap("hv.bills.spending");
    kit.expectShown("hv.bills.row.money", {"-6", "-36"});
    kit.tap("hv.nav.back");
    kit.expectShown("hv.home.ptb", {"78"});
    kit.expectShown("hv.home.couponCount", {"共1张"});
}

// The demo's account keeps its own counts: a message read for the first time is one unread fewer on
// the home page (which reloads as it comes back), and a coupon taken in the centre ends on a day
// written as the held ones write theirs, where the badge came back and the day read "2026.12.31".
TEST(DemoUserCentre, AReadMessageAndATakenCouponChangeTheAccountAsTheyShow) {
    DemoCentre kit;
    ASSERT_TRUE(kit.centre);
    const std::string user = kit.sdk.context().vale.userName().value_or("");
    ASSERT_EQ(kit.sdk.fake.account(user)->unread, "1");
    hv::Params read;
    read.setValue("id", 1).setField("username", user);
    for (int twice = 0; twice < 2; ++twice) {
        bool answered = false;
        kit.sdk.context().transport.postForm(
            hv::path::kMessageRead, read, [&](const json&) { answered = true; }, [&](hv::TransportError) { answered = true; });
        ASSERT_TRUE(kit.until([&] { return answered; }));
    }
    EXPECT_EQ(kit.sdk.fake.account(user)->unread, "0") << "read twice, counted once";

    hv::Params take;
    take.setValue("cid", kit.sdk.fake.listRows(std::string(hv::path::kCouponsOnOffer))[0]["cid"]).setField("username", user);
    bool taken = false;
    kit.sdk.context().transport.postScrambledPath(
        hv::path::kTakeCoupon, take, [&](const std::optional<json>&) { taken = true; }, [&](auto&&...) { taken = true; });
    ASSERT_TRUE(kit.until([&] { return taken; }));
    const json coupons = kit.sdk.fake.account(user)->coupons;
    ASSERT_GE(coupons.size(), 2u);
    for (const auto& coupon : coupons)
        EXPECT_TRUE(std::regex_match(coupon["end_time"].get<std::string>(), std::regex(R"(\d{4}-\d{2}-\d{2})")))
            << coupon.dump();
}

// However the centre writes a coupon's days ("from-to" with dots or with dashes, "至" between, or a
// day and an hour), the taken coupon ends on the range's last day, written with dashes, where a
// range of dashed days ended on its last fragment ("01").
TEST(DemoUserCentre, ATakenCouponEndsOnItsRangesLastDayHoweverTheCentreWritesIt) {
    const struct {
        const char* time;
        const char* ends;
    } cases[] = {
        {"2026.12.02-2027.01.01", "2027-01-01"},
        {"2026-12-02至2027-01-01", "2027-01-01"},
        {"2026-12-02-2027-01-01", "2027-01-01"},
        {"2027-01-01 23:59", "2027-01-01"},
    };
    for (const auto& c : cases) {
        DemoCentre kit;
        ASSERT_TRUE(kit.centre);
        const std::string user = kit.sdk.context().vale.userName().value_or("");
        const std::string path(hv::path::kCouponsOnOffer);
        json offered = kit.sdk.fake.listRows(path);
        ASSERT_FALSE(offered.empty());
        offered[0]["time"] = c.time;
        offered[0].erase("end_time");
        kit.sdk.fake.setListRows(path, offered);
        hv::Params take;
        take.setValue("cid", offered[0]["cid"]).setField("username", user);
        bool taken = false;
        kit.sdk.context().transport.postScrambledPath(
            hv::path::kTakeCoupon, take, [&](const std::optional<json>&) { taken = true; }, [&](auto&&...) { taken = true; });
        ASSERT_TRUE(kit.until([&] { return taken; }));
        const json coupons = kit.sdk.fake.account(user)->coupons;
        ASSERT_FALSE(coupons.empty());
        EXPECT_EQ(coupons[0].value("end_time", ""), c.ends) << c.time;
    }
}

// The voucher ledger's dropdown narrows the rows to the kind it names, on both sides; the page
// opens under its first kind and shows that kind's rows, where every filter showed every row.
TEST(DemoUserCentre, TheVoucherLedgersFiltersShowTheRowsOfTheirKind) {
    DemoCentre kit;
    ASSERT_TRUE(kit.centre);
    kit.tap("hv.home.djq.open");
    const auto filter = [&] {
        auto* title = dynamic_cast<ui::Button*>(ui::testing::findShownView(kit.windows(), "hv.dropdown.title"));
        return title ? title->currentTitle() : std::string();
    };
    kit.expectShown("hv.bills.row.remark", {"后台代充"});
    EXPECT_EQ(filter(), "后台代充");
    kit.tap("hv.dropdown.title");
    kit.tap("hv.dropdown.option2");
    kit.expectShown("hv.bills.row.remark", {"渠道代充"});
    kit.expectShown("hv.bills.row.money", {"+20"});
    kit.tap("hv.dropdown.title");
    kit.tap("hv.dropdown.option1");
    kit.expectShown("hv.bills.row.remark", {"金币兑换"});
    kit.tap("hv.bills.spending");
    kit.expectShown("hv.bills.row.remark", {"游戏充值"});
    EXPECT_EQ(filter(), "游戏充值");
    kit.tap("hv.dropdown.title");
    kit.tap("hv.dropdown.option1");
    kit.expectShown("hv.bills.row.remark", {"代理撤回"});
    kit.expectShown("hv.bills.row.money", {"-2"});
    EXPECT_EQ(kit.findingsAbout({"hv.bills"}), std::vector<std::string>{});
}

// The comments come most liked first, and newest first once sorted by time.
TEST(DemoUserCentre, TheCommentsSortByHeatOrByTime) {
    DemoCentre kit;
    ASSERT_TRUE(kit.centre);
    kit.tap("tab.3");
    kit.tap("hv.strategies.strip.comments");
    // The first comment the player sees, under the banner.
    const auto first = [&](const std::string& name) {
        const auto shown = [&] {
            const std::vector<std::string> names = kit.shownTexts("hv.comments.row.name");
            return names.empty() ? std::string() : names.front();
        };
        EXPECT_TRUE(kit.until([&] { return shown() == name; })) << name;
        EXPECT_EQ(shown(), name);
    };
    first("星海旅人");
    kit.tap("hv.comments.sort");
    kit.tap("hv.dropdown.option0");
    first("夜航船");
    kit.tap("hv.comments.sort");
    kit.tap("hv.dropdown.option1");
    first("星海旅人");
}

// A server is open once its opening day and hour have come: one dated yesterday is open whatever
// its row said, one dated tomorrow is not.
TEST(DemoUserCentre, AServerOpensOnItsDay) {
    DemoCentre kit;
    ASSERT_TRUE(kit.centre);
    const fakeservers::Day today = fakeservers::today();
    kit.sdk.fake.setListRows("Server/lists2",
                             json::array({{{"servername", "昨日服"}, {"day", fakeservers::formatDay(fakeservers::addDays(today, -1), "%Y-%m-%d")},
                                           {"hour", "10:00"}, {"status", false}},
                                          {{"servername", "明日服"}, {"day", fakeservers::formatDay(fakeservers::addDays(today, 1), "%Y-%m-%d")},
                                           {"hour", "10:00"}, {"status", true}}}));
    kit.tap("tab.1");
    kit.tap("hv.welfare.strip.3");
    kit.expectShown("hv.server.row.name", {"昨日服", "明日服"});
    kit.expectShown("hv.server.row.status", {"已开服", "未开服"});
}

// The demo's sub-accounts carry the roles played with them.
TEST(DemoUserCentre, AnOpenedSubAccountShowsItsRole) {
    DemoCentre kit;
    ASSERT_TRUE(kit.centre);
    kit.tap("hv.home.subAccounts");
    ASSERT_TRUE(kit.waitShown("hv.subNames.row"));
    // The first row the player sees is the first sub-account's.
    kit.tap("hv.subNames.expand");
    kit.expectShown("hv.subNames.role", {"角色名：林间游侠"});
    kit.expectShown("hv.subNames.level", {"等级：32"});
    kit.expectShown("hv.subNames.server", {"区服：1服 松岭"});
    EXPECT_EQ(kit.findingsAbout({"hv.subNames"}), std::vector<std::string>{});
}

// Each booked game shows its own square icon, and the discount tag its unit.
TEST(DemoUserCentre, TheGameBookingsShowSquareIconsAndTheDiscountWithItsUnit) {
    DemoCentre kit;
    ASSERT_TRUE(kit.centre);
    // The shortcuts lie at the landscape screen's fold: the page is scrolled up to them.
    ASSERT_TRUE(kit.windows().drag({333, 300}, {333, 150}, 8));
    kit.settled();
    kit.tap("hv.home.shortcut.13");
    kit.expectShown("hv.bookings.row.name", {"星海传说", "剑影"});
    kit.expectShown("hv.bookings.row.discount", {"  0.1折  "});
    // Each row's icon is the picture its row names: square, as the icon's box.
    std::vector<std::string> shapes;
    for (const auto& row : kit.sdk.fake.listRows("Sdkhome/bookinglist")) {
        const std::string address = row.value("pic1", "");
        const size_t at = address.find("/pictures/");
        ASSERT_NE(at, std::string::npos) << address;
        larch::testing::RgbaImage picture;
        std::string error;
        ASSERT_TRUE(larch::testing::readPngFile(kFixtures.parent_path() / address.substr(at + 1), picture, &error)) << error;
        shapes.push_back(picture.width == picture.height ? "square" : std::to_string(picture.width) + "x" + std::to_string(picture.height));
    }
    EXPECT_EQ(shapes, (std::vector<std::string>{"square", "square"}));
    EXPECT_EQ(kit.findingsAbout({"hv.bookings"}), std::vector<std::string>{});
}

// Every message, activity and strategy of the demo names a page its server serves: one that named
// none opened a blank page.
TEST(DemoFixtures, EveryMessageActivityAndStrategyNamesAServedPage) {
    std::ifstream in(kFixtures, std::ios::binary);
    const json fixtures = json::parse(std::string(std::istreambuf_iterator<char>(in), {}), nullptr, false);
    ASSERT_TRUE(fixtures.is_object());
    const json& pages = fixtures["pages"];
    const struct {
        const char* list;
        const char* address;
    } lists[] = {{"Mynews/listnews", "url"}, {"Sdkdetail/gameActivity", "openurl"}, {"Sdkdetail/gonglue", "openurl"}};
    for (const auto& list : lists) {
        ASSERT_FALSE(fixtures["lists"][list.list].empty()) << list.list;
        for (const json& row : fixtures["lists"][list.list]) {
            const std::string address = row.value(list.address, "");
            ASSERT_TRUE(address.starts_with("$SELF/")) << list.list << ": " << row.dump();
            const std::string path = address.substr(6);
            ASSERT_TRUE(pages.contains(path)) << list.list << ": no page at " << path;
            const ui::WebPageText page = ui::webPageText(pages[path].get<std::string>(), "http://127.0.0.1/" + path);
            EXPECT_FALSE(page.blocks.empty()) << path;
        }
    }
}

// The player opens a message, an activity and a strategy: each opens its page, shown, under the
// title its list gives it (the message's title; the activity and the strategy none, their pages
// heading themselves).
TEST(DemoUserCentre, AMessageAnActivityAndAStrategyOpenTheirPages) {
    DemoCentre kit;
    ASSERT_TRUE(kit.centre);
    const auto pageText = [](hv::HVSuWebVC& web) {
        std::string text;
        for (const auto& block : web.webView()->page().blocks) text += block.text() + "\n";
        return text;
    };
    // The shortcuts lie at the landscape screen's fold: the page is scrolled up to them.
    ASSERT_TRUE(kit.windows().drag({333, 300}, {333, 150}, 8));
    kit.settled();
    kit.tap("hv.home.shortcut.11");
    ASSERT_TRUE(kit.waitShown("hv.messages.row"));
    kit.tap("hv.messages.row");
    hv::HVSuWebVC* message = kit.loadedWebPage(0);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->name, "冬季活动");
    EXPECT_NE(pageText(*message).find("冬季庆典"), std::string::npos) << pageText(*message);
    EXPECT_EQ(kit.findingsAbout({"hv.web", "hv.page"}), std::vector<std::string>{});
    kit.tap("hv.web.back");
    kit.tap("hv.nav.back");

    kit.tap("tab.1");
    kit.tap("hv.welfare.strip.1");
    ASSERT_TRUE(kit.waitShown("hv.activity.row"));
    kit.tap("hv.activity.row");
    hv::HVSuWebVC* activity = kit.loadedWebPage(1);
    ASSERT_NE(activity, nullptr);
    EXPECT_EQ(activity->name, "");
    EXPECT_TRUE(pageText(*activity).starts_with("冬季庆典")) << pageText(*activity);
    EXPECT_EQ(kit.findingsAbout({"hv.web", "hv.page"}), std::vector<std::string>{});
    kit.tap("hv.web.back");

    kit.tap("tab.3");
    ASSERT_TRUE(kit.waitShown("hv.strategies.row"));
    kit.tap("hv.strategies.row");
    hv::HVSuWebVC* strategy = kit.loadedWebPage(3);
    ASSERT_NE(strategy, nullptr);
    EXPECT_EQ(strategy->name, "");
    EXPECT_TRUE(pageText(*strategy).starts_with("新手之路")) << pageText(*strategy);
    EXPECT_EQ(kit.findingsAbout({"hv.web", "hv.page"}), std::vector<std::string>{});
}

// A page's bar shows its name; a page that opened with its name as a heading showed it twice.
TEST(DemoUserCentre, NoFixturePageRepeatsItsTitle) {
    std::ifstream in(kFixtures, std::ios::binary);
    const json fixtures = json::parse(std::string(std::istreambuf_iterator<char>(in), {}), nullptr, false);
    ASSERT_TRUE(fixtures.contains("pages"));
    for (const auto& [path, html] : fixtures["pages"].items()) {
        const ui::WebPageText page = ui::webPageText(html.get<std::string>(), "http://127.0.0.1/" + path);
        ASSERT_FALSE(page.blocks.empty()) << path;
        EXPECT_NE(page.blocks.front().text(), page.title) << path << " opens with its title";
    }
}

// The texts the demo's servers give the Chinese interface to show (notices, bill rows, coupons,
// comments, servers, cards, pages) are Chinese: no English word among them. Names the systems
// themselves use (VIP levels), addresses, codes and the login are not texts the player reads.
TEST(DemoFixtures, TheTextsTheInterfaceShowsAreChinese) {
    const std::set<std::string, std::less<>> shown{
        "content",  "notice_content", "coupon_name", "gamename",   "remark",    "fanli",     "box_content",
        "welfare",  "fuli",           "title",       "name",       "excerpt",   "card_context", "flag",
        "post_title", "full_name",    "servername",  "roleName",   "subAccounts", "rule_1",  "rule_2",
        "rule_content", "desc",       "menu_name",   "gameName",   "gameNameOld", "statusStr"};
    std::vector<std::string> english;
    const std::function<void(const json&, const std::string&)> walk = [&](const json& value, const std::string& key) {
        if (value.is_object()) {
            for (const auto& [k, v] : value.items()) walk(v, k);
        } else if (value.is_array()) {
            for (const auto& v : value) walk(v, key);
        } else if (value.is_string() && (shown.contains(key) || key.find('/') != std::string::npos)) {
            // Pages are their text without markup.
            std::string text = value.get<std::string>();
            if (key.find('/') != std::string::npos) {
                const ui::WebPageText page = ui::webPageText(text, "http://127.0.0.1/" + key);
                text = page.title;
                for (const ui::WebTextBlock& block : page.blocks) text += "\n" + block.text();
            }
            for (const std::string allowed : {"VIP"})
                for (size_t at; (at = text.find(allowed)) != std::string::npos;) text.erase(at, allowed.size());
            static const std::regex word("[A-Za-z]{2,}");
            if (std::regex_search(text, word)) english.push_back(key + ": " + value.get<std::string>());
        }
    };
    for (const char* file : {"account.json", "mall.json"}) {
        std::ifstream in(larch::testing::sourceRoot() / "samples/app/fixtures" / file);
        const json fixtures = json::parse(in, nullptr, false);
        ASSERT_TRUE(fixtures.is_object()) << file;
        walk(fixtures, "");
    }
    EXPECT_EQ(english, std::vector<std::string>{});
}

}  // namespace

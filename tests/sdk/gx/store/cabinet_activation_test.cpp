// One activation in the resource cabinet as a game reaches it, in both orientations: the entity
// opens the store on menu 11, the price button's order goes through the window to the entity's
// signed order and the account SDK's cashier, the paid order's notification reloads the page, and
// its "一键领取" claims the entry, shows "领取成功" and sends the page's refresh, which reloads it
// at once and, with the red dots, a second later.
#include "sdk/gx/windows/portrait_store_window.h"
#include "sdk/gx/windows/store_window.h"

#include "tests/sdk/gx/entry/boot_fixture.h"

#include "platform/ui/button.h"

#include <gtest/gtest.h>

#include <ostream>
#include <utility>
#include <vector>

namespace {

using nlohmann::json;

json activationEntry(const char* id, const char* title, const char* money, int isOpen, int propGet, int freeTimes) {
    return {{"id", id},
            {"title", title},
            {"money", money},
            {"rule_content", std::string(title) + "的规则"},
            {"prop_img", ""},
            {"is_open", isOpen},
            {"is_buy", 0},
            {"prop_get", propGet},
            {"free_times", freeTimes},
            {"free_items", gx::testing::prizes(1)},
            {"items", gx::testing::prizes(2)}};
}

// Menu 11 with a plain entry and the ore cabinet in its given state.
json activationMenu(int oreOpen, int oreClaimed) {
    const json list = {activationEntry("701", "木材柜", "6", 0, 0, 0),
                       activationEntry("702", "矿石柜", "30", oreOpen, oreClaimed, oreOpen ? 0 : 7200)};
    return {{"code", "200"},
            {"msg", "ok"},
            {"data", {{"menu_id", "11"}, {"rule_1", "资源柜规则"}, {"day_gift_get", 1}, {"menu_info", {{"list", list}}}}}};
}

struct Side {
    const char* name;
    platform::ui::Screen screen;
    const char* windowKind;
    const char* page;  // the cabinet page's id prefix
};
void PrintTo(const Side& side, std::ostream* out) { *out << side.name; }

struct CabinetActivationTest : ::testing::TestWithParam<Side>, gx::testing::BootFixture {
    // The page's events on their way to the window, from the claim on.
    std::vector<std::pair<int, json>> events;

    CabinetActivationTest() {
        clearWindow();
        app.setScreen(GetParam().screen);
        window->setFrame(app.windows().screen().bounds);
        // No boot timers: no prompt comes between the steps.
        setBoot({"11", "15", "12"}, json::object());
        fake.setReply("/newmenu/index?menu_id=11", activationMenu(0, 0));
    }

    std::size_t cabinetLoads() {
        std::size_t n = 0;
        for (const json& load : requestsTo("/newmenu/index")) n += load["query"].value("menu_id", "") == "11";
        return n;
    }
    std::shared_ptr<gx::GiftWindowBase> store() {
        return std::dynamic_pointer_cast<gx::GiftWindowBase>(mall(GetParam().windowKind));
    }
    // The cabinet's view with the id suffix when it is shown.
    platform::ui::View* part(const std::string& suffix) {
        return platform::ui::testing::findShownView(app.windows(), GetParam().page + suffix);
    }
    std::string title(const std::string& button) {
        const auto* shown = dynamic_cast<platform::ui::Button*>(part(button));
        return shown ? shown->currentTitle() : "(hidden)";
    }
    bool slotSelected(int slot) {
        const auto* shown = dynamic_cast<platform::ui::Button*>(part(".slot." + std::to_string(slot)));
        return shown && shown->selected();
    }
    // The window keeps its own handling; the test hears each event first.
    void hearEvents(const std::shared_ptr<gx::GiftWindowBase>& shown) {
        auto heard = [this, weak = std::weak_ptr<gx::GiftWindowBase>(shown)](int type, const json& data, const std::string& menu) {
            events.emplace_back(type, data);
            if (const auto window = weak.lock()) window->handleSubviewEvenType(type, data, menu);
        };
        if (const auto landscape = std::dynamic_pointer_cast<gx::GXJHPropsMallView>(shown))
            landscape->rightDataVC().setEventHandlerBlock(heard);
        else if (const auto portrait = std::dynamic_pointer_cast<gx::GXPorPropsMallView>(shown))
            portrait->dataVC().setEventHandlerBlock(heard);
        else
            ADD_FAILURE() << "not a store window";
    }
};

TEST_P(CabinetActivationTest, APaidActivationReloadsTheCabinetWhoseClaimSucceedsAndRefreshesIt) {
    logIn();
    report("12");
    passGuards();
    entity->gxjh_openResourceStore();
    settleAll();
    const auto storeView = store();
    ASSERT_TRUE(storeView) << ::testing::PrintToString(kinds());
    EXPECT_EQ(cabinetLoads(), 2u) << "the show and the menu's first selection";
    ASSERT_TRUE(part(".slot.1"));

    // The ore cabinet waits for its free activation; its price button orders it.
    ASSERT_TRUE(tap(GetParam().page + std::string(".slot.1")));
    EXPECT_TRUE(slotSelected(1));
    EXPECT_EQ(title(".state"), "30元激活");
    EXPECT_EQ(title(".passive"), "免费激活");
    EXPECT_TRUE(part(".countdown"));
    EXPECT_TRUE(countdown.checkExistTimer("11-702矿石柜"));
    const std::size_t menuRequests = cabinetLoads(), dots = requestsTo("/boot/redlist").size();
    ASSERT_TRUE(tap(GetParam().page + std::string(".state")));
    ASSERT_TRUE(pumpUntil([&] { return sdk.payRequests().size() == 1; })) << "the cashier opens";
    settleAll();

    const auto posted = requestsTo("/neworder/index");
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0]["form"]["menu_id"], "11");
    EXPECT_EQ(posted[0]["form"]["good_id"], "702");
    EXPECT_EQ(posted[0]["form"]["remarks"], "702");
    EXPECT_EQ(posted[0]["sign_ok"], true);
    // The window's order text reached the entity's order: the entry and the order reply, with the role.
    const auto ordered = requestsTo("/order/index");
    ASSERT_EQ(ordered.size(), 1u);
    EXPECT_EQ(ordered[0]["sign_ok"], true);
    const json& form = ordered[0]["form"];
    const std::pair<const char*, const char*> fields[] = {
        {"good_id", "702"},     {"good_name", "矿石柜"}, {"money", "30"},       {"game_order_sn", "GX20261213001"},
        {"remark", "remark-1"}, {"super_user_id", "su-77"}, {"service_id", "s-4"}, {"service_name", "一区"},
        {"role_id", "r-3"},     {"role_name", "张三"},
    };
    for (const auto& [name, value] : fields) EXPECT_EQ(form.value(name, "(missing)"), value) << name;
    const hv::PayRequest& cashier = sdk.payRequests()[0];
    EXPECT_EQ(cashier.money, "30");
    EXPECT_EQ(cashier.productName, "矿石柜");
    EXPECT_EQ(cashier.attach, "AGG-20261213-1");
    EXPECT_EQ(cabinetLoads(), menuRequests) << "ordering alone reloads nothing";

    // The payment succeeds; the server now has the cabinet activated.
    fake.setReply("/newmenu/index?menu_id=11", activationMenu(1, 0));
    ASSERT_TRUE(sdk.payEnds(true));
    settleAll();
    EXPECT_EQ(cabinetLoads(), menuRequests + 1) << "the pay-success notification reloads the page";
    EXPECT_EQ(requestsTo("/boot/redlist").size(), dots) << "a payment leaves the red dots";
    EXPECT_TRUE(slotSelected(1)) << "the selected slot stays selected";
    EXPECT_EQ(title(".state"), "一键领取");
    EXPECT_EQ(title(".passive"), "(hidden)");
    EXPECT_FALSE(part(".countdown"));
    EXPECT_TRUE(part(".slot.1.badge")) << "rewards ready to claim";
    EXPECT_FALSE(countdown.checkExistTimer("11-702矿石柜")) << "an activated entry waits no more";

    hearEvents(storeView);
    fake.setReply("/newmenu/index?menu_id=11", activationMenu(1, 1));
    shown.clear();
    ASSERT_TRUE(tap(GetParam().page + std::string(".state")));
    ASSERT_TRUE(pumpUntil([&] { return !events.empty(); }));
    settleAll();

    const auto claims = requestsTo("/getprop/infinite");
    ASSERT_EQ(claims.size(), 1u);
    EXPECT_EQ(claims[0]["form"]["menu_id"], "11");
    EXPECT_EQ(claims[0]["form"]["good_id"], "702");
    EXPECT_EQ(claims[0]["form"]["remarks"], "702");
    EXPECT_EQ(claims[0]["sign_ok"], true);
    EXPECT_EQ(shown, std::vector<std::string>{"领取成功"});
    EXPECT_TRUE(hud.isShowing());
    EXPECT_EQ(hud.text(), "领取成功");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first, gx::GXSubviewEventRefresh);
    EXPECT_EQ(events[0].second, "11") << "the refresh carries the menu id";
    EXPECT_EQ(cabinetLoads(), menuRequests + 2) << "the refresh reloads at once";
    EXPECT_EQ(requestsTo("/boot/redlist").size(), dots);
    EXPECT_EQ(title(".passive"), "已领取");
    EXPECT_EQ(title(".state"), "(hidden)");
    EXPECT_FALSE(part(".slot.1.badge"));

    // A second later the menu is bound again: its red dots and the page once more.
    loop.advance(1.0);
    settleAll();
    EXPECT_EQ(requestsTo("/boot/redlist").size(), dots + 1);
    EXPECT_EQ(cabinetLoads(), menuRequests + 3);
    EXPECT_EQ(sdk.payRequests().size(), 1u) << "one order in all";

    storeView->dissmiss();
    loop.runUntilIdle();
    EXPECT_TRUE(window->subviews().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Orientations, CabinetActivationTest,
    ::testing::Values(Side{"Landscape", {{0, 0, 667, 375}, 2, platform::ui::Orientation::LandscapeRight, {}}, "GXJHPropsMallView", "gx.cabinet"},
                      Side{"Portrait", {{0, 0, 375, 667}, 2, platform::ui::Orientation::Portrait, {}}, "GXPorPropsMallView", "gx.porCabinet"}),
    [](const ::testing::TestParamInfo<Side>& info) { return std::string(info.param.name); });

}  // namespace

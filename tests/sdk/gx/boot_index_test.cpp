/*
 * Tests the boot menus on two levels. The first group calls free functions directly: reading the
 * bundle, grouping entries by the server's menu list, matching level ranges and storing lists in a
 * table. The second group drives a tool against a fake server: a test sets the reply, calls
 * boot(), then reads the recorded events, the tool's table and the last request. Hooks and answer
 * callbacks write into one shared event list, so a comparison checks both what ran and in which
 * order.
 */
#include "sdk/gx/core/boot_models.h"
#include "sdk/gx/core/tool.h"
#include "tests/sdk/gx/mall_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using nlohmann::json;

std::vector<std::string> menuIdsOf(const std::vector<gx::GXJHMenuItem>& items) {
    std::vector<std::string> ids;
    for (const auto& item : items) ids.push_back(item.menu_id);
    return ids;
}

gx::GXJHMenuItem menuEntry(std::string id, std::string name = "") {
    gx::GXJHMenuItem item;
    item.menu_id = std::move(id);
    item.menu_name = std::move(name);
    return item;
}

TEST(BootMenus, TheBundleConfigurationHoldsEveryListAndAMissingOneGivesNone) {
    const gx::GXJHMenuInfo info = gx::menuInfoFromBundle(LARCH_GX_BUNDLE_DIR);
    EXPECT_FALSE(info.menuGiftInfo.empty());
    EXPECT_EQ(menuIdsOf(info.menuHallInfo), (std::vector<std::string>{"11", "12", "13", "14", "15"}));
    EXPECT_FALSE(info.discountInfo.empty());
    for (const auto& item : info.menuGiftInfo) EXPECT_FALSE(item.menu_name.empty()) << item.menu_id;

    // A bundle directory that does not exist gives three empty lists; the caller gets no exception
    // to handle.
    const gx::GXJHMenuInfo none = gx::menuInfoFromBundle(std::filesystem::temp_directory_path() / "no-such-bundle");
    EXPECT_TRUE(none.menuGiftInfo.empty() && none.menuHallInfo.empty() && none.discountInfo.empty());
}

// The server's list decides both which entries appear and their order. Hall entry "15" is the
// exception: it goes to index 1 when the server's list holds "11" and to index 0 otherwise. So 11,
// 12, 15 becomes 11, 15, 12, while 12, 15 becomes 15, 12.
TEST(BootMenus, GroupingFollowsTheServersOrderAndPlacesTheBugTurntable) {
    gx::GXJHMenuInfo info;
    // Id "1" appears twice on purpose: one id from the server has to bring out both entries.
    info.menuGiftInfo = {menuEntry("1", "a"), menuEntry("2"), menuEntry("1", "b")};
    info.menuHallInfo = {menuEntry("11"), menuEntry("12"), menuEntry("15")};
    info.discountInfo = {menuEntry("3"), menuEntry("5")};
    struct Case {
        std::vector<std::string> menus;
        std::vector<std::string> gifts, hall, discount;
    };
    // In the fourth case "5" comes before "3", against the file order, and "99" matches no entry
    // and is dropped without leaving a gap.
    const Case cases[] = {
        {{"11", "12", "15"}, {}, {"11", "15", "12"}, {}},
        {{"12", "15"}, {}, {"15", "12"}, {}},
        // "11" listed after "15": no second place exists yet, so it clamps to the end.
        {{"15", "11", "12"}, {}, {"15", "11", "12"}, {}},
        {{"5", "2", "1", "3", "99"}, {"2", "1", "1"}, {}, {"5", "3"}},
        {{}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        const gx::GroupedMenus grouped = gx::groupMenus(c.menus, info);
        EXPECT_EQ(menuIdsOf(grouped.gifts), c.gifts) << ::testing::PrintToString(c.menus);
        EXPECT_EQ(menuIdsOf(grouped.hall), c.hall) << ::testing::PrintToString(c.menus);
        EXPECT_EQ(menuIdsOf(grouped.discount), c.discount) << ::testing::PrintToString(c.menus);
    }
    // Entries of one menu keep their file order.
    const auto gifts = gx::groupMenus({"1"}, info).gifts;
    ASSERT_EQ(gifts.size(), 2u);
    EXPECT_EQ(gifts[0].menu_name, "a");
    EXPECT_EQ(gifts[1].menu_name, "b");
    EXPECT_FALSE(gifts[0].isExpand);
}

// Both bounds belong to the range, and 15 fails because it lies between the two ranges. An entry
// with one or three parts matches nothing, even where its numbers include the level. A level that
// is no number counts as 0, so "abc" is inside "0,3" but outside "1,3". Blanks around the parts
// are ignored.
TEST(BootMenus, LevelRangesAreInclusiveAndNeedExactlyTwoParts) {
    const std::vector<std::string> ranges{"1,10", "20,30"};
    struct Case {
        std::vector<std::string> ranges;
        const char* level;
        bool matches;
    };
    const Case cases[] = {
        {ranges, "10", true},  {ranges, "1", true},       {ranges, "20", true},   {ranges, "30", true},
        {ranges, "15", false}, {ranges, "31", false},     {ranges, "0", false},   {{"5"}, "5", false},
        {{"1,5,9"}, "5", false}, {{"0,3"}, "abc", true}, {{"1,3"}, "abc", false}, {{" 2, 4"}, "3", true},
        {{}, "3", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gx::levelInRanges(c.ranges, c.level), c.matches) << ::testing::PrintToString(c.ranges) << " " << c.level;
}

// An empty list means "no change", not "clear". The first store leaves the discount key absent, so
// readers must not assume that all three keys exist. The second store keeps gift "1", and its hall
// list replaces the old one: the result is 12, not 11 and 12.
TEST(BootMenus, StoringKeepsTheEarlierListWhereTheNewOneIsEmpty) {
    gx::MenuLists table;
    gx::storeMenus(table, {{menuEntry("1")}, {menuEntry("11")}, {}});
    EXPECT_EQ(table.count(gx::kDiscountKey), 0u);
    gx::storeMenus(table, {{}, {menuEntry("12")}, {menuEntry("3")}});
    EXPECT_EQ(menuIdsOf(table.at(gx::kGiftsKey)), std::vector<std::string>{"1"});
    EXPECT_EQ(menuIdsOf(table.at(gx::kHallKey)), std::vector<std::string>{"12"});
    EXPECT_EQ(menuIdsOf(table.at(gx::kDiscountKey)), std::vector<std::string>{"3"});
}

// The client is declared before the tool because the tool is built from it, and members are
// initialised in declaration order. The base fixture comes earlier still, so its network and
// settings are ready for the client.
struct BootIndexTest : ::testing::Test, gx::testing::MallFixture {
    gx::MallClient client{net, settings(), [this](std::string message) { shown.push_back(std::move(message)); }};
    gx::GXJHTool tool{client, LARCH_GX_BUNDLE_DIR};
    std::vector<std::string> events;

    BootIndexTest() {
        // Records the reply's shop time and the role id; -1 stands for a reply without a time
        // part.
        tool.setBootHooks({[this](const gx::GXJHBootIndex& boot, const gx::SuperRoleModel& role, gx::MenuLists&) {
                               events.push_back("timers " + std::to_string(boot.time ? boot.time->shop_time : -1) +
                                                " " + role.role_id.value_or(""));
                           },
                           [this](const gx::SuperRoleModel& role, gx::MenuLists& table) {
                               // at() throws when the discount key is absent and front() needs an
                               // entry, so this hook relies on being called only when a discount
                               // list is there.
                               events.push_back("level " + role.role_level.value_or("") + " " +
                                                menuIdsOf(table.at(gx::kDiscountKey)).front());
                           }});
    }

    gx::SuperRoleModel role(const char* level = "5") {
        gx::SuperRoleModel r = gx::testing::sampleRole();
        r.role_level = level;
        return r;
    }
    void boot(const gx::SuperRoleModel& r, bool isStartTimer, bool isReport) {
        // The number after "ok" counts the lists in the table, not the menus: gifts, hall and
        // discount together give "ok 3".
        tool.bootIndex(
            r, isStartTimer, isReport, [this](const gx::MenuLists& table) { events.push_back("ok " + std::to_string(table.size())); },
            [this](const std::string& message) { events.push_back("fail " + message); });
        settle();
    }
    void setMenus(json menus, json levelStatus = 1, json levels = {"1,10"}) {
        // The shop time is sent as text and read back as the number 60, so the conversion is
        // covered too. The default level list is an array holding the single range "1,10".
        fake.setReply("/boot/index", {{"code", 200},
                                      {"data",
                                       {{"menu_list", std::move(menus)},
                                        {"time", {{"shop_time", "60"}, {"level_win_status", levelStatus}, {"level_list", levels}}}}}});
    }
};

TEST_F(BootIndexTest, ARoleReportStoresTheListsStartsTheTimersAndChecksTheLevel) {
    // Menu 1 switches the lucky gift on; the bundle gives it no tab.
    setMenus({"1", "2", "3", "11", "12", "15"});
    boot(role("5"), false, true);
    // The order matters: timers first, then the level check, and the caller's success callback
    // last. Level 5 lies within 1 to 10, and 3 is the first discount entry.
    EXPECT_EQ(events, (std::vector<std::string>{"timers 60 r-3", "level 5 3", "ok 3"}));
    EXPECT_EQ(menuIdsOf(tool.mDict().at(gx::kGiftsKey)), std::vector<std::string>{"2"});
    EXPECT_EQ(menuIdsOf(tool.mDict().at(gx::kHallKey)), (std::vector<std::string>{"11", "15", "12"}));
    EXPECT_EQ(menuIdsOf(tool.mDict().at(gx::kDiscountKey)), std::vector<std::string>{"3"});
    EXPECT_EQ(tool.roleinfo().role_id, "r-3");

    const json request = fake.requests().back();
    EXPECT_EQ(request["method"], "GET");
    // The names cross over here: the role's own role_id, "r-3", travels as player_id, while the
    // query's role_id carries "sr-2".
    EXPECT_EQ(request["query"], (json{{"game_id", "g-100"}, {"role_id", "sr-2"}, {"server_id", "s-4"}, {"player_id", "r-3"}}));
    EXPECT_TRUE(request["sign_ok"].is_null());
}

// isStartTimer says that the timers already run, so true skips the timer hook but not the level
// hook. With isReport false neither hook runs. The level hook also needs the pop-up switched on, a
// level within the ranges and a discount list in this reply. The success callback runs in all five
// cases.
TEST_F(BootIndexTest, WhatTheFlagsAndTheReplyLetTheReportStart) {
    struct Case {
        const char* name;
        bool isStartTimer, isReport;
        json menus, levelStatus;
        const char* level;
        std::vector<std::string> events;
    };
    const json all = {"2", "3", "11"};
    // The cases share one tool, so lists stored by earlier ones stay in the table. That is why the
    // last case still reports "ok 3" although its reply has no discount menu, and it shows that
    // the level check looks at the new reply rather than at the stored table.
    const Case cases[] = {
        {"timers already run", true, true, all, 1, "7", {"level 7 3", "ok 3"}},
        {"an opener", false, false, all, 1, "7", {"ok 3"}},
        {"level out of range", false, true, all, 1, "11", {"timers 60 r-3", "ok 3"}},
        {"level pop-up off", false, true, all, 0, "7", {"timers 60 r-3", "ok 3"}},
        {"no discount menu", true, true, {"2", "11"}, 1, "7", {"ok 3"}},
    };
    for (const Case& c : cases) {
        events.clear();
        setMenus(c.menus, c.levelStatus);
        boot(role(c.level), c.isStartTimer, c.isReport);
        EXPECT_EQ(events, c.events) << c.name;
    }
}

// The first reply fills the hall alone, hence "ok 1" and no gifts key. The second adds gift 2. The
// third names just hall entry 13, which replaces 12 and leaves the gifts from the second reply in
// place.
TEST_F(BootIndexTest, AnEmptyListKeepsItsKeyAsItWasAndTheFirstSuchCallLeavesItAbsent) {
    setMenus({"11"});
    boot(role(), false, false);
    EXPECT_EQ(events, std::vector<std::string>{"ok 1"});
    EXPECT_EQ(tool.mDict().count(gx::kGiftsKey), 0u);
    setMenus({"2", "12"});
    boot(role(), false, false);
    setMenus({"13"});
    boot(role(), false, false);
    EXPECT_EQ(menuIdsOf(tool.mDict().at(gx::kGiftsKey)), std::vector<std::string>{"2"});
    EXPECT_EQ(menuIdsOf(tool.mDict().at(gx::kHallKey)), std::vector<std::string>{"13"});
}

TEST_F(BootIndexTest, AnotherCodeCallsNothingAndAFailedTransferCallsTheFailureBlock) {
    setMenus({"1", "2", "3", "11"});
    boot(role(), false, false);
    const gx::MenuLists before = tool.mDict();
    events.clear();
    for (const json& code : {json("201"), json(400), json(nullptr)}) {
        fake.setReply("/boot/index", {{"code", code}, {"data", {{"menu_list", {"2"}}}}});
        boot(role(), false, true);
    }
    // Valid JSON that is not an object is treated like a foreign code: neither callback runs.
    fake.setRawBody("/boot/index", "[1,2]");
    boot(role(), false, true);
    EXPECT_TRUE(events.empty()) << ::testing::PrintToString(events);
    EXPECT_EQ(menuIdsOf(tool.mDict().at(gx::kGiftsKey)), menuIdsOf(before.at(gx::kGiftsKey)));

    fake.setDrop("/boot/index");
    gx::SuperRoleModel other = role();
    other.role_id = "r-9";
    boot(other, false, true);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(events[0].starts_with("fail ")) << events[0];
    // "fail " is five characters long, so a longer text proves that the message is not empty.
    EXPECT_GT(events[0].size(), 5u);
    // The role is replaced before the request goes out.
    EXPECT_EQ(tool.roleinfo().role_id, "r-9");
}

// Unset optional values are left out of the query instead of being sent as empty text.
TEST_F(BootIndexTest, AMissingRoleValueLeavesItsKeyOut) {
    gx::SuperRoleModel r;
    r.role_id = "r-3";
    boot(r, false, false);
    EXPECT_EQ(fake.requests().back()["query"], (json{{"game_id", "g-100"}, {"player_id", "r-3"}}));
}

TEST_F(BootIndexTest, MenuDataHandsOverTheWholeReplyOnlyForCode200) {
    std::vector<json> replies;
    const auto load = [&] {
        // Success and failure both append to the same vector, so the unchanged size after code
        // "500" shows that neither callback ran.
        tool.loadMenuData("4", "sr-2", "s-4", [&](const json& reply) { replies.push_back(reply); },
                          [&](const std::string& message) { replies.push_back(message); });
        settle();
    };
    load();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0]["data"]["title"], "礼包");
    EXPECT_EQ(fake.requests().back()["query"],
              (json{{"game_id", "g-100"}, {"role_id", "sr-2"}, {"server_id", "s-4"}, {"menu_id", "4"}}));
    fake.setCode("/newmenu/index", "500");
    load();
    EXPECT_EQ(replies.size(), 1u);
}

TEST_F(BootIndexTest, AReplyAfterTheToolIsGoneIsDropped) {
    fake.setDelay("/boot/index", 0.2);
    // Lives outside the block because the callbacks hold a reference to it and the reply is due
    // after the tool is destroyed.
    bool called = false;
    {
        gx::GXJHTool shortLived{client, LARCH_GX_BUNDLE_DIR};
        shortLived.setBootHooks({[&](auto&, auto&, auto&) { called = true; }, [&](auto&, auto&) { called = true; }});
        shortLived.bootIndex(role(), false, true, [&](const gx::MenuLists&) { called = true; }, [&](const std::string&) { called = true; });
    }
    // The reply, delayed by 0.2 seconds, comes in here, when the tool is gone but its client still
    // exists. The request count shows that the request did go out, so the silence is not due to a
    // call that never started.
    settle();
    EXPECT_FALSE(called);
    EXPECT_EQ(fake.requests().size(), 1u);
}

}  // namespace

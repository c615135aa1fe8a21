/*
 * Checks how JSON replies become typed menu, store, red-list and voucher records. The helpers
 * build replies that mix numbers, numeric texts and unknown keys; modelFrom or makeMenuModel
 * converts them, and the tests read the fields back. Conversion is lenient: a value that is
 * missing or of the wrong shape leaves an empty text, a zero, an empty list or an absent optional,
 * and the rest of the record is still filled. The tests assert that an optional is present before
 * they look inside it.
 */
#include "sdk/gx/core/menu_factory.h"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;

// The forms are mixed on purpose: mid is a number read as text, bind is a text read as a number,
// and extra is a key the record does not have.
json item(int mid, int amount) {
    return {{"amount", amount}, {"desc", "d"}, {"mid", mid}, {"bind", "1"}, {"type", 2},
            {"name", "物品" + std::to_string(mid)}, {"icon", "https://i/" + std::to_string(mid)}, {"extra", 1}};
}

// Ids start at 100 and amounts at 1, so items(3) holds mids 100, 101 and 102 with amounts 1, 2 and
// 3. Tests rely on this to tell positions apart.
json items(int count) {
    json list = json::array();
    for (int i = 0; i < count; ++i) list.push_back(item(100 + i, i + 1));
    return list;
}

// The shape shared by the menus; info goes in as menu_info unchanged, so a test can pass an
// object, null or a text. There is no rule_3, which lets a test check a missing text.
json menu(int id, json info) {
    return {{"rule_1", "r1"}, {"rule_2", "r2"}, {"id", id},          {"game_id", 5},   {"title", "标题"},
            {"role_id", "r"}, {"day_gift_get", "1"}, {"menu_id", std::to_string(id)}, {"server_id", 3},
            {"menu_info", std::move(info)}, {"unknown_key", {{"x", 1}}}};
}

TEST(MenuModels, ItemsTakeNumbersAsTextsAndNumericTextsAsNumbers) {
    const auto record = gx::modelFrom<gx::Items>(item(7, 3));
    EXPECT_EQ(record.mid, "7");
    EXPECT_EQ(record.amount, 3);
    EXPECT_EQ(record.bind, 1);
    EXPECT_EQ(record.type, 2);
    EXPECT_EQ(record.name, "物品7");
    // Null reads like a missing value: 0 for a number and an empty text for a string.
    const auto empty = gx::modelFrom<gx::Items>(json{{"amount", nullptr}, {"mid", nullptr}});
    EXPECT_EQ(empty.amount, 0);
    EXPECT_EQ(empty.mid, "");
    // An array where the record's object belongs gives a record with default fields.
    EXPECT_EQ(gx::modelFrom<gx::Items>(json::array()).name, "");
}

TEST(MenuModels, PropsMenuWithTheCommonShapeAndNestedLists) {
    json info = {{"get_nums", "3"}, {"total_money", 12.5},
                 {"list", {{{"id", "12"}, {"items", json::array({item(1, 2)})}, {"money", 6}}}}};
    const auto model = gx::modelFrom<gx::GXJHPropsModel>(menu(7, info));
    EXPECT_EQ(model.ID, "7");
    EXPECT_EQ(model.rule_1, "r1");
    EXPECT_EQ(model.rule_3, "");
    EXPECT_EQ(model.day_gift_get, 1);
    EXPECT_EQ(model.game_id, "5");
    EXPECT_EQ(model.server_id, "3");
    ASSERT_TRUE(model.menu_info);
    EXPECT_EQ(model.menu_info->get_nums, 3);
    // A real fraction is kept when a number becomes text: 12.5 reads "12.5".
    EXPECT_EQ(model.menu_info->total_money, "12.5");
    ASSERT_EQ(model.menu_info->list.size(), 1u);
    EXPECT_EQ(model.menu_info->list[0].ID, "12");
    EXPECT_EQ(model.menu_info->list[0].money, "6");
    ASSERT_EQ(model.menu_info->list[0].items.size(), 1u);
    EXPECT_EQ(model.menu_info->list[0].items[0].amount, 2);

    // Whole amounts written with a fraction read as whole numbers: "已经充值：168元", not "168.0元".
    const auto whole = gx::modelFrom<gx::GXJHPropsModel>(
        menu(7, json::parse(R"({"total_money":168.0,"list":[{"id":"12","money":30.0}]})")));
    ASSERT_TRUE(whole.menu_info);
    EXPECT_EQ(whole.menu_info->total_money, "168");
    ASSERT_EQ(whole.menu_info->list.size(), 1u);
    EXPECT_EQ(whole.menu_info->list[0].money, "30");
}

TEST(MenuModels, ListsOfNoneOneAndSeveralAndAnObjectWhereAListBelongs) {
    struct Case {
        json list;
        std::size_t count;
    };
    // A lone object is not taken as a list of one, so item(1, 1) counts 0, as do a text and null.
    const Case cases[] = {
        {json::array(), 0}, {items(1), 1}, {items(5), 5}, {item(1, 1), 0}, {"text", 0}, {nullptr, 0},
    };
    for (const Case& c : cases) {
        const auto entry = gx::modelFrom<gx::List>(json{{"items", c.list}});
        EXPECT_EQ(entry.items.size(), c.count) << c.list.dump();
    }
}

TEST(MenuModels, TimeLimitGiftWithFixedAndOptionalItems) {
    json info = {{"refresh_time", 3600},
                 {"list", {{{"good_id", 9}, {"is_all_fixed", 1}, {"optional_num", "2"},
                            {"fixed_gift", items(2)}, {"optional_gift", items(3)}}}}};
    const auto model = gx::modelFrom<gx::GXTimeLimitGiftModel>(menu(2, info));
    ASSERT_TRUE(model.menu_info);
    // This model keeps refresh_time as text, so 3600 reads "3600". The total charge period keeps
    // the same key as a number.
    EXPECT_EQ(model.menu_info->refresh_time, "3600");
    ASSERT_EQ(model.menu_info->list.size(), 1u);
    const gx::TLList& offer = model.menu_info->list[0];
    EXPECT_EQ(offer.good_id, "9");
    EXPECT_EQ(offer.optional_num, 2);
    EXPECT_EQ(offer.fixed_gift.size(), 2u);
    ASSERT_EQ(offer.optional_gift.size(), 3u);
    // The third of items(3) has mid 100 + 2, which shows that the order of the reply is kept.
    EXPECT_EQ(offer.optional_gift[2].mid, "102");
    // The reply carries neither state nor temporaryDic, so both must start out empty.
    EXPECT_EQ(offer.optional_gift[2].state, 0);
    EXPECT_TRUE(offer.temporaryDic.empty());
}

TEST(MenuModels, TotalChargePeriodsAndTiers) {
    // Two levels are both called list: the outer one holds periods, and each period's list holds
    // its tiers.
    json info = {{"list", {{{"id", 4}, {"content", "c"}, {"refresh_time", "60"},
                            {"list", {{{"full_id", 31}, {"is_open", true}, {"items", items(2)}}}}}}}};
    const auto model = gx::modelFrom<gx::GXTotalChargeModel>(menu(6, info));
    ASSERT_TRUE(model.menu_info);
    ASSERT_EQ(model.menu_info->list.size(), 1u);
    EXPECT_EQ(model.menu_info->list[0].ID, "4");
    EXPECT_EQ(model.menu_info->list[0].refresh_time, 60);
    ASSERT_EQ(model.menu_info->list[0].list.size(), 1u);
    EXPECT_EQ(model.menu_info->list[0].list[0].full_id, "31");
    // A JSON true is read into a number field as 1.
    EXPECT_EQ(model.menu_info->list[0].list[0].is_open, 1);
    EXPECT_EQ(model.menu_info->list[0].list[0].items.size(), 2u);
}

TEST(MenuModels, OnlineTimeRulesTakeASingleItemObject) {
    // The first rule gives items as one object and the second as an array. The field holds a
    // single optional item, so the first reads amount 9 and the second stays absent.
    json info = {{"online_times", 30},
                 {"horizontal_title", {{{"id", 1}, {"title", "充值0"}}, {{"id", 2}, {"title", "充值6"}}}},
                 {"list", {{{"tid", 8}, {"pay_rules", {{{"pid", 1}, {"items", item(5, 9)}}, {{"pid", 2}, {"items", items(2)}}}}}}}};
    const auto model = gx::modelFrom<gx::GXOnlineTimeModel>(menu(8, info));
    ASSERT_TRUE(model.menu_info);
    EXPECT_EQ(model.menu_info->online_times, "30");
    EXPECT_EQ(model.menu_info->horizontal_title.size(), 2u);
    EXPECT_EQ(model.menu_info->horizontal_title[1].ID, "2");
    ASSERT_EQ(model.menu_info->list.size(), 1u);
    const auto& rules = model.menu_info->list[0].pay_rules;
    ASSERT_EQ(rules.size(), 2u);
    ASSERT_TRUE(rules[0].items);
    EXPECT_EQ(rules[0].items->amount, 9);
    EXPECT_FALSE(rules[1].items) << "a list where one item belongs leaves it absent";
}

TEST(MenuModels, HolidayListIsOneObject) {
    // Here list is one object, unlike the menus above, where it is an array. prop_list inside it
    // is an array as usual.
    const json info = {{"list", {{"id", 10}, {"start_time", "1.1"}, {"prop_list", {{{"id", 3}, {"items", items(1)}}}}}}};
    const auto model = gx::modelFrom<gx::GXHolidayGiftModel>(menu(10, info));
    ASSERT_TRUE(model.menu_info && model.menu_info->list);
    EXPECT_EQ(model.menu_info->list->ID, "10");
    ASSERT_EQ(model.menu_info->list->prop_list.size(), 1u);
    EXPECT_EQ(model.menu_info->list->prop_list[0].items.size(), 1u);
    // The same object wrapped in an array no longer fits. menu_info is still present and just its
    // list is absent.
    const auto asList = gx::modelFrom<gx::GXHolidayGiftModel>(menu(10, {{"list", json::array({info["list"]})}}));
    ASSERT_TRUE(asList.menu_info);
    EXPECT_FALSE(asList.menu_info->list);
}

TEST(MenuModels, AReplyWithoutMenuInfoLeavesItEmpty) {
    // Three ways to have no usable menu_info end alike: a null, a missing key and a text in place
    // of the object.
    json data = menu(3, nullptr);
    EXPECT_FALSE(gx::modelFrom<gx::GXJHPropsModel>(data).menu_info);
    data.erase("menu_info");
    EXPECT_FALSE(gx::modelFrom<gx::GXJHPropsModel>(data).menu_info);
    EXPECT_FALSE(gx::modelFrom<gx::GXJHPropsModel>(menu(3, "text")).menu_info);
}

TEST(StoreModels, ResourceEntriesWithAndWithoutTheirLists) {
    const json info = {{"list", {{{"id", 21}, {"title", "柜"}, {"free_items", items(2)}, {"items", items(3)}, {"free_times", "90"}},
                                 {{"title", "空"}}}}};
    // Both ids lead to the same class, so one reply shape serves for the two.
    for (const int menuId : {11, 14}) {
        const auto made = gx::makeMenuModel(std::to_string(menuId), menu(menuId, info));
        ASSERT_TRUE(made);
        // made holds a variant, and get_if gives null when another class was chosen, so the next
        // assertion also checks the choice of class.
        const auto* model = std::get_if<gx::GXResourcesPropsModel>(&*made);
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->menu_id, std::to_string(menuId));
        ASSERT_TRUE(model->menu_info);
        ASSERT_EQ(model->menu_info->list.size(), 2u);
        EXPECT_EQ(model->menu_info->list[0].ID, "21");
        EXPECT_EQ(model->menu_info->list[0].free_times, 90);
        EXPECT_EQ(model->menu_info->list[0].free_items.size(), 2u);
        EXPECT_EQ(model->menu_info->list[0].items.size(), 3u);
        // The second entry has just a title. It keeps its place in the list, with an empty ID and
        // empty lists.
        EXPECT_EQ(model->menu_info->list[1].ID, "");
        EXPECT_TRUE(model->menu_info->list[1].free_items.empty());
        EXPECT_TRUE(model->menu_info->list[1].items.empty());
    }
}

TEST(StoreModels, TurntablesWithTheirCentrePrizes) {
    const auto welfare = gx::modelFrom<gx::GXTurnTablePropsModel>(
        menu(12, {{"welfare_nums", "4"}, {"items", items(8)}, {"rare_items", item(99, 1)}}));
    ASSERT_TRUE(welfare.menu_info);
    EXPECT_EQ(welfare.menu_info->welfare_nums, 4);
    EXPECT_EQ(welfare.menu_info->items.size(), 8u);
    ASSERT_TRUE(welfare.menu_info->rare_items);
    EXPECT_EQ(welfare.menu_info->rare_items->mid, "99");

    const auto super = gx::modelFrom<gx::GXSuperTurnTableModel>(
        menu(13, {{"extra_items_nums", 10}, {"super_welfare_nums_use", "3"}, {"select_extra_items", item(77, 1)}}));
    ASSERT_TRUE(super.menu_info && super.menu_info->select_extra_items);
    EXPECT_EQ(super.menu_info->select_extra_items->mid, "77");
    EXPECT_EQ(super.menu_info->super_welfare_nums_use, 3);
    // The reply has no items key, which gives an empty list and does not affect the fields around
    // it.
    EXPECT_TRUE(super.menu_info->items.empty());

    // list is one object here too, while its rules form an array. The rule ids come once as a
    // number and once as a text, and both read as text.
    const json bug = {{"list", {{"id", 1}, {"bugs_nums", 2}, {"items", items(6)}, {"rare_items", item(5, 1)},
                                {"rules", {{{"id", 41}, {"online_times", 30}, {"get_nums", 1}}, {{"id", "42"}, {"get_nums", 2}}}}}}};
    const auto bugModel = gx::modelFrom<gx::GXBugTurnTableModel>(menu(15, bug));
    ASSERT_TRUE(bugModel.menu_info && bugModel.menu_info->list);
    const gx::BTList& wheel = *bugModel.menu_info->list;
    EXPECT_EQ(wheel.bugs_nums, 2);
    EXPECT_EQ(wheel.items.size(), 6u);
    ASSERT_EQ(wheel.rules.size(), 2u);
    EXPECT_EQ(wheel.rules[0].ID, "41");
    EXPECT_EQ(wheel.rules[0].online_times, "30");
    EXPECT_EQ(wheel.rules[1].ID, "42");
    // online_times is optional so that a missing value stays distinct from a given one; "30" above
    // is present, this one is not.
    EXPECT_FALSE(wheel.rules[1].online_times) << "absent minutes read as a draw at once";
}

TEST(MenuFactory, TheIdChoosesTheClass) {
    struct Case {
        const char* id;
        std::optional<std::size_t> index;
    };
    // index is the position of the class in the variant, so reordering the variant's alternatives
    // breaks this table. Several ids share a class: 3, 4, 5, 7 and 9 all give 1. An id is read by
    // its leading digits, so "12abc" counts as 12, while "abc" has none and gives no model.
    const Case cases[] = {
        {"2", 0},  {"3", 1},  {"4", 1},  {"5", 1},  {"7", 1},  {"9", 1},  {"6", 2},
        {"8", 3},  {"10", 4}, {"11", 5}, {"14", 5}, {"12", 6}, {"13", 7}, {"15", 8},
        {"1", std::nullopt}, {"0", std::nullopt}, {"16", std::nullopt}, {"abc", std::nullopt}, {"", std::nullopt},
        {"12abc", 6},
    };
    for (const Case& c : cases) {
        // The payload's own id is 1 in each case, and 1 has no class, so the argument alone must
        // make the choice.
        const auto made = gx::makeMenuModel(c.id, menu(1, json::object()));
        // Stops the test on a mismatch, so the index below is read just when both sides have a
        // value.
        ASSERT_EQ(made.has_value(), c.index.has_value()) << c.id;
        if (made) {
            EXPECT_EQ(made->index(), *c.index) << c.id;
        }
    }
}

TEST(RedlistAndVouchers, RecordsFromTheirReplies) {
    const json reply = {{"code", 200}, {"data", {{"list", {{{"menu_id", 2}, {"red_status", "1"}}, {{"menu_id", "3"}}}}}}};
    const auto data = gx::modelFrom<gx::GXRedlistData>(reply);
    ASSERT_TRUE(data.data);
    ASSERT_EQ(data.data->list.size(), 2u);
    EXPECT_EQ(data.data->list[0].menu_id, "2");
    EXPECT_EQ(data.data->list[0].red_status, 1);
    // The second entry has no red_status, which reads as 0.
    EXPECT_EQ(data.data->list[1].red_status, 0);

    const auto games = gx::modelsFrom<gx::GXJHVoucherListModel>(
        json::array({{{"id", 7}, {"gameName", "仙侠"}, {"gameNameOld", "旧"}, {"gameBigico", "u"}, {"statusStr", "可兑"}, {"x", 1}}}),
        gx::kMaxReplyItems);
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(games[0].ID, "7");
    EXPECT_EQ(games[0].statusStr, "可兑");
    // The 5 is no object but still takes a place, so the positions of the records match those of
    // the reply.
    const auto roles = gx::modelsFrom<gx::GXJHVoucherRoleModel>(json::array({{{"id", 9}, {"roleName", "张三"}}, 5}),
                                                                gx::kMaxReplyItems);
    ASSERT_EQ(roles.size(), 2u);
    EXPECT_EQ(roles[0].ID, "9");
    EXPECT_EQ(roles[1].roleName, "") << "a non-object element is an empty record";
}

TEST(MenuModels, ListsStopAtTheirCaps) {
    json entries = json::array();
    // The input has to be at least as long as both caps: 150 entries, the first with 600 items.
    // The others carry none, which keeps the reply small. If a cap is raised beyond these counts,
    // they must grow with it.
    for (int i = 0; i < 150; ++i) entries.push_back({{"id", i}, {"items", items(i == 0 ? 600 : 0)}});
    const auto model = gx::modelFrom<gx::GXJHPropsModel>(menu(3, {{"list", entries}}));
    ASSERT_TRUE(model.menu_info);
    EXPECT_EQ(model.menu_info->list.size(), gx::kMaxMenuEntries);
    EXPECT_EQ(model.menu_info->list[0].items.size(), gx::kMaxReplyItems);
    // The last ID is one below the cap because ids count from 0: the first entries are kept and
    // the tail is dropped.
    EXPECT_EQ(model.menu_info->list.back().ID, std::to_string(gx::kMaxMenuEntries - 1));
}

}  // namespace

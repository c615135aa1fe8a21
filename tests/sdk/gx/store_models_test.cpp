// The store's entries written back as JSON read as the same entries.
#include "sdk/gx/core/store_models.h"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;

// Reads a store reply into an RPList, writes it with propsEntryJson() and reads the result once
// more, so a field lost or changed in either direction shows up.
TEST(StoreModels, AnEntryWrittenAsJsonReadsBackAsTheSameEntry) {
    const json reply = {{"id", 41},          {"title", "赞助令"},   {"rule_content", "标签"}, {"money", "30"},
                        {"prop_img", "https://i/p"}, {"game_coin", "5"}, {"is_open", 1},        {"is_buy", "0"},
                        {"prop_get", 0},     {"free_times", 3725}, {"welfare_nums", 2},   {"super_welfare_nums", 1},
                        {"free_items", {{{"name", "金币"}, {"amount", 2}, {"icon", "https://i/a"}, {"mid", 7}}}},
                        {"items", {{{"name", "钻石"}, {"amount", 10}, {"desc", "每日"}, {"bind", 1}, {"type", 3}}}}};
    const auto entry = gx::modelFrom<gx::RPList>(reply);
    const json written = gx::propsEntryJson(entry);
    // The reply gives the id as the number 41 and it is written as text, as is mid below, while
    // free_times stays a number.
    EXPECT_EQ(written["id"], "41");
    EXPECT_EQ(written["money"], "30");
    EXPECT_EQ(written["free_times"], 3725);
    ASSERT_EQ(written["free_items"].size(), 1u);
    EXPECT_EQ(written["free_items"][0]["mid"], "7");

    const auto back = gx::modelFrom<gx::RPList>(written);
    // Compares everything the writer puts out in one go; the single checks after it look at the
    // fields themselves.
    EXPECT_EQ(gx::propsEntryJson(back), written);
    EXPECT_EQ(back.ID, entry.ID);
    EXPECT_EQ(back.title, entry.title);
    EXPECT_EQ(back.is_open, 1);
    ASSERT_EQ(back.items.size(), 1u);
    EXPECT_EQ(back.items[0].name, "钻石");
    EXPECT_EQ(back.items[0].amount, 10);
    EXPECT_EQ(back.items[0].type, 3);
}

TEST(StoreModels, AnEmptyEntryWritesEmptyListsNotNulls) {
    const json written = gx::propsEntryJson(gx::RPList{});
    // A null would fail here: lists without entries must still be arrays.
    EXPECT_TRUE(written["free_items"].is_array());
    EXPECT_TRUE(written["items"].is_array());
    EXPECT_EQ(written["id"], "");
}

}  // namespace

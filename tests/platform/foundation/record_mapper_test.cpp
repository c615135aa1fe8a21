// The JSON-to-record mapper: key maps, number and text both ways, null to empty, nested arrays.
#include "platform/foundation/record_mapper.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

using namespace platform;
using nlohmann::json;

namespace {

struct Prize {
    std::string name;
    // The default is -1 so that an absent key, which leaves it alone, can be told from a null,
    // which writes 0.
    std::int64_t count = -1;
};

struct Gift {
    std::string id;
    std::string title;
    std::int64_t price = -1;
    double rate = -1.0;
    bool open = false;
    json extra;
    std::vector<Prize> prizes;
};

constexpr std::size_t kMaxPrizes = 3;

// A row pairs a JSON key with a member, and the member's type decides the conversion.
const std::array<FieldRow<Prize>, 2> kPrizeFields{{
    {"name", &Prize::name},
    {"count", &Prize::count},
}};

const std::array<FieldRow<Gift>, 7> kGiftFields{{
    {"id", &Gift::id},
    {"title", &Gift::title},
    {"price", &Gift::price},
    {"rate", &Gift::rate},
    {"open", &Gift::open},
    {"extra", &Gift::extra},
    {"prizes", [](Gift& gift, const json& value) {
         gift.prizes = mapRecords<Prize>(value, kPrizeFields, kMaxPrizes);
     }},
}};

}  // namespace

TEST(RecordMapper, FieldsConvertByTheMembersType) {
    struct Case {
        const char* label;
        const char* reply;
        std::string id, title;
        std::int64_t price;
        double rate;
        bool open;
    };
    // Text is read as a number from its leading digits, so "30元" gives 30. An array given for the
    // price writes 0, whereas the rate missing from that same row stays at -1. Fractions are cut
    // towards zero: -3.9 becomes -3, not -4.
    const std::vector<Case> cases = {
        {"natural types", R"({"id":"7","title":"礼包","price":30,"rate":0.5,"open":true})", "7", "礼包", 30, 0.5, true},
        {"numbers as text and text as numbers", R"({"id":7,"title":12.5,"price":"30元","rate":"0.25","open":"1"})",
         "7", "12.5", 30, 0.25, true},
        {"null gives empty", R"({"id":null,"title":null,"price":null,"rate":null,"open":null})", "", "", 0, 0.0, false},
        {"missing keeps defaults", R"({})", "", "", -1, -1.0, false},
        {"truth words", R"({"open":"YES","price":true,"rate":false})", "", "", 1, 0.0, true},
        {"structured values are not text", R"({"id":[1],"title":{"a":1},"price":[2]})", "", "", 0, -1.0, false},
        {"real numbers truncate", R"({"price":-3.9})", "", "", -3, -1.0, false},
        {"not an object", R"([1,2])", "", "", -1, -1.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A reply that is not an object yields a record with its defaults, not an error.
        const Gift gift = mapRecord<Gift>(json::parse(c.reply), kGiftFields);
        EXPECT_EQ(gift.id, c.id);
        EXPECT_EQ(gift.title, c.title);
        EXPECT_EQ(gift.price, c.price);
        EXPECT_EQ(gift.rate, c.rate);
        EXPECT_EQ(gift.open, c.open);
    }
}

TEST(RecordMapper, NestedArraysAndRawValuesAndTheCountCap) {
    // Five items meet a cap of three. The plain text item takes up a place, so "a", 3 and that
    // item fill the list, and "d" and "e" are dropped.
    const json reply = json::parse(R"({"extra":{"k":[1,2]},"prizes":[{"name":"a","count":"2"},{"name":3},
                                       "not a record",{"name":"d"},{"name":"e"}]})");
    const Gift gift = mapRecord<Gift>(reply, kGiftFields);
    EXPECT_EQ(gift.extra, reply["extra"]);
    ASSERT_EQ(gift.prizes.size(), kMaxPrizes);
    EXPECT_EQ(gift.prizes[0].name, "a");
    EXPECT_EQ(gift.prizes[0].count, 2);
    EXPECT_EQ(gift.prizes[1].name, "3");
    // The second item has no count key, so the default stays.
    EXPECT_EQ(gift.prizes[1].count, -1);
    EXPECT_EQ(gift.prizes[2].name, "") << "a non-object item maps to a default record";
    // An object where an array is expected gives an empty list, whatever the cap.
    EXPECT_TRUE(mapRecords<Prize>(json::object(), kPrizeFields, 10).empty());
}

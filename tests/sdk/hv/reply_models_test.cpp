// The value readers and the reply models: each field keeps the reply's raw value under its key.
#include "sdk/hv/core/reply_models.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

namespace hv {
namespace {

using nlohmann::json;

// Checks the readers that turn one reply field into an integer, a flag or a text, and then the
// reply models built from a whole JSON reply. A Field is handled as an optional JSON value, so a
// missing key and a JSON null are different inputs throughout. The table test sends each row
// through replyWith, which builds a reply holding that one key, and then through the row's own
// reader, which parses the reply and picks the field. The last two tests cover fields that are
// converted instead of kept raw, and replies whose lists or objects have another shape.
TEST(ReplyValuesTest, IntegerValueReadsBlanksSignAndDigitsOnly) {
    struct Case {
        Field value;
        std::int64_t expected;
    };
    // For a text, leading blanks (tabs and newlines too) and one sign are read, then digits up to
    // the first other character: "1e3" stops at the e and gives 1, "0x10" stops at the x and gives
    // 0. A JSON number drops its fraction toward zero, so -1.9 gives -1. Results outside the int
    // range are held at its ends, although the expected column is 64 bits wide: 99999999999 gives
    // INT_MAX. Missing, null and array values give 0.
    const Case cases[] = {
        {json("1"), 1},          {json(1), 1},          {json("  -12abc"), -12}, {json("+7"), 7},
        {json("1e3"), 1},        {json("0x10"), 0},     {json("abc"), 0},        {json(""), 0},
        {json(1.9), 1},          {json(-1.9), -1},      {json(true), 1},         {json(false), 0},
        {json(nullptr), 0},      {std::nullopt, 0},     {json::array({1}), 0},   {json("99999999999"), INT_MAX},
        {json("-99999999999"), INT_MIN}, {json(1e300), INT_MAX}, {json("\n\t 11"), 11},
    };
    // The streamed text names the failing case. A missing value prints as "(null)" and a JSON null
    // as "<null>", so these two rows can be told apart.
    for (const Case& c : cases) EXPECT_EQ(integerOf(c.value), c.expected) << textOf(c.value);
}

TEST(ReplyValuesTest, FlagRuleReadsTheFirstSignificantCharacter) {
    struct Case {
        Field value;
        bool expected;
    };
    // For a text, blanks, a sign and leading zeros are skipped, and the next character decides: t,
    // y (either case) or a digit from 1 to 9 gives true. "  -007" reaches the 7 and is true, "+0y"
    // reaches the y and is true, while "0.5" stops at the point and is false. A number is judged
    // by its value instead, so json(0.5) is true although the text "0.5" is not.
    const Case cases[] = {
        {json("Yup"), true},   {json("0.5"), false},  {json("  -007"), true}, {json("000"), false},
        {json("t"), true},     {json("True"), true},  {json("no"), false},    {json("yes"), true},
        {json(""), false},     {json("+0y"), true},   {json(0), false},       {json(2), true},
        {json(0.5), true},     {json(true), true},    {json(nullptr), false}, {std::nullopt, false},
        {json::object(), false},
    };
    for (const Case& c : cases) EXPECT_EQ(flagOf(c.value), c.expected) << textOf(c.value);
}

TEST(ReplyValuesTest, TextFormAndTextOne) {
    // The text form never comes back empty for an absent value: a missing field and a JSON null
    // each have their own marker, and code that compares texts may rely on the difference.
    EXPECT_EQ(textOf(std::nullopt), "(null)");
    EXPECT_EQ(textOf(json(nullptr)), "<null>");
    EXPECT_EQ(textOf(json(12)), "12");
    EXPECT_EQ(textOf(json("a")), "a");
    EXPECT_TRUE(isTextOne(json("1")));
    // Only the exact string "1" counts. The number 1 and the text " 1" are refused here although
    // integerOf reads both as 1, so the two checks cannot stand in for each other.
    EXPECT_FALSE(isTextOne(json(1)));
    EXPECT_FALSE(isTextOne(json(" 1")));
}

// Where a field's value sits in the reply: top level, inside "data", or in the first entry of "data".
enum class Place { Top, Data, FirstEntry };

// One row of the field table. The key and place decide where replyWith puts the value, and read
// must fetch the member that the model fills from that same spot.
struct FieldRow {
    // Used only in the trace text, so a wrong name here misleads a reader of a failure but does
    // not change the result.
    const char* model;
    const char* key;
    Place place;
    // Parses the whole reply and returns the field by value, because the model it comes from is a
    // temporary that is gone when the lambda returns.
    std::function<Field(const json& reply)> read;
};

// Builds the smallest reply that carries the row's value. With key "b", place Data and value 7 the
// result is {"data":{"b":7}}.
json replyWith(const FieldRow& row, const std::optional<json>& value) {
    json holder = json::object();
    // An empty optional leaves the key out entirely, whereas a JSON null is written as a key with
    // the value null. The table test needs both forms.
    if (value) holder[row.key] = *value;
    switch (row.place) {
    case Place::Top: return holder;
    // The double braces matter: a list of pairs that start with a string becomes a JSON object,
    // while a single pair of braces would give the array ["data", {...}].
    case Place::Data: return {{"data", holder}};
    // The entry is present even when the value is missing; it is then an empty object. The rows
    // that call at(0) depend on this.
    case Place::FirstEntry: return {{"data", json::array({holder})}};
    }
    // Each of the three places returns inside the switch, so this is reached only for a value
    // outside the enumeration and keeps that path returning something.
    return holder;
}

TEST(ReplyModelsTest, EveryFieldKeepsItsRawValue) {
    // The same key carries different things in different models: "b" fills userName in
    // LoginResult, mesage in RzResult and ptb in GetMyPtbResult, so a row cannot be copied from
    // one model to another by key alone. PayWay is read at two levels, "code" and "msg" at the top
    // and "z" and "b" inside its entries. Rows for list entries dereference the optional list and
    // take at(0) unchecked, which holds because replyWith supplies one entry for that place. A row
    // with the wrong place would still pass for the missing value, but fail for 7.
    const FieldRow rows[] = {
        {"LoginResult", "z", Place::Top, [](const json& r) { return LoginResult::responseWithDic(r).code; }},
        {"LoginResult", "b", Place::Top, [](const json& r) { return LoginResult::responseWithDic(r).userName; }},
        {"LoginResult", "c", Place::Top, [](const json& r) { return LoginResult::responseWithDic(r).urserPwd; }},
        {"LoginResult", "d", Place::Top, [](const json& r) { return LoginResult::responseWithDic(r).sign; }},
        {"LoginResult", "e", Place::Top, [](const json& r) { return LoginResult::responseWithDic(r).sinceTime; }},
        {"LoginResult", "x", Place::Top, [](const json& r) { return LoginResult::responseWithDic(r).mesage; }},
        {"LoginResult", "sid", Place::Top, [](const json& r) { return LoginResult::responseWithDic(r).sid; }},
        {"LoginResult", "rz", Place::Top, [](const json& r) { return LoginResult::responseWithDic(r).rz; }},
        {"LoginResult", "ic", Place::Top, [](const json& r) { return LoginResult::responseWithDic(r).isCancel; }},
        {"LoginResult", "isck", Place::Top, [](const json& r) { return LoginResult::responseWithDic(r).isck; }},
        {"LoginResult", "nrz", Place::Top, [](const json& r) { return LoginResult::responseWithDic(r).rzStatus; }},
        {"LoginResult", "lmit", Place::Top, [](const json& r) { return LoginResult::responseWithDic(r).lmitTime; }},
        {"RegisterResult", "z", Place::Top, [](const json& r) { return RegisterResult::responseWithDic(r).code; }},
        {"RegisterResult", "b", Place::Top, [](const json& r) { return RegisterResult::responseWithDic(r).userName; }},
        {"RegisterResult", "c", Place::Top, [](const json& r) { return RegisterResult::responseWithDic(r).userPwd; }},
        {"RegisterResult", "d", Place::Top, [](const json& r) { return RegisterResult::responseWithDic(r).mesage; }},
        {"RzResult", "z", Place::Top, [](const json& r) { return RzResult::responseWithDic(r).code; }},
        {"RzResult", "b", Place::Top, [](const json& r) { return RzResult::responseWithDic(r).mesage; }},
        {"RzResult", "nrz", Place::Top, [](const json& r) { return RzResult::responseWithDic(r).rzStatus; }},
        {"RzResult", "lmit", Place::Top, [](const json& r) { return RzResult::responseWithDic(r).lmitTime; }},
        {"GetNotice", "code", Place::Top, [](const json& r) { return GetNotice::responseWithDic(r).code; }},
        {"GetNotice", "msg", Place::Top, [](const json& r) { return GetNotice::responseWithDic(r).mesage; }},
        {"GetNotice", "content", Place::Data, [](const json& r) { return GetNotice::responseWithDic(r).content; }},
        {"GetNotice", "id", Place::Data, [](const json& r) { return GetNotice::responseWithDic(r).noticeId; }},
        {"GetMyPtbResult", "z", Place::Top, [](const json& r) { return GetMyPtbResult::responseWithDic(r).code; }},
        {"GetMyPtbResult", "b", Place::Top, [](const json& r) { return GetMyPtbResult::responseWithDic(r).ptb; }},
        {"GetMyPtbResult", "c", Place::Top, [](const json& r) { return GetMyPtbResult::responseWithDic(r).mesage; }},
        {"GetMyDiscountResult", "z", Place::Top, [](const json& r) { return GetMyDiscountResult::responseWithDic(r).code; }},
        {"GetMyDiscountResult", "b", Place::Top, [](const json& r) { return GetMyDiscountResult::responseWithDic(r).discountNum; }},
        {"GetMyDiscountResult", "c", Place::Top, [](const json& r) { return GetMyDiscountResult::responseWithDic(r).mesage; }},
        {"PtbPay", "z", Place::Top, [](const json& r) { return PtbPay::responseWithDic(r).code; }},
        {"PtbPay", "b", Place::Top, [](const json& r) { return PtbPay::responseWithDic(r).orderID; }},
        {"DiscountPayWay", "c", Place::Top, [](const json& r) { return DiscountPayWay::responseWithDic(r).mesage; }},
        {"NotifyServer", "z", Place::Top, [](const json& r) { return NotifyServer::responseWithDic(r).code; }},
        {"NotifyServer", "b", Place::Top, [](const json& r) { return NotifyServer::responseWithDic(r).messge; }},
        {"NotifyServer", "c", Place::Top, [](const json& r) { return NotifyServer::responseWithDic(r).url; }},
        {"AlipayInfo", "c", Place::Top, [](const json& r) { return AlipayInfo::responseWithDic(r).signStr; }},
        {"HelpQQAndTel", "b", Place::Data, [](const json& r) { return HelpQQAndTel::responseWithDic(r).QQ; }},
        {"HelpQQAndTel", "z", Place::Data, [](const json& r) { return HelpQQAndTel::responseWithDic(r).TEL; }},
        {"HelpQQAndTel", "d", Place::Data, [](const json& r) { return HelpQQAndTel::responseWithDic(r).mesage; }},
        {"HelpQQAndTel", "c", Place::Data, [](const json& r) { return HelpQQAndTel::responseWithDic(r).ttbRate; }},
        {"HelpQQAndTel", "e", Place::Data, [](const json& r) { return HelpQQAndTel::responseWithDic(r).libaoShow; }},
        {"OrderRecords", "z", Place::FirstEntry, [](const json& r) { return OrderRecords::responseWithDic(r).dataArray->at(0).orderID; }},
        {"OrderRecords", "b", Place::FirstEntry, [](const json& r) { return OrderRecords::responseWithDic(r).dataArray->at(0).amount; }},
        {"OrderRecords", "paytype", Place::FirstEntry, [](const json& r) { return OrderRecords::responseWithDic(r).dataArray->at(0).Paytype; }},
        {"OrderRecords", "create_time", Place::FirstEntry, [](const json& r) { return OrderRecords::responseWithDic(r).dataArray->at(0).creatSinceTime; }},
        {"OrderRecords", "d", Place::FirstEntry, [](const json& r) { return OrderRecords::responseWithDic(r).dataArray->at(0).creatTime; }},
        {"LoginOutReply", "z", Place::Top, [](const json& r) { return LoginOutReply::responseWithDic(r).code; }},
        {"LoginOutReply", "b", Place::Top, [](const json& r) { return LoginOutReply::responseWithDic(r).mesage; }},
        {"PayWay", "code", Place::Top, [](const json& r) { return PayWay::responseWithDic(r).code; }},
        {"PayWay", "msg", Place::Top, [](const json& r) { return PayWay::responseWithDic(r).mesage; }},
        {"PayWay", "z", Place::FirstEntry, [](const json& r) { return PayWay::responseWithDic(r).data->at(0).code; }},
        {"PayWay", "b", Place::FirstEntry, [](const json& r) { return PayWay::responseWithDic(r).data->at(0).mesage; }},
        {"QuickPay", "z", Place::Top, [](const json& r) { return QuickPay::responseWithDic(r).code; }},
        {"QuickPay", "b", Place::Top, [](const json& r) { return QuickPay::responseWithDic(r).url; }},
        {"QuickPay", "c", Place::Top, [](const json& r) { return QuickPay::responseWithDic(r).mesage; }},
        {"QuickPay", "d", Place::Top, [](const json& r) { return QuickPay::responseWithDic(r).orderID; }},
        {"GameDetail", "z", Place::Data, [](const json& r) { return GameDetail::responseWithDic(r).iconURL; }},
        {"GameDetail", "b", Place::Data, [](const json& r) { return GameDetail::responseWithDic(r).desc; }},
        {"GameDetail", "e", Place::Data, [](const json& r) { return GameDetail::responseWithDic(r).downLoadURL; }},
        {"GameDetail", "f", Place::Data, [](const json& r) { return GameDetail::responseWithDic(r).gameName; }},
        {"WeiXinInfo", "appid", Place::Data, [](const json& r) { return WeiXinInfo::responseWithDic(r).appid; }},
        {"WeiXinInfo", "noncestr", Place::Data, [](const json& r) { return WeiXinInfo::responseWithDic(r).noncestr; }},
        {"WeiXinInfo", "package", Place::Data, [](const json& r) { return WeiXinInfo::responseWithDic(r).package; }},
        {"WeiXinInfo", "partnerid", Place::Data, [](const json& r) { return WeiXinInfo::responseWithDic(r).partnerid; }},
        {"WeiXinInfo", "prepayid", Place::Data, [](const json& r) { return WeiXinInfo::responseWithDic(r).prepayid; }},
        {"WeiXinInfo", "sign", Place::Data, [](const json& r) { return WeiXinInfo::responseWithDic(r).sign; }},
    };
    // The number 7 and the text "7" show that no conversion takes place in either direction; the
    // missing value and the JSON null show that absence and null are not merged.
    const std::optional<json> values[] = {json(7), json("7"), std::nullopt, json(nullptr)};
    for (const FieldRow& row : rows) {
        for (const std::optional<json>& value : values) {
            // With two nested loops the assertion alone would not tell which row failed, so the
            // trace gives model, key and value, for example GetNotice.id = "7".
            SCOPED_TRACE(std::string(row.model) + "." + row.key + " = " + (value ? value->dump() : "missing"));
            // Both sides are optionals. A missing value matches only an empty field, and a JSON
            // null matches only a field that is present and holds null.
            EXPECT_EQ(row.read(replyWith(row, value)), value);
        }
    }
}

TEST(ReplyModelsTest, ConvertedFields) {
    // The expected flags follow the flagOf rule: the first letter of "Yes" is enough, "0" runs out
    // of characters after its zero, and both missing and null give false.
    const std::pair<Field, bool> flags[] = {{std::nullopt, false}, {json(1), true}, {json("1"), true},
                                            {json(nullptr), false}, {json("Yes"), true}, {json("0"), false}};
    for (const auto& [value, expected] : flags) {
        json reply = json::object();
        // As in replyWith, the missing case must leave the key out, since assigning null would
        // test the next kind of input instead.
        if (value) reply["frz"] = *value;
        // LoginResult and RzResult both take isMustRZ from the key "frz", so one reply serves for
        // both, and a change to the rule in one model alone shows up here.
        EXPECT_EQ(LoginResult::responseWithDic(reply).isMustRZ, expected) << textOf(value);
        EXPECT_EQ(RzResult::responseWithDic(reply).isMustRZ, expected) << textOf(value);
    }
    // The status is stored as text in the form textOf gives: the number 1 becomes "1" and null
    // becomes "<null>". When "data" is itself a text and not an object, the status reads as
    // missing, "(null)", and the parse does not fail.
    const std::pair<json, std::string> statuses[] = {{json{{"data", json::object()}}, "(null)"},
                                                     {json{{"data", {{"status", 1}}}}, "1"},
                                                     {json{{"data", {{"status", nullptr}}}}, "<null>"},
                                                     {json{{"data", {{"status", "on"}}}}, "on"},
                                                     {json{{"data", "text"}}, "(null)"}};
    for (const auto& [reply, expected] : statuses) EXPECT_EQ(GetNotice::responseWithDic(reply).status, expected) << reply;
    // The timestamp arrives as a number and is kept as its decimal digits.
    EXPECT_EQ(WeiXinInfo::responseWithDic({{"data", {{"timestamp", 1600000000}}}}).timestamp, "1600000000");
    // Without "data" the timestamp is the marker text "(null)", not an empty value, so testing it
    // for emptiness does not reveal a missing one.
    EXPECT_EQ(WeiXinInfo::responseWithDic(json::object()).timestamp, "(null)");
}

TEST(ReplyModelsTest, ListsAndRepliesOfAnotherShape) {
    // A "data" that is not an array leaves the list itself absent, while an empty array gives a
    // list that is present with no entries. Callers can therefore tell a reply of another shape
    // from one with no records.
    EXPECT_FALSE(OrderRecords::responseWithDic({{"data", json::object()}}).dataArray);
    const auto empty = OrderRecords::responseWithDic({{"data", json::array()}}).dataArray;
    // Stops the test here if the list is absent, because the next line dereferences it.
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
    // The middle entry is a number, not an object. It keeps its place as a record with empty
    // fields, so three entries stay three and the positions still match the reply.
    const auto mixed = OrderRecords::responseWithDic({{"data", json::array({json{{"z", "A1"}}, json(5), json{{"z", 2}}})}});
    ASSERT_TRUE(mixed.dataArray);
    ASSERT_EQ(mixed.dataArray->size(), 3u);
    EXPECT_EQ(mixed.dataArray->at(0).orderID, json("A1"));
    EXPECT_FALSE(mixed.dataArray->at(1).orderID);
    // Entries keep raw values as well: the text "A1" and the number 2 sit side by side in one list
    // without being brought to one type.
    EXPECT_EQ(mixed.dataArray->at(2).orderID, json(2));
    // This reply holds nothing but "data", so the top-level code stays empty even though the list
    // was read.
    EXPECT_FALSE(mixed.code);
    EXPECT_FALSE(PayWay::responseWithDic({{"data", "x"}}).data);
    // NotifyServer has two members with nearly the same name. The key "b" fills messge, as the
    // table above checks, and mesage stays empty even when "b" is sent.
    EXPECT_FALSE(NotifyServer::responseWithDic({{"b", "m"}}).mesage);
    // Replies that are not objects at all must give empty fields and not an exception, for
    // top-level fields and for those below "data".
    for (const json& reply : {json(nullptr), json::array({1}), json("text"), json(3)}) {
        EXPECT_FALSE(LoginResult::responseWithDic(reply).code) << reply;
        EXPECT_FALSE(HelpQQAndTel::responseWithDic(reply).QQ) << reply;
        // The same four values are placed under "data" here, so the outer reply is a proper object
        // and only the inner one has the wrong type.
        EXPECT_FALSE(GameDetail::responseWithDic({{"data", reply}}).iconURL) << reply;
    }
}

}  // namespace
}  // namespace hv

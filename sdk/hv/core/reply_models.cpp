// The reply models' key tables: one row per field, read by one reader.
#include "sdk/hv/core/reply_models.h"

#include <initializer_list>
#include <variant>

namespace hv {

namespace {

// Where a row's key is looked up: the reply itself or its "data" object.
enum class In { reply, data };

// A raw field keeps the value; a flag field reads it by flagOf, a text field by textOf.
template <class Model>
struct Row {
    // Not owned: the view must outlive the read, which holds for the string literals in the tables
    // below.
    std::string_view key;
    // The type of the member decides how the value is converted, so changing a model field from
    // Field to bool or std::string changes its reading without touching the table.
    std::variant<Field Model::*, bool Model::*, std::string Model::*> target;
    // The default lets rows for top-level keys leave out the third value.
    In in = In::reply;
};

// Fills a fresh model row by row. A key that is missing still goes through its row's assignment,
// so a raw field ends as none while a text field receives whatever textOf makes of none.
template <class Model>
Model read(const nlohmann::json& reply, std::initializer_list<Row<Model>> rows) {
    Model model;
    Field data;
    bool dataRead = false;
    for (const Row<Model>& row : rows) {
        // "data" is fetched at the first row that needs it and then kept, because `member` returns
        // a copy. The flag is separate from the value so that a missing "data" is not looked up
        // again for each row.
        if (row.in == In::data && !dataRead) {
            data = member(reply, "data");
            dataRead = true;
        }
        const Field value = row.in == In::data ? member(data, row.key) : member(reply, row.key);
        // get_if returns a pointer to the stored member pointer, hence the two stars. Once the raw
        // and flag kinds are ruled out, only the text kind is left, so the std::get below cannot
        // throw.
        if (const auto* raw = std::get_if<Field Model::*>(&row.target)) model.**raw = value;
        else if (const auto* flag = std::get_if<bool Model::*>(&row.target)) model.**flag = flagOf(value);
        else model.*std::get<std::string Model::*>(row.target) = textOf(value);
    }
    return model;
}

// The entries of the reply's "data"; none unless it is an array.
template <class Entry>
std::optional<std::vector<Entry>> readList(const nlohmann::json& reply, std::initializer_list<Row<Entry>> rows) {
    const Field data = member(reply, "data");
    // None and empty stay distinct: a missing or non-array "data" gives none, while an empty array
    // gives an empty list.
    if (!data || !data->is_array()) return std::nullopt;
    std::vector<Entry> entries;
    entries.reserve(data->size());
    // Each entry takes the place of the reply in `read`, so the rows' keys are looked up in the
    // entry itself. An entry that is not an object still adds an element with its fields none,
    // which keeps count and order equal to the array's.
    for (const nlohmann::json& entry : *data) entries.push_back(read<Entry>(entry, rows));
    return entries;
}

}  // namespace

LoginResult LoginResult::responseWithDic(const nlohmann::json& reply) {
    // The model type is spelled out because it cannot be deduced from nested braces. `code` and
    // `mesage` belong to BaseResponse; their member pointers convert to ones of the derived model,
    // so inherited fields fit the same table.
    return read<LoginResult>(reply, {{"z", &LoginResult::code},
                                     {"b", &LoginResult::userName},
                                     {"c", &LoginResult::urserPwd},
                                     {"d", &LoginResult::sign},
                                     {"e", &LoginResult::sinceTime},
                                     {"x", &LoginResult::mesage},
                                     {"sid", &LoginResult::sid},
                                     {"rz", &LoginResult::rz},
                                     {"ic", &LoginResult::isCancel},
                                     {"isck", &LoginResult::isck},
                                     {"frz", &LoginResult::isMustRZ},
                                     {"nrz", &LoginResult::rzStatus},
                                     {"lmit", &LoginResult::lmitTime}});
}

// The message key differs between models: "d" is the message here but the sign in a login reply,
// where the message is "x". Check the reply kind before reusing a row.
RegisterResult RegisterResult::responseWithDic(const nlohmann::json& reply) {
    return read<RegisterResult>(reply, {{"z", &RegisterResult::code},
                                        {"b", &RegisterResult::userName},
                                        {"c", &RegisterResult::userPwd},
                                        {"d", &RegisterResult::mesage}});
}

// Shares "frz", "nrz" and "lmit" with the login reply, but "b" is the message here and not the
// user name.
RzResult RzResult::responseWithDic(const nlohmann::json& reply) {
    return read<RzResult>(reply, {{"z", &RzResult::code},
                                  {"b", &RzResult::mesage},
                                  {"frz", &RzResult::isMustRZ},
                                  {"nrz", &RzResult::rzStatus},
                                  {"lmit", &RzResult::lmitTime}});
}

GetNotice GetNotice::responseWithDic(const nlohmann::json& reply) {
    // Mixes both places: code and message sit at the top of the reply, the notice itself inside
    // "data". A reply without "data" therefore still yields its code and message.
    return read<GetNotice>(reply, {{"code", &GetNotice::code},
                                   {"content", &GetNotice::content, In::data},
                                   {"status", &GetNotice::status, In::data},
                                   {"msg", &GetNotice::mesage},
                                   {"id", &GetNotice::noticeId, In::data}});
}

// The balance is kept as the server sent it, number or text, so whoever calculates with it must
// convert it first.
GetMyPtbResult GetMyPtbResult::responseWithDic(const nlohmann::json& reply) {
    return read<GetMyPtbResult>(
        reply, {{"z", &GetMyPtbResult::code}, {"b", &GetMyPtbResult::ptb}, {"c", &GetMyPtbResult::mesage}});
}

GetMyDiscountResult GetMyDiscountResult::responseWithDic(const nlohmann::json& reply) {
    return read<GetMyDiscountResult>(reply, {{"z", &GetMyDiscountResult::code},
                                             {"b", &GetMyDiscountResult::discountNum},
                                             {"c", &GetMyDiscountResult::mesage}});
}

// balancePay builds this only after "z" has read as 1. For refusals it takes "c" and "z" from the
// reply directly, without a model.
BalancePayResult BalancePayResult::responseWithDic(const nlohmann::json& reply) {
    return read<BalancePayResult>(
        reply, {{"z", &BalancePayResult::code}, {"b", &BalancePayResult::orderID}, {"c", &BalancePayResult::mesage}});
}

// Covers replies that keep the address in "c". The WeChat order's reply has it in "data", so
// doWxPay fills the object by hand.
NotifyServer NotifyServer::responseWithDic(const nlohmann::json& reply) {
    return read<NotifyServer>(
        reply, {{"z", &NotifyServer::code}, {"b", &NotifyServer::messge}, {"c", &NotifyServer::url}});
}

// Only the signed text is taken; the inherited code and message stay none, so success has to be
// judged before this is called.
AlipayInfo AlipayInfo::responseWithDic(const nlohmann::json& reply) {
    return read<AlipayInfo>(reply, {{"c", &AlipayInfo::signStr}});
}

// Every row reads from "data", where "z" is the telephone and not a result code. The inherited
// `code` stays none; the query checks the reply's own "code" beforehand.
HelpQQAndTel HelpQQAndTel::responseWithDic(const nlohmann::json& reply) {
    return read<HelpQQAndTel>(reply, {{"b", &HelpQQAndTel::QQ, In::data},
                                      {"z", &HelpQQAndTel::TEL, In::data},
                                      {"d", &HelpQQAndTel::mesage, In::data},
                                      {"c", &HelpQQAndTel::ttbRate, In::data},
                                      {"e", &HelpQQAndTel::libaoShow, In::data}});
}

OrderRecords OrderRecords::responseWithDic(const nlohmann::json& reply) {
    OrderRecords r;
    // Within an entry "z" is the order id and "b" the amount, so the entry's inherited `code` and
    // `mesage` are left none, as are those of the surrounding OrderRecords.
    r.dataArray = readList<OrderRecord>(reply, {{"z", &OrderRecord::orderID},
                                                {"b", &OrderRecord::amount},
                                                {"paytype", &OrderRecord::Paytype},
                                                {"create_time", &OrderRecord::creatSinceTime},
                                                {"d", &OrderRecord::creatTime}});
    return r;
}

LoginOutReply LoginOutReply::responseWithDic(const nlohmann::json& reply) {
    return read<LoginOutReply>(reply, {{"z", &LoginOutReply::code}, {"b", &LoginOutReply::mesage}});
}

PayWay PayWay::responseWithDic(const nlohmann::json& reply) {
    // Needs two steps because a row can target a single field but not a list: first the code and
    // message of the reply, then the entries of "data". Assigning the result of `read` first
    // matters, since it produces a whole new model.
    PayWay r = read<PayWay>(reply, {{"code", &PayWay::code}, {"msg", &PayWay::mesage}});
    r.data = readList<BaseResponse>(reply, {{"z", &BaseResponse::code}, {"b", &BaseResponse::mesage}});
    return r;
}

// Not interchangeable with BalancePayResult, although both read "z", "b" and "c": here "b" is an
// address and the order id is in "d".
QuickPay QuickPay::responseWithDic(const nlohmann::json& reply) {
    return read<QuickPay>(reply, {{"z", &QuickPay::code},
                                  {"b", &QuickPay::url},
                                  {"c", &QuickPay::mesage},
                                  {"d", &QuickPay::orderID}});
}

// Takes the full reply and looks inside "data" itself. What getGameDetailInfo hands over is
// already the inner value, so passing that here would leave the fields none unless it had a "data"
// of its own.
GameDetail GameDetail::responseWithDic(const nlohmann::json& reply) {
    return read<GameDetail>(reply, {{"z", &GameDetail::iconURL, In::data},
                                    {"b", &GameDetail::desc, In::data},
                                    {"e", &GameDetail::downLoadURL, In::data},
                                    {"f", &GameDetail::gameName, In::data}});
}

// `timestamp` is a std::string member, so its row goes through textOf; the other fields keep the
// raw values.
WeiXinInfo WeiXinInfo::responseWithDic(const nlohmann::json& reply) {
    return read<WeiXinInfo>(reply, {{"appid", &WeiXinInfo::appid, In::data},
                                    {"noncestr", &WeiXinInfo::noncestr, In::data},
                                    {"package", &WeiXinInfo::package, In::data},
                                    {"partnerid", &WeiXinInfo::partnerid, In::data},
                                    {"prepayid", &WeiXinInfo::prepayid, In::data},
                                    {"sign", &WeiXinInfo::sign, In::data},
                                    {"timestamp", &WeiXinInfo::timestamp, In::data}});
}

}  // namespace hv

// Reading the role and pay records from game messages through one field table per record.
#include "app/game_records.h"

#include "app/json.h"
#include "engine/core/logger.h"
#include "platform/foundation/secret_masking.h"
#include "platform/foundation/value_text.h"

#include <variant>

namespace app {

namespace {

// One row ties a name in the message to the member of the record that takes the value. The
// variant's alternative chooses the reading: a json slot keeps the value as it came, an integer
// slot gets a converted number. parseInto, describe and appendUserInfo walk the same rows, so a
// member without a row is neither printed nor merged.
template <class Record>
struct Field {
    const char* name;
    const char* member;  // null: not read from the message
    std::variant<nlohmann::json Record::*, std::int64_t Record::*> slot;
};

using UserField = Field<VIDaraZeru>;
using PayField = Field<VADidIdod>;

// Row order is the order description() prints. The null member of jsonObject keeps it out of the
// field loop, since parseInto fills it itself, and out of the merge.
const UserField kUserFields[] = {
    {"uid", "uid", &VIDaraZeru::uid},
    {"userId", "userId", &VIDaraZeru::userId},
    {"serverId", "serverId", &VIDaraZeru::serverId},
    {"serverName", "serverName", &VIDaraZeru::serverName},
    {"name", "name", &VIDaraZeru::name},
    {"customEventKey", "customEventKey", &VIDaraZeru::customEventKey},
    {"customEventValue", "customEventValue", &VIDaraZeru::customEventValue},
    {"level", "level", &VIDaraZeru::level},
    {"rank", "rank", &VIDaraZeru::rank},
    {"vip", "vip", &VIDaraZeru::vip},
    {"createAt", "createAt", &VIDaraZeru::createAt},
    {"createTime", "createTime", &VIDaraZeru::createTime},
    {"balance", "balance", &VIDaraZeru::balance},
    {"channelUserId", "channelUserId", &VIDaraZeru::channelUserId},
    {"sex", "sex", &VIDaraZeru::sex},
    {"friendParams", "friendParams", &VIDaraZeru::friendParams},
    {"jsonObject", nullptr, &VIDaraZeru::jsonObject},
};

// The printed name and the message's member can differ: billId is read from "id". Rows with a null
// member are still printed.
const PayField kPayFields[] = {
    {"billId", "id", &VADidIdod::billId},
    {"itemId", "itemId", &VADidIdod::itemId},
    {"itemName", "itemName", &VADidIdod::itemName},
    {"itemDesc", "itemDesc", &VADidIdod::itemDesc},
    {"ext", "ext", &VADidIdod::ext},
    {"itemCount", nullptr, &VADidIdod::itemCount},
    {"cost", "cost", &VADidIdod::cost},
    {"platform", "platform", &VADidIdod::platform},
    {"channelUserId", "channelUserId", &VADidIdod::channelUserId},
    {"transactionId", "transactionId", &VADidIdod::transactionId},
    {"transactionState", "transactionState", &VADidIdod::transactionState},
    {"transactionResult", "transactionResult", &VADidIdod::transactionResult},
    {"transactionTime", "transactionTime", &VADidIdod::transactionTime},
    {"rechargeState", "rechargeState", &VADidIdod::rechargeState},
    {"rechargeResult", "rechargeResult", &VADidIdod::rechargeResult},
    {"rechargeTime", "rechargeTime", &VADidIdod::rechargeTime},
    {"retryTimes", "retryTimes", &VADidIdod::retryTimes},
    {"ip", nullptr, &VADidIdod::ip},
    {"jsonObject", nullptr, &VADidIdod::jsonObject},
};

// Parses the message into record.jsonObject and fills the fields of the table from an object.
// False when it is no object.
template <class Record, std::size_t N>
bool parseInto(Record& record, const Field<Record> (&fields)[N], std::string_view message) {
    LARCH_LOGI("parse With message:%s", platform::maskSecrets(message).c_str());
    std::string error;
    auto parsed = JSON::parse(message, &error);
    // Text that does not parse leaves null here, while valid JSON of another kind, such as [1], is
    // kept even though the function then returns false. A filled jsonObject alone does not prove
    // that the fields were read.
    record.jsonObject = parsed ? std::move(*parsed) : nlohmann::json();
    if (!record.jsonObject.is_object()) {
        // An error still empty here means that the text parsed but was no object, so the log line
        // gets its own reason.
        if (error.empty()) error = "the message is not a JSON object";
        LARCH_LOGE("parseWithMessage: error: %s", error.c_str());
        return false;
    }
    const nlohmann::json& object = record.jsonObject;
    for (const auto& field : fields) {
        if (field.member == nullptr) continue;
        const auto found = object.find(field.member);
        // A missing member and an explicit JSON null end alike in a json slot: both become null.
        const nlohmann::json* value = found == object.end() ? nullptr : &*found;
        if (auto* integer = std::get_if<std::int64_t Record::*>(&field.slot)) {
            record.*(*integer) = platform::integerOfValue(value);
        } else {
            record.*std::get<nlohmann::json Record::*>(field.slot) = value ? *value : nlohmann::json();
        }
    }
    return true;
}

// Gives one line per row between braces, such as "level = 3;", in the order of the table.
template <class Record, std::size_t N>
std::string describe(const Record& record, const Field<Record> (&fields)[N]) {
    std::string out = "{";
    for (const auto& field : fields) {
        out += "\n    ";
        out += field.name;
        out += " = ";
        if (auto* integer = std::get_if<std::int64_t Record::*>(&field.slot)) {
            out += std::to_string(record.*(*integer));
        } else {
            const nlohmann::json& value = record.*std::get<nlohmann::json Record::*>(field.slot);
            if (value.is_null()) {
                out += "nil";
            } else if (value.is_string()) {
                // A plain text does not show that it is secret, so the field's name decides
                // whether it is masked.
                out += platform::isSecretFieldName(field.name) ? platform::maskedValue(value.get<std::string>())
                                                               : value.get<std::string>();
            } else {
                // An object can hold secrets under its own members, so the whole dumped text is
                // masked. The replace handler matters: the strict default throws on invalid UTF-8,
                // and a log line would then break its caller.
                out += platform::maskSecrets(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
            }
        }
        out += ";";
    }
    out += "\n}";
    return out;
}

}  // namespace

std::string recordText(const nlohmann::json& value) {
    return value.is_null() ? std::string() : platform::textOfValue(&value);
}

// The record is emptied before parsing, so nothing of an earlier message survives a failed one.
// The message must therefore not be a view into this record's own texts.
void VIDaraZeru::parseWithMessage(std::string_view message) {
    *this = VIDaraZeru();
    // An array or text in friendParams becomes null, which keeps the rule "an object, or null".
    // The value as sent stays in jsonObject.
    if (parseInto(*this, kUserFields, message) && !friendParams.is_object()) friendParams = nullptr;
}

// The other record's values win, but a merge cannot clear anything: level 5 merged with 0 stays 5,
// merged with 7 becomes 7.
void VIDaraZeru::appendUserInfo(const VIDaraZeru& other) {
    for (const auto& field : kUserFields) {
        if (field.member == nullptr) continue;
        const std::string_view name = field.name;
        // These two rows have a member like the others, so the null test above lets them through
        // and they are left out by name.
        if (name == "customEventKey" || name == "customEventValue") continue;
        if (auto* integer = std::get_if<std::int64_t VIDaraZeru::*>(&field.slot)) {
            if (other.*(*integer) != 0) this->*(*integer) = other.*(*integer);
        } else {
            const auto text = std::get<nlohmann::json VIDaraZeru::*>(field.slot);
            // An empty text is not null, so it does replace the value held here.
            if (!(other.*text).is_null()) this->*text = other.*text;
        }
    }
}

std::string VIDaraZeru::description() const { return describe(*this, kUserFields); }

// itemCount stays 0 after a failed parse. An "itemCount" in the message is not read into the field
// and remains only in jsonObject.
void VADidIdod::parseWithMessage(std::string_view message) {
    *this = VADidIdod();
    if (parseInto(*this, kPayFields, message)) itemCount = 1;
}

std::string VADidIdod::description() const { return describe(*this, kPayFields); }

}  // namespace app

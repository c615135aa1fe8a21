// The two records the shell reads from the game's JSON messages: the role and user record and the
// pay request. A text field keeps the member's JSON value as given (null: absent), an integer
// field the member read as a 64-bit integer (0 when missing or unreadable).
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace app {

class VIDaraZeru {
public:
    VIDaraZeru() = default;
    // initWithMessage: always a record, empty when the text does not parse.
    explicit VIDaraZeru(std::string_view message) { parseWithMessage(message); }

    // The parsed message becomes jsonObject; an object fills the fields, anything else leaves
    // them empty with an error line.
    void parseWithMessage(std::string_view message);
    // Texts and the object are copied when present, integers when not 0; the custom event pair
    // and jsonObject are not merged.
    void appendUserInfo(const VIDaraZeru& other);
    // Every field under its name, "nil" for an absent value; secrets masked, for log lines.
    std::string description() const;

    nlohmann::json uid;
    nlohmann::json userId;
    nlohmann::json serverId;
    nlohmann::json serverName;
    nlohmann::json name;
    nlohmann::json customEventKey;
    nlohmann::json customEventValue;
    std::int64_t level = 0;
    std::int64_t rank = 0;
    std::int64_t vip = 0;
    std::int64_t createAt = 0;
    std::int64_t createTime = 0;
    std::int64_t balance = 0;
    nlohmann::json channelUserId;
    nlohmann::json sex;
    nlohmann::json friendParams;  // an object, or null
    nlohmann::json jsonObject;    // the whole parsed message, or null
};

class VADidIdod {
public:
    VADidIdod() = default;
    explicit VADidIdod(std::string_view message) { parseWithMessage(message); }

    // As for the user record; itemCount becomes 1 whenever the message parsed as an object.
    void parseWithMessage(std::string_view message);
    std::string description() const;

    nlohmann::json billId;  // member "id"
    nlohmann::json itemId;
    nlohmann::json itemName;
    nlohmann::json itemDesc;
    nlohmann::json ext;
    std::int64_t itemCount = 0;
    std::int64_t cost = 0;
    std::int64_t platform = 0;
    nlohmann::json channelUserId;
    nlohmann::json transactionId;
    std::int64_t transactionState = 0;
    nlohmann::json transactionResult;
    std::int64_t transactionTime = 0;
    nlohmann::json jsonObject;
    std::int64_t rechargeState = 0;
    nlohmann::json rechargeResult;
    std::int64_t rechargeTime = 0;
    std::int64_t retryTimes = 0;
    nlohmann::json ip;  // never read from the message
};

// A text field's value as a log or an answer writes it: a text as it is, a number as its digits,
// empty when absent.
std::string recordText(const nlohmann::json& value);

}  // namespace app

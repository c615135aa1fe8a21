// Field-table rows for nested records and lists, on top of the platform's record mapper, and the
// caps on how many entries one reply list may fill.
#pragma once

#include "platform/foundation/record_mapper.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gx {

// Entries of a menu page (tiers, offers, rules, menus of the red list).
inline constexpr std::size_t kMaxMenuEntries = 100;
// Items, orders and voucher entries.
inline constexpr std::size_t kMaxReplyItems = 500;

// Each record type's field table; defined beside the record.
template <class Record>
std::span<const platform::FieldRow<Record>> fieldsOf();

template <class Record>
Record modelFrom(const nlohmann::json& object) {
    return platform::mapRecord<Record>(object, fieldsOf<Record>());
}

template <class Record>
std::vector<Record> modelsFrom(const nlohmann::json& array, std::size_t maxCount) {
    return platform::mapRecords<Record>(array, fieldsOf<Record>(), maxCount);
}

// An object member builds the nested record; any other kind leaves it absent.
template <class Record, class Nested>
platform::FieldRow<Record> objectRow(std::string_view key, std::optional<Nested> Record::*member) {
    return {key, [member](Record& record, const nlohmann::json& value) {
                if (value.is_object()) record.*member = modelFrom<Nested>(value);
            }};
}

// A text member fills the field as it is, a number by its digits; other kinds (null among them)
// leave it absent, so that a request leaves its key out.
template <class Record>
platform::FieldRow<Record> textRow(std::string_view key, std::optional<std::string> Record::*member) {
    return {key, [member](Record& record, const nlohmann::json& value) {
                if (value.is_string() || value.is_number()) record.*member = platform::textOfValue(&value);
            }};
}

// A list member builds its records, at most `maxCount`; any other kind leaves the list empty.
template <class Record, class Element>
platform::FieldRow<Record> listRow(std::string_view key, std::vector<Element> Record::*member, std::size_t maxCount) {
    return {key, [member, maxCount](Record& record, const nlohmann::json& value) {
                record.*member = modelsFrom<Element>(value, maxCount);
            }};
}

}  // namespace gx

// A JSON-to-record mapper driven by a field table per record type: each row names a member of
// the object and the record member it fills, with the lenient conversions server replies need.
#pragma once

#include "platform/foundation/value_text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace platform {

template <class Record>
struct FieldRow {
    using Target = std::variant<std::string Record::*, std::int64_t Record::*, double Record::*, bool Record::*,
                                nlohmann::json Record::*, std::function<void(Record&, const nlohmann::json&)>>;
    std::string_view key;  // the member's name in the object (the key map: "id" into `ID`)
    Target target;
};

// Fills a value per row, converting by the member's type:
// - text: a text as it is, a number as its digits, true/false as "1"/"0"; null as "";
// - whole and real numbers, truth values: as numberOfValue, integerOfValue and boolOfValue read
//   them (text "12" gives 12, null gives 0);
// - JSON: the value as it is;
// - a function: called with the value, for nested records and arrays.
// A missing member leaves the record's own default. Anything but an object maps to a default record.
template <class Record>
Record mapRecord(const nlohmann::json& object, std::span<const FieldRow<Record>> table) {
    Record record{};
    if (!object.is_object()) return record;
    for (const FieldRow<Record>& row : table) {
        const auto found = object.find(row.key);
        if (found == object.end()) continue;
        const nlohmann::json& value = *found;
        std::visit(
            [&](const auto& target) {
                using T = std::decay_t<decltype(target)>;
                if constexpr (std::is_same_v<T, std::string Record::*>) {
                    record.*target = value.is_null() || value.is_structured() ? std::string() : textOfValue(&value);
                } else if constexpr (std::is_same_v<T, std::int64_t Record::*>) {
                    record.*target = integerOfValue(&value);
                } else if constexpr (std::is_same_v<T, double Record::*>) {
                    record.*target = numberOfValue(&value);
                } else if constexpr (std::is_same_v<T, bool Record::*>) {
                    record.*target = boolOfValue(&value);
                } else if constexpr (std::is_same_v<T, nlohmann::json Record::*>) {
                    record.*target = value;
                } else if (target) {
                    target(record, value);
                }
            },
            row.target);
    }
    return record;
}

// The records of an array, at most `maxCount` of them (replies are not trusted to be small);
// anything but an array gives none.
template <class Record>
std::vector<Record> mapRecords(const nlohmann::json& array, std::span<const FieldRow<Record>> table,
                               std::size_t maxCount) {
    std::vector<Record> records;
    if (!array.is_array()) return records;
    records.reserve(std::min(array.size(), maxCount));
    for (const nlohmann::json& item : array) {
        if (records.size() >= maxCount) break;
        records.push_back(mapRecord<Record>(item, table));
    }
    return records;
}

}  // namespace platform

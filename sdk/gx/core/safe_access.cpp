// Tolerant getters over reply objects.
#include "sdk/gx/core/safe_access.h"

#include "sdk/gx/core/fault_reporter.h"

#include "sdk/gx/core/data_format.h"

#include "platform/foundation/value_text.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace gx {

// Reads values out of reply objects by key path, so that a missing or mistyped value becomes a
// default and not an exception. valueForKeyPath does the walk and returns a pointer into the
// caller's dictionary, good only while that dictionary lives unchanged; the getters built on it
// return copies. The numeric getters filter through numericSource first, and those that take a
// call site report a value of the wrong kind before they answer.
const nlohmann::json* valueForKeyPath(const nlohmann::json& dictionary, std::string_view key) {
    if (key.empty() || !dictionary.is_object()) return nullptr;
    // The whole key is one member name here, so "@a.b" is not split at its dot.
    if (key.front() == '@') {
        const auto found = dictionary.find(key);
        return found == dictionary.end() ? nullptr : &*found;
    }
    const nlohmann::json* node = &dictionary;
    // For "data.role.name" the rounds look up "data", then "role", then "name"; with no dot left,
    // substr takes the rest of the key and the value found is the answer.
    while (true) {
        const auto dot = key.find('.');
        const std::string_view part = key.substr(0, dot);
        // Checked in every round, since the last value found may be a text or a list. Lists are
        // not indexed: "list.0" gives none.
        if (!node->is_object()) return nullptr;
        const auto found = node->find(part);
        if (found == node->end()) return nullptr;
        node = &*found;
        if (dot == std::string_view::npos) return node;
        key.remove_prefix(dot + 1);
    }
}

std::string safeStringForKeyPath(const nlohmann::json& dictionary, std::string_view key,
                                 CallSite site) {
    if (!dictionary.is_object() || dictionary.empty()) return {};
    const nlohmann::json* value = valueForKeyPath(dictionary, key);
    // Only lists and objects are reported; a number or boolean passes to safeString without a
    // report.
    if (value && value->is_structured()) reportMistypedValue(kFaultString, "safeStringForKeyPath", key, *value, site);
    return safeString(value);
}

std::string safeOriginStringForKeyPath(const nlohmann::json& dictionary, std::string_view key) {
    const nlohmann::json* value = valueForKeyPath(dictionary, key);
    // No conversion, unlike safeStringForKeyPath: the number 5 gives "".
    return value && value->is_string() ? value->get<std::string>() : std::string();
}

std::string safeStringTrim(const nlohmann::json& dictionary, std::string_view key) {
    return trim(safeStringForKeyPath(dictionary, key));
}

namespace {

// Numbers and non-empty texts; everything else reads as nothing.
const nlohmann::json* numericSource(const nlohmann::json& dictionary, std::string_view key) {
    const nlohmann::json* value = valueForKeyPath(dictionary, key);
    if (!value) return nullptr;
    // Booleans need their own test, because is_number() is false for them.
    if (value->is_number() || value->is_boolean()) return value;
    if (value->is_string() && !value->get_ref<const std::string&>().empty()) return value;
    return nullptr;
}

}  // namespace

std::int64_t safeIntForKeyPath(const nlohmann::json& dictionary, std::string_view key) {
    const nlohmann::json* value = numericSource(dictionary, key);
    return value ? platform::integerOfValue(value) : 0;
}

float safeFloatForKeyPath(const nlohmann::json& dictionary, std::string_view key) {
    // Narrowing loses digits beyond float precision: 16777217 comes back as 16777216.
    return static_cast<float>(safeDoubleForKeyPath(dictionary, key));
}

double safeDoubleForKeyPath(const nlohmann::json& dictionary, std::string_view key) {
    const nlohmann::json* value = numericSource(dictionary, key);
    return value ? platform::numberOfValue(value) : 0;
}

std::string safeFloatString2DecimalForKeyPath(const nlohmann::json& dictionary, std::string_view key) {
    // The value has been through float, whose largest finite value has 39 digits before the point,
    // so sign, decimals and terminator fit in 64 characters.
    char text[64];
    std::snprintf(text, sizeof text, "%.02f", static_cast<double>(safeFloatForKeyPath(dictionary, key)));
    return text;
}

nlohmann::json safeDictionaryForKeyPath(const nlohmann::json& dictionary, std::string_view key,
                                        CallSite site) {
    const nlohmann::json* value = valueForKeyPath(dictionary, key);
    if (value && value->is_object()) return *value;
    // A JSON null counts as missing and goes unreported; a text or a list here is reported and
    // still answered with {}.
    if (value && !value->is_null()) reportMistypedValue(kFaultDictionary, "safeDictionaryForKeyPath", key, *value, site);
    return nlohmann::json::object();
}

nlohmann::json safeArrayForKeyPath(const nlohmann::json& dictionary, std::string_view key,
                                   CallSite site) {
    const nlohmann::json* value = valueForKeyPath(dictionary, key);
    if (value && value->is_array()) return *value;
    if (value && !value->is_null()) reportMistypedValue(kFaultArray, "safeArrayForKeyPath", key, *value, site);
    return nlohmann::json::array();
}

nlohmann::json safeArrayAllKey(const nlohmann::json& dictionary, std::string_view key,
                               CallSite site) {
    nlohmann::json out = nlohmann::json::array();
    const nlohmann::json* value = valueForKeyPath(dictionary, key);
    if (value && !value->is_null() && !value->is_array())
        reportMistypedValue(kFaultArray, "safeArrayAllKey", key, *value, site);
    // Missing, null and mistyped values all end here as an empty list, so callers can loop over
    // the result unchecked.
    if (!value || !value->is_array()) return out;
    for (const nlohmann::json& element : *value)
        if (element.is_object()) out.push_back(element);
    return out;
}

bool safeBoolForKeyPath(const nlohmann::json& dictionary, std::string_view key, bool fallback) {
    const nlohmann::json* value = valueForKeyPath(dictionary, key);
    // The fallback covers missing and empty values, lists and objects. A filled text never reaches
    // it: "no" gives false even when the fallback is true.
    if (!value || isEmptyValue(value)) return fallback;
    if (value->is_boolean()) return value->get<bool>();
    // Any number but zero is true, so the number 2 is true while the text "2" is false below.
    if (value->is_number()) return platform::numberOfValue(value) != 0;
    if (!value->is_string()) return fallback;
    std::string text = trim(value->get_ref<const std::string&>());
    // The unsigned char parameter matters: tolower is undefined for negative values, which bytes
    // of non-ASCII text can be as plain char.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    if (text == "true" || text == "yes") return true;
    // Wrapped as JSON again because integerOfValue takes a JSON value; " 1 " is trimmed to "1" and
    // gives true.
    const nlohmann::json trimmed = text;
    return platform::integerOfValue(&trimmed) == 1;
}

nlohmann::json deleteEmptyValue(const nlohmann::json& dictionary) {
    nlohmann::json out = nlohmann::json::object();
    if (!dictionary.is_object()) return out;
    for (const auto& [key, value] : dictionary.items()) {
        if (value.is_null()) continue;
        // Only texts are tested for emptiness, so empty lists and objects stay. Nested objects are
        // copied whole, with their nulls.
        if (value.is_string() && isEmptyValue(&value)) continue;
        out[key] = value;
    }
    return out;
}

std::string firstKey(const nlohmann::json& dictionary) {
    if (!dictionary.is_object() || dictionary.empty()) return {};
    // nlohmann::json keeps object keys sorted, so first means lowest key, not first in the reply:
    // {"b":1,"a":2} gives "a", and firstValue gives "2".
    return dictionary.begin().key();
}

std::string firstValue(const nlohmann::json& dictionary) {
    if (!dictionary.is_object() || dictionary.empty()) return {};
    return safeString(&dictionary.begin().value());
}

bool containsObjectForKey(const nlohmann::json& dictionary, std::string_view key) {
    // The key is taken plain, not as a path, and a member holding null counts as contained.
    return !key.empty() && dictionary.is_object() && dictionary.contains(key);
}

}  // namespace gx

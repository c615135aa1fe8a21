// Integer, flag and text readings of reply values.
#include "sdk/hv/core/reply_values.h"

#include "platform/foundation/value_text.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace hv {
namespace {

// Compares plain characters, so the result does not depend on the locale and bytes above 0x7F need
// no cast.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

// Skips blanks, takes one optional sign and reads digits up to the first other character: "
// -42abc" gives -42, while "abc" and "" give 0.
std::int64_t leadingInteger(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Stops long before 64 bits could overflow. 2147483648 itself is let through, so that
        // "-2147483648" comes out exact.
        if (value > std::int64_t{INT_MAX} + 1) break;
    }
    return std::clamp<std::int64_t>(negative ? -value : value, INT_MIN, INT_MAX);
}

std::int64_t integerOfValue(const nlohmann::json* value) {
    if (!value) return 0;
    if (value->is_boolean()) return value->get<bool>() ? 1 : 0;
    if (value->is_number_integer()) {
        // Read as unsigned first, because a value above the signed 64-bit range would otherwise
        // turn negative and clamp to the wrong end.
        if (value->is_number_unsigned()) return std::min<std::uint64_t>(value->get<std::uint64_t>(), INT_MAX);
        return std::clamp<std::int64_t>(value->get<std::int64_t>(), INT_MIN, INT_MAX);
    }
    if (value->is_number_float()) {
        const double number = value->get<double>();
        // NaN would pass through the clamp and has no defined integer conversion. Infinity also
        // gives 0, not a limit.
        if (!std::isfinite(number)) return 0;
        return static_cast<std::int64_t>(std::clamp(std::trunc(number), double{INT_MIN}, double{INT_MAX}));
    }
    if (value->is_string()) return leadingInteger(value->get_ref<const std::string&>());
    return 0;
}

// Text is judged by its first character after blanks, a sign and zeros: "007" and "yes" are true,
// "000" and "no" false. The text "0.5" is false, though the number 0.5 is true.
bool boolOfValue(const nlohmann::json* value) {
    if (!value) return false;
    if (value->is_boolean()) return value->get<bool>();
    if (value->is_number()) return value->get<double>() != 0;
    if (!value->is_string()) return false;
    const std::string& text = value->get_ref<const std::string&>();
    size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    while (i < text.size() && text[i] == '0') ++i;
    if (i == text.size()) return false;
    const char c = text[i];
    return (c >= '1' && c <= '9') || c == 'Y' || c == 'y' || c == 'T' || c == 't';
}

std::string textOf(const Field& field) { return platform::textOfValue(valueOf(field)); }

// No trimming or conversion: " 1" and the number 1 both fail.
bool isTextOne(const Field& field) { return field && field->is_string() && field->get_ref<const std::string&>() == "1"; }

// Returns a copy. A key that holds JSON null gives a field containing null, which differs from
// none.
Field member(const nlohmann::json& object, std::string_view key) {
    if (!object.is_object()) return std::nullopt;
    const auto found = object.find(key);
    if (found == object.end()) return std::nullopt;
    return *found;
}

}  // namespace hv

// Text forms of JSON values.
#include "platform/foundation/value_text.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace platform {

// Reads loosely typed JSON as text, numbers or truth values, giving a fallback where a value is
// missing or of the wrong kind. Values come as pointers so that a missing one (null pointer)
// differs from a stored JSON null: "(null)" against "<null>". integerOfValue and boolOfValue
// handle their own kinds first and leave the rest to numberOfValue.
std::string textOfValue(const nlohmann::json* value) {
    if (value == nullptr) return "(null)";
    switch (value->type()) {
        case nlohmann::json::value_t::null:
            return "<null>";
        case nlohmann::json::value_t::string:
            return value->get<std::string>();
        case nlohmann::json::value_t::boolean:
            return value->get<bool>() ? "1" : "0";
        case nlohmann::json::value_t::number_float: {
            // A whole number written with a fraction (168.0) reads as its digits, as any other whole number.
            std::string text = value->dump();
            if (text.ends_with(".0")) text.resize(text.size() - 2);
            return text;
        }
        default:
            // Invalid UTF-8 inside arrays or objects is replaced rather than thrown on.
            return value->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
}

std::string textOfMember(const nlohmann::json& object, std::string_view key) {
    // Checked first so that a reply of another kind reads like one without the member.
    if (!object.is_object()) return "(null)";
    const auto found = object.find(key);
    return textOfValue(found == object.end() ? nullptr : &*found);
}

double numberOfValue(const nlohmann::json* value) {
    if (value == nullptr) return 0.0;
    if (value->is_number()) {
        const double number = value->get<double>();
        return std::isfinite(number) ? number : 0.0;
    }
    if (value->is_boolean()) return value->get<bool>() ? 1.0 : 0.0;
    if (!value->is_string()) return 0.0;
    const std::string& text = value->get_ref<const std::string&>();
    const char* begin = text.c_str();
    char* end = nullptr;
    const double number = std::strtod(begin, &end);
    // "12 items" gives 12; "abc" leaves end at begin and gives 0, as does "1e999", which overflows
    // to infinity.
    return end == begin || !std::isfinite(number) ? 0.0 : number;
}

std::int64_t integerOfValue(const nlohmann::json* value) {
    // Integers skip the double, which would round 9007199254740993 to 9007199254740992.
    if (value != nullptr && value->is_number_integer()) return value->get<std::int64_t>();
    const double number = numberOfValue(value);
    // 2^63 is the first double outside the range.
    constexpr double kLimit = 9223372036854775808.0;
    // Casting a double outside the range is undefined behaviour, so the limits come first. -2^63
    // itself fits and passes through.
    if (number >= kLimit) return std::numeric_limits<std::int64_t>::max();
    if (number < -kLimit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(number);
}

bool boolOfValue(const nlohmann::json* value) {
    if (value == nullptr) return false;
    if (value->is_boolean()) return value->get<bool>();
    if (value->is_string()) {
        std::string lower = value->get<std::string>();
        // tolower is undefined for negative values, hence the unsigned cast.
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower == "yes" || lower == "true") return true;
    }
    // Other texts count by their leading number: "0.5" is true, "0" and "no" are false.
    return numberOfValue(value) != 0.0;
}

}  // namespace platform

// Text forms of JSON values.
#include "platform/foundation/value_text.h"

namespace platform {

std::string textOfValue(const nlohmann::json* value) {
    if (value == nullptr) return "(null)";
    switch (value->type()) {
        case nlohmann::json::value_t::null:
            return "<null>";
        case nlohmann::json::value_t::string:
            return value->get<std::string>();
        case nlohmann::json::value_t::boolean:
            return value->get<bool>() ? "1" : "0";
        default:
            // Invalid UTF-8 inside arrays or objects is replaced rather than thrown on.
            return value->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
}

std::string textOfMember(const nlohmann::json& object, std::string_view key) {
    if (!object.is_object()) return "(null)";
    const auto found = object.find(key);
    return textOfValue(found == object.end() ? nullptr : &*found);
}

}  // namespace platform

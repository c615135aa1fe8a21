// Readable log texts of dictionaries and arrays.
#include "sdk/hv/core/log_description.h"

#include "platform/foundation/secret_masking.h"

#include <nlohmann/json.hpp>

namespace hv {

namespace {

// Turns JSON into log text by recursion: describeForLog calls itself for each member or element
// and joins the results. describeReplyForLog masks the secret members first and then describes the
// masked copy, so server replies should be logged through it.
void dropLastComma(std::string& text) {
    if (const auto at = text.rfind(','); at != std::string::npos) text.erase(at, 1);
}

}  // namespace

std::string describeForLog(const nlohmann::json& value) {
    switch (value.type()) {
    case nlohmann::json::value_t::string:
        return value.get<std::string>();
    case nlohmann::json::value_t::null:
        return "<null>";
    case nlohmann::json::value_t::boolean:
        return value.get<bool>() ? "1" : "0";
    case nlohmann::json::value_t::object: {
        std::string out = "{\n";
        for (const auto& [key, member] : value.items()) out += "\t" + key + " : " + describeForLog(member) + ",\n";
        out += "}";
        // Only a line break and the brace follow the last separator, so the last comma is that
        // one, even when values contain commas. An empty object has none and stays "{\n}".
        dropLastComma(out);
        return out;
    }
    case nlohmann::json::value_t::array: {
        std::string out = "[\n";
        for (const auto& element : value) out += "\t" + describeForLog(element) + ",\n";
        out += "]";
        dropLastComma(out);
        return out;
    }
    default:
        return value.dump();
    }
}

std::string describeReplyForLog(const std::optional<nlohmann::json>& reply) {
    return reply ? describeForLog(platform::maskSecretMembers(*reply)) : std::string("(null)");
}

}  // namespace hv

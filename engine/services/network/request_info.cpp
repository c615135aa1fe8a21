// Request header lines from a JSON object.
#include "engine/services/network/network.h"

#include <rapidjson/document.h>

namespace larch {
namespace {

// A member that would end the header line early or forge another header is not sent.
bool isSafeHeader(std::string_view name, std::string_view value) {
    if (name.empty() || name.find_first_of(":\r\n \t") != std::string_view::npos) return false;
    return value.find_first_of("\r\n") == std::string_view::npos;
}

}  // namespace

void RequestInfo::addHeadersFromJson(std::string_view json) {
    if (json.empty()) return;
    rapidjson::Document document;
    // Iterative: a deeply nested text must not exhaust the stack.
    document.Parse<rapidjson::kParseIterativeFlag>(json.data(), json.size());
    if (document.HasParseError() || !document.IsObject()) return;
    for (const auto& member : document.GetObject()) {
        // Only text values are header values; others are skipped.
        if (!member.value.IsString()) continue;
        const std::string_view name(member.name.GetString(), member.name.GetStringLength());
        const std::string_view value(member.value.GetString(), member.value.GetStringLength());
        if (!isSafeHeader(name, value)) continue;
        std::string line(name);
        line += ": ";
        line += value;
        headers.push_back(std::move(line));
    }
}

}  // namespace larch

// Request header lines from a JSON object.
#include "engine/services/network/network.h"

#include <rapidjson/document.h>

namespace larch {

void RequestInfo::addHeadersFromJson(std::string_view json) {
    if (json.empty()) return;
    rapidjson::Document document;
    // Iterative: a deeply nested text must not exhaust the stack.
    document.Parse<rapidjson::kParseIterativeFlag>(json.data(), json.size());
    if (document.HasParseError() || !document.IsObject()) return;
    for (const auto& member : document.GetObject()) {
        // Only text values are header values; others are skipped.
        if (!member.value.IsString()) continue;
        std::string line(member.name.GetString(), member.name.GetStringLength());
        line += ": ";
        line.append(member.value.GetString(), member.value.GetStringLength());
        headers.push_back(std::move(line));
    }
}

}  // namespace larch

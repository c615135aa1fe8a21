// Request header lines from a JSON object, and the download result text.
#include "engine/core/url_request.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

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

std::string makeDownloadResultJson(std::string_view url, std::string_view path, long code) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("url");
    writer.String(url.data(), static_cast<rapidjson::SizeType>(url.size()));
    writer.Key("path");
    writer.String(path.data(), static_cast<rapidjson::SizeType>(path.size()));
    writer.Key("code");
    writer.Int64(code);
    writer.EndObject();
    return {buffer.GetString(), buffer.GetSize()};
}

}  // namespace larch

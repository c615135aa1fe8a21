// Small texts of the network: the download result JSON.
#include "engine/services/network/network.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace larch {

// Builds the JSON object passed to a listener on failure or time-out, such as
// {"url":"a","path":"","code":0}. The writer escapes quotes and control characters, and explicit
// lengths mean the views need no terminating zero.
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

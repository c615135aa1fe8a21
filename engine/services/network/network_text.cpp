// Small texts of the network: the download result JSON and the HTTP URL test.
#include "engine/services/network/network.h"

#include <cstdio>

namespace larch {
namespace {

void networkAppendJsonEscaped(std::string& out, std::string_view text) {
    for (const char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x",
                                  static_cast<unsigned char>(c));
                    out += escaped;
                } else {
                    out += c;
                }
        }
    }
}


}  // namespace

std::string makeDownloadResultJson(std::string_view url, std::string_view path, long code) {
    std::string json = "{\"url\":\"";
    networkAppendJsonEscaped(json, url);
    json += "\",\"path\":\"";
    networkAppendJsonEscaped(json, path);
    json += "\",\"code\":";
    json += std::to_string(code);
    json += '}';
    return json;
}

}  // namespace larch

// JSON writers for stat, listing and saved-file texts.
#include "engine/services/fs/fs_json.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace larch {
namespace {

using FsJsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

void fsWriteJsonString(FsJsonWriter& writer, std::string_view text) {
    std::string valid = toValidUtf8(text);
    writer.String(valid.data(), static_cast<rapidjson::SizeType>(valid.size()));
}

void fsWriteStatObject(FsJsonWriter& writer, const FsStat& stat) {
    writer.StartObject();
    writer.Key("mode");
    writer.Int64(stat.mode);
    writer.Key("size");
    writer.Int64(stat.size);
    writer.Key("lastAccessedTime");
    writer.Int64(stat.lastAccessedTime);
    writer.Key("lastModifiedTime");
    writer.Int64(stat.lastModifiedTime);
    writer.EndObject();
}

// Length of the well-formed UTF-8 sequence at text[i], or 0 when none starts there.
size_t fsUtf8SequenceLength(std::string_view text, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) return 1;
    size_t length;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    if (byte(i + 1) < low || byte(i + 1) > high) return 0;
    for (size_t k = 2; k < length; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    return length;
}

}  // namespace

std::string toValidUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        size_t length = fsUtf8SequenceLength(text, i);
        if (length == 0) {
            out.append("\xEF\xBF\xBD");
            ++i;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return out;
}

std::string makeFsStatJson(const FsStat& stat) {
    rapidjson::StringBuffer buffer;
    FsJsonWriter writer(buffer);
    fsWriteStatObject(writer, stat);
    return {buffer.GetString(), buffer.GetSize()};
}

std::string makeFsNameListJson(const std::vector<std::string>& names) {
    rapidjson::StringBuffer buffer;
    FsJsonWriter writer(buffer);
    writer.StartArray();
    for (const auto& name : names) fsWriteJsonString(writer, name);
    writer.EndArray();
    return {buffer.GetString(), buffer.GetSize()};
}

std::string makeFsStatListJson(const std::vector<std::pair<std::string, FsStat>>& entries, const FsStat& self) {
    rapidjson::StringBuffer buffer;
    FsJsonWriter writer(buffer);
    writer.StartArray();
    for (const auto& [name, stat] : entries) {
        fsWriteJsonString(writer, name);
        fsWriteStatObject(writer, stat);
    }
    writer.String("/");
    fsWriteStatObject(writer, self);
    writer.EndArray();
    return {buffer.GetString(), buffer.GetSize()};
}

std::string makeSavedFileListJson(const std::vector<SavedFileEntry>& entries) {
    rapidjson::StringBuffer buffer;
    FsJsonWriter writer(buffer);
    writer.StartArray();
    for (const auto& entry : entries) {
        writer.StartObject();
        writer.Key("filePath");
        fsWriteJsonString(writer, entry.filePath);
        writer.Key("size");
        writer.Int64(entry.size);
        writer.Key("createTime");
        writer.Int64(entry.createTime);
        writer.EndObject();
    }
    writer.EndArray();
    return {buffer.GetString(), buffer.GetSize()};
}

}  // namespace larch

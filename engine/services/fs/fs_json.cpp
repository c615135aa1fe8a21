// JSON writers for stat, listing and saved-file texts.
#include "engine/services/fs/fs_json.h"

#include "engine/core/text_utils.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace larch {
namespace {

using FsJsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

// Passes an explicit length so that a NUL inside a name is escaped as part of the string instead
// of ending it.
void fsWriteJsonString(FsJsonWriter& writer, std::string_view text) {
    std::string valid = toValidUtf8(text);
    writer.String(valid.data(), static_cast<rapidjson::SizeType>(valid.size()));
}

// Shared by the single stat and the list so both give the same object. The writer emits keys in
// call order.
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

}  // namespace

std::string toValidUtf8(std::string_view text) {
    std::string out;
    // Only a lower bound, since each replaced byte grows from one byte to three.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t length = utf8WellFormedLength(text, i);
        if (length == 0) {
            // These three bytes are U+FFFD in UTF-8. Only one input byte is skipped, so a valid
            // character right after a bad byte survives: the three bytes 'a', 0xFF, 'b' become
            // five.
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

// No names give "[]", which still parses as a list.
std::string makeFsNameListJson(const std::vector<std::string>& names) {
    rapidjson::StringBuffer buffer;
    FsJsonWriter writer(buffer);
    writer.StartArray();
    for (const auto& name : names) fsWriteJsonString(writer, name);
    writer.EndArray();
    return {buffer.GetString(), buffer.GetSize()};
}

// The array is flat, with names and stats alternating, so n entries give 2n + 2 elements.
std::string makeFsStatListJson(const std::vector<std::pair<std::string, FsStat>>& entries, const FsStat& self) {
    rapidjson::StringBuffer buffer;
    FsJsonWriter writer(buffer);
    writer.StartArray();
    for (const auto& [name, stat] : entries) {
        fsWriteJsonString(writer, name);
        fsWriteStatObject(writer, stat);
    }
    // The folder itself comes last, so even an empty folder yields one pair.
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

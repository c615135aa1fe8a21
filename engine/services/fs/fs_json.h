// The JSON texts the script file-system API hands to script, written with RapidJSON's writer.
// Names that are not valid UTF-8 have each bad byte replaced by U+FFFD so the text always parses.
#pragma once

#include "engine/services/fs/fs_path.h"

#include <string>
#include <utility>
#include <vector>

namespace larch {

struct SavedFileEntry {
    std::string filePath;
    int64_t size = 0;
    int64_t createTime = 0;
};

// {"mode":..,"size":..,"lastAccessedTime":..,"lastModifiedTime":..}
std::string makeFsStatJson(const FsStat& stat);
// ["name", ...]
std::string makeFsNameListJson(const std::vector<std::string>& names);
// ["name", {stat}, ..., "/", {stat of the folder itself}]
std::string makeFsStatListJson(const std::vector<std::pair<std::string, FsStat>>& entries, const FsStat& self);
// [{"filePath":"..","size":..,"createTime":..}, ...]
std::string makeSavedFileListJson(const std::vector<SavedFileEntry>& entries);

// The text with every byte that does not start a well-formed UTF-8 sequence replaced by U+FFFD.
std::string toValidUtf8(std::string_view text);

}  // namespace larch

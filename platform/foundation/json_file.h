// JSON object files for settings and secrets: read with broken files moved aside, written
// atomically (temporary file, then rename) with a given mode.
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace platform {

// Receives one line, starting with its level ("ERROR ..."), when a file had to be moved aside.
using FileLogHook = std::function<void(std::string_view line)>;

// The object stored at `path`; empty when there is no file. A file that does not hold a JSON
// object is renamed to "<path>.broken-<milliseconds>" (never overwritten, never deleted), the
// hook gets an ERROR line, and the answer is empty.
nlohmann::json readJsonObjectFile(const std::string& path, const FileLogHook& log);

// Writes the bytes to "<path>.tmp", syncs, sets `mode`, and renames it over `path`. False, with
// the old file untouched, when any step fails.
bool writeFileAtomically(const std::string& path, std::string_view bytes, mode_t mode);

}  // namespace platform

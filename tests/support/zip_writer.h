// ZIP fixtures written with minizip's writer: entries in the order given, stored or deflated.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace larch::testing {

struct ZipEntry {
    std::string name;
    std::string content;
    bool stored = false;  // no compression, so a test can find and damage the bytes
    uint32_t dosDate = 0x5A8B6C21;
    bool zip64 = false;   // the entry carries ZIP64 extra fields
};

// Writes a ZIP file with the entries in order (duplicates and folder entries allowed), creating
// the parent folders. False with the failed step in `error` when any step fails.
bool writeZipFile(const std::filesystem::path& path, const std::vector<ZipEntry>& entries, std::string* error = nullptr,
                  std::string_view comment = {});

}  // namespace larch::testing

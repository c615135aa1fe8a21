// Reading and writing whole files with streams.
#include "tests/support/file_bytes.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace larch::testing {

// Moves whole files in binary mode, so no byte is translated. A file that cannot be opened gives
// an empty string, just as an empty file does.
std::string readFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool writeFileBytes(const std::filesystem::path& path, std::string_view bytes) {
    std::error_code ignored;
    // An error here can be dropped: without the folder the open below fails, and the result is
    // false.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ignored);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a late write error shows in fail().
    out.close();
    return !out.fail();
}

bool writeFileBytes(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
    return writeFileBytes(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace larch::testing

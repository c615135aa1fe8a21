// The temporary folder: mkdtemp below the system's temporary folder, remove_all at the end.
#include "tests/support/temp_folder.h"

#include <cstdlib>
#include <system_error>

namespace larch::testing {

TempFolder::TempFolder(std::string_view label) {
    std::error_code error;
    std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) base = "/tmp";
    std::string pattern = (base / ("larch-" + std::string(label) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

std::string TempFolder::file(std::string_view relative) const {
    return path_.string() + "/" + std::string(relative);
}

}  // namespace larch::testing

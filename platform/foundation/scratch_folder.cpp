// The scratch folder: mkdtemp below its parent, remove_all at the end.
#include "platform/foundation/scratch_folder.h"

#include <cstdlib>
#include <string>
#include <system_error>

namespace platform {

ScratchFolder::ScratchFolder(const std::filesystem::path& parent, std::string_view prefix) {
    std::error_code ignored;
    std::filesystem::create_directories(parent, ignored);
    std::string pattern = (parent / (std::string(prefix) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    // Links in it go, not what they point at.
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

}  // namespace platform

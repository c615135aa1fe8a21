// A fresh folder under the system's temporary folder, removed with everything in it at the end.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

class PlatformTempFolder {
public:
    PlatformTempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "larch-platform-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~PlatformTempFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    PlatformTempFolder(const PlatformTempFolder&) = delete;
    PlatformTempFolder& operator=(const PlatformTempFolder&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

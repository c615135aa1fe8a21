// A fresh folder for a run's own files, removed with everything in it when the object goes: two
// runs never share one, and nothing of it is left behind.
#pragma once

#include <filesystem>
#include <string_view>

namespace platform {

class ScratchFolder {
public:
    // "PARENT/PREFIX-XXXXXX", with the missing parents made; path() is empty when it could not be made.
    ScratchFolder(const std::filesystem::path& parent, std::string_view prefix);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace platform

// A fresh folder below the system's temporary folder, removed with everything in it at the end.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace larch::testing {

class TempFolder {
public:
    // The folder is named "larch-LABEL-XXXXXX"; path() is empty when it could not be made.
    explicit TempFolder(std::string_view label = "test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    bool valid() const { return !path_.empty(); }
    const std::filesystem::path& path() const { return path_; }
    // The folder's path joined with `relative` by one '/', as text; a trailing '/' is kept.
    std::string file(std::string_view relative) const;

private:
    std::filesystem::path path_;
};

}  // namespace larch::testing

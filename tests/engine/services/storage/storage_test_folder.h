// A temporary folder for storage tests, removed with its contents at the end of the test.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace larch::testing {

class StorageTestFolder {
public:
    StorageTestFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "larch-storage-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~StorageTestFolder() { std::filesystem::remove_all(path_); }
    StorageTestFolder(const StorageTestFolder&) = delete;
    StorageTestFolder& operator=(const StorageTestFolder&) = delete;
    // Without a trailing "/".
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace larch::testing

// Game packages written with minizip's writer.
#include "engine/services/fs/zip_writer.h"

#include <minizip/zip.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <system_error>

namespace larch {
namespace {

struct ZipFileCloser {
    void operator()(void* zip) const { zipClose(zip, nullptr); }
};

void zipWriterFail(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

// Adds one entry with the bytes of its source file.
bool zipWriterAdd(zipFile zip, const ZipSourceFile& file) {
    std::ifstream in(file.source, std::ios::binary);
    if (!in) return false;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad() || bytes.size() > std::numeric_limits<unsigned>::max()) return false;
    zip_fileinfo info{};
    if (zipOpenNewFileInZip64(zip, file.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              Z_DEFAULT_COMPRESSION, 1) != ZIP_OK) {
        return false;
    }
    const bool written =
        bytes.empty() || zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size())) == ZIP_OK;
    return zipCloseFileInZip(zip) == ZIP_OK && written;
}

}  // namespace

std::vector<ZipSourceFile> listZipFolderFiles(const std::filesystem::path& folder) {
    std::vector<ZipSourceFile> files;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_regular_file()) files.push_back({std::filesystem::relative(it->path(), folder).generic_string(), it->path()});
    }
    std::sort(files.begin(), files.end(), [](const ZipSourceFile& a, const ZipSourceFile& b) { return a.name < b.name; });
    return files;
}

bool writeZipPackage(const std::string& zipPath, std::span<const ZipSourceFile> files, std::string* error) {
    std::unique_ptr<void, ZipFileCloser> zip(zipOpen64(zipPath.c_str(), APPEND_STATUS_CREATE));
    if (!zip) {
        zipWriterFail(error, "cannot write " + zipPath);
        return false;
    }
    for (const ZipSourceFile& file : files) {
        if (!zipWriterAdd(zip.get(), file)) {
            zipWriterFail(error, "cannot pack " + file.source.string());
            return false;
        }
    }
    if (zipClose(zip.release(), nullptr) != ZIP_OK) {
        zipWriterFail(error, "cannot write " + zipPath);
        return false;
    }
    return true;
}

}  // namespace larch

// The ZIP fixture writer over minizip's zip API.
#include "tests/support/zip_writer.h"

#include <minizip/zip.h>

#include <memory>
#include <system_error>

namespace larch::testing {
namespace {

// Closes the archive on every early return. It carries the comment because minizip takes the
// archive comment only at closing.
struct ZipCloser {
    std::string comment;
    void operator()(void* zip) const { zipClose(static_cast<zipFile>(zip), comment.empty() ? nullptr : comment.c_str()); }
};

bool zipFailed(std::string* error, std::string what) {
    if (error) *error = std::move(what);
    return false;
}

}  // namespace

bool writeZipFile(const std::filesystem::path& path, const std::vector<ZipEntry>& entries, std::string* error,
              std::string_view comment) {
    // A folder that cannot be made is not reported here: the open below then fails and names the
    // path.
    std::error_code ignored;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ignored);
    ZipCloser closer{std::string(comment)};
    // The closer is copied into the pointer, so the local one still holds the comment for the
    // final close.
    std::unique_ptr<void, ZipCloser> zip(zipOpen64(path.c_str(), APPEND_STATUS_CREATE), closer);
    if (!zip) return zipFailed(error, "cannot create " + path.string());
    for (const ZipEntry& entry : entries) {
        zip_fileinfo info{};
        info.dosDate = entry.dosDate;
        if (zipOpenNewFileInZip64(zip.get(), entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                  entry.stored ? 0 : Z_DEFLATED, entry.stored ? 0 : Z_DEFAULT_COMPRESSION,
                                  entry.zip64 ? 1 : 0) != ZIP_OK)
            return zipFailed(error, "cannot open entry " + entry.name);
        // An empty entry, such as a folder, skips the write but is still opened and closed, so it
        // is listed in the archive.
        if (!entry.content.empty() &&
            zipWriteInFileInZip(zip.get(), entry.content.data(), static_cast<unsigned>(entry.content.size())) != ZIP_OK)
            return zipFailed(error, "cannot write entry " + entry.name);
        if (zipCloseFileInZip(zip.get()) != ZIP_OK) return zipFailed(error, "cannot close entry " + entry.name);
    }
    // release() keeps the deleter from closing the handle a second time. Closing writes the
    // central directory and can fail, and the deleter would drop that result.
    const int closed = zipClose(zip.release(), comment.empty() ? nullptr : closer.comment.c_str());
    if (closed != ZIP_OK) return zipFailed(error, "cannot finish " + path.string());
    return true;
}

}  // namespace larch::testing

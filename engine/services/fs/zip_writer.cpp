// Game packages written with minizip's writer.
#include "engine/services/fs/zip_writer.h"

#include <minizip/zip.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <system_error>

namespace larch {
namespace {

// Closes the archive on the early exits of writeZipPackage, where the result no longer matters.
// The successful path releases the handle first and checks zipClose itself.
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
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // minizip takes the length as an unsigned int, so a larger file is refused here rather than
    // cut short by the cast below.
    if (in.bad() || bytes.size() > std::numeric_limits<unsigned>::max()) return false;
    // The zeroed info carries no time from the source file, so an entry's date does not depend on
    // when the file was changed.
    zip_fileinfo info{};
    if (zipOpenNewFileInZip64(zip, file.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              Z_DEFAULT_COMPRESSION, 1) != ZIP_OK) {
        return false;
    }
    const bool written =
        bytes.empty() || zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size())) == ZIP_OK;
    // The close stands first in the condition so that it runs even after a failed write; the entry
    // is not left open when the archive itself is closed.
    return zipCloseFileInZip(zip) == ZIP_OK && written;
}

}  // namespace

std::optional<std::vector<ZipSourceFile>> listZipFolderFiles(const std::filesystem::path& folder, std::string* error) {
    namespace fs = std::filesystem;
    // Names are relative to the folder without a trailing "/".
    const fs::path root = folder.has_filename() ? folder : folder.parent_path();
    std::vector<ZipSourceFile> files;
    std::error_code failure;
    // Remembers the last path looked at for the error text. It starts as the root, so a folder
    // that cannot be opened is named itself.
    fs::path at = root;
    for (auto it = fs::recursive_directory_iterator(root, failure); !failure && it != fs::recursive_directory_iterator();
         it.increment(failure)) {
        at = it->path();
        // This status follows links, so a link to a file is packed with the target's bytes. A
        // linked directory is not entered, as the iterator does not follow directory links by
        // default.
        const fs::file_status status = it->status(failure);
        // A link to nothing is no file of the game; one that loops, or a file that cannot be looked
        // at, stops the listing.
        if (failure == std::errc::no_such_file_or_directory) failure.clear();
        if (failure) break;
        // With the root "game", the file "game/res/a.png" gets the name "res/a.png".
        if (fs::is_regular_file(status)) files.push_back({it->path().lexically_relative(root).generic_string(), it->path()});
    }
    if (failure) {
        zipWriterFail(error, at.string() + ": " + failure.message());
        return std::nullopt;
    }
    // Directory iteration has no specified order; sorting makes the result repeatable. Names
    // compare by character value, so "B.txt" comes before "a.txt".
    std::sort(files.begin(), files.end(), [](const ZipSourceFile& a, const ZipSourceFile& b) { return a.name < b.name; });
    return files;
}

bool writeZipPackage(const std::string& zipPath, std::span<const ZipSourceFile> files, std::string* error) {
    // The create mode starts a new archive and replaces a file already at this path.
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
    // zipClose writes the central directory, without which the file cannot be read as a ZIP, so
    // its result decides success. Releasing the pointer first prevents a second close by the
    // deleter.
    if (zipClose(zip.release(), nullptr) != ZIP_OK) {
        zipWriterFail(error, "cannot write " + zipPath);
        return false;
    }
    return true;
}

}  // namespace larch

// Writes game packages: the files of a folder, or chosen files, packed into a new ZIP file with
// minizip's writer. Used by hosts that turn a game folder into the package the engine mounts.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace larch {

// One file of a package: its name inside the package and where its bytes are read from.
struct ZipSourceFile {
    std::string name;
    std::filesystem::path source;
};

// Every regular file below the folder, named by its path relative to it with "/" separators, in
// name order; links to nothing are left out. None, with "PATH: why" in `error`, when the folder or
// an entry below it cannot be looked at (a link that loops among them).
std::optional<std::vector<ZipSourceFile>> listZipFolderFiles(const std::filesystem::path& folder,
                                                             std::string* error = nullptr);

// Writes the files, deflated and in order, into a new ZIP file at `zipPath`. False, with the file
// that failed in `error`, when the package cannot be written or a source cannot be read; a partly
// written package may then stay behind.
bool writeZipPackage(const std::string& zipPath, std::span<const ZipSourceFile> files, std::string* error = nullptr);

}  // namespace larch

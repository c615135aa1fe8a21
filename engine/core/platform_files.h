// The file helpers every engine file access goes through: whole-file reads and writes, existence
// tests, directory creation, and the application bundle's resource folder. Stateless; any thread.
#pragma once

#include "engine/core/data_buffer.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace larch {

struct FileCloser {
    void operator()(std::FILE* file) const {
        if (file) std::fclose(file);
    }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// fopen; null when the file cannot be opened.
FilePtr openFile(const char* path, const char* mode);

namespace IOSPlatform {

// The application bundle's resource folder (the platform's bundle folder beside the program).
std::string getBundleResourcePath();
DataBuffer readBundleFile(std::string_view relativePath);
bool bundleFileExists(std::string_view relativePath);
bool bundleDirectoryExists(std::string_view relativePath);

// The whole file; the block holds one 0 byte after the data that the size does not count. Empty
// (no block) when the file cannot be opened or its status read.
DataBuffer readFile(const std::string& path);
bool isRegularFile(const std::string& path);
bool isDirectory(const std::string& path);
// Only a leading "/" makes a path absolute.
bool isAbsolutePath(std::string_view path);
bool isAbsolutePathCString(const char* path);
// Creates or truncates the file and writes the bytes; true only when every byte was written and
// the file closed. Null bytes with a length are refused.
bool writeFile(const std::string& path, const void* bytes, size_t length);
// Appends to a file named by a non-empty absolute path (created when missing).
bool appendFile(const std::string& path, const void* bytes, size_t length);
bool removeFile(const std::string& path);
// Marks a file this process writes as in use until it is closed (an advisory lock), so that
// removeUnlessHeld in another process sharing the folder leaves it.
bool holdWhileOpen(std::FILE* file);
// Removes the file unless an open file holds it (holdWhileOpen); true when removed.
bool removeUnlessHeld(const std::string& path);
bool renameFile(const std::string& from, const std::string& to);
// Creates the directory and its missing ancestors (mode 0777); a relative path whose first part
// does not exist is not created. True when the directory exists afterwards.
bool makeDirectories(const std::string& path);
// Creates the directories above a file; true when the path has no parent part.
bool makeParentDirectories(const std::string& filePath);
// Seconds since the epoch; 0 when the status cannot be read.
int64_t getModificationTime(const std::string& path);

}  // namespace IOSPlatform
}  // namespace larch

// Folder layout of the application's sandbox: Library, Library/Caches and Documents.
#include "platform/foundation/app_folders.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace platform {

namespace {

// Decides where the root and the bundle are and derives the other paths from the root. For both, a
// non-empty environment variable wins over the built-in place. The constructor only composes
// strings; folders are made when createFolders is called.
std::string appFoldersTrimSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// A folder named by the environment, taken against the folder the program started in: parts of
// the program that work from another folder must find the same one. "./" and "x/.." go.
std::string appFoldersFromEnvironment(const char* value) {
    // Started in "/srv", "./data/../x/" becomes "/srv/x". The normalising works on the text alone
    // and does not follow links. If the current folder cannot be had, the value is used as given,
    // less its trailing slashes.
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(value, error);
    if (error) return appFoldersTrimSlash(value);
    return appFoldersTrimSlash(absolute.lexically_normal().string());
}

}  // namespace

std::string homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    // sysconf gives -1 when it knows no limit, hence the fallback size.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry gives 0 with found null, so both are tested. The entry's strings lie
    // in buffer; the return copies the path before buffer goes.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && *found->pw_dir)
        return found->pw_dir;
    return "/tmp";
}

AppFolders AppFolders::fromEnvironment() { return AppFolders(defaultRoot(), defaultBundle()); }

std::string AppFolders::defaultRoot() {
    if (const char* root = std::getenv("LARCH_HOME"); root && *root) return appFoldersFromEnvironment(root);
    return homeFolder() + "/.local/share/larch";
}

std::string AppFolders::defaultBundle() {
    if (const char* dir = std::getenv("LARCH_BUNDLE_DIR"); dir && *dir) return appFoldersFromEnvironment(dir);
    std::error_code error;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return "bundle";
    return (exe.parent_path() / "bundle").string();
}

// The initialisers read root_ after its slash is trimmed, so root_ must stay declared before the
// paths built from it.
AppFolders::AppFolders(std::string root, std::string bundle)
    : root_(appFoldersTrimSlash(std::move(root))),
      library_(root_ + "/Library"),
      documents_(root_ + "/Documents"),
      caches_(root_ + "/Library/Caches"),
      bundle_(appFoldersTrimSlash(std::move(bundle))) {}

bool AppFolders::createFolders() const {
    for (const std::string* folder : {&library_, &documents_, &caches_}) {
        std::error_code error;
        // The call's own result is false for a folder that already exists, so success is judged by
        // the error and the directory test.
        std::filesystem::create_directories(*folder, error);
        if (error || !std::filesystem::is_directory(*folder, error)) return false;
    }
    return true;
}

}  // namespace platform

// The application's folders: Library, Documents and Caches under one root, and the bundle folder.
#pragma once

#include <string>

namespace platform {

// The user's home: HOME, else the password database, else "/tmp".
std::string homeFolder();

class AppFolders {
public:
    // Root from LARCH_HOME, else "~/.local/share/larch"; bundle beside the running program,
    // "<folder of the executable>/bundle" unless LARCH_BUNDLE_DIR names another. A relative folder
    // from the environment is made absolute against the current folder.
    static AppFolders fromEnvironment();
    static std::string defaultRoot();
    static std::string defaultBundle();

    // Paths are kept as given, without a trailing "/".
    AppFolders(std::string root, std::string bundle);

    const std::string& root() const { return root_; }
    const std::string& library() const { return library_; }
    const std::string& documents() const { return documents_; }
    const std::string& caches() const { return caches_; }
    const std::string& bundle() const { return bundle_; }

    // Creates Library, Documents and Caches with their missing parents. The bundle is only read,
    // so it is not created. False when a folder cannot be made.
    bool createFolders() const;

private:
    std::string root_;
    std::string library_;
    std::string documents_;
    std::string caches_;
    std::string bundle_;
};

}  // namespace platform

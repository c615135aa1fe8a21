// AppFolders: the layout under a root, creating it, and the defaults from the environment.
#include "platform/foundation/app_folders.h"

#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace fs = std::filesystem;

namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedAppFoldersEnv {
public:
    // A null value removes the variable, while an empty string sets it to empty. The two are
    // different states, and the default root is tested with both.
    ScopedAppFoldersEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied into a string because a later setenv or unsetenv may invalidate
        // the pointer that getenv returned.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~ScopedAppFoldersEnv() {
        // An empty old_ means the variable was not set before, so it is removed again rather than
        // left set to an empty string.
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    // Only the pointer is kept, and the destructor uses it, so the name must outlive this object.
    // String literals do.
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace

TEST(AppFolders, LayoutUnderTheRootIsCreated) {
    larch::testing::TempFolder temp;
    // Both paths are given with a trailing slash, and the expectations below have none: "home/"
    // must come back as "home", so that joined paths get a single separator.
    platform::AppFolders folders(temp.file("home/"), temp.file("app/bundle/"));
    EXPECT_EQ(folders.root(), temp.file("home"));
    EXPECT_EQ(folders.library(), temp.file("home/Library"));
    EXPECT_EQ(folders.documents(), temp.file("home/Documents"));
    EXPECT_EQ(folders.caches(), temp.file("home/Library/Caches"));
    EXPECT_EQ(folders.bundle(), temp.file("app/bundle"));

    ASSERT_TRUE(folders.createFolders());
    EXPECT_TRUE(fs::is_directory(folders.library()));
    EXPECT_TRUE(fs::is_directory(folders.documents()));
    EXPECT_TRUE(fs::is_directory(folders.caches()));
    EXPECT_FALSE(fs::exists(folders.bundle())) << "the bundle is only read";
    EXPECT_TRUE(folders.createFolders()) << "existing folders are fine";
}

TEST(AppFolders, CreateFailsWhenARootPartIsAFile) {
    larch::testing::TempFolder temp;
    std::ofstream(temp.file("blocker")) << "x";
    // "blocker" is a regular file, so no folder can be made beneath it, whatever rights the test
    // runs with.
    platform::AppFolders folders(temp.file("blocker/home"), temp.path().string());
    EXPECT_FALSE(folders.createFolders());
}

TEST(AppFolders, RootComesFromLarchHomeElseTheUsersDataFolder) {
    {
        ScopedAppFoldersEnv home("LARCH_HOME", "/srv/larch-test/");
        EXPECT_EQ(platform::AppFolders::fromEnvironment().library(), "/srv/larch-test/Library");
    }
    {
        // LARCH_HOME wins over HOME, so it has to be out of the way before the fallback can be
        // seen.
        ScopedAppFoldersEnv unset("LARCH_HOME", nullptr);
        ScopedAppFoldersEnv home("HOME", "/home/someone");
        EXPECT_EQ(platform::AppFolders::defaultRoot(), "/home/someone/.local/share/larch");
    }
    {
        // A variable that is set but empty counts as unset, so the root still comes from HOME.
        ScopedAppFoldersEnv empty("LARCH_HOME", "");
        ScopedAppFoldersEnv home("HOME", "/home/someone");
        EXPECT_EQ(platform::AppFolders::defaultRoot(), "/home/someone/.local/share/larch");
    }
}

// Named relative to the folder the program starts in, both stay that folder's when a part of the
// program later works from another one.
TEST(AppFolders, RelativeFoldersFromTheEnvironmentAreMadeAbsolute) {
    const fs::path start = fs::current_path();
    {
        ScopedAppFoldersEnv home("LARCH_HOME", "run/home/");
        // The result is absolute and tidied as well: "run/home/" loses its last slash here, and
        // "./app/bundle" loses its leading dot below.
        EXPECT_EQ(platform::AppFolders::defaultRoot(), (start / "run/home").string());
    }
    {
        ScopedAppFoldersEnv bundle("LARCH_BUNDLE_DIR", "./app/bundle");
        EXPECT_EQ(platform::AppFolders::defaultBundle(), (start / "app/bundle").string());
    }
}

TEST(AppFolders, DefaultBundleIsBesideTheProgram) {
    // On Linux this link names the running executable, so the expected folder does not depend on
    // the working directory.
    fs::path exe = fs::read_symlink("/proc/self/exe");
    EXPECT_EQ(platform::AppFolders::defaultBundle(), (exe.parent_path() / "bundle").string());
}

// The pictures folder: the test override, the XDG user-dirs answer, the home fallback; and picture
// files written under names no file had.
#include "platform/foundation/pictures_folder.h"

#include "tests/support/env_scope.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace platform {
namespace {

using larch::testing::EnvScope;
using larch::testing::TempFolder;

// The span borrows the characters, so the text must outlive it. The callers pass literals, which
// live for the whole program.
std::span<const uint8_t> picturesBytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST(PicturesFolderTest, TheOverrideWinsWithoutItsTrailingSlash) {
    TempFolder folder("pictures");
    // The slash is added here so that the expected value, the plain path, differs from what the
    // variable holds.
    EnvScope pictures("LARCH_PICTURES_DIR", (folder.path().string() + "/").c_str());
    EXPECT_EQ(picturesFolder(), folder.path().string());
}

// What xdg-user-dir reads: HOME and the user-dirs file under XDG_CONFIG_HOME.
TEST(PicturesFolderTest, FollowsTheUserDirsAnswerElseHomePictures) {
    if (!std::filesystem::exists("/usr/bin/xdg-user-dir")) GTEST_SKIP() << "xdg-user-dir is not installed";
    TempFolder home("pictures-home");
    // An override left in the environment would win over the tool's answer, so it is put out of
    // the way first.
    EnvScope noOverride("LARCH_PICTURES_DIR", nullptr);
    EnvScope homeScope("HOME", home.path().c_str());
    EnvScope config("XDG_CONFIG_HOME", home.file("config").c_str());

    // No user-dirs file: the tool answers the home itself, which means "no pictures folder".
    EXPECT_EQ(picturesFolder(), home.file("Pictures"));

    ASSERT_TRUE(larch::testing::writeFileBytes(home.file("config/user-dirs.dirs"),
                                               std::string_view("XDG_PICTURES_DIR=\"$HOME/Bilder\"\n")));
    // The same process got Pictures a moment ago and now gets Bilder, so the answer may not be
    // remembered from the first call. $HOME in the file stands for the temporary home.
    EXPECT_EQ(picturesFolder(), home.file("Bilder"));
}

TEST(PicturesFolderTest, SavesMakeTheFolderAndNeverShareAName) {
    TempFolder folder("pictures");
    // Two levels deep, so a save has to create the parent folder as well as the album itself.
    const std::string target = folder.file("deep/album");
    EnvScope pictures("LARCH_PICTURES_DIR", target.c_str());
    // A set drops duplicates, so three entries at the end prove three different paths. Bytes and
    // extension are the same in each round, so neither can be what tells the names apart.
    std::set<std::string> paths;
    for (int i = 0; i < 3; ++i) {
        const std::string path = savePicture(picturesBytes("picture bytes"), ".png");
        ASSERT_FALSE(path.empty());
        EXPECT_EQ(std::filesystem::path(path).parent_path().string(), target);
        EXPECT_EQ(std::filesystem::path(path).extension().string(), ".png");
        EXPECT_EQ(larch::testing::readFileBytes(path), "picture bytes");
        paths.insert(path);
    }
    EXPECT_EQ(paths.size(), 3u);
}

TEST(PicturesFolderTest, NothingIsWrittenWhereNoFolderCanBe) {
    TempFolder folder("pictures");
    ASSERT_TRUE(larch::testing::writeFileBytes(folder.file("file"), std::string_view("x")));
    // A regular file stands where a parent folder would be needed, so the folder cannot be
    // created. The save then answers with an empty path.
    const std::string below = folder.file("file/album");
    EnvScope pictures("LARCH_PICTURES_DIR", below.c_str());
    EXPECT_EQ(savePicture(picturesBytes("bytes"), ".png"), "");
}

}  // namespace
}  // namespace platform

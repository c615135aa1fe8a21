// Reading a whole file named from outside: its bytes, or why not, never an exception.
#include "platform/foundation/file_read.h"

#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

TEST(FileRead, AFileIsReadWholeOrRefusedWithWhy) {
    larch::testing::TempFolder folder("file-read");
    ASSERT_TRUE(folder.valid());
    std::ofstream(folder.file("four"), std::ios::binary) << std::string("ab\0d", 4);
    std::filesystem::create_symlink("loop", folder.path() / "loop");
    const struct {
        std::string path;
        std::size_t limit;
        std::optional<std::string> bytes;
        std::string problem;
    } cases[] = {
        {folder.file("four"), 4, std::string("ab\0d", 4), ""},
        {folder.file("four"), 3, std::nullopt, "is larger than 3 bytes"},
        {folder.path().string(), 100, std::nullopt, "is a folder"},
        {folder.file("missing"), 100, std::nullopt, "No such file or directory"},
        {folder.file("loop"), 100, std::nullopt, "Too many levels of symbolic links"},
        {folder.file(std::string(300, 'n')), 100, std::nullopt, "File name too long"},
        // Not a regular file: the limit holds while it is read.
        {"/dev/zero", 1000, std::nullopt, "is larger than 1000 bytes"},
    };
    for (const auto& c : cases) {
        std::string problem;
        EXPECT_EQ(platform::readWholeFile(c.path, c.limit, &problem), c.bytes) << c.path.substr(0, 60);
        EXPECT_EQ(problem, c.problem) << c.path.substr(0, 60);
    }
}

// A file that must be a plain one: a pipe nobody writes (which a read would wait on for good), a
// device or a folder is refused at once.
TEST(FileRead, ARegularFileIsReadAndAnythingElseRefusedAtOnce) {
    larch::testing::TempFolder folder("file-read-regular");
    ASSERT_TRUE(folder.valid());
    std::ofstream(folder.file("plain"), std::ios::binary) << "{}";
    ASSERT_EQ(::mkfifo(folder.file("pipe").c_str(), 0600), 0);
    std::filesystem::create_symlink("pipe", folder.path() / "to-pipe");
    const struct {
        std::string path;
        std::optional<std::string> bytes;
        std::string problem;
    } cases[] = {
        {folder.file("plain"), std::string("{}"), ""},
        {folder.file("pipe"), std::nullopt, "is not a regular file"},
        {folder.file("to-pipe"), std::nullopt, "is not a regular file"},
        {"/dev/zero", std::nullopt, "is not a regular file"},
        {folder.path().string(), std::nullopt, "is a folder"},
        {folder.file("missing"), std::nullopt, "No such file or directory"},
    };
    for (const auto& c : cases) {
        std::string problem;
        EXPECT_EQ(platform::readRegularFile(c.path, 100, &problem), c.bytes) << c.path;
        EXPECT_EQ(problem, c.problem) << c.path;
    }
}

}  // namespace

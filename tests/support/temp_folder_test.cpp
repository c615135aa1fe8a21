// Temporary folders are fresh and go away with their contents.
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace larch::testing {
namespace {

TEST(TempFolder, MadeFreshAndRemovedWithItsContents) {
    std::filesystem::path kept;
    {
        // Both folders live at once under one label, so differing paths prove that each is made
        // fresh.
        const TempFolder first("support"), second("support");
        ASSERT_TRUE(first.valid());
        EXPECT_NE(first.path(), second.path());
        EXPECT_TRUE(std::filesystem::is_directory(first.path()));
        EXPECT_EQ(first.file("a/b"), first.path().string() + "/a/b");
        // The nested file makes the folder non-empty, so its removal has to be recursive.
        std::filesystem::create_directories(first.file("a"));
        std::ofstream(first.file("a/b")) << "x";
        // Copied out because the folder object, and its path with it, ends with this scope.
        kept = first.path();
    }
    EXPECT_FALSE(std::filesystem::exists(kept));
}

}  // namespace
}  // namespace larch::testing

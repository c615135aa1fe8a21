// Whole files: bytes round-trip with their parent folders made; missing files read empty.
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace larch::testing {
namespace {

// Checks that bytes survive a write and a read, that a rewrite replaces the old content, and how
// missing or blocked paths are answered.
TEST(FileBytes, RoundTripThroughNewFoldersAndReplace) {
    const TempFolder temp("support");
    // The explicit length of 4 keeps the zero byte and what follows it.
    const std::string bytes("a\0b\xFF", 4);
    ASSERT_TRUE(writeFileBytes(temp.path() / "new" / "folder" / "f.bin", bytes));
    EXPECT_EQ(readFileBytes(temp.path() / "new" / "folder" / "f.bin"), bytes);
    // One byte over four shows that the old tail is cut off.
    const std::vector<uint8_t> shorter{7};
    ASSERT_TRUE(writeFileBytes(temp.path() / "new" / "folder" / "f.bin", shorter));
    EXPECT_EQ(readFileBytes(temp.path() / "new" / "folder" / "f.bin"), "\x07");
}

TEST(FileBytes, MissingFilesReadEmptyAndBlockedWritesFail) {
    const TempFolder temp("support");
    EXPECT_EQ(readFileBytes(temp.path() / "missing"), "");
    ASSERT_TRUE(writeFileBytes(temp.path() / "blocker", "a file"));
    // A regular file stands where the parent folder would have to be.
    EXPECT_FALSE(writeFileBytes(temp.path() / "blocker" / "x", "y"));
}

}  // namespace
}  // namespace larch::testing

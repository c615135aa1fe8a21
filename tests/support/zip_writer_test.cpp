// The ZIP fixture writer: entries read back in order with their methods; failures are reported.
#include "tests/support/temp_folder.h"
#include "tests/support/zip_writer.h"

#include <gtest/gtest.h>
#include <minizip/unzip.h>

#include <fstream>
#include <iterator>
#include <utility>

namespace larch::testing {
namespace {

TEST(ZipWriter, EntriesReadBackInOrderWithTheirMethods) {
    const TempFolder temp("support");
    // The "nested" folder does not exist yet, so the writer has to create it.
    const std::string path = temp.file("nested/fixture.zip");
    std::string error;
    ASSERT_TRUE(writeZipFile(path, {{"a.txt", "stored text", true}, {"dir/", ""}, {"b.txt", std::string(500, 'b')}},
                             &error))
        << error;
    unzFile zip = unzOpen64(path.c_str());
    ASSERT_NE(zip, nullptr);
    // "dir/" leaves `stored` at its default of false, so even with no content it is recorded as
    // deflated.
    const std::pair<const char*, int> expected[] = {{"a.txt", 0}, {"dir/", Z_DEFLATED}, {"b.txt", Z_DEFLATED}};
    ASSERT_EQ(unzGoToFirstFile(zip), UNZ_OK);
    for (size_t i = 0; i < std::size(expected); ++i) {
        char name[64] = {};
        unz_file_info64 info{};
        ASSERT_EQ(unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0), UNZ_OK);
        EXPECT_STREQ(name, expected[i].first);
        EXPECT_EQ(static_cast<int>(info.compression_method), expected[i].second) << name;
        // Moving on succeeds after entries 0 and 1 and must report the end after entry 2, which
        // also proves that nothing extra was written.
        EXPECT_EQ(unzGoToNextFile(zip), i + 1 < std::size(expected) ? UNZ_OK : UNZ_END_OF_LIST_OF_FILE);
    }
    unzClose(zip);
    // A plain file where the parent folder should be makes the open fail. `error` is still empty
    // from the first, successful call, so any text in it comes from this failure.
    std::ofstream(temp.file("blocker")) << "a file, not a folder";
    EXPECT_FALSE(writeZipFile(temp.file("blocker/x.zip"), {}, &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace larch::testing

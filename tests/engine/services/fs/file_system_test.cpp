// FileSystem: root handling, text-mode reading, archive-before-bundle lookups and disk helpers.
#include "engine/services/fs/file_system.h"

#include "fs_test_support.h"

#include <cstring>

namespace larch {
namespace {

using namespace fstest;

// Work directory and archive key are static state of FileSystem, so the closing reset matters to
// whatever test runs next in the same process. The root is stored with exactly one trailing slash:
// "/some/dir" gains one, while "/other/" is kept as it is.
TEST(FileSystemTest, WorkDirectoryEndsInSlashAndIsLogged) {
    LogCapture log;
    FileSystem::setWorkDirectory("/some/dir");
    EXPECT_EQ(FileSystem::getRoot(), "/some/dir/");
    FileSystem::setWorkDirectory("/other/");
    EXPECT_EQ(FileSystem::getRoot(), "/other/");
    EXPECT_TRUE(log.contains("WARNING", "work directory: /some/dir"));
    // The key is set to a non-empty value first, so the empty result after reset proves that it
    // was cleared.
    FileSystem::setArchiveKey("k");
    FileSystem::reset();
    EXPECT_EQ(FileSystem::getRoot(), "");
    EXPECT_EQ(FileSystem::getArchiveKey(), "");
}

// The body creates no directory itself, so all five must already exist once the sandbox has been
// constructed. The root getters return strings ending in a slash, so callers can append a file
// name directly.
TEST(FileSystemTest, CreateRootsMakesTheFiveAreas) {
    FsSandbox box;
    for (const char* area : {"user", "cache", "tmp", "package", "subpacks"})
        EXPECT_TRUE(stdfs::is_directory(box.root() / area)) << area;
    EXPECT_EQ(FileSystem::userRoot(), box.root().string() + "/user/");
    EXPECT_EQ(FileSystem::subpacksRoot(), box.root().string() + "/subpacks/");
}

TEST(FileSystemTest, TextModeDecoding) {
    FsSandbox box;
    LogCapture log;
    // bytes is a std::string because the UTF-16 inputs contain zero bytes, which would cut a plain
    // C string short. A null charset passes no encoding hint, leaving any byte order mark to
    // decide.
    struct Case {
        const char* name;
        std::string bytes;
        const char* charset;
        std::string expected;
    };
    // Worked example, le.txt: after the FF FE mark, 41 00 is "A", and 3D D8 00 DE is the surrogate
    // pair D83D DE00, which is U+1F600 or F0 9F 98 80 in UTF-8. In odd.txt the final unpaired byte
    // is dropped, and a file holding only a mark decodes to empty text.
    const Case cases[] = {
        {"bom8.txt", "\xEF\xBB\xBFhi", nullptr, "hi"},
        {"le.txt", std::string("\xFF\xFE" "A\0\x3D\xD8\x00\xDE", 8), nullptr, "A\xF0\x9F\x98\x80"},
        {"be.txt", std::string("\xFE\xFF\0A\0\xE9", 6), nullptr, "A\xC3\xA9"},
        {"odd.txt", std::string("\xFF\xFE" "A\0B", 5), nullptr, "A"},
        {"markonly.txt", "\xFF\xFE", nullptr, ""},
        {"gbk.txt", "\xC4\xE3\xBA\xC3", "GBK", "\xE4\xBD\xA0\xE5\xA5\xBD"},
        {"latin.txt", "caf\xE9", "iso-8859-1", "caf\xC3\xA9"},
        {"plain.txt", "plain", "UTF8", "plain"},
        {"empty.txt", "", nullptr, ""},
    };
    for (const auto& c : cases) {
        writeAll(box.user() / c.name, c.bytes);
        DataBuffer text = FileSystem::readFile((box.user() / c.name).string(), false, c.charset);
        EXPECT_EQ(asText(text), c.expected) << c.name;
        // A non-empty buffer must have a zero byte just past size(), so its data can be used as a
        // C string. Empty buffers are skipped because they may have no storage to read.
        if (!text.empty()) {
            EXPECT_EQ(text.data()[text.size()], 0) << c.name;
        }
    }
    // This has to come before the unknown charset case below, which adds the one error counted
    // there.
    EXPECT_TRUE(log.lines("ERROR").empty());

    // Raw mode keeps the byte order mark but still adds the terminator beyond the reported size.
    DataBuffer raw = FileSystem::readFile((box.user() / "bom8.txt").string(), true);
    EXPECT_EQ(asText(raw), "\xEF\xBB\xBFhi");
    EXPECT_EQ(raw.data()[raw.size()], 0);

    writeAll(box.user() / "unknown.txt", "bytes\xFF");
    const std::string path = (box.user() / "unknown.txt").string();
    // An unknown charset does not fail the read: the original bytes come back unchanged and one
    // error is logged.
    EXPECT_EQ(asText(FileSystem::readFile(path, false, "x-no-such-charset")), "bytes\xFF");
    auto errors = log.lines("ERROR");
    ASSERT_EQ(errors.size(), 1u);
    // The whole message is compared, so any change to its wording or spacing fails here.
    EXPECT_EQ(errors[0], "File " + path + " Covert to charset \"x-no-such-charset\" failed");
}

TEST(FileSystemTest, ArchiveEntriesWinOverTheBundleAndStayRaw) {
    FsSandbox box;
    writeAll(box.bundle() / "both.txt", "from bundle");
    writeAll(box.bundle() / "empty.txt", "bundle copy");
    writeAll(box.bundle() / "only.txt", "\xEF\xBB\xBFonly bundle");
    // The literal is split after \xBF because the "f" of "from" would otherwise be read as another
    // hex digit of the escape.
    writeZip(box.base() / "p.zip", {{"both.txt", "\xEF\xBB\xBF" "from archive"}, {"empty.txt", ""}});
    ASSERT_TRUE(FileSystem::loadArchive((box.base() / "p.zip").string()));

    // The mark survives even with text mode requested, whereas only.txt, read from the bundle,
    // loses its mark.
    EXPECT_EQ(asText(FileSystem::readFile("both.txt", false)), "\xEF\xBB\xBF" "from archive");
    EXPECT_EQ(asText(FileSystem::readFile("empty.txt", false)), "bundle copy");  // size 0 falls through
    EXPECT_EQ(asText(FileSystem::readFile("only.txt", false)), "only bundle");
    EXPECT_TRUE(FileSystem::isFile("both.txt"));
    EXPECT_TRUE(FileSystem::isFile("only.txt"));
    EXPECT_FALSE(FileSystem::isFile("none.txt"));
    // An empty entry still counts as present, although readFile passes over it in favour of the
    // bundle copy.
    EXPECT_TRUE(FileSystem::isInArchive("empty.txt"));
    // 3 mark bytes plus the 12 characters of "from archive" give 15. An unknown name reports size
    // 0, so size alone cannot tell a missing entry from an empty one.
    EXPECT_EQ(FileSystem::getEntryInfo("both.txt").size, 15u);
    EXPECT_EQ(FileSystem::getEntryInfo("none").size, 0u);
    EXPECT_TRUE(FileSystem::readFromArchives("empty.txt").empty());
}

TEST(FileSystemTest, RelativePathsNeverLeaveTheBundle) {
    FsSandbox box;
    LogCapture log;
    stdfs::create_directories(box.bundle() / "dir");
    EXPECT_TRUE(FileSystem::isDirectory("dir"));
    EXPECT_TRUE(FileSystem::readFile("../outside/sentinel.txt", true).empty());
    // The first ".." only cancels "dir"; the second climbs out of the bundle, so checking just the
    // start of the path would not catch it.
    EXPECT_FALSE(FileSystem::isFile("dir/../../outside/sentinel.txt"));
    EXPECT_FALSE(FileSystem::isDirectory("../outside"));
    EXPECT_TRUE(log.contains("ERROR", "refused bundle path [../outside/sentinel.txt]"));
    // The explicit length 9 keeps the embedded zero byte in the path. A C string would end at
    // "dir", an existing directory.
    EXPECT_TRUE(FileSystem::readFile(std::string("dir\0/../x", 9), true).empty());
    // Absolute paths are the engine's own and are read as given.
    EXPECT_EQ(asText(FileSystem::readFile((box.outside() / "sentinel.txt").string(), true)), "keep");
}

TEST(FileSystemTest, DiskHelpers) {
    FsSandbox box;
    const std::string dir = (box.user() / "a" / "b").string();
    // Both missing levels, a and b, are created in one call, and the trailing slash is accepted.
    EXPECT_TRUE(FileSystem::makeDirectories(dir + "/"));
    EXPECT_TRUE(FileSystem::isDirectory(dir));
    EXPECT_FALSE(FileSystem::makeDirectories(""));

    const std::string file = dir + "/f.txt";
    const std::string_view hello = "hello";
    EXPECT_TRUE(FileSystem::writeFile(file, {reinterpret_cast<const uint8_t*>(hello.data()), hello.size()}));
    // Only the first 2 bytes are appended, so "hello" becomes "hellohe".
    EXPECT_TRUE(FileSystem::appendFile(file, {reinterpret_cast<const uint8_t*>(hello.data()), 2}));
    EXPECT_EQ(readAll(file), "hellohe");
    EXPECT_FALSE(FileSystem::appendFile("relative.txt", {}));
    EXPECT_FALSE(FileSystem::appendFile("", {}));
    // Writing no bytes is a success that leaves a zero-length file behind.
    EXPECT_TRUE(FileSystem::writeFile(dir + "/empty", {}));
    EXPECT_TRUE(stdfs::exists(dir + "/empty"));
    EXPECT_EQ(stdfs::file_size(dir + "/empty"), 0u);

    EXPECT_TRUE(FileSystem::renameFile(file, dir + "/g.txt"));
    EXPECT_TRUE(FileSystem::isFile(dir + "/g.txt"));
    EXPECT_TRUE(FileSystem::removeFile(dir + "/g.txt"));
    // Removing a file that is already gone returns false.
    EXPECT_FALSE(FileSystem::removeFile(dir + "/g.txt"));

    // Only the directories x and y are needed for this path; z.txt is taken as the file name. A
    // path with no slash, or whose only slash is the leading one, has no parent to create and
    // returns false.
    EXPECT_TRUE(FileSystem::ensureParentDirectory((box.user() / "x" / "y" / "z.txt").string()));
    EXPECT_TRUE(stdfs::is_directory(box.user() / "x" / "y"));
    EXPECT_FALSE(FileSystem::ensureParentDirectory("name"));
    EXPECT_FALSE(FileSystem::ensureParentDirectory("/name"));
    // The length 7 includes the zero byte, so the write must be refused instead of being cut to
    // "/tmp".
    EXPECT_FALSE(FileSystem::writeFile(std::string("/tmp\0/x", 7), {}));
}

}  // namespace
}  // namespace larch

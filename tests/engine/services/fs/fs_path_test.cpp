// Script path classification, the path helpers, stat, removal, extraction and temporary names.
#include "engine/services/fs/fs_path.h"

#include "fs_test_support.h"

#include <unistd.h>

namespace larch {
namespace {

using namespace fstest;

// Checks how FsPath sorts script paths into areas and maps them to disk, and how the helpers built
// around it stat, read, remove, extract and name files. Tests that touch the disk create an
// FsSandbox first, because the roots are static state of FileSystem that the sandbox points at a
// temporary folder. Package paths are answered from ZIP files mounted through
// FileSystem::loadArchive, and extraction then turns an entry into a real file below the package
// area.
TEST(FsPathTest, ClassifiesPathsAndStopsDotSegmentsAtTheArea) {
    FsSandbox box;
    const std::string user = FileSystem::userRoot();
    const std::string cache = FileSystem::cacheRoot();
    const std::string tmp = FileSystem::tmpRoot();
    const std::string pkg = FileSystem::packageRoot();
    struct Case {
        std::string text;
        // 0 is the package area, 1 user, 2 cache and 3 tmp; 4 is a path that belongs to none of
        // them.
        int kind;
        std::string diskPath;    // for kind 4: the text itself
        std::string scriptPath;  // empty: the text itself
    };
    const Case cases[] = {
        {"user://user/a.txt", 1, user + "a.txt", ""},
        {"user://user/../../x", 1, user + "x", ""},
        {"user://user/a/./b/../c", 1, user + "a/c", ""},
        {"user://user/a/..", 1, user, ""},
        {"user://tmp/../../../etc/passwd", 3, tmp + "etc/passwd", ""},
        {"user://user/%2e%2e/x", 1, user + "%2e%2e/x", ""},
        {"user://USER/a", 1, user + "a", ""},
        {"user://user", 1, user, ""},
        {"user://user/", 1, user, ""},
        {"user://user/d/", 1, user + "d/", ""},
        {"user://cache/a?b#c", 2, cache + "a", ""},
        {"user://tmp/t.png", 3, tmp + "t.png", ""},
        {"USER://user/a", 4, "USER://user/a", ""},
        {"user://other/x", 4, "user://other/x", ""},
        {"res://x", 4, "res://x", ""},
        {"a/b://c", 4, "a/b://c", ""},
        {"./a", 4, "./a", ""},
        {":a", 4, ":a", ""},
        {"../x", 4, "../x", ""},
        {"..", 4, "..", ""},
        {"a/../../../../x", 4, "a/../../../../x", ""},
        {"a/..", 4, "a/..", ""},
        {"/img/../../x", 4, "/img/../../x", ""},
        {"/img/a.png", 0, pkg + "img/a.png", "img/a.png"},
        {"img/a.png", 0, pkg + "img/a.png", ""},
        {"a/..b/c..", 0, pkg + "a/..b/c..", ""},
        {"", 0, pkg, ""},
        {std::string("user://user/..\0x", 16), 4, std::string("user://user/..\0x", 16), ""},
        {std::string("a\0/../..", 8), 4, std::string("a\0/../..", 8), ""},
    };
    for (const auto& c : cases) {
        FsPath p(c.text);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(p.kind, c.kind);
        EXPECT_EQ(p.diskPath, c.diskPath);
        // Of these rows only /img/a.png changes its script path, losing the leading slash.
        EXPECT_EQ(p.scriptPath, c.scriptPath.empty() ? c.text : c.scriptPath);
    }
}

TEST(FsPathTest, AreasWithoutRootsHaveNoDiskPath) {
    FsSandbox box;
    // Drops the work directory that the sandbox has just set, so createRoots has nothing to build
    // the areas from.
    FileSystem::reset();
    FileSystem::createRoots();  // no work directory: the areas are unset
    // The kind depends on the text alone and is known even when the area has no root.
    EXPECT_EQ(FsPath("user://user/a").kind, FsPath::kUser);
    EXPECT_EQ(FsPath("user://user/a").diskPath, "");
    EXPECT_EQ(FsPath("img/a.png").diskPath, "");
    EXPECT_FALSE(FsPath("user://user/").isDirectory());
}

TEST(FsPathTest, ContainingDirectory) {
    // The results are those of dropping a trailing slash and then the last segment: /a/b/ becomes
    // /a/b and then /a. A path with a single segment gives an empty string, not a slash.
    const std::pair<const char*, const char*> cases[] = {
        {"/a/b/", "/a"}, {"a/b", "a"}, {"/a", ""}, {"a", ""}, {"", ""}, {"/", ""}, {"a/", ""}, {"/a/b/c", "/a/b"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(containingDirectory(in), out) << in;
}

TEST(FsPathTest, StatOfFilesFoldersScriptsAndPackageEntries) {
    FsSandbox box;
    writeAll(box.user() / "a.txt", "hello");
    writeAll(box.user() / "main.js", "x");
    // The last field of the first entry is its DOS date and time, expected back unconverted from
    // stat below.
    writeZip(box.base() / "p.zip", {{"data/e.bin", std::string(300, 'z'), false, 0x4F21A3C5}, {"s.js", "1"}});
    ASSERT_TRUE(FileSystem::loadArchive((box.base() / "p.zip").string()));

    auto file = FsPath("user://user/a.txt").stat();
    ASSERT_TRUE(file);
    EXPECT_EQ(file->size, 5);
    EXPECT_TRUE(S_ISREG(file->mode));
    EXPECT_FALSE(file->isDirectory);

    auto dir = FsPath("user://user/").stat();
    ASSERT_TRUE(dir);
    EXPECT_TRUE(dir->isDirectory);
    EXPECT_TRUE(S_ISDIR(dir->mode));

    // Scripts are hidden from stat both on disk and in a package, although the two files exist.
    EXPECT_FALSE(FsPath("user://user/main.js").stat());
    EXPECT_FALSE(FsPath("s.js").stat());
    EXPECT_FALSE(FsPath("user://user/none").stat());
    EXPECT_FALSE(FsPath("res://x").stat());

    auto entry = FsPath("/data/e.bin").stat();
    ASSERT_TRUE(entry);
    // 33152 is octal 100600, a regular file that its owner can read and write. Package entries
    // have no file on disk to take a mode from.
    EXPECT_EQ(entry->mode, 33152);
    EXPECT_EQ(entry->size, 300);
    // The raw DOS value serves as both times, so for package entries these are not seconds since
    // 1970.
    EXPECT_EQ(entry->lastAccessedTime, 0x4F21A3C5);
    EXPECT_EQ(entry->lastModifiedTime, 0x4F21A3C5);
    EXPECT_FALSE(entry->isDirectory);
}

TEST(FsPathTest, FileAndDirectoryTestsByKind) {
    FsSandbox box;
    writeAll(box.user() / "f", "1");
    writeAll(box.package() / "copy.txt", "disk copy");
    writeZip(box.base() / "p.zip", {{"in.txt", "archived"}});
    ASSERT_TRUE(FileSystem::loadArchive((box.base() / "p.zip").string()));
    EXPECT_TRUE(FsPath("user://user/f").isFile());
    EXPECT_FALSE(FsPath("user://user/f").isDirectory());
    EXPECT_TRUE(FsPath("user://user").isDirectory());
    EXPECT_TRUE(FsPath("in.txt").isFile());
    EXPECT_FALSE(FsPath("copy.txt").isFile());  // disk copies are not package files
    // The package folder exists on disk, but package paths are looked up in the archives, where
    // the root is no directory.
    EXPECT_FALSE(FsPath("").isDirectory());
    // Building the string from a bare pointer relies on the zero byte that package reads keep
    // after the data.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(FsPath("/in.txt").read(false)->bytes.data())), "archived");
}

TEST(FsPathTest, RemovePathRecursiveDoesNotFollowLinks) {
    FsSandbox box;
    writeAll(box.user() / "d" / "sub" / "f", "1");
    writeAll(box.user() / "d" / "g", "2");
    // The link leads to the folder with the sentinel, so a removal that descended through it would
    // delete that file.
    ASSERT_EQ(::symlink(box.outside().c_str(), (box.user() / "d" / "link").c_str()), 0);
    const std::string d = (box.user() / "d").string();
    EXPECT_FALSE(removePath(d, false));  // not empty
    // The link itself goes with the folder, but its target stays.
    EXPECT_TRUE(removePath(d, true));
    EXPECT_FALSE(stdfs::exists(d));
    EXPECT_EQ(readAll(box.outside() / "sentinel.txt"), "keep");
    EXPECT_FALSE(removePath(d, true));  // gone: stat fails
}

TEST(FsPathTest, ExtractPackageEntryWritesBelowThePackageAreaOnly) {
    FsSandbox box;
    LogCapture log;
    // The last four names are absolute or contain parent segments, one of them with backslashes.
    // Joined to the package root, ../evil.txt would land in the engine root.
    writeZip(box.base() / "p.zip", {{"img/a.png", "PNG!"},
                                    {"../evil.txt", "x"},
                                    {"/abs.txt", "x"},
                                    {"a\\..\\b.txt", "x"},
                                    {"ok/../../up.txt", "x"}});
    ASSERT_TRUE(FileSystem::loadArchive((box.base() / "p.zip").string()));
    // Taken after the ZIP file is written, since the snapshot covers that file too.
    const auto before = box.outsideSnapshot();

    std::string disk;
    ASSERT_TRUE(extractPackageEntry("img/a.png", disk));
    EXPECT_EQ(disk, FileSystem::packageRoot() + "img/a.png");
    EXPECT_EQ(readAll(disk), "PNG!");
    writeAll(disk, "stale");
    ASSERT_TRUE(extractPackageEntry("img/a.png", disk));
    EXPECT_EQ(readAll(disk), "PNG!");  // written again on every call

    for (const char* name : {"../evil.txt", "/abs.txt", "a\\..\\b.txt", "ok/../../up.txt"}) {
        EXPECT_FALSE(extractPackageEntry(name, disk)) << name;
        // The output still held the path of the successful extraction above, so a failure has to
        // clear it.
        EXPECT_EQ(disk, "");
    }
    // One line for each refused name and none from the two successes; counted before missing.txt
    // adds its own error.
    EXPECT_EQ(log.lines("ERROR").size(), 4u);
    EXPECT_TRUE(log.contains("ERROR", "staticUnzipFile unsafe name: [../evil.txt]"));
    EXPECT_FALSE(extractPackageEntry("missing.txt", disk));
    EXPECT_TRUE(log.contains("ERROR", "staticUnzipFile fileExist fail: [missing.txt]"));
    EXPECT_EQ(box.outsideSnapshot(), before);
    // The snapshot skips everything below the engine root, so these two landing places are checked
    // directly.
    EXPECT_FALSE(stdfs::exists(box.root() / "evil.txt"));
    EXPECT_FALSE(stdfs::exists(box.root() / "up.txt"));

    EXPECT_EQ(toDiskPath("/img/a.png"), FileSystem::packageRoot() + "img/a.png");
    EXPECT_EQ(FileSystem::extractPackageFile("img/a.png"), FileSystem::packageRoot() + "img/a.png");
    // Only package paths can be extracted; a path in another area gives an empty string.
    EXPECT_EQ(FileSystem::extractPackageFile("user://user/x"), "");
    EXPECT_EQ(toDiskPath("missing.txt"), "");
    writeAll(box.tmp() / "t.bin", "t");
    EXPECT_EQ(toDiskPath("user://tmp/t.bin"), FileSystem::tmpRoot() + "t.bin");
    // Outside the package area the disk path is returned only when the file exists.
    EXPECT_EQ(toDiskPath("user://tmp/none"), "");
}

TEST(FsPathTest, ExtractionOfADamagedEntryFails) {
    FsSandbox box;
    LogCapture log;
    writeZip(box.base() / "p.zip", {{"bad.txt", "DAMAGE-ME-CONTENT", true}});
    damageStoredContent(box.base() / "p.zip", "DAMAGE-ME-CONTENT");
    ASSERT_TRUE(FileSystem::loadArchive((box.base() / "p.zip").string()));
    std::string disk;
    EXPECT_FALSE(extractPackageEntry("bad.txt", disk));
    EXPECT_FALSE(stdfs::exists(box.package() / "bad.txt"));
    // The entry is in the index, so the failure is logged as a read error and not as a missing
    // file.
    EXPECT_TRUE(log.contains("ERROR", "staticUnzipFile read fail: [bad.txt]"));
}

TEST(FsPathTest, TemporaryNamesAreDistinct) {
    FsSandbox box;
    std::string disk1, script1, disk2, script2;
    FileSystem::makeTempFilePath(&disk1, &script1, ".png");
    FileSystem::makeTempFilePath(&disk2, &script2, ".png");
    EXPECT_NE(script1, script2);
    EXPECT_TRUE(script1.starts_with("user://tmp/tmp_"));
    EXPECT_TRUE(script1.ends_with(".png"));
    EXPECT_EQ(disk1, FileSystem::tmpRoot() + script1.substr(11));
    EXPECT_EQ(FsPath(script1).diskPath, disk1);
    // Only a name is made; the file is left for the caller to create.
    EXPECT_FALSE(stdfs::exists(disk1));
    // Either output may be null when the caller needs just one form.
    FileSystem::makeTempFilePath(nullptr, &script1, "/../../x");
    EXPECT_EQ(script1.find('/', 11), std::string::npos);  // an extension never adds a folder
    FileSystem::makeTempFilePath(&disk1, nullptr, "");
    EXPECT_TRUE(disk1.starts_with(FileSystem::tmpRoot() + "tmp_"));
}

}  // namespace
}  // namespace larch

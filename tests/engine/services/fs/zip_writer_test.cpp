// The game-package writer: a folder packed and read back through the engine's own ZIP reader,
// and the failures that leave no package claimed as written.
#include "engine/services/fs/zip_package.h"
#include "engine/services/fs/zip_writer.h"

#include "fs_test_support.h"

#include <fstream>

namespace larch {
namespace {

using namespace fstest;

// Creates the parent folders first, so a nested name such as "a/deep/data.bin" needs no setup. The
// stream is a temporary, closed when its statement ends, so the bytes are in the file before a
// test lists or packs it.
void writeText(const stdfs::path& path, const std::string& text) {
    stdfs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// An absent entry gives "<absent>" and an empty one gives "", so the two can't be confused. The
// string is built from pointer and size, which keeps zero bytes.
std::string entryText(ZipPackage& package, std::string_view name) {
    std::optional<DataBuffer> bytes = package.read(name);
    if (!bytes) return "<absent>";
    return std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size());
}

TEST(ZipWriterTest, FolderIsPackedInNameOrderAndReadsBack) {
    FsSandbox box;
    const stdfs::path folder = box.base() / "game";
    writeText(folder / "game.js", "record('hi');");
    writeText(folder / "b/empty.txt", "");
    // The explicit length of 3 matters: without it the string would end at the leading zero byte
    // and be empty.
    writeText(folder / "a/deep/data.bin", std::string("\0\1\2", 3));
    stdfs::create_directories(folder / "no-files");

    // A link to nothing is left out of the listing and does not make it fail.
    stdfs::create_symlink("nowhere", folder / "dangling");
    // A failed listing becomes an empty list, which the name comparison below then reports.
    const std::vector<ZipSourceFile> files = listZipFolderFiles(folder).value_or(std::vector<ZipSourceFile>{});
    std::vector<std::string> names;
    for (const ZipSourceFile& file : files) names.push_back(file.name);
    EXPECT_EQ(names, (std::vector<std::string>{"a/deep/data.bin", "b/empty.txt", "game.js"}));

    const std::string zipPath = (box.base() / "game.zip").string();
    std::string error;
    ASSERT_TRUE(writeZipPackage(zipPath, files, &error)) << error;
    ZipPackage package;
    ASSERT_TRUE(package.openFile(zipPath));
    EXPECT_EQ(package.entryCount(), 3u);
    EXPECT_EQ(entryText(package, "game.js"), "record('hi');");
    EXPECT_EQ(entryText(package, "b/empty.txt"), "");
    EXPECT_EQ(entryText(package, "a/deep/data.bin"), std::string("\0\1\2", 3));
}

TEST(ZipWriterTest, ChosenFilesTakeTheirGivenNames) {
    FsSandbox box;
    writeText(box.base() / "main.js", "1 + 1;");
    const std::string zipPath = (box.base() / "one.zip").string();
    // Each pair is the name inside the package, then the file on disk.
    const ZipSourceFile files[] = {{"game.js", box.base() / "main.js"}};
    ASSERT_TRUE(writeZipPackage(zipPath, files));
    ZipPackage package;
    ASSERT_TRUE(package.openFile(zipPath));
    EXPECT_EQ(entryText(package, "game.js"), "1 + 1;");
    EXPECT_FALSE(package.contains("main.js"));
}

TEST(ZipWriterTest, FailuresNameWhatFailed) {
    FsSandbox box;
    writeText(box.base() / "ok.js", "ok");
    // The readable file comes first, so packing fails partway through the list. The error gives
    // the path on disk, not the entry name.
    const ZipSourceFile missing[] = {{"ok.js", box.base() / "ok.js"}, {"gone.js", box.base() / "gone.js"}};
    std::string error;
    EXPECT_FALSE(writeZipPackage((box.base() / "p.zip").string(), missing, &error));
    EXPECT_EQ(error, "cannot pack " + (box.base() / "gone.js").string());

    // With no files to pack, only opening the output can fail; the writer does not create its
    // folder.
    const std::string unwritable = (box.base() / "no-such-folder" / "p.zip").string();
    EXPECT_FALSE(writeZipPackage(unwritable, {}, &error));
    EXPECT_EQ(error, "cannot write " + unwritable);

    EXPECT_FALSE(listZipFolderFiles(box.base() / "absent", &error));
    EXPECT_EQ(error, (box.base() / "absent").string() + ": No such file or directory");
    // A link that loops names itself, where the listing threw.
    writeText(box.base() / "looped/game.js", "1;");
    // The target is relative to the link's own folder, so the link points to itself. Unlike the
    // dangling link, it fails the whole listing.
    stdfs::create_symlink("spin", box.base() / "looped/spin");
    EXPECT_FALSE(listZipFolderFiles(box.base() / "looped", &error));
    EXPECT_EQ(error, (box.base() / "looped/spin").string() + ": Too many levels of symbolic links");
}

}  // namespace
}  // namespace larch

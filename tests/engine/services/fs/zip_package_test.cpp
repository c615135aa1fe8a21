// ZIP packages and the mounted list: index rules, mount order, damage, RC4, limits and threads.
#include "engine/services/fs/rc4.h"
#include "engine/services/fs/zip_package_list.h"

#include "fs_test_support.h"

#include <atomic>
#include <cstring>

namespace larch {
namespace {

using namespace fstest;

// Tests the package layer from the bottom up: the RC4 transform, one ZipPackage with its index and
// limits, and ZipPackageList, which asks its packages in mount order. Some list tests use a local
// list, others the shared one behind FileSystem, which FsSandbox empties before and after each
// test. The tests write real ZIP files, damage or encipher their bytes where needed, and only then
// open them. This helper loads such a file into the buffer that openMemory takes.
DataBuffer fileBytes(const stdfs::path& path) {
    std::string s = readAll(path);
    DataBuffer b;
    b.assign(s.data(), s.size());
    return b;
}

TEST(Rc4Test, PublishedVectorsAndRoundTrip) {
    std::string text = "Plaintext";
    // The transform works in place, so the span must cover the string's own bytes and the length
    // never changes.
    std::span<uint8_t> bytes(reinterpret_cast<uint8_t*>(text.data()), text.size());
    rc4Transform(bytes, "Key");
    EXPECT_EQ(text, "\xBB\xF3\x16\xE8\xD9\x40\xAF\x0A\xD3");
    // RC4 XORs the data with a key stream, so a second run with the same key restores the text.
    // This holds only if each call starts the stream afresh.
    rc4Transform(bytes, "Key");
    EXPECT_EQ(text, "Plaintext");
    std::string attack = "Attack at dawn";
    rc4Transform({reinterpret_cast<uint8_t*>(attack.data()), attack.size()}, "Secret");
    EXPECT_EQ(attack, "\x45\xA0\x1F\x64\x5F\xC3\x5B\x38\x35\x52\x54\x4B\x9B\xF5");
}

TEST(ZipPackageTest, IndexSkipsDirectoriesAndKeepsTheFirstDuplicate) {
    FsSandbox box;
    writeZip(box.base() / "a.zip", {{"img/", ""},
                                    {"img/a.png", "first"},
                                    {"img/a.png", "second"},
                                    {"empty.txt", ""},
                                    {std::string(3000, 'n'), "long name"}});
    ZipPackage package;
    ASSERT_TRUE(package.openFile((box.base() / "a.zip").string()));
    // Five entries were written: the directory img/ and the second img/a.png are left out, which
    // leaves three.
    EXPECT_EQ(package.entryCount(), 3u);
    EXPECT_FALSE(package.contains("img/"));
    EXPECT_FALSE(package.contains("img"));
    // Names are compared case-sensitively.
    EXPECT_FALSE(package.contains("IMG/a.png"));
    EXPECT_EQ(asText(*package.read("img/a.png")), "first");
    EXPECT_EQ(asText(*package.read(std::string(3000, 'n'))), "long name");

    // An empty entry is a successful read with a valid pointer, unlike the empty optional that a
    // missing or damaged one gives.
    auto empty = package.read("empty.txt");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->size(), 0u);
    ASSERT_NE(empty->data(), nullptr);
    EXPECT_EQ(empty->data()[0], 0);

    auto bytes = package.read("img/a.png");
    // One byte past the size is readable and zero, so callers may treat the data as a C string.
    EXPECT_EQ(bytes->data()[bytes->size()], 0);
    EXPECT_FALSE(package.read("missing"));
    EXPECT_EQ(package.getEntryInfo("img/a.png").size, 5u);
    EXPECT_EQ(package.getEntryInfo("img/a.png").dosDateTime, 0x5A8B6C21u);
    package.close();
    // A closed package answers like an empty one; asking for an unknown entry gives a size of 0
    // and not a failure.
    EXPECT_FALSE(package.contains("img/a.png"));
    EXPECT_EQ(package.getEntryInfo("img/a.png").size, 0u);
}

TEST(ZipPackageTest, MemoryOpenAndBadInput) {
    FsSandbox box;
    writeZip(box.base() / "a.zip", {{"x.txt", std::string(10000, 'x')}});
    ZipPackage package;
    ASSERT_TRUE(package.openMemory(fileBytes(box.base() / "a.zip")));
    EXPECT_EQ(package.read("x.txt")->size(), 10000u);
    EXPECT_FALSE(package.openMemory(DataBuffer()));
    // A failed open also drops the package that was open before, so the old entries do not stay
    // reachable.
    EXPECT_FALSE(package.isOpen());
    DataBuffer junk;
    // Starts with the signature of a ZIP local header, so a check of the first bytes alone would
    // accept it.
    const std::string_view junkBytes = "PK\x03\x04 not really a zip file at all";
    junk.assign(junkBytes.data(), junkBytes.size());
    EXPECT_FALSE(package.openMemory(std::move(junk)));
    EXPECT_FALSE(package.openFile((box.base() / "missing.zip").string()));
}

TEST(ZipPackageTest, EntriesOverTheSizeLimitReadAsAbsent) {
    FsSandbox box;
    LogCapture log;
    writeZip(box.base() / "a.zip", {{"big.bin", std::string(4096, 'b')}, {"small.bin", "s"}});
    ZipPackageList list;
    list.setMaxEntrySize(1000);
    ASSERT_TRUE(list.add((box.base() / "a.zip").string()));
    // The index answers contains, so an entry can be listed and still be refused by read. Callers
    // must check the result of read itself.
    EXPECT_TRUE(list.contains("big.bin"));
    EXPECT_FALSE(list.read("big.bin"));
    EXPECT_TRUE(list.read("small.bin"));
    EXPECT_TRUE(log.contains("ERROR", "zip entry [big.bin] declares 4096 bytes, over the limit"));
}

TEST(ZipPackageListTest, MountOrderAndDamagedEntriesFallThrough) {
    FsSandbox box;
    writeZip(box.base() / "first.zip", {{"same.txt", "FIRST-COPY-OF-SAME", true}, {"only1.txt", "1"}});
    writeZip(box.base() / "second.zip", {{"same.txt", "second copy"}, {"only2.txt", "2"}});
    ZipPackageList list;
    ASSERT_TRUE(list.add((box.base() / "first.zip").string()));
    ASSERT_TRUE(list.add((box.base() / "second.zip").string()));
    EXPECT_EQ(asText(*list.read("same.txt")), "FIRST-COPY-OF-SAME");
    EXPECT_EQ(asText(*list.read("only2.txt")), "2");

    ZipPackageList damaged;
    // The file is damaged after the first list has read it, and a second list then opens the
    // changed file. Its index is untouched, so both packages mount.
    damageStoredContent(box.base() / "first.zip", "FIRST-COPY-OF-SAME");
    ASSERT_TRUE(damaged.add((box.base() / "first.zip").string()));
    ASSERT_TRUE(damaged.add((box.base() / "second.zip").string()));
    EXPECT_TRUE(damaged.contains("same.txt"));
    // The CRC of the first copy fails, so the read moves on to the next package that holds the
    // name.
    EXPECT_EQ(asText(*damaged.read("same.txt")), "second copy");
    // FIRST-COPY-OF-SAME has 18 characters and second copy has 11. A caller that announces a size
    // before reading needs the readable form, or it would promise 18 bytes and deliver 11.
    EXPECT_EQ(damaged.getEntryInfo("same.txt").size, 18u);  // answered from the first index
    ASSERT_TRUE(damaged.getReadableEntryInfo("same.txt"));
    EXPECT_EQ(damaged.getReadableEntryInfo("same.txt")->size, 11u) << "the copy that can be read";
    EXPECT_FALSE(damaged.getReadableEntryInfo("missing.txt"));
    // Damage is judged for each entry, so the rest of the package stays usable.
    EXPECT_EQ(asText(*damaged.read("only1.txt")), "1");

    EXPECT_EQ(list.size(), 2u);
    list.clear();
    EXPECT_EQ(list.size(), 0u);
    EXPECT_FALSE(list.contains("same.txt"));
}

TEST(ZipPackageTest, ReadabilityIsCheckedWithoutReadingWholeAndRemembered) {
    FsSandbox box;
    writeZip(box.base() / "a.zip", {{"bad.txt", "DAMAGED-ENTRY-CONTENT", true},
                                    {"good.txt", std::string(200'000, 'g')},
                                    {"big.bin", std::string(4096, 'b')},
                                    {"empty.txt", ""}});
    damageStoredContent(box.base() / "a.zip", "DAMAGED-ENTRY-CONTENT");
    ZipPackage package;
    package.setMaxEntrySize(100'000);
    ASSERT_TRUE(package.openFile((box.base() / "a.zip").string()));
    EXPECT_FALSE(package.isReadable("bad.txt"));
    // 200000 bytes against the limit of 100000 set before opening; the data itself is intact.
    EXPECT_FALSE(package.isReadable("good.txt")) << "over the entry limit";
    EXPECT_FALSE(package.isReadable("missing"));
    EXPECT_TRUE(package.isReadable("big.bin"));
    EXPECT_TRUE(package.isReadable("empty.txt"));
    EXPECT_TRUE(package.contains("bad.txt")) << "the index still names it";
    // Asked after isReadable has already answered, so both calls must agree on the damaged entry.
    EXPECT_FALSE(package.read("bad.txt"));
    EXPECT_EQ(package.read("big.bin")->size(), 4096u);

    // With its limit left alone, a new package accepts the same 200000-byte entry, which shows
    // that the limit caused the refusal above.
    ZipPackage fresh;
    ASSERT_TRUE(fresh.openFile((box.base() / "a.zip").string()));
    EXPECT_TRUE(fresh.isReadable("good.txt"));
    EXPECT_EQ(fresh.read("good.txt")->size(), 200'000u);
}

TEST(ZipPackageListTest, FailedAddsLeaveTheListUnchanged) {
    FsSandbox box;
    writeAll(box.base() / "junk.zip", "not a zip");
    ZipPackageList list;
    // The failures differ: a file that is no ZIP, a missing absolute path, a relative name found
    // nowhere and an empty name.
    EXPECT_FALSE(list.add((box.base() / "junk.zip").string()));
    EXPECT_FALSE(list.add((box.base() / "none.zip").string()));
    EXPECT_FALSE(list.add("none.zip"));
    EXPECT_FALSE(list.add(""));
    EXPECT_EQ(list.size(), 0u);
}

TEST(ZipPackageListTest, RelativePathsComeFromPackagesThenTheBundle) {
    FsSandbox box;
    writeZip(box.bundle() / "plugin.zip", {{"plugin.js", "plugin()"}});
    writeZip(box.base() / "inner.zip", {{"inner.txt", "in"}});
    writeZip(box.base() / "outer.zip", {{"nested/inner.zip", readAll(box.base() / "inner.zip")}});
    ZipPackageList plugin;
    // Nothing is mounted yet, so the relative name can only be found in the bundle folder.
    ASSERT_TRUE(plugin.add("plugin.zip"));
    EXPECT_EQ(asText(*plugin.read("plugin.js")), "plugin()");
    plugin.clear();

    ASSERT_TRUE(FileSystem::loadArchive((box.base() / "outer.zip").string()));
    // outer.zip has to be mounted first, because this path names an entry inside it. The inner
    // package is then mounted from those bytes.
    ASSERT_TRUE(FileSystem::loadArchive("nested/inner.zip"));
    EXPECT_EQ(asText(FileSystem::readFromArchives("inner.txt")), "in");
}

TEST(ZipPackageListTest, EncipheredPackagesMountOnlyWithTheirKey) {
    FsSandbox box;
    writeZip(box.base() / "plain.zip", {{"secret.txt", "deciphered"}});
    std::string bytes = readAll(box.base() / "plain.zip");
    // The whole file is enciphered, index included, so without the right key there is nothing to
    // mount.
    rc4Transform({reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()}, "game-key");
    writeAll(box.base() / "enc.zip", bytes);
    writeAll(box.bundle() / "enc.zip", bytes);

    // The key is set before loading, as the bytes are deciphered when a package is opened.
    FileSystem::setArchiveKey("wrong-key");
    EXPECT_FALSE(FileSystem::loadArchive((box.base() / "enc.zip").string()));
    FileSystem::setArchiveKey("");
    EXPECT_FALSE(FileSystem::loadArchive((box.base() / "enc.zip").string()));
    // Neither failed attempt may leave a package in the list.
    EXPECT_EQ(FileSystem::archives().size(), 0u);

    FileSystem::setArchiveKey("game-key");
    ASSERT_TRUE(FileSystem::loadArchive((box.base() / "enc.zip").string()));  // absolute, still deciphered
    ASSERT_TRUE(FileSystem::loadArchive("enc.zip"));                           // from the bundle
    // The same content mounted from two places counts as two packages.
    EXPECT_EQ(FileSystem::archives().size(), 2u);
    EXPECT_EQ(asText(FileSystem::readFile("secret.txt", true)), "deciphered");
    FileSystem::unloadArchives();
    EXPECT_FALSE(FileSystem::isInArchive("secret.txt"));
}

TEST(ZipPackageListTest, FourThreadsReadTheMountedPackages) {
    FsSandbox box;
    std::vector<ZipEntrySpec> first, second;
    for (int i = 0; i < 16; ++i) {
        // Length and letter both depend on i, so bytes from a wrong entry or package cannot pass
        // as right.
        first.push_back({"a/" + std::to_string(i) + ".txt", std::string(2000 + i, static_cast<char>('a' + i))});
        second.push_back({"b/" + std::to_string(i) + ".txt", std::string(3000 + i, static_cast<char>('A' + i))});
    }
    writeZip(box.base() / "first.zip", first);
    writeZip(box.base() / "second.zip", second);
    ASSERT_TRUE(FileSystem::loadArchive((box.base() / "first.zip").string()));
    FileSystem::setArchiveKey("");
    ASSERT_TRUE(FileSystem::loadArchive((box.base() / "second.zip").string()));

    // The threads only count mismatches, and the one expectation runs on the main thread at the
    // end.
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &mismatches] {
            for (int round = 0; round < 40; ++round) {
                // The threads start at entries 0, 5, 10 and 15 and wrap at 16: thread 3 in round 1
                // reads (1 + 15) % 16 = 0. Forty rounds take each thread through all entries at
                // least twice, with overlaps between threads.
                int i = (round + t * 5) % 16;
                std::string a = "a/" + std::to_string(i) + ".txt";
                std::string b = "b/" + std::to_string(i) + ".txt";
                DataBuffer ra = FileSystem::readFile(a, false);
                // The b entries exist only in the second package, so each of these lookups has to
                // pass the first one.
                DataBuffer rb = FileSystem::readFromArchives(b);
                if (asText(ra) != std::string(2000 + i, static_cast<char>('a' + i))) ++mismatches;
                if (asText(rb) != std::string(3000 + i, static_cast<char>('A' + i))) ++mismatches;
                if (!FileSystem::isInArchive(b) || FileSystem::getEntryInfo(a).size != 2000u + i) ++mismatches;
            }
        });
    }
    // Joining comes before the count is read and before the sandbox unmounts the packages that the
    // threads use.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
}  // namespace larch

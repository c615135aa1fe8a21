/*
 * Checks where the locator says a resource URL should be read from: preload folder, bundle,
 * mounted package, cached download or the network. Each test lays files out under one temporary
 * folder, puts URLs to a locator and compares the status, path or URL in its answer. The work
 * directory, the mounted archives and the LARCH_BUNDLE_DIR variable belong to the whole process,
 * so the fixture sets them before a test and undoes them after. A locator remembers its answers,
 * so a file must be in place before its URL is first asked for.
 */
#include "engine/core/platform_files.h"
#include "engine/services/fs/file_system.h"
#include "engine/services/network/resource_locator.h"

#include "tests/engine/services/fs/fs_test_support.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace larch {
namespace {

class ResourceLocatorTest : public ::testing::Test {
protected:
    // A failed ASSERT here also skips the test body, so no test runs against a folder that could
    // not be made.
    void SetUp() override {
        ASSERT_FALSE(!folder.valid());
        FileSystem::setWorkDirectory(folder.file("root"));
        ::setenv("LARCH_BUNDLE_DIR", (folder.file("bundle")).c_str(), 1);
        // Given without a trailing slash, while the tests append names straight to preloadPath(),
        // which must therefore end in one.
        locator.setPreloadPath((folder.file("preload")).c_str());
        locator.setGameUrl("http://cdn/game/index.html");
        // A clock that stands at 1000 makes freshness exact: a copy saved at 990 is 10 old,
        // whenever the test runs.
        locator.setClock([] { return int64_t{1000}; });
    }
    void TearDown() override {
        ::unsetenv("LARCH_BUNDLE_DIR");
        // A package left mounted would go on answering in the tests that follow.
        FileSystem::unloadArchives();
        FileSystem::reset();
    }
    // ASSERT leaves only this helper: a failed write is recorded, but the calling test goes on.
    void put(const std::string& relative, const std::string& text = "x") {
        const std::string path = folder.file(relative);
        ASSERT_TRUE(IOSPlatform::makeParentDirectories(path));
        ASSERT_TRUE(IOSPlatform::writeFile(path, text.data(), text.size()));
    }
    ResourceLocation find(const std::string& url) {
        ResourceLocation location;
        locator.resolve(url, location);
        return location;
    }

    larch::testing::TempFolder folder{"network"};
    ResourceLocator locator{0};
};

// The base URL is the game URL up to its last slash, and the cache directory is the same text with
// "://" turned into "/".
TEST_F(ResourceLocatorTest, BaseUrlGameDirectoryAndRelativePaths) {
    EXPECT_EQ(locator.baseUrl(), "http://cdn/game/");
    EXPECT_EQ(locator.gameCacheDirectory(), "http/cdn/game/");
    EXPECT_EQ(find("res/a.png").url, "http://cdn/game/res/a.png");
    EXPECT_EQ(locator.gameRelativePath("http/cdn/game/res/a.png"), "res/a.png");
    EXPECT_EQ(locator.gameRelativePath("http/other/res/a.png"), "http/other/res/a.png");
    ResourceLocator noGame(0);
    // With no game URL set there is no folder to strip, so only the last name of the path is left.
    EXPECT_EQ(noGame.gameRelativePath("http/other/res/a.png"), "a.png");
}

TEST_F(ResourceLocatorTest, PreloadFolderFirstByCachePathThenByRelativeName) {
    put("preload/res/a.png");
    EXPECT_EQ(find("res/a.png").status, ResourceLocation::kPreload);
    EXPECT_EQ(find("res/a.png").path, locator.preloadPath() + "res/a.png");
    // Both places hold b.png, so the path shows which one wins. A new name is needed because the
    // answer for res/a.png is already remembered.
    put("preload/http/cdn/game/res/b.png");
    put("preload/res/b.png");
    EXPECT_EQ(find("res/b.png").path, locator.preloadPath() + "http/cdn/game/res/b.png");
}

TEST_F(ResourceLocatorTest, BundleAndOtherHostsByTheirWholeCachePath) {
    put("bundle/game/res/c.png");
    EXPECT_EQ(find("res/c.png").status, ResourceLocation::kBundle);
    EXPECT_EQ(find("res/c.png").path, "game/res/c.png");
    // A file of another host lies in the bundle under its whole cache path, http/other/d.png,
    // still below "game/".
    put("bundle/game/http/other/d.png");
    EXPECT_EQ(find("http://other/d.png").status, ResourceLocation::kBundle);
    EXPECT_EQ(find("http://other/d.png").path, "game/http/other/d.png");
}

TEST_F(ResourceLocatorTest, MountedPackagesByGameRelativeNameUntilReset) {
    fstest::writeZip(folder.file("game.zip"), {{"res/p.png", "png"}, {"http/other/x.png", "x"}});
    ASSERT_TRUE(FileSystem::loadArchive(folder.file("game.zip")));
    EXPECT_EQ(find("res/p.png").status, ResourceLocation::kPackage);
    EXPECT_EQ(find("res/p.png").path, "res/p.png");
    EXPECT_EQ(find("http://other/x.png").status, ResourceLocation::kPackage);
    ResourceLocator modeOne(1);
    modeOne.setGameUrl("http://cdn/game/index.html");
    ResourceLocation location;
    modeOne.resolve("res/p.png", location);
    EXPECT_EQ(location.status, ResourceLocation::kPackage);

    locator.reset();  // unmounts every package
    EXPECT_FALSE(FileSystem::isInArchive("res/p.png"));
    // A new locator remembers nothing, so its answer comes from a search made after the packages
    // were unmounted.
    ResourceLocator after(0);
    after.setGameUrl("http://cdn/game/index.html");
    after.resolve("res/p.png", location);
    EXPECT_EQ(location.status, ResourceLocation::kDownload);
}

// Local files are found by their decoded names; escapes that would leave the game's folder find
// nothing there (the URL is then fetched as it is, over the network).
TEST_F(ResourceLocatorTest, EscapedNamesAreDecodedBeforeLocalFilesAreSought) {
    put("bundle/game/data/my file.json");
    // The three bytes are the UTF-8 form that %E4%B8%AD decodes to.
    put("bundle/game/data/\xe4\xb8\xad.json");
    put("bundle/secret.json");
    put("preload/res/b c.png");
    EXPECT_EQ(find("data/my%20file.json").path, "game/data/my file.json");
    EXPECT_EQ(find("data/%E4%B8%AD.json").status, ResourceLocation::kBundle);
    EXPECT_EQ(find("res/b%20c.png").path, locator.preloadPath() + "res/b c.png");
    // Decoded, the first is data/../../secret.json, which from bundle/game leads to
    // bundle/secret.json. That file exists, so a locator that followed the path would answer
    // kBundle.
    for (const char* climbing : {"data%2f..%2f..%2fsecret.json", "data/..%2f..%2fsecret.json", "..%2fsecret.json"}) {
        EXPECT_EQ(find(climbing).status, ResourceLocation::kDownload) << climbing;
    }

    fstest::writeZip(folder.file("pkg.zip"), {{"data/my file.json", "p"}});
    ASSERT_TRUE(FileSystem::loadArchive(folder.file("pkg.zip")));
    // The bundle holds this name too, yet a locator built with 2 answers from the package, under
    // the decoded name.
    ResourceLocator packaged(2);
    packaged.setGameUrl("http://cdn/game/index.html");
    ResourceLocation location;
    packaged.resolve("data/my%20file.json", location);
    EXPECT_EQ(location.status, ResourceLocation::kPackage);
    EXPECT_EQ(location.path, "data/my file.json");
}

TEST_F(ResourceLocatorTest, CacheFilesNeedAFreshSidecar) {
    put("root/http/cdn/game/nosidecar.png");
    // A body without its "#header" file does not count as cached, though the answer still carries
    // the path of the cache file.
    const ResourceLocation bare = find("nosidecar.png");
    EXPECT_EQ(bare.status, ResourceLocation::kDownload);
    EXPECT_EQ(bare.path, FileSystem::getRoot() + "http/cdn/game/nosidecar.png");

    put("root/http/cdn/game/fresh.png", "body");
    // The age is 1000 - 990 = 10, below the max-age of 60, so the copy is fresh.
    put("root/http/cdn/game/fresh.png#header", "Cache-Control: max-age=60\r\nLarch-Save-Time: 990\r\n"
                                              "Content-Type: image/png; charset=x-bin\r\n");
    EXPECT_EQ(find("fresh.png").status, ResourceLocation::kCached);
    EXPECT_EQ(locator.getCachedCharset("fresh.png"), "x-bin");
    // The copy's headers as the server sent them, without the cache's own bookkeeping.
    EXPECT_EQ(locator.getCachedHeadersJson("http://cdn/game/fresh.png"),
              R"({"Cache-Control":"max-age=60","Content-Type":"image/png; charset=x-bin"})");
    EXPECT_EQ(locator.getCachedHeadersJson("nosidecar.png"), "{}");
    EXPECT_EQ(locator.getCachedCharset("elsewhere.png"), "");
}

TEST_F(ResourceLocatorTest, AnswersAreRememberedAndDownloadsMarkedCached) {
    const ResourceLocation first = find("late.png");
    EXPECT_EQ(first.status, ResourceLocation::kDownload);
    put("preload/late.png");
    EXPECT_EQ(find("late.png").status, ResourceLocation::kDownload);  // the memo answers
    // Nothing was stored below root for this name, so kCached can only come from the mark on the
    // remembered answer.
    locator.markCached("http://cdn/game/late.png");
    EXPECT_EQ(find("late.png").status, ResourceLocation::kCached);
    ResourceLocation none;
    EXPECT_FALSE(locator.lookup("", none));
}

// A download whose stored answer asks to be checked before each use stays "download", so that
// the next request asks the server again; other answers are taken as cached.
TEST_F(ResourceLocatorTest, ADownloadThatMustBeCheckedAgainIsNotMarkedCached) {
    struct Case {
        const char* name;
        const char* headers;
        int status;
    };
    for (const Case& c : {Case{"a.png", "Cache-Control: no-cache\r\n", ResourceLocation::kDownload},
                          Case{"b.png", "Cache-Control: public, no-store\r\n", ResourceLocation::kDownload},
                          Case{"c.png", "Pragma: no-cache\r\n", ResourceLocation::kDownload},
                          Case{"d.png", "Cache-Control: max-age=0\r\n", ResourceLocation::kCached},
                          Case{"e.png", "Content-Type: image/png\r\n", ResourceLocation::kCached}}) {
        // Asking first puts kDownload in the memo. The body and headers are written next, as after
        // a download, and markCached then decides by those headers.
        EXPECT_EQ(find(c.name).status, ResourceLocation::kDownload) << c.name;
        put(std::string("root/http/cdn/game/") + c.name, "body");
        put(std::string("root/http/cdn/game/") + c.name + "#header", c.headers);
        locator.markCached(std::string("http://cdn/game/") + c.name);
        EXPECT_EQ(find(c.name).status, c.status) << c.name;
    }
}

TEST_F(ResourceLocatorTest, ModeOneUsesNeitherPreloadNorBundleNorCache) {
    ResourceLocator modeOne(1);
    modeOne.setPreloadPath((folder.file("preload")).c_str());
    modeOne.setGameUrl("http://cdn/game/index.html");
    put("preload/res/a.png");
    put("bundle/game/res/a.png");
    put("root/http/cdn/game/res/a.png");
    put("root/http/cdn/game/res/a.png#header", "ETag: x\r\nCache-Control: public\r\n");
    ResourceLocation location;
    modeOne.resolve("res/a.png", location);
    EXPECT_EQ(location.status, ResourceLocation::kDownload);
    // The fixture's locator finds the same file, which shows that modeOne passed over files that
    // were really there.
    EXPECT_EQ(find("res/a.png").status, ResourceLocation::kPreload);
}

}  // namespace
}  // namespace larch

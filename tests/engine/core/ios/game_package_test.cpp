// A game started from its package in runtime mode 1: the package mounted, game.json's orientation
// and subpackage host applied, the plugin run once from a package mounted only for the launch, and
// the game's main script read from the package; and how each of these fails.
#include "tests/engine/core/ios/larch_native_test_support.h"

#include "engine/core/ios/screen_record.h"
#include "engine/services/fs/file_system.h"

#include <algorithm>
#include <array>
#include <tuple>

namespace larch::playertest {
namespace {

using Lines = std::vector<std::string>;

class GamePackageTest : public LarchNativeFixture {
protected:
    std::string writePackage(const std::string& name, const std::vector<ZipEntry>& entries) {
        const std::string path = root + "/" + name;
        writeTestZip(path, entries);
        return path;
    }

    // What a host does until the mini-game adapter runs the game itself: the package's game.js.
    int orientation() { return player().screenRecord().statusBarOrientation(); }

    size_t countPluginLines() {
        std::lock_guard guard(logLock);
        return static_cast<size_t>(std::count_if(logLines.begin(), logLines.end(), [](const std::string& line) {
            return line.find("plugin") != std::string::npos;
        }));
    }
};

TEST_F(GamePackageTest, PackageStartsWithItsOrientationPluginAndGameScript) {
    const std::string game = writePackage(
        "game.zip", {{"game.json", "{\"deviceOrientation\":\"landscape\",\"subpackagesurl\":\"https://cdn.test/{{GAME_ID}}/\"}"},
                     {"game.js", "record('game ' + typeof pluginLoaded + ' ' + typeof larch_native);"}});
    // The plugin still sees the engine; the game, started by the adapter, sees what the plugin left.
    const std::string plugin = writePackage(
        "plugin.zip", {{"plugin.js", "var pluginLoaded = true; record('plugin ' +"
                                     " JSON.parse(larch_native.getSystemInfo()).orientation + ' ' +"
                                     " larch_native.getOption('wx.packHost'));"}});
    environment.screen = {24, 32, 2};  // portrait, so that the package's landscape shows
    makeFacade();
    facade->setOption("wx.pluginPath", plugin);
    facade->setOption("wx.packHost", "{{JSON_SUBPACK_URL}}packs/{{GAME_ID}}");
    facade->setOption("wx.gameId", "g42");
    PlayerFixture::startGame(1, game);

    EXPECT_EQ(orientation(), kOrientationLandscapeRight);
    EXPECT_STREQ(Options::getString("wx.packHost"), "https://cdn.test/g42/packs/g42");
    // The plugin runs after the adapter and before "launch", which runs game.js; its cost is logged.
    EXPECT_EQ(take(), (Lines{"engine.init", "eval:larch://native/WAGame.js",
                             "js:plugin landscapeRight https://cdn.test/g42/packs/g42", "js:launch",
                             "js:game boolean undefined", "js:onResume"}));
    const std::string cost = loggedStartingWith("WARNING:load plugin cost ");
    EXPECT_EQ(cost.substr(cost.size() - 2), "ms") << cost;
    // The plugin package is gone after launch; the game package stays mounted.
    EXPECT_FALSE(FileSystem::isInArchive("plugin.js"));
    EXPECT_TRUE(FileSystem::isInArchive("game.json"));
}

TEST_F(GamePackageTest, OrientationTableAndTheDefaultOrientationSwitch) {
    const std::array<std::tuple<const char*, const char*, int>, 6> cases = {{
        {"portrait", "0", kOrientationPortrait},
        {"landscape", "0", kOrientationLandscapeRight},
        {"landscapeLeft", "0", kOrientationLandscapeLeft},
        {"landscapeRight", "0", kOrientationLandscapeRight},
        {"sideways", "0", kOrientationLandscapeLeft},   // not in the table: unchanged
        {"landscapeRight", "1", kOrientationLandscapeLeft},  // the host keeps its orientation
    }};
    makeFacade();
    for (const auto& [text, defaultOrientation, expected] : cases) {
        const std::string game =
            writePackage(std::string(text) + defaultOrientation + ".zip",
                         {{"game.json", std::string("{\"deviceOrientation\":\"") + text + "\"}"}});
        player().screenRecord().setStatusBarOrientation(kOrientationLandscapeLeft);
        Options::clear();
        Options::set("Entry", game);
        Options::set("defaultOrientation", defaultOrientation);
        context().systems().loadGameConfig(context());
        EXPECT_EQ(orientation(), expected) << text << " " << defaultOrientation;
        FileSystem::unloadArchives();
    }
}

TEST_F(GamePackageTest, SubpackageHostPlaceholders) {
    makeFacade();
    const std::string game = writePackage(
        "game.zip", {{"game.json", "{\"subpackagesurl\":\"x{{JSON_SUBPACK_URL}}\"}"}});
    struct HostCase {
        const char* packHost;  // null: not set
        const char* gameId;
        const char* expected;  // null: still not set
    };
    const std::array<HostCase, 4> cases = {{
        {"{{GAME_ID}}/a/{{GAME_ID}}", "7", "7/a/7"},
        {"{{GAME_ID}}/a/{{GAME_ID}}", nullptr, "{{GAME_ID}}/a/{{GAME_ID}}"},
        // A replacement holding the placeholder is not expanded again.
        {"{{JSON_SUBPACK_URL}}-{{JSON_SUBPACK_URL}}", nullptr, "x{{JSON_SUBPACK_URL}}-x{{JSON_SUBPACK_URL}}"},
        {nullptr, "7", nullptr},
    }};
    for (const HostCase& c : cases) {
        Options::clear();
        Options::set("Entry", game);
        if (c.packHost) Options::set("wx.packHost", c.packHost);
        if (c.gameId) Options::set("wx.gameId", c.gameId);
        context().systems().loadGameConfig(context());
        const char* host = Options::getString("wx.packHost");
        if (c.expected) {
            ASSERT_NE(host, nullptr);
            EXPECT_STREQ(host, c.expected);
        } else {
            EXPECT_EQ(host, nullptr);
        }
        FileSystem::unloadArchives();
    }
}

TEST_F(GamePackageTest, FailuresAreLoggedAndTheStartGoesOn) {
    const std::string noGameJson = writePackage("bare.zip", {{"game.js", "record('bare');"}});
    const std::string noPluginScript = writePackage("empty-plugin.zip", {{"readme.txt", "nothing"}});
    environment.screen = {24, 32, 2};
    makeFacade();
    facade->setOption("wx.pluginPath", noPluginScript);
    PlayerFixture::startGame(1, noGameJson);
    EXPECT_EQ(orientation(), kOrientationPortrait);  // no game.json: unchanged
    EXPECT_TRUE(logged("ERROR:load plugin(" + noPluginScript + ") failed"));
    EXPECT_EQ(loggedStartingWith("WARNING:load plugin cost"), "");
    EXPECT_FALSE(FileSystem::isInArchive("readme.txt"));
    EXPECT_EQ(records(), (Lines{"launch", "bare", "onResume"}));

    // A package that cannot be mounted, and a plugin path that names nothing.
    Options::set("Entry", root + "/missing.zip");
    context().systems().loadGameConfig(context());
    EXPECT_TRUE(logged("ERROR:load package(" + root + "/missing.zip) failed"));
    Options::set("wx.pluginPath", root + "/missing-plugin.zip");
    context().systems().loadPlugin(context());
    EXPECT_TRUE(logged("ERROR:load plugin package(" + root + "/missing-plugin.zip) failed"));
    Options::set("wx.pluginPath", "");
    const size_t before = logLines.size();
    context().systems().loadPlugin(context());
    EXPECT_EQ(logLines.size(), before);  // no plugin asked for: nothing to say
}

}  // namespace
}  // namespace larch::playertest

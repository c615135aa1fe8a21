// The headless host program: a few frames of the sample game, its printed callbacks and console
// lines, its timers over the frames, the PNG of the chosen frame, a game given as a package, and a
// page with a mini-game's canvas in runtime mode 2 with the GL batch option on and off, and the
// display-list sample with the native renderer option on and off.
#include "tests/engine/core/ios/larch_native_test_support.h"
#include "tests/support/png_reader.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

struct CliRun {
    int status = -1;
    std::string output;
};

// Runs the player with LARCH_HOME as given, from `workingFolder` when one is named.
CliRun cliRun(const std::string& arguments, const std::string& home, const std::string& workingFolder = "") {
    const std::string command = (workingFolder.empty() ? "" : "cd '" + workingFolder + "' && ") + "LARCH_HOME='" + home +
                                "' '" + LARCH_PLAYER_PROGRAM + "' " + arguments + " 2>/dev/null";
    CliRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buffer{};
    size_t read = 0;
    while ((read = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.output.append(buffer.data(), read);
    run.status = ::pclose(pipe);
    return run;
}

class CliTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(temp.valid()); }
    larch::testing::TempFolder temp{"cli"};
    std::string root = temp.path().string();
};

// Asked for, the usage goes to standard output and the run succeeds; a wrong option or a second
// entry still fails with it on standard error.
TEST_F(CliTest, HelpPrintsTheUsageAndSucceeds) {
    const CliRun help = cliRun("--frames 5 --help", root + "/home");
    EXPECT_EQ(help.status, 0) << help.output;
    EXPECT_EQ(help.output.rfind("usage: larch-player [--frames N]", 0), 0u) << help.output;
    for (const char* wrong : {"--frames", "--size 3 game", "one two", "--unknown game"}) {
        const CliRun run = cliRun(wrong, root + "/home");
        EXPECT_EQ(WEXITSTATUS(run.status), 2) << wrong;
        EXPECT_EQ(run.output, "") << wrong;
    }
}

TEST_F(CliTest, SampleRunsPrintsItsStateAndWritesTheChosenFrame) {
    const std::string png = root + "/frame.png";
    const CliRun run = cliRun("--frames 5 --screenshot 3:'" + png + "' --size 16x12 --scale 2 '" +
                                  std::string(LARCH_SAMPLES_DIR) + "/hello-frame'",
                              root + "/home");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("LarchRuntimeVersion:1.1.1(108e5cfb) x86_64\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("@onState {\"state\":\"starting\"}\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("hello-frame: game.js runs with wx, the engine hidden\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("frames: 5, presented: 5\n"), std::string::npos) << run.output;

    larch::testing::RgbaImage image;
    std::string error;
    ASSERT_TRUE(larch::testing::readPngFile(png, image, &error)) << error;
    EXPECT_EQ(image.width, 32u);
    EXPECT_EQ(image.height, 24u);
    // The game draws nothing: the frame is the player's cleared screen, transparent black.
    for (size_t i = 0; i < image.pixels.size(); ++i) ASSERT_EQ(image.pixels[i], 0) << "byte " << i;
}

// A plugin package whose script, run before the game with the engine's object in sight, prints the
// orientation the game package's game.json chose.
std::string orientationPlugin(const std::string& root) {
    const std::string plugin = root + "/plugin.zip";
    larch::playertest::writeTestZip(
        plugin, {{"plugin.js", "console.log('orientation ' + JSON.parse(larch_native.getSystemInfo()).orientation);"}});
    return plugin;
}

TEST_F(CliTest, SampleTimersFireOnTheirFrames) {
    const CliRun run = cliRun("--frames 70 --size 16x12 --option wx.pluginPath='" + orientationPlugin(root) + "' '" +
                                  std::string(LARCH_SAMPLES_DIR) + "/hello-frame'",
                              root + "/home");
    ASSERT_EQ(run.status, 0) << run.output;
    // The package's game.json turns the landscape screen upright.
    EXPECT_NE(run.output.find("orientation portrait\nhello-frame: game.js runs with wx"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("hello-frame: screen of 16x12 points at ratio 2\n"), std::string::npos) << run.output;
    const std::string timers = "hello-frame: tick 1 at frame 17\nhello-frame: tick 2 at frame 33\n"
                               "hello-frame: tick 3 at frame 49\nhello-frame: one second passed at frame 64\n"
                               "hello-frame: tick 4 at frame 65\nframes: 70, presented: 70\n";
    // The game-started call comes once, at the first frame with a drawn-frame rate, among the ticks.
    const std::string started = "@larchGameStarted -1\n";
    const size_t at = run.output.find(started);
    ASSERT_NE(at, std::string::npos) << run.output;
    std::string others = run.output;
    others.erase(at, started.size());
    EXPECT_EQ(others.find(started), std::string::npos) << run.output;
    EXPECT_NE(others.find(timers), std::string::npos) << run.output;
}

TEST_F(CliTest, PackageFileRunsWithItsConfiguration) {
    const std::string package = root + "/game.zip";
    larch::playertest::writeTestZip(
        package, {{"game.json", "{\"deviceOrientation\":\"landscapeLeft\"}"},
                  {"game.js", "console.log('packaged: ' + typeof wx.createCanvas);"}});
    const CliRun run = cliRun("--frames 2 --option wx.pluginPath='" + orientationPlugin(root) + "' '" + package + "'",
                              root + "/home");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("orientation landscapeLeft\npackaged: function\n"), std::string::npos) << run.output;

    const std::string noGame = root + "/no-game.zip";
    larch::playertest::writeTestZip(noGame, {{"game.json", "{}"}});
    EXPECT_NE(cliRun("--frames 2 '" + noGame + "'", root + "/home").status, 0);

    const std::string notAPackage = root + "/broken.zip";
    std::FILE* file = std::fopen(notAPackage.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("not a zip", file);
    std::fclose(file);
    EXPECT_NE(cliRun("--frames 2 '" + notAPackage + "'", root + "/home").status, 0);
}

// A page whose script takes the mini-game adapter's screen canvas and draws with its 2D context:
// red over the whole canvas, a blue square in its top left corner.
constexpr const char* kModeTwoPage = R"HTML(<html><body><script>
var canvas = wx.createCanvas();
var ctx = canvas.getContext('2d');
console.log('page: ' + canvas.width + 'x' + canvas.height + ' canvas, batching ' + larch_native.nativeGLBatch);
function frame() {
  ctx.fillStyle = '#ff0000';
  ctx.fillRect(0, 0, canvas.width, canvas.height);
  ctx.fillStyle = '#0000ff';
  ctx.fillRect(0, 0, 4, 4);
  requestAnimationFrame(frame);
}
requestAnimationFrame(frame);
</script></body></html>)HTML";

TEST_F(CliTest, ModeTwoPageDrawsTheMiniGameScreenCanvasWithAndWithoutBatching) {
    const std::string package = root + "/page.zip";
    larch::playertest::writeTestZip(package, {{"index.html", kModeTwoPage}});
    std::vector<uint8_t> pixels[2];
    for (int batching = 0; batching < 2; ++batching) {
        SCOPED_TRACE(batching ? "batching" : "not batching");
        const std::string png = root + "/page" + std::to_string(batching) + ".png";
        // The option from the command line reaches the engine through the facade's config.
        const CliRun run = cliRun("--mode 2 --frames 6 --size 16x12 --scale 2 --screenshot 5:'" + png +
                                      "' --option nativeGLBatch=" + (batching ? "yes" : "NO") + " '" + package + "'",
                                  root + "/home" + std::to_string(batching));
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find(std::string("page: 16x12 canvas, batching ") + (batching ? "true" : "false") + "\n"),
                  std::string::npos)
            << run.output;
        larch::testing::RgbaImage image;
        std::string error;
        ASSERT_TRUE(larch::testing::readPngFile(png, image, &error)) << error;
        ASSERT_EQ(image.width, 32u);
        ASSERT_EQ(image.height, 24u);
        const auto pixel = [&image](uint32_t x, uint32_t y) { return std::vector<uint8_t>(image.at(x, y), image.at(x, y) + 4); };
        // The canvas covers the screen at twice its size: the square is 8 pixels wide, top left.
        EXPECT_EQ(pixel(16, 12), (std::vector<uint8_t>{255, 0, 0, 255}));
        EXPECT_EQ(pixel(28, 20), (std::vector<uint8_t>{255, 0, 0, 255}));
        EXPECT_EQ(pixel(3, 3), (std::vector<uint8_t>{0, 0, 255, 255}));
        EXPECT_EQ(pixel(12, 3), (std::vector<uint8_t>{255, 0, 0, 255}));
        pixels[batching] = image.pixels;
    }
    EXPECT_TRUE(pixels[0] == pixels[1]);
}

// The display-list sample draws its scene only through the native renderer; without it the frame
// stays the player's cleared screen.
TEST_F(CliTest, NativeRenderOptionFromTheCommandLineChoosesTheDisplayListRenderer) {
    const struct {
        const char* value;
        std::vector<uint8_t> corner;
    } cases[] = {
        {"YES", {0x20, 0x30, 0x40, 255}},
        {"NO", {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const std::string png = root + "/nr-" + c.value + ".png";
        const CliRun run = cliRun("--frames 6 --size 128x96 --scale 1 --screenshot 5:'" + png + "' --option nativeRender=" +
                                      c.value + " '" + std::string(LARCH_SAMPLES_DIR) + "/nr-page'",
                                  root + "/home-" + c.value);
        ASSERT_EQ(run.status, 0) << run.output;
        larch::testing::RgbaImage image;
        std::string error;
        ASSERT_TRUE(larch::testing::readPngFile(png, image, &error)) << error;
        ASSERT_EQ(image.width, 128u);
        ASSERT_EQ(image.height, 96u);
        EXPECT_EQ(std::vector<uint8_t>(image.at(2, 2), image.at(2, 2) + 4), c.corner);
    }
}

// The FPS board stays off unless the command line asks for it; asked for, it covers the top left.
TEST_F(CliTest, ShowFpsOptionPutsTheBoardOverTheGame) {
    const std::filesystem::path game = root + "/green";
    std::filesystem::create_directories(game);
    std::ofstream(game / "index.html") << "<canvas id=c width=200 height=200></canvas><script>"
                                          "var g = document.getElementById('c').getContext('2d');"
                                          "g.fillStyle = '#00ff00'; g.fillRect(0, 0, 200, 200);</script>";
    const struct {
        const char* option;
        bool board;
    } cases[] = {{"", false}, {"--option showFPS=NO", false}, {"--option showFPS=YES", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        const std::string png = root + "/fps.png";
        const CliRun run = cliRun("--frames 6 --size 200x200 --scale 1 --screenshot 5:'" + png + "' " + c.option + " '" +
                                      game.string() + "'",
                                  root + "/home");
        ASSERT_EQ(run.status, 0) << run.output;
        larch::testing::RgbaImage image;
        std::string error;
        ASSERT_TRUE(larch::testing::readPngFile(png, image, &error)) << error;
        const std::vector<uint8_t> green{0, 255, 0, 255};
        EXPECT_EQ(std::vector<uint8_t>(image.at(3, 3), image.at(3, 3) + 4) != green, c.board);
        EXPECT_EQ(std::vector<uint8_t>(image.at(150, 150), image.at(150, 150) + 4), green);
    }
}

// Writes the files of a game folder.
void writeGame(const std::filesystem::path& folder, const std::vector<std::pair<std::string, std::string>>& files) {
    std::filesystem::create_directories(folder);
    for (const auto& [name, text] : files) std::ofstream(folder / name) << text;
}

TEST_F(CliTest, EveryGameKeepsItsOwnLocalStorage) {
    const char* miniGame = "console.log('seen ' + JSON.stringify(wx.getStorageSync('k'))); wx.setStorageSync('k', '%s');";
    const char* webGame = "<html><body><script>console.log('seen ' + JSON.stringify(localStorage.getItem('k')));"
                          "localStorage.setItem('k', '%s');</script></body></html>";
    struct Case {
        const char* file;
        const char* source;
        const char* missing;
    };
    for (const Case& c : {Case{"game.js", miniGame, "\"\""}, Case{"index.html", webGame, "null"}}) {
        SCOPED_TRACE(c.file);
        const std::string home = root + "/home-" + c.file;
        for (const char* name : {"a", "b"}) {
            char source[512];
            std::snprintf(source, sizeof source, c.source, name);
            writeGame(root + "/" + c.file + "/" + name, {{c.file, source}});
        }
        const auto seen = [&](const char* name) {
            const CliRun run = cliRun("--frames 3 --size 16x12 '" + root + "/" + c.file + "/" + name + "'", home);
            EXPECT_EQ(run.status, 0) << run.output;
            const size_t at = run.output.find("seen ");
            return at == std::string::npos ? run.output : run.output.substr(at, run.output.find('\n', at) - at);
        };
        EXPECT_EQ(seen("a"), std::string("seen ") + c.missing);
        EXPECT_EQ(seen("b"), std::string("seen ") + c.missing);
        EXPECT_EQ(seen("a"), "seen \"a\"");
        EXPECT_EQ(seen("b"), "seen \"b\"");
    }
}

// IndexedDB databases of one name belong to the game that made them, as its localStorage does.
TEST_F(CliTest, EveryGameKeepsItsOwnIndexedDBDatabases) {
    const char* page =
        "<html><body><script>"
        "var r = indexedDB.open('save', 1);"
        "r.onupgradeneeded = function () { r.result.createObjectStore('kv', {keyPath: 'id'}); };"
        "r.onsuccess = function () {"
        "  var db = r.result, get = db.transaction(['kv'], 'readonly').objectStore('kv').get('k');"
        "  get.onsuccess = function () {"
        "    console.log('seen ' + (get.result && get.result.v));"
        "    db.transaction(['kv'], 'readwrite').objectStore('kv').put({id: 'k', v: '%s'});"
        "  };"
        "};</script></body></html>";
    const std::string home = root + "/home";
    for (const char* name : {"a", "b"}) {
        char source[1024];
        std::snprintf(source, sizeof source, page, name);
        writeGame(root + "/idb/" + name, {{"index.html", source}});
    }
    const auto seen = [&](const char* name) {
        const CliRun run = cliRun("--frames 8 --size 16x12 '" + root + "/idb/" + name + "'", home);
        EXPECT_EQ(run.status, 0) << run.output;
        const size_t at = run.output.find("seen ");
        return at == std::string::npos ? run.output : run.output.substr(at, run.output.find('\n', at) - at);
    };
    EXPECT_EQ(seen("a"), "seen undefined");
    EXPECT_EQ(seen("b"), "seen undefined");
    EXPECT_EQ(seen("a"), "seen a");
    EXPECT_EQ(seen("b"), "seen b");
}

// A web game that reads a file of its folder only after the test lets it go: a second run under
// the same home, of another game, starts and ends in between.
TEST_F(CliTest, RunsUnderOneHomeKeepTheirOwnGameFolders) {
    std::mutex lock;
    std::condition_variable changed;
    bool arrived = false;
    bool released = false;
    LoopbackHttpServer http;
    http.server().Get("/wait", [&](const httplib::Request&, httplib::Response& response) {
        std::unique_lock guard(lock);
        arrived = true;
        changed.notify_all();
        changed.wait_for(guard, std::chrono::seconds(60), [&] { return released; });
        response.set_content("go", "text/plain");
    });
    http.start();
    const std::string waiting = "<html><body><script>"
                                "var wait = new XMLHttpRequest(); wait.open('GET', '" + http.url("/wait") + "', false); wait.send();"
                                "var mark = new XMLHttpRequest(); mark.open('GET', 'mark.txt', true);"
                                "mark.onload = function () { console.log('first reads ' + mark.responseText); };"
                                "mark.send();</script></body></html>";
    writeGame(root + "/first", {{"index.html", waiting}, {"mark.txt", "its own file"}});
    writeGame(root + "/second", {{"index.html", "<html><body><script>console.log('second ran');</script></body></html>"},
                                 {"mark.txt", "the other game's file"}});
    const std::string home = root + "/home";
    CliRun first;
    std::thread firstRun([&] { first = cliRun("--frames 30 --size 16x12 '" + root + "/first'", home); });
    bool asked = false;
    {
        std::unique_lock guard(lock);
        asked = changed.wait_for(guard, std::chrono::seconds(60), [&] { return arrived; });
    }
    const CliRun second = cliRun("--frames 3 --size 16x12 '" + root + "/second'", home);
    {
        std::lock_guard guard(lock);
        released = true;
        changed.notify_all();
    }
    firstRun.join();
    ASSERT_TRUE(asked) << "the first run never asked: " << first.output;
    EXPECT_NE(second.output.find("second ran\n"), std::string::npos) << second.output;
    ASSERT_EQ(first.status, 0) << first.output;
    EXPECT_NE(first.output.find("first reads its own file\n"), std::string::npos) << first.output;
    // Each run's folder went with it.
    std::error_code error;
    EXPECT_TRUE(std::filesystem::is_empty(home + "/Library/Caches/larch-player", error) && !error) << error.message();
}

// The entry page and its script come late from the server: a headless run waits for them, so the
// same frames show every run.
TEST_F(CliTest, HeadlessUrlRunsWaitForThePageDownloads) {
    LoopbackHttpServer http;
    http.server().Get("/index.html", [](const httplib::Request&, httplib::Response& response) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        response.set_content("<html><body><script src=\"game.js\"></script></body></html>", "text/html");
    });
    http.server().Get("/game.js", [](const httplib::Request&, httplib::Response& response) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        response.set_content("console.log('game ran');", "application/javascript");
    });
    http.start();
    const CliRun run = cliRun("--frames 6 --size 16x12 '" + http.url("/index.html") + "'", root + "/home");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("game ran\n"), std::string::npos) << run.output;
}

// A home named relative to the folder the player starts in is the same home for every part of the
// engine: the mini-game folder is packed there and loaded from there.
TEST_F(CliTest, RelativeHomeIsTheHomeUnderTheStartingFolder) {
    const CliRun run = cliRun("--frames 3 --size 16x12 '" + std::string(LARCH_SAMPLES_DIR) + "/mini-game'", "home", root);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("mini-game: first frame"), std::string::npos) << run.output;
    EXPECT_TRUE(std::filesystem::is_regular_file(root + "/home/Library/user/launches.txt")) << run.output;
}

TEST_F(CliTest, BadArgumentsAndMissingGamesAreRefused) {
    EXPECT_NE(cliRun("--frames 2 --screenshot 3:x.png '" + std::string(LARCH_SAMPLES_DIR) + "/hello-frame'", root).status, 0);
    EXPECT_NE(cliRun("'" + root + "'", root).status, 0);  // a folder without game.js
    EXPECT_NE(cliRun("", root).status, 0);
}

}  // namespace

// Scripts find their files through the resource locator: require, readResource and loadResource
// reach mounted packages, the bundle's game files and the cache, and never the process's
// working directory.
#include "tests/engine/core/ios/larch_native_test_support.h"
#include "tests/support/loopback_http_server.h"

#include "engine/core/platform_files.h"
#include "engine/services/fs/file_system.h"
#include "engine/services/network/resource_locator.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace larch::playertest {
namespace {

using Lines = std::vector<std::string>;

class ResourceLookupTest : public LarchNativeFixture {
protected:
    void SetUp() override {
        LarchNativeFixture::SetUp();
        if (const char* bundle = std::getenv("LARCH_BUNDLE_DIR")) savedBundle = bundle;
        // The locator asks the platform, the file system its own record: both see the test's.
        ::setenv("LARCH_BUNDLE_DIR", (root + "/bundle").c_str(), 1);
        FileSystem::setBundleDirectory(root + "/bundle");
        writeFile(root + "/bundle/game/js/bundled.js", "record('bundle module')");
        writeFile(root + "/bundle/game/data/b.txt", "from bundle");
        writeTestZip(root + "/pkg.zip", {{"js/pkg.js", "record('package module')"}, {"data/p.txt", "from package"}});
    }
    void TearDown() override {
        LarchNativeFixture::TearDown();
        if (savedBundle) ::setenv("LARCH_BUNDLE_DIR", savedBundle->c_str(), 1);
        else ::unsetenv("LARCH_BUNDLE_DIR");
        FileSystem::setBundleDirectory(IOSPlatform::getBundleResourcePath());
    }

    static void writeFile(const std::string& path, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        ASSERT_TRUE(IOSPlatform::writeFile(path, text.data(), text.size()));
    }

    // A web game at the URL, as the entry page's loader leaves it: the game's URL known to the
    // locator, and the test's package mounted.
    void startWebGame(const std::string& entry) {
        startGame(0, entry);
        context().getResourceLocator()->setGameUrl(entry.c_str());
        ASSERT_TRUE(FileSystem::loadArchive(root + "/pkg.zip"));
    }

    bool loggedEndingWith(const std::string& suffix) {
        std::lock_guard guard(logLock);
        return std::any_of(logLines.begin(), logLines.end(),
                           [&](const std::string& line) { return line.ends_with(suffix); });
    }

    std::optional<std::string> savedBundle;
};

TEST_F(ResourceLookupTest, RequireRunsModulesOfAMountedPackageAndOfTheBundle) {
    startWebGame("http://game.test/index.html");
    js("larch_native.require('js/pkg.js')");
    EXPECT_EQ(records(), (Lines{"package module"}));
    js("larch_native.require('http://game.test/js/pkg.js')");
    EXPECT_EQ(records(), (Lines{"package module"}));
    js("larch_native.require('js/bundled.js')");
    EXPECT_EQ(records(), (Lines{"bundle module"}));
    // Neither a package entry nor a bundle file: the cache is asked, and has nothing.
    js("larch_native.require('js/absent.js')");
    EXPECT_EQ(records(), Lines{});
    EXPECT_TRUE(loggedEndingWith("/js/absent.js does not exist."));
}

TEST_F(ResourceLookupTest, RequireNeverReadsFromTheWorkingDirectory) {
    writeFile(root + "/cwd/only.js", "record('working directory')");
    writeFile(root + "/cwd/js/pkg.js", "record('working directory')");
    std::array<char, 4096> saved{};
    ASSERT_NE(::getcwd(saved.data(), saved.size()), nullptr);
    ASSERT_EQ(::chdir((root + "/cwd").c_str()), 0);

    // Without the game's URL a relative path names nothing at all. The mini-game adapter keeps the
    // engine's require to itself in mode 1; a plugin, which runs before it, hands it on.
    writeTestZip(root + "/plugin.zip", {{"plugin.js", "var engineRequire = larch_native.require;"}});
    makeFacade();
    facade->setOption("wx.pluginPath", root + "/plugin.zip");
    startGame(1);
    ASSERT_EQ(js("typeof larch_native.require + ' ' + typeof engineRequire"), "undefined function");
    js("engineRequire.call(larch_native, 'only.js')");
    EXPECT_EQ(records(), Lines{});
    EXPECT_TRUE(logged("ERROR: does not exist."));

    facade->destroy();
    facade.reset();
    startWebGame("http://game.test/index.html");
    js("larch_native.require('only.js')");
    js("larch_native.readResource('only.js', {onSuccess: function() { record('read'); },"
       "                                       onError: function() { record('unreadable'); } }, 0, false)");
    // The package's module of the same name wins over the working directory's.
    js("larch_native.require('js/pkg.js')");
    EXPECT_EQ(records(), (Lines{"unreadable", "package module"}));
    EXPECT_TRUE(loggedEndingWith("/only.js does not exist."));
    ASSERT_EQ(::chdir(saved.data()), 0);
}

TEST_F(ResourceLookupTest, ReadAndLoadResourceFindPackageBundleAndCachedFiles) {
    std::atomic<int> hits{0};
    LoopbackHttpServer http;
    http.server().Get("/game/data/c.txt", [&hits](const httplib::Request&, httplib::Response& response) {
        ++hits;
        response.set_header("Cache-Control", "max-age=600");
        response.set_content("from cache", "text/plain; charset=utf-8");
    });
    http.start();
    startWebGame(http.url("/game/index.html"));
    js("function read(name, async) {"
       "  larch_native.readResource(name, {"
       "    onSuccess: function(text) { record(name + ' read ' + text); },"
       "    onError: function() { record(name + ' unreadable'); } }, 0, async);"
       "}"
       "function load(name) {"
       "  return larch_native.loadResource(name, 'get', '', null, false, {"
       "    onHeader: function(h, code) { record(name + ' header ' + code); },"
       "    onError: function(e) { record(name + ' error ' + e); },"
       "    onSuccess: function(url, path) { record(name + ' loaded ' + path); read(url, false); } }, 0);"
       "}");

    js("read('data/p.txt', false); read('data/b.txt', true)");
    EXPECT_EQ(sortedLines(recordsUntil(2)), (Lines{"data/b.txt read from bundle", "data/p.txt read from package"}));

    // Local copies answer without a request and without a task id.
    EXPECT_EQ(js("[load('data/p.txt'), load('data/b.txt')].join()"), "-1,-1");
    EXPECT_EQ(sortedLines(recordsUntil(6)), (Lines{"data/b.txt header 200", "data/b.txt loaded game/data/b.txt",
                                                   "data/b.txt read from bundle", "data/p.txt header 200",
                                                   "data/p.txt loaded data/p.txt", "data/p.txt read from package"}));

    EXPECT_GT(std::stoi(js("load('data/c.txt')")), 0);
    Lines fetched = sortedLines(recordsUntil(3));
    ASSERT_EQ(fetched.size(), 3u);
    EXPECT_EQ(fetched[0], "data/c.txt header 200");
    EXPECT_TRUE(fetched[1].starts_with("data/c.txt loaded /")) << fetched[1];
    EXPECT_EQ(fetched[2], "data/c.txt read from cache");

    // The fresh cached copy is read and answered locally from now on.
    js("read('" + http.url("/game/data/c.txt") + "', true)");
    EXPECT_EQ(recordsUntil(1), (Lines{http.url("/game/data/c.txt") + " read from cache"}));
    EXPECT_EQ(js("load('data/c.txt')"), "-1");
    EXPECT_EQ(recordsUntil(3).size(), 3u);
    EXPECT_EQ(hits, 1);
}

// An empty file of a packaged page is the empty text, as the same file on a server or disk is.
TEST_F(ResourceLookupTest, AnEmptyFileOfAPackagedPageIsTheEmptyText) {
    loadEntryPages();
    constexpr const char* page = R"HTML(<html><body><script>
function show(d) { return d instanceof ArrayBuffer ? 'ArrayBuffer(' + d.byteLength + ')' : JSON.stringify(d); }
var x = new XMLHttpRequest();
x.open('GET', 'empty.txt', false);
x.send();
record('sync ' + x.status + ' ' + show(x.responseText));
[0, 1].forEach(function (mode) {
  larch_native.readResource('empty.txt', { onSuccess: function (d) { record('read ' + mode + ' ' + show(d)); },
                                           onError: function () { record('read ' + mode + ' error'); } }, mode, false);
});
function next(types) {
  if (!types.length) return;
  var y = new XMLHttpRequest();
  y.open('GET', 'empty.txt');
  y.responseType = types[0];
  y.onload = function () { record(types[0] + ' ' + y.status + ' ' + show(y.response)); next(types.slice(1)); };
  y.onerror = function () { record(types[0] + ' error'); next(types.slice(1)); };
  y.send();
}
next(['text', 'arraybuffer', 'json']);
</script></body></html>)HTML";
    writeTestZip(root + "/game.zip", {{"index.html", page}, {"empty.txt", ""}});
    startGame(2, root + "/game.zip");
    EXPECT_EQ(recordsUntil(6), (Lines{"sync 200 \"\"", "read 0 \"\"", "read 1 ArrayBuffer(0)", "text 200 \"\"",
                                     "arraybuffer 200 ArrayBuffer(0)", "json 200 null"}));
}

// A page's text holds its NUL bytes, as a browser's responseText does.
TEST_F(ResourceLookupTest, APagesTextKeepsItsNulBytes) {
    loadEntryPages();
    constexpr const char* page = R"HTML(<html><body><script>
function codes(t) { var c = []; for (var i = 0; i < t.length; ++i) c.push(t.charCodeAt(i)); return c.join(','); }
var x = new XMLHttpRequest();
x.open('GET', 'nul.txt', false);
x.send();
record('sync ' + codes(x.responseText));
larch_native.readResource('nul.txt', { onSuccess: function (d) { record('read ' + codes(d)); } }, 0, false);
var y = new XMLHttpRequest();
y.open('GET', 'nul.txt');
y.onload = function () { record('async ' + codes(y.responseText)); };
y.send();
</script></body></html>)HTML";
    writeTestZip(root + "/game.zip", {{"index.html", page}, {"nul.txt", std::string("ab\0cd", 5)}});
    startGame(2, root + "/game.zip");
    EXPECT_EQ(recordsUntil(3), (Lines{"sync 97,98,0,99,100", "read 97,98,0,99,100", "async 97,98,0,99,100"}));
}

// A page's local read of a file larger than its scripts may hold is refused by its size, before it is
// read, as bytes or as text; a small one beside it reads.
TEST_F(ResourceLookupTest, ALocalReadOverWhatTheScriptMayHoldIsRefusedByItsSize) {
    loadEntryPages();
    constexpr size_t kCap = size_t{1} << 20;
    constexpr const char* page = R"HTML(<html><body><script>
function readAll() {
  [0, 1].forEach(function (mode) {
    ['big.txt', 'small.txt'].forEach(function (name) {
      larch_native.readResource(name, {
        onSuccess: function (d) { record(name + ' ' + mode + ' read ' + (mode ? d.byteLength : d.length)); },
        onError: function (e) { record(name + ' ' + mode + ' error ' + e); } }, mode, false);
    });
  });
}
</script></body></html>)HTML";
    writeTestZip(root + "/game.zip",
                 {{"index.html", page}, {"big.txt", std::string(kCap + 1, 'b')}, {"small.txt", "small"}});
    startGame(2, root + "/game.zip");
    ASSERT_TRUE(framesUntil("typeof readAll === 'function'"));
    engine().arrayBuffers().setCap(kCap);
    js("readAll()");
    EXPECT_EQ(records(), (Lines{"big.txt 0 error fail out of memory ", "small.txt 0 read 5",
                                "big.txt 1 error fail out of memory ", "small.txt 1 read 5"}));
}

// Malformed UTF-8 in a page's script or text is U+FFFD for each broken part, as a browser decodes
// it: a stray byte is no quote, and a lead byte takes none of the bytes after it.
TEST_F(ResourceLookupTest, MalformedUtf8InAPagesScriptAndTextIsReplacementCharacters) {
    loadEntryPages();
    constexpr const char* page = R"HTML(<html><body><script src="s.js"></script><script>
function codes(t) {
  var c = [];
  for (var i = 0; i < t.length; ++i) c.push(t.charCodeAt(i).toString(16));
  return c.join(',');
}
record('script ' + (typeof S === 'string' ? codes(S) : typeof S) + ' ' + typeof T);
var x = new XMLHttpRequest();
x.open('GET', 'bad.txt', false);
x.send();
record('text ' + codes(x.responseText));
</script></body></html>)HTML";
    writeTestZip(root + "/game.zip", {{"index.html", page},
                                      {"s.js", "var S = \"s\xE4\" + \"x\xA2y\";\nvar T = 1;\n"},
                                      {"bad.txt", "a\xA9" "b\xF4\x90\x80\x80" "c\xC3\xA9"}});
    startGame(2, root + "/game.zip");
    EXPECT_EQ(recordsUntil(2),
              (Lines{"script 73,fffd,78,fffd,79 number", "text 61,fffd,62,fffd,fffd,fffd,fffd,63,e9"}));
}

// Canvas fonts named by a web game are found where its other files are: a bundled game file and a
// downloaded copy in the cache (a packaged game's fonts come from its package, in mode 1). Each is
// a monospace font, so "iiii" and "MMMM" measure alike; a family name is no file.
TEST_F(ResourceLookupTest, CanvasFontsComeFromTheBundleAndTheCache) {
    std::ifstream file("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    const std::string mono = bytes.str();
    ASSERT_GT(mono.size(), 1000u);
    LoopbackHttpServer http;
    http.server().Get("/game/fonts/c.ttf", [&mono](const httplib::Request&, httplib::Response& response) {
        response.set_header("Cache-Control", "max-age=600");
        response.set_content(mono, "font/ttf");
    });
    http.start();
    writeFile(root + "/bundle/game/fonts/b.ttf", mono);
    startWebGame(http.url("/game/index.html"));
    js("function monospaced(font) {"
       "  var canvas = larch_native.CanvasRenderingContext2D.create(false);"
       "  canvas.nativeSetFontPath(font); canvas.nativeSetFontInfo(20, false, false);"
       "  var narrow = canvas.nativeGetTextWidth('iiii'), wide = canvas.nativeGetTextWidth('MMMM');"
       "  return font + ' ' + (narrow > 0 && narrow === wide);"
       "}");
    EXPECT_EQ(js("monospaced('fonts/b.ttf')"), "fonts/b.ttf true");
    EXPECT_EQ(js("monospaced('sans-serif')"), "sans-serif false");
    // Not downloaded yet: the name stays a family. Once loaded, the cached copy is the font.
    EXPECT_EQ(js("monospaced('fonts/c.ttf')"), "fonts/c.ttf false");
    js("larch_native.loadResource('fonts/c.ttf', 'get', '', null, false, {"
       "  onSuccess: function() { record('loaded'); }, onError: function(e) { record('error ' + e); } }, 0);");
    EXPECT_EQ(recordsUntil(1), (Lines{"loaded"}));
    EXPECT_EQ(js("monospaced('" + http.url("/game/fonts/c.ttf") + "')"), http.url("/game/fonts/c.ttf") + " true");
    EXPECT_EQ(loggedStartingWith("ERROR:staticUnzipFile"), "");
}

}  // namespace
}  // namespace larch::playertest

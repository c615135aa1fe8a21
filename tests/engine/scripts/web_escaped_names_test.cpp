// A web game's own files named with percent-escapes ("my%20file.json", encodeURI of a Chinese
// name) are found in its folder (mode 0) and in its package (mode 2) by XMLHttpRequest, image and
// script elements, as a browser decodes a URL before it looks for a local file; escapes that would
// climb out of the game's folder find nothing.
#include "tests/engine/core/ios/larch_native_test_support.h"

#include "engine/core/platform_files.h"
#include "engine/services/fs/file_system.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace larch::playertest {
namespace {

using Lines = std::vector<std::string>;

// A red picture of 4 x 3.
const std::string kRedPicture(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x04\x00\x00\x00\x03\x08\x06\x00"
    "\x00\x00\xb4\xf4\xae\xc6\x00\x00\x00\x12\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\xf0\x1f\x19\x33\x10\x14\x00"
    "\x00\x61\xed\x17\xe9\x91\x6c\x13\x04\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
    75);

// The page asks for each name in turn, then for the picture, and records what it got.
constexpr const char* kEscapedNamesPage = R"HTML(<html><body>
<script src="js/my%20script.js"></script>
<script>
record('script ' + (window.fromScript || 'not run'));
var names = ['data/my%20file.json', encodeURI('data/\u4e2d\u6587.json'), 'data/my file.json', 'data/%2e%2E/top.json',
             'data%2f..%2f..%2foutside.json', 'data/..%2f..%2foutside.json', 'data/my%2520file.json'];
function next(i) {
  if (i === names.length) {
    var img = new Image();
    img.onload = function () { record('img ' + img.width + 'x' + img.height); };
    img.onerror = function () { record('img error'); };
    img.src = 'data/my%20pic.png';
    return;
  }
  var x = new XMLHttpRequest();
  x.open('GET', names[i]);
  x.onload = function () { record(names[i] + ' ' + x.status + ' ' + x.responseText); next(i + 1); };
  x.onerror = function () { record(names[i] + ' error'); next(i + 1); };
  x.send();
}
next(0);
</script></body></html>)HTML";

const Lines kEscapedNamesSeen = {
    "script ran",
    "data/my%20file.json 200 {\"v\":\"my file\"}",
    "data/%E4%B8%AD%E6%96%87.json 200 {\"v\":\"zh\"}",
    "data/my file.json 200 {\"v\":\"my file\"}",
    // "%2e%2e" is "..", as in a browser, and stays inside the game's folder.
    "data/%2e%2E/top.json 200 {\"v\":\"top\"}",
    "data%2f..%2f..%2foutside.json error",
    "data/..%2f..%2foutside.json error",
    "data/my%2520file.json error",
    "img 4x3",
};

// The game's files, relative to its folder or package.
std::vector<testing::ZipEntry> escapedNamesGame() {
    return {{"index.html", kEscapedNamesPage},
            {"js/my script.js", "window.fromScript = 'ran';"},
            {"data/my file.json", "{\"v\":\"my file\"}"},
            {"data/\xe4\xb8\xad\xe6\x96\x87.json", "{\"v\":\"zh\"}"},
            {"top.json", "{\"v\":\"top\"}"},
            {"data/my pic.png", kRedPicture}};
}

class EscapedNamesTest : public LarchNativeFixture {
protected:
    void SetUp() override {
        LarchNativeFixture::SetUp();
        loadEntryPages();
        if (const char* bundle = std::getenv("LARCH_BUNDLE_DIR")) savedBundle = bundle;
        ::setenv("LARCH_BUNDLE_DIR", (root + "/bundle").c_str(), 1);
        FileSystem::setBundleDirectory(root + "/bundle");
        // Beside the game's folder: no name of the game may reach it.
        writeFile(root + "/bundle/outside.json", "{\"v\":\"outside\"}");
        writeFile(root + "/outside.json", "{\"v\":\"outside\"}");
    }
    void TearDown() override {
        LarchNativeFixture::TearDown();
        if (savedBundle) ::setenv("LARCH_BUNDLE_DIR", savedBundle->c_str(), 1);
        else ::unsetenv("LARCH_BUNDLE_DIR");
        FileSystem::setBundleDirectory(IOSPlatform::getBundleResourcePath());
    }

    static void writeFile(const std::string& path, const std::string& bytes) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        ASSERT_TRUE(IOSPlatform::writeFile(path, bytes.data(), bytes.size()));
    }

    // The recorded lines once the picture has answered.
    Lines pageLines() {
        Lines seen;
        recordsInto(seen, [&] {
            return std::any_of(seen.begin(), seen.end(), [](const std::string& line) { return line.starts_with("img "); });
        });
        return seen;
    }

    std::optional<std::string> savedBundle;
};

TEST_F(EscapedNamesTest, AFolderGameFindsItsFilesByEscapedNames) {
    for (const testing::ZipEntry& file : escapedNamesGame()) writeFile(root + "/bundle/game/" + file.name, file.content);
    startGame(0, "http://local/index.html");
    EXPECT_EQ(pageLines(), kEscapedNamesSeen);
}

TEST_F(EscapedNamesTest, APackagedPageFindsItsFilesByEscapedNames) {
    writeTestZip(root + "/game.zip", escapedNamesGame());
    startGame(2, root + "/game.zip");
    EXPECT_EQ(pageLines(), kEscapedNamesSeen);
}

}  // namespace
}  // namespace larch::playertest

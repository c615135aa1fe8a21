// A web page in runtime mode 2 (the web adapter with the mini-game adapter after it), the entry
// page of a game package, loaded as the player loads it: code is no longer compiled from text, yet
// the page's own scripts and the script files it adds run, and its event listeners keep working.
#include "tests/engine/core/ios/larch_native_test_support.h"

#include <algorithm>
#include <string>
#include <vector>

namespace larch::playertest {
namespace {

using Lines = std::vector<std::string>;

class ModeTwoPageTest : public LarchNativeFixture {
protected:
    void SetUp() override {
        LarchNativeFixture::SetUp();
        loadEntryPages();
    }

    // Starts the game package of these files in mode 2, whose entry page is its index.html.
    void startPage(const std::vector<ZipEntry>& files) {
        const std::string game = root + "/game.zip";
        writeTestZip(game, files);
        startGame(2, game);
    }

    // Frames until the recorded lines hold each of `awaited` (or 10 s have passed); every line seen.
    Lines recordsUntil(const Lines& awaited) {
        recordsInto(seen, [&] {
            return std::all_of(awaited.begin(), awaited.end(), [&](const std::string& line) {
                return std::find(seen.begin(), seen.end(), line) != seen.end();
            });
        });
        return seen;
    }

    Lines seen;
};

// The page reaches for the engine's loaders, adds a script element by source and one by text (which
// is not compiled), and ends with "done" from a timer once everything it started has run.
constexpr const char* kLoaderPage = R"HTML(<html><body><script>
record('loaders ' + typeof larch_native.require + ' ' + typeof larch_native.requireSource + ' ' + eval);
try { larch_native.requireSource("record('compiled from text')", 'x.js'); } catch (e) { record('requireSource ' + e.name); }
try { larch_native.require('js/added.js'); } catch (e) { record('require ' + e.name); }
var bySource = document.createElement('script');
bySource.src = 'js/added.js';
bySource.addEventListener('load', function () { record('source loaded'); });
document.body.appendChild(bySource);
var byText = document.createElement('script');
byText.text = "record('text element ran')";
document.body.appendChild(byText);
window.addEventListener('load', function () { setTimeout(function () { record('done'); }, 0); });
</script></body></html>)HTML";

TEST_F(ModeTwoPageTest, APageCannotReachTheEngineLoadersButItsScriptFilesRun) {
    startPage({{"index.html", kLoaderPage}, {"js/added.js", "record('added.js ran');"}});
    // The script element by source loads on a worker: it may end after the page's timer.
    const Lines lines = recordsUntil({"done", "source loaded"});
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "loaders undefined undefined null"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "requireSource TypeError"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "require TypeError"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "compiled from text"), 0);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "text element ran"), 0);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "added.js ran"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "source loaded"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "done"), 1);
}

// The page of the package reloads itself: the reload mounts the same package and its page comes
// back.
TEST_F(ModeTwoPageTest, AReloadedPageComesBackFromItsPackage) {
    startPage({{"index.html", "<html><body><script>\n"
                              "if (sessionStorage.getItem('reloaded')) {\n"
                              "  record('back ' + location.href);\n"
                              "} else {\n"
                              "  sessionStorage.setItem('reloaded', '1');\n"
                              "  location.reload();\n"
                              "}\n"
                              "</script></body></html>"}});
    EXPECT_EQ(recordsUntil({"back http://local/index.html"}), (Lines{"back http://local/index.html"}));
    EXPECT_EQ(loggedStartingWith("ERROR:load package("), "");
}

// Handler attributes would be compiled from text: they are skipped with one warning each, and the
// dispatch goes on to the listeners.
constexpr const char* kHandlerPage = R"HTML(<html><body onload="record('body onload ran')">
<div id="d" onclick="record('inline click ran')"></div><p onclick="record('inline p ran')"></p>
<script>
var d = document.getElementById('d');
d.addEventListener('click', function () { record('listener ran'); });
try { record('dispatch answered ' + d.dispatchEvent(new Event('click'))); } catch (e) { record('dispatch threw ' + e); }
d.dispatchEvent(new Event('click'));
document.getElementsByTagName('p')[0].dispatchEvent(new Event('click'));
window.addEventListener('load', function () { setTimeout(function () { record('done'); }, 0); });
</script></body></html>)HTML";

TEST_F(ModeTwoPageTest, HandlerAttributesAreSkippedWithOneWarningAndDispatchGoesOn) {
    startPage({{"index.html", kHandlerPage}});
    EXPECT_EQ(recordsUntil({"done"}), (Lines{"listener ran", "dispatch answered true", "listener ran", "done"}));
    const std::string notRun = " is not run: code is not compiled from text here";
    EXPECT_EQ(countLogged("JS:WARNING:the onclick attribute of #d" + notRun), 1u);
    EXPECT_EQ(countLogged("JS:WARNING:the onclick attribute of HTMLElement" + notRun), 1u);
    EXPECT_EQ(countLogged("JS:WARNING:the onload attribute of <body>" + notRun), 1u);
}

}  // namespace
}  // namespace larch::playertest

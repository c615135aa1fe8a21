// The web adapter as the player runs it in runtime mode 0: evaluated at launch, with the engine's
// own frame loop driving animation frames, timers and promise jobs, and the host's channel.
#include "tests/engine/core/ios/larch_native_test_support.h"
#include "tests/support/loopback_http_server.h"

#include "engine/core/platform_files.h"
#include "engine/services/network/resource_locator.h"

#include <algorithm>
#include <string>
#include <vector>

namespace larch::playertest {
namespace {

using Lines = std::vector<std::string>;

// Adds nothing to the native fixture; the class exists so that these tests run under a suite name
// of their own.
class WebPlayerTest : public LarchNativeFixture {};

TEST_F(WebPlayerTest, TheAdapterRunsAtLaunchAndTheFrameLoopDrivesItsCallbacks) {
    startGame(0);
    // The middle term shows that the bare global and the window's property are one function, so a
    // page gets the same Promise by either name.
    EXPECT_EQ(js("typeof window.document + ' ' + (Promise === window.Promise) + ' ' + typeof larch_native.onTouch"),
              "object true function");
    // The script queues one callback of each kind, then notes its own end, so anything run too
    // early would show up ahead of 'script end'.
    js("larch_native.launch('http://game.test/index.html?level=2');"
       "record('search ' + location.search);"
       "requestAnimationFrame(function (t) { record('frame ' + (typeof t)); });"
       "setTimeout(function (v) { record('timer ' + v); }, 0, 'arg');"
       "Promise.resolve('value').then(function (v) { record('promise ' + v); });"
       "record('script end');");
    // Only what the script recorded itself is there so far. The next check expects the three
    // callbacks alone, so reading the records also empties them.
    EXPECT_EQ(records(), (Lines{"search ?level=2", "script end"}));
    // Sorted because the order among the frame, the timer and the promise job is not what is
    // tested; the expected list is therefore alphabetical.
    EXPECT_EQ(sortedLines(recordsUntil(3)), (Lines{"frame number", "promise value", "timer arg"}));
}

TEST_F(WebPlayerTest, PauseAndResumeReachTheWindowAndTheHandshakeReachesTheHost) {
    makeFacade();
    Lines handshakes;
    // The lambda holds the vector by reference, so the vector has to outlive each call the page
    // can make.
    facade->setExternalInterface("__hs", [&handshakes](const std::string& value) { handshakes.push_back(value); });
    startGame(0);
    js("addEventListener('blur', function () { record('blur'); });"
       "addEventListener('focus', function () { record('focus'); });"
       "ExternalInterface.call('__hs', '{\"ready\":1}');");
    facade->pause();
    facade->resume();
    loop.runUntilIdle();
    // Not sorted: the blur from pause has to come before the focus from resume.
    EXPECT_EQ(records(), (Lines{"blur", "focus"}));
    EXPECT_EQ(handshakes, (Lines{"{\"ready\":1}"}));
}

TEST_F(WebPlayerTest, ModeTwoRaisesShowAndFocusWhenThePageLaunches) {
    startGame(2);
    // Both listeners are in place before the launch, because the launch is what raises the two
    // events.
    js("wx.onShow(function () { record('show'); });"
       "addEventListener('focus', function () { record('focus'); });");
    ScriptObject::invokeWithString(context().hostObject.get(), "launch", "http://game.test/index.html");
    loop.runUntilIdle();
    EXPECT_EQ(records(), (Lines{"focus", "show"}));
    EXPECT_EQ(js("location.href"), "http://game.test/index.html");
}

TEST_F(WebPlayerTest, NativeLoadArchiveMountsADownloadedPackageOrReportsTheFailure) {
    const std::string zip = root + "/served.zip";
    writeTestZip(zip, {{"data/inside.txt", "from the archive"}});
    const DataBuffer bytes = IOSPlatform::readFile(zip);
    // The server's handler captures this string by reference. It is declared before the server, so
    // it is destroyed after it.
    const std::string body(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    LoopbackHttpServer http;
    http.server().Get("/pkg.zip", [&body](const httplib::Request&, httplib::Response& response) {
        response.set_content(body, "application/zip");
    });
    // The request itself succeeds here; only the content is wrong, so the failure has to come from
    // mounting rather than from the download.
    http.server().Get("/junk.zip", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("not a zip", "application/zip");
    });
    http.start();
    startGame(0, http.url("/index.html"));
    context().getResourceLocator()->setGameUrl(http.url("/index.html").c_str());
    EXPECT_EQ(js("var info = getSystemInfo(); typeof info + ' ' + (larch_native.getSystemInfo === getSystemInfo)"),
              "object true");

    // The server's address is pasted into the script from C++, while the package name is joined on
    // when load runs, so later scripts can reuse the function.
    js("function load(name) { nativeLoadArchive('" + http.url("/") + "' + name, {"
       "  success: function () { record(name + ' mounted'); },"
       "  error: function () { record(name + ' failed'); } }); }"
       "load('pkg.zip');");
    EXPECT_EQ(recordsUntil(1), (Lines{"pkg.zip mounted"}));
    // The path is the one inside the archive, with no mention of pkg.zip, so the text can only be
    // found once the package is mounted.
    js("larch_native.readResource('data/inside.txt', { onSuccess: function (t) { record(t); },"
       "  onError: function () { record('unreadable'); } }, 0, false);");
    EXPECT_EQ(recordsUntil(1), (Lines{"from the archive"}));

    // A missing package and one that is not an archive both reach error.
    js("load('missing.zip'); load('junk.zip');");
    // Two loads are under way at once and either may fail first, hence the sorting.
    EXPECT_EQ(sortedLines(recordsUntil(2)), (Lines{"junk.zip failed", "missing.zip failed"}));
    // No handler is registered for this path, so the server answers 404 and the log line has to
    // carry that code.
    EXPECT_TRUE(logged("JS:ERROR:Downloading " + http.url("/missing.zip") + " FAILED. errorCode: 404"));
    http.stop();
}

}  // namespace
}  // namespace larch::playertest

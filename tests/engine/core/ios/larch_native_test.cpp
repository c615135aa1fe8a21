// The larch_native object from script: its members in order, the system-information and
// user-agent texts, text encoding, options and switches, frame rate, reload, requests, local reads
// and the pixel encoder.
#include "tests/engine/core/ios/larch_native_test_support.h"
#include "tests/support/loopback_http_server.h"

#include "engine/core/base64.h"
#include "engine/core/device_info.h"
#include "engine/core/ios/fps_board.h"
#include "engine/core/ios/larch_native.h"
#include "engine/core/platform_files.h"
#include "engine/gl/image_codec.h"
#include "engine/services/fs/file_system.h"
#include "engine/services/network/network.h"
#include "engine/services/network/resource_locator.h"
#include "platform/foundation/device_facts.h"
#include "tests/support/env_scope.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

#include <array>
#include <chrono>
#include <thread>
#include <tuple>

namespace larch::playertest {
namespace {

using Lines = std::vector<std::string>;

// The function table in its registration order.
const Lines kLarchNativeTableOrder = {
    "getUserAgent", "getPlatform", "getSystemInfo", "getVersion", "loglevel", "reload", "alert", "enableConsole",
    "loadArchive", "setKeepScreenOn", "getBatteryInfo", "setClipboardData", "getClipboardData",
    "onNetworkStatusChange", "getNetworkType", "setScreenBrightness", "getScreenBrightness", "startSensor",
    "stopSensor", "vibrate", "btoa_atob", "require", "requireSource", "gc", "uncaughtPromise", "getWindowInnerWidth",
    "getWindowInnerHeight", "setCanvasWidth", "setCanvasHeight", "setCanvasStyleLeft", "setCanvasStyleTop",
    "setCanvasStyleWidth", "setCanvasStyleHeight", "getCanvasStyleTop", "getCanvasStyleLeft", "getCanvasStyleWidth",
    "getCanvasStyleHeight", "setCanvasStyleTransform", "getDevicePixelRatio", "nrSetCanvasScaleFactor", "getOption",
    "setFrameRate", "setOnUpdate", "loadResource", "loadResourceSync", "httpRequest", "abortNetworkTask",
    "readResource", "addTimer", "removeTimer", "performanceNow", "log", "sendInfoToPlugin",
    "localStorageGetItemKeyList", "localStorageSetItem", "localStorageGetItem", "localStorageRemoveItem",
    "localStorageClear", "sessionStorageSetItem", "sessionStorageGetItem", "sessionStorageRemoveItem",
    "sessionStorageClear", "capability", "sendFpsLog", "nrInit", "nrSetRenderMode", "nrResize", "nrUpdate",
    "nrUpdateCallbackList", "nrRender", "nrRenderDisplayObject", "nrRenderDisplayObject2", "nrSendTextFieldData",
    "nrLocalToGlobal", "nrGlobalToLocal", "nrGetPixels", "nrActiveBuffer", "nrAddCustomImageData", "nrSetCustomFont",
    "nrGetTextFieldWidth", "nrGetTextFieldHeight", "nrGetTextWidth", "nrGetTextHeight", "toDataUrl", "saveToFile", "isOnLine",
    "getCanvasBoxWidth", "getCanvasBoxHeight", "setCanvasCssWidth", "setCanvasCssHeight", "setCanvasCssLeft",
    "setCanvasCssTop", "setCanvasTransformOrigin", "setCanvasCssTransform", "getCanvasShownLeft", "getCanvasShownTop",
    "getCanvasShownWidth", "getCanvasShownHeight", "urlParses", "urlHost",
};

// Splits at each comma and keeps empty fields, so "a,,b" gives "a", "" and "b". Names come back
// whole only if they hold no comma themselves, as the script below joins its keys with one.
Lines larchNativeSplit(const std::string& text) {
    Lines parts;
    size_t start = 0;
    for (size_t comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1)
        parts.push_back(text.substr(start, comma - start));
    // The text after the last comma has no separator to find, so it is added here. A text without
    // a comma therefore gives one part, not an empty list.
    parts.push_back(text.substr(start));
    return parts;
}

// Adds nothing to the shared fixture; the subclass gives these tests a suite name of their own.
class LarchNativeTest : public LarchNativeFixture {};

// The registered object as a lone script sees it: in mode 0, where no mini-game adapter hides its
// loaders, and the web adapter only wraps hooks that exist already.
TEST_F(LarchNativeTest, MembersAreTheTableInOrderThenTheValueProperties) {
    startGame(0);
    const Lines keys = larchNativeSplit(js("Object.keys(larch_native).join(',')"));
    // An assertion rather than an expectation, because the ranges below reach to begin() + 106 and
    // would run past the end of a shorter list. More keys may follow the 106, so this is a lower
    // bound.
    ASSERT_GE(keys.size(), kLarchNativeTableOrder.size() + 6);
    // Object.keys lists names like these in the order they were added, so comparing the lists
    // checks the registration order as well as the names. A function added to the table moves the
    // 100 and 106 here and the slice below.
    EXPECT_EQ(Lines(keys.begin(), keys.begin() + 100), kLarchNativeTableOrder);
    EXPECT_EQ(Lines(keys.begin() + 100, keys.begin() + 106),
              (Lines{"global", "nativeConsole", "jsengine", "jsinspector", "nativeGLBatch", "mode"}));
    EXPECT_EQ(js("Object.keys(larch_native).slice(0, 100).every(function(k) {"
                 "  return typeof larch_native[k] === 'function'; })"),
              "true");
    // When the first comparison fails, && yields false and the text is "false"; otherwise it
    // yields "jsc" + 0. One string thus checks all three properties.
    EXPECT_EQ(js("larch_native.global === this && larch_native.jsengine + larch_native.mode"), "jsc0");
    EXPECT_EQ(js("typeof larch_native.fs"), "object");  // the file system's step ran too
}

TEST_F(LarchNativeTest, SystemInformationIsExactAndInItsOrder) {
    startGame(1);
    const platform::DeviceFacts facts = platform::readDeviceFacts();
    const std::string idfv = IOSPlatform::getVendorId();
    // A UUID in text form has 32 hex digits and 4 hyphens. The length is checked on its own
    // because the id is spliced into the expected text, where a malformed one could simply match
    // itself.
    ASSERT_EQ(idfv.size(), 36u);
    // The test screen is 32 x 24 points: wider than tall, so the status bar starts in landscape.
    const std::string head = "{\"brand\":\"Apple\",\"model\":\"" + facts.machine + "\",\"platform\":\"ios\",\"system\":\"" +
                             facts.systemName + " " + facts.systemVersion + "\",";
    // The whole text is compared, so key order, spacing and the ".0" of whole numbers all count.
    // The physical screen gives the shorter side as its width: 32 x 24 points become 24.0 x 32.0
    // although the status bar is in landscape.
    EXPECT_EQ(js("larch_native.getSystemInfo()"),
              head + "\"orientation\":\"landscapeRight\",\"language\":\"zh\","
                     "\"physicalScreen\":{\"width\":24.0,\"height\":32.0},\"idfv\":\"" + idfv + "\"}");
    EXPECT_EQ(facts.machine, getArchName());

    // Upside down counts as portrait; landscape left has its own name; a cutout comes before idfv.
    player().screenRecord().setStatusBarOrientation(kOrientationPortraitUpsideDown);
    // Changed after the game has started: the option and the orientation are read on each call,
    // not stored at start.
    Options::set("systemLanguage", "en");
    EXPECT_EQ(js("JSON.parse(larch_native.getSystemInfo()).orientation + ' ' + "
                 "JSON.parse(larch_native.getSystemInfo()).language"),
              "portrait en");
    player().screenRecord().setStatusBarOrientation(kOrientationLandscapeLeft);
    // One number describes the cutout: 44 appears as its height, and the width is reported as 0.0.
    player().screenRecord().recordCutout(44);
    Options::set("systemLanguage", "");
    EXPECT_EQ(js("larch_native.getSystemInfo()"),
              head + "\"orientation\":\"landscapeLeft\",\"language\":\"zh\","
                     "\"physicalScreen\":{\"width\":24.0,\"height\":32.0},"
                     "\"cutout\":{\"width\":0.0,\"height\":44.0},\"idfv\":\"" + idfv + "\"}");
}

TEST_F(LarchNativeTest, UserAgentAndDeviceTextsStayTheSameAcrossAReload) {
    // Fixed arguments cover the phone form, "CPU iPhone OS", with the dot of 14.5 turned into an
    // underscore. The text built from the running device further down expects the plain "CPU OS"
    // form.
    EXPECT_EQ(LarchNative::formatUserAgent("iPhone", true, "14.5"),
              "Mozilla/5.0 (iPhone; CPU iPhone OS 14_5 like Mac OS X) AppleWebKit/537.36 (KHTML, like Gecko) "
              "Chrome/61.0.2883.95 Mobile Safari/537.36 LarchNative");

    startGame(1);
    const platform::DeviceFacts facts = platform::readDeviceFacts();
    std::string version = facts.systemVersion;
    // The user agent writes versions with underscores, so "14.5" becomes "14_5", while
    // getSystemInfo keeps the dots.
    std::replace(version.begin(), version.end(), '.', '_');
    const std::string expected = "Mozilla/5.0 (" + facts.systemName + "; CPU OS " + version +
                                 " like Mac OS X) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/61.0.2883.95 Mobile "
                                 "Safari/537.36 LarchNative";
    EXPECT_EQ(js("larch_native.getUserAgent()"), expected);
    EXPECT_EQ(js("larch_native.getPlatform() + '|' + larch_native.getVersion()"), facts.systemName + "|1.1.1");

    // The call only marks the context; the running engine is replaced during the next frame. The
    // variable is a marker: it can be undefined afterwards only if the script globals are new, so
    // the last check asks a fresh engine for its user agent.
    js("var beforeReload = 1; larch_native.reload('')");
    ASSERT_TRUE(context().reloadRequested);
    ASSERT_EQ(runFrames(1), 1);
    ASSERT_FALSE(context().reloadRequested);
    ASSERT_EQ(js("typeof beforeReload"), "undefined") << "a new engine runs";
    EXPECT_EQ(js("larch_native.getUserAgent()"), expected);
}

TEST_F(LarchNativeTest, ReloadKeepsOrReplacesTheEntry) {
    startGame(1, "http://game.test/a.zip");
    js("larch_native.reload('')");
    EXPECT_TRUE(context().reloadRequested);
    EXPECT_STREQ(Options::getString("Entry"), "http://game.test/a.zip");
    // No frame runs between the two calls, so the Entry option changes within the call itself and
    // a second request is accepted while the first is still pending.
    js("larch_native.reload('http://game.test/b.zip')");
    EXPECT_STREQ(Options::getString("Entry"), "http://game.test/b.zip");
}

TEST_F(LarchNativeTest, Base64OfLatinTextOnly) {
    startGame(1);
    // The second argument chooses the direction: true encodes, false decodes. U+00E9 is the single
    // byte 0xE9, 11101001 in binary, which splits into 58 and 16 and so gives "6Q==". Its two
    // UTF-8 bytes would give a different text.
    EXPECT_EQ(js("larch_native.btoa_atob('\\u00e9', true)"), "6Q==");
    EXPECT_EQ(js("larch_native.btoa_atob('hi', true) + '|' + larch_native.btoa_atob('aGk=', false)"), "aGk=|hi");
    // U+20AC does not fit in a byte. The whole result is then empty; the valid 'a' and 'b' around
    // it are not encoded on their own.
    EXPECT_EQ(js("larch_native.btoa_atob('a\\u20acb', true)"), "");
    EXPECT_EQ(js("larch_native.btoa_atob('', false)"), "");
    // A NUL is a byte like any other, as a browser's btoa has it.
    EXPECT_EQ(js("larch_native.btoa_atob('a\\u0000b', true) + '|' + larch_native.btoa_atob('\\u00ff\\u0000x', true)"),
              "YQBi|/wB4");
    // escape turns the NUL into the visible text %00, so the comparison does not depend on how a
    // NUL travels from the script result into a C++ string.
    EXPECT_EQ(js("escape(larch_native.btoa_atob('YQBi', false))"), "a%00b");
    // Bytes 0x80 to 0xFF decode to one character each, the byte's own code point.
    std::string high;
    // The counter is an int because an 8-bit one could not pass 0xFF, and the loop would not end.
    for (int byte = 0x80; byte <= 0xFF; ++byte) high.push_back(static_cast<char>(byte));
    // Encoding on the C++ side keeps the decoder's test independent of the script's own encoder.
    // Base64 text has no quotes or backslashes, so it can be placed inside a script string literal
    // as it is.
    const std::string encoded = Base64::encode(high);
    // Returns the length, 128, when every character matches, or "at i" for the first that does
    // not, so a failure names the offset.
    EXPECT_EQ(js("(function(s) { for (var i = 0; i < s.length; ++i) if (s.charCodeAt(i) !== 0x80 + i) return 'at ' + i;"
                 " return s.length; })(larch_native.btoa_atob('" + encoded + "', false))"),
              "128");
    // And back again.
    EXPECT_EQ(js("larch_native.btoa_atob(larch_native.btoa_atob('" + encoded + "', false), true)"), encoded);
}

TEST_F(LarchNativeTest, OptionsSwitchesAndTheFunctionsThatOnlyLog) {
    startGame(1);
    Options::set("wx.gameId", "g7");
    EXPECT_EQ(js("larch_native.getOption('wx.gameId') + '|' + larch_native.getOption('not.set')"), "g7|null");
    EXPECT_EQ(js("larch_native.capability('Promise')"), "false");
    js("larch_native.setKeepScreenOn(1)");
    // The two switches have opposite senses: keeping the screen on means disabling the idle timer.
    // The number 1 from the script counts as true.
    EXPECT_TRUE(player().screenRecord().idleTimerDisabled());

    // A number is no frame callback: the pending one stays.
    setFrameCallback("function() { record('frame'); }");
    js("larch_native.setOnUpdate(42)");
    ASSERT_EQ(runFrames(1), 1);
    // The callback set before the call with 42 still runs. Reading the records also empties them,
    // which the final check of this test relies on.
    EXPECT_EQ(records(), (Lines{"frame"}));

    // Script console lines: levels 0 to 3 only, never filtered.
    Logger::setLevel(LOG_ALWAYS);
    // The level number picks the tag: 1 gives INFO and 3 gives ERROR. Both lines must appear
    // although the logger is set to LOG_ALWAYS.
    js("larch_native.log(4, 'four'); larch_native.log(3, 'three'); larch_native.log(1, 'one')");
    EXPECT_TRUE(logged("JS:ERROR:three"));
    EXPECT_TRUE(logged("JS:INFO:one"));
    // Each tag is tried, so the line for level 4 has to be dropped. Clamping it to 3, for
    // instance, would show up as "JS:ERROR:four".
    for (const char* tag : {"JS:DEBUG:four", "JS:INFO:four", "JS:WARNING:four", "JS:ERROR:four", "ALWAYS:four"})
        EXPECT_FALSE(logged(tag)) << tag;
    Logger::setLevel(LOG_WARNING);

    // join writes undefined and null as nothing, so the last two calls leave just their
    // separators: the expected text ends in two spaces. The brackets make the empty clipboard and
    // network texts visible.
    EXPECT_EQ(js("[larch_native.setClipboardData('x'), '[' + larch_native.getClipboardData() + ']',"
                 " '[' + larch_native.getNetworkType() + ']', larch_native.getScreenBrightness(),"
                 " larch_native.getBatteryInfo({}, true), larch_native.vibrate(5)].join(' ')"),
              "true [] [] 1  ");
    // An exact count, since each of these was called once above: a call must log its line, and log
    // it a single time.
    for (const char* name : {"getBatteryInfo", "setClipboardData", "getClipboardData", "getNetworkType",
                             "getScreenBrightness", "vibrate"})
        EXPECT_EQ(countLogged(std::string("ERROR:LarchNative::") + name), 1u) << name;
    js("larch_native.onNetworkStatusChange(function() { record('never'); }); larch_native.setScreenBrightness(0.5)");
    EXPECT_TRUE(logged("ERROR:LarchNative::onNetworkStatusChange"));
    EXPECT_TRUE(logged("ERROR:LarchNative::setScreenBrightness"));
    EXPECT_TRUE(records().empty());
}

TEST_F(LarchNativeTest, FrameRateBecomesWholeRefreshesPerFrame) {
    startGame(1);
    // The interval is 60 divided by the rate, rounded down. 25 gives 2.4 and so 2; 40 gives 1.5
    // and so 1, where rounding to the nearest would give 2. A game may therefore run faster than
    // it asked, but not slower.
    const std::array<std::pair<int, int>, 9> rates = {
        {{60, 1}, {50, 1}, {40, 1}, {30, 2}, {25, 2}, {20, 3}, {15, 4}, {10, 6}, {1, 60}}};
    for (const auto& [fps, refreshes] : rates) {
        js("larch_native.setFrameRate(" + std::to_string(fps) + ")");
        EXPECT_EQ(player().getDirectorCaller().interval(), refreshes) << fps;
    }
    // Zero and negative rates are ignored rather than clamped: the interval stays at the 3 that
    // the rate of 20 set, and the frame clock keeps running.
    js("larch_native.setFrameRate(20); larch_native.setFrameRate(0); larch_native.setFrameRate(-5)");
    EXPECT_EQ(player().getDirectorCaller().interval(), 3);
    EXPECT_TRUE(player().getDirectorCaller().isRunning());
}

// In mode 0: the mini-game adapter keeps the script loaders to itself in mode 1.
TEST_F(LarchNativeTest, StageMetricsAndScriptLoadingForward) {
    startGame(0);
    EXPECT_EQ(js("[larch_native.getWindowInnerWidth(), larch_native.getWindowInnerHeight(),"
                 " larch_native.getDevicePixelRatio()].join()"),
              "32,24,2");
    // The negative width is deliberate: it reads back below as 32, so the sign is dropped when it
    // is stored.
    js("larch_native.setCanvasWidth(16); larch_native.setCanvasHeight(12);"
       "larch_native.setCanvasStyleLeft(3); larch_native.setCanvasStyleTop(4);"
       "larch_native.setCanvasStyleWidth(-32); larch_native.setCanvasStyleHeight(24)");
    EXPECT_EQ(js("[larch_native.getCanvasStyleLeft(), larch_native.getCanvasStyleTop(),"
                 " larch_native.getCanvasStyleWidth(), larch_native.getCanvasStyleHeight()].join()"),
              "3,4,32,24");
    // 32 style units at a pixel ratio of 2 make 64 pixels, and 64 over a canvas 16 wide gives 4. A
    // width kept as -32 would turn the scale negative.
    EXPECT_FLOAT_EQ(StageMetrics::getScaleX(), 4.0f);

    EXPECT_EQ(js("larch_native.requireSource('6 * 7', 'answer.js')"), "42");
    // An exception inside the source does not reach the calling script. It sees undefined, and the
    // log names the file given as the second argument.
    EXPECT_EQ(js("typeof larch_native.requireSource('throw new Error(\"no\")', 'bad.js')"), "undefined");
    EXPECT_TRUE(logged("ERROR:load bad.js error"));

    // require finds its file as the resource locator does: here in a mounted package.
    context().getResourceLocator()->setGameUrl("http://game.test/index.html");
    writeTestZip(root + "/required.zip", {{"required.js", "record('required ran')"}});
    // The package must be mounted before require runs, since required.js exists nowhere else in
    // this test.
    ASSERT_TRUE(FileSystem::loadArchive(root + "/required.zip"));
    js("larch_native.require('required.js')");
    EXPECT_EQ(records(), (Lines{"required ran"}));
    js("larch_native.require('missing.js')");
    EXPECT_FALSE(loggedStartingWith("ERROR:" + FileSystem::getRoot()).empty());
    // Just the two ends of the line are compared, the file system's root and the file name, so the
    // test does not fix the folders between them.
    EXPECT_TRUE(loggedStartingWith("ERROR:" + FileSystem::getRoot()).ends_with("/missing.js does not exist."));
}

// A script sees its arguments converted left to right, whatever the C++ call that receives them.
TEST_F(LarchNativeTest, ArgumentsConvertInScriptOrder) {
    startGame(1);
    // Each marked object writes its name down at the moment it is converted, whether to a number
    // or to a string. C++ leaves the evaluation order of a call's arguments open, so conversions
    // written straight into an argument list could run in another order.
    js("globalThis.order = [];"
       "globalThis.mark = (name, value) => ({valueOf() { order.push(name); return value; },"
       "                                     toString() { order.push(name); return String(value); }});");
    const std::array<std::pair<const char*, const char*>, 5> calls = {{
        {"setCanvasStyleTransform(mark('a', 1), mark('b', 0), mark('c', 0), mark('d', 1), mark('e', 0), mark('f', 0))",
         "a,b,c,d,e,f"},
        {"nrRenderDisplayObject(mark('a', 1), mark('b', 1), mark('c', 1), mark('d', 1), mark('e', 1), mark('f', 1),"
         " mark('g', 1))",
         "a,b,d,e,f,g"},  // the third is a flag: truthiness calls nothing
        {"log(mark('a', 1), mark('b', 'text'))", "a,b"},
        {"sessionStorageSetItem(mark('a', 'key'), mark('b', 'value'))", "a,b"},
        {"startSensor(mark('a', 99), mark('b', 0))", "a,b"},
    }};
    for (const auto& [call, expected] : calls) {
        // The script's globals outlive each js() call, so the list is emptied first. A value
        // converted twice would show up as a repeated name.
        js("order = []; larch_native." + std::string(call));
        EXPECT_EQ(js("order.join()"), expected) << call;
    }
}

TEST_F(LarchNativeTest, MethodTextsBecomeRequestKinds) {
    // Letter case does not matter, and the flag matters for "get" alone: false gives the cached
    // kind, true the plain one. Methods without a kind of their own, such as "delete", become
    // kOther. The function is static, so no game has to be started.
    const std::array<std::tuple<const char*, bool, int>, 7> cases = {{
        {"get", false, RequestInfo::kCachedGet},
        {"GET", true, RequestInfo::kGet},
        {"get", true, RequestInfo::kGet},
        {"Head", false, RequestInfo::kHead},
        {"post", true, RequestInfo::kPost},
        {"PUT", false, RequestInfo::kPut},
        {"delete", false, RequestInfo::kOther},
    }};
    for (const auto& [method, plainGet, kind] : cases) EXPECT_EQ(LarchNative::methodCode(method, plainGet), kind) << method;
}

// Script requests go over the context's network: answers at later frames, the synchronous form
// before it returns, failures as the JSON text of the error path.
TEST_F(LarchNativeTest, RequestsReachTheListenerThroughTheNetwork) {
    LoopbackHttpServer http;
    http.server().Get("/a.json", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(R"({"a":1})", "application/json");
    });
    // The answer is built from the request, so "1:body" later proves that both the header from the
    // JSON text and the body reached the server.
    http.server().Post("/c", [](const httplib::Request& request, httplib::Response& response) {
        response.set_content(request.get_header_value("X-A") + ":" + request.body, "text/plain");
    });
    http.server().Get("/d", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("sync body", "text/plain");
    });
    http.start();
    startGame(1);
    // Data that starts with a slash is taken for a local path and logged as "file", because the
    // path differs from run to run. This also shows the difference between the calls: the resource
    // loaders hand over a file, httpRequest the body text.
    js("var listener = { onSuccess: function(u, d) { record('success ' + u + (d.indexOf('/') == 0 ? ' file' : ' ' + d)); },"
       "  onError: function(e) { var j = JSON.parse(e); record('error ' + j.url + ' ' + j.code); },"
       "  onHeader: function(h, c) { record('header ' + c + ' ' + JSON.parse(h)['Content-Type']); } };");

    const std::string a = http.url("/a.json");
    const std::string c = http.url("/c");
    EXPECT_EQ(js("typeof larch_native.loadResource('" + a + "', listener)"), "undefined");
    // An accepted request returns a positive id, which keeps it apart from the -1 of the refused
    // calls further down.
    EXPECT_GT(std::stoi(js("larch_native.httpRequest('" + c + "', 'POST', '{\"X-A\":\"1\"}', 'body', false, listener, 5000)")), 0);
    EXPECT_TRUE(records().empty()) << "answers come at a later frame";
    // The two transfers may finish in either order.
    EXPECT_EQ(sortedLines(recordsUntil(4)), (Lines{"header 200 application/json", "header 200 text/plain", "success " + a + " file",
                           "success " + c + " 1:body"}));

    // The synchronous form has called the listener when it returns, the header just before the end.
    js("larch_native.loadResourceSync('" + http.url("/d") + "', 'get', '', null, false, listener, 0); record('returned')");
    EXPECT_EQ(records(), (Lines{"header 200 text/plain", "success " + http.url("/d") + " file", "returned"}));

    // Without a listener, or with three arguments, nothing is sent; unknown aborts are ignored.
    EXPECT_EQ(js("larch_native.loadResource('" + a + "', 'get', '', '', false, 5, 0)"), "-1");
    EXPECT_EQ(js("larch_native.httpRequest('" + a + "', 'get', '', '', false, null, 0)"), "-1");
    EXPECT_EQ(js("typeof larch_native.loadResource('" + a + "', 'get', listener)"), "undefined");
    js("larch_native.abortNetworkTask(99999); larch_native.abortNetworkTask(-1)");
    // Gives an answer that should not exist a frame to arrive in before the records are checked
    // for being empty.
    ASSERT_EQ(runFrames(1), 1);
    EXPECT_TRUE(records().empty());

    // A server that is gone is an error with code 0.
    const std::string gone = http.url("/never.json");
    http.stop();
    js("larch_native.loadResourceSync('" + gone + "', 'get', '', null, false, listener, 0)");
    // With no connection there is no status and there are no headers: onError is the one callback
    // that runs, and its code is 0 instead of an HTTP status.
    EXPECT_EQ(records(), (Lines{"error " + gone + " 0"}));
}

TEST_F(LarchNativeTest, LocalReadsAnswerNowOrAtALaterFrame) {
    startGame(1);
    js("var reader = { onSuccess: function(d) { record('success ' + d); },"
       "  onError: function(e) { record('error [' + e + ']'); } };");
    // The resource locator finds no local copy of anything yet, so a read ends in onError("").
    js("larch_native.readResource('data/level1.json', reader, 0, false); record('returned')");
    // The error stands before "returned", so this form calls the listener inside readResource
    // itself.
    EXPECT_EQ(records(), (Lines{"error []", "returned"}));
    js("larch_native.readResource('data/level1.json', reader, 1, true); record('returned')");
    EXPECT_EQ(records(), (Lines{"returned"}));
    Lines later;
    // The number of frames the answer takes is not fixed, so frames run until a record appears.
    // Reading the records empties them, hence the copy in later, which the condition tests. The
    // ASSERT leaves just the lambda, not the test.
    testing::pumpUntil([&] { ASSERT_EQ(runFrames(1), 1); later = records(); }, [&] { return !later.empty(); });
    EXPECT_EQ(later, (Lines{"error []"}));
    js("larch_native.readResource('data/level1.json', 'no listener', 0, false)");
    EXPECT_TRUE(records().empty());
}

TEST_F(LarchNativeTest, PixelEncoderChecksTheArrayBeforeReadingIt) {
    startGame(1);
    // Red, green, blue and a half-transparent white. The last shows whether colours are kept as
    // given: multiplied by its alpha, the white would come back as 128,128,128,128.
    const std::string url = js("larch_native.toDataUrl(new Uint8Array([255,0,0,255, 0,255,0,255,"
                               " 0,0,255,255, 255,255,255,128]), 2, 2)");
    const std::string prefix = "data:image/png;base64,";
    // Searching at position 0 alone makes this a starts-with test. It must hold before the prefix
    // is cut off, because substr throws when the text is shorter than the prefix.
    ASSERT_EQ(url.rfind(prefix, 0), 0u) << url;
    const std::string png = Base64::decode(url.substr(prefix.size()));
    int width = 0, height = 0;
    PixelBuffer pixels = ImageCodec::decodeFromMemory({reinterpret_cast<const uint8_t*>(png.data()), png.size()}, &width,
                                                      &height, GL_UNSIGNED_BYTE, 4, false, false);
    ASSERT_TRUE(pixels);
    // Both sizes must be right before the comparison reads 2 x 2 x 4 = 16 bytes through a bare
    // pointer.
    ASSERT_EQ(width, 2);
    ASSERT_EQ(height, 2);
    const uint8_t expected[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
    EXPECT_EQ(std::vector<uint8_t>(pixels.get(), pixels.get() + 16), std::vector<uint8_t>(expected, expected + 16));

    // Too short by one byte, a plain array, a huge size: nothing is read or written, and a line says why.
    EXPECT_EQ(js("'[' + larch_native.toDataUrl(new Uint8Array(15), 2, 2) + ']'"), "[]");
    EXPECT_TRUE(logged("ERROR:LarchNative::toDataUrl: 15 bytes of pixels cannot hold 2 x 2 RGBA pixels"));
    EXPECT_EQ(js("'[' + larch_native.toDataUrl([1,2,3,4], 1, 1) + ']'"), "[]");
    // 65536 x 65536 is 2 to the power of 32, which wraps to 0 in 32-bit arithmetic. A size check
    // done in 32 bits would find 16 bytes more than enough.
    EXPECT_EQ(js("'[' + larch_native.toDataUrl(new Uint8Array(16), 65536, 65536) + ']'"), "[]");
    // -2 x -2 x 4 is 16, exactly the length of the array, so the product alone looks right; the
    // sign of each side has to be checked.
    EXPECT_EQ(js("'[' + larch_native.toDataUrl(new Uint8Array(16), -2, -2) + ']'"), "[]");
}

TEST_F(LarchNativeTest, FunctionsOfMissingSystemsSayWhatIsMissing) {
    startGame(1);
    // The native renderer is installed but not initialised: each call warns and does nothing.
    EXPECT_EQ(js("var out = new Uint8Array(4).fill(7); larch_native.nrGetPixels(0, 0, 1, 1, out); out.join()"),
              "7,7,7,7");
    // Calls with a result still return a usable one: the point 0,0 and a width of -1.
    EXPECT_EQ(js("'[' + larch_native.nrLocalToGlobal(1, 2, 3) + ']' + larch_native.nrGetTextWidth(1)"), "[0,0]-1");
    js("larch_native.nrUpdate(new Int32Array(4)); larch_native.nrUpdate(new Int32Array(4))");
    // Two calls, two lines: the warning is repeated for each call rather than given once.
    EXPECT_EQ(countLogged("WARNING:nrUpdate called before nrInit"), 2u);
    js("larch_native.alert('hello')");
    EXPECT_TRUE(logged("ERROR:LarchNative::alert: host alerts are not available: hello"));
}

TEST_F(LarchNativeTest, NrInitShowsNativeRenderingOnTheFpsBoard) {
    startGame(1);
    // The board is switched on before nrInit, so the change from red to green happens on labels
    // that already exist.
    player().setFPSBoardEnable(true);
    FPSBoardIos* board = FPSBoardIos::current();
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->fpsLabel().backgroundColor, (ui::Color{1, 0, 0, 0.25f}));
    js("larch_native.nrInit()");
    EXPECT_EQ(board->fpsLabel().backgroundColor, (ui::Color{0, 1, 0, 0.25f}));
    EXPECT_EQ(board->versionLabel().backgroundColor, (ui::Color{0, 1, 0, 0.25f}));
}

// A game's display list lives until the game stops: its nodes survive a second nrInit, and the
// game after a reload starts with a list of its own.
TEST_F(LarchNativeTest, DisplayListObjectsLiveFromBeforeNrInitUntilTheGameStops) {
    startGame(1);
    // The node is built before the first nrInit and its id is read three times: at construction,
    // after the first nrInit and after the second. Equal values mean that neither call renumbers
    // it or drops it.
    js("var early = new larch_native.NrNode(13); var before = early.nativeId; larch_native.nrInit();"
       "var root = early.nativeId; larch_native.nrInit();");
    EXPECT_NE(js("before"), "-1") << "an id from construction";
    EXPECT_EQ(js("root === before"), "true");
    EXPECT_EQ(js("early.nativeId === root"), "true");
    js("larch_native.reload('')");
    ASSERT_EQ(runFrames(1), 1);
    ASSERT_EQ(js("typeof early"), "undefined") << "a new engine runs";
    // Nothing has called nrInit in the new engine, so the call falls back to 0,0 and warns. The
    // first game's initialised renderer does not carry over.
    EXPECT_EQ(js("larch_native.nrLocalToGlobal(1, 0, 0)"), "0,0");
    EXPECT_EQ(countLogged("WARNING:nrLocalToGlobal called before nrInit"), 1u);
}

// On the virtual clock frames come faster than real time; a page taking its frame time as
// performance.now() minus the frame's time must never see it negative.
TEST_F(LarchNativeTest, PerformanceNowMovesWithinATaskAndIsNeverBehindTheFrameTime) {
    startGame(1);
    // The loop's clock stands still within a task; a script timing its own work sees time pass.
    EXPECT_EQ(js("var a = larch_native.performanceNow(), b = a;"
                 "for (var k = 0; k < 1e6 && b === a; ++k) b = larch_native.performanceNow(); b > a"),
              "true");
    // A frame callback serves one frame, so tick registers itself again until it has 30 times.
    // Each frame whose clock reads less than its own time is kept as "now<t", which puts the
    // numbers into the failure message.
    js("var times = [], behind = []; function tick(t) { times.push(t);"
       "  var now = larch_native.performanceNow(); if (now < t) behind.push(now.toFixed(2) + '<' + t.toFixed(2));"
       "  if (times.length < 30) larch_native.setOnUpdate(tick); }"
       "larch_native.setOnUpdate(tick);");
    runFrames(30);
    EXPECT_EQ(js("times.length"), "30");
    // 1000 / 60 is 16.667 to three places. The step from the first frame to the second is left out
    // of the check.
    EXPECT_EQ(js("(times[2] - times[1]).toFixed(3) + ' ' + (times[29] - times[28]).toFixed(3)"), "16.667 16.667");
    EXPECT_EQ(js("behind.join(' ')"), "");
    EXPECT_EQ(js("larch_native.performanceNow() >= times[29]"), "true");
}

// A host on the virtual clock: a frame waits for the transfers in flight, so an answer lands on
// the frame after its request however slowly the server answers.
TEST_F(LarchNativeTest, FramesWaitForDownloadsInFlightWhenTheHostAsks) {
    LoopbackHttpServer http;
    http.server().Get("/slow.txt", [](const httplib::Request&, httplib::Response& response) {
        // Far longer in real time than a frame on the virtual clock takes, so without the wait the
        // frame would be over before the answer.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        response.set_content("late", "text/plain");
    });
    http.start();
    // Set before the game starts. Twenty seconds leave ample room for two answers of 300 ms, even
    // if they come one after the other.
    environment.frameWaitForDownloads = std::chrono::seconds(20);
    startGame(1);
    const std::string url = http.url("/slow.txt");
    js("var got = []; var listener = { onSuccess: function(u, d) { got.push(d); },"
       "  onError: function(e) { got.push('error'); } };"
       "larch_native.httpRequest('" + url + "', 'get', '', '', false, listener, 0);"
       "larch_native.httpRequest('" + url + "', 'get', '', '', false, listener, 0);");
    // A single frame has to deliver both answers, including two requests for the same address. The
    // listener has no onHeader, which must not stop them.
    ASSERT_EQ(runFrames(1), 1);
    EXPECT_EQ(js("got.join()"), "late,late");
    EXPECT_EQ(AsyncTaskSystem::heldCompletions(), 0u);
}

TEST_F(LarchNativeTest, SavedPicturesGoToTheAlbumAndOthersNowhere) {
    testing::TempFolder album("album");
    // Declared after the folder and so destroyed before it: the variable's scope ends while the
    // folder it names still exists.
    testing::EnvScope pictures("LARCH_PICTURES_DIR", album.path().c_str());
    startGame(1);
    EXPECT_EQ(js("var url = larch_native.toDataUrl(new Uint8Array([1,2,3,255, 4,5,6,255]), 2, 1);"
                 "typeof larch_native.saveToFile('shots/a.png', url)"),
              "undefined");
    // "AAAA" is valid base64 but decodes to three zero bytes, which are no picture. With the
    // number and the call without arguments, these are three ways to save nothing.
    js("larch_native.saveToFile('shots/b.png', 'data:image/png;base64,AAAA');"
       "larch_native.saveToFile('shots/c.png', 42); larch_native.saveToFile()");
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(album.path())) files.push_back(entry.path());
    // Four calls, one file. The listing does not descend, so the picture lies directly in the
    // album and not in a "shots" folder; of the requested name, only the extension is checked.
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].extension(), ".png");
    const std::string url = js("url");
    // The file holds the bytes of the data URL unchanged, so the picture is not encoded a second
    // time on its way to the album.
    EXPECT_EQ(testing::readFileBytes(files[0]), Base64::decode(ImageCodec::extractDataUrlPayload(url)));
}

}  // namespace
}  // namespace larch::playertest

// The mini-game adapter's service modules in a real player (runtime mode 1): the module files are
// read from the source tree and joined under a require of their own, and installed on a test `wx`
// with a test host standing for the host channel, so each group runs on the engine's services.
#include "tests/engine/core/ios/larch_native_test_support.h"
#include "tests/engine/scripts/recorder_test_support.h"
#include "engine/core/ios/root_view.h"
#include "engine/services/fs/file_system.h"
#include "engine/services/textinput/keyboard_bar.h"
#include "engine/services/textinput/keyboard_driver.h"
#include "engine/services/textinput/virtual_keyboard.h"
#include "tests/engine/services/websocket/websocket_test_peer.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/file_bytes.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace larch::playertest {
namespace {

// log/take record lines; the test host's emitters, proxies and requests record what they are
// sent in `sent`; answer(type, kind, data) makes the host answer a request type from now on.
constexpr const char* kWaHarness = R"JS(
var lines = [], sent = [], proxies = [], answers = {};
function log(text) { lines.push(String(text)); }
function take() { var t = lines.join(';'); lines = []; return t; }
function takeSent() { var t = sent.join(';'); sent = []; return t; }
function show(v) {
  if (v instanceof ArrayBuffer) return 'AB[' + Array.prototype.join.call(new Uint8Array(v), ',') + ']';
  return typeof v === 'object' ? JSON.stringify(v) : String(v);
}
function Emitter() { this.map = {}; }
Emitter.prototype.on = function (type, fn) {
  if (typeof fn !== 'function') throw new TypeError('listener should be a function');
  (this.map[type] = this.map[type] || []).push(fn);
};
Emitter.prototype.off = function (type, fn) {
  if (!fn) { delete this.map[type]; return; }
  var list = this.map[type] || [], at = list.indexOf(fn);
  if (at >= 0) list.splice(at, 1);
};
Emitter.prototype.emit = function (type, data) {
  (this.map[type] || []).slice().forEach(function (fn) { fn(data); });
};
Emitter.prototype.count = function (type) { return (this.map[type] || []).length; };
function HostProxy(type, data) {
  this.type = type;
  this.events = new Emitter();
  proxies.push(this);
  sent.push('create ' + type + ' ' + JSON.stringify(data));
}
HostProxy.prototype.send = function (cmd, data) { sent.push(this.type + ' ' + cmd + ' ' + JSON.stringify(data)); };
HostProxy.prototype.destroy = function () { sent.push(this.type + ' destroy'); };
function lastProxy(type) {
  for (var i = proxies.length - 1; i >= 0; --i) if (proxies[i].type === type) return proxies[i];
}
function answer(type, kind, data) { answers[type] = { kind: kind, data: data }; }
var host = {
  EventEmitter: Emitter, HostProxy: HostProxy, events: new Emitter(),
  request: function (type, opts) {
    sent.push('request ' + type + ' ' + JSON.stringify(opts));
    var a = answers[type];
    if (!a) return;
    larch_native.addTimer(function () {
      if (typeof opts[a.kind] === 'function') opts[a.kind](a.data);
      if (typeof opts.complete === 'function') opts.complete(a.data);
    }, 0, false);
  }
};
// The module loader's part: a subpackage entry read from the mounted packages and run (through the
// engine's loader, as the player's adapter has locked Function; the adapter keeps the loader to
// itself, so the test's plugin handed it on before the launch).
var modules = {
  requireFrom: function (name, path) {
    log('entry ' + name + ' ' + path);
    larch_native.fs.readFile(path, { onSuccess: function (text) {
                                       engineRequireSource.call(larch_native, '(function () {' + text + '\n})', path)(); },
                                     onError: function (code) { throw new Error('no entry ' + path); } }, 0, false);
  }
};
var wx = {}, groups = [];
var builder = { addGroup: function (name, members) { groups.push(name); for (var k in members) wx[k] = members[k]; } };
var context = { host: host, callbacks: requireModule('wa/callbacks'), modules: modules };
['file_system', 'network', 'storage', 'audio', 'keyboard', 'touches', 'sensors', 'device', 'system_info',
 'host_features'].forEach(function (id) { requireModule('wa/' + id).install(builder, context); });
// Callbacks that log their result as "<name> <kind> <json>".
function cb(name) {
  return {
    success: function (r) { log(name + ' success ' + show(r)); },
    fail: function (r) { log(name + ' fail ' + show(r)); },
    complete: function (r) { log(name + ' complete'); }
  };
}
function withCb(name, opts) {
  var c = cb(name);
  for (var k in opts) c[k] = opts[k];
  return c;
}
var errors = [];
console.error = function (text) { errors.push(String(text)); };
groups.join(',');
)JS";

// Fixture for all the groups: SetUp builds the served archives and the game package, starts a
// player on them and evaluates the harness, so each test begins with a filled wx. A test then
// drives the script with js(), lets frames run for whatever is delivered later, and compares the
// lines that log() collected with the expected text. Lines are joined by semicolons, so a text
// that itself ends in one shows two in a row.
class WaServicesTest : public LarchNativeFixture {
protected:
    // The steps depend on each other. The base SetUp comes first; routes are registered before the
    // server starts; http.url() is asked for after the start, when the port is known; every
    // archive is on disk before the game runs; and the options are set between makeFacade and
    // startGame, so the player reads them at launch.
    void SetUp() override {
        LarchNativeFixture::SetUp();
        // The systems are exchanged here, before makeFacade further down builds the player from
        // the environment; a later exchange would leave the player on the editing input that the
        // other tests use.
        if (engineTextInput) {
            auto live = std::make_shared<LiveSystems>(log);
            live->engineTextInput = true;
            environment.systems = live;
        }
        auto& s = http.server();
        // The first capture names the archive and the second, the extension, is not used:
        // /packs/stage1.zip is answered with served_stage1.zip from the root folder. The file is
        // read anew for each request, so a test can replace an archive between two loads and have
        // the next download see it.
        s.Get(R"(/packs/(\w+)\.(\w+))", [this](const httplib::Request& request, httplib::Response& response) {
            ++subpackDownloads;
            lastSubpack = request.path;
            const std::string path = root + "/served_" + std::string(request.matches[1]) + ".zip";
            response.set_content(testing::readFileBytes(path), "application/zip");
        });
        // The answer is put together without escaping, so a target or body holding a quote or
        // backslash would not be valid JSON. The target is the raw one, with its query and percent
        // signs as they came over the wire, which lets a test check the encoding and not just the
        // decoded values.
        s.Get("/echo", [](const httplib::Request& request, httplib::Response& response) {
            response.set_content("{\"target\":\"" + request.target + "\",\"body\":\"" + request.body + "\"}",
                                 "application/json");
        });
        // Answered as text/plain so that the script gets the posted text itself; with a JSON type
        // the adapter would parse it, and a test could not tell what was really sent.
        s.Post("/echo", [](const httplib::Request& request, httplib::Response& response) {
            response.set_content(request.body, "text/plain");
        });
        // Tells the script what reached the server: the whole body in brackets, then the Host and
        // X-Ok headers as received.
        s.Post("/seen", [](const httplib::Request& request, httplib::Response& response) {
            response.set_content("[" + request.body + "] " + request.get_header_value("Host") + " " +
                                     request.get_header_value("X-Ok"),
                                 "text/plain");
        });
        // The head at once, then 60 bytes over a minute: no wait for more data is ever long.
        s.Get("/drip", [](const httplib::Request&, httplib::Response& response) {
            dripBody(response, 60, std::chrono::seconds(1));
        });
        // This route and the next serve the same shape of JSON and differ in content type alone,
        // so a difference in the data the game gets comes from the type.
        s.Get("/plain.json", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("{\"a\":1}", "text/plain");
        });
        s.Get("/typed.json", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("{\"a\":2}", "Application/JSON; charset=utf-8");
        });
        s.Get("/broken.json", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("{\"a\":", "application/json");
        });
        // A form without a part called missing is answered with 500, which is what the upload test
        // relies on. The count covers form fields as well as files, since the server library keeps
        // every multipart part in the same table.
        s.Post("/upload", [](const httplib::Request& request, httplib::Response& response) {
            response.status = request.has_file("missing") ? 200 : 500;
            response.set_content("stored " + std::to_string(request.files.size()), "text/plain");
        });
        // From here on the server answers on its own port, which the addresses built below and in
        // the tests contain.
        http.start();
        writeTestZip(root + "/served_stage1.zip", {{"stage1/game.js", "log('stage1 ran');"}});
        writeTestZip(root + "/served_stage2.zip", {{"stage2/main.js", "log('stage2 main ran');"}});
        // One entry can be unpacked and the other climbs out of the target folder. The archive is
        // written before the game package because its bytes are packed into that one as
        // data/mixed.zip.
        writeTestZip(root + "/mixed.zip", {{"ok.txt", "kept"}, {"../up.txt", "outside"}});
        const std::string game = root + "/game.zip";
        // A server's error page answered as a package.
        testing::writeFileBytes(root + "/served_broken.zip", "hello");
        // The two working subpackages give their root in different ways: stage1 names a folder,
        // whose entry is then stage1/game.js, and stage2 names the script file itself, which is
        // run as it is. The text in data/info.txt is 12 bytes long, the size the stat test
        // expects.
        writeTestZip(game, {{"game.json", "{\"subpackages\":[{\"name\":\"stage1\",\"root\":\"stage1\"},"
                                          "{\"name\":\"stage2\",\"root\":\"stage2/main.js\"},"
                                          "{\"name\":\"broken\",\"root\":\"broken\"}]}"},
                            {"game.js", ""},
                            {"data/info.txt", "package text"},
                            {"data/mixed.zip", testing::readFileBytes(root + "/mixed.zip")}});
        writeTestZip(root + "/plugin.zip", {{"plugin.js", "var engineRequireSource = larch_native.requireSource;"}});
        makeFacade();
        // The plugin keeps a reference to the engine's source loader under a global name, which
        // the harness later uses to run subpackage entries. It has to be in place before
        // startGame, because the adapter no longer offers the loader once the game is up.
        facade->setOption("wx.pluginPath", root + "/plugin.zip");
        // The address ends with a slash and the adapter appends the archive's name, so stage1 is
        // fetched from /packs/stage1.zip, matching the route above.
        facade->setOption("wx.packHost", http.url("/packs/"));
        facade->setOption("localStorageDb", root + "/storage.db");
        PlayerFixture::startGame(1, game);
        // This is the fixture's own take, not the script function of the same name, which does not
        // exist until the harness has run.
        take();
        // Each module the harness asks requireModule for has to be in this list.
        // shared/binary_data is listed although the harness does not install it, and a new service
        // module needs an entry both here and in the harness's install list.
        js(recordertest::moduleLoader({"shared/binary_data", "wa/callbacks", "wa/file_system", "wa/network",
                                       "wa/storage", "wa/audio", "wa/keyboard", "wa/touches", "wa/sensors",
                                       "wa/device", "wa/system_info", "wa/host_features"}));
        // The harness's last expression joins the names handed to addGroup, so this checks that
        // every module was installed, and in order. The names are the groups' own, not the module
        // ids: system_info registers as system information. A failed assertion in SetUp keeps the
        // test body from running on a half-filled wx.
        ASSERT_EQ(js(kWaHarness), "file system,network,storage,audio,keyboard,touches,sensors,device,system information,host features");
    }

    // The player goes down first and the server after it, so requests still open at the end of a
    // test have a server to talk to until the player has let go of them.
    void TearDown() override {
        LarchNativeFixture::TearDown();
        http.stop();
    }

    // Runs frames until `count` lines are logged and answers them.
    std::string linesAfterFrames(int count) {
        // The count is a minimum: lines logged earlier and not yet taken count too, and all lines
        // present are returned, including any beyond it. When the frames run out first, the
        // failure message itself takes the lines, so the caller then gets an empty text and the
        // lines appear in the message.
        EXPECT_TRUE(framesUntil("lines.length >= " + std::to_string(count))) << js("take()");
        return js("take()");
    }

    // The engine's text input, whose reports reach the script's wxnotify.
    TextInput& textInput() { return static_cast<TextInput&>(*context().textInput.get()); }

    // Set before SetUp: the engine's own text input and keyboard bar in place of the editing one.
    bool engineTextInput = false;
    LoopbackHttpServer http;
    // Atomic because the route's handler runs on the server's thread while the test reads the
    // count on its own.
    std::atomic<int> subpackDownloads{0};
    std::string lastSubpack;
};

TEST_F(WaServicesTest, CallbackConventionAndDeferredDelivery) {
    // The result may be the name of the function, giving getX:ok, or an object, which gets
    // name:ok, or plain ok without a name. An errMsg already there is kept. A failure without a
    // usable errMsg, such as the number 5 or an empty text, becomes fail. Options that are null or
    // a string are passed over without an error, and complete follows the main callback each time.
    js("var c = requireModule('wa/callbacks');"
       "c.success(cb('a'), 'getX'); c.success(cb('b'), {}, 'getSystemInfo'); c.success(cb('c'), {});"
       "c.success(cb('d'), {errMsg: 'kept'}, 'name'); c.fail(cb('e'), 5); c.fail(cb('f'), {errMsg: ''});"
       "c.success(null, 'x'); c.success('text', 'x');");
    EXPECT_EQ(js("take()"),
              "a success {\"errMsg\":\"getX:ok\"};a complete;b success {\"errMsg\":\"getSystemInfo:ok\"};b complete;"
              "c success {\"errMsg\":\"ok\"};c complete;d success {\"errMsg\":\"kept\"};d complete;"
              "e fail {\"errMsg\":\"fail\"};e complete;f fail {\"errMsg\":\"fail\"};f complete");
    // Deferred: after the call has returned; nothing is scheduled without a callback that would run.
    js("c.successLater({fail: function () { log('never'); }}, {});"
       "c.successLater({complete: function (r) { log('later ' + r.errMsg); }}, {}, 'n'); log('returned');");
    EXPECT_EQ(js("take()"), "returned");
    // The first call had just a fail callback, so a success has nothing to run there; the second
    // has complete, which counts as a callback to run even without success. Two frames are enough
    // for its timer to fire.
    runFrames(2);
    EXPECT_EQ(js("take()"), "later n:ok");
}

TEST_F(WaServicesTest, ParameterErrorsAreLoggedAndDeliveredAtOnce) {
    // Three kinds of bad call: a parameter of the wrong type, no parameter object at all, and one
    // required parameter left out. The message names the first parameter that does not fit, so
    // copyFile with a srcPath complains of destPath.
    js("wx.readFile(withCb('r', {filePath: 5})); wx.mkdir(null);"
       "wx.getFileSystemManager().copyFile(withCb('c', {srcPath: 'a'}));");
    EXPECT_EQ(js("take()"),
              "r fail {\"errMsg\":\"readFile:fail parameter error: parameter.filePath should be String instead of "
              "number;\"};r complete;"
              "c fail {\"errMsg\":\"copyFile:fail parameter error: parameter.destPath should be String instead of "
              "undefined;\"};c complete");
    // The mkdir call had no object to take callbacks from, so the console is the one place its
    // error shows. It is the second entry because the readFile before it logged the first. The
    // text says object for the actual type since typeof null is object.
    EXPECT_EQ(js("errors[1]"), "mkdir:fail parameter error: parameter should be Object instead of object;");
    EXPECT_EQ(js("try { wx.getFileSystemManager().readFileSync(''); } catch (e) { e.message }"),
              "filePathmust be a string");
    // The synchronous read throws on an encoding it does not support, while the asynchronous
    // readFile in the next test is given the same base64 and answers with the plain text.
    EXPECT_EQ(js("try { wx.getFileSystemManager().readFileSync('data/info.txt', 'base64'); } catch (e) { e.message }"),
              "readFileSync with encoding(base64) not support");
    // Games may hold on to the manager or compare it, so each call has to return the same object,
    // and the functions on wx are the manager's own rather than copies or wrappers.
    EXPECT_EQ(js("wx.getFileSystemManager() === wx.getFileSystemManager() && wx.readFile === "
                 "wx.getFileSystemManager().readFile"),
              "true");
}

TEST_F(WaServicesTest, FilesUnderTheUserFolderAndInThePackage) {
    // Byte 33 is the exclamation mark, so appending it to hello shows that text and bytes meet in
    // one file: hello! as text, 104 to 111 and then 33 as bytes. Without an encoding the read
    // gives an ArrayBuffer.
    js("var fsm = wx.getFileSystemManager();"
       "fsm.mkdirSync('user://user/a/b', true); fsm.writeFileSync('user://user/a/b/f.txt', 'hello');"
       "fsm.appendFileSync('user://user/a/b/f.txt', new Uint8Array([33]).buffer);"
       "log(fsm.readFileSync('user://user/a/b/f.txt', 'utf8') + ' ' + show(fsm.readFileSync('user://user/a/b/f.txt')));"
       "log(fsm.readdirSync('user://user/a/b').join(','));"
       "var st = fsm.statSync('data/info.txt'); log(st.isFile() + ' ' + st.isDirectory() + ' ' + st.size);"
       "var list = fsm.statSync('user://user/a', true);"
       "log(list.map(function (e) { return e.path + ':' + e.stats.isDirectory(); }).sort().join(','));");
    // A recursive stat lists the folder itself as / and everything below it by its relative path
    // without a leading slash. The file sorts ahead of its folder here because the slash in
    // b/f.txt has a lower code than the colon in b:true.
    EXPECT_EQ(js("take()"), "hello! AB[104,101,108,108,111,33];f.txt;true false 12;"
                            "/:true,b/f.txt:false,b:true");
    // The asynchronous forms deliver on a later frame, with the texts of each operation.
    js("wx.readFile(withCb('text', {filePath: 'data/info.txt', encoding: 'base64'}));"
       "wx.getFileSystemManager().rename(withCb('rename', {oldPath: 'user://user/none', newPath: 'user://user/x'}));"
       "wx.access(withCb('access', {path: 'user://user/a'})); log('returned');");
    EXPECT_EQ(js("take()"), "returned");
    // Three operations give two lines each. They may finish in any order, so each result is looked
    // for by itself instead of comparing the whole text.
    const std::string lines = linesAfterFrames(6);
    EXPECT_NE(lines.find("text success {\"data\":\"package text\",\"errMsg\":\"ok\"};text complete"), std::string::npos)
        << lines;
    EXPECT_NE(lines.find("rename fail {\"errMsg\":\"fail no such file or directory , rename user://user/none -> "
                         "user://user/x\"};rename complete"),
              std::string::npos)
        << lines;
    EXPECT_NE(lines.find("access success {\"errMsg\":\"ok\"}"), std::string::npos) << lines;
    EXPECT_EQ(js("try { wx.getFileSystemManager().unlinkSync('user://user/nothing'); } catch (e) { e.message }"),
              "fail no such file or directory user://user/nothing");
}

// An empty file read as text is the empty text; a recursive stat lists every level; the ".."
// segments of a path stop at its area's root, for writing and reading alike.
TEST_F(WaServicesTest, EmptyFilesDeepFoldersAndPathsOutOfTheirFolder) {
    js("var fsm = wx.getFileSystemManager(); fsm.writeFileSync('user://user/empty.txt', '');"
       "log(JSON.stringify(fsm.readFileSync('user://user/empty.txt', 'utf8')));"
       "log(fsm.readFileSync('user://user/empty.txt').byteLength);"
       "fsm.mkdirSync('user://user/d/e/f', true); fsm.writeFileSync('user://user/d/e/f/g.txt', 'g');"
       "log(fsm.statSync('user://user/d', true).map(function (e) { return e.path; }).sort().join(','));");
    // The first value is the JSON form of an empty string, which tells it apart from undefined or
    // null; the second is the length of the buffer for the same file.
    EXPECT_EQ(js("take()"), "\"\";0;/,e,e/f,e/f/g.txt");
    js("wx.readFile({filePath: 'user://user/empty.txt', encoding: 'utf8',"
       "  success: function (r) { log('async ' + JSON.stringify(r.data)); }});");
    EXPECT_EQ(linesAfterFrames(1), "async \"\"");
    EXPECT_EQ(js("fsm.writeFileSync('user://user/../../x', 'out'); fsm.readFileSync('user://user/x', 'utf8')"), "out");
    EXPECT_EQ(js("fsm.readFileSync('user://user/a/../../../x', 'utf8')"), "out");
    EXPECT_EQ(js("fsm.writeFileSync('user://cache/../../y', 'cached'); fsm.readFileSync('user://cache/y', 'utf8')"),
              "cached");
    EXPECT_EQ(js("fsm.readFileSync('user://user/x', 'utf8')"), "out");
    // Dot segments that stay inside the folder still name its files.
    EXPECT_EQ(js("fsm.readFileSync('user://user/d/../d/e/./f/g.txt', 'utf8')"), "g");
}

// Data that is neither text nor bytes would empty the file: it is refused and the file kept. A
// DataView writes its own bytes, as any other view.
TEST_F(WaServicesTest, WritesTakeTextOrBytesAndRefuseAnyOtherDataKeepingTheFile) {
    // Both helpers first write old and then try the new data, so the bytes logged afterwards show
    // whether a refused write left the file alone. The asynchronous one reads the file in
    // complete, which runs after success or fail alike, and so logs the answer first and the bytes
    // second.
    js("var fsm = wx.getFileSystemManager();"
       "function bytes(p) { return Array.prototype.join.call(new Uint8Array(fsm.readFileSync(p)), ','); }"
       "function writeSync(data) {"
       "  fsm.writeFileSync('user://user/s', 'old');"
       "  try { fsm.writeFileSync('user://user/s', data); log('ok'); } catch (e) { log(e.message); }"
       "  log(bytes('user://user/s'));"
       "}"
       "function writeAsync(data) {"
       "  fsm.writeFileSync('user://user/a', 'old');"
       "  wx.writeFile({filePath: 'user://user/a', data: data, success: function () { log('ok'); },"
       "                fail: function (r) { log(r.errMsg); },"
       "                complete: function () { log(bytes('user://user/a')); }});"
       "}");
    // The synchronous form throws this text and the asynchronous one passes it to fail, so a
    // single expected answer serves both. The bytes 111,108,100 are the letters of old.
    const std::string refused = "writeFile:fail parameter error: parameter.data should be String instead of ";
    const std::string old = "111,108,100";
    // The views check that the offset and length are respected: a DataView from byte 2 of length 1
    // over 5,6,7,8 writes just 7, and subarray(1, 3) of 1,2,3,4 writes 2,3. The 16-bit value 0x201
    // is stored low byte first as 1,2. A String object counts as text, and the empty text is valid
    // data that empties the file, unlike undefined. Null and arrays are reported as object because
    // the message uses typeof.
    const struct {
        const char* data;
        std::string answer;
        std::string bytes;
    } cases[] = {
        {"new DataView(new Uint8Array([5, 6, 7, 8]).buffer, 2, 1)", "ok", "7"},
        {"new Uint8Array([1, 2, 3, 4]).subarray(1, 3)", "ok", "2,3"},
        {"new Uint16Array([0x201]).buffer", "ok", "1,2"},
        {"new String('AB')", "ok", "65,66"},
        {"''", "ok", ""},
        {"undefined", refused + "undefined;", old},
        {"12345", refused + "number;", old},
        {"({a: 1})", refused + "object;", old},
        {"null", refused + "object;", old},
        {"[1, 2]", refused + "object;", old},
        {"true", refused + "boolean;", old},
    };
    for (const auto& c : cases) {
        // Names the data in a failure message, as every case goes through the same assertions.
        SCOPED_TRACE(c.data);
        js(std::string("writeSync(") + c.data + ")");
        EXPECT_EQ(js("take()"), c.answer + ";" + c.bytes);
        js(std::string("writeAsync(") + c.data + ")");
        // Two lines are awaited in each case; for the empty text the second is an empty line,
        // which still counts towards the number.
        EXPECT_EQ(linesAfterFrames(2), c.answer + ";" + c.bytes);
    }
    // The last case was the boolean, so its error is the newest one on the console; a refused
    // write is logged there as well as reported to the caller.
    EXPECT_EQ(js("errors.pop()"), refused + "boolean;");
    // appendFile takes the same data.
    js("fsm.appendFileSync('user://user/s', new DataView(new Uint8Array([0, 33]).buffer, 1));"
       "try { fsm.appendFileSync('user://user/s', 7); } catch (e) { log(e.message); } log(bytes('user://user/s'));");
    // The file still held old from the last refused case. The view starts at offset 1 of the bytes
    // 0,33, so 33 alone is appended, and the refused number adds nothing. The double semicolon is
    // the end of the message followed by the separator between lines.
    EXPECT_EQ(js("take()"), "appendFile:fail parameter error: parameter.data should be String instead of number;;" +
                                old + ",33");
}

// An archive with an entry that may not be written: the others are, and the fail callback names it.
TEST_F(WaServicesTest, UnzipFailsNamingTheEntriesItLeftOut) {
    // The target folder is made first, and the archive is read straight from the mounted game
    // package. The fail text carries the left-out names as a JSON list, whose quotes are escaped
    // once more when show() turns the result into JSON.
    js("var fsm = wx.getFileSystemManager(); fsm.mkdirSync('user://user/out', true);"
       "fsm.unzip(withCb('unzip', {zipFilePath: 'data/mixed.zip', targetPath: 'user://user/out'}));");
    EXPECT_EQ(linesAfterFrames(2), "unzip fail {\"errMsg\":\"fail entries not written [\\\"../up.txt\\\"], unzip "
                                   "data/mixed.zip -> user://user/out\"};unzip complete");
    // A fail from unzip does not mean that nothing was written: the good entry is in place.
    EXPECT_EQ(js("fsm.readFileSync('user://user/out/ok.txt', 'utf8')"), "kept");
}

TEST_F(WaServicesTest, LoadSubpackageRunsTheEntryOfItsRootFromTheDefaultZip) {
    // The listener is added after the call has returned, which is early enough because progress is
    // reported on a later frame. Only the 100 mark is logged, so that the number of lines does not
    // depend on how the download is cut into pieces.
    js("var task = wx.loadSubpackage(withCb('s1', {name: 'stage1'}));"
       "task.onProgressUpdate(function (e) { if (e.progress === 100) log('progress 100'); });");
    const std::string lines = linesAfterFrames(5);
    // The order is part of the contract: the package's entry has run by the time success is
    // called, so a game can use what the entry defined. The module loader is given the name with
    // s_ in front.
    EXPECT_EQ(lines, "progress 100;entry s_stage1 stage1/game.js;stage1 ran;s1 success {\"errMsg\":\"ok\"};s1 complete")
        << lines;
    EXPECT_EQ(lastSubpack, "/packs/stage1.zip");
    js("wx.loadSubpackage(withCb('s2', {name: 'stage2'}));");
    EXPECT_EQ(linesAfterFrames(4), "entry s_stage2 stage2/main.js;stage2 main ran;s2 success {\"errMsg\":\"ok\"};s2 complete");
    // Already downloaded: not fetched again.
    js("wx.loadSubpackage(withCb('again', {name: 'stage1'}));");
    // The four lines of a full load come again, yet the count below stays at 2, one download for
    // each of the two subpackages.
    linesAfterFrames(4);
    EXPECT_EQ(subpackDownloads.load(), 2);
    js("wx.loadSubpackage(withCb('none', {name: 'stage9'}));");
    // A name that game.json does not list is reported through the callbacks, while a call without
    // a name throws at once.
    EXPECT_EQ(linesAfterFrames(2), "none fail {\"errMsg\":\"subpackage(stage9) not found\"};none complete");
    EXPECT_EQ(js("try { wx.loadSubpackage({}); } catch (e) { e.message }"), "param.name is un defined");
}

// A download that is not a package fails, is not kept, and is asked for again by the next load.
TEST_F(WaServicesTest, ASubpackageThatIsNotAPackageFailsAndIsDownloadedAgain) {
    // Both rounds expect the same failure, and the count rising from 1 to 2 shows that the second
    // load asked the server again rather than reusing the bytes of the first. The file check makes
    // sure that nothing stays behind under the name a later load would take for a finished
    // download.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        js("wx.loadSubpackage(withCb('broken', {name: 'broken'}));");
        EXPECT_EQ(linesAfterFrames(2), "broken fail {\"errMsg\":\"download subpackage failed\"};broken complete");
        EXPECT_EQ(subpackDownloads.load(), attempt);
        EXPECT_FALSE(std::filesystem::exists(FileSystem::subpacksRoot() + "broken.zip"));
    }
    // The route reads the archive from disk at each request, so replacing the file is enough for
    // the third download to bring a real package, and the load then succeeds without a restart of
    // the player.
    writeTestZip(root + "/served_broken.zip", {{"broken/game.js", "log('broken ran');"}});
    js("wx.loadSubpackage(withCb('mended', {name: 'broken'}));");
    EXPECT_EQ(linesAfterFrames(4),
              "entry s_broken broken/game.js;broken ran;mended success {\"errMsg\":\"ok\"};mended complete");
    EXPECT_EQ(subpackDownloads.load(), 3);
}

TEST_F(WaServicesTest, RequestBodyAndQueryRules) {
    js("var URL = '" + http.url("/echo") + "';"
       "function body(name) { return function (r) { log(name + ' ' + r.statusCode + ' ' + show(r.data)); }; }"
       "wx.request({url: URL, data: {a: 1, b: 'x y'}, success: body('get')});");
    // The adapter hands the network "?a=1&b=x%20y", which the network sends as it is.
    EXPECT_EQ(linesAfterFrames(1), "get 200 {\"target\":\"/echo?a=1&b=x%20y\",\"body\":\"\"}");
    // The address has a query already, so the data is joined to it with an ampersand; with the
    // plain address above a question mark was used. Data given as text is added as it stands.
    js("wx.request({url: URL + '?z=1', data: 'q=2', success: body('get2')});");
    EXPECT_EQ(linesAfterFrames(1), "get2 200 {\"target\":\"/echo?z=1&q=2\",\"body\":\"\"}");
    // The method is accepted in any letter case, and an object sent by POST without a content type
    // goes out as JSON.
    js("wx.request({url: URL, method: 'pOsT', data: {a: 1}, success: body('post')});");
    EXPECT_EQ(linesAfterFrames(1), "post 200 {\"a\":1}");
    // The same kind of object becomes form text once the content type says so. Both the header's
    // name and its value are in mixed case here, so the adapter has to compare them without regard
    // to case.
    js("wx.request({url: URL, method: 'post', header: {'Content-TYPE': 'application/X-WWW-form-urlencoded'},"
       "            data: {a: 1, b: 'x y'}, success: body('form')});");
    EXPECT_EQ(linesAfterFrames(1), "form 200 a=1&b=x%20y");
    // A JSON text served as text/plain stays text, also with dataType json; as JSON (any case) it is parsed.
    js("wx.request({url: '" + http.url("/plain.json") + "', dataType: 'json', success: function (r) { log('plain ' + typeof r.data); }});"
       "wx.request({url: '" + http.url("/typed.json") + "', success: function (r) { log('typed ' + r.data.a); }});");
    // The two requests run side by side and may answer in either order, so each line is searched
    // for separately.
    const std::string kinds = linesAfterFrames(2);
    EXPECT_NE(kinds.find("plain string"), std::string::npos) << kinds;
    EXPECT_NE(kinds.find("typed 2"), std::string::npos) << kinds;
    // Without an address there is nothing to send: the call returns undefined instead of a task
    // and does not throw, even with no argument at all.
    EXPECT_EQ(js("String(wx.request({})) + ' ' + String(wx.request())"), "undefined undefined");
    // Header values: strings, "[object undefined]" for falsy ones, content-type also in lower case.
    EXPECT_EQ(js("var h = {'Content-Type': 'a/b', n: 0, k: 5}; requireModule('wa/network');"
                 "wx.request({url: URL, header: h}); JSON.stringify(h)"),
              "{\"Content-Type\":\"a/b\",\"n\":\"[object undefined]\",\"k\":\"5\",\"content-type\":\"a/b\"}");
    // The header case above started a real request without callbacks, so no line tells when it is
    // over; a few frames let it proceed. That case also shows that the adapter rewrites the game's
    // own header object, which is why the changes are visible in h after the call.
    runFrames(3);
}

// A header object cannot set what the connection sets itself: the server reads the whole body from
// the real host, and the game's own headers go with it.
TEST_F(WaServicesTest, AHeaderObjectCannotSetTheConnectionsOwnHeaders) {
    // Were the given Content-Length of 1 used, the server would read just the letter a, and the
    // given Host would appear in the answer. The expected text has all six letters, the real
    // address with its port, and the harmless X-Ok header, so the others are dropped one by one
    // and not the whole object.
    js("wx.request({url: '" + http.url("/seen") + "', method: 'POST', data: 'abcdef', dataType: 'text',"
       "  header: {'Host': 'evil.example', 'Content-Length': '1', 'Transfer-Encoding': 'chunked', 'Connection': 'close',"
       "           'X-Ok': 'yes'},"
       "  success: function (r) { log(r.data); }});");
    EXPECT_EQ(linesAfterFrames(1), "[abcdef] 127.0.0.1:" + std::to_string(http.port()) + " yes");
}

// A body that should be JSON but does not parse still ends the request: its text is the data.
TEST_F(WaServicesTest, ARequestWhoseJsonBodyDoesNotParseSucceedsWithTheText) {
    // The route declares JSON but its text breaks off after the colon. The game gets the status
    // and the raw text through success, and complete still follows; an exception from the parser
    // must not leave the request without an answer.
    js("wx.request({url: '" + http.url("/broken.json") + "',"
       "            success: function (r) { log('broken ' + r.statusCode + ' ' + show(r.data) + ' ' + r.errMsg); },"
       "            complete: function () { log('broken complete'); }});");
    EXPECT_EQ(linesAfterFrames(2), "broken 200 {\"a\": ok;broken complete");
}

TEST_F(WaServicesTest, UploadsReportTheStatusTheServerAnswered) {
    // An answer of 500 is still a finished upload and goes to success with its status, so a game
    // has to look at statusCode itself. The server counts 2 parts: the file and the form field k.
    js("var fsm = wx.getFileSystemManager(); fsm.writeFileSync('user://user/up.txt', 'data');"
       "wx.uploadFile({url: '" + http.url("/upload") + "', filePath: 'user://user/up.txt', name: 'file',"
       "  formData: {k: 'v'}, success: function (r) { log('up ' + r.statusCode + ' ' + r.errMsg + ' ' + r.data); },"
       "  fail: function (r) { log('up fail ' + r.errMsg); }});");
    EXPECT_EQ(linesAfterFrames(1), "up 500 uploadFile:ok stored 2");
    // Incomplete parameters throw from the call itself, in contrast to a failed transfer, which
    // goes to the fail callback.
    EXPECT_EQ(js("try { wx.uploadFile({url: 'x', name: 'n'}); } catch (e) { e.message }"), "uploadFile param incomplete");
    EXPECT_EQ(js("try { wx.downloadFile({}); } catch (e) { e.message }"), "param.url is undefined");
}

// A download that cannot succeed fails, and at once when its URL is not http or https.
TEST_F(WaServicesTest, DownloadsThatCannotSucceedFail) {
    // The upper-case address shows that the scheme is refused in any case, and the last one that a
    // scheme of the platform's own is refused too. The error list is emptied on each pass, so the
    // check straight after the call sees this address's error alone and needs no frame to pass.
    for (const char* url : {"ftp://127.0.0.1/x", "file:///etc/hostname", "FILE:///etc/hostname", "wxfile://usr/a"}) {
        js(std::string("errors = []; wx.downloadFile(withCb('dl', {url: '") + url + "'}));");
        EXPECT_EQ(js("errors.join(';')"), "downloadFile: fail downloadFile protocol must be http or https") << url;
        EXPECT_EQ(linesAfterFrames(2),
                  "dl fail {\"errMsg\":\"downloadFile:fail downloadFile protocol must be http or https\"};dl complete")
            << url;
    }
    // The target's folder cannot be made: a file stands where it should be.
    js("wx.getFileSystemManager().writeFileSync('user://user/blocker', 'x');"
       "wx.downloadFile({url: '" + http.url("/plain.json") + "', filePath: 'user://user/blocker/got.json',"
       "  success: function (r) { log('ok ' + r.statusCode); }, fail: function (r) { log('fail'); } });");
    EXPECT_EQ(linesAfterFrames(1), "fail");
}

// The time limit a game gives wx.request and wx.downloadFile counts from the start: a server that
// drips a byte every second for a minute fails both when the limit is up. The download's limit is
// long enough that the head, sent at once, comes first (its status is in the failure) on a busy
// machine too.
TEST_F(WaServicesTest, RequestAndDownloadTimeLimitsCountFromTheStart) {
    js("wx.request({url: '" + http.url("/drip?r") + "', timeout: 300, success: function (r) { log('req ok ' + r.data); },"
       "  fail: function (r) { log('req fail ' + r.errMsg); } });");
    EXPECT_EQ(linesAfterFrames(1), "req fail request:fail timeout");
    // The gap between two bytes is one second, well under this limit of 5000 ms, so a limit that
    // began anew with each byte would not run out during the transfer. The failure can come only
    // from the total time.
    js("wx.downloadFile({url: '" + http.url("/drip?d") + "', timeout: 5000, success: function (r) { log('dl ok'); },"
       "  fail: function (r) { log('dl fail ' + JSON.parse(r.errMsg).code); } });");
    // The errMsg of this failure is itself a JSON text, and its code is the HTTP status from the
    // head, 200, although the body was cut short.
    EXPECT_EQ(linesAfterFrames(1), "dl fail 200");
}

TEST_F(WaServicesTest, DownloadsReportHeaderStatusAndPath) {
    // The listener for the headers is added after the call and still hears them before success.
    // The body {"a":1} has 7 bytes, hence the header line.
    js("var task = wx.downloadFile({url: '" + http.url("/plain.json") + "', success: function (r) {"
       "  log(r.errMsg + ' ' + r.statusCode + ' ' + r.header['Content-Type'] + ' ' + (typeof r.tempFilePath) + ' ' +"
       "      ('filePath' in r) + ' ' + JSON.stringify(r.cookies));"
       "  log(wx.getFileSystemManager().readFileSync(r.tempFilePath, 'utf8')); } });"
       "task.onHeadersReceived(function (e) { log('header ' + e.header['Content-Length']); });");
    EXPECT_EQ(linesAfterFrames(3), "header 7;downloadFile:ok 200 text/plain string false [];{\"a\":1}");
    // A result holds either filePath or tempFilePath: the first when the game chose the target, as
    // here, and the second when it left the place to the adapter, as above. Games test for the
    // presence of the key, so the other one must be absent and not just empty.
    js("wx.downloadFile({url: '" + http.url("/plain.json") + "', filePath: 'user://user/got.json',"
       "  success: function (r) { log(r.filePath + ' ' + ('tempFilePath' in r)); } });");
    EXPECT_EQ(linesAfterFrames(1), "user://user/got.json false");
}

TEST_F(WaServicesTest, SocketFunctionsActOnTheCurrentTaskOnly) {
    testing::EchoServer server;
    // With no current task both functions do nothing, and even complete is not called; the empty
    // text below shows it.
    js("var WS = 'ws://127.0.0.1:" + std::to_string(server.port()) + "/echo';"
       "wx.sendSocketMessage({data: 'x', complete: function () { log('never'); }}); wx.closeSocket({});");
    EXPECT_EQ(js("take()"), "");
    // The success of connectSocket comes inside the call and tells only that the task was made,
    // not that it is connected: the state is still 0 while OPEN is 1. Sending in that state fails
    // at once.
    js("var first = wx.connectSocket({url: WS, success: function (r) { log('made ' + r.errMsg + ' ' + r.socketTaskId); }});"
       "first.onOpen(function () { log('first open'); });"
       "first.onMessage(function (e) { log('first msg ' + e.data); });"
       "first.onClose(function (e) { log('first close ' + e.code + ' [' + e.reason + ']'); });"
       "log('state ' + first.readyState + ' ' + first.OPEN);"
       "first.send({fail: function (r) { log(r.errMsg); }});");
    EXPECT_EQ(js("take()"), "made connectSocket:ok 1;state 0 1;SocketTask.send:fail SocketTask.readState is not OPEN");
    // The first socket must be open before the second is made, so that both are live and the
    // messages below show which of them the functions on wx reach.
    ASSERT_TRUE(framesUntil("lines.length >= 1"));
    // Making a second task turns it into the current one. The listeners on wx then hear the second
    // socket, while the first keeps the listeners set on its own task, so the echo of hi is logged
    // as second and not as first.
    js("take(); var second = wx.connectSocket({url: WS});"
       "wx.onSocketOpen(function () { log('second open'); wx.sendSocketMessage({data: 'hi'}); });"
       "wx.onSocketMessage(function (e) { log('second msg ' + e.data); });"
       "wx.onSocketClose(function (e) { log('second close ' + e.code + ' [' + e.reason + ']'); });");
    EXPECT_EQ(linesAfterFrames(2), "second open;second msg hi");
    // close({}) gives 1005 and the empty reason; then there is no current task.
    js("wx.closeSocket({}); first.close({code: 4000, reason: 'bye'});");
    // The two connections close independently, so the order of the lines is left open. The first
    // task can still be closed through its own close() although it is no longer the current one.
    const std::string closes = linesAfterFrames(2);
    EXPECT_NE(closes.find("second close 1005 []"), std::string::npos) << closes;
    EXPECT_NE(closes.find("first close 4000 [bye]"), std::string::npos) << closes;
    js("wx.sendSocketMessage({data: 'x', complete: function () { log('never'); }});");
    // Adding the two states to the text gives 33, so this checks at once that both sockets are in
    // state 3, closed, and that the message sent without a current task logged nothing.
    EXPECT_EQ(js("take() + second.readyState + first.readyState"), "33");
}

TEST_F(WaServicesTest, StorageKeepsJsonTexts) {
    // A stored undefined and an absent key both read as the empty text, yet the undefined one
    // stays in the list of keys further down. A key of the wrong type fails before the call
    // returns; the other asynchronous calls answer on later frames.
    js("wx.setStorageSync('k', {a: 1}); wx.setStorageSync('u', undefined);"
       "log(JSON.stringify(wx.getStorageSync('k')) + ' [' + wx.getStorageSync('u') + '] [' + wx.getStorageSync('none') + ']');"
       "wx.getStorage(withCb('bad', {key: 1})); wx.setStorage(withCb('set', {key: 'n', data: 5}));"
       "wx.getStorage(withCb('missing', {key: 'absent'})); wx.getStorage(withCb('got', {key: 'k'})); log('returned');");
    EXPECT_EQ(js("take()"), "{\"a\":1} [] [];bad fail {\"errMsg\":\"getStorage:fail\"};bad complete;returned");
    EXPECT_EQ(linesAfterFrames(6),
              "set success {\"errMsg\":\"setStorage:ok\"};set complete;"
              "missing fail {\"errMsg\":\"getStorage:fail data not found\"};missing complete;"
              "got success {\"errMsg\":\"getStorage:ok\",\"data\":{\"a\":1}};got complete");
    js("larch_native.localStorageSetItem('broken', '{');");
    // The broken text was put in through the engine's own storage function, past the adapter's
    // JSON encoding. Reading it gives undefined and does not throw.
    EXPECT_EQ(js("String(wx.getStorageSync('broken'))"), "undefined");
    EXPECT_EQ(js("wx.getStorageInfoSync().keys.sort().join(',')"), "broken,k,n,u");
    js("wx.removeStorageSync('k'); wx.clearStorage(withCb('clear', {}));");
    EXPECT_EQ(linesAfterFrames(2), "clear success {\"errMsg\":\"clearStorage:ok\"};clear complete");
    EXPECT_EQ(js("wx.getStorageInfoSync().keys.length"), "0");
}

// Over the storage's 10240 KiB a value is not stored: setStorageSync throws, setStorage fails,
// and the value stored before stays.
TEST_F(WaServicesTest, StorageOverTheLimitFailsAndKeepsWhatWasStored) {
    // Joining that array gives 11 * 1024 * 1024 - 1 = 11534335 characters, above the limit of
    // 10240 * 1024 = 10485760, so this one value is too large by itself, whatever else is stored.
    js("wx.setStorageSync('k', 'old'); var big = new Array(11 * 1024 * 1024).join('x');"
       "try { wx.setStorageSync('k', big); log('stored'); } catch (e) { log('threw ' + e.message); }"
       "wx.setStorage(withCb('set', {key: 'k', data: big}));");
    // The synchronous form has thrown already, and the asynchronous one has yet to report, so
    // there is a single line at this point.
    EXPECT_EQ(js("take()"), "threw setStorage:fail exceed storage limit or the write failed");
    EXPECT_EQ(linesAfterFrames(2),
              "set fail {\"errMsg\":\"setStorage:fail exceed storage limit or the write failed\"};set complete");
    EXPECT_EQ(js("wx.getStorageSync('k')"), "old");
    // A write that fits still goes through after two refused ones, so the failure leaves the
    // storage usable.
    js("wx.setStorage(withCb('small', {key: 'k', data: 'new'}));");
    EXPECT_EQ(linesAfterFrames(2), "small success {\"errMsg\":\"setStorage:ok\"};small complete");
}

TEST_F(WaServicesTest, KeyboardAnswersWaitingRequestsWithTheReportedHeight) {
    // The replacement records the call and does not pass it on, so no keyboard opens and the test
    // alone decides when a height is reported. The second request finds one already waiting and
    // joins it, hence a single show for two calls.
    js("var shows = 0, input = larch_native.textInput, realShow = input.show;"
       "input.show = function () { ++shows; log('show ' + Array.prototype.slice.call(arguments, 0, 2)); };"
       "wx.showKeyboard(withCb('k1', {defaultValue: 'a'})); wx.showKeyboard(withCb('k2', {}));");
    EXPECT_EQ(js("take() + ' ' + shows"), "show 3,-1 1");
    // One report of a height answers all the waiting requests, in the order in which they were
    // made.
    textInput().wxnotify(1, 300);
    EXPECT_EQ(linesAfterFrames(4), "k1 success {\"height\":300,\"errMsg\":\"showKeyboard:ok\"};k1 complete;"
                                   "k2 success {\"height\":300,\"errMsg\":\"showKeyboard:ok\"};k2 complete");
    // Shown: answered at once from the height, without opening again.
    js("wx.showKeyboard(withCb('k3', {}));");
    EXPECT_EQ(linesAfterFrames(2), "k3 success {\"height\":300,\"errMsg\":\"showKeyboard:ok\"};k3 complete");
    // A request closed by hideKeyboard is answered by the next report, in order.
    js("wx.hideKeyboard({}); wx.showKeyboard(withCb('k4', {})); wx.hideKeyboard({});"
       "wx.onKeyboardInput(function (e) { log('input ' + e.value); });"
       "wx.onKeyboardConfirm(function (e) { log('confirm ' + e.value + ' ' + e.inputId); });"
       "wx.onKeyboardComplete(function (e) { log('complete ' + e.value); });");
    // This is the fixture's take, which leaves the script's lines alone; the show line of the
    // reopened keyboard is therefore still at the head of the text below.
    take();
    // A height of 0 means that the keyboard is gone, so the request still waiting fails. It is
    // answered all the same and not left pending, and the height is in the result of the failure
    // too.
    textInput().wxnotify(1, 0);
    EXPECT_EQ(linesAfterFrames(3), "show 3,-1;k4 fail {\"height\":0,\"errMsg\":\"showKeyboard:fail\"};k4 complete");
    // Codes 2, 3 and 4 carry a text and reach the input, confirm and complete listeners in turn.
    // The listeners run inside the report, so no frame is needed before the lines are read.
    textInput().wxnotify(2, u"ab");
    textInput().wxnotify(3, u"ab");
    textInput().wxnotify(4, u"ab");
    EXPECT_EQ(js("take()"), "input ab;confirm ab 0;complete ab");
}

class WaKeyboardBarTest : public WaServicesTest {
protected:
    // The flag is set in the constructor because the test framework runs that before SetUp, where
    // the flag is read.
    WaKeyboardBarTest() { engineTextInput = true; }
};

// A game that opens the keyboard again when the player ends it finds it open: the bar's end does
// not take away the bar shown from inside the game's answer.
TEST_F(WaKeyboardBarTest, AKeyboardShownAgainOnCompleteStaysOpen) {
    // Both parts have to exist before the driver and the checks below dereference them, so the
    // test stops here if the engine's own input is not in use.
    TextInput& input = textInput();
    ASSERT_NE(input.keyboard(), nullptr);
    ASSERT_NE(input.bar(), nullptr);
    // The count makes the listener open the keyboard again on the first end and not on the second,
    // so one listener covers both halves of the test.
    js("var completes = 0;"
       "wx.onKeyboardComplete(function (e) {"
       "  log('complete ' + e.value);"
       "  if (++completes === 1) wx.showKeyboard(withCb('again', {defaultValue: 'next'}));"
       "});"
       "wx.showKeyboard(withCb('first', {}));");
    const std::string first = linesAfterFrames(2);
    // The height belongs to the real keyboard and is not fixed here, so just the start of the
    // answer is compared.
    ASSERT_EQ(first.rfind("first success {\"height\":", 0), 0u) << first;
    KeyboardDriver driver(*input.keyboard());
    ASSERT_TRUE(driver.type("hi"));
    ASSERT_TRUE(driver.pressReturn());
    // Answered as the first show was, at the same height; the bar ended once.
    std::string again = first;
    // The expected answer is the first one with the name changed, which also demands the same
    // height. The new name is as long as the old and does not contain it, so the search ends.
    for (size_t at = again.find("first"); at != std::string::npos; at = again.find("first", at)) again.replace(at, 5, "again");
    EXPECT_EQ(linesAfterFrames(3), "complete hi;" + again);
    // The answer to the script alone would not show a bar taken away afterwards, so the view list,
    // the focus, the keyboard and the text are checked too. The text is the default value of the
    // second show, which means that the hi typed before has not been carried over.
    const auto& shown = player().rootView()->inputViews();
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [&](const auto& view) { return view.get() == input.bar(); }));
    EXPECT_TRUE(input.bar()->textField().isFirstResponder());
    EXPECT_TRUE(input.keyboard()->visible());
    EXPECT_EQ(input.bar()->textField().text(), u"next");
    // The bar answers the next keys, and ends for good when the game does not open it again.
    ASSERT_TRUE(driver.type("!"));
    ASSERT_TRUE(driver.pressReturn());
    EXPECT_EQ(linesAfterFrames(1), "complete next!");
    // The second end opened nothing, so bar and keyboard both leave the view. The value next! was
    // the default text with the one key typed after it, so the keys did go to the reopened bar.
    EXPECT_TRUE(player().rootView()->inputViews().empty());
    EXPECT_FALSE(input.keyboard()->visible());
}

TEST_F(WaServicesTest, TouchesKeepTheActiveTable) {
    // The hook takes an event code and parallel lists of identifiers and positions. The listeners
    // log the touches still active first and the changed ones after them.
    js("function ids(list) { return list.map(function (t) { return t.identifier + '@' + t.clientX; }).join(','); }"
       "['onTouchStart', 'onTouchMove', 'onTouchEnd', 'onTouchCancel'].forEach(function (name) {"
       "  wx[name](function (e) { log(e.type + ' [' + ids(e.touches) + '] [' + ids(e.changedTouches) + '] ' +"
       "                            (e.timeStamp >= 0)); }); });"
       "var hook = larch_native.onTouch;"
       "hook(0, [2, 1], [20, 10], [0, 0]); hook(2, [1], [11], [0]); hook(4, [1], [11], [0]);"
       "hook(1, [2], [20], [0]); hook(3, [1], [11], [0]);");
    // The active list is ordered by identifier, while the changed list keeps the order of the
    // call: 2,1 comes in, and touches shows 1,2. A move updates the table, so touch 1 stands at 11
    // in the later events too. The call with code 4 delivers nothing. A touch that ends or is
    // cancelled is gone from touches already and is found in changedTouches alone.
    EXPECT_EQ(js("take()"), "touchStart [1@10,2@20] [2@20,1@10] true;touchMove [1@11,2@20] [1@11] true;"
                            "touchEnd [1@11] [2@20] true;touchCancel [] [1@11] true");
}

TEST_F(WaServicesTest, SensorsStartOnceAndKeepOneListener) {
    // The wrappers log each call and pass it on, so the sensors really start and stop. The host's
    // event is raised by hand, as no real reading would come with a known value.
    js("var real = {start: larch_native.startSensor, stop: larch_native.stopSensor};"
       "larch_native.startSensor = function (s, c) { log('start ' + s + ' ' + c); return real.start(s, c); };"
       "larch_native.stopSensor = function (s) { log('stop ' + s); return real.stop(s); };"
       "wx.onAccelerometerChange(function () { log('first'); });"
       "wx.onAccelerometerChange(function (e) { log('second ' + e.x); });"
       "wx.startAccelerometer({interval: 'game'}); host.events.emit('AccelerometerChange', {x: 1});"
       "wx.startGyroscope({interval: 'ui'}); wx.startGyroscope({}); wx.stopGyroscope({}); wx.stopAccelerometer({});"
       "wx.startAccelerometer({interval: 'game'});");
    // The second listener replaced the first, which logs nothing. For the accelerometer the
    // listener and the start for game together give one start, with 3; after the stop, the same
    // request for game gives 1. The gyroscope is started by both of its calls, with 2 for ui and
    // with 3 when no interval is given.
    EXPECT_EQ(js("take()"), "start 1 3;second 1;start 4 2;start 4 3;stop 4;stop 1;start 1 1");
    EXPECT_EQ(js("try { wx.onCompassChange(5); } catch (e) { e.message }"),
              "onCompassChange should accepts a function instead of number");
}

TEST_F(WaServicesTest, SystemInformationAndTheMenuButton) {
    // The keys are compared in the order in which the object was filled, so a field that is added,
    // dropped or moved shows up here.
    js("var info = wx.getSystemInfoSync(), keys = Object.keys(info).join(',');");
    EXPECT_EQ(js("keys"), "statusBarHeight,language,version,fontSizeSetting,SDKVersion,benchmarkLevel,battery,"
                          "wifiSignal,brand,model,pixelRatio,devicePixelRatio,screenWidth,screenHeight,windowWidth,"
                          "windowHeight,system,platform");
    EXPECT_EQ(js("info.SDKVersion + ' ' + info.benchmarkLevel + ' ' + (info.screenWidth === "
                 "larch_native.getWindowInnerWidth()) + ' ' + (info.windowHeight === larch_native.getWindowInnerHeight())"
                 "+ ' ' + info.platform + ' ' + info.brand"),
              "2.6.2 100 true true ios Apple");
    js("wx.getSystemInfo({success: function (r) { log(r.errMsg + ' ' + r.SDKVersion); }});");
    // Read without running a frame, so getSystemInfo calls its success before it returns.
    EXPECT_EQ(js("take()"), "getSystemInfo:ok 2.6.2");
    // The rectangle follows the screen width: 375 points give 75 × 30 at a margin of 15.
    js("var realWidth = larch_native.getWindowInnerWidth, realHeight = larch_native.getWindowInnerHeight;"
       "larch_native.getWindowInnerWidth = function () { return 375; };"
       "larch_native.getWindowInnerHeight = function () { return 667; };");
    // Worked through for 375 by 667: left is 375 - 15 - 75 = 285 and bottom is 667 - 15 - 30 =
    // 622. Right and bottom are thus distances from the right and lower edges of the screen, not
    // coordinates counted from the left and the top.
    EXPECT_EQ(js("JSON.stringify(wx.getMenuButtonBoundingClientRect())"),
              "{\"width\":75,\"height\":30,\"top\":15,\"right\":15,\"bottom\":622,\"left\":285}");
    js("larch_native.getWindowInnerWidth = realWidth; larch_native.getWindowInnerHeight = realHeight;");
}

TEST_F(WaServicesTest, HostRequestsStayPendingWithoutAnAnswer) {
    js("wx.showToast(withCb('toast', {title: 't'})); answer('Login@', 'success', {code: 'c1'});"
       "wx.login(withCb('login', {}));");
    runFrames(3);
    // No answer was set for the toast, so neither its fail nor its complete is called, however
    // many frames pass. The login is answered from a timer.
    EXPECT_EQ(js("take()"), "login success {\"code\":\"c1\"};login complete");
    // The callbacks are part of the options the host gets, but JSON leaves functions out, so just
    // the plain values show in the record.
    EXPECT_EQ(js("takeSent()"), "request ShowToast@ {\"title\":\"t\"};request Login@ {}");
    // A share request from the host's event: the provider's result, or {} without one.
    js("host.events.emit('shareAppMessage'); wx.onShareAppMessage(function () { return {title: 's'}; });"
       "host.events.emit('shareAppMessage'); wx.offShareAppMessage(); host.events.emit('shareAppMessage');");
    // Each event from the host must lead to exactly one request, even with no provider set: the
    // first comes before one is registered and the third after it was removed, and both send an
    // empty object.
    EXPECT_EQ(js("takeSent()"), "request ShareAppMessage@ {};request ShareAppMessage@ {\"title\":\"s\"};"
                                "request ShareAppMessage@ {}");
}

TEST_F(WaServicesTest, BannerShowResolvesOnLoad) {
    // The banner itself is frozen, while its style stays writable through properties that pass
    // changes on. Before the host has reported a size, realWidth gives the width asked for, and
    // style values not given count as 0.
    js("var banner = wx.createBannerAd({adUnitId: 'b1', style: {left: 1, width: 300}});"
       "banner.onLoad(function () { log('load listener'); });"
       "banner.onError(function (e) { log('error listener ' + show(e)); });"
       "banner.show().then(function () { log('shown'); }, function () { log('rejected'); });"
       "log(Object.isFrozen(banner) + ' ' + banner.style.realWidth + ' ' + banner.style.top);");
    runFrames(2);
    EXPECT_EQ(js("take()"), "true 300 0");
    // Nothing but the creation has been sent, although show() was called: the show command is held
    // back until the host reports a load, and the promise waits with it.
    EXPECT_EQ(js("takeSent()"), "create BannerAd {\"adUnitId\":\"b1\",\"style\":{\"left\":1,\"top\":0,\"width\":300,"
                                "\"height\":0}}");
    js("lastProxy('BannerAd').events.emit('load', {});");
    runFrames(2);
    EXPECT_EQ(js("take() + '|' + takeSent()"), "load listener;shown|BannerAd show {}");
    // Shown: resolved at once. A style change is sent; the same value is not.
    js("banner.show().then(function () { log('again'); }); banner.style.top = 5; banner.style.top = 5;"
       "lastProxy('BannerAd').events.emit('resize', {width: 320, height: 50});");
    runFrames(2);
    // The resize changed realWidth to 320 and sent nothing back to the host. Of the two equal
    // assignments to top, the first alone was sent.
    EXPECT_EQ(js("take() + ' ' + banner.style.realWidth + '|' + takeSent()"),
              "again 320|BannerAd style {\"prop\":\"top\",\"value\":5}");
    // Hidden then shown before a new load: an "_error" rejects the pending show.
    js("banner.hide(); lastProxy('BannerAd').events.emit('_error', {errCode: 1});"
       "banner.show().then(function () { log('shown'); }, function (e) { log('rejected ' + e); });"
       "lastProxy('BannerAd').events.emit('_error', {errCode: 2}); banner.destroy();"
       "banner.show().catch(function (e) { log('destroyed ' + e); });");
    runFrames(2);
    // The first error finds no waiting show and reaches the listener only; the second also rejects
    // the promise. Listener lines come first because they run inside the emit, while promise
    // handlers run afterwards. Neither the show that failed nor the one after destroy() sent a
    // command, and both reject with undefined.
    EXPECT_EQ(js("take() + '|' + takeSent()"),
              "error listener {\"errCode\":1};error listener {\"errCode\":2};rejected undefined;destroyed undefined|"
              "BannerAd hide {};BannerAd destroy");
}

TEST_F(WaServicesTest, VideoAdLoadAndShowMachine) {
    // There is one rewarded ad for the whole game: a second creation returns the first object and
    // its unit id is ignored, so v1 stays. A load() made while another is running returns the same
    // promise and sends no second command.
    js("var ad = wx.createRewardedVideoAd({adUnitId: 'v1'}), same = wx.createRewardedVideoAd({adUnitId: 'v2'});"
       "ad.onClose(function () { log('close listener'); });"
       "log((ad === same) + ' ' + ad.adUnitId + ' ' + ad.isReady());"
       "ad.show().catch(function (e) { log('show ' + e.errMsg); });"
       "var p1 = ad.load(); log(p1 === ad.load());"
       "p1.then(function () { log('loaded'); });");
    runFrames(2);
    EXPECT_EQ(js("take()"), "true v1 false;true;show no advertisement data available, please invoke load()");
    EXPECT_EQ(js("takeSent()"), "create RewardedVideoAd {\"adUnitId\":\"v1\"};RewardedVideoAd load {}");
    // Once loaded, the ad can be shown, and from then until it is closed a load() is rejected,
    // since the ad on screen is still in use.
    js("lastProxy('RewardedVideoAd').events.emit('load', {}); log('ready ' + ad.isReady());"
       "ad.show().then(function () { log('shown'); });"
       "ad.load().catch(function (e) { log('load ' + e.errMsg); });");
    runFrames(2);
    EXPECT_EQ(js("take()"), "ready true;loaded;shown;load can't invoke load() while video-ad is showed");
    // Close: loads again by itself, then the close listeners.
    js("takeSent(); lastProxy('RewardedVideoAd').events.emit('close', {isEnded: true});");
    // The new load command is sent without the game asking for it, so the next show has an ad to
    // wait for. No frame runs in between, so the listener is called and the command sent within
    // the close event itself.
    EXPECT_EQ(js("take() + '|' + takeSent()"), "close listener|RewardedVideoAd load {}");
    js("var ia = wx.createInterstitialAd({adUnitId: 'i1'}); ia.destroy(); ia.load().catch(function (e) { log('gone ' + e); });"
       "ia.show = 5; log(typeof ia.show);");
    runFrames(2);
    // Assigning to a method leaves the method in place and reports on the console instead of
    // throwing. A destroyed interstitial rejects load() with undefined, as the destroyed banner
    // does with show().
    EXPECT_EQ(js("take() + '|' + errors.join('|')"), "function;gone undefined|try to set readonly");
}

TEST_F(WaServicesTest, ButtonSendsChangesAndTapsAfterItsRequest) {
    // The first assignment repeats the current text and must send nothing; the second and the
    // style change are each sent as one property. An image not given goes out as an empty text.
    js("answer('FeedbackButtonTap@', 'fail', {errMsg: 'no'});"
       "var b = wx.createFeedbackButton({type: 'text', text: 'Help', style: {left: 1, top: 2}});"
       "b.onTap(function (r) { log('tap ' + r.errMsg); }); b.text = 'Help'; b.text = 'Aid'; b.style.left = 3;");
    EXPECT_EQ(js("takeSent()"), "create Button {\"type\":\"text\",\"text\":\"Help\",\"image\":\"\",\"style\":"
                                "{\"left\":1,\"top\":2}};Button prop {\"prop\":\"text\",\"value\":\"Aid\"};"
                                "Button style {\"prop\":\"left\",\"value\":3}");
    js("lastProxy('Button').events.emit('click');");
    runFrames(2);
    // The tap listener waits for the host's answer and is called even when that answer is a
    // failure, whose errMsg it receives.
    EXPECT_EQ(js("take() + '|' + takeSent()"), "tap no|request FeedbackButtonTap@ {}");
    EXPECT_EQ(js("try { wx.createGameClubButton({}); } catch (e) { e instanceof TypeError }"), "true");
}

TEST_F(WaServicesTest, AudioLoadsOnlyTheLastSourceSet) {
    // Each answer of the source fetch is logged before the context sees it.
    js("var loads = [], proto = larch_native.NativeAudio.prototype, realLoad = proto.load;"
       "proto.load = function (path) { loads.push(path); return realLoad.call(this, path); };"
       "var realFetch = larch_native.fs.loadFileWithSrc;"
       "larch_native.fs.loadFileWithSrc = function (src, l, extract) {"
       "  return realFetch.call(this, src, {"
       "    onSuccess: function (p) { log('fetched ' + src); l.onSuccess(p); },"
       "    onError: function (c) { log('failed ' + src); l.onError(c); } }, extract); };"
       "var audio = wx.createInnerAudioContext(); audio.onError(function (e) { log('error ' + e.errMsg + ' ' + e.errCode); });"
       "audio.src = '" + http.url("/plain.json") + "'; audio.src = 'user://user/missing.mp3';"
       "log(audio.src + ' ' + audio.obeyMuteSwitch + ' ' + audio.paused);");
    EXPECT_EQ(js("take()"), "user://user/missing.mp3 false true");
    // The two fetches end in either order. The first succeeds but its source has been replaced by
    // then, so its answer is dropped; the second fails and gives the error event. Waiting for all
    // three lines makes sure that the late answer has really arrived before loads is counted.
    const std::string lines = linesAfterFrames(3);
    EXPECT_NE(lines.find("error 未知错误 -1"), std::string::npos) << lines;
    EXPECT_NE(lines.find("fetched " + http.url("/plain.json")), std::string::npos) << lines;
    // No sound was loaded at all: neither the replaced source, though its file was fetched, nor
    // the one that could not be found.
    EXPECT_EQ(js("loads.length"), "0");
    js("audio.destroy();");
    EXPECT_EQ(js("String(audio.paused)"), "false");
}

// A download takes frames: a play asked for meanwhile reaches the new sound after its load,
// and a pause before the load cancels it.
TEST_F(WaServicesTest, AudioPlayAskedWhileTheSourceDownloadsPlaysIt) {
    js("var proto = larch_native.NativeAudio.prototype, realLoad = proto.load, realPlay = proto.play;"
       "proto.load = function (p) { log('load'); return realLoad.call(this, p); };"
       "proto.play = function () { log('play'); return realPlay.call(this); };"
       "var audio = wx.createInnerAudioContext(); audio.src = '" + http.url("/plain.json") + "'; audio.play();");
    // The play was called while the download was still running, so it is kept and passed on after
    // load; sent straight away, it would have reached a sound with no source. The address serves
    // JSON, which is enough here because the wrappers record just the order of the calls.
    EXPECT_EQ(linesAfterFrames(2), "load;play");
    js("var paused = wx.createInnerAudioContext(); paused.src = '" + http.url("/typed.json") + "';"
       "paused.play(); paused.pause();");
    EXPECT_EQ(linesAfterFrames(1), "load");
    // The wrappers sit on the prototype that all audio contexts share, so the real functions are
    // put back.
    js("proto.load = realLoad; proto.play = realPlay;");
}

// As a browser drops them on a new load: events the old source queued, or raised while the new
// one was still being fetched, never reach the game; the new source's own do.
TEST_F(WaServicesTest, AudioEventsOfAnEarlierSourceAreDropped) {
    // The receiver the adapter hands to the native sound is caught on its way, so the test can
    // raise native events by hand and at an exact moment. The real function is put back as soon as
    // the context has been made.
    js("var recv, proto = larch_native.NativeAudio.prototype, realSet = proto.setCallbackObject;"
       "proto.setCallbackObject = function (r) { recv = r; return realSet.call(this, r); };"
       "var audio = wx.createInnerAudioContext(); proto.setCallbackObject = realSet;"
       "audio.onCanplay(function () { log('canplay'); }); audio.onPlay(function () { log('play'); });"
       "audio.onError(function () { log('error'); });"
       "recv.onCanplay(); recv.onPlay(); audio.src = 'user://user/none.mp3'; recv.onPlay(); recv.onTimeUpdate();");
    // Canplay and play were raised before the source changed but had not yet been delivered, and
    // the others came while the new source was being fetched. If any of them were let through, its
    // line would stand beside the error here.
    EXPECT_EQ(linesAfterFrames(1), "error");
    // With the fetch over, events from the same receiver pass again, so the adapter drops by
    // source and has not simply gone quiet.
    js("recv.onCanplay();");
    EXPECT_EQ(linesAfterFrames(1), "canplay");
}

}  // namespace
}  // namespace larch::playertest

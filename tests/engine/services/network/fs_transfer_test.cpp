// The `fs` transfers run from JavaScript over a real network to a loopback server: downloads to
// user and temporary files, strict and non-strict statuses, aborts, subpackages, multipart
// uploads, and the listener kept alive while a transfer is in flight.
#include "engine/core/script/script_callback_hold.h"
#include "engine/services/fs/bindings/fs_binding.h"
#include "engine/services/network/network.h"

#include "tests/engine/services/fs/fs_test_support.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/script_fixture.h"

#include <rapidjson/document.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace larch::testing {
namespace {

using namespace fstest;

// A listener records onSuccess, onError, onHeader and onAbort in order as kind(args), with
// `this` checked; progress goes to its own list.
constexpr const char* kTransferHarness = R"JS(
var fs = larch_native.fs;
function show(v) { return v instanceof ArrayBuffer ? 'AB' + v.byteLength : JSON.stringify(v); }
function makeListener() {
  var l = { calls: [], progress: [] };
  function recorder(kind) {
    return function () {
      l.calls.push(kind + '(' + Array.prototype.map.call(arguments, show).join(',') + ')' + (this === l ? '' : ' wrong this'));
    };
  }
  l.onSuccess = recorder('ok');
  l.onError = recorder('err');
  l.onAbort = recorder('abort');
  l.onHeader = function (text, code) { l.calls.push('header(' + code + ')'); l.headers = JSON.parse(text); };
  l.onProgress = function (done, total) { l.progress.push([done, total]); };
  return l;
}
)JS";

// Runs each transfer against a server in the same process. Handlers run on the server's own
// threads, while script callbacks arrive when the test pumps the context's tasks, so a test has to
// pump before it can see an answer.
class FsTransferTest : public ScriptFixture {
protected:
    // The order matters: the package and the routes exist before the server starts, and the
    // harness comes last because it reads larch_native.fs as soon as it is evaluated.
    void SetUp() override {
        ScriptFixture::SetUp();
        writeZip(box_.base() / "served-s2.zip", {{"s2/game.js", "S2"}});
        serve();
        http.start();
        installFsBindings();
        start();
        network = std::make_unique<Network>(context.get());
        network->init();
        eval(kTransferHarness);
    }

    void TearDown() override {
        // Frees a /slow handler that is still waiting, so that stopping the server need not sit
        // out its deadline. The network goes next, while the context it was given a pointer to is
        // still there.
        release = true;
        network.reset();
        ScriptFixture::TearDown();
        releaseDeferredScriptCallbacks();
        http.stop();
    }

    // Each handler counts its request in hits, which lets a test tell a fresh download from an
    // answer given out of a kept copy.
    void serve() {
        auto& server = http.server();
        server.Get("/files/data.bin", [this](const httplib::Request&, httplib::Response& response) {
            ++hits;
            response.set_content("DATA-BYTES", "application/octet-stream");
        });
        server.Get("/a.png", [this](const httplib::Request& request, httplib::Response& response) {
            ++hits;
            // Echoes the parameter, so the saved body proves that the query reached the server.
            response.set_content("PNG v=" + request.get_param_value("v"), "image/png");
        });
        server.Get("/missing", [this](const httplib::Request&, httplib::Response& response) {
            ++hits;
            response.status = 404;
            response.set_content("nope", "text/plain");
        });
        server.Get("/sub/s2.zip", [this](const httplib::Request&, httplib::Response& response) {
            ++hits;
            response.set_content(readAll(box_.base() / "served-s2.zip"), "application/zip");
        });
        // A server's error page answered as the package.
        server.Get("/sub/page.zip", [this](const httplib::Request&, httplib::Response& response) {
            ++hits;
            response.set_content("hello", "application/zip");
        });
        server.Get("/sub/gone.zip", [this](const httplib::Request&, httplib::Response& response) {
            ++hits;
            response.status = 404;
            response.set_content("not a package", "text/plain");
        });
        // Answers once the test lets it, so that a transfer stays in flight meanwhile.
        server.Get("/slow", [this](const httplib::Request&, httplib::Response& response) {
            ++hits;
            // Tells the test that the request is really in flight; waiting for this replaces
            // guessing with a sleep.
            arrived = true;
            // Bounds the wait, so a test that fails before setting release does not leave this
            // thread looping.
            const auto deadline = std::chrono::steady_clock::now() + testing::kPumpTimeout;
            while (!release && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            response.set_content("SLOW", "text/plain");
        });
        server.Post("/upload", [this](const httplib::Request& request, httplib::Response& response) {
            ++hits;
            std::string seen = request.is_multipart_form_data() ? "multipart" : "plain";
            // Looks the parts up in a fixed order, so the text does not depend on the order they
            // were sent in. The total appended below exposes a part with a name not listed here.
            for (const char* name : {"file", "k", "n", "empty"}) {
                if (!request.has_file(name)) continue;
                const httplib::MultipartFormData part = request.get_file_value(name);
                seen += std::string(" ") + name + "=" + part.content;
                if (!part.filename.empty()) seen += " (" + part.filename + ")";
            }
            seen += " parts=" + std::to_string(request.files.size());
            response.status = 201;
            response.set_content(seen, "text/plain");
        });
    }

    // Runs a call that names its listener L; its calls joined by ';' once `count` have come.
    std::string run(const std::string& call, size_t count = 1) {
        // L and id stay global after the call, so a test can go on to inspect the headers, the
        // progress and the transfer's id.
        eval("var L = makeListener(); var id = " + call + ";");
        // A plain download needs a count of 2, as onHeader comes before onSuccess. On a timeout
        // the test goes on and gets the calls recorded so far.
        EXPECT_TRUE(waitFor("L.calls.length >= " + std::to_string(count))) << call << ": no answer";
        return evalString("L.calls.join(';')");
    }
    // The condition is JavaScript, evaluated again while tasks are pumped, so it may name anything
    // the callbacks change.
    bool waitFor(const std::string& condition) {
        return pumpUntil(*context->tasks, [&] { return jsc::toBoolean(ctx(), eval(condition)); });
    }
    // Nothing is escaped: the text must not contain a single quote or a backslash.
    static std::string quoted(const std::string& text) { return "'" + text + "'"; }

    FsSandbox box_;
    LoopbackHttpServer http;
    std::unique_ptr<Network> network;
    // These three are atomic because server threads and the test thread share them.
    std::atomic<int> hits{0};
    std::atomic<bool> arrived{false};
    std::atomic<bool> release{false};
};

TEST_F(FsTransferTest, DownloadsToAUserPathAndToATemporaryNameWithTheUrlsExtension) {
    const std::string userPath = FileSystem::userRoot() + "dl/data.bin";
    EXPECT_EQ(run("fs.downloadFile(" + quoted(http.url("/files/data.bin")) + ", 'user://user/dl/data.bin', '', L)", 2),
              "header(200);ok(\"" + userPath + "\",\"user://user/dl/data.bin\")");
    EXPECT_GT(evalNumber("id"), 0);
    EXPECT_EQ(evalString("L.headers['Content-Type']"), "application/octet-stream");
    // DATA-BYTES is 10 bytes long, so the last report has done equal to total.
    EXPECT_EQ(evalString("JSON.stringify(L.progress[L.progress.length - 1])"), "[10,10]");
    EXPECT_EQ(readAll(box_.user() / "dl" / "data.bin"), "DATA-BYTES");

    // An empty target asks for a temporary name. Its extension comes from the URL's path, so ?v=2
    // must not end up in it.
    const std::string answer = run("fs.downloadFile(" + quoted(http.url("/a.png?v=2")) + ", '', '', L)", 2);
    // Dropping the three characters of ok( and the closing bracket leaves two JSON strings; square
    // brackets around them make an array that can be parsed.
    const std::string tmpPath = evalString("JSON.parse('[' + L.calls[1].slice(3, -1) + ']')[0]");
    const std::string scriptPath = evalString("JSON.parse('[' + L.calls[1].slice(3, -1) + ']')[1]");
    EXPECT_TRUE(tmpPath.starts_with(FileSystem::tmpRoot() + "tmp_")) << answer;
    EXPECT_TRUE(tmpPath.ends_with(".png")) << answer;
    EXPECT_EQ(scriptPath, "user://tmp/" + tmpPath.substr(FileSystem::tmpRoot().size()));
    EXPECT_EQ(readAll(tmpPath), "PNG v=2");
    EXPECT_EQ(hits, 2);
}

TEST_F(FsTransferTest, OnlyAStrictDownloadTurnsAnErrorStatusIntoAnError) {
    const std::string missing = http.url("/missing");
    // Without strictness a 404 is still a success: the script learns the status from onHeader, and
    // the error page is saved as the file.
    EXPECT_EQ(run("fs.downloadFile(" + quoted(missing) + ", 'user://user/m.txt', '', L)", 2),
              "header(404);ok(\"" + FileSystem::userRoot() + "m.txt\",\"user://user/m.txt\")");
    EXPECT_EQ(readAll(box_.user() / "m.txt"), "nope");

    // loadFileWithSrc downloads strictly: no header reaches the script, and the status is in the error.
    // The error page it saved under a temporary name the game never gets is not kept.
    for (int i = 0; i < 3; ++i) {
        const std::string strict = run("fs.loadFileWithSrc(" + quoted(missing) + ", L, false)");
        EXPECT_TRUE(strict.starts_with("err(")) << strict;
        // Parsed twice: the harness printed the argument with JSON.stringify, and the argument is
        // itself a string of JSON holding code and url.
        EXPECT_EQ(evalNumber("JSON.parse(JSON.parse(L.calls[0].slice(4, -1))).code"), 404) << strict;
        EXPECT_EQ(evalString("JSON.parse(JSON.parse(L.calls[0].slice(4, -1))).url"), missing);
        EXPECT_EQ(evalNumber("L.progress.length"), 0);
    }
    EXPECT_TRUE(stdfs::is_empty(box_.tmp()));
}

TEST_F(FsTransferTest, AnAbortedDownloadEndsInOnAbort) {
    eval("var L = makeListener(); var id = fs.downloadFile(" + quoted(http.url("/slow")) + ", 'user://user/s.txt', '', L);");
    // Aborting before the request arrives would test a transfer that had not yet reached the
    // server.
    ASSERT_TRUE(pumpUntil(*context->tasks, [&] { return arrived.load(); }));
    // The id returned to the script is the same one the requester knows the task by.
    context->urlRequester->abortTask(static_cast<int>(evalNumber("id")));
    EXPECT_TRUE(waitFor("L.calls.length > 0"));
    // The server now answers after all; draining gives that late answer its chance to add a call
    // or a file, and neither may appear.
    release = true;
    ASSERT_TRUE(drain());
    EXPECT_EQ(evalString("L.calls.join(';')"), "abort()");
    EXPECT_FALSE(stdfs::exists(box_.user() / "s.txt"));
}

TEST_F(FsTransferTest, SubpackagesDownloadOnceAndAnErrorPageIsNotKept) {
    writeZip(box_.subpacks() / "s1.zip", {{"s1/game.js", "S1"}});
    // Present: answered inside the call, and nothing is asked of the server.
    eval("var L = makeListener(); fs.downloadSubpack(" + quoted(http.url("/sub/s1.zip")) + ", L);");
    // Read without pumping, which is what proves that the answer came inside the call.
    EXPECT_EQ(evalString("L.calls.join(';')"), "ok(\"" + FileSystem::subpacksRoot() + "s1.zip\")");
    ASSERT_TRUE(drain());
    EXPECT_EQ(hits, 0);

    // One call is enough to wait for, as a subpackage download reports no header to the listener.
    EXPECT_EQ(run("fs.downloadSubpack(" + quoted(http.url("/sub/s2.zip")) + ", L)"),
              "ok(\"" + FileSystem::subpacksRoot() + "s2.zip\")");
    EXPECT_EQ(readAll(box_.subpacks() / "s2.zip"), readAll(box_.base() / "served-s2.zip"));

    const std::string gone = run("fs.downloadSubpack(" + quoted(http.url("/sub/gone.zip")) + ", L)");
    EXPECT_TRUE(gone.starts_with("err(")) << gone;
    EXPECT_EQ(evalNumber("JSON.parse(JSON.parse(L.calls[0].slice(4, -1))).code"), 404) << gone;
    EXPECT_FALSE(stdfs::exists(box_.subpacks() / "gone.zip"));
    // One request for s2.zip and one for gone.zip.
    EXPECT_EQ(hits, 2);
}

// Neither a body that is not a package nor a kept copy that no longer opens is taken for the
// package: each call asks the server again.
TEST_F(FsTransferTest, ASubpackageThatDoesNotOpenIsNotKeptAndIsFetchedAgain) {
    const std::string page = http.url("/sub/page.zip");
    for (int attempt = 1; attempt <= 2; ++attempt) {
        // The server sends this page with status 200 and a zip content type, so the refusal must
        // rest on the body itself. The message's inner quotes appear escaped because the harness
        // prints it as JSON.
        EXPECT_EQ(run("fs.downloadSubpack(" + quoted(page) + ", L)"),
                  "err(\"downloadSubpack:fail not a package \\\"" + page + "\\\"\")");
        EXPECT_FALSE(stdfs::exists(box_.subpacks() / "page.zip"));
        EXPECT_EQ(hits, attempt);
    }
    // Puts a broken file where the finished package would be kept. Its presence alone must not
    // count as a hit, so the total rises from 2 to 3 and the good bytes replace it.
    writeAll(box_.subpacks() / "s2.zip", "damaged");
    EXPECT_EQ(run("fs.downloadSubpack(" + quoted(http.url("/sub/s2.zip")) + ", L)"),
              "ok(\"" + FileSystem::subpacksRoot() + "s2.zip\")");
    EXPECT_EQ(hits, 3);
    EXPECT_EQ(readAll(box_.subpacks() / "s2.zip"), readAll(box_.base() / "served-s2.zip"));
}

TEST_F(FsTransferTest, AnUploadSendsTheFileAndEveryFormFieldAsMultipart) {
    writeAll(box_.user() / "up.txt", "UPLOADED BYTES");
    const std::string answer =
        run("fs.uploadFile(" + quoted(http.url("/upload")) +
                ", 'user://user/up.txt', 'file', '{\"X-Test\":\"1\"}', '{\"k\":\"v\",\"n\":3,\"empty\":\"\"}', L)",
            2);
    // The number 3 arrives as text and the empty value is still sent, which makes four parts with
    // the file. The file part alone carries a file name, without its folder.
    EXPECT_EQ(answer, "header(201);ok(\"multipart file=UPLOADED BYTES (up.txt) k=v n=3 empty= parts=4\")");
    EXPECT_GT(evalNumber("L.progress.length"), 0);
    // Compares the last report with a pair made of its own total twice, so done must equal total
    // whatever the total is.
    EXPECT_EQ(evalString("JSON.stringify(L.progress[L.progress.length - 1])"),
              evalString("JSON.stringify([L.progress[L.progress.length - 1][1], L.progress[L.progress.length - 1][1]])"));
    // The file alone is 14 bytes; the total is larger because it covers the whole multipart body,
    // with its boundaries and the other fields.
    EXPECT_GT(evalNumber("L.progress[L.progress.length - 1][1]"), 14);

    // A file that went missing in between fails the transfer; nothing else is sent in its place.
    const std::string lost = run("fs.uploadFile(" + quoted(http.url("/upload")) + ", 'user://user/gone.txt', 'file', '', '{}', L)");
    EXPECT_TRUE(lost.starts_with("err(")) << lost;
    // Still the one request from the first upload: the failed one never reached the server.
    EXPECT_EQ(hits, 1);
}

TEST_F(FsTransferTest, AListenerDroppedByTheScriptLivesUntilItsTransferEnds) {
    // The listener is a local of a function that has returned, so no script variable refers to it
    // during the collections below; the transfer has to keep it alive. It also defines nothing but
    // onSuccess, so the other callbacks are optional. The result goes to globalThis because the
    // test cannot reach the listener either.
    eval("(function () {"
         "  var l = { onSuccess: function (path, scriptPath) { globalThis.finished = scriptPath; } };"
         "  fs.downloadFile(" + quoted(http.url("/slow")) + ", 'user://user/gc.txt', '', l);"
         "})();");
    ASSERT_TRUE(pumpUntil(*context->tasks, [&] { return arrived.load(); }));
    // Collects while /slow is still held back, so the listener must survive before its answer can
    // come.
    collectGarbage();
    collectGarbage();
    release = true;
    EXPECT_TRUE(waitFor("globalThis.finished === 'user://user/gc.txt'"));
    EXPECT_EQ(readAll(box_.user() / "gc.txt"), "SLOW");
}

}  // namespace
}  // namespace larch::testing

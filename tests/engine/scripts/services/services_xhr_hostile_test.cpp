// XMLHttpRequest against servers that mean harm, in a player whose frames wait for the page's
// downloads as the headless hosts' do: a hundred endless bodies at once after a shared download of
// one failed, a handler that throws among requests sharing a download, a time limit running out
// while another download drips, and a download that drips for good.
#include "tests/engine/scripts/services/services_test_support.h"

#include <atomic>
#include <string>

namespace larch::playertest {
namespace {

using std::chrono::milliseconds;

class XhrHostileTest : public WebServicesFixture {
protected:
    void SetUp() override {
        WebServicesFixture::SetUp();
        auto& s = http.server();
        // A handler thread for every body of the flood at once.
        s.new_task_queue = [] { return new httplib::ThreadPool(128); };
        // As fast as the client takes it and without end, until the server gives up on the
        // connection past the "mib" asked for, or past the most the requests in flight may hold
        // together when none are; with "stall", it sends nothing more past them until the test lets
        // it go.
        s.Get(R"(/game/endless/(\w+))", [this](const httplib::Request& request, httplib::Response& response) {
            const uint64_t most = request.has_param("mib") ? std::stoull(request.get_param_value("mib")) << 20
                                                           : Network::kInFlightLimit + (16 << 20);
            const bool stall = request.has_param("stall");
            response.set_chunked_content_provider("application/octet-stream", [this, most, stall, sent = uint64_t{0}](size_t, httplib::DataSink& sink) mutable {
                static const std::string piece(256 * 1024, 'e');
                if (sent >= most) {
                    if (!stall || stopDrips) return false;
                    std::this_thread::sleep_for(milliseconds(10));
                    return true;
                }
                sent += piece.size();
                return sink.write(piece.data(), piece.size());
            });
        });
        // A byte every 50 ms until the test lets it go, or for the "bytes" asked for (a minute's worth
        // when none are).
        s.Get(R"(/game/drip/(\w+))", [this](const httplib::Request& request, httplib::Response& response) {
            ++drips;
            const int bytes = request.has_param("bytes") ? std::stoi(request.get_param_value("bytes")) : 1200;
            response.set_chunked_content_provider("text/plain", [this, bytes, sent = 0](size_t, httplib::DataSink& sink) mutable {
                std::this_thread::sleep_for(milliseconds(50));
                if (!stopDrips && ++sent <= bytes && sink.write("d", 1)) return true;
                --drips;
                return false;
            });
        });
    }
    void TearDown() override {
        stopDrips = true;
        WebServicesFixture::TearDown();
    }

    std::atomic<int> drips{0};
    std::atomic<bool> stopDrips{false};
};

// A hundred reads of one endless body share its download, which alone may pass the cap of the bytes
// in flight before the server drops it; when they have all failed, the page reads a small body at
// once, which the failed download's bytes no longer stand in the way of, and asks for a hundred other
// endless bodies at once (the server gives up on each after 6 MiB, so that together they pass the
// cap). Each request ends, with its error, and the process lives.
TEST_F(XhrHostileTest, AHundredEndlessBodiesAfterASharedOneFailedEachEnd) {
    http.server().Get("/game/small.txt", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("small", "text/plain");
    });
    environment.frameWaitForDownloads = std::chrono::seconds(5);
    startWeb();
    js(R"JS(
var joined = 0, flood = 0, floodErrors = 0, small = '';
function get(url, ended) {
  var xhr = new XMLHttpRequest();
  xhr.open('GET', url);
  xhr.responseType = 'arraybuffer';
  xhr.onload = function () { ended(false); };
  xhr.onerror = function () { ended(true); };
  xhr.send();
}
function startFlood() {
  var now = new XMLHttpRequest();
  now.open('GET', 'small.txt', false);
  now.send();
  small = now.status + ' ' + now.responseText;
  for (var i = 0; i < 100; ++i) get('endless/f' + i + '?mib=6', function (failed) { ++flood; if (failed) ++floodErrors; });
}
for (var j = 0; j < 100; ++j) get('endless/shared', function () { if (++joined === 100) startFlood(); });
)JS");
    ASSERT_TRUE(testing::pumpUntil([this] { runFrames(1); }, [this] { return js("flood === 100") == "true"; },
                                   4 * testing::kPumpTimeout))
        << js("joined + ' shared, ' + flood + ' of the flood ended'");
    EXPECT_EQ(js("small"), "200 small");
    EXPECT_EQ(js("floodErrors"), "100");
    EXPECT_EQ(context().network->pendingCount(), 0u);
    EXPECT_EQ(context().network->inFlightBytes(), 0u);
}

// Requests started while one download alone holds more than the cap of the bytes in flight, some
// from another one's handler as pages chain them, each end with their error, and so does that
// download when the server gives up on it.
TEST_F(XhrHostileTest, RequestsStartedWhileOneDownloadAlonePassesTheCapEnd) {
    startWeb();
    js("var ends = [];"
       "function get(name, url, then) {"
       "  var xhr = new XMLHttpRequest(); xhr.open('GET', url); xhr.responseType = 'arraybuffer';"
       "  xhr.onload = function () { ends.push(name + ' ' + xhr.status); if (then) then(); };"
       "  xhr.onerror = function () { ends.push(name + ' error'); if (then) then(); };"
       "  xhr.send();"
       "}"
       "get('alone', 'endless/alone?mib=300&stall=1');");
    ASSERT_TRUE(testing::pumpUntil([this] { runFrames(1); },
                                   [this] { return context().network->inFlightBytes() > Network::kInFlightLimit; }));
    js("get('first', 'endless/first?mib=1', function () {"
       "  for (var i = 0; i < 20; ++i) get('chained', 'endless/chained' + i + '?mib=1');"
       "});");
    ASSERT_TRUE(framesUntil("ends.length === 21")) << js("ends.join()");
    stopDrips = true;
    ASSERT_TRUE(framesUntil("ends.length === 22")) << js("ends.join()");
    EXPECT_EQ(js("ends.filter(function (e) { return /error$/.test(e); }).length"), "22") << js("ends.join()");
    EXPECT_EQ(js("ends[0] + ', ' + ends[21]"), "first error, alone error");
    EXPECT_EQ(context().network->inFlightBytes(), 0u);
}

// Requests that share a failed download each hear their failure, whatever another one's handler
// throws.
TEST_F(XhrHostileTest, AHandlerThatThrowsKeepsNoSharingRequestFromItsEnd) {
    startWeb();
    js("var ends = [];"
       "for (var i = 0; i < 3; ++i) {"
       "  var xhr = new XMLHttpRequest(); xhr.open('GET', 'http://127.0.0.1:1/refused');"
       "  xhr.onerror = (function (n) { return function () { ends.push(n); throw new Error('error handler'); }; })(i);"
       "  xhr.send();"
       "}");
    ASSERT_TRUE(framesUntil("ends.length === 3")) << js("ends.join()");
    EXPECT_EQ(js("ends.join()"), "0,1,2");
}

// The frames wait for the downloads in flight, yet a request's time limit is real time: its
// time-out reaches the page while another download still drips (20 s), not when that one ends.
TEST_F(XhrHostileTest, ATimeLimitRunsOutWhileAnotherDownloadDrips) {
    environment.frameWaitForDownloads = std::chrono::seconds(60);
    startWeb();
    js("var heard = [];"
       "var slow = new XMLHttpRequest(); slow.open('GET', 'drip/long?bytes=400'); slow.send();"
       "var timed = new XMLHttpRequest(); timed.open('GET', 'drip/timed'); timed.timeout = 300;"
       "timed.ontimeout = function () { heard.push(slow.readyState < 4 ? 'timeout, the other unfinished' : 'timeout'); };"
       "timed.send();");
    ASSERT_TRUE(framesUntil("heard.length > 0"));
    EXPECT_EQ(js("heard.join()"), "timeout, the other unfinished");
    EXPECT_GE(drips, 1) << "the server still drips the other download";
}

// A download that drips for good holds the frames for the host's limit, not for ever: the page's
// second of frames passes while it still drips.
TEST_F(XhrHostileTest, ADownloadDrippingForGoodHoldsTheFramesOnlyForTheLimit) {
    environment.frameWaitForDownloads = std::chrono::seconds(1);
    startWeb();
    js("var ticked = false, drip = new XMLHttpRequest(); drip.open('GET', 'drip/forever'); drip.send();"
       "setTimeout(function () { ticked = true; }, 1000);");
    ASSERT_TRUE(framesUntil("ticked"));
    EXPECT_EQ(drips, 1) << "the download still drips";
    EXPECT_EQ(js("drip.readyState < 4"), "true");
}

}  // namespace
}  // namespace larch::playertest

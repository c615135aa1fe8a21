// XMLHttpRequest against servers that mean harm, in a player whose frames wait for the page's
// downloads as the headless hosts' do: a hundred endless bodies at once after a shared download of
// one failed.
#include "tests/engine/scripts/services/services_test_support.h"

#include <string>

namespace larch::playertest {
namespace {

class XhrHostileTest : public WebServicesFixture {
protected:
    void SetUp() override {
        WebServicesFixture::SetUp();
        auto& s = http.server();
        // A handler thread for every body of the flood at once.
        s.new_task_queue = [] { return new httplib::ThreadPool(128); };
        // As fast as the client takes it and without end, until the server gives up on the
        // connection past the most the requests in flight may hold together.
        s.Get(R"(/game/endless/(\w+))", [](const httplib::Request&, httplib::Response& response) {
            response.set_chunked_content_provider("application/octet-stream", [sent = uint64_t{0}](size_t, httplib::DataSink& sink) mutable {
                static const std::string piece(256 * 1024, 'e');
                if (sent > Network::kInFlightLimit + 16 * 1024 * 1024) return false;
                sent += piece.size();
                return sink.write(piece.data(), piece.size());
            });
        });
    }
};

// A hundred reads of one endless body share its download, which alone may pass the cap of the bytes
// in flight before the server drops it; when they have all failed, the page asks for a hundred other
// endless bodies at once. Each request ends, with its error, and the process lives.
TEST_F(XhrHostileTest, AHundredEndlessBodiesAfterASharedOneFailedEachEnd) {
    environment.frameWaitForDownloads = std::chrono::seconds(5);
    startWeb();
    js(R"JS(
var joined = 0, flood = 0, floodErrors = 0;
function get(url, ended) {
  var xhr = new XMLHttpRequest();
  xhr.open('GET', url);
  xhr.responseType = 'arraybuffer';
  xhr.onload = function () { ended(false); };
  xhr.onerror = function () { ended(true); };
  xhr.send();
}
function startFlood() {
  for (var i = 0; i < 100; ++i) get('endless/f' + i, function (failed) { ++flood; if (failed) ++floodErrors; });
}
for (var j = 0; j < 100; ++j) get('endless/shared', function () { if (++joined === 100) startFlood(); });
)JS");
    ASSERT_TRUE(testing::pumpUntil([this] { runFrames(1); }, [this] { return js("flood === 100") == "true"; },
                                   4 * testing::kPumpTimeout))
        << js("joined + ' shared, ' + flood + ' of the flood ended'");
    EXPECT_EQ(js("floodErrors"), "100");
    EXPECT_EQ(context().network->pendingCount(), 0u);
    EXPECT_EQ(context().network->inFlightBytes(), 0u);
}

}  // namespace
}  // namespace larch::playertest

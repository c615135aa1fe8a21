// The network's limits against loopback servers that mean harm: a time limit counted from the
// request's start against a server that sends a byte now and then, the bytes all requests in
// flight hold together, and a download whose file cannot be written.
#include "tests/engine/services/network/network_test_support.h"

#include <atomic>
#include <filesystem>
#include <fstream>

namespace larch {
namespace {

using std::chrono::milliseconds;

class NetworkLimitsTest : public NetworkLoopbackTest {
protected:
    void SetUp() override {
        NetworkLoopbackTest::SetUp();
        auto& s = http.server();
        // Enough handler threads for every request of the budget case at once.
        s.new_task_queue = [] { return new httplib::ThreadPool(16); };
        // 60 bytes over 3 s: no wait for more data is ever long.
        s.Get("/drip", [](const httplib::Request&, httplib::Response& response) {
            dripBody(response, 60, milliseconds(50));
        });
        s.Get(R"(/bulk/(\d+))", [this](const httplib::Request&, httplib::Response& response) { heldBody(response); });
        s.Get("/small", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("small body", "text/plain");
        });
        s.Get("/target", [this](const httplib::Request& request, httplib::Response& response) {
            target = request.target;
            response.set_content("ok", "text/plain");
        });
        http.start();
    }

    // 40 MiB, of which the last 4 wait until every body of the case has sent its first 36 or lost
    // its client: so the bodies are all in flight at once, as a game's endless bodies are.
    void heldBody(httplib::Response& response) {
        constexpr uint64_t kTotal = 40 * 1024 * 1024;
        constexpr uint64_t kHeld = 36 * 1024 * 1024;
        response.set_content_provider(kTotal, "application/octet-stream",
                                      [this, settledHere = false](size_t offset, size_t length,
                                                                  httplib::DataSink& sink) mutable {
                                          static const std::string piece(64 * 1024, 'b');
                                          if (offset >= kHeld && !settledHere) {
                                              settledHere = true;
                                              ++settled;
                                              const auto until = std::chrono::steady_clock::now() + testing::kPumpTimeout;
                                              while (settled < bodies && std::chrono::steady_clock::now() < until)
                                                  std::this_thread::sleep_for(milliseconds(5));
                                          }
                                          if (sink.write(piece.data(), std::min(length, piece.size()))) return true;
                                          if (!settledHere) {
                                              settledHere = true;
                                              ++settled;
                                          }
                                          return false;
                                      });
    }

    std::atomic<int> settled{0};
    int bodies = 0;
    std::string target;
};

// XMLHttpRequest's timeout, wx.request's and a download's count from the start: a server that
// drips a byte every 50 ms past the limit ends in a timeout, whatever the kind, async or not.
TEST_F(NetworkLimitsTest, ATimeLimitCountsFromTheStartOfTheRequest) {
    auto network = makeNetwork();
    struct Case {
        const char* name;
        int kind;
        bool download;
    };
    const Case cases[] = {{"memory", RequestInfo::kGet, false},
                          {"cached", RequestInfo::kCachedGet, false},
                          {"download", RequestInfo::kDownload, true}};
    for (const Case& c : cases) {
        for (const bool sync : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (sync ? " sync" : " async"));
            auto info = networkRequestFor(http.url("/drip?") + c.name + (sync ? "s" : "a"), c.kind);
            info->timeout = 300;
            if (c.download) info->targetPath = root.file(std::string("dl/") + c.name + (sync ? "s" : "a") + ".bin");
            NetworkCalls calls;
            if (sync) {
                network->requestSync(std::move(info), std::make_unique<NetworkRecordingListener>(calls));
            } else {
                network->request(std::move(info), std::make_unique<NetworkRecordingListener>(calls));
                ASSERT_TRUE(pumpUntilFinal(calls));
            }
            ASSERT_FALSE(calls.lines.empty());
            EXPECT_TRUE(calls.lines.back().starts_with("timeout ")) << calls.lines.back();
        }
    }
}

// Requests in flight hold their bodies together under one cap, memory bodies and downloads alike:
// the ones over it fail, the others get their whole body, and the total never passes the cap.
TEST_F(NetworkLimitsTest, RequestsInFlightShareOneByteBudget) {
    auto network = makeNetwork();
    bodies = 8;
    std::vector<NetworkCalls> calls(static_cast<size_t>(bodies));
    // Half by another name of the same server: a host takes six transfers at once, and all eight
    // must be in flight together.
    const std::string otherName = "http://localhost:" + http.url("").substr(std::string("http://127.0.0.1:").size());
    for (int i = 0; i < bodies; ++i) {
        const std::string path = "/bulk/" + std::to_string(i);
        auto info = networkRequestFor(i % 2 ? otherName + path : http.url(path),
                                      i % 2 ? RequestInfo::kDownload : RequestInfo::kGet);
        if (i % 2) info->targetPath = root.file("bulk/" + std::to_string(i) + ".bin");
        network->request(std::move(info), std::make_unique<NetworkRecordingListener>(calls[static_cast<size_t>(i)]));
    }
    uint64_t mostHeld = 0;
    auto finals = [&] {
        int n = 0;
        for (const NetworkCalls& c : calls) n += c.finals;
        return n;
    };
    // 320 MiB through loopback and half of it onto the disk: a slow machine takes a while.
    testing::pumpUntil(
        [&] {
            mostHeld = std::max(mostHeld, network->inFlightBytes());
            tasks.update(0);
        },
        [&] { return finals() == bodies; }, 4 * testing::kPumpTimeout);
    ASSERT_EQ(finals(), bodies);
    EXPECT_LE(mostHeld, Network::kInFlightLimit);
    int failed = 0;
    for (int i = 0; i < bodies; ++i) {
        const std::string& last = calls[static_cast<size_t>(i)].lines.back();
        if (last.starts_with("error ")) {
            ++failed;
        } else if (i % 2) {
            EXPECT_EQ(std::filesystem::file_size(root.file("bulk/" + std::to_string(i) + ".bin")), 40u * 1024 * 1024);
        } else {
            EXPECT_TRUE(last.starts_with("data ")) << last.substr(0, 80);
            EXPECT_EQ(last.size(), std::string("data " + http.url("/bulk/0") + " text ").size() + 40u * 1024 * 1024);
        }
    }
    EXPECT_GE(failed, 1) << "eight bodies of 40 MiB at once pass the cap";
    EXPECT_EQ(network->inFlightBytes(), 0u) << "every share is given back";

    // With the others gone, a request gets its body again.
    NetworkCalls after;
    network->request(networkRequestFor(http.url("/small"), RequestInfo::kGet), std::make_unique<NetworkRecordingListener>(after));
    ASSERT_TRUE(pumpUntilFinal(after));
    EXPECT_EQ(after.lines.back(), "data " + http.url("/small") + " text small body");
}

// A download whose file cannot be made is a failure, not a success without the file; the same
// for the cache's own file of a cached GET.
TEST_F(NetworkLimitsTest, ADownloadWhoseFileCannotBeWrittenFails) {
    auto network = makeNetwork();
    std::ofstream(root.file("blocker")) << "a file where a folder should be";
    for (const bool sync : {false, true}) {
        SCOPED_TRACE(sync ? "sync" : "async");
        auto info = networkRequestFor(http.url("/small"), RequestInfo::kDownload);
        info->targetPath = root.file("blocker/sub/file.bin");
        NetworkCalls calls;
        if (sync) {
            network->requestSync(std::move(info), std::make_unique<NetworkRecordingListener>(calls));
        } else {
            network->request(std::move(info), std::make_unique<NetworkRecordingListener>(calls));
            ASSERT_TRUE(pumpUntilFinal(calls));
        }
        ASSERT_FALSE(calls.lines.empty());
        EXPECT_TRUE(calls.lines.back().starts_with("error ")) << calls.lines.back();
    }
}

// Escapes already in a URL reach the server as they are, and the fragment does not.
TEST_F(NetworkLimitsTest, EscapesInTheUrlAreSentAsTheyAre) {
    auto network = makeNetwork();
    NetworkCalls calls;
    network->requestSync(networkRequestFor(http.url("/target?q=a%20b&p=100%&r=%C3%A9#part"), RequestInfo::kGet),
                         std::make_unique<NetworkRecordingListener>(calls));
    ASSERT_FALSE(calls.lines.empty());
    EXPECT_TRUE(calls.lines.back().starts_with("data ")) << calls.lines.back();
    EXPECT_EQ(target, "/target?q=a%20b&p=100%25&r=%C3%A9");
}

}  // namespace
}  // namespace larch

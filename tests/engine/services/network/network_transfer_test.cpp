/*
 * Runs real transfers against small loopback servers whose handlers script one situation each: a
 * stall, a dropped connection, an oversized length or a resumed download. A gate tells the test
 * when the server has reached a known point, so that abort, pause or stop hits a transfer under
 * way. Results of asynchronous requests arrive only while the test pumps the task queue, whereas
 * requestSync has delivered them by the time it returns. Several tests then drop the network and
 * pump once more, to show that nothing arrives late.
 */
#include "tests/engine/services/network/network_test_support.h"

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>

namespace larch {
namespace {

// A one-shot gate between the server thread and the test.
class Gate {
public:
    // Nothing closes the gate again, so later waits pass at once and a second event needs a gate
    // of its own.
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    void wait() {
        std::unique_lock lock(mutex_);
        // The condition covers both orders: if the server opened the gate before the test got
        // here, the wait returns immediately, and a spurious wake-up goes back to waiting.
        changed_.wait(lock, [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
};

// Answers the head and a first part of a 100-byte body, opens the gate, then waits until the
// client goes: a transfer under way that never ends by itself.
std::function<void(int)> partThenStall(Gate& requested) {
    // The handler keeps a reference to the gate, so the gate must outlive the server. The tests
    // declare it first for that reason.
    return [&requested](int fd) {
        RawLoopbackServer::readRequestHead(fd);
        // Sends 4 of the 100 announced bytes, so the client can't take the body for complete.
        RawLoopbackServer::send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npart");
        requested.open();
        RawLoopbackServer::waitForClose(fd);
    };
}

class NetworkTransferTest : public NetworkLoopbackTest {
protected:
    void SetUp() override {
        // The base set-up comes first because it creates the root and starts the task system.
        NetworkLoopbackTest::SetUp();
        http.start();
    }
};


TEST_F(NetworkTransferTest, AbortEndsTheRequestOnce) {
    Gate requested;
    RawLoopbackServer stall(partThenStall(requested));
    auto network = makeNetwork();
    NetworkCalls calls;
    const int id = network->request(networkRequestFor(stall.url("/x"), RequestInfo::kGet),
                                    std::make_unique<NetworkRecordingListener>(calls));
    ASSERT_GT(id, 0);
    // Without this wait the abort could come before the transfer had begun, which is a different
    // case.
    requested.wait();
    network->abortTask(id);
    // A second abort before the first one is delivered must not produce a second final call.
    network->abortTask(id);
    ASSERT_TRUE(pumpUntilFinal(calls));
    network->abortTask(id);  // finished: ignored
    network.reset();         // joins the network thread: nothing is left to arrive
    // Pumps whatever was still queued, so a duplicate call would be counted by the checks below.
    tasks.update(0);
    EXPECT_EQ(calls.lines.back(), "abort");
    EXPECT_EQ(calls.finals, 1);
    EXPECT_EQ(calls.destroyed, 1);
}

TEST_F(NetworkTransferTest, AbortWhilePausedEndsTheRequest) {
    Gate requested;
    RawLoopbackServer stall(partThenStall(requested));
    auto network = makeNetwork();
    NetworkCalls calls;
    const int id = network->request(networkRequestFor(stall.url("/game/p.bin")), std::make_unique<NetworkRecordingListener>(calls));
    requested.wait();
    network->pause();
    // The transfer is paused, so the abort itself has to bring about the final call; no further
    // data will do it.
    network->abortTask(id);
    ASSERT_TRUE(pumpUntilFinal(calls));
    EXPECT_EQ(calls.lines.back(), "abort");
    network->resume();  // nothing left to resume
    network.reset();
    tasks.update(0);
    EXPECT_EQ(calls.finals, 1);
    // An aborted download must also remove its partly written body file.
    EXPECT_EQ(tempFilesBeside(cacheFileOf(stall.url("/game/p.bin"))), std::vector<std::string>{});
}

TEST_F(NetworkTransferTest, StopEndsTransfersWithoutListenerCalls) {
    Gate requested;
    RawLoopbackServer stall(partThenStall(requested));
    auto network = makeNetwork();
    NetworkCalls calls;
    network->request(networkRequestFor(stall.url("/game/x.bin")), std::make_unique<NetworkRecordingListener>(calls));
    requested.wait();
    network->stop();
    // Checked before any pump: stop() frees the listener itself and does not leave that to the
    // queue.
    EXPECT_EQ(calls.destroyed, 1);
    EXPECT_EQ(tempFilesBeside(cacheFileOf(stall.url("/game/x.bin"))), std::vector<std::string>{});
    network.reset();
    tasks.update(0);  // whatever was posted before the stop finds no task
    EXPECT_EQ(calls.finals, 0);
    EXPECT_EQ(network, nullptr);
}

// Body files of downloads that ran when an earlier run ended go when a network starts; the body
// file of a download running now, and files merely named alike, stay.
TEST_F(NetworkTransferTest, StaleBodyFilesOfEarlierRunsGoAtStart) {
    Gate requested;
    RawLoopbackServer stall(partThenStall(requested));
    // Stays alive through the whole test, so its download is still running when the second network
    // starts on the same root.
    auto running = makeNetwork();
    NetworkCalls calls;
    const std::string live = cacheFileOf(stall.url("/game/live.bin"));
    running->request(networkRequestFor(stall.url("/game/live.bin")), std::make_unique<NetworkRecordingListener>(calls));
    requested.wait();
    // Makes sure a live body file exists; otherwise the last check would have nothing to protect.
    ASSERT_EQ(tempFilesBeside(live).size(), 1u);

    struct Case {
        std::string path;
        bool stale;
    };
    const std::string cached = cacheFileOf(http.url("/game/img/a.png"));
    // A stale name is some file name, then "#temp", then digits up to the end. The last three rows
    // each break one part of that: no digits, text after the digits, and no name in front.
    const Case cases[] = {
        {cached + "#temp7", true},
        {cached + "#temp123456", true},
        {root.file("user/saves/level.bin#temp12"), true},
        {cached, false},
        {cached + "#header", false},
        {root.file("user/notes#temp"), false},
        {root.file("user/notes#temp3.txt"), false},
        {root.file("user/#temp4"), false},
    };
    for (const Case& c : cases) {
        std::filesystem::create_directories(std::filesystem::path(c.path).parent_path());
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the network looks for it.
        std::ofstream(c.path) << "left";
    }
    // The stale files are expected to be gone as soon as this returns, with no pump in between.
    auto started = makeNetwork();
    for (const Case& c : cases) EXPECT_EQ(std::filesystem::exists(c.path), !c.stale) << c.path;
    EXPECT_EQ(tempFilesBeside(live).size(), 1u) << "the running download keeps its file";
}

TEST_F(NetworkTransferTest, StalledTransferTimesOut) {
    Gate requested;
    RawLoopbackServer stall(partThenStall(requested));
    auto network = makeNetwork();
    NetworkCalls calls;
    auto info = networkRequestFor(stall.url("/slow"), RequestInfo::kGet);
    // Long enough that the head, sent at once, is read before the time-out on a busy machine too.
    info->timeout = 10000;
    network->request(std::move(info), std::make_unique<NetworkRecordingListener>(calls));
    ASSERT_TRUE(pumpUntilFinal(calls));
    // The head arrived before the stall, so a header line precedes the time-out.
    ASSERT_EQ(calls.lines.size(), 2u) << ::testing::PrintToString(calls.lines);
    EXPECT_TRUE(calls.lines[0].starts_with("header 200 ")) << calls.lines[0];
    // The code is the 200 already received, and the path is empty.
    EXPECT_EQ(calls.lines[1], "timeout " + makeDownloadResultJson(stall.url("/slow"), "", 200));
    EXPECT_EQ(fpsLines.back(), "2 Network Timeout: " + stall.url("/slow"));
}

TEST_F(NetworkTransferTest, DefaultTimeoutComesFromTheOption) {
    // Set before the network is made and cleared right after, so the 150 seen below is a value the
    // network took at its start and not one it looks up later.
    Options::set("defaultTimeout", "150");
    Gate requested;
    RawLoopbackServer stall([&requested](int fd) {
        // Sends nothing back, unlike the stall above, so there is no header line and the time-out
        // reports code 0.
        RawLoopbackServer::readRequestHead(fd);
        requested.open();
        RawLoopbackServer::waitForClose(fd);
    });
    auto network = makeNetwork();
    Options::clear();
    EXPECT_EQ(network->defaultTimeout(), 150u);
    NetworkCalls calls;
    network->requestSync(networkRequestFor(stall.url("/silent"), RequestInfo::kGet),
                         std::make_unique<NetworkRecordingListener>(calls));
    ASSERT_EQ(calls.lines.size(), 1u);
    EXPECT_EQ(calls.lines[0], "timeout " + makeDownloadResultJson(stall.url("/silent"), "", 0));
}

TEST_F(NetworkTransferTest, DroppedConnectionIsAnError) {
    RawLoopbackServer dropping([](int fd) {
        RawLoopbackServer::readRequestHead(fd);
        // Returns after 4 of 100 bytes without waiting for the client, which ends the connection
        // in the middle of the body.
        RawLoopbackServer::send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly");
    });
    auto network = makeNetwork();
    NetworkCalls calls;
    network->requestSync(networkRequestFor(dropping.url("/game/d.bin")), std::make_unique<NetworkRecordingListener>(calls));
    const std::string path = cacheFileOf(dropping.url("/game/d.bin"));
    // No header line is expected for this cached request, although the head was received; its code
    // still appears in the error.
    ASSERT_EQ(calls.lines.size(), 1u);
    EXPECT_TRUE(calls.lines[0].starts_with("error {")) << calls.lines[0];
    EXPECT_NE(calls.lines[0].find("\"code\":200"), std::string::npos);
    EXPECT_EQ(tempFilesBeside(path), std::vector<std::string>{});
}

TEST_F(NetworkTransferTest, OversizedContentLengthIsRefusedBeforeTheBody) {
    RawLoopbackServer huge([](int fd) {
        RawLoopbackServer::readRequestHead(fd);
        // The server then holds the connection open, so the refusal has to come from the announced
        // length. Waiting for the body would end in a time-out, not in the expected error.
        RawLoopbackServer::send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 99999999999\r\n\r\nxx");
        RawLoopbackServer::waitForClose(fd);
    });
    auto network = makeNetwork();
    NetworkCalls calls;
    network->requestSync(networkRequestFor(huge.url("/big"), RequestInfo::kGet), std::make_unique<NetworkRecordingListener>(calls));
    ASSERT_EQ(calls.lines.size(), 1u);
    EXPECT_TRUE(calls.lines[0].starts_with("error ")) << calls.lines[0];
}

TEST_F(NetworkTransferTest, PauseAndResumeContinueWithARange) {
    Gate firstPart;
    // The range is written on the server's thread and read by the test, so both sides take this
    // lock.
    std::mutex mutex;
    std::string range;
    // Serves two connections. The first has no Range header, gets 4 of 10 bytes and is left
    // hanging until the pause closes it; the second asks for the rest.
    RawLoopbackServer resumable([&](int fd) {
        std::string head;
        char c = 0;
        while (head.find("\r\n\r\n") == std::string::npos && ::recv(fd, &c, 1, 0) == 1) head += c;
        const size_t at = head.find("Range: ");
        if (at == std::string::npos) {
            RawLoopbackServer::send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n0123");
            firstPart.open();
            RawLoopbackServer::waitForClose(fd);
            return;
        }
        {
            std::lock_guard lock(mutex);
            // Skips the 7 characters of "Range: " and stops at the line's end: "Range: bytes=4-"
            // is 15 long, leaving the 8 characters "bytes=4-".
            range = head.substr(at + 7, head.find("\r\n", at) - at - 7);
        }
        // The length of a partial answer covers only this part: 4 bytes already held plus these 6
        // make the 10 of the whole file.
        RawLoopbackServer::send(fd, "HTTP/1.1 206 Partial Content\r\nContent-Length: 6\r\n\r\n456789");
    });
    auto network = makeNetwork();
    NetworkCalls calls;
    network->request(networkRequestFor(resumable.url("/game/r.bin")), std::make_unique<NetworkRecordingListener>(calls));
    firstPart.wait();
    // The first bytes must have reached the task before the pause counts them.
    ASSERT_TRUE(testing::pumpUntil([&] { tasks.update(0); }, [&] { return !calls.progress.empty(); }));
    network->pause();
    network->resume();
    ASSERT_TRUE(pumpUntilFinal(calls));
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(range, "bytes=4-");
    }
    const std::string path = cacheFileOf(resumable.url("/game/r.bin"));
    EXPECT_EQ(calls.lines.back(), "success " + resumable.url("/game/r.bin") + " " + path);
    // Both parts must be joined in order; starting the file again would leave only "456789".
    EXPECT_EQ(fileText(path), "0123456789");
    // Progress after a resume counts the whole file, so it ends at 10 of 10 and not at 6 of 6.
    EXPECT_EQ(calls.progress.back(), (std::pair<int64_t, int64_t>{10, 10}));
}

}  // namespace
}  // namespace larch

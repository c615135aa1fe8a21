// Test peers for WebSocket: a Beast echo server on 127.0.0.1 (plain or TLS, port 0), a
// self-signed certificate made with OpenSSL, and a main-thread queue the test drains itself.
#pragma once

#include "tests/support/wait_limit.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace larch::testing {

// Stands in for the main thread's completion queue: jobs wait until the test runs them.
class MainQueue {
public:
    void post(std::function<void()> job);
    size_t size();
    // Runs jobs as they come until `done` holds; false when it did not within the bound (a guard
    // against hanging, not a timing check).
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds bound = kPumpTimeout);
    // Waits, without running anything, until at least `count` jobs are queued.
    bool waitForQueued(size_t count, std::chrono::milliseconds bound = kPumpTimeout);
    void runAll();
    void dropAll();

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
};

// A self-signed certificate for 127.0.0.1 (subject alternative name IP:127.0.0.1), written as PEM.
struct TestCertificate {
    std::string certificateFile;
    std::string keyFile;
};
TestCertificate makeSelfSignedCertificate(const std::string& folder);

// When the server echoes: at once, or held until the client's close frame has arrived and then
// sent, in order, before the server's own close frame.
enum class EchoTiming { kAtOnce, kAfterClientClose };

// Echoes every message with its kind and chooses the first protocol offered. The text "close-me"
// makes the server close (1000), "close-4001" close with 4001 "bye"; "drop" ends the connection
// without a close frame, "frame-only" sends a close frame (4001 "bye") and never ends the
// connection itself; "burst" is answered with the text "m1".
class EchoServer {
public:
    struct Impl;
    // With a certificate the server speaks TLS.
    explicit EchoServer(const TestCertificate* certificate = nullptr, EchoTiming timing = EchoTiming::kAtOnce);
    ~EchoServer();
    unsigned short port() const { return port_; }
    // Connections that have ended on the server's side.
    int endedConnections() const { return ended_.load(); }
    bool waitForEnded(int count, std::chrono::milliseconds bound = kPumpTimeout);
    // The Sec-WebSocket-Protocol text of each handshake ("" when none), in order.
    std::vector<std::string> offeredProtocols();
    // The code and reason of each close frame a client sent ("4000 done").
    std::vector<std::string> clientCloses();

private:
    std::unique_ptr<Impl> impl_;
    unsigned short port_ = 0;
    std::atomic<int> ended_{0};
};

}  // namespace larch::testing

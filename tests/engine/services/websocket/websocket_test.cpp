// WebSocket against a Beast echo server on loopback: ready states, event order, binary and text,
// closes from either side, failures, caps, wss certificate checks and teardown with work queued.
#include "engine/services/websocket/websocket.h"
#include "engine/services/websocket/websocket_client.h"
#include "engine/services/websocket/websocket_system.h"
#include "tests/support/temp_folder.h"
#include "websocket_test_peer.h"

#include <boost/asio/ip/tcp.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace larch {
namespace {

using testing::EchoServer;
using testing::MainQueue;
using Lines = std::vector<std::string>;

// Writes each callback down as a line, so that a test can compare the whole order of events at
// once. What does not fit a short line, the last binary payload and the details of the close, is
// kept in the fields.
class RecordingDelegate : public WebSocketDelegate {
public:
    void onOpen(std::string_view) override { lines.push_back("open"); }
    void onMessage(std::string_view text) override { lines.push_back("msg " + std::string(text)); }
    // The line has only the size. The bytes replace those of the message before, so after several
    // binary messages the field holds the last one.
    void onBinaryMessage(std::span<const uint8_t> bytes) override {
        lines.push_back("bin " + std::to_string(bytes.size()));
        binary.assign(bytes.begin(), bytes.end());
    }
    void onError(std::string_view description) override { lines.push_back("error " + std::string(description)); }
    // The line is the bare word "close", so tests that care only about order need not know the
    // code. Those that do care read the three fields.
    void onClose(int code, std::string_view reason, bool clean) override {
        lines.push_back("close");
        closeCode = code;
        closeReason = reason;
        closedCleanly = clean;
    }

    // Compares whole lines, so a message whose text is "open" is recorded as "msg open" and is not
    // taken for the open event.
    bool has(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
    bool closed() const { return has("close"); }

    Lines lines;
    std::vector<uint8_t> binary;
    int closeCode = 0;
    std::string closeReason;
    bool closedCleanly = false;
};

// Shared ground for the socket tests. The system's jobs for the main thread land in a queue that
// the test itself runs, so a test can stop between the arrival of an event and its delivery.
class WebSocketTest : public ::testing::Test {
protected:
    // There is no script context behind the system, hence the null. The posting function keeps a
    // pointer to the fixture, so the system must be gone before the fixture is; the tests hold it
    // in a local variable.
    std::unique_ptr<WebSocketSystem> makeSystem(WebSocketSettings settings = {}) {
        return std::make_unique<WebSocketSystem>(nullptr, std::move(settings),
                                                 [this](std::function<void()> job) { main_.post(std::move(job)); });
    }
    std::string url(unsigned short port, const char* scheme = "ws") {
        return std::string(scheme) + "://127.0.0.1:" + std::to_string(port) + "/echo";
    }
    // Waits for a number of lines of whatever kind. An error counts as well as an open, so a test
    // still has to compare the lines afterwards.
    bool runUntil(const RecordingDelegate& delegate, size_t lines) {
        return main_.runUntil([&] { return delegate.lines.size() >= lines; });
    }

    MainQueue main_;
};

TEST(WebSocketUrl, NormalisesTheRunAfterTheSchemeColon) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"ws://host/x", "ws://host/x"},     {"ws:\\\\host/x", "ws://host/x"}, {"ws:/host", "ws://host"},
        {"ws:host:81", "ws://host:81"},     {"wss:/\\/\\host", "wss://host"}, {"ws:", "ws://"},
        {"no colon here", "no colon here"}, {"ws:////a:b//c", "ws://a:b//c"},
    };
    for (const auto& [given, expected] : cases) EXPECT_EQ(WebSocket::normalizeUrl(given), expected) << given;
}

TEST(WebSocketUrl, ParsesHostPortAndTarget) {
    // One address for many rules: the user part and the fragment are dropped, the host is lowered,
    // and the target is percent-encoded, with é written as its two UTF-8 bytes C3 A9.
    auto parsed = parseWebSocketUrl("ws://user@Host.example:8080/a b?q=é#frag");
    ASSERT_TRUE(parsed);
    EXPECT_FALSE(parsed->secure);
    EXPECT_EQ(parsed->host, "host.example");
    EXPECT_EQ(parsed->port, "8080");
    EXPECT_EQ(parsed->hostHeader, "host.example:8080");
    EXPECT_EQ(parsed->target, "/a%20b?q=%C3%A9");
    // The scheme is read in either case, wss without a port means 443, and a query straight after
    // the host gets the "/" that a request target must start with.
    parsed = parseWebSocketUrl("WSS://h?x");
    ASSERT_TRUE(parsed);
    EXPECT_TRUE(parsed->secure);
    EXPECT_EQ(parsed->port, "443");
    EXPECT_EQ(parsed->target, "/?x");
    parsed = parseWebSocketUrl("ws://[::1]:9/");
    ASSERT_TRUE(parsed);
    // The brackets belong to the written form of an IPv6 address: the host to connect to goes
    // without them, while the Host header keeps them.
    EXPECT_EQ(parsed->host, "::1");
    EXPECT_EQ(parsed->hostHeader, "[::1]:9");
    // The host a browser connects to, however the page spelt it.
    for (const char* loopback : {"ws://127.0.0.1.:9/", "ws://%31%32%37.0.0.1:9/", "ws://127.1:9/",
                                 "ws://\xEF\xBC\x91\xEF\xBC\x92\xEF\xBC\x97.0.0.1:9/"}) {
        // The four spellings are a trailing dot, percent-encoded digits, the short form 127.1,
        // whose last part fills the remaining three bytes, and full-width digits. The header must
        // carry the plain address as well.
        parsed = parseWebSocketUrl(loopback);
        ASSERT_TRUE(parsed) << loopback;
        EXPECT_EQ(parsed->host, "127.0.0.1") << loopback;
        EXPECT_EQ(parsed->hostHeader, "127.0.0.1:9") << loopback;
    }
    // Ports must be digits from 1 to 65535, brackets may hold only an IPv6 address, and a host
    // that looks like an IPv4 address must be a valid one. "a%2Fb" is refused because it decodes
    // to a slash inside the host.
    for (const char* bad : {"http://h/", "ws://", "ws://:80/", "ws://h:0", "ws://h:99999", "ws://h:8a", "ws://[::1/",
                            "no colon", "ws://[127.0.0.1]:9/", "ws://127.0.0.256:9/", "ws://a%2Fb:9/"}) {
        EXPECT_FALSE(parseWebSocketUrl(bad)) << bad;
    }
}

TEST_F(WebSocketTest, TextAndBinaryMessagesEchoInOrderThenClose) {
    EchoServer server;
    auto system = makeSystem();
    auto delegate = std::make_shared<RecordingDelegate>();
    WebSocket socket;
    // A socket reports the connecting state even before open is called.
    EXPECT_EQ(socket.readyState(), WebSocket::kConnecting);
    // The backslashes show that open itself normalises the address before parsing it.
    socket.open(system.get(), "ws:\\\\127.0.0.1:" + std::to_string(server.port()) + "/echo", "chat", delegate);
    // Still connecting: the text is held back, and has to be the first message out once the socket
    // opens.
    socket.sendText("sent before open waits");
    ASSERT_TRUE(runUntil(*delegate, 1));
    EXPECT_EQ(socket.readyState(), WebSocket::kOpen);

    socket.sendText("");
    socket.sendText("h\xc3\xa9llo");
    std::vector<uint8_t> big(3u << 20);
    // Since 31 is odd, the pattern runs through all 256 byte values before it repeats, so the echo
    // is checked with more than printable bytes or zeros.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 31);
    socket.sendBinary({});
    socket.sendBinary(std::span<const uint8_t>(big.data(), 1));
    socket.sendBinary(big);
    // Seven lines: the open, the early text, two more texts and three binary messages. Empty ones
    // count as messages of their own.
    ASSERT_TRUE(runUntil(*delegate, 7));
    EXPECT_EQ(delegate->lines, (Lines{"open", "msg sent before open waits", "msg ", "msg h\xc3\xa9llo", "bin 0", "bin 1",
                                      "bin " + std::to_string(big.size())}));
    EXPECT_EQ(delegate->binary, big);

    socket.close();
    // The state changes inside the call to close, before a single job has run. The closed state
    // comes only with the close event.
    EXPECT_EQ(socket.readyState(), WebSocket::kClosing);
    ASSERT_TRUE(main_.runUntil([&] { return delegate->closed(); }));
    EXPECT_EQ(socket.readyState(), WebSocket::kClosed);
    EXPECT_EQ(delegate->lines.back(), "close");
    socket.sendText("after close: nothing");
    socket.close();
    ASSERT_TRUE(server.waitForEnded(1));
    // With the system gone first, running what is left in the queue would bring out a late event.
    // The eight lines are the seven from before and the close.
    system.reset();
    main_.runAll();
    EXPECT_EQ(delegate->lines.size(), 8u) << "nothing after the close event";
}

TEST_F(WebSocketTest, AMessageArrivingAfterCloseWasCalledIsStillDelivered) {
    EchoServer server;
    auto system = makeSystem();
    auto delegate = std::make_shared<RecordingDelegate>();
    WebSocket socket;
    socket.open(system.get(), url(server.port()), "", delegate);
    ASSERT_TRUE(runUntil(*delegate, 1));
    socket.sendText("burst");
    // Waits without running anything, so the answer has arrived but is undelivered when close is
    // called.
    ASSERT_TRUE(main_.waitForQueued(1)) << "the answer is on its way to the main thread";
    socket.close();
    EXPECT_EQ(socket.readyState(), WebSocket::kClosing);
    ASSERT_TRUE(main_.runUntil([&] { return delegate->closed(); }));
    // Closing must not throw away the waiting message, and it has to come before the close event.
    EXPECT_EQ(delegate->lines, (Lines{"open", "msg m1", "close"}));
}

// The echoes come after the client's close frame and before the server's: the socket reads on
// until the server's close frame, and hands each on in order while closing.
TEST_F(WebSocketTest, MessagesTheServerSendsAfterTheClientsCloseFrameAreDelivered) {
    EchoServer server(nullptr, testing::EchoTiming::kAfterClientClose);
    auto system = makeSystem();
    auto delegate = std::make_shared<RecordingDelegate>();
    WebSocket socket;
    socket.open(system.get(), url(server.port()), "", delegate);
    ASSERT_TRUE(runUntil(*delegate, 1));
    const std::vector<uint8_t> bytes{1, 2, 3};
    // Over 65535 bytes, so the closing state is also tried with a message that needs the 64-bit
    // length.
    const std::string big(70000, 'b');
    socket.sendText("hello");
    socket.sendBinary(bytes);
    socket.sendText(big);
    socket.close(4000, "done");
    EXPECT_EQ(socket.readyState(), WebSocket::kClosing);
    ASSERT_TRUE(main_.runUntil([&] { return delegate->closed(); }));
    // Stops the test here if a line is missing, since the next checks index the fourth one.
    ASSERT_EQ(delegate->lines.size(), 5u);
    // Compared as a truth value so that a failure prints the size and not 70000 characters. The
    // line is then swapped for a short one to let the whole list be compared.
    EXPECT_TRUE(delegate->lines[3] == "msg " + big) << "a message of " << delegate->lines[3].size() << " bytes";
    delegate->lines[3] = "msg big";
    EXPECT_EQ(delegate->lines, (Lines{"open", "msg hello", "bin 3", "msg big", "close"}));
    EXPECT_EQ(delegate->binary, bytes);
    EXPECT_EQ(delegate->closeCode, 4000) << "the server's close frame answers the client's";
    EXPECT_TRUE(delegate->closedCleanly);
    ASSERT_TRUE(server.waitForEnded(1)) << "the server has recorded the client's close";
    EXPECT_EQ(server.clientCloses(), (Lines{"4000 done"}));
}

TEST_F(WebSocketTest, ServerCloseEndsTheSocket) {
    EchoServer server;
    auto system = makeSystem();
    auto delegate = std::make_shared<RecordingDelegate>();
    WebSocket socket;
    socket.open(system.get(), url(server.port()), "", delegate);
    ASSERT_TRUE(runUntil(*delegate, 1));
    socket.sendText("close-me");
    ASSERT_TRUE(main_.runUntil([&] { return delegate->closed(); }));
    // The word is a command to this peer and is not echoed, so nothing stands between the open and
    // the close. The client reaches the closed state without calling close itself.
    EXPECT_EQ(delegate->lines, (Lines{"open", "close"}));
    EXPECT_EQ(socket.readyState(), WebSocket::kClosed);
}

TEST_F(WebSocketTest, FailuresGiveErrorThenClose) {
    // A port that nobody listens on: bound, then closed.
    unsigned short refused;
    {
        boost::asio::io_context io;
        boost::asio::ip::tcp::acceptor acceptor(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
        // Binding to port 0 lets the system choose a free port, which must be read while the
        // acceptor is still open.
        refused = acceptor.local_endpoint().port();
    }
    auto system = makeSystem();
    struct Case {
        std::string url;
        std::string error;  // empty: any description
    };
    // The text of a refused connection depends on the platform, so there only the "error " prefix
    // is checked. A missing colon and a foreign scheme fail before connecting and share one fixed
    // description.
    for (const Case& c : std::vector<Case>{{url(refused), ""}, {"nocolon", "invalid url"}, {"http://127.0.0.1/", "invalid url"}}) {
        SCOPED_TRACE(c.url);
        auto delegate = std::make_shared<RecordingDelegate>();
        WebSocket socket;
        socket.open(system.get(), c.url, "", delegate);
        ASSERT_TRUE(main_.runUntil([&] { return delegate->closed(); }));
        // Exactly two lines: one error, one close and no open. Sockets that never connected still
        // end with a close event, so a delegate can do its clean-up there.
        ASSERT_EQ(delegate->lines.size(), 2u);
        EXPECT_EQ(delegate->lines[0].rfind("error ", 0), 0u);
        if (!c.error.empty()) {
            EXPECT_EQ(delegate->lines[0], "error " + c.error);
        }
        EXPECT_EQ(delegate->lines[1], "close");
        socket.close();
        EXPECT_EQ(socket.readyState(), WebSocket::kClosed) << "a later close does nothing";
    }
}

// Without a system the socket stays silent: no job is posted and not even an error is reported,
// and sending or closing afterwards has no effect.
TEST_F(WebSocketTest, NoSystemMeansNoConnection) {
    auto delegate = std::make_shared<RecordingDelegate>();
    WebSocket socket;
    socket.open(nullptr, "ws://127.0.0.1:1/", "", delegate);
    socket.sendText("x");
    socket.close();
    EXPECT_EQ(main_.size(), 0u);
    EXPECT_TRUE(delegate->lines.empty());
}

TEST_F(WebSocketTest, OversizedServerMessagesAndOverfullSendQueuesFailTheConnection) {
    EchoServer server;
    WebSocketSettings settings;
    // The first limit applies to a message received, the second to the bytes waiting to be sent.
    // They are set apart so that each half of the test meets only one of them.
    settings.maxMessageBytes = 1024;
    settings.maxQueuedBytes = 4096;
    auto system = makeSystem(settings);
    {
        auto delegate = std::make_shared<RecordingDelegate>();
        WebSocket socket;
        socket.open(system.get(), url(server.port()), "", delegate);
        ASSERT_TRUE(runUntil(*delegate, 1));
        socket.sendText(std::string(1000, 'a'));
        // Both texts fit the send queue, 3000 bytes against 4096, so it is the echo of 2000 bytes,
        // over the limit of 1024, that fails the connection. The first echo has been delivered by
        // then.
        socket.sendText(std::string(2000, 'b'));
        ASSERT_TRUE(main_.runUntil([&] { return delegate->closed(); }));
        ASSERT_EQ(delegate->lines.size(), 4u);
        EXPECT_EQ(delegate->lines[1], "msg " + std::string(1000, 'a'));
        EXPECT_EQ(delegate->lines[2].rfind("error ", 0), 0u);
        EXPECT_EQ(delegate->lines[3], "close");
    }
    {
        auto delegate = std::make_shared<RecordingDelegate>();
        WebSocket socket;
        socket.open(system.get(), url(server.port()), "", delegate);
        socket.sendText(std::string(3000, 'c'));  // queued while connecting
        // The first 3000 bytes fit below 4096, but 6000 do not, so this send fails the connection.
        socket.sendText(std::string(3000, 'd'));
        ASSERT_TRUE(main_.runUntil([&] { return delegate->closed(); }));
        // On a busy machine the connection may open before the main thread's sends reach it; the
        // second still finds the first waiting.
        if (!delegate->lines.empty() && delegate->lines.front() == "open") delegate->lines.erase(delegate->lines.begin());
        EXPECT_EQ(delegate->lines, (Lines{"error send queue full", "close"}));
    }
}

TEST_F(WebSocketTest, DestroyingAnOpenSocketClosesItAndDeliversNothingMore) {
    EchoServer server;
    auto system = makeSystem();
    auto delegate = std::make_shared<RecordingDelegate>();
    // Watches the delegate without keeping it alive, to find out at the end whether something
    // still holds it.
    std::weak_ptr<RecordingDelegate> watched = delegate;
    {
        auto socket = std::make_unique<WebSocket>();
        socket->open(system.get(), url(server.port()), "", delegate);
        ASSERT_TRUE(runUntil(*delegate, 1));
        socket->sendText("burst");
        // Makes sure an event for this socket is already queued when the socket is destroyed.
        // Running the queue later must then deliver nothing.
        ASSERT_TRUE(main_.waitForQueued(1));
        socket.reset();
    }
    ASSERT_TRUE(server.waitForEnded(1)) << "the connection was closed";
    system.reset();  // barrier: the queue thread has ended
    main_.runAll();
    EXPECT_EQ(delegate->lines, (Lines{"open"}));
    delegate.reset();
    // The test has let go of its own reference, so expiry proves that neither the connection nor a
    // job that was queued kept the delegate.
    EXPECT_TRUE(watched.expired());
}

// A close asked for while a message is being written, with another queued behind it, goes out
// after both, as a browser sends what a page gave send() before its close: each is echoed whole
// and in order, then the close follows.
TEST_F(WebSocketTest, CloseDuringAWriteSendsTheMessagesQueuedBeforeIt) {
    EchoServer server;
    auto system = makeSystem();
    // Whether the close meets the write half done depends on timing, so the same steps are
    // repeated on fresh sockets, all on one system.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        auto delegate = std::make_shared<RecordingDelegate>();
        WebSocket socket;
        socket.open(system.get(), url(server.port()), "", delegate);
        ASSERT_TRUE(runUntil(*delegate, 1));
        // At 1 MiB the write is likely to be still under way when the next calls are made.
        socket.sendText(std::string(size_t{1} << 20, 'w'));
        socket.sendText("behind");
        socket.close();
        socket.sendText("after the close: not sent");
        ASSERT_TRUE(main_.runUntil([&] { return delegate->closed(); }));
        const std::string big = "msg " + std::string(size_t{1} << 20, 'w');
        for (std::string& line : delegate->lines) {
            // A line that starts like the big message must be the whole of it; one cut short by
            // the close would fail here with its size. Whole ones are shortened so that the list
            // below stays readable.
            EXPECT_TRUE(!line.starts_with("msg w") || line == big) << "a cut message of " << line.size() << " bytes";
            if (line == big) line = "msg big";
        }
        EXPECT_EQ(delegate->lines, (Lines{"open", "msg big", "msg behind", "close"}));
    }
}

TEST_F(WebSocketTest, AStoppedSystemDropsItsQueuedWork) {
    EchoServer server;
    auto system = makeSystem();
    auto delegate = std::make_shared<RecordingDelegate>();
    WebSocket socket;
    socket.open(system.get(), url(server.port()), "", delegate);
    ASSERT_TRUE(runUntil(*delegate, 1));
    socket.sendText("burst");
    // There has to be queued work at the moment the system stops, or the test would show nothing.
    ASSERT_TRUE(main_.waitForQueued(1));
    system.reset();
    main_.dropAll();  // the context's completion queue goes with it
    // The socket outlives its system here. Both calls must return quietly, leaving no line with
    // the delegate and no job in the queue.
    socket.sendText("to a stopped system");
    socket.close();
    EXPECT_EQ(delegate->lines, (Lines{"open"}));
    EXPECT_EQ(main_.size(), 0u);
}

// Runs the same kind of connection over TLS, against a peer whose certificate is made for the
// test, and looks at when the client accepts it.
class SecureWebSocketTest : public WebSocketTest {
protected:
    void SetUp() override {
        certificate_ = testing::makeSelfSignedCertificate(folder_.path().string());
    }

    // Connects once and returns the lines recorded. A connection that opens goes through one echo
    // and a close, giving three lines; a refused one gives an error and a close. The checks here
    // are EXPECT because ASSERT works only in functions returning void.
    Lines connect(WebSocketSettings settings, const std::string& host, unsigned short port) {
        auto system = makeSystem(std::move(settings));
        auto delegate = std::make_shared<RecordingDelegate>();
        WebSocket socket;
        socket.open(system.get(), "wss://" + host + ":" + std::to_string(port) + "/", "", delegate);
        // Ends on either outcome, so a refusal is reported at once and does not run into the time
        // limit.
        EXPECT_TRUE(main_.runUntil([&] { return delegate->closed() || delegate->has("open"); }));
        if (delegate->has("open")) {
            socket.sendText("over tls");
            EXPECT_TRUE(runUntil(*delegate, 2));
            socket.close();
            EXPECT_TRUE(main_.runUntil([&] { return delegate->closed(); }));
        }
        return delegate->lines;
    }

    testing::TempFolder folder_{"wss"};
    testing::TestCertificate certificate_;
};

TEST_F(SecureWebSocketTest, AnUntrustedCertificateIsRefused) {
    EchoServer server(&certificate_);
    // Default settings name no certificate file of the test's, so nothing vouches for the
    // self-signed certificate and the handshake fails before the socket opens.
    const Lines lines = connect({}, "127.0.0.1", server.port());
    ASSERT_EQ(lines.size(), 2u);
    // The description passes on the wording of the TLS library, so only its telling part is
    // searched for.
    EXPECT_NE(lines[0].find("certificate verify failed"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1], "close");
}

TEST_F(SecureWebSocketTest, ATrustedCertificateConnectsOnlyForItsHost) {
    EchoServer server(&certificate_);
    WebSocketSettings settings;
    // A self-signed certificate is its own issuer, so naming it as the authority is enough to make
    // it trusted.
    settings.caFile = certificate_.certificateFile;
    EXPECT_EQ(connect(settings, "127.0.0.1", server.port()), (Lines{"open", "msg over tls", "close"}));

    // Server, port and trusted file stay the same and only the host name differs, so the refusal
    // shows that trust in a certificate does not replace the check of its name.
    const Lines other = connect(settings, "localhost", server.port());
    ASSERT_EQ(other.size(), 2u) << "the certificate names 127.0.0.1 only";
    EXPECT_EQ(other[0].rfind("error ", 0), 0u);
    EXPECT_EQ(other[1], "close");
}

}  // namespace
}  // namespace larch

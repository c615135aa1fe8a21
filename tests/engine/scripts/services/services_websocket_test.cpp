// The web adapter's WebSocket against the echo peer: text and binary messages, the protocol
// offered and chosen, close codes on the wire and in the close event as a browser has them, and a
// socket that is inert once closed.
#include "tests/engine/scripts/services/services_test_support.h"
#include "tests/engine/services/websocket/websocket_test_peer.h"
#include "tests/support/log_capture.h"
#include "tests/support/pump.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace larch::playertest {
namespace {

// The peer answers a close frame before it records it, so the page can hear the close first.
std::vector<std::string> closesHeard(testing::EchoServer& server) {
    EXPECT_TRUE(testing::pumpUntil([] {}, [&] { return !server.clientCloses().empty(); }));
    return server.clientCloses();
}

constexpr const char* kSocketHarness = R"JS(
function show(v) {
  if (v instanceof ArrayBuffer) return 'AB[' + Array.prototype.join.call(new Uint8Array(v), ',') + ']';
  if (v instanceof Blob) return 'Blob';
  return String(v);
}
function watch(ws) {
  ws.onopen = function () { log('open ' + ws.readyState); };
  ws.onmessage = function (e) { log('msg ' + show(e.data) + ' ' + e.origin + ' ' + e.ports + ' ' + (e.source === ws)); };
  ws.onerror = function () { log('error ' + ws.readyState); };
  ws.onclose = function (e) { log('onclose ' + e.code + ' ' + e.reason + ' ' + ws.readyState + ' ' + e.wasClean); };
  ws.addEventListener('close', function (e) { log('listener ' + e.code + ' ' + e.reason); });
  return ws;
}
)JS";

class WebSocketTest : public WebServicesFixture {
protected:
    void SetUp() override {
        WebServicesFixture::SetUp();
        // An upgrade the server answers only once `released` (or after a minute).
        http.server().Get("/held", [this](const httplib::Request&, httplib::Response& response) {
            for (int i = 0; i < 600 && !released; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            response.status = 404;
        });
        startWeb();
        js(kSocketHarness);
        js("var URL = 'ws://127.0.0.1:" + std::to_string(server.port()) + "/echo';");
    }

    testing::EchoServer server;
    std::atomic<bool> released{false};
};

TEST_F(WebSocketTest, MessagesThenTheCodeGivenToClose) {
    EXPECT_EQ(js("WebSocket.CLOSED + ',' + WebSocket.prototype.OPEN"), "3,1");
    js("var ws = watch(new WebSocket(URL, ['a', 'b'])); log('state ' + ws.readyState + ' ' + ws.binaryType);"
       "ws.binaryType = 'arraybuffer';");
    ASSERT_TRUE(framesUntil("lines.length >= 2"));
    EXPECT_EQ(js("take()"), "state 0 blob;open 1");
    js("ws.send('hi'); ws.send(new Uint8Array([1, 2, 3]).buffer);"
       "ws.send(new DataView(new Uint8Array([9, 8, 7, 6]).buffer, 1, 2));");
    ASSERT_TRUE(framesUntil("lines.length >= 3"));
    EXPECT_EQ(js("take()"), "msg hi local -1 true;msg AB[1,2,3] local -1 true;msg AB[8,7] local -1 true");
    // As a browser encodes text: a surrogate without its other half goes as U+FFFD.
    js("ws.send('lone\\ud800x'); ws.send('\\udc00'); ws.send('pair\\ud83d\\ude00');");
    ASSERT_TRUE(framesUntil("lines.length >= 3"));
    EXPECT_EQ(js("take()"), "msg lone\uFFFDx local -1 true;msg \uFFFD local -1 true;msg pair\U0001F600 local -1 true");
    // Other values go as their text.
    js("ws.send(42); ws.send(true); ws.send(null); ws.send({}); ws.send([1, 2]);");
    ASSERT_TRUE(framesUntil("lines.length >= 5"));
    EXPECT_EQ(js("take()"), "msg 42 local -1 true;msg true local -1 true;msg null local -1 true;"
                            "msg [object Object] local -1 true;msg 1,2 local -1 true");
    // Closing until the close event; the event carries what the server answered (the peer echoes
    // the code), the server heard the code and reason given.
    js("ws.close(4000, 'done'); log('closing ' + ws.readyState); ws.close(); ws.send('while closing');");
    ASSERT_TRUE(framesUntil("lines.length >= 3"));
    EXPECT_EQ(js("take()"), "closing 2;onclose 4000  3 true;listener 4000 ");
    EXPECT_EQ(closesHeard(server), std::vector<std::string>{"4000 done"});
    // Closed: the socket is inert. A second socket's round trip comes back alone.
    js("ws.send('again'); ws.close(1000, 'x'); var w2 = new WebSocket(URL);"
       "w2.onopen = function () { w2.send('ping'); }; w2.onmessage = function (e) { log('second ' + e.data); };");
    ASSERT_TRUE(framesUntil("lines.length >= 1"));
    EXPECT_EQ(js("take() + ' ' + ws.readyState"), "second ping 3");
}

TEST_F(WebSocketTest, TheProtocolsOfferedAreSentAndTheOneChosenIsReported) {
    js("var ws = watch(new WebSocket(URL, ['chat', 'superchat'])); log('before ' + JSON.stringify(ws.protocol));");
    ASSERT_TRUE(framesUntil("lines.length >= 2"));
    EXPECT_EQ(js("take() + ' ' + ws.protocol"), "before \"\";open 1 chat");
    js("var plain = new WebSocket(URL); plain.onopen = function () { log('plain ' + JSON.stringify(plain.protocol)); };");
    ASSERT_TRUE(framesUntil("lines.length >= 1"));
    EXPECT_EQ(js("take()"), "plain \"\"");
    EXPECT_EQ(server.offeredProtocols(), (std::vector<std::string>{"chat,superchat", ""}));
    // close() without a code sends a close frame without one; the peer answers 1000.
    js("ws.close();");
    ASSERT_TRUE(framesUntil("lines.length >= 2"));
    EXPECT_EQ(js("take() + ' ' + ws.protocol"), "onclose 1000  3 true;listener 1000  chat");
    EXPECT_EQ(closesHeard(server), std::vector<std::string>{"0 "});
}

// As a browser: a close code that is neither 1000 nor 3000-4999 throws InvalidAccessError, a reason
// over 123 bytes of UTF-8 throws SyntaxError, and the socket stays open; a code is clamped to a whole number.
TEST_F(WebSocketTest, ARefusedCloseCodeOrReasonThrowsAndLeavesTheSocketOpen) {
    js("var ws = watch(new WebSocket(URL));");
    ASSERT_TRUE(framesUntil("lines.length >= 1"));
    EXPECT_EQ(js("take()"), "open 1");
    const std::pair<const char*, const char*> cases[] = {
        {"1001", "InvalidAccessError"},
        {"999", "InvalidAccessError"},
        {"2999", "InvalidAccessError"},
        {"5000", "InvalidAccessError"},
        {"0", "InvalidAccessError"},
        {"NaN", "InvalidAccessError"},
        {"1001, 'x'.repeat(200)", "InvalidAccessError"},
        {"4000, 'x'.repeat(124)", "SyntaxError"},
        {"undefined, 'x'.repeat(124)", "SyntaxError"},
        {"1000, '\\u00e9'.repeat(62)", "SyntaxError"},
        {"3000, '\\ud800'.repeat(42)", "SyntaxError"},
    };
    for (const auto& [arguments, name] : cases) {
        SCOPED_TRACE(arguments);
        EXPECT_EQ(js(std::string("(function () { try { ws.close(") + arguments +
                     "); return 'no throw'; } catch (e) { return e.name + ' ' + (e instanceof DOMException); } })()"
                     " + ' ' + ws.readyState"),
                  std::string(name) + " true 1");
    }
    js("ws.send('still open');");
    ASSERT_TRUE(framesUntil("lines.length >= 1"));
    EXPECT_EQ(js("take()"), "msg still open local -1 true");
    EXPECT_EQ(server.clientCloses(), std::vector<std::string>{});
    // The longest reason with a code that clamps into the range closes.
    js("ws.close(2999.6, 'y'.repeat(123));");
    ASSERT_TRUE(framesUntil("lines.length >= 2"));
    EXPECT_EQ(js("take()"), "onclose 3000  3 true;listener 3000 ");
    EXPECT_EQ(closesHeard(server), std::vector<std::string>{"3000 " + std::string(123, 'y')});
}

// As a browser: the URL is resolved against the page's, http(s) stands for ws(s), and any other
// scheme, a fragment or a protocol list that is not of distinct tokens throws SyntaxError before
// anything is sent (a protocol with line breaks would have added a header of the page's own).
TEST_F(WebSocketTest, ABadUrlOrProtocolListThrowsSyntaxError) {
    const std::string port = std::to_string(server.port());
    const std::string page = http.url("/game/");
    // The page's own address, as the entry page's loader gives it.
    js("larch_native.launch('" + page + "index.html');");
    const std::pair<std::string, std::string> cases[] = {
        {"URL", "ws://127.0.0.1:" + port + "/echo"},
        {"'WS://127.0.0.1:" + port + "'", "ws://127.0.0.1:" + port + "/"},
        {"'http://127.0.0.1:" + port + "/echo?x=1'", "ws://127.0.0.1:" + port + "/echo?x=1"},
        {"'https://127.0.0.1:1/a'", "wss://127.0.0.1:1/a"},
        {"'notaurl'", "ws" + page.substr(4) + "notaurl"},
        // A special scheme's host whatever the slashes after it; the page's own scheme without two
        // of them names a place on the page's host.
        {"'ws:\\\\127.0.0.1:" + port + "/echo'", "ws://127.0.0.1:" + port + "/echo"},
        {"'ws:/127.0.0.1:" + port + "/echo'", "ws://127.0.0.1:" + port + "/echo"},
        {"'WS:127.0.0.1:" + port + "/echo'", "ws://127.0.0.1:" + port + "/echo"},
        {"'http:sub'", "ws" + page.substr(4) + "sub"},
        // The URL as a browser writes it back.
        {"URL + '/a b\u00e9? c\\'d\u00e9'", "ws://127.0.0.1:" + port + "/echo/a%20b%C3%A9?%20c%27d%C3%A9"},
        // A default port is left out, and the host is the one a browser reads.
        {"'ws://127.0.0.1:80/l'", "ws://127.0.0.1/l"},
        {"'wss://127.0.0.1:443/m'", "wss://127.0.0.1/m"},
        {"'https://127.0.0.1:443/m'", "wss://127.0.0.1/m"},
        {"'ws://127.0.0.1:0080/l'", "ws://127.0.0.1/l"},
        {"'wss://127.0.0.1:80/m'", "wss://127.0.0.1:80/m"},
        {"'ws://127.1:1/'", "ws://127.0.0.1:1/"},
        {"'ws://0177.0.0.1:1/'", "ws://127.0.0.1:1/"},
        {"'ws://2130706433:1/'", "ws://127.0.0.1:1/"},
        {"'ws://%6c%6f%63%61%6c%68%6f%73%74:1/'", "ws://localhost:1/"},
        {"'ws://[0:0::1]:1/'", "ws://[::1]:1/"},
        {"'ws://u:p@LOCALHOST:1/'", "ws://u:p@localhost:1/"},
        // A port that is no number up to 65535, or no host, is no address.
        {"'ws://127.0.0.1:99999/'", "SyntaxError"},
        {"'ws://127.0.0.1:-1/'", "SyntaxError"},
        {"'ws://127.0.0.1:0x50/'", "SyntaxError"},
        {"'ws://:80/'", "SyntaxError"},
        {"'ftp://127.0.0.1:" + port + "/a'", "SyntaxError"},
        {"'ws://'", "SyntaxError"},
        {"'ws://127.0.0.256:" + port + "/'", "SyntaxError"},
        {"URL + '#frag'", "SyntaxError"},
        {"URL, ['a', 'a']", "SyntaxError"},
        {"URL, 'a b'", "SyntaxError"},
        {"URL, ['chat', '']", "SyntaxError"},
        {"URL, 'chat\\r\\nX-Injected: 1'", "SyntaxError"},
        {"URL, []", "ws://127.0.0.1:" + port + "/echo"},
    };
    for (const auto& [arguments, answer] : cases) {
        EXPECT_EQ(js("(function () { try { var s = new WebSocket(" + arguments + "); s.close(); return s.url; }"
                     " catch (e) { return e.name + (e instanceof DOMException ? '' : ' not a DOMException'); } })()"),
                  answer)
            << arguments;
    }
}

// A Blob is sent as its bytes; nothing is buffered while the socket is open, and what is sent once
// it is closing never leaves and is counted, as a browser counts it. No extension is in use.
TEST_F(WebSocketTest, BlobsAreSentAndWhatCannotLeaveIsCounted) {
    js("var ws = watch(new WebSocket(URL)); ws.binaryType = 'arraybuffer';"
       "log(ws.bufferedAmount + ' ' + JSON.stringify(ws.extensions));");
    ASSERT_TRUE(framesUntil("lines.length >= 2"));
    EXPECT_EQ(js("take()"), "0 \"\";open 1");
    js("ws.send(new Blob(['ab', new Uint8Array([1, 2])])); log('buffered ' + ws.bufferedAmount);");
    ASSERT_TRUE(framesUntil("lines.length >= 2"));
    EXPECT_EQ(js("take()"), "buffered 0;msg AB[97,98,1,2] local -1 true");
    js("ws.close(); ws.send('\u00e9t\u00e9'); ws.send(new Uint8Array(3)); log('closing ' + ws.bufferedAmount);");
    ASSERT_TRUE(framesUntil("lines.join().indexOf('listener') >= 0"));
    EXPECT_EQ(js("take()"), "closing 8;onclose 1000  3 true;listener 1000 ");
    js("ws.send(new Blob(['xy']));");
    EXPECT_EQ(js("ws.bufferedAmount + ' ' + JSON.stringify(ws.extensions) + ' ' + ws.url"), "10 \"\" " +
              std::string("ws://127.0.0.1:") + std::to_string(server.port()) + "/echo");
}

// As a browser reports a close the page did not ask for: the server's code and reason, 1006 for a
// connection that ended without a close frame, and a close frame answered even when the server
// then leaves the connection open.
TEST_F(WebSocketTest, AServerCloseReachesThePageWithItsCodeAndReason) {
    const std::pair<const char*, const char*> cases[] = {
        {"close-4001", "onclose 4001 bye 3 true;listener 4001 bye"},
        {"close-me", "onclose 1000  3 true;listener 1000 "},
        {"drop", "onclose 1006  3 false;listener 1006 "},
        {"frame-only", "onclose 4001 bye 3 true;listener 4001 bye"},
    };
    for (const auto& [command, expected] : cases) {
        js("var ws = watch(new WebSocket(URL));");
        ASSERT_TRUE(framesUntil("lines.length >= 1")) << command;
        js("take(); ws.send('" + std::string(command) + "');");
        ASSERT_TRUE(framesUntil("lines.join().indexOf('listener') >= 0")) << command;
        // A dropped connection is a close without an error event, as in a browser.
        EXPECT_EQ(js("take()"), expected) << command;
        EXPECT_EQ(js("String(ws.readyState)"), "3");
    }
}

// The page's onerror hears it: nothing is logged as an unhandled error event.
TEST_F(WebSocketTest, ARefusedConnectionRaisesErrorThenClose) {
    testing::LogCapture captured;
    js("var ws = watch(new WebSocket('ws://127.0.0.1:1/none'));");
    ASSERT_TRUE(framesUntil("lines.join().indexOf('listener') >= 0"));
    EXPECT_EQ(js("take()"), "error 3;onclose 1006  3 false;listener 1006 ");
    EXPECT_FALSE(captured.has("", "unhandled error event"));
}

// As a browser: close() on a socket already closed, in its error or close event, does nothing.
TEST_F(WebSocketTest, CloseOnAClosedSocketChangesNothing) {
    struct Case {
        const char* url;
        const char* onOpen;
        const char* expected;
    };
    const Case cases[] = {
        {"'ws://127.0.0.1:1/none'", "", "error 3 3;close 3 3"},
        {"URL", "ws.send('close-4001');", "close 3 3"},
        {"URL", "ws.close(4000);", "close 3 3"},
    };
    for (const Case& c : cases) {
        js(std::string("var ws = new WebSocket(") + c.url + "); ws.onopen = function () { " + c.onOpen + " };"
           "['error', 'close'].forEach(function (type) { ws.addEventListener(type, function () {"
           "  var before = ws.readyState; ws.close(); log(type + ' ' + before + ' ' + ws.readyState); }); });");
        ASSERT_TRUE(framesUntil("lines.join().indexOf('close') >= 0")) << c.onOpen;
        EXPECT_EQ(js("take() + ';' + ws.readyState"), std::string(c.expected) + ";3") << c.onOpen;
    }
}

// As in a browser: close() before the server answered the upgrade fails the connection: an error
// event, then a close with 1006, not clean.
TEST_F(WebSocketTest, CloseWhileConnectingRaisesErrorThenClose) {
    js("var ws = watch(new WebSocket('ws://127.0.0.1:" + std::to_string(http.port()) + "/held'));"
       "ws.close(); log('closing ' + ws.readyState);");
    ASSERT_TRUE(framesUntil("lines.join().indexOf('listener') >= 0"));
    released = true;
    EXPECT_EQ(js("take()"), "closing 2;error 3;onclose 1006  3 false;listener 1006 ");
}

// As a browser: once the page has called close(), a message that still arrives (the server
// answers only after the close frame) raises no message event; only the close comes.
TEST_F(WebSocketTest, AMessageArrivingAfterCloseWasCalledRaisesNoEvent) {
    testing::EchoServer holding(nullptr, testing::EchoTiming::kAfterClientClose);
    js("var ws = watch(new WebSocket('ws://127.0.0.1:" + std::to_string(holding.port()) + "/a'));"
       "ws.addEventListener('open', function () { ws.send('late'); ws.close(); log('closing ' + ws.readyState); });");
    ASSERT_TRUE(framesUntil("lines.join().indexOf('listener') >= 0"));
    EXPECT_EQ(js("take()"), "open 1;closing 2;onclose 1000  3 true;listener 1000 ");
    EXPECT_EQ(closesHeard(holding), std::vector<std::string>{"0 "});
}

// As a browser: send() before the socket is open throws InvalidStateError and nothing is sent.
TEST_F(WebSocketTest, SendingWhileConnectingThrowsAndSendsNothing) {
    js("var ws = watch(new WebSocket(URL));"
       "try { ws.send('early'); log('sent early'); } catch (e) { log(e.name + ' ' + (e instanceof DOMException)); }");
    ASSERT_TRUE(framesUntil("lines.length >= 2"));
    js("ws.send('after open');");
    ASSERT_TRUE(framesUntil("lines.length >= 3"));
    EXPECT_EQ(js("take()"), "InvalidStateError true;open 1;msg after open local -1 true");
}

// As a browser: binary messages come as Blobs until the page asks for ArrayBuffers; a value that
// is neither is ignored.
TEST_F(WebSocketTest, BinaryMessagesComeAsTheTypeThePageChose) {
    js("var ws = watch(new WebSocket(URL)); log('type ' + ws.binaryType);"
       "ws.addEventListener('message', function (e) {"
       "  if (!(e.data instanceof Blob)) return;"
       "  e.data.arrayBuffer().then(function (b) { log('blob ' + e.data.size + ' ' + show(b)); });"
       "});");
    ASSERT_TRUE(framesUntil("lines.length >= 2"));
    EXPECT_EQ(js("take()"), "type blob;open 1");
    js("ws.send(new Uint8Array([1, 2]));");
    ASSERT_TRUE(framesUntil("lines.length >= 2"));
    EXPECT_EQ(js("take()"), "msg Blob local -1 true;blob 2 AB[1,2]");
    js("ws.binaryType = 'arraybuffer'; ws.binaryType = 'text'; log('type ' + ws.binaryType);"
       "ws.send(new Uint8Array([3]));");
    ASSERT_TRUE(framesUntil("lines.length >= 2"));
    EXPECT_EQ(js("take()"), "type arraybuffer;msg AB[3] local -1 true");
    js("ws.binaryType = 'blob'; ws.send(new Uint8Array([4, 5]));");
    ASSERT_TRUE(framesUntil("lines.length >= 2"));
    EXPECT_EQ(js("take()"), "msg Blob local -1 true;blob 2 AB[4,5]");
}

}  // namespace
}  // namespace larch::playertest

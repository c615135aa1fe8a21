// The web adapter's WebSocket against the echo peer: text and binary messages, the close code
// given to close(), 1005 when the server closes, and a socket that is inert once closed.
#include "tests/engine/scripts/services/services_test_support.h"
#include "tests/engine/services/websocket/websocket_test_peer.h"

namespace larch::playertest {
namespace {

constexpr const char* kSocketHarness = R"JS(
function show(v) {
  if (v instanceof ArrayBuffer) return 'AB[' + Array.prototype.join.call(new Uint8Array(v), ',') + ']';
  return String(v);
}
function watch(ws) {
  ws.onopen = function () { log('open ' + ws.readyState); };
  ws.onmessage = function (e) { log('msg ' + show(e.data) + ' ' + e.origin + ' ' + e.ports + ' ' + (e.source === ws)); };
  ws.onerror = function () { log('error ' + ws.readyState); };
  ws.onclose = function (e) { log('onclose ' + e.code + ' ' + e.reason + ' ' + ws.readyState); };
  ws.addEventListener('close', function (e) { log('listener ' + e.code + ' ' + e.reason); });
  return ws;
}
)JS";

class WebSocketTest : public WebServicesFixture {
protected:
    void SetUp() override {
        WebServicesFixture::SetUp();
        startWeb();
        js(kSocketHarness);
        js("var URL = 'ws://127.0.0.1:" + std::to_string(server.port()) + "/echo';");
    }

    testing::EchoServer server;
};

TEST_F(WebSocketTest, MessagesThenTheCodeGivenToClose) {
    EXPECT_EQ(js("WebSocket.CLOSED + ',' + WebSocket.prototype.OPEN"), "3,1");
    js("var ws = watch(new WebSocket(URL, ['a', 'b'])); log('state ' + ws.readyState + ' ' + ws.binaryType);");
    ASSERT_TRUE(framesUntil("lines.length >= 2"));
    EXPECT_EQ(js("take()"), "state 0 arraybuffer;open 1");
    js("ws.send('hi'); ws.send(new Uint8Array([1, 2, 3]).buffer);"
       "ws.send(new DataView(new Uint8Array([9, 8, 7, 6]).buffer, 1, 2));");
    ASSERT_TRUE(framesUntil("lines.length >= 3"));
    EXPECT_EQ(js("take()"), "msg hi local -1 true;msg AB[1,2,3] local -1 true;msg AB[8,7] local -1 true");
    js("ws.close(4000, 'done');");
    ASSERT_TRUE(framesUntil("lines.length >= 2"));
    EXPECT_EQ(js("take()"), "onclose 4000 done 3;listener 4000 done");
    // Closed: the socket is inert. A second socket's round trip comes back alone.
    js("ws.send('again'); ws.close(1000, 'x'); var w2 = new WebSocket(URL);"
       "w2.onopen = function () { w2.send('ping'); }; w2.onmessage = function (e) { log('second ' + e.data); };");
    ASSERT_TRUE(framesUntil("lines.length >= 1"));
    EXPECT_EQ(js("take() + ' ' + ws.readyState"), "second ping 3");
}

TEST_F(WebSocketTest, AServerCloseWithoutCloseReports1005) {
    js("var ws = watch(new WebSocket(URL, 'chat'));");
    ASSERT_TRUE(framesUntil("lines.length >= 1"));
    js("take(); ws.send('close-me');");
    ASSERT_TRUE(framesUntil("lines.length >= 2"));
    EXPECT_EQ(js("take()"), "onclose 1005 undefined 3;listener 1005 undefined");
    EXPECT_EQ(js("String(ws.readyState)"), "3");
}

TEST_F(WebSocketTest, ARefusedConnectionRaisesErrorThenClose) {
    js("var ws = watch(new WebSocket('ws://127.0.0.1:1/none'));");
    ASSERT_TRUE(framesUntil("lines.join().indexOf('listener') >= 0"));
    const std::string seen = js("take()");
    EXPECT_TRUE(seen.starts_with("error 3;")) << seen;
    EXPECT_TRUE(seen.ends_with("onclose 1005 undefined 3;listener 1005 undefined")) << seen;
}

}  // namespace
}  // namespace larch::playertest

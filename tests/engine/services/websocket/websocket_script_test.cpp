// The script class WebSocket run from JavaScript in a real engine against the Beast echo peer:
// open, text and binary round trips, close, failures, sockets collected while connecting, open
// or inside their own events, and a context stopped with events queued.
#include "engine/core/script/script_callback_hold.h"
#include "engine/services/websocket/bindings/websocket_binding.h"
#include "engine/services/websocket/websocket_system.h"

#include "tests/support/script_fixture.h"
#include "websocket_test_peer.h"

#include <boost/asio/ip/tcp.hpp>

#include <string>

namespace larch::testing {
namespace {

// A delegate records each event as kind(args) with its `this` checked; ArrayBuffers show their bytes.
constexpr const char* kWebSocketHarness = R"JS(
var log = [];
function show(v) {
  if (v instanceof ArrayBuffer) return 'AB[' + Array.prototype.join.call(new Uint8Array(v), ',') + ']';
  return JSON.stringify(v);
}
function delegate() {
  var d = {};
  function rec(kind, self, args) {
    log.push(kind + '(' + Array.prototype.map.call(args, show).join(',') + ')' + (self === d ? '' : ' wrong this'));
  }
  d.onOpen = function () { rec('open', this, arguments); };
  d.onMsg = function () { rec('msg', this, arguments); };
  d.onError = function () { rec('error', this, arguments); };
  d.onClose = function () { rec('close', this, arguments); };
  return d;
}
)JS";

JSValueRef collectNow(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t, const JSValueRef[], JSValueRef*) {
    JSSynchronousGarbageCollectForDebugging(ctx);
    return JSValueMakeUndefined(ctx);
}

class WebSocketScriptTest : public ScriptFixture {
protected:
    void SetUp() override {
        ScriptFixture::SetUp();
        installWebSocketBindings();
        start();
        context->webSocketSystem = makeSystem<WebSocketSystem>(context.get());
        eval(kWebSocketHarness);
        defineGlobalFunction("collect", collectNow);
        eval("var WebSocket = larch_native.WebSocket; var URL = 'ws://127.0.0.1:" + std::to_string(server_.port()) +
             "/echo';");
    }

    void TearDown() override {
        ScriptFixture::TearDown();
        releaseDeferredScriptCallbacks();
    }

    // Pumps completions until the condition holds in script; false when it never does.
    bool waitFor(const std::string& condition) {
        return pumpUntil(*context->tasks, [&] { return jsc::toBoolean(ctx(), eval(condition)); });
    }
    std::string events() { return evalString("log.join(';')"); }
    void collectGarbage() { JSSynchronousGarbageCollectForDebugging(ctx()); }

    static unsigned short refusedPort() {
        boost::asio::io_context io;
        boost::asio::ip::tcp::acceptor acceptor(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
        return acceptor.local_endpoint().port();
    }

    EchoServer server_;
};

TEST_F(WebSocketScriptTest, TextAndBinaryRoundTripThenClose) {
    eval("var ws = new WebSocket(); ws.open(URL, 'chat,json', delegate());");
    ASSERT_TRUE(waitFor("log.length >= 1"));
    // The protocol the server chose; the close code, reason and cleanness (the server answers 1000).
    EXPECT_EQ(events(), "open(\"chat\")");
    eval("ws.send('héllo'); ws.send(new Uint8Array([0, 1, 254, 255]).buffer);"
         "ws.send(new Uint16Array([1, 2]).subarray(1)); ws.send(new ArrayBuffer(0)); ws.send({}); ws.send(7);");
    ASSERT_TRUE(waitFor("log.length >= 5"));
    eval("ws.close(1000, 'bye')");
    ASSERT_TRUE(waitFor("log[log.length - 1].indexOf('close') === 0"));
    EXPECT_EQ(events(), "open(\"chat\");msg(\"héllo\");msg(AB[0,1,254,255]);msg(AB[2,0]);msg(AB[]);close(1000,\"\",true)");
    // After its close event the socket calls nothing more; a later close does nothing.
    eval("ws.close(); ws.send('late');");
    EXPECT_TRUE(drain());
    EXPECT_EQ(evalNumber("log.length"), 6);
}

TEST_F(WebSocketScriptTest, FailuresGiveErrorThenClose) {
    struct Case {
        std::string url;
        std::string error;  // empty: any description
    };
    // The refused URL also takes the colon-and-backslashes form of a scheme.
    const std::string refused = "ws:\\\\127.0.0.1:" + std::to_string(refusedPort()) + "/";
    for (const Case& c : {Case{refused, ""}, Case{"nocolon", "invalid url"}}) {
        SCOPED_TRACE(c.url);
        jsc::setPropertyByName(ctx(), global(), "U", jsc::makeJSString(ctx(), c.url));
        eval("log = []; var bad = new WebSocket(U); bad.open(U, '', delegate());");
        ASSERT_TRUE(waitFor("log.length >= 2"));
        EXPECT_EQ(evalString("log[0].indexOf('error(\"')"), "0") << events();
        if (!c.error.empty()) {
            EXPECT_EQ(evalString("log[0]"), "error(\"" + c.error + "\")");
        }
        EXPECT_EQ(evalString("log[1]"), "close(1006,\"\",false)");
        eval("bad.close(); bad.send('x');");
        EXPECT_TRUE(drain());
        EXPECT_EQ(evalNumber("log.length"), 2);
    }
}

TEST_F(WebSocketScriptTest, WithoutASystemNothingConnects) {
    context->webSocketSystem.reset();
    eval("var ws = new WebSocket(); ws.open(URL, '', delegate()); ws.send('x'); ws.close();");
    EXPECT_TRUE(drain());
    EXPECT_EQ(events(), "");
    EXPECT_EQ(server_.endedConnections(), 0);
}

TEST_F(WebSocketScriptTest, MethodsOnOtherObjectsDoNothing) {
    EXPECT_EQ(evalString("var p = WebSocket.prototype; String(p.open.call({}, URL, '', delegate())) + "
                         "String(p.send.call(7, 'x')) + String(p.close.call(null))"),
              "undefinedundefinedundefined");
    EXPECT_TRUE(drain());
    EXPECT_EQ(events(), "");
}

// Sockets the script lets go of, collected while connecting and while open: each connection is
// closed and nothing more reaches the script.
TEST_F(WebSocketScriptTest, CollectedSocketsCloseAndDeliverNothing) {
    const size_t bound = ScriptObject::boundObjectCount();
    eval("(function () { new WebSocket().open(URL, '', delegate()); })();");
    ASSERT_EQ(ScriptObject::boundObjectCount(), bound + 1);
    collectGarbage();
    // Closed before it connected, or right after: the server may never see it.
    EXPECT_EQ(ScriptObject::boundObjectCount(), bound);
    eval("var ws = new WebSocket(); ws.open(URL, '', delegate());");
    ASSERT_TRUE(waitFor("log.length >= 1"));
    eval("ws.send('pending'); ws = null; log = [];");
    collectGarbage();
    EXPECT_EQ(ScriptObject::boundObjectCount(), bound);
    ASSERT_TRUE(server_.waitForEnded(1));
    EXPECT_TRUE(drain());
    EXPECT_EQ(events(), "");
}

// A delegate that lets go of its socket and collects garbage inside each event: the socket stays
// alive until the event has returned, and is closed once it is collected.
TEST_F(WebSocketScriptTest, ASocketDroppedInsideItsOwnEventLivesUntilTheEventReturns) {
    eval(R"JS(
var holder = {ws: new WebSocket()};
var d = delegate();
var onOpen = d.onOpen, onMsg = d.onMsg;
d.onOpen = function () { onOpen.apply(this, arguments); holder.ws.send('hello'); collect(); };
d.onMsg = function () { onMsg.apply(this, arguments); holder.ws = null; collect(); };
holder.ws.open(URL, '', d);
)JS");
    ASSERT_TRUE(waitFor("log.length >= 2"));
    collectGarbage();
    ASSERT_TRUE(server_.waitForEnded(1));
    EXPECT_TRUE(drain());
    EXPECT_EQ(events(), "open(\"\");msg(\"hello\")");
}

TEST_F(WebSocketScriptTest, ASocketClosedByTheServerCallsCloseOnce) {
    eval("var ws = new WebSocket(); ws.open(URL, '', delegate());");
    ASSERT_TRUE(waitFor("log.length >= 1"));
    eval("ws.send('close-me')");
    ASSERT_TRUE(waitFor("log.length >= 2"));
    eval("ws.close()");
    EXPECT_TRUE(drain());
    EXPECT_EQ(events(), "open(\"\");close(1000,\"\",true)");
}

// The page of a game that says hello and closes at once, against a peer that answers only once
// it has the close frame: the answer arrives in the closing state and reaches onMsg before onClose.
TEST_F(WebSocketScriptTest, AnAnswerArrivingAfterCloseWasCalledReachesOnMsg) {
    EchoServer holding(nullptr, EchoTiming::kAfterClientClose);
    jsc::setPropertyByName(ctx(), global(), "HOLDING",
                           jsc::makeJSString(ctx(), "ws://127.0.0.1:" + std::to_string(holding.port()) + "/a"));
    eval(R"JS(
var s = new WebSocket();
var d = delegate();
var onOpen = d.onOpen;
d.onOpen = function () { onOpen.apply(this, arguments); s.send('hello'); s.close(); };
s.open(HOLDING, '', d);
)JS");
    ASSERT_TRUE(waitFor("log.length >= 1 && log[log.length - 1].indexOf('close') === 0"));
    // The close as the server answers it, cleanly.
    EXPECT_EQ(evalString("log.slice(0, 2).join(';') + ';' + /^close\\(\\d+,\"\",true\\)$/.test(log[2]) + ' ' + log.length"),
              "open(\"\");msg(\"hello\");true 3")
        << events();
}

int eventsAfterStop = 0;

JSValueRef countEvent(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t, const JSValueRef[], JSValueRef*) {
    ++eventsAfterStop;
    return JSValueMakeUndefined(ctx);
}

TEST_F(WebSocketScriptTest, AStoppedContextDropsQueuedEvents) {
    eventsAfterStop = 0;
    defineGlobalFunction("counted", countEvent);
    eval("var ws = new WebSocket(); ws.open(URL, '', delegate());");
    ASSERT_TRUE(waitFor("log.length >= 1"));
    eval("var d = {onOpen: counted, onMsg: counted, onError: counted, onClose: counted};"
         "ws.open(URL, '', d); ws.send('one'); ws.send('two'); ws.send('close-me');");
    // Let the echoes and the close arrive on the main queue, unrun.
    ASSERT_TRUE(server_.waitForEnded(1));
    context.reset();
    releaseDeferredScriptCallbacks();
    EXPECT_EQ(eventsAfterStop, 0);
}

}  // namespace
}  // namespace larch::testing

/*
 * Drives the message bridge between a script and its host in both directions. A script hands
 * sendInfoToPlugin a JSON text with functionName and value, and the callback registered under that
 * name runs when the main queue is pumped. The host's callScript travels the other way and reaches
 * larch_native.invokeCallback as one JSON text, also at a pump. Callbacks are registered through
 * static functions, which works before start() too, while an observer notes registrations and
 * calls so that tests can compare the traffic with its record.
 */
#include "engine/core/external_interface.h"
#include "tests/support/script_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace larch::testing {
namespace {

// One call as a host callback saw it. The defaulted equality lets tests compare whole vectors,
// which checks order and count along with the texts.
struct HostCall {
    std::string name;
    std::string value;
    bool operator==(const HostCall&) const = default;
};

class ExternalInterfaceTest : public ScriptFixture {
protected:
    void SetUp() override {
        ScriptFixture::SetUp();
        // The views are copied into one text, op|name|value, because they need not outlive the
        // call. An empty value leaves a trailing bar, as in "add|__login|".
        ExternalInterface::setNotificationObserver([this](std::string_view op, std::string_view name, std::string_view value) {
            notifications.push_back(std::string(op) + "|" + std::string(name) + "|" + std::string(value));
        });
    }

    // A host that records every call made to `name`.
    void registerRecorder(const std::string& name) {
        // The name is captured by copy, since the callback outlives this function's parameter. All
        // recorders append to the same vector, so the order across names is kept.
        ExternalInterface::registerCallback(name, [this, name](const std::string& value) {
            hostCalls.push_back({name, value});
        });
    }

    // Makes the script record every message it receives through invokeCallback.
    void recordScriptMessages() {
        // Needs start() first, because it runs script. The raw text is kept unparsed, so a test
        // can compare it exactly or parse it itself.
        eval("globalThis.received = [];"
             "larch_native.invokeCallback = function(m) { received.push(m); };");
    }

    std::vector<HostCall> hostCalls;
    std::vector<std::string> notifications;
};

TEST_F(ExternalInterfaceTest, ScriptCallsReachTheHostOnTheMainQueue) {
    start();
    registerRecorder("__login");
    eval("larch_native.sendInfoToPlugin(JSON.stringify({functionName: '__login', value: '{\"user\":1}'}));");
    // The script's call has returned but its callback is still queued, so the host does not run
    // inside the script's own call.
    EXPECT_TRUE(hostCalls.empty());
    pump();
    EXPECT_EQ(hostCalls, (std::vector<HostCall>{{"__login", "{\"user\":1}"}}));
    EXPECT_EQ(notifications, (std::vector<std::string>{"add|__login|", "callnative|__login|{\"user\":1}"}));
}

// A text cut inside a surrogate pair, as JSON.stringify writes it, still reaches the host.
TEST_F(ExternalInterfaceTest, AMessageWithALoneSurrogateArrivesWithTheReplacementCharacter) {
    start();
    registerRecorder("__hs");
    eval("larch_native.sendInfoToPlugin(JSON.stringify({functionName: '__hs', value: 'half \\ud83d'}));"
         "larch_native.sendInfoToPlugin(JSON.stringify({functionName: '__hs', value: '\\ude00 \\ud83d\\ude00'}));");
    pump();
    EXPECT_EQ(hostCalls, (std::vector<HostCall>{{"__hs", "half \xEF\xBF\xBD"}, {"__hs", "\xEF\xBF\xBD \xF0\x9F\x98\x80"}}));
}

TEST_F(ExternalInterfaceTest, BadScriptMessagesAreLoggedAndDropped) {
    start();
    registerRecorder("x");
    // Four ways to fail: an empty name, a name without a callback, a text that is not JSON, and a
    // value of the wrong type. Since "x" is registered, the last one fails on its type alone: the
    // number 5 is not turned into "5".
    eval("larch_native.sendInfoToPlugin(JSON.stringify({functionName: '', value: 'v'}));"
         "larch_native.sendInfoToPlugin(JSON.stringify({functionName: 'nobody', value: 'v'}));"
         "larch_native.sendInfoToPlugin('not json');"
         "larch_native.sendInfoToPlugin(JSON.stringify({functionName: 'x', value: 5}));");
    pump();
    EXPECT_TRUE(hostCalls.empty());
    EXPECT_TRUE(logged("ERROR", "ExternalInterface: length of functionName is 0."));
    EXPECT_TRUE(logged("WARNING", "nobody is not found."));
    EXPECT_TRUE(logged("ERROR", "ExternalInterface: message is not a JSON object."));
    EXPECT_TRUE(logged("ERROR", "ExternalInterface: message lacks functionName or value."));
}

TEST_F(ExternalInterfaceTest, RegistrationRules) {
    registerRecorder("twice");
    // A second registration warns but still takes effect: the later callback replaces the
    // recorder, and the observer gets a second "add".
    ExternalInterface::registerCallback("twice", [this](const std::string& v) { hostCalls.push_back({"second", v}); });
    EXPECT_TRUE(logged("WARNING", "Warning: twice already exists."));
    // A refused name leaves no trace: it is not registered, and the notifications compared below
    // hold no "add" for it.
    ExternalInterface::registerCallback("a|b", [](const std::string&) {});
    EXPECT_TRUE(logged("WARNING", "Warning: function name (a|b) have illegal character"));
    EXPECT_FALSE(ExternalInterface::isRegistered("a|b"));

    start();
    ExternalInterface::callNative("twice", "v");
    pump();
    EXPECT_EQ(hostCalls, (std::vector<HostCall>{{"second", "v"}}));
    EXPECT_EQ(notifications, (std::vector<std::string>{"add|twice|", "add|twice|", "callnative|twice|v"}));

    // Reset drops the callbacks, yet the observer is still told of the reset itself.
    ExternalInterface::reset();
    EXPECT_FALSE(ExternalInterface::isRegistered("twice"));
    EXPECT_EQ(notifications.back(), "reset||");
}

TEST_F(ExternalInterfaceTest, HostCallsReachTheScriptAtTheNextPump) {
    start();
    recordScriptMessages();
    ExternalInterface::callScript("__pay", "{\"code\":0}", context.get());
    // The join fixes the order of the two messages and keeps the worker from touching the test's
    // vectors while this thread reads them.
    std::thread([this] { ExternalInterface::callScript("__hs", "from a worker", context.get()); }).join();
    EXPECT_EQ(evalNumber("received.length"), 0);
    pump();
    EXPECT_EQ(evalString("received.join('\\n')"),
              "{\"functionName\":\"__pay\",\"value\":\"{\\\"code\\\":0}\"}\n"
              "{\"functionName\":\"__hs\",\"value\":\"from a worker\"}");
    EXPECT_EQ(notifications, (std::vector<std::string>{"calljs|__pay|{\"code\":0}", "calljs|__hs|from a worker"}));
}

TEST_F(ExternalInterfaceTest, DeliveryWithoutAHostObjectIsDropped) {
    NativeContext bare;
    // A context that was not started has no script object to deliver to, so the message is logged
    // and dropped.
    ExternalInterface::deliverToScript("__pay", "v", &bare);
    EXPECT_TRUE(logged("WARNING", "ExternalInterface is unregistered"));
}

TEST_F(ExternalInterfaceTest, GlobalEventsCarryTheirDataUnchanged) {
    start();
    recordScriptMessages();
    // No pump follows: unlike callScript, a global event is with the script when the call returns.
    // Its data is placed in the value as JSON, not as a quoted string, and null data leaves the
    // "data" key out.
    ExternalInterface::sendGlobalEvent("AccelerometerChange", "{\"x\":1.5,\"y\":-2}");
    ExternalInterface::sendGlobalEvent("AudioInterruptionBegin", nullptr);
    EXPECT_EQ(evalString("JSON.parse(received[0]).functionName"), "RTGlobalEvent");
    EXPECT_EQ(evalString("JSON.parse(received[0]).value"), "{\"cmd\": \"AccelerometerChange\",\"data\":{\"x\":1.5,\"y\":-2}}");
    EXPECT_EQ(evalString("JSON.parse(received[1]).value"), "{\"cmd\": \"AudioInterruptionBegin\"}");
}

TEST_F(ExternalInterfaceTest, EngineReportsReachTheHost) {
    start();
    registerRecorder("@onError");
    registerRecorder("@onJSError");
    // The report is rebuilt for the host: the path is left out and the number 404 becomes the text
    // "404". Null and an array give no call.
    ExternalInterface::reportLoadError("{\"url\":\"http://h/a.png\",\"path\":\"/tmp/a\",\"code\":404}");
    ExternalInterface::reportLoadError(nullptr);
    ExternalInterface::reportLoadError("[1]");
    // An uncaught script error reaches the host with its stack. Column 16 is the parenthesis after
    // the 15 characters of "throw new Error".
    eval("throw new Error('from game')", "g.js");
    ExternalInterface::sendState("running");
    pump();
    EXPECT_EQ(hostCalls, (std::vector<HostCall>{{"@onError", "{\"error\":\"load\",\"url\":\"http://h/a.png\",\"code\":\"404\"}"},
                                                {"@onJSError", "Error: from game\n    at global code (g.js:1:16)\n"}}));
    EXPECT_TRUE(logged("WARNING", "@onState is not found."));
    EXPECT_TRUE(logged("ERROR", "ExternalInterface: load error report is not a JSON object."));
}

TEST_F(ExternalInterfaceTest, DebugLogsShowNamesAndLengthsButNeverValues) {
    // Both the log level and the debug switch of start() are needed for these lines; the next test
    // leaves the switch off and gets none.
    Logger::setLevel(LOG_DEBUG);
    start(0, /*debug=*/true);
    registerRecorder("__login");
    recordScriptMessages();
    // Fourteen characters, the length that both log lines report in place of the text. The host
    // must still receive the text whole.
    const std::string token = "tok-SECRET-123";
    eval("larch_native.sendInfoToPlugin(JSON.stringify({functionName: '__login', value: '" + token + "'}));");
    ExternalInterface::callScript("__loginResult", token, context.get());
    pump();
    ASSERT_EQ(hostCalls.size(), 1u);
    EXPECT_EQ(hostCalls[0].value, token);
    EXPECT_TRUE(logged("INFO", "External: ToNative -> __login(14 bytes)"));
    EXPECT_TRUE(logged("INFO", "External: ToJS -> __loginResult(14 bytes)"));
    for (const LogLine& line : log.all()) EXPECT_EQ(line.text.find("SECRET"), std::string::npos) << line.text;
}

TEST_F(ExternalInterfaceTest, NoDebugLinesWithoutTheDebugSwitch) {
    Logger::setLevel(LOG_DEBUG);
    start();
    registerRecorder("__x");
    eval("larch_native.sendInfoToPlugin(JSON.stringify({functionName: '__x', value: 'v'}));");
    pump();
    EXPECT_EQ(hostCalls.size(), 1u);
    for (const LogLine& line : log.all()) EXPECT_EQ(line.text.find("External:"), std::string::npos) << line.text;
}

TEST_F(ExternalInterfaceTest, HostCallbacksCanUseAnInstalledMainQueue) {
    std::vector<std::function<void()>> queued;
    // Tasks now wait in the test's own list, so the callback runs when the test calls it. Neither
    // start() nor pump() is needed on this path.
    ExternalInterface::setMainQueue([&](std::function<void()> task) { queued.push_back(std::move(task)); });
    registerRecorder("q");
    ExternalInterface::callNative("q", "1");
    EXPECT_TRUE(hostCalls.empty());
    ASSERT_EQ(queued.size(), 1u);
    queued[0]();
    EXPECT_EQ(hostCalls, (std::vector<HostCall>{{"q", "1"}}));
}

}  // namespace
}  // namespace larch::testing

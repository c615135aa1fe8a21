// The adapters' Promise (jobs on a 1 ms engine timer, unhandled rejections reported once per
// frame) and the console argument encoder, run in a real engine.
#include "tests/engine/scripts/web_adapter_fixture.h"

#include <string>

namespace larch::testing {
namespace {

using WebPromiseTest = WebAdapterFixture;

TEST_F(WebPromiseTest, ReactionsRunInALaterTimerUpdateNotAfterTheScript) {
    startAdapter();
    // The promise is already resolved when then is called, yet its reaction must still wait; a
    // reaction run straight away, or as the script ends, would appear in the first check.
    eval("Promise.resolve(1).then(function (v) { note('then ' + v); }); note('script end')");
    // Reading the notes also clears them, which is why the check after the empty frame expects
    // nothing rather than 'script end' again.
    EXPECT_EQ(notes(), "script end");
    // The job timer waits for 1 ms of timer time.
    frame(0.0f);
    EXPECT_EQ(notes(), "");
    // The argument is in seconds, so 0.001 is exactly the 1 ms the job timer needs.
    frame(0.001f);
    EXPECT_EQ(notes(), "then 1");
    // Jobs queued while the queue runs run in the same run.
    eval("Promise.resolve(1).then(function (v) { return v + 1; }).then(function (v) { note('chain ' + v); })");
    // The second then gets its job only when the first has returned 1 + 1. Seeing 'chain 2' after
    // a single update proves that the run goes on until the queue is empty.
    frame(0.001f);
    EXPECT_EQ(notes(), "chain 2");
}

TEST_F(WebPromiseTest, ErrorTexts) {
    startAdapter();
    struct Case {
        const char* script;
        const char* expected;
    };
    // Several notes from one script are joined with '|', so the first row expects 'true' from the
    // instanceof check and then the message. The texts are compared whole, so a change of wording
    // in the adapter has to be made here too.
    const Case cases[] = {
        {"try { Promise(function () {}); } catch (e) { note(e instanceof TypeError); note(e.message); }",
         "true|Failed to construct 'Promise': Please use the 'new' operator, this object constructor cannot be "
         "called as a function."},
        {"try { new Promise(5); } catch (e) { note(e.message); }",
         "You must pass a resolver function as the first argument to the promise constructor"},
        {"var r; var p = new Promise(function (res) { r = res; }); r(p);"
         "p.catch(function (e) { note(e.constructor.name + ': ' + e.message); })",
         "TypeError: You cannot resolve a promise with itself"},
        {"var c = Promise.resolve().then(function () { return c; });"
         "c.catch(function (e) { note(e.message); })",
         "A promises callback cannot return that same promise."},
        {"Promise.all(5).catch(function (e) { note(e.message); })", "Array Methods must be provided an Array"},
        {"Promise.race(5).catch(function (e) { note((e instanceof TypeError) + ' ' + e.message); })",
         "true You must pass an array to race."},
        {"new Promise(function () { throw new Error('in executor'); }).catch(function (e) { note(e.message); })",
         "in executor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        eval(c.script);
        // Rows that catch a thrown error have noted it already; rows that go through catch on a
        // promise need the job timer to run first. The notes are then read, and so cleared, before
        // the next row.
        frame();
        frame();
        EXPECT_EQ(notes(), c.expected);
    }
}

TEST_F(WebPromiseTest, CombinatorsThenablesAndFinally) {
    startAdapter();
    // The first entry of the race never settles, so only the second can decide it. The thenable
    // calls ok twice and then throws, and the first call alone counts. The finally handler returns
    // nothing, yet 3 passes through it. Resolving with an existing promise gives back that same
    // promise, noted as 'true' before any job runs.
    eval("Promise.all([1, Promise.resolve(2)]).then(function (v) { note('all ' + JSON.stringify(v)); });"
         "Promise.all([]).then(function (v) { note('empty ' + v.length); });"
         "Promise.all([1, Promise.reject('no')]).catch(function (e) { note('all rejected ' + e); });"
         "Promise.race([new Promise(function () {}), Promise.resolve('fast')]).then(function (v) { note('race ' + v); });"
         "var thenable = { then: function (ok) { ok('adopted'); ok('twice'); throw new Error('ignored'); } };"
         "Promise.resolve(thenable).then(function (v) { note('thenable ' + v); });"
         "Promise.resolve(3).finally(function () { note('finally'); }).then(function (v) { note('kept ' + v); });"
         "var p = Promise.resolve(9); note(Promise.resolve(p) === p);");
    for (int i = 0; i < 4; ++i) frame();
    const std::string seen = notes();
    // Each part is looked for by itself because the chains are independent and the order in which
    // they finish is not checked.
    for (const char* part : {"true", "all [1,2]", "empty 0", "all rejected no", "race fast", "thenable adopted",
                             "finally", "kept 3"})
        EXPECT_NE(seen.find(part), std::string::npos) << part << " in " << seen;
}

// A loader of today waits with allSettled or any, and defers work with queueMicrotask.
TEST_F(WebPromiseTest, AllSettledAnyAndQueueMicrotaskAnswerAsABrowser) {
    startAdapter();
    // A plain value in the list counts as fulfilled, as the 2 in allSettled does. In any, the
    // rejected 1 is passed over and 2 wins over the later 3. With no entry to fulfil it, any
    // rejects, even for an empty list, and its errors keep the order of the input.
    eval("Promise.allSettled([Promise.reject(1), 2]).then(function (v) { note('settled ' + JSON.stringify(v)); });"
         "Promise.allSettled([]).then(function (v) { note('settled none ' + v.length); });"
         "Promise.any([Promise.reject(1), Promise.resolve(2), 3]).then(function (v) { note('any ' + v); });"
         "Promise.any([Promise.reject('a'), Promise.reject('b')]).catch(function (e) {"
         "  note('any rejected ' + e.name + ' ' + JSON.stringify(e.errors)); });"
         "Promise.any([]).catch(function (e) { note('any none ' + e.name); });"
         "queueMicrotask(function () { note('micro'); }); note('script end');"
         "var thrown = ''; try { queueMicrotask(5); } catch (e) { thrown = e.name; } note(thrown);");
    // The bad argument to queueMicrotask throws at the call itself, so its TypeError is noted with
    // the script, while 'micro' is still waiting.
    EXPECT_EQ(notes(), "script end|TypeError");
    for (int i = 0; i < 4; ++i) frame();
    const std::string seen = notes();
    // The allSettled text also fixes the key order, status before reason or value, since it is
    // compared as JSON.
    for (const char* part : {"settled [{\"status\":\"rejected\",\"reason\":1},{\"status\":\"fulfilled\",\"value\":2}]",
                             "settled none 0", "any 2", "any rejected AggregateError [\"a\",\"b\"]",
                             "any none AggregateError", "micro"})
        EXPECT_NE(seen.find(part), std::string::npos) << part << " in " << seen;
}

TEST_F(WebPromiseTest, UnhandledRejectionsAreReportedAtTheNextFrameOnce) {
    startAdapter();
    // The listener stays registered for the rest of this test, so each later check for empty notes
    // also proves that no further rejection was reported.
    eval("addEventListener('unhandledrejection', function (e) {"
         "  note('unhandled ' + e.reason + ' ' + (e.promise instanceof Promise)); });"
         "Promise.reject('x');");
    // Nothing is reported while the script runs or as it ends, which leaves time for a handler to
    // be attached.
    EXPECT_EQ(notes(), "");
    frame();
    EXPECT_EQ(notes(), "unhandled x true");
    // The engine's report carries an Error made from the reason.
    EXPECT_TRUE(log.has("ERROR", "Uncaught (in promise)"));
    // The reason was the bare string 'x'; the log shows it as the message of an Error.
    EXPECT_TRUE(log.has("ERROR", "Error: x"));
    frame();
    EXPECT_EQ(notes(), "");

    // Rejected in a frame callback and handled in a timer callback of the same frame, before the
    // next frame's tick: never reported.
    eval("requestAnimationFrame(function () { var late = Promise.reject(new Error('late'));"
         "  setTimeout(function () { late.catch(function (e) { note('caught ' + e.message); }); }, 0); });");
    // The first frame rejects the promise and then catches it from the timer; the second is the
    // one whose tick would report it had it stayed unhandled.
    frame();
    frame();
    EXPECT_EQ(notes(), "caught late");
    // The handler is empty on purpose: it notes nothing, so a note could only come from the
    // unhandledrejection listener.
    eval("Promise.reject('e').catch(function () {})");
    frame();
    frame();
    EXPECT_EQ(notes(), "");

    // A rejected promise returned by a handler and caught further down the chain is not reported;
    // one that nothing catches is reported once, for the end of the chain.
    eval("Promise.resolve().then(function () { return Promise.reject('inner'); })"
         "  .catch(function (e) { note('caught ' + e); });"
         "Promise.resolve().then(function () { return Promise.reject('lost'); });");
    for (int i = 0; i < 4; ++i) frame();
    // The word 'true' is the listener's instanceof check, so the promise at the end of the chain
    // is one of the adapter's own.
    EXPECT_EQ(notes(), "caught inner|unhandled lost true");
}

TEST_F(WebPromiseTest, AnExceptionInAnAsyncFunctionIsReportedAsAnUncaughtRejection) {
    startAdapter();
    // There is no frame call in this test. Unlike reactions on the adapter's Promise, the report
    // and the catch handler of an async function are both expected by the time eval returns.
    eval("(async function () { throw new Error('thrown in async'); })();"
         "(async function () { throw new Error('handled in async'); })().catch(function () { note('handled'); });");
    EXPECT_TRUE(log.has("ERROR", "Uncaught (in promise)"));
    EXPECT_TRUE(log.has("ERROR", "thrown in async"));
    // The handled rejection must leave no trace in the log, so the two errors carry different
    // messages to tell them apart.
    EXPECT_FALSE(log.has("ERROR", "handled in async"));
    EXPECT_EQ(notes(), "handled");
}

TEST_F(WebPromiseTest, EncodeArgsRecords) {
    startAdapter();
    struct Case {
        const char* args;
        const char* expected;
    };
    // In the expected text, a lists the arguments and o the object records. Plain values stand in
    // a as they are, while an object becomes an entry whose v is its index in o. Passing obj twice
    // gives v 0 twice and a single record. With no object among the arguments, o is left out. A
    // getter that throws puts its message in place of the value.
    const Case cases[] = {
        {"1, 'a', undefined, null", R"({"a":[1,"a",{"t":0},null]})"},
        {"obj, obj", R"({"a":[{"t":6,"v":0},{"t":6,"v":0}],"o":[{"p":{"x":null}}]})"},
        {"function named() {}, Symbol.for('k')", R"({"a":[{"t":4,"v":"named"},{"t":8,"v":"k"}]})"},
        {"[7], new Uint16Array(2), new ArrayBuffer(3)",
         R"({"a":[{"t":6,"v":0},{"t":6,"v":1},{"t":6,"v":2}],"o":[{"t":10,"l":1,"p":{"0":7}},)"
         R"({"t":35,"l":2,"p":{"0":0,"1":0}},{"t":30,"l":3}]})"},
        {"new Map([[1, 2]]), new WeakSet(), /a+/g, new Date(5)",
         R"({"a":[{"t":6,"v":0},{"t":6,"v":1},{"t":6,"v":2},{"t":6,"v":3}],)"
         R"("o":[{"t":12,"s":1},{"t":13},{"t":5,"s":"a+","f":"g"},{"t":4,"v":5}]})"},
        {"new Number(2), new Boolean(false), new String('ab')",
         R"({"a":[{"t":6,"v":0},{"t":6,"v":1},{"t":6,"v":2}],"o":[{"t":2,"v":2},{"t":1,"v":false},{"t":3,"v":"ab"}]})"},
        {"new Thing()", R"({"a":[{"t":6,"v":0}],"o":[{"n":"Thing","p":{"own":1,"inherited":2}}]})"},
        {"{ get bad() { throw new Error('nope'); } }", R"({"a":[{"t":6,"v":0}],"o":[{"p":{"bad":"[Exception: nope]"}}]})"},
    };
    // The rows use these names, so they are defined first. The inherited property is there to show
    // that a record lists it beside the object's own.
    eval("var obj = { x: null }; function Thing() { this.own = 1; } Thing.prototype.inherited = 2;");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        // The row's text is pasted between the parentheses, so one row can pass several arguments.
        // The comparison is of JSON text, so key order counts.
        EXPECT_EQ(evalString(std::string("JSON.stringify(larch_native.encodeArgs(") + c.args + "))"), c.expected);
    }
    // The s field is checked only for being a string, because its text is not fixed by the test.
    EXPECT_EQ(evalString("var e = larch_native.encodeArgs(new TypeError('bad')).o[0];"
                         "[e.t, e.n, e.m, typeof e.s].join()"),
              "20,TypeError,bad,string");
    // After 100 records a further object is -1.
    EXPECT_EQ(evalString("var many = []; for (var i = 0; i < 101; ++i) many.push({});"
                         "var r = larch_native.encodeArgs.apply(null, many); r.o.length + ' ' + r.a[99].v + ' ' + r.a[100]"),
              "100 99 -1");
}

}  // namespace
}  // namespace larch::testing

// The web adapter's window, events, timers, animation frames, location and host bridge, run in a
// real engine as a mode-0 game sees them.
#include "tests/engine/scripts/web_adapter_fixture.h"

#include "engine/core/options.h"

#include <functional>
#include <utility>
#include <string>
#include <vector>

namespace larch::testing {
namespace {

using WebWindowTest = WebAdapterFixture;

TEST_F(WebWindowTest, DispatchCallsTheHandlerPropertyThenListenersInOrderOnACopy) {
    startAdapter("<body></body>");
    eval("var t = document.createElement('div');"
         "t.onping = function (e) { note('handler ' + e.type + ' ' + (e.target === t) + ' ' + e.extra); };"
         "function first() { note('first'); t.addEventListener('ping', function () { note('late'); }); }"
         "t.addEventListener('ping', first);"
         "t.addEventListener('ping', { handleEvent: function (e) { note('object ' + (this !== t)); } });"
         "note(t.dispatchEvent(new Event('ping', { extra: 7 })));");
    EXPECT_EQ(notes(), "handler ping true 7|first|object true|true");
    // The listener added during the first dispatch runs from the next one on.
    eval("t.dispatchEvent(new Event('ping'))");
    EXPECT_EQ(notes(), "handler ping true undefined|first|object true|late");
}

// A listener sees the object it listens on as currentTarget, the window too; once the dispatch is
// over the event is at none.
TEST_F(WebWindowTest, AListenerSeesItsOwnObjectAsCurrentTarget) {
    startAdapter("<body></body>");
    eval("var t = document.createElement('div'), last = null;"
         "function hear(e) { last = e; note(e.type + ' ' + (e.currentTarget === this) + ' ' + (e.target === this)); }"
         "window.addEventListener('resize', hear); window.addEventListener('foo', hear);"
         "window.onbar = hear; t.addEventListener('ping', hear);");
    const std::pair<const char*, const char*> cases[] = {
        {"window.dispatchEvent(new Event('resize'))", "resize true true|null"},
        {"window.dispatchEvent(new Event('foo'))", "foo true true|null"},
        {"window.dispatchEvent(new Event('bar'))", "bar true true|null"},
        {"t.dispatchEvent(new Event('ping'))", "ping true true|null"},
    };
    for (const auto& [dispatch, expected] : cases) {
        eval(std::string(dispatch) + "; note(String(last.currentTarget))");
        EXPECT_EQ(notes(), expected) << dispatch;
    }
}

// As in a browser, a handler property runs in the place among the listeners where it was first
// set; a new function keeps that place, and one set again after it was cleared goes last.
TEST_F(WebWindowTest, AHandlerPropertyRunsWhereItWasFirstSet) {
    startAdapter("<body></body>");
    struct Case {
        const char* steps;
        const char* heard;
    };
    const Case cases[] = {
        {"add('a'); t.onping = prop('p'); add('b');", "a|p|b"},
        {"add('a'); add('b'); t.onping = prop('p');", "a|b|p"},
        {"t.onping = prop('p'); add('a'); t.onping = prop('q');", "q|a"},
        {"t.onping = prop('p'); add('a'); t.onping = null; add('b'); t.onping = prop('q');", "a|b|q"},
        {"add('a'); t.onping = prop('p'); fire(); add('b');", "a|p|b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        eval(std::string("var t = document.createElement('div');"
                         "function add(name) { t.addEventListener('ping', function () { note(name); }); }"
                         "function prop(name) { return function () { note(name); }; }"
                         "function fire() { t.dispatchEvent(new Event('ping')); }") + c.steps);
        notes();
        eval("fire()");
        EXPECT_EQ(notes(), c.heard);
    }
}

// A handler cleared and then set again goes after the listeners, as in a browser, even when nothing
// was added or dispatched between the clear and the new handler; on an element, a window, a request,
// and for a handler attribute removed and given again.
TEST_F(WebWindowTest, AHandlerClearedAndSetAgainGoesLast) {
    startAdapter("<body></body>");
    struct Case {
        const char* target;
        const char* type;
        const char* steps;  // between add('L1') ... add('L2') and the event
        const char* fire;
        const char* heard;
    };
    const Case cases[] = {
        {"document.createElement('div')", "click", "t.onclick = null; t.onclick = prop('h2');", "t.click()",
         "L1|L2|h2"},
        {"document.createElement('div')", "click", "t.onclick = undefined; t.onclick = prop('h2');", "t.click()",
         "L1|L2|h2"},
        {"document.createElement('div')", "click", "t.onclick = prop('h2');", "t.click()", "L1|h2|L2"},
        {"window", "resize", "t.onresize = null; t.onresize = prop('h2');", "larch_native.onResize(320, 200)",
         "L1|L2|h2"},
        {"new XMLHttpRequest()", "load", "t.onload = null; t.onload = prop('h2');",
         "t.dispatchEvent(new Event('load'))", "L1|L2|h2"},
        {"document.createElement('div')", "click",
         "t.removeAttribute('onclick'); t.setAttribute('onclick', \"note('a2')\");", "t.click()", "L1|L2|a2"},
        {"document.createElement('div')", "click", "t.setAttribute('onclick', \"note('a2')\");", "t.click()",
         "L1|a2|L2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        const std::string type = c.type;
        const std::string first = std::string(c.steps).find("Attribute") != std::string::npos
                                      ? "t.setAttribute('on" + type + "', \"note('a1')\");"
                                      : "t.on" + type + " = prop('h1');";
        eval(std::string("var t = ") + c.target + ";" +
             "function add(name) { var f = function () { note(name); }; t.addEventListener('" + type + "', f);"
             "  return f; }"
             "function prop(name) { return function () { note(name); }; }"
             "var l1 = add('L1');" + first + "var l2 = add('L2');" + c.steps + c.fire + ";"
             "t.removeEventListener('" + type + "', l1); t.removeEventListener('" + type + "', l2);"
             "t.on" + type + " = null;");
        EXPECT_EQ(notes(), c.heard);
    }
}

// As in a browser, a handler property keeps an object (one that cannot be called is never called)
// and reads anything else as null, on every kind of event target; null clears one set before.
TEST_F(WebWindowTest, AHandlerPropertyGivenANonFunctionReadsNullAndIsNotCalled) {
    startAdapter("<body></body>");
    struct Case {
        const char* target;
        const char* type;
        const char* value;
        const char* heard;  // what the property reads back, then who heard the event
    };
    const Case cases[] = {
        {"document.createElement('div')", "click", "'note(1)'", "null|L"},
        {"document.createElement('div')", "click", "5", "null|L"},
        {"document.createElement('div')", "click", "true", "null|L"},
        {"document.createElement('div')", "click", "{ handleEvent: function () { note('obj'); } }", "object|L"},
        {"document.createElement('div')", "click", "prop('h')", "function|h|L"},
        {"document.createElement('canvas')", "touchstart", "'x'", "null|L"},
        {"window", "resize", "'x'", "null|L"},
        {"window", "error", "7", "null|L"},
        {"window", "load", "'init()'", "null|L"},
        {"document", "readystatechange", "false", "null|L"},
        {"new XMLHttpRequest()", "load", "5", "null|L"},
        {"new XMLHttpRequest()", "readystatechange", "'x'", "null|L"},
        {"new XMLHttpRequest().upload", "progress", "1", "null|L"},
        {"new FileReader()", "load", "true", "null|L"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.target) + " on" + c.type + " = " + c.value);
        const std::string name = std::string("on") + c.type;
        eval(std::string("var t = ") + c.target + ";"
             "function prop(name) { return function () { note(name); }; }"
             "function L() { note('L'); }"
             "t." + name + " = " + c.value + ";"
             "note(t." + name + " === null ? 'null' : typeof t." + name + ");"
             "t.addEventListener('" + c.type + "', L);"
             "t.dispatchEvent(new Event('" + c.type + "'));"
             "t.removeEventListener('" + c.type + "', L);");
        EXPECT_EQ(notes(), c.heard);
        // Null clears what was set, whatever it was.
        eval("t." + name + " = prop('h2'); t." + name + " = null; note(t." + name + ");"
             "t.dispatchEvent(new Event('" + c.type + "'));");
        EXPECT_EQ(notes(), "null");
    }
}

// As in a browser, an event's options are an object: a text there is refused rather than copied
// a character a member, and the classes are constructed only with new.
TEST_F(WebWindowTest, EventsTakeAnObjectOfOptionsAndAreMadeOnlyWithNew) {
    startAdapter();
    struct Case {
        const char* make;
        const char* expected;
    };
    const Case cases[] = {
        {"new Event('a', 'abc')", "TypeError"},
        {"new CustomEvent('a', 'abc')", "TypeError"},
        {"new Event('a', 5)", "TypeError"},
        {"Event('a')", "TypeError"},
        {"CustomEvent('a', { detail: 1 })", "TypeError"},
        {"new Event('a', null).type", "a"},
        {"new Event('a', undefined).type", "a"},
        {"new CustomEvent('a', { detail: 3 }).detail", "3"},
    };
    for (const Case& c : cases) {
        eval(std::string("try { note(") + c.make + "); } catch (e) { note(e instanceof TypeError ? 'TypeError' : e); }");
        EXPECT_EQ(notes(), c.expected) << c.make;
    }
}

// As in a browser, the same listener for the same type and phase is kept once, however the phase
// is written; one removal takes it, and the same function for the other phase is another listener.
// At a node the capture listeners are called first; elsewhere all in the order they were added.
TEST_F(WebWindowTest, TheSameListenerTwiceIsKeptOnceAndOneRemovalTakesIt) {
    startAdapter("<body></body>");
    const std::pair<const char*, const char*> targets[] = {
        {"window", "f|c|c"}, {"document.createElement('div')", "c|f|c"},
        {"document.createElement('canvas')", "c|f|c"}, {"new XMLHttpRequest()", "f|c|c"}};
    for (const auto& [target, first] : targets) {
        SCOPED_TRACE(target);
        eval(std::string("var t = ") + target + "; function f() { note('f'); } function c() { note('c'); }"
             "t.addEventListener('tick', f); t.addEventListener('tick', f); t.addEventListener('tick', f, false);"
             "t.addEventListener('tick', f, { capture: false, once: true });"
             "t.addEventListener('tick', c, true); t.addEventListener('tick', c, { capture: true });"
             "t.addEventListener('tick', c);"
             "t.dispatchEvent(new Event('tick')); note('|');"
             "t.removeEventListener('tick', f); t.dispatchEvent(new Event('tick')); note('|');"
             "t.removeEventListener('tick', c, true); t.dispatchEvent(new Event('tick')); note('|');"
             "t.removeEventListener('tick', c); t.dispatchEvent(new Event('tick'));"
             "t.addEventListener('tick', null);"
             "try { t.addEventListener('tick', 5); } catch (e) { note(e.message); }");
        EXPECT_EQ(notes(), std::string(first) + "|||c|c|||c|||TypeError: Type error");
    }
}

// The third argument is taken in every form a browser takes: a listener added with once runs at
// the next dispatch only, before which removing it still works; capture and passive change nothing.
TEST_F(WebWindowTest, AListenerAddedWithOnceRunsOnceAndOtherOptionsAreAccepted) {
    startAdapter("<body></body>");
    struct Case {
        const char* options;
        const char* expected;  // notes over three dispatches
    };
    const Case cases[] = {
        {"{ once: true }", "heard|dispatched|dispatched|dispatched"},
        {"{ once: 1, capture: true }", "heard|dispatched|dispatched|dispatched"},
        {"{ once: false }", "heard|dispatched|heard|dispatched|heard|dispatched"},
        {"true", "heard|dispatched|heard|dispatched|heard|dispatched"},
        {"{ passive: true }", "heard|dispatched|heard|dispatched|heard|dispatched"},
        {"{ capture: false, passive: false }", "heard|dispatched|heard|dispatched|heard|dispatched"},
    };
    const char* targets[] = {"window", "document.createElement('div')", "document.createElement('canvas')"};
    for (const char* target : targets) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(target) + " " + c.options);
            eval(std::string("var t = ") + target + "; var type = 'ping' + Math.random();"
                 "t.addEventListener(type, function () { note('heard'); }, " + c.options + ");"
                 "for (var i = 0; i < 3; ++i) { t.dispatchEvent(new Event(type)); note('dispatched'); }");
            EXPECT_EQ(notes(), c.expected);
        }
    }
    // A once listener that dispatches the same event again is not called from inside itself; one
    // removed before its dispatch never runs.
    eval("var t = document.createElement('div');"
         "t.addEventListener('ping', function () { note('once'); t.dispatchEvent(new Event('ping')); }, { once: true });"
         "function gone() { note('gone'); }"
         "t.addEventListener('ping', gone, { once: true }); t.removeEventListener('ping', gone);"
         "t.dispatchEvent(new Event('ping')); t.dispatchEvent(new Event('ping')); note('end');");
    EXPECT_EQ(notes(), "once|end");
    // A canvas hears a touch once the same way.
    eval("var c = document.createElement('canvas');"
         "c.addEventListener('touchstart', function (e) { note('touched ' + e.touches.length); }, { once: true });");
    const int64_t ids[] = {0};
    const float xs[] = {5}, ys[] = {6};
    engine().onTouch(0, ids, xs, ys);
    engine().onTouch(1, ids, xs, ys);
    engine().onTouch(0, ids, xs, ys);
    EXPECT_EQ(notes(), "touched 1");
}

// As in a browser, a listener that an earlier one removes in the same dispatch is not called, one
// added twice among them.
TEST_F(WebWindowTest, AListenerRemovedDuringADispatchIsNotCalled) {
    startAdapter("<body></body>");
    eval("var t = document.createElement('div');"
         "function second() { note('second'); }"
         "function twice() { note('twice'); }"
         "t.addEventListener('ping', function () { note('first'); t.removeEventListener('ping', second);"
         "                                         t.removeEventListener('ping', twice); });"
         "t.addEventListener('ping', second); t.addEventListener('ping', twice); t.addEventListener('ping', twice);"
         "t.dispatchEvent(new Event('ping'));");
    EXPECT_EQ(notes(), "first");
    eval("t.dispatchEvent(new Event('ping'))");
    EXPECT_EQ(notes(), "first");
}

TEST_F(WebWindowTest, AnUncaughtErrorCallsOnerrorOnceThenTheErrorListeners) {
    startAdapter("<body></body>");
    eval("window.onerror = function (m, s, l, c, e) {"
         "  note('onerror ' + arguments.length + ' ' + m + ' ' + s + ' ' + l + ' ' + (e instanceof Error)); };"
         "addEventListener('error', function (e) {"
         "  note('listener ' + e.message + ' ' + e.filename + ' ' + e.lineno + ' ' + (typeof e.colno) + ' ' +"
         "       (e.error instanceof Error)); });");
    eval("\n\nthrow new Error('boom')", "game.js");
    EXPECT_EQ(notes(), "onerror 5 boom game.js 3 true|listener boom game.js 3 number true");
    // A handler or listener that throws while the error is reported is logged, not reported again,
    // and the listeners after it still hear the error.
    eval("window.onerror = function () { note('onerror'); throw new Error('from onerror'); };"
         "addEventListener('error', function () { note('thrower'); throw new Error('from listener'); });"
         "addEventListener('error', function () { note('after'); });");
    eval("throw new Error('again')", "game.js");
    EXPECT_EQ(notes(), "onerror|listener again game.js 1 number true|thrower|after");
    EXPECT_TRUE(log.has("ERROR", "from onerror"));
    EXPECT_TRUE(log.has("ERROR", "from listener"));
    // Without an "error" listener left, an error event is logged as unhandled.
    eval("window.onerror = null; var t = document.createElement('div');"
         "function g() {} t.addEventListener('error', g); t.removeEventListener('error', g);"
         "t.dispatchEvent(new Event('error'));");
    EXPECT_TRUE(log.has("ERROR", "unhandled error event"));
}

// window.onerror hears an uncaught error in its place among the "error" listeners, as a browser
// runs them, with the error's parts rather than the event.
TEST_F(WebWindowTest, WindowOnerrorRunsInItsPlaceAmongTheErrorListeners) {
    startAdapter("<body></body>");
    eval("var added = [];"
         "function add(name) { var f = function (e) { note(name + ' ' + e.message); };"
         "  added.push(f); addEventListener('error', f); }"
         "function prop(name) { return function (m, s, l, c, e) { note(name + ' ' + m + ' ' + (e instanceof Error)); }; }"
         "function clear() { added.splice(0).forEach(function (f) { removeEventListener('error', f); });"
         "  window.onerror = null; }");
    struct Case {
        const char* steps;
        const char* heard;
    };
    const Case cases[] = {
        {"add('L1'); window.onerror = prop('prop'); add('L2');", "L1 boom|prop boom true|L2 boom"},
        {"add('L1'); add('L2'); window.onerror = prop('prop');", "L1 boom|L2 boom|prop boom true"},
        {"window.onerror = prop('prop'); add('L1');", "prop boom true|L1 boom"},
        {"add('L1'); window.onerror = prop('p1'); add('L2'); window.onerror = null; window.onerror = prop('p2');",
         "L1 boom|L2 boom|p2 boom true"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        eval(c.steps);
        eval("throw new Error('boom')", "game.js");
        EXPECT_EQ(notes(), c.heard);
        eval("clear()");
    }
}

// As in a browser, a listener or handler that throws is reported as an uncaught error, the others
// still run, and dispatchEvent answers true to its caller.
TEST_F(WebWindowTest, AThrowingListenerIsReportedAndTheDispatchGoesOn) {
    startAdapter("<body></body>");
    eval("window.onerror = function (m, s, l, c, e) { note('onerror ' + m + ' ' + (e instanceof Error)); };"
         "addEventListener('error', function (e) { note('error event ' + e.message); });");
    struct Case {
        const char* target;
        const char* thrower;  // set up on the target t, before a listener that notes "next"
    };
    const Case cases[] = {
        {"window", "t.addEventListener('ping', function () { throw new Error('from listener'); })"},
        {"document.createElement('div')", "t.addEventListener('ping', function () { throw new Error('from listener'); })"},
        {"document", "t.onping = function () { throw new Error('from listener'); }"},
        {"document.createElement('canvas')",
         "t.addEventListener('ping', { handleEvent: function () { throw new Error('from listener'); } })"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.thrower);
        eval(std::string("var t = ") + c.target + "; " + c.thrower + ";" +
             "t.addEventListener('ping', function () { note('next'); });"
             "try { note('answered ' + t.dispatchEvent(new Event('ping'))); } catch (e) { note('threw ' + e.message); }");
        EXPECT_EQ(notes(), "onerror from listener true|error event from listener|next|answered true");
        EXPECT_TRUE(log.has("ERROR", "from listener"));
    }
    // An "error" listener that throws while an error is reported is dropped, not reported again.
    eval("addEventListener('error', function () { note('throwing error listener'); throw new Error('again'); });"
         "var u = document.createElement('div'); u.addEventListener('ping', function () { throw new Error('first'); });"
         "note('answered ' + u.dispatchEvent(new Event('ping')));");
    EXPECT_EQ(notes(), "onerror first true|error event first|throwing error listener|answered true");
}

// As a browser words it, a thrown value that is no error reaches window.onerror and the "error"
// event as "Uncaught " and its text, whether a timer, a frame callback or a listener threw it; the
// value itself is the fifth argument. An error keeps its own message.
TEST_F(WebWindowTest, AThrownValueThatIsNoErrorIsReportedAsABrowserWordsIt) {
    startAdapter("<body></body>");
    eval("window.onerror = function (m, s, l, c, e) { note(m + ' / ' + String(e)); return true; };"
         "addEventListener('error', function (e) { note(e.message); });");
    struct Case {
        const char* value;
        const char* heard;
    };
    const Case cases[] = {
        {"42", "Uncaught 42 / 42|Uncaught 42"},
        {"'str'", "Uncaught str / str|Uncaught str"},
        {"null", "Uncaught null / null|Uncaught null"},
        {"undefined", "Uncaught undefined / undefined|Uncaught undefined"},
        {"true", "Uncaught true / true|Uncaught true"},
        {"[1, 2]", "Uncaught 1,2 / 1,2|Uncaught 1,2"},
        {"{ message: 'm' }", "Uncaught [object Object] / [object Object]|Uncaught [object Object]"},
        {"{ toString: function () { return 'ts'; } }", "Uncaught ts / ts|Uncaught ts"},
        {"Symbol('s')", "Uncaught Symbol(s) / Symbol(s)|Uncaught Symbol(s)"},
        {"new Error('x')", "x / Error: x|x"},
        {"new DOMException('dm', 'NotFoundError')", "dm / NotFoundError: dm|dm"},
    };
    const std::string throwers[] = {
        "setTimeout(function () { throw VALUE; }, 0)",
        "requestAnimationFrame(function () { throw VALUE; })",
        std::string("var t = document.createElement('div');") +
            "t.addEventListener('ping', function () { throw VALUE; }); t.dispatchEvent(new Event('ping'))",
    };
    for (const std::string& thrower : throwers) {
        for (const Case& c : cases) {
            std::string script = thrower;
            script.replace(script.find("VALUE"), 5, c.value);
            SCOPED_TRACE(script);
            eval(script);
            frame();
            EXPECT_EQ(notes(), c.heard);
        }
    }
    // A value that cannot be read as a text is named only as an exception.
    eval("window.onerror = function (m) { note(m); return true; };"
         "setTimeout(function () { throw Object.create(null); }, 0)");
    frame();
    EXPECT_EQ(notes(), "Uncaught exception|Uncaught exception");
}

TEST_F(WebWindowTest, HostEventsReachTheWindow) {
    startAdapter();
    eval("['resize', 'blur', 'focus'].forEach(function (type) {"
         "  addEventListener(type, function () { note(type + ' ' + innerWidth + 'x' + innerHeight); }); });"
         "larch_native.onResize(300, 200); larch_native.onPause(); larch_native.onResume();");
    EXPECT_EQ(notes(), "resize 300x200|blur 300x200|focus 300x200");
}

TEST_F(WebWindowTest, TimersTakeTextsExtraArgumentsAndEitherClear) {
    startAdapter();
    struct Case {
        const char* setup;
        const char* expected;
    };
    const Case cases[] = {
        {"setTimeout('x = 1; note(\"text \" + x)', 0); note('typeof x ' + typeof x)", "typeof x undefined|text 1"},
        {"setTimeout(new String('note(\"string object\")'), 0)", "string object"},
        {"setTimeout(function (a, b) { note(a + b + ' ' + (this === undefined || this === window)); }, 0, 2, 3)",
         "5 true"},
        {"var id = setTimeout(function () { note('timeout'); }, 0); clearInterval(id);"
         "setTimeout(function () { note('kept'); }, 0)",
         "kept"},
        {"var iv = setInterval(function () { note('interval'); }, 0); clearTimeout(iv);"
         "setTimeout(function () { note('after'); }, 0)",
         "after"},
        // As a browser's: what cannot be called runs as the text it reads as.
        {"note([setTimeout(undefined, 0), setInterval(null, 0), setTimeout(5, 0)].every(function (id) {"
         "  clearInterval(id); return id > 0; }))",
         "true"},
        {"setTimeout({ toString: function () { return 'note(\"as text\")'; } }, 0)", "as text"},
        {"try { setTimeout(); } catch (e) { note(e.name); }"
         "try { setInterval(Symbol('s'), 0); } catch (e) { note(e.name); }",
         "TypeError|TypeError"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setup);
        eval(c.setup);
        frame();
        frame();
        EXPECT_EQ(notes(), c.expected);
    }
    eval("var n = 0; var iv2 = setInterval(function () { note('tick ' + (++n)); if (n === 2) clearInterval(iv2); }, 5)");
    for (int i = 0; i < 4; ++i) frame(0.01f);
    EXPECT_EQ(notes(), "tick 1|tick 2");
}

TEST_F(WebWindowTest, AnimationFramesRunOncePerRequestInOrderWithOneTime) {
    startAdapter();
    eval("var times = [];"
         "requestAnimationFrame(function (t) { times.push(t); note('a'); requestAnimationFrame(function () { note('again'); }); });"
         "requestAnimationFrame(function (t) { times.push(t); note('b'); });"
         "note(typeof requestAnimationFrame(function () {}))");
    EXPECT_EQ(notes(), "number");
    frame();
    EXPECT_EQ(notes(), "a|b");
    EXPECT_EQ(evalString("times.length === 2 && times[0] === times[1] && typeof times[0]"), "number");
    frame();
    EXPECT_EQ(notes(), "again");
    frame();
    EXPECT_EQ(notes(), "");
    EXPECT_FALSE(context->frameCallback);
}

TEST_F(WebWindowTest, CancellingTheMiddleOfThreeAndUnknownIds) {
    startAdapter();
    eval("var ids = ['one', 'two', 'three'].map(function (n) {"
         "  return requestAnimationFrame(function () { note(n); }); });"
         "cancelAnimationFrame(ids[1]); cancelAnimationFrame(12345); note(ids.join())");
    EXPECT_EQ(notes(), "1,2,3");
    frame();
    EXPECT_EQ(notes(), "one|three");
    eval("cancelAnimationFrame(ids[0])");
    frame();
    EXPECT_EQ(notes(), "");
    // As a browser's: without an id it is a TypeError; an id of nothing (undefined, a text) is none.
    eval("var asked = requestAnimationFrame(function () { note('kept'); }); var refusals = [];"
         "[function () { cancelAnimationFrame(); }, function () { cancelAnimationFrame(undefined); },"
         " function () { cancelAnimationFrame('x'); }].forEach(function (f) {"
         "  try { f(); refusals.push('none'); } catch (e) { refusals.push(e.name); } });"
         "note(refusals.join())");
    EXPECT_EQ(notes(), "TypeError,none,none");
    frame();
    EXPECT_EQ(notes(), "kept");
}

// As in a browser, a callback cancelled by an earlier callback of its own frame never runs; one
// already run, or one of the next frame, is cancelled as any other.
TEST_F(WebWindowTest, ACallbackCancelledEarlierInItsFrameNeverRuns) {
    startAdapter();
    eval("var errors = []; window.onerror = function (m) { errors.push(m); };"
         "var ids = {};"
         "function ask(name, body) {"
         "  ids[name] = requestAnimationFrame(function () { note(name); if (body) body(); }); }");
    struct Case {
        const char* steps;
        const char* first;   // heard in the first frame
        const char* second;  // heard in the frame after it
    };
    const Case cases[] = {
        {"ask('a', function () { cancelAnimationFrame(ids.b); }); ask('b');", "a", ""},
        {"ask('a', function () { cancelAnimationFrame(ids.c); }); ask('b'); ask('c');", "a|b", ""},
        {"ask('a'); ask('b', function () { cancelAnimationFrame(ids.a); });", "a|b", ""},
        {"ask('a', function () { cancelAnimationFrame(ids.a); }); ask('b');", "a|b", ""},
        {"ask('a', function () { ask('n'); }); ask('b', function () { cancelAnimationFrame(ids.n); });", "a|b", ""},
        {"ask('a', function () { ask('n'); }); ask('b');", "a|b", "n"},
        {"ask('a', function () { cancelAnimationFrame(ids.b); throw new Error('a threw'); }); ask('b'); ask('c');",
         "a|c", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        eval(c.steps);
        frame();
        EXPECT_EQ(notes(), c.first);
        frame();
        EXPECT_EQ(notes(), c.second);
    }
    EXPECT_EQ(evalString("errors.join('|')"), "a threw");
}

// As in a browser, a frame callback that throws is reported and keeps none of the others from
// their frame: every loop goes on, and two errors in one frame are both reported.
TEST_F(WebWindowTest, AThrowingFrameCallbackIsReportedAndTheOthersRun) {
    startAdapter();
    eval("var errors = []; window.onerror = function (m) { errors.push(m); };"
         "function heard() { return errors.splice(0, errors.length).join('|'); }"
         "var a = 0, b = 0;"
         "function A() { ++a; note('A' + a); requestAnimationFrame(A); if (a === 2) throw new Error('A threw'); }"
         "function B() { ++b; note('B' + b); requestAnimationFrame(B); }"
         "requestAnimationFrame(A); requestAnimationFrame(B);");
    frame();
    EXPECT_EQ(notes(), "A1|B1");
    frame();
    EXPECT_EQ(notes(), "A2|B2");
    EXPECT_EQ(evalString("heard()"), "A threw");
    EXPECT_TRUE(log.has("ERROR", "A threw"));
    frame();
    EXPECT_EQ(notes(), "A3|B3");
    EXPECT_EQ(evalString("heard()"), "");
    eval("requestAnimationFrame(function () { throw new Error('first'); });"
         "requestAnimationFrame(function () { throw new Error('second'); });");
    frame();
    EXPECT_EQ(notes(), "A4|B4");
    EXPECT_EQ(evalString("heard()"), "first|second");
}

// As a browser's, requestAnimationFrame refuses what it cannot call at the call, and nothing is
// queued to break the next frame.
TEST_F(WebWindowTest, AFrameRequestForWhatCannotBeCalledThrowsATypeError) {
    startAdapter();
    eval("var errors = []; window.onerror = function (m) { errors.push(m); };"
         "function B() { note('B'); requestAnimationFrame(B); }");
    const char* refused[] = {"", "undefined", "null", "'note(1)'", "{}", "5"};
    for (const char* argument : refused) {
        SCOPED_TRACE(argument);
        EXPECT_EQ(evalString(std::string("try { 'answered ' + requestAnimationFrame(") + argument +
                             "); } catch (e) { e instanceof TypeError ? 'TypeError' : 'threw ' + e; }"),
                  "TypeError");
    }
    eval("requestAnimationFrame(B)");
    frame();
    frame();
    EXPECT_EQ(notes(), "B|B");
    EXPECT_EQ(evalString("errors.join('|')"), "");
}

TEST_F(WebWindowTest, PerformanceNowIsTheEngineClock) {
    startAdapter();
    const double before = context->performance.now();
    const double seen = evalNumber("performance.now()");
    const double after = context->performance.now();
    EXPECT_LE(before, seen);
    EXPECT_LE(seen, after);
}

TEST_F(WebWindowTest, LocationIsParsedAtLaunch) {
    startAdapter();
    EXPECT_EQ(evalString("typeof location + typeof document.location"), "undefinedundefined");
    struct Case {
        const char* url;
        const char* expected;  // protocol origin host hostname port pathname search hash
    };
    const Case cases[] = {
        {"http://game.test:8080/a/index.html?x=1#top",
         "http:|http://game.test:8080|game.test:8080|game.test|8080|/a/index.html|?x=1|#top"},
        {"https://game.test", "https:|https://game.test|game.test|game.test||/||"},
        {"http://game.test/p?q#h?not", "http:|http://game.test|game.test|game.test||/p|?q|#h?not"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        eval(std::string("larch_native.launch('") + c.url + "')");
        EXPECT_EQ(evalString("['protocol', 'origin', 'host', 'hostname', 'port', 'pathname', 'search', 'hash']"
                             ".map(function (k) { return location[k]; }).join('|')"),
                  c.expected);
        EXPECT_EQ(evalString("location.href + ' ' + (document.location === location) + ' ' + document.URL"),
                  std::string(c.url) + " true " + c.url);
    }
}

TEST_F(WebWindowTest, LocationSettersRequestAReloadAndKeepTheObject) {
    startAdapter();
    struct Case {
        const char* assignment;
        const char* entry;
    };
    const Case cases[] = {
        {"location.pathname = 'a'", "http://game.test:81/a?s=1"},
        {"location.search = 'k=v'", "http://game.test:81/dir/i.html?k=v"},
        {"location.host = 'other.test'", "http://other.test/dir/i.html?s=1"},
        {"location.hostname = 'other.test'", "http://other.test:81/dir/i.html?s=1"},
        {"location.port = '9'", "http://game.test:9/dir/i.html?s=1"},
        {"location.protocol = 'https:'", "https://game.test:81/dir/i.html?s=1"},
        {"location.href = 'http://next.test/'", "http://next.test/"},
        // Assigning the location itself navigates as its href does, in each way a page writes it.
        {"window.location = 'next.html#n'", "http://game.test:81/dir/next.html#n"},
        {"location = '/top?x'", "http://game.test:81/top?x"},
        {"document.location = '?t'", "http://game.test:81/dir/i.html?t"},
        {"location.assign('../up.html')", "http://game.test:81/up.html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.assignment);
        eval("larch_native.launch('http://game.test:81/dir/i.html?s=1#h')");
        context->reloadRequested = false;
        Options::set("Entry", "");
        eval(c.assignment);
        EXPECT_TRUE(context->reloadRequested);
        EXPECT_STREQ(Options::getString("Entry"), c.entry);
        EXPECT_EQ(evalString("location.href + ' ' + (typeof location === 'object') + ' ' + (document.location === location)"),
                  "http://game.test:81/dir/i.html?s=1#h true true");
    }
    // An unknown protocol, or a port that is no number up to 65535, changes nothing; reload()
    // reloads the current entry.
    context->reloadRequested = false;
    eval("location.protocol = 'ftp:'; location.port = 'abc'; location.port = '99999';");
    EXPECT_FALSE(context->reloadRequested);
    eval("location.port = '8080x'");
    EXPECT_STREQ(Options::getString("Entry"), "http://game.test:8080/dir/i.html?s=1") << "the digits it begins with";
    context->reloadRequested = false;
    eval("location.reload()");
    EXPECT_TRUE(context->reloadRequested);
}

// As a browser's, a write that gives an address its URL reader fails on throws a SyntaxError at
// the write, and the page stays: no reload is asked for.
TEST_F(WebWindowTest, ALocationWriteToAnInvalidHostThrowsAndThePageStays) {
    startAdapter();
    struct Case {
        const char* assignment;
        const char* thrown;
    };
    const Case cases[] = {
        {"location.href = 'http://127.0.0.256:1/x'",
         "Failed to set the 'href' property on 'Location': 'http://127.0.0.256:1/x' is not a valid URL."},
        {"location.href = 'http://[::1:1/x'",
         "Failed to set the 'href' property on 'Location': 'http://[::1:1/x' is not a valid URL."},
        {"location.host = '127.0.0.256'",
         "Failed to set the 'host' property on 'Location': 'http://127.0.0.256/dir/i.html?s=1' is not a valid URL."},
        {"location.hostname = 'foo.1'",
         "Failed to set the 'hostname' property on 'Location': 'http://foo.1:81/dir/i.html?s=1' is not a valid URL."},
        {"location.assign('http://foo.1/')",
         "Failed to execute 'assign' on 'Location': 'http://foo.1/' is not a valid URL."},
        {"location.replace('http://foo.1/')",
         "Failed to execute 'replace' on 'Location': 'http://foo.1/' is not a valid URL."},
        {"window.location = 'http://foo.1/'",
         "Failed to set the 'href' property on 'Location': 'http://foo.1/' is not a valid URL."},
        {"document.location = '//1.2.3.08/'",
         "Failed to set the 'href' property on 'Location': 'http://1.2.3.08/' is not a valid URL."},
        {"location.href = 'http://127.0.0.1:99999/x'",
         "Failed to set the 'href' property on 'Location': 'http://127.0.0.1:99999/x' is not a valid URL."},
        {"location.href = 'http://127.0.0.1:-1/x'",
         "Failed to set the 'href' property on 'Location': 'http://127.0.0.1:-1/x' is not a valid URL."},
        {"location.href = 'http://127.0.0.1:0x50/x'",
         "Failed to set the 'href' property on 'Location': 'http://127.0.0.1:0x50/x' is not a valid URL."},
        {"location.href = 'http://'", "Failed to set the 'href' property on 'Location': 'http://' is not a valid URL."},
        {"location.protocol = '1x'", "Failed to set the 'protocol' property on 'Location': '1x' is an invalid protocol."},
    };
    eval("larch_native.launch('http://game.test:81/dir/i.html?s=1#h')");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.assignment);
        context->reloadRequested = false;
        EXPECT_EQ(evalString(std::string("try { ") + c.assignment + "; 'no throw'; } catch (e) {"
                             "  (e instanceof DOMException) + ' ' + e.name + ' ' + e.code + ' ' + e.message; }"),
                  std::string("true SyntaxError 12 ") + c.thrown);
        EXPECT_FALSE(context->reloadRequested);
    }
    // A spelling of a good address still goes there.
    eval("location.href = 'http://%31%32%37.0.0.1:81/'");
    EXPECT_TRUE(context->reloadRequested);
    EXPECT_STREQ(Options::getString("Entry"), "http://%31%32%37.0.0.1:81/");
}

TEST_F(WebWindowTest, NavigatorAndWindowMembers) {
    startAdapter();
    const std::string agent = evalString("larch_native.getUserAgent()");
    const size_t slash = agent.find('/');
    ASSERT_NE(slash, std::string::npos);
    EXPECT_EQ(evalString("navigator.appVersion"), agent.substr(slash + 1));
    EXPECT_EQ(evalString("[navigator.vendor, navigator.language, window.window === this, ontouchstart,"
                         " URL.createObjectURL('u'), pageXOffset, typeof history, atob(btoa('hi'))].join()"),
              "Larch Technology Inc.,zh-CN,true,,u,0,object,hi");
}

// As in a browser, self is the window and the location reads as its address wherever a text is
// wanted.
// btoa and atob as a browser's: text outside Latin-1 and text that is not base64 are refused with an
// InvalidCharacterError; white space is dropped and padding, when given, must fill the last group.
TEST_F(WebWindowTest, Base64RefusesWhatABrowserRefuses) {
    startAdapter();
    eval("function codes(f) { try { var r = f(); return Array.prototype.map.call(r, function (c) {"
         "  return c.charCodeAt(0); }).join(' ') || 'empty'; } catch (e) {"
         "  return e.name + ' ' + e.code + ' ' + (e instanceof DOMException) + ' ' + (e instanceof Error); } }");
    struct Case {
        const char* call;
        const char* answer;  // char codes of the result, or the error
    };
    const char* kRefused = "InvalidCharacterError 5 true true";
    const Case cases[] = {
        {"btoa('\\u0100')", kRefused},
        {"btoa('a\\u20acb')", kRefused},
        {"btoa('\\ud800')", kRefused},
        {"btoa('\\u00ff')", "47 119 61 61"},
        {"btoa(null)", "98 110 86 115 98 65 61 61"},
        {"btoa()", "TypeError undefined false true"},
        {"atob('!!!')", kRefused},
        {"atob('a')", kRefused},
        {"atob('=')", kRefused},
        {"atob('ab=')", kRefused},
        {"atob('abc==')", kRefused},
        {"atob('ab=c')", kRefused},
        {"atob('YQ==YQ==')", kRefused},
        {"atob('ab-c')", kRefused},
        {"atob('ab\\u00a0cd')", kRefused},
        {"atob('ab\\u000bcd')", kRefused},
        {"atob(undefined)", kRefused},
        {"atob('')", "empty"},
        {"atob('YR')", "97"},
        {"atob('ab==')", "105"},
        {"atob('ab= =')", "105"},
        {"atob(' a\\tb\\nc\\fd\\r ')", "105 183 29"},
        {"atob('aGVsbG8')", "104 101 108 108 111"},
        {"atob(null)", "158 233 101"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(evalString(std::string("codes(function () { return ") + c.call + "; })"), c.answer);
    }
}

TEST_F(WebWindowTest, SelfIsTheWindowAndTheLocationReadsAsItsAddress) {
    startAdapter();
    eval("larch_native.launch('http://game.test/a/index.html?q=1#top')");
    struct Case {
        const char* script;
        const char* expected;
    };
    const Case cases[] = {
        {"self === window && self === this", "true"},
        {"String(location)", "http://game.test/a/index.html?q=1#top"},
        {"location + ''", "http://game.test/a/index.html?q=1#top"},
        {"`${document.location}`", "http://game.test/a/index.html?q=1#top"},
        {"location.toString()", "http://game.test/a/index.html?q=1#top"},
        {"'at ' + window.location", "at http://game.test/a/index.html?q=1#top"},
    };
    for (const Case& c : cases) EXPECT_EQ(evalString(c.script), c.expected) << c.script;
}

// The canvas set-up's empty `larch` without the library: the adapter tells the host the game has
// started itself rather than throwing; with the library, the library's interface tells it.
TEST_F(WebWindowTest, CloseLoadingViewWithoutTheLibraryTellsTheHostItself) {
    startAdapter();
    std::vector<std::function<void()>> queued;
    ExternalInterface::setMainQueue([&queued](std::function<void()> task) { queued.push_back(std::move(task)); });
    std::vector<std::string> received;
    ExternalInterface::registerCallback("@larchCustomGameStarted",
                                        [&received](const std::string& value) { received.push_back(value); });
    eval("window.larch = {};"
         "try { closeLoadingView(); note('closed'); } catch (e) { note('threw ' + e.message); }"
         "try { ExternalInterface.addCallback('cb', function () {}); note('added'); } catch (e) { note('threw ' + e.message); }");
    EXPECT_EQ(notes(), "closed|added");
    for (auto& task : queued) task();
    EXPECT_EQ(received, (std::vector<std::string>{"1"}));
    eval("window.larch = { ExternalInterface: { call: function (n, v) { note('library ' + n + ' ' + v); } } };"
         "closeLoadingView();");
    EXPECT_EQ(notes(), "library @larchCustomGameStarted 1");
}

TEST_F(WebWindowTest, InvokeCallbackWithoutTheLibraryCallsTheWindowFunction) {
    startAdapter();
    eval("window.larch = null; window.onHost = function (v) { note('host ' + JSON.stringify(v)); };"
         "larch_native.invokeCallback(JSON.stringify({ functionName: 'onHost', value: { a: 1 } }));"
         "larch_native.invokeCallback(JSON.stringify({ functionName: 'missing', value: 0 }));");
    EXPECT_EQ(notes(), "host {\"a\":1}");
    EXPECT_TRUE(log.has("ERROR", "window[\"missing\"] is undefined!"));
    // With the library present its receiver takes the message.
    eval("window.larch = {}; larch_native.receivedPluginInfo = function (j) { note('library ' + j); };"
         "larch_native.invokeCallback('{}')");
    EXPECT_EQ(notes(), "library {}");
}

// The canvas set-up's empty `larch` without the library's receiver: the window's function answers.
TEST_F(WebWindowTest, InvokeCallbackWithAnEmptyLarchAndNoReceiverCallsTheWindowFunction) {
    startAdapter();
    eval("window.larch = {}; delete larch_native.receivedPluginInfo;"
         "window.onHost = function (v) { note('host ' + v); };"
         "larch_native.invokeCallback(JSON.stringify({ functionName: 'onHost', value: 'hi' }));");
    EXPECT_EQ(notes(), "host hi");
    EXPECT_FALSE(log.has("ERROR", "receivedPluginInfo"));
}

TEST_F(WebWindowTest, ExternalInterfaceCallReachesTheHostAndTheHostReachesTheWindow) {
    startAdapter();
    std::vector<std::function<void()>> queued;
    ExternalInterface::setMainQueue([&queued](std::function<void()> task) { queued.push_back(std::move(task)); });
    std::vector<std::string> received;
    ExternalInterface::registerCallback("__hs", [&received](const std::string& value) { received.push_back(value); });
    eval("ExternalInterface.call('__hs', 'hello')");
    for (auto& task : queued) task();
    EXPECT_EQ(received, (std::vector<std::string>{"hello"}));

    eval("window.larch = null; window.onReply = function (v) { note('reply ' + v); };");
    ExternalInterface::callScript("onReply", "client data", context.get());
    EXPECT_EQ(notes(), "");
    pump();
    EXPECT_EQ(notes(), "reply client data");
}

}  // namespace
}  // namespace larch::testing

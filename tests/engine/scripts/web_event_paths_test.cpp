// An event dispatched at a node of the page as a browser passes it: down the ancestors, the
// document and the window in the capture phase, at the target capture listeners first, back up when
// it bubbles, stopped where a listener says so, each listener told the phase and where it is.
#include "tests/engine/scripts/web_adapter_fixture.h"

#include <string>

namespace larch::testing {
namespace {

using WebEventPathsTest = WebAdapterFixture;

// One row of a table test: the script runs in the page and what it passed to note() is compared as
// one string. The rows of a test run in one page, so globals, nodes and listeners that a row
// leaves behind are still there for the next.
struct PathCase {
    const char* name;
    // Runs in the global scope beside the test's helpers, so a row must not redeclare a name that
    // later rows use, such as `d` or `on`.
    const char* script;
    // The notes in the order they were made, joined by '|'. Order is part of the check, and an
    // empty string means that no listener was heard.
    const char* expected;
};

// Each listener notes itself as tag:currentTarget/target/eventPhase. The answers are a browser's.
TEST_F(WebEventPathsTest, AnEventPassesItsNodesAncestorsTheDocumentAndTheWindow) {
    // The canvas inside a div gives the path a middle ancestor to listen on, and the paragraph
    // gives a text node to dispatch from.
    startAdapter("<body><div id='d'><canvas id='c1'></canvas></div><p id='p'>text</p></body>");
    // `type` is shared state: run() sets it from the event before setup(), because on() reads it
    // while registering. run() then removes each listener with the same type, function and capture
    // flag, since removal matches on all three; otherwise listeners would pile up from row to row.
    // A listener notes itself before calling `also`, so one that stops the event still appears.
    // all() adds 't' before 'tc', so seeing 'tc' first at the canvas proves that capture listeners
    // go first there, whatever the order of registration.
    eval("function name(v) { return v === document ? 'doc' : v === window ? 'win' : v ? v.id || v.tagName ||"
         "  (v.nodeType === 3 ? '#text' : String(v)) : String(v); }"
         "var added = [];"
         "function on(t, capture, tag, also) {"
         "  var f = function (e) {"
         "    note(tag + ':' + name(e.currentTarget) + '/' + name(e.target) + '/' + e.eventPhase); if (also) also(e); };"
         "  t.addEventListener(type, f, capture); added.push([t, f, capture]); }"
         "var type = '', c = document.getElementById('c1'), d = document.getElementById('d');"
         "function all() { on(c, false, 't'); on(c, true, 'tc'); on(d, false, 'd'); on(d, true, 'dc');"
         "  on(document.body, false, 'b'); on(document, false, 'doc'); on(document, true, 'docc');"
         "  on(window, false, 'w'); on(window, true, 'wc'); }"
         "function run(t, event, setup) { type = event.type; setup(); t.dispatchEvent(event);"
         "  added.splice(0).forEach(function (a) { a[0].removeEventListener(type, a[1], a[2]); });"
         "  note('after ' + event.eventPhase + ' ' + event.currentTarget); }"
         "function stop(e) { e.stopPropagation(); }");
    // In "wc:win/c1/1" the window's capture listener hears an event aimed at c1 in phase 1. A
    // plain stop ends the path only after the current node's listeners: 'docc' is still heard
    // after 'ds' on the document, while stopImmediatePropagation silences 't', added after 's'. At
    // the window itself, 'w' and 'wc' run in the order they were added. The last row sends one
    // event twice: its stop flag is cleared after the first dispatch, so the second reaches the
    // body.
    const PathCase cases[] = {
        {"bubbles", "run(c, new Event('e1', { bubbles: true }), all)",
         "wc:win/c1/1|docc:doc/c1/1|dc:d/c1/1|tc:c1/c1/2|t:c1/c1/2|d:d/c1/3|b:BODY/c1/3|doc:doc/c1/3|w:win/c1/3|"
         "after 0 null"},
        {"does not bubble", "run(c, new Event('e2'), all)",
         "wc:win/c1/1|docc:doc/c1/1|dc:d/c1/1|tc:c1/c1/2|t:c1/c1/2|after 0 null"},
        {"stopped going up",
         "run(c, new Event('e3', { bubbles: true }), function () { all(); on(d, false, 'ds', stop); })",
         "wc:win/c1/1|docc:doc/c1/1|dc:d/c1/1|tc:c1/c1/2|t:c1/c1/2|d:d/c1/3|ds:d/c1/3|after 0 null"},
        {"stopped going down",
         "run(c, new Event('e4', { bubbles: true }), function () { on(document, true, 'ds', stop); all(); })",
         "wc:win/c1/1|ds:doc/c1/1|docc:doc/c1/1|after 0 null"},
        {"stopped at once",
         "run(c, new Event('e5', { bubbles: true }), function () {"
         "  on(c, false, 's', function (e) { e.stopImmediatePropagation(); }); all(); })",
         "wc:win/c1/1|docc:doc/c1/1|dc:d/c1/1|tc:c1/c1/2|s:c1/c1/2|after 0 null"},
        {"cancelBubble",
         "run(c, new Event('e6', { bubbles: true }), function () {"
         "  on(c, false, 's', function (e) { e.cancelBubble = true; }); all(); })",
         "wc:win/c1/1|docc:doc/c1/1|dc:d/c1/1|tc:c1/c1/2|s:c1/c1/2|t:c1/c1/2|after 0 null"},
        {"outside the page",
         "var p = document.createElement('div'), k = document.createElement('span'); p.appendChild(k);"
         "run(k, new Event('e7', { bubbles: true }), function () {"
         "  on(p, false, 'p'); on(p, true, 'pc'); on(k, false, 'k'); on(document, false, 'doc'); on(window, true, 'wc'); })",
         "pc:DIV/SPAN/1|k:SPAN/SPAN/2|p:DIV/SPAN/3|after 0 null"},
        {"from text", "var x = document.getElementById('p').firstChild;"
         "run(x, new Event('e8', { bubbles: true }), function () { on(x, false, 'x'); on(document, false, 'doc'); })",
         "x:#text/#text/2|doc:doc/#text/3|after 0 null"},
        {"at the window", "run(window, new Event('e9', { bubbles: true }), function () {"
         "  on(window, false, 'w'); on(window, true, 'wc'); on(document, true, 'docc'); })",
         "w:win/win/2|wc:win/win/2|after 0 null"},
        {"a click bubbles to the body's onclick",
         "document.body.onclick = function (e) { note('body ' + e.eventPhase + ' ' + name(e.target)); }; c.click();"
         "document.body.onclick = null",
         "body 3 c1"},
        {"the phases", "[Event.NONE, Event.CAPTURING_PHASE, Event.AT_TARGET, Event.BUBBLING_PHASE,"
         " new Event('x').eventPhase, new Event('x').AT_TARGET].forEach(note)",
         "0|1|2|3|0|2"},
        {"dispatched again after a stop",
         "var again = new Event('e10', { bubbles: true });"
         "run(c, again, function () { on(c, false, 't', stop); on(document.body, false, 'b'); });"
         "note(again.cancelBubble); run(c, again, function () { on(document.body, false, 'b'); })",
         "t:c1/c1/2|after 0 null|false|b:BODY/c1/3|after 0 null"},
    };
    for (const PathCase& c : cases) {
        eval(c.script);
        // Read once per row, as each expected string holds only that row's notes. A mismatch is
        // reported under the row's name and the remaining rows still run.
        EXPECT_EQ(notes(), c.expected) << c.name;
    }
}

// The engine's touches reach the canvas that listens and bubble from it, as a browser's; the engine
// is told how many canvases heard them (none leaves them to the game's other touch handlers).
TEST_F(WebEventPathsTest, TouchesReachTheCanvasThatListensAndBubble) {
    startAdapter("<body><div id='d'><canvas id='c1'></canvas></div></body>");
    // Each onTouch result is noted after the listeners it set off. The first call gives 1 although
    // three listeners hear it, because the body and the window are not canvases. The second call
    // reaches none of the touchstart listeners and gives 0.
    eval("var c = document.getElementById('c1');"
         "c.addEventListener('touchstart', function (e) { note('canvas ' + e.eventPhase + ' ' + e.touches.length); });"
         "document.body.addEventListener('touchstart', function (e) { note('body ' + e.eventPhase); });"
         "window.addEventListener('touchstart', function (e) { note('window capture ' + e.eventPhase); }, true);"
         "note(larch_native.onTouch(0, [1], [5], [6]));"
         "note(larch_native.onTouch(1, [1], [5], [6]));");
    EXPECT_EQ(notes(), "window capture 1|canvas 2 1|body 3|1|0");
}

// An event at the document goes on to the window (a load aside); one on its way is not sent again
// from its listeners; a cancelable one is kept from its default; a path as deep as the page's tree
// reaches the window. The answers are a browser's.
TEST_F(WebEventPathsTest, TheDocumentPassesEventsToTheWindowAndADispatchIsNotReentered) {
    startAdapter("<body><div id='d'></div></body>");
    // Unlike the helper of the first test, this on() takes the type as an argument and nothing
    // removes its listeners. Each row therefore uses an event type of its own, so that listeners
    // left by earlier rows stay silent.
    eval("function name(v) { return v === document ? 'doc' : v === window ? 'win' : v.id || v.tagName; }"
         "function on(t, type, tag, capture) { t.addEventListener(type, function (e) {"
         "  note(tag + ':' + name(e.currentTarget) + '/' + name(e.target) + '/' + e.eventPhase); }, capture); }"
         "var d = document.getElementById('d');");
    // In the 'p3' row the inner dispatch throws, yet the outer one returns true and the same event
    // can be sent again afterwards. In the 'p4' row the listener's note comes before the line that
    // holds the dispatch's result: a cancelable event gives "true", then "false false true", while
    // {} ignores preventDefault and gives "false", then "false true false". initEvent then resets
    // defaultPrevented. The deep row targets the innermost of 5000 nested elements, which has no
    // id and so is named I, and takes the tree out again.
    const PathCase cases[] = {
        {"at the document",
         "on(window, 'p1', 'w'); on(window, 'p1', 'wc', true); on(document, 'p1', 'doc');"
         "document.dispatchEvent(new Event('p1', { bubbles: true }))",
         "wc:win/doc/1|doc:doc/doc/2|w:win/doc/3"},
        {"at the document, not bubbling",
         "on(window, 'p2', 'w'); on(window, 'p2', 'wc', true); document.dispatchEvent(new Event('p2'))",
         "wc:win/doc/1"},
        {"a load at the document", "on(window, 'load', 'w', true); document.dispatchEvent(new Event('load'))", ""},
        {"dispatched again by its listener",
         "var again = new Event('p3', { bubbles: true });"
         "d.addEventListener('p3', function () { note('heard');"
         "  try { d.dispatchEvent(again); note('sent'); } catch (e) { note(e.name + ' ' + (e instanceof DOMException) +"
         "    ' ' + e.message); } });"
         "note(d.dispatchEvent(again)); note(d.dispatchEvent(again))",
         "heard|InvalidStateError true Failed to execute 'dispatchEvent' on 'EventTarget': The event is already being "
         "dispatched.|true|heard|InvalidStateError true Failed to execute 'dispatchEvent' on 'EventTarget': The event "
         "is already being dispatched.|true"},
        {"prevented",
         "d.addEventListener('p4', function (e) { e.preventDefault(); note(e.defaultPrevented); });"
         "[{ cancelable: true }, {}].forEach(function (init) { var e = new Event('p4', init);"
         "  note(e.defaultPrevented + ' ' + d.dispatchEvent(e) + ' ' + e.defaultPrevented); });"
         "var e = new Event('p4', { cancelable: true }); e.preventDefault(); e.initEvent('p4', false, true);"
         "note(e.defaultPrevented)",
         "true|false false true|false|false true false|false"},
        {"5000 deep",
         "var root = document.createElement('div'), n = root; root.id = 'root';"
         "for (var i = 0; i < 5000; ++i) { var k = document.createElement('i'); n.appendChild(k); n = k; }"
         "document.body.appendChild(root); on(window, 'p5', 'w'); on(root, 'p5', 'root');"
         "n.dispatchEvent(new Event('p5', { bubbles: true })); document.body.removeChild(root)",
         "root:root/I/3|w:win/I/3"},
    };
    for (const PathCase& c : cases) {
        eval(c.script);
        // The 'load' row expects an empty string, so it passes only if the window's capture
        // listener heard nothing.
        EXPECT_EQ(notes(), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace larch::testing

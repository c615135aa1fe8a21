// The web adapter's document over a parsed page: script order, written markup, the query quirks
// games rely on, styles, page events, script elements and touches, run in a real engine.
#include "tests/engine/scripts/web_adapter_fixture.h"
#include "tests/support/pump.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace larch::testing {
namespace {

using WebDocumentTest = WebAdapterFixture;

TEST_F(WebDocumentTest, ExternalScriptsRunBeforeLaterInlineScriptsAndNothingRunsTwice) {
    sources["lib.js"] = "note('external ' + document.getElementById('late'))";
    startAdapter(
        "<html><head><script src='lib.js'></script><script>note('inline')</script></head>"
        "<body><div id='late'></div><script>note('last')</script></script></body></html>");
    EXPECT_EQ(notes(), "");
    answerScript("lib.js");
    EXPECT_EQ(notes(), "external null|inline|last");
    EXPECT_TRUE(waiting.empty());
}

TEST_F(WebDocumentTest, WrittenMarkupIsFoundInTheSameScriptAndItsScriptsRunNext) {
    startAdapter(
        "<body><script>document.write('<div id=\"w\"></div><script>note(\"written\")</scr' + 'ipt>');"
        "note('found ' + (document.getElementById('w') !== null)); document.write('');</script>"
        "<script>note('after')</script></body>");
    // The query parses the written text, which runs its script; the page goes on after the script.
    EXPECT_EQ(notes(), "written|found true|after");
}

// Written text runs on into the page's text after the script, one text node as a browser's parser
// makes it; written markup ending in an element stays apart from it.
TEST_F(WebDocumentTest, WrittenTextJoinsThePageTextThatFollows) {
    startAdapter(
        "<body><div id='t'>A<script>document.write('B');</script>C</div>"
        "<div id='u'>A<script>document.write('<i>B</i>');</script>C</div>"
        "<div id='v'><script>document.write('B ');</script>\n<b>C</b></div>"
        "<script>function texts(id) { var c = document.getElementById(id).childNodes, t = [];"
        " for (var i = 0; i < c.length; ++i) t.push(c[i].tagName || c[i].nodeValue);"
        " return JSON.stringify(t); }"
        "note(texts('t')); note(texts('u')); note(texts('v'));</script></body>");
    EXPECT_EQ(notes(), "[\"A\",\"SCRIPT\",\"BC\"]|[\"A\",\"SCRIPT\",\"I\",\"C\"]|[\"SCRIPT\",\"B \\n\",\"B\"]");
}

// Ad and analytics snippets write a script tag, and a written wrapper takes the page's canvas until
// a written end tag closes it: written and page markup form one tree, as in a browser.
TEST_F(WebDocumentTest, WrittenScriptTagsAndWrappersJoinThePagesTree) {
    sources["ad.js"] = "document.write('<div id=\"adbox\">ad</div>'); note('ad ran')";
    startAdapter(
        "<html><head><script>document.write('<script src=\"ad.js\"><\\/script>');</script></head><body>"
        "<script>document.write('<div id=\"wrap\">');</script><canvas id='c'></canvas>"
        "<script>document.write('</div>'); note('closing')</script><p id='p2'></p>"
        "<script>function pid(id) { var p = document.getElementById(id).parentNode; return p.id || p.tagName; }"
        "note(pid('adbox') + ' ' + pid('c') + ' ' + pid('p2'))</script></body></html>");
    answerScript("ad.js");
    EXPECT_EQ(notes(), "ad ran|closing|BODY wrap BODY");
}

// An external script sees what it wrote at once, as an inline one does: queries and node
// operations parse the written text first.
TEST_F(WebDocumentTest, AnExternalScriptFindsWhatItJustWrote) {
    sources["w.js"] =
        "var before = document.body.childNodes.length; document.write('<div id=\"x\"></div>');"
        "note('ext ' + (document.getElementById('x') !== null) + ' ' + (document.body.childNodes.length - before));";
    startAdapter("<body><script src='w.js'></script><script>note('inline ' + typeof document.getElementById('x'))"
                 "</script></body>");
    answerScript("w.js");
    EXPECT_EQ(notes(), "ext true 1|inline object");
}

TEST_F(WebDocumentTest, QueriesAnswerWhatABrowserAnswers) {
    startAdapter(
        "<body><div id='x' class='a'></div><div id='#y' class='a b'></div>"
        "<div id='outer'><p id='child'><span id='grandchild'></span></p></div></body>");
    struct Case {
        const char* query;
        const char* expected;
    };
    const Case cases[] = {
        {"document.getElementsByClassName('a').length", "2"},
        {"document.getElementsByClassName('a b').item(0).getAttribute('id')", "#y"},
        {"document.querySelector('#x') === document.getElementById('x')", "true"},
        // A selector names tags, ids and classes as a browser reads it, never the whole text as an id.
        {"document.querySelector('x')", "null"},
        {"document.querySelector('#y')", "null"},
        // What is not there is null, as a page testing `=== null` expects.
        {"document.getElementById('y') === null", "true"},
        {"document.querySelector('#nope') === null", "true"},
        {"document.querySelector('nope') === null", "true"},
        {"document.getElementById('outer').contains(document.getElementById('child'))", "true"},
        {"document.getElementById('outer').contains(document.getElementById('grandchild'))", "true"},
        {"var list = document.getElementsByTagName('DIV'); list.length + ' ' + list.map(function (e) {"
         " return e.getAttribute('id'); }).join()",
         "3 x,#y,outer"},
        {"document.body === document.getElementsByTagName('body')[0] && document.getElementById('x').style.width",
         ""},
        {"document.getElementById('x').hasAttribute('class') + ' ' + document.getElementById('x').hasAttribute('no')",
         "true false"},
    };
    for (const Case& c : cases) EXPECT_EQ(evalString(c.query), c.expected) << c.query;
}

// A head script finds no body yet: null, as in a browser.
TEST_F(WebDocumentTest, TheBodyIsNullUntilTheParserReachesIt) {
    startAdapter("<html><head><script>note(document.body === null); note(document.getElementById('d') === null)"
                 "</script></head><body><div id='d'></div><script>note(document.body.tagName)</script></body></html>");
    EXPECT_EQ(notes(), "true|true|BODY");
}

// The document element is the page's html element, sized as the viewport, where pages write
// `document.documentElement.style.overflow = 'hidden'`; listeners of the window's own events
// added there hear them still, as when the document element was the window.
TEST_F(WebDocumentTest, TheDocumentElementIsTheHtmlElementTheSizeOfTheViewport) {
    startAdapter("<html><head></head><body><div id='d'></div></body></html>");
    eval("window.innerWidth = 320; window.innerHeight = 480; var root = document.documentElement;");
    struct Case {
        const char* query;
        const char* expected;
    };
    const Case cases[] = {
        {"root === document.body.parentNode && root === document.documentElement", "true"},
        {"root.tagName", "HTML"},
        {"root.style.overflow = 'hidden'; root.style.overflow", "hidden"},
        {"[root.clientWidth, root.clientHeight].join()", "320,480"},
        {"var r = root.getBoundingClientRect(); [r.left, r.top, r.width, r.height, r.right, r.bottom].join()",
         "0,0,320,480,320,480"},
        {"var extra = document.createElement('div'); root.appendChild(extra); extra.parentNode === root", "true"},
    };
    for (const Case& c : cases) EXPECT_EQ(evalString(c.query), c.expected) << c.query;
    eval("function heard(e) { note('root ' + e.type); }"
         "root.addEventListener('resize', heard); window.addEventListener('resize', function () { note('window'); });"
         "root.addEventListener('custom', heard);");
    eval("larch_native.onResize(200, 100); window.dispatchEvent(new Event('custom')); root.dispatchEvent(new Event('custom'));");
    EXPECT_EQ(notes(), "root resize|window|root custom");
    eval("root.removeEventListener('resize', heard); larch_native.onResize(300, 100);");
    EXPECT_EQ(notes(), "window");
}

// As in a browser, adding or removing a child answers the child; what is not a node still
// changes nothing.
// The selectors pages write find what they find in a browser, in document order.
TEST_F(WebDocumentTest, SimpleSelectorsFindWhatTheyFindInABrowser) {
    startAdapter(
        "<body><div id='a' class='box big'><p class='t' data-k='1'>x</p><canvas id='GameCanvas'></canvas></div>"
        "<div id='b' class='box'><span class='t'></span><p id='p2'></p></div></body>");
    struct Case {
        const char* selector;
        const char* expected;  // the ids (or tags) of what querySelectorAll finds
    };
    const Case cases[] = {
        {"#b", "b"},
        {".box", "a,b"},
        {"div.box.big", "a"},
        {"p", "P,p2"},
        {".t", "P,SPAN"},
        {"[data-k]", "P"},
        {"[data-k='1'], #p2", "P,p2"},
        {"#b p", "p2"},
        {"div .t", "P,SPAN"},
        {"canvas", "GameCanvas"},
        {"#missing", ""},
        {"div > p", "P,p2"},
    };
    for (const Case& c : cases) {
        const std::string all = std::string("document.querySelectorAll(\"") + c.selector +
                                "\").map(function (e) { return e.id || e.tagName; }).join()";
        EXPECT_EQ(evalString(all), c.expected) << c.selector;
        const std::string first = std::string("var f = document.querySelector(\"") + c.selector +
                                  "\"); f ? (f.id || f.tagName) : ''";
        EXPECT_EQ(evalString(first), std::string(c.expected).substr(0, std::string(c.expected).find(','))) << c.selector;
    }
}

TEST_F(WebDocumentTest, AddingOrRemovingAChildAnswersTheChild) {
    startAdapter("<body><div id='box'></div></body>");
    eval("var box = document.getElementById('box'), c = document.body.appendChild(document.createElement('canvas'));"
         "var p = document.createElement('p'), span = document.createElement('span');"
         "var first = box.appendChild(p), before = box.insertBefore(span, p);"
         "note(typeof c.getContext + ' ' + (first === p) + ' ' + (before === span) + ' ' + (box.childNodes[0] === span));"
         "note((box.removeChild(p) === p) + ' ' + box.childNodes.length);");
    EXPECT_EQ(notes(), "function true true true|true 1");
}

// As a browser's removeChild: a node that is not a child (never placed, taken out already, or a
// grandchild) is refused with NotFoundError and stays where it is.
TEST_F(WebDocumentTest, RemovingANodeThatIsNotAChildThrowsNotFoundError) {
    startAdapter("<body><div id='d'><span id='s'><i id='i'></i></span></div></body>");
    eval("var d = document.getElementById('d'), s = document.getElementById('s'), i = document.getElementById('i');"
         "function removing(parent, child) { try { parent.removeChild(child); return 'removed'; }"
         " catch (e) { return e.name + ' ' + (e instanceof DOMException) + ' ' + e.code; } }");
    struct Case {
        const char* script;
        const char* expected;
    };
    const Case cases[] = {
        {"removing(d, document.createElement('p'))", "NotFoundError true 8"},
        {"removing(d, i) + '|' + (i.parentNode === s)", "NotFoundError true 8|true"},
        {"removing(d, s) + '|' + removing(d, s)", "removed|NotFoundError true 8"},
        {"removing(d, document.createTextNode('t'))", "NotFoundError true 8"},
    };
    for (const Case& c : cases) EXPECT_EQ(evalString(c.script), c.expected) << c.script;
}

// outerHTML is the element's own markup; written, the markup takes the element's place (its
// scripts never run) and the element leaves the tree.
TEST_F(WebDocumentTest, OuterHTMLReadsAndReplacesTheElement) {
    startAdapter("<body><div id='d' title='a&quot;b'>x<b>y</b><br></div><p id='p'>1</p></body>");
    struct Case {
        const char* script;
        const char* expected;
    };
    const Case cases[] = {
        {"var d = document.getElementById('d'); d.outerHTML", "<div id=\"d\" title=\"a&quot;b\">x<b>y</b><br></div>"},
        {"document.createElement('br').outerHTML + '|' + document.createElement('i').outerHTML", "<br>|<i></i>"},
        {"var p = document.getElementById('p');"
         "p.outerHTML = '<i id=\"n1\">new</i>text<script>note(\"ran\")</script>';"
         "var b = document.body.childNodes; [b.length, b[1].id, b[2].nodeValue, b[3].tagName,"
         " p.parentNode === null, document.getElementById('p') === null, p.outerHTML].join('|')",
         "4|n1|text|SCRIPT|true|true|<p id=\"p\">1</p>"},
        // Without a parent there is nothing to replace; the root element's parent is the document.
        {"var lone = document.createElement('div'); lone.outerHTML = '<b></b>'; lone.outerHTML", "<div></div>"},
        {"try { document.body.parentNode.outerHTML = '<html></html>'; e = 'replaced'; } catch (x) { e = x.name; } e",
         "NoModificationAllowedError"},
    };
    for (const Case& c : cases) EXPECT_EQ(evalString(c.script), c.expected) << c.script;
    EXPECT_EQ(notes(), "") << "a script given through outerHTML does not run";
}

// A node without a parent reads null as its parentNode, as a browser's, whatever its kind and
// however it came to have none; the page's root element's parent is the document, whose own is null.
TEST_F(WebDocumentTest, ANodeWithoutAParentReadsNullAsItsParentAndTheRootsIsTheDocument) {
    startAdapter("<html><head></head><body><div id='d'></div></body></html>");
    eval("function parentOf(n) { var p = n.parentNode;"
         "  return p === null ? 'null' : p === undefined ? 'undefined' : p === document ? 'document' : p.tagName; }"
         "var d = document.getElementById('d');");
    struct Case {
        const char* script;
        const char* parent;
    };
    const Case cases[] = {
        {"document.createElement('div')", "null"},
        {"document.createElement('canvas')", "null"},
        {"document.createElement('script')", "null"},
        {"document.createElement('a')", "null"},
        {"document.createElement('img')", "null"},
        {"document.createTextNode('t')", "null"},
        {"d.cloneNode(true)", "null"},
        {"(function () { var s = document.createElement('span'); d.appendChild(s); d.removeChild(s); return s; })()", "null"},
        {"(function () { d.innerHTML = '<b><i></i></b>'; return d.childNodes[0].childNodes[0]; })()", "B"},
        {"document", "null"},
        {"document.body", "HTML"},
        {"document.body.parentNode", "document"},
        {"document.head.parentNode", "document"},
    };
    for (const Case& c : cases) EXPECT_EQ(evalString(std::string("parentOf(") + c.script + ")"), c.parent) << c.script;
    // A climb from any element ends at the document, then stops.
    EXPECT_EQ(evalString("var n = d, steps = []; while (n) { steps.push(parentOf(n)); n = n.parentNode; } steps.join()"),
              "BODY,HTML,document,null");
}

// createTextNode makes a text node that the tree members and the markup see as the page's own.
TEST_F(WebDocumentTest, ACreatedTextNodeIsPlacedAndReadAsAPagesText) {
    startAdapter("<body><div id='d'><b>x</b></div><script id='own'>note('own')</script></body>");
    struct Case {
        const char* script;
        const char* expected;
    };
    const Case cases[] = {
        {"var d = document.getElementById('d'), t = document.createTextNode('a<b & c');"
         "[t.nodeType, t.nodeName, t.data, t.textContent, t.parentNode === null].join('|')",
         "3|#text|a<b & c|a<b & c|true"},
        {"d.appendChild(t) === t && d.insertBefore(document.createTextNode(1), d.childNodes[0]).nodeValue", "1"},
        {"[d.childNodes.length, d.childNodes[2] === t, t.parentNode === d, d.innerHTML, d.textContent].join('|')",
         "3|true|true|1<b>x</b>a&lt;b &amp; c|1xa<b & c"},
        {"t.data = 'z'; d.innerHTML", "1<b>x</b>z"},
        {"d.removeChild(t) === t && [d.childNodes.length, document.createTextNode('').nodeValue].join('|')", "2|"},
        // A script's text children are its text: it runs once in the document, before or after
        // getting them; the page's own script never runs again.
        {"var s1 = document.createElement('script'); s1.appendChild(document.createTextNode('note(\\'one\\')'));"
         "document.body.appendChild(s1); s1.appendChild(document.createTextNode(';note(2)')); s1.text", "note('one');note(2)"},
        {"var s2 = document.createElement('script'); document.body.appendChild(s2);"
         "s2.appendChild(document.createTextNode('note(\\'two\\')')); 'placed'", "placed"},
        {"document.getElementById('own').appendChild(document.createTextNode('note(3)')); 'placed'", "placed"},
    };
    for (const Case& c : cases) EXPECT_EQ(evalString(c.script), c.expected) << c.script;
    EXPECT_EQ(notes(), "own|one|two");
}

// cloneNode copies the element (and, deep, its subtree) outside the tree, as a browser's; a copy
// of a script that ran never runs again, one of a script not yet started runs once placed.
TEST_F(WebDocumentTest, CloneNodeCopiesTheElementAndAScriptThatRanNeverRunsAgain) {
    startAdapter(
        "<body><div id='d' class='k' style='width: 30px'>x<b title='t'>y</b></div>"
        "<script id='page'>note('page ran')</script></body>");
    EXPECT_EQ(notes(), "page ran");
    struct Case {
        const char* script;
        const char* expected;
    };
    const Case cases[] = {
        {"var d = document.getElementById('d'), shallow = d.cloneNode(), deep = d.cloneNode(true);"
         "[shallow.outerHTML, deep.outerHTML, deep.parentNode === null, deep.style.width,"
         " deep.childNodes[1] !== d.childNodes[1]].join('|')",
         "<div id=\"d\" class=\"k\" style=\"width: 30px\"></div>|"
         "<div id=\"d\" class=\"k\" style=\"width: 30px\">x<b title=\"t\">y</b></div>|true|30px|true"},
        {"deep.setAttribute('id', 'copy'); document.body.appendChild(deep);"
         "[document.getElementById('copy') === deep, d.outerHTML.indexOf('copy')].join()",
         "true,-1"},
        {"document.body.appendChild(document.getElementById('page').cloneNode(true)); 'placed'", "placed"},
        {"var made = document.createElement('script'); made.text = 'note(\"made ran\")';"
         "var copy = made.cloneNode(true); document.body.appendChild(made); document.body.appendChild(copy);"
         "document.body.appendChild(made.cloneNode(true)); 'placed'",
         "placed"},
        {"var later = document.createElement('script'); later.text = 'note(\"later ran\")';"
         "var early = later.cloneNode(true); document.body.appendChild(early); 'placed'",
         "placed"},
    };
    for (const Case& c : cases) EXPECT_EQ(evalString(c.script), c.expected) << c.script;
    EXPECT_EQ(notes(), "made ran|made ran|later ran")
        << "the page's script and the copy of a started script never run; copies of unstarted ones run once";
}

// A copy keeps what scripts set through members as well as the markup, as a browser's: a canvas's
// size, an input's value and a style written member by member, on the element copied and, deep, on
// its descendants; the copy's later changes stay its own.
TEST_F(WebDocumentTest, CloneNodeKeepsWhatScriptsSetThroughMembers) {
    startAdapter("<body><div id='box' style='color: blue'><canvas id='c'></canvas><input id='i' value='attr'></div></body>");
    struct Case {
        const char* script;
        const char* expected;
    };
    const Case cases[] = {
        {"var c = document.getElementById('c'); c.width = 33; c.height = 44; var cc = c.cloneNode();"
         "[cc.width, cc.height, cc.getAttribute('width')].join()",
         "33,44,"},
        {"var i = document.getElementById('i'); i.value = 'typed'; var ic = i.cloneNode();"
         "[ic.value, ic.getAttribute('value')].join()",
         "typed,attr"},
        {"var box = document.getElementById('box'); box.style.width = '10px'; var bc = box.cloneNode();"
         "[bc.style.width, bc.style.color, bc.style.owner === bc].join()",
         "10px,blue,true"},
        {"var deep = box.cloneNode(true), kids = deep.childNodes;"
         "[deep.style.width, kids[0].width, kids[0].height, kids[1].value].join()",
         "10px,33,44,typed"},
        {"bc.style.width = '20px'; ic.value = 'other'; cc.width = 5;"
         "[box.style.width, i.value, c.width].join()",
         "10px,typed,33"},
        {"var fresh = document.createElement('canvas').cloneNode(); [fresh.width, fresh.height].join()", "300,150"},
    };
    for (const Case& c : cases) EXPECT_EQ(evalString(c.script), c.expected) << c.script;
}

// A copy past the page's node limit is refused with an error the page can catch, never answered as
// undefined that a later appendChild drops without a word.
TEST_F(WebDocumentTest, ACopyPastTheNodeLimitThrows) {
    startAdapter("<body><div id='d'></div></body>");
    EXPECT_EQ(evalString("var d = document.getElementById('d'); d.innerHTML = new Array(200001).join('<b></b>');"
                         "var first = d.cloneNode(true);"
                         "try { d.cloneNode(true); 'no throw'; } catch (e) { [e.name, e instanceof DOMException,"
                         " first.childNodes.length].join(); }"),
              "QuotaExceededError,true,200000");
}

// Copies a page makes and drops give the node limit back, as the player's frames go by: a page
// copying a large tree every frame far past the limit never hears a refusal; one that keeps every
// copy still stops at the limit with the error.
TEST_F(WebDocumentTest, DroppedCopiesGiveTheNodeLimitBack) {
    startAdapter("<body><div id='t'></div></body>");
    eval("var t = document.getElementById('t'); t.innerHTML = new Array(501).join('<span>x</span>');"
         "var fails = 0, kept = [];"
         "function copies(keep) { for (var k = 0; k < 50; ++k) {"
         "  try { var c = t.cloneNode(true); if (keep) kept.push(c); } catch (e) { ++fails; } } }");
    // The end of a drawn frame in the player: wrappers no longer new are let go, and a collection
    // runs when one is due.
    const auto frameEnd = [&] {
        ScriptObject::sweepRecentWrappers();
        if (ScriptObject::nativeMemoryCollectionDue()) {
            collectGarbage();
            ScriptObject::nativeMemoryCollected();
        }
    };
    const size_t rounds = 4 * DomLimits::kMaxNodes / (50 * 1001);  // four times the limit copied
    for (size_t round = 0; round < rounds; ++round) {
        eval("copies(false)");
        frameEnd();
    }
    EXPECT_EQ(evalString("fails"), "0");
    for (size_t round = 0; round < rounds && evalNumber("fails") == 0; ++round) {
        eval("copies(true)");
        frameEnd();
    }
    EXPECT_EQ(evalString("fails > 0 && kept.length * 1001 <= " + std::to_string(DomLimits::kMaxNodes)), "true");
}

TEST_F(WebDocumentTest, PageEventsRunInOrderOnceTheWalkEnds) {
    startAdapter();
    eval("document.addEventListener('readystatechange', function () { note('state ' + document.readyState); });"
         "document.onDOMContentLoaded = function () { note('document handler'); };"
         "document.addEventListener('DOMContentLoaded', function () { note('document ready'); });"
         "addEventListener('DOMContentLoaded', function () { note('window ready'); });"
         "window.onload = function () { note('onload ' + document.readyState); };"
         "addEventListener('load', function () { note('load'); });");
    document->parseText("http://game.test/index.html", "<body></body>");
    document->start();
    EXPECT_EQ(notes(), "state interactive|document ready|window ready|state complete|onload complete|load");
}

// A page whose start-up listener throws still starts: the error is reported, the other listeners
// run, the document completes and the window's load fires, as in a browser.
TEST_F(WebDocumentTest, AThrowingDOMContentLoadedListenerLeavesTheLoadToComplete) {
    startAdapter();
    eval("window.onerror = function (m) { note('onerror ' + m); };"
         "document.addEventListener('DOMContentLoaded', function () { throw new Error('bug at start'); });"
         "document.addEventListener('DOMContentLoaded', function () { note('next ready'); });"
         "addEventListener('load', function () { throw new Error('bug at load'); });"
         "addEventListener('load', function () { note('load ' + document.readyState); });");
    document->parseText("http://game.test/index.html", "<body></body>");
    document->start();
    EXPECT_EQ(notes(), "onerror bug at start|next ready|onerror bug at load|load complete");
}

// The body's onload attribute is the window's load handler, as in a browser, which runs it after
// the listeners a script added before the body was read.
TEST_F(WebDocumentTest, TheBodysOnloadAttributeHandlesTheWindowsLoad) {
    startAdapter();
    eval("addEventListener('load', function () { note('listener'); });");
    document->parseText("http://game.test/index.html",
                        "<body onload=\"note('body onload ' + (this === window) + ' ' + event.type + ' ' +"
                        " document.readyState)\"></body>");
    document->start();
    EXPECT_EQ(notes(), "listener|body onload true load complete");
}

// The body's onload attribute becomes the window's load handler when the body is read, as a
// browser sets it at the body's start tag: it runs in that place among the load listeners, replaces
// a handler a head script set, and is replaced by one a later script sets.
struct BodyOnloadCase {
    const char* head;  // a script in the head
    const char* body;  // a script in the body, after the body's start tag
    const char* heard;
    const char* attribute = "note('bodyAttr')";  // the body's onload attribute; null: none
};

class BodyOnloadTest : public WebAdapterFixture, public ::testing::WithParamInterface<BodyOnloadCase> {};

TEST_P(BodyOnloadTest, TheAttributeTakesItsPlaceWhenTheBodyIsRead) {
    startAdapter();
    const BodyOnloadCase& c = GetParam();
    eval("function listen(name) { addEventListener('load', function () { note(name); }); }");
    document->parseText("http://game.test/index.html",
                        std::string("<html><head><script>") + c.head + "</script></head>" +
                        (c.attribute ? std::string("<body onload=\"") + c.attribute + "\">" : std::string("<body>")) +
                        "<script>" + c.body + "</script></body></html>");
    document->start();
    EXPECT_EQ(notes(), c.heard);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, BodyOnloadTest,
    ::testing::Values(
        BodyOnloadCase{"listen('L1');", "listen('L2'); note(typeof document.body.onload);",
                       "function|L1|bodyAttr|L2"},
        BodyOnloadCase{"listen('L1');",
                       "listen('L2'); window.onload = function () { note('laterProp'); }; listen('L3');",
                       "L1|laterProp|L2|L3"},
        BodyOnloadCase{"listen('L1'); window.onload = function () { note('headProp'); }; listen('L2');",
                       "listen('L3');", "L1|bodyAttr|L2|L3"},
        BodyOnloadCase{"listen('L1');", "window.onload = function () { note('laterProp'); };", "L1|laterProp"},
        // The body's onload set or read before anything else is the window's.
        BodyOnloadCase{"listen('L1');",
                       "document.body.onload = function () { note('bodyProp'); };"
                       "note((document.body.onload === window.onload) + ' ' + typeof window.onload); listen('L2');",
                       "true function|L1|bodyProp|L2"},
        BodyOnloadCase{"window.onload = function () { note('headProp'); };",
                       "note(document.body.onload === window.onload);", "true|bodyAttr"},
        // An empty attribute replaces the head's handler with one that does nothing.
        BodyOnloadCase{"window.onload = function () { note('headProp'); }; listen('L1');",
                       "note(typeof window.onload);", "function|L1", ""},
        // A load listener added through the shared member, the window's own being that one.
        BodyOnloadCase{"listen('L1');",
                       "note(window.addEventListener === document.addEventListener);"
                       "document.addEventListener.call(window, 'load', function () { note('L2'); });",
                       "true|L1|bodyAttr|L2"},
        // The attribute given, removed or replaced after the body was read sets, clears or replaces
        // the window's handler, which takes its place among the listeners when it is set.
        BodyOnloadCase{"listen('L1');",
                       "document.body.setAttribute('onload', \"note('setAttr')\");"
                       "note('prop:' + typeof window.onload); listen('L2');",
                       "prop:function|L1|setAttr|L2", nullptr},
        BodyOnloadCase{"listen('L1'); document.addEventListener('DOMContentLoaded', function () {"
                       " document.body.setAttribute('onload', \"note('setAttrDCL')\");"
                       " note('dcl:' + typeof window.onload); });",
                       "listen('L2');", "dcl:function|L1|L2|setAttrDCL", nullptr},
        BodyOnloadCase{"", "document.body.removeAttribute('onload'); note('after remove:' + window.onload); listen('L');",
                       "after remove:null|L"},
        // Removing an attribute that is not there leaves the head's handler in place.
        BodyOnloadCase{"window.onload = function () { note('head'); };",
                       "document.body.removeAttribute('onload'); note('rm:' + typeof window.onload); listen('L');",
                       "rm:function|head|L", nullptr},
        BodyOnloadCase{"", "document.body.setAttribute('onload', \"note('replaced')\");"
                       "note('t:' + typeof window.onload); listen('L');",
                       "t:function|replaced|L"}));

// A handler attribute that does not compile is reported once, as a browser reports it, and the
// dispatch goes on to the listeners instead of throwing into the script that dispatched.
TEST_F(WebDocumentTest, AHandlerAttributeThatDoesNotCompileIsReportedOnceAndDispatchGoesOn) {
    startAdapter("<body><div id='d' onclick=\"note('unclosed'\"></div></body>");
    eval("var d = document.getElementById('d'); d.addEventListener('click', function () { note('listener'); });"
         "note('answered ' + d.dispatchEvent(new Event('click'))); d.dispatchEvent(new Event('click'));");
    EXPECT_EQ(notes(), "listener|answered true|listener");
    const std::vector<std::string> errors = linesTagged("JS:ERROR");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("the onclick attribute of #d does not compile: ", 0), 0u) << errors[0];
}

TEST_F(WebDocumentTest, StylesStoreIntegersAndTellTheirOwner) {
    startAdapter("<body></body>");
    eval("var e = document.createElement('DIV'); e.onWidthChanged = function (w) { note('width ' + w); };"
         "e.style.width = '100px'; e.style.width = '100px'; note(e.style.width);"
         "e.style.transform = 'scale(2,3)'; e.style.transform = 'rotate(90deg)';"
         "note([e.style._scaleX, e.style._scaleY, e.style._translateX].join());");
    EXPECT_EQ(notes(), "width 100|100px|2,3,0");
    // Bottom 10, height 20, in a parent of height 100, without top or transform: y 70; a scale
    // of 3 then counts the height three times.
    eval("var parent = document.createElement('div'); parent.style.height = 100;"
         "var f = document.createElement('div'); parent.appendChild(f); f.style.height = 20; f.style.bottom = 10;"
         "note(f.style.accumulate({ x: 0, y: 0, scaleX: 1, scaleY: 1 }).y);"
         "f.style.transform = 'scale(1,3)'; note(f.style.accumulate({ x: 0, y: 0, scaleX: 1, scaleY: 1 }).y);");
    EXPECT_EQ(notes(), "70|30");
}

// A style written in the markup is the element's style, as a browser reads it; lengths read back
// with their unit. Names that are no style member leave the style's own workings alone.
TEST_F(WebDocumentTest, AStyleWrittenInTheMarkupIsTheElementsStyle) {
    startAdapter("<body><div id='s' style='width:200px;height: 100px ; left:4px;padding-left:3px;"
                 "text-align:center; owner: x; tell-owner: y; accumulate: z; __proto__: w; constructor: v;"
                 " color: #ff0000; transform: scale(2,3)'></div><div id='plain'></div></body>");
    EXPECT_EQ(evalString("var s = document.getElementById('s').style; [s.width, s.height, s.left, s.top, s.paddingLeft,"
                         " s.textAlign, s.color, s._scaleY].join()"),
              "200px,100px,4px,,3px,center,#ff0000,3");
    EXPECT_EQ(evalString("var p = document.getElementById('plain').style; p.width + '|' + p.left"), "|");
    EXPECT_EQ(evalString("(s.owner === document.getElementById('s')) + ' ' + typeof s.tellOwner + ' ' +"
                         " typeof s.accumulate + ' ' + (Object.getPrototypeOf(s) === Object.getPrototypeOf(p))"),
              "true function function true");
}

// As a browser's, a script that ran its own text hears no load: only a file loads.
TEST_F(WebDocumentTest, AScriptElementRunsWhenItGetsItsTextAfterBeingAppended) {
    startAdapter("<body></body>");
    eval("var s = document.createElement('script'); s.addEventListener('load', function () { note('load event'); });"
         "s.onload = function () { note('onload'); };"
         "document.body.appendChild(s); note('appended'); s.innerHTML = 'note(\"ran\")'; note('set');"
         "setTimeout(function () { note('later'); }, 0);");
    std::string seen = notes();
    EXPECT_EQ(seen, "appended|ran|set");
    for (int frames = 0; frames < 100 && seen.find("later") == std::string::npos; ++frames) {
        frame();
        const std::string more = notes();
        if (!more.empty()) seen += "|" + more;
    }
    EXPECT_EQ(seen, "appended|ran|set|later");
}

// As a browser's, children and the element siblings see elements only, never the text between them.
TEST_F(WebDocumentTest, ChildrenAndElementSiblingsSkipText) {
    startAdapter("<body><div id='box'>a<p id='p1'></p>b<span id='s1'></span>c<i id='i1'></i>d</div></body>");
    const std::pair<const char*, const char*> cases[] = {
        {"var k = box.children; k.length + ' ' + k[0].id + ' ' + k[2].id + ' ' + k.item(1).id", "3 p1 i1 s1"},
        {"byId('p1').nextElementSibling.id + ' ' + byId('s1').nextElementSibling.id", "s1 i1"},
        {"byId('i1').previousElementSibling.id + ' ' + byId('s1').previousElementSibling.id", "s1 p1"},
        {"byId('i1').nextElementSibling + ' ' + byId('p1').previousElementSibling", "null null"},
        {"byId('p1').children.length + ' ' + document.createElement('div').nextElementSibling", "0 null"},
        {"box.appendChild(document.createElement('b')); box.children.length + ' ' + byId('i1').nextElementSibling.tagName",
         "4 B"},
    };
    eval("var box = document.getElementById('box'); function byId(id) { return document.getElementById(id); }");
    for (const auto& [expression, expected] : cases) EXPECT_EQ(evalString(expression), expected) << expression;
}

// children is one live list per element, as a browser's: read once, it follows the element's
// children as they change, so a page can empty a list by always taking its first item.
TEST_F(WebDocumentTest, ChildrenIsOneLiveList) {
    startAdapter("<body><ul id='ul'><li>1</li>x<li>2</li><li>3</li><li>4</li></ul></body>");
    const std::pair<const char*, const char*> cases[] = {
        {"var kids = ul.children; var was = kids.length; ul.appendChild(document.createElement('li'));"
         " JSON.stringify([was, kids.length, ul.children.length])",
         "[4,5,5]"},
        {"(ul.children === ul.children) + ' ' + (ul.children === document.createElement('ul').children)", "true false"},
        {"kids[4].tagName + ' ' + kids[5] + ' ' + kids.item(5) + ' ' + (4 in kids) + ' ' + (5 in kids) + ' ' +"
         " Array.prototype.map.call(kids, function (k) { return k.textContent; }).join()",
         "LI undefined null true false 1,2,3,4,"},
        {"var n = 0; while (kids.length) { ul.removeChild(kids[0]); ++n; }"
         " JSON.stringify([n, kids.item(0), ul.childNodes.length])",
         "[5,null,1]"},
        {"ul.innerHTML = '<b></b>t<i></i>'; kids.length + ' ' + kids[1].tagName + ' ' + Array.from(kids).length", "2 I 2"},
    };
    eval("var ul = document.getElementById('ul');");
    for (const auto& [expression, expected] : cases) EXPECT_EQ(evalString(expression), expected) << expression;
}

// A page that loops over many children by index, or walks them sibling to sibling, reads the tree
// once for the loop, not once a step: four thousand children are gone through in one test.
TEST_F(WebDocumentTest, LoopsOverManyChildrenGoThroughThemAll) {
    startAdapter("<body><div id='d'></div></body>");
    eval("var d = document.getElementById('d');"
         "for (var i = 0; i < 4000; ++i) { var c = document.createElement('p'); c.id = 'c' + i; d.appendChild(c);"
         " d.appendChild(document.createTextNode(' ')); }");
    EXPECT_EQ(evalString("var ids = 0; for (var i = 0; i < d.children.length; ++i) if (d.children[i].id === 'c' + i) ++ids;"
                         " var walked = 0; for (var e = d.children[0]; e; e = e.nextElementSibling) ++walked;"
                         " var back = 0; for (var e = d.children[3999]; e; e = e.previousElementSibling) ++back;"
                         " ids + ' ' + walked + ' ' + back"),
              "4000 4000 4000");
}

// A loop that changes an element's children and reads its children each step, as pages clear or
// grow a list, reads the tree's children about as often as it changes them, not once per change
// over all of them: the children listed grow with the count as the count does.
TEST_F(WebDocumentTest, LoopsChangingChildrenAndReadingThemEachStepStayLinear) {
    startAdapter("<body></body>");
    eval("function filled(n, tag) { var d = document.createElement('div'); document.body.appendChild(d);"
         "  for (var i = 0; i < n; ++i) { d.appendChild(document.createElement(tag)); d.appendChild(document.createTextNode(' ')); }"
         "  return d; }");
    const std::pair<const char*, const char*> loops[] = {
        {"clear first", "var d = filled(N, 'i'), k = d.children; while (k.length) d.removeChild(k[0]);"
                        " return [k.length, d.childNodes.length].join();"},
        {"clear last", "var d = filled(N, 'i'), k = d.children; while (k.length) d.removeChild(k[k.length - 1]);"
                       " return [k.length, d.childNodes.length].join();"},
        {"grow while indexing", "var d = filled(N, 'i'), same = 0; for (var i = 0; i < N; ++i) {"
                                " if (d.children[i].tagName === 'I') ++same; d.appendChild(document.createElement('b')); }"
                                " return [same, d.children.length, d.children[2 * N - 1].tagName].join();"},
        {"put first while indexing", "var d = filled(N, 'i');"
                                     " for (var i = 0; i < N; ++i) d.insertBefore(document.createElement('b'), d.children[0]);"
                                     " return [d.children[N - 1].tagName, d.children.length, d.children[N].tagName].join();"},
        {"move across", "var d = filled(N, 'i'), e = filled(0, 'i');"
                        " while (d.children.length) e.appendChild(d.children[d.children.length - 1]);"
                        " return [d.children.length, e.children.length, e.children[0].tagName].join();"},
        {"clear childNodes[0]", "var d = filled(N, 'i'), k = 0; while (d.childNodes.length) { d.removeChild(d.childNodes[0]); ++k; }"
                                " return [k, d.childNodes.length, d.children.length].join();"},
        {"clear firstChild", "var d = filled(N, 'i'), k = 0; while (d.firstChild) { d.removeChild(d.firstChild); ++k; }"
                             " return [k, d.childNodes.length, d.children.length].join();"},
        {"remove while walking", "var d = filled(N, 'i'), k = 0;"
                                 " for (var c = d.firstElementChild; c;) { var n = c.nextElementSibling; if (k++ % 2 === 0) d.removeChild(c); c = n; }"
                                 " return [k, 2 * d.children.length, 2 * d.childNodes.length, d.lastElementChild.tagName].join();"},
        {"remove while walking back", "var d = filled(N, 'i'), k = 0;"
                                      " for (var c = d.lastChild; c;) { var n = c.previousSibling; if (k++ % 2 === 0) d.removeChild(c); c = n; }"
                                      " return [k, 2 * d.children.length, 2 * d.childNodes.length, d.firstChild.tagName].join();"},
        {"move while reading a third", "var d = filled(N, 'i'), e = filled(0, 'i'), t = filled(N, 'i'), seen = 0;"
                                       " while (d.children.length) { seen += t.children.length + t.childNodes.length; e.appendChild(d.children[0]); }"
                                       " return [d.childNodes.length, e.children.length, seen / N].join();"},
    };
    const std::map<std::string, std::string> expected = {
        {"clear first", "0,N"}, {"clear last", "0,N"}, {"grow while indexing", "N,2N,B"},
        {"put first while indexing", "B,2N,I"}, {"move across", "0,N,I"}, {"clear childNodes[0]", "2N,0,0"},
        {"clear firstChild", "2N,0,0"}, {"remove while walking", "N,N,3N,I"}, {"remove while walking back", "2N,2N,2N,I"},
        {"move while reading a third", "N,N,3N"}};
    for (const auto& [name, loop] : loops) {
        std::vector<uint64_t> listed;
        for (const int n : {250, 500, 1000, 2000}) {
            const uint64_t before = document->childrenListed();
            std::string result = evalString("(function (N) { " + std::string(loop) + " })(" + std::to_string(n) + ")");
            listed.push_back(document->childrenListed() - before);
            std::string want = expected.at(name);
            for (const auto& [token, value] : {std::pair<std::string, int>{"3N", 3 * n}, {"2N", 2 * n}, {"N", n}})
                for (size_t at = want.find(token); at != std::string::npos; at = want.find(token, at))
                    want.replace(at, token.size(), std::to_string(value));
            EXPECT_EQ(result, want) << name << " " << n;
        }
        for (size_t i = 1; i < listed.size(); ++i)
            EXPECT_LE(listed[i], 2 * listed[i - 1] + 64) << name << ": " << listed[i] << " after " << listed[i - 1];
    }
}

// The children list changed in place follows every kind of change as reading the tree again does:
// appended, put before an element or a text, put last again, moved to another parent and back,
// taken out, refused.
TEST_F(WebDocumentTest, ChildrenChangedInPlaceMatchTheTree) {
    startAdapter("<body><div id='a'>x<p id='p0'></p>y<p id='p1'></p></div><div id='b'><p id='q0'></p></div></body>");
    eval("var a = document.getElementById('a'), b = document.getElementById('b'), made = 0;"
         "function fresh() { var e = document.createElement('span'); e.id = 's' + made++; return e; }"
         "function ids(list) { return Array.prototype.map.call(list, function (e) { return e.id; }).join(); }"
         "function tree(node) { return ids(node.$childNodes().filter(function (n) { return n.nodeType === 1; })); }"
         "function next(e) { return e && e.nextElementSibling ? e.nextElementSibling.id : '-'; }"
         "function check() { var ka = a.children, kb = b.children;"
         "  var cached = [ka.length, ids(ka), kb.length, ids(kb), next(ka[0])].join('|');"
         "  var read = [tree(a).split(',').filter(Boolean).length, tree(a), tree(b).split(',').filter(Boolean).length,"
         "              tree(b), tree(a).split(',')[1] || '-'].join('|');"
         "  return cached + ' / ' + read; }"
         "check();");
    const char* steps[] = {
        "a.appendChild(fresh())",
        "a.insertBefore(fresh(), document.getElementById('p1'))",
        "a.insertBefore(fresh(), a.childNodes[0])",
        "a.insertBefore(fresh(), a.childNodes[2])",
        "a.appendChild(a.children[0])",
        "a.insertBefore(a.children[3], a.children[1])",
        "b.appendChild(a.children[2])",
        "a.insertBefore(b.children[1], a.children[0])",
        "a.removeChild(a.children[1])",
        "a.appendChild(document.createTextNode('t'))",
        "try { a.children[0].appendChild(a) } catch (e) {}",
        "try { a.insertBefore(fresh(), b.children[0]) } catch (e) {}",
        "a.insertBefore(a.children[0], a.children[0])",
        "a.insertBefore(fresh(), null)",
        "b.removeChild(b.children[0]); a.appendChild(b)",
    };
    for (const char* step : steps) {
        const std::string seen = evalString(std::string(step) + "; check()");
        const size_t split = seen.find(" / ");
        ASSERT_NE(split, std::string::npos) << step << ": " << seen;
        const std::string cached = seen.substr(0, split), read = seen.substr(split + 3);
        EXPECT_EQ(cached, read) << step;
    }
}

// childNodes is one live list per node, as a browser's: the same object at each read, following
// the children as they change, with item, forEach, keys, entries and iteration as a browser's; the
// first, last and sibling members read the same children (the browser's answers).
TEST_F(WebDocumentTest, ChildNodesIsOneLiveListWithABrowsersMembers) {
    startAdapter("<body><div id='p'>a<b id='x'></b>c<i id='y'></i></div></body>");
    EXPECT_EQ(evalString(
        "var p = document.getElementById('p'), out = [];"
        "var kids = p.childNodes;"
        "out.push(kids === p.childNodes, kids.length, Array.isArray(kids), typeof kids.forEach, typeof kids.map);"
        "p.appendChild(document.createElement('u'));"
        "out.push(kids.length, kids[4].tagName, kids.item(4).tagName, kids.item(9), String(kids[9]));"
        "var seen = []; kids.forEach(function (n, i, l) { seen.push(i + ':' + (n.id || n.nodeValue || n.tagName) + (l === kids)); });"
        "out.push(seen.join(' '));"
        "var it = []; for (var n of kids) it.push(n.nodeName); out.push(it.join(' '));"
        "out.push(Array.prototype.slice.call(kids).length, Object.keys(kids).join(''), 'length' in kids, 2 in kids, 7 in kids);"
        "out.push(Array.from(kids.keys()).join(''), Array.from(kids.entries()).length);"
        "kids[0] = null; out.push(kids[0].nodeValue);"
        "out.push(p.firstChild.nodeValue, p.lastChild.tagName, p.firstElementChild.id, p.lastElementChild.tagName,"
        "         p.firstChild.nextSibling.id, p.lastChild.previousSibling.id, document.getElementById('x').previousSibling.nodeValue,"
        "         p.firstChild.previousSibling, p.lastChild.nextSibling, p.firstChild.firstChild,"
        "         document.createElement('div').firstElementChild);"
        "var visited = 0; p.childNodes.forEach(function (n) { ++visited; p.removeChild(n); }); out.push(visited, p.childNodes.length);"
        "out.join('|')"),
              "true|4|false|function|undefined|5|U|U||undefined|0:atrue 1:xtrue 2:ctrue 3:ytrue 4:Utrue|#text B #text I U|5|"
              "01234|true|true|false|01234|5|a|a|U|x|U|x|y|a|||||3|2");
}

// Random appends, insertions, removals, moves between parents, new markup and text, copies and
// walks, the lists a page reads checked after each step against the tree read anew: children,
// childNodes, first and last, and every node's siblings.
TEST_F(WebDocumentTest, ChildListsMatchAFreshReadAfterRandomChanges) {
    startAdapter("<body><div id='p0'>x<b id='b0'></b></div><div id='p1'></div><div id='p2'><i id='i0'></i>y</div></body>");
    eval("var seed = 12345; function rand(n) { seed = (seed * 1103515245 + 12345) % 2147483648; return seed % n; }"
         // The last parent is kept out of the page.
         "var parents = [0, 1, 2].map(function (i) { return document.getElementById('p' + i); }), made = 0;"
         "parents.push(document.createElement('div'));"
         "function name(n) { return n.nodeType === 1 ? n.id : '[' + n.nodeValue + ']'; }"
         "function names(list) { return Array.prototype.map.call(list, name).join(); }"
         "function pick(list) { return list.length ? list[rand(list.length)] : null; }"
         "function fresh() { var kind = rand(3); if (kind === 0) return document.createTextNode('t' + made++);"
         "  var e = document.createElement(kind === 1 ? 'b' : 'i'); e.id = 'e' + made++; return e; }"
         "function any() { var p = pick(parents); return pick(p.childNodes) || fresh(); }"
         "function step() { var p = pick(parents), op = rand(12);"
         "  if (op === 0) p.appendChild(fresh());"
         "  else if (op === 1) p.insertBefore(fresh(), pick(p.childNodes));"
         "  else if (op === 2) p.appendChild(any());"
         "  else if (op === 3) p.insertBefore(any(), pick(p.childNodes) || null);"
         "  else if (op === 4) { var c = pick(p.childNodes); if (c) p.removeChild(c); }"
         "  else if (op === 5) { var c = pick(p.children); if (c) p.insertBefore(c, c.nextElementSibling); }"
         "  else if (op === 6) { for (var c = p.firstChild; c;) { var n = c.nextSibling; if (rand(3) === 0) p.removeChild(c); c = n; } }"
         "  else if (op === 7) { for (var c = p.lastElementChild; c;) { var n = c.previousElementSibling;"
         "    if (rand(3) === 0) pick(parents).appendChild(c); c = n; } }"
         "  else if (op === 8 && rand(4) === 0) p.innerHTML = '<b id=\"h' + made++ + '\"></b>[h' + made++ + ']<i id=\"h' + made++ + '\"></i>';"
         "  else if (op === 9 && rand(4) === 0) p.textContent = 'c' + made++;"
         "  else if (op === 10) { var c = pick(p.childNodes); if (c) { var copy = c.cloneNode(true); if (copy.id) copy.id = 'k' + made++;"
         "    else copy.data = 'k' + made++; p.insertBefore(copy, pick(p.childNodes)); } }"
         "  else if (op === 11) { var c = pick(p.childNodes); if (c && c.nextSibling) p.insertBefore(c.nextSibling, c); }"
         "}"
         "function read(p) { var out = [names(p.children), names(p.childNodes), p.childNodes.length, p.children.length];"
         "  [p.firstChild, p.lastChild, p.firstElementChild, p.lastElementChild].forEach(function (n) { out.push(n ? name(n) : '-'); });"
         "  for (var c = p.firstChild; c; c = c.nextSibling) out.push([c.nextSibling, c.previousSibling, c.nextElementSibling,"
         "    c.previousElementSibling].map(function (n) { return n ? name(n) : n === undefined ? 'u' : '-'; }).join(':'));"
         "  return out.join('|'); }"
         "function anew(p) { var nodes = p.$childNodes(), elements = nodes.filter(function (n) { return n.nodeType === 1; });"
         "  var out = [names(elements), names(nodes), nodes.length, elements.length];"
         "  function at(list, i) { return i >= 0 && i < list.length ? name(list[i]) : '-'; }"
         "  out.push(at(nodes, 0), at(nodes, nodes.length - 1), at(elements, 0), at(elements, elements.length - 1));"
         "  nodes.forEach(function (c, i) { var e = elements.indexOf(c), k;"
         "    var next = '-', previous = '-';"
         "    for (k = i + 1; k < nodes.length; ++k) if (nodes[k].nodeType === 1) { next = name(nodes[k]); break; }"
         "    for (k = i - 1; k >= 0; --k) if (nodes[k].nodeType === 1) { previous = name(nodes[k]); break; }"
         "    out.push([at(nodes, i + 1), at(nodes, i - 1), c.nodeType === 1 ? next : 'u', c.nodeType === 1 ? previous : 'u'].join(':')); });"
         "  return out.join('|'); }");
    for (int i = 0; i < 400; ++i) {
        const std::string seen = evalString("step(); parents.map(function (p) { return read(p) + ' / ' + anew(p); }).join(' // ')");
        for (size_t at = 0, end; at < seen.size(); at = end + 4) {
            end = std::min(seen.find(" // ", at), seen.size());
            const std::string part = seen.substr(at, end - at);
            const size_t split = part.find(" / ");
            ASSERT_NE(split, std::string::npos) << i << ": " << part;
            ASSERT_EQ(part.substr(0, split), part.substr(split + 3)) << "step " << i;
        }
    }
}

// A script made empty runs the first text or address it gets while in the document, as a browser's,
// by whichever member gives it; text given while it is out of the document waits for its insertion,
// and once it ran, new text and a new insertion run nothing.
TEST_F(WebDocumentTest, AnEmptyScriptRunsTheFirstTextItGetsInTheDocumentAndNeverAgain) {
    startAdapter("<body><div id='a'></div><div id='b'></div></body>");
    eval("larch_native.loadResource = function (url) { note('fetch ' + url); };"
         "var a = document.getElementById('a'), b = document.getElementById('b');"
         "var t = document.createElement('script'); a.appendChild(t); t.text = 'note(\"text\")';"
         "t.text = 'note(\"text again\")'; b.appendChild(t);"
         "var c = document.createElement('script'); a.appendChild(c); c.textContent = 'note(\"textContent\")';"
         "c.textContent = 'note(\"textContent again\")'; a.removeChild(c); b.appendChild(c);"
         "var h = document.createElement('script'); a.appendChild(h); h.innerHTML = 'note(\"innerHTML\")';"
         "var blank = document.createElement('script'); a.appendChild(blank); blank.text = '';"
         "blank.text = 'note(\"after empty text\")';"
         "var away = document.createElement('script'); a.appendChild(away); a.removeChild(away);"
         "away.text = 'note(\"away\")'; note('inserting'); b.appendChild(away); away.text = 'note(\"away again\")';"
         "var s = document.createElement('script'); a.appendChild(s); s.textContent = 'note(\"then src\")';"
         "s.src = 'late.js';");
    EXPECT_EQ(notes(), "text|textContent|innerHTML|after empty text|inserting|away|then src");
}

// A script's text is its text children's data, in order, as they are when it starts: a text put in
// before another comes first, a text taken out does not run, and a text changed before the script
// starts runs as changed, as a browser's.
TEST_F(WebDocumentTest, AScriptRunsItsTextChildrenAsTheyAreWhenItStarts) {
    startAdapter("<body><div id='box'></div></body>");
    struct Case {
        const char* steps;  // s is a script made by the page, t(text) a new text node
        const char* ran;
    };
    const Case cases[] = {
        {"var second = t('note(window.o1.join());'); s.appendChild(second); s.insertBefore(t(\"window.o1 = ['a'];\"), second);",
         "a"},
        {"var gone = t(\"note('removed');\"); s.appendChild(gone); s.appendChild(t(\"note('kept');\")); s.removeChild(gone);",
         "kept"},
        {"var changed = t(\"note('old');\"); s.appendChild(changed); changed.data = \"note('new');\";", "new"},
        {"s.text = \"note('given'\"; s.appendChild(t(');'));", "given"},
        {"s.appendChild(t(\"note('a');\")); s.text = \"note('replaced');\";", "replaced"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        eval(std::string("var s = document.createElement('script');"
                         "function t(text) { return document.createTextNode(text); }"
                         "window.onerror = function (message) { note('onerror ' + message); };") +
             c.steps + "document.getElementById('box').appendChild(s); window.onerror = null;");
        EXPECT_EQ(notes(), c.ran);
    }
    // One already in the document runs its text children as they are when the first one is put in.
    eval("var p = document.createElement('script'); document.getElementById('box').appendChild(p);"
         "var first = document.createTextNode(\"note('first');\"); p.appendChild(first);"
         "first.data = \"note('again');\"; p.appendChild(document.createTextNode(\"note('later');\"));");
    EXPECT_EQ(notes(), "first");
}

// A script in a tree outside the document, given its text or address before or after it was placed
// there, waits: it starts when the tree is put into the document, in tree order, once; one taken
// out of the tree before then does not start with it.
TEST_F(WebDocumentTest, AScriptInATreeOutsideTheDocumentStartsWhenTheTreeIsPutIn) {
    startAdapter("<body></body>");
    eval("larch_native.loadResource = function (url) { note('fetch ' + url); };"
         "var div = document.createElement('div'), inner = document.createElement('p');"
         "var before = document.createElement('script'); before.text = 'note(\"before ran\")';"
         "div.appendChild(before); note('appended');"
         "var after = document.createElement('script'); div.insertBefore(inner, before); inner.appendChild(after);"
         "after.text = 'note(\"after ran\")'; note('text set');"
         "var src = document.createElement('script'); div.appendChild(src); src.src = 'q.js'; note('src set');"
         "var gone = document.createElement('script'); div.appendChild(gone); gone.text = 'note(\"FAULT taken out\")';"
         "div.removeChild(gone);"
         "var outer = document.createElement('div'); outer.appendChild(div); note('nested');"
         "document.body.appendChild(outer); note('put in');"
         "document.body.removeChild(outer); document.body.appendChild(outer); note('again');");
    EXPECT_EQ(notes(), "appended|text set|src set|nested|after ran|before ran|fetch q.js|put in|again");
}

// Scripts that waited in trees the page then took them out of hold no place among those waiting: a
// page that did so thousands of times still has its next detached script run when put in.
TEST_F(WebDocumentTest, ScriptsTakenOutOfTheirTreesStopWaiting) {
    startAdapter("<body></body>");
    eval("for (var i = 0; i < 5000; ++i) { var d = document.createElement('div'), s = document.createElement('script');"
         " d.appendChild(s); s.text = 'note(\"dropped\")'; d.removeChild(s); }"
         "var last = document.createElement('div'), k = document.createElement('script'); last.appendChild(k);"
         "k.text = 'note(\"kept\")'; document.body.appendChild(last);");
    EXPECT_EQ(notes(), "kept");
}

// Trees the page built with a script in them and then dropped (never put in, never emptied) do not
// keep later detached scripts from running: the page's newest trees still run when put in.
TEST_F(WebDocumentTest, DroppedDetachedTreesDoNotStopLaterScripts) {
    startAdapter("<body></body>");
    eval("for (var i = 0; i < 20000; ++i) { var d = document.createElement('div'), s = document.createElement('script');"
         " d.appendChild(s); s.text = 'note(\"dropped\")'; }"
         "for (var j = 0; j < 3; ++j) { var last = document.createElement('div'), k = document.createElement('script');"
         " last.appendChild(k); k.text = 'note(\"kept ' + j + '\")'; window['tree' + j] = last; }"
         "document.body.appendChild(tree1); document.body.appendChild(tree0); document.body.appendChild(tree2);");
    EXPECT_EQ(notes(), "kept 1|kept 0|kept 2");
}

// Scripts waiting in trees the page dropped are not looked at when other nodes are put into the
// document: each insertion goes through the inserted tree only. The visits are counted where the
// adapter asks its sets about a dropped script; a tree kept aside still runs its script after.
TEST_F(WebDocumentTest, InsertionsLookOnlyAtTheInsertedTreeForWaitingScripts) {
    startAdapter("<body></body>");
    eval("var dropped = new Map(), visits = 0, has = Set.prototype.has, weakHas = WeakSet.prototype.has;"
         "Set.prototype.has = function (value) { if (dropped.has(value)) ++visits; return has.call(this, value); };"
         "WeakSet.prototype.has = function (value) { if (dropped.has(value)) ++visits; return weakHas.call(this, value); };"
         "for (var i = 0; i < 1000; ++i) { var d = document.createElement('div'), s = document.createElement('script');"
         " d.appendChild(s); s.text = 'note(\"dropped\")'; dropped.set(s, true); }"
         "var kept = document.createElement('div'), k = document.createElement('script'); kept.appendChild(k);"
         "k.text = 'note(\"kept\")'; visits = 0;"
         "for (var j = 0; j < 500; ++j) { var p = document.createElement('p'); p.appendChild(document.createElement('b'));"
         " document.body.appendChild(p); }"
         "note('visits ' + visits); Set.prototype.has = has; WeakSet.prototype.has = weakHas; document.body.appendChild(kept);");
    EXPECT_EQ(notes(), "visits 0|kept");
}

// A script element runs once however often it is put into the document, as a browser's: moved,
// re-inserted, its source set again, or the page's own moved.
TEST_F(WebDocumentTest, AScriptElementRunsOnceHoweverOftenItIsInserted) {
    sources["lib.js"] = "note('lib')";
    startAdapter("<body><div id='a'></div><div id='b'></div><script id='page' src='lib.js'></script></body>");
    answerScript("lib.js");
    eval("larch_native.loadResource = function (url) { note('fetch ' + url); };"
         "var a = document.getElementById('a'), b = document.getElementById('b');"
         "var t = document.createElement('script'); t.text = 'note(\"text ran\")';"
         "a.appendChild(t); b.appendChild(t); a.insertBefore(t, null);"
         "var s = document.createElement('script'); s.src = ' r.js\\n'; a.appendChild(s); b.appendChild(s);"
         "s.src = 'r2.js'; a.appendChild(s);"
         "b.appendChild(document.getElementById('page'));"
         "var late = document.createElement('script'); a.appendChild(late); late.src = 'late.js';"
         "late.src = 'again.js'; b.appendChild(late);");
    EXPECT_EQ(notes(), "lib|text ran|fetch r.js|fetch late.js");
    EXPECT_TRUE(waiting.empty());
}

// A script given an empty address or one of blanks only, before or after its insertion, requests
// nothing (not the page's own address) and hears "error", as a browser's.
TEST_F(WebDocumentTest, AScriptWhoseAddressIsBlankFailsWithoutARequest) {
    startAdapter("<body><div id='a'></div></body>");
    eval("larch_native.loadResource = function (url) { note('fetch ' + url); };"
         "var a = document.getElementById('a');"
         "var s = document.createElement('script'); s.onerror = function () { note('error'); }; s.src = '  \\n';"
         "a.appendChild(s);"
         "var u = document.createElement('script'); a.appendChild(u); u.onerror = function () { note('late error'); };"
         "u.src = ' ';"
         // An empty address fails too, and the text of a script with an address does not run.
         "var e = document.createElement('script'); e.onerror = function () { note('empty error'); };"
         "e.text = 'note(\"text of a script with an address\")'; e.src = ''; a.appendChild(e);");
    frame();
    frame();
    EXPECT_EQ(notes(), "error|late error|empty error");
}

// A script of the page whose address is empty or blank hears "error" in a later task, one whose load
// fails hears it where the parser stands, as a browser's, and the page goes on; no request is made
// for the first two.
TEST_F(WebDocumentTest, APageScriptWithoutAnAddressOrWhoseLoadFailsHearsError) {
    startAdapter("<body><script src='  ' onerror=\"note('blank ' + event.type)\"></script>"
                 "<script>note('between')</script>"
                 "<script src='' onerror=\"note('empty ' + this.getAttribute('src').length)\"></script>"
                 "<script src='missing.js' onerror=\"note('missing ' + event.type)\" onload=\"note('load')\"></script>"
                 "<script>note('after')</script></body>");
    EXPECT_EQ(notes(), "between");
    frame();
    EXPECT_EQ(notes(), "blank error|empty 0");
    ASSERT_EQ(waiting.size(), 1u);
    std::unique_ptr<ScriptLoadContinuation> missing = std::move(waiting.front());
    waiting.clear();
    missing->failed(R"({"url":"missing.js","code":404})");
    EXPECT_EQ(notes(), "missing error|after");
}

// As in a browser, a window listener for the capture phase hears the error of a page script whose
// load failed before the script does, with the script as the target; an event of an element outside
// the document does not reach it, and only a removal for the capture phase takes it away.
TEST_F(WebDocumentTest, AWindowCaptureListenerHearsAnElementsErrorFirst) {
    startAdapter("<head><script>"
                 "function captured(e) { note('capture ' + (e.target === window ? 'window' : e.target.tagName) +"
                 "  ' ' + (this === window)); }"
                 "addEventListener('error', captured, true);"
                 "addEventListener('error', function (e) { if (e.target !== window) note('bubbled'); });"
                 "</script></head>"
                 "<body><div id='box'></div>"
                 "<script src='missing.js' onerror=\"note('script ' + event.target.tagName)\"></script>"
                 "<script>note('after')</script></body>");
    ASSERT_EQ(waiting.size(), 1u);
    std::unique_ptr<ScriptLoadContinuation> missing = std::move(waiting.front());
    waiting.clear();
    missing->failed(R"({"url":"missing.js","code":404})");
    EXPECT_EQ(notes(), "capture SCRIPT true|script SCRIPT|after");
    eval("var loose = document.createElement('div'); loose.dispatchEvent(new Event('error'));"
         "var placed = document.createElement('span'); document.getElementById('box').appendChild(placed);"
         "placed.dispatchEvent(new Event('error'));");
    EXPECT_EQ(notes(), "capture SPAN true");
    eval("removeEventListener('error', captured); placed.dispatchEvent(new Event('error'));");
    EXPECT_EQ(notes(), "capture SPAN true");
    eval("removeEventListener('error', captured, { capture: true }); placed.dispatchEvent(new Event('error'));");
    EXPECT_EQ(notes(), "");
    // A canvas, whose members pass on to the shared ones, takes the flag away with the listener too.
    eval("var c = document.createElement('canvas'); document.getElementById('box').appendChild(c);"
         "function heard() { note('canvas'); }"
         "c.addEventListener('error', heard, true); c.removeEventListener('error', heard, true);"
         "c.dispatchEvent(new Event('error'));");
    EXPECT_EQ(notes(), "");
}

// As in a browser, an element's 'load' never reaches the window: a window capture listener for
// 'load', the old way to start a game, hears the page's load alone, after every page script ran,
// and not a script's or a later one's load; an element's other events still pass it.
TEST_F(WebDocumentTest, AWindowCaptureLoadListenerHearsOnlyThePagesLoad) {
    sources["http://game.test/game.js"] = "var GAME = 'ready';";
    startAdapter("<head><script>"
                 "addEventListener('load', function (e) { note('load ' + (e.target === window ? 'window' :"
                 "  e.target === document ? 'document' : e.target.tagName) + ' ' + typeof GAME); }, true);"
                 "addEventListener('canplaythrough', function (e) { note('capture ' + e.target.tagName); }, true);"
                 "</script><script src='game.js' onload=\"note('script load')\"></script></head>"
                 "<body><div id='box'></div></body>");
    answerScript("http://game.test/game.js");
    // The page's load comes after the script's, in a later timer update.
    ASSERT_TRUE(pumpUntil([&] { frame(); },
                           [&] { return evalNumber("out.indexOf('load window string')") >= 0; }));
    EXPECT_EQ(notes(), "script load|load window string");
    eval("var placed = document.createElement('span'); document.getElementById('box').appendChild(placed);"
         "placed.dispatchEvent(new Event('load')); placed.dispatchEvent(new Event('canplaythrough'));");
    EXPECT_EQ(notes(), "capture SPAN");
}

// A script's address is its attribute, however it is given: the member writes it as text (null too)
// and reads it resolved against the page, and setAttribute on a script in the document starts it,
// as a browser's.
TEST_F(WebDocumentTest, AScriptsAddressIsItsAttributeHoweverItIsGiven) {
    startAdapter("<body><div id='a'></div></body>");
    eval("larch_native.launch('http://game.test/dir/index.html');"
         "larch_native.loadResource = function (url) { note('fetch ' + url); };"
         "var a = document.getElementById('a');"
         "function seen(s) { return JSON.stringify(s.src) + ' ' + JSON.stringify(s.getAttribute('src')); }"
         "var f = document.createElement('script'); a.appendChild(f); f.setAttribute('src', 'f.js');"
         "note('f ' + seen(f));"
         "var g = document.createElement('script'); note('fresh ' + seen(g)); a.appendChild(g); g.src = 'e.js?g';"
         "note('g ' + seen(g));"
         "var h = document.createElement('script'); h.src = '  '; note('blank ' + seen(h));"
         "var n = document.createElement('script'); n.src = null; a.appendChild(n);"
         "var u = document.createElement('script'); u.src = undefined; a.appendChild(u);");
    EXPECT_EQ(notes(),
              "fetch f.js|f \"http://game.test/dir/f.js\" \"f.js\"|fresh \"\" null|fetch e.js?g|"
              "g \"http://game.test/dir/e.js?g\" \"e.js?g\"|blank \"http://game.test/dir/index.html\" \"  \"|"
              "fetch null|fetch undefined");
}

// The window's load waits for the scripts the page's scripts started, as a browser's, until each has
// run or failed, however it ends; one started after the load does not hold it.
TEST_F(WebDocumentTest, ThePagesLoadWaitsForTheScriptsItsScriptsStarted) {
    startAdapter("<body><script>"
                 "var loads = [];"
                 "larch_native.loadResource = function (url, listener) { note('fetch ' + url); loads.push(listener); };"
                 "addEventListener('load', function () {"
                 " note('window load ' + document.readyState);"
                 " var late = document.createElement('script'); late.src = 'late.js'; document.body.appendChild(late); });"
                 "['e.js', 'f.js'].forEach(function (name) {"
                 " var s = document.createElement('script'); s.src = name;"
                 " s.onerror = function () { note(name + ' error'); }; document.body.appendChild(s); });"
                 "</script></body>");
    frame();
    EXPECT_EQ(notes(), "fetch e.js|fetch f.js");
    eval("loads[0].onError('{\"url\":\"e.js\",\"code\":404}');");
    EXPECT_EQ(notes(), "e.js error");
    eval("loads[1].onTimeout('{\"url\":\"f.js\"}');");
    EXPECT_EQ(notes(), "f.js error|window load complete|fetch late.js");
    eval("loads[2].onError('{\"url\":\"late.js\",\"code\":404}');");
    EXPECT_EQ(notes(), "");
}

// Scripts the page made with async set false run in the order they were put in, whatever order their
// answers come in, a failed one hearing "error" in its turn; an async one (the default) runs as its
// answer comes, as a browser's.
TEST_F(WebDocumentTest, ScriptsMadeNotAsyncRunInTheOrderTheyWerePutIn) {
    startAdapter("<body></body>", "larch_native.require = function (url) { note('ran ' + url); };");
    eval("var loads = {}; larch_native.loadResource = function (url, listener) { loads[url] = listener; };"
         "function answer(url, code) { loads[url].onHeader('', code); loads[url].onSuccess(url); }"
         "function add(url, async) { var s = document.createElement('script'); note(url + ' ' + s.async);"
         " if (!async) s.async = false; s.src = url; s.onload = function () { note(url + ' load'); };"
         " s.onerror = function () { note(url + ' error'); }; document.body.appendChild(s); return s; }"
         "add('slow.js', false); add('fast.js', false); add('any.js', true); add('bad.js', false);"
         "add('', false); add('lost.js', false);");
    EXPECT_EQ(notes(), "slow.js true|fast.js true|any.js true|bad.js true| true|lost.js true");
    // One that names no file fails at once, not in its turn after the slow one before it.
    std::string heard;
    for (int frames = 0; frames < 100 && heard.empty(); ++frames) {
        frame();
        heard = notes();
    }
    EXPECT_EQ(heard, " error");
    eval("answer('fast.js', 200); answer('any.js', 200); loads['bad.js'].onError('{\"url\":\"bad.js\",\"code\":0}');"
         "answer('lost.js', 404);");
    EXPECT_EQ(notes(), "ran any.js|any.js load");
    eval("answer('slow.js', 200);");
    EXPECT_EQ(notes(), "ran slow.js|slow.js load|ran fast.js|fast.js load|bad.js error|lost.js error");
    // The member and the attribute say the same.
    EXPECT_EQ(evalString("var s = document.createElement('script'); s.async = false; var a = [s.async, s.hasAttribute('async')];"
                         "s.setAttribute('async', ''); a.push(s.async); s.removeAttribute('async'); a.push(s.async);"
                         "s.async = true; a.push(s.getAttribute('async')); a.join()"),
              "false,false,true,false,");
}

// A script of the page whose file loaded hears "load" after it ran and before the page goes on,
// through its onload attribute and a listener an earlier script added.
TEST_F(WebDocumentTest, APageScriptWhoseFileLoadedHearsLoadBeforeThePageGoesOn) {
    sources["ok.js"] = "note('ran'); document.getElementById('ok').addEventListener('load', "
                       "function (e) { note('listener ' + e.type); });";
    sources["thr.js"] = "throw new Error('boom')";
    startAdapter("<body><script id='ok' src='ok.js' onload=\"note('attr ' + event.type + ' ' + (this.id))\"></script>"
                 "<script>note('after ok')</script>"
                 "<script src='thr.js' onload=\"note('thr load')\" onerror=\"note('thr error')\"></script>"
                 "<script>note('after thr')</script></body>");
    answerScript("ok.js");
    EXPECT_EQ(notes(), "ran|attr load ok|listener load|after ok");
    answerScript("thr.js");
    EXPECT_EQ(notes(), "thr load|after thr");
}

// document.currentScript is the script element whose code runs, as a browser's: the page's inline
// and external ones, one a script wrote, those a script made; the writer's again once the written
// one ended; null in timers, handlers and after.
TEST_F(WebDocumentTest, TheCurrentScriptIsTheElementWhoseCodeRuns) {
    sources["ext.js"] = "note('ext ' + document.currentScript.id)";
    startAdapter("<body><script id='p1'>note('inline ' + document.currentScript.id);"
                 "document.write('<script id=\"w\">note(\"written \" + document.currentScript.id)<\\/script>');"
                 "document.getElementById('w'); note('back ' + document.currentScript.id);"
                 "setTimeout(function () { note('timer ' + document.currentScript); }, 0);</script>"
                 "<script id='p2' src='ext.js' onload=\"note('onload ' + document.currentScript)\"></script></body>",
                 "larch_native.require = function (url) { note('ran ' + url + ' ' + document.currentScript.id); };");
    EXPECT_EQ(notes(), "inline p1|written w|back p1");
    answerScript("ext.js");
    EXPECT_EQ(notes(), "ext p2|onload null");
    eval("larch_native.loadResource = function (url, listener) { listener.onHeader('', 200); listener.onSuccess(url); };"
         "var m = document.createElement('script'); m.id = 'm1'; m.text = 'note(\"made \" + document.currentScript.id)';"
         "document.body.appendChild(m); note('after ' + document.currentScript);"
         "var e = document.createElement('script'); e.id = 'm2'; e.src = 'e.js';"
         "e.onload = function () { note('made onload ' + document.currentScript); }; document.body.appendChild(e);");
    EXPECT_EQ(notes(), "made m1|after null|ran e.js m2|made onload null");
    frame();
    EXPECT_EQ(notes(), "timer null");
}

// The members pages reach for on elements and the document where a browser has them: click() with
// an anchor's download default, the viewport's size on the document element and the body, the
// title.
TEST_F(WebDocumentTest, ClickClientSizesAndTitleAnswerAsInABrowser) {
    startAdapter("<head><title> The\n game </title></head><body><div id='d'></div></body>");
    eval("larch_native.saveToFile = function (name, href) { note('save ' + name + ' ' + href); return true; };"
         "var link = document.createElement('a'); link.download = 'shot.png'; link.href = 'data:x';"
         "link.addEventListener('click', function (e) { note('heard ' + e.type); }); link.click();"
         "var plain = document.createElement('a'); plain.href = 'next.html'; plain.click();"
         "var div = document.getElementById('d'); div.onclick = function () { note('div onclick'); }; div.click();");
    EXPECT_EQ(notes(), "heard click|save shot.png data:x|div onclick");
    eval("window.innerWidth = 320; window.innerHeight = 480;");
    struct Case {
        const char* query;
        const char* expected;
    };
    const Case cases[] = {
        {"[document.documentElement.clientWidth, document.documentElement.clientHeight].join()", "320,480"},
        {"[document.body.clientWidth, document.body.clientHeight].join()", "320,480"},
        {"var sized = document.getElementById('d'); sized.style.width = '40px';"
         " [sized.clientWidth, sized.clientHeight].join()",
         "40,0"},
        {"document.title", "The game"},
        {"document.title = 'Level 2'; document.title", "Level 2"},
    };
    for (const Case& c : cases) EXPECT_EQ(evalString(c.query), c.expected) << c.query;
}

// The element members browser pages use most, over the engine's attributes and children.
TEST_F(WebDocumentTest, ElementsHaveTheirIdTagTypeTextAndClassList) {
    startAdapter("<body><div id='d' class='a  b'>hi <b>there</b><i></i>!</div></body>");
    struct Case {
        const char* query;
        const char* expected;
    };
    const Case cases[] = {
        {"var d = document.getElementById('d'); [d.id, d.tagName, d.nodeName, d.nodeType, d.className].join('|')",
         "d|DIV|DIV|1|a  b"},
        {"var t = d.childNodes[0]; [t.nodeType, t.nodeName, t.textContent].join('|')", "3|#text|hi "},
        {"d.textContent + '|' + document.body.textContent", "hi there!|hi there!"},
        {"[document.nodeType, document.nodeName, document.textContent].join('|')", "9|#document|"},
        {"var c = d.classList; [c.length, c.contains('b'), c.contains('a b'), c.item(1)].join()", "2,true,false,b"},
        {"c.add('x', 'a'); c.remove('b'); [c.toggle('y'), c.toggle('x'), d.className].join()", "true,false,a y"},
        {"d.id = 'e'; d.className = 'k'; [d.getAttribute('id'), d.getAttribute('class'),"
         " document.getElementById('e') === d].join()",
         "e,k,true"},
        {"var made = document.createElement('canvas'); [made.tagName, made.id, made.className, made.classList.length]"
         ".join('|')",
         "CANVAS|||0"},
        {"d.textContent = 'kept'; d.textContent", "kept"},
    };
    for (const Case& c : cases) EXPECT_EQ(evalString(c.query), c.expected) << c.query;
}

// innerHTML and textContent read and replace an element's children as a browser's do: markup is
// parsed as the page is, a script in it does not run, and queries see the new children.
TEST_F(WebDocumentTest, InnerHTMLAndTextContentReplaceTheChildren) {
    startAdapter("<body><div id='d' class='a'>hi <b title='x&quot;y'>there</b><br>&amp;<!--c--></div></body>");
    struct Case {
        const char* query;
        const char* expected;
    };
    const Case cases[] = {
        {"var d = document.getElementById('d'); d.innerHTML",
         "hi <b title=\"x&quot;y\">there</b><br>&amp;<!--c-->"},
        {"d.innerHTML = '<p id=\"p\">one<i>two</i></p><span>3 &lt; 4</span><script>note(\"ran\")</script>';"
         " [d.childNodes.length, document.getElementById('p').tagName, d.textContent].join('|')",
         "3|P|onetwo3 < 4note(\"ran\")"},
        {"document.getElementById('p').parentNode === d", "true"},
        {"d.innerHTML", "<p id=\"p\">one<i>two</i></p><span>3 &lt; 4</span><script>note(\"ran\")</script>"},
        {"d.textContent = 'a <b> & c'; [d.childNodes.length, d.innerHTML, d.textContent].join('|')",
         "1|a &lt;b&gt; &amp; c|a <b> & c"},
        {"[document.getElementById('p'), d.childNodes[0].nodeValue].join('|')", "|a <b> & c"},
        {"d.textContent = ''; d.childNodes.length + '|' + d.innerHTML", "0|"},
        {"d.innerHTML = null; d.innerHTML = '<div><div><div id=\"deep\">x</div></div></div>';"
         " document.getElementById('deep').textContent",
         "x"},
        {"var made = document.createElement('div'); made.innerHTML = '<canvas id=\"c\"></canvas>text';"
         " [made.childNodes.length, made.childNodes[0].tagName, document.getElementById('c')].join('|')",
         "2|CANVAS|"},
        {"document.body.appendChild(made); document.getElementById('c') === made.childNodes[0]", "true"},
        {"var t = made.childNodes[1]; t.textContent = 'changed'; made.innerHTML", "<canvas id=\"c\"></canvas>changed"},
        {"made.innerHTML = '<game-view level=\"2\">x</game-view>'; made.innerHTML + '|' + made.childNodes[0].tagName +"
         " '|' + document.createElement('My-Panel').tagName",
         "<game-view level=\"2\">x</game-view>|GAME-VIEW|MY-PANEL"},
        // In an attribute, angle brackets are written as references too.
        {"made.innerHTML = '<i title=\"1<2>0 &amp; &quot;\">x</i>'; made.childNodes[0].setAttribute('alt', '<b>');"
         " made.innerHTML",
         "<i title=\"1&lt;2&gt;0 &amp; &quot;\" alt=\"&lt;b&gt;\">x</i>"},
    };
    for (const Case& c : cases) EXPECT_EQ(evalString(c.query), c.expected) << c.query;
    EXPECT_EQ(notes(), "") << "a script given through innerHTML does not run";
}

// dataset is a map over the data-* attributes, their names camel-cased, as a browser's.
TEST_F(WebDocumentTest, DatasetReadsAndWritesTheDataAttributes) {
    startAdapter("<body><div id='d' data-level='3' data-max-score='10' title='t'></div></body>");
    struct Case {
        const char* query;
        const char* expected;
    };
    const Case cases[] = {
        {"var d = document.getElementById('d'); [d.dataset.level, d.dataset.maxScore, d.dataset.title].join('|')",
         "3|10|"},
        {"JSON.stringify(d.dataset) + '|' + Object.keys(d.dataset).join()", "{\"level\":\"3\",\"maxScore\":\"10\"}|level,maxScore"},
        {"d.dataset.bestTime = 12; d.getAttribute('data-best-time') + '|' + ('bestTime' in d.dataset)", "12|true"},
        {"delete d.dataset.level; [d.getAttribute('data-level'), d.dataset.level, 'level' in d.dataset].join('|')",
         "||false"},
        {"d.setAttribute('data-x-y', 'z'); d.dataset.xY + '|' + (d.dataset === d.dataset)", "z|true"},
        // Only the camel-cased names are the map's; it is still an object, and a dashed name before a
        // lower-case letter cannot be written.
        {"['x-y' in d.dataset, 'xY' in d.dataset, d.dataset.hasOwnProperty('xY'), 'toString' in d.dataset,"
         " d.dataset['x-y'] === undefined].join('|')",
         "false|true|true|true|true"},
        {"var e; try { d.dataset['a-b'] = 1; e = 'set'; } catch (x) { e = x.name; } e + '|' + (d.getAttribute('data-a-b') === null)",
         "SyntaxError|true"},
        // Defining a value is writing it; an accessor cannot be defined. The map tells its class.
        {"Object.defineProperty(d.dataset, 'dp', {value: 'v', enumerable: true, configurable: true, writable: true});"
         " [d.getAttribute('data-dp'), d.dataset.dp, Object.keys(d.dataset).join()].join('|')",
         "v|v|maxScore,bestTime,xY,dp"},
        {"try { Object.defineProperty(d.dataset, 'acc', {get: function () { return 1; }}); e = 'defined'; }"
         " catch (x) { e = x.name; } e + '|' + d.getAttribute('data-acc')",
         "TypeError|null"},
        {"Object.prototype.toString.call(d.dataset) + '|' + String(d.dataset)", "[object DOMStringMap]|[object DOMStringMap]"},
        // A symbol is the object's own; the map cannot be closed to new names, and stays open.
        {"var sym = Symbol('k'); d.dataset[sym] = 3; [d.dataset[sym], Object.keys(d.dataset).length].join()", "3,4"},
        {"var refused = [];"
         "[Object.preventExtensions, Object.freeze, Object.seal].forEach(function (close) {"
         " try { close(d.dataset); refused.push('closed'); } catch (x) { refused.push(x.name); } });"
         "d.dataset.after = 'y'; [refused.join(), Object.isExtensible(d.dataset), Object.keys(d.dataset).join(),"
         " JSON.stringify(d.dataset).length > 2, d.getAttribute('data-after')].join('|')",
         "TypeError,TypeError,TypeError|true|maxScore,bestTime,xY,dp,after|true|y"},
    };
    for (const Case& c : cases) EXPECT_EQ(evalString(c.query), c.expected) << c.query;
}

TEST_F(WebDocumentTest, OnlyJavaScriptTypesRunAndOtherScriptsAreDataForThePage) {
    startAdapter(
        "<body>"
        "<script type='x-shader/x-vertex' id='vs'>attribute vec4 p;\nnote('shader ran');</script>"
        "<script type='application/json' id='data'>{\"a\":1}</script>"
        "<script type='text/template' src='template.js'></script>"
        "<script type='text/javascript'>note('text/javascript')</script>"
        "<script type=' Application/JavaScript '>note('application/javascript')</script>"
        "<script type='module'>note('module')</script>"
        "<script type=''>note('empty type')</script>"
        "<script language='JavaScript'>note('language')</script>"
        "<script language='vbscript'>note('vbscript ran')</script>"
        "<script>var vs = document.getElementById('vs'); note(vs.text); note(vs.textContent === vs.text);"
        "note(vs.innerHTML === vs.text); note(document.getElementById('data').text);</script>"
        "</body>");
    EXPECT_TRUE(waiting.empty()) << "a data block's src is never loaded";
    EXPECT_EQ(notes(),
              "text/javascript|application/javascript|module|empty type|language|attribute vec4 p;\nnote('shader ran');|"
              "true|true|{\"a\":1}");
    // Scripts made by a page follow the same rule; moving a parsed script does not run it again.
    eval("var plain = document.createElement('script'); plain.type = 'text/plain'; plain.text = 'note(\"plain ran\")';"
         "document.body.appendChild(plain);"
         "var code = document.createElement('script'); code.text = 'note(\"code ran\")'; document.body.appendChild(code);"
         "document.body.appendChild(document.getElementsByTagName('script')[3]); note(plain.text);");
    EXPECT_EQ(notes(), "code ran|note(\"plain ran\")");
}

// A script's type is its attribute, read and written, "" when there is none, as a browser's; a type
// given either way decides whether the script runs.
TEST_F(WebDocumentTest, AScriptsTypeIsItsAttribute) {
    startAdapter("<body><script id='vs' type='x-shader/x-vertex'>void main() {}</script></body>");
    struct Case {
        const char* script;
        const char* expected;
    };
    const Case cases[] = {
        {"var s = document.createElement('script'); JSON.stringify([s.type, s.getAttribute('type')])", "[\"\",null]"},
        {"var s = document.createElement('script'); s.type = 'text/plain'; s.getAttribute('type')", "text/plain"},
        {"var s = document.createElement('script'); s.setAttribute('type', 'Module'); s.type", "Module"},
        {"document.getElementById('vs').type", "x-shader/x-vertex"},
        {"var s = document.createElement('script'); s.setAttribute('type', 'text/plain'); s.type = '';"
         "s.text = 'note(1)'; document.body.appendChild(s); out.splice(0).join() + s.getAttribute('type').length",
         "10"},
        {"var s = document.createElement('script'); s.type = 'application/json'; s.text = 'note(2)';"
         "document.body.appendChild(s); out.splice(0).join() + s.type",
         "application/json"},
    };
    for (const Case& c : cases) EXPECT_EQ(evalString(c.script), c.expected) << c.script;
}

// A handler attribute of the markup is what the handler property reads: null or a text given to the
// property puts it out of action, and setAttribute gives a new one in the place of a property's
// function, as a browser's.
TEST_F(WebDocumentTest, AHandlerAttributeIsTheHandlerProperty) {
    startAdapter("<body><div id='d' onclick=\"note('attr')\"></div><div id='d2' onclick=\"note('attr2')\"></div>"
                 "<div id='d3' onclick=\"note('attr3')\"></div></body>");
    struct Case {
        const char* script;
        const char* expected;  // what the property reads, then who heard the click
    };
    const Case cases[] = {
        {"var d = document.getElementById('d'); note(typeof d.onclick); d.onclick.call(d); d.click();",
         "function|attr|attr"},
        {"d.onclick = null; d.click(); note(d.onclick);", "null"},
        {"var d2 = document.getElementById('d2'); d2.onclick = 'x'; d2.click(); note(d2.onclick);", "null"},
        {"var d3 = document.getElementById('d3'); d3.onclick = function () { note('fn3'); };"
         "d3.setAttribute('onclick', \"note('set')\"); d3.click(); note(typeof d3.onclick);",
         "set|function"},
        {"d3.removeAttribute('onclick'); d3.click(); note(d3.onclick);", "null"},
    };
    for (const Case& c : cases) {
        eval(c.script);
        EXPECT_EQ(notes(), c.expected) << c.script;
    }
}

TEST_F(WebDocumentTest, TheEngineClassesAreConstructorFunctions) {
    startAdapter("<body><div id='d' onclick=\"note('clicked ' + event.type + ' ' + this.getAttribute('id'))\"></div>"
                 "<canvas id='c'></canvas><script id='s'></script></body>");
    struct Case {
        const char* script;
        const char* expected;
    };
    const Case cases[] = {
        {"[Node, Text, HTMLElement, HTMLCanvasElement, HTMLScriptElement, HTMLAnchorElement, HTMLVideoElement,"
         " HTMLInputElement, HTMLTextAreaElement].map(function (c) { return typeof c; }).join()",
         "function,function,function,function,function,function,function,function,function"},
        {"var d = document.getElementById('d'); [d instanceof HTMLElement, d instanceof Node, d instanceof HTMLCanvasElement,"
         " document.getElementById('c') instanceof HTMLCanvasElement, document.getElementById('s') instanceof HTMLScriptElement,"
         " ({}) instanceof HTMLElement].join()",
         "true,true,false,true,true,false"},
        {"Object.getPrototypeOf(HTMLElement) === Function.prototype", "true"},
        {"try { new HTMLElement(); 'made'; } catch (e) { String(e); }", "TypeError: function is not a constructor"},
        {"try { HTMLElement(); 'called'; } catch (e) { String(e); }", "TypeError: Illegal constructor"},
    };
    for (const Case& c : cases) EXPECT_EQ(evalString(c.script), c.expected) << c.script;
    // So inline handler attributes run, with the event and the element.
    eval("document.getElementById('d').dispatchEvent(new Event('click'));");
    EXPECT_EQ(notes(), "clicked click d");
}

TEST_F(WebDocumentTest, TouchesReachRegisteredCanvasesWithTheActiveList) {
    startAdapter("<body></body>");
    eval("var c = document.createElement('canvas'); var quiet = document.createElement('canvas');"
         "quiet.ontouchstart = function () { note('quiet'); };"
         "['touchstart', 'touchend'].forEach(function (type) { c.addEventListener(type, function (e) {"
         "  note(e.type + ' ' + e.touches.length + ' ' + e.changedTouches.length + ' ' +"
         "       e.changedTouches[0].identifier + ' ' + e.pageX); }); });"
         "c.addEventListener('click', function (e) { note('click ' + e.clientX + ',' + e.pageY); });");
    const int64_t first[] = {0};
    const int64_t second[] = {1};
    const int64_t both[] = {0, 1};
    const float x1[] = {5}, y1[] = {6}, x2[] = {7, 8}, y2[] = {9, 10};
    engine().onTouch(0, first, x1, y1);
    engine().onTouch(0, second, x1, y1);
    engine().onTouch(1, both, x2, y2);
    engine().onTouch(4, first, x1, y1);
    EXPECT_EQ(notes(), "touchstart 1 1 0 5|touchstart 2 1 1 5|touchend 0 2 0 7|click 5,6");
    // Removing a listener it never added leaves the canvas listening; one that never listened stays out.
    eval("c.removeEventListener('touchstart', c.ontouchstart); quiet.removeEventListener('touchmove', null)");
    EXPECT_EQ(evalString("larch_native.onTouch(0, [3], [1], [1])"), "1");
}

// The text-input service as a recorder: each call is noted.
constexpr const char* kRecordingTextInput =
    "larch_native.textInput = {"
    "  show: function (kind, id, json) { var o = JSON.parse(json);"
    "    note('show ' + kind + ' ' + id + ' ' + o.inputType + ' ' + o.text + ' ' + o.maxLength + ' ' + o.y + ' ' + o.h); },"
    "  hide: function () { note('hide'); },"
    "  setText: function (text, colour) { note('setText ' + text + ' ' + colour.toString(16)); },"
    "  setBound: function (json) { note('setBound ' + json); } };";

TEST_F(WebDocumentTest, FocusBlursThePreviousInputAndSessionsCount) {
    startAdapter("<body></body>", kRecordingTextInput);
    eval("var a = document.createElement('input'); var b = document.createElement('INPUT');"
         "['focus', 'blur', 'input'].forEach(function (type) {"
         "  a.addEventListener(type, function () { note('a ' + type); });"
         "  b.addEventListener(type, function () { note('b ' + type); }); });"
         "a.style.height = 20; a.value = 'hi'; a.maxLength = 5; a.maxLength = -3; a.type = 'password';"
         "note(a.value + ' ' + a.maxLength + ' ' + a.type);"
         "a.focus(); b.focus();");
    EXPECT_EQ(notes(), "hi 5 password|show 1 1 password hi 5 0 20|a focus|hide|a blur|show 1 2 text  -1 0 0|b focus");
    // A close notification of an old session leaves the focus; the current one blurs.
    eval("larch_native.textInput.notify(1, 'typed'); note(b.value);"
         "larch_native.textInput.notify(2, 1); larch_native.textInput.notify(2, 2); b.blur();");
    EXPECT_EQ(notes(), "b input|typed|hide|b blur");

    // A text area is shown as kind 2 and moves its box when its height changes while focused.
    eval("var area = document.createElement('textarea'); area.style.height = 10; area.focus();"
         "area.style.height = 30; area.blur(); area.style.height = 40;");
    EXPECT_EQ(notes(), "show 2 3 text  -1 0 10|setBound {\"y\":0,\"height\":30}|hide");
}

// A page builds a chain of elements as deep as the document's node budget allows, queries it,
// cuts it off and puts it back, as it would a shallow one.
TEST_F(WebDocumentTest, AChainAsDeepAsTheNodeBudgetAllowsAnswersAsAShallowOne) {
    startAdapter("<body></body>");
    EXPECT_EQ(evalString("var last = document.body;"
                         "for (var i = 0; i < 100000; ++i) { var next = document.createElement('div');"
                         " last.appendChild(next); last = next; }"
                         "last.setAttribute('id', 'deepest');"
                         "var steps = 0; for (var e = document.getElementById('deepest'); e !== document.body;"
                         " e = e.parentNode) ++steps;"
                         "var first = document.body.childNodes[0]; document.body.removeChild(first);"
                         "var cut = document.getElementById('deepest'); document.body.appendChild(first);"
                         "[steps, cut === null, document.getElementById('deepest') === last,"
                         " document.getElementsByTagName('div').length].join()"),
              "100000,true,true,100000");
}

TEST_F(WebDocumentTest, SmallElementRules) {
    startAdapter("<body></body>", kRecordingTextInput);
    struct Case {
        const char* script;
        const char* expected;
    };
    const Case cases[] = {
        {"document.createEvent('CustomEvent') instanceof CustomEvent && document.createEvent('x').type === ''",
         "true"},
        {"var link = document.createElement('a'); link.onclick = function () { note('no'); };"
         "link.dispatchEvent(new Event('click')); link.pathname + '|' + out.length",
         "|0"},
        {"document.createElementNS('ns', 'CANVAS') instanceof HTMLCanvasElement", "true"},
        // A browser's canvas size until one is given, by property or attribute.
        {"var cv = document.createElement('canvas'); [cv.width, cv.clientHeight,"
         " cv.toDataURL(), cv.copyTexImage2DToCurrentTexture(1, 0, 0)].join()",
         "300,150,,false"},
        {"var sized = document.createElement('canvas'); sized.setAttribute('width', ' 40px');"
         " sized.setAttribute('height', '-5'); [sized.width, sized.height, sized.clientWidth].join()",
         "40,150,40"},
        {"document.querySelectorAll('div.a').length + ' ' + document.scripts.length", "0 0"},
        {"var text = document.createElement('textarea'); text.style.verticalAlign + ' ' +"
         " document.createElement('input').style.verticalAlign",
         "top middle"},
    };
    for (const Case& c : cases) EXPECT_EQ(evalString(c.script), c.expected) << c.script;
}

TEST_F(WebDocumentTest, TheFirstCanvasAppendedTiesItsStyleToTheStage) {
    startAdapter("<body></body>",
                 "var larch = { DisplayObject: function () {}, FPSDisplay: function () {} };");
    eval("var a = document.createElement('canvas'), b = document.createElement('canvas');"
         "document.body.appendChild(a); document.body.appendChild(b);"
         "a.style.width = '300px'; a.style.height = 200; b.style.width = 10; a.width = 30; b.height = 7;");
    // The screen canvas's style reads the stage and its client size is its box, as a browser's; the
    // other keeps its own style and client size; both keep their sizes.
    EXPECT_EQ(evalString("[a.style.width, a.style.height, larch_native.getCanvasStyleWidth(), b.style.width,"
                         " a.width, a.clientWidth, a.clientHeight, b.height, b.clientHeight].join()"),
              "300px,200px,300,10px,30,300,200,7,7");
    EXPECT_EQ(evalString("JSON.stringify(b.getBoundingClientRect()) === JSON.stringify(a.getBoundingClientRect()) &&"
                         " a.getBoundingClientRect().width"),
              "300");
    // The game library's FPS panel became lines on the engine's board.
    eval("new larch.FPSDisplay().updateWarn('slow');");
    EXPECT_EQ(screenLog, (std::vector<std::string>{"1:slow"}));
}

}  // namespace
}  // namespace larch::testing

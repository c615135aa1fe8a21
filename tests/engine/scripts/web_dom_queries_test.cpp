// The document's searches and the node operations as a browser answers them: selectors with
// combinators and pseudo-classes, tag and class searches and their live lists, contains, the text
// below an element as rendered, the attributes list, and the errors of a node put where it cannot go.
#include "tests/engine/scripts/web_adapter_fixture.h"

#include <string>

namespace larch::testing {
namespace {

using WebDomQueriesTest = WebAdapterFixture;

// One row of a test's table: what to ask the page's script, and the text that must come back.
// Tables come in two kinds: in some the query is a bare selector that the loop pastes into a call,
// in others it is a whole script expression evaluated as it stands. The loop that reads a table
// decides which kind its rows must be.
struct QueryCase {
    // As a bare selector it is put between single quotes in script, so it must hold no single
    // quote itself. As an expression it may be several statements, the last of which gives the
    // value.
    const char* query;
    // Ids are joined by commas with no space, in document order. An empty string means the search
    // matched nothing, which is a different answer from the name of an error.
    const char* expected;
};

// As the page a browser was given: what each search finds there is what the browser found.
constexpr const char* kQueriesPage =
    "<html><body><div id='a' class='x y'><p id='p1' class='y'>t</p><span id='s1'>s<i id='deep'>d</i></span>"
    "</div><canvas id='cv'></canvas><input id='in1' name='nm' type='text'>"
    "<section id='sec'><div id='d2' class='z'><p id='p2'></p><p id='p3'><b id='b3'></b></p></div></section>"
    "<x-one id='xo'></x-one><x-two id='xt'></x-two></body></html>";

// querySelectorAll's ids in document order, and querySelector's the first of them.
TEST_F(WebDomQueriesTest, SelectorsFindWhatABrowserFinds) {
    startAdapter(kQueriesPage);
    // map is borrowed from Array.prototype, so ids works on anything with a length and indexes,
    // and join() without an argument puts commas between. first spells a miss as 'null', so it
    // can't be confused with an element whose id is empty.
    eval("function ids(list) { return Array.prototype.map.call(list, function (e) { return e.id; }).join(); }"
         "function first(e) { return e === null ? 'null' : e.id; }");
    // Combinators are easiest to check from the right: for "section > div > p + p > b", b3 sits in
    // p3, p3 follows p2, both are in d2, and d2 is in sec. "body > div p" finds p1 alone, since
    // the only div above p2 and p3 is d2, whose parent is the section. "body>section  >div ~x-one"
    // finds nothing, because xo is a sibling of the section and not of the div inside it.
    const QueryCase cases[] = {
        {"div>p", "p1,p2,p3"},
        {"div > p", "p1,p2,p3"},
        {"div + canvas", "cv"},
        {"div ~ input", "in1"},
        {"p:first-child", "p1,p2"},
        {"p:last-child", "p3"},
        {"div:not(.z)", "a"},
        {"p:not(:first-child, .q)", "p3"},
        {"body > div p", "p1"},
        {"section > div > p + p > b", "b3"},
        // A descendant further up than the first one that fits: found by going on past it.
        {"section p", "p2,p3"},
        {"section div > p b", "b3"},
        {"div > * ~ span", "s1"},
        {"#a ~ *", "cv,in1,sec,xo,xt"},
        {"body>section  >div ~x-one", ""},
        {"body > section ~ x-one", "xo"},
        // A type selector names a tag: no <a> here, though an element has the id "a".
        {"a", ""},
        {"cv", ""},
        {"x-one, x-two", "xo,xt"},
    };
    for (const QueryCase& c : cases) {
        // The quotes added here make the selector a script string literal, shared by both calls
        // below.
        const std::string selector = std::string("'") + c.query + "'";
        // A failed expectation lets the loop go on, so the query is printed with it to tell which
        // row went wrong.
        EXPECT_EQ(evalString("ids(document.querySelectorAll(" + selector + "))"), c.expected) << c.query;
        const std::string all(c.expected);
        // The one expected list serves both searches: its part before the first comma is
        // querySelector's answer, so "p1,p2,p3" gives "p1". With no comma, find returns npos and
        // substr takes the whole string. An empty list has to become "null", the word first() uses
        // for a miss.
        const std::string firstId = all.empty() ? "null" : all.substr(0, all.find(','));
        EXPECT_EQ(evalString("first(document.querySelector(" + selector + "))"), firstId) << c.query;
    }
}

// The structural and state pseudo-classes, and lists inside :is(), :where() and :not() however deep,
// as a browser matches them; a malformed argument is a SyntaxError.
TEST_F(WebDomQueriesTest, PseudoClassesMatchAsInABrowser) {
    // The details matter to the rows: l3 has no child at all, not even text, so it is :empty. The
    // text input carries checked too, yet :checked must pass it over, as that state belongs to
    // checkboxes and radio buttons.
    startAdapter(
        "<html><body><ul id='u'><li id='l1' class='a'>1</li><li id='l2' class='b'>2</li><li id='l3' class='a b'></li>"
        "<li id='l4'>4</li></ul><input id='in' type='checkbox' checked disabled><input id='t' type='text' checked>"
        "<div id='d'><b id='b1'></b><i id='i1'></i><b id='b2'>x</b></div></body></html>");
    // This ids takes the selector itself and runs the search inside try, so a refused selector
    // comes back as the error's name and not as an empty list. An element without an id is shown
    // by its tag, which is how body appears as BODY. nots(n) wraps .a in n levels of :not(), so
    // nots(2) is "li:not(:not(.a))".
    eval("function ids(selector) {"
         "  try { return Array.prototype.map.call(document.querySelectorAll(selector), function (e) {"
         "    return e.id || e.tagName; }).join(); }"
         "  catch (e) { return e.name; } }"
         "function nots(n) { var s = '.a'; for (var i = 0; i < n; ++i) s = ':not(' + s + ')'; return 'li' + s; }");
    // The formulas count from n = 0 and keep positions 1 to 4: "-n + 2" gives 2 and 1, so l1 and
    // l2; "3n - 1" gives -1, 2 and 5, so l2 alone. From the end, l4 is 1 and l1 is 4, so "2n"
    // takes l3 and l1, still listed in document order. An unknown pseudo-class is dropped from the
    // list in :is(), but makes the whole selector invalid in :not().
    const QueryCase cases[] = {
        {"li:nth-child(2)", "l2"},
        {"li:nth-child(odd)", "l1,l3"},
        {"li:nth-child(EVEN)", "l2,l4"},
        {"li:nth-child(2n+1)", "l1,l3"},
        {"li:nth-child( -n + 2 )", "l1,l2"},
        {"li:nth-child(n+3)", "l3,l4"},
        {"li:nth-child(3n - 1)", "l2"},
        {"li:nth-child(0)", ""},
        {"li:nth-last-child(1)", "l4"},
        {"li:nth-last-child(2n)", "l1,l3"},
        {"#d :nth-of-type(2)", "b2"},
        {"#d :nth-last-of-type(1)", "i1,b2"},
        {"li:first-of-type", "l1"},
        {"li:last-of-type", "l4"},
        {"#d :only-of-type, li:only-child", "i1"},
        {"li:empty, #d :empty", "l3,b1,i1"},
        {"input:checked", "in"},
        {"input:disabled", "in"},
        {"input:enabled", "t"},
        {"li:is(.a, .b)", "l1,l2,l3"},
        {"li:where(.b)", "l2,l3"},
        {"li:is(.b, :bogus)", "l2,l3"},
        {":scope > body", "BODY"},
        {"li:not(:nth-child(odd))", "l2,l4"},
        {"ul > :is(li:first-child, li:last-child)", "l1,l4"},
        {"li:nth-child(x)", "SyntaxError"},
        {"li:nth-child()", "SyntaxError"},
        {"li:nth-child(2n+)", "SyntaxError"},
        {"li:nth-child(+ 2)", "SyntaxError"},
        {"li:not(.a, :bogus)", "SyntaxError"},
    };
    for (const QueryCase& c : cases) EXPECT_EQ(evalString(std::string("ids('") + c.query + "')"), c.expected) << c.query;
    // :not() inside :not(): each level turns the answer over, however deep the page writes it.
    const QueryCase depths[] = {
        {"ids(nots(32))", "l1,l3"}, {"ids(nots(33))", "l2,l4"}, {"ids(nots(100))", "l1,l3"},
        {"ids(nots(255))", "l2,l4"}, {"ids(nots(100000))", "SyntaxError"},
    };
    // These rows are complete expressions, since nots() has to run in the page to build the
    // selector. An even depth such as 32 or 100 is the same as li.a, so l1 and l3; an odd one such
    // as 33 or 255 gives the other two items.
    for (const QueryCase& c : depths) EXPECT_EQ(evalString(c.query), c.expected) << c.query;
}

// Long lists, at the top or inside :is(), match as a browser's however many selectors they hold, and
// nesting up to the cap does; a selector nested or chained deeper than the cap is refused with a
// SyntaxError, never answered with nothing (the browser's answers, the refusals aside).
TEST_F(WebDomQueriesTest, LongListsMatchAndTooDeepSelectorsAreRefused) {
    startAdapter("<html><body><ul id='u'><li id='l1' class='a'>1</li><li id='l2' class='b'>2</li></ul></body></html>");
    // nest wraps .a in n levels of the named pseudo-class. list builds n selectors: joining an
    // empty array of length n gives n - 1 copies of the separator, so list(3, '.a') is ".z, .z,
    // .a". No element has class z, so a match shows that the list was read to its last entry.
    eval("function ids(selector) {"
         "  try { return Array.prototype.map.call(document.querySelectorAll(selector), function (e) {"
         "    return e.id; }).join(); }"
         "  catch (e) { return e.name; } }"
         "function nest(name, n) { var s = '.a'; for (var i = 0; i < n; ++i) s = ':' + name + '(' + s + ')';"
         "  return 'li' + s; }"
         "function list(n, last) { return new Array(n).join('.z, ') + last; }");
    // The nesting rows stand on both sides of the limit: 256 levels match and 257 are refused.
    // With :not(), 256 is even, so the answer is again li.a. The :root chain has 300 combinators
    // and is accepted; it finds nothing because the tree is not that deep, while a chain of 4999
    // is refused. In the last row the broken :not(!) is dropped inside :is(), and li::before is
    // valid but matches no element.
    const QueryCase cases[] = {
        {"ids(nest('not', 256))", "l1"},
        {"ids(nest('is', 256))", "l1"},
        {"ids(nest('where', 256))", "l1"},
        {"ids(nest('is', 257))", "SyntaxError"},
        {"ids(nest('is', 5000))", "SyntaxError"},
        {"ids(nest('not', 257))", "SyntaxError"},
        {"ids('li:is(' + list(256, '.a') + ')')", "l1"},
        {"ids('li:is(' + list(5000, '.a') + ')')", "l1"},
        {"ids(list(257, 'li.a'))", "l1"},
        {"ids(list(1000, 'li.a'))", "l1"},
        {"document.querySelector(list(300, 'li.b')).id", "l2"},
        {"ids(':root' + new Array(300).join(' *') + ' li')", ""},
        {"ids('html' + new Array(5000).join(' *'))", "SyntaxError"},
        {"ids('li:is(:not(!), .a), li::before')", "l1"},
    };
    for (const QueryCase& c : cases) EXPECT_EQ(evalString(c.query), c.expected) << c.query;
}

// Values compared as a browser compares them: case ignored with the i flag and for the attributes
// whose values HTML treats so (type, lang, ...).
TEST_F(WebDomQueriesTest, AttributeSelectorsMatchByTheirOperators) {
    // The first data-k holds two words, the first with a hyphen, so one value can exercise the
    // word, prefix, suffix and hyphen operators. data-k is compared with case, whereas lang and
    // type are not.
    startAdapter(
        "<body><div class='x y' id='dx' data-k='va-z w' lang='en-US'><span id='s1'>a</span></div>"
        "<div class='x' id='dx2' data-k='en-GB'><span id='s2'>c</span></div><input id='in1' type='text'></body>");
    // There is no try here, so a selector the engine refused would not come back as an error name
    // that a row could expect.
    eval("function ids(selector) {"
         "  return Array.prototype.map.call(document.querySelectorAll(selector), function (e) { return e.id; })"
         "    .join(); }");
    // "~=" compares whole words, so "z w" can't match: no single word contains a space. "|=" wants
    // the value itself or the value followed by a hyphen, so "va" fits "va-z w" and "en" fits
    // "en-GB". In the :not() row "en-GB" ends in B, which rules out dx2 and leaves the span in dx.
    const QueryCase cases[] = {
        {"[data-k^=\"va\"]", "dx"},
        {"[data-k$=\"w\"]", "dx"},
        {"[data-k*=\"-z\"]", "dx"},
        {"[data-k~=\"w\"]", "dx"},
        {"[data-k~=va-z]", "dx"},
        {"[data-k~=\"z w\"]", ""},
        {"[data-k|=\"en\"]", "dx2"},
        {"[data-k|=\"va\"]", "dx"},
        {"[data-k|=\"EN\"]", ""},
        {"[lang|=en]", "dx"},
        {"[lang|=EN]", "dx"},
        {"[data-k=\"VA-Z W\" i]", "dx"},
        {"[data-k=\"VA-Z W\"]", ""},
        {"[data-k^=VA i]", "dx"},
        {"input[type=TEXT]", "in1"},
        {"div[data-k=en-GB] > span", "s2"},
        {"[class~=y] span", "s1"},
        {"div:not([data-k$=B]) span", "s1"},
        // An empty value is in no attribute for these operators.
        {"[data-k^=\"\"], [data-k$=\"\"], [data-k*=\"\"], [data-k~=\"\"]", ""},
    };
    // The selector lands inside a single-quoted script string, which is why the table quotes
    // attribute values with double quotes or not at all.
    for (const QueryCase& c : cases) EXPECT_EQ(evalString(std::string("ids('") + c.query + "')"), c.expected) << c.query;
}

TEST_F(WebDomQueriesTest, TagAndClassSearchesFindEveryElementThatFits) {
    startAdapter(kQueriesPage);
    // Falling back to the tag name keeps elements without an id visible, so that html, head and
    // body can be checked in the '*' search.
    eval("function ids(list) { return Array.prototype.map.call(list, function (e) { return e.id || e.tagName; })"
         " .join(); }");
    // HEAD is expected although the page's markup has none, because an HTML parser creates it. The
    // doubled backslash reaches the script as \t, so a tab separates class names just as a space
    // does. The last row gives the root element the class y and must stay last: before the 'y' row
    // it would add HTML to that answer.
    const QueryCase cases[] = {
        {"ids(document.getElementsByTagName('*'))", "HTML,HEAD,BODY,a,p1,s1,deep,cv,in1,sec,d2,p2,p3,b3,xo,xt"},
        {"ids(document.getElementsByTagName('X-ONE'))", "xo"},
        {"ids(document.getElementsByTagName('x-three'))", ""},
        // Class names are the words of the attribute; every one asked for must be there.
        {"ids(document.getElementsByClassName('y'))", "a,p1"},
        {"ids(document.getElementsByClassName('y x'))", "a"},
        {"ids(document.getElementsByClassName(' x\\ty '))", "a"},
        {"ids(document.getElementsByClassName('x z'))", ""},
        {"ids(document.getElementsByClassName(''))", ""},
        {"document.documentElement.className = 'top y'; ids(document.getElementsByClassName('y top'))", "HTML"},
    };
    for (const QueryCase& c : cases) EXPECT_EQ(evalString(c.query), c.expected) << c.query;
}

// As a browser's HTMLCollection, a list a search answered follows the document as it changes.
TEST_F(WebDomQueriesTest, ASearchsListFollowsTheDocument) {
    startAdapter(kQueriesPage);
    // The three lists are fetched once, before any change, and the rows read these same objects
    // again; fetching them anew would not show that they are live. extra is created but not yet in
    // the document, so the first row must not count it.
    eval("function ids(list) { return Array.prototype.map.call(list, function (e) { return e.id; }).join(); }"
         "var ps = document.getElementsByTagName('p'), ys = document.getElementsByClassName('y'),"
         "  named = document.getElementsByName('nm'), extra = document.createElement('p'); extra.id = 'px';");
    // Each row starts from the document the one before it left, so their order can't change. px
    // goes to the end of the first div, hence after p1 and before p2. ys goes from a,p1 to a,p1,p2
    // when p2 gains the class, then to a,p2 when p1 loses it. Replacing the section's content
    // drops p2 and p3 and brings in n1, so ps is p1,n1 and ys is a,n1.
    const QueryCase cases[] = {
        {"ids(ps) + ' ' + ps.length", "p1,p2,p3 3"},
        {"document.getElementById('a').appendChild(extra); ids(ps) + ' ' + ps.length + ' ' + ps.item(1).id", "p1,px,p2,p3 4 px"},
        {"extra.parentNode.removeChild(extra); ids(ps) + ' ' + ps[3]", "p1,p2,p3 undefined"},
        {"document.getElementById('p2').className = 'y'; ids(ys)", "a,p1,p2"},
        {"document.getElementById('p1').classList.remove('y'); ids(ys)", "a,p2"},
        {"document.getElementById('in1').removeAttribute('name'); named.length", "0"},
        {"document.getElementById('sec').innerHTML = '<p id=\\'n1\\' class=\\'y\\'></p>'; ids(ps) + ' ' + ids(ys)",
         "p1,n1 a,n1"},
        {"ps === ps && ps.item(0) === ps[0] && ps.map(function (e) { return e.id; }).join()", "p1,n1"},
        {"try { ps.item(); 'no error' } catch (e) { e.name }", "TypeError"},
    };
    for (const QueryCase& c : cases) EXPECT_EQ(evalString(c.query), c.expected) << c.query;
}

TEST_F(WebDomQueriesTest, ContainsAndTextSeeTheWholeSubtree) {
    startAdapter(kQueriesPage);
    eval("function $(id) { return document.getElementById(id); }");
    // contains counts the node itself, accepts text nodes, and answers false for null or for a
    // node in another tree. The loose pair shows that it works outside the document too. For 'a',
    // the text joins t from p1, s from the span and d from the i inside it, giving "tsd" with
    // nothing between.
    const QueryCase cases[] = {
        {"[$('a').contains($('deep')), $('a').contains($('s1')), $('a').contains($('a'))].join()", "true,true,true"},
        {"[$('a').contains(null), $('a').contains($('cv')), $('deep').contains($('a'))].join()", "false,false,false"},
        {"$('a').contains($('s1').firstChild)", "true"},
        {"var loose = document.createElement('div'), inner = document.createElement('b'); loose.appendChild(inner);"
         " [loose.contains(inner), $('a').contains(inner)].join()",
         "true,false"},
        {"$('s1').innerText + '|' + $('p1').innerText + '|' + $('a').textContent", "sd|t|tsd"},
        {"$('p2').innerText === ''", "true"},
        {"[document.contains($('deep')), document.contains($('s1').firstChild), document.contains(document),"
         " document.contains(document.documentElement)].join()",
         "true,true,true,true"},
        {"[document.contains(document.createElement('p')), document.contains(null), document.contains()].join()",
         "false,false,false"},
    };
    for (const QueryCase& c : cases) EXPECT_EQ(evalString(c.query), c.expected) << c.query;
}

// innerText reads what a browser shows, and written, its text replaces the children, line by line.
TEST_F(WebDomQueriesTest, InnerTextIsTheTextAsShown) {
    startAdapter("<body><ul id='u'><li id='l1'>1</li><li id='l2'>2</li></ul><div id='box'></div></body>");
    // shown puts the markup in the box, which is in the document and so is read as rendered, and
    // replaces what the last call left. JSON.stringify turns line breaks into a visible \n and
    // shows leading or trailing spaces by its quotes.
    eval("function $(id) { return document.getElementById(id); }"
         "function shown(markup) { var d = $('box'); d.innerHTML = markup; return JSON.stringify(d.innerText); }");
    // A br or the edge of a div gives one line break, while a paragraph gives a blank line between
    // it and its neighbours but nothing at the start: "one\n\ntwo\n\nx". Written text goes the
    // other way, 'a\nb' becoming text, BR, text, so three children. The loose div is not rendered,
    // so its br adds nothing and the answer is "ab". The list u is read before the later rows
    // overwrite l2 and l1.
    const QueryCase cases[] = {
        {"shown('a<br>b<div>c</div>d')", "\"a\\nb\\nc\\nd\""},
        {"shown('a<style>.x{}</style><span>  b   c </span>')", "\"a b c\""},
        {"shown('<p>one</p><p>two</p>x')", "\"one\\n\\ntwo\\n\\nx\""},
        {"shown('a <b> b </b> c<script>var s;</script><span hidden>h</span><i style=\"display: none\">n</i>')",
         "\"a b c\""},
        {"shown('<pre> x  y\\n z</pre>')", "\" x  y\\n z\""},
        {"JSON.stringify($('u').innerText)", "\"1\\n2\""},
        {"$('l2').innerText = 'N'; $('l2').innerText + ' ' + $('l2').textContent + ' ' + $('l2').childNodes.length",
         "N N 1"},
        {"var n = document.createElement('div'); n.innerText = 'a\\nb'; $('box').appendChild(n);"
         " JSON.stringify(n.innerText) + ' ' + n.childNodes.length + ' ' + n.childNodes[1].tagName",
         "\"a\\nb\" 3 BR"},
        {"var loose = document.createElement('div'); loose.innerHTML = 'a<br>b'; loose.innerText", "ab"},
        {"$('l1').innerText = null; $('l1').childNodes.length + '|' + $('l1').innerText", "0|"},
        // Not rendered itself: its text as it is.
        {"var t = document.createElement('title'); document.head.appendChild(t); "
         " t.textContent = ' T  U'; JSON.stringify(t.innerText)", "\" T  U\""},
    };
    for (const QueryCase& c : cases) EXPECT_EQ(evalString(c.query), c.expected) << c.query;
}

TEST_F(WebDomQueriesTest, AttributesListNamesAndValues) {
    // The mixed case of data-Q is deliberate: the HTML parser lowers attribute names, so the rows
    // look for data-q.
    startAdapter("<body><div id='e' data-Q='v1' title='t'>E</div></body>");
    // The list is kept in a global and used by every row, so that the later ones can see it follow
    // changes to the element.
    eval("var list = document.getElementById('e').attributes;");
    // The rows share globals: e is made in the row that sets zz, and a in the row that writes
    // through the Attr, so both must come before the rows that use them. An absent name is null
    // from item and getNamedItem but undefined as a member. The title is removed last, since
    // earlier rows read it; its Attr then keeps the value 't' but has no owner, and two attributes
    // remain.
    const QueryCase cases[] = {
        {"list.length", "3"},
        {"Array.prototype.map.call(list, function (a) { return a.name + '=' + a.value; }).join(';')",
         "id=e;data-q=v1;title=t"},
        {"list[1].nodeName + '=' + list[1].nodeValue", "data-q=v1"},
        {"list.item(2).name + ' ' + list.item('0').value + ' ' + list.item(3) + ' ' + list.item(-1)",
         "title e null null"},
        {"list.getNamedItem('TITLE').value + ' ' + list.getNamedItem('nope')", "t null"},
        // Live, by name as members, each an Attr whose value writes the attribute.
        {"var e = document.getElementById('e'); e.setAttribute('zz', '1'); var n = list.length;"
         " e.removeAttribute('zz'); n + ',' + list.length",
         "4,3"},
        {"list['data-q'].value + ' ' + list.title.name + ' ' + list.nope + ' ' + ('id' in list)", "v1 title undefined true"},
        {"var a = list.getNamedItem('data-q'); a.value = 'Q'; e.getAttribute('data-q') + ' ' + (a === list[1])",
         "Q true"},
        {"[a.nodeType, a.localName, a.nodeName, a.ownerElement === e, String(a), String(list)].join()",
         "2,data-q,data-q,true,[object Attr],[object NamedNodeMap]"},
        {"var t = list.title; e.removeAttribute('title'); t.value + ' ' + t.ownerElement + ' ' + list.length",
         "t null 2"},
    };
    for (const QueryCase& c : cases) EXPECT_EQ(evalString(c.query), c.expected) << c.query;
}

// The tree stays as it was.
TEST_F(WebDomQueriesTest, ANodePutWhereItCannotGoIsRefusedWithAnError) {
    startAdapter("<body><div id='d'><p id='p'>text</p></div><div id='o'><i id='i'></i></div></body>");
    // putting reports four things about a refusal: the error's name, whether it is a DOMException,
    // its numeric code, and whether the body's markup is the same as before the call. A TypeError
    // is no DOMException and has no code, hence "false undefined". A call that succeeds gives only
    // "put".
    eval("function $(id) { return document.getElementById(id); }"
         "function tree() { return document.body.innerHTML; }"
         "function putting(f) { var before = tree(); try { f(); return 'put'; } catch (e) {"
         " return e.name + ' ' + (e instanceof DOMException) + ' ' + e.code + ' ' + (tree() === before); } }");
    // The refusals cover a node put into itself or its own descendant, a child given to a text
    // node, the document used as a child, and a reference node that is not a child of the target.
    // The row that inserts before i expects NotFoundError because i is still in the other div; the
    // rows that move i into d must therefore stay after it. Those moves also show that a node
    // already in the tree is taken from its old place.
    const QueryCase cases[] = {
        {"putting(function () { $('d').appendChild($('d')); })", "HierarchyRequestError true 3 true"},
        {"putting(function () { $('p').appendChild($('d')); })", "HierarchyRequestError true 3 true"},
        {"putting(function () { $('p').insertBefore(document.body, null); })", "HierarchyRequestError true 3 true"},
        {"putting(function () { $('p').firstChild.appendChild(document.createElement('b')); })",
         "HierarchyRequestError true 3 true"},
        {"putting(function () { $('p').firstChild.insertBefore($('i'), null); })",
         "HierarchyRequestError true 3 true"},
        {"putting(function () { $('d').appendChild(document); })", "HierarchyRequestError true 3 true"},
        {"putting(function () { $('d').insertBefore(document.createElement('b'), $('i')); })",
         "NotFoundError true 8 true"},
        {"putting(function () { $('d').insertBefore($('i'), $('d')); })", "NotFoundError true 8 true"},
        // What may go there still goes.
        {"putting(function () { $('d').insertBefore($('i'), $('p')); }) + ' ' + $('i').parentNode.id + ' ' +"
         " $('d').firstChild.id",
         "put d i"},
        {"putting(function () { $('d').appendChild($('i')); }) + ' ' + $('d').lastChild.id", "put i"},
        // What is no node is refused as a browser refuses it.
        {"putting(function () { $('d').appendChild(null); })", "TypeError false undefined true"},
        {"putting(function () { $('d').appendChild('x'); })", "TypeError false undefined true"},
        {"putting(function () { $('d').insertBefore(42, null); })", "TypeError false undefined true"},
        {"putting(function () { $('d').removeChild({}); })", "TypeError false undefined true"},
    };
    for (const QueryCase& c : cases) EXPECT_EQ(evalString(c.query), c.expected) << c.query;
}

}  // namespace
}  // namespace larch::testing

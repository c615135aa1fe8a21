// The document's searches as a browser answers them: the html element found as every other
// element, selectors with child combinators, and the errors of a bad selector or a missing argument.
#include "tests/engine/scripts/web_adapter_fixture.h"

#include <string>

namespace larch::testing {
namespace {

using WebDocumentSearchesTest = WebAdapterFixture;

// A row pairs a text to evaluate with the string its result must read as, so booleans and numbers
// are compared as "true" or "1". In the last test the query is a bare selector, which the count
// helper wraps into a script first.
struct Case {
    const char* query;
    const char* expected;
};

// Pages set the root's font size through `document.getElementsByTagName('html')[0].style`.
TEST_F(WebDocumentSearchesTest, TheHtmlElementIsFoundByEverySearch) {
    // The section between b and c matters: it makes c a descendant of two divs but a child of
    // neither. The p has no id, so it is reported by its tag name.
    startAdapter(
        "<html><head></head><body><div id='a' class='x'><div id='b'><section><div id='c'><span id='s'></span>"
        "</div></section></div></div><p class='t'></p></body></html>");
    // The markup gives the html element no id, class or name, so they are set here for the id,
    // class and name searches to find. An element without an id is listed by tagName, and the list
    // keeps the order of the search.
    eval("var root = document.documentElement;"
         "root.id = 'root'; root.className = 'top'; root.setAttribute('name', 'rn');"
         "function ids(selector) {"
         "  return document.querySelectorAll(selector).map(function (e) { return e.id || e.tagName; }).join(); }");
    // '.x > div span' finds s because b is the child div of a and s lies somewhere below b. With
    // '.x > div > span' s would need a parent div directly under .x, but its parent c sits in the
    // section, so nothing is found. 'body > p, body > div' answers "a,P": document order, not the
    // order of the selector's parts.
    const Case cases[] = {
        {"document.querySelector('html') === root", "true"},
        {"var l = document.getElementsByTagName('HTML'); l.length + ' ' + (l[0] === root)", "1 true"},
        {"ids('html')", "root"},
        {"document.querySelector(':root') === root", "true"},
        {"document.querySelector('html > body') === document.body", "true"},
        {"ids('*').split(',').slice(0, 3).join()", "root,HEAD,BODY"},
        {"document.getElementById('root') === root", "true"},
        {"document.querySelector('#root.top') === root", "true"},
        {"document.getElementsByClassName('top')[0] === root", "true"},
        {"document.getElementsByName('rn')[0] === root", "true"},
        {"document.getElementsByTagName('html')[0].style.fontSize = '20px'; root.style.fontSize", "20px"},
        // Child combinators: a run of them matches where it starts, however far up that is.
        {"ids('html > body > p.t')", "P"},
        {"ids('body > p, body > div')", "a,P"},
        {"ids('.x > div span')", "s"},
        {"ids('.x > div > span')", ""},
        {"ids('div > div')", "b"},
        {"ids('section>div  >span')", "s"},
        {"ids('body > span')", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(evalString(c.query), c.expected) << c.query;
}

TEST_F(WebDocumentSearchesTest, BadSearchesThrowAndMissesAreNull) {
    startAdapter("<html><body><div id='a'></div><div id='b'></div></body></html>");
    // Tells the outcomes apart in one string: null, an element's id, or the error. A search
    // answering undefined would read 'undefined' and fail a row expecting "null". Only a
    // DOMException gets its code in front, so the TypeError rows start with the name.
    eval("function answer(f) {"
         "  try { var r = f(); return r === null ? 'null' : r && r.id !== undefined ? r.id : String(r); }"
         "  catch (e) {"
         "    var kind = e instanceof DOMException ? 'DOMException ' + e.code + ' ' : '';"
         "    return kind + e.name + ': ' + e.message; } }");
    // item() takes its index as an unsigned 32-bit number: 4294967296 wraps to 0 and finds a, -1
    // becomes 4294967295 and misses, '1' becomes 1 and finds b. A null or undefined passed
    // explicitly counts as an argument and is searched for as the text "null" or "undefined", so
    // it misses instead of throwing.
    const Case cases[] = {
        {"answer(function () { return document.querySelector('!!bad'); })",
         "DOMException 12 SyntaxError: "
         "Failed to execute 'querySelector' on 'Document': '!!bad' is not a valid selector."},
        {"answer(function () { return document.querySelectorAll(''); })",
         "DOMException 12 SyntaxError: "
         "Failed to execute 'querySelectorAll' on 'Document': The provided selector is empty."},
        {"answer(function () { return document.querySelector(' '); })",
         "DOMException 12 SyntaxError: Failed to execute 'querySelector' on 'Document': ' ' is not a valid selector."},
        {"answer(function () { return document.getElementById(); })",
         "TypeError: Failed to execute 'getElementById' on 'Document': 1 argument required, but only 0 present."},
        {"answer(function () { return document.querySelector(); })",
         "TypeError: Failed to execute 'querySelector' on 'Document': 1 argument required, but only 0 present."},
        {"answer(function () { return document.getElementsByTagName('div').item(5); })", "null"},
        {"answer(function () { return document.getElementsByClassName('nope').item(0); })", "null"},
        {"answer(function () { return document.getElementsByTagName('div').item(-1); })", "null"},
        {"answer(function () { return document.getElementsByTagName('div').item('1'); })", "b"},
        {"answer(function () { return document.querySelectorAll('div').item(4294967296); })", "a"},
        {"answer(function () { return document.getElementById(null); })", "null"},
        {"answer(function () { return document.querySelector(undefined); })", "null"},
    };
    for (const Case& c : cases) EXPECT_EQ(evalString(c.query), c.expected) << c.query;
}

// A text no browser reads as a selector is a SyntaxError; one it reads finds what it finds, or
// nothing where its form is not matched here, but never throws.
TEST_F(WebDocumentSearchesTest, OnlyTextsThatAreNoSelectorThrow) {
    startAdapter("<html><body><div id='a' class='x y' data-q='a,b'><p id='p1'></p></div></body></html>");
    // Answers either a count or an error's name, so one string comparison covers both.
    eval(R"JS(function count(selector) {
  try { return String(document.querySelectorAll(selector).length); } catch (e) { return e.name; }
})JS");
    // The text lands inside a single-quoted script string: it must hold no single quote, and its
    // backslashes are read once more by the script.
    const auto count = [this](const std::string& text) { return evalString("count('" + text + "')"); };
    // The first rows break the grammar itself, such as a name starting with a digit or a
    // combinator with nothing on one side.
    const char* const refused[] = {
        "#1", ".1a", "svg|rect", "a,", ",a", "a >", "> a", "a >> b", "[x=1]", "[x y]", ":not(", "div)", "**", "a*",
        "#", "[]", "div..x", "a||b", "@x", "div:", "div::", "-", "-9a", "a{}", "\"a\"",
        // Pseudo-classes and -elements no browser knows, or written where it does not take them.
        ":bogus", "div:bogus", ":bogus(x)", "div::bogus", ":first-child(x)", ":hover(x)", ":nth-child", ":not()",
        ":not(:bogus)", ":not(::before)", "div::before span", "div::before:hover", "div:not(p)x",
        // A browser here takes no s flag.
        "[x=a s]"};
    for (const char* text : refused) EXPECT_EQ(count(text), "SyntaxError") << text;
    // The C++ text "\\\\70" reaches the selector as \70, the escape for the letter p, hence one
    // match. ':Not(p)' counts html, head, body and the div; the head is there although the markup
    // does not write it. A pseudo-element matches no element, so 'div:after, p' counts the p
    // alone.
    const Case matched[] = {
        {"#--x", "0"},          {"[data-q=\"a,b\"]", "1"}, {"[ data-q ]", "1"},  {"div\\t>\\np", "1"},
        {"HTML > BODY", "1"},   {"div#a.x.y", "1"},         {".y.x", "1"},        {"  p  ", "1"},
        {"\\\\70", "1"},        {"_a, \u00e9", "0"},          {"[x=a i]", "0"},     {"a+b, a~b", "0"},
        {"p:FIRST-CHILD", "1"}, {":Not(p)", "4"},           {"div::before", "0"}, {"div:after, p", "1"},
    };
    for (const Case& c : matched) EXPECT_EQ(count(c.query), c.expected) << c.query;
    // ':is(:bogus)' belongs here while ':not(:bogus)' is refused above, since :is() forgives
    // unknown selectors in its list.
    const char* const unmatched[] = {"*|div", ":is(div,p)", ":hover", ":nth-child(2n+1)", ":is(:bogus)",
                                     "p:-webkit-any(a)"};
    // The count is left open, so matching one of these forms later does not break the test.
    for (const char* text : unmatched) EXPECT_NE(count(text), "SyntaxError") << text;
}

}  // namespace
}  // namespace larch::testing

// The built-in markup parser script in the engine: one global DOMParser, HTML mode on "html" in the
// mime type, only the predefined entities, line 0 and no column in every message, console errors,
// live lists, serialisation and the DOM's exception codes.
#include "engine/core/ios/builtin_scripts.h"
#include "tests/support/script_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace larch::testing {
namespace {

// Each test starts with the parser script already evaluated, a list of the globals from before it,
// and console.error redirected into the script array "errors".
class MarkupParserScriptTest : public ScriptFixture {
protected:
    void SetUp() override {
        ScriptFixture::SetUp();
        start();
        // Both variables are hoisted, so "errors" already exists when the names are listed and
        // does not count as an addition later. Declared in a separate eval after the listing, it
        // would appear beside DOMParser in the first test.
        eval("var __before = Object.getOwnPropertyNames(this);"
             "var errors = []; console.error = function (text) { errors.push(String(text)); };");
        BuiltinScripts scripts;
        ASSERT_TRUE(scripts.inflate());
        const BuiltinScript* script = scripts.find(BuiltinScripts::kMarkupParserUrl);
        ASSERT_NE(script, nullptr);
        // Has to come after the names are listed; otherwise DOMParser would be among the old
        // globals and the comparison would find nothing new.
        engine().evaluate(script->source, script->url);
    }
};

constexpr const char* kNoPosition = "\\n@#[line:0,col:undefined]";

TEST_F(MarkupParserScriptTest, AddsOnlyTheGlobalDOMParser) {
    EXPECT_EQ(evalString("Object.getOwnPropertyNames(this).filter(function (n) {"
                         "  return __before.indexOf(n) < 0 && n !== '__before'; }).join()"),
              "DOMParser");
    // typeof gives "undefined" for a name that does not exist instead of throwing, so three
    // missing globals make that word three times over.
    EXPECT_EQ(evalString("typeof XMLReader + typeof DOMImplementation + typeof Node"), "undefinedundefinedundefined");
    // The node constants can be read from a document, too: 9 is the document's own type, 1 the
    // element's, and 12 is NOTATION_NODE.
    EXPECT_EQ(evalString("var d = new DOMParser().parseFromString('<a/>', 'text/xml');"
                         "[d.nodeType, d.documentElement.nodeType, d.ELEMENT_NODE, d.NOTATION_NODE].join()"),
              "9,1,1,12");
}

TEST_F(MarkupParserScriptTest, EmptySourceReportsOneErrorAndGivesNoDocument) {
    // No exception is thrown for empty source: the result is undefined, and String() turns it into
    // text that can be compared.
    EXPECT_EQ(evalString("String(new DOMParser().parseFromString('', 'text/xml'))"), "undefined");
    EXPECT_EQ(evalString("JSON.stringify(errors)"),
              std::string("[\"[xmldom error]\\tinvalid doc source") + kNoPosition + "\"]");
}

TEST_F(MarkupParserScriptTest, OnlyThePredefinedEntitiesAndNumericReferencesAreReplaced) {
    struct Case {
        const char* mime;
        const char* text;
        const char* expected;
        int errors;
    };
    // An unknown entity stays in the text as written and costs one error, in XML and HTML mode
    // alike. Numeric references cost none, even out of range: 0x10FFFF is the last value kept, and
    // 0x110000 already becomes U+FFFD. The expected texts are in JSON form, hence the escaped
    // quote.
    const Case cases[] = {
        {"text/html", "&nbsp;x", "&nbsp;x", 1},
        {"text/xml", "&nbsp;x", "&nbsp;x", 1},
        {"text/html", "&#160;&#xA0;", "\xC2\xA0\xC2\xA0", 0},
        {"text/xml", "&lt;&gt;&amp;&quot;&apos;", "<>&\\\"'", 0},
        {"application/xhtml+xml", "&copy;", "&copy;", 1},
        // Past Unicode, however many digits: U+FFFD.
        {"text/html", "&#x4E9999999;", "\xEF\xBF\xBD", 0},
        {"text/xml", "&#99999999999;", "\xEF\xBF\xBD", 0},
        {"text/html", "&#x110000;", "\xEF\xBF\xBD", 0},
        {"text/html", "&#x10FFFF;", "\xF4\x8F\xBF\xBF", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mime) + " " + c.text);
        // The array is shared by all cases, so without this the count would include the errors of
        // the cases before.
        eval("errors = [];");
        EXPECT_EQ(evalString(std::string("JSON.stringify(new DOMParser().parseFromString('<p>") + c.text + "</p>', '" +
                             c.mime + "').documentElement.firstChild.data)"),
                  std::string("\"") + c.expected + "\"");
        EXPECT_EQ(evalString("errors.length"), std::to_string(c.errors));
    }
    // The table only counts errors; this checks the wording of one of them, which names the entity
    // with its "&" and ";".
    eval("errors = []; new DOMParser().parseFromString('<p>&nbsp;</p>', 'text/html');");
    EXPECT_EQ(evalString("JSON.stringify(errors)"),
              std::string("[\"[xmldom error]\\tentity not found:&nbsp;") + kNoPosition + "\"]");
}

TEST_F(MarkupParserScriptTest, PositionsStayAtLineZeroWithoutColumn) {
    // The bad entity stands several lines below the root, so a parser that counted lines would
    // report something other than 0.
    eval("var locator = {};"
         "var d = new DOMParser({ locator: locator }).parseFromString("
         "  '<root>\\n\\n\\n\\n\\n\\n\\n\\n\\n<child>&bad;</child></root>', 'text/xml');");
    EXPECT_EQ(evalString("JSON.stringify(errors)"),
              std::string("[\"[xmldom error]\\tentity not found:&bad;") + kNoPosition + "\"]");
    // join() writes undefined as nothing, so the gap between the commas in "0,,0" is the missing
    // column number.
    EXPECT_EQ(evalString("var c = d.getElementsByTagName('child')[0]; [c.lineNumber, c.columnNumber, locator.lineNumber].join()"),
              "0,,0");
}

TEST_F(MarkupParserScriptTest, HtmlModeFollowsTheMimeTypeAnywhere) {
    struct Case {
        const char* mime;
        const char* namespaceUri;
    };
    // "html" is found in any letter case and at any position, so a charset suffix or "xhtml+xml"
    // also turns HTML mode on. Elements then get the XHTML namespace, while in text/xml the
    // namespace stays undefined.
    const Case cases[] = {{"text/html", "http://www.w3.org/1999/xhtml"},
                          {"TEXT/HTML; charset=utf-8", "http://www.w3.org/1999/xhtml"},
                          {"application/xhtml+xml", "http://www.w3.org/1999/xhtml"},
                          {"text/xml", "undefined"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mime);
        EXPECT_EQ(evalString(std::string("String(new DOMParser().parseFromString('<div/>', '") + c.mime +
                             "').documentElement.namespaceURI)"),
                  c.namespaceUri);
    }
    // Script content is raw text in HTML mode.
    EXPECT_EQ(evalString("new DOMParser().parseFromString('<div><script>if (a < b && c) f();</script></div>',"
                         "  'text/html').getElementsByTagName('script')[0].textContent"),
              "if (a < b && c) f();");
    // The mime type is required.
    EXPECT_EQ(evalString("try { new DOMParser().parseFromString('<a/>'); 'parsed' } catch (e) { e instanceof TypeError }"),
              "true");
}

TEST_F(MarkupParserScriptTest, ErrorHandlersGetEachLevelTheyDefine) {
    // The first parser gets an object that defines only the error level, the second a single
    // function, which receives the same message text.
    eval("var seen = [];"
         "new DOMParser({ errorHandler: { error: function (t) { seen.push(t); } } })"
         "  .parseFromString('<a>&x;</a>', 'text/xml');"
         "new DOMParser({ errorHandler: function (t) { seen.push('fn ' + t); } })"
         "  .parseFromString('<a>&y;</a>', 'text/xml');");
    EXPECT_EQ(evalString("JSON.stringify(seen)"),
              std::string("[\"[xmldom error]\\tentity not found:&x;") + kNoPosition +
                  "\",\"fn [xmldom error]\\tentity not found:&y;" + kNoPosition + "\"]");
    // An error that goes to a handler is not written to the console as well.
    EXPECT_EQ(evalString("errors.length"), "0");
}

TEST_F(MarkupParserScriptTest, DocumentsBehaveAsTheLibrarysDom) {
    eval("var d = new DOMParser().parseFromString('<r><i a=\"1\">t</i>x<!--c--></r>', 'text/xml');"
         "var r = d.documentElement;");
    // A missing attribute reads as an empty string, not null; JSON.stringify makes the difference
    // visible, since null would come out without quotes.
    EXPECT_EQ(evalString("JSON.stringify(r.firstChild.getAttribute('missing'))"), "\"\"");
    EXPECT_EQ(evalString("String(r.firstChild)"), "<i a=\"1\">t</i>");
    EXPECT_EQ(evalString("String(r.childNodes)"), "<i a=\"1\">t</i>x<!--c-->");
    // The list is fetched once and read twice: it holds one element at first and two after the
    // append, without a new query.
    EXPECT_EQ(evalString("var list = d.getElementsByTagName('i'); var before = list.length;"
                         "r.appendChild(d.createElement('i')); before + ',' + list.length"),
              "1,2");
    // Adjacent texts are merged at the end of the parse.
    EXPECT_EQ(evalString("var texts = new DOMParser().parseFromString('<r>a < b</r>', 'text/xml').documentElement;"
                         "texts.childNodes.length + ' ' + texts.firstChild.data"),
              "1 a < b");
    struct Case {
        const char* operation;
        const char* expected;
    };
    // In order: the attribute still belongs to the first <i>, the created attribute was never on
    // the root, and a text node cannot have children.
    const Case cases[] = {
        {"var other = d.createElement('o'); other.setAttributeNode(r.firstChild.getAttributeNode('a'))",
         "10 Attribute in use"},
        {"r.removeAttributeNode(d.createAttribute('zz'))", "8 Not found"},
        {"r.firstChild.firstChild.appendChild(d.createElement('n'))", "3 Hierarchy request error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        // Only the part of the message before the colon is compared, after the numeric code. An
        // operation that does not throw gives "no exception" and so fails the case.
        EXPECT_EQ(evalString(std::string("try { ") + c.operation + "; 'no exception' } catch (e) {"
                             "  e.code + ' ' + String(e.message).replace(/:.*$/, '') }"),
                  c.expected);
    }
}

}  // namespace
}  // namespace larch::testing

// Markup scripts write, read where the page's parser stands: the tree a page builds with it, as
// a browser builds it from the same page, in a real engine.
#include "tests/engine/scripts/web_adapter_fixture.h"
#include "tests/support/log_capture.h"

#include <ostream>
#include <string>

namespace larch::testing {
namespace {

// The body as a string: each element as tag#id(children), texts trimmed and quoted, blank texts and
// scripts left out.
constexpr const char* kTreeScript =
    "<script>function tree(n) {"
    " if (n.tagName === undefined) { var v = (n.nodeValue || '').trim(); return v ? JSON.stringify(v) : ''; }"
    " var s = n.tagName.toLowerCase() + (n.getAttribute('id') ? '#' + n.getAttribute('id') : ''), k = [];"
    " for (var i = 0; i < n.childNodes.length; ++i) { var t = tree(n.childNodes[i]);"
    "  if (t && t.indexOf('script') !== 0) k.push(t); }"
    " return k.length ? s + '(' + k.join(',') + ')' : s; }"
    "note(tree(document.body))</script>";

struct WrittenPageCase {
    const char* name;
    const char* body;
    const char* tree;  // a browser's
};

const WrittenPageCase kWrittenPageCases[] = {
    // Text and inline markup written while the parser is in a table go before the table.
    {"TextWrittenInATableGoesBeforeIt",
     "<table id=t><tr><td>c</td></tr><script>document.write('wtext<b id=fb>fb</b>')</script></table>",
     "body(\"wtext\",b#fb(\"fb\"),table#t(tbody(tr(td(\"c\")))))"},
    {"TextWrittenInATableGoesBeforeItAfterWhatCameBefore",
     "<div id=h><p id=pp>x</p><table id=t><tr><td>c</td></tr><script>document.write('w<i id=wi>i</i>')</script>"
     "</table>after</div>",
     "body(div#h(p#pp(\"x\"),\"w\",i#wi(\"i\"),table#t(tbody(tr(td(\"c\")))),\"after\"))"},
    // A formatting element a </p> closed is made again, with its attributes, for the text that follows.
    {"FormattingElementClosedBeforeTheWriteIsMadeAgain",
     "<p id=p1><b id=b1>bold</p><script>document.write('wx')</script>more<i id=ii>i</i>",
     "body(p#p1(b#b1(\"bold\")),b#b1(\"wxmore\",i#ii(\"i\")))"},
    {"WrittenBlockTakesTheFormattingElementInsideAndAfter",
     "<p id=p1><b id=b1>bold</p><script>document.write('<div id=d>wx')</script>more</div>after",
     "body(p#p1(b#b1(\"bold\")),div#d(b#b1(\"wxmore\")),b#b1(\"after\"))"},
    {"FormattingElementClosedInATableCellIsMadeAgainThere",
     "<table id=t><tr><td id=c><p><b id=b3>x</p><script>document.write('y')</script>z</td></tr></table>",
     "body(table#t(tbody(tr(td#c(p(b#b3(\"x\")),b#b3(\"yz\"))))))"},
    // The open b is closed by the page's </p> after the write and made again with its id.
    {"OpenFormattingElementMadeAgainAfterTheWriteKeepsItsAttributes",
     "<p id=p2><b id=b2 class=k>a<script>document.write('c')</script>d</p>e",
     "body(p#p2(b#b2(\"a\",\"cd\")),b#b2(\"e\"))"},
    // An annotation-xml for HTML takes HTML content: the written div and the page's next one stay in it.
    {"WriteInsideAnHtmlAnnotationStaysInIt",
     "<math id=m><annotation-xml id=ax encoding='text/html'><script>document.write('<div id=wd>wd</div>')"
     "</script><div id=pd>pd</div></annotation-xml></math>",
     "body(math#m(annotation-xml#ax(div#wd(\"wd\"),div#pd(\"pd\"))))"},
    // A table written in pieces by several scripts: the page after it is in the tree once, after it.
    {"TableWrittenByTwoScriptsLeavesTheRestOnce",
     "<script>document.write('<table id=wt><tr><td id=wd>a</td>')</script><script>document.write('</tr></table>')"
     "</script>after<p id=pp>p</p>",
     "body(table#wt(tbody(tr(td#wd(\"a\")))),\"after\",p#pp(\"p\"))"},
    {"TableWrittenByThreeScriptsLeavesTheRestOnce",
     "<script>document.write('<table id=wt><tr>')</script><script>document.write('<td id=wd>a</td>')</script>"
     "<script>document.write('</tr></table>')</script>after",
     "body(table#wt(tbody(tr(td#wd(\"a\")))),\"after\")"},
    {"TableWrittenByTwoScriptsInADivLeavesTheRestOnce",
     "<div id=ad><script>document.write('<table id=wt><tr><td id=wd>a</td>')</script>"
     "<script>document.write('</tr></table>')</script></div><p id=pp>after</p>",
     "body(div#ad(table#wt(tbody(tr(td#wd(\"a\"))))),p#pp(\"after\"))"},
    // A script in the page after such a table runs once, and what it writes is there once.
    {"TableWrittenByTwoScriptsThenAScriptThatWrites",
     "<script>document.write('<table id=wt><tr><td id=wd>a</td>')</script><script>document.write('</tr></table>')"
     "</script><p id=pp>p</p><script>document.write('<i id=ri>r</i>')</script>",
     "body(table#wt(tbody(tr(td#wd(\"a\")))),p#pp(\"p\"),i#ri(\"r\"))"},
};

void PrintTo(const WrittenPageCase& c, std::ostream* out) { *out << c.name; }

using WebDocumentWriteTest = WebAdapterFixture;

class WrittenPageTest : public WebAdapterFixture, public ::testing::WithParamInterface<WrittenPageCase> {};

TEST_P(WrittenPageTest, TreeIsTheBrowsers) {
    startAdapter(std::string("<!DOCTYPE html><body>") + GetParam().body + kTreeScript);
    EXPECT_EQ(notes(), GetParam().tree);
}

INSTANTIATE_TEST_SUITE_P(Pages, WrittenPageTest, ::testing::ValuesIn(kWrittenPageCases),
                         [](const auto& info) { return std::string(info.param.name); });

// One write past the cap on text written at once keeps what fits, read where the parser stands:
// the div it leaves open takes the page's next paragraph.
TEST_F(WebDocumentWriteTest, AWriteOverTheCapKeepsWhatFits) {
    LogCapture log;
    startAdapter(
        "<!DOCTYPE html><body><script>document.write('<div id=open>' + new Array(5000000).join('x'))</script>"
        "<p id=after>a</p><script>var o = document.getElementById('open');"
        "note(document.getElementById('after').parentNode.getAttribute('id'));"
        "note(o ? o.childNodes[0].nodeValue.length : 'missing')</script>");
    EXPECT_EQ(notes(), "open|" + std::to_string(DomLimits::kMaxTextBytes - std::string("<div id=open>").size()));
    EXPECT_TRUE(log.has("WARN", "beyond"));
}

}  // namespace
}  // namespace larch::testing

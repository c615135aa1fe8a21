// The document's script walk, written text and queries, driven from C++ with a recording owner.
#include "engine/core/dom/dom_node.h"
#include "engine/core/dom/dom_parser.h"
#include "tests/engine/core/dom/dom_test_owner.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace larch::testing {
namespace {

using Events = std::vector<std::string>;

class DomParserTest : public ::testing::Test {
protected:
    DomParser& parse(const std::string& page) {
        document = makeTestDocument(record);
        document->parseText("http://game.test/index.html", page);
        return *document.get();
    }
    // The id attributes of nodes, "-" for a node without one.
    static std::vector<std::string> ids(const std::vector<DomNode*>& nodes) {
        std::vector<std::string> out;
        for (DomNode* node : nodes) out.push_back(node->getAttribute("id").value_or("-"));
        return out;
    }
    DomNode* byId(const char* id) { return document->getElementById(id); }
    // The element's id (its tag name when it has none) and its ancestors', up to the root.
    std::string chainOf(const char* id) {
        std::string chain;
        for (DomNode* node = byId(id); node; node = node->parentNode())
            chain += (chain.empty() ? "" : "<") + node->getAttribute("id").value_or(node->tagName().value_or("?"));
        return chain.empty() ? "missing" : chain;
    }
    // A reference such as a script's variable holds: the wrapper stays while it is held.
    static NativeRef<DomNode> hold(DomNode* node) {
        if (node) node->addPlainRef();
        return NativeRef<DomNode>::adopt(node);
    }

    DomRecord record;
    NativeRef<DomParser> document;
};

TEST_F(DomParserTest, ExternalScriptRunsCompletelyBeforeTheFollowingInlineOne) {
    parse("<script src='a.js'></script><script>run:b</script>");
    EXPECT_EQ(record.events, (Events{"load:a.js"}));
    EXPECT_TRUE(document->waitingForScript());
    document->start();
    EXPECT_EQ(record.events, (Events{"load:a.js"}));
    record.loads[0].second->loaded("a.js");
    EXPECT_EQ(record.events, (Events{"load:a.js", "file:a.js", "inline:b", "complete"}));
    EXPECT_TRUE(document->finished());
}

TEST_F(DomParserTest, ScriptLoadedBeforeStartRunsAtStartAndOnlyThenTheParseGoesOn) {
    parse("<script src='a.js'></script><script>run:b</script>");
    record.loads[0].second->loaded("a.js");
    EXPECT_EQ(record.events, (Events{"load:a.js"}));
    document->start();
    EXPECT_EQ(record.events, (Events{"load:a.js", "file:a.js", "inline:b", "complete"}));
}

TEST_F(DomParserTest, FailedOrTimedOutScriptsAreSkippedAndASecondAnswerIsIgnored) {
    parse("<script src='a.js'></script><script src='b.js'></script><script>run:c</script>");
    document->start();
    ScriptLoadContinuation& first = *record.loads[0].second;
    first.failed("{\"code\":404}");
    first.loaded("a.js");
    ASSERT_EQ(record.loads.size(), 2u);
    record.loads[1].second->timedOut("late");
    EXPECT_EQ(record.events, (Events{"load:a.js", "load:b.js", "inline:c", "complete"}));
}

TEST_F(DomParserTest, AnswerAfterCloseDoesNothing) {
    parse("<script src='a.js'></script><script>run:b</script>");
    document->start();
    document->close();
    record.loads[0].second->loaded("a.js");
    EXPECT_EQ(record.events, (Events{"load:a.js"}));
}

TEST_F(DomParserTest, LoaderAnsweringAtOnceContinuesTheSameWalk) {
    struct AtOnce : RecordingDomOwner {
        using RecordingDomOwner::RecordingDomOwner;
        void loadScript(const std::string& url, std::unique_ptr<ScriptLoadContinuation> continuation) override {
            continuation->loaded(url);
        }
    };
    document = makeScriptObject<DomParser>(std::make_unique<AtOnce>(record));
    record.document = document.get();
    document->start();
    document->parseText("u", "<script src='a.js'></script><script>run:b</script><script src='c.js'></script>");
    EXPECT_EQ(record.events, (Events{"file:a.js", "inline:b", "file:c.js", "complete"}));
}

TEST_F(DomParserTest, StrayScriptEndTagDoesNotStopTheParseAndNoScriptRunsTwice) {
    parse("<body><script>run:a;find:x</script></script><div id=x></div><script>run:b;find:x</script></body>");
    EXPECT_EQ(record.events, (Events{"inline:a", "missing:x", "inline:b", "found:x", "complete"}));
    // Queries after the end find the scripts but run nothing again.
    EXPECT_EQ(document->getElementsByTagName("script").size(), 2u);
    EXPECT_EQ(record.events.size(), 5u);
}

TEST_F(DomParserTest, ElementWrittenByAScriptIsFoundInTheSameScriptAndTheRestFollowsIt) {
    parse("<body><script>write:<div id=w></div>;find:w;find:after</script><p id=after></p></body>");
    EXPECT_EQ(record.events, (Events{"found:w", "missing:after", "complete"}));
    DomNode* body = document->getElementsByTagName("body").at(0);
    EXPECT_EQ(ids(body->childNodes()), (std::vector<std::string>{"-", "w", "after"}));
}


TEST_F(DomParserTest, QueryAfterWritingAScriptRunsItButNotTheRestOfThePage) {
    parse("<body><script>write:<i id=w><\\/i><script>run:written<\\/script>;find:w;run:writer</script>"
          "<script>run:next</script></body>");
    EXPECT_EQ(record.events, (Events{"inline:written", "found:w", "inline:writer", "inline:next", "complete"}));
}
TEST_F(DomParserTest, WrittenScriptsRunBeforeTheRestOfThePageInWriteOrder) {
    parse("<script>write:<script>run:inner1\\;write:<i id=deep><\\/i><\\/script>;write:<script>run:inner2<\\/script>;"
          "run:outer</script><script>run:last;find:deep</script>");
    EXPECT_EQ(record.events, (Events{"inline:outer", "inline:inner1", "inline:inner2", "inline:last", "found:deep",
                                     "complete"}));
}

TEST_F(DomParserTest, ScriptChangingItsOwnElementRunsOnceAndTheWalkGoesOn) {
    parse("<body><script id=s>grow:s;run:a</script><script>run:b</script></body>");
    EXPECT_EQ(record.events, (Events{"inline:a", "inline:b", "complete"}));
    EXPECT_EQ(byId("s")->childNodes().size(), 65u);
}

// Elements written open take the rest of the page, as a browser's parser reads on: the page's <p>
// in an open table row goes before the table, into the open span.
TEST_F(DomParserTest, UnbalancedWrittenMarkupTakesTheRestOfThePage) {
    parse("<body><div id=host><script>write:<div id=open><span><table><tr>x</script><p id=rest></p></div>"
          "<p id=last></p><script>run:end</script></body>");
    EXPECT_EQ(chainOf("rest"), "rest<SPAN<open<host<BODY<HTML");
    EXPECT_EQ(chainOf("last"), "last<SPAN<open<host<BODY<HTML");
    EXPECT_EQ(record.events, (Events{"inline:end", "complete"}));
}

struct WrittenTreeCase {
    const char* name;
    const char* page;
    std::vector<std::pair<const char*, const char*>> chains;  // id, its chain up to the root
};

// Written and page markup form one tree, each as a browser builds it from the same pages.
const WrittenTreeCase kWrittenTreeCases[] = {
    {"WrappingDiv",
     "<body><script>write:<div id=w class=game></script><canvas id=c></canvas><p id=in></p>"
     "<script>write:<\\/div></script><p id=out></p></body>",
     {{"c", "c<w<BODY<HTML"}, {"in", "in<w<BODY<HTML"}, {"out", "out<BODY<HTML"}}},
    {"WrittenEndTagsClosePageElements",
     "<body><div id=outer><script>write:<\\/div></script><p id=x1></p></div>"
     "<b id=bb><script>write:<\\/b><i id=ii></script>tail</i></body>",
     {{"x1", "x1<BODY<HTML"}, {"ii", "ii<BODY<HTML"}}},
    {"TableRowsAcrossScripts",
     "<body><table id=t><script>write:<tr id=r1><td id=c1></script>text"
     "<script>write:<\\/td><td id=c2><\\/td><\\/tr></script></table><p id=after></p>"
     "<select id=sel><script>write:<option id=o1>one</script></select></body>",
     {{"c1", "c1<r1<TBODY<t<BODY<HTML"}, {"c2", "c2<r1<TBODY<t<BODY<HTML"}, {"after", "after<BODY<HTML"},
      {"o1", "o1<sel<BODY<HTML"}}},
    {"WrittenInTheHead",
     "<html><head><script>write:<div id=d></script><meta id=m></head><body id=b><p id=p></p></body></html>",
     {{"d", "d<b<HTML"}, {"m", "m<d<b<HTML"}, {"p", "p<d<b<HTML"}}},
    {"WrittenAfterAQueryGoesOnWhereTheFirstEnded",
     "<body><script>write:<div id=a>;find:a;write:<span id=s></script><i id=i></i></span></div><p id=p></p></body>",
     {{"s", "s<a<BODY<HTML"}, {"i", "i<s<a<BODY<HTML"}, {"p", "p<BODY<HTML"}}},
};

void PrintTo(const WrittenTreeCase& c, std::ostream* out) { *out << c.name; }

class DomWrittenTreeTest : public DomParserTest, public ::testing::WithParamInterface<WrittenTreeCase> {};

TEST_P(DomWrittenTreeTest, WrittenAndPageMarkupFormOneTree) {
    parse(GetParam().page);
    for (const auto& [id, chain] : GetParam().chains) EXPECT_EQ(chainOf(id), chain) << id;
    EXPECT_EQ(record.events.back(), "complete");
}

INSTANTIATE_TEST_SUITE_P(Pages, DomWrittenTreeTest, ::testing::ValuesIn(kWrittenTreeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A written script runs once, where its end tag is read, before the page markup behind it; the
// page's own scripts keep their page lines.
TEST_F(DomParserTest, ScriptsBehindWrittenTextRunOnceInOrderWithTheirPageLines) {
    parse("<body>\n<script>write:<div id=w>\n\n<script>run:written<\\/script>;run:writer</script>\n"
          "<script>run:page;find:w</script>\n\n<script>run:last</script></div></body>");
    EXPECT_EQ(record.events,
              (Events{"inline:writer", "inline:written", "inline:page", "found:w", "inline:last", "complete"}));
    ASSERT_EQ(record.inlineLines.size(), 4u);
    EXPECT_EQ(record.inlineLines[0], 2);
    EXPECT_EQ(record.inlineLines[2], 5);
    EXPECT_EQ(record.inlineLines[3], 7);
    EXPECT_EQ(chainOf("w"), "w<BODY<HTML");
    EXPECT_EQ(document->getElementsByTagName("script").size(), 4u);
}

// Each write reads the rest of the page again; past a cap on what is read again, later writes are
// parsed apart from the page, and every script still runs once, in order.
TEST_F(DomParserTest, WritesPastTheCapOnReadingAgainAreParsedApartAndEveryScriptRunsOnce) {
    LogCapture log;
    std::string page = "<body>";
    Events expected;
    for (int i = 0; i < 24; ++i) {
        const std::string n = std::to_string(i);
        page += "<script>write:<b id=w" + n + "><\\/b>;run:s" + n + "</script>";
        expected.push_back("inline:s" + n);
    }
    page += "<p id=tail>" + std::string(3 * 1024 * 1024, 'x') + "</p><script>run:end</script></body>";
    expected.insert(expected.end(), {"inline:end", "complete"});
    parse(page);
    EXPECT_EQ(record.events, expected);
    EXPECT_TRUE(log.has("WARN", "written text is parsed apart from the page"));
    EXPECT_EQ(chainOf("w0"), "w0<BODY<HTML");
    EXPECT_EQ(chainOf("w23"), "w23<BODY<HTML");
    EXPECT_EQ(chainOf("tail"), "tail<BODY<HTML");
}

TEST_F(DomParserTest, TextWrittenBeforeAnyScriptIsSplicedAfterTheFirstScript) {
    document = makeTestDocument(record);
    document->write("<b id=early></b>");
    document->parseText("u", "<body><script>run:a;find:early</script><script>find:early</script></body>");
    EXPECT_EQ(record.events, (Events{"inline:a", "found:early", "found:early", "complete"}));
}

TEST_F(DomParserTest, WriteAfterTheEndIsDroppedAndTheTreeIsNotParsedAgain) {
    parse("<body><p id=a></p></body>");
    document->write("<p id=b></p>");
    EXPECT_EQ(byId("b"), nullptr);
    EXPECT_EQ(document->getElementsByTagName("p").size(), 1u);
}

TEST_F(DomParserTest, InlineScriptsGetTheStartLineOfTheirText) {
    parse("<html>\n<head>\n<script>\nrun:a</script></head><body>\n\n<script>run:b</script></body></html>");
    EXPECT_EQ(record.inlineLines, (std::vector<int>{3, 6}));
}

struct QueryCase {
    const char* name;
    std::vector<std::string> (*query)(DomParser&);
    std::vector<std::string> expected;
};

std::vector<std::string> idsOf(const std::vector<DomNode*>& nodes) {
    std::vector<std::string> out;
    for (DomNode* node : nodes) out.push_back(node->getAttribute("id").value_or("-"));
    return out;
}
std::vector<std::string> idOf(DomNode* node) { return node ? idsOf({node}) : std::vector<std::string>{}; }

const QueryCase kQueryCases[] = {
    {"ClassName", [](DomParser& d) { return idsOf(d.getElementsByClassName("a")); }, {"one", "two"}},
    {"ClassPair", [](DomParser& d) { return idsOf(d.getElementsByClassName(" b\ta ")); }, {"two"}},
    {"ClassNone", [](DomParser& d) { return idsOf(d.getElementsByClassName(" ")); }, {}},
    {"ClassSelector", [](DomParser& d) { return idsOf(d.querySelectorAll(".a")); }, {"one", "two"}},
    {"OtherSelector", [](DomParser& d) { return idsOf(d.querySelectorAll("div")); }, {}},
    {"TagLower", [](DomParser& d) { return idsOf(d.getElementsByTagName("div")); }, {"one", "two", "inner"}},
    {"TagUpper", [](DomParser& d) { return idsOf(d.getElementsByTagName("DIV")); }, {"one", "two", "inner"}},
    {"TagHtml", [](DomParser& d) { return idsOf(d.getElementsByTagName("html")); }, {}},
    {"TagUnknown", [](DomParser& d) { return idsOf(d.getElementsByTagName("X-Custom")); }, {"custom"}},
    {"TagUnknownOther", [](DomParser& d) { return idsOf(d.getElementsByTagName("nosuchtag")); }, {}},
    {"Name", [](DomParser& d) { return idsOf(d.getElementsByName("n")); }, {"inner"}},
    {"ById", [](DomParser& d) { return idOf(d.getElementById("two")); }, {"two"}},
    {"SelectorBareId", [](DomParser& d) { return idOf(d.querySelector("two")); }, {"two"}},
    {"SelectorHashId", [](DomParser& d) { return idOf(d.querySelector("#two")); }, {}},
    {"SelectorHashInId", [](DomParser& d) { return idOf(d.querySelector("#h")); }, {"#h"}},
    {"IdCase", [](DomParser& d) { return idOf(d.getElementById("TWO")); }, {}},
};

void PrintTo(const QueryCase& c, std::ostream* out) { *out << c.name; }

class DomQueryTest : public DomParserTest, public ::testing::WithParamInterface<QueryCase> {};

TEST_P(DomQueryTest, FindsWhatTheCaseExpects) {
    LogCapture log;
    parse("<body><div id=one class=a></div><div id=two class='a b'><div id=inner name=n></div></div>"
          "<x-custom id=custom></x-custom><span id=#h></span></body>");
    EXPECT_EQ(GetParam().query(*document.get()), GetParam().expected);
    if (std::string(GetParam().name) == "OtherSelector") {
        EXPECT_TRUE(log.contains("ERROR", "DomParser::querySelectorAll: selectors [div] not support"));
    }
}

INSTANTIATE_TEST_SUITE_P(Queries, DomQueryTest, ::testing::ValuesIn(kQueryCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DomParserTest, ContainsSeesTheWholeSubtree) {
    parse("<body><div id=a><div id=b><div id=c></div></div></div></body>");
    EXPECT_TRUE(byId("a")->contains(byId("b")));
    EXPECT_TRUE(byId("a")->contains(byId("c")));
    EXPECT_TRUE(byId("a")->contains(byId("a")));
    EXPECT_FALSE(byId("c")->contains(byId("a")));
    EXPECT_FALSE(byId("a")->contains(nullptr));
}

TEST_F(DomParserTest, AppendingIntoOwnSubtreeOrIntoANonElementIsRefused) {
    LogCapture log;
    parse("<body><div id=a><div id=b>text</div></div></body>");
    DomNode* a = byId("a");
    DomNode* b = byId("b");
    DomNode* text = b->childNodes().at(0);
    DomNode* html = b->parentNode()->parentNode()->parentNode();
    ASSERT_NE(html, nullptr);
    b->appendChild(a);
    a->appendChild(a);
    a->insertBefore(html, nullptr);
    text->appendChild(document->createElement("p"));
    EXPECT_EQ(a->parentNode(), b->parentNode()->parentNode());
    EXPECT_EQ(b->parentNode(), a);
    EXPECT_TRUE(b->childNodes().size() == 1 && b->childNodes()[0] == text);
    EXPECT_EQ(html->parentNode(), nullptr);
    EXPECT_TRUE(log.contains("WARNING", "its own subtree"));
    EXPECT_TRUE(log.contains("WARNING", "a non-element"));
    EXPECT_EQ(document->getElementsByTagName("div").size(), 2u);
}

TEST_F(DomParserTest, NodesMoveInsertAndDetach) {
    parse("<body><div id=a><i id=x></i><i id=y></i></div><div id=b></div></body>");
    DomNode* a = byId("a");
    DomNode* made = document->createElement("SPAN");
    EXPECT_EQ(made->parentNode(), nullptr);
    made->setAttribute("ID", "made");
    EXPECT_EQ(made->getAttribute("id"), "made");
    EXPECT_EQ(byId("made"), nullptr);  // not in the tree yet
    a->insertBefore(made, byId("y"));
    EXPECT_EQ(ids(a->childNodes()), (std::vector<std::string>{"x", "made", "y"}));
    EXPECT_EQ(document->getElementsByTagName("span").size(), 1u);
    byId("b")->insertBefore(byId("x"), byId("y"));  // not a child of b: appended
    EXPECT_EQ(ids(byId("b")->childNodes()), (std::vector<std::string>{"x"}));
    byId("b")->removeChild(made);  // removed from its parent, whichever it is
    EXPECT_EQ(ids(a->childNodes()), (std::vector<std::string>{"y"}));
    EXPECT_EQ(byId("made"), nullptr);
    made->removeAttribute("Id");
    EXPECT_EQ(made->getAttribute("id"), std::nullopt);
    EXPECT_EQ(made->attributes()->size(), 0u);
}

TEST_F(DomParserTest, TextAndElementValues) {
    parse("<head><meta id=m content='width=1'></head><body><p id=p>hello</p><p id=w> </p></body>");
    EXPECT_EQ(byId("m")->content(), "width=1");
    EXPECT_EQ(byId("p")->innerText(), "hello");
    EXPECT_EQ(byId("w")->innerText(), "");
    EXPECT_TRUE(byId("w")->childNodes().empty());  // whitespace-only text has no wrapper
    EXPECT_EQ(byId("p")->nodeValue(), std::nullopt);
    DomNode* text = byId("p")->childNodes().at(0);
    EXPECT_EQ(text->scriptClass(), DomNode::kText);
    EXPECT_EQ(text->nodeValue(), "hello");
    EXPECT_EQ(text->attributes(), std::nullopt);
    const std::vector<DomAttribute> attributes = *byId("m")->attributes();
    ASSERT_EQ(attributes.size(), 2u);
    EXPECT_EQ(attributes[1].name, "content");
}

// A numeric reference past Unicode is U+FFFD however many digits it has, in text and in attribute
// values alike; references within Unicode keep their character. Script text holds no references.
TEST_F(DomParserTest, NumericReferencesPastUnicodeAreTheReplacementCharacter) {
    const std::string replacement = "\xEF\xBF\xBD";
    struct Case {
        const char* reference;
        std::string text;
    };
    const Case cases[] = {
        {"&#x4E9999999;", replacement},
        {"&#x4E9999999", replacement},
        {"&#99999999999;", replacement},
        {"&#x100000041;", replacement},  // 2^32 + 'A'
        {"&#4294967361;", replacement},
        {"&#xFFFFFFFF;", replacement},
        {"&#X0000000000000000000110000;", replacement},
        {"&#x110000;", replacement},
        {"&#x10FFFF;", "\xF4\x8F\xBF\xBF"},
        {"&#x0000000041;", "A"},
        {"&#0000000000000000065;", "A"},
        {"&#x80;", "\xE2\x82\xAC"},
        {"&#0;", replacement},
    };
    for (const Case& c : cases) {
        parse(std::string("<body><p id=p>") + c.reference + "</p><p id=a title='" + c.reference + "'>x</p></body>");
        EXPECT_EQ(byId("p")->innerText(), c.text) << c.reference;
        EXPECT_EQ(byId("a")->getAttribute("title"), c.text) << c.reference;
    }
    parse("<body><script id=s>var s = '&#x100000041;';</script><p id=p>&amp;#x100000041;</p></body>");
    EXPECT_EQ(byId("s")->innerText(), "var s = '&#x100000041;';");
    EXPECT_EQ(byId("p")->innerText(), "&#x100000041;");
    // Written text too; the page behind it is still read where the written text left off.
    parse("<body><script>write:<div id=w>&#99999999999;</script><p id=after></p></body>");
    EXPECT_EQ(byId("w")->innerText(), replacement);
    EXPECT_EQ(chainOf("after"), "after<w<BODY<HTML");
}

TEST_F(DomParserTest, WrapperClassFollowsTheTag) {
    parse("<body><a id=1></a><canvas id=2></canvas><video id=3></video><input id=4><textarea id=5></textarea>"
          "<script id=6></script><div id=7></div></body>");
    const DomNode::ScriptClass expected[] = {DomNode::kAnchor,   DomNode::kCanvas, DomNode::kVideo,  DomNode::kInput,
                                             DomNode::kTextArea, DomNode::kScript, DomNode::kElement};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(byId(std::to_string(i + 1).c_str())->scriptClass(), expected[i]) << i;
    EXPECT_EQ(byId("1"), byId("1"));  // one wrapper per node
}

TEST_F(DomParserTest, ClosedDocumentLeavesWrappersAnsweringAsMissingNodes) {
    parse("<body><p id=p class=c>t</p></body>");
    NativeRef<DomNode> kept = NativeRef<DomNode>::adopt(byId("p"));
    kept->addPlainRef();
    document->close();
    EXPECT_EQ(kept->node(), nullptr);
    EXPECT_EQ(kept->getAttribute("class"), std::nullopt);
    EXPECT_TRUE(kept->childNodes().empty());
    EXPECT_EQ(kept->getBoundingClientRect().maxX(), 0);
    kept->setAttribute("id", "x");
    EXPECT_TRUE(document->getElementsByTagName("p").empty());
    EXPECT_EQ(document->createElement("p"), nullptr);
}

TEST_F(DomParserTest, BeforeParsingQueriesFindNothing) {
    document = makeTestDocument(record);
    EXPECT_TRUE(document->getElementsByTagName("body").empty());
    EXPECT_EQ(document->getElementById("x"), nullptr);
    EXPECT_EQ(document->createElement("div"), nullptr);
}

// Markup nested past the depth limit keeps every element, as a browser's tree builder does: what
// lies deeper is put under the deepest element allowed, in page order.
TEST_F(DomParserTest, DeepPagesKeepEveryElementWithinTheDepthLimitAndOversizedPagesAreRefused) {
    for (const int levels : {300, 5000}) {
        std::string deep;
        for (int i = 0; i < levels; ++i) deep += "<div>";
        deep += "<span id=deep></span><i id=second></i>";
        parse(deep + "<p id=after></p>");
        EXPECT_EQ(record.events, (Events{"complete"})) << levels;
        EXPECT_EQ(document->getElementsByTagName("div").size(), static_cast<size_t>(levels));
        NativeRef<DomNode> span = hold(byId("deep"));
        ASSERT_TRUE(span) << levels;
        int depth = 0;
        for (DomNode* up = span.get(); up; up = up->parentNode()) ++depth;
        // The span, its divs, body and html; a browser's builder nests at most 512 deep.
        EXPECT_EQ(depth, std::min(levels + 3, DomLimits::kMaxDepth + 1)) << levels;
        EXPECT_GE(DomLimits::kMaxDepth, 512);
        EXPECT_EQ(ids(document->getElementsByTagName("i")), std::vector<std::string>{"second"});
        EXPECT_NE(byId("after"), nullptr);
        record.events.clear();
    }

    DomRecord other;
    NativeRef<DomParser> big = makeTestDocument(other);
    big->parseText("u", std::string(DomLimits::kMaxTextBytes + 1, 'x'));
    EXPECT_TRUE(other.events.empty());
    EXPECT_TRUE(big->getElementsByTagName("body").empty());
}

// A script's address loses the blanks around it, as a browser strips a URL attribute.
TEST_F(DomParserTest, BlanksAroundAScriptsAddressAreStripped) {
    parse("<script src=' \ta.js\n '></script><script src='b c.js '></script>");
    document->start();
    record.loads[0].second->loaded("a.js");
    EXPECT_EQ(record.events, (Events{"load:a.js", "file:a.js", "load:b c.js"}));
}

// An address of blanks only names nothing: nothing is requested (not the page's own address), its
// inline text does not run either, and the page goes on.
TEST_F(DomParserTest, AScriptWhoseAddressIsBlankLoadsNothing) {
    parse("<script src='  \t '>run:note</script><script>run:after</script>");
    document->start();
    EXPECT_EQ(record.events, (Events{"inline:after", "complete"}));
}

// A chain built up from a new element, each new parent taking the chain so far, with no script
// object for any of its nodes, has nothing to tie: building it meets each level once, not the
// whole chain below it, however long it grows.
TEST_F(DomParserTest, AChainBuiltUpWithoutScriptObjectsIsNotWalkedPerLevel) {
    parse("<body></body>");
    std::vector<uint64_t> steps;
    for (const size_t levels : {1000u, 2000u, 4000u}) {
        const uint64_t before = document->tieSteps();
        const NativeRef<DomNode> bottom = hold(document->createElement("p"));
        NativeRef<DomNode> highest = hold(bottom.get());
        for (size_t i = 1; i < levels; ++i) {
            NativeRef<DomNode> over = hold(document->createElement("p"));
            over->appendChild(highest.get());
            highest = std::move(over);
        }
        steps.push_back(document->tieSteps() - before);
        size_t depth = 0;
        for (DomNode* node = bottom.get(); node; node = node->parentNode()) ++depth;
        EXPECT_EQ(depth, levels);
    }
    for (size_t i = 1; i < steps.size(); ++i) EXPECT_LE(steps[i], 2 * steps[i - 1] + 16) << steps[i] << " after " << steps[i - 1];
}

// The same chain cut from its top level by level, as a page takes a tree kept out of the document
// apart: with no script object in it, nothing is tied, and each cut meets the level it cuts, not
// the chain below it.
TEST_F(DomParserTest, AChainCutWithoutScriptObjectsIsNotWalkedPerLevel) {
    parse("<body></body>");
    std::vector<uint64_t> steps;
    for (const size_t levels : {1000u, 2000u, 4000u}) {
        const NativeRef<DomNode> bottom = hold(document->createElement("p"));
        NativeRef<DomNode> highest = hold(bottom.get());
        for (size_t i = 1; i < levels; ++i) {
            NativeRef<DomNode> over = hold(document->createElement("p"));
            over->appendChild(highest.get());
            highest = std::move(over);
        }
        const uint64_t before = document->tieSteps();
        size_t cuts = 0;
        // Nothing is made while cutting, so the document frees no wrapper under the loop.
        for (DomNode* top = highest.get();;) {
            const std::vector<DomNode*> below = top->childNodes();
            if (below.empty()) break;
            top->removeChild(below.front());
            top = below.front();
            ++cuts;
        }
        steps.push_back(document->tieSteps() - before);
        EXPECT_EQ(cuts, levels - 1);
        EXPECT_EQ(highest->childNodes().size(), 0u);
        EXPECT_EQ(bottom->parentNode(), nullptr);
    }
    for (size_t i = 1; i < steps.size(); ++i) EXPECT_LE(steps[i], 2 * steps[i - 1] + 16) << steps[i] << " after " << steps[i - 1];
}

// Chains as long as the node budget allows, built down from the page and up from a new element,
// put one into the other and taken out again: every step answers as on a shallow tree.
TEST_F(DomParserTest, ChainsAsLongAsTheNodeBudgetAllowsAreBuiltMovedAndCut) {
    parse("<body id=top></body>");
    constexpr size_t kDown = 100000;
    constexpr size_t kUp = 60000;
    const NativeRef<DomNode> top = hold(byId("top"));
    NativeRef<DomNode> deepest = hold(top.get());
    for (size_t i = 0; i < kDown; ++i) {
        NativeRef<DomNode> next = hold(document->createElement("div"));
        ASSERT_TRUE(next) << i;
        deepest->appendChild(next.get());
        deepest = std::move(next);
    }
    deepest->setAttribute("id", "deepest");
    EXPECT_EQ(byId("deepest"), deepest.get());

    const NativeRef<DomNode> bottom = hold(document->createElement("p"));
    NativeRef<DomNode> highest = hold(bottom.get());
    for (size_t i = 1; i < kUp; ++i) {
        NativeRef<DomNode> over = hold(document->createElement("p"));
        over->appendChild(highest.get());
        highest = std::move(over);
    }
    EXPECT_EQ(bottom->parentNode()->parentNode()->getAttribute("id"), std::nullopt);
    deepest->appendChild(highest.get());
    EXPECT_EQ(highest->parentNode(), deepest.get());
    EXPECT_EQ(document->getElementsByTagName("p").size(), kUp);

    // Neither end of the chain goes under its own far end.
    const NativeRef<DomNode> firstDiv = hold(top->childNodes().at(0));
    bottom->appendChild(firstDiv.get());
    highest->insertBefore(deepest.get(), nullptr);
    EXPECT_EQ(firstDiv->parentNode(), top.get());
    EXPECT_EQ(deepest->childNodes(), std::vector<DomNode*>{highest.get()});

    top->removeChild(firstDiv.get());
    EXPECT_TRUE(document->getElementsByTagName("p").empty());
    EXPECT_EQ(byId("deepest"), nullptr);
    top->appendChild(firstDiv.get());
    EXPECT_EQ(byId("deepest"), deepest.get());
}

// The budget counts the nodes that are live: held ones stop creation near the cap, and once the
// holder lets them go their nodes come back to it.
TEST_F(DomParserTest, CreatedElementsStopAtTheNodeLimitWhileHeldAndComeBackWhenDropped) {
    parse("<body></body>");
    std::vector<NativeRef<DomNode>> held;
    while (held.size() <= DomLimits::kMaxNodes) {
        NativeRef<DomNode> made = hold(document->createElement("i"));
        if (!made) break;
        held.push_back(std::move(made));
    }
    EXPECT_LT(held.size(), DomLimits::kMaxNodes);
    EXPECT_GT(held.size(), DomLimits::kMaxNodes - 10);
    // One kept, appended under another kept one: both stay with their link.
    held[0]->appendChild(held[1].get());
    const NativeRef<DomNode> parent = std::move(held[0]);
    held[1]->setAttribute("id", "kept");
    const NativeRef<DomNode> child = std::move(held[1]);
    held.clear();
    ScriptObject::sweepRecentWrappers();  // the next frame
    size_t again = 0;
    while (again <= DomLimits::kMaxNodes && document->createElement("b")) ++again;
    EXPECT_GT(again, DomLimits::kMaxNodes - 10);
    EXPECT_EQ(child->parentNode(), parent.get());
    EXPECT_EQ(child->getAttribute("id"), "kept");
}

// Copies and text nodes come out of the same node budget as created elements: a deep copy that
// does not fit is refused whole, a text past the size cap is refused, and what fits is kept.
TEST_F(DomParserTest, CopiesAndTextNodesTakeFromTheNodeBudget) {
    parse("<body><div id='d'><b>x</b><i>y</i></div></body>");
    const NativeRef<DomNode> shallow = hold(byId("d")->cloneNode(false));
    const NativeRef<DomNode> deep = hold(byId("d")->cloneNode(true));
    ASSERT_TRUE(shallow && deep);
    EXPECT_TRUE(shallow->childNodes().empty());
    EXPECT_EQ(deep->outerHTML(), "<div id=\"d\"><b>x</b><i>y</i></div>");
    EXPECT_EQ(document->createTextNode(std::string(DomLimits::kMaxTextBytes + 1, 'a')), nullptr);
    std::vector<NativeRef<DomNode>> held;
    while (held.size() <= DomLimits::kMaxNodes) {
        NativeRef<DomNode> made = hold(document->createTextNode("t"));
        if (!made) break;
        held.push_back(std::move(made));
    }
    EXPECT_GT(held.size(), DomLimits::kMaxNodes - 20);
    EXPECT_LT(held.size(), DomLimits::kMaxNodes);
    // Two dropped nodes come back at the next frame: five do not fit in them, one does.
    held.pop_back();
    held.pop_back();
    ScriptObject::sweepRecentWrappers();
    EXPECT_EQ(deep->cloneNode(true), nullptr);
    const NativeRef<DomNode> one = hold(deep->cloneNode(false));
    EXPECT_TRUE(one && one->childNodes().empty());
}

}  // namespace
}  // namespace larch::testing

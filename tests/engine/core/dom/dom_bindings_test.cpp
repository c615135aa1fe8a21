// The DOM script classes seen from JavaScript: the document object on larch_native, node
// wrappers of the right class, their members, and wrappers outliving their document.
#include "engine/core/dom/dom_bindings.h"
#include "engine/core/dom/dom_parser.h"
#include "engine/core/stage_metrics.h"
#include "tests/support/script_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace larch::testing {
namespace {

// Runs inline scripts in the fixture's engine; external scripts are only recorded.
class EngineDomOwner : public DomParserOwner {
public:
    EngineDomOwner(ScriptEngine& engine, int& completions) : engine_(engine), completions_(completions) {}
    void loadScript(const std::string&, std::unique_ptr<ScriptLoadContinuation>) override {}
    void runScriptFile(const std::string&) override {}
    // Executes before returning, so a script sees the tree only as far as the page has been read,
    // plus whatever it wrote itself.
    void evaluateInline(std::string_view text, std::string_view url, int line) override {
        engine_.execute(text, url, line);
    }
    void documentComplete() override { ++completions_; }

private:
    // Both references point into the fixture, which has to outlive the document that owns this
    // object.
    ScriptEngine& engine_;
    int& completions_;
};

// Each test calls startWithPage() once, then checks the result through script expressions. The
// mode and the presence of a document vary per test, which is why the engine is not started in
// SetUp().
class DomBindingTest : public ScriptFixture {
protected:
    void SetUp() override {
        ScriptFixture::SetUp();
        // The metrics are static and outlive a test, so they are reset on both sides: the 320x480
        // screen one test sets must not show up in another.
        StageMetrics::reset(nullptr);
        installDomBindings();
    }
    // The base goes first, so the reference in document still keeps the parser alive while the
    // engine is taken down.
    void TearDown() override {
        ScriptFixture::TearDown();
        document = {};
        StageMetrics::reset(nullptr);
    }
    // The engine with a document in its context (or none), then the page parsed.
    void startWithPage(const std::string& page, int mode = 0, bool withDocument = true) {
        // The order matters: the owner needs the engine prepare() makes, and the context gets its
        // document before init() runs.
        prepare(mode);
        if (withDocument) {
            document = makeScriptObject<DomParser>(std::make_unique<EngineDomOwner>(engine(), completions));
            context->domParser.reset(document.get());
        }
        engine().init();
        // Has to come before parseText(), because inline scripts run during that call and push to
        // out. No start() is needed, since only external scripts wait for it.
        eval("var out = [];");
        if (document) document->parseText("http://game.test/index.html", page);
    }

    NativeRef<DomParser> document;
    int completions = 0;
};

// DomParser is not in this list, so the mode 1 test checks it separately.
constexpr const char* kNodeClassNames[] = {"Node",
                                           "Text",
                                           "HTMLElement",
                                           "HTMLAnchorElement",
                                           "HTMLCanvasElement",
                                           "HTMLVideoElement",
                                           "HTMLInputElement",
                                           "HTMLTextAreaElement",
                                           "HTMLScriptElement"};

TEST_F(DomBindingTest, ConstructorsAreOnLarchNativeAndCannotBeCalledWithNew) {
    startWithPage("", 0, /*withDocument=*/false);
    // The keys are joined unsorted, so their order on larch_native is checked along with their
    // names.
    EXPECT_EQ(evalString("Object.keys(larch_native).filter(k => /^(DomParser|Node|Text|HTML)/.test(k)).join()"),
              "DomParser,Node,Text,HTMLElement,HTMLAnchorElement,HTMLCanvasElement,HTMLVideoElement,"
              "HTMLInputElement,HTMLTextAreaElement,HTMLScriptElement");
    EXPECT_EQ(evalString("'Node' in globalThis"), "false");
    // The value of the try statement is the string 'made' if construction succeeds and the
    // exception otherwise, so the comparison also pins the error's text.
    for (const char* name : {"DomParser", "Node", "HTMLScriptElement"})
        EXPECT_EQ(evalString(std::string("try { new larch_native.") + name + "(); 'made' } catch (e) { e }"),
                  "TypeError: function is not a constructor")
            << name;
}

TEST_F(DomBindingTest, Mode1HasNoDomConstructors) {
    startWithPage("", 1, /*withDocument=*/false);
    for (const char* name : kNodeClassNames)
        EXPECT_EQ(evalString(std::string("typeof larch_native.") + name), "undefined") << name;
    EXPECT_EQ(evalString("typeof larch_native.DomParser"), "undefined");
}

TEST_F(DomBindingTest, InlineScriptWritesAndFindsWhatItWroteBeforeTheRestOfThePage) {
    // querySelector takes a bare id: 'a' finds the div with id a, not an anchor, and '#a' gives
    // null. querySelectorAll takes classes, so '.c d' matches the div with both classes and '#a'
    // matches nothing. The html tag is not found by name, hence the final 0.
    startWithPage(R"(<body><div id=a class="c d">hi</div><script>
        var d = larch_native.DomParser;
        d.write('<p id=w>written</p>');
        var w = d.getElementById('w');
        out.push(w.innerText, w instanceof larch_native.HTMLElement, d.getElementById('later'));
        out.push(d.getElementsByClassName('c').length, d.getElementsByClassName('c d').length,
                 d.querySelectorAll('.c d').length, d.querySelectorAll('#a').length);
        out.push(d.querySelector('#a'), d.querySelector('a').getAttribute('class'));
        out.push(d.getElementsByTagName('DIV').length, d.getElementsByTagName('html').length);
    </script><span id=later></span></body>)");
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(evalString("JSON.stringify(out)"), R"(["written",true,null,1,1,1,0,null,"c d",1,0])");
    // The empty second entry is the script element: it has no id, and join() writes null as
    // nothing. The written paragraph sits right behind the script that wrote it and before the
    // span.
    EXPECT_EQ(evalString("larch_native.DomParser.getElementById('later').parentNode.childNodes"
                         ".map(n => n.getAttribute('id')).join()"),
              "a,,w,later");
}

TEST_F(DomBindingTest, NodeMembersByClass) {
    StageMetrics::setScreen(320, 480, 2);
    startWithPage(R"(<body><p id=p title=T>text</p><p id=ws> </p><canvas id=c></canvas><a id=l></a></body>)");
    eval("var d = larch_native.DomParser; var p = d.getElementById('p'); var t = p.childNodes[0];");
    // join() turns null into an empty string, so the last two fields look the same here although
    // one is null and the other is ''. The strict comparisons that follow tell them apart.
    EXPECT_EQ(evalString("[t instanceof larch_native.Text, t instanceof larch_native.Node, "
                         "typeof t.getAttribute, 'childNodes' in t, t.nodeValue, p.nodeValue, "
                         "d.getElementById('ws').innerText].join('|')"),
              "true|true|undefined|true|text||");
    EXPECT_EQ(
        evalString("d.getElementById('ws').innerText === '' && p.nodeValue === null && t.innerText === null"),
        "true");
    EXPECT_EQ(evalString("[d.getElementById('c') instanceof larch_native.HTMLCanvasElement, "
                         "d.getElementById('l') instanceof larch_native.HTMLAnchorElement, "
                         "d.getElementById('c') instanceof larch_native.HTMLAnchorElement].join()"),
              "true,true,false");
    EXPECT_EQ(evalString("JSON.stringify(p.$attributes())"),
              R"([{"name":"id","value":"p","nodeName":"id","nodeValue":"p"},)"
              R"({"name":"title","value":"T","nodeName":"title","nodeValue":"T"}])");
    // The rectangle is the whole screen, whatever the element, and the third setScreen argument,
    // 2, does not scale it.
    EXPECT_EQ(evalString("JSON.stringify(p.getBoundingClientRect())"),
              R"({"x":0,"y":0,"width":320,"height":480,"left":0,"top":0,"right":320,"bottom":480})");
    // A non-node argument is ignored without an exception: the call gives undefined and the text
    // stays the only child, which makes "undefined1".
    EXPECT_EQ(evalString("String(p.appendChild(42)) + p.childNodes.length"), "undefined1");
    EXPECT_EQ(evalString("p.contains(t) + ',' + p.contains(42) + ',' + d.getElementById('p').parentNode.contains(t)"),
              "true,false,true");
    // The root element's parent is the script's document, which only the adapter names: none here.
    EXPECT_EQ(evalString("String(p.parentNode.parentNode.parentNode)"), "null");
}

TEST_F(DomBindingTest, AppendedNodeHearsOnAddToDocument) {
    startWithPage("<body><div id=host></div></body>");
    // The handler runs for appendChild and again for insertBefore, which moves the same node, so
    // heard is 2 while host still has one child. Appending host to itself is refused and changes
    // nothing. The attribute set as SRC is read back as src.
    EXPECT_EQ(evalString(R"(
        var d = larch_native.DomParser;
        var e = d.createElement('script');
        var heard = 0;
        e.onAddToDocument = function () { heard++; };
        e.setAttribute('SRC', 'x.js');
        d.getElementById('host').appendChild(e);
        d.getElementById('host').insertBefore(e);
        d.getElementById('host').appendChild(d.getElementById('host'));
        [heard, e instanceof larch_native.HTMLScriptElement, e.getAttribute('src'),
         d.getElementById('host').childNodes.length].join())"),
              "2,true,x.js,1");
}

TEST_F(DomBindingTest, WrappersOutlivingTheDocumentAnswerAsMissingNodes) {
    startWithPage("<body><p id=p>x</p></body>");
    eval("var p = larch_native.DomParser.getElementById('p');");
    document->close();
    // JSON.stringify writes undefined inside an array as null, so the last two values go through
    // String() to keep null and undefined apart.
    EXPECT_EQ(evalString("JSON.stringify([p.innerText, p.content, p.nodeValue, p.getAttribute('id'), "
                         "p.childNodes, p.contains(p), String(p.parentNode), String(p.$attributes())])"),
              R"([null,null,null,null,[],false,"null","undefined"])");
    EXPECT_EQ(evalString("JSON.stringify(p.getBoundingClientRect())"),
              R"({"x":0,"y":0,"width":0,"height":0,"left":0,"top":0,"right":0,"bottom":0})");
    EXPECT_EQ(evalString("larch_native.DomParser.getElementsByTagName('p').length"), "0");
}

// A page that makes short-lived elements and drops them keeps making them past the node cap, as
// it can in a browser; what it still holds keeps its attributes and links.
TEST_F(DomBindingTest, ElementsAPageDropsAreFreedSoItCanGoOnMakingThem) {
    startWithPage("<body></body>");
    // Once kept is null, the paragraph is reachable from script only through box, which is what
    // the last check relies on.
    eval("var d = larch_native.DomParser; var box = d.createElement('div'); var kept = d.createElement('p');"
         "kept.setAttribute('id', 'k'); box.appendChild(kept); kept = null; var made = 0;");
    // Each round makes half the cap, so three rounds make one and a half times the cap in total.
    // The third can only succeed if earlier elements gave their nodes back. The counter rises only
    // when createElement returns a node, and made is never reset, so the expected value grows with
    // r.
    const std::string round = "for (var i = 0; i < " + std::to_string(DomLimits::kMaxNodes / 2) +
                              "; ++i) { if (d.createElement('div')) ++made; } made";
    for (int r = 1; r <= 3; ++r) {
        EXPECT_EQ(evalNumber(round), static_cast<double>(r * (DomLimits::kMaxNodes / 2))) << r;
        // The frames after which new wrappers are no longer kept, then a collection.
        for (int f = 0; f < 6; ++f) ScriptObject::sweepRecentWrappers();
        // Has to follow the sweeps: a wrapper still kept as recent would survive the collection
        // and go on using up the node budget.
        collectGarbage();
    }
    EXPECT_EQ(evalString("box.childNodes.length + ' ' + box.childNodes[0].getAttribute('id')"), "1 k");
}

TEST_F(DomBindingTest, CallsOnObjectsOfOtherClassesAnswerUndefined) {
    startWithPage("<body><p id=p>x</p></body>");
    EXPECT_EQ(evalString("String(larch_native.DomParser.getElementById.call({}, 'p'))"), "undefined");
    // Here the receiver is a real native object, only of the wrong class, whereas the call above
    // uses a plain object. Both give undefined instead of throwing.
    EXPECT_EQ(evalString("var p = larch_native.DomParser.getElementById('p');"
                         "String(p.getAttribute.call(larch_native.DomParser, 'id'))"),
              "undefined");
}

}  // namespace
}  // namespace larch::testing

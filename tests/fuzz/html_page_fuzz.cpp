// Fuzz target: the entry page parsed and walked, its inline scripts standing in for games that
// write markup, query and move nodes, its external scripts answered loaded or failed.
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/fuzz_targets.h"

#include "engine/core/dom/dom_node.h"
#include "engine/core/dom/dom_parser.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace larch::fuzz {
namespace {

// Plays a whole page load against one DomParser, with HtmlFuzzOwner acting as the page's host.
// Inline scripts and script files are played at once as DOM calls, while external scripts leave
// their continuations in the shared HtmlFuzzRecord. Once the page is parsed and started,
// fuzzHtmlPage answers those continuations in order, then checks that the page completed once and
// that its tree links hold.
struct HtmlFuzzRecord {
    DomParser* document = nullptr;
    std::vector<std::unique_ptr<ScriptLoadContinuation>> loads;
    int writes = 0;
    int completions = 0;
};

// Every tree the document hands out is acyclic and its links agree both ways.
void htmlFuzzCheckNode(DomNode* node) {
    size_t steps = 0;
    DomNode* child = node;
    for (DomNode* parent = node->parentNode(); parent; parent = parent->parentNode()) {
        require(parent->contains(child), "a parent contains its child");
        // The step limit turns a cycle of parent links into a broken property instead of an
        // endless loop.
        require(++steps <= DomLimits::kMaxNodes, "parent links end");
        child = parent;
    }
}

// Reaches the document through the record, because the owner is made before the parser that takes
// it; record.document must be set before any script runs.
class HtmlFuzzOwner : public DomParserOwner {
public:
    explicit HtmlFuzzOwner(HtmlFuzzRecord& record) : record_(record) {}
    void loadScript(const std::string&, std::unique_ptr<ScriptLoadContinuation> continuation) override {
        record_.loads.push_back(std::move(continuation));
    }
    void runScriptFile(const std::string&) override { play("<b id=file>f</b>"); }
    void evaluateInline(std::string_view text, std::string_view, int) override { play(text); }
    void documentComplete() override { ++record_.completions; }

private:
    void play(std::string_view text) {
        DomParser& document = *record_.document;
        // Written markup may itself hold scripts that come back here, so only the first eight
        // plays write; later ones still query and move nodes.
        if (record_.writes++ < 8) document.write(text);
        // The same few characters serve as selector, class, tag and attribute name, so malformed
        // names reach each of these calls.
        const std::string_view word = text.substr(0, 8);
        DomNode* found = document.querySelector(word);
        std::vector<DomNode*> divs = document.getElementsByTagName("div");
        document.querySelectorAll(word);
        document.getElementsByClassName(word);
        if (DomNode* made = document.createElement(word)) {
            made->setAttribute(word, text.substr(0, 16));
            if (!divs.empty()) divs.front()->appendChild(made);
            // The last div need not be a child of found, so this also tries a reference node from
            // elsewhere in the tree.
            if (found) found->insertBefore(made, divs.empty() ? nullptr : divs.back());
        }
        // With divs A and B, A goes into B, then B is asked to go into A, which would close a
        // cycle if the first move held. The removal may name a node that is not a child.
        if (divs.size() > 1) {
            divs.back()->appendChild(divs.front());
            divs.front()->appendChild(divs.back());
            divs[1]->removeChild(divs.front());
        }
        for (DomNode* div : divs) htmlFuzzCheckNode(div);
    }

    HtmlFuzzRecord& record_;
};

}  // namespace

bool fuzzHtmlPage(const uint8_t* data, size_t size) {
    static const bool quiet = (silenceLog(), true);
    (void)quiet;
    // Declared before the document, so it is destroyed after it; the owner keeps a reference to
    // it.
    HtmlFuzzRecord record;
    NativeRef<DomParser> document = makeScriptObject<DomParser>(std::make_unique<HtmlFuzzOwner>(record));
    record.document = document.get();
    // The byte is not cut off: it stays part of the page, so a page opening with '<' (60) starts
    // before the parse. Empty input starts after it.
    const bool startFirst = size > 0 && data[0] % 2 == 0;
    if (startFirst) document->start();
    document->parseText("http://fuzz.test/index.html", asText(data, size));
    if (!startFirst) document->start();
    // An answer may let the walk go on and add more loads, so the size is read again each round.
    // Growth moves the pointers, not the continuation that load refers to.
    for (size_t answered = 0; answered < record.loads.size(); ++answered) {
        ScriptLoadContinuation& load = *record.loads[answered];
        // Indexes 2, 5, 8 and so on fail, the others load.
        if (answered % 3 == 2) load.failed("failed");
        else load.loaded("http://fuzz.test/a.js");
    }
    require(record.completions == 1, "a walked page completes once");
    require(document->finished(), "every script answered finishes the page");
    // Scripts may make html elements; the root itself is never a result.
    for (DomNode* node : document->getElementsByTagName("html"))
        require(node->parentNode() != nullptr, "the root is never a result");
    // Checked again on the finished page, since nodes may have moved after the checks made during
    // the scripts.
    for (const char* tag : {"script", "div", "p", "body"})
        for (DomNode* node : document->getElementsByTagName(tag)) htmlFuzzCheckNode(node);
    return !document->getElementsByTagName("body").empty();
}

}  // namespace larch::fuzz

LARCH_FUZZ_ENTRY(fuzzHtmlPage)

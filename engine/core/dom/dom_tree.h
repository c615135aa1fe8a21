// The engine's own document tree: elements, texts and other nodes copied from the HTML library's
// output, each with its wrapper link and the page walk's marks. Main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace larch {

class DomNode;

struct DomAttribute {
    std::string name;
    std::string value;
};

// Caps on what an untrusted page can make.
struct DomLimits {
    static constexpr size_t kMaxTextBytes = 4 * 1024 * 1024;  // the page, and the text written at once
    // Live nodes per document: the page's, and those scripts made or took out and still hold.
    static constexpr size_t kMaxNodes = 500000;
    // As a browser's tree builder: deeper elements go under the deepest one allowed.
    static constexpr int kMaxDepth = 512;
    static constexpr int kMaxNestedWalks = 16;                // queries inside written scripts
    // Written text is read on from where the parser stands by parsing the rest of the page again
    // behind it: the page read again so, at once and in all (the written text, capped on its own,
    // is not counted). Each write reads the rest again, so the total keeps a page of many writes
    // to about one more page's parse.
    static constexpr size_t kMaxStreamBytes = kMaxTextBytes;
    static constexpr size_t kMaxReparsedBytes = kMaxTextBytes;
    static constexpr size_t kMaxAttributes = 1024;            // set by scripts on one element
};

struct DomTreeNode {
    // Only elements have children; Other covers comments, whitespace-only text, CDATA and templates.
    enum class Kind : uint8_t { Element, Text, Other };

    explicit DomTreeNode(Kind kind) : kind(kind) {}
    // Deletes the subtree without recursion, so that a deep tree cannot exhaust the stack.
    ~DomTreeNode();
    DomTreeNode(const DomTreeNode&) = delete;
    DomTreeNode& operator=(const DomTreeNode&) = delete;

    bool isElement() const { return kind == Kind::Element; }
    bool isText() const { return kind == Kind::Text; }
    bool hasTag(int wanted) const { return isElement() && tag == wanted; }
    // Attribute names compare without regard to ASCII case; null when absent.
    const DomAttribute* attribute(std::string_view name) const;
    // The child's index among the children; -1 when it is not a child.
    ptrdiff_t indexOf(const DomTreeNode* child) const;
    // Whether node is this node or lies below it. Costs the shorter of node's depth below the
    // top and the size of this subtree.
    bool isAncestorOf(const DomTreeNode* node) const;

    Kind kind;
    int tag = 0;  // the HTML library's tag number (elements)
    std::string text;  // text and other nodes; an element of a tag the parser does not know: its name
    std::vector<DomAttribute> attributes;
    std::vector<std::unique_ptr<DomTreeNode>> children;
    DomTreeNode* parent = nullptr;
    DomNode* wrapper = nullptr;  // the script wrapper, once one was made
    // The document's count of tree changes when this node's children last changed (DomParser).
    uint64_t childrenChanged = 0;
    uint32_t startLine = 0;      // 1-based line in the parsed text
    // Where the parser met the node in the text it last read, and (elements) the token that closed
    // it; good only while generation is the document's current one (0: made by a script).
    uint32_t sourceStart = 0;
    uint32_t sourceClose = 0;
    uint32_t generation = 0;
    bool reached = false;        // the page walk has passed it (unreached nodes are not yet parsed)
    bool ran = false;            // a script element that was run
    bool written = false;        // parsed from text a script wrote, not from the page
};

using DomNodeList = std::vector<std::unique_ptr<DomTreeNode>>;

// The name with ASCII A to Z lower-cased.
std::string domLowerAscii(std::string_view name);
// The tag number of a name, case ignored; unknown names give the unknown tag.
int domTagOf(std::string_view name);
// An element's name in lower case (its own for an unknown tag).
std::string domElementName(const DomTreeNode& element);
bool domTagIsScript(int tag);

struct DomDocumentParse {
    std::unique_ptr<DomTreeNode> root;  // the html element; null when the node budget is spent
    std::string text;                   // the text the positions of the nodes count in
    bool standardsMode = false;         // the page's doctype asked for no quirks
};

// Parses a whole page. Every node made is taken from the budget.
DomDocumentParse parseDomDocument(std::string_view text, size_t& nodeBudget);

// An element left open where the parser stands, and the start tag standing for it at the head of a
// text parsed again from there.
struct DomOpenElement {
    DomTreeNode* target;  // where what the parse puts below it goes; null: dropped
    size_t tagOffset;     // where its start tag begins in the text
    int depth;            // of target, the html element being 1
    // Set by the parse: how many of the nodes its parent's target got come before it (text and
    // markup foster-parented out of a table go before the table).
    size_t precededBy = 0;
};

// Parses text whose head re-opens the chain of open elements (html first; an element closed again
// at once, such as an emptied head, is one too) and appends what the rest of the text made below
// each of them to its target; added gets the new nodes, each subtree in document order. An element
// of the head starting at heldOffset is left out with its subtree: it only holds formatting
// elements closed again at once, which the parser makes again where content follows. False,
// nothing added, when the parse does not open the chain as given.
bool parseDomContinuation(std::string_view text, size_t headLength, std::vector<DomOpenElement>& open,
                          size_t heldOffset, size_t& nodeBudget, std::vector<DomTreeNode*>& added);

// The formatting elements (a, b, i ...) the parser closed without their end tag and would make again
// at the end of text for the next content, outermost first: each as its start tag was read.
struct DomFormattingElement {
    std::string name;
    std::vector<DomAttribute> attributes;
};
std::vector<DomFormattingElement> domFormattingToMakeAgain(std::string_view text);
// Parses text as the content of an element of the context tag.
DomNodeList parseDomFragment(std::string_view text, int contextTag, size_t& nodeBudget);

// The subtree of root in document order, root first.
std::vector<DomTreeNode*> domPreorder(DomTreeNode* root);

}  // namespace larch

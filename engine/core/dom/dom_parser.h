// The entry page's document: the page parsed into the engine's tree, its scripts run in document
// order by a walk that pauses at each one (external scripts wait for their loader), text written
// by scripts spliced in after the writing script, and the queries scripts make. Main thread.
#pragma once

#include "engine/core/dom/dom_tree.h"
#include "engine/core/script/script_object.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace larch {

class DomNode;
class DomParser;

// Answers one external script load; the loader calls exactly one operation, once. Calls after the
// document closed, or repeated calls, do nothing.
class ScriptLoadContinuation {
public:
    ScriptLoadContinuation(std::weak_ptr<DomParser*> document, uint64_t serial)
        : document_(std::move(document)), serial_(serial) {}
    virtual ~ScriptLoadContinuation() = default;
    ScriptLoadContinuation(const ScriptLoadContinuation&) = delete;
    ScriptLoadContinuation& operator=(const ScriptLoadContinuation&) = delete;

    // The script is in place: it runs (once the document has started) and the walk goes on.
    virtual void loaded(const std::string& url);
    // The script is skipped and the walk goes on.
    virtual void failed(std::string_view text);
    virtual void timedOut(std::string_view text);

private:
    DomParser* take();

    std::weak_ptr<DomParser*> document_;
    uint64_t serial_;
    bool answered_ = false;
};

// What the document asks of its owner (the engine context, or a test).
class DomParserOwner {
public:
    virtual ~DomParserOwner() = default;
    // Fetches an external script; the continuation is answered later (or at once).
    virtual void loadScript(const std::string& url, std::unique_ptr<ScriptLoadContinuation> continuation) = 0;
    virtual void runScriptFile(const std::string& url) = 0;
    virtual void evaluateInline(std::string_view text, std::string_view documentUrl, int line) = 0;
    // Whether the text of a script that a script wrote is compiled; the page's own always is.
    virtual bool runsWrittenScriptText() const { return true; }
    // A script of the page named no script (queued: the element hears "error" in a later task) or
    // its load failed (it hears it now).
    virtual void scriptFailed(DomNode& /*script*/, bool /*queued*/) {}
    // An external script of the page ran from the file it loaded.
    virtual void scriptLoaded(DomNode& /*script*/) {}
    // A script of the page starts running its code (the element), or the one that ran ended (null).
    virtual void scriptRuns(DomNode* /*script*/) {}
    // The whole page has been walked.
    virtual void documentComplete() = 0;
};

class DomParser : public ScriptObject {
public:
    static const ScriptTypeTag kTypeTag;
    static inline JSClassRef scriptClass = nullptr;

    explicit DomParser(std::unique_ptr<DomParserOwner> owner);
    ~DomParser() override;
    void createWrapper(JSContextRef ctx) override;

    // Parses the page text (at most DomLimits::kMaxTextBytes; a longer page is refused) and walks
    // it up to its first external script. Only the first call parses.
    void parseText(std::string_view url, std::string_view text);
    // Marks the document started; an external script that loaded before runs now and the walk
    // goes on.
    void start();
    // Cuts every wrapper from its node, frees the tree and lets the owner go.
    void close();

    // Queued for the walk; parsed after the writing script (or at the next query). Dropped once
    // the page has been walked to its end.
    void write(std::string_view text);
    // Case ignored; "*" finds every element.
    std::vector<DomNode*> getElementsByTagName(std::string_view name);
    std::vector<DomNode*> getElementsByName(std::string_view value);
    // Every class name of value (split at white space) must be among the element's; none for none.
    std::vector<DomNode*> getElementsByClassName(std::string_view value);
    // Only "." class selectors; anything else logs an error and finds nothing.
    std::vector<DomNode*> querySelectorAll(std::string_view selector);
    DomNode* getElementById(std::string_view value);
    // The whole argument is taken as an id: "#x" looks for the id "#x".
    DomNode* querySelector(std::string_view value);
    DomNode* createElement(std::string_view name);
    // A text node outside the tree; none for text past the size cap or when the node budget is spent.
    DomNode* createTextNode(std::string_view text);

    // The operations of node wrappers.
    // The node's wrapper, made on first use; none for nodes scripts do not see.
    DomNode* wrapperFor(DomTreeNode* node);
    bool isRoot(const DomTreeNode& node) const { return root_.get() == &node; }
    // A wrapper was made for the node: out of the document it is tied to its tree's others.
    void wrapperMade(DomNode& node);
    // Parses pending written text into the tree and walks it (running its scripts).
    void settle();
    // Moves child under parent before reference (appended when reference is not a child of
    // parent). Refused (false, a log line) when parent is not an element or lies in child's
    // subtree, or when child is the root element.
    bool insertChild(DomTreeNode& parent, DomTreeNode& child, const DomTreeNode* reference);
    // Takes the node out of its parent into the detached set; nothing for nodes without parent.
    void removeChild(DomTreeNode& child);
    // Replaces the element's children with text parsed as its content (innerHTML) or with one text
    // node (textContent). Scripts among them never run. Text past the size cap changes nothing.
    void replaceChildren(DomTreeNode& parent, std::string_view text, bool asMarkup);
    // Puts text parsed as content of the node's parent in the node's place and takes the node out
    // (outerHTML). Nothing for a node without parent or text past the size cap; scripts never run.
    void replaceWithMarkup(DomTreeNode& node, std::string_view text);
    // A copy of the node outside the tree, with its subtree when deep; none when the copy does not
    // fit in the node budget.
    DomNode* cloneNode(const DomTreeNode& node, bool deep);

    // Grows whenever any node's children may have changed (moved, parsed, written, replaced), so
    // that a list read from the tree stays good while it holds.
    uint64_t treeChanges() const { return treeChanges_; }
    // Grows with the tree changes and whenever an attribute is set or removed, so that what a
    // search of the document found stays good while it holds.
    uint64_t searchChanges() const { return treeChanges_ + attributeChanges_; }
    void attributeChanged() { ++attributeChanges_; }
    // The count at the last change of the node's children: a list of them read from the tree
    // stays good while it holds, however the rest of the tree changes.
    uint64_t childrenChanges(const DomTreeNode& node) const {
        return std::max(node.childrenChanged, wholeTreeChanged_);
    }
    // Wrappers met while tying detached trees together, walked or moved between their lists, since
    // the document began: what building and moving detached trees costs.
    uint64_t tieSteps() const { return tieSteps_; }
    // Children handed to scripts in lists read from the tree (childNodes) since the document began:
    // what reading children costs.
    uint64_t childrenListed() const { return childrenListed_; }
    void countListed(size_t count) { childrenListed_ += count; }

    bool finished() const { return finished_; }
    bool waitingForScript() const { return waiting_; }

private:
    friend class ScriptLoadContinuation;
    class WalkScope;

    static constexpr size_t kNoPoint = static_cast<size_t>(-1);
    static constexpr int kNoLevel = -2;

    void onScriptAnswered(uint64_t serial, const std::string* loadedUrl);
    // Visits nodes in document order until the walk waits for a script, reaches stopAfter, meets
    // a node the parser reads at or after the insertion point of stopLevel (-1: the last script's),
    // or reaches the end (which finishes the document when there is no stop).
    void walk(const DomTreeNode* stopAfter, int stopLevel = kNoLevel);
    void runScript(DomTreeNode& script);
    // Tells the owner a script of the page failed, then places what its handlers wrote.
    void failScript(DomNode& script, bool queued);
    // Runs the loaded file of the awaited script, then tells the owner its element loaded.
    void runAwaitedScript(NativeRef<DomNode> script, const std::string& url);
    void runScriptFile(const std::string& url, DomTreeNode* script);
    // Tells the owner the script whose code starts running, or (null) that it ended.
    void tellScriptRuns(DomTreeNode* script);
    // Runs the external script the walk waited for.
    void runLoadedScript(const std::string& url);
    // Puts pending written text into the page at the insertion point, by streaming or, where the
    // stream cannot go on, as a fragment after the writing script.
    void spliceWrittenText();
    // Pending written text read where the parser stands, as part of the page: the elements open
    // there are opened again ahead of it and the rest of the page is parsed again behind it, in
    // place of the nodes not walked yet. False, nothing changed, when it cannot be.
    bool streamWrittenText();
    // Ends a script's run: its insertion point, moved past what it wrote, becomes the last script's.
    void popInsertionPoint();
    // Where written text goes now: the innermost running script's point, else the last script's.
    size_t insertionPoint() const { return insertionPoints_.empty() ? anchorPoint_ : insertionPoints_.back(); }
    size_t insertionPointAt(int level) const {
        return level < 0 ? anchorPoint_ : insertionPoints_[static_cast<size_t>(level)];
    }
    // Just after the script's end tag in the stream; kNoPoint when its place is not known.
    size_t pointAfter(const DomTreeNode& script) const;
    // The page line of a position in the stream.
    int pageLineAt(size_t offset);
    // The old way, once the stream is given up: pending written text parsed apart and spliced
    // after the writing script; the last new node in document order, or null.
    const DomTreeNode* spliceWrittenFragment();
    // Written text that ends in text runs on into the page's text after it, as the page's parser
    // reads the two as one: the page's text node goes into the written one.
    void joinFollowingText(DomTreeNode& written);
    void finish();
    template <class Match>
    std::vector<DomNode*> findAll(Match&& match, bool firstOnly);
    std::unique_ptr<DomTreeNode> takeDetached(DomTreeNode& node);
    // Takes count nodes from the budget, freeing what scripts dropped first when it is short;
    // false, nothing taken, when they still do not fit.
    bool takeFromBudget(size_t count);
    // Parsed content for an element of the context tag, marked as met and never run as scripts.
    DomNodeList parseScriptMarkup(std::string_view text, int contextTag);
    // Lets go of the wrappers nothing else holds and frees the detached subtrees no script can
    // reach any more, giving their nodes back to the budget. Only between walks: a walk keeps
    // pointers into the tree.
    void freeDropped();
    // Whether a detached subtree can go: no wrapper, nothing the walk has still to visit, not the
    // place written text goes; answers its node count, 0 when it must stay.
    size_t droppedSize(const DomTreeNode& root) const;
    // Whether the node is in the document, not in a detached tree.
    bool connected(const DomTreeNode& node) const;
    static DomTreeNode& topOf(DomTreeNode& node);
    // After a subtree moved out of the tree under oldTop: its wrappers held when it came into the
    // document; tied to the wrappers of the detached tree it is in now, and let go when it left
    // the document.
    void treeChanged(DomTreeNode& moved, DomTreeNode& oldTop);
    // A subtree cut out of a detached tree, the rest left under rest: the part with fewer nodes
    // takes its wrappers to a list of its own, the other keeps the list they shared. False, nothing
    // done, when the two tops are not both on one list.
    bool splitList(DomTreeNode& cut, DomTreeNode& rest);
    // The list tying the wrappers of the detached tree under top, made (with the top's wrapper on
    // it) when the tree has none; null when the top has no wrapper.
    JSObjectRef treeList(JSContextRef ctx, DomTreeNode& top);
    // Ties the wrappers to those of the detached tree under top, each on the tree's list once and
    // off the list of the tree it was in.
    void tieToTree(DomTreeNode& top, const std::vector<DomNode*>& members);
    static void untie(const std::vector<DomNode*>& members);
    static void holdSubtree(DomTreeNode& root, bool hold);
    // Counts a change of the parents' children (either may be null); of any node's, the whole tree's.
    void childrenChange(DomTreeNode* parent, DomTreeNode* other = nullptr);
    void wholeTreeChange();

    std::unique_ptr<DomParserOwner> owner_;
    std::shared_ptr<DomParser*> self_;
    std::string documentUrl_;
    std::unique_ptr<DomTreeNode> root_;
    std::vector<DomTreeNode*> walkOrder_;
    size_t position_ = 0;
    // Elements made by scripts and nodes taken out of the tree, by address; freed once nothing
    // holds them (freeDropped).
    std::unordered_map<const DomTreeNode*, std::unique_ptr<DomTreeNode>> detached_;
    std::vector<NativeRef<DomNode>> wrapped_;
    std::string pendingWrite_;
    uint64_t treeChanges_ = 0;
    uint64_t attributeChanges_ = 0;
    uint64_t wholeTreeChanged_ = 0;  // at the last change the parser or the walk made
    uint64_t tieSteps_ = 0;
    uint64_t childrenListed_ = 0;
    bool hasPendingWrite_ = false;
    DomTreeNode* writeAnchor_ = nullptr;  // written text goes after this node
    // The text the parser reads on in: the page, or, once a script wrote, the start tags of the
    // elements open there, the written text and what of the page was still to be read. The
    // positions of the nodes of the current generation count in it.
    std::string stream_;
    uint32_t generation_ = 0;
    bool streaming_ = true;  // false once written text had to be parsed apart
    bool standardsMode_ = false;
    size_t reparsedBytes_ = 0;
    std::vector<std::pair<size_t, size_t>> writtenRanges_;  // [begin, end) in the stream
    // Where each running script's written text goes, innermost last, and the last script's.
    std::vector<size_t> insertionPoints_;
    size_t anchorPoint_ = kNoPoint;
    // The page's line numbers past the written text: the line at restStart_, and a cursor.
    size_t restStart_ = 0;
    int restLine_ = 1;
    size_t lineCursor_ = 0;
    int lineAtCursor_ = 1;
    std::optional<std::string> pendingScript_;
    // The external script waited for, held so that its element can hear a failure.
    NativeRef<DomNode> waitingScript_;
    uint64_t scriptSerial_ = 0;
    size_t nodeBudget_ = DomLimits::kMaxNodes;
    size_t createdSinceFree_ = 0;
    uint32_t lastFreeFrame_ = UINT32_MAX;
    int walking_ = 0;
    bool parsed_ = false;
    bool started_ = false;
    bool waiting_ = false;
    bool finished_ = false;
};

}  // namespace larch

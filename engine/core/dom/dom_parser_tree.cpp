// The document's queries and the tree changes scripts make: made, copied, put in and taken out nodes.
#include "engine/core/dom/dom_parser.h"

#include "engine/core/dom/dom_node.h"
#include "engine/core/logger.h"

#include <gumbo.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace larch {

// Answers the searches scripts make and carries out their edits of the tree. Searches go through
// findAll, which settles pending written text first, visits the tree in document order and
// collects wrappers. Edits move the ownership of a subtree between its parent's child list and
// detached_, count the change so that lists read earlier are known to be stale, and let
// treeChanged deal with the wrappers that moved. New nodes are charged to nodeBudget_, and
// freeDropped pays back those of detached subtrees that scripts can no longer reach.
template <class Match>
std::vector<DomNode*> DomParser::findAll(Match&& match, bool firstOnly) {
    // Comes before any read of the tree: settling can add nodes and run scripts, so root_ is
    // tested and the stack filled only afterwards.
    settle();
    std::vector<DomNode*> found;
    if (!root_) return found;
    std::vector<DomTreeNode*> stack;
    // Children are pushed last first so that the first is popped first. With children A and B, and
    // C inside A, the stack gives A, then C, then B. The root is only a starting point and is
    // never matched.
    for (auto child = root_->children.rbegin(); child != root_->children.rend(); ++child) stack.push_back(child->get());
    while (!stack.empty()) {
        DomTreeNode* node = stack.back();
        stack.pop_back();
        // An element the walk has not reached is skipped with its whole subtree, so scripts do not
        // find parts of the page that lie ahead of them.
        if (!node->isElement() || !node->reached) continue;
        if (match(*node)) {
            if (DomNode* wrapper = wrapperFor(node)) found.push_back(wrapper);
            if (firstOnly && !found.empty()) break;
        }
        for (auto child = node->children.rbegin(); child != node->children.rend(); ++child)
            stack.push_back(child->get());
    }
    return found;
}

namespace {

// An element whose attribute `name` equals value byte for byte.
auto domAttributeEquals(std::string_view name, std::string_view value) {
    // The captures are views, so the caller's strings must live until the search ends. An element
    // without the attribute does not match, even when the value sought is empty.
    return [name, value](const DomTreeNode& node) {
        const DomAttribute* attribute = node.attribute(name);
        return attribute && attribute->value == value;
    };
}

// The words of a text split at ASCII white space, as class names are.
std::vector<std::string_view> domBlankSeparated(std::string_view text) {
    constexpr std::string_view kBlanks = "\t\n\f\r ";
    std::vector<std::string_view> words;
    for (size_t start = text.find_first_not_of(kBlanks); start != std::string_view::npos;) {
        // The last word has no blank after it, so the search gives npos and min turns that into
        // the text's size. In a text of blank, a, blank, blank, b, the words are [1, 2) and [4,
        // 5). The views point into the text, which must outlive them.
        const size_t end = std::min(text.find_first_of(kBlanks, start), text.size());
        words.push_back(text.substr(start, end - start));
        start = text.find_first_not_of(kBlanks, end);
    }
    return words;
}

}  // namespace

std::vector<DomNode*> DomParser::getElementsByTagName(std::string_view name) {
    if (name == "*") return findAll([](const DomTreeNode&) { return true; }, false);
    const int tag = domTagOf(name);
    // Elements of tags the parser does not know all have one tag number: their names tell them apart.
    const std::string unknownName = tag == GUMBO_TAG_UNKNOWN ? domLowerAscii(name) : std::string();
    return findAll([tag, &unknownName](const DomTreeNode& node) {
        // For an unknown tag the element's text holds its lower-case name, as createElement stores
        // it, so the name sought is lowered as well.
        return node.tag == tag && (tag != GUMBO_TAG_UNKNOWN || node.text == unknownName);
    }, false);
}

std::vector<DomNode*> DomParser::getElementsByName(std::string_view value) {
    return findAll(domAttributeEquals("name", value), false);
}

std::vector<DomNode*> DomParser::getElementsByClassName(std::string_view value) {
    const std::vector<std::string_view> wanted = domBlankSeparated(value);
    // Returns without a search, so pending written text is not settled here.
    if (wanted.empty()) return {};
    // The order of the names and further classes do not matter: "b a" finds an element of class "a
    // c b" but not one of class "a".
    return findAll([&wanted](const DomTreeNode& node) {
        const DomAttribute* attribute = node.attribute("class");
        if (!attribute) return false;
        const std::vector<std::string_view> classes = domBlankSeparated(attribute->value);
        return std::ranges::all_of(wanted, [&classes](std::string_view name) {
            return std::ranges::find(classes, name) != classes.end();
        });
    }, false);
}

std::vector<DomNode*> DomParser::querySelectorAll(std::string_view selector) {
    if (selector.starts_with('.')) return getElementsByClassName(selector.substr(1));
    LARCH_LOGE("DomParser::querySelectorAll: selectors [%.*s] not support", static_cast<int>(selector.size()),
               selector.data());
    return {};
}

DomNode* DomParser::getElementById(std::string_view value) {
    // The search stops at the first wrapper found, so among elements sharing an id the first in
    // document order wins.
    const std::vector<DomNode*> found = findAll(domAttributeEquals("id", value), true);
    return found.empty() ? nullptr : found.front();
}

DomNode* DomParser::querySelector(std::string_view value) { return getElementById(value); }

DomNode* DomParser::createElement(std::string_view name) {
    if (!parsed_ || !owner_) return nullptr;
    // Every so many creations, and when the budget is spent (once a frame, as only collection
    // between frames lets wrappers go), what scripts dropped is freed.
    if (createdSinceFree_ >= DomLimits::kMaxNodes / 8 ||
        (nodeBudget_ == 0 && lastFreeFrame_ != ScriptObject::frameCounter()))
        freeDropped();
    // Tested again because the sweep above may have given nodes back. In a frame that already had
    // its sweep, a spent budget leads straight here.
    if (nodeBudget_ == 0) return nullptr;
    --nodeBudget_;
    ++createdSinceFree_;
    auto element = std::make_unique<DomTreeNode>(DomTreeNode::Kind::Element);
    element->tag = domTagOf(name);
    if (element->tag == GUMBO_TAG_UNKNOWN) element->text = domLowerAscii(name);
    // Searches and deep copies pass over elements not marked as reached, and droppedSize would
    // keep such a node for good.
    element->reached = true;
    element->ran = true;  // scripts made by scripts are run by the scripts' own loader
    // The address is taken before the owner is moved; it serves as the key in detached_ and stays
    // valid, as only the pointer to the node moves.
    DomTreeNode* node = element.get();
    detached_.emplace(node, std::move(element));
    return wrapperFor(node);
}

DomNode* DomParser::createTextNode(std::string_view text) {
    if (!parsed_ || !owner_) return nullptr;
    if (text.size() > DomLimits::kMaxTextBytes) {
        LARCH_LOGW("DomParser: a text node beyond %zu bytes is refused", DomLimits::kMaxTextBytes);
        return nullptr;
    }
    if (!takeFromBudget(1)) return nullptr;
    auto made = std::make_unique<DomTreeNode>(DomTreeNode::Kind::Text);
    made->text = text;
    made->reached = true;
    DomTreeNode* node = made.get();
    detached_.emplace(node, std::move(made));
    return wrapperFor(node);
}

// Charges the whole count or nothing: with 3 nodes left, a request for 5 fails and the 3 remain.
// The sweep may free detached subtrees without wrappers, so a caller must not count on a pointer
// into one across this call.
bool DomParser::takeFromBudget(size_t count) {
    // As for created elements, and so that copies dropped come back before the budget runs out.
    if (createdSinceFree_ >= DomLimits::kMaxNodes / 8 ||
        (count > nodeBudget_ && lastFreeFrame_ != ScriptObject::frameCounter()))
        freeDropped();
    if (count > nodeBudget_) {
        // Wrappers keep dropped trees alive until they are collected, so a collection is asked for
        // to let a later request succeed.
        ScriptObject::requestCollection();
        return false;
    }
    createdSinceFree_ += count;
    nodeBudget_ -= count;
    return true;
}

DomNode* DomParser::cloneNode(const DomTreeNode& source, bool deep) {
    if (!parsed_ || !owner_ || (!source.isElement() && !source.isText())) return nullptr;
    // Only what scripts can see is copied: nodes the walk has not reached are not parsed yet.
    const auto copied = [&](const DomTreeNode& node) { return node.reached || node.kind == DomTreeNode::Kind::Other; };
    // Counted ahead of copying, so that a copy that does not fit is refused whole instead of being
    // cut short. Both loops use the same test, which keeps the charge equal to the nodes made: an
    // element with two reached text children costs 3 when deep, 1 otherwise.
    size_t count = 1;
    if (deep) {
        std::vector<const DomTreeNode*> stack{&source};
        while (!stack.empty()) {
            const DomTreeNode* node = stack.back();
            stack.pop_back();
            for (const std::unique_ptr<DomTreeNode>& child : node->children)
                if (copied(*child)) ++count, stack.push_back(child.get());
        }
    }
    if (!takeFromBudget(count)) {
        LARCH_LOGW("DomParser: a copy of %zu nodes does not fit in the node limit", count);
        return nullptr;
    }
    // Parent, children and wrapper are left out: the loop below links the copies, and a copy gets
    // a wrapper of its own.
    const auto shallow = [](const DomTreeNode& node) {
        auto copy = std::make_unique<DomTreeNode>(node.kind);
        copy->tag = node.tag;
        copy->text = node.text;
        copy->attributes = node.attributes;
        copy->reached = true;
        copy->ran = true;  // whether a copied script may run is the script loader's to decide
        return copy;
    };
    std::unique_ptr<DomTreeNode> root = shallow(source);
    if (deep) {
        // Without recursion: a page's tree may be deeper than the stack.
        std::vector<std::pair<const DomTreeNode*, DomTreeNode*>> stack{{&source, root.get()}};
        while (!stack.empty()) {
            const auto [from, to] = stack.back();
            stack.pop_back();
            for (const std::unique_ptr<DomTreeNode>& child : from->children) {
                if (!copied(*child)) continue;
                std::unique_ptr<DomTreeNode> copy = shallow(*child);
                copy->parent = to;
                // The raw pointer is noted before the copy is moved into the list; the node itself
                // stays where it is when the list grows. Parents may be taken in any order, as
                // each one's children are appended in sequence.
                stack.emplace_back(child.get(), copy.get());
                to->children.push_back(std::move(copy));
            }
        }
    }
    DomTreeNode* node = root.get();
    detached_.emplace(node, std::move(root));
    return wrapperFor(node);
}

// Gives a node the same wrapper for as long as it has one, so scripts comparing two results for
// one node see the same object.
DomNode* DomParser::wrapperFor(DomTreeNode* node) {
    if (!node || !owner_ || (!node->isElement() && !node->isText())) return nullptr;
    if (node->wrapper) return node->wrapper;
    NativeRef<DomNode> wrapper = makeScriptObject<DomNode>(this, node);
    node->wrapper = wrapper.get();
    // A node in the document can be met again through the tree, so its wrapper is held; one in a
    // detached tree is left to collection.
    if (connected(*node)) wrapper->holdWrapper(true);
    // The node has only a plain pointer to its wrapper; this reference keeps the wrapper alive on
    // the document's side.
    wrapped_.push_back(std::move(wrapper));
    return node->wrapper;
}

// Hands over the ownership of a node, from its parent's list or, for the top of a detached
// subtree, from detached_. The result has no parent and must be stored again by the caller, or the
// subtree is destroyed. Null when neither place owns it, as for the root.
std::unique_ptr<DomTreeNode> DomParser::takeDetached(DomTreeNode& node) {
    if (DomTreeNode* parent = node.parent) {
        const ptrdiff_t index = parent->indexOf(&node);
        // Moved out first, since erasing the entry while it still owned the node would destroy the
        // subtree.
        std::unique_ptr<DomTreeNode> owned = std::move(parent->children[static_cast<size_t>(index)]);
        parent->children.erase(parent->children.begin() + index);
        owned->parent = nullptr;
        return owned;
    }
    const auto it = detached_.find(&node);
    if (it == detached_.end()) return nullptr;
    std::unique_ptr<DomTreeNode> owned = std::move(it->second);
    detached_.erase(it);
    return owned;
}

size_t DomParser::droppedSize(const DomTreeNode& root) const {
    size_t count = 0;
    std::vector<const DomTreeNode*> stack{&root};
    while (!stack.empty()) {
        const DomTreeNode* node = stack.back();
        stack.pop_back();
        // One such node keeps the whole subtree, because a script holding it can get to the others
        // through parent and children.
        if (node->wrapper || !node->reached || node == writeAnchor_) return 0;
        ++count;
        for (const std::unique_ptr<DomTreeNode>& child : node->children) stack.push_back(child.get());
    }
    return count;
}

void DomParser::freeDropped() {
    // Leaves before the frame is noted, so a call made during a walk does not use up the frame's
    // sweep.
    if (walking_ > 0) return;
    lastFreeFrame_ = ScriptObject::frameCounter();
    createdSinceFree_ = 0;
    // A wrapper whose script object was collected, held by the document alone, goes; the node
    // gets a new one when a script meets it again.
    std::erase_if(wrapped_, [](const NativeRef<DomNode>& wrapper) {
        return !wrapper->liveWrapper() && wrapper->refCount() == 1;
    });
    for (auto it = detached_.begin(); it != detached_.end();) {
        if (const size_t count = droppedSize(*it->second)) {
            nodeBudget_ += count;
            it = detached_.erase(it);
        } else {
            ++it;
        }
    }
    // What the page dropped comes back only once its wrappers are collected, which the small
    // wrappers alone may never make due: asked for while there is still room, so that a page
    // making and dropping trees every frame is not refused in between.
    if (nodeBudget_ < DomLimits::kMaxNodes / 2) ScriptObject::requestCollection();
}

// Stamps both parents with the new count: at 7, a move between two parents leaves both at 8, while
// lists read from other nodes stay good.
void DomParser::childrenChange(DomTreeNode* parent, DomTreeNode* other) {
    ++treeChanges_;
    if (parent) parent->childrenChanged = treeChanges_;
    if (other) other->childrenChanged = treeChanges_;
}

// Makes every node's list stale without visiting the nodes, since childrenChanges takes the larger
// of the two counts: a node stamped 5 answers 9 after a whole-tree change at 9.
void DomParser::wholeTreeChange() { wholeTreeChanged_ = ++treeChanges_; }

bool DomParser::insertChild(DomTreeNode& parent, DomTreeNode& child, const DomTreeNode* reference) {
    if (!parent.isElement() || child.isAncestorOf(&parent) || &child == root_.get()) {
        LARCH_LOGW("DomParser: a node cannot be put into %s", parent.isElement() ? "its own subtree" : "a non-element");
        return false;
    }
    // Old top and old parent are read before the cut, which clears the link they are found
    // through.
    DomTreeNode& oldTop = topOf(child);
    DomTreeNode* const oldParent = child.parent;
    std::unique_ptr<DomTreeNode> owned = takeDetached(child);
    if (!owned) return false;
    childrenChange(&parent, oldParent);
    // Looked up after the cut, because taking the child out can shift its siblings. Moving a
    // before c in [a, b, c] leaves [b, c] with c at 1, giving [b, a, c]; the earlier index 2 would
    // have put it last.
    const ptrdiff_t index = reference ? parent.indexOf(reference) : -1;
    owned->parent = &parent;
    if (index < 0) parent.children.push_back(std::move(owned));
    else parent.children.insert(parent.children.begin() + index, std::move(owned));
    treeChanged(child, oldTop);
    return true;
}

void DomParser::removeChild(DomTreeNode& child) {
    if (!child.parent) return;
    DomTreeNode& oldTop = topOf(child);
    // Counted while child.parent is still set; takeDetached clears it.
    childrenChange(child.parent);
    std::unique_ptr<DomTreeNode> owned = takeDetached(child);
    if (!owned) return;
    const DomTreeNode* key = owned.get();
    // The subtree stays owned here, so a script can put it back; freeDropped releases it once
    // nothing holds it.
    detached_.emplace(key, std::move(owned));
    treeChanged(child, oldTop);
}

void DomParser::replaceChildren(DomTreeNode& parent, std::string_view text, bool asMarkup) {
    if (!parent.isElement() || !owner_) return;
    if (text.size() > DomLimits::kMaxTextBytes) {
        LARCH_LOGW("DomParser: content beyond %zu bytes is refused", DomLimits::kMaxTextBytes);
        return;
    }
    while (!parent.children.empty()) removeChild(*parent.children.back());
    // Runs after the old children were detached, so those that no script holds can make room for
    // the new content.
    if (nodeBudget_ == 0 && lastFreeFrame_ != ScriptObject::frameCounter()) freeDropped();
    DomNodeList nodes;
    if (asMarkup) {
        nodes = parseScriptMarkup(text, parent.tag);
    } else if (!text.empty() && nodeBudget_ > 0) {
        // With the budget spent or the text empty, no node is made and the element is left without
        // children.
        --nodeBudget_;
        nodes.push_back(std::make_unique<DomTreeNode>(DomTreeNode::Kind::Text));
        nodes.back()->text = text;
        nodes.back()->reached = true;
    }
    for (std::unique_ptr<DomTreeNode>& node : nodes) {
        node->parent = &parent;
        parent.children.push_back(std::move(node));
    }
    // The removals counted their own changes, but an element that was empty before would otherwise
    // show none.
    childrenChange(&parent);
}

// The context tag decides how the text is read: a table cell is kept as an element inside a row
// but not inside a div.
DomNodeList DomParser::parseScriptMarkup(std::string_view text, int contextTag) {
    DomNodeList nodes = parseDomFragment(text, contextTag, nodeBudget_);
    for (std::unique_ptr<DomTreeNode>& node : nodes) {
        for (DomTreeNode* made : domPreorder(node.get())) {
            // Without this mark searches would pass over the new elements, and once taken out of
            // the tree they could not be freed.
            made->reached = true;
            made->ran = true;  // as a browser's: markup given to an element never runs its scripts
        }
    }
    return nodes;
}

void DomParser::replaceWithMarkup(DomTreeNode& node, std::string_view text) {
    DomTreeNode* parent = node.parent;
    if (!parent || !owner_) return;
    if (text.size() > DomLimits::kMaxTextBytes) {
        LARCH_LOGW("DomParser: content beyond %zu bytes is refused", DomLimits::kMaxTextBytes);
        return;
    }
    if (nodeBudget_ == 0 && lastFreeFrame_ != ScriptObject::frameCounter()) freeDropped();
    DomNodeList nodes = parseScriptMarkup(text, parent->tag);
    // The new nodes go in at the node's own index and push it to the right. Replacing n in [a, n,
    // b] by x and y gives [a, x, y, n, b] and, after the removal, [a, x, y, b]. Text that yields
    // no nodes just takes n out.
    const ptrdiff_t at = parent->indexOf(&node);
    for (std::unique_ptr<DomTreeNode>& made : nodes) made->parent = parent;
    parent->children.insert(parent->children.begin() + at, std::make_move_iterator(nodes.begin()),
                            std::make_move_iterator(nodes.end()));
    childrenChange(parent);
    // Last, because the node marks the place until then. It moves to detached_, so a script that
    // holds it can go on using it.
    removeChild(node);
}

}  // namespace larch

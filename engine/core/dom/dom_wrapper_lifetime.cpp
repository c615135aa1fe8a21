// How long the wrappers of the document's nodes live: as long as scripts can reach the node, from
// the document, from a detached tree they hold any node of, or directly; what scripts set on a
// wrapper lives with it.
#include "engine/core/dom/dom_node.h"
#include "engine/core/dom/dom_parser.h"
#include "engine/core/script/js_string.h"
#include "engine/core/script/jsc_weak_handle.h"

#include <vector>

namespace larch {

namespace {

// On each wrapper of a detached tree, the wrapper of the tree's top node; on that one, the list of
// them all. Hidden links the collector follows, so that holding any of them holds all, and the
// tree's wrappers go together once none is held.
const jsc::CachedString kTreeTop("$treeTop");
const jsc::CachedString kTreeMembers("$treeMembers");
const jsc::CachedString kLength("length");

DomTreeNode& topOf(DomTreeNode& node) {
    DomTreeNode* top = &node;
    while (top->parent) top = top->parent;
    return *top;
}

// The nodes of the subtree that have a wrapper alive, without a new one made.
std::vector<DomNode*> liveWrappersIn(DomTreeNode& root) {
    std::vector<DomNode*> found;
    for (DomTreeNode* node : domPreorder(&root))
        if (node->wrapper && node->wrapper->liveWrapper()) found.push_back(node->wrapper);
    return found;
}

void setLink(JSContextRef ctx, JSObjectRef object, JSStringRef name, JSValueRef value) {
    JSObjectSetPrivateProperty(ctx, object, name, value);
}

void dropLink(JSContextRef ctx, JSObjectRef object, JSStringRef name) { JSObjectDeletePrivateProperty(ctx, object, name); }

}  // namespace

bool DomParser::connected(const DomTreeNode& node) const {
    const DomTreeNode* top = &node;
    while (top->parent) top = top->parent;
    return top == root_.get();
}

void DomParser::wrapperMade(DomNode& node) {
    DomTreeNode* treeNode = node.node();
    if (!treeNode || connected(*treeNode)) return;
    std::vector<DomNode*> one{&node};
    tieToTree(topOf(*treeNode), one, false);
}

void DomParser::tieToTree(DomTreeNode& top, const std::vector<DomNode*>& members, bool fresh) {
    if (members.empty()) return;
    JSContextRef ctx = members.front()->context();
    DomNode* hub = wrapperFor(&top);
    if (!ctx || !hub) return;
    JSValueRef hubValue = jsc::wrapNativeObject(ctx, hub);
    if (!JSValueIsObject(ctx, hubValue)) return;
    JSObjectRef hubObject = JSValueToObject(ctx, hubValue, nullptr);
    JSObjectRef list = nullptr;
    if (!fresh) {
        JSValueRef old = JSObjectGetPrivateProperty(ctx, hubObject, kTreeMembers.get());
        if (old && JSValueIsObject(ctx, old)) list = JSValueToObject(ctx, old, nullptr);
    }
    if (!list) {
        list = JSObjectMakeArray(ctx, 0, nullptr, nullptr);
        if (!list) return;
        setLink(ctx, hubObject, kTreeMembers.get(), list);
    }
    unsigned length = static_cast<unsigned>(
        JSValueToNumber(ctx, JSObjectGetProperty(ctx, list, kLength.get(), nullptr), nullptr));
    for (DomNode* member : members) {
        JSObjectRef object = member->liveWrapper();
        if (!object || object == hubObject) continue;
        JSObjectSetPropertyAtIndex(ctx, list, length++, object, nullptr);
        setLink(ctx, object, kTreeTop.get(), hubObject);
    }
}

void DomParser::untie(const std::vector<DomNode*>& members) {
    for (DomNode* member : members) {
        JSObjectRef object = member->wrapper();
        JSContextRef ctx = member->context();
        if (!object || !ctx) continue;
        dropLink(ctx, object, kTreeTop.get());
        dropLink(ctx, object, kTreeMembers.get());
    }
}

void DomParser::holdSubtree(DomTreeNode& root, bool hold) {
    for (DomTreeNode* node : domPreorder(&root))
        if (node->wrapper) node->wrapper->holdWrapper(hold);
}

void DomParser::treeChanged(DomTreeNode& moved, bool wasConnected) {
    const bool isConnected = connected(moved);
    if (wasConnected && isConnected) return;
    std::vector<DomNode*> members = liveWrappersIn(moved);
    if (isConnected) {
        holdSubtree(moved, true);
        untie(members);
        return;
    }
    // Tied first, then let go: a collection between the two finds them held either way.
    DomTreeNode& top = topOf(moved);
    tieToTree(top, members, &top == &moved);
    if (wasConnected) holdSubtree(moved, false);
}

}  // namespace larch

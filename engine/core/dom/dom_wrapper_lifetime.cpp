// How long the wrappers of the document's nodes live: as long as scripts can reach the node, from
// the document, from a detached tree they hold any node of, or directly; what scripts set on a
// wrapper lives with it.
#include "engine/core/dom/dom_node.h"
#include "engine/core/dom/dom_parser.h"
#include "engine/core/script/js_string.h"
#include "engine/core/script/jsc_weak_handle.h"

#include <cstdint>
#include <string>
#include <vector>

namespace larch {

namespace {

// On each wrapper of a detached tree, the wrapper of the tree's top node; on that one, the list of
// them all. Hidden links the collector follows, so that holding any of them holds all, and the
// tree's wrappers go together once none is held.
const jsc::CachedString kTreeTop("$treeTop");
const jsc::CachedString kTreeMembers("$treeMembers");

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

JSObjectRef membersOf(JSContextRef ctx, JSObjectRef hub) {
    JSValueRef list = JSObjectGetPrivateProperty(ctx, hub, kTreeMembers.get());
    return list && JSValueIsObject(ctx, list) ? JSValueToObject(ctx, list, nullptr) : nullptr;
}

// A member is on its tree's list once, under a name of its own, so that moves do not add it again
// and it can leave the list of a tree it leaves.
jsc::OwnedString memberKey(const DomNode* member) {
    return jsc::OwnedString(std::to_string(reinterpret_cast<std::uintptr_t>(member)).c_str());
}

void leaveTree(JSContextRef ctx, JSObjectRef object, const DomNode* member) {
    JSValueRef old = JSObjectGetPrivateProperty(ctx, object, kTreeTop.get());
    if (!old || !JSValueIsObject(ctx, old)) return;
    if (JSObjectRef list = membersOf(ctx, JSValueToObject(ctx, old, nullptr))) {
        jsc::OwnedString key = memberKey(member);
        JSObjectDeleteProperty(ctx, list, key.get(), nullptr);
    }
    dropLink(ctx, object, kTreeTop.get());
}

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
    tieToTree(topOf(*treeNode), one);
}

void DomParser::tieToTree(DomTreeNode& top, const std::vector<DomNode*>& members) {
    if (members.empty()) return;
    JSContextRef ctx = members.front()->context();
    DomNode* hub = wrapperFor(&top);
    if (!ctx || !hub) return;
    JSValueRef hubValue = jsc::wrapNativeObject(ctx, hub);
    if (!JSValueIsObject(ctx, hubValue)) return;
    JSObjectRef hubObject = JSValueToObject(ctx, hubValue, nullptr);
    JSObjectRef list = membersOf(ctx, hubObject);
    if (!list) {
        list = JSObjectMakeArray(ctx, 0, nullptr, nullptr);
        if (!list) return;
        setLink(ctx, hubObject, kTreeMembers.get(), list);
    }
    leaveTree(ctx, hubObject, hub);
    for (DomNode* member : members) {
        JSObjectRef object = member->liveWrapper();
        if (!object || object == hubObject) continue;
        JSValueRef old = JSObjectGetPrivateProperty(ctx, object, kTreeTop.get());
        if (old && JSValueIsStrictEqual(ctx, old, hubObject)) continue;
        leaveTree(ctx, object, member);
        // A top that joins another tree has no list of its own any more: its members join too.
        dropLink(ctx, object, kTreeMembers.get());
        jsc::OwnedString key = memberKey(member);
        JSObjectSetProperty(ctx, list, key.get(), object, kJSPropertyAttributeNone, nullptr);
        setLink(ctx, object, kTreeTop.get(), hubObject);
    }
}

void DomParser::untie(const std::vector<DomNode*>& members) {
    for (DomNode* member : members) {
        JSObjectRef object = member->wrapper();
        JSContextRef ctx = member->context();
        if (!object || !ctx) continue;
        leaveTree(ctx, object, member);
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
    tieToTree(top, members);
    if (wasConnected) holdSubtree(moved, false);
}

}  // namespace larch

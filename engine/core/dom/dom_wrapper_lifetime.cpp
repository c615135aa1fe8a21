// How long the wrappers of the document's nodes live: as long as scripts can reach the node, from
// the document, from a detached tree they hold any node of, or directly; what scripts set on a
// wrapper lives with it.
#include "engine/core/dom/dom_node.h"
#include "engine/core/dom/dom_parser.h"
#include "engine/core/script/js_string.h"
#include "engine/core/script/jsc_weak_handle.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace larch {

namespace {

// Each wrapper of a detached tree links to the tree's list, which holds them all, the top's
// included: hidden links the collector follows, so that holding any of them holds all, and the
// tree's wrappers go together once none is held. The list is the tree's, not its top's, so that a
// tree put under another joins the other's list, or takes it in when it is the larger, moving only
// the smaller's members.
const jsc::CachedString kTreeList("$treeList");
const jsc::CachedString kListSize("$size");

// The nodes of the subtree that have a wrapper alive, without a new one made.
std::vector<DomNode*> liveWrappersIn(DomTreeNode& root, uint64_t& steps) {
    std::vector<DomNode*> found;
    for (DomTreeNode* node : domPreorder(&root)) {
        ++steps;
        if (node->wrapper && node->wrapper->liveWrapper()) found.push_back(node->wrapper);
    }
    return found;
}

JSObjectRef listOf(JSContextRef ctx, JSObjectRef object) {
    JSValueRef list = JSObjectGetPrivateProperty(ctx, object, kTreeList.get());
    return list && JSValueIsObject(ctx, list) ? JSValueToObject(ctx, list, nullptr) : nullptr;
}

double sizeOf(JSContextRef ctx, JSObjectRef list) {
    return JSValueToNumber(ctx, JSObjectGetProperty(ctx, list, kListSize.get(), nullptr), nullptr);
}

void addToSize(JSContextRef ctx, JSObjectRef list, double change) {
    JSObjectSetProperty(ctx, list, kListSize.get(), JSValueMakeNumber(ctx, sizeOf(ctx, list) + change),
                        kJSPropertyAttributeDontEnum, nullptr);
}

JSObjectRef makeList(JSContextRef ctx) {
    JSObjectRef list = JSObjectMake(ctx, nullptr, nullptr);
    if (list) JSObjectSetProperty(ctx, list, kListSize.get(), JSValueMakeNumber(ctx, 0), kJSPropertyAttributeDontEnum, nullptr);
    return list;
}

// A member is on its tree's list once, under a name of its own, so that moves do not add it again
// and it can leave the list of a tree it leaves.
jsc::OwnedString memberKey(const DomNode* member) {
    return jsc::OwnedString(std::to_string(reinterpret_cast<std::uintptr_t>(member)).c_str());
}

void leaveList(JSContextRef ctx, JSObjectRef object, const DomNode* member) {
    JSObjectRef old = listOf(ctx, object);
    if (!old) return;
    jsc::OwnedString key = memberKey(member);
    if (JSObjectDeleteProperty(ctx, old, key.get(), nullptr)) addToSize(ctx, old, -1);
    JSObjectDeletePrivateProperty(ctx, object, kTreeList.get());
}

void joinList(JSContextRef ctx, JSObjectRef list, JSObjectRef object, const DomNode* member) {
    if (listOf(ctx, object) == list) return;
    leaveList(ctx, object, member);
    jsc::OwnedString key = memberKey(member);
    JSObjectSetProperty(ctx, list, key.get(), object, kJSPropertyAttributeNone, nullptr);
    addToSize(ctx, list, 1);
    JSObjectSetPrivateProperty(ctx, object, kTreeList.get(), list);
}

// One list for the wrappers of both: the smaller's members move onto the larger.
void mergeLists(JSContextRef ctx, JSObjectRef into, JSObjectRef from, uint64_t& steps) {
    if (into == from) return;
    if (sizeOf(ctx, from) > sizeOf(ctx, into)) std::swap(into, from);
    JSPropertyNameArrayRef names = JSObjectCopyPropertyNames(ctx, from);
    const size_t count = JSPropertyNameArrayGetCount(names);
    for (size_t i = 0; i < count; ++i) {
        ++steps;
        JSStringRef name = JSPropertyNameArrayGetNameAtIndex(names, i);
        JSValueRef member = JSObjectGetProperty(ctx, from, name, nullptr);
        if (!member || !JSValueIsObject(ctx, member)) continue;
        JSObjectSetProperty(ctx, into, name, member, kJSPropertyAttributeNone, nullptr);
        JSObjectSetPrivateProperty(ctx, JSValueToObject(ctx, member, nullptr), kTreeList.get(), into);
    }
    JSPropertyNameArrayRelease(names);
    addToSize(ctx, into, sizeOf(ctx, from));
}

// A subtree in preorder, one node a step, so that two can be walked side by side: k steps cost
// about k, however wide or deep the subtree.
class SubtreeWalk {
public:
    explicit SubtreeWalk(DomTreeNode& root) : root_(&root) {}
    // The next node; null once the subtree is done.
    DomTreeNode* next() {
        if (root_) {
            places_.push_back({root_, 0});
            return std::exchange(root_, nullptr);
        }
        while (!places_.empty()) {
            Place& place = places_.back();
            if (place.next < place.node->children.size()) {
                DomTreeNode* child = place.node->children[place.next++].get();
                places_.push_back({child, 0});
                return child;
            }
            places_.pop_back();
        }
        return nullptr;
    }

private:
    struct Place {
        DomTreeNode* node;
        size_t next;  // the child to visit next
    };
    DomTreeNode* root_;
    std::vector<Place> places_;
};

}  // namespace

bool DomParser::connected(const DomTreeNode& node) const {
    const DomTreeNode* top = &node;
    while (top->parent) top = top->parent;
    return top == root_.get();
}

DomTreeNode& DomParser::topOf(DomTreeNode& node) {
    DomTreeNode* top = &node;
    while (top->parent) top = top->parent;
    return *top;
}

void DomParser::wrapperMade(DomNode& node) {
    DomTreeNode* treeNode = node.node();
    if (!treeNode || connected(*treeNode)) return;
    std::vector<DomNode*> one{&node};
    tieToTree(topOf(*treeNode), one);
}

JSObjectRef DomParser::treeList(JSContextRef ctx, DomTreeNode& top) {
    DomNode* hub = wrapperFor(&top);
    if (!hub) return nullptr;
    // Making the top's wrapper may tie it already, with a list made for it.
    JSValueRef hubValue = jsc::wrapNativeObject(ctx, hub);
    if (!JSValueIsObject(ctx, hubValue)) return nullptr;
    JSObjectRef hubObject = JSValueToObject(ctx, hubValue, nullptr);
    if (JSObjectRef list = listOf(ctx, hubObject)) return list;
    JSObjectRef list = makeList(ctx);
    if (list) joinList(ctx, list, hubObject, hub);
    return list;
}

void DomParser::tieToTree(DomTreeNode& top, const std::vector<DomNode*>& members) {
    if (members.empty()) return;
    JSContextRef ctx = members.front()->context();
    if (!ctx) return;
    JSObjectRef list = treeList(ctx, top);
    if (!list) return;
    for (DomNode* member : members) {
        ++tieSteps_;
        if (JSObjectRef object = member->liveWrapper()) joinList(ctx, list, object, member);
    }
}

void DomParser::untie(const std::vector<DomNode*>& members) {
    for (DomNode* member : members) {
        JSObjectRef object = member->wrapper();
        JSContextRef ctx = member->context();
        if (object && ctx) leaveList(ctx, object, member);
    }
}

void DomParser::holdSubtree(DomTreeNode& root, bool hold) {
    for (DomTreeNode* node : domPreorder(&root))
        if (node->wrapper) node->wrapper->holdWrapper(hold);
}

bool DomParser::splitList(DomTreeNode& cut, DomTreeNode& rest) {
    if (!cut.wrapper || !rest.wrapper) return false;
    JSContextRef ctx = cut.wrapper->context();
    JSObjectRef cutObject = cut.wrapper->liveWrapper();
    JSObjectRef restObject = rest.wrapper->liveWrapper();
    if (!ctx || !cutObject || !restObject) return false;
    JSObjectRef shared = listOf(ctx, cutObject);
    if (!shared || shared != listOf(ctx, restObject)) return false;
    SubtreeWalk cutWalk(cut), restWalk(rest);
    DomTreeNode* smaller = nullptr;
    while (!smaller) {
        ++tieSteps_;
        if (!cutWalk.next()) smaller = &cut;
        else if (!restWalk.next()) smaller = &rest;
    }
    const std::vector<DomNode*> members = liveWrappersIn(*smaller, tieSteps_);
    // Off the shared list first, so that its top makes a list of its own for the others to join.
    leaveList(ctx, smaller == &cut ? cutObject : restObject, smaller->wrapper);
    tieToTree(*smaller, members);
    return true;
}

void DomParser::treeChanged(DomTreeNode& moved, DomTreeNode& oldTop) {
    const bool wasConnected = &oldTop == root_.get();
    DomTreeNode& top = topOf(moved);
    if (&top == &oldTop) return;  // within one tree: its wrappers stay as they are tied
    const bool isConnected = &top == root_.get();
    // Every wrapper alive in a detached tree is on its list with the top's: a top without a script
    // object has none in its tree to tie or move, however large the part moved.
    if (!wasConnected && !isConnected && !(oldTop.wrapper && oldTop.wrapper->liveWrapper())) return;
    // A detached tree's top put under another: its list holds its wrappers already, and a top
    // without a script object has none below it, since tying any makes the top's.
    if (!wasConnected && &oldTop == &moved && moved.wrapper) {
        JSObjectRef object = moved.wrapper->liveWrapper();
        if (!object && !isConnected) return;
        JSContextRef ctx = moved.wrapper->context();
        JSObjectRef from = object && ctx ? listOf(ctx, object) : nullptr;
        if (from && !isConnected) {
            if (JSObjectRef into = treeList(ctx, top)) {
                mergeLists(ctx, into, from, tieSteps_);
                return;
            }
        }
    }
    // Cut out of a detached tree: the two parts had one list, which each would hold the other by.
    if (!wasConnected && !isConnected && &top == &moved && splitList(moved, oldTop)) return;
    std::vector<DomNode*> members = liveWrappersIn(moved, tieSteps_);
    if (isConnected) {
        holdSubtree(moved, true);
        untie(members);
        return;
    }
    // Cut out of a detached tree: its top leaves that tree's list, so that the subtree gets a list
    // of its own; kept, the old tree and every tree the subtree joined later would hold each other.
    if (!wasConnected && &top == &moved && moved.wrapper) {
        JSObjectRef object = moved.wrapper->liveWrapper();
        JSContextRef ctx = moved.wrapper->context();
        if (object && ctx) leaveList(ctx, object, moved.wrapper);
    }
    // Tied first, then let go: a collection between the two finds them held either way.
    tieToTree(top, members);
    if (wasConnected) holdSubtree(moved, false);
}

}  // namespace larch

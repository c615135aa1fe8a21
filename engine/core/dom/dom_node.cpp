// Node wrapper operations over the document tree.
#include "engine/core/dom/dom_node.h"

#include "engine/core/dom/dom_parser.h"
#include "engine/core/dom/dom_serialize.h"
#include "engine/core/stage_metrics.h"

#include <gumbo.h>

#include <algorithm>

namespace larch {
const ScriptTypeTag DomNode::kTypeTag{"DomNode", &ScriptObject::kTypeTag};

// The result indexes scriptClasses when the wrapper is made. A tag without a class of its own,
// such as div, falls back to kElement.
DomNode::ScriptClass DomNode::classOf(const DomTreeNode& node) {
    if (node.isText()) return kText;
    switch (node.tag) {
    case GUMBO_TAG_SCRIPT: return kScript;
    case GUMBO_TAG_A: return kAnchor;
    case GUMBO_TAG_VIDEO: return kVideo;
    case GUMBO_TAG_CANVAS: return kCanvas;
    case GUMBO_TAG_INPUT: return kInput;
    case GUMBO_TAG_TEXTAREA: return kTextArea;
    default: return kElement;
    }
}

// The node must not be null, since classOf reads it here. The class is fixed from now on.
DomNode::DomNode(DomParser* document, DomTreeNode* node)
    : ScriptObject(kTypeTag), document_(document), node_(node), class_(classOf(*node)) {
    // What collecting the wrapper lets the document free: so that a page making many elements
    // and dropping them is collected in time.
    setNativeMemoryCost(sizeof(DomNode) + sizeof(DomTreeNode));
}

DomNode::~DomNode() {
    // The node may already point at another wrapper, so only a pointer to this one is cleared.
    // After forget() node_ is null and the tree is not touched.
    if (node_ && node_->wrapper == this) node_->wrapper = nullptr;
}

namespace {

// Keeps a script object alive while only native memory points at it, which the collector does not see.
class HeldForNow {
public:
    HeldForNow(JSContextRef ctx, JSObjectRef object) : ctx_(ctx), object_(object) { JSValueProtect(ctx_, object_); }
    ~HeldForNow() { JSValueUnprotect(ctx_, object_); }
    // A copy would unprotect the object a second time for a single protect.
    HeldForNow(const HeldForNow&) = delete;
    HeldForNow& operator=(const HeldForNow&) = delete;

private:
    JSContextRef ctx_;
    JSObjectRef object_;
};

}  // namespace

void DomNode::createWrapper(JSContextRef ctx) {
    jsc::createWrapper(ctx, scriptClasses[class_], this);
    if (!wrapper_) return;
    // Tying it to its tree makes script objects; a collection they start would otherwise take the
    // new wrapper, held by nothing until the caller keeps it, and it would be handed out as null.
    const HeldForNow held(ctx, wrapper_);
    if (document_ && node_) document_->wrapperMade(*this);
}

// True for every img element, even one that already has a face; faceOf looks for the face first
// and asks this only when there is none.
bool DomNode::faceless() const { return node_ && node_->hasTag(GUMBO_TAG_IMG); }

void DomNode::holdWrapper(bool hold) {
    // Keeps the count balanced: holding twice and letting go once still makes one retain and one
    // release.
    if (hold == held_) return;
    held_ = hold;
    if (hold) retain();
    else release();  // the document's reference outlives this one
}

// Cuts the wrapper off from its tree. Script may still keep the object, whose operations then find
// no node and answer with nothing, null or -1.
void DomNode::forget() {
    holdWrapper(false);
    if (node_ && node_->wrapper == this) node_->wrapper = nullptr;
    node_ = nullptr;
    document_ = nullptr;
}

// The gate nearly all operations pass through: it lets the document settle before the tree is
// read. node_ is returned as it stands after settling, not as it was before. As forget() clears
// both pointers together, callers that get a node can use document_ without checking it.
DomTreeNode* DomNode::settled() {
    if (!node_ || !document_) return nullptr;
    document_->settle();
    return node_;
}

std::vector<DomNode*> DomNode::childNodes() {
    std::vector<DomNode*> nodes;
    DomTreeNode* node = settled();
    if (!node) return nodes;
    // Children not marked reached are left out, as are those for which no wrapper could be had, so
    // the list can be shorter than node->children.
    for (const std::unique_ptr<DomTreeNode>& child : node->children)
        if (child->reached)
            if (DomNode* wrapper = document_->wrapperFor(child.get())) nodes.push_back(wrapper);
    document_->countListed(nodes.size());
    return nodes;
}

// The three change counters answer -1 when the wrapper no longer has a tree.
double DomNode::treeChanges() {
    return settled() ? static_cast<double>(document_->treeChanges()) : -1;
}

double DomNode::childrenChanges() {
    DomTreeNode* node = settled();
    return node ? static_cast<double>(document_->childrenChanges(*node)) : -1;
}

double DomNode::searchChanges() {
    return settled() ? static_cast<double>(document_->searchChanges()) : -1;
}

// Answers for elements only, whereas textContent() also answers for text nodes; both take the text
// from domSubtreeText.
std::optional<std::string> DomNode::innerText() {
    DomTreeNode* node = settled();
    if (!node || !node->isElement()) return std::nullopt;
    return domSubtreeText(*node);
}

std::optional<std::string> DomNode::content() { return getAttribute("content"); }

std::optional<std::string> DomNode::nodeValue() {
    DomTreeNode* node = settled();
    if (!node || !node->isText()) return std::nullopt;
    return node->text;
}

std::optional<std::string> DomNode::innerHTML() {
    DomTreeNode* node = settled();
    if (!node || !node->isElement()) return std::nullopt;
    return domSerializeChildren(*node);
}

void DomNode::setInnerHTML(std::string_view markup) {
    // The last argument separates markup from plain text: true here, false in setTextContent.
    if (DomTreeNode* node = settled()) document_->replaceChildren(*node, markup, true);
}

std::optional<std::string> DomNode::outerHTML() {
    DomTreeNode* node = settled();
    if (!node || !node->isElement()) return std::nullopt;
    return domSerializeNode(*node);
}

void DomNode::setOuterHTML(std::string_view markup) {
    DomTreeNode* node = settled();
    if (node && node->isElement()) document_->replaceWithMarkup(*node, markup);
}

DomNode* DomNode::cloneNode(bool deep) {
    DomTreeNode* node = settled();
    return node ? document_->cloneNode(*node, deep) : nullptr;
}

std::optional<std::string> DomNode::textContent() {
    DomTreeNode* node = settled();
    if (!node) return std::nullopt;
    return domSubtreeText(*node);
}

void DomNode::setTextContent(std::string_view text) {
    DomTreeNode* node = settled();
    if (!node) return;
    // A text node has no children to replace, so its own string is overwritten.
    if (node->isText()) node->text = text;
    else document_->replaceChildren(*node, text, false);
}

std::optional<std::string> DomNode::tagName() {
    DomTreeNode* node = settled();
    if (!node || !node->isElement()) return std::nullopt;
    std::string name = domElementName(*node);
    // Only ASCII letters change, so "div" reads "DIV" and bytes outside a to z stay as they are.
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return name;
}

// Null both for a node without a parent and for a detached wrapper; the script binding uses
// isPageRoot() to tell the root element from other parentless nodes.
DomNode* DomNode::parentNode() {
    DomTreeNode* node = settled();
    return node && node->parent ? document_->wrapperFor(node->parent) : nullptr;
}

bool DomNode::isPageRoot() {
    DomTreeNode* node = settled();
    return node && document_->isRoot(*node);
}

// Shared by appendChild and insertBefore; a null reference means append. A child that is null,
// forgotten or from another document is ignored without an error.
void DomNode::insert(DomNode* child, const DomTreeNode* reference) {
    DomTreeNode* node = settled();
    if (!node || !child || !child->node_ || child->document_ != document_) return;
    // When the document refuses the insertion, the child must not hear onAddToDocument. The
    // callback runs last, so its script sees the child already in place.
    if (!document_->insertChild(*node, *child->node_, reference)) return;
    ScriptObject::invoke(child, kValueUndefined, "onAddToDocument");
}

void DomNode::appendChild(DomNode* child) { insert(child, nullptr); }

void DomNode::insertBefore(DomNode* child, DomNode* reference) {
    insert(child, reference ? reference->node_ : nullptr);
}

// Unlike insert, this calls no script function on the child.
void DomNode::removeChild(DomNode* child) {
    if (!settled() || !child || !child->node_ || child->document_ != document_) return;
    document_->removeChild(*child->node_);
}

bool DomNode::contains(DomNode* other) {
    DomTreeNode* node = settled();
    // The document comparison also rules out a forgotten node, whose document_ is null while this
    // one's is not.
    return node && other && other->document_ == document_ && node->isAncestorOf(other->node_);
}

std::optional<std::vector<DomAttribute>> DomNode::attributes() {
    DomTreeNode* node = settled();
    if (!node || !node->isElement()) return std::nullopt;
    // The list is returned as a copy, so changing it does not alter the element.
    return node->attributes;
}

std::optional<std::string> DomNode::getAttribute(std::string_view name) {
    DomTreeNode* node = settled();
    if (!node || !node->isElement()) return std::nullopt;
    const DomAttribute* attribute = node->attribute(name);
    // An attribute that is present but empty gives an empty string; only a missing one gives none.
    return attribute ? std::optional<std::string>(attribute->value) : std::nullopt;
}

void DomNode::setAttribute(std::string_view name, std::string_view value) {
    DomTreeNode* node = settled();
    if (!node || !node->isElement()) return;
    // Reported before the outcome is known, so the document also hears of a call that sets an
    // equal value or is turned away by the limit.
    document_->attributeChanged();
    std::string lower = domLowerAscii(name);
    for (DomAttribute& attribute : node->attributes) {
        // Names are compared in lower case, so setting "ID" and then "id" updates one entry in
        // place and keeps its position.
        if (attribute.name == lower) {
            attribute.value = value;
            return;
        }
    }
    // The limit applies to new names only; attributes already there can still be changed on a full
    // element.
    if (node->attributes.size() >= DomLimits::kMaxAttributes) return;
    node->attributes.push_back({std::move(lower), std::string(value)});
}

void DomNode::removeAttribute(std::string_view name) {
    DomTreeNode* node = settled();
    if (!node || !node->isElement()) return;
    const std::string lower = domLowerAscii(name);
    document_->attributeChanged();
    std::erase_if(node->attributes, [&](const DomAttribute& attribute) { return attribute.name == lower; });
}

// No layout is consulted: every attached node reports the whole window from the origin, so in a
// 400 by 800 window each is 400 wide and 800 high. Since nothing is read from the tree, the
// document need not settle first.
platform::ui::Rect DomNode::getBoundingClientRect() {
    if (!node_ || !document_) return {};
    return {0.0, 0.0, static_cast<double>(StageMetrics::getWindowInnerWidth()), static_cast<double>(StageMetrics::getWindowInnerHeight())};
}

}  // namespace larch

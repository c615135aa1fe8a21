// The script wrapper of one document node: the node operations scripts call, each answering as a
// missing node once the document has closed. Main thread.
#pragma once

#include "engine/core/dom/dom_tree.h"
#include "engine/core/script/script_object.h"
#include "platform/ui/geometry.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace larch {

class DomParser;

class DomNode : public ScriptObject {
public:
    static const ScriptTypeTag kTypeTag;
    // The script class of a wrapper, chosen by the node's kind and tag.
    enum ScriptClass : int { kText, kElement, kAnchor, kCanvas, kVideo, kInput, kTextArea, kScript, kClassCount };
    static inline JSClassRef scriptClasses[kClassCount] = {};
    static ScriptClass classOf(const DomTreeNode& node);

    DomNode(DomParser* document, DomTreeNode* node);
    ~DomNode() override;
    void createWrapper(JSContextRef ctx) override;

    std::vector<DomNode*> childNodes();
    // The document's count of tree changes, after pending written text was parsed: lists read
    // from the tree are good while it stays the same. -1 once the document has closed.
    double treeChanges();
    // The document's count at the last change of this node's children (after pending written text
    // was parsed): a list of them stays good while it stays the same. -1 once the document closed.
    double childrenChanges();
    // The document's count of tree and attribute changes (after pending written text was parsed):
    // what a search of the document found stays good while it stays the same. -1 once it closed.
    double searchChanges();
    // The text below an element, in order; none for text.
    std::optional<std::string> innerText();
    std::optional<std::string> content();
    std::optional<std::string> nodeValue();
    // An element's children as markup; none for text.
    std::optional<std::string> innerHTML();
    void setInnerHTML(std::string_view markup);
    // An element with its subtree as markup; none for text.
    std::optional<std::string> outerHTML();
    void setOuterHTML(std::string_view markup);
    // A copy outside the tree (with the subtree when deep); none once the document closed.
    DomNode* cloneNode(bool deep);
    // The text below the node.
    std::optional<std::string> textContent();
    // A text node's text, or an element's children replaced by the text.
    void setTextContent(std::string_view text);
    // An element's tag name in upper case, as an HTML document's tagName reads; none for text.
    std::optional<std::string> tagName();
    DomNode* parentNode();
    // The page's root element, whose parent a script reads as its document.
    bool isPageRoot();
    void appendChild(DomNode* child);
    void insertBefore(DomNode* child, DomNode* reference);
    void removeChild(DomNode* child);
    // Whether other is this node or lies below it.
    bool contains(DomNode* other);
    std::optional<std::vector<DomAttribute>> attributes();
    std::optional<std::string> getAttribute(std::string_view name);
    void setAttribute(std::string_view name, std::string_view value);
    void removeAttribute(std::string_view name);
    platform::ui::Rect getBoundingClientRect();

    // An <img>, which, met with no $face yet, is given its image element (markup, innerHTML,
    // write or a copy; the stand-in of a script's image already has one).
    bool faceless() const;
    // The wrapper, with what scripts set on it, lives while scripts can reach the node: held while
    // the node is in the document; out of it, tied to the wrappers of its detached tree
    // (DomParser), so that any one of them a script holds keeps them all.
    void holdWrapper(bool hold);

    // The document closes: both links go.
    void forget();
    DomTreeNode* node() const { return node_; }
    ScriptClass scriptClass() const { return class_; }

private:
    // The live node after pending written text was parsed; null once the document closed.
    DomTreeNode* settled();
    void insert(DomNode* child, const DomTreeNode* reference);

    DomParser* document_;
    DomTreeNode* node_;
    ScriptClass class_;
    bool held_ = false;
};

}  // namespace larch

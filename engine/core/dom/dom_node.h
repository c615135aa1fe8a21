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
    void appendChild(DomNode* child);
    void insertBefore(DomNode* child, DomNode* reference);
    void removeChild(DomNode* child);
    // Only a direct child counts.
    bool contains(DomNode* other);
    std::optional<std::vector<DomAttribute>> attributes();
    std::optional<std::string> getAttribute(std::string_view name);
    void setAttribute(std::string_view name, std::string_view value);
    void removeAttribute(std::string_view name);
    platform::ui::Rect getBoundingClientRect();

    // The node stands in the tree for an element of the adapter's own, named by the wrapper's $face:
    // from now on the wrapper, and with it that element, is held while the node has a parent the
    // page may still reach (holdWrapper).
    void keepFace();
    bool standsIn() const { return standsIn_; }
    // An <img> element that stands in for nothing yet: one of markup, innerHTML, write or a copy.
    bool faceless() const;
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
    bool standsIn_ = false;
    bool held_ = false;
};

}  // namespace larch

// The document tree and its copy from the HTML library's output.
#include "engine/core/dom/dom_tree.h"

#include "engine/core/dom/dom_char_refs.h"
#include "engine/core/logger.h"

#include <gumbo.h>

#include <algorithm>
#include <optional>
#include <string>

namespace larch {
namespace {

bool domSameNameIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

// The library's output, destroyed with its options.
class GumboParse {
public:
    GumboParse(std::string_view text, GumboTag context) : rewritten_(domReplaceOverflowingReferences(text)) {
        if (rewritten_) text = *rewritten_;
        options_.fragment_context = context;
        output_ = gumbo_parse_with_options(&options_, text.data(), text.size());
    }
    ~GumboParse() {
        if (output_) gumbo_destroy_output(&options_, output_);
    }
    GumboParse(const GumboParse&) = delete;
    GumboParse& operator=(const GumboParse&) = delete;
    const GumboNode* root() const { return output_ ? output_->root : nullptr; }

private:
    // The output points into the text it read.
    std::optional<std::string> rewritten_;
    GumboOptions options_ = kGumboDefaultOptions;
    GumboOutput* output_ = nullptr;
};

std::unique_ptr<DomTreeNode> copyShallow(const GumboNode& source) {
    std::unique_ptr<DomTreeNode> node;
    switch (source.type) {
    case GUMBO_NODE_ELEMENT: {
        const GumboElement& element = source.v.element;
        node = std::make_unique<DomTreeNode>(DomTreeNode::Kind::Element);
        node->tag = element.tag;
        node->startLine = element.start_pos.line;
        if (element.tag == GUMBO_TAG_UNKNOWN) {
            GumboStringPiece name = element.original_tag;
            gumbo_tag_from_original_text(&name);
            if (name.data) node->text = domLowerAscii(std::string_view(name.data, name.length));
        }
        node->attributes.reserve(element.attributes.length);
        for (unsigned i = 0; i < element.attributes.length; ++i) {
            const auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[i]);
            node->attributes.push_back({attribute->name, attribute->value});
        }
        return node;
    }
    case GUMBO_NODE_TEXT:
        node = std::make_unique<DomTreeNode>(DomTreeNode::Kind::Text);
        break;
    default:
        node = std::make_unique<DomTreeNode>(DomTreeNode::Kind::Other);
        if (source.type == GUMBO_NODE_TEMPLATE || source.type == GUMBO_NODE_DOCUMENT) return node;
        break;
    }
    node->text = source.v.text.text ? source.v.text.text : "";
    node->startLine = source.v.text.start_pos.line;
    return node;
}

// Copies the element children of an element into target, depth first without recursion; content
// below the depth cap goes, in order, under the deepest element allowed, and content past the
// node budget is left out.
void copyChildren(const GumboNode& source, DomTreeNode& target, size_t& nodeBudget) {
    struct Frame {
        const GumboVector* children;
        unsigned next;
        DomTreeNode* target;
        int depth;
    };
    std::vector<Frame> stack{{&source.v.element.children, 0, &target, 1}};
    bool cut = false;
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next >= frame.children->length) {
            stack.pop_back();
            continue;
        }
        const auto* child = static_cast<const GumboNode*>(frame.children->data[frame.next++]);
        if (nodeBudget == 0) {
            cut = true;
            break;
        }
        --nodeBudget;
        std::unique_ptr<DomTreeNode> copy = copyShallow(*child);
        copy->parent = frame.target;
        DomTreeNode* made = copy.get();
        frame.target->children.push_back(std::move(copy));
        if (child->type != GUMBO_NODE_ELEMENT || child->v.element.children.length == 0) continue;
        if (frame.depth >= DomLimits::kMaxDepth) {
            // Its children follow it under the same parent.
            DomTreeNode* const parent = frame.target;
            const int depth = frame.depth;
            stack.push_back({&child->v.element.children, 0, parent, depth});
            continue;
        }
        const int depth = frame.depth + 1;
        stack.push_back({&child->v.element.children, 0, made, depth});
    }
    if (cut) LARCH_LOGW("DomParser: page content beyond the node limit is left out");
}

}  // namespace

std::string domLowerAscii(std::string_view name) {
    std::string lower(name);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

DomTreeNode::~DomTreeNode() {
    std::vector<std::unique_ptr<DomTreeNode>> pending = std::move(children);
    while (!pending.empty()) {
        std::unique_ptr<DomTreeNode> node = std::move(pending.back());
        pending.pop_back();
        for (std::unique_ptr<DomTreeNode>& child : node->children) pending.push_back(std::move(child));
        node->children.clear();
    }
}

const DomAttribute* DomTreeNode::attribute(std::string_view name) const {
    for (const DomAttribute& attribute : attributes)
        if (domSameNameIgnoringCase(attribute.name, name)) return &attribute;
    return nullptr;
}

ptrdiff_t DomTreeNode::indexOf(const DomTreeNode* child) const {
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i].get() == child) return static_cast<ptrdiff_t>(i);
    return -1;
}

bool DomTreeNode::isAncestorOf(const DomTreeNode* node) const {
    if (!node) return false;
    if (node == this) return true;
    if (children.empty()) return false;
    // Up from node and down through this subtree by turns, so that the answer costs the shorter
    // of the two walks: a new element put under a deep one, or a deep chain put under a new
    // element, is answered at once instead of after a walk over the whole depth.
    struct Below {
        const DomTreeNode* node;
        size_t next;
    };
    std::vector<Below> below{{this, 0}};
    for (const DomTreeNode* up = node->parent;; up = up->parent) {
        if (!up) return false;
        if (up == this) return true;
        while (!below.empty() && below.back().next >= below.back().node->children.size()) below.pop_back();
        if (below.empty()) return false;
        const DomTreeNode* child = below.back().node->children[below.back().next++].get();
        if (child == node) return true;
        if (!child->children.empty()) below.push_back({child, 0});
    }
}

int domTagOf(std::string_view name) { return gumbo_tagn_enum(name.data(), static_cast<unsigned>(name.size())); }

std::string domElementName(const DomTreeNode& element) {
    if (element.tag == GUMBO_TAG_UNKNOWN) return element.text;
    return gumbo_normalized_tagname(static_cast<GumboTag>(element.tag));
}

bool domTagIsScript(int tag) { return tag == GUMBO_TAG_SCRIPT; }

std::unique_ptr<DomTreeNode> parseDomDocument(std::string_view text, size_t& nodeBudget) {
    const GumboParse parse(text, GUMBO_TAG_LAST);
    const GumboNode* root = parse.root();
    if (!root || root->type != GUMBO_NODE_ELEMENT || nodeBudget == 0) return nullptr;
    --nodeBudget;
    std::unique_ptr<DomTreeNode> copy = copyShallow(*root);
    copyChildren(*root, *copy, nodeBudget);
    return copy;
}

DomNodeList parseDomFragment(std::string_view text, int contextTag, size_t& nodeBudget) {
    const GumboParse parse(text, static_cast<GumboTag>(contextTag));
    const GumboNode* root = parse.root();
    if (!root || root->type != GUMBO_NODE_ELEMENT) return {};
    DomTreeNode holder(DomTreeNode::Kind::Element);
    copyChildren(*root, holder, nodeBudget);
    DomNodeList nodes = std::move(holder.children);
    for (std::unique_ptr<DomTreeNode>& node : nodes) node->parent = nullptr;
    return nodes;
}

std::vector<DomTreeNode*> domPreorder(DomTreeNode* root) {
    std::vector<DomTreeNode*> order;
    std::vector<DomTreeNode*> stack{root};
    while (!stack.empty()) {
        DomTreeNode* node = stack.back();
        stack.pop_back();
        order.push_back(node);
        for (auto child = node->children.rbegin(); child != node->children.rend(); ++child)
            stack.push_back(child->get());
    }
    return order;
}

}  // namespace larch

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

// Copies what the Gumbo parser makes of a text into the engine's own nodes, and answers questions
// about the resulting tree. Each parse is held by a GumboParse only while it is being read; names,
// values and texts are copied, so the nodes outlive it. Whole pages and fragments are copied below
// a single root, while a continuation first matches the parse against the chain of open elements
// and then hangs only the new content on their targets. All three draw on the caller's node budget
// and share one depth cap. Walks over the tree keep their own stacks, so a deep page does not use
// up the call stack.
bool domSameNameIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

// The library's output, destroyed with its options.
class GumboParse {
public:
    // When the references had to be rewritten, the parse reads the copy held here and positions
    // count in that copy. Otherwise text_ views the caller's buffer, which must then outlive this
    // object. GUMBO_TAG_LAST as context means a whole document instead of a fragment.
    GumboParse(std::string_view text, GumboTag context) : rewritten_(domReplaceOverflowingReferences(text)) {
        if (rewritten_) text = *rewritten_;
        text_ = text;
        options_.fragment_context = context;
        output_ = gumbo_parse_with_options(&options_, text.data(), text.size());
    }
    ~GumboParse() {
        if (output_) gumbo_destroy_output(&options_, output_);
    }
    // A copy would destroy the same output twice.
    GumboParse(const GumboParse&) = delete;
    GumboParse& operator=(const GumboParse&) = delete;
    const GumboNode* root() const { return output_ ? output_->root : nullptr; }
    const GumboOutput* output() const { return output_; }
    // What the positions in the output count in.
    std::string_view text() const { return text_; }

private:
    // The output points into the text it read.
    std::optional<std::string> rewritten_;
    std::string_view text_;
    GumboOptions options_ = kGumboDefaultOptions;
    GumboOutput* output_ = nullptr;
};

// Where the token that closed the element begins. The library keeps no end for a body or html
// closed by its own end tag, as both stay open to the end of the text: neither is closed before.
uint32_t closeOffset(const GumboElement& element) {
    // A missing end shows as an offset before the start: a body starting at 20 with end 0 gives
    // UINT32_MAX, while a div starting at 30 and closed at 48 gives 48.
    return element.end_pos.offset < element.start_pos.offset ? UINT32_MAX : element.end_pos.offset;
}

// Copies one node without its children and leaves parent unset; copyNodes links it and walks on
// below it.
std::unique_ptr<DomTreeNode> copyShallow(const GumboNode& source) {
    std::unique_ptr<DomTreeNode> node;
    switch (source.type) {
    case GUMBO_NODE_ELEMENT: {
        const GumboElement& element = source.v.element;
        node = std::make_unique<DomTreeNode>(DomTreeNode::Kind::Element);
        node->tag = element.tag;
        node->startLine = element.start_pos.line;
        node->sourceStart = element.start_pos.offset;
        node->sourceClose = closeOffset(element);
        if (element.tag == GUMBO_TAG_UNKNOWN) {
            // original_tag spans the whole start tag as written, and the call narrows this local
            // piece to the name: <My-Tag id=1> gives My-Tag, stored as my-tag. Known tags need no
            // text, as their number gives the name.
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
        // These two keep their data in other members of the library's union, so v.text must not be
        // read for them; their text stays empty.
        if (source.type == GUMBO_NODE_TEMPLATE || source.type == GUMBO_NODE_DOCUMENT) return node;
        break;
    }
    node->text = source.v.text.text ? source.v.text.text : "";
    node->startLine = source.v.text.start_pos.line;
    node->sourceStart = source.v.text.start_pos.offset;
    return node;
}

// Copies nodes into target (whose depth is given), depth first without recursion; content below
// the depth cap goes, in order, under the deepest element allowed, and content past the node
// budget is left out.
void copyNodes(const GumboVector& nodes, DomTreeNode& target, int depth, size_t& nodeBudget) {
    struct Frame {
        const GumboVector* children;
        unsigned next;
        DomTreeNode* target;
        int depth;
    };
    std::vector<Frame> stack{{&nodes, 0, &target, depth}};
    bool cut = false;
    while (!stack.empty()) {
        // The reference holds only until the next push_back, which may move the frames, so each
        // branch that pushes does so last and then starts the loop again.
        Frame& frame = stack.back();
        if (frame.next >= frame.children->length) {
            stack.pop_back();
            continue;
        }
        const auto* child = static_cast<const GumboNode*>(frame.children->data[frame.next++]);
        // Tested only once a further node is at hand, so a budget that fits exactly is not
        // reported as a cut. Leaving the whole loop keeps the copy a prefix of the document order.
        if (nodeBudget == 0) {
            cut = true;
            break;
        }
        --nodeBudget;
        std::unique_ptr<DomTreeNode> copy = copyShallow(*child);
        copy->parent = frame.target;
        DomTreeNode* made = copy.get();
        frame.target->children.push_back(std::move(copy));
        // Only plain elements are entered, so what a template holds is not copied.
        if (child->type != GUMBO_NODE_ELEMENT || child->v.element.children.length == 0) continue;
        // At the cap the element is still made, but its children become its following siblings.
        // Under a target at depth 512, the chain x > y > z ends as the siblings x, y, z; a sibling
        // that followed x comes after z, because the new frame is finished first.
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

void copyChildren(const GumboNode& source, DomTreeNode& target, size_t& nodeBudget) {
    copyNodes(source.v.element.children, target, 1, nodeBudget);
}

}  // namespace

// Bytes outside A to Z stay as they are, so UTF-8 sequences in a name are kept whole.
std::string domLowerAscii(std::string_view name) {
    std::string lower(name);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

// Each node hands its children to the pending list before it is deleted, so its own destructor
// finds none and the nesting stays one call deep.
DomTreeNode::~DomTreeNode() {
    std::vector<std::unique_ptr<DomTreeNode>> pending = std::move(children);
    while (!pending.empty()) {
        std::unique_ptr<DomTreeNode> node = std::move(pending.back());
        pending.pop_back();
        for (std::unique_ptr<DomTreeNode>& child : node->children) pending.push_back(std::move(child));
        // The pointers just moved out are null but still in the vector; left there, the node's own
        // destructor would take them as children and dereference null.
        node->children.clear();
    }
}

// The first match wins. The pointer goes into the attributes vector and holds only until that
// vector changes.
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
    // Each turn takes one step up and looks at one node below. If this node has just two leaf
    // children and the other node lies 500 deep elsewhere, both leaves are seen in two turns and
    // the third answers false.
    std::vector<Below> below{{this, 0}};
    for (const DomTreeNode* up = node->parent;; up = up->parent) {
        if (!up) return false;
        if (up == this) return true;
        while (!below.empty() && below.back().next >= below.back().node->children.size()) below.pop_back();
        // The whole subtree has been seen without meeting node, so the walk up need not go on.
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

DomDocumentParse parseDomDocument(std::string_view text, size_t& nodeBudget) {
    const GumboParse parse(text, GUMBO_TAG_LAST);
    DomDocumentParse result;
    const GumboNode* root = parse.root();
    if (!root || root->type != GUMBO_NODE_ELEMENT || nodeBudget == 0) return result;
    // The root is paid for here because copyChildren charges only for what lies below it.
    --nodeBudget;
    result.root = copyShallow(*root);
    copyChildren(*root, *result.root, nodeBudget);
    // Copied because the parse, and any rewritten text it owns, ends with this function.
    result.text = parse.text();
    const GumboNode* document = parse.output()->document;
    // Only full quirks counts against the page; the limited quirks mode is still reported as
    // standards mode.
    result.standardsMode = document && document->v.document.doc_type_quirks_mode != GUMBO_DOCTYPE_QUIRKS;
    return result;
}

// Works in two passes. The first only compares the parse with the open chain and changes nothing,
// so a false return leaves the targets as they were; the second adds the content and cannot fail.
bool parseDomContinuation(std::string_view text, size_t headLength, std::vector<DomOpenElement>& open,
                          size_t heldOffset, size_t& nodeBudget, std::vector<DomTreeNode*>& added) {
    const GumboParse parse(text, GUMBO_TAG_LAST);
    const GumboNode* root = parse.root();
    // A text the library's reading had to rewrite has its positions shifted.
    if (parse.text().data() != text.data()) return false;
    if (open.empty() || !root || root->type != GUMBO_NODE_ELEMENT ||
        root->v.element.start_pos.offset != open.front().tagOffset)
        return false;
    // Every node the head made must be one of the open elements, each met once.
    struct Mapped {
        const GumboNode* node;
        DomOpenElement* open;
    };
    const auto held = [heldOffset](const GumboNode* node) {
        return node->type == GUMBO_NODE_ELEMENT && node->v.element.start_pos.offset == heldOffset;
    };
    std::vector<Mapped> mapped{{root, &open.front()}};
    // The list grows while it is read and so serves as the queue of the walk; an index stays good
    // when push_back moves the entries.
    for (size_t i = 0; i < mapped.size(); ++i) {
        const GumboVector& children = mapped[i].node->v.element.children;
        for (unsigned c = 0; c < children.length; ++c) {
            const auto* child = static_cast<const GumboNode*>(children.data[c]);
            const size_t offset = child->type == GUMBO_NODE_ELEMENT || child->type == GUMBO_NODE_TEMPLATE
                                      ? child->v.element.start_pos.offset
                                      : child->v.text.start_pos.offset;
            // Whatever starts at or after headLength is new content and is not checked. With
            // headLength 30 and open tags at 0, 6 and 12, a node at 30 is passed over, while an
            // element at 20 matches no entry and makes the parse fail.
            if (offset >= headLength || held(child)) continue;
            // A formatting element of the head made again for content that follows is content.
            if (child->type == GUMBO_NODE_ELEMENT &&
                (child->parse_flags & (GUMBO_INSERTION_RECONSTRUCTED_FORMATTING_ELEMENT | GUMBO_INSERTION_ADOPTION_AGENCY_CLONED)))
                continue;
            const auto match = std::find_if(open.begin(), open.end(),
                                            [offset](const DomOpenElement& entry) { return entry.tagOffset == offset; });
            if (child->type != GUMBO_NODE_ELEMENT || match == open.end()) return false;
            mapped.push_back({child, &*match});
        }
    }
    // Fewer matches than entries means that some open element was not met where the walk could
    // find it.
    if (mapped.size() != open.size()) return false;
    // In document order: an open element's subtree, with what was added below it, comes before
    // what its parent gets after it.
    struct Visit {
        const GumboNode* node;
        DomTreeNode* target;
        int depth;
        unsigned next;
    };
    // Null marks a child that is not in the chain: new content, or the held element.
    const auto entryOf = [&](const GumboNode* node) {
        for (const Mapped& entry : mapped)
            if (entry.node == node) return entry.open;
        return static_cast<DomOpenElement*>(nullptr);
    };
    std::vector<Visit> stack{{root, open.front().target, open.front().depth, 0}};
    while (!stack.empty()) {
        Visit& visit = stack.back();
        const GumboVector& children = visit.node->v.element.children;
        if (visit.next >= children.length) {
            stack.pop_back();
            continue;
        }
        void** at = &children.data[visit.next++];
        const auto* child = static_cast<const GumboNode*>(*at);
        if (DomOpenElement* entry = entryOf(child)) {
            // Counts all the children the parent's target has at this moment. If it was empty and
            // two nodes were moved out before a table, the table gets 2.
            entry->precededBy = visit.target ? visit.target->children.size() : 0;
            // Attributes a later <html> or <body> tag gave the open element.
            if (DomTreeNode* target = entry->target) {
                const GumboVector& attributes = child->v.element.attributes;
                for (unsigned a = 0; a < attributes.length; ++a) {
                    const auto* attribute = static_cast<const GumboAttribute*>(attributes.data[a]);
                    // Only missing names are added, so a value the element already has is kept.
                    if (!target->attribute(attribute->name)) target->attributes.push_back({attribute->name, attribute->value});
                }
            }
            if (DomTreeNode* target = entry->target) {
                // The old positions counted in an earlier text; these count in the one just
                // parsed.
                target->sourceStart = child->v.element.start_pos.offset;
                target->sourceClose = closeOffset(child->v.element);
            }
            // An element without a target is entered too, since an open element further down may
            // have one; only content directly under the null target is dropped.
            stack.push_back({child, entry->target, entry->depth, 0});
            continue;
        }
        if (!visit.target || held(child)) continue;
        DomTreeNode& target = *visit.target;
        const size_t before = target.children.size();
        // A vector of one that borrows the child's slot in the library's array, so that copyNodes
        // can take a single child. It owns nothing and is not freed.
        const GumboVector one{at, 1, 1};
        copyNodes(one, target, visit.depth, nodeBudget);
        // One source child can add several children here, as descendants beyond the depth cap
        // become siblings, or none once the budget is spent.
        for (size_t i = before; i < target.children.size(); ++i) {
            const std::vector<DomTreeNode*> subtree = domPreorder(target.children[i].get());
            added.insert(added.end(), subtree.begin(), subtree.end());
        }
    }
    return true;
}

std::vector<DomFormattingElement> domFormattingToMakeAgain(std::string_view text) {
    // A start tag that makes them again, as the next content would.
    static constexpr std::string_view kProbe = "<span>";
    std::string probed;
    probed.reserve(text.size() + kProbe.size());
    probed.append(text).append(kProbe);
    const GumboParse parse(probed, GUMBO_TAG_LAST);
    std::vector<DomFormattingElement> made;
    const GumboNode* root = parse.root();
    if (!root || root->type != GUMBO_NODE_ELEMENT) return made;
    // Counted back from the end, because rewritten references may have shifted what comes before.
    // With 100 bytes of unchanged text the six-byte probe begins at 100.
    const size_t probeOffset = parse.text().size() - kProbe.size();
    // The probe is at the end of the text, so at or near the end of the tree.
    const GumboNode* probe = nullptr;
    std::vector<const GumboNode*> stack{root};
    while (!stack.empty() && !probe) {
        const GumboNode* node = stack.back();
        stack.pop_back();
        if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE) continue;
        // The tag is compared too, as an element the parser implies for the probe can carry the
        // same offset.
        if (node->v.element.start_pos.offset == probeOffset && node->v.element.tag == GUMBO_TAG_SPAN) probe = node;
        const GumboVector& children = node->v.element.children;
        for (unsigned i = 0; i < children.length; ++i) stack.push_back(static_cast<const GumboNode*>(children.data[i]));
    }
    // If the text ends inside a comment or a script, the probe is swallowed as part of it and the
    // list stays empty.
    if (!probe) return made;
    // Made for the probe: each holds only what leads to it.
    for (const GumboNode* node = probe->parent; node && node->type == GUMBO_NODE_ELEMENT &&
                                                (node->parse_flags & GUMBO_INSERTION_RECONSTRUCTED_FORMATTING_ELEMENT) &&
                                                node->v.element.children.length == 1;
         node = node->parent) {
        DomFormattingElement element{gumbo_normalized_tagname(node->v.element.tag), {}};
        const GumboVector& attributes = node->v.element.attributes;
        for (unsigned a = 0; a < attributes.length; ++a) {
            const auto* attribute = static_cast<const GumboAttribute*>(attributes.data[a]);
            element.attributes.push_back({attribute->name, attribute->value});
        }
        made.push_back(std::move(element));
    }
    // The walk went from the probe outwards. After <p><b><i></p> it collects i, then b, and stops
    // at the body; reversed, the list is b, i.
    std::reverse(made.begin(), made.end());
    return made;
}

DomNodeList parseDomFragment(std::string_view text, int contextTag, size_t& nodeBudget) {
    const GumboParse parse(text, static_cast<GumboTag>(contextTag));
    const GumboNode* root = parse.root();
    if (!root || root->type != GUMBO_NODE_ELEMENT) return {};
    // Stands in for the root the library puts around a fragment. It counts as depth 1, so the
    // depth cap is measured from the fragment and not from the place it is later put.
    DomTreeNode holder(DomTreeNode::Kind::Element);
    copyChildren(*root, holder, nodeBudget);
    DomNodeList nodes = std::move(holder.children);
    // The holder ends with this function, so the parent links to it must not remain.
    for (std::unique_ptr<DomTreeNode>& node : nodes) node->parent = nullptr;
    return nodes;
}

// root must not be null. Unreached nodes are included, and children are pushed last to first so
// that they come out in order.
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

// Markup and text of a subtree, without recursion: a page's tree may be deeper than the stack.
#include "engine/core/dom/dom_serialize.h"

#include <gumbo.h>

#include <string_view>
#include <vector>

namespace larch {
namespace {

// Writes a subtree of the document tree back as markup or as plain text, with an explicit stack in
// place of recursion. The kind of tag decides the form: a void element gets a start tag and
// nothing more, a raw text element keeps its text unescaped, and other text goes through the
// escaper. Below the starting node, whatever the page walk has not reached is left out with its
// subtree. The markup of a whole node is its children's markup set between its own tags.
bool domIsVoid(int tag) {
    switch (tag) {
    case GUMBO_TAG_AREA: case GUMBO_TAG_BASE: case GUMBO_TAG_BASEFONT: case GUMBO_TAG_BGSOUND: case GUMBO_TAG_BR:
    case GUMBO_TAG_COL: case GUMBO_TAG_EMBED: case GUMBO_TAG_FRAME: case GUMBO_TAG_HR: case GUMBO_TAG_IMG:
    case GUMBO_TAG_INPUT: case GUMBO_TAG_KEYGEN: case GUMBO_TAG_LINK: case GUMBO_TAG_META: case GUMBO_TAG_PARAM:
    case GUMBO_TAG_SOURCE: case GUMBO_TAG_TRACK: case GUMBO_TAG_WBR: return true;
    default: return false;
    }
}

// Text inside these is written as it is, as the parser took it.
bool domIsRawText(int tag) {
    switch (tag) {
    case GUMBO_TAG_STYLE: case GUMBO_TAG_SCRIPT: case GUMBO_TAG_XMP: case GUMBO_TAG_IFRAME: case GUMBO_TAG_NOEMBED:
    case GUMBO_TAG_NOFRAMES: case GUMBO_TAG_PLAINTEXT: case GUMBO_TAG_NOSCRIPT: return true;
    default: return false;
    }
}

// Works on UTF-8 bytes: a no-break space is the pair C2 A0, so both bytes are taken in one step.
// Quotes change only in attributes: a"b<c becomes a&quot;b&lt;c there, but a"b&lt;c as text.
void appendEscaped(std::string& out, std::string_view text, bool inAttribute) {
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '&') out += "&amp;";
        else if (c == '\xC2' && i + 1 < text.size() && text[i + 1] == '\xA0') out += "&nbsp;", ++i;
        else if (inAttribute && c == '"') out += "&quot;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
}

bool isBlank(std::string_view text) {
    return text.find_first_not_of(" \t\n\f\r") == std::string_view::npos;
}

void appendStartTag(std::string& out, const DomTreeNode& element) {
    out.append("<").append(domElementName(element));
    for (const DomAttribute& attribute : element.attributes) {
        out.append(" ").append(attribute.name) += "=\"";
        appendEscaped(out, attribute.value, true);
        out += '"';
    }
    out += '>';
}

// A child that is no element: text escaped unless its parent holds raw text; blank text as it is;
// the rest as the comments it was.
void appendLeaf(std::string& out, const DomTreeNode& child, const DomTreeNode* parent) {
    if (child.isText()) {
        if (parent && domIsRawText(parent->tag)) out += child.text;
        else appendEscaped(out, child.text, false);
    } else if (isBlank(child.text)) {
        out += child.text;
    } else {
        out.append("<!--").append(child.text) += "-->";
    }
}

}  // namespace

std::string domSerializeChildren(const DomTreeNode& node) {
    std::string out;
    struct Frame {
        const DomTreeNode* element;
        size_t next;
    };
    std::vector<Frame> stack{{&node, 0}};
    while (!stack.empty()) {
        Frame& frame = stack.back();
        // Copied out of the frame because pop_back ends the frame while the end tag still needs
        // the element.
        const DomTreeNode* parent = frame.element;
        if (frame.next >= parent->children.size()) {
            stack.pop_back();
            // The starting node gets no end tag here; domSerializeNode writes it together with the
            // start tag.
            if (parent != &node) out.append("</").append(domElementName(*parent)) += '>';
            continue;
        }
        const DomTreeNode& child = *parent->children[frame.next++];
        if (!child.reached) continue;
        // The tree keeps blank text and comments alike: blank text is written as it is.
        if (!child.isElement()) {
            appendLeaf(out, child, parent);
        } else {
            appendStartTag(out, child);
            // Without a frame a void element gets no end tag either, since end tags are written
            // when a frame is popped.
            if (!domIsVoid(child.tag)) stack.push_back({&child, 0});
        }
    }
    return out;
}

std::string domSerializeNode(const DomTreeNode& node) {
    std::string out;
    if (!node.isElement()) {
        // A text node without a parent is escaped, as no raw text element holds it.
        appendLeaf(out, node, node.parent);
        return out;
    }
    appendStartTag(out, node);
    if (domIsVoid(node.tag)) return out;
    out += domSerializeChildren(node);
    out.append("</").append(domElementName(node)) += '>';
    return out;
}

std::string domSubtreeText(const DomTreeNode& node) {
    if (node.isText()) return node.text;
    std::string text;
    std::vector<const DomTreeNode*> stack{&node};
    while (!stack.empty()) {
        const DomTreeNode* next = stack.back();
        stack.pop_back();
        // The starting node is exempt, so asking for the text of a node not yet reached still
        // gives its reached descendants.
        if (!next->reached && next != &node) continue;
        if (next->isText()) text += next->text;
        // Pushed last to first, so that the first child is popped first and the text comes out in
        // document order.
        for (auto child = next->children.rbegin(); child != next->children.rend(); ++child) stack.push_back(child->get());
    }
    return text;
}

}  // namespace larch

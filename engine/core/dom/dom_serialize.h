// An element's children written back as markup (innerHTML), and the text of a subtree
// (textContent), as a browser gives them.
#pragma once

#include "engine/core/dom/dom_tree.h"

#include <string>

namespace larch {

// The reached children of node as HTML markup.
std::string domSerializeChildren(const DomTreeNode& node);
// The node itself with its subtree as HTML markup (outerHTML).
std::string domSerializeNode(const DomTreeNode& node);

// The text nodes below node (node itself when it is text), in document order.
std::string domSubtreeText(const DomTreeNode& node);

}  // namespace larch

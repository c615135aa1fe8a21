// The node members that change and copy the tree as a browser's do: appendChild, insertBefore and
// removeChild answering the child (NotFoundError for one that is not a child), cloneNode, and the
// adapter's own elements (an image, an audio) placed in the tree through a stand-in element of
// their tag, so that the parent's children and queries hold them where they were put (the markup
// names their tag).
var documentModule = require('web/document');
var DOMException = require('web/dom_exception').DOMException;
var elementMembers = require('web/element_members');
var childrenChanging = elementMembers.childrenChanging;
var childNodesNow = elementMembers.childNodesNow;

function isAdapterElement(value) {
    return (typeof window.Image === 'function' && value instanceof window.Image) ||
           (typeof window.Audio === 'function' && value instanceof window.Audio);
}

// The engine element standing for an adapter element in the tree, made on its first placing. The
// engine answers the adapter element wherever it would answer the stand-in: the stand-in's wrapper
// names it as its $face, and the element keeps the wrapper, so the two live as long as either is
// held; the engine keeps the wrapper while the page can reach the stand-in.
var makingStandIn = false;
function standInOf(element) {
    if (element.$standIn) return element.$standIn;
    var engine = larch_native.DomParser;
    var tag = element instanceof window.Image ? 'img' : 'audio';
    var standIn;
    makingStandIn = true;
    try {
        standIn = engine && typeof engine.createElement === 'function' ? engine.createElement(tag) : undefined;
    } finally {
        makingStandIn = false;
    }
    if (!standIn) return undefined;
    link(standIn, element);
    if (typeof element.$fillStandIn === 'function') element.$fillStandIn();
    return standIn;
}
function link(standIn, element) {
    Object.defineProperty(standIn, '$face', { value: element, configurable: true });
    Object.defineProperty(element, '$standIn', { value: standIn, configurable: true });
}

// The reverse, for an <img> the engine made (markup, innerHTML, write, a copy): the first time the
// engine answers it, an image element becomes its face and takes its attributes, loading its
// picture as a script's image does.
function adoptImage() {
    if (makingStandIn || this.$face || typeof window.Image !== 'function') return;
    var image = new window.Image();
    link(this, image);
    if (typeof image.$takeMarkup === 'function') image.$takeMarkup(this);
}

// The adapter elements placed in the page, held while they are there: the tree holds only their
// stand-ins, whose wrappers the engine may let go and make anew. One taken out by a parent's new
// content (innerHTML) is let go at the next pruning, which runs as the set doubles.
var placed = new Set();
var pruneAt = 64;

function inPage(node) {
    var root = window.document && window.document.head ? window.document.head.parentNode : undefined;
    for (var depth = 0; node && depth < 1024; ++depth) {
        if (node === root) return true;
        node = node.parentNode;
    }
    return false;
}

function holdPlaced(element) {
    placed.add(element);
    if (placed.size < pruneAt) return;
    placed.forEach(function (held) { if (!inPage(held.$standIn)) placed.delete(held); });
    pruneAt = Math.max(64, placed.size * 2);
}

// What the engine's tree holds for a value: the stand-in for an adapter element, else the value.
function treeNode(value) {
    return isAdapterElement(value) ? standInOf(value) || value : value;
}

// The parent an adapter element's stand-in has, as the element's own; null when it has none.
function adapterParent() {
    var standIn = this.$standIn;
    var parent = standIn ? standIn.parentNode : undefined;
    return parent === undefined ? null : parent;
}

// A script's text is that of its text children when it starts: one not yet started that is given
// a child is prepared again, as a browser's, so that it runs text put into it once in the document.
function childPutIntoScript(script, scriptChildrenChanged) {
    if (window.HTMLScriptElement && script instanceof window.HTMLScriptElement) scriptChildrenChanged(script);
}

function notAChild() {
    return new DOMException("Failed to execute 'removeChild' on 'Node': The node to be removed is not a child of this node.",
                            'NotFoundError');
}

// Why a browser refuses to put node under parent (before reference): a DOMException, or null
// when it may go there.
function insertionError(name, parent, node, reference) {
    var failed = "Failed to execute '" + name + "' on 'Node': ";
    if (typeof window.Text === 'function' && parent instanceof window.Text)
        return new DOMException(failed + 'This node type does not support this method.', 'HierarchyRequestError');
    if (node.contains(parent) === true)
        return new DOMException(failed + 'The new child element contains the parent.', 'HierarchyRequestError');
    if (name === 'insertBefore' && (reference instanceof window.Node || isAdapterElement(reference)) &&
        reference.parentNode !== parent) {
        return new DOMException(failed + 'The node before which the new node is to be inserted is not a child of ' +
                                'this node.', 'NotFoundError');
    }
    if (node === window.document) {
        return new DOMException(failed + "Nodes of type '#document' may not be inserted inside nodes of type '" +
                                parent.nodeName + "'.", 'HierarchyRequestError');
    }
    return null;
}

// A copy of an engine node and its subtree, each element of it styled and given its original's
// state: a script started or not as its original, so that a copy of a script that ran never runs.
function copyTree(source, deep, copyState) {
    var copy = source.$cloneNode(deep);
    if (!copy) return copy;
    var pairs = [[source, copy]];
    while (pairs.length) {
        var pair = pairs.pop();
        var from = pair[0], to = pair[1];
        if (typeof to.getAttribute === 'function') {
            documentModule.markCreated(to);
            documentModule.styled(to);
            if (typeof to.nativeDomInit === 'function') to.nativeDomInit();
            copyState(from, to);
        }
        if (!deep) continue;
        var fromChildren = childNodesNow(from), toChildren = childNodesNow(to);
        for (var i = 0; i < toChildren.length && i < fromChildren.length; ++i) pairs.push([fromChildren[i], toChildren[i]]);
    }
    return copy;
}

// copyState(original, copy) carries an element's state to its copy, scriptChildrenChanged(script)
// prepares a script given a child (the script module's).
function install(window, copyState, scriptChildrenChanged) {
    var Node = window.Node;
    if (!Node) return;
    // As in a browser, these answer the child, which pages keep:
    // `var canvas = document.body.appendChild(document.createElement('canvas'))`.
    ['appendChild', 'insertBefore', 'removeChild'].forEach(function (name) {
        var change = Node.prototype[name];
        if (typeof change !== 'function') return;
        // Called on what is no node, it answers as the engine's does; given what is no node, it
        // refuses, as a browser's.
        Node.prototype[name] = function (child, reference) {
            if (!(this instanceof Node)) return change.apply(this, arguments);
            var adapter = isAdapterElement(child);
            if (!adapter && !(child instanceof Node)) {
                throw new TypeError("Failed to execute '" + name + "' on 'Node': parameter 1 is not of type 'Node'.");
            }
            // An adapter element never placed has no stand-in: it is no child of any node.
            var node = name === 'removeChild' && adapter ? child.$standIn : treeNode(child);
            if (name === 'removeChild' && (adapter || node instanceof Node) && (!node || node.parentNode !== this)) {
                throw notAChild();
            }
            var refused = name !== 'removeChild' && node instanceof Node ? insertionError(name, this, node, reference) : null;
            if (refused) throw refused;
            // The children lists hold the adapter's elements, not their stand-ins: those are read again.
            var changed = adapter || isAdapterElement(reference) || !(node instanceof Node) || node.$face ? null
                : childrenChanging(node, name === 'removeChild' ? null : this, name === 'insertBefore' ? reference : null);
            var answer = name === 'insertBefore' ? change.call(this, node, treeNode(reference)) : change.call(this, node);
            if (changed) changed();
            if (adapter && name === 'removeChild') placed.delete(child);
            else if (adapter) holdPlaced(child);
            else if (name !== 'removeChild' && node && node.parentNode === this) childPutIntoScript(this, scriptChildrenChanged);
            return adapter || child instanceof Node ? child : answer;
        };
    });
    // A copy the engine refuses (past the page's node limit, which it logs) is an error the page
    // can catch, not an undefined that a later appendChild would drop without a word.
    Node.prototype.cloneNode = function (deep) {
        if (typeof this.$cloneNode !== 'function') return undefined;
        var copy = copyTree(this, !!deep, copyState);
        if (!copy) {
            throw new DOMException("Failed to execute 'cloneNode' on 'Node': the copy does not fit in the page's node limit.",
                                   'QuotaExceededError');
        }
        return copy;
    };
    if (window.HTMLElement) {
        Object.defineProperty(window.HTMLElement.prototype, '$adoptImage', { value: adoptImage, configurable: true });
    }
    [window.Image, window.Audio].forEach(function (Class) {
        if (typeof Class === 'function') {
            Object.defineProperty(Class.prototype, 'parentNode', { get: adapterParent, configurable: true });
            // Where an attribute written before the element is placed is kept.
            Object.defineProperty(Class.prototype, '$standInNow', {
                value: function () { return standInOf(this); },
                configurable: true
            });
        }
    });
}

exports.install = install;

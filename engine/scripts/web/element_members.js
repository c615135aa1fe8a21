// The members pages read on nodes and elements where a browser has them: node type and name, id,
// class name and list, data attributes, and the text and markup of a subtree, over the engine's
// attributes and children.
var oop = require('shared/oop');

var TEXT_NODE = 3;
var ELEMENT_NODE = 1;
var ATTRIBUTE_NODE = 2;
var DOCUMENT_NODE = 9;
var BLANKS = /[\t\n\f\r ]+/;

function isText(node) {
    return typeof window.Text === 'function' && node instanceof window.Text;
}

// A node of the engine's tree (the document and script-made objects on the same prototypes are not).
function isEngineNode(node) {
    return node !== window.document && typeof node.$textContent === 'function';
}

// The html element: the parent of the head, which the document holds.
function isRootElement(element) {
    var head = window.document && window.document.head;
    return !!head && head.parentNode === element;
}

// A text a browser's innerHTML and textContent take: null is the empty text.
function givenText(value) {
    return value === null ? '' : String(value);
}

// The class list over the element's class attribute, read anew at each use.
function ClassList(element, getAttribute, setAttribute) {
    this._element = element;
    this._get = getAttribute;
    this._set = setAttribute;
}
ClassList.prototype._tokens = function () {
    var text = this._get.call(this._element, 'class');
    return typeof text === 'string' ? text.split(BLANKS).filter(function (token) { return token; }) : [];
};
ClassList.prototype._write = function (tokens) { this._set.call(this._element, 'class', tokens.join(' ')); };
ClassList.prototype.contains = function (token) { return this._tokens().indexOf(String(token)) >= 0; };
ClassList.prototype.item = function (index) {
    var tokens = this._tokens();
    return index >= 0 && index < tokens.length ? tokens[index] : null;
};
ClassList.prototype.add = function () {
    var tokens = this._tokens();
    for (var i = 0; i < arguments.length; ++i) {
        if (tokens.indexOf(String(arguments[i])) < 0) tokens.push(String(arguments[i]));
    }
    this._write(tokens);
};
ClassList.prototype.remove = function () {
    var removed = Array.prototype.map.call(arguments, String);
    this._write(this._tokens().filter(function (token) { return removed.indexOf(token) < 0; }));
};
ClassList.prototype.toggle = function (token, force) {
    var name = String(token);
    var present = this.contains(name);
    var wanted = force === undefined ? !present : !!force;
    if (wanted && !present) this.add(name);
    if (!wanted && present) this.remove(name);
    return wanted;
};
ClassList.prototype.toString = function () { return this._tokens().join(' '); };
oop.defineAccessors(ClassList.prototype, {
    length: { get: function () { return this._tokens().length; } },
    value: { get: function () { return this.toString(); } }
});

// The dataset: the data-* attributes by their names after "data-", camel-cased ("data-max-score"
// is maxScore), read and written through the attributes at each use. A name with a dash before a
// lower-case letter is no camel-cased name: none of the map's.
function dataAttribute(key) {
    return typeof key === 'string' && !/-[a-z]/.test(key)
        ? 'data-' + key.replace(/[A-Z]/g, function (c) { return '-' + c.toLowerCase(); })
        : null;
}
function dataKey(attribute) {
    return attribute.slice(5).replace(/-([a-z])/g, function (all, c) { return c.toUpperCase(); });
}
// What the map's class reads as: Object.prototype.toString tells "[object DOMStringMap]".
var DATASET_PROTOTYPE = Object.create(Object.prototype);
Object.defineProperty(DATASET_PROTOTYPE, Symbol.toStringTag, { value: 'DOMStringMap', configurable: true });

function dataset(element, getAttribute, setAttribute) {
    function value(key) {
        var name = dataAttribute(key);
        var text = name === null ? null : getAttribute.call(element, name);
        return typeof text === 'string' ? text : undefined;
    }
    function keys() {
        var attributes = element.attributes || [];
        var found = [];
        for (var i = 0; i < attributes.length; ++i) {
            var name = String(attributes[i].nodeName);
            if (name.indexOf('data-') === 0) found.push(dataKey(name));
        }
        return found;
    }
    function write(key, written) {
        var name = dataAttribute(key);
        if (name === null) {
            throw new window.DOMException("Failed to set a named property '" + key + "' on 'DOMStringMap': '" +
                                          key + "' is not a valid property name.", 'SyntaxError');
        }
        setAttribute.call(element, name, String(written));
    }
    // Over a plain object, so that what is not a data attribute is an object's (hasOwnProperty, toString).
    return new Proxy(Object.create(DATASET_PROTOTYPE), {
        get: function (target, key) {
            var text = value(key);
            return text !== undefined ? text : target[key];
        },
        set: function (target, key, written) {
            // A symbol is the object's own property, as on any object.
            if (typeof key !== 'string') return Reflect.set(target, key, written);
            write(key, written);
            return true;
        },
        // As a browser's: a value defined is written; an accessor is refused. Symbols stay the object's,
        // configurable so that the keys and descriptors the map answers hold.
        defineProperty: function (target, key, descriptor) {
            if (typeof key !== 'string') {
                return Reflect.defineProperty(target, key, Object.assign({}, descriptor, { configurable: true }));
            }
            if ('get' in descriptor || 'set' in descriptor) return false;
            write(key, descriptor.value);
            return true;
        },
        // As a browser's: the map cannot be closed to new names (nor frozen or sealed); it stays open.
        preventExtensions: function () { return false; },
        has: function (target, key) { return value(key) !== undefined || key in target; },
        deleteProperty: function (target, key) {
            var name = dataAttribute(key);
            if (name !== null) window.HTMLElement.prototype.removeAttribute.call(element, name);
            return true;
        },
        ownKeys: function (target) { return keys().concat(Object.getOwnPropertySymbols(target)); },
        getOwnPropertyDescriptor: function (target, key) {
            var text = value(key);
            return text === undefined ? Reflect.getOwnPropertyDescriptor(target, key)
                                      : { value: text, writable: true, enumerable: true, configurable: true };
        }
    });
}

function isElement(node) {
    return node !== null && typeof node === 'object' && node.nodeType === ELEMENT_NODE;
}

// What a parent's children were at their last change: its nodes, their elements and where nodes
// stand, made on first need and kept until the parent's children change, so that loops over
// children, or walks from sibling to sibling, read the tree once rather than once a step, however
// the rest of the tree changes.
var childLists = new WeakMap();

// NaN, which equals nothing, for a node outside any open document: its list is read every time.
function count(node, name) {
    var value = typeof node[name] === 'function' ? node[name]() : NaN;
    return value >= 0 ? value : NaN;
}

// The document's count of tree changes.
function treeChanges(node) { return count(node, '$treeChanges'); }

function childList(node) {
    var changes = count(node, '$childrenChanges');
    var list = childLists.get(node);
    if (list && list.changes === changes) return list;
    var nodes = typeof node.$childNodes === 'function' ? node.$childNodes() : null;
    list = { changes: changes, nodes: nodes || [], elements: null, places: null, marks: [], misses: 0 };
    if (changes === changes) childLists.set(node, list);
    return list;
}

// Where node stands among the list's nodes, -1 when it is not there: at a place noted lately (a
// walk's last steps, moved along by the changes since), or in the places of the unchanged list, or
// by a search. The places are made only once lookups keep missing with no change between: a loop
// that changes the children every step would make them anew each time.
function placeOf(list, node, makePlaces) {
    var nodes = list.nodes, marks = list.marks;
    for (var i = 0; i < marks.length; ++i)
        if (marks[i].node === node && nodes[marks[i].at] === node) return marks[i].at;
    if (nodes[nodes.length - 1] === node) return nodes.length - 1;
    if (!list.places && makePlaces && ++list.misses > 2) {
        list.places = new Map();
        for (var k = 0; k < nodes.length; ++k) list.places.set(nodes[k], k);
    }
    if (!list.places) return nodes.indexOf(node);
    var place = list.places.get(node);
    return place === undefined ? -1 : place;
}

// Notes where two nodes stand, for the next step of a walk: the last two met.
function mark(list, node, at, sibling, siblingAt) {
    list.marks = [{ node: sibling, at: siblingAt }, { node: node, at: at }];
}

// The nodes after at moved by shift: -1, the node at at taken out; 1, a node put in at at.
function changed(list, at, shift) {
    var marks = list.marks;
    for (var i = marks.length - 1; i >= 0; --i) {
        if (marks[i].at > at || (shift > 0 && marks[i].at === at)) marks[i].at += shift;
        else if (marks[i].at === at) marks.splice(i, 1);
    }
    list.misses = 0;
}

function removeFromList(list, node) {
    var at = placeOf(list, node, false);
    if (at < 0) return false;
    list.nodes.splice(at, 1);
    var place = list.elements ? list.elements.indexOf(node) : -1;
    if (place >= 0) list.elements.splice(place, 1);
    changed(list, at, -1);
    list.places = null;
    return true;
}

// The engine puts a node last when the reference is not among the children.
function insertIntoList(list, node, reference) {
    var nodes = list.nodes;
    var at = reference === null || reference === undefined ? nodes.length : placeOf(list, reference, false);
    if (at < 0) return false;
    nodes.splice(at, 0, node);
    if (list.elements && isElement(node)) {
        var place = list.elements.length;
        for (var k = at + 1; k < nodes.length; ++k) {
            if (isElement(nodes[k])) {
                place = list.elements.indexOf(nodes[k]);
                break;
            }
        }
        list.elements.splice(place, 0, node);
    }
    changed(list, at, 1);
    if (list.places && at === nodes.length - 1) list.places.set(node, at);
    else list.places = null;
    return true;
}

// The node's list while it holds; null when there is none or its children changed since.
function goodList(node) {
    var list = childLists.get(node);
    return list && list.changes === count(node, '$childrenChanges') ? list : null;
}

// A node about to be put under parent (before reference, or last) or, with no parent, taken out of
// its own: answers what to call once the engine made the change. When that change was the tree's
// only one since, the lists of the parents it changed, good just before, are changed the same way
// rather than read again, so that a loop changing children and reading them each step stays linear.
function childrenChanging(node, parent, reference) {
    var from = node && node.parentNode;
    var left = from && goodList(from), joined = parent && goodList(parent);
    if (!left && !joined) return function () {};
    var probe = parent || from;
    var before = treeChanges(probe);
    return function () {
        // A script the change ran may have changed more.
        if (treeChanges(probe) !== before + 1) return;
        // Both ends may be the same list: a child put last again.
        if (left) left.changes = removeFromList(left, node) ? count(from, '$childrenChanges') : NaN;
        if (joined) joined.changes = insertIntoList(joined, node, reference) ? count(parent, '$childrenChanges') : NaN;
    };
}

function nodesOf(node) { return childList(node).nodes; }

// The children read from the tree now, kept nowhere: for walks that meet each node once.
function childNodesNow(node) {
    var nodes = typeof node.$childNodes === 'function' ? node.$childNodes() : null;
    return nodes || [];
}

function elementsOf(node) {
    var list = childList(node);
    if (!list.elements) list.elements = Array.prototype.filter.call(list.nodes, isElement);
    return list.elements;
}

function isIndex(key) {
    return typeof key === 'string' && /^(0|[1-9][0-9]*)$/.test(key);
}

// One list per node, live, so that its length and items are the node's children as they are now
// (read through items, the node's elements or all its nodes), with members of its own (item()
// unless given) and those of proto, when given; named(node, key), when given, answers other keys.
function liveList(node, items, members, proto, named) {
    if (!members.item) {
        members.item = function (index) {
            var found = items(node);
            index = Number(index) >>> 0;
            return index < found.length ? found[index] : null;
        };
    }
    if (!members[Symbol.iterator])
        members[Symbol.iterator] = function () { return items(node).slice()[Symbol.iterator](); };
    return new Proxy(proto ? Object.create(proto) : {}, {
        get: function (target, key) {
            if (key === 'length') return items(node).length;
            if (isIndex(key)) return items(node)[key];
            if (Object.prototype.hasOwnProperty.call(members, key)) return members[key];
            if (named && typeof key === 'string' && !(key in target)) {
                var found = named(node, key);
                if (found !== null) return found;
            }
            return Reflect.get(target, key);
        },
        set: function (target, key, value) {
            if (key === 'length' || isIndex(key)) return true;
            return Reflect.set(target, key, value);
        },
        has: function (target, key) {
            if (key === 'length' || Object.prototype.hasOwnProperty.call(members, key)) return true;
            if (isIndex(key)) return Number(key) < items(node).length;
            if (named && typeof key === 'string' && named(node, key) !== null) return true;
            return Reflect.has(target, key);
        },
        ownKeys: function (target) {
            var keys = items(node).map(function (item, index) { return String(index); });
            return keys.concat(Reflect.ownKeys(target));
        },
        getOwnPropertyDescriptor: function (target, key) {
            if (isIndex(key) && Number(key) < items(node).length)
                return { value: items(node)[key], writable: false, enumerable: true, configurable: true };
            return Reflect.getOwnPropertyDescriptor(target, key);
        }
    });
}

// The element children as a browser's children lists them.
function liveChildren(node) { return liveList(node, elementsOf, {}); }

// All the children as a browser's childNodes lists them, whose forEach, keys, values, entries and
// iterator are the arrays', reading the list as it is at each step.
function liveChildNodes(node) {
    var members = { forEach: Array.prototype.forEach, keys: Array.prototype.keys,
                    values: Array.prototype.values, entries: Array.prototype.entries };
    members[Symbol.iterator] = Array.prototype.values;
    return liveList(node, nodesOf, members);
}

// The nearest node before (step -1) or after (step 1) a node among its parent's children that is
// wanted (an element, or any node).
function sibling(node, step, wanted) {
    var parent = node.parentNode;
    if (!parent) return null;
    var list = childList(parent);
    var nodes = list.nodes;
    var at = placeOf(list, node, true);
    if (at < 0) return null;
    for (var k = at + step; k >= 0 && k < nodes.length; k += step) {
        if (wanted(nodes[k])) {
            mark(list, node, at, nodes[k], k);
            return nodes[k];
        }
    }
    return null;
}

function anyNode() { return true; }

// The first (end 0) or last (end -1) of a list, null when it is empty.
function endOf(items, end) {
    var item = items[end < 0 ? items.length - 1 : 0];
    return item === undefined ? null : item;
}

// A member that reads and writes one attribute, "" when it is absent.
function attributeMember(name, getAttribute, setAttribute) {
    return {
        get: function () {
            var value = getAttribute.call(this, name);
            return typeof value === 'string' ? value : '';
        },
        set: function (value) { setAttribute.call(this, name, String(value)); }
    };
}

// An attribute as a browser's Attr: its name, and its value read from and written to its element.
// Once taken from the element, it keeps the value it had.
function Attr(element, name, value) {
    Object.defineProperties(this, {
        $element: { value: element },
        $name: { value: name },
        $value: { value: value, writable: true }
    });
}
function attrValue(attr) {
    var value = attr.$element.getAttribute(attr.$name);
    if (typeof value === 'string') attr.$value = value;
    return attr.$value;
}
var attrValueAccessor = {
    get: function () { return attrValue(this); },
    set: function (value) {
        this.$value = String(value);
        if (typeof this.$element.getAttribute(this.$name) === 'string') this.$element.setAttribute(this.$name, this.$value);
    }
};
var attrNameAccessor = { get: function () { return this.$name; } };
oop.defineAccessors(Attr.prototype, {
    name: attrNameAccessor, localName: attrNameAccessor, nodeName: attrNameAccessor,
    value: attrValueAccessor, nodeValue: attrValueAccessor, textContent: attrValueAccessor,
    nodeType: { get: function () { return ATTRIBUTE_NODE; } },
    ownerElement: {
        get: function () { return typeof this.$element.getAttribute(this.$name) === 'string' ? this.$element : null; }
    },
    specified: { get: function () { return true; } },
    namespaceURI: { get: function () { return null; } },
    prefix: { get: function () { return null; } }
});
Object.defineProperty(Attr.prototype, Symbol.toStringTag, { value: 'Attr', configurable: true });

// The element's attributes as a browser's NamedNodeMap: live, each an Attr (the same one while the
// attribute stays), by place (item) and by name (getNamedItem, or as a member), case ignored.
function attributeMap(element) {
    var attrs = new Map();
    function attrOf(entry) {
        var attr = attrs.get(entry.name);
        if (!attr) attrs.set(entry.name, attr = new Attr(element, entry.name, entry.value));
        return attr;
    }
    function items() {
        var list = typeof element.$attributes === 'function' ? element.$attributes() : undefined;
        return Array.isArray(list) ? list.map(attrOf) : [];
    }
    function named(node, name) {
        var lower = lowerAscii(String(name));
        var list = items();
        for (var i = 0; i < list.length; ++i) if (list[i].$name === lower) return list[i];
        return null;
    }
    return liveList(element, items, { getNamedItem: function (name) { return named(element, name); } },
                    NAMED_NODE_MAP_PROTOTYPE, named);
}
var NAMED_NODE_MAP_PROTOTYPE = Object.create(Object.prototype);
Object.defineProperty(NAMED_NODE_MAP_PROTOTYPE, Symbol.toStringTag, { value: 'NamedNodeMap', configurable: true });

function lowerAscii(text) {
    return text.replace(/[A-Z]+/g, function (upper) { return upper.toLowerCase(); });
}

// The images of markup just put below node are answered at once, which makes each an image element
// that loads its picture, as a browser's does.
function meetImages(node, markup) {
    if (!node || !/<img/i.test(markup)) return;
    var pending = [node];
    for (var steps = 0; pending.length && steps < 1000000; ++steps) {
        var children = childNodesNow(pending.pop());
        for (var i = 0; i < children.length; ++i) pending.push(children[i]);
    }
}

function install(window) {
    var Node = window.Node;
    var HTMLElement = window.HTMLElement;
    if (!Node || !HTMLElement) return;
    // The document shares the node prototype.
    oop.defineAccessors(Node.prototype, {
        nodeType: {
            get: function () { return this === window.document ? DOCUMENT_NODE : isText(this) ? TEXT_NODE : ELEMENT_NODE; }
        },
        nodeName: {
            get: function () { return this === window.document ? '#document' : isText(this) ? '#text' : this.tagName; }
        },
        textContent: {
            get: function () { return isEngineNode(this) ? this.$textContent() : null; },
            set: function (value) { if (isEngineNode(this)) this.$setTextContent(givenText(value)); }
        },
        firstChild: { get: function () { return endOf(nodesOf(this), 0); } },
        lastChild: { get: function () { return endOf(nodesOf(this), -1); } },
        nextSibling: { get: function () { return sibling(this, 1, anyNode); } },
        previousSibling: { get: function () { return sibling(this, -1, anyNode); } }
    });
    // What the engine's childNodes answers: one live list per node.
    var childNodesLists = new WeakMap();
    Object.defineProperty(Node.prototype, '$liveChildNodes', {
        value: function () {
            var list = childNodesLists.get(this);
            if (!list) childNodesLists.set(this, list = liveChildNodes(this));
            return list;
        },
        configurable: true
    });
    // A text node's text, read and written as its textContent.
    if (window.Text) {
        var textData = {
            get: function () { return isEngineNode(this) ? this.$textContent() : null; },
            set: function (value) { if (isEngineNode(this)) this.$setTextContent(givenText(value)); }
        };
        oop.defineAccessors(window.Text.prototype, { data: textData });
    }
    // The engine's own, which the element classes that store attributes as members do not reach.
    // An image or audio of the adapter's reads and writes them on the element standing for it, made
    // at the first write.
    var engineGet = HTMLElement.prototype.getAttribute;
    var engineSet = HTMLElement.prototype.setAttribute;
    var getAttribute = function (name) { return engineGet.call(this.$standIn || this, name); };
    var setAttribute = function (name, value) {
        var holder = this.$standIn || (typeof this.$standInNow === 'function' && this.$standInNow()) || this;
        return engineSet.call(holder, name, value);
    };
    var classLists = new WeakMap();
    var datasets = new WeakMap();
    var childrenLists = new WeakMap();
    var attributeMaps = new WeakMap();
    oop.defineAccessors(HTMLElement.prototype, {
        id: attributeMember('id', getAttribute, setAttribute),
        attributes: {
            get: function () {
                var holder = this.$standIn || this;
                var map = attributeMaps.get(holder);
                if (!map) attributeMaps.set(holder, map = attributeMap(holder));
                return map;
            }
        },
        className: attributeMember('class', getAttribute, setAttribute),
        innerHTML: {
            get: function () { return isEngineNode(this) ? this.$innerHTML() : ''; },
            set: function (value) {
                if (!isEngineNode(this)) return;
                var markup = givenText(value);
                this.$setInnerHTML(markup);
                meetImages(this, markup);
            }
        },
        // Written, the markup takes the element's place; the page's root element has no parent
        // to take it, as a browser's, whose parent is the document.
        outerHTML: {
            get: function () { return isEngineNode(this) ? this.$outerHTML() : ''; },
            set: function (value) {
                if (!isEngineNode(this)) return;
                if (isRootElement(this)) {
                    throw new window.DOMException("Failed to set the 'outerHTML' property on 'Element': " +
                                                  'This element has no parent node.', 'NoModificationAllowedError');
                }
                var parent = this.parentNode, markup = givenText(value);
                this.$setOuterHTML(markup);
                meetImages(parent, markup);
            }
        },
        dataset: {
            get: function () {
                var map = datasets.get(this);
                if (!map) datasets.set(this, map = dataset(this, getAttribute, setAttribute));
                return map;
            }
        },
        children: {
            get: function () {
                var list = childrenLists.get(this);
                if (!list) childrenLists.set(this, list = liveChildren(this));
                return list;
            }
        },
        firstElementChild: { get: function () { return endOf(elementsOf(this), 0); } },
        lastElementChild: { get: function () { return endOf(elementsOf(this), -1); } },
        nextElementSibling: { get: function () { return sibling(this, 1, isElement); } },
        previousElementSibling: { get: function () { return sibling(this, -1, isElement); } },
        classList: {
            get: function () {
                var list = classLists.get(this);
                if (!list) classLists.set(this, list = new ClassList(this, getAttribute, setAttribute));
                return list;
            }
        }
    });
}

exports.install = install;
exports.childrenChanging = childrenChanging;
exports.childNodesNow = childNodesNow;
exports.liveList = liveList;

// The members pages read on nodes and elements where a browser has them: node type and name, id,
// class name and class list, and the text of a subtree, over the engine's attributes and children.
var oop = require('shared/oop');

var TEXT_NODE = 3;
var ELEMENT_NODE = 1;
var DOCUMENT_NODE = 9;
var BLANKS = /[\t\n\f\r ]+/;

function isText(node) {
    return typeof window.Text === 'function' && node instanceof window.Text;
}

// The text of the node's subtree in document order, without recursion.
function subtreeText(node) {
    if (isText(node)) return node.nodeValue || '';
    var text = '';
    var stack = [node];
    while (stack.length > 0) {
        var next = stack.pop();
        if (isText(next)) {
            text += next.nodeValue || '';
            continue;
        }
        var children = next.childNodes;
        for (var i = children ? children.length - 1 : -1; i >= 0; --i) stack.push(children[i]);
    }
    return text;
}

// A written value that the engine cannot make children of stays a member of the node, as the
// member was before it read the subtree.
function ownValue(node, name, value) {
    Object.defineProperty(node, name, { value: value, writable: true, enumerable: true, configurable: true });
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
            get: function () { return this === window.document ? null : subtreeText(this); },
            set: function (value) { ownValue(this, 'textContent', value); }
        }
    });
    // The engine's own, which the element classes that store attributes as members do not reach.
    var getAttribute = HTMLElement.prototype.getAttribute;
    var setAttribute = HTMLElement.prototype.setAttribute;
    var classLists = new WeakMap();
    oop.defineAccessors(HTMLElement.prototype, {
        id: attributeMember('id', getAttribute, setAttribute),
        className: attributeMember('class', getAttribute, setAttribute),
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

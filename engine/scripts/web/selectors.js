// The selectors pages write most: #id, .class, tag, tag.class#id, [attr] and [attr=value]
// compounds joined by blanks (descendants), in lists split by commas. Anything else matches
// nothing.
var COMPOUND = /^([a-zA-Z][\w-]*|\*)?((?:[#.][\w-]+|\[[\w-]+(?:=(?:"[^"]*"|'[^']*'|[\w-]+))?\])*)$/;
var PART = /[#.][\w-]+|\[([\w-]+)(?:=("[^"]*"|'[^']*'|[\w-]+))?\]/g;
var childNodesNow = require('web/element_members').childNodesNow;

// The compound as {tag, ids, classes, attributes}; null when it is none of the forms above.
function parseCompound(text) {
    var match = COMPOUND.exec(text);
    if (!match || !text) return null;
    var compound = { tag: match[1] && match[1] !== '*' ? match[1].toUpperCase() : null, ids: [], classes: [], attributes: [] };
    var part;
    PART.lastIndex = 0;
    while ((part = PART.exec(match[2] || '')) !== null) {
        if (part[0].charAt(0) === '#') compound.ids.push(part[0].slice(1));
        else if (part[0].charAt(0) === '.') compound.classes.push(part[0].slice(1));
        else {
            var value = part[2];
            if (value !== undefined && /^["']/.test(value)) value = value.slice(1, -1);
            compound.attributes.push({ name: part[1], value: value });
        }
    }
    return compound;
}

// The selector as a list of chains of compounds; null when any part is unknown.
function parse(selector) {
    var chains = String(selector).split(',').map(function (text) {
        var parts = text.trim().split(/[\t\n\f\r ]+/);
        var compounds = parts.map(parseCompound);
        return compounds.every(function (compound) { return compound; }) ? compounds : null;
    });
    return chains.every(function (chain) { return chain && chain.length > 0; }) ? chains : null;
}

function attribute(element, name) {
    var value = element.getAttribute(name);
    return typeof value === 'string' ? value : null;
}

function matchesCompound(element, compound) {
    if (compound.tag && element.tagName !== compound.tag) return false;
    var i;
    for (i = 0; i < compound.ids.length; ++i) if (attribute(element, 'id') !== compound.ids[i]) return false;
    if (compound.classes.length > 0) {
        var classes = (attribute(element, 'class') || '').split(/[\t\n\f\r ]+/);
        for (i = 0; i < compound.classes.length; ++i) if (classes.indexOf(compound.classes[i]) < 0) return false;
    }
    for (i = 0; i < compound.attributes.length; ++i) {
        var wanted = compound.attributes[i];
        var value = attribute(element, wanted.name);
        if (value === null || (wanted.value !== undefined && value !== wanted.value)) return false;
    }
    return true;
}

// The last compound matches the element, the ones before it ancestors in order.
function matchesChain(element, chain) {
    if (!matchesCompound(element, chain[chain.length - 1])) return false;
    var at = chain.length - 2;
    for (var up = element.parentNode; at >= 0 && up && typeof up.getAttribute === 'function'; up = up.parentNode) {
        if (matchesCompound(up, chain[at])) --at;
    }
    return at < 0;
}

// The elements below root matching the parsed selector, in document order; the first only when
// firstOnly.
function select(root, chains, firstOnly) {
    var found = [];
    var stack = [];
    var children = root ? childNodesNow(root) : [];
    for (var i = children.length - 1; i >= 0; --i) stack.push(children[i]);
    while (stack.length > 0) {
        var node = stack.pop();
        if (typeof node.getAttribute !== 'function') continue;  // text
        for (var c = 0; c < chains.length; ++c) {
            if (matchesChain(node, chains[c])) {
                found.push(node);
                if (firstOnly) return found;
                break;
            }
        }
        var below = childNodesNow(node);
        for (var j = below.length - 1; j >= 0; --j) stack.push(below[j]);
    }
    return found;
}

exports.parse = parse;
exports.select = select;

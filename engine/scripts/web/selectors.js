// Selectors as a browser reads them. Pages get matches for the forms they write most: #id,
// .class, tag, *, :root, [attr] and [attr=value] compounds joined by descendant and child
// combinators, in lists split by commas. A text no browser takes as a selector is refused; any
// other form is read but not matched here.
var childNodesNow = require('web/element_members').childNodesNow;

var BLANK = /[\t\n\f\r ]/;
var NAME_CHAR = /[\w\-\u0080-\uffff]/;
var HEX = /[0-9a-fA-F]/;

// Reads one selector text. Throws 'invalid' at the first thing no browser takes.
function Scanner(text) {
    this.text = text;
    this.at = 0;
    this.supported = true;
}
Scanner.prototype.peek = function (offset) { return this.text.charAt(this.at + (offset || 0)); };
Scanner.prototype.done = function () { return this.at >= this.text.length; };
Scanner.prototype.skipBlanks = function () {
    var start = this.at;
    while (!this.done() && BLANK.test(this.peek())) ++this.at;
    return this.at > start;
};
// A backslash that starts an escape (not one before a line end or at the end).
Scanner.prototype.escapeAt = function (offset) {
    return this.peek(offset) === '\\' && this.at + offset + 1 < this.text.length &&
           !/[\n\r\f]/.test(this.peek(offset + 1));
};
Scanner.prototype.startsName = function (offset) {
    var c = this.peek(offset);
    return /[a-zA-Z_\u0080-\uffff]/.test(c) || this.escapeAt(offset);
};
Scanner.prototype.startsIdentifier = function () {
    if (this.peek() !== '-') return this.startsName(0);
    return this.peek(1) === '-' || this.startsName(1);
};
// The escaped character at the backslash, which it passes.
Scanner.prototype.readEscape = function () {
    ++this.at;
    var hex = '';
    while (hex.length < 6 && HEX.test(this.peek())) hex += this.text.charAt(this.at++);
    if (!hex) return this.text.charAt(this.at++);
    if (BLANK.test(this.peek())) ++this.at;
    var code = parseInt(hex, 16);
    return code === 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff) ? '\ufffd' : String.fromCodePoint(code);
};
// The name characters from here, escapes read; '' when there are none.
Scanner.prototype.readName = function () {
    var name = '';
    while (!this.done()) {
        if (this.escapeAt(0)) name += this.readEscape();
        else if (NAME_CHAR.test(this.peek())) name += this.text.charAt(this.at++);
        else break;
    }
    return name;
};
Scanner.prototype.readIdentifier = function () {
    if (!this.startsIdentifier()) throw 'invalid';
    return this.readName();
};
Scanner.prototype.readString = function () {
    var quote = this.text.charAt(this.at++), value = '';
    while (!this.done() && this.peek() !== quote) {
        if (/[\n\r\f]/.test(this.peek())) throw 'invalid';
        if (this.peek() === '\\') {
            if (this.at + 1 >= this.text.length) { ++this.at; break; }
            if (/[\n\r\f]/.test(this.peek(1))) { this.at += 2; continue; }
            value += this.readEscape();
        } else {
            value += this.text.charAt(this.at++);
        }
    }
    ++this.at;
    return value;
};
// Passes the arguments of a pseudo-class or -element up to its closing parenthesis, brackets
// balanced; they are not matched here.
Scanner.prototype.skipArguments = function () {
    var closing = [')'];
    while (closing.length > 0) {
        if (this.done()) throw 'invalid';
        var c = this.peek();
        if (c === '"' || c === "'") { this.readString(); continue; }
        if (c === '\\' && this.escapeAt(0)) { this.readEscape(); continue; }
        ++this.at;
        if (c === '(') closing.push(')');
        else if (c === '[') closing.push(']');
        else if (c === ')' || c === ']') { if (closing.pop() !== c) throw 'invalid'; }
    }
};

Scanner.prototype.readAttribute = function (compound) {
    ++this.at;
    this.skipBlanks();
    if (this.peek() === '*' || this.peek() === '|') this.supported = false;  // a namespace
    if (this.peek() === '*' && this.peek(1) === '|') this.at += 2;
    else if (this.peek() === '|') ++this.at;
    var name = this.readIdentifier();
    if (this.peek() === '|' && this.peek(1) !== '=') throw 'invalid';  // a namespace prefix never declared
    this.skipBlanks();
    var attribute = { name: name.toLowerCase(), value: undefined };
    if (this.peek() !== ']') {
        var operator = /^[~|^$*]?=/.exec(this.text.slice(this.at, this.at + 2));
        if (!operator) throw 'invalid';
        if (operator[0] !== '=') this.supported = false;
        this.at += operator[0].length;
        this.skipBlanks();
        var c = this.peek();
        attribute.value = c === '"' || c === "'" ? this.readString() : this.readIdentifier();
        this.skipBlanks();
        if (/[iIsS]/.test(this.peek()) && !NAME_CHAR.test(this.peek(1))) {
            this.supported = false;
            ++this.at;
            this.skipBlanks();
        }
    }
    if (this.peek() !== ']') throw 'invalid';
    ++this.at;
    compound.attributes.push(attribute);
};

Scanner.prototype.readPseudo = function (compound) {
    ++this.at;
    var element = this.peek() === ':';
    if (element) ++this.at;
    var name = this.readIdentifier();
    if (this.peek() === '(') {
        ++this.at;
        this.skipArguments();
    } else if (!element && name.toLowerCase() === 'root') {
        compound.root = true;
        return;
    }
    this.supported = false;
};

// A compound from here, or null when none starts here (a combinator, comma or the end).
Scanner.prototype.readCompound = function () {
    var compound = { tag: null, ids: [], classes: [], attributes: [], root: false };
    var start = this.at;
    var c = this.peek();
    if (c === '*' || c === '|' || this.startsIdentifier()) {
        var name = c === '*' ? (++this.at, '*') : c === '|' ? '' : this.readIdentifier();
        if (this.peek() === '|' && this.peek(1) !== '=') {
            if (name !== '*' && name !== '') throw 'invalid';  // a namespace prefix never declared
            ++this.at;
            this.supported = false;
            name = this.peek() === '*' ? (++this.at, '*') : this.readIdentifier();
        } else if (name === '') {
            throw 'invalid';
        }
        if (name !== '*') compound.tag = name.toUpperCase();
    }
    for (;;) {
        c = this.peek();
        if (c === '#') {
            ++this.at;
            compound.ids.push(this.readIdentifier());
        } else if (c === '.') {
            ++this.at;
            compound.classes.push(this.readIdentifier());
        } else if (c === '[') {
            this.readAttribute(compound);
        } else if (c === ':') {
            this.readPseudo(compound);
        } else {
            break;
        }
    }
    return this.at > start ? compound : null;
};

// A complex selector: {compounds, links}, links[i] the combinator between compounds i and i + 1.
Scanner.prototype.readComplex = function () {
    var chain = { compounds: [], links: [] };
    for (;;) {
        var compound = this.readCompound();
        if (!compound) throw 'invalid';
        chain.compounds.push(compound);
        var blank = this.skipBlanks();
        var c = this.peek();
        if (this.done() || c === ',') return chain;
        if (c === '>' || c === '+' || c === '~') {
            ++this.at;
            this.skipBlanks();
            if (c !== '>') this.supported = false;
            chain.links.push(c);
        } else if (blank) {
            chain.links.push(' ');
        } else {
            throw 'invalid';
        }
    }
};

// The selector as {chains} (null when it holds forms not matched here), or {error}: 'empty' for
// the empty text, 'invalid' for one no browser takes.
function parse(selector) {
    var text = String(selector);
    if (!text) return { error: 'empty' };
    var scanner = new Scanner(text);
    scanner.skipBlanks();
    if (scanner.done()) return { error: 'invalid' };
    var chains = [];
    try {
        for (;;) {
            chains.push(groups(scanner.readComplex()));
            if (scanner.done()) break;
            ++scanner.at;  // the comma
            scanner.skipBlanks();
        }
    } catch (error) {
        if (error !== 'invalid') throw error;
        return { error: 'invalid' };
    }
    return { chains: scanner.supported ? chains : null };
}

// A chain as the runs of compounds joined by child combinators, split where a descendant one is.
function groups(chain) {
    var result = [[chain.compounds[0]]];
    for (var i = 0; i < chain.links.length; ++i) {
        if (chain.links[i] === ' ') result.push([]);
        result[result.length - 1].push(chain.compounds[i + 1]);
    }
    return result;
}

function attribute(element, name) {
    var value = element.getAttribute(name);
    return typeof value === 'string' ? value : null;
}

function parentElement(node) {
    var up = node.parentNode;
    return up && up !== window.document && typeof up.getAttribute === 'function' ? up : null;
}

function matchesCompound(element, compound) {
    if (compound.tag && String(element.tagName).toUpperCase() !== compound.tag) return false;
    if (compound.root && element.parentNode !== window.document) return false;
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

// The element the first compound of a run matches, climbing from element as the last one; null
// when the run does not match there.
function matchRun(element, run) {
    var at = element;
    for (var k = run.length - 1; k >= 0; --k) {
        if (!at || !matchesCompound(at, run[k])) return null;
        if (k > 0) at = parentElement(at);
    }
    return at;
}

// The last run matches at the element, each run before it at an ancestor of the one after. Taking
// the nearest such ancestor leaves the most room above, so no other need be tried.
function matchesChain(element, chain) {
    var top = matchRun(element, chain[chain.length - 1]);
    for (var g = chain.length - 2; top && g >= 0; --g) {
        var found = null;
        for (var up = parentElement(top); up && !found; up = parentElement(up)) found = matchRun(up, chain[g]);
        top = found;
    }
    return !!top;
}

// The elements from root down matching the parsed chains, in document order; the first only
// when firstOnly.
function select(root, chains, firstOnly) {
    var found = [];
    var stack = root ? [root] : [];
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

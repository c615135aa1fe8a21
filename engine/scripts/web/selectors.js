// Selectors as a browser reads them. Pages get matches for the forms they write most: #id,
// .class, tag, *, [attr] with each operator and the i flag, :root, :scope, the structural
// pseudo-classes (:first-child, :nth-child(an+b) and their kin), :empty, :checked, :disabled,
// :enabled, :not(), :is(), :where() and pseudo-elements (which no element is), compounds joined by
// descendant, child, next-sibling and later-sibling combinators, in lists split by commas. A text no
// browser takes as a selector is refused; any other form is read but not matched here.
var childNodesNow = require('web/element_members').childNodesNow;

var BLANK = /[\t\n\f\r ]/;
var NAME_CHAR = /[\w\-\u0080-\uffff]/;
var HEX = /[0-9a-fA-F]/;
// A page's selector is untrusted: :not(), :is() and :where() are read, and chains matched, by
// recursion, a frame for each compound before the one matched and each argument list around it;
// one nested deeper than a page needs is refused as no selector (never forgiven). Lists, however
// long, are walked in loops.
var MAX_DEPTH = 4096;
var MAX_NESTING = 256;
var TOO_DEEP = 'too deep';

function nameSet(text) {
    var set = Object.create(null);
    text.split(' ').forEach(function (name) { set[name] = true; });
    return set;
}
// The pseudo-classes and -elements a browser here knows (those of user actions, forms and media
// among them), each with or without arguments; any other name is no selector.
var PSEUDO_CLASSES = nameSet(
    'active any-link autofill -webkit-autofill checked default defined disabled empty enabled first-child ' +
    'first-of-type focus focus-visible focus-within fullscreen -webkit-full-screen hover in-range indeterminate ' +
    'invalid last-child last-of-type link only-child only-of-type optional out-of-range placeholder-shown ' +
    'read-only read-write required root scope target valid visited modal open popover-open user-invalid ' +
    'user-valid picture-in-picture -webkit-any-link host future past current xr-overlay -webkit-drag ' +
    'window-inactive horizontal vertical decrement increment start end double-button single-button no-button ' +
    'corner-present active-view-transition');
var PSEUDO_CLASS_FUNCTIONS = nameSet(
    'not is where has nth-child nth-last-child nth-of-type nth-last-of-type lang dir host host-context ' +
    '-webkit-any state active-view-transition-type');
var PSEUDO_ELEMENTS = nameSet(
    'before after first-line first-letter selection placeholder marker backdrop file-selector-button cue ' +
    'grammar-error spelling-error target-text view-transition details-content picker-icon checkmark ' +
    'scroll-marker column search-text');
var PSEUDO_ELEMENT_FUNCTIONS = nameSet('highlight part slotted cue');
// Pseudo-elements pages still write with one colon.
var LEGACY_PSEUDO_ELEMENTS = nameSet('before after first-line first-letter');
// The attributes whose values HTML compares with ASCII case ignored.
var CASELESS_VALUES = nameSet(
    'accept accept-charset align alink axis bgcolor charset checked clear codetype color compact declare defer ' +
    'dir direction disabled enctype face frame hreflang http-equiv lang language link media method multiple ' +
    'nohref noresize noshade nowrap readonly rel rev rules scope scrolling selected shape target text type ' +
    'valign valuetype vlink');

function lowerAscii(text) {
    return text.replace(/[A-Z]+/g, function (upper) { return upper.toLowerCase(); });
}

// Reads one selector text. Throws 'invalid' at the first thing no browser takes.
function Scanner(text) {
    this.text = text;
    this.at = 0;
    this.supported = true;
    this.nesting = 0;  // inside how many :not(), :is() or :where()
    this.depth = 0;    // compounds before and around the one read, in its chain and those it is in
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
    for (;;) {
        // Each item ends at a comma or at the closing parenthesis, which ends the arguments.
        this.skipListItem();
        var closed = this.peek() === ')';
        ++this.at;
        if (closed) return;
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
    var attribute = { name: lowerAscii(name), operator: null, value: '', caseless: false };
    if (this.peek() !== ']') {
        var operator = /^[~|^$*]?=/.exec(this.text.slice(this.at, this.at + 2));
        if (!operator) throw 'invalid';
        attribute.operator = operator[0];
        this.at += operator[0].length;
        this.skipBlanks();
        var c = this.peek();
        attribute.value = c === '"' || c === "'" ? this.readString() : this.readIdentifier();
        this.skipBlanks();
        // Only the i flag: a browser here takes no s.
        if (/[iI]/.test(this.peek()) && !NAME_CHAR.test(this.peek(1))) {
            attribute.caseless = true;
            ++this.at;
            this.skipBlanks();
        }
    }
    if (this.peek() !== ']') throw 'invalid';
    ++this.at;
    compound.attributes.push(attribute);
};

// The selector list inside :not(, :is( or :where( up to its closing parenthesis. As a browser's,
// :is() and :where() forgive what they cannot read: a selector of their list that is none is left
// out (forgiving).
Scanner.prototype.readSelectorArguments = function (forgiving) {
    if (this.nesting >= MAX_NESTING) throw TOO_DEEP;
    ++this.nesting;
    try {
        return this.readSelectorList(forgiving);
    } finally {
        --this.nesting;
    }
};
Scanner.prototype.readSelectorList = function (forgiving) {
    this.skipBlanks();
    var chains = [];
    while (!(forgiving && this.peek() === ')')) {
        var start = this.at;
        try {
            chains.push(this.readComplex());
        } catch (error) {
            if (error !== 'invalid' || !forgiving) throw error;
            this.at = start;
            this.skipListItem();
        }
        if (this.peek() === ')') break;
        ++this.at;  // the comma
        this.skipBlanks();
    }
    ++this.at;
    return chains;
};
// Passes one item of a list in parentheses up to its comma or the closing parenthesis, brackets
// balanced.
Scanner.prototype.skipListItem = function () {
    var closing = [];
    for (;;) {
        if (this.done()) throw 'invalid';
        var c = this.peek();
        if (closing.length === 0 && (c === ',' || c === ')')) return;
        if (c === '"' || c === "'") { this.readString(); continue; }
        if (c === '\\' && this.escapeAt(0)) { this.readEscape(); continue; }
        ++this.at;
        if (c === '(') closing.push(')');
        else if (c === '[') closing.push(']');
        else if (c === ')' || c === ']') { if (closing.pop() !== c) throw 'invalid'; }
    }
};

// The an+b of :nth-child() and its kin as {a, b}, up to the closing parenthesis; the "of S" form is
// read but not matched here.
var NTH = /^[\t\n\f\r ]*(?:(odd)|(even)|([+-]?\d*)n(?:[\t\n\f\r ]*([+-])[\t\n\f\r ]*(\d+))?|([+-]?\d+))[\t\n\f\r ]*/i;
Scanner.prototype.readNth = function () {
    var found = NTH.exec(this.text.slice(this.at));
    if (!found) throw 'invalid';
    this.at += found[0].length;
    if (this.peek() !== ')') {
        if (!/^of[\t\n\f\r ]/i.test(this.text.slice(this.at, this.at + 3))) throw 'invalid';
        this.skipArguments();
        this.supported = false;
        return null;
    }
    ++this.at;
    if (found[1]) return { a: 2, b: 1 };
    if (found[2]) return { a: 2, b: 0 };
    if (found[6] !== undefined) return { a: 0, b: Number(found[6]) };
    var a = found[3] === '' || found[3] === '+' ? 1 : found[3] === '-' ? -1 : Number(found[3]);
    return { a: a, b: found[5] !== undefined ? Number(found[4] + found[5]) : 0 };
};

// The pseudo-classes matched here, by name: each a test of the element (and the scope of the search).
var NTH_PSEUDO = { 'nth-child': [false, false], 'nth-last-child': [true, false], 'nth-of-type': [false, true],
                   'nth-last-of-type': [true, true] };
var STATE_PSEUDO = nameSet('root scope first-child last-child only-child first-of-type last-of-type only-of-type ' +
                           'empty checked disabled enabled');

Scanner.prototype.readPseudo = function (compound) {
    ++this.at;
    var element = this.peek() === ':';
    if (element) ++this.at;
    var name = lowerAscii(this.readIdentifier());
    var call = this.peek() === '(';
    if (call) ++this.at;
    if (!element && !call && LEGACY_PSEUDO_ELEMENTS[name]) element = true;
    if (element) {
        var known = name.indexOf('-webkit-') === 0 ? !call : (call ? PSEUDO_ELEMENT_FUNCTIONS : PSEUDO_ELEMENTS)[name];
        // Nothing but a pseudo-element matches one; it is in no :not() and ends its compound.
        if (!known || this.nesting > 0 || compound.pseudoElement) throw 'invalid';
        if (call) this.skipArguments();
        compound.pseudoElement = name;
        return;
    }
    if (!(call ? PSEUDO_CLASS_FUNCTIONS : PSEUDO_CLASSES)[name]) throw 'invalid';
    // After a pseudo-element, only a scrollbar part's states.
    if (compound.pseudoElement && compound.pseudoElement.indexOf('-webkit-') !== 0) throw 'invalid';
    if (name === 'not') {
        compound.not.push(this.readSelectorArguments(false));
    } else if (name === 'is' || name === 'where') {
        compound.is.push(this.readSelectorArguments(true));
    } else if (NTH_PSEUDO[name]) {
        var nth = this.readNth();
        if (nth) compound.nth.push({ a: nth.a, b: nth.b, last: NTH_PSEUDO[name][0], ofType: NTH_PSEUDO[name][1] });
    } else if (call) {
        this.skipArguments();
        this.supported = false;
    } else if (STATE_PSEUDO[name]) {
        compound.states.push(name);
    } else {
        this.supported = false;
    }
};

// A compound from here, or null when none starts here (a combinator, comma or the end).
Scanner.prototype.readCompound = function () {
    var compound = {
        tag: null, ids: [], classes: [], attributes: [], states: [], nth: [], not: [], is: [],
        pseudoElement: null, combinator: null
    };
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
        if (compound.pseudoElement && c !== ':') break;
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

// A complex selector: its compounds in order, each with the combinator that joins it to the one
// before (null for the first).
Scanner.prototype.readComplex = function () {
    var outer = this.depth;
    try {
        return this.readChain(outer);
    } finally {
        this.depth = outer;
    }
};
Scanner.prototype.readChain = function (outer) {
    var chain = [];
    var combinator = null;
    for (;;) {
        this.depth = outer + chain.length + 1;
        if (this.depth > MAX_DEPTH) throw TOO_DEEP;
        var compound = this.readCompound();
        if (!compound) throw 'invalid';
        compound.combinator = combinator;
        chain.push(compound);
        var blank = this.skipBlanks();
        var c = this.peek();
        if (this.done() || c === ',' || (c === ')' && this.nesting > 0)) return chain;
        if (compound.pseudoElement) throw 'invalid';  // nothing follows a pseudo-element
        if (c === '>' || c === '+' || c === '~') {
            ++this.at;
            this.skipBlanks();
            combinator = c;
        } else if (blank) {
            combinator = ' ';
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
            chains.push(scanner.readComplex());
            if (scanner.done()) break;
            ++scanner.at;  // the comma
            scanner.skipBlanks();
        }
    } catch (error) {
        if (error !== 'invalid' && error !== TOO_DEEP) throw error;
        return { error: 'invalid' };
    }
    return { chains: scanner.supported ? chains : null };
}

function attribute(element, name) {
    var value = element.getAttribute(name);
    return typeof value === 'string' ? value : null;
}

function parentElement(node) {
    var up = node.parentNode;
    return up && up !== window.document && typeof up.getAttribute === 'function' ? up : null;
}

function isElement(node) {
    return !!node && typeof node.getAttribute === 'function';
}

// The element before or after (step 1) among its parent's; none for the root, the document's only one.
function siblingElement(element, step) {
    if (!parentElement(element)) return null;
    var sibling = step > 0 ? element.nextElementSibling : element.previousElementSibling;
    return isElement(sibling) ? sibling : null;
}

function previousElement(element) { return siblingElement(element, -1); }

// The words of a text split at white space, as class names are.
function words(text) {
    return text.split(/[\t\n\f\r ]+/).filter(function (word) { return word !== ''; });
}

function hasClasses(element, names) {
    var classes = words(attribute(element, 'class') || '');
    for (var i = 0; i < names.length; ++i) if (classes.indexOf(names[i]) < 0) return false;
    return true;
}

function matchesAttribute(element, wanted) {
    var value = attribute(element, wanted.name);
    if (value === null) return false;
    if (!wanted.operator) return true;
    var expected = wanted.value;
    if (wanted.caseless || CASELESS_VALUES[wanted.name]) {
        value = lowerAscii(value);
        expected = lowerAscii(expected);
    }
    switch (wanted.operator) {
    case '=': return value === expected;
    case '|=': return value === expected || value.indexOf(expected + '-') === 0;
    case '~=': return expected !== '' && !BLANK.test(expected) && words(value).indexOf(expected) >= 0;
    }
    // The rest find no empty value.
    if (expected === '') return false;
    if (wanted.operator === '^=') return value.slice(0, expected.length) === expected;
    if (wanted.operator === '$=') return value.length >= expected.length && value.slice(-expected.length) === expected;
    return value.indexOf(expected) >= 0;
}

// Where an element stands among its parent's element children: {index, count} from 1, and of
// those of its tag {typeIndex, typeCount}. A search notes each parent's once (memo), so that a
// long list costs one pass; the root, the document's only element, stands alone.
var placeMemo = null;
function elementPlace(element) {
    var known = placeMemo && placeMemo.get(element);
    if (known) return known;
    var parent = parentElement(element);
    var siblings = parent ? Array.prototype.filter.call(childNodesNow(parent), isElement) : [element];
    var byTag = Object.create(null), places = [];
    for (var i = 0; i < siblings.length; ++i) {
        var tag = String(siblings[i].tagName).toUpperCase();
        byTag[tag] = (byTag[tag] || 0) + 1;
        places.push({ index: i + 1, count: siblings.length, typeIndex: byTag[tag], tag: tag });
    }
    var mine = null;
    for (var k = 0; k < siblings.length; ++k) {
        places[k].typeCount = byTag[places[k].tag];
        if (placeMemo) placeMemo.set(siblings[k], places[k]);
        if (siblings[k] === element) mine = places[k];
    }
    return mine || { index: 1, count: 1, typeIndex: 1, typeCount: 1 };
}

// Whether position (from 1) is a*n+b for some n >= 0.
function nthFits(position, a, b) {
    if (a === 0) return position === b;
    var steps = (position - b) / a;
    return steps >= 0 && steps === Math.floor(steps);
}

function matchesNth(element, nth) {
    var place = elementPlace(element);
    var index = nth.ofType ? place.typeIndex : place.index, count = nth.ofType ? place.typeCount : place.count;
    return nthFits(nth.last ? count - index + 1 : index, nth.a, nth.b);
}

// The form controls that can be disabled, and those :checked finds when their attribute says so.
var DISABLABLE = nameSet('BUTTON INPUT SELECT TEXTAREA OPTGROUP OPTION FIELDSET');
function isChecked(element, tag) {
    if (tag === 'OPTION') return attribute(element, 'selected') !== null;
    if (tag !== 'INPUT' || attribute(element, 'checked') === null) return false;
    var type = lowerAscii(attribute(element, 'type') || '');
    return type === 'checkbox' || type === 'radio';
}

// Without element children or text: a comment is no content.
function isEmpty(element) {
    var children = childNodesNow(element);
    for (var i = 0; i < children.length; ++i) {
        var child = children[i];
        if (isElement(child) || (typeof child.nodeValue === 'string' && child.nodeValue !== '')) return false;
    }
    return true;
}

function matchesState(element, state) {
    var tag = String(element.tagName).toUpperCase();
    var place;
    switch (state) {
    // The document's searches are the only ones: their scope is the root.
    case 'root':
    case 'scope': return element.parentNode === window.document;
    case 'first-child': return !previousElement(element);
    case 'last-child': return !siblingElement(element, 1);
    case 'only-child': return !previousElement(element) && !siblingElement(element, 1);
    case 'empty': return isEmpty(element);
    case 'checked': return isChecked(element, tag);
    case 'disabled': return !!DISABLABLE[tag] && attribute(element, 'disabled') !== null;
    case 'enabled': return !!DISABLABLE[tag] && attribute(element, 'disabled') === null;
    }
    place = elementPlace(element);
    if (state === 'first-of-type') return place.typeIndex === 1;
    if (state === 'last-of-type') return place.typeIndex === place.typeCount;
    return place.typeCount === 1;  // only-of-type
}

function matchesCompound(element, compound) {
    if (compound.pseudoElement) return false;
    if (compound.tag && String(element.tagName).toUpperCase() !== compound.tag) return false;
    var i;
    for (i = 0; i < compound.ids.length; ++i) if (attribute(element, 'id') !== compound.ids[i]) return false;
    if (!hasClasses(element, compound.classes)) return false;
    for (i = 0; i < compound.attributes.length; ++i) {
        if (!matchesAttribute(element, compound.attributes[i])) return false;
    }
    for (i = 0; i < compound.states.length; ++i) if (!matchesState(element, compound.states[i])) return false;
    for (i = 0; i < compound.nth.length; ++i) if (!matchesNth(element, compound.nth[i])) return false;
    for (i = 0; i < compound.not.length; ++i) if (matchesList(element, compound.not[i])) return false;
    for (i = 0; i < compound.is.length; ++i) if (!matchesList(element, compound.is[i])) return false;
    return true;
}

// How a chain failed at an element, which tells the walk above whether trying further can help:
// an element further up (or back) may fit where one failed here; once the relation of a compound
// to its ancestors failed, none further up can, nor can a sibling of the same parent.
var MATCHED = 0, FAILS_HERE = 1, FAILS_SIBLINGS = 2, FAILS_ALL = 3;

// Whether chain[0..index] matches with chain[index] at element.
function matchFrom(element, chain, index) {
    var compound = chain[index];
    if (!matchesCompound(element, compound)) return FAILS_HERE;
    if (index === 0) return MATCHED;
    var next, result;
    switch (compound.combinator) {
    case '>':
        next = parentElement(element);
        if (!next) return FAILS_ALL;
        result = matchFrom(next, chain, index - 1);
        return result === MATCHED || result === FAILS_ALL ? result : FAILS_SIBLINGS;
    case '+':
        next = previousElement(element);
        return next ? matchFrom(next, chain, index - 1) : FAILS_SIBLINGS;
    case '~':
        for (next = previousElement(element); next; next = previousElement(next)) {
            result = matchFrom(next, chain, index - 1);
            if (result !== FAILS_HERE) return result;
        }
        return FAILS_SIBLINGS;
    default:
        for (next = parentElement(element); next; next = parentElement(next)) {
            result = matchFrom(next, chain, index - 1);
            if (result === MATCHED || result === FAILS_ALL) return result;
        }
        return FAILS_ALL;
    }
}

function matchesList(element, chains) {
    for (var c = 0; c < chains.length; ++c) {
        if (matchFrom(element, chains[c], chains[c].length - 1) === MATCHED) return true;
    }
    return false;
}

// The elements from root down matching the parsed chains, in document order; the first only
// when firstOnly.
function select(root, chains, firstOnly) {
    var found = [];
    var stack = root ? [root] : [];
    placeMemo = new Map();
    try {
        while (stack.length > 0) {
            var node = stack.pop();
            if (!isElement(node)) continue;  // text
            if (matchesList(node, chains)) {
                found.push(node);
                if (firstOnly) return found;
            }
            var below = childNodesNow(node);
            for (var j = below.length - 1; j >= 0; --j) stack.push(below[j]);
        }
        return found;
    } finally {
        placeMemo = null;
    }
}

exports.parse = parse;
exports.select = select;
// Whether the element has every class name of text; none when text names none.
exports.hasClasses = function (element, text) {
    var names = words(text);
    return names.length > 0 && hasClasses(element, names);
};
// Whether the element matches one parsed chain (a style sheet rule's).
exports.matchesChain = function (element, chain) { return matchFrom(element, chain, chain.length - 1) === MATCHED; };

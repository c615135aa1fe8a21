// An element's innerText as a browser gives it without a layout to ask: the text as rendered, white
// space collapsed, a line for each <br>, lines around blocks (two around a paragraph), nothing of
// what is not rendered (<style>, <script>, hidden elements). An element outside the page, or not
// rendered itself, reads its text as textContent does. Written, the text replaces the children, each
// line break a <br>.
var childNodesNow = require('web/element_members').childNodesNow;

function nameSet(text) {
    var set = Object.create(null);
    text.split(' ').forEach(function (name) { set[name] = true; });
    return set;
}
var NOT_RENDERED = nameSet(
    'HEAD TITLE STYLE SCRIPT TEMPLATE NOSCRIPT META LINK BASE DATALIST PARAM SOURCE TRACK INPUT TEXTAREA SELECT ' +
    'CANVAS VIDEO AUDIO IFRAME OBJECT');
var BLOCKS = nameSet(
    'ADDRESS ARTICLE ASIDE BLOCKQUOTE BODY CAPTION CENTER DD DETAILS DIALOG DIR DIV DL DT FIELDSET FIGCAPTION ' +
    'FIGURE FOOTER FORM H1 H2 H3 H4 H5 H6 HEADER HGROUP HR HTML LEGEND LI MAIN MENU NAV OL PRE SECTION SUMMARY ' +
    'TABLE TBODY TFOOT THEAD TR UL');
var HIDDEN_STYLE = /(?:^|;)[\t\n\f\r ]*display[\t\n\f\r ]*:[\t\n\f\r ]*none/i;
// The climb to the document is bounded as the engine's tree depth is.
var MAX_DEPTH = 4096;

function tagOf(node) {
    return typeof node.tagName === 'string' ? node.tagName.toUpperCase() : null;
}

function isHidden(element, tag) {
    if (NOT_RENDERED[tag] || element.getAttribute('hidden') !== null) return true;
    var style = element.getAttribute('style');
    return typeof style === 'string' && HIDDEN_STYLE.test(style);
}

// Whether the element is shown in the page: in the document, neither it nor an ancestor hidden.
function isRendered(element) {
    var node = element;
    for (var depth = 0; depth < MAX_DEPTH; ++depth) {
        if (node === window.document) return true;
        if (!node || typeof node !== 'object') return false;
        var tag = tagOf(node);
        if (tag && isHidden(node, tag)) return false;
        node = node.parentNode;
    }
    return false;
}

// The pieces of the text below element in order: {text, pre} for text, {lines: n} for the lines a
// block asks for around it, {br: true} for a line break.
function renderedPieces(element) {
    var pieces = [];
    var stack = [{ node: element, pre: false }];
    while (stack.length > 0) {
        var step = stack.pop();
        if (step.lines) {
            pieces.push({ lines: step.lines });
            continue;
        }
        var node = step.node, tag = tagOf(node);
        if (!tag) {
            if (typeof node.nodeValue === 'string') pieces.push({ text: node.nodeValue, pre: step.pre });
            continue;
        }
        if (tag === 'BR') {
            pieces.push({ br: true });
            continue;
        }
        if (node !== element && isHidden(node, tag)) continue;
        var lines = tag === 'P' ? 2 : BLOCKS[tag] ? 1 : 0;
        var pre = step.pre || tag === 'PRE';
        if (lines) {
            pieces.push({ lines: lines });
            stack.push({ lines: lines });
        }
        var children = childNodesNow(node);
        for (var i = children.length - 1; i >= 0; --i) stack.push({ node: children[i], pre: pre });
    }
    return pieces;
}

// The text of the pieces: white space collapsed within a line and dropped at its ends (but in
// <pre>), the lines blocks ask for merged to the most any of them asks, none at the ends.
function renderedText(pieces) {
    var out = [], line = '', collapsible = false;
    function endLine() {
        if (collapsible) line = line.replace(/ +$/, '');
        if (line) out.push(line);
        line = '';
        collapsible = false;
    }
    pieces.forEach(function (piece) {
        if (piece.text !== undefined) {
            var text = piece.pre ? piece.text : piece.text.replace(/[\t\n\f\r ]+/g, ' ');
            if (!piece.pre && text.charAt(0) === ' ' && (line === '' || line.charAt(line.length - 1) === ' ')) {
                text = text.slice(1);
            }
            line += text;
            if (text) collapsible = !piece.pre;
            return;
        }
        endLine();
        out.push(piece.br ? '\n' : piece);
    });
    endLine();
    while (out.length && typeof out[0] !== 'string') out.shift();
    while (out.length && typeof out[out.length - 1] !== 'string') out.pop();
    var text = '', lines = 0;
    out.forEach(function (item) {
        if (typeof item !== 'string') {
            lines = Math.max(lines, item.lines);
            return;
        }
        text += '\n'.repeat(lines) + item;
        lines = 0;
    });
    return text;
}

function innerText() {
    if (!tagOf(this)) return undefined;
    if (!isRendered(this)) return this.textContent;
    return renderedText(renderedPieces(this));
}

function setInnerText(value) {
    if (!tagOf(this)) return;
    var text = value === null ? '' : String(value);
    var parts = text.split(/\r\n|\r|\n/);
    this.textContent = parts[0];
    for (var i = 1; i < parts.length; ++i) {
        this.appendChild(window.document.createElement('br'));
        if (parts[i]) this.appendChild(window.document.createTextNode(parts[i]));
    }
}

function install(window) {
    var Node = window.Node;
    if (!Node) return;
    // What the engine's innerText reads and writes.
    Object.defineProperty(Node.prototype, '$innerText', { value: innerText, configurable: true });
    Object.defineProperty(Node.prototype, '$setInnerText', { value: setInnerText, configurable: true });
}

exports.install = install;

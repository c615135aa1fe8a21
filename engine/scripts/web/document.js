// The global document over the engine's parsed entry page, the style object every element handed
// to the game gets, and the page's start events.
var oop = require('shared/oop');
var events = require('shared/events');
var colorParser = require('shared/color_parser');
var selectors = require('web/selectors');
var cssTransform = require('web/css_transform');
var cssCalc = require('web/css_calc');
var styleSheets = require('web/style_sheets');
var DOMException = require('web/dom_exception').DOMException;
var fontParser = require('shared/font_parser');
var liveList = require('web/element_members').liveList;

// Read at each use: the engine's document object on larch_native.
function engineDocument() {
    return larch_native.DomParser;
}

function toInteger(value) {
    var number = parseInt(value, 10);
    return number !== number ? 0 : number;
}

// A length as a browser's style reads it back: with its unit, "" for none.
function lengthText(number) {
    return number ? number + 'px' : '';
}

function callOwner(owner, name, value) {
    if (owner && typeof owner[name] === 'function') owner[name](value);
}

function ElementStyle(owner) {
    this.owner = owner;
    this._width = 0;
    this._height = 0;
    this._widthWritten = '';
    this._heightWritten = '';
    // A size written 0 is a box of none, where one never written (0 too) is auto.
    this._widthZero = false;
    this._heightZero = false;
    this._position = '';
    this._left = undefined;
    this._right = undefined;
    this._top = undefined;
    this._bottom = undefined;
    this._paddingLeft = 0;
    this._paddingBottom = 0;
    this._transform = '';
    this._transformOrigin = '';
    this._scaleX = 1;
    this._scaleY = 1;
    this._translateX = 0;
    this._translateY = 0;
    this._color = '';
    this._colorNumber = 0;
    this._verticalAlign = 'top';
    this._verticalAlignType = 0;
}

// CSS pixels per unit of a length (a canvas's font size is a browser's default 16px).
var ABSOLUTE_UNITS = Object.assign({ em: 16, rem: 16 }, require('shared/css_units').PX_PER_UNIT);
var LENGTH = /^\s*([+-]?(?:\d+\.?\d*|\.\d+)(?:e[+-]?\d+)?)\s*(%|[a-z]*)/i;

// CSS pixels per unit of a length relative to the window, which holds the stage; undefined for
// one that is not.
function windowUnit(unit, windowSide) {
    var width = Number(window.innerWidth) || 0, height = Number(window.innerHeight) || 0;
    switch (unit) {
    case '%': return (Number(window[windowSide]) || 0) / 100;
    case 'vw': return width / 100;
    case 'vh': return height / 100;
    case 'vmin': return Math.min(width, height) / 100;
    case 'vmax': return Math.max(width, height) / 100;
    }
    return undefined;
}

// A length written to a style, read as a browser reads it: {px: its CSS pixels, fraction kept;
// auto: true for none (px 0); text: the text written when it reads back as written (a unit other
// than px)}. A number without a unit, or with one no browser knows, is taken in pixels, as before.
// A percentage is of the window's side, or auto where percentIsAuto says so. A text that is no
// length is refused, as a browser ignores it: null, and the style keeps what it had.
var AUTO = /^(?:auto|initial|inherit|unset)?$/i;
function lengthOf(value, windowSide, percentIsAuto) {
    var text = String(value).trim();
    if (AUTO.test(text)) return { px: 0, auto: true, text: '' };
    if (/^calc\(/i.test(text)) return calcLength(text, windowSide, percentIsAuto);
    var parsed = LENGTH.exec(text);
    if (!parsed) return null;
    var number = Number(parsed[1]), unit = parsed[2].toLowerCase();
    var scale = ABSOLUTE_UNITS[unit];
    if (scale === undefined) scale = windowUnit(unit, windowSide);
    var known = scale !== undefined;
    var written = known && unit !== 'px' ? text : '';
    if (unit === '%' && percentIsAuto) return { px: 0, auto: true, text: written };
    var px = number * (known ? scale : 1);
    return { px: isFinite(px) ? px : 0, auto: false, text: written };
}

// A calc() length, read back in a browser's form; null for one a browser refuses.
function calcLength(text, windowSide, percentIsAuto) {
    var calc = cssCalc.parse(text);
    if (!calc) return null;
    var units = Object.keys(calc.amount);
    if (percentIsAuto && units.indexOf('%') >= 0) return { px: 0, auto: true, text: calc.text };
    var px = 0;
    units.forEach(function (unit) {
        var scale = ABSOLUTE_UNITS[unit];
        if (scale === undefined) scale = windowUnit(unit, windowSide) || 0;
        px += calc.amount[unit] * scale;
    });
    return { px: isFinite(px) ? px : 0, auto: false, text: calc.text, calc: true };
}

// A size: a length that is not negative; a negative one is no size a browser takes (null).
// A calc() that comes out negative is a size of 0, as a browser clamps it.
function sizeOf(value, windowSide, percentIsAuto) {
    var size = lengthOf(value, windowSide, percentIsAuto);
    if (size && size.calc && size.px < 0) size.px = 0;
    return size && size.px < 0 ? null : size;
}

// Whether a percentage height of a canvas with this style is auto, as a browser has it (its
// height then follows its width): the page's height is that of what it holds, so a percentage of
// it is none; only a canvas placed over the window (absolute or fixed) takes the window's.
// Other elements have heights of their own that are not known here and keep the window's.
function percentHeightIsAuto(style) {
    var Canvas = window.HTMLCanvasElement;
    if (typeof Canvas !== 'function' || !(style.owner instanceof Canvas)) return false;
    return style._position !== 'absolute' && style._position !== 'fixed';
}

// A size member: read through the owner's getter when it has one, written as CSS pixels that
// tell the owner when they changed. A length in another unit reads back as written, as a
// browser's, while the size is still the one it gave.
// The owner hears the CSS pixels, or null for auto.
function sizeAccessor(field, getter, changed, windowSide) {
    var writtenField = field + 'Written', zeroField = field + 'Zero';
    return {
        get: function () {
            var owner = this.owner;
            var number = owner && typeof owner[getter] === 'function' ? Number(owner[getter]()) : this[field];
            if (this[writtenField] && number === this[field]) return this[writtenField];
            return number === 0 && this[zeroField] ? '0px' : lengthText(number);
        },
        set: function (value) {
            var size = sizeOf(value, windowSide, field === '_height' && percentHeightIsAuto(this));
            if (!size) return;
            var zero = !size.auto && size.px === 0;
            this[writtenField] = size.text;
            if (size.px === this[field] && zero === this[zeroField]) return;
            this[field] = size.px;
            this[zeroField] = zero;
            callOwner(this.owner, changed, size.auto ? null : size.px);
        }
    };
}

// An offset member: unset until written (read as the empty text), then CSS pixels, fraction
// kept; a length in another unit reads back as written.
function offsetAccessor(field, changed, windowSide) {
    var writtenField = field + 'Written';
    return {
        get: function () {
            if (this[field] === undefined) return '';
            return this[writtenField] || this[field] + 'px';
        },
        set: function (value) {
            var offset = value === null ? lengthOf('', windowSide, false) : lengthOf(value, windowSide, false);
            if (!offset) return;
            this[writtenField] = offset.text;
            // The empty text (or auto) takes the declaration away, as a browser's style does.
            if (offset.auto) {
                if (this[field] === undefined) return;
                this[field] = undefined;
                if (changed) callOwner(this.owner, changed, 0);
                return;
            }
            if (offset.px === this[field]) return;
            this[field] = offset.px;
            if (changed) callOwner(this.owner, changed, offset.px);
        }
    };
}

function plainInteger(field) {
    return {
        get: function () { return lengthText(this[field]); },
        set: function (value) { this[field] = toInteger(value); }
    };
}

// The owner hears the origin's pixels and fractions of the box: {x, y: [px, fraction]}.
var transformOriginAccessor = {
    get: function () { return this._transformOrigin; },
    set: function (value) {
        var parsed = cssTransform.parseOrigin(value);
        if (!parsed || parsed.text === this._transformOrigin) return;
        this._transformOrigin = parsed.text;
        callOwner(this.owner, 'onTransformOriginChanged', parsed);
    }
};

oop.defineAccessors(ElementStyle.prototype, {
    width: sizeAccessor('_width', 'getStyleWidth', 'onWidthChanged', 'innerWidth'),
    height: sizeAccessor('_height', 'getStyleHeight', 'onHeightChanged', 'innerHeight'),
    // A percentage height written before the position is taken again with it.
    position: {
        get: function () { return this._position; },
        set: function (value) {
            this._position = String(value).trim().toLowerCase();
            if (/%$/.test(this._heightWritten || '')) this.height = this._heightWritten;
        }
    },
    left: offsetAccessor('_left', 'onLeftChanged', 'innerWidth'),
    top: offsetAccessor('_top', 'onTopChanged', 'innerHeight'),
    right: offsetAccessor('_right', null, 'innerWidth'),
    bottom: offsetAccessor('_bottom', null, 'innerHeight'),
    paddingLeft: plainInteger('_paddingLeft'),
    paddingBottom: plainInteger('_paddingBottom'),
    // Read back as a browser writes it (scale(50%) is scale(0.5)); a text a browser refuses
    // leaves the transform as it was.
    transform: {
        get: function () { return this._transform; },
        set: function (value) {
            var parsed = cssTransform.parse(value);
            if (!parsed || parsed.text === this._transform) return;
            this._transform = parsed.text;
            callOwner(this.owner, 'onTransformChanged', parsed.text);
            var args = parsed.args;
            if (args && args[1] === 0 && args[2] === 0) {
                this._scaleX = args[0];
                this._scaleY = args[3];
                this._translateX = args[4];
                this._translateY = args[5];
            }
        }
    },
    transformOrigin: transformOriginAccessor,
    'transform-origin': transformOriginAccessor,
    color: {
        get: function () { return this._color; },
        set: function (value) {
            var text = String(value);
            if (text === this._color) return;
            this._color = text;
            this._colorNumber = colorParser.parse(text) >>> 0;
        }
    },
    verticalAlign: {
        get: function () { return this._verticalAlign; },
        set: function (value) {
            var text = String(value);
            this._verticalAlign = text;
            this._verticalAlignType = text === 'middle' ? 2 : text === 'bottom' ? 1 : 0;
        }
    }
});
// Tells the owner the size, offsets and transform written so far, as their changes would have:
// for an owner that starts listening after the page has styled it.
ElementStyle.prototype.tellOwner = function () {
    if (this._width || this._widthZero) callOwner(this.owner, 'onWidthChanged', this._width);
    if (this._height || this._heightZero) callOwner(this.owner, 'onHeightChanged', this._height);
    callOwner(this.owner, 'onTransformOriginChanged', cssTransform.parseOrigin(this._transformOrigin));
    if (this._left !== undefined) callOwner(this.owner, 'onLeftChanged', this._left);
    if (this._top !== undefined) callOwner(this.owner, 'onTopChanged', this._top);
    if (this._transform) callOwner(this.owner, 'onTransformChanged', this._transform);
};
// Whether the page wrote this side ('width' or 'height') a length of 0: a box of none, not auto.
ElementStyle.prototype.writtenZero = function (which) {
    return this['_' + which + 'Zero'] === true;
};
ElementStyle.prototype.getVerticalAlignType = function () { return this._verticalAlignType; };
ElementStyle.prototype.getColorNumber = function () { return this._colorNumber; };

// Accumulates this style's position into point {x, y, scaleX, scaleY}, then its parents'.
ElementStyle.prototype.accumulate = function (point) {
    var style = this;
    var guard = 0;
    // The engine refuses cycles; the bound only keeps a broken chain from running on.
    while (style && guard++ < 1000) {
        point.x *= style._scaleX;
        point.scaleX *= style._scaleX;
        point.y *= style._scaleY;
        point.scaleY *= style._scaleY;
        var owner = style.owner;
        var parent = owner ? owner.parentNode : undefined;
        var parentStyle = parent && parent.style instanceof ElementStyle ? parent.style : null;
        var horizontal = 0;
        var vertical = 0;
        if (style._left !== undefined) horizontal = style._left;
        else if (style._right !== undefined && parentStyle) {
            horizontal = parentStyle._width - style._width * point.scaleX - style._right;
        }
        if (style._top !== undefined) vertical = style._top;
        else if (style._bottom !== undefined && parentStyle) {
            vertical = parentStyle._height - style._height * point.scaleY - style._bottom;
        }
        point.x += horizontal + style._translateX;
        point.y += vertical + style._translateY;
        style = parentStyle;
    }
    return point;
};

// The declarations of a style attribute ("width: 200px; height:100px") written onto the style, as a
// browser takes the markup's style: names as the style's members (text-align as textAlign). A
// name that is one of the style's own workings is no CSS property and is left out.
var CSS_NAME = /^-?[a-z]+(?:-[a-z]+)*$/;
function applyStyleAttribute(style, text) {
    if (typeof text !== 'string' || !text) return;
    var declarations = text.split(';');
    for (var i = 0; i < declarations.length; ++i) {
        var colon = declarations[i].indexOf(':');
        if (colon < 0) continue;
        var name = declarations[i].slice(0, colon).trim().toLowerCase();
        if (!CSS_NAME.test(name)) continue;
        var member = name.replace(/-([a-z])/g, function (all, letter) { return letter.toUpperCase(); });
        if (member === 'owner' || member === 'constructor' || member === 'cssText' ||
            typeof ElementStyle.prototype[member] === 'function') {
            continue;
        }
        style[member] = declarations[i].slice(colon + 1).trim();
    }
}

// A style attribute written (or removed) after the element has its style: the attribute's
// declarations replace the inline style, as in a browser; the sizes, offsets and transform the
// text does not name are given back to the page, and the owner told so.
function styleAttributeChanged(element, text) {
    var style = element ? element.style : null;
    if (!(style instanceof ElementStyle)) return;
    style.position = '';
    style.width = '';
    style.height = '';
    var moved = style._left !== undefined || style._top !== undefined;
    style._left = style._top = style._right = style._bottom = undefined;
    if (moved) {
        callOwner(style.owner, 'onLeftChanged', 0);
        callOwner(style.owner, 'onTopChanged', 0);
    }
    if (style._transform) {
        style._transform = '';
        style._scaleX = style._scaleY = 1;
        style._translateX = style._translateY = 0;
        callOwner(style.owner, 'onTransformChanged', '');
    }
    if (style._transformOrigin) style.transformOrigin = '';
    applyStyleAttribute(style, text);
}

// A declaration or a whole text written through the style's own calls, as the style attribute
// writes them: setProperty('width', '160px') and cssText replacing the inline style.
ElementStyle.prototype.setProperty = function (name, value) {
    applyStyleAttribute(this, String(name) + ':' + String(value));
};
oop.defineAccessors(ElementStyle.prototype, {
    cssText: {
        // The declarations as they are now, so that cssText += '...' keeps what was written since.
        get: function () {
            var style = this, parts = [];
            function add(name, value) {
                if (value !== undefined && value !== null && String(value) !== '') parts.push(name + ': ' + value + ';');
            }
            add('position', this._position);
            if (this._width || this._widthWritten || this._widthZero) add('width', this.width);
            if (this._height || this._heightWritten || this._heightZero) add('height', this.height);
            ['left', 'top', 'right', 'bottom'].forEach(function (side) {
                if (style['_' + side] !== undefined) add(side, style[side]);
            });
            add('transform-origin', this._transformOrigin);
            add('transform', this._transform);
            add('color', this._color);
            Object.keys(this).forEach(function (key) {
                if (key === 'owner' || key.charAt(0) === '_') return;
                add(key.replace(/[A-Z]/g, function (letter) { return '-' + letter.toLowerCase(); }), style[key]);
            });
            return parts.join(' ');
        },
        set: function (value) { styleAttributeChanged({ style: this }, String(value)); }
    }
});

// Gives the element a style object when it has none, with the declarations of its markup's style
// attribute; answers the element.
function styled(element) {
    // An image or audio placed in the page keeps the style it has: a query answers it, not a stand-in.
    if (element && typeof element === 'object' && !(element.style instanceof ElementStyle) && !element.$standIn) {
        element.style = new ElementStyle(element);
        if (typeof element.getAttribute === 'function') applyStyleAttribute(element.style, element.getAttribute('style'));
    }
    return element;
}

// The engine's list as a list object: indexing and array methods through its prototype; item()
// past the end is null, as a browser's.
function elementList(list) {
    var array = Array.isArray(list) ? list : [];
    for (var i = 0; i < array.length; ++i) styled(array[i]);
    var result = Object.create(array);
    result.length = array.length;
    result.item = function (index) {
        needsArgument(arguments, 'item', 'HTMLCollection');
        var at = Number(index) >>> 0;
        return at < array.length ? array[at] : null;
    };
    return result;
}

// A search's list as a browser's HTMLCollection: live, what the search finds as the document is
// now, read again only once an element or attribute changed; array methods through its prototype.
function liveElementList(document, search) {
    var found = null, at = NaN;
    function items() {
        var root = rootElement(document);
        var now = root && typeof root.$searchChanges === 'function' ? root.$searchChanges() : NaN;
        if (!found || now !== at) {
            var list = search();
            found = Array.isArray(list) ? list : [];
            found.forEach(styled);
            at = now;
        }
        return found;
    }
    function item(index) {
        needsArgument(arguments, 'item', 'HTMLCollection');
        var list = items(), place = Number(index) >>> 0;
        return place < list.length ? list[place] : null;
    }
    return liveList(null, items, { item: item }, Array.prototype);
}

// A browser's TypeError for a call without the argument it needs.
function needsArgument(args, method, owner) {
    if (args.length > 0) return;
    throw new TypeError("Failed to execute '" + method + "' on '" + owner + "': 1 argument required, but only 0 present.");
}

// The elements scripts made, as against the page's own: a script element of the page already ran.
var createdElements = new WeakSet();

function isCreatedElement(element) {
    return createdElements.has(element);
}

function markCreated(element) {
    if (element && typeof element === 'object') createdElements.add(element);
}

function query(name, argument) {
    var engine = engineDocument();
    if (!engine || typeof engine[name] !== 'function') return undefined;
    return engine[name](argument);
}

// A search's element, or null for none, as a browser answers.
function foundOrNull(element) {
    return element === undefined ? null : element;
}

function Document() {
    this.readyState = 'loading';
    this.visibilityState = 'visible';
    this.hidden = false;
    this.cookie = '';
    this.style = new ElementStyle(this);
    this._head = undefined;
    this._body = undefined;
}

function firstOfTag(document, field, tag) {
    if (!document[field]) {
        var list = query('getElementsByTagName', tag);
        if (Array.isArray(list) && list.length > 0) document[field] = styled(list[0]);
    }
    return foundOrNull(document[field]);
}

// The html element, which the engine's searches never answer: the parent of the head or body.
function rootElement(document) {
    var child = document.head || document.body;
    return child ? child.parentNode : undefined;
}

// An engine search's list with the html element, the first in document order, ahead of what it
// found below it when the element matches.
function withRoot(document, list, matches) {
    var array = Array.isArray(list) ? list : [];
    var root = rootElement(document);
    return root && matches(root) ? [root].concat(array) : array;
}

function rootAttributeIs(name, value) {
    return function (root) { return root.getAttribute(name) === String(value); };
}

// The selector read, or the browser's SyntaxError for a text that is none.
function parsedSelector(selector, method) {
    var parsed = selectors.parse(selector);
    if (!parsed.error) return parsed.chains;
    var why = parsed.error === 'empty' ? 'The provided selector is empty.'
                                       : "'" + String(selector) + "' is not a valid selector.";
    throw new DOMException("Failed to execute '" + method + "' on 'Document': " + why, 'SyntaxError');
}

// What the window hears that pages wrote as the document element's, from when it was the window.
var WINDOW_EVENTS = ['resize', 'blur', 'focus', 'error', 'unhandledrejection', 'message', 'DOMContentLoaded', 'load'];

// The viewport, where the page's root is shown: nothing is laid out here.
function viewportRect() {
    var width = Number(window.innerWidth) || 0, height = Number(window.innerHeight) || 0;
    return { x: 0, y: 0, width: width, height: height, top: 0, right: width, bottom: height, left: 0 };
}

// The html element as the document element: a styled element the size of the viewport, whose
// listeners of the window's own events stay the window's, as they were. null before the page has one.
var rootsPrepared = new WeakSet();
function documentElementOf(document) {
    var root = rootElement(document);
    if (!root || typeof root !== 'object') return null;
    if (rootsPrepared.has(root)) return root;
    rootsPrepared.add(root);
    styled(root);
    root.getBoundingClientRect = viewportRect;
    ['addEventListener', 'removeEventListener'].forEach(function (name) {
        var own = root[name];
        root[name] = function (type) {
            var target = WINDOW_EVENTS.indexOf(type) >= 0 ? window : this;
            return (target === window ? window[name] : own).apply(target, arguments);
        };
    });
    return root;
}

// A browser's font size for the root, and for a canvas outside the page.
var ROOT_FONT_SIZE = 16;
var CANVAS_FONT_SIZE = 10;
// The climb from a canvas to the root is bounded as the engine's tree depth is.
var MAX_DEPTH = 4096;

// The element's font size as its style attribute, else the page's sheets, give it, of its parent's
// and the root's; the parent's when they give none a browser takes.
function fontSizeOf(element, parentSize, rootSize, rules) {
    var written = element && element.style ? element.style.fontSize : undefined;
    if ((written === undefined || written === null || written === '') && element) {
        written = styleSheets.declaredFontSize(element, rules);
    }
    if (written === undefined || written === null || written === '') return parentSize;
    var text = String(written).trim();
    if (ZERO.test(text)) return 0;
    var size = fontParser.sizeInPixels(text, {
        em: parentSize, rem: rootSize, width: Number(window.innerWidth) || 0, height: Number(window.innerHeight) || 0
    });
    return size === null ? parentSize : size;
}
// A length of 0 needs no unit.
var ZERO = /^[+-]?(?:0+\.?0*|\.0+)$/;

// The font-size rules of the page's <style> sheets.
function sheetRules() {
    var list = query('getElementsByTagName', 'style');
    var texts = Array.isArray(list) ? list.map(function (sheet) { return String(sheet.textContent || ''); }) : [];
    return styleSheets.fontSizeRules(window.document, texts);
}

// What a canvas's em and rem are of, as a browser computes them from the font sizes the styles
// were given: {em: the canvas's own font size, inherited down from the root in the page, a
// canvas's default outside it; rem: the root's}.
function canvasFontSizes(canvas) {
    var root = window.document instanceof Document ? documentElementOf(window.document) : null;
    var rules = root ? sheetRules() : [];
    var rootSize = root ? fontSizeOf(root, ROOT_FONT_SIZE, ROOT_FONT_SIZE, rules) : ROOT_FONT_SIZE;
    var line = [];
    for (var node = canvas; node && typeof node === 'object' && node !== root && line.length < MAX_DEPTH;
         node = node.parentNode) {
        line.push(node);
    }
    if (!root || node !== root) return { em: CANVAS_FONT_SIZE, rem: rootSize };
    var size = rootSize;
    for (var i = line.length - 1; i >= 0; --i) size = fontSizeOf(styled(line[i]), size, rootSize, rules);
    return { em: size, rem: rootSize };
}

function makeDocumentClass() {
    // The document's prototype's prototype is the engine's Node prototype, for the event members.
    var base = window.Node ? window.Node.prototype : events.EventTarget.prototype;
    Document.prototype = Object.create(base, {
        constructor: { value: Document, writable: true, configurable: true }
    });
    events.defineHandlers(Document.prototype, ['readystatechange', 'visibilitychange']);
    oop.defineAccessors(Document.prototype, {
        head: { get: function () { return firstOfTag(this, '_head', 'head'); } },
        body: {
            get: function () {
                var body = firstOfTag(this, '_body', 'body');
                if (body) bodyRead();
                return body;
            }
        },
        documentElement: { get: function () { return documentElementOf(this); } },
        URL: { get: function () { return window.location ? window.location.href : undefined; } },
        parentNode: { get: function () { return null; } },
        scripts: { get: function () { return this.getElementsByTagName('script'); } },
        images: { get: function () { return this.getElementsByTagName('img'); } },
        // As a browser's: the script element whose code runs; null in timers, handlers and after.
        currentScript: {
            get: function () { return runningScripts.length ? runningScripts[runningScripts.length - 1] : null; }
        },
        // The text of the page's title element, until a script gives another.
        title: {
            get: function () {
                if (this._title !== undefined) return this._title;
                var list = query('getElementsByTagName', 'title');
                var text = Array.isArray(list) && list.length > 0 ? list[0].innerText : null;
                return typeof text === 'string' ? text.replace(/[\t\n\f\r ]+/g, ' ').trim() : '';
            },
            set: function (value) { this._title = String(value); }
        }
    });
    var proto = Document.prototype;
    proto.getElementsByTagName = function (name) {
        needsArgument(arguments, 'getElementsByTagName', 'Document');
        var document = this, isHtml = /^(html|\*)$/i.test(String(name));
        return liveElementList(document, function () {
            return withRoot(document, query('getElementsByTagName', name), function () { return isHtml; });
        });
    };
    proto.getElementsByName = function (name) {
        needsArgument(arguments, 'getElementsByName', 'Document');
        var document = this;
        return liveElementList(document, function () {
            return withRoot(document, query('getElementsByName', name), rootAttributeIs('name', name));
        });
    };
    proto.getElementsByClassName = function (name) {
        needsArgument(arguments, 'getElementsByClassName', 'Document');
        var document = this;
        return liveElementList(document, function () {
            return withRoot(document, query('getElementsByClassName', name), function (root) {
                return selectors.hasClasses(root, String(name));
            });
        });
    };
    // A selector matched here finds what a browser finds; the engine's own readings (a class
    // name after ".", or the whole text as an id) stay for the forms that are not.
    proto.querySelectorAll = function (selector) {
        needsArgument(arguments, 'querySelectorAll', 'Document');
        var chains = parsedSelector(selector, 'querySelectorAll');
        if (chains) return elementList(selectors.select(rootElement(this), chains, false));
        return elementList(query('querySelectorAll', selector));
    };
    proto.getElementById = function (id) {
        needsArgument(arguments, 'getElementById', 'Document');
        var found = withRoot(this, [], rootAttributeIs('id', id))[0] || query('getElementById', id);
        return foundOrNull(styled(found));
    };
    proto.querySelector = function (value) {
        needsArgument(arguments, 'querySelector', 'Document');
        var chains = parsedSelector(value, 'querySelector');
        var found = chains ? selectors.select(rootElement(this), chains, true)[0] : query('querySelector', value);
        var element = styled(found);
        if (element && 'getContext' in element && !('glContext' in element) &&
            typeof element.nativeDomInit === 'function') {
            element.nativeDomInit();
        }
        return foundOrNull(element);
    };
    proto.write = function (text) {
        if (text === undefined || text === null || String(text) === '') return;
        var markup = String(text);
        query('write', markup);
        // Its images are image elements that load, as the markup's (answering them makes them so).
        if (pageLoad.parsed && /<img/i.test(markup)) query('getElementsByTagName', 'img');
    };
    proto.createElement = function (name) {
        var tag = String(name).toLowerCase();
        // An image or audio element is the adapter's own, which loads (and plays); made here, an
        // audio has no attributes, where new Audio() asks to preload.
        if (tag === 'img' && typeof window.Image === 'function') return new window.Image();
        if (tag === 'audio' && typeof window.Audio === 'function') {
            var audio = new window.Audio();
            audio.removeAttribute('preload');
            return styled(audio);
        }
        var element = styled(query('createElement', tag));
        if (element && typeof element === 'object') createdElements.add(element);
        if (element && typeof element.nativeDomInit === 'function') element.nativeDomInit();
        return element;
    };
    // A text node outside the tree, of the text as a browser converts it.
    proto.createTextNode = function (data) { return query('createTextNode', String(data)); };
    proto.createElementNS = function (namespace, name) { return this.createElement(name); };
    // The document holds itself and what is in its tree.
    proto.contains = function (node) {
        if (node === this) return true;
        var root = rootElement(this);
        var held = node && node.$standIn ? node.$standIn : node;
        return !!root && !!held && typeof held === 'object' && root.contains(held) === true;
    };
    proto.createEvent = function (name) {
        if (String(name).toLowerCase() === 'customevent') return new events.CustomEvent('');
        return new events.Event('');
    };
}

function setReadyState(document, state) {
    if (document.readyState === state) return;
    document.readyState = state;
    events.raise(document, 'readystatechange');
}

// As in a browser, the body's onload attribute is the window's load handler from the moment the
// body is read, in the place among the load listeners it takes then, replacing a handler a head
// script set (an empty attribute too); a window.onload set afterwards replaces it. The engine's
// parser tells nothing when it reads the body, so the attribute is taken at the first sign of it:
// a script starting, document.body read, window.onload touched, the page parsed or loaded.
function installBodyOnload(window, document) {
    var handler = window.onload === undefined ? null : window.onload;
    var taken = false;
    var takenBody = null;
    function take() {
        if (taken) return;
        var body = firstOfTag(document, '_body', 'body');
        if (!body) return;
        taken = true;
        takenBody = body;
        var text = typeof body.getAttribute === 'function' ? body.getAttribute('onload') : null;
        var compiled = typeof text === 'string' ? events.compileHandler(body, 'load', text) : null;
        if (compiled) window.onload = compiled;
        try {
            // The body's onload is the window's, as a browser reflects it.
            Object.defineProperty(body, 'onload', {
                get: function () { return window.onload; },
                set: function (value) { window.onload = value; },
                configurable: true
            });
        } catch (ignored) {
            // An element that keeps its own members answers its own onload.
        }
    }
    Object.defineProperty(window, 'onload', {
        get: function () {
            take();
            return handler;
        },
        set: function (value) {
            take();
            handler = events.handlerValue(value);
            events.handlerChanged(window, 'load');
        },
        enumerable: true,
        configurable: true
    });
    bodyRead = take;
    // Once taken, the attribute given, replaced or removed is the window's handler set, replaced
    // or cleared, as a browser's; before, the taking reads it as it is then.
    bodyOnloadChanged = function (element) {
        if (!taken || element !== takenBody) return;
        var text = element.getAttribute('onload');
        window.onload = typeof text === 'string' ? events.compileHandler(element, 'load', text) : null;
    };
    return take;
}
// Takes the body's onload attribute once the body is there; set at installation.
var bodyRead = function () {};
var bodyOnloadChanged = function () {};

// The window's client size is the viewport's, as when it stood for the document element.
function installClientSize(window) {
    oop.defineAccessors(window, {
        clientWidth: { get: function () { return Number(window.innerWidth) || 0; } },
        clientHeight: { get: function () { return Number(window.innerHeight) || 0; } }
    });
}

// The page's load event waits, as a browser's, for the scripts started before it that are still
// loading; each holds it until it has run or failed (a request that never answers ends in the
// network's time-out).
var pageLoad = { parsed: false, raised: false, holds: 0, finish: null };

// What starts once the page is parsed, before DOMContentLoaded: each step(document).
var parsedSteps = [];
function whenParsed(step) {
    parsedSteps.push(step);
}

function holdPageLoad() {
    if (pageLoad.raised) return function () {};
    pageLoad.holds++;
    var held = true;
    return function () {
        if (!held) return;
        held = false;
        pageLoad.holds--;
        raisePageLoadWhenFree();
    };
}

// The script elements whose code runs, the innermost last: the page's, and those its scripts made.
var runningScripts = [];

function scriptStarts(script) {
    bodyRead();
    runningScripts.push(script);
}

function scriptEnded() {
    runningScripts.pop();
}

function raisePageLoadWhenFree() {
    if (!pageLoad.parsed || pageLoad.raised || pageLoad.holds > 0) return;
    pageLoad.raised = true;
    pageLoad.finish();
}

function install(window) {
    makeDocumentClass();
    require('web/canvas_2d').setPageFontSizes(canvasFontSizes);
    installClientSize(window);
    var document = new Document();
    window.document = document;
    // The parent the engine answers for the page's root element, as a browser's html element has it.
    if (window.Node) Object.defineProperty(window.Node.prototype, '$rootParent', { value: document, configurable: true });
    var takeBodyOnload = installBodyOnload(window, document);
    larch_native.onHtmlLoaded = function () {
        console.log('onHtmlLoaded');
        takeBodyOnload();
        parsedSteps.forEach(function (step) { step(document); });
        setReadyState(document, 'interactive');
        events.raise(document, 'DOMContentLoaded', undefined, true);
        events.raise(window, 'DOMContentLoaded', undefined, true);
        pageLoad.finish = function () {
            setReadyState(document, 'complete');
            takeBodyOnload();
            events.raise(window, 'load');
        };
        pageLoad.parsed = true;
        raisePageLoadWhenFree();
    };
}

exports.ElementStyle = ElementStyle;
exports.styled = styled;
exports.styleAttributeChanged = styleAttributeChanged;
exports.onloadAttributeChanged = function (element) { bodyOnloadChanged(element); };
exports.isCreatedElement = isCreatedElement;
exports.markCreated = markCreated;
exports.holdPageLoad = holdPageLoad;
exports.whenParsed = whenParsed;
exports.scriptStarts = scriptStarts;
exports.scriptEnded = scriptEnded;
exports.install = install;

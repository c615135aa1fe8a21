// Canvas font texts ("bold 24px Arial") to the size, family and style the native text calls take.

// The families of a CSS family list ('"Some Font", Arial, sans-serif'), without their quotes; a
// quoted name may hold commas, and an unquoted one has its runs of blanks made one.
function familyList(text) {
    var families = [];
    var at = 0;
    while (at < text.length) {
        var quote = text.charAt(at);
        var name;
        if (quote === '"' || quote === "'") {
            var close = text.indexOf(quote, at + 1);
            if (close < 0) close = text.length;
            name = text.substring(at + 1, close);
            var comma = text.indexOf(',', close);
            at = comma < 0 ? text.length : comma + 1;
        } else {
            var end = text.indexOf(',', at);
            if (end < 0) end = text.length;
            name = text.substring(at, end).trim().replace(/\s+/g, ' ');
            at = end + 1;
        }
        if (name) families.push(name);
        while (at < text.length && /\s/.test(text.charAt(at))) ++at;
    }
    return families;
}

// A CSS family list as the native text calls take it: its families without quotes, joined with ", ".
exports.familyText = function (text) {
    return familyList(String(text)).join(', ');
};

// The least weight drawn with the bold face: of the regular and bold faces served, a browser here
// matches a weight from 550 up to the bold one (the nearer in the font library's weight scale).
var BOLD_WEIGHT = 550;

// A weight word as a CSS number ("550.5", "7e2"), or NaN for any other word.
function weightNumber(word) {
    return /^\+?(?:\d+|\d*\.\d+)(?:e[+-]?\d+)?$/i.test(word) ? Number(word) : NaN;
}

// {size, family, families, bold, italic}; family is the families joined with ", ", empty when
// the text names none after its size. Only the words before the size set the face: a family's
// name may hold "bold" or "italic".
exports.parse = function (text) {
    text = String(text);
    var result = { size: 10, family: '', families: [], bold: false, italic: false };
    var items = text.split(',')[0].split(' ');
    var offset = 0;
    for (var i = 0; i < items.length; i++) {
        var item = items[i];
        if (item.indexOf('px') >= 0) {
            result.size = Number(item.replace('px', ''));
            result.families = familyList(text.substring(offset + item.length + 1));
            result.family = result.families.join(', ');
            break;
        }
        offset += item.length + 1;
    }
    for (var w = 0; w < i && w < items.length; w++) {
        var word = items[w].toLowerCase();
        if (word === 'italic' || word === 'oblique') result.italic = true;
        if (word === 'bold' || word === 'bolder' || weightNumber(word) >= BOLD_WEIGHT) result.bold = true;
    }
    return result;
};

// The words a font text may hold before its size: the part of the font each sets and the value
// written back (the weight relative to normal); a stretch is taken but not written.
var STYLE_WORDS = {
    italic: ['style', 'italic'], oblique: ['style', 'italic'], 'small-caps': ['variant', 'small-caps'],
    bold: ['weight', 'bold'], bolder: ['weight', 'bold'], lighter: ['weight', '100'], normal: null
};
['ultra-condensed', 'extra-condensed', 'condensed', 'semi-condensed', 'semi-expanded', 'expanded', 'extra-expanded',
 'ultra-expanded'].forEach(function (word) { STYLE_WORDS[word] = ['stretch', '']; });
// At most one word of each part (or normal) comes before the size.
var MAX_STYLE_WORDS = 4;

// The first word of a font text, its line height after a slash when it has one, and the rest.
var FONT_HEAD = /^([^\s\/]+)(?:\s*\/\s*([^\s\/]+))?\s+(\S[\s\S]*)$/;
var LINE_HEIGHT = /^(?:normal|\+?(?:\d+|\d*\.\d+)(?:e[+-]?\d+)?(?:[a-z]+|%)?)$/i;
var LENGTH = /^([+-]?(?:\d+|\d*\.\d+)(?:e[+-]?\d+)?)(px|pt|pc|in|cm|mm|q|em|rem|%|vw|vh|vmin|vmax)$/;
var SIZE_KEYWORDS = { 'xx-small': 9, 'x-small': 10, small: 13, medium: 16, large: 18, 'x-large': 24, 'xx-large': 32,
                      'xxx-large': 48 };
var PIXELS_PER_UNIT = require('shared/css_units').PX_PER_UNIT;
var cssCalc = require('web/css_calc');
var DEFAULT_RELATIVE = { em: 10, rem: 10, width: 0, height: 0 };

// A browser draws no font larger than this; a larger size is taken as it.
var MAX_SIZE = 10000;
var MATH_FUNCTION = /^(calc|min|max|clamp)\(/i;

// CSS pixels per unit of a font size; relative gives em and rem and the window's width and height.
function unitScale(unit, relative) {
    if (PIXELS_PER_UNIT[unit] !== undefined) return PIXELS_PER_UNIT[unit];
    return { em: relative.em, rem: relative.rem, '%': relative.em / 100, vw: relative.width / 100,
             vh: relative.height / 100, vmin: Math.min(relative.width, relative.height) / 100,
             vmax: Math.max(relative.width, relative.height) / 100 }[unit];
}

// A calc() length in CSS pixels, or null for one that is no length.
function calcPixels(text, relative) {
    var calc = cssCalc.parse(text, true);
    if (!calc) return null;
    var pixels = 0;
    for (var unit in calc.amount) {
        var scale = unitScale(unit, relative);
        if (scale === undefined) return null;
        pixels += calc.amount[unit] * scale;
    }
    return pixels;
}

// The arguments of "name(a, b, c)", split at the commas outside brackets.
function mathArguments(text) {
    var body = text.slice(text.indexOf('(') + 1, -1), list = [], depth = 0, start = 0;
    for (var i = 0; i < body.length; i++) {
        var c = body.charAt(i);
        if (c === '(') ++depth;
        else if (c === ')') --depth;
        else if (c === ',' && depth === 0) {
            list.push(body.slice(start, i));
            start = i + 1;
        }
    }
    list.push(body.slice(start));
    return list;
}

// A calc(), min(), max() or clamp() size in CSS pixels, as a browser takes it for a font: one that
// comes out negative is 0. Null for one that is no length.
function mathPixels(text, relative) {
    var name = MATH_FUNCTION.exec(text)[1].toLowerCase();
    if (name === 'calc') {
        var pixels = calcPixels(text, relative);
        return pixels === null ? null : Math.max(0, pixels);
    }
    var values = mathArguments(text).map(function (item) { return calcPixels('calc(' + item.trim() + ')', relative); });
    if (values.some(function (value) { return value === null; })) return null;
    if (name === 'clamp') {
        if (values.length !== 3) return null;
        return Math.max(0, values[0], Math.min(values[1], values[2]));
    }
    return Math.max(0, name === 'min' ? Math.min.apply(null, values) : Math.max.apply(null, values));
}

// A font size word in CSS pixels, at most MAX_SIZE, or null for one that is no size (a negative
// one is none either); relative gives em and rem in pixels and the window's width and height.
function sizeInPixels(word, relative) {
    var pixels = unclampedSize(word, relative);
    return pixels === null ? null : Math.min(pixels, MAX_SIZE);
}

function unclampedSize(word, relative) {
    var lower = word.toLowerCase();
    if (Object.prototype.hasOwnProperty.call(SIZE_KEYWORDS, lower)) return SIZE_KEYWORDS[lower];
    if (lower === 'larger') return relative.em * 1.2;
    if (lower === 'smaller') return relative.em / 1.2;
    if (MATH_FUNCTION.test(lower)) {
        // An endless one (a division by 0, a number past a double) is the largest size, as in a browser.
        var math = mathPixels(lower, relative);
        return math !== null && !isNaN(math) ? math : null;
    }
    var length = LENGTH.exec(lower);
    if (!length) return null;
    var pixels = Number(length[1]) * unitScale(length[2], relative);
    return isFinite(pixels) && pixels >= 0 ? pixels : null;
}

exports.sizeInPixels = sizeInPixels;

// A weight of 1 to 1000 as a browser writes it back (whole, 400 as normal, 700 as bold); undefined
// for none.
function numericWeight(word) {
    var number = weightNumber(word);
    if (!(number >= 1 && number <= 1000)) return undefined;
    var weight = Math.trunc(number);
    return ['weight', weight === 400 ? '' : weight === 700 ? 'bold' : String(weight)];
}

// A family as a browser writes it back: quoted unless it is one identifier.
function familyName(name) {
    return /^-?[_a-zA-Z][_a-zA-Z0-9-]*$/.test(name) ? name : '"' + name.replace(/(["\\])/g, '\\$1') + '"';
}

// As FONT_HEAD reads a font text, for one whose first word is a math function, blanks and all.
var AFTER_MATH = /^(?:\s*\/\s*([^\s\/]+))?\s+(\S[\s\S]*)$/;
function mathHead(text) {
    var depth = 0;
    for (var i = text.indexOf('('); i < text.length; i++) {
        if (text.charAt(i) === '(') ++depth;
        else if (text.charAt(i) === ')' && --depth === 0) break;
    }
    var after = AFTER_MATH.exec(text.slice(i + 1));
    return after ? [text, text.slice(0, i + 1), after[1], after[2]] : null;
}

// A font text as a browser reads it back once set ("italic bold 24px Arial, serif": style, weight,
// variant, the size in pixels to six figures, the families), or null for one a browser ignores: no
// size, no family, a word before the size that is no style or sets a part twice. relative (optional)
// is what em, rem and the window's units are of.
exports.normalise = function (text, relative) {
    relative = relative || DEFAULT_RELATIVE;
    var rest = String(text).trim();
    var parts = { style: '', variant: '', weight: '', stretch: '' };
    var taken = {};
    for (var count = 0; count <= MAX_STYLE_WORDS; count++) {
        var head = MATH_FUNCTION.test(rest) ? mathHead(rest) : FONT_HEAD.exec(rest);
        if (!head) return null;
        var size = sizeInPixels(head[1], relative);
        if (size !== null) {
            if (head[2] !== undefined && !LINE_HEIGHT.test(head[2])) return null;
            var families = familyList(head[3]);
            if (families.length === 0) return null;
            return [parts.style, parts.weight, parts.variant, Number(size.toPrecision(6)) + 'px'].filter(Boolean)
                       .join(' ') + ' ' + families.map(familyName).join(', ');
        }
        var word = head[1].toLowerCase();
        var part = numericWeight(word) ||
                   (Object.prototype.hasOwnProperty.call(STYLE_WORDS, word) ? STYLE_WORDS[word] : undefined);
        if (head[2] !== undefined || part === undefined || count === MAX_STYLE_WORDS) return null;
        if (part) {
            if (taken[part[0]]) return null;
            taken[part[0]] = true;
            parts[part[0]] = part[1];
        }
        rest = head[3];
    }
    return null;
};

// Generic families are always there: a game's font named after one is never reached.
var GENERIC = /^(serif|sans-serif|monospace|cursive|fantasy|system-ui)$/i;

// The font file of the first family that the game library's mapping has, looking no further
// than a generic family; null when there is none.
function mappedPath(families, mapping) {
    if (!mapping) return null;
    for (var i = 0; i < families.length; i++) {
        if (GENERIC.test(families[i])) return null;
        if (Object.prototype.hasOwnProperty.call(mapping, families[i])) return mapping[families[i]] || null;
    }
    return null;
}

// Applies a font text to a canvas 2D context: the family (through the game library's font
// mapping when it has one) when it changed, then the size and style. `state` keeps the last family.
exports.apply = function (context, text, state, mapping) {
    var font = exports.parse(text);
    if (!font.family) return;
    if (font.family !== state.lastFamily) {
        state.lastFamily = font.family;
        context.nativeSetFontPath(mappedPath(font.families, mapping) || font.family);
    }
    context.nativeSetFontInfo(font.size, font.bold, font.italic);
};

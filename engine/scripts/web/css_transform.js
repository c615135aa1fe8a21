// The transform and transform-origin texts a style takes, as a browser reads them: what the stage
// can show of them, the text they read back as, and a text no browser takes refused (null).

var NUMBER = '[+-]?(?:\\d+\\.?\\d*|\\.\\d+)(?:e[+-]?\\d+)?';
var NUMBER_ONLY = new RegExp('^' + NUMBER + '$', 'i');
var PERCENT_ONLY = new RegExp('^(' + NUMBER + ')%$', 'i');
var LENGTH_ONLY = new RegExp('^(' + NUMBER + ')(px|%)?$', 'i');
var ANGLE_ONLY = new RegExp('^(' + NUMBER + ')(deg|rad|grad|turn)?$', 'i');
// One function with plain arguments, as one of a list.
var FUNCTION = /^\s*([a-z]+)\(([^()]*)\)/i;
// Past this many functions a text is no transform any page writes.
var MAX_FUNCTIONS = 64;

// A number as a browser writes it back: six significant digits.
function numberText(value) {
    return String(Number(value.toPrecision(6)));
}

// A scale() factor: a number, or a percentage of one (50% is 0.5); NaN for neither.
function scaleFactor(text) {
    text = String(text).trim();
    var percent = PERCENT_ONLY.exec(text);
    if (percent) return Number(percent[1]) / 100;
    return NUMBER_ONLY.test(text) ? Number(text) : NaN;
}

// A translation length: {px, fraction of the box's side, text as read back}, or null. Only 0 may
// go without a unit.
function translateLength(text) {
    var length = LENGTH_ONLY.exec(text);
    if (!length) return null;
    var number = Number(length[1]), unit = (length[2] || '').toLowerCase();
    if (!isFinite(number) || (unit === '' && number !== 0)) return null;
    if (unit === '%') return { px: 0, fraction: number / 100, text: numberText(number) + '%' };
    return { px: number, fraction: 0, text: numberText(number) + 'px' };
}

var RADIANS_PER_UNIT = { deg: Math.PI / 180, rad: 1, grad: Math.PI / 200, turn: 2 * Math.PI };
// An angle: {radians, text as read back}, or null. Only 0 may go without a unit.
function angle(text) {
    var parsed = ANGLE_ONLY.exec(text);
    if (!parsed) return null;
    var number = Number(parsed[1]), unit = (parsed[2] || '').toLowerCase();
    if (!isFinite(number) || (unit === '' && number !== 0)) return null;
    return { radians: number * (unit ? RADIANS_PER_UNIT[unit] : 0), text: numberText(number) + (unit || 'deg') };
}

// A sine, cosine or tangent as a browser's matrix holds it: within double error of a whole
// number it is that number (a quarter turn's cosine is 0, not 6e-17).
function trig(value) {
    var whole = Math.round(value);
    return Math.abs(value - whole) < 1e-12 ? whole : value;
}

// A transform as one matrix: x' = a x + c y + e, y' = b x + d y + f, where e and f are each
// {px, w, h}: pixels plus fractions of the box's width and height, which percentages leave open.
function matrix(a, b, c, d, e, f) {
    return { a: a, b: b, c: c, d: d, e: e || { px: 0, w: 0, h: 0 }, f: f || { px: 0, w: 0, h: 0 } };
}
function pixels(px) {
    return { px: px, w: 0, h: 0 };
}
// `left` applied after `right`, as a list of functions composes left to right.
function multiply(left, right) {
    function carry(x, y, base) {
        return {
            px: left[x] * right.e.px + left[y] * right.f.px + base.px,
            w: left[x] * right.e.w + left[y] * right.f.w + base.w,
            h: left[x] * right.e.h + left[y] * right.f.h + base.h
        };
    }
    return matrix(left.a * right.a + left.c * right.b, left.b * right.a + left.d * right.b,
                  left.a * right.c + left.c * right.d, left.b * right.c + left.d * right.d,
                  carry('a', 'c', left.e), carry('b', 'd', left.f));
}

function translation(x, y) {
    return matrix(1, 0, 0, 1, { px: x.px, w: x.fraction, h: 0 }, { px: y.px, w: 0, h: y.fraction });
}
var NO_LENGTH = { px: 0, fraction: 0, text: '0px' };

// Each function a browser knows, by its lower-case name: its name as read back and, from its
// argument texts, {matrix, texts read back}, or null where a browser refuses them.
var FUNCTIONS = {
    matrix: ['matrix', function (items) {
        var n = items.map(function (item) { return NUMBER_ONLY.test(item) ? Number(item) : NaN; });
        if (n.length !== 6 || n.some(function (v) { return !isFinite(v); })) return null;
        return { matrix: matrix(n[0], n[1], n[2], n[3], pixels(n[4]), pixels(n[5])), texts: n.map(numberText) };
    }],
    translate: ['translate', function (items) {
        var lengths = items.map(translateLength);
        if (items.length > 2 || lengths.some(function (l) { return !l; })) return null;
        return { matrix: translation(lengths[0], lengths[1] || NO_LENGTH), texts: lengths.map(function (l) { return l.text; }) };
    }],
    translatex: ['translateX', function (items) {
        var length = items.length === 1 ? translateLength(items[0]) : null;
        return length ? { matrix: translation(length, NO_LENGTH), texts: [length.text] } : null;
    }],
    translatey: ['translateY', function (items) {
        var length = items.length === 1 ? translateLength(items[0]) : null;
        return length ? { matrix: translation(NO_LENGTH, length), texts: [length.text] } : null;
    }],
    scale: ['scale', function (items) { return scaling(items, items.length === 1 ? [0, 0] : [0, 1], 2); }],
    scalex: ['scaleX', function (items) { return scaling(items, [0, -1], 1); }],
    scaley: ['scaleY', function (items) { return scaling(items, [-1, 0], 1); }],
    rotate: ['rotate', function (items) {
        var turn = items.length === 1 ? angle(items[0]) : null;
        if (!turn) return null;
        var cos = trig(Math.cos(turn.radians)), sin = trig(Math.sin(turn.radians));
        return { matrix: matrix(cos, sin, -sin, cos), texts: [turn.text] };
    }],
    skew: ['skew', function (items) {
        var angles = items.map(angle);
        if (items.length > 2 || angles.some(function (a) { return !a; })) return null;
        var y = angles[1] ? angles[1].radians : 0;
        return { matrix: matrix(1, trig(Math.tan(y)), trig(Math.tan(angles[0].radians)), 1),
                 texts: angles.map(function (a) { return a.text; }) };
    }],
    skewx: ['skewX', function (items) {
        var a = items.length === 1 ? angle(items[0]) : null;
        return a ? { matrix: matrix(1, 0, trig(Math.tan(a.radians)), 1), texts: [a.text] } : null;
    }],
    skewy: ['skewY', function (items) {
        var a = items.length === 1 ? angle(items[0]) : null;
        return a ? { matrix: matrix(1, trig(Math.tan(a.radians)), 0, 1), texts: [a.text] } : null;
    }]
};
FUNCTIONS.rotatez = ['rotateZ', FUNCTIONS.rotate[1]];

// scale(), scaleX(), scaleY(): `pick` gives each axis's factor by its argument's index (-1 is 1);
// at most `count` arguments.
function scaling(items, pick, count) {
    if (items.length < 1 || items.length > count) return null;
    var factors = items.map(scaleFactor);
    if (factors.some(function (n) { return !isFinite(n); })) return null;
    function factor(index) { return index < 0 ? 1 : factors[index]; }
    return { matrix: matrix(factor(pick[0]), 0, 0, factor(pick[1])), texts: factors.map(numberText) };
}

// A transform text: {text: as a browser reads it back, args: setCanvasStyleTransform's six
// arguments (CSS's matrix order, translation in pixels), fractions: the translation's fractions
// of the box [x of width, x of height, y of width, y of height]; args null where the stage shows
// none}, or null for a text a browser refuses. A list of functions composes left to right. A
// function the stage does not know keeps its text and shows nothing, as before.
function parse(value) {
    var text = String(value).trim();
    if (text === '' || text.toLowerCase() === 'none') {
        return { text: text.toLowerCase(), args: [1, 0, 0, 1, 0, 0], fractions: [0, 0, 0, 0] };
    }
    var rest = text, total = matrix(1, 0, 0, 1), texts = [], known = true;
    for (var count = 0; rest.trim() !== ''; ++count) {
        var call = FUNCTION.exec(rest);
        if (!call || count >= MAX_FUNCTIONS) return { text: text, args: null };
        rest = rest.slice(call[0].length);
        var entry = FUNCTIONS[call[1].toLowerCase()];
        if (!entry) {
            known = false;
            continue;
        }
        var read = entry[1](call[2].split(',').map(function (item) { return item.trim(); }));
        if (!read) return null;
        texts.push(entry[0] + '(' + read.texts.join(', ') + ')');
        total = multiply(total, read.matrix);
    }
    if (!known) return { text: text, args: null };
    var args = [total.a, total.b, total.c, total.d, total.e.px, total.f.px];
    if (args.some(function (n) { return !isFinite(n); })) return null;
    return { text: texts.join(' '), args: args, fractions: [total.e.w, total.e.h, total.f.w, total.f.h] };
}

var HORIZONTAL = { left: 0, center: 0.5, right: 1 };
var VERTICAL = { top: 0, center: 0.5, bottom: 1 };

// One value of a transform origin: a keyword, or a length in pixels or a percentage of the box.
function originItem(token) {
    var keyword = token.toLowerCase();
    if (keyword in HORIZONTAL || keyword in VERTICAL) return { keyword: keyword };
    var length = LENGTH_ONLY.exec(token);
    if (!length) return null;
    var number = Number(length[1]), unit = length[2] || 'px';
    return { text: numberText(number) + unit, px: unit === 'px' ? number : 0, fraction: unit === '%' ? number / 100 : 0 };
}

// A side's [pixels, fraction of the box] for a value on that side, or null where it cannot stand.
function originSide(item, keywords) {
    if (item.keyword === undefined) return [item.px, item.fraction];
    return item.keyword in keywords ? [0, keywords[item.keyword]] : null;
}

// A transform-origin text: {text: as a browser reads it back, x, y: [pixels, fraction of the box]},
// or null for a text a browser refuses. The empty text is none: the box's centre.
function parseOrigin(value) {
    var text = String(value).trim();
    if (text === '') return { text: '', x: [0, 0.5], y: [0, 0.5] };
    var tokens = text.split(/\s+/);
    if (tokens.length > 3) return null;
    var items = tokens.map(originItem);
    if (items.some(function (item) { return !item; })) return null;
    var x = items[0], y = items.length > 1 ? items[1] : { keyword: 'center' };
    // A single vertical keyword, or a pair written vertical first, is read the other way round.
    if (items.length === 1 && (x.keyword === 'top' || x.keyword === 'bottom')) {
        y = x;
        x = { keyword: 'center' };
    } else if (items.length > 1 && x.keyword !== undefined && y.keyword !== undefined &&
               (x.keyword === 'top' || x.keyword === 'bottom' || y.keyword === 'left' || y.keyword === 'right')) {
        var swapped = x;
        x = y;
        y = swapped;
    }
    var depth = items[2];
    if (depth && (depth.keyword !== undefined || depth.fraction || /%$/.test(depth.text))) return null;
    var xSide = originSide(x, HORIZONTAL), ySide = originSide(y, VERTICAL);
    if (!xSide || !ySide) return null;
    var parts = [x, y].concat(depth ? [depth] : []).map(function (item) { return item.keyword || item.text; });
    return { text: parts.join(' '), x: xSide, y: ySide };
}

exports.parse = parse;
exports.parseOrigin = parseOrigin;
exports.scaleFactor = scaleFactor;

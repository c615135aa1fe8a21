// The transform and transform-origin texts a style takes, as a browser reads them: what the stage
// can show of them, the text they read back as, and a text no browser takes refused (null).

var NUMBER = '[+-]?(?:\\d+\\.?\\d*|\\.\\d+)(?:e[+-]?\\d+)?';
var NUMBER_ONLY = new RegExp('^' + NUMBER + '$', 'i');
var PERCENT_ONLY = new RegExp('^(' + NUMBER + ')%$', 'i');
var LENGTH_ONLY = new RegExp('^(' + NUMBER + ')(px|%)?$', 'i');
// One function with plain arguments; a list of functions is no single one.
var FUNCTION = /^\s*([a-z]+)\(([^()]*)\)\s*$/i;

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

// The factors of scale(), scaleX() and scaleY() by their count: [sx, sy], or null.
var SCALES = {
    scale: function (f) { return f.length === 1 ? [f[0], f[0]] : f.length === 2 ? f : null; },
    scalex: function (f) { return f.length === 1 ? [f[0], 1] : null; },
    scaley: function (f) { return f.length === 1 ? [1, f[0]] : null; }
};
var SCALE_NAMES = { scale: 'scale', scalex: 'scaleX', scaley: 'scaleY' };

// A transform text: {text: as a browser reads it back, args: setCanvasStyleTransform's arguments,
// or null where the stage shows none}, or null for a text a browser refuses. A function the stage
// does not know keeps its text and shows nothing, as before.
function parse(value) {
    var text = String(value).trim();
    if (text === '' || text.toLowerCase() === 'none') return { text: text.toLowerCase(), args: [1, 0, 0, 1, 0, 0] };
    if (text.indexOf('rotate(') === 0) {
        var degrees = parseInt(text.slice(7, text.indexOf('deg)')), 10);
        if (degrees < 0) degrees += 360;
        return { text: text, args: degrees % 180 !== 0 ? [0, 1, -1, 0, 0, 0] : null };
    }
    var call = FUNCTION.exec(text);
    var name = call ? call[1].toLowerCase() : '';
    if (name !== 'matrix' && !SCALES[name]) return { text: text, args: null };
    var items = call[2].split(',').map(function (item) { return item.trim(); });
    var numbers = items.map(name === 'matrix' ? function (item) { return NUMBER_ONLY.test(item) ? Number(item) : NaN; }
                                              : scaleFactor);
    if (numbers.some(function (n) { return !isFinite(n); })) return null;
    if (name === 'matrix') {
        if (numbers.length !== 6) return null;
        return { text: 'matrix(' + numbers.map(numberText).join(', ') + ')', args: numbers };
    }
    var factors = SCALES[name](numbers);
    if (!factors) return null;
    return {
        text: SCALE_NAMES[name] + '(' + numbers.map(numberText).join(', ') + ')',
        args: [factors[0], 0, 0, factors[1], 0, 0]
    };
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

// CSS colour texts to the engine's 0xRRGGBBAA numbers (a 32-bit pattern); anything unknown gives
// white with a warning. Names are the CSS ones in any letter case, and the functions take the
// blank-separated forms with "/ alpha", percentages and hue units, as a browser does.

var WHITE = 0xFFFFFFFF;

var NAMES = {
    aliceblue: 0xF0F8FFFF, antiquewhite: 0xFAEBD7FF, aqua: 0x00FFFFFF, aquamarine: 0x7FFFD4FF, azure: 0xF0FFFFFF,
    beige: 0xF5F5DCFF, bisque: 0xFFE4C4FF, black: 0x000000FF, blanchedalmond: 0xFFEBCDFF, blue: 0x0000FFFF,
    blueviolet: 0x8A2BE2FF, brown: 0xA52A2AFF, burlywood: 0xDEB887FF, cadetblue: 0x5F9EA0FF, chartreuse: 0x7FFF00FF,
    chocolate: 0xD2691EFF, coral: 0xFF7F50FF, cornflowerblue: 0x6495EDFF, cornsilk: 0xFFF8DCFF, crimson: 0xDC143CFF,
    cyan: 0x00FFFFFF, darkblue: 0x00008BFF, darkcyan: 0x008B8BFF, darkgoldenrod: 0xB8860BFF, darkgray: 0xA9A9A9FF,
    darkgreen: 0x006400FF, darkgrey: 0xA9A9A9FF, darkkhaki: 0xBDB76BFF, darkmagenta: 0x8B008BFF,
    darkolivegreen: 0x556B2FFF, darkorange: 0xFF8C00FF, darkorchid: 0x9932CCFF, darkred: 0x8B0000FF,
    darksalmon: 0xE9967AFF, darkseagreen: 0x8FBC8FFF, darkslateblue: 0x483D8BFF, darkslategray: 0x2F4F4FFF,
    darkslategrey: 0x2F4F4FFF, darkturquoise: 0x00CED1FF, darkviolet: 0x9400D3FF, deeppink: 0xFF1493FF,
    deepskyblue: 0x00BFFFFF, dimgray: 0x696969FF, dimgrey: 0x696969FF, dodgerblue: 0x1E90FFFF, firebrick: 0xB22222FF,
    floralwhite: 0xFFFAF0FF, forestgreen: 0x228B22FF, fuchsia: 0xFF00FFFF, gainsboro: 0xDCDCDCFF,
    ghostwhite: 0xF8F8FFFF, gold: 0xFFD700FF, goldenrod: 0xDAA520FF, gray: 0x808080FF, green: 0x008000FF,
    greenyellow: 0xADFF2FFF, grey: 0x808080FF, honeydew: 0xF0FFF0FF, hotpink: 0xFF69B4FF, indianred: 0xCD5C5CFF,
    indigo: 0x4B0082FF, ivory: 0xFFFFF0FF, khaki: 0xF0E68CFF, lavender: 0xE6E6FAFF, lavenderblush: 0xFFF0F5FF,
    lawngreen: 0x7CFC00FF, lemonchiffon: 0xFFFACDFF, lightblue: 0xADD8E6FF, lightcoral: 0xF08080FF,
    lightcyan: 0xE0FFFFFF, lightgoldenrodyellow: 0xFAFAD2FF, lightgray: 0xD3D3D3FF, lightgreen: 0x90EE90FF,
    lightgrey: 0xD3D3D3FF, lightpink: 0xFFB6C1FF, lightsalmon: 0xFFA07AFF, lightseagreen: 0x20B2AAFF,
    lightskyblue: 0x87CEFAFF, lightslategray: 0x778899FF, lightslategrey: 0x778899FF, lightsteelblue: 0xB0C4DEFF,
    lightyellow: 0xFFFFE0FF, lime: 0x00FF00FF, limegreen: 0x32CD32FF, linen: 0xFAF0E6FF, magenta: 0xFF00FFFF,
    maroon: 0x800000FF, mediumaquamarine: 0x66CDAAFF, mediumblue: 0x0000CDFF, mediumorchid: 0xBA55D3FF,
    mediumpurple: 0x9370DBFF, mediumseagreen: 0x3CB371FF, mediumslateblue: 0x7B68EEFF, mediumspringgreen: 0x00FA9AFF,
    mediumturquoise: 0x48D1CCFF, mediumvioletred: 0xC71585FF, midnightblue: 0x191970FF, mintcream: 0xF5FFFAFF,
    mistyrose: 0xFFE4E1FF, moccasin: 0xFFE4B5FF, navajowhite: 0xFFDEADFF, navy: 0x000080FF, oldlace: 0xFDF5E6FF,
    olive: 0x808000FF, olivedrab: 0x6B8E23FF, orange: 0xFFA500FF, orangered: 0xFF4500FF, orchid: 0xDA70D6FF,
    palegoldenrod: 0xEEE8AAFF, palegreen: 0x98FB98FF, paleturquoise: 0xAFEEEEFF, palevioletred: 0xDB7093FF,
    papayawhip: 0xFFEFD5FF, peachpuff: 0xFFDAB9FF, peru: 0xCD853FFF, pink: 0xFFC0CBFF, plum: 0xDDA0DDFF,
    powderblue: 0xB0E0E6FF, purple: 0x800080FF, rebeccapurple: 0x663399FF, red: 0xFF0000FF, rosybrown: 0xBC8F8FFF,
    royalblue: 0x4169E1FF, saddlebrown: 0x8B4513FF, salmon: 0xFA8072FF, sandybrown: 0xF4A460FF, seagreen: 0x2E8B57FF,
    seashell: 0xFFF5EEFF, sienna: 0xA0522DFF, silver: 0xC0C0C0FF, skyblue: 0x87CEEBFF, slateblue: 0x6A5ACDFF,
    slategray: 0x708090FF, slategrey: 0x708090FF, snow: 0xFFFAFAFF, springgreen: 0x00FF7FFF, steelblue: 0x4682B4FF,
    tan: 0xD2B48CFF, teal: 0x008080FF, thistle: 0xD8BFD8FF, tomato: 0xFF6347FF, turquoise: 0x40E0D0FF,
    violet: 0xEE82EEFF, wheat: 0xF5DEB3FF, white: 0xFFFFFFFF, whitesmoke: 0xF5F5F5FF, yellow: 0xFFFF00FF,
    yellowgreen: 0x9ACD32FF, transparent: 0x00000000
};

function clamp(value, low, high) {
    return value < low ? low : value > high ? high : value;
}

// The items of a colour function's body as a browser reads them: "a, b, c[, d]" (the legacy form,
// no "none") or "a b c[ / d]"; null for any other shape. A missing closing bracket at the end is
// taken, as a browser closes it; anything after the bracket is not.
var NUMBER_ITEM = /^[+-]?(?:\d+|\d*\.\d+)(?:e[+-]?\d+)?(?:%|deg|grad|rad|turn)?$/;
function functionItems(body) {
    var close = body.indexOf(')');
    if (close >= 0 && body.slice(close + 1).trim() !== '') return null;
    var inside = (close >= 0 ? body.slice(0, close) : body).trim();
    var items, legacy = inside.indexOf(',') >= 0;
    if (legacy) {
        items = inside.split(',').map(function (item) { return item.trim(); });
    } else {
        var parts = inside.split('/');
        if (parts.length > 2) return null;
        items = parts[0].trim().split(/\s+/);
        if (items.length !== 3) return null;
        if (parts.length === 2) items.push(parts[1].trim());
    }
    if (items.length < 3 || items.length > 4) return null;
    var valid = items.every(function (item) { return NUMBER_ITEM.test(item) || (!legacy && item === 'none'); });
    return valid ? { items: items, legacy: legacy } : null;
}

function hasUnit(item) {
    return /[a-z%]$/.test(item) && item !== 'none';
}

function isPercent(item) {
    return typeof item === 'string' && item.charAt(item.length - 1) === '%';
}

// A missing alpha is opaque; a percentage is of 1. Every channel is rounded to its byte, as a
// browser's (0.5 is 128).
function alphaOf(item) {
    if (item === undefined) return 255;
    if (item === 'none') return 0;
    var value = isPercent(item) ? Number(item.slice(0, -1)) / 100 : Number(item);
    return Math.round(255 * clamp(value, 0, 1)) & 0xFF;
}

// A number as it is, a percentage of 255.
function rgbChannel(item) {
    if (item === 'none') return 0;
    if (isPercent(item)) return Math.round(clamp(Number(item.slice(0, -1)), 0, 100) * 255 / 100) | 0;
    return Math.round(clamp(Number(item), 0, 255)) | 0;
}

// Saturation and lightness: a percentage, or a plain number of percent.
function percent(item) {
    if (item === 'none') return 0;
    return clamp(Number(isPercent(item) ? item.slice(0, -1) : item), 0, 100) / 100;
}

var TURN_UNITS = { deg: 360, grad: 400, rad: 2 * Math.PI, turn: 1 };

// The hue in turns (0..1), from degrees or the unit written.
function hueOf(item) {
    if (item === 'none') return 0;
    var unit = /(deg|grad|rad|turn)$/.exec(item);
    var turns = unit ? Number(item.slice(0, -unit[1].length)) / TURN_UNITS[unit[1]] : Number(item) / 360;
    return turns - Math.floor(turns);
}

function hueChannel(p, q, t) {
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    if (t < 1 / 6) return p + (q - p) * 6 * t;
    if (t < 1 / 2) return q;
    if (t < 2 / 3) return p + (q - p) * (2 / 3 - t) * 6;
    return p;
}

function pack(r, g, b, a) {
    return ((r << 24) | (g << 16) | (b << 8) | a) >>> 0;
}

function fromHex(digits) {
    if (!/^[0-9a-f]+$/.test(digits)) return null;
    if (digits.length === 3 || digits.length === 4) {
        var doubled = '';
        for (var i = 0; i < digits.length; i++) doubled += digits.charAt(i) + digits.charAt(i);
        digits = doubled;
    }
    if (digits.length === 6) return ((parseInt(digits, 16) << 8) | 255) >>> 0;
    if (digits.length === 8) return parseInt(digits, 16) >>> 0;
    return null;
}

// The legacy rgb() takes its three channels all as numbers or all as percentages, and an alpha
// that is a number or a percentage; the blank-separated form takes them mixed.
function rgbFrom(parsed) {
    var rgb = parsed.items;
    if (rgb.some(function (item) { return hasUnit(item) && !isPercent(item); })) return null;
    if (parsed.legacy && (isPercent(rgb[0]) !== isPercent(rgb[1]) || isPercent(rgb[0]) !== isPercent(rgb[2])))
        return null;
    return pack(rgbChannel(rgb[0]), rgbChannel(rgb[1]), rgbChannel(rgb[2]), alphaOf(rgb[3]));
}

// A hue is a number or an angle; saturation and lightness percentages (plain numbers too in the
// blank-separated form).
function hslFrom(parsed) {
    var hsl = parsed.items;
    if (isPercent(hsl[0]) || hsl.slice(1).some(function (item) { return hasUnit(item) && !isPercent(item); }))
        return null;
    if (parsed.legacy && !(isPercent(hsl[1]) && isPercent(hsl[2]))) return null;
    var h = hueOf(hsl[0]), s = percent(hsl[1]), l = percent(hsl[2]);
    var r = l, g = l, b = l;
    if (s !== 0) {
        var q = l < 0.5 ? l * (1 + s) : l + s - l * s, p = 2 * l - q;
        r = hueChannel(p, q, h + 1 / 3);
        g = hueChannel(p, q, h);
        b = hueChannel(p, q, h - 1 / 3);
    }
    return pack(Math.round(255 * r) | 0, Math.round(255 * g) | 0, Math.round(255 * b) | 0, alphaOf(hsl[3]));
}

var FUNCTIONS = { 'rgb(': rgbFrom, 'rgba(': rgbFrom, 'hsl(': hslFrom, 'hsla(': hslFrom };
// A canvas has no inherited colour of its own to take: a browser's default, black.
var CURRENT_COLOR = 0x000000FF;

function parseText(text) {
    var lower = text.trim().toLowerCase();
    if (lower.charAt(0) === '#') return fromHex(lower.slice(1));
    var open = /^[a-z]+\(/.exec(lower);
    if (open) {
        if (!FUNCTIONS.hasOwnProperty(open[0])) return null;
        var parsed = functionItems(lower.slice(open[0].length));
        return parsed ? FUNCTIONS[open[0]](parsed) : null;
    }
    if (lower === 'currentcolor') return CURRENT_COLOR;
    return NAMES.hasOwnProperty(lower) ? NAMES[lower] : null;
}

// The colour number of a CSS colour value, or null for one that is not a colour.
function tryParse(value) {
    var colour = null;
    if (typeof value === 'string' || value instanceof String) {
        try {
            colour = parseText(String(value));
        } catch (error) {
            console.error('parseColorString error: ' + value + ' (' + error.message + ')');
            colour = null;
        }
    }
    return colour === null || colour !== colour ? null : colour;
}
exports.tryParse = tryParse;

// The colour number of a CSS colour value.
exports.parse = function (value) {
    var colour = tryParse(value);
    if (colour === null) {
        console.warn('parseColorString failed: (' + value + ')');
        return WHITE;
    }
    return colour;
};

function hexByte(value) {
    return (value < 16 ? '0' : '') + value.toString(16);
}

// A colour number as a browser writes a colour back: '#rrggbb' when opaque, else 'rgba(r, g, b, a)'
// with alpha in two decimals when they give the same byte back, else in three.
exports.serialise = function (colour) {
    var r = colour >>> 24, g = colour >>> 16 & 0xFF, b = colour >>> 8 & 0xFF, a = colour & 0xFF;
    if (a === 255) return '#' + hexByte(r) + hexByte(g) + hexByte(b);
    var alpha = Number((a / 255).toFixed(2));
    if (alphaOf(String(alpha)) !== a) alpha = Number((a / 255).toFixed(3));
    return 'rgba(' + r + ', ' + g + ', ' + b + ', ' + alpha + ')';
};

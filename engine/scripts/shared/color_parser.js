// CSS colour texts to the engine's 0xRRGGBBAA numbers (a 32-bit pattern); anything unknown gives
// white with a warning.

var WHITE = 0xFFFFFFFF;

var NAMES = {
    aqua: 0x00FFFFFF, black: 0x000000FF, blue: 0x0000FFFF, fuchsia: 0xFF00FFFF, gray: 0x808080FF,
    green: 0x008000FF, lime: 0x00FF00FF, maroon: 0x800000FF, navy: 0x000080FF, olive: 0x808000FF,
    orange: 0xFFA500FF, purple: 0x800080FF, red: 0xFF0000FF, silver: 0xC0C0C0FF, teal: 0x008080FF,
    white: 0xFFFFFFFF, yellow: 0xFFFF00FF
};

function clamp(value, low, high) {
    return value < low ? low : value > high ? high : value;
}

// The items between the brackets of "name(a, b, c)", blanks removed.
function functionItems(text) {
    return text.replace(/\s/g, '').replace(')', '').split(',');
}

function alphaOf(items, withAlpha) {
    if (!withAlpha) return 255;
    return (255 * clamp(Number(items[3]), 0, 1)) & 0xFF;
}

function percent(item) {
    if (typeof item !== 'string' || item.charAt(item.length - 1) !== '%') throw new Error('wrong format');
    return clamp(Number(item.slice(0, -1)), 0, 100) / 100;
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

function parseText(text) {
    var lower = text.toLowerCase();
    if (lower.charAt(0) === '#') return fromHex(lower.slice(1));
    var withAlpha = lower.indexOf('rgba(') === 0;
    if (withAlpha || lower.indexOf('rgb(') === 0) {
        var rgb = functionItems(lower.slice(withAlpha ? 5 : 4));
        return pack(clamp(Number(rgb[0]), 0, 255) | 0, clamp(Number(rgb[1]), 0, 255) | 0,
                    clamp(Number(rgb[2]), 0, 255) | 0, alphaOf(rgb, withAlpha));
    }
    withAlpha = lower.indexOf('hsla(') === 0;
    if (withAlpha || lower.indexOf('hsl(') === 0) {
        var hsl = functionItems(lower.slice(withAlpha ? 5 : 4));
        var h = clamp(Number(hsl[0]), 0, 360) / 360, s = percent(hsl[1]), l = percent(hsl[2]);
        var r = l, g = l, b = l;
        if (s !== 0) {
            var q = l < 0.5 ? l * (1 + s) : l + s - l * s, p = 2 * l - q;
            r = hueChannel(p, q, h + 1 / 3);
            g = hueChannel(p, q, h);
            b = hueChannel(p, q, h - 1 / 3);
        }
        return pack((255 * r) | 0, (255 * g) | 0, (255 * b) | 0, alphaOf(hsl, withAlpha));
    }
    return NAMES.hasOwnProperty(text) ? NAMES[text] : null;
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
// with the fewest decimals of alpha that parse back to the same byte.
exports.serialise = function (colour) {
    var r = colour >>> 24, g = colour >>> 16 & 0xFF, b = colour >>> 8 & 0xFF, a = colour & 0xFF;
    if (a === 255) return '#' + hexByte(r) + hexByte(g) + hexByte(b);
    var alpha = Number((a / 255).toFixed(2));
    if (alphaOf([0, 0, 0, alpha], true) !== a) alpha = Number((a / 255).toFixed(3));
    return 'rgba(' + r + ', ' + g + ', ' + b + ', ' + alpha + ')';
};

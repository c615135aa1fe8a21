// calc() lengths as a browser reads them: sums and differences of lengths, products and quotients
// by plain numbers, in brackets to any depth, folded to one amount per unit and written back in a
// browser's form (calc(50vw - 10px) reads back calc(-10px + 50vw)). What no browser takes (no
// spaces around + or -, a length times a length, a plain number for a length) and a division by
// 0 are refused.

// CSS pixels per absolute unit: these fold into px, as a browser folds them.
var PX_PER_UNIT = require('shared/css_units').PX_PER_UNIT;
// The other units a length may have: of the window, of the font, a percentage; '' a plain number.
var OTHER_UNITS = { '': true, '%': true, vw: true, vh: true, vmin: true, vmax: true, em: true, rem: true };
var TOKEN = /\s+|[()*/]|[+-](?=\s)|[+-]?(?:\d+\.?\d*|\.\d+)(?:e[+-]?\d+)?(?:%|[a-z][a-z0-9-]*)?|./gi;
var NUMBER = /^([+-]?(?:\d+\.?\d*|\.\d+)(?:e[+-]?\d+)?)(%|[a-z][a-z0-9-]*)?$/i;
// Deeper brackets than any page writes are refused before they cost a deep recursion.
var MAX_DEPTH = 32;

function numberText(value) {
    return String(Number(value.toPrecision(6)));
}

// An amount: {unit: coefficient}, '' the unit of a plain number.
function isNumber(amount) {
    var units = Object.keys(amount);
    return units.length === 1 && units[0] === '';
}

function add(a, b, sign) {
    if (isNumber(a) !== isNumber(b)) return null;
    var sum = {};
    Object.keys(a).forEach(function (unit) { sum[unit] = a[unit]; });
    Object.keys(b).forEach(function (unit) { sum[unit] = (sum[unit] || 0) + sign * b[unit]; });
    return sum;
}

function scale(amount, factor) {
    var scaled = {};
    Object.keys(amount).forEach(function (unit) { scaled[unit] = amount[unit] * factor; });
    return scaled;
}

// A recursive-descent reading of the tokens (no spaces), or null.
function Reader(tokens, endless) {
    this.tokens = tokens;
    this.at = 0;
    this.endless = endless;
}
Reader.prototype.peek = function () { return this.tokens[this.at]; };
Reader.prototype.sum = function (depth) {
    if (depth > MAX_DEPTH) return null;
    var total = this.product(depth);
    while (total && (this.peek() === '+' || this.peek() === '-')) {
        var sign = this.tokens[this.at++] === '+' ? 1 : -1;
        var next = this.product(depth);
        total = next ? add(total, next, sign) : null;
    }
    return total;
};
Reader.prototype.product = function (depth) {
    var total = this.value(depth);
    while (total && (this.peek() === '*' || this.peek() === '/')) {
        var divide = this.tokens[this.at++] === '/';
        var next = this.value(depth);
        if (!next) return null;
        if (divide) {
            if (!isNumber(next) || (next[''] === 0 && !this.endless)) return null;
            total = scale(total, 1 / next['']);
        } else if (isNumber(next)) {
            total = scale(total, next['']);
        } else {
            total = isNumber(total) ? scale(next, total['']) : null;
        }
    }
    return total;
};
Reader.prototype.value = function (depth) {
    var token = this.tokens[this.at++];
    if (token === '(' || (token && token.toLowerCase() === 'calc(')) {
        var inner = this.sum(depth + 1);
        return inner && this.tokens[this.at++] === ')' ? inner : null;
    }
    var number = token ? NUMBER.exec(token) : null;
    if (!number) return null;
    var unit = (number[2] || '').toLowerCase(), value = Number(number[1]);
    var amount = {};
    if (PX_PER_UNIT[unit] !== undefined) amount.px = value * PX_PER_UNIT[unit];
    else if (OTHER_UNITS[unit]) amount[unit] = value;
    else return null;
    return amount;
};

// Splits "calc(...)" into tokens without spaces; a + or - must have spaces around it (a sign
// glued to a number is that number's), so "50vw-10px" is one token, a unit no browser knows.
function tokens(text) {
    var list = [];
    var body = text.slice(5, -1);
    var found = body.match(TOKEN) || [];
    for (var i = 0; i < found.length; ++i) {
        if (/^\s+$/.test(found[i])) continue;
        // An operator needs a space before it as well.
        if ((found[i] === '+' || found[i] === '-') && !/\s$/.test(found[i - 1] || '')) return null;
        list.push(found[i]);
    }
    return ['calc('].concat(list, [')']);
}

// A calc() text: {amount: {unit: coefficient} (px for absolute units), text: as a browser reads
// it back}, or null: not calc(), or one a browser refuses (a plain number is no length). With
// `endless`, for a property a browser clamps (a font size), a division by 0 or a number past a
// double is an endless amount rather than a refusal.
function parse(value, endless) {
    var text = String(value).trim();
    if (!/^calc\(.*\)$/i.test(text)) return null;
    var list = tokens(text);
    if (!list) return null;
    var reader = new Reader(list, endless === true);
    var amount = reader.value(0);
    if (!amount || reader.at !== list.length || isNumber(amount)) return null;
    var units = Object.keys(amount).filter(function (unit) {
        return isFinite(amount[unit]) || (endless === true && !isNaN(amount[unit]));
    });
    if (units.length !== Object.keys(amount).length) return null;
    // A percentage first, then the units in the alphabet's order, as a browser writes them.
    units.sort(function (a, b) { return a === '%' ? -1 : b === '%' ? 1 : a < b ? -1 : a > b ? 1 : 0; });
    var written = units.map(function (unit, index) {
        var coefficient = amount[unit];
        var term = numberText(index === 0 ? coefficient : Math.abs(coefficient)) + unit;
        return index === 0 ? term : (coefficient < 0 ? ' - ' : ' + ') + term;
    });
    return { amount: amount, text: 'calc(' + written.join('') + ')' };
}

exports.parse = parse;

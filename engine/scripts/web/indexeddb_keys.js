// IndexedDB keys as a browser orders them, and the members a key path names in a value.

// Kinds in key order.
var NUMBER = 0, DATE = 1, STRING = 2, BINARY = 3, ARRAY = 4;
// Arrays nested deeper than this are no key (a cycle is one such).
var MAX_ARRAY_DEPTH = 64;

// A key the stores can keep: a text or a number other than NaN.
function isKey(key) {
    return typeof key === 'string' || (typeof key === 'number' && key === key);
}

// The kind of a value's outer form; -1 for what can never be a key.
function kindOf(value) {
    if (typeof value === 'number') return value === value ? NUMBER : -1;
    if (typeof value === 'string') return STRING;
    if (value instanceof Date) return value.getTime() === value.getTime() ? DATE : -1;
    if (value instanceof ArrayBuffer || ArrayBuffer.isView(value)) return BINARY;
    if (Array.isArray(value)) return ARRAY;
    return -1;
}

function isValidKey(value, depth) {
    var kind = kindOf(value);
    if (kind !== ARRAY) return kind >= 0;
    if (depth >= MAX_ARRAY_DEPTH) return false;
    for (var i = 0; i < value.length; ++i) {
        if (!isValidKey(value[i], depth + 1)) return false;
    }
    return true;
}

function bytesOf(value) {
    if (value instanceof ArrayBuffer) return new Uint8Array(value);
    return new Uint8Array(value.buffer, value.byteOffset, value.byteLength);
}

function compareBytes(a, b) {
    var x = bytesOf(a), y = bytesOf(b);
    var length = Math.min(x.length, y.length);
    for (var i = 0; i < length; ++i) {
        if (x[i] !== y[i]) return x[i] < y[i] ? -1 : 1;
    }
    return x.length === y.length ? 0 : x.length < y.length ? -1 : 1;
}

// -1, 0 or 1 in key order: numbers, dates, texts (by UTF-16 code unit), binaries (by byte), arrays
// (member by member, a proper prefix first).
function compareKeys(a, b) {
    var kindA = kindOf(a), kindB = kindOf(b);
    if (kindA !== kindB) return kindA < kindB ? -1 : 1;
    if (kindA === ARRAY) {
        var length = Math.min(a.length, b.length);
        for (var i = 0; i < length; ++i) {
            var order = compareKeys(a[i], b[i]);
            if (order !== 0) return order;
        }
        return a.length === b.length ? 0 : a.length < b.length ? -1 : 1;
    }
    if (kindA === BINARY) return compareBytes(a, b);
    if (kindA === DATE) {
        a = a.getTime();
        b = b.getTime();
    }
    return a < b ? -1 : a > b ? 1 : 0;
}

// The member a key path names: 'a.b' is member b of member a; undefined where one is missing.
function valueAtKeyPath(value, keyPath) {
    var names = String(keyPath).split('.');
    for (var i = 0; i < names.length; ++i) {
        if (value === null || value === undefined) return undefined;
        value = value[names[i]];
    }
    return value;
}

// Puts a generated key where the key path names it, making the objects missing on the way; false
// (the value unchanged) where a member on the way is not an object. With `dryRun` only answers.
function putAtKeyPath(value, keyPath, key, dryRun) {
    var names = String(keyPath).split('.');
    var holder = value;
    for (var i = 0; i < names.length - 1; ++i) {
        if (holder === null || typeof holder !== 'object') return false;
        var next = holder[names[i]];
        if (next === undefined) break;
        holder = next;
    }
    if (holder === null || typeof holder !== 'object') return false;
    if (dryRun) return true;
    holder = value;
    for (var j = 0; j < names.length - 1; ++j) {
        if (holder[names[j]] === undefined) holder[names[j]] = {};
        holder = holder[names[j]];
    }
    holder[names[names.length - 1]] = key;
    return true;
}

exports.isKey = isKey;
exports.isValidKey = function (value) { return isValidKey(value, 0); };
exports.compareKeys = compareKeys;
exports.valueAtKeyPath = valueAtKeyPath;
exports.putAtKeyPath = putAtKeyPath;

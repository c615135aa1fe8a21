// The text an IndexedDB value kept whole is stored as, and the value back from it, as a browser's
// structured clone keeps it.

function cloneError() {
    var message = 'The value could not be cloned.';
    if (typeof window.DOMException === 'function') return new window.DOMException(message, 'DataCloneError');
    var error = new Error(message);
    error.name = 'DataCloneError';
    return error;
}

// A whole value's text: this mark, then JSON in which what JSON cannot hold (a Date, a typed array,
// an ArrayBuffer, a Map, a Set, undefined, NaN, the infinities, -0) is an object {"$": kind, "v": ...};
// an object of the value's own that has a "$" member is wrapped as {"$": "Object", "v": ...}. Texts
// without the mark are plain JSON, as values were kept before.
var CLONE_MARK = '\u0001clone:';
var TYPED_ARRAYS = ['Int8Array', 'Uint8Array', 'Uint8ClampedArray', 'Int16Array', 'Uint16Array', 'Int32Array',
    'Uint32Array', 'Float32Array', 'Float64Array'];

function bytesToBase64(bytes) {
    var text = '';
    for (var i = 0; i < bytes.length; i += 0x8000) {
        text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return window.btoa(text);
}
function base64ToBytes(text) {
    var binary = window.atob(typeof text === 'string' ? text : '');
    var bytes = new Uint8Array(binary.length);
    for (var i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    return bytes;
}

// The value as JSON can hold it. seen guards against cycles, which a clone of this store cannot
// keep: they throw DataCloneError, as a value that cannot be cloned does in a browser.
function encodeClone(value, seen) {
    if (value === undefined) return { $: 'undefined' };
    if (typeof value === 'number') {
        if (value !== value || value === Infinity || value === -Infinity || (value === 0 && 1 / value < 0)) {
            return { $: 'Number', v: String(value === 0 ? '-0' : value) };
        }
        return value;
    }
    if (value === null || typeof value !== 'object') {
        if (typeof value === 'function' || typeof value === 'symbol') {
            throw cloneError();
        }
        return value;
    }
    if (seen.indexOf(value) >= 0) throw cloneError();
    var kind = Object.prototype.toString.call(value).slice(8, -1);
    if (kind === 'Date') return { $: 'Date', v: String(value.getTime()) };
    if (kind === 'ArrayBuffer') return { $: 'ArrayBuffer', v: bytesToBase64(new Uint8Array(value)) };
    if (TYPED_ARRAYS.indexOf(kind) >= 0) {
        return { $: kind, v: bytesToBase64(new Uint8Array(value.buffer, value.byteOffset, value.byteLength)) };
    }
    seen.push(value);
    var out;
    if (kind === 'Map' || kind === 'Set') {
        out = { $: kind, v: [] };
        value.forEach(function (item, key) {
            out.v.push(kind === 'Map' ? [encodeClone(key, seen), encodeClone(item, seen)] : encodeClone(item, seen));
        });
    } else if (Array.isArray(value)) {
        out = [];
        for (var i = 0; i < value.length; ++i) out.push(encodeClone(value[i], seen));
    } else {
        out = {};
        for (var name in value) {
            if (Object.prototype.hasOwnProperty.call(value, name)) out[name] = encodeClone(value[name], seen);
        }
        if (Object.prototype.hasOwnProperty.call(value, '$')) out = { $: 'Object', v: out };
    }
    seen.pop();
    return out;
}

function decodeClone(value) {
    if (value === null || typeof value !== 'object') return value;
    var i;
    if (Array.isArray(value)) {
        for (i = 0; i < value.length; ++i) value[i] = decodeClone(value[i]);
        return value;
    }
    var kind = value.$;
    if (typeof kind !== 'string') {
        for (var name in value) value[name] = decodeClone(value[name]);
        return value;
    }
    var v = value.v;
    if (kind === 'undefined') return undefined;
    if (kind === 'Number') return v === '-0' ? -0 : Number(v);
    if (kind === 'Date') return new Date(Number(v));
    if (kind === 'ArrayBuffer') return base64ToBytes(v).buffer;
    if (TYPED_ARRAYS.indexOf(kind) >= 0) {
        var bytes = base64ToBytes(v);
        var Typed = window[kind];
        var size = Typed.BYTES_PER_ELEMENT;
        return new Typed(bytes.buffer, 0, Math.floor(bytes.length / size));
    }
    var list = Array.isArray(v) ? v : [];
    if (kind === 'Map') {
        var map = new Map();
        for (i = 0; i < list.length; ++i) {
            if (Array.isArray(list[i])) map.set(decodeClone(list[i][0]), decodeClone(list[i][1]));
        }
        return map;
    }
    if (kind === 'Set') {
        var set = new Set();
        for (i = 0; i < list.length; ++i) set.add(decodeClone(list[i]));
        return set;
    }
    if (kind === 'Object' && v !== null && typeof v === 'object') {
        for (var member in v) v[member] = decodeClone(v[member]);
        return v;
    }
    return value;
}

function parseJson(text) {
    try {
        return JSON.parse(text);
    } catch (e) {
        return undefined;
    }
}

// The text a value is kept as; throws DataCloneError for a value that cannot be kept.
exports.textOfValue = function (value) {
    return CLONE_MARK + JSON.stringify(encodeClone(value, []));
};
// The value of a kept text, of this kind or plain JSON; undefined when it does not parse.
exports.valueOfText = function (text) {
    if (text.lastIndexOf(CLONE_MARK, 0) !== 0) return parseJson(text);
    var parsed = parseJson(text.slice(CLONE_MARK.length));
    return parsed === undefined ? undefined : decodeClone(parsed);
};


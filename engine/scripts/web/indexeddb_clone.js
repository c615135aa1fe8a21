// The text an IndexedDB value kept whole is stored as, and the value back from it, as a browser's
// structured clone keeps it.

function cloneError() {
    var message = 'The value could not be cloned.';
    if (typeof window.DOMException === 'function') return new window.DOMException(message, 'DataCloneError');
    var error = new Error(message);
    error.name = 'DataCloneError';
    return error;
}

// A whole value's text: this mark, then JSON in which what JSON cannot hold (a Date, a RegExp, a
// Blob, a typed array, an ArrayBuffer, a Map, a Set, a Boolean, Number or String object, undefined,
// NaN, the infinities, -0, a reference met before) is an object {"$": kind, "v": ...};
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
    var binary = '';
    try {
        binary = window.atob(typeof text === 'string' ? text : '');
    } catch (ignored) {
        // A kept text spoilt on disk reads as no bytes, as it did before atob refused it.
    }
    var bytes = new Uint8Array(binary.length);
    for (var i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    return bytes;
}

// How deep a value may nest and how many objects and bytes it may hold: beyond them it is refused
// as a value that cannot be cloned, before the recursion or the text can grow without bound.
var MAX_DEPTH = 1000;
var MAX_OBJECTS = 1 << 20;
var MAX_BYTES = 256 * 1024 * 1024;

// The value as JSON can hold it. Every object is numbered in the order it is first met; a later
// reference to one is {"$": "Ref", "v": its number}, so that cycles and shared members come back
// as they were put. A hole of an array is {"$": "Hole"}.
function encodeClone(value, state, depth) {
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
        if (typeof value === 'string') state.bytes += value.length;
        if (state.bytes > MAX_BYTES) throw cloneError();
        return value;
    }
    var at = state.seen.get(value);
    if (at !== undefined) return { $: 'Ref', v: at };
    if (depth > MAX_DEPTH || state.seen.size >= MAX_OBJECTS) throw cloneError();
    state.seen.set(value, state.seen.size);
    var kind = Object.prototype.toString.call(value).slice(8, -1);
    var bytes = null;
    var out;
    if (kind === 'Date') return { $: 'Date', v: String(value.getTime()) };
    if (kind === 'RegExp') return { $: 'RegExp', v: value.source, f: value.flags };
    if (kind === 'Boolean') return { $: 'BooleanObject', v: value.valueOf() };
    if (kind === 'Number') return { $: 'NumberObject', v: String(value.valueOf()) };
    if (kind === 'String') return { $: 'StringObject', v: value.valueOf() };
    if (kind === 'ArrayBuffer') bytes = new Uint8Array(value);
    else if (TYPED_ARRAYS.indexOf(kind) >= 0) bytes = new Uint8Array(value.buffer, value.byteOffset, value.byteLength);
    else if (typeof window.Blob === 'function' && value instanceof window.Blob && value.data instanceof ArrayBuffer) {
        bytes = new Uint8Array(value.data);
        kind = 'Blob';
    }
    if (bytes) {
        state.bytes += bytes.length;
        if (state.bytes > MAX_BYTES) throw cloneError();
        out = { $: kind, v: bytesToBase64(bytes) };
        if (kind === 'Blob') out.t = String(value.type);
        return out;
    }
    if (kind === 'Map' || kind === 'Set') {
        out = { $: kind, v: [] };
        value.forEach(function (item, key) {
            out.v.push(kind === 'Map' ? [encodeClone(key, state, depth + 1), encodeClone(item, state, depth + 1)]
                                      : encodeClone(item, state, depth + 1));
        });
    } else if (Array.isArray(value)) {
        out = [];
        for (var i = 0; i < value.length; ++i) {
            out.push(i in value ? encodeClone(value[i], state, depth + 1) : { $: 'Hole' });
        }
    } else {
        out = {};
        for (var name in value) {
            if (Object.prototype.hasOwnProperty.call(value, name)) out[name] = encodeClone(value[name], state, depth + 1);
        }
        if (Object.prototype.hasOwnProperty.call(value, '$')) out = { $: 'Object', v: out };
    }
    return out;
}

// Numbers objects as encodeClone met them (made, the container before its members), so that a
// "Ref" finds its object; a stored text deeper than a value may nest is left as it is.
function decodeClone(value, objects, depth) {
    if (value === null || typeof value !== 'object' || depth > MAX_DEPTH) return value;
    var i;
    if (Array.isArray(value)) {
        objects.push(value);
        for (i = 0; i < value.length; ++i) {
            var item = value[i];
            if (item !== null && typeof item === 'object' && item.$ === 'Hole') delete value[i];
            else value[i] = decodeClone(item, objects, depth + 1);
        }
        return value;
    }
    var kind = value.$;
    if (typeof kind !== 'string') {
        objects.push(value);
        for (var name in value) value[name] = decodeClone(value[name], objects, depth + 1);
        return value;
    }
    var v = value.v;
    if (kind === 'undefined') return undefined;
    if (kind === 'Number') return v === '-0' ? -0 : Number(v);
    if (kind === 'Ref') return typeof v === 'number' && v >= 0 && v < objects.length ? objects[v] : undefined;
    var made = decodeObject(kind, value);
    if (made !== undefined) {
        objects.push(made);
        return made;
    }
    var list = Array.isArray(v) ? v : [];
    if (kind === 'Map') {
        var map = new Map();
        objects.push(map);
        for (i = 0; i < list.length; ++i) {
            if (Array.isArray(list[i])) {
                map.set(decodeClone(list[i][0], objects, depth + 1), decodeClone(list[i][1], objects, depth + 1));
            }
        }
        return map;
    }
    if (kind === 'Set') {
        var set = new Set();
        objects.push(set);
        for (i = 0; i < list.length; ++i) set.add(decodeClone(list[i], objects, depth + 1));
        return set;
    }
    if (kind === 'Object' && v !== null && typeof v === 'object') {
        objects.push(v);
        for (var member in v) v[member] = decodeClone(v[member], objects, depth + 1);
        return v;
    }
    return value;
}

// The object of a kind without members of its own; undefined for the other kinds.
function decodeObject(kind, value) {
    var v = value.v;
    if (kind === 'Date') return new Date(Number(v));
    if (kind === 'RegExp') {
        try {
            return new RegExp(String(v), typeof value.f === 'string' ? value.f : '');
        } catch (e) {
            return new RegExp('');
        }
    }
    if (kind === 'BooleanObject') return new Boolean(v === true);
    if (kind === 'NumberObject') return new Number(Number(v));
    if (kind === 'StringObject') return new String(typeof v === 'string' ? v : '');
    if (kind === 'ArrayBuffer') return base64ToBytes(v).buffer;
    if (kind === 'Blob' && typeof window.Blob === 'function') {
        return new window.Blob([base64ToBytes(v)], { type: typeof value.t === 'string' ? value.t : '' });
    }
    if (TYPED_ARRAYS.indexOf(kind) >= 0) {
        var bytes = base64ToBytes(v);
        var Typed = window[kind];
        var size = Typed.BYTES_PER_ELEMENT;
        return new Typed(bytes.buffer, 0, Math.floor(bytes.length / size));
    }
    return undefined;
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
    return CLONE_MARK + JSON.stringify(encodeClone(value, { seen: new Map(), bytes: 0 }, 0));
};
// The value of a kept text, of this kind or plain JSON; undefined when it does not parse.
exports.valueOfText = function (text) {
    if (text.lastIndexOf(CLONE_MARK, 0) !== 0) return parseJson(text);
    var parsed = parseJson(text.slice(CLONE_MARK.length));
    return parsed === undefined ? undefined : decodeClone(parsed, [], 0);
};


// larch_native.encodeArgs: the arguments of a console call turned into a JSON-ready structure
// {a, o} for the in-game console view: a holds the encoded arguments, o the records of the objects
// met (at most 100 per call).

// Kept at load: the mini-game adapter removes the global before the game runs.
var larch_native = window.larch_native;

var MAX_RECORDS = 100;

var typedArrayTags = [
    ['Int8Array', 31], ['Uint8Array', 32], ['Uint8ClampedArray', 33], ['Int16Array', 34],
    ['Uint16Array', 35], ['Int32Array', 36], ['Uint32Array', 37], ['Float32Array', 38],
    ['Float64Array', 39]
];

function kindOf(value) {
    return Object.prototype.toString.call(value).slice(8, -1);
}

function constructorName(value) {
    try {
        var constructor = value.constructor;
        return constructor && typeof constructor.name === 'string' ? constructor.name : '';
    } catch (error) {
        return '';
    }
}

function Encoder() {
    this.records = [];
    this.memo = new Map();
}

Encoder.prototype.encode = function (value) {
    switch (typeof value) {
    case 'undefined': return { t: 0 };
    case 'boolean':
    case 'number':
    case 'string': return value;
    case 'function': return { t: 4, v: value.name };
    case 'bigint': return { t: 7, v: value.toString() };
    case 'symbol': return { t: 8, v: Symbol.keyFor(value) };
    case 'object':
        if (value === null) return null;
        return this.reference(value);
    default: return { t: -1, v: String(value) };
    }
};

Encoder.prototype.reference = function (object) {
    var known = this.memo.get(object);
    if (known) return known;
    if (this.records.length >= MAX_RECORDS) return -1;
    var ref = { t: 6, v: this.records.length };
    var record = {};
    this.records.push(record);
    this.memo.set(object, ref);
    this.fill(record, object);
    return ref;
};

// Reads a member; a read that throws gives its message as text.
Encoder.prototype.member = function (object, key) {
    var value;
    try {
        value = object[key];
    } catch (error) {
        return '[Exception: ' + (error && error.message !== undefined ? error.message : String(error)) + ']';
    }
    return this.encode(value);
};

Encoder.prototype.fill = function (record, object) {
    var kind = kindOf(object);
    var properties = {};
    var any = false;
    var key;
    if (kind === 'String') {
        record.t = 3;
        record.v = String.prototype.valueOf.call(object);
        var names = Object.keys(object);
        for (var i = 0; i < names.length; ++i) {
            var descriptor = Object.getOwnPropertyDescriptor(object, names[i]);
            if (!descriptor || !descriptor.writable) continue;
            properties[names[i]] = this.member(object, names[i]);
            any = true;
        }
        if (any) record.p = properties;
        return;
    }
    this.describe(record, object, kind);
    for (key in object) {
        properties[key] = this.member(object, key);
        any = true;
    }
    if (any) record.p = properties;
};

Encoder.prototype.describe = function (record, object, kind) {
    if (kind === 'Number') { record.t = 2; record.v = Number.prototype.valueOf.call(object); return; }
    if (kind === 'Boolean') { record.t = 1; record.v = Boolean.prototype.valueOf.call(object); return; }
    if (object instanceof Error) {
        record.t = 20;
        record.n = constructorName(object);
        record.m = object.message;
        record.s = object.stack;
        return;
    }
    if (kind === 'Date') { record.t = 4; record.v = Date.prototype.getTime.call(object); return; }
    if (kind === 'RegExp') { record.t = 5; record.s = object.source; record.f = object.flags; return; }
    if (Array.isArray(object)) { record.t = 10; record.l = object.length; return; }
    if (kind === 'ArrayBuffer') { record.t = 30; record.l = object.byteLength; return; }
    for (var i = 0; i < typedArrayTags.length; ++i) {
        if (kind === typedArrayTags[i][0]) { record.t = typedArrayTags[i][1]; record.l = object.length; return; }
    }
    if (kind === 'DataView') { record.t = 40; return; }
    if (kind === 'Set') { record.t = 11; record.s = object.size; return; }
    if (kind === 'Map') { record.t = 12; record.s = object.size; return; }
    if (kind === 'WeakSet') { record.t = 13; return; }
    if (kind === 'WeakMap') { record.t = 14; return; }
    var name = constructorName(object);
    if (name && name !== 'Object') record.n = name;
};

function encodeArgs() {
    var encoder = new Encoder();
    var encoded = [];
    for (var i = 0; i < arguments.length; ++i) encoded.push(encoder.encode(arguments[i]));
    var result = { a: encoded };
    if (encoder.records.length !== 0) result.o = encoder.records;
    return result;
}

function install() {
    larch_native.encodeArgs = encodeArgs;
}

exports.encodeArgs = encodeArgs;
exports.install = install;

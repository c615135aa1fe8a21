// Blob: the concatenated bytes of its parts, with a type; XMLHttpRequest sends them. Pages read
// them back with slice, text and arrayBuffer, or a FileReader.
var utf8 = require('shared/utf8');
var events = require('shared/events');
var oop = require('shared/oop');

// The bytes a part contributes: any part that is no buffer, view or Blob is taken as its text,
// as a browser takes it (5 is "5", {} "[object Object]").
function partBytes(part) {
    if (part instanceof ArrayBuffer) return new Uint8Array(part);
    if (ArrayBuffer.isView(part)) return new Uint8Array(part.buffer, part.byteOffset, part.byteLength);
    if (part instanceof Blob) return new Uint8Array(part.data instanceof ArrayBuffer ? part.data : 0);
    if (typeof part === 'symbol') {
        throw new TypeError("Failed to construct 'Blob': Cannot convert a Symbol value to a string");
    }
    return utf8.textBytes(String(part));
}

// The parts as a browser takes them: none, or any iterable object (an array, a Set, a String
// object); anything else is no sequence of parts.
function partList(parts) {
    if (parts === undefined || Array.isArray(parts)) return parts || [];
    var refused = "Failed to construct 'Blob': ";
    if (parts === null || (typeof parts !== 'object' && typeof parts !== 'function'))
        throw new TypeError(refused + 'The provided value cannot be converted to a sequence.');
    var iterator = parts[Symbol.iterator];
    if (iterator === undefined || iterator === null)
        throw new TypeError(refused + 'The object must have a callable @@iterator property.');
    if (typeof iterator !== 'function') throw new TypeError(refused + '@@iterator must be a callable.');
    return Array.from(parts);
}

function Blob(parts, options) {
    var pieces = [];
    var total = 0;
    var list = partList(parts);
    for (var i = 0; i < list.length; ++i) {
        var bytes = partBytes(list[i]);
        pieces.push(bytes);
        total += bytes.length;
    }
    var data = new Uint8Array(total);
    var at = 0;
    for (var j = 0; j < pieces.length; ++j) {
        data.set(pieces[j], at);
        at += pieces[j].length;
    }
    this.type = options && options.type !== undefined ? options.type : '';
    this.data = data.buffer;
    this.size = total;
}

// A position of slice: negative ones count from the end; both are clamped to the data.
function slicePosition(value, size, fallback) {
    if (value === undefined) return fallback;
    var n = Math.trunc(Number(value)) || 0;
    return n < 0 ? Math.max(size + n, 0) : Math.min(n, size);
}
Blob.prototype.slice = function (start, end, contentType) {
    var bytes = new Uint8Array(this.data);
    var from = slicePosition(start, bytes.length, 0);
    var to = slicePosition(end, bytes.length, bytes.length);
    var part = new Blob([bytes.subarray(from, Math.max(from, to))]);
    part.type = contentType === undefined ? '' : String(contentType);
    return part;
};
Blob.prototype.text = function () {
    var data = this.data;
    return new window.Promise(function (resolve) { resolve(utf8.decode(new Uint8Array(data))); });
};
Blob.prototype.arrayBuffer = function () {
    var data = this.data;
    return new window.Promise(function (resolve) { resolve(data.slice(0)); });
};
if (typeof Symbol === 'function' && Symbol.toStringTag) Blob.prototype[Symbol.toStringTag] = 'Blob';

var BASE64 = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';

// The base64 text of an ArrayBuffer's bytes.
function base64(data) {
    var bytes = new Uint8Array(data);
    var out = [];
    for (var i = 0; i < bytes.length; i += 3) {
        var a = bytes[i], b = bytes[i + 1], c = bytes[i + 2];
        out.push(BASE64[a >> 2], BASE64[((a & 3) << 4) | ((b || 0) >> 4)],
                 i + 1 < bytes.length ? BASE64[((b & 15) << 2) | ((c || 0) >> 6)] : '=',
                 i + 2 < bytes.length ? BASE64[c & 63] : '=');
    }
    return out.join('');
}

// The data URL of a blob's bytes: its type, or `fallbackType` when it has none.
function dataURL(blob, fallbackType) {
    return 'data:' + (blob.type || fallbackType) + ';base64,' + base64(blob.data);
}

// FileReader as a browser's: one read at a time, its result and events in a later turn.
function FileReader() {
    events.EventTarget.call(this);
    this.readyState = 0;
    this.result = null;
    this.error = null;
    this.onloadstart = null;
    this.onprogress = null;
    this.onload = null;
    this.onabort = null;
    this.onerror = null;
    this.onloadend = null;
    this.$read = 0;
}
oop.inherit(FileReader, events.EventTarget);
events.defineHandlers(FileReader.prototype, ['loadstart', 'progress', 'load', 'abort', 'error', 'loadend']);
FileReader.EMPTY = FileReader.prototype.EMPTY = 0;
FileReader.LOADING = FileReader.prototype.LOADING = 1;
FileReader.DONE = FileReader.prototype.DONE = 2;

function startRead(reader, blob, toResult) {
    if (!(blob instanceof Blob)) {
        throw new TypeError("Failed to execute 'read' on 'FileReader': parameter 1 is not of type 'Blob'.");
    }
    if (reader.readyState === 1) {
        var busy = new Error('The object is in an invalid state.');
        busy.name = 'InvalidStateError';
        throw busy;
    }
    var read = ++reader.$read;
    reader.readyState = 1;
    reader.result = null;
    reader.error = null;
    window.setTimeout(function () {
        if (reader.$read !== read) return;
        var size = blob.size;
        events.raise(reader, 'loadstart', { lengthComputable: true, loaded: 0, total: size });
        if (reader.$read !== read) return;
        reader.result = toResult(blob);
        reader.readyState = 2;
        events.raise(reader, 'progress', { lengthComputable: true, loaded: size, total: size });
        events.raise(reader, 'load', { lengthComputable: true, loaded: size, total: size });
        events.raise(reader, 'loadend', { lengthComputable: true, loaded: size, total: size });
    }, 0);
}
FileReader.prototype.readAsArrayBuffer = function (blob) {
    startRead(this, blob, function (b) { return b.data.slice(0); });
};
FileReader.prototype.readAsText = function (blob) {
    startRead(this, blob, function (b) { return utf8.decode(new Uint8Array(b.data)); });
};
FileReader.prototype.readAsDataURL = function (blob) {
    startRead(this, blob, function (b) { return dataURL(b, 'application/octet-stream'); });
};
FileReader.prototype.readAsBinaryString = function (blob) {
    startRead(this, blob, function (b) {
        var bytes = new Uint8Array(b.data), parts = [];
        for (var i = 0; i < bytes.length; i += 8192) {
            parts.push(String.fromCharCode.apply(null, bytes.subarray(i, i + 8192)));
        }
        return parts.join('');
    });
};
FileReader.prototype.abort = function () {
    if (this.readyState !== 1) return;
    ++this.$read;
    this.readyState = 2;
    this.result = null;
    events.raise(this, 'abort');
    events.raise(this, 'loadend');
};

exports.Blob = Blob;
exports.dataURL = dataURL;
exports.install = function (window) {
    window.Blob = Blob;
    window.FileReader = FileReader;
};

// Blob: the concatenated bytes of its parts, with a type; XMLHttpRequest sends them.
var utf8 = require('shared/utf8');

// The bytes a part contributes, or null for a part that is skipped.
function partBytes(part) {
    if (part instanceof ArrayBuffer) return new Uint8Array(part);
    if (ArrayBuffer.isView(part)) return new Uint8Array(part.buffer, part.byteOffset, part.byteLength);
    if (typeof part === 'string' || part instanceof String) return utf8.bytes(String(part));
    if (part instanceof Blob && part.data instanceof ArrayBuffer) return new Uint8Array(part.data);
    return null;
}

function Blob(parts, options) {
    var pieces = [];
    var total = 0;
    if (Array.isArray(parts)) {
        for (var i = 0; i < parts.length; ++i) {
            var bytes = partBytes(parts[i]);
            if (!bytes) continue;
            pieces.push(bytes);
            total += bytes.length;
        }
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

// As in a browser, the bytes come back through a promise.
Blob.prototype.arrayBuffer = function () {
    return Promise.resolve(this.data.slice(0));
};

exports.Blob = Blob;
exports.install = function (window) {
    window.Blob = Blob;
};

// Binary data handed to native calls, which read an ArrayBuffer or a typed array but not a
// DataView: a DataView goes as a Uint8Array over its own bytes.

// The bytes of `data` for a native call; null when `data` is not binary at all.
exports.bytesOf = function (data) {
    if (data instanceof DataView) return new Uint8Array(data.buffer, data.byteOffset, data.byteLength);
    if (data instanceof ArrayBuffer || ArrayBuffer.isView(data)) return data;
    return null;
};

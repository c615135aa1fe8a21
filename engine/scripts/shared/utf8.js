// UTF-8 length and encoder for strings written into byte views: both stop at the first NUL
// character; a surrogate pair becomes one four-byte sequence, a lone surrogate U+FFFD (three
// bytes), as a browser's encoder writes it: no ill-formed UTF-8 ever leaves.

// The encoded length of `text` in bytes (without a terminating NUL).
exports.length = function (text) {
    var bytes = 0;
    for (var i = 0, n = text.length; i < n; i++) {
        var c = text.charCodeAt(i);
        if (c === 0) break;
        if (c < 0x80) bytes += 1;
        else if (c < 0x800) bytes += 2;
        else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n) {
            var d = text.charCodeAt(i + 1);
            if (d >= 0xDC00 && d <= 0xDFFF) { bytes += 4; i++; } else bytes += 3;
        } else bytes += 3;
    }
    return bytes;
};

// Writes `text` into `bytes` (a Uint8Array) from `at`, followed by one NUL; the caller has made
// room for length(text) + 1 bytes. Returns the index after the NUL.
exports.encode = function (text, bytes, at) {
    for (var i = 0, n = text.length; i < n; i++) {
        var c = text.charCodeAt(i);
        if (c === 0) break;
        if (c < 0x80) {
            bytes[at++] = c;
        } else if (c < 0x800) {
            bytes[at++] = 0xC0 | (c >> 6);
            bytes[at++] = 0x80 | (c & 0x3F);
        } else {
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n) {
                var d = text.charCodeAt(i + 1);
                if (d >= 0xDC00 && d <= 0xDFFF) {
                    var cp = 0x10000 + ((c - 0xD800) << 10) + (d - 0xDC00);
                    bytes[at++] = 0xF0 | (cp >> 18);
                    bytes[at++] = 0x80 | ((cp >> 12) & 0x3F);
                    bytes[at++] = 0x80 | ((cp >> 6) & 0x3F);
                    bytes[at++] = 0x80 | (cp & 0x3F);
                    i++;
                    continue;
                }
            }
            if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
            bytes[at++] = 0xE0 | (c >> 12);
            bytes[at++] = 0x80 | ((c >> 6) & 0x3F);
            bytes[at++] = 0x80 | (c & 0x3F);
        }
    }
    bytes[at++] = 0;
    return at;
};

// The UTF-8 bytes of `text` up to its first NUL, without a terminating NUL.
exports.bytes = function (text) {
    var length = exports.length(text);
    var out = new Uint8Array(length + 1);
    exports.encode(text, out, 0);
    return out.subarray(0, length);
};

// The UTF-8 bytes of the whole of `text`, as a browser sends a text or keeps it in a Blob: a NUL
// among them is the byte 0.
exports.textBytes = function (text) {
    var pieces = text.split('\u0000').map(exports.bytes);
    var out = new Uint8Array(pieces.reduce(function (sum, piece) { return sum + piece.length; }, pieces.length - 1));
    var at = 0;
    pieces.forEach(function (piece, i) {
        if (i > 0) out[at++] = 0;
        out.set(piece, at);
        at += piece.length;
    });
    return out;
};

// The text of UTF-8 bytes (a Uint8Array), as a browser decodes them: each malformed sequence
// becomes U+FFFD.
exports.decode = function (bytes) {
    var parts = [];
    var units = [];
    for (var i = 0, n = bytes.length; i < n;) {
        var b = bytes[i];
        var need = b < 0x80 ? 0 : b >= 0xC2 && b <= 0xDF ? 1 : b >= 0xE0 && b <= 0xEF ? 2 : b >= 0xF0 && b <= 0xF4 ? 3 : -1;
        var cp = need === 0 ? b : need === 1 ? b & 0x1F : need === 2 ? b & 0x0F : b & 0x07;
        var lower = b === 0xE0 ? 0xA0 : b === 0xF0 ? 0x90 : 0x80;
        var upper = b === 0xED ? 0x9F : b === 0xF4 ? 0x8F : 0xBF;
        var j = 1;
        for (; need > 0 && j <= need; ++j) {
            var c = i + j < n ? bytes[i + j] : -1;
            if (c < lower || c > upper) break;
            cp = (cp << 6) | (c & 0x3F);
            lower = 0x80;
            upper = 0xBF;
        }
        if (need < 0 || j <= need) {
            units.push(0xFFFD);
            i += need < 0 ? 1 : j;
        } else {
            if (cp >= 0x10000) {
                cp -= 0x10000;
                units.push(0xD800 + (cp >> 10), 0xDC00 + (cp & 0x3FF));
            } else {
                units.push(cp);
            }
            i += need + 1;
        }
        if (units.length >= 8192) {
            parts.push(String.fromCharCode.apply(null, units));
            units = [];
        }
    }
    parts.push(String.fromCharCode.apply(null, units));
    return parts.join('');
};

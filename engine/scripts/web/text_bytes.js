// UTF-8 length and encoder of the web adapter's byte streams: a text ends at its first NUL
// character, a surrogate pair is one four-byte sequence and a lone surrogate three bytes.

// The number of UTF-8 bytes of text up to its first NUL.
function utf8Length(text) {
    var length = 0;
    for (var i = 0; i < text.length; ++i) {
        var c = text.charCodeAt(i);
        if (c === 0) break;
        if (c < 0x80) length += 1;
        else if (c < 0x800) length += 2;
        else if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.length &&
                 (text.charCodeAt(i + 1) & 0xFC00) === 0xDC00) {
            length += 4;
            ++i;
        } else length += 3;
    }
    return length;
}

// Writes the UTF-8 bytes of text (up to its first NUL) into bytes from offset; returns the
// number written. The caller makes room for utf8Length(text) bytes.
function writeUtf8(text, bytes, offset) {
    var at = offset;
    for (var i = 0; i < text.length; ++i) {
        var c = text.charCodeAt(i);
        if (c === 0) break;
        if (c < 0x80) {
            bytes[at++] = c;
        } else if (c < 0x800) {
            bytes[at++] = 0xC0 | (c >> 6);
            bytes[at++] = 0x80 | (c & 0x3F);
        } else if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.length &&
                   (text.charCodeAt(i + 1) & 0xFC00) === 0xDC00) {
            var point = 0x10000 + ((c - 0xD800) << 10) + (text.charCodeAt(++i) - 0xDC00);
            bytes[at++] = 0xF0 | (point >> 18);
            bytes[at++] = 0x80 | ((point >> 12) & 0x3F);
            bytes[at++] = 0x80 | ((point >> 6) & 0x3F);
            bytes[at++] = 0x80 | (point & 0x3F);
        } else {
            bytes[at++] = 0xE0 | (c >> 12);
            bytes[at++] = 0x80 | ((c >> 6) & 0x3F);
            bytes[at++] = 0x80 | (c & 0x3F);
        }
    }
    return at - offset;
}

// The UTF-8 bytes of text up to its first NUL.
function utf8Bytes(text) {
    var bytes = new Uint8Array(utf8Length(text));
    writeUtf8(text, bytes, 0);
    return bytes;
}

exports.utf8Length = utf8Length;
exports.writeUtf8 = writeUtf8;
exports.utf8Bytes = utf8Bytes;

// WebSocket over the engine's socket class. The private record is the engine socket's callback
// object; once the socket has closed, the record is let go and later calls do nothing.
var events = require('shared/events');
var oop = require('shared/oop');
var DOMException = require('web/dom_exception').DOMException;
var Blob = require('web/blob').Blob;
var resolveAgainstPage = require('web/location').resolve;
var utf8 = require('shared/utf8');
var bytesOf = require('shared/binary_data').bytesOf;

var EventTarget = events.EventTarget;
var raise = events.raise;

var records = new WeakMap();
// The protocol each socket's server chose; it stays readable after the close.
var chosenProtocols = new WeakMap();
// Each socket's URL, and the bytes given to send() once it was closing, which never leave.
var socketUrls = new WeakMap();
var unsentBytes = new WeakMap();
var binaryTypes = new WeakMap();

var states = { CONNECTING: 0, OPEN: 1, CLOSING: 2, CLOSED: 3 };

function syntaxError(text) {
    return new DOMException("Failed to construct 'WebSocket': " + text, 'SyntaxError');
}

// As a browser reads a scheme of its own ("ws:\\host", "ws:/host" and "ws:host" name the host as
// "ws://host" does), except that with fewer than two slashes the page's own scheme names a place
// on the page's host.
function withAuthority(text, page) {
    var parts = /^(wss?|https?):([\/\\]*)([^]*)$/i.exec(text);
    if (!parts) return text;
    var scheme = parts[1].toLowerCase();
    if (parts[2].length < 2 && page && scheme + ':' === String(page._protocol).toLowerCase()) {
        return resolveAgainstPage(page, (parts[2] ? '/' : '') + parts[3]);
    }
    return scheme + '://' + parts[3];
}

// The characters a browser escapes when it writes a URL's path and (special) query.
var pathEscaped = /[\u0000-\u0020"<>`{}\u007f]/;
var queryEscaped = /[\u0000-\u0020"<>'\u007f]/;

function percentEncoded(text, escaped) {
    var out = '';
    for (var i = 0; i < text.length; ++i) {
        var unit = text.charCodeAt(i);
        if (unit < 0x80 && !escaped.test(text.charAt(i))) {
            out += text.charAt(i);
            continue;
        }
        var end = unit >= 0xd800 && unit <= 0xdbff && (text.charCodeAt(i + 1) & 0xfc00) === 0xdc00 ? i + 2 : i + 1;
        var bytes = utf8.textBytes(text.substring(i, end));
        for (var b = 0; b < bytes.length; ++b) out += '%' + (bytes[b] < 16 ? '0' : '') + bytes[b].toString(16).toUpperCase();
        i = end - 1;
    }
    return out;
}

// As a browser takes it: resolved against the page's URL, http(s) standing for ws(s); any other
// scheme, no host, or a fragment is refused. The URL is the one a browser writes back.
function socketUrl(url) {
    var text = String(url);
    var page = typeof window !== 'undefined' ? window.location : undefined;
    if (!page || typeof page._href !== 'string') page = undefined;
    var resolved = withAuthority(page ? resolveAgainstPage(page, text) : text, page);
    var parts = /^([a-zA-Z][a-zA-Z0-9+.-]*):\/\/([^\/?#]+)([^#]*)(#.*)?$/.exec(resolved);
    if (!parts || !larch_native.urlParses(resolved)) throw syntaxError("The URL '" + text + "' is invalid.");
    var scheme = parts[1].toLowerCase();
    if (scheme === 'http' || scheme === 'https') scheme = scheme === 'http' ? 'ws' : 'wss';
    if (scheme !== 'ws' && scheme !== 'wss') {
        throw syntaxError("The URL's scheme must be either 'http', 'https', 'ws', or 'wss'. '" + parts[1].toLowerCase() +
                          "' is not allowed.");
    }
    if (parts[4] !== undefined) {
        throw syntaxError("The URL contains a fragment identifier ('" + parts[4].substring(1) +
                          "'). Fragment identifiers are not allowed in WebSocket URLs.");
    }
    var queryAt = parts[3].indexOf('?');
    var path = queryAt < 0 ? parts[3] : parts[3].substring(0, queryAt);
    var query = queryAt < 0 ? '' : parts[3].substring(queryAt);
    if (path.charAt(0) !== '/') path = '/' + path;
    return scheme + '://' + larch_native.urlHost(scheme + '://' + parts[2] + '/') +
           percentEncoded(path.replace(/\\/g, '/'), pathEscaped) +
           percentEncoded(query, queryEscaped);
}

var protocolToken = /^[!#$%&'*+\-.^_`|~0-9A-Za-z]+$/;

// As a browser reads them: none, one text, or a list; each a token named once.
function protocolList(protocols) {
    if (protocols === undefined) return [];
    var list = protocols !== null && typeof protocols === 'object' && typeof protocols[Symbol.iterator] === 'function'
        ? Array.from(protocols, String) : [String(protocols)];
    list.forEach(function (protocol, i) {
        if (!protocolToken.test(protocol)) throw syntaxError("The subprotocol '" + protocol + "' is invalid.");
        if (list.indexOf(protocol) !== i) throw syntaxError("The subprotocol '" + protocol + "' is duplicated.");
    });
    return list;
}

// Bytes in UTF-8, a lone surrogate counting as the three of its replacement character.
function utf8Length(text) {
    var length = 0;
    for (var i = 0; i < text.length; ++i) {
        var unit = text.charCodeAt(i);
        if (unit < 0x80) length += 1;
        else if (unit < 0x800) length += 2;
        else if (unit >= 0xd800 && unit <= 0xdbff && i + 1 < text.length &&
                 (text.charCodeAt(i + 1) & 0xfc00) === 0xdc00) {
            length += 4;
            ++i;
        } else length += 3;
    }
    return length;
}

function byteLength(data) {
    if (data instanceof ArrayBuffer || ArrayBuffer.isView(data)) return data.byteLength;
    if (data instanceof Blob) return data.size;
    return utf8Length(String(data));
}

// The callback object of one engine socket; its calls after the close are ignored.
function SocketState(socket) {
    this.state = 0;
    this.socket = socket;
    this.nativeSocket = null;
    this.closeCode = undefined;
    this.closeReason = undefined;
    this.closed = false;
    this.closedConnecting = false;
    this.errorRaised = false;
}
SocketState.prototype.onOpen = function (protocol) {
    if (this.closed) return;
    this.state = 1;
    if (typeof protocol === 'string') chosenProtocols.set(this.socket, protocol);
    raise(this.socket, 'open');
};
// As in a browser, once close() was called a message that still arrives raises no event.
SocketState.prototype.onMsg = function (data) {
    if (this.closed || this.state !== 1) return;
    if (data instanceof ArrayBuffer && binaryTypes.get(this.socket) !== 'arraybuffer') data = new Blob([data]);
    raise(this.socket, 'message', { data: data, origin: 'local', ports: -1, source: this.socket });
};
// As in a browser, an open connection that merely ends (no close frame) is a close, not an error.
var connectionLost = 'connection lost: ';
SocketState.prototype.onError = function (description) {
    if (this.closed) return;
    if (this.state !== 0 && String(description).indexOf(connectionLost) === 0) return;
    this.state = 3;
    this.errorRaised = true;
    raise(this.socket, 'error');
};
// As a browser reports it: the code and reason of the server's close frame (the server's answer
// to close(code, reason) echoes them), 1006 for a connection that ended without one.
SocketState.prototype.onClose = function (code, reason, wasClean) {
    if (this.closed) return;
    this.closed = true;
    this.nativeSocket = null;
    this.state = 3;
    var socket = this.socket;
    if (typeof code !== 'number') code = this.closeCode === undefined ? 1005 : this.closeCode;
    if (typeof reason !== 'string') reason = this.closeReason === undefined ? '' : String(this.closeReason);
    // A browser fails a connection the page closed before it opened: error, then the close.
    if (this.closedConnecting && !this.errorRaised) raise(socket, 'error');
    raise(socket, 'close', { code: code, reason: reason, wasClean: wasClean === true });
    records.delete(socket);
};

function WebSocket(url, protocols) {
    var address = socketUrl(url);
    var protocolText = protocolList(protocols).join(',');
    var record = new SocketState(this);
    EventTarget.call(this, record);
    records.set(this, record);
    socketUrls.set(this, address);
    var nativeSocket = new larch_native.WebSocket(address);
    record.nativeSocket = nativeSocket;
    nativeSocket.open(address, protocolText, record);
}
oop.inherit(WebSocket, EventTarget);
events.defineHandlers(WebSocket.prototype, ['open', 'message', 'error', 'close']);
for (var state in states) {
    WebSocket[state] = states[state];
    WebSocket.prototype[state] = states[state];
}

oop.defineAccessors(WebSocket.prototype, {
    readyState: {
        get: function () {
            var record = records.get(this);
            return record ? record.state : 3;
        }
    },
    protocol: {
        get: function () {
            return chosenProtocols.get(this) || '';
        }
    },
    url: {
        get: function () { return socketUrls.get(this) || ''; }
    },
    // As in a browser: Blobs unless the page asks for ArrayBuffers; any other value is ignored.
    binaryType: {
        get: function () { return binaryTypes.get(this) || 'blob'; },
        set: function (type) {
            type = String(type);
            if (type === 'blob' || type === 'arraybuffer') binaryTypes.set(this, type);
        }
    },
    // What send() was given and has not left: the engine's socket takes each message at once, so
    // only what was given once the socket was closing counts, as it never leaves.
    bufferedAmount: {
        get: function () { return unsentBytes.get(this) || 0; }
    },
    // No extension is offered to the server.
    extensions: {
        get: function () { return ''; }
    }
});

WebSocket.prototype.send = function (data) {
    var record = records.get(this);
    if (record && record.state === 0) {
        throw new DOMException("Failed to execute 'send' on 'WebSocket': Still in CONNECTING state.",
                               'InvalidStateError');
    }
    if (!record || record.state >= 2) {
        unsentBytes.set(this, (unsentBytes.get(this) || 0) + byteLength(data));
        return;
    }
    if (!record.nativeSocket) return;
    if (data instanceof Blob) data = new Uint8Array(data.data);
    // Anything that is not binary goes as its text, as a browser sends 42 as "42".
    else data = bytesOf(data) || String(data);
    record.nativeSocket.send(data);
};


// The code as an unsigned short with clamping: NaN is 0, a fraction goes to the nearest even whole number.
function clampedCode(value) {
    var number = Number(value);
    if (number !== number) return 0;
    number = Math.min(Math.max(number, 0), 65535);
    var whole = Math.floor(number);
    var fraction = number - whole;
    return fraction > 0.5 || (fraction === 0.5 && whole % 2 === 1) ? whole + 1 : whole;
}

// As a browser: a refused code or reason throws before anything changes.
WebSocket.prototype.close = function (code, reason) {
    if (code !== undefined) {
        code = clampedCode(code);
        if (code !== 1000 && (code < 3000 || code > 4999))
            throw new DOMException("Failed to execute 'close' on 'WebSocket': The close code must be either 1000, or " +
                               'between 3000 and 4999. ' + code + ' is neither.', 'InvalidAccessError');
    }
    if (reason !== undefined) {
        reason = String(reason);
        if (utf8Length(reason) > 123)
            throw new DOMException("Failed to execute 'close' on 'WebSocket': The close reason must not be greater " +
                               'than 123 UTF-8 bytes.', 'SyntaxError');
    }
    var record = records.get(this);
    if (!record || record.state >= 2) return;
    record.closedConnecting = record.state === 0;
    record.closeCode = code;
    record.closeReason = reason;
    record.state = 2;
    if (record.nativeSocket) record.nativeSocket.close(code, reason);
};

exports.WebSocket = WebSocket;
exports.install = function (window) {
    window.WebSocket = WebSocket;
};

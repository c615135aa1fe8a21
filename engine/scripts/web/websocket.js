// WebSocket over the engine's socket class. The private record is the engine socket's callback
// object; once the socket has closed, the record is let go and later calls do nothing.
var events = require('shared/events');
var oop = require('shared/oop');
var DOMException = require('web/dom_exception').DOMException;

var EventTarget = events.EventTarget;
var raise = events.raise;

var records = new WeakMap();
// The protocol each socket's server chose; it stays readable after the close.
var chosenProtocols = new WeakMap();

var states = { CONNECTING: 0, OPEN: 1, CLOSING: 2, CLOSED: 3 };

function protocolText(protocols) {
    if (Array.isArray(protocols) && protocols.length > 0) return protocols.join(',');
    if (typeof protocols === 'string') return protocols;
    return '';
}

// The callback object of one engine socket; its calls after the close are ignored.
function SocketState(socket) {
    this.state = 0;
    this.socket = socket;
    this.nativeSocket = null;
    this.closeCode = undefined;
    this.closeReason = undefined;
    this.closed = false;
}
SocketState.prototype.onOpen = function (protocol) {
    if (this.closed) return;
    this.state = 1;
    if (typeof protocol === 'string') chosenProtocols.set(this.socket, protocol);
    raise(this.socket, 'open');
};
SocketState.prototype.onMsg = function (data) {
    if (this.closed) return;
    raise(this.socket, 'message', { data: data, origin: 'local', ports: -1, source: this.socket });
};
SocketState.prototype.onError = function () {
    if (this.closed) return;
    this.state = 3;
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
    raise(socket, 'close', { code: code, reason: reason, wasClean: wasClean === true });
    records.delete(socket);
};

function WebSocket(url, protocols) {
    var record = new SocketState(this);
    EventTarget.call(this, record);
    records.set(this, record);
    this.binaryType = 'arraybuffer';
    var nativeSocket = new larch_native.WebSocket(url);
    record.nativeSocket = nativeSocket;
    nativeSocket.open(url, protocolText(protocols), record);
}
oop.inherit(WebSocket, EventTarget);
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
    }
});

WebSocket.prototype.send = function (data) {
    var record = records.get(this);
    if (!record || !record.nativeSocket) return;
    if (data instanceof DataView) data = new Uint8Array(data.buffer, data.byteOffset, data.byteLength);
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
    if (!record || record.state === 2) return;
    record.closeCode = code;
    record.closeReason = reason;
    record.state = 2;
    if (record.nativeSocket) record.nativeSocket.close(code, reason);
};

exports.WebSocket = WebSocket;
exports.install = function (window) {
    window.WebSocket = WebSocket;
};

// WebSocket over the engine's socket class. The private record is the engine socket's callback
// object; once the socket has closed, the record is let go and later calls do nothing.
var events = require('shared/events');
var oop = require('shared/oop');

var EventTarget = events.EventTarget;
var raise = events.raise;

var records = new WeakMap();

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
SocketState.prototype.onOpen = function () {
    if (this.closed) return;
    this.state = 1;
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
SocketState.prototype.onClose = function () {
    if (this.closed) return;
    this.closed = true;
    this.nativeSocket = null;
    this.state = 3;
    var socket = this.socket;
    var code = this.closeCode === undefined ? 1005 : this.closeCode;
    raise(socket, 'close', { code: code, reason: this.closeReason });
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
    }
});

WebSocket.prototype.send = function (data) {
    var record = records.get(this);
    if (!record || !record.nativeSocket) return;
    if (data instanceof DataView) data = new Uint8Array(data.buffer, data.byteOffset, data.byteLength);
    record.nativeSocket.send(data);
};

WebSocket.prototype.close = function (code, reason) {
    var record = records.get(this);
    if (!record) return;
    record.closeCode = code;
    record.closeReason = reason;
    if (record.nativeSocket) record.nativeSocket.close(code, reason);
};

exports.WebSocket = WebSocket;
exports.install = function (window) {
    window.WebSocket = WebSocket;
};

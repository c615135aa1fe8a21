// wx.request, wx.downloadFile, wx.uploadFile over the engine's requests and transfers, and the
// socket tasks of wx.connectSocket over the engine's WebSocket class.
var native = window.larch_native;
var callbacks = require('wa/callbacks');
var bytesOf = require('shared/binary_data').bytesOf;

function isText(value) {
    return typeof value === 'string' || value instanceof String;
}

// The header text: values as strings ("[object undefined]" for falsy ones, which games rely on),
// content-type also under its lower-case name; the caller's object is changed in place.
function headerText(header) {
    if (!header) return '';
    try {
        for (var key in header) {
            if (String(key).toLowerCase() === 'content-type') header['content-type'] = header[key];
        }
        for (key in header) header[key] = header[key] ? String(header[key]) : '[object undefined]';
        return JSON.stringify(header);
    } catch (e) {
        console.error('parse header failed');
        return '';
    }
}

function formEncoded(data) {
    var parts = [];
    for (var key in data) parts.push(encodeURIComponent(key) + '=' + encodeURIComponent(data[key]));
    return parts.join('&');
}

function isFormHeader(header) {
    try {
        var lower = JSON.parse(JSON.stringify(header).toLowerCase());
        return lower !== null && typeof lower === 'object' &&
            lower['content-type'] === 'application/x-www-form-urlencoded';
    } catch (e) {
        return false;
    }
}

function requestBody(data, method, header) {
    if (isText(data)) return String(data);
    var bytes = bytesOf(data);
    if (bytes) return bytes;
    if (data !== null && typeof data === 'object') {
        if (method === 'POST' && !(header && isFormHeader(header))) return JSON.stringify(data);
        return formEncoded(data);
    }
    return data ? String(data) : '';
}

// A body that should be JSON but is not reaches the game as its text, so that its success still
// comes: a throw here would leave the game waiting for good.
function parsedOrText(text) {
    try {
        return JSON.parse(text);
    } catch (e) {
        return text;
    }
}

// A request task: its "header" listeners and its abort.
function RequestTask(host) {
    this._events = new host.EventEmitter();
    this._id = undefined;
}
RequestTask.prototype.onHeadersReceived = function (fn) { this._events.on('header', fn); };
RequestTask.prototype.offHeadersReceived = function (fn) { this._events.off('header', fn); };
RequestTask.prototype.abort = function () { native.abortNetworkTask(this._id); };

// A download or upload task: a request task with "progress" listeners.
function Task(host) {
    RequestTask.call(this, host);
}
Task.prototype = Object.create(RequestTask.prototype);
Task.prototype.constructor = Task;
Task.prototype.onProgressUpdate = function (fn) { this._events.on('progress', fn); };
Task.prototype.offProgressUpdate = function (fn) { this._events.off('progress', fn); };

function request(host, opts) {
    if (!opts || !opts.url) return undefined;
    var method = opts.method ? String(opts.method).toUpperCase() : 'GET';
    var json = (opts.dataType || 'json') === 'json';
    var binary = opts.responseType === 'arraybuffer';
    var body = requestBody(opts.data, method, opts.header);
    var header = headerText(opts.header);
    var url = String(opts.url);
    if (method === 'GET' && body !== '' && body !== undefined && !(typeof body === 'object')) {
        url += (url.indexOf('?', 1) < 0 ? '?' : '&') + body;
        body = '';
    }
    var task = new RequestTask(host);
    var status, responseHeader, kind = null;
    task._id = native.httpRequest(url, method, header, body, binary, {
        onHeader: function (text, code) {
            status = code;
            try {
                responseHeader = JSON.parse(text);
                task._events.emit('header', { header: responseHeader, cookies: [] });
                var type = JSON.parse(String(text).toLowerCase())['content-type'];
                if (type !== undefined) kind = String(type).indexOf('application/json') >= 0 ? 'json' : 'text';
            } catch (e) {
                responseHeader = {};
            }
        },
        onSuccess: function (responseUrl, data) {
            if (!binary && json && data !== '' && kind !== 'text') data = parsedOrText(String(data));
            callbacks.successLater(opts, { data: data, statusCode: status, header: responseHeader });
        },
        onError: function (text) { callbacks.failLater(opts, { errMsg: text }); },
        onTimeout: function () { callbacks.failLater(opts, { errMsg: 'request:fail timeout' }); },
        onAbort: function () { callbacks.failLater(opts, { errMsg: 'request:fail abort' }); }
    }, timeLimit(opts, 1000000));
    return task;
}

// The game's time limit for the whole request in milliseconds, or the fallback.
function timeLimit(opts, fallback) {
    var ms = Number(opts.timeout);
    return ms >= 1 && ms <= 2147483647 ? Math.floor(ms) : fallback;
}

function progressOf(done, total, doneKey, totalKey) {
    var event = {};
    event[doneKey] = done;
    event[totalKey] = total;
    event.progress = 100 * done / total;
    return event;
}

function downloadFile(host, opts) {
    if (!opts || !opts.url) throw new Error('param.url is undefined');
    var header = headerText(opts.header);
    var filePath = opts.filePath || '';
    var task = new Task(host);
    var url = String(opts.url);
    if (!/^https?:\/\//i.test(url)) {
        console.error('downloadFile: fail downloadFile protocol must be http or https');
        // The game hears the refusal too, rather than wait for a download that never starts.
        callbacks.failLater(opts, { errMsg: 'downloadFile:fail downloadFile protocol must be http or https' });
        return task;
    }
    var status = 0, responseHeader = {};
    task._id = native.fs.downloadFile(url, filePath, header, {
        onHeader: function (text, code) {
            status = code;
            responseHeader = JSON.parse(text);
            task._events.emit('header', { header: responseHeader, cookies: [] });
        },
        onProgress: function (done, total) {
            task._events.emit('progress', progressOf(done, total, 'totalBytesWritten', 'totalBytesExpectedToWrite'));
        },
        onSuccess: function (responseUrl, path) {
            var result = { cookies: [], errMsg: 'downloadFile:ok' };
            result[filePath ? 'filePath' : 'tempFilePath'] = path;
            result.header = responseHeader;
            result.statusCode = status;
            callbacks.successLater(opts, result);
        },
        onError: function (text) { callbacks.failLater(opts, { errMsg: text }); },
        onAbort: function () { callbacks.failLater(opts, { errMsg: 'downloadFile:fail abort' }); }
    }, timeLimit(opts, 0));
    return task;
}

// The status is the one onHeader carries: a server error does not reach the game as success.
function uploadFile(host, opts) {
    if (!opts || !opts.url || !opts.filePath || !opts.name) throw new Error('uploadFile param incomplete');
    var header = headerText(opts.header);
    var formData = '';
    if (opts.formData) {
        try {
            formData = JSON.stringify(opts.formData);
        } catch (e) {
            console.error('parse formData failed');
        }
    }
    var task = new Task(host);
    var status = 0, responseHeader = {};
    task._id = native.fs.uploadFile(opts.url, opts.filePath, opts.name, header, formData, {
        onHeader: function (text, code) {
            status = code;
            responseHeader = JSON.parse(text);
            task._events.emit('header', { header: responseHeader, cookies: [] });
        },
        onProgress: function (done, total) {
            task._events.emit('progress', progressOf(done, total, 'totalBytesSent', 'totalBytesExpectedToSend'));
        },
        onSuccess: function (data) {
            callbacks.successLater(opts, { data: data, header: responseHeader, cookies: [], statusCode: status,
                errMsg: 'uploadFile:ok' });
        },
        onError: function () { callbacks.failLater(opts, { errMsg: 'upload failed' }); },
        onAbort: function () { callbacks.failLater(opts, { errMsg: 'uploadFile:fail abort' }); }
    });
    return task;
}

// The sockets: each live task and its native socket, and the most recent task as the current one.
function Sockets(host) {
    this.host = host;
    this.current = null;
    this.live = [];
    this.counter = 0;
}

function SocketTask(sockets, opts) {
    var task = this;
    this.readyState = 0;
    this.id = ++sockets.counter;
    this._events = new sockets.host.EventEmitter();
    this._closeCode = 1005;
    this._closeReason = '';
    var protocols = '';
    if (opts.protocols && typeof opts.protocols === 'object' && opts.protocols.length > 0) {
        protocols = Array.prototype.join.call(opts.protocols, ',');
    }
    this._socket = new native.WebSocket(opts.url);
    this._socket.open(opts.url, protocols, {
        onOpen: function () {
            task.readyState = 1;
            task._events.emit('open', {});
        },
        onMsg: function (data) { task._events.emit('message', { data: data }); },
        onError: function () {
            task.readyState = 3;
            task._events.emit('error', { errMsg: '' });
            task._socket = null;
        },
        onClose: function () {
            task.readyState = 3;
            task._events.emit('close', { code: task._closeCode, reason: task._closeReason });
            if (sockets.current === task) sockets.current = null;
            var at = sockets.live.indexOf(task);
            if (at >= 0) sockets.live.splice(at, 1);
        }
    });
    sockets.live.push(this);
    sockets.current = this;
    callbacks.success(opts, { errMsg: 'connectSocket:ok', socketTaskId: this.id });
}
SocketTask.prototype.CONNECTING = 0;
SocketTask.prototype.OPEN = 1;
SocketTask.prototype.CLOSING = 2;
SocketTask.prototype.CLOSED = 3;
SocketTask.prototype.send = function (opts) {
    if (this.readyState === 1 && this._socket) {
        this._socket.send(opts.data);
        callbacks.success(opts, { errMsg: 'sendSocket:ok' });
    } else {
        callbacks.fail(opts, { errMsg: 'SocketTask.send:fail SocketTask.readState is not OPEN' });
    }
};
// close({}) reports code 1005 and the empty reason, as games expect.
SocketTask.prototype.close = function (opts) {
    var code = opts ? opts.code : 1005;
    var reason = opts ? opts.reason : '';
    this._closeCode = code === undefined ? 1005 : code;
    this._closeReason = reason === undefined ? '' : reason;
    if (this.readyState < 3) {
        this.readyState = 2;
        if (this._socket) this._socket.close(this._closeCode, this._closeReason);
    }
    callbacks.success(opts, { errMsg: 'closeSocket:ok' });
};
SocketTask.prototype.onOpen = function (fn) { this._events.on('open', fn); };
SocketTask.prototype.onClose = function (fn) { this._events.on('close', fn); };
SocketTask.prototype.onError = function (fn) { this._events.on('error', fn); };
SocketTask.prototype.onMessage = function (fn) { this._events.on('message', fn); };

// A wx socket function: the same-named member of the current task, nothing without one.
function onCurrent(sockets, method) {
    return function (arg) {
        if (sockets.current) sockets.current[method](arg);
    };
}

exports.SocketTask = SocketTask;

exports.install = function (wx, context) {
    var host = context.host;
    var sockets = new Sockets(host);
    wx.addGroup('network', {
        request: function (opts) { return request(host, opts); },
        downloadFile: function (opts) { return downloadFile(host, opts); },
        uploadFile: function (opts) { return uploadFile(host, opts); },
        connectSocket: function (opts) { return new SocketTask(sockets, opts || {}); },
        closeSocket: onCurrent(sockets, 'close'),
        sendSocketMessage: onCurrent(sockets, 'send'),
        onSocketOpen: onCurrent(sockets, 'onOpen'),
        onSocketError: onCurrent(sockets, 'onError'),
        onSocketMessage: onCurrent(sockets, 'onMessage'),
        onSocketClose: onCurrent(sockets, 'onClose')
    });
};

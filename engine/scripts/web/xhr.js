// XMLHttpRequest over the engine's resource requests and file reads. Asynchronous GETs of one URL
// with one time limit (HEADs alike) share one download; every other request is sent on its own.
var events = require('shared/events');
var oop = require('shared/oop');
var utf8 = require('shared/utf8');
var DOMException = require('web/dom_exception').DOMException;
var Blob = require('web/blob').Blob;

var EventTarget = events.EventTarget;
var raise = events.raise;

var privates = new WeakMap();
// '<method> <time limit> <url>' -> { waiting: [requests], header } of the request in flight;
// header ({ headers, code }) once it arrived.
var inflight = {};

var states = { UNSENT: 0, OPENED: 1, HEADERS_RECEIVED: 2, LOADING: 3, DONE: 4 };

function XMLHttpRequest() {
    EventTarget.call(this);
    this.responseText = '';
    this.status = 0;
    this.statusText = '';
    this.readyState = 0;
    this.timeout = 0;
    this.responseType = '';
    this.withCredentials = undefined;
    this.upload = new XMLHttpRequestUpload();
    this.responseURL = '';
    privates.set(this, {
        requestHeaders: null, responseHeaders: {}, url: '', method: '', methodName: '', async: false, heard: false,
        mimeType: null, send: null, download: null, received: 0, expected: 0, shownAt: -1, uploadLength: -1,
        uploadSent: 0, uploadTotal: 0, opened: false, answer: null
    });
}
oop.inherit(XMLHttpRequest, EventTarget);

function readsAsText(responseType) {
    return responseType === '' || responseType === 'text';
}

// As a browser's: the answer once there is one; before it, "" as text and null as any other type,
// by the type set when it is read. One never opened is null.
Object.defineProperty(XMLHttpRequest.prototype, 'response', {
    configurable: true,
    enumerable: true,
    get: function () {
        var record = privates.get(this);
        if (!record || !record.opened) return null;
        if (record.answer) return record.answer.value;
        return readsAsText(this.responseType) ? '' : null;
    }
});

// Where a page hears how much of its body went out.
function XMLHttpRequestUpload() {
    EventTarget.call(this);
}
oop.inherit(XMLHttpRequestUpload, EventTarget);
var PROGRESS_EVENTS = ['loadstart', 'progress', 'abort', 'error', 'load', 'timeout', 'loadend'];
events.defineHandlers(XMLHttpRequest.prototype, PROGRESS_EVENTS.concat(['readystatechange']));
events.defineHandlers(XMLHttpRequestUpload.prototype, PROGRESS_EVENTS);

function progressOf(loaded, total) {
    return { loaded: loaded, total: total, lengthComputable: total > 0 };
}

// How often, at most, a browser tells a page of bytes received.
var progressInterval = 50;

function byteLength(data) {
    if (data instanceof ArrayBuffer || ArrayBuffer.isView(data)) return data.byteLength;
    if (typeof data !== 'string') return 0;
    var length = 0;
    for (var i = 0; i < data.length; ++i) {
        var code = data.charCodeAt(i);
        if (code < 0x80) length += 1;
        else if (code < 0x800) length += 2;
        else if (code >= 0xD800 && code < 0xDC00 && i + 1 < data.length) { length += 4; ++i; }
        else length += 3;
    }
    return length;
}

// The end of a body's upload, told once: progress and load when it went out, else the way the
// request ended, with the bytes last told sent, as a browser tells them. An abort from the last
// progress ends the upload with abort instead.
function endUpload(request, type) {
    var record = privates.get(request);
    var length = record.uploadLength;
    if (length < 0) return;
    if (type === 'load') {
        var send = record.send;
        record.uploadSent = record.uploadTotal = length;
        raise(request.upload, 'progress', progressOf(length, length));
        if (record.send !== send || record.uploadLength < 0) return;
        record.uploadLength = -1;
        raise(request.upload, 'load', progressOf(length, length));
        raise(request.upload, 'loadend', progressOf(length, length));
        return;
    }
    record.uploadLength = -1;
    var sent = progressOf(record.uploadSent, record.uploadTotal);
    raise(request.upload, type, sent);
    raise(request.upload, 'loadend', sent);
}

// Bytes of the body sent so far; all of them end the upload, as a browser ends it then.
function showUploadProgress(request, loaded, total) {
    var record = privates.get(request);
    if (record.uploadLength <= 0) return;
    if (loaded >= total) {
        endUpload(request, 'load');
        return;
    }
    record.uploadSent = loaded;
    record.uploadTotal = total;
    raise(request.upload, 'progress', progressOf(loaded, total));
}

// As in a browser, a request ending otherwise than with its answer tells its upload first, then
// itself, with no bytes.
function endWith(request, type, detail) {
    setState(request, 4);
    endUpload(request, type);
    var event = progressOf(0, 0);
    for (var key in detail) {
        if (Object.prototype.hasOwnProperty.call(detail, key)) event[key] = detail[key];
    }
    raise(request, type, event);
    raise(request, 'loadend', progressOf(0, 0));
}
for (var state in states) {
    XMLHttpRequest[state] = states[state];
    XMLHttpRequest.prototype[state] = states[state];
}

function setState(request, readyState) {
    request.readyState = readyState;
    raise(request, 'readystatechange');
}


var httpToken = /^[!#$%&'*+\-.^_`|~0-9A-Za-z]+$/;
var standardMethods = ['DELETE', 'GET', 'HEAD', 'OPTIONS', 'POST', 'PUT'];
var forbiddenMethods = ['CONNECT', 'TRACE', 'TRACK'];

// As in a browser: the method must be a token, the standard names go out in upper case and the
// others as given; a method a browser never sends is refused.
function methodNamed(method) {
    var text = String(method);
    if (!httpToken.test(text)) {
        throw new DOMException("Failed to execute 'open' on 'XMLHttpRequest': '" + text +
                           "' is not a valid HTTP method.", 'SyntaxError');
    }
    var upper = text.toUpperCase();
    if (forbiddenMethods.indexOf(upper) >= 0) {
        throw new DOMException("Failed to execute 'open' on 'XMLHttpRequest': '" + text +
                           "' HTTP method is unsupported.", 'SecurityError');
    }
    return standardMethods.indexOf(upper) >= 0 ? upper : text;
}

// As in a browser, open(method, url) without the third argument is asynchronous.
XMLHttpRequest.prototype.open = function (method, url, async) {
    var record = privates.get(this);
    var name = methodNamed(method);
    var address = String(url);
    // As a browser's: an address that does not parse is refused, and the request stays as it was.
    if (!larch_native.urlParses(address)) {
        throw new DOMException("Failed to execute 'open' on 'XMLHttpRequest': Invalid URL", 'SyntaxError');
    }
    record.url = address;
    record.methodName = name;
    record.method = name.toLowerCase();
    record.async = arguments.length < 3 || !!async;
    record.opened = true;
    // As in a browser, opening again ends a request in flight without its events.
    endSend(record);
    // As in a browser, the previous answer is gone once the request is opened again.
    clearResponse(this);
    record.responseHeaders = {};
    this.responseURL = '';
    setState(this, 1);
};

// The headers a browser sets itself and never takes from a page (the connection's, the cookies,
// where the request comes from); a page's values for them are dropped, as a browser drops them.
var forbiddenHeaders = [
    'accept-charset', 'accept-encoding', 'access-control-request-headers', 'access-control-request-method',
    'connection', 'content-length', 'cookie', 'cookie2', 'date', 'dnt', 'expect', 'host', 'keep-alive',
    'origin', 'referer', 'set-cookie', 'te', 'trailer', 'transfer-encoding', 'upgrade', 'via'
];
var methodOverrides = ['x-http-method', 'x-http-method-override', 'x-method-override'];

function isForbiddenHeader(name, value) {
    var lower = name.toLowerCase();
    if (forbiddenHeaders.indexOf(lower) >= 0 || /^(proxy-|sec-)/.test(lower)) return true;
    // An override naming a method a browser never sends.
    if (methodOverrides.indexOf(lower) < 0) return false;
    return String(value).split(',').some(function (method) {
        return forbiddenMethods.indexOf(method.trim().toUpperCase()) >= 0;
    });
}

function headerError(text, name) {
    return new DOMException("Failed to execute 'setRequestHeader' on 'XMLHttpRequest': " + text, name);
}

// A header's name or value as the bytes a browser sends: text past U+00FF has no byte.
function headerBytes(value) {
    var text = String(value);
    if (/[^\0-\xFF]/.test(text)) {
        throw new TypeError("Failed to execute 'setRequestHeader' on 'XMLHttpRequest': String contains non " +
                            'ISO-8859-1 code point.');
    }
    return text;
}

// As a browser's: both arguments given, as bytes; only between open() and send(); a name that is no
// token or a value holding a line break or NUL (once the blanks at its ends are gone) throws rather
// than being sent.
XMLHttpRequest.prototype.setRequestHeader = function (name, value) {
    if (arguments.length < 2) {
        throw new TypeError("Failed to execute 'setRequestHeader' on 'XMLHttpRequest': 2 arguments required, but " +
                            'only ' + arguments.length + ' present.');
    }
    var key = headerBytes(name);
    var text = headerBytes(value).replace(/^[\t\n\r ]+|[\t\n\r ]+$/g, '');
    var record = privates.get(this);
    if (this.readyState !== 1 || record.send !== null) {
        throw headerError("The object's state must be OPENED.", 'InvalidStateError');
    }
    if (!httpToken.test(key)) throw headerError("'" + key + "' is not a valid HTTP header field name.", 'SyntaxError');
    if (/[\0\r\n]/.test(text)) {
        throw headerError("'" + text + "' is not a valid HTTP header field value.", 'SyntaxError');
    }
    if (isForbiddenHeader(key, text)) return;
    var headers = record.requestHeaders || (record.requestHeaders = {});
    headers[key] = Object.prototype.hasOwnProperty.call(headers, key) ? headers[key] + ', ' + text : text;
};

// The send in flight is over for this request: its download goes on only for others sharing it.
function endSend(record) {
    var download = record.download;
    record.send = null;
    record.download = null;
    if (download) download.release();
}

function clearResponse(request) {
    request.status = 0;
    request.statusText = '';
    privates.get(request).answer = null;
    request.responseText = '';
}

// As in a browser: a request in flight ends with abort and loadend and no later event; a finished
// one goes back to UNSENT without events.
XMLHttpRequest.prototype.abort = function () {
    var record = privates.get(this);
    var sending = record.send !== null;
    // A synchronous send in progress then throws, as a browser's does.
    if (!record.async) record.syncAborted = true;
    endSend(record);
    if (sending) {
        clearResponse(this);
        record.responseHeaders = {};
        endWith(this, 'abort');
    }
    // A handler that opened the request again keeps it opened.
    if (this.readyState === 4 && record.send === null) {
        clearResponse(this);
        record.responseHeaders = {};
        this.readyState = 0;
    }
};

// Header names are compared without regard to case, as a browser compares them: servers spell
// them as they like (over HTTP/2 always in lower case).
XMLHttpRequest.prototype.getResponseHeader = function (name) {
    var headers = privates.get(this).responseHeaders;
    var wanted = String(name).toLowerCase();
    if (isHiddenHeader(wanted)) return null;
    if (Object.prototype.hasOwnProperty.call(headers, name)) return headers[name];
    for (var key in headers) {
        if (Object.prototype.hasOwnProperty.call(headers, key) && key.toLowerCase() === wanted) return headers[key];
    }
    return null;
};

// As a browser's: the type the answer is read as. Pages set "text/plain; charset=x-user-defined" to
// read bytes through responseText, one character per byte.
XMLHttpRequest.prototype.overrideMimeType = function (mime) {
    if (this.readyState === 3 || this.readyState === 4) {
        throw new DOMException("Failed to execute 'overrideMimeType' on 'XMLHttpRequest': MimeType cannot be " +
                               'overridden when the state is LOADING or DONE.', 'InvalidStateError');
    }
    privates.get(this).mimeType = String(mime);
};

function readsBytesAsText(record) {
    return record.mimeType !== null && /;\s*charset\s*=\s*"?x-user-defined"?\s*(;|$)/i.test(record.mimeType);
}

// Bytes as text the way x-user-defined decodes them: ASCII as it is, every other byte in U+F780-U+F7FF.
function userDefinedText(buffer) {
    var bytes = new Uint8Array(buffer);
    var text = '';
    for (var at = 0; at < bytes.length; at += 8192) {
        var piece = bytes.subarray(at, Math.min(at + 8192, bytes.length));
        var codes = new Array(piece.length);
        for (var i = 0; i < piece.length; ++i) codes[i] = piece[i] < 0x80 ? piece[i] : 0xF700 + piece[i];
        text += String.fromCharCode.apply(null, codes);
    }
    return text;
}

// The cookies a server sets are the browser's, never the page's.
function isHiddenHeader(lowerName) {
    return lowerName === 'set-cookie' || lowerName === 'set-cookie2';
}

// As a browser gives them: names in lower case, sorted, one "name: value" a line.
XMLHttpRequest.prototype.getAllResponseHeaders = function () {
    var headers = privates.get(this).responseHeaders;
    var list = [];
    for (var name in headers) {
        var lower = name.toLowerCase();
        if (Object.prototype.hasOwnProperty.call(headers, name) && !isHiddenHeader(lower)) {
            list.push({ name: lower, line: lower + ': ' + headers[name] + '\r\n' });
        }
    }
    list.sort(function (a, b) { return a.name < b.name ? -1 : a.name > b.name ? 1 : 0; });
    return list.map(function (entry) { return entry.line; }).join('');
};

function hasHeaderNamed(headers, lowerName) {
    if (!headers) return false;
    for (var name in headers) {
        if (Object.prototype.hasOwnProperty.call(headers, name) && name.toLowerCase() === lowerName) return true;
    }
    return false;
}

function sendsBody(method) {
    return method !== 'get' && method !== 'head';
}

// Only a GET's download is kept as a copy, read by its URL; every other method's answer is its body.
function answersWithBody(method) {
    return method !== 'get';
}

// The type a body goes with when the page set none, as a browser sends it.
function typeUnlessSet(record, type) {
    if (!type || hasHeaderNamed(record.requestHeaders, 'content-type')) return;
    var headers = record.requestHeaders || (record.requestHeaders = {});
    headers['Content-type'] = type;
}

function requestBody(record, body) {
    if (!sendsBody(record.method) || body === undefined || body === null) return '';
    if (body instanceof ArrayBuffer || ArrayBuffer.isView(body)) return body;
    if (body instanceof Blob) {
        typeUnlessSet(record, String(body.type));
        return body.data instanceof ArrayBuffer ? body.data : '';
    }
    typeUnlessSet(record, 'text/plain;charset=UTF-8');
    return utf8.textBytes(String(body)).buffer;
}

// As a browser's: the answer as the response type asks (JSON parsed, null when it does not parse).
function finish(request, data) {
    var record = privates.get(request);
    var send = record.send;
    if (data instanceof ArrayBuffer && request.responseType !== 'arraybuffer' && readsBytesAsText(record)) {
        data = userDefinedText(data);
    }
    record.answer = { value: request.responseType === 'json' ? parseJson(data) : data };
    request.responseText = data;
    // The bytes the answer came in and the length its header announced (none: not computable).
    var loaded = Math.max(record.received, request.responseType === 'blob' ? 0 : byteLength(data));
    var announced = parseInt(request.getResponseHeader('content-length'), 10);
    var total = announced >= 0 ? announced : record.expected;
    var end = progressOf(loaded, total);
    // The request is in flight until its last progress: a handler aborting it there ends it so.
    if (request.readyState !== 3) setState(request, 3);
    if (record.send !== send) return;
    // The last bytes go unsaid only when a progress event told them already.
    if (record.async && !(record.shownAt >= 0 && record.shownLoaded === loaded)) raise(request, 'progress', end);
    if (record.send !== send) return;
    record.send = null;
    record.download = null;
    record.answered = end;
    setState(request, 4);
    // A readystatechange handler that aborted or opened it again threw this answer away.
    if (request.readyState !== 4) return;
    // One that sent it again synchronously left its own answer, whose bytes load and loadend tell.
    end = record.answered;
    raise(request, 'load', end);
    // A load handler that opened the request again leaves no bytes to tell.
    raise(request, 'loadend', request.readyState === 4 ? end : progressOf(0, 0));
}

// Bytes received so far, as a browser tells them: with the state LOADING, the first at once and
// the next no more often than every progressInterval ms; the end always.
function showProgress(request, loaded, total) {
    var record = privates.get(request);
    record.received = loaded;
    record.expected = total;
    var now = Date.now();
    if (record.shownAt >= 0 && now - record.shownAt < progressInterval) return;
    record.shownAt = now;
    record.shownLoaded = loaded;
    setState(request, 3);
    raise(request, 'progress', progressOf(loaded, total));
}

function fail(request, failure) {
    var record = privates.get(request);
    record.send = null;
    record.download = null;
    // As in a browser, a network error leaves no status and no headers to read.
    request.status = 0;
    request.statusText = '';
    record.responseHeaders = {};
    if (!record.async) {
        // send() throws it, with no event.
        request.readyState = 4;
        record.syncFailed = true;
        return;
    }
    endWith(request, 'error', failure);
}

function failure(code, url) {
    return { colno: 0, error: code, filename: url, lineno: 0, message: null };
}

// Completes request with the result of its download: the URL of the engine's copy for a GET,
// the response body for every other method.
function complete(request, result) {
    var record = privates.get(request);
    if (request.responseType === 'blob') {
        // A blob response stands for its URL: createObjectURL gives it back and images load it.
        finish(request, record.url);
        return;
    }
    if (answersWithBody(record.method)) {
        finish(request, result);
        return;
    }
    // An abort or a new open while the copy is read drops what it gives.
    var send = record.send;
    var reader = {
        onSuccess: function (data) { if (record.send === send) finish(request, data); },
        onError: function (text) { if (record.send === send) fail(request, failure(text, record.url)); }
    };
    var bytes = request.responseType === 'arraybuffer' || readsBytesAsText(record);
    larch_native.readResource(result, reader, bytes ? 1 : 0, record.async);
}

function parseJson(text) {
    try {
        return JSON.parse(String(text));
    } catch (e) {
        return null;
    }
}

function logFailure(url, code) {
    console.error('Downloading ' + url + ' FAILED. errorCode: ' + code);
}

function isErrorBody(path) {
    return typeof path === 'string' && /#error$/.test(path);
}

// The answer's status and headers reach a request once, before its end. A synchronous request
// hears them just before its end, and, as in a browser, raises no event for them.
function hear(request, header) {
    var record = privates.get(request);
    if (!header || record.heard) return;
    record.heard = true;
    request.status = header.code;
    request.statusText = header.statusText;
    record.responseHeaders = header.headers;
    if (record.async) setState(request, 2);
    else request.readyState = 2;
}

// A request's part in a download: the request and the send it stands for, which an abort or a
// new open ends.
function partOf(request) {
    return { request: request, send: privates.get(request).send };
}

function isActive(part) {
    return part.send !== null && privates.get(part.request).send === part.send;
}

function makeListener(request, key) {
    var record = privates.get(request);
    var entry = key ? inflight[key] : { parties: [] };
    var parties = entry.parties;
    parties.unshift(partOf(request));
    function settle() {
        entry.ended = true;
        if (key && inflight[key] === entry) delete inflight[key];
    }
    // The transfer is stopped once no request wants its answer.
    entry.release = function () {
        if (entry.ended || parties.some(isActive)) return;
        settle();
        if (entry.id > 0) larch_native.abortNetworkTask(entry.id);
    };
    // Every request sharing the download, in the order sent, as if each had its own: a handler
    // that throws keeps no other request from its events, and the first error thrown is rethrown
    // after all of them.
    function forEachRequest(visit) {
        var thrown = null;
        parties.slice().forEach(function (part) {
            if (!isActive(part)) return;
            try {
                visit(part.request);
            } catch (error) {
                if (!thrown) thrown = { error: error };
            }
        });
        if (thrown) throw thrown.error;
    }
    // Each hears the answer, the ones that joined after the header too, then its end.
    function each(action) {
        forEachRequest(function (r) {
            hear(r, entry.header);
            action(r);
        });
    }
    var listener = {
        // The status comes with its reason phrase, as the server's status line gave it.
        onHeader: function (text, code, statusText) {
            if (code >= 400) logFailure(record.url, code);
            var headers = parseJson(text);
            entry.header = { headers: headers && typeof headers === 'object' ? headers : {}, code: code,
                             statusText: typeof statusText === 'string' ? statusText : '' };
            // An answer comes once the whole body went out.
            forEachRequest(function (r) { endUpload(r, 'load'); });
            forEachRequest(function (r) { hear(r, entry.header); });
        },
        // Before the answer's header: bytes of the body sent; after it: bytes of the answer.
        onProgress: function (loaded, total) {
            if (!(loaded >= 0 && total >= 0)) return;
            if (!entry.header) {
                forEachRequest(function (r) { showUploadProgress(r, loaded, total); });
                return;
            }
            each(function (r) { showProgress(r, loaded, total); });
        },
        onSuccess: function (first, second, responseUrl) {
            settle();
            forEachRequest(function (r) { endUpload(r, 'load'); });
            // An error answer is kept beside the cached copy, which it must not replace; the
            // network hands its path.
            var result = answersWithBody(record.method) || isErrorBody(second) ? second : first;
            each(function (r) {
                r.responseURL = typeof responseUrl === 'string' ? responseUrl : '';
                complete(r, result);
            });
        },
        onError: function (json) {
            settle();
            var info = parseJson(json) || {};
            logFailure(info.url, info.code);
            each(function (r) { fail(r, failure(info.code, info.url)); });
        },
        onTimeout: function () {
            settle();
            // As in a browser, a request that timed out has no status.
            each(function (r) {
                var own = privates.get(r);
                own.send = null;
                own.download = null;
                r.status = 0;
                r.statusText = '';
                endWith(r, 'timeout');
            });
        },
        // Only an abort asked for by every request sharing the download ends it so.
        onAbort: function () { settle(); }
    };
    return { listener: listener, entry: entry };
}

// Only reads share a download, and only with a read of the same method and time limit, so that
// each ends as it would on its own.
function sharingKey(record, timeout) {
    if (!record.async || (record.method !== 'get' && record.method !== 'head')) return null;
    return record.method + ' ' + timeout + ' ' + record.url;
}

XMLHttpRequest.prototype.send = function (body) {
    var record = privates.get(this);
    var data = requestBody(record, body);
    var headerText = record.requestHeaders ? JSON.stringify(record.requestHeaders) : '';
    record.responseHeaders = {};
    record.heard = false;
    endSend(record);
    record.received = 0;
    record.expected = 0;
    record.shownAt = -1;
    record.uploadLength = -1;
    record.uploadSent = 0;
    record.uploadTotal = 0;
    var send = record.send = {};
    if (record.async) {
        raise(this, 'loadstart', progressOf(0, 0));
        // A loadstart handler may have aborted or opened the request again.
        if (record.send !== send) return;
        var length = byteLength(data);
        if (sendsBody(record.method) && body !== undefined && body !== null) {
            record.uploadLength = length;
            raise(this.upload, 'loadstart', progressOf(0, length));
        }
    }
    if (record.send !== send) return;
    var binary = this.responseType === 'arraybuffer' || readsBytesAsText(record);
    var key = sharingKey(record, this.timeout);
    if (key && inflight[key]) {
        inflight[key].parties.push(partOf(this));
        record.download = inflight[key];
        return;
    }
    if (key) inflight[key] = { parties: [] };
    var made = makeListener(this, key);
    var listener = made.listener;
    if (record.async) {
        record.download = made.entry;
        made.entry.id = larch_native.loadResource(record.url, record.methodName, headerText, data, binary, listener,
                                                  this.timeout);
    } else {
        record.syncAborted = false;
        larch_native.loadResourceSync(record.url, record.methodName, headerText, data, binary, listener,
                                      this.timeout);
        var aborted = record.syncAborted;
        record.syncAborted = false;
        if (record.syncFailed || aborted) {
            record.syncFailed = false;
            throw new DOMException("Failed to execute 'send' on 'XMLHttpRequest': Failed to load '" + record.url + "'.",
                                   'NetworkError');
        }
    }
};

exports.XMLHttpRequest = XMLHttpRequest;
exports.install = function (window) {
    window.XMLHttpRequest = XMLHttpRequest;
    window.XMLHttpRequestUpload = XMLHttpRequestUpload;
};

// The channel to the host application: event emitters, proxies of host-implemented objects
// (RTObj messages), global events with and without an answer, and one-shot host requests.

var native = window.larch_native;

// type -> one listener or a list of them.
function EventEmitter() {
    this.listeners = {};
}

EventEmitter.prototype.each = function (type, visit) {
    var entry = this.listeners[type];
    if (!entry) return false;
    if (typeof entry === 'function') {
        visit(entry);
        return true;
    }
    // A copy, so that listeners added or removed meanwhile count from the next emit on.
    var list = entry.length > 1 ? entry.slice() : entry;
    for (var i = 0; i < list.length; ++i) visit(list[i]);
    return true;
};

EventEmitter.prototype.emit = function (type, a, b) {
    var emitted = this.each(type, function (listener) { listener.call(listener, a, b); });
    if (!emitted && type === 'error') console.error('unhandled error event', type);
    return emitted;
};

EventEmitter.prototype.on = function (type, fn) {
    if (typeof type === 'function') throw new Error('event type undefined');
    if (typeof fn !== 'function') throw new Error('on only accepts instances of Function');
    var entry = this.listeners[type];
    if (!entry) this.listeners[type] = fn;
    else if (typeof entry === 'function') this.listeners[type] = [entry, fn];
    else entry.push(fn);
};

EventEmitter.prototype.off = function (type, fn) {
    if (typeof fn !== 'function') {
        if (!fn) return this.removeAll(type);
        throw new Error('off only takes instances of Function');
    }
    var entry = this.listeners[type];
    if (!entry) return;
    if (typeof entry === 'function') {
        if (entry === fn) delete this.listeners[type];
        return;
    }
    var at = entry.indexOf(fn);
    if (at < 0) return;
    entry.splice(at, 1);
    if (entry.length === 0) delete this.listeners[type];
};

EventEmitter.prototype.removeAll = function (type) {
    if (arguments.length === 0 || type === undefined) this.listeners = {};
    else this.listeners[type] = null;
};

var globalEvents = new EventEmitter();
var proxiesById = new Map();
var proxiesByOwner = new WeakMap();
var lastId = 0;

// One message to the host: {functionName, value} with value serialised on its own.
function send(functionName, value) {
    native.sendInfoToPlugin(JSON.stringify({ functionName: functionName, value: JSON.stringify(value) }));
}

function objectOr(data) {
    return data !== null && typeof data === 'object' ? data : {};
}

// The owner (optional) is the script object the proxy serves; proxyOf(owner) finds it until destroy.
function HostProxy(type, data, owner) {
    this.type = type;
    this.id = ++lastId;
    this.events = new EventEmitter();
    this.destroyed = false;
    this.owner = owner;
    proxiesById.set(this.id, this);
    if (owner !== null && typeof owner === 'object') proxiesByOwner.set(owner, this);
    send('RTObjCreate', { type: type, obj: this.id, data: objectOr(data) });
}

HostProxy.prototype.send = function (cmd, data) {
    send('RTObjMsg', { obj: this.id, cmd: cmd, data: objectOr(data) });
};

HostProxy.prototype.destroy = function () {
    if (this.destroyed) return;
    this.events.removeAll();
    proxiesById.delete(this.id);
    if (this.owner !== null && typeof this.owner === 'object') proxiesByOwner.delete(this.owner);
    this.destroyed = true;
    send('RTObjDestroy', { obj: this.id });
};

function proxyOf(owner) {
    return proxiesByOwner.get(owner);
}

// A call served once by the host: "success" or "fail" reaches the options' callbacks unchanged.
function hostRequest(type, options) {
    if (options === null || typeof options !== 'object') options = {};
    var request = {};
    var proxy = new HostProxy(type, options, request);
    function settle(first) {
        return function (data) {
            if (typeof options[first] === 'function') options[first](data);
            if (typeof options.complete === 'function') options.complete(data);
            proxy.destroy();
        };
    }
    proxy.events.on('success', settle('success'));
    proxy.events.on('fail', settle('fail'));
    return proxy;
}

function globalEvent(message) {
    if (message.id === undefined) {
        globalEvents.emit(message.cmd, message.data);
        return;
    }
    var ret = [];
    globalEvents.each(message.cmd, function (listener) {
        var result;
        try {
            result = listener.call(listener, message.data);
        } catch (error) {
            result = undefined;
        }
        ret.push(result);
    });
    send('RTGlobalCallback', { cmd: message.cmd, id: message.id, ret: ret });
}

// larch_native.invokeCallback: a text that does not parse throws to the engine.
function invokeCallback(text) {
    var envelope = JSON.parse(text);
    var name = envelope.functionName;
    if (name !== 'RTObjMsg' && name !== 'RTGlobalEvent') return;
    var message = JSON.parse(envelope.value);
    if (message === null || typeof message !== 'object') return;
    if (name === 'RTGlobalEvent') return globalEvent(message);
    var proxy = proxiesById.get(message.obj);
    if (proxy) proxy.events.emit(message.cmd, message.data);
}

exports.install = function () {
    native.invokeCallback = invokeCallback;
};

// exitRuntime's value is the empty text itself.
exports.sendExit = function () {
    native.sendInfoToPlugin(JSON.stringify({ functionName: 'exitRuntime', value: '' }));
};

exports.native = native;
exports.EventEmitter = EventEmitter;
exports.HostProxy = HostProxy;
exports.proxyOf = proxyOf;
exports.request = hostRequest;
exports.events = globalEvents;
exports.send = send;

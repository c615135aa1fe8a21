// The adapters' Promise: reactions run as jobs from one engine timer of 1 ms (in a later timer
// update, not as microtasks), and rejections nobody handled are reported once per frame by
// tickPendingReject.

// Kept at load: the mini-game adapter removes the global before the game runs.
var larch_native = window.larch_native;

var PENDING = 0;
var FULFILLED = 1;
var REJECTED = 2;

var serial = 0;
// Flat (function, argument) pairs; the length counts entries, the array is reused.
var queue = new Array(1000);
var queueLength = 0;
// promise -> {reason, stack}
var pendingRejections = new Map();

function noop() {}

function flush() {
    for (var i = 0; i < queueLength; i += 2) {
        var job = queue[i];
        var argument = queue[i + 1];
        queue[i] = undefined;
        queue[i + 1] = undefined;
        job(argument);
    }
    queueLength = 0;
}

function enqueue(job, argument) {
    queue[queueLength] = job;
    queue[queueLength + 1] = argument;
    queueLength += 2;
    if (queueLength === 2) larch_native.addTimer(flush, 1, false);
}

function Promise(resolver) {
    if (resolver !== noop && typeof resolver !== 'function') {
        throw new TypeError('You must pass a resolver function as the first argument to the promise constructor');
    }
    if (!(this instanceof Promise)) {
        throw new TypeError("Failed to construct 'Promise': Please use the 'new' operator, " +
                            'this object constructor cannot be called as a function.');
    }
    this._serial = ++serial;
    this._state = PENDING;
    this._result = undefined;
    this._subscribers = [];
    this._handled = false;
    if (resolver === noop) return;
    var promise = this;
    var settled = false;
    try {
        resolver(function (value) {
            if (settled) return;
            settled = true;
            resolve(promise, value);
        }, function (reason) {
            if (settled) return;
            settled = true;
            reject(promise, reason);
        });
    } catch (error) {
        if (!settled) {
            settled = true;
            reject(promise, error);
        }
    }
}

function fulfill(promise, value) {
    if (promise._state !== PENDING) return;
    promise._state = FULFILLED;
    promise._result = value;
    if (promise._subscribers.length !== 0) enqueue(publish, promise);
}

function reject(promise, reason) {
    if (promise._state !== PENDING) return;
    promise._state = REJECTED;
    promise._result = reason;
    if (!promise._handled) {
        pendingRejections.set(promise, {
            reason: reason, stack: reason instanceof Error ? reason : new Error(reason)
        });
    }
    if (promise._subscribers.length !== 0) enqueue(publish, promise);
}

// Follows a promise of this class by its state, without a job. The followed promise's rejection
// is the follower's to report: a chain that catches it further down reports nothing.
function adopt(promise, other) {
    other._handled = true;
    pendingRejections.delete(other);
    if (other._state === FULFILLED) fulfill(promise, other._result);
    else if (other._state === REJECTED) reject(promise, other._result);
    else subscribe(other, undefined, function (value) { resolve(promise, value); },
                   function (reason) { reject(promise, reason); });
}

// Calls a foreign thenable's then in a job; only the first settling call counts.
function adoptThenable(promise, thenable, then) {
    enqueue(function () {
        var settled = false;
        try {
            then.call(thenable, function (value) {
                if (settled) return;
                settled = true;
                if (thenable === value) fulfill(promise, value);
                else resolve(promise, value);
            }, function (reason) {
                if (settled) return;
                settled = true;
                reject(promise, reason);
            });
        } catch (error) {
            if (!settled) {
                settled = true;
                reject(promise, error);
            }
        }
    }, undefined);
}

function resolve(promise, value) {
    if (promise === value) {
        reject(promise, new TypeError('You cannot resolve a promise with itself'));
        return;
    }
    if (value === null || (typeof value !== 'object' && typeof value !== 'function')) {
        fulfill(promise, value);
        return;
    }
    var then;
    try {
        then = value.then;
    } catch (error) {
        reject(promise, error);
        return;
    }
    if (value instanceof Promise && then === Promise.prototype.then && value.constructor.resolve === Promise.resolve) {
        adopt(promise, value);
    } else if (typeof then === 'function') {
        adoptThenable(promise, value, then);
    } else {
        fulfill(promise, value);
    }
}

function subscribe(parent, child, onFulfilled, onRejected) {
    if (typeof onRejected === 'function') parent._handled = true;
    parent._subscribers.push(child, onFulfilled, onRejected);
    if (parent._state !== PENDING && parent._subscribers.length === 3) enqueue(publish, parent);
}

// Runs every subscriber of a settled promise.
function publish(promise) {
    var subscribers = promise._subscribers;
    promise._subscribers = [];
    var settledState = promise._state;
    for (var i = 0; i < subscribers.length; i += 3) {
        var child = subscribers[i];
        var handler = settledState === FULFILLED ? subscribers[i + 1] : subscribers[i + 2];
        if (child) react(settledState, child, handler, promise._result);
        else if (typeof handler === 'function') handler(promise._result);
    }
}

function react(settledState, child, handler, result) {
    if (typeof handler !== 'function') {
        if (settledState === FULFILLED) resolve(child, result);
        else reject(child, result);
        return;
    }
    var value;
    try {
        value = handler(result);
    } catch (error) {
        reject(child, error);
        return;
    }
    if (value === child) {
        reject(child, new TypeError('A promises callback cannot return that same promise.'));
        return;
    }
    resolve(child, value);
}

Promise.prototype.then = function (onFulfilled, onRejected) {
    var child = new this.constructor(noop);
    if (typeof onRejected === 'function' && this._state === REJECTED) pendingRejections.delete(this);
    subscribe(this, child, onFulfilled, onRejected);
    return child;
};
Promise.prototype['catch'] = function (onRejected) {
    return this.then(null, onRejected);
};
Promise.prototype['finally'] = function (callback) {
    var Constructor = this.constructor;
    if (typeof callback !== 'function') return this.then(callback, callback);
    return this.then(function (value) {
        return Constructor.resolve(callback()).then(function () { return value; });
    }, function (reason) {
        return Constructor.resolve(callback()).then(function () { throw reason; });
    });
};

Promise.resolve = function (value) {
    var Constructor = this;
    if (value && typeof value === 'object' && value.constructor === Constructor) return value;
    var promise = new Constructor(noop);
    resolve(promise, value);
    return promise;
};
Promise.reject = function (reason) {
    var promise = new this(noop);
    reject(promise, reason);
    return promise;
};
Promise.all = function (entries) {
    var Constructor = this;
    var promise = new Constructor(noop);
    if (!Array.isArray(entries)) {
        reject(promise, new Error('Array Methods must be provided an Array'));
        return promise;
    }
    var remaining = entries.length;
    var values = new Array(remaining);
    if (remaining === 0) {
        fulfill(promise, values);
        return promise;
    }
    entries.forEach(function (entry, index) {
        Constructor.resolve(entry).then(function (value) {
            values[index] = value;
            if (--remaining === 0) fulfill(promise, values);
        }, function (reason) {
            reject(promise, reason);
        });
    });
    return promise;
};
Promise.race = function (entries) {
    var Constructor = this;
    if (!Array.isArray(entries)) {
        return new Constructor(function (resolveRace, rejectRace) {
            rejectRace(new TypeError('You must pass an array to race.'));
        });
    }
    return new Constructor(function (resolveRace, rejectRace) {
        for (var i = 0; i < entries.length; ++i) Constructor.resolve(entries[i]).then(resolveRace, rejectRace);
    });
};
// As a browser's: every entry's outcome, {status, value} or {status, reason}, once all have settled.
Promise.allSettled = function (entries) {
    var Constructor = this;
    return Constructor.all(Array.isArray(entries) ? entries.map(function (entry) {
        return Constructor.resolve(entry).then(function (value) {
            return { status: 'fulfilled', value: value };
        }, function (reason) {
            return { status: 'rejected', reason: reason };
        });
    }) : entries);
};
// As a browser's: the first entry fulfilled; when all reject (or none is given), an AggregateError
// with their reasons in order.
Promise.any = function (entries) {
    var Constructor = this;
    var promise = new Constructor(noop);
    if (!Array.isArray(entries)) {
        reject(promise, new TypeError('You must pass an array to any.'));
        return promise;
    }
    var remaining = entries.length;
    var reasons = new Array(remaining);
    function rejectAll() {
        var message = 'All promises were rejected';
        var error;
        if (typeof AggregateError === 'function') {
            error = new AggregateError(reasons, message);
        } else {
            error = new Error(message);
            error.name = 'AggregateError';
            error.errors = reasons;
        }
        reject(promise, error);
    }
    if (remaining === 0) {
        rejectAll();
        return promise;
    }
    entries.forEach(function (entry, index) {
        Constructor.resolve(entry).then(function (value) {
            fulfill(promise, value);
        }, function (reason) {
            reasons[index] = reason;
            if (--remaining === 0) rejectAll();
        });
    });
    return promise;
};

// Runs the callback as a promise reaction runs, after the current script; a throw is reported as
// an uncaught error of a timer and does not stop the other jobs.
function queueMicrotask(callback) {
    if (typeof callback !== 'function') {
        throw new TypeError("Failed to execute 'queueMicrotask' on 'Window': The callback provided as parameter 1 is not a function.");
    }
    enqueue(function () {
        try {
            callback();
        } catch (error) {
            larch_native.addTimer(function () { throw error; }, 0, false);
        }
    }, undefined);
}

// Reports, once, every rejection still unhandled since the last tick.
function tickPendingReject() {
    if (pendingRejections.size === 0) return;
    var snapshot = [];
    pendingRejections.forEach(function (record, promise) { snapshot.push(promise); });
    for (var i = 0; i < snapshot.length; ++i) {
        var promise = snapshot[i];
        var record = pendingRejections.get(promise);
        if (!record) continue;
        // Removed first: a report that throws is not repeated every frame.
        pendingRejections.delete(promise);
        larch_native.uncaughtPromise(promise, record.stack);
        if (typeof larch_native.onUncaughtReject === 'function') larch_native.onUncaughtReject(promise, record.reason);
    }
}

// True while reactions wait for their timer.
function jobsQueued() {
    return queueLength > 0;
}

function install(window) {
    if (larch_native.jsengine === 'jsc') window.Promise = Promise;
    if (typeof window.queueMicrotask !== 'function') window.queueMicrotask = queueMicrotask;
    larch_native.tickPendingReject = tickPendingReject;
}

exports.Promise = Promise;
exports.jobsQueued = jobsQueued;
exports.install = install;

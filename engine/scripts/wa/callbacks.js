// The callback convention of the mini-game `wx` members: the success, fail and complete options
// with their errMsg texts, delivered at once or from a timer on a later frame.
var native = window.larch_native;

function isObject(value) {
    return value !== null && (typeof value === 'object' || typeof value === 'function');
}

// A text r becomes {errMsg: r + suffix}; a non-object {}; an object without errMsg gets one.
function resultOf(result, name, suffix) {
    if (typeof result === 'string') return { errMsg: result + suffix };
    if (!isObject(result)) result = {};
    if (!result.errMsg) result.errMsg = name ? name + suffix : suffix.substring(1);
    return result;
}

function deliver(opts, result, name, suffix, key) {
    if (!isObject(opts)) return;
    result = resultOf(result, name, suffix);
    if (typeof opts[key] === 'function') opts[key](result);
    if (typeof opts.complete === 'function') opts.complete(result);
}

function success(opts, result, name) {
    deliver(opts, result, name, ':ok', 'success');
}

function fail(opts, result, name) {
    deliver(opts, result, name, ':fail', 'fail');
}

// Scheduled only when a callback would run: never before the caller has returned.
function later(deliverNow, key) {
    return function (opts, result, name) {
        if (!isObject(opts) || (typeof opts[key] !== 'function' && typeof opts.complete !== 'function')) return;
        native.addTimer(function () { deliverNow(opts, result, name); }, 0, false);
    };
}

// Logged and delivered at once: name + ":fail parameter error: " + detail + ";".
function parameterError(opts, name, detail) {
    var text = name + ':fail parameter error: ' + detail + ';';
    console.error(text);
    fail(opts, { errMsg: text });
}

exports.isObject = isObject;
exports.success = success;
exports.fail = fail;
exports.successLater = later(success, 'success');
exports.failLater = later(fail, 'fail');
exports.parameterError = parameterError;

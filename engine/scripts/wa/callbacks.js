// The success/fail/complete convention of wx members: result objects, errMsg texts, and the
// deferred deliveries that run from a timer on a later frame.

var native = window.larch_native;

function resultOf(result, name, ending) {
    if (typeof result === 'string') return { errMsg: result + ending };
    if (result === null || typeof result !== 'object') result = {};
    if (!result.errMsg) result.errMsg = name ? name + ending : ending.substring(1);
    return result;
}

function deliver(opts, result, name, ending, first) {
    if (opts === null || typeof opts !== 'object') return;
    result = resultOf(result, name, ending);
    if (typeof opts[first] === 'function') opts[first](result);
    if (typeof opts.complete === 'function') opts.complete(result);
}

function success(opts, result, name) { deliver(opts, result, name, ':ok', 'success'); }
function fail(opts, result, name) { deliver(opts, result, name, ':fail', 'fail'); }

function later(opts, first, run) {
    if (opts === null || typeof opts !== 'object') return;
    if (typeof opts[first] !== 'function' && typeof opts.complete !== 'function') return;
    native.addTimer(run, 0, false);
}

function successLater(opts, result, name) {
    later(opts, 'success', function () { success(opts, result, name); });
}
function failLater(opts, result, name) {
    later(opts, 'fail', function () { fail(opts, result, name); });
}

exports.success = success;
exports.fail = fail;
exports.successLater = successLater;
exports.failLater = failLater;

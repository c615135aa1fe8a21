// setTimeout, setInterval, clearTimeout and clearInterval over the engine's timers. The flavour
// option thisArg is the this of a handler called with extra arguments (the web adapter passes
// undefined, the mini-game adapter null).

// Kept at load: the mini-game adapter removes the global before the game runs.
var larch_native = window.larch_native;

// The function the engine calls when the timer fires. name: the caller's, for its errors.
function timerCallback(args, thisArg, name) {
    var handler = args[0];
    // As a browser's: a handler is needed, and one that cannot be called is the text it reads as
    // (undefined runs as a statement that does nothing).
    if (args.length === 0) {
        throw new TypeError("Failed to execute '" + name + "' on 'Window': 1 argument required, but only 0 present.");
    }
    if (typeof handler !== 'function' && typeof handler !== 'string' && !(handler instanceof String)) {
        if (typeof handler === 'symbol') {
            throw new TypeError("Failed to execute '" + name + "' on 'Window': Cannot convert a Symbol value to a string");
        }
        if (typeof window.eval === 'function') handler = String(handler);
    }
    if ((typeof window.eval !== 'undefined' && typeof handler === 'string') || handler instanceof String) {
        var text = String(handler);
        // Indirect, so that the text runs as global code; a null eval throws when the timer fires.
        return function () { (0, window.eval)(text); };
    }
    if (args.length > 2) {
        var extra = Array.prototype.slice.call(args, 2);
        return function () { return handler.apply(thisArg, extra); };
    }
    return handler;
}

function install(window, options) {
    var thisArg = options && 'thisArg' in options ? options.thisArg : undefined;
    window.setTimeout = function (handler, delay) {
        return larch_native.addTimer(timerCallback(arguments, thisArg, 'setTimeout'), delay, false);
    };
    window.setInterval = function (handler, delay) {
        return larch_native.addTimer(timerCallback(arguments, thisArg, 'setInterval'), delay, true);
    };
    // One function for both: either cancels a timer of the other kind.
    var clear = function (id) { larch_native.removeTimer(id); };
    window.clearTimeout = clear;
    window.clearInterval = clear;
}

exports.install = install;

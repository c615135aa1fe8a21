// requestAnimationFrame and cancelAnimationFrame: callbacks queued for the engine's one-shot frame
// callback, which every request sets again. The flavour option flushBatch flushes the adapter's
// GL batch recorder after the callbacks when larch_native.nativeGLBatch is true.

// Kept at load: the mini-game adapter removes the global before the game runs.
var larch_native = window.larch_native;

function install(window, options) {
    var flushBatch = options && options.flushBatch;
    var callbacks = [];
    var ids = [];
    var counter = 0;

    // Called by the engine once in a frame with the frame clock's time in milliseconds.
    function frame(time) {
        if (callbacks.length === 0) return false;
        var taken = callbacks;
        callbacks = [];
        ids = [];
        // A callback that throws ends the frame here: the engine reports it, the rest wait no more;
        // what the frame drew so far still reaches the screen.
        try {
            for (var i = 0; i < taken.length; ++i) taken[i](time);
        } finally {
            if (larch_native.nativeGLBatch === true && typeof flushBatch === 'function') flushBatch();
        }
        return true;
    }

    window.requestAnimationFrame = function (callback) {
        callbacks.push(callback);
        larch_native.setOnUpdate(frame);
        ++counter;
        ids.push(counter);
        return counter;
    };
    window.cancelAnimationFrame = function (id) {
        var at = ids.indexOf(id);
        if (at < 0) return;
        ids.splice(at, 1);
        callbacks.splice(at, 1);
    };
}

exports.install = install;

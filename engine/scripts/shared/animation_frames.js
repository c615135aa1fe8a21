// requestAnimationFrame and cancelAnimationFrame: callbacks queued for the engine's one-shot frame
// callback, which every request sets again. The flavour option flushBatch flushes the adapter's
// GL batch recorder after the callbacks when larch_native.nativeGLBatch is true; with
// cancelNeedsId, cancelAnimationFrame() without an id is a TypeError, as a browser's.

// Kept at load: the mini-game adapter removes the global before the game runs.
var larch_native = window.larch_native;

function install(window, options) {
    var flushBatch = options && options.flushBatch;
    var cancelNeedsId = !!(options && options.cancelNeedsId);
    var callbacks = [];
    var ids = [];
    var counter = 0;
    // The callbacks of the frame being run and their ids: one cancelled by an earlier callback of
    // the same frame is dropped from them and never runs, as in a browser.
    var running = { callbacks: [], ids: [] };

    // Called by the engine once in a frame with the frame clock's time in milliseconds.
    function frame(time) {
        if (callbacks.length === 0) return false;
        var taken = callbacks;
        running = { callbacks: taken, ids: ids };
        callbacks = [];
        ids = [];
        // As in a browser, a callback that throws keeps none of the others from the frame: each is
        // run, the batch is flushed, and then the engine reports the error (a loop that asked for
        // the next frame before it threw goes on, and so do the others).
        var errors = [];
        for (var i = 0; i < taken.length; ++i) {
            var callback = taken[i];
            if (callback === null) continue;
            try {
                callback(time);
            } catch (error) {
                errors.push(error);
            }
        }
        running = { callbacks: [], ids: [] };
        if (larch_native.nativeGLBatch === true && typeof flushBatch === 'function') {
            try {
                flushBatch();
            } catch (error) {
                errors.push(error);
            }
        }
        // The engine reports one error per call; the others come from this frame's timer update.
        for (var k = 1; k < errors.length; ++k) rethrowLater(errors[k]);
        if (errors.length > 0) throw errors[0];
        return true;
    }

    window.requestAnimationFrame = function (callback) {
        // As a browser's: what cannot be called is refused here, not met by the next frame.
        if (typeof callback !== 'function') {
            throw new TypeError(arguments.length === 0 ?
                "Failed to execute 'requestAnimationFrame' on 'Window': 1 argument required, but only 0 present." :
                "Failed to execute 'requestAnimationFrame' on 'Window': parameter 1 is not of type 'Function'.");
        }
        callbacks.push(callback);
        larch_native.setOnUpdate(frame);
        ++counter;
        ids.push(counter);
        return counter;
    };
    window.cancelAnimationFrame = function (id) {
        if (cancelNeedsId && arguments.length === 0) {
            throw new TypeError("Failed to execute 'cancelAnimationFrame' on 'Window': 1 argument required, but only 0 " +
                                'present.');
        }
        var at = ids.indexOf(id);
        if (at >= 0) {
            ids.splice(at, 1);
            callbacks.splice(at, 1);
            return;
        }
        // Left in place, so that the frame's walk over its callbacks keeps its position.
        at = running.ids.indexOf(id);
        if (at >= 0) running.callbacks[at] = null;
    };
}

function rethrowLater(error) {
    larch_native.addTimer(function () { throw error; }, 0, false);
}

exports.install = install;

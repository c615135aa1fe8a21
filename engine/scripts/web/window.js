// The window: its members, the event classes, the event target members on the global object, and
// the engine's window events (resize, error, blur, focus, unhandledrejection).
var events = require('shared/events');
var DOMException = require('web/dom_exception').DOMException;

function install(window) {
    var target = events.EventTarget.prototype;
    window.Event = events.Event;
    window.CustomEvent = events.CustomEvent;
    window.addEventListener = target.addEventListener;
    window.removeEventListener = target.removeEventListener;
    window.dispatchEvent = target.dispatchEvent;

    var width = larch_native.getWindowInnerWidth();
    var height = larch_native.getWindowInnerHeight();
    window.innerWidth = width;
    window.innerHeight = height;
    window.pageXOffset = 0;
    window.pageYOffset = 0;
    window.clientLeft = 0;
    window.clientTop = 0;
    window.screen = { availWidth: width, availHeight: height };
    window.devicePixelRatio = larch_native.getDevicePixelRatio();
    window.URL = {
        createObjectURL: function (object) { return object; },
        revokeObjectURL: function () {}
    };
    var userAgent = String(larch_native.getUserAgent());
    var slash = userAgent.indexOf('/');
    window.navigator = {
        vendor: 'Larch Technology Inc.',
        language: 'zh-CN',
        userAgent: userAgent,
        platform: larch_native.getPlatform(),
        appVersion: slash < 0 ? userAgent : userAgent.substring(slash + 1)
    };
    Object.defineProperty(window.navigator, 'onLine', {
        enumerable: true,
        get: function () { return larch_native.isOnLine(); }
    });
    window.alert = function (message) {
        console.log('alert ' + message);
        larch_native.alert(message);
    };
    window.scrollTo = function () {};
    window.focus = function () {};
    // The window's load handler is the document's to keep (the body's onload is it).
    events.defineHandlers(window, ['blur', 'error', 'focus', 'message', 'resize', 'unhandledrejection', 'click',
                                   'touchstart', 'touchmove', 'touchend', 'touchcancel', 'online', 'offline']);
    window.history = {};
    window.performance = { now: function () { return larch_native.performanceNow(); } };
    window.btoa = function (text) {
        var data = base64Argument('btoa', arguments);
        if (/[^\u0000-\u00ff]/.test(data)) {
            throw new DOMException("Failed to execute 'btoa' on 'Window': The string to be encoded contains characters " +
                                   'outside of the Latin1 range.', 'InvalidCharacterError');
        }
        return larch_native.btoa_atob(data, true);
    };
    window.atob = function (text) {
        // A browser's forgiving reading: ASCII white space is dropped, and the padding, when
        // given, must make the length whole groups of four; anything else is refused, not skipped.
        var data = base64Argument('atob', arguments).replace(/[\t\n\f\r ]/g, '');
        if (data.length % 4 === 0) data = data.replace(/==?$/, '');
        if (data.length % 4 === 1 || /[^A-Za-z0-9+\/]/.test(data)) {
            throw new DOMException("Failed to execute 'atob' on 'Window': The string to be decoded is not correctly " +
                                   'encoded.', 'InvalidCharacterError');
        }
        return larch_native.btoa_atob(data, false);
    };

    larch_native.onResize = function (newWidth, newHeight) {
        window.innerWidth = newWidth;
        window.innerHeight = newHeight;
        events.raise(window, 'resize');
    };
    larch_native.onError = function (exception) {
        events.whileReporting(function () {
            var reported = reportedParts(exception);
            var info = reported.place;
            var message = reported.message;
            // window.onerror runs in its place among the "error" listeners, with the error's parts.
            var event = new events.Event('error', {
                message: message, filename: info.sourceURL, lineno: info.line, colno: info.column, error: exception
            });
            events.dispatch(window, event, false, function (onerror) {
                onerror.call(window, message, info.sourceURL, info.line, info.column, exception);
            });
        });
    };
    // A change of link that keeps the page on line is no event, as in a browser.
    var onLine = larch_native.isOnLine();
    larch_native.onReachabilityChange = function () {
        var now = larch_native.isOnLine();
        if (now === onLine) return;
        onLine = now;
        events.raise(window, now ? 'online' : 'offline');
    };
    larch_native.onPause = function () { events.raise(window, 'blur'); };
    larch_native.onResume = function () { events.raise(window, 'focus'); };
    larch_native.onUncaughtReject = function (promise, reason) {
        events.raise(window, 'unhandledrejection', { promise: promise, reason: reason });
    };
}

// What the report of a thrown value tells: an error's own message and place; for any other value
// the message a browser gives ("Uncaught 42", the value read as String reads it, or "Uncaught
// exception" when it cannot be) and no place.
function reportedParts(exception) {
    try {
        if (exception instanceof Error) return { message: exception.message, place: exception };
        return { message: 'Uncaught ' + String(exception), place: {} };
    } catch (ignored) {
        return { message: 'Uncaught exception', place: {} };
    }
}

// The text argument of btoa or atob, converted as a browser converts it.
function base64Argument(name, args) {
    if (args.length === 0) {
        throw new TypeError("Failed to execute '" + name + "' on 'Window': 1 argument required, but only 0 present.");
    }
    if (typeof args[0] === 'symbol') {
        throw new TypeError("Failed to execute '" + name + "' on 'Window': Cannot convert a Symbol value to a string");
    }
    return String(args[0]);
}

exports.install = install;

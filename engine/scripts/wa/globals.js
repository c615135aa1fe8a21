// The browser-like globals of a mini-game (timers, frames, Promise, console forwarding), the
// evaluation lock, and wx's runtime members.

var timers = require('shared/timers');
var animationFrames = require('shared/animation_frames');
var promise = require('shared/promise');
var consoleEncoding = require('shared/console_encoding');

var native = window.larch_native;

// Console lines through larch_native.log, only when the engine forwards none itself.
function forwardConsole(window) {
    if (native.nativeConsole !== false || native.jsinspector !== false) return;
    var console = window.console;
    [['debug', 0], ['info', 1], ['log', 1], ['warn', 2], ['error', 3]].forEach(function (row) {
        var before = console[row[0]];
        console[row[0]] = function () {
            native.log(row[1], Array.prototype.join.call(arguments, ' '));
            if (typeof before === 'function') return before.apply(console, arguments);
        };
    });
    var assert = console.assert;
    console.assert = function (condition) {
        if (!condition) {
            var rest = Array.prototype.slice.call(arguments, 1);
            native.log(3, ['Assertion failed:'].concat(rest).join(' '));
        }
        if (typeof assert === 'function') return assert.apply(console, arguments);
    };
}

// Mode 1: console encoder and forwarding (with the adapter's first modules).
exports.installConsole = function (window) {
    consoleEncoding.install(window);
    forwardConsole(window);
};

// Mode 1: the globals themselves, set after every module is installed.
exports.installGlobals = function (window, flushBatch) {
    timers.install(window, { thisArg: null });
    animationFrames.install(window, { flushBatch: flushBatch });
    promise.install(window);
};

// The constructor of a family of functions (the `constructor` of their prototype) replaced by
// `locked`, which compiles nothing; the member keeps its attributes.
function lockConstructor(prototype, locked) {
    var member = Object.getOwnPropertyDescriptor(prototype, 'constructor');
    member.value = locked;
    Object.defineProperty(prototype, 'constructor', member);
    locked.prototype = prototype;
}

// No code compiled from text; Function("return this")() reaches an empty object instead of
// the global one. Generator, async and async generator functions have constructors of their own,
// reached from any function of the family: they compile nothing either.
exports.lockEvaluation = function (window) {
    window.eval = null;
    var Before = window.Function;
    if (!Before) return;
    var empty = {};
    var locked = function () {
        if (arguments.length && arguments[arguments.length - 1] === 'return this')
            return function () { return empty; };
        return undefined;
    };
    lockConstructor(Before.prototype, locked);
    window.Function = locked;
    [function* () {}, async function () {}, async function* () {}].forEach(function (sample) {
        lockConstructor(Object.getPrototypeOf(sample), function () { return undefined; });
    });
};

function logLine(level, args) {
    var now = new Date();
    var parts = [now.getFullYear() + '-' + (now.getMonth() + 1) + '-' + now.getDate() + ' ' +
                 now.getHours() + ':' + now.getMinutes() + ':' + now.getSeconds(), '[' + level + ']'];
    for (var i = 0; i < args.length; ++i) {
        var value = args[i];
        parts.push(typeof value === 'number' || typeof value === 'string' ? value : JSON.stringify(value));
    }
    return parts.join(' ');
}

var logManager = null;

exports.runtimeMembers = {
    triggerGC: function () { native.gc(); },
    getPerformance: function () {
        return { now: function () { return 1000 * native.performanceNow(); } };
    },
    setPreferredFramesPerSecond: function (fps) { native.setFrameRate(fps); },
    getLogManager: function () {
        if (!logManager) {
            logManager = {};
            ['info', 'debug', 'log', 'warn'].forEach(function (level) {
                logManager[level] = function () {
                    if (arguments.length === 0) return;
                    console[level](logLine(level, arguments));
                };
            });
        }
        return logManager;
    },
    setEnableDebug: function (opts) {
        native.enableConsole(opts ? opts.enableDebug : undefined);
    }
};

// Show, hide, errors, rejections and window resizes as global events; the launch options; the
// host-only custom calls; leaving the game.

var host = require('wa/host_channel');
var callbacks = require('wa/callbacks');

var native = host.native;
var events = host.events;

function launchOptions() {
    var text = native.getOption ? native.getOption('wx.launchOptions') : undefined;
    if (text === undefined || text === null || text === '') return {};
    return JSON.parse(text);
}

// Keeps the hook it replaces and calls it first.
function chain(name, after, guarded) {
    var before = native[name];
    native[name] = function () {
        var args = arguments;
        if (typeof before === 'function') {
            if (!guarded) before.apply(native, args);
            else try { before.apply(native, args); } catch (error) { console.error(error); }
        }
        if (!guarded) return after.apply(null, args);
        try { after.apply(null, args); } catch (error) { console.error(error); }
    };
}

function onOff(members, name, type) {
    members['on' + name] = function (fn) { events.on(type, fn); };
    members['off' + name] = function (fn) { events.off(type, fn); };
}

exports.members = function () {
    var members = {};
    onOff(members, 'Show', 'show');
    onOff(members, 'Hide', 'hide');
    onOff(members, 'AudioInterruptionBegin', 'AudioInterruptionBegin');
    onOff(members, 'AudioInterruptionEnd', 'AudioInterruptionEnd');
    onOff(members, 'Error', 'error');
    onOff(members, 'UnhandledRejection', 'unhandledRejection');
    onOff(members, 'WindowResize', 'windowResize');
    members.getLaunchOptionsSync = launchOptions;
    members.exitMiniProgram = function (opts) {
        native.addTimer(function () {
            callbacks.success(opts, { errMsg: 'exitMiniProgram:ok' });
            native.addTimer(host.sendExit, 0, false);
        }, 0, false);
    };
    members.customPromise = function (name, opts) { host.request('custom.' + name, opts); };
    members.onCustomEvent = function (name, fn) { events.on('custom.' + name, fn); };
    members.offCustomEvent = function (name, fn) { events.off('custom.' + name, fn); };
    return members;
};

exports.install = function () {
    chain('onResume', function () { events.emit('show', launchOptions()); });
    chain('onPause', function () { events.emit('hide'); });
    chain('onError', function (error) {
        var stack = error instanceof Error && error.stack ? String(error.stack) : '';
        events.emit('error', { message: String(error), stack: stack });
    }, true);
    chain('onUncaughtReject', function (promise, reason) {
        events.emit('unhandledRejection', { promise: promise, reason: reason });
    }, true);
    chain('onResize', function (width, height) {
        events.emit('windowResize', { windowWidth: width, windowHeight: height });
    });
};

// The launch: the previous launch first, then the start step.
exports.wrapLaunch = function (start) {
    var before = native.launch;
    native.launch = function (url) {
        if (typeof before === 'function') before.call(native, url);
        start(url);
    };
};

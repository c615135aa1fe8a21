// The mini-game adapter's entry: installs the modules in their start-up order and wires them
// together, builds `wx`, and wraps the launch that starts the game.

var native = window.larch_native;
var mode1 = native.mode === 1;

// 1. Helpers and the host channel.
require('shared/oop');
var host = require('wa/host_channel');
var callbacks = require('wa/callbacks');
host.install();
var context = { host: host, callbacks: callbacks };

// 2. Mode 1 only: console, the context adapters with the recorder, frames and timers.
var globals = require('wa/globals');
var canvas = require('wa/canvas');
context.canvas = canvas;
if (mode1) {
    globals.installConsole(window);
    canvas.installPrototypes(window);
}

// 3. The groups of wx, in their order.
var wxBuilder = require('wa/wx');
var lifecycle = require('wa/lifecycle');
var modules = require('wa/modules');
context.modules = modules;
wxBuilder.addGroup('lifecycle', lifecycle.members());
lifecycle.install();
require('wa/system_info').install(wxBuilder, context);
require('wa/touches').install(wxBuilder, context);
wxBuilder.addGroup('runtime', globals.runtimeMembers);
modules.install();
require('wa/file_system').install(wxBuilder, context);
require('wa/host_features').install(wxBuilder, context);
require('wa/keyboard').install(wxBuilder, context);
require('wa/network').install(wxBuilder, context);
wxBuilder.addGroup('canvas', canvas.members());
globals.lockEvaluation(window);
require('wa/storage').install(wxBuilder, context);
require('wa/audio').install(wxBuilder, context);
require('wa/device').install(wxBuilder, context);
require('wa/sensors').install(wxBuilder, context);

// 4. Mode 1: the globals; then wx itself.
if (mode1) {
    globals.installGlobals(window, canvas.flushBatch);
    if (canvas.recorder()) canvas.recorder().flushAtNextFrame(window.requestAnimationFrame);
}

var wx = wxBuilder.wx;
var noop = function () {};
wx.cloud = {};
['init', 'callFunction', 'callContainer', 'uploadFile', 'downloadFile', 'deleteFile', 'getTempFileURL',
 'Cloud', 'getWXContext', 'logger', 'CDN', 'getCloudCallSign', 'openapi', 'CloudID', 'getOpenData',
 'getVoIPSign', 'database'].forEach(function (name) { wx.cloud[name] = noop; });

lifecycle.wrapLaunch(function () {
    // A plugin, run before launch, may still use the engine's loaders; the game may not.
    modules.hideEngineLoaders();
    if (mode1) delete window.larch_native;
    wxBuilder.finalize();
    window.sharedCanvas = canvas.openDataCanvas();
    // In mode 2 the page's own scripts run the game.
    if (mode1) modules.requireAs('launcher')('game.js');
    native.onResume();
});

Object.defineProperty(wx, 'env', {
    configurable: false, enumerable: true, writable: false, value: { USER_DATA_PATH: 'user://user' }
});
window.GameGlobal = window;
window.wx = wx;

// The web adapter's entry: requires the modules in their start-up order and installs each on the
// global object; the only place where the modules are wired together.

// 1. Utilities.
require('shared/oop');
require('shared/utf8');
require('shared/events');
var timers = require('shared/timers');
// 2. Network, storage and media; the image element; the display-list writer; the location.
var audio = require('web/audio');
var blob = require('web/blob');
var xhr = require('web/xhr');
var websocket = require('web/websocket');
var storage = require('web/storage');
var indexeddb = require('web/indexeddb');
var image = require('web/image');
var displayListWriter = require('web/display_list_writer');
var locationModule = require('web/location');
// 3. Frames, timers and promises, after the console encoder and the context set-ups.
var consoleEncoding = require('shared/console_encoding');
var canvasContexts = require('web/canvas_contexts');
var animationFrames = require('shared/animation_frames');
var promise = require('shared/promise');
// 5. Window, document, elements and touches.
var windowModule = require('web/window');
var documentModule = require('web/document');
var elements = require('web/elements');
var elementMembers = require('web/element_members');
var innerText = require('web/inner_text');
var nodeChanges = require('web/node_changes');
var touches = require('web/touches');
var hostBridge = require('web/host_bridge');

consoleEncoding.install(window);
canvasContexts.install(window);

// 4. The engine's DOM classes become globals.
['Node', 'Text', 'HTMLElement', 'HTMLAnchorElement', 'HTMLCanvasElement', 'HTMLVideoElement',
 'HTMLInputElement', 'HTMLTextAreaElement', 'HTMLScriptElement'].forEach(function (name) {
    if (larch_native[name]) window[name] = larch_native[name];
});

// 5.
windowModule.install(window);
documentModule.install(window);
elements.install(window);
elementMembers.install(window);
innerText.install(window);
touches.install(window);

// 6. The remaining globals, then timers, frames and promise.
audio.install(window);
blob.install(window);
xhr.install(window);
websocket.install(window);
storage.install(window);
indexeddb.install(window);
image.install(window);
// After the image and audio classes, whose elements it places in the tree.
nodeChanges.install(window, elements.copyState, elements.scriptChildrenChanged);
locationModule.install(window);
timers.install(window, { thisArg: undefined });
animationFrames.install(window, { flushBatch: function () { canvasContexts.flushBatch(); }, cancelNeedsId: true });
canvasContexts.flushAtNextFrame(window.requestAnimationFrame);
promise.install(window);
displayListWriter.install(window);
hostBridge.install(window);
window.window = window;
// Libraries written for browsers and workers name the global object self.
window.self = window;
larch_native.launch = function (url) {
    locationModule.setLocation(window, url);
};

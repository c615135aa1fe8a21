// The canvases' contexts: getContext, the WebGL and canvas 2D set-up (with the batch recorder
// laid over both when larch_native.nativeGLBatch is on), the game library's `larch` namespace.

var contextSetup = require('shared/context_setup');
var events = require('shared/events');

var recorder = null;
var screenCanvas = null;
var larchNative = null;
// The engine's own hook, which pages do not reach.
var setLossListener = null;

exports.install = function (window) {
    larchNative = window.larch_native;
    recorder = contextSetup.install(window, larchNative, 'web');
    setLossListener = contextSetup.hook('$setLossListener');
};

// The end of a frame (and any other moment the recorded commands must run).
exports.flushBatch = function () {
    if (recorder) recorder.flush();
};

// The recorder's commands from outside a frame reach the screen at the next frame.
exports.flushAtNextFrame = function (requestFrame) {
    if (recorder) recorder.flushAtNextFrame(requestFrame);
};

// The screen canvas (the first one put into the document), kept by the canvas element.
exports.setScreenCanvas = function (canvas) { screenCanvas = canvas; };
exports.screenCanvas = function () { return screenCanvas; };

// What the engine calls when it has lost a context. The engine holds it, so it holds the canvas
// only weakly: a page that dropped it may have it collected, and one lost meanwhile then has no one
// to tell.
function lossListener(canvas) {
    var canvasRef = new WeakRef(canvas);
    return function () {
        var lostCanvas = canvasRef.deref();
        if (lostCanvas) events.raiseAsync(lostCanvas, 'webglcontextlost', { statusMessage: '' });
    };
}

// canvas.getContext(type, attributes).
exports.getContext = function (canvas, type, attributes) {
    if (type === 'experimental-webgl') type = 'webgl';
    if (canvas.$context) {
        if (type === '2d' && canvas.$is2d) return canvas.$context;
        if (type === 'webgl' && !canvas.$is2d) return canvas.$context;
        return null;
    }
    var isScreen = canvas === screenCanvas, context, kind;
    if (type === 'webgl') {
        kind = larchNative.WebGLRenderingContext;
        // The display-list renderer draws the screen itself once initialised: WebGL then stays off it.
        context = kind.create(isScreen && !require('web/display_list_writer').isInitialised(), attributes);

    } else if (type === '2d') {
        kind = larchNative.CanvasRenderingContext2D;
        // None when the canvases hold all the memory they may, as a browser answers.
        context = kind.create(isScreen);
        if (!context) return null;
        canvas.$is2d = true;
    } else {
        return null;
    }
    var engineContext = context;
    // The game gets a plain object over the engine's context: its calls record in script.
    if (recorder) context = recorder.recordedContext(context, kind.prototype, type === 'webgl');
    if (type === 'webgl') {
        // The engine loses the oldest of too many contexts, as a browser does: the page hears of it
        // on the canvas, after the call that made it happen.
        if (setLossListener) setLossListener.call(engineContext, lossListener(canvas));
    }
    canvas.$context = context;
    context.canvas = canvas;
    if (type === 'webgl') {
        // The buffer as the engine made it: smaller than the canvas where the device cannot hold that.
        Object.defineProperty(context, 'drawingBufferWidth', { get: function () { return this.getDrawingBufferWidth(); } });
        Object.defineProperty(context, 'drawingBufferHeight', { get: function () { return this.getDrawingBufferHeight(); } });
    }
    context.setCanvasWidth(canvas.width);
    context.setCanvasHeight(canvas.height);
    return context;
};

// The recorder, for the adapter's own tests and the frame loop; null without batching.
exports.recorder = function () { return recorder; };

// The canvases' contexts: getContext, the WebGL and canvas 2D set-up (with the batch recorder
// laid over both when larch_native.nativeGLBatch is on), the game library's `larch` namespace.

var constants = require('web/webgl_constants');
var canvas2d = require('web/canvas_2d');
var batchRecorder = require('shared/gl_batch_recorder');

var recorder = null;
var screenCanvas = null;
var larchNative = null;

// Extension constants, by extension class.
var EXTENSION_CONSTANTS = {
    OES_standard_derivatives: { FRAGMENT_SHADER_DERIVATIVE_HINT_OES: 35723 },
    WebGLCompressedTexturePVRTC: {
        COMPRESSED_RGB_PVRTC_4BPPV1_IMG: 35840, COMPRESSED_RGB_PVRTC_2BPPV1_IMG: 35841,
        COMPRESSED_RGBA_PVRTC_4BPPV1_IMG: 35842, COMPRESSED_RGBA_PVRTC_2BPPV1_IMG: 35843
    },
    WebGLCompressedTextureETC1: { COMPRESSED_RGB_ETC1_WEBGL: 36196 }
};

function copyInto(target, table) {
    for (var name in table) target[name] = table[name];
}

// texImage2D and texSubImage2D over the native forms (pixels or a native image): a canvas
// copies itself into the bound texture, an image element passes its native image.
function imageForms(proto) {
    function form(method, imageArgs, canvasCopy) {
        var direct = proto[method];
        return function () {
            var count = arguments.length;
            if (count === 9) return direct.apply(this, arguments);
            if (count !== imageArgs) {
                console.error(method + ' numargs = ' + count);
                return;
            }
            var args = Array.prototype.slice.call(arguments);
            var source = args[imageArgs - 1];
            if (source && typeof source[canvasCopy] === 'function') {
                var copyArgs = imageArgs === 6 ? [args[0], args[1], args[3]] : args.slice(0, 4);
                if (source[canvasCopy].apply(source, copyArgs)) return;
                args[imageArgs - 1] = null;
                return direct.apply(this, args);
            }
            args[imageArgs - 1] = source ? source.nativeImage : null;
            return direct.apply(this, args);
        };
    }
    proto.texImage2D = form('texImage2D', 6, 'copyTexImage2DToCurrentTexture');
    proto.texSubImage2D = form('texSubImage2D', 7, 'copyTexSubImage2DToCurrentTexture');
}

// name -> function of a prototype's own functions.
function functionsOf(proto) {
    var table = {};
    Object.getOwnPropertyNames(proto).forEach(function (name) {
        var value = proto[name];
        if (typeof value === 'function' && name !== 'constructor') table[name] = value;
    });
    return table;
}

function installNamespace(window) {
    if (!window.larch) window.larch = {};
    window.larch.registerFontMapping = function (name, path) {
        var game = window.larch;
        if (!game.fontMapping) return;
        if (game.nativeRender) larchNative.nrSetCustomFont(name, path);
        game.fontMapping[name] = path;
    };
}

exports.install = function (window) {
    larchNative = window.larch_native;
    var webgl = larchNative.WebGLRenderingContext, context2d = larchNative.CanvasRenderingContext2D;
    installNamespace(window);
    // A player built without the drawing classes has no contexts to set up.
    if (!webgl || !context2d) return;

    var webglBefore = functionsOf(webgl.prototype), context2dBefore = functionsOf(context2d.prototype);
    copyInto(webgl.prototype, constants.CONSTANTS);
    for (var extension in EXTENSION_CONSTANTS)
        if (larchNative[extension]) copyInto(larchNative[extension].prototype, EXTENSION_CONSTANTS[extension]);
    canvas2d.install(window, context2d.prototype);

    if (larchNative.nativeGLBatch) {
        recorder = batchRecorder.create({ batch: new larchNative.GLBatch(), flavour: 'web' });
        recorder.installWebGL(webgl.prototype);
        recorder.installCanvas2D(context2d.prototype);
        recorder.forwardOthers(webgl.prototype, webglBefore);
        recorder.forwardOthers(context2d.prototype, context2dBefore);
    } else {
        imageForms(webgl.prototype);
    }
    window.WebGLRenderingContext = webgl;
    window.CanvasRenderingContext2D = context2d;
};

// The end of a frame (and any other moment the recorded commands must run).
exports.flushBatch = function () {
    if (recorder) recorder.flush();
};

// The screen canvas (the first one put into the document), kept by the canvas element.
exports.setScreenCanvas = function (canvas) { screenCanvas = canvas; };
exports.screenCanvas = function () { return screenCanvas; };

// canvas.getContext(type, attributes).
exports.getContext = function (canvas, type) {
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
        context = kind.create(isScreen && !require('web/display_list_writer').isInitialised());
    } else if (type === '2d') {
        kind = larchNative.CanvasRenderingContext2D;
        context = kind.create(isScreen);
        canvas.$is2d = true;
    } else {
        return null;
    }
    if (recorder) {
        // The game gets a plain object over the engine's context: its calls record in script.
        var recorded = Object.create(kind.prototype);
        recorded.$native = context;
        recorded.nid = recorder.contextId(context, type === 'webgl');
        context = recorded;
    }
    canvas.$context = context;
    context.canvas = canvas;
    context.setCanvasWidth(canvas.width);
    context.setCanvasHeight(canvas.height);
    return context;
};

// The recorder, for the adapter's own tests and the frame loop; null without batching.
exports.recorder = function () { return recorder; };

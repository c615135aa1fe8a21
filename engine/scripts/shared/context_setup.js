// Set-up of the engine's WebGL and canvas 2D context classes, the same in both adapters: the
// constants, the canvas 2D additions, the `larch` namespace's font mapping, and either the batch
// recorder of the adapter's flavour or the direct image-upload forms.
var constants = require('web/webgl_constants');
var canvas2d = require('web/canvas_2d');
var isImageData = require('web/image_data').isImageData;
var batchRecorder = require('shared/gl_batch_recorder');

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

// texImage2D and texSubImage2D over the native forms (pixels or a native image): a canvas passes
// its context, whose picture the engine reads and converts to the format and type asked for;
// another object with a copy of its own copies itself into the bound texture in the format and
// type asked, an image element passes its native image, pixels (isPixels) go as they are; any other
// source is a TypeError.
function imageForms(proto, context2dProto, isPixels) {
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
            if (source && (context2dProto.isPrototypeOf(source.$context) || proto.isPrototypeOf(source.$context))) {
                args[imageArgs - 1] = source.$context;
                return direct.apply(this, args);
            }
            if (source && typeof source[canvasCopy] === 'function') {
                var copyArgs = imageArgs === 6 ? [args[0], args[1], args[3], args[4]] : args.slice(0, 6);
                if (source[canvasCopy].apply(source, copyArgs)) return;
                args[imageArgs - 1] = null;
                return direct.apply(this, args);
            }
            // As a browser's: anything that is no picture throws and leaves the texture alone.
            if (!source || (!source.nativeImage && !isPixels(source)))
                throw new TypeError('Failed to execute \'' + method + '\': the source is not an image, a canvas or image data');
            args[imageArgs - 1] = source.nativeImage ? source.nativeImage : source;
            return direct.apply(this, args);
        };
    }
    proto.texImage2D = form('texImage2D', 6, 'copyTexImage2DToCurrentTexture');
    proto.texSubImage2D = form('texSubImage2D', 7, 'copyTexSubImage2DToCurrentTexture');
}

// The engine's own hooks on its context classes ($-named), the adapter's alone: taken off the
// prototypes, which pages reach.
var hooks = {};
function takeHooks(proto) {
    Object.getOwnPropertyNames(proto).forEach(function (name) {
        if (name.charAt(0) !== '$' || typeof proto[name] !== 'function') return;
        hooks[name] = proto[name];
        delete proto[name];
    });
}
exports.hook = function (name) { return hooks[name] || null; };

// name -> function of a prototype's own functions.
function functionsOf(proto) {
    var table = {};
    Object.getOwnPropertyNames(proto).forEach(function (name) {
        var value = proto[name];
        if (typeof value === 'function' && name !== 'constructor') table[name] = value;
    });
    return table;
}

function installNamespace(window, native) {
    if (!window.larch) window.larch = {};
    window.larch.registerFontMapping = function (name, path) {
        var game = window.larch;
        if (!game.fontMapping) return;
        if (game.nativeRender) native.nrSetCustomFont(name, path);
        game.fontMapping[name] = path;
    };
}

var WEBGL_INTERFACES = ['WebGLObject', 'WebGLBuffer', 'WebGLFramebuffer', 'WebGLProgram', 'WebGLRenderbuffer',
    'WebGLShader', 'WebGLTexture', 'WebGLUniformLocation'];

// Sets the classes up on `window`; answers the recorder when batching is on, else null.
exports.install = function (window, native, flavour) {
    var webgl = native.WebGLRenderingContext, context2d = native.CanvasRenderingContext2D;
    installNamespace(window, native);
    // A player built without the drawing classes has no contexts to set up.
    if (!webgl || !context2d) return null;

    takeHooks(webgl.prototype);
    takeHooks(context2d.prototype);
    var webglBefore = functionsOf(webgl.prototype), context2dBefore = functionsOf(context2d.prototype);
    copyInto(webgl.prototype, constants.CONSTANTS);
    // Pages read them off the interface too (WebGLRenderingContext.RGBA).
    copyInto(webgl, constants.CONSTANTS);
    for (var extension in EXTENSION_CONSTANTS)
        if (native[extension]) copyInto(native[extension].prototype, EXTENSION_CONSTANTS[extension]);
    canvas2d.install(window, context2d.prototype);

    // A page's uploads take image data alone, as a browser's; the mini-game adapter's any object with
    // pixel data.
    var isPixels = flavour === 'web' ? isImageData : function (source) { return source.data !== undefined; };
    var recorder = null;
    if (native.nativeGLBatch) {
        var options = { batch: new native.GLBatch(), commands: native.GLBatch.commandTable(), flavour: flavour,
                        interfaces: native, isPixels: isPixels };
        if (flavour === 'minigame') options.adapterPutImageData = context2d.prototype.putImageData;
        recorder = batchRecorder.create(options);
        recorder.installWebGL(webgl.prototype);
        recorder.installCanvas2D(context2d.prototype);
        recorder.forwardOthers(webgl.prototype, webglBefore);
        recorder.forwardOthers(context2d.prototype, context2dBefore);
    } else {
        imageForms(webgl.prototype, context2d.prototype, isPixels);
    }
    canvas2d.installStateStack(context2d.prototype);
    canvas2d.installSizeReset(context2d.prototype);
    canvas2d.installFiniteClear(context2d.prototype);
    canvas2d.installMatrixForms(context2d.prototype);
    if (flavour === 'web') {
        canvas2d.installTextMaxWidth(context2d.prototype);
        canvas2d.installImageDataChecks(context2d.prototype);
    }
    window.WebGLRenderingContext = webgl;
    window.CanvasRenderingContext2D = context2d;
    // A page tests what the context made against WebGL's interfaces, as a browser has them.
    if (flavour === 'web') {
        WEBGL_INTERFACES.forEach(function (name) {
            if (native[name]) window[name] = native[name];
        });
    }
    return recorder;
};

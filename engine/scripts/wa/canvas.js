// wx.createCanvas with its contexts, images and fonts; in mode 1 also the WebGL and canvas 2D
// prototype set-up, with the GL batch recorder's mini-game flavour when nativeGLBatch is on.

var host = require('wa/host_channel');
var callbacks = require('wa/callbacks');
var contextSetup = require('shared/context_setup');
var imageSource = require('shared/image_source');

var native = window.larch_native;
var recorder = null;
var screenCanvas = null;
var openDataCanvas = null;

// Mode 1: the prototypes of the engine's contexts and their globals.
exports.installPrototypes = function (window) {
    recorder = contextSetup.install(window, native, 'minigame');
};

exports.flushBatch = function () {
    if (recorder) recorder.flush();
};
exports.recorder = function () { return recorder; };

function makeContext(canvas, type, attributes) {
    var isScreen = canvas === screenCanvas, kind, context;
    if (type === 'webgl') kind = native.WebGLRenderingContext;
    else if (type === '2d') kind = native.CanvasRenderingContext2D;
    else return null;
    // Mode 2 with batching: the web adapter's recorder gives the batch id of the context. It knows
    // only its document's screen canvas, so the screen canvas made here is pointed at the screen.
    if (!recorder && native.nativeGLBatch && window.HTMLCanvasElement) {
        context = window.HTMLCanvasElement.prototype.getContext.call(canvas, type, attributes);
        if (context && isScreen) context.drawToDrawingBuffer();
        return context;
    }
    // A WebGL context's attributes as the game asks them (a stencil buffer only when asked).
    context = type === 'webgl' ? kind.create(isScreen, attributes) : kind.create(isScreen);
    if (!context) return null;
    if (recorder) context = recorder.recordedContext(context, kind.prototype, type === 'webgl');
    canvas.$context = context;
    canvas.$is2d = type === '2d';
    context.canvas = canvas;
    if (type === 'webgl') {
        // The buffer as the engine made it: smaller than the canvas where the device cannot hold that.
        Object.defineProperty(context, 'drawingBufferWidth', { get: function () { return this.getDrawingBufferWidth(); } });
        Object.defineProperty(context, 'drawingBufferHeight', { get: function () { return this.getDrawingBufferHeight(); } });
    }
    context.setCanvasWidth(canvas.width);
    context.setCanvasHeight(canvas.height);
    return context;
}

function Canvas(width, height) {
    this.$context = null;
    this.$is2d = false;
    this.$width = width;
    this.$height = height;
}

// A size as a browser's canvas reflects it: a whole number of 0 to 2^31 - 1, the default otherwise.
var DEFAULT_SIZE = { $width: 300, $height: 150 };
function reflectedSize(value, key) {
    var size = value >>> 0;
    return size > 0x7FFFFFFF ? DEFAULT_SIZE[key] : size;
}

function sizeAccessor(key, nativeSetter, contextSetter) {
    return {
        get: function () { return this[key]; },
        set: function (given) {
            var value = reflectedSize(given, key);
            this[key] = value;
            if (this === screenCanvas) native[nativeSetter](value);
            if (this.$context) this.$context[contextSetter](value);
        }
    };
}

Object.defineProperty(Canvas.prototype, 'width', sizeAccessor('$width', 'setCanvasWidth', 'setCanvasWidth'));
Object.defineProperty(Canvas.prototype, 'height', sizeAccessor('$height', 'setCanvasHeight', 'setCanvasHeight'));

Canvas.prototype.getContext = function (type, attributes) {
    if (type === 'experimental-webgl') type = 'webgl';
    if (this.$context) {
        if ((type === '2d' && this.$is2d) || (type === 'webgl' && !this.$is2d)) return this.$context;
        return null;
    }
    return makeContext(this, type, attributes);
};

// The picture converted to the format and type given, as texImage2D of the canvas converts it.
Canvas.prototype.copyTexImage2DToCurrentTexture = function (target, level, format, type) {
    if (!this.$context) return false;
    this.$context.copyTexImage2DToCurrentTexture(target, level, format, type);
    return true;
};

Canvas.prototype.copyTexSubImage2DToCurrentTexture = function (target, level, xoffset, yoffset, format, type) {
    if (!this.$context) return false;
    this.$context.copyTexSubImage2DToCurrentTexture(target, level, xoffset, yoffset, format, type);
    return true;
};

// A canvas without pixels (a side of 0) writes none, as a browser's.
Canvas.prototype.toDataURL = function (type, quality) {
    if (this.$width === 0 || this.$height === 0) return 'data:,';
    return this.$context.toDataURL(type, quality);
};

Canvas.prototype.toTempFilePathSync = function (opts) {
    var o = opts || {};
    var x = o.x || 0, y = o.y || 0, width = o.width || this.width, height = o.height || this.height;
    var destWidth = o.destWidth || this.width, destHeight = o.destHeight || this.height;
    var quality = 1;
    if (o.quality !== undefined) quality = o.quality > 0 && o.quality <= 1 ? o.quality : 1;
    return this.$context.toTempFilePathSync(x, y, width, height, destWidth, destHeight, o.fileType === 'jpg', quality);
};

// An export that wrote nothing answers an empty path: that is a failure, not a file.
Canvas.prototype.toTempFilePath = function (opts) {
    var path = this.toTempFilePathSync(opts);
    if (!path) callbacks.failLater(opts, { errMsg: 'canvasToTempFilePath:fail' });
    else callbacks.successLater(opts, { errMsg: 'canvasToTempFilePath:ok', tempFilePath: path });
};

function createCanvas() {
    if (screenCanvas) return new Canvas(0, 0);
    var width = native.getWindowInnerWidth(), height = native.getWindowInnerHeight();
    screenCanvas = new Canvas(width, height);
    native.setCanvasWidth(width);
    native.setCanvasHeight(height);
    native.setCanvasStyleWidth(width);
    native.setCanvasStyleHeight(height);
    return screenCanvas;
}

// Image wrappers: loads of one source text share one fetch.
var fetches = new Map();

function fire(wrapper, type) {
    var event = { type: type, target: wrapper };
    var handler = wrapper['on' + type];
    if (typeof handler === 'function') handler.call(wrapper, event);
    if (wrapper.$events) wrapper.$events.emit(type, event);
}

// The wrappers still waiting with the native image they asked for: one that has since taken
// another source has another native image and is left out.
function stillWaiting(waiting) {
    return waiting.filter(function (entry) { return entry.wrapper.nativeImage === entry.image; });
}

function ended(wrapper, type) {
    wrapper.$complete = true;
    fire(wrapper, type);
}

function fetchSource(wrapper, image, text) {
    var waiting = fetches.get(text);
    if (waiting) {
        waiting.push({ wrapper: wrapper, image: image });
        return;
    }
    waiting = [{ wrapper: wrapper, image: image }];
    fetches.set(text, waiting);
    native.fs.loadFileWithSrc(text, {
        // A downloaded source comes with its script path: the file is the images' alone, and goes
        // when none of them reads it any more.
        onSuccess: function (path, scriptPath) {
            fetches.delete(text);
            var owned = typeof scriptPath === 'string';
            var loading = stillWaiting(waiting);
            loading.forEach(function (entry) { entry.image.loadByPath(path, owned); });
            if (owned && !loading.length) native.fs.unlink(scriptPath, {}, true);
        },
        onError: function (message) {
            console.error('Downloading ' + text + ' FAILED. error: ' + message);
            fetches.delete(text);
            native.addTimer(function () {
                stillWaiting(waiting).forEach(function (entry) { ended(entry.wrapper, 'error'); });
            }, 0, false);
        }
    }, false);
}

// The wrapper's native image; the events of one it has let go are dropped.
function attachImage(wrapper, image) {
    image.nativeId = image.imageId;
    image.wrapper = wrapper;
    image.onload = function () {
        if (wrapper.nativeImage === image) ended(wrapper, 'load');
    };
    image.onerror = function () {
        if (wrapper.nativeImage === image) ended(wrapper, 'error');
    };
    wrapper.nativeImage = image;
}

function ImageWrapper() {
    attachImage(this, new native.Image());
    this.$src = '';
    this.$complete = false;
    this.$events = null;
}

Object.defineProperty(ImageWrapper.prototype, 'src', {
    get: function () { return this.$src; },
    set: function (value) {
        this.$src = value;
        if (!value || typeof value !== 'string') return;
        var image = imageSource.forNewSource(this, native.Image, attachImage);
        this.$complete = false;
        if (value.indexOf('base64,') >= 0) image.loadByBase64(value);
        else fetchSource(this, image, value);
    }
});
// As in a browser: false while a source loads, true once it has loaded or failed.
Object.defineProperty(ImageWrapper.prototype, 'complete', { get: function () { return this.$complete; } });
Object.defineProperty(ImageWrapper.prototype, 'width', { get: function () { return this.nativeImage.width; } });
Object.defineProperty(ImageWrapper.prototype, 'height', { get: function () { return this.nativeImage.height; } });
ImageWrapper.prototype.addEventListener = function (type, fn) {
    if (!this.$events) this.$events = new host.EventEmitter();
    this.$events.on(type, fn);
};
ImageWrapper.prototype.removeEventListener = function (type, fn) {
    if (this.$events) this.$events.off(type, fn);
};

function fontMapping() {
    return window.larch && window.larch.fontMapping ? window.larch.fontMapping : null;
}

exports.members = function () {
    return {
        createCanvas: createCanvas,
        createImage: function () { return new ImageWrapper(); },
        loadFont: function (path) {
            var font = JSON.parse(native.CanvasRenderingContext2D.gameLoadFont(path));
            if (!font.name) return null;
            if (!window.larch) window.larch = {};
            if (!window.larch.fontMapping) window.larch.fontMapping = {};
            window.larch.fontMapping[font.name] = path;
            return font.name;
        },
        getTextLineHeight: function (opts) {
            if (!opts.text) return 0;
            var family = opts.fontFamily || 'Arial', mapping = fontMapping();
            if (mapping && mapping[family]) family = mapping[family];
            return native.CanvasRenderingContext2D.getTextHeight(family, opts.text, opts.fontSize || 19,
                opts.fontWeight === 'bold', opts.fontStyle === 'italic');
        }
    };
};

// The open data context's canvas: offscreen, made once.
exports.openDataCanvas = function () {
    if (!openDataCanvas) openDataCanvas = new Canvas(0, 0);
    return openDataCanvas;
};
exports.Canvas = Canvas;

// The screen canvas's ties to the stage, for the canvas element: its size, its style, its
// becoming the screen canvas when put into the document, its box, and the game library's FPS panel.

var contexts = require('web/canvas_contexts');
var cssTransform = require('web/css_transform');

// The matrix of a CSS transform text as setCanvasStyleTransform's arguments, or null for none.
function transformArguments(text) {
    var parsed = cssTransform.parse(text);
    return parsed ? parsed.args : null;
}
exports.transformArguments = transformArguments;

// setCanvasCssTransform's arguments for a CSS transform text: the matrix, then its translation's
// fractions of the box (a percentage); null for none.
function cssTransformArguments(text) {
    var parsed = cssTransform.parse(text);
    return parsed && parsed.args ? parsed.args.concat(parsed.fractions) : null;
}

// A browser's canvas until its page or script sizes it.
var DEFAULT_SIZE = { width: 300, height: 150 };

// A size attribute's value as a browser reads it (a non-negative integer), else undefined.
function attributeSize(text) {
    var parsed = /^\s*\+?(\d+)/.exec(text === null || text === undefined ? '' : String(text));
    return parsed ? Number(parsed[1]) : undefined;
}
exports.attributeSize = function (text, which) {
    var value = attributeSize(text);
    return value === undefined ? DEFAULT_SIZE[which] : value;
};

// The size the page gave a canvas: the one written, else its markup attribute; undefined for none.
function givenSize(canvas, which) {
    var value = canvas['$' + which];
    if (value !== undefined) return value;
    return attributeSize(typeof canvas.getAttribute === 'function' ? canvas.getAttribute(which) : null);
}

// A canvas size: the one given, else the default.
function size(canvas, which) {
    var value = givenSize(canvas, which);
    return value === undefined ? DEFAULT_SIZE[which] : value;
}
exports.size = size;

// Stores a canvas size; the screen canvas's reaches the stage, and a context follows it.
// A size written is an unsigned long, as a browser converts it ('20' is 20, 2.7 is 2); one past
// the largest long is the default.
exports.setSize = function (window, canvas, which, written) {
    var value = Number(written) >>> 0;
    if (value > 2147483647) value = DEFAULT_SIZE[which];
    canvas['$' + which] = value;
    if (canvas === contexts.screenCanvas()) sizeStage(window.larch_native, canvas, which, value);
    if (canvas.$context) canvas.$context[which === 'width' ? 'setCanvasWidth' : 'setCanvasHeight'](value);
};

// The screen canvas's style (the element style, which asks its owner) reads the stage's size and
// hands its changes to the stage.
function tieStyle(window, canvas) {
    var native = window.larch_native;
    canvas.getStyleWidth = function () { return native.getCanvasStyleWidth(); };
    canvas.getStyleHeight = function () { return native.getCanvasStyleHeight(); };
    // The page's CSS length, its fraction kept; null is none (auto), where 0 is a box of none.
    canvas.onWidthChanged = function (value) {
        if (value === null) native.setCanvasStyleWidth(0);
        else native.setCanvasCssWidth(value);
    };
    canvas.onHeightChanged = function (value) {
        if (value === null) native.setCanvasStyleHeight(0);
        else native.setCanvasCssHeight(value);
    };
    canvas.onTopChanged = function (value) { native.setCanvasCssTop(value); };
    canvas.onLeftChanged = function (value) { native.setCanvasCssLeft(value); };
    // The origin's pixels and fractions of the box (a browser's is the box's centre).
    canvas.onTransformOriginChanged = function (origin) {
        native.setCanvasTransformOrigin(origin.x[0], origin.x[1], origin.y[0], origin.y[1]);
    };
    canvas.onTransformChanged = function (text) {
        // No transform at all is the identity; one not understood leaves the picture as it was.
        var args = text ? cssTransformArguments(text) : [1, 0, 0, 1, 0, 0, 0, 0, 0, 0];
        if (args) native.setCanvasCssTransform.apply(native, args);
    };
}

// Hands a screen canvas size to the stage. The stage takes a first size as the style size too; a
// style the page never wrote stays free, so that the canvas shows at whatever size it is given
// later, as a browser shows it. A side the page wrote 0 is no free one.
function sizeStage(native, canvas, which, value) {
    var style = which === 'width' ? 'CanvasStyleWidth' : 'CanvasStyleHeight';
    var written = canvas.style && typeof canvas.style.writtenZero === 'function' && canvas.style.writtenZero(which);
    var styleFree = native['get' + style]() === 0 && !written;
    native[which === 'width' ? 'setCanvasWidth' : 'setCanvasHeight'](value);
    if (styleFree) native['set' + style](0);
}

// Hands the screen canvas's size to the stage; a size never given is a browser's default.
function tellStage(native, canvas, which) {
    sizeStage(native, canvas, which, size(canvas, which));
}

// canvas.onAddToDocument(): the first canvas put into the document becomes the screen canvas.
exports.addToDocument = function (window, canvas) {
    if (contexts.screenCanvas()) return;
    contexts.setScreenCanvas(canvas);
    tieStyle(window, canvas);
    // The stage learns the size now, before a context maps its viewport through it.
    tellStage(window.larch_native, canvas, 'width');
    tellStage(window.larch_native, canvas, 'height');
    // A style the page wrote before (a high-density canvas's CSS size) is the stage's from now on.
    if (canvas.style && typeof canvas.style.tellOwner === 'function') canvas.style.tellOwner();
    if (canvas.$context) canvas.$context.drawToDrawingBuffer();
    var parent = canvas.parentNode;
    canvas.parentElement = parent;
    if (parent && typeof parent.getBoundingClientRect === 'function') {
        var rect = parent.getBoundingClientRect();
        parent.clientWidth = rect.width;
        parent.clientHeight = rect.height;
    }
};

// canvas.getBoundingClientRect(): the stage's canvas box, whichever canvas asks, with a browser's
// eight members (pages lay out by right and bottom). The stage derives the screen canvas's box as
// shown (a side left free follows the other, and a scale transform scales it about its origin, as
// in a browser); without a screen canvas it is the style.
function boundingClientRect(window) {
    var native = window.larch_native, screen = contexts.screenCanvas();
    var width = screen ? native.getCanvasShownWidth() : native.getCanvasStyleWidth();
    var height = screen ? native.getCanvasShownHeight() : native.getCanvasStyleHeight();
    var top = screen ? native.getCanvasShownTop() : native.getCanvasStyleTop();
    var left = screen ? native.getCanvasShownLeft() : native.getCanvasStyleLeft();
    return {
        x: left, y: top, width: width, height: height, top: top, right: left + width, bottom: top + height, left: left
    };
}
exports.boundingClientRect = boundingClientRect;

// canvas.clientWidth and clientHeight: the screen canvas's box in whole pixels, as a browser
// rounds it; another canvas, shown nowhere, its own size.
exports.clientSize = function (window, canvas, which) {
    if (canvas !== contexts.screenCanvas()) return size(canvas, which);
    // The box before its transform, as a browser's client size is.
    var native = window.larch_native;
    return Math.round(which === 'width' ? native.getCanvasBoxWidth() : native.getCanvasBoxHeight());
};

// canvas.toDataURL(type, quality): its context's picture, a JPEG for "image/jpeg" and a PNG
// for any other type, as a browser writes it; a canvas without pixels (a side of 0) writes none.
exports.toDataURL = function (canvas, type, quality) {
    if (size(canvas, 'width') === 0 || size(canvas, 'height') === 0) return 'data:,';
    return canvas.$context ? canvas.$context.toDataURL(type, quality) : '';
};

// The game library's FPS panel becomes lines on the engine's FPS board; once per script context.
var panelReplaced = false;
exports.replaceFpsPanel = function (window) {
    if (panelReplaced) return;
    panelReplaced = true;
    var game = window.larch;
    if (!game || !game.FPSDisplay || typeof game.DisplayObject !== 'function') return;
    var native = window.larch_native;
    function FPSDisplay() {
        game.DisplayObject.apply(this, arguments);
        this.fpsValue = 0;
    }
    FPSDisplay.prototype = Object.create(game.DisplayObject.prototype);
    FPSDisplay.prototype.constructor = FPSDisplay;
    var p = FPSDisplay.prototype;
    p.updateInfo = function (text) { native.sendFpsLog(text, 0); };
    p.updateWarn = function (text) { native.sendFpsLog(text, 1); };
    p.updateError = function (text) { native.sendFpsLog(text, 2); };
    ['addFps', 'addLog', 'update', '$doAddChild', '$setParent', '$setFlags', '$propagateFlagsDown', '$onAddToStage',
     '$onRemoveFromStage', '$getRenderNode', 'dispatchEventWith'].forEach(function (name) { p[name] = function () {}; });
    p.$getFilters = function () { return null; };
    p.$hitTest = function () { return null; };
    p.$hasFlags = function () { return false; };
    game.FPSDisplay = FPSDisplay;
};

// The screen canvas's ties to the stage, for the canvas element: its size, its style, its
// becoming the screen canvas when put into the document, its box, and the game library's FPS panel.

var contexts = require('web/canvas_contexts');

// A scale() factor: a number, or a percentage of one (50% is 0.5).
function scaleFactor(text) {
    var value = parseFloat(text);
    return /%\s*$/.test(text) ? value / 100 : value;
}

// The arguments of setCanvasStyleTransform for a CSS transform text, or null for none.
function transformArguments(text) {
    text = String(text);
    if (text.indexOf('rotate(') === 0) {
        var degrees = parseInt(text.slice(7, text.indexOf('deg)')), 10);
        if (degrees < 0) degrees += 360;
        return degrees % 180 !== 0 ? [0, 1, -1, 0, 0, 0] : null;
    }
    if (text.indexOf('scale(') === 0) {
        // scale(s) is scale(s, s).
        var factors = text.slice(6, text.indexOf(')')).split(',');
        var sx = scaleFactor(factors[0]), sy = factors.length > 1 ? scaleFactor(factors[1]) : sx;
        return isFinite(sx) && isFinite(sy) ? [sx, 0, 0, sy, 0, 0] : null;
    }
    if (text.indexOf('matrix') === 0) {
        var items = text.slice(7, text.length - 1).split(',');
        return items.length === 6 ? items : null;
    }
    return null;
}
exports.transformArguments = transformArguments;
exports.scaleFactor = scaleFactor;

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
    if (canvas === contexts.screenCanvas()) sizeStage(window.larch_native, which, value);
    if (canvas.$context) canvas.$context[which === 'width' ? 'setCanvasWidth' : 'setCanvasHeight'](value);
};

// The screen canvas's style (the element style, which asks its owner) reads the stage's size and
// hands its changes to the stage.
function tieStyle(window, canvas) {
    var native = window.larch_native;
    canvas.getStyleWidth = function () { return native.getCanvasStyleWidth(); };
    canvas.getStyleHeight = function () { return native.getCanvasStyleHeight(); };
    // The page's CSS length, its fraction kept.
    canvas.onWidthChanged = function (value) { native.setCanvasCssWidth(value); };
    canvas.onHeightChanged = function (value) { native.setCanvasCssHeight(value); };
    canvas.onTopChanged = function (value) { native.setCanvasStyleTop(value); };
    canvas.onLeftChanged = function (value) { native.setCanvasStyleLeft(value); };
    canvas.onTransformChanged = function (text) {
        // No transform at all is the identity; one not understood leaves the picture as it was.
        var args = text ? transformArguments(text) : [1, 0, 0, 1, 0, 0];
        if (args) native.setCanvasStyleTransform.apply(native, args);
    };
}

// Hands a screen canvas size to the stage. The stage takes a first size as the style size too; a
// style the page never wrote stays free, so that the canvas shows at whatever size it is given
// later, as a browser shows it.
function sizeStage(native, which, value) {
    var style = which === 'width' ? 'CanvasStyleWidth' : 'CanvasStyleHeight';
    var styleFree = native['get' + style]() === 0;
    native[which === 'width' ? 'setCanvasWidth' : 'setCanvasHeight'](value);
    if (styleFree) native['set' + style](0);
}

// Hands the screen canvas's size to the stage; a size never given is a browser's default.
function tellStage(native, canvas, which) {
    sizeStage(native, which, size(canvas, which));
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
// eight members (pages lay out by right and bottom). The stage derives the screen canvas's box
// (a side left free follows the other, as in a browser); without a screen canvas it is the style.
function boundingClientRect(window) {
    var native = window.larch_native, screen = contexts.screenCanvas();
    var width = screen ? native.getCanvasBoxWidth() : native.getCanvasStyleWidth();
    var height = screen ? native.getCanvasBoxHeight() : native.getCanvasStyleHeight();
    // A scale transform scales the box shown, as the stage scales the picture.
    var args = screen && screen.style && screen.style.transform ? transformArguments(screen.style.transform) : null;
    if (args && Number(args[1]) === 0 && Number(args[2]) === 0) {
        width *= Math.abs(Number(args[0])) || 0;
        height *= Math.abs(Number(args[3])) || 0;
    }
    var top = native.getCanvasStyleTop(), left = native.getCanvasStyleLeft();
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

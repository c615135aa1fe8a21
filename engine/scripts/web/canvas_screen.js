// The screen canvas's ties to the stage, for the canvas element: its size, its style, its
// becoming the screen canvas when put into the document, and the game library's FPS panel.

var contexts = require('web/canvas_contexts');

// The arguments of setCanvasStyleTransform for a CSS transform text, or null for none.
function transformArguments(text) {
    text = String(text);
    if (text.indexOf('rotate(') === 0) {
        var degrees = parseInt(text.slice(7, text.indexOf('deg)')), 10);
        if (degrees < 0) degrees += 360;
        return degrees % 180 !== 0 ? [0, 1, -1, 0, 0, 0] : null;
    }
    if (text.indexOf('matrix') === 0) {
        var items = text.slice(7, text.length - 1).split(',');
        return items.length === 6 ? items : null;
    }
    return null;
}
exports.transformArguments = transformArguments;

// Stores a canvas size; the screen canvas's reaches the stage, and a context follows it.
exports.setSize = function (window, canvas, which, value) {
    canvas['$' + which] = value;
    var method = which === 'width' ? 'setCanvasWidth' : 'setCanvasHeight';
    if (canvas === contexts.screenCanvas()) window.larch_native[method](value);
    if (canvas.$context) canvas.$context[method](value);
};

// The style object of the screen canvas: its size reads the stage's, its changes reach it.
function tieStyle(window, canvas) {
    var native = window.larch_native, style = canvas.style || {}, values = {};
    function integerSetter(method) {
        return function (value) { native[method](parseInt(value, 10) | 0); };
    }
    var table = {
        width: { get: function () { return native.getCanvasStyleWidth(); }, set: integerSetter('setCanvasStyleWidth') },
        height: { get: function () { return native.getCanvasStyleHeight(); }, set: integerSetter('setCanvasStyleHeight') },
        top: { get: function () { return values.top; }, set: integerSetter('setCanvasStyleTop'), key: 'top' },
        left: { get: function () { return values.left; }, set: integerSetter('setCanvasStyleLeft'), key: 'left' },
        transform: {
            get: function () { return values.transform; },
            set: function (value) {
                if (!value) return;
                var args = transformArguments(value);
                if (args) native.setCanvasStyleTransform.apply(native, args);
            },
            key: 'transform'
        }
    };
    Object.keys(table).forEach(function (name) {
        var row = table[name];
        Object.defineProperty(style, name, {
            get: row.get,
            set: function (value) {
                if (row.key) values[row.key] = value;
                row.set(value);
            },
            enumerable: true, configurable: true
        });
    });
    canvas.style = style;
}

// canvas.onAddToDocument(): the first canvas put into the document becomes the screen canvas.
exports.addToDocument = function (window, canvas) {
    if (contexts.screenCanvas()) return;
    contexts.setScreenCanvas(canvas);
    tieStyle(window, canvas);
    if (canvas.$context) canvas.$context.drawToDrawingBuffer();
    var parent = canvas.parentNode;
    canvas.parentElement = parent;
    if (parent && typeof parent.getBoundingClientRect === 'function') {
        var rect = parent.getBoundingClientRect();
        parent.clientWidth = rect.width;
        parent.clientHeight = rect.height;
    }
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

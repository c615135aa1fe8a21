// The engine's touch batches turned into touch and click events for the elements (canvases) that
// registered for them. As a browser's, they bubble: the canvas's ancestors, the document and the
// window hear each once; with no canvas of the page listening, the screen canvas is their target.
var events = require('shared/events');
var contexts = require('web/canvas_contexts');
var canvasScreen = require('web/canvas_screen');

var TOUCH_TYPES = ['touchstart', 'touchend', 'touchmove', 'touchcancel'];
var registry = { touchstart: [], touchend: [], touchmove: [], touchcancel: [], click: [] };
// identifier -> touch, with the count of touches begun and not yet ended
var active = {};
var activeCount = 0;

// An element is in a type's list once, however many listeners it has: the dispatch to it calls
// each of them.
function register(element, type) {
    var list = registry[type];
    if (list && list.indexOf(element) < 0) list.push(element);
}

// Takes element out of the type's list once it has no listener left for the type.
function unregister(element, type) {
    var list = registry[type];
    if (!list || events.hasListeners(element, type)) return;
    var at = list.indexOf(element);
    if (at >= 0) list.splice(at, 1);
}

function copyTouch(touch) {
    var copy = {};
    for (var key in touch) copy[key] = touch[key];
    return copy;
}

// The number of registered elements the event was sent to: the engine's other touch consumers (a
// mini-game's) hear the batch when it is 0.
function dispatchAll(type, event) {
    var targets = registry[type].slice();
    var passed = new Set();
    var inPage = false;
    for (var i = 0; i < targets.length; ++i) {
        if (events.inDocument(targets[i])) inPage = true;
        events.dispatch(targets[i], event, false, undefined, passed);
        // A listener added with once may have left.
        unregister(targets[i], type);
    }
    var screen = contexts.screenCanvas();
    if (!inPage && screen && targets.indexOf(screen) < 0 && events.inDocument(screen)) {
        events.dispatch(screen, event, false, undefined, passed);
    }
    return targets.length;
}

var hostWindow = null;

// The engine sends positions in the screen canvas's pixels; a page reads them in CSS pixels, as
// its layout and the canvas's box are given: each canvas pixel is box / size CSS pixels wide.
function toCssPixels(values, which) {
    var canvas = contexts.screenCanvas();
    if (!canvas || !hostWindow) return values;
    var size = canvasScreen.size(canvas, which);
    var box = canvasScreen.boundingClientRect(hostWindow)[which];
    if (!size || !box || size === box) return values;
    var factor = box / size, css = [];
    for (var i = 0; i < values.length; ++i) css.push(values[i] * factor);
    return css;
}

function onTouch(type, ids, xs, ys) {
    xs = toCssPixels(xs, 'width');
    ys = toCssPixels(ys, 'height');
    if (type === 4) {
        var click = new events.Event('click', {
            bubbles: true, cancelable: true,
            x: xs[0], clientX: xs[0], pageX: xs[0], y: ys[0], clientY: ys[0], pageY: ys[0]
        });
        return dispatchAll('click', click);
    }
    var name = TOUCH_TYPES[type];
    if (!name) return 0;
    var changed = [];
    var count = Math.min(ids.length, xs.length, ys.length);
    for (var i = 0; i < count; ++i) {
        var touch = {
            identifier: ids[i], screenX: xs[i], clientX: xs[i], pageX: xs[i],
            screenY: ys[i], clientY: ys[i], pageY: ys[i],
            radiusX: 2, radiusY: 2, rotationAngle: 0, force: 1
        };
        changed.push(touch);
        if (type === 0) {
            ++activeCount;
            active[touch.identifier] = copyTouch(touch);
        } else if (type === 2) {
            active[touch.identifier] = copyTouch(touch);
        } else {
            --activeCount;
            delete active[touch.identifier];
        }
    }
    var touches = [];
    if (activeCount <= 0) {
        active = {};
        activeCount = 0;
    } else {
        var keys = Object.keys(active).sort(function (a, b) { return Number(a) - Number(b); });
        for (var k = 0; k < keys.length; ++k) touches.push(copyTouch(active[keys[k]]));
    }
    var event = new events.Event(name, {
        bubbles: true, cancelable: type !== 3,
        touches: touches, targetTouches: touches, changedTouches: changed, pageX: xs[0], pageY: ys[0]
    });
    return dispatchAll(name, event);
}

function install(window) {
    hostWindow = window;
    larch_native.onTouch = onTouch;
}

exports.register = register;
exports.unregister = unregister;
exports.install = install;

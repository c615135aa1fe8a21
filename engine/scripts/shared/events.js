// The adapters' event model: Event, CustomEvent, the event target members and dispatch. An event
// at a node of the page's tree passes, as a browser's, down its ancestors (and the document and
// window above an element in the page) in the capture phase and back up when it bubbles; a
// target's record is made at its first addEventListener unless its class passes one to the
// EventTarget constructor.
var oop = require('shared/oop');
var DOMException = require('web/dom_exception').DOMException;

var records = new WeakMap();
// Kept at load, as the timers keep it: its onError is the handler of uncaught errors.
var larch_native = window.larch_native;

function Event(type, data) {
    // As a browser's: made only with new, and its options are an object, never a text whose every
    // character would become a member.
    if (!(this instanceof Event)) throw new TypeError("Failed to construct 'Event': Please use the 'new' operator");
    if (data !== undefined && data !== null && typeof data !== 'object' && typeof data !== 'function') {
        throw new TypeError("Failed to construct 'Event': The provided value is not of type 'EventInit'");
    }
    this.type = type;
    this.bubbles = false;
    this.cancelBubble = false;
    this.cancelable = false;
    this.defaultPrevented = false;
    this.target = null;
    this.eventPhase = NONE;
    this.timeStamp = null;
    if (data) {
        for (var key in data) {
            if (Object.prototype.hasOwnProperty.call(data, key)) this[key] = data[key];
        }
    }
}
Event.prototype.initEvent = function (type, bubbles, cancelable) {
    this.type = type;
    this.bubbles = bubbles;
    this.cancelable = cancelable;
    this.defaultPrevented = false;
    this.timeStamp = null;
};
// As a browser's: only a cancelable event is kept from its default, which dispatchEvent then answers.
Event.prototype.preventDefault = function () {
    if (this.cancelable) this.defaultPrevented = true;
};
// The dispatch stops after the listeners of the object it is at, or (immediate) at once.
var stopped = new WeakMap();
var STOP = 1, STOP_NOW = 2;
Event.prototype.stopPropagation = function () {
    if (!stopped.get(this)) stopped.set(this, STOP);
    this.cancelBubble = true;
};
Event.prototype.stopImmediatePropagation = function () {
    stopped.set(this, STOP_NOW);
    this.cancelBubble = true;
};
// Set true by the page, cancelBubble stops it as stopPropagation does.
function halted(event) {
    return !!stopped.get(event) || event.cancelBubble === true;
}
var NONE = 0, CAPTURING_PHASE = 1, AT_TARGET = 2, BUBBLING_PHASE = 3;
[Event, Event.prototype].forEach(function (holder) {
    holder.NONE = NONE;
    holder.CAPTURING_PHASE = CAPTURING_PHASE;
    holder.AT_TARGET = AT_TARGET;
    holder.BUBBLING_PHASE = BUBBLING_PHASE;
});
Event.prototype.initMouseEvent = function () {};

function CustomEvent(type, data) {
    Event.call(this, type, data);
}
oop.inherit(CustomEvent, Event);
CustomEvent.prototype.initCustomEvent = function (type) {
    if (type !== undefined) this.type = type;
};

function recordOf(target, make) {
    var record = records.get(target);
    if (!record && make) {
        record = { listeners: {} };
        records.set(target, record);
    }
    return record;
}

// record: an object the class keeps for itself; it gains the listener store.
function EventTarget(record) {
    if (record) {
        if (!record.listeners) record.listeners = {};
        records.set(this, record);
    }
}
// options: a capture flag or an object of them, as a browser takes it; of its members once and
// capture change anything here (there is no default action to keep passive).
EventTarget.prototype.addEventListener = function (type, listener, options) {
    if (listener === null || listener === undefined) return;
    if (typeof listener !== 'function' && typeof listener !== 'object') {
        throw new Error('TypeError: Type error');
    }
    var once = options !== null && typeof options === 'object' && !!options.once;
    var store = recordOf(this, true).listeners;
    var list = store[type] || (store[type] = []);
    placeHandler(this, type, list);
    var capture = isCapture(options);
    // As a browser's: the same listener for the same phase is kept once.
    for (var i = 0; i < list.length; ++i) {
        if (!list[i].handler && list[i].listener === listener && list[i].capture === capture) return;
    }
    list.push({ listener: listener, removed: false, once: once, capture: capture });
};
function isCapture(options) {
    return options !== null && typeof options === 'object' ? !!options.capture : !!options;
}

// As in a browser, the handler property ("on" + type, or its attribute) runs in the place among
// the listeners where it was first set, a later function taking the same place; once cleared, it
// goes last when set again. A mark in the list holds that place, checked whenever the list changes
// or is dispatched; once placed, the property tells each change itself, so a clear followed by a
// new function before either is still seen.
function placeHandler(target, type, list) {
    var set = hasHandler(target, type);
    var at = -1;
    for (var i = 0; i < list.length && at < 0; ++i) {
        if (list[i].handler) at = i;
    }
    if (set && at < 0) list.push({ handler: true, removed: false, once: false });
    if (!set && at >= 0) removeEntry(list, list[at]);
    if (set) watchHandler(target, type);
}
// Makes the plain property "on" + type of target one that places its handler when set; one the
// class defines itself, or that cannot be changed, is left as it is.
function watchHandler(target, type) {
    var name = 'on' + type;
    var descriptor = Object.getOwnPropertyDescriptor(target, name);
    if (!descriptor || !('value' in descriptor) || !descriptor.writable || !descriptor.configurable) return;
    var value = descriptor.value;
    try {
        Object.defineProperty(target, name, {
            enumerable: descriptor.enumerable,
            configurable: true,
            get: function () { return value; },
            set: function (newValue) {
                value = newValue;
                handlerChanged(target, type);
            }
        });
    } catch (ignored) {
        // An object of the engine's that refuses it keeps its place checked at the next change.
    }
}
// As a browser keeps a handler property: an object is kept (one that cannot be called is never
// called); anything else reads null.
function handlerValue(value) {
    return value !== null && (typeof value === 'object' || typeof value === 'function') ? value : null;
}
// The handler properties of a class, on its prototype (or of one object, on itself): "on" + each
// of types, null until set, each change placing the handler among the listeners.
var handlerValues = new WeakMap();
function defineHandlers(proto, types) {
    types.forEach(function (type) {
        // One the object held already as a plain member keeps its value.
        var own = Object.getOwnPropertyDescriptor(proto, 'on' + type);
        Object.defineProperty(proto, 'on' + type, {
            get: function () {
                var values = takeHandlerAttribute(this, type);
                return values && values[type] !== undefined ? values[type] : null;
            },
            set: function (value) {
                var values = handlerValues.get(this);
                if (!values) handlerValues.set(this, values = {});
                values[type] = handlerValue(value);
                values[' ' + type] = handlerAttribute(this, type);
                handlerChanged(this, type);
            },
            enumerable: true,
            configurable: true
        });
        if (own && 'value' in own && own.value !== undefined && own.value !== null) proto['on' + type] = own.value;
    });
}
// An element's handler attribute text for type; null when it has none (or is no element).
function handlerAttribute(target, type) {
    var Element = window.HTMLElement;
    if (typeof Element !== 'function' || !(target instanceof Element) || typeof target.getAttribute !== 'function') {
        return null;
    }
    var text = target.getAttribute('on' + type);
    return typeof text === 'string' ? text : null;
}
// As a browser's, a handler attribute given or changed since the property last saw it becomes the
// property's value (a function of its text; null once removed); the values of target answered.
function takeHandlerAttribute(target, type) {
    var values = handlerValues.get(target);
    var text = handlerAttribute(target, type);
    var seen = values && values[' ' + type] !== undefined ? values[' ' + type] : null;
    if (text === seen) return values;
    if (!values) handlerValues.set(target, values = {});
    values[' ' + type] = text;
    values[type] = text ? compileHandler(target, type, text) : null;
    return values;
}
// Whether the handler property took the attribute already: its value, null once cleared, holds.
function attributeTaken(target, type) {
    var values = handlerValues.get(target);
    return !!values && typeof values[' ' + type] === 'string';
}
// The handler properties a browser's media elements and elements have.
var MEDIA_EVENTS = ['abort', 'canplay', 'canplaythrough', 'durationchange', 'emptied', 'ended', 'error',
                    'loadeddata', 'loadedmetadata', 'loadstart', 'pause', 'play', 'playing', 'progress',
                    'ratechange', 'seeked', 'seeking', 'stalled', 'suspend', 'timeupdate', 'volumechange', 'waiting'];
var ELEMENT_EVENTS = MEDIA_EVENTS.concat([
    'animationend', 'blur', 'change', 'click', 'contextmenu', 'dblclick', 'focus', 'input', 'keydown', 'keypress',
    'keyup', 'load', 'mousedown', 'mouseenter', 'mouseleave', 'mousemove', 'mouseout', 'mouseover', 'mouseup',
    'pointercancel', 'pointerdown', 'pointermove', 'pointerup', 'resize', 'scroll', 'select', 'submit',
    'touchcancel', 'touchend', 'touchmove', 'touchstart', 'transitionend', 'wheel'
]);
// Places target's handler for type again after its property or attribute changed.
function handlerChanged(target, type) {
    var record = recordOf(target, false);
    var list = record && record.listeners[type];
    if (list) placeHandler(target, type, list);
}
function hasHandler(target, type) {
    var handler = target['on' + type];
    if (typeof handler === 'function') return true;
    if (handler !== undefined && handler !== null) return false;
    if (attributeTaken(target, type)) return false;
    var Element = window.HTMLElement;
    if (typeof Element !== 'function' || !(target instanceof Element) || typeof target.getAttribute !== 'function') {
        return false;
    }
    var text = target.getAttribute('on' + type);
    return typeof text === 'string' && text !== '';
}
EventTarget.prototype.removeEventListener = function (type, listener, options) {
    var record = recordOf(this, false);
    var list = record && record.listeners[type];
    if (!list) return;
    var capture = isCapture(options);
    for (var i = 0; i < list.length; ++i) {
        if (list[i].handler || list[i].listener !== listener || list[i].capture !== capture) continue;
        removeEntry(list, list[i]);
        return;
    }
};
function removeEntry(list, entry) {
    entry.removed = true;
    var at = list.indexOf(entry);
    if (at >= 0) list.splice(at, 1);
}
// True when target has a listener for type (its handler property aside).
function hasListeners(target, type) {
    var record = recordOf(target, false);
    var list = record && record.listeners[type];
    return !!list && list.some(function (entry) { return !entry.handler; });
}

// As a browser's, an event on its way is not sent again from one of its own listeners (which would
// recurse until the stack ran out).
EventTarget.prototype.dispatchEvent = function (event) {
    if (underway.has(event)) {
        throw new DOMException("Failed to execute 'dispatchEvent' on 'EventTarget': The event is already being " +
                               'dispatched.', 'InvalidStateError');
    }
    dispatch(this, event, false);
    return !event.defaultPrevented;
};

// The element as a warning names it: the body, its id, or its class.
function elementName(element) {
    if (window.document && element === window.document.body) return '<body>';
    var id = element.getAttribute('id');
    if (typeof id === 'string' && id) return '#' + id;
    return Object.prototype.toString.call(element).slice(8, -1);
}

// What was reported of an element already, element -> {what: true}, so each is reported once.
var reported = new WeakMap();
function reportOnce(element, what, report) {
    var seen = reported.get(element);
    if (!seen) reported.set(element, seen = {});
    if (seen[what]) return;
    seen[what] = true;
    report();
}

// The function of a handler attribute's text, with the one parameter event; null when it cannot
// be made: where code is not compiled from text (the global Function makes no functions) it is
// skipped with a warning, and text that does not compile is reported, as a browser reports it,
// without stopping the dispatch.
function compileHandler(element, type, text) {
    var attribute = 'on' + type;
    var handler;
    try {
        handler = window.Function('event', text);
    } catch (error) {
        reportOnce(element, type, function () {
            console.error('the ' + attribute + ' attribute of ' + elementName(element) + ' does not compile: ' +
                          (error && error.message));
        });
        return null;
    }
    if (typeof handler === 'function') return handler;
    reportOnce(element, type, function () {
        console.warn('the ' + attribute + ' attribute of ' + elementName(element) +
                     ' is not run: code is not compiled from text here');
    });
    return null;
}

// True while an error is being reported: one thrown meanwhile (by window.onerror or an "error"
// listener) is dropped, as the engine drops a second uncaught exception.
var reporting = false;

// Runs report() unless a report is under way already.
function whileReporting(report) {
    if (reporting) return;
    reporting = true;
    try {
        report();
    } finally {
        reporting = false;
    }
}

// Reports what a listener threw as the engine reports an uncaught exception: a console line, then
// the host object's onError (the window's onerror and "error" event). The dispatch goes on after.
// One thrown while an error is reported is only logged, as a browser does.
function reportError(error) {
    console.error('Uncaught', error);
    if (reporting) return;
    var onError = larch_native && larch_native.onError;
    if (typeof onError !== 'function') return;
    try {
        onError.call(larch_native, error);
    } catch (ignored) {
        // Dropped, as the engine drops an exception thrown while it reports one.
    }
}

// True when a handler was there to call. callWith, when given, calls a handler property in its
// stead (window.onerror takes the error's parts, not the event).
function callHandlerProperty(target, event, callWith) {
    var handler = target['on' + event.type];
    if (typeof handler === 'function') {
        if (callWith) callWith(handler);
        else handler.call(target, event);
        return true;
    }
    if (handler !== undefined && handler !== null) return false;
    if (attributeTaken(target, event.type)) return false;
    var Element = window.HTMLElement;
    if (typeof Element === 'function' && target instanceof Element &&
        typeof target.getAttribute === 'function') {
        var text = target.getAttribute('on' + event.type);
        if (typeof text === 'string' && text) {
            var compiled = compileHandler(target, event.type, text);
            if (compiled) {
                compiled.call(target, event);
                return true;
            }
        }
    }
    return false;
}

// Dispatches event to target; skipHandler leaves out the "on" + type property, callWith calls it.
// Both are for the target alone. passed, when given, is the set of objects above a target the event
// passed already (one event sent to several targets): they are passed over, and the path's added.
function dispatch(target, event, skipHandler, callWith, passed) {
    if (!propagate(target, event, skipHandler, callWith, passed) && event.type === 'error') {
        console.error('unhandled error event', event);
    }
}

// The events being dispatched, which dispatchEvent refuses to send again meanwhile.
var underway = new WeakSet();

// The dispatch without its report of an unheard error: true when a handler or listener heard it.
function propagate(target, event, skipHandler, callWith, passed) {
    var tracked = event !== null && typeof event === 'object' && !underway.has(event);
    if (tracked) underway.add(event);
    try {
        return propagateAlong(target, event, skipHandler, callWith, passed);
    } finally {
        if (tracked) underway.delete(event);
    }
}
function propagateAlong(target, event, skipHandler, callWith, passed) {
    event.target = target;
    var path = propagationPath(target, event);
    if (passed) {
        path = path.filter(function (node) { return !passed.has(node); });
        path.forEach(function (node) { passed.add(node); });
    }
    var heard = false, i;
    for (i = path.length - 1; i >= 0 && !halted(event); --i) {
        if (deliverPhase(path[i], event, CAPTURING_PHASE, true)) heard = true;
    }
    if (!halted(event) && deliver(target, event, skipHandler, undefined, callWith)) heard = true;
    for (i = 0; i < path.length && event.bubbles && !halted(event); ++i) {
        if (deliverPhase(path[i], event, BUBBLING_PHASE, false)) heard = true;
    }
    // As a browser's: an event once dispatched is at no target, and may be dispatched again.
    event.currentTarget = null;
    event.eventPhase = NONE;
    if (stopped.delete(event)) event.cancelBubble = false;
    return heard;
}

// The objects above target that an event there passes, nearest first: a node's ancestors, then,
// for one in the page, the document and the window, which a load never reaches (the document does
// not pass it on). None for any other target.
function propagationPath(target, event) {
    var Node = window.Node;
    var document = window.document;
    if (typeof Node !== 'function' || !(target instanceof Node)) return [];
    var path = [];
    var node = target === document ? null : target.parentNode;
    while (node && typeof node === 'object') {
        if (path.length >= MAX_DEPTH) {
            console.error('an event path climbs past ' + MAX_DEPTH + ' nodes; it is cut there');
            break;
        }
        path.push(node);
        if (node === document) break;
        node = node.parentNode;
    }
    if ((target === document || path[path.length - 1] === document) && event.type !== 'load') path.push(window);
    return path;
}

// Calls target's handler property and listeners with event at its target, whose target stays as it
// is (an event passing on to the object its target belongs to): at a node the capture listeners
// first, as a browser's; elsewhere (the window, a request) all in the order they were added. False
// when neither a handler property nor a listener heard it. onThrow, when given, hears each error a
// handler or listener threw, after its report; callWith, when given, calls the handler property in
// its stead.
function deliver(target, event, skipHandler, onThrow, callWith) {
    if (typeof window.Node !== 'function' || !(target instanceof window.Node)) {
        return deliverPhase(target, event, AT_TARGET, null, onThrow, skipHandler, callWith);
    }
    var captured = deliverPhase(target, event, AT_TARGET, true, onThrow);
    if (stopped.get(event)) return captured;
    return deliverPhase(target, event, AT_TARGET, false, onThrow, skipHandler, callWith) || captured;
}

// The listeners of one phase at target: the capture ones (capture true), else the rest with the
// handler property (false), or all (null).
function deliverPhase(target, event, phase, capture, onThrow, skipHandler, callWith) {
    event.currentTarget = target;
    event.eventPhase = phase;
    var record = recordOf(target, false);
    var list = record && record.listeners[event.type];
    if (capture) {
        var capturing = list ? list.filter(function (entry) { return entry.capture && !entry.handler; }) : [];
        callEntries(target, list, capturing, event, onThrow);
        return capturing.length > 0;
    }
    if (!list) {
        var called = !skipHandler && callHandler(target, event, onThrow, callWith);
        return called || (phase === AT_TARGET && !record);
    }
    if (!skipHandler) placeHandler(target, event.type, list);
    // As in a browser: one added meanwhile waits for the next dispatch, one removed is not called,
    // and one that throws is reported without keeping the others from the event.
    var heard = list.some(function (entry) { return !entry.handler && (capture === null || !entry.capture); });
    var snapshot = list.filter(function (entry) { return entry.handler || capture === null || !entry.capture; });
    for (var i = 0; i < snapshot.length && stopped.get(event) !== STOP_NOW; ++i) {
        var entry = snapshot[i];
        if (entry.removed) continue;
        if (entry.handler) {
            if (!skipHandler && callHandler(target, event, onThrow, callWith)) heard = true;
            continue;
        }
        callEntry(target, list, entry, event, onThrow);
    }
    return heard;
}

function callEntries(target, list, entries, event, onThrow) {
    for (var i = 0; i < entries.length && stopped.get(event) !== STOP_NOW; ++i) {
        if (!entries[i].removed) callEntry(target, list, entries[i], event, onThrow);
    }
}

function callEntry(target, list, entry, event, onThrow) {
    if (entry.once) removeEntry(list, entry);
    try {
        callListener(target, entry.listener, event);
    } catch (error) {
        reportError(error);
        if (onThrow) onThrow(error);
    }
}

// True when element is in the page's tree: its ancestors end at the html element, whose parent is
// the document. A document holds at most the engine's 500000 live nodes, so no climb is longer; the
// bound only stops a loop.
var MAX_DEPTH = 500000;
function inDocument(element) {
    var Element = window.HTMLElement;
    if (typeof Element !== 'function' || !(element instanceof Element)) return false;
    var node = element;
    for (var depth = 0; depth < MAX_DEPTH; ++depth) {
        var parent = node.parentNode;
        if (!parent || typeof parent !== 'object' || parent === window.document) break;
        node = parent;
    }
    return typeof node.tagName === 'string' && node.tagName.toUpperCase() === 'HTML';
}

// The handler property's call; true when there was one.
function callHandler(target, event, onThrow, callWith) {
    try {
        return callHandlerProperty(target, event, callWith);
    } catch (error) {
        reportError(error);
        if (onThrow) onThrow(error);
        return true;
    }
}

function callListener(target, listener, event) {
    if (typeof listener === 'function') listener.call(target, event);
    else if (listener && typeof listener.handleEvent === 'function') listener.handleEvent(event);
}

// Raises type on target now, or (raiseAsync) in the next timer update, never inside the caller.
function raise(target, type, data, skipHandler) {
    dispatch(target, new Event(type, data), skipHandler);
}
function raiseAsync(target, type, data, skipHandler) {
    window.setTimeout(function () { raise(target, type, data, skipHandler); }, 0);
}

exports.Event = Event;
exports.CustomEvent = CustomEvent;
exports.EventTarget = EventTarget;
exports.dispatch = dispatch;
exports.propagate = propagate;
exports.deliver = deliver;
exports.hasListeners = hasListeners;
exports.inDocument = inDocument;
exports.isCapture = isCapture;
exports.handlerChanged = handlerChanged;
exports.handlerValue = handlerValue;
exports.defineHandlers = defineHandlers;
exports.MEDIA_EVENTS = MEDIA_EVENTS;
exports.ELEMENT_EVENTS = ELEMENT_EVENTS;
exports.compileHandler = compileHandler;
exports.elementName = elementName;
exports.reportOnce = reportOnce;
exports.raise = raise;
exports.whileReporting = whileReporting;
exports.reportError = reportError;
exports.raiseAsync = raiseAsync;

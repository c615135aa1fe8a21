// The adapter's additions to the engine's DOM classes: node extensions, script, anchor, text
// input, text area, video and canvas elements.
var oop = require('shared/oop');
var events = require('shared/events');
var touches = require('web/touches');
var documentModule = require('web/document');
var resolveAgainstPage = require('web/location').resolve;
var canvasContexts = require('web/canvas_contexts');
var canvasScreen = require('web/canvas_screen');
var childNodesNow = require('web/element_members').childNodesNow;

// What a click() raises, as a browser's: it bubbles.
var CLICK = { bubbles: true, cancelable: true };
var TOUCH_NAMES = { touchstart: true, touchend: true, touchmove: true, touchcancel: true, click: true };

// The engine's script loaders, kept for the page's script elements: in modes where code is not
// compiled from text, the public ones are taken from larch_native before the page runs.
var engineRequire = larch_native.require;
var engineRequireSource = larch_native.requireSource;

function downloadFailed(url, code) {
    console.error('Downloading ' + url + ' FAILED. errorCode: ' + code);
}

function parseFailure(json) {
    try {
        return JSON.parse(json) || {};
    } catch (error) {
        return {};
    }
}

// ---- script elements

function loadScriptFile(script, src) {
    var status = 0;
    // As a browser takes a URL attribute: without the ASCII blanks around it. Nothing left names no
    // script (not the page's own address): it fails without a request.
    var address = String(src).replace(/^[\t\n\f\r ]+|[\t\n\f\r ]+$/g, '');
    if (!address) {
        events.raiseAsync(script, 'error');
        return;
    }
    // The page's load event waits for the script, as a browser's, until it has run or failed.
    var release = documentModule.holdPageLoad();
    var turn = script.async ? null : takeTurnInOrder();
    function whenItsTurn(finish) {
        if (turn) turn.ready(finish);
        else finish();
    }
    function failed(json) {
        var failure = parseFailure(json);
        downloadFailed(failure.url, failure.code);
        whenItsTurn(function () {
            try {
                events.raise(script, 'error');
            } finally {
                release();
            }
        });
    }
    larch_native.loadResource(address, {
        onHeader: function (text, code) { status = code; },
        onSuccess: function (url) {
            if (status !== 200) downloadFailed(url, status);
            whenItsTurn(function () {
                try {
                    if (status !== 200) {
                        events.raise(script, 'error');
                    } else {
                        runAsCurrentScript(script, function () { engineRequire.call(larch_native, url); });
                        events.raise(script, 'load');
                    }
                } finally {
                    release();
                }
            });
        },
        onError: failed,
        onTimeout: failed
    });
}

// Scripts the page made not async run in the order they were started, each once its answer and
// all before it are in, as a browser's "in order, as soon as possible" list; async ones as they come.
var inOrderTurns = [];

function takeTurnInOrder() {
    var turn = {
        finish: null,
        ready: function (finish) {
            turn.finish = finish;
            runTurnsReady();
        }
    };
    inOrderTurns.push(turn);
    return turn;
}

function runTurnsReady() {
    while (inOrderTurns.length > 0 && inOrderTurns[0].finish) inOrderTurns.shift().finish();
}

// In mode 2 the mini-game adapter's lock holds: text given to a script element at run time is not
// compiled, only the package's own page scripts and files run.
var compilesScriptText = larch_native.mode !== 2;

function runScriptText(script, text) {
    if (!compilesScriptText) {
        events.reportOnce(script, 'script text', function () {
            console.warn('the script text given to ' + events.elementName(script) +
                         ' is not run: code is not compiled from text here');
        });
        return;
    }
    // As a browser's, a script that ran its own text hears no load: only a file loads.
    runAsCurrentScript(script, function () { engineRequireSource.call(larch_native, text, 'index'); });
}

// document.currentScript is the script while its code runs.
function runAsCurrentScript(script, run) {
    documentModule.scriptStarts(script);
    try {
        run();
    } finally {
        documentModule.scriptEnded();
    }
}

// The parser tells a script of the page as its code starts, and nothing when it ended.
function onPageScriptRuns(script) {
    if (script) documentModule.scriptStarts(script);
    else documentModule.scriptEnded();
}

function presentText(value) {
    return value !== undefined && value !== null && value !== '' ? String(value) : null;
}

// As a browser decides from the type: JavaScript, and modules, which run as classic scripts here.
var JAVASCRIPT_TYPE =
    /^(?:(?:application|text)\/(?:x-)?(?:ecmascript|javascript)|text\/javascript1\.[0-5]|text\/(?:jscript|livescript)|module)$/;

function isJavaScript(script) {
    var type = script.getAttribute('type');
    if (type === undefined || type === null || String(type) === '') return true;
    return JAVASCRIPT_TYPE.test(String(type).trim().toLowerCase());
}

// The text of the element's own text nodes, which is what a data block (a shader) holds.
function childText(element) {
    var children = childNodesNow(element);
    var text = '';
    for (var i = 0; i < children.length; ++i) {
        if (typeof children[i].nodeValue === 'string') text += children[i].nodeValue;
    }
    return text;
}

// A script of the page that names no script hears "error" in a later task, one whose load failed
// where the parser stands, as a browser's; an unheard event is not reported: the load failure was.
function onPageScriptFailed(script, queued) {
    function fail() {
        events.propagate(script, new events.Event('error'));
    }
    if (queued) window.setTimeout(fail, 0);
    else fail();
}

// A script of the page whose file loaded hears "load" after it ran, before the page goes on.
function onPageScriptLoaded(script) {
    events.raise(script, 'load');
}

// A script the page made is async until the page says otherwise, by the member or the attribute, as
// a browser's "force async".
var asyncGivenScripts = new WeakSet();

function asyncAccessor() {
    return {
        get: function () {
            return this.hasAttribute('async') ||
                   (documentModule.isCreatedElement(this) && !asyncGivenScripts.has(this));
        },
        set: function (value) {
            asyncGivenScripts.add(this);
            if (value) this.setAttribute('async', '');
            else this.removeAttribute('async');
        }
    };
}

// A script element runs once, as a browser's "already started": the page's own ran when the page
// was parsed, one a script made runs when it is first in the document with an address or text.
var startedScripts = new WeakSet();

// An address, even an empty one, makes the script an external one: its text never runs.
function scriptAddress(script) {
    var attribute = script.getAttribute('src');
    return typeof attribute === 'string' ? attribute : null;
}

// The member reads the attribute as the address it names on this page, as a browser's.
function pageAddress(text) {
    var page = window.location;
    return page && typeof page._href === 'string' ? resolveAgainstPage(page, text) : text;
}

// As a browser prepares a script it made: nothing yet when it has neither address nor text, so
// that it runs when it is given one; otherwise it starts, once.
function prepareScript(script) {
    if (!documentModule.isCreatedElement(script) || startedScripts.has(script)) return;
    if (!isJavaScript(script)) return;
    var src = scriptAddress(script);
    if (src !== null) {
        startedScripts.add(script);
        loadScriptFile(script, src);
        return;
    }
    // Its text is its text children's, in order, as they are now.
    var text = presentText(childText(script)) || presentText(script.getAttribute('text'));
    if (!text) return;
    startedScripts.add(script);
    runScriptText(script, text);
}

// A copy of a script (cloneNode) is one a script made, started when its original was: the page's
// own scripts were, as a browser's "already started" carries over to the copy.
function copyScriptState(original, copy) {
    if (!(window.HTMLScriptElement && copy instanceof window.HTMLScriptElement)) return;
    if (!documentModule.isCreatedElement(original) || startedScripts.has(original)) startedScripts.add(copy);
}

// What scripts set through members and not the markup, which a browser's copy keeps too: a
// canvas's size, an input's value, the style written member by member.
function copyMemberState(original, copy) {
    if (window.HTMLCanvasElement && copy instanceof window.HTMLCanvasElement) {
        ['width', 'height'].forEach(function (side) {
            if (copy[side] !== original[side]) copy[side] = original[side];
        });
    }
    if (window.HTMLInputElement && copy instanceof window.HTMLInputElement && copy.value !== original.value) {
        copy.value = original.value;
    }
    var from = original.style, to = copy.style;
    // The style's own state, whatever member wrote it; its owner stays the copy.
    if (from && to && from !== to && typeof from === 'object' && typeof to === 'object') {
        Object.keys(from).forEach(function (key) {
            if (key !== 'owner') to[key] = from[key];
        });
    }
}

// The state a copy carries over from its original (cloneNode).
function copyState(original, copy) {
    copyScriptState(original, copy);
    copyMemberState(original, copy);
}

// In the document: its topmost ancestor is the page's html element, not a tree the page built apart.
function isConnected(node) {
    var document = window.document;
    var page = document ? document.head || document.body : null;
    var root = page ? page.parentNode : null;
    if (!root) return false;
    var top = node;
    for (var parent = node.parentNode; parent && parent !== document; parent = parent.parentNode) top = parent;
    return top === root;
}

// Scripts made by the page that were placed, or given text or an address, in a tree outside the
// document: each is prepared when an insertion connects it, as a browser's. A page that keeps
// building such trees and dropping them is held to the cap: once full, the oldest quarter is given
// up, so the newest trees still run when put in and each placing costs the same on average.
var MAX_WAITING_SCRIPTS = 16384;
var waitingScripts = [];
var waitingSet = new Set();

// A script connected or started since it began to wait leaves the set at once; its place in the
// list goes at the next clean-up.
function stillWaiting(script) {
    return waitingSet.has(script) && !startedScripts.has(script) && !!script.parentNode && !isConnected(script);
}

function setWaiting(scripts) {
    waitingScripts = scripts;
    waitingSet = new Set(scripts);
}

function makeRoomToWait(script) {
    // A script that waits again after it was connected once stands in the list twice: once is kept.
    var kept = new Set();
    setWaiting(waitingScripts.filter(function (waiting) {
        if (kept.has(waiting) || !stillWaiting(waiting)) return false;
        kept.add(waiting);
        return true;
    }));
    if (waitingScripts.length < MAX_WAITING_SCRIPTS) return;
    events.reportOnce(window, 'waiting scripts', function () {
        console.warn('more than ' + MAX_WAITING_SCRIPTS + ' scripts wait outside the document: the oldest ' +
                     'will not run when put in, from ' + events.elementName(script) + ' on');
    });
    setWaiting(waitingScripts.slice(MAX_WAITING_SCRIPTS / 4));
}

function waitForConnection(script) {
    if (!documentModule.isCreatedElement(script) || startedScripts.has(script)) return;
    if (waitingSet.has(script)) return;
    if (waitingScripts.length >= MAX_WAITING_SCRIPTS) makeRoomToWait(script);
    waitingScripts.push(script);
    waitingSet.add(script);
}

// The waiting scripts in the inserted tree, in tree order: only that tree is walked, so placing a
// node costs its own size however many scripts wait in trees elsewhere.
function waitingScriptsIn(inserted) {
    var found = [];
    var stack = [inserted];
    while (stack.length) {
        var node = stack.pop();
        if (waitingSet.has(node)) found.push(node);
        var children = childNodesNow(node);
        for (var i = children.length - 1; i >= 0; --i) stack.push(children[i]);
    }
    return found;
}

// An insertion may connect scripts waiting in the inserted tree. Each is prepared in tree order
// if it is still in the document when its turn comes: an earlier one may have moved it.
function prepareConnectedScripts(inserted) {
    // An insertion into a tree outside the document connects nothing.
    if (waitingSet.size === 0 || !isConnected(inserted)) return;
    var connected = waitingScriptsIn(inserted);
    connected.forEach(function (script) { waitingSet.delete(script); });
    connected.forEach(function (script) {
        if (!startedScripts.has(script)) preparedWhenPlaced(script);
    });
}

function onScriptAdded() {
    preparedWhenPlaced(this);
}

// A script placed, or given an address or text while placed, is prepared once it is in the document,
// as a browser's; in a tree outside it, it waits for the insertion that connects it.
function preparedWhenPlaced(script) {
    if (!script.parentNode) return;
    if (isConnected(script)) prepareScript(script);
    else waitForConnection(script);
}

// text, textContent and innerHTML read the element's text children; text given by a script
// replaces them with one, as a browser's.
function scriptTextAccessor() {
    return {
        get: function () { return childText(this); },
        set: function (value) {
            this.$setTextContent(String(value));
            preparedWhenPlaced(this);
        }
    };
}

// ---- text inputs

var focusState = { element: null, session: 0 };

function textInput() {
    return larch_native.textInput;
}

function colorRgb(style) {
    return (style.getColorNumber() >>> 8) & 0xFFFFFF;
}

function parentHeight(element) {
    var parent = element.parentNode;
    var style = parent && parent.style instanceof documentModule.ElementStyle ? parent.style : element.style;
    return style._height;
}

function alignedY(element, y, h, scale) {
    var type = element.style.getVerticalAlignType();
    var outer = parentHeight(element) * scale;
    if (type === 2) return y + (outer - h) / 2;
    if (type === 1) return y + outer - h;
    return y;
}

function focusInput() {
    var element = this;
    if (focusState.element) focusState.element.blur();
    inputState(element);
    focusState.element = element;
    // What "change" on blur compares against, as a browser's.
    element._valueAtFocus = element._value;
    var style = element.style;
    var padding = 0;
    if (style.padding !== undefined && style.padding !== null) {
        var items = String(style.padding).split(' ');
        padding = parseFloat((items.length >= 3 ? items[2] : items[0]).replace('px', ''));
        if (padding !== padding) padding = 0;
    }
    var point = style.accumulate({ x: 0, y: 0, scaleX: 1, scaleY: 1 });
    var h = (style._height + padding) * point.scaleY;
    var box = {
        x: point.x, y: point.y, w: style._width * point.scaleX, h: h,
        fontSize: parseInt(String(style.fontSize).replace('px', ''), 10) * point.scaleX
    };
    element._boxTop = point.y;
    element._boxScale = point.scaleY;
    box.y = alignedY(element, box.y, h, point.scaleY);
    ++focusState.session;
    textInput().show(element._multiLine ? 2 : 1, focusState.session, JSON.stringify({
        inputType: element._inputType, text: element._value, maxLength: element.maxLength,
        x: box.x, y: box.y, w: box.w, h: box.h, font_size: box.fontSize, font_color: colorRgb(style),
        textAlign: String(style.textAlign), verticalAlign: String(style.verticalAlign)
    }));
    events.raise(element, 'focus');
}

function blurInput() {
    if (focusState.element !== this) return;
    focusState.element = null;
    textInput().hide();
    // Typed text that changed the value is committed, as a browser's "change" before "blur".
    var changed = this._typed && this._value !== this._valueAtFocus;
    this._typed = false;
    if (changed) events.raise(this, 'change', { bubbles: true });
    events.raise(this, 'blur');
}

// An element from the page's markup is not made through createElement: its state starts at its
// first use, with the value and type its attributes give.
function inputState(element) {
    if (element._value !== undefined) return element;
    var value = element._multiLine ? null : element.getAttribute('value');
    var type = element._multiLine ? null : element.getAttribute('type');
    element._value = value === null ? '' : String(value);
    element._inputType = type === null || type === '' ? 'text' : String(type).toLowerCase();
    element._boxTop = 0;
    element._boxScale = 1;
    return element;
}

function inputDomInit(multiLine) {
    return function () {
        this._value = '';
        this._inputType = 'text';
        this.style.textAlign = 'left';
        this.style.verticalAlign = multiLine ? 'top' : 'middle';
        this._boxTop = 0;
        this._boxScale = 1;
    };
}

function extendInput(proto, multiLine) {
    proto._multiLine = multiLine;
    proto.nativeDomInit = inputDomInit(multiLine);
    oop.defineAccessors(proto, {
        value: {
            get: function () { return inputState(this)._value; },
            set: function (text) {
                inputState(this)._value = text;
                if (focusState.element === this) textInput().setText(text, colorRgb(this.style));
            }
        },
        type: {
            get: function () { return inputState(this)._inputType; },
            set: function (type) { inputState(this)._inputType = type; }
        },
        maxLength: {
            get: function () {
                var text = this.getAttribute('maxlength');
                return text === null ? -1 : parseInt(text, 10);
            },
            set: function (value) {
                if (value >= 0) this.setAttribute('maxlength', String(value));
            }
        }
    });
    proto.focus = focusInput;
    proto.blur = blurInput;
}

function onTextAreaHeightChanged(height) {
    if (focusState.element !== this) return;
    var h = height * this._boxScale;
    var y = alignedY(this, this._boxTop, h, this._boxScale);
    textInput().setBound(JSON.stringify({ y: y, height: h }));
}

function installTextInputNotify() {
    var input = textInput();
    if (!input) return;
    input.notify = function (kind, value) {
        var element = focusState.element;
        if (!element) return;
        if (kind === 1) {
            element._value = value;
            element._typed = true;
            events.raise(element, 'input');
        } else if (kind === 2 && value === focusState.session) {
            element.blur();
        }
    };
}

// ---- video elements

function videoDomInit() {
    this.style.position = 'absolute';
    this.style.top = '0px';
    this.style.zIndex = '-88888';
    this.style.left = '0px';
    this._video = new larch_native.NativeVideo();
    this._status = 0;
    // The listeners with their phase, as a browser keeps them; the engine's video calls one hearer
    // per event name, which hands them an event as a browser does. The "error" ones also hear a
    // download that fails before it loads.
    this._listeners = [];
    this._paused = true;
    // By event name, while the page listens to it: a hearer holds the element, as the page's own
    // listeners did.
    this._hearers = {};
}

// The engine's video calls the element's hearer for type while the page has a listener for it.
function videoHearerChanged(video, type) {
    var wanted = video._listeners.some(function (entry) { return entry.type === type; });
    var hearer = video._hearers[type];
    if (wanted && !hearer) {
        hearer = video._hearers[type] = function () { videoHeard(video, type); };
        video._video.addEventListener(type, hearer);
    } else if (!wanted && hearer) {
        delete video._hearers[type];
        video._video.removeEventListener(type, hearer);
    }
}

// What the element keeps of an event, then the event to each of its listeners once, in order.
function videoHeard(video, type) {
    if (type !== 'canplay') video._paused = true;
    var event = new events.Event(type);
    event.target = event.currentTarget = video;
    event.eventPhase = 2;
    video._listeners.filter(function (entry) { return entry.type === type; }).forEach(function (entry) {
        try {
            if (typeof entry.listener === 'function') entry.listener.call(video, event);
            else if (entry.listener && typeof entry.listener.handleEvent === 'function') entry.listener.handleEvent(event);
        } catch (error) {
            events.reportError(error);
        }
    });
}

function videoFailed(video, url, code) {
    downloadFailed(url, code);
    videoHeard(video, 'error');
}

// A size as a browser's video element takes it: a whole number, 0 for one it cannot hold.
function videoSize(value) {
    var size = Number(value) >>> 0;
    return size > 2147483647 ? 0 : size;
}

// Where fn for type and the phase options name is among video's listeners; -1 when it is not.
function videoListenerAt(video, type, fn, options) {
    var capture = events.isCapture(options);
    for (var i = 0; i < video._listeners.length; ++i) {
        var entry = video._listeners[i];
        if (entry.type === type && entry.listener === fn && entry.capture === capture) return i;
    }
    return -1;
}

function extendVideo(proto) {
    proto.nativeDomInit = videoDomInit;
    var forwarded = {};
    ['currentTime', 'volume'].forEach(function (name) {
        forwarded[name] = {
            get: function () { return this._video[name]; },
            set: function (value) { this._video[name] = value; }
        };
    });
    ['width', 'height'].forEach(function (name) {
        forwarded[name] = {
            get: function () { return this._video[name]; },
            set: function (value) { this._video[name] = videoSize(value); }
        };
    });
    // NaN until the clip's length is known, as a browser's.
    forwarded.duration = {
        get: function () {
            var duration = this._video.duration;
            return duration > 0 ? duration : NaN;
        }
    };
    forwarded.videoWidth = { get: function () { return this._video.width; } };
    forwarded.videoHeight = { get: function () { return this._video.height; } };
    forwarded.paused = { get: function () { return this._paused; } };
    // The presented player has its own controls and never loops: the page's settings are off.
    forwarded.controls = { get: function () { return false; } };
    forwarded.loop = { get: function () { return false; } };
    // As in a browser, the source reads "" until one is given.
    forwarded.src = {
        get: function () { return this._src === undefined ? '' : this._src; },
        set: function (value) { this._src = value === undefined ? '' : String(value); }
    };
    oop.defineAccessors(proto, forwarded);
    proto.load = function () {
        var video = this;
        larch_native.loadResource(video.src, {
            onHeader: function (text, code) { video._status = code; },
            onSuccess: function (url, path) {
                if (video._status !== 200) {
                    videoFailed(video, url, video._status);
                    return;
                }
                video._video.src = path;
                video._video.load();
            },
            onError: function (json) {
                var failure = parseFailure(json);
                videoFailed(video, failure.url, failure.code);
            }
        });
    };
    // As a browser's, the element is not paused from play() on, also while its clip loads.
    proto.play = function () {
        this._paused = false;
        this._video.play();
    };
    proto.pause = function () {
        this._paused = true;
        this._video.pause();
    };
    proto.addEventListener = function (type, fn, options) {
        if (fn === null || fn === undefined || videoListenerAt(this, type, fn, options) >= 0) return;
        this._listeners.push({ type: type, listener: fn, capture: events.isCapture(options) });
        videoHearerChanged(this, type);
    };
    proto.removeEventListener = function (type, fn, options) {
        var at = videoListenerAt(this, type, fn, options);
        if (at < 0) return;
        this._listeners.splice(at, 1);
        videoHearerChanged(this, type);
    };
    proto.setAttribute = function (name, value) { this[name] = value; };
    proto.removeAttribute = function (name) { this[name] = undefined; };
    proto.canPlayType = function () { return false; };
    proto.cloneNode = function () { return window.document.createElement('video'); };
}

// ---- canvas elements

// The screen canvas, its stage ties and the contexts belong to the canvas modules; the element
// only hands its members to them.
function canvasSize(which) {
    return {
        get: function () { return canvasScreen.size(this, which); },
        set: function (value) { canvasScreen.setSize(window, this, which, value); }
    };
}

function extendCanvas(proto) {
    oop.defineAccessors(proto, {
        width: canvasSize('width'),
        height: canvasSize('height'),
        clientWidth: { get: function () { return canvasScreen.clientSize(window, this, 'width'); } },
        clientHeight: { get: function () { return canvasScreen.clientSize(window, this, 'height'); } }
    });
    proto.nativeDomInit = function () { canvasScreen.replaceFpsPanel(window); };
    // The size attributes are the size, as in a browser.
    var setAttribute = proto.setAttribute;
    proto.setAttribute = function (name, value) {
        var key = String(name).toLowerCase();
        if (key === 'width' || key === 'height') this[key] = canvasScreen.attributeSize(value, key);
        if (typeof setAttribute === 'function') return setAttribute.call(this, name, value);
    };
    proto.getContext = function (type, attrs) {
        // A canvas of the page's markup is in the document without having been put there: the
        // first one drawn on is the screen canvas, as the first one put there would be.
        if (!canvasContexts.screenCanvas() && this.parentNode) this.onAddToDocument();
        return canvasContexts.getContext(this, type, attrs);
    };
    proto.getBoundingClientRect = function () { return canvasScreen.boundingClientRect(window); };
    // The picture converted to the format and type given, as texImage2D of the canvas converts it.
    proto.copyTexImage2DToCurrentTexture = function (target, level, format, type) {
        if (!this.$context) return false;
        this.$context.copyTexImage2DToCurrentTexture(target, level, format, type);
        return true;
    };
    proto.copyTexSubImage2DToCurrentTexture = function (target, level, xoffset, yoffset, format, type) {
        if (!this.$context) return false;
        this.$context.copyTexSubImage2DToCurrentTexture(target, level, xoffset, yoffset, format, type);
        return true;
    };
    proto.onAddToDocument = function () {
        documentModule.styled(this);
        canvasScreen.addToDocument(window, this);
        prepareConnectedScripts(this);
    };
    proto.toDataURL = function (type, quality) { return canvasScreen.toDataURL(this, type, quality); };
    proto.focus = function () {};
    var add = events.EventTarget.prototype.addEventListener;
    var remove = events.EventTarget.prototype.removeEventListener;
    proto.addEventListener = function (type, listener, capture) {
        add.call(this, type, listener, capture);
        if (TOUCH_NAMES[type] === true) touches.register(this, type);
    };
    proto.removeEventListener = function (type, listener, options) {
        remove.call(this, type, listener, options);
        if (TOUCH_NAMES[type] === true) touches.unregister(this, type);
    };
}

// ---- installation

function clientSide(element, windowSide, styleField) {
    var document = window.document;
    if (document && (element === document.body || element === document.documentElement)) {
        return Number(window[windowSide]) || 0;
    }
    var style = element.style;
    return style instanceof documentModule.ElementStyle ? style[styleField] : 0;
}

function install(window) {
    var Node = window.Node;
    var HTMLElement = window.HTMLElement;
    if (Node) {
        Object.setPrototypeOf(Node.prototype, events.EventTarget.prototype);
        Node.prototype.hasAttribute = function (name) { return this.getAttribute(name) !== null; };
    }
    if (HTMLElement) {
        // As a browser's: a click event to the element's listeners and its onclick, bubbling up.
        HTMLElement.prototype.click = function () { events.raise(this, 'click', CLICK); };
        events.defineHandlers(HTMLElement.prototype, events.ELEMENT_EVENTS);
        // A handler attribute given or removed places its handler among the listeners, as the
        // property does; a style attribute restyles the element.
        ['setAttribute', 'removeAttribute'].forEach(function (name) {
            var change = HTMLElement.prototype[name];
            if (typeof change !== 'function') return;
            HTMLElement.prototype[name] = function (attribute) {
                var key = String(attribute).toLowerCase();
                // Removing an onload that is not there changes nothing, so the window keeps its handler.
                var touchesOnload = key === 'onload' && (name === 'setAttribute' || this.getAttribute('onload') !== null);
                var answer = change.apply(this, arguments);
                if (key.lastIndexOf('on', 0) === 0) events.handlerChanged(this, key.substring(2));
                if (touchesOnload) documentModule.onloadAttributeChanged(this);
                if (key === 'style') documentModule.styleAttributeChanged(this, name === 'setAttribute' ? String(arguments[1]) : '');
                return answer;
            };
        });
        HTMLElement.prototype.onAddToDocument = function () { prepareConnectedScripts(this); };
        // No layout here: the html element and body fill the viewport; another is as wide and high as
        // its style says.
        oop.defineAccessors(HTMLElement.prototype, {
            clientWidth: { get: function () { return clientSide(this, 'innerWidth', '_width'); } },
            clientHeight: { get: function () { return clientSide(this, 'innerHeight', '_height'); } }
        });
        HTMLElement.prototype.scrollIntoView = function () {};
        HTMLElement.prototype.scrollIntoViewIfNeeded = function () {};
    }
    if (window.HTMLScriptElement) {
        window.HTMLScriptElement.prototype.onAddToDocument = onScriptAdded;
        larch_native.onPageScriptFailed = onPageScriptFailed;
        larch_native.onPageScriptLoaded = onPageScriptLoaded;
        larch_native.onPageScriptRuns = onPageScriptRuns;
        oop.defineAccessors(window.HTMLScriptElement.prototype, {
            text: scriptTextAccessor(), textContent: scriptTextAccessor(), innerHTML: scriptTextAccessor(),
            async: asyncAccessor(),
            // The type is the attribute, "" when there is none.
            type: {
                get: function () {
                    var type = this.getAttribute('type');
                    return typeof type === 'string' ? type : '';
                },
                set: function (value) { this.setAttribute('type', String(value)); }
            },
            // The attribute holds what the page gave; setAttribute prepares the script.
            src: {
                get: function () {
                    var address = scriptAddress(this);
                    return address === null ? '' : pageAddress(address);
                },
                set: function (value) { this.setAttribute('src', String(value)); }
            }
        });
        var setAttribute = window.HTMLScriptElement.prototype.setAttribute;
        // An address given as the attribute, while in the document, starts the script as the member does.
        window.HTMLScriptElement.prototype.setAttribute = function (name, value) {
            var answer = setAttribute.apply(this, arguments);
            var key = String(name).toLowerCase();
            if (key === 'async') asyncGivenScripts.add(this);
            if (key === 'src') preparedWhenPlaced(this);
            return answer;
        };
    }
    if (window.HTMLAnchorElement) {
        var anchor = window.HTMLAnchorElement.prototype;
        anchor.dispatchEvent = function (event) {
            if (event && event.type === 'MouseEvents') larch_native.saveToFile(this.download, this.href);
        };
        anchor.pathname = '';
        // The click's default for a download link: the target is saved, as the page's idiom
        // `a.download = name; a.href = canvas.toDataURL(); a.click()` asks.
        anchor.click = function () {
            events.raise(this, 'click', CLICK);
            if (this.download) larch_native.saveToFile(this.download, this.href);
        };
    }
    if (window.HTMLInputElement) extendInput(window.HTMLInputElement.prototype, false);
    if (window.HTMLTextAreaElement) {
        extendInput(window.HTMLTextAreaElement.prototype, true);
        window.HTMLTextAreaElement.prototype.onHeightChanged = onTextAreaHeightChanged;
    }
    if (window.HTMLVideoElement) extendVideo(window.HTMLVideoElement.prototype);
    if (window.HTMLCanvasElement) extendCanvas(window.HTMLCanvasElement.prototype);
    installTextInputNotify();
}

exports.install = install;
exports.copyState = copyState;
exports.scriptChildrenChanged = preparedWhenPlaced;

// The image element (Image = HTMLImageElement) over the engine's native image, with one download
// per URL however many elements ask for it at once, and ImageData.

var oop = require('shared/oop');
var events = require('shared/events');
var imageSource = require('shared/image_source');
var blobs = require('web/blob');
var DOMException = require('web/dom_exception').DOMException;

// URL -> { waiting: [{ element, native image }] } of the download in flight.
var downloads = {};

function constructError(name, why) {
    return new DOMException("Failed to construct 'ImageData': " + why + '.', name);
}

// Of a width and height, or over an array of bytes (kept, not copied) whose length gives the
// height, as a browser makes it.
function ImageData(first, width, height) {
    if (!(first instanceof Uint8ClampedArray || first instanceof Uint8Array)) {
        this.width = first;
        this.height = width;
        this.data = new Uint8ClampedArray(new ArrayBuffer(first * width * 4));
        return;
    }
    var pixels = first.length / 4, columns = width >>> 0;
    if (pixels === 0 || pixels !== Math.floor(pixels))
        throw constructError('InvalidStateError', 'The input data length is zero or not a multiple of 4');
    if (columns === 0) throw constructError('IndexSizeError', 'The source width is zero or not a number');
    if (pixels % columns) throw constructError('IndexSizeError', 'The input data length is not a multiple of (4 * width)');
    var rows = pixels / columns;
    if (height !== undefined && height >>> 0 !== rows)
        throw constructError('IndexSizeError', 'The input data length is not equal to (4 * width * height)');
    this.width = columns;
    this.height = rows;
    this.data = first;
}

// A Blob's picture, through the game library's encoder when the page has it, else our own: a page
// without that library still gets its image.
function loadBlob(window, native, blob) {
    var game = window.larch;
    var encoder = game && game.Base64Util;
    if (encoder && typeof encoder.encode === 'function') {
        native.loadByBase64('data:' + (blob.type || 'image/png') + ';base64,' + encoder.encode(blob.data));
    } else if (blob && blob.data instanceof ArrayBuffer) {
        native.loadByBase64(blobs.dataURL(blob, 'image/png'));
    } else {
        console.log('!!!load base64 unimplemented!!!');
    }
}

// Each waiting element with the native image it asked for; one that has since taken another
// source has another native image and is left out.
function stillWaiting(waiting) {
    return waiting.filter(function (entry) { return entry.element.nativeImage === entry.native; });
}

function download(window, element, native, url) {
    var pending = downloads[url];
    if (pending) {
        pending.waiting.push({ element: element, native: native });
        return;
    }
    var record = { waiting: [{ element: element, native: native }], status: 0 };
    downloads[url] = record;
    var listener = {
        onHeader: function (headers, code) { record.status = code; },
        onSuccess: function (from, path) {
            if (record.status !== 200) {
                listener.onError(JSON.stringify({ url: url, code: record.status }));
                return;
            }
            if (downloads[url] === record) delete downloads[url];
            stillWaiting(record.waiting).forEach(function (entry) { entry.native.loadByPath(path); });
        },
        onError: function (json) {
            var facts = {};
            try { facts = JSON.parse(json) || {}; } catch (error) { facts = {}; }
            console.error('Downloading ' + facts.url + ' FAILED. errorCode: ' + facts.code);
            if (downloads[url] === record) delete downloads[url];
            stillWaiting(record.waiting).forEach(function (entry) { failed(entry.element); });
        }
    };
    window.larch_native.loadResource(url, listener);
}

// The decodes waiting for the element's picture fail: its source changed.
function failDecodes(element) {
    var waiting = element.$decodes;
    element.$decodes = [];
    waiting.forEach(function (settle) { settle(false); });
}

// The candidates of a srcset text ("a.png 1x, b.png 2x" or widths "a.png 300w"), each with the
// pixel density it is for; one whose descriptor is not understood is left out, as a browser drops it.
function srcsetCandidates(text, viewportWidth) {
    var candidates = [], rest = String(text);
    for (;;) {
        rest = rest.replace(/^[\s,]+/, '');
        if (!rest) return candidates;
        var url = /^\S+/.exec(rest)[0], descriptor = '';
        rest = rest.slice(url.length);
        if (/,$/.test(url)) {
            url = url.replace(/,+$/, '');
        } else {
            descriptor = /^[^,]*/.exec(rest)[0];
            rest = rest.slice(descriptor.length);
            descriptor = descriptor.trim();
        }
        var density = descriptor ? NaN : 1, match = /^(\d*\.?\d+)([xw])$/.exec(descriptor);
        if (match) density = match[2] === 'x' ? Number(match[1]) : Number(match[1]) / (viewportWidth || 1);
        if (url && density > 0 && isFinite(density)) candidates.push({ url: url, density: density });
    }
}

// The source a browser selects: of the srcset, the candidate with the least density that still
// covers the screen's (else the densest); src when the srcset has none.
function selectedSource(element, window) {
    var candidates = srcsetCandidates(element.$srcset || '', Number(window.innerWidth));
    if (!candidates.length) return element.$src;
    var ratio = Number(window.devicePixelRatio) || 1, best = null;
    candidates.forEach(function (candidate) {
        if (!best) best = candidate;
        else if (best.density < ratio ? candidate.density > best.density
                                      : candidate.density >= ratio && candidate.density < best.density) best = candidate;
    });
    return best.url;
}

function failed(element) {
    element.complete = true;
    element.$broken = true;
    events.raise(element, 'error');
}

// A size attribute, an unsigned long as a browser converts one.
function imageSize(which) {
    var key = '$' + which;
    return {
        get: function () { return this[key] !== undefined ? this[key] : this.nativeImage[which]; },
        set: function (value) { this[key] = Number(value) >>> 0; }
    };
}

exports.install = function (window) {
    if (!window.larch_native || !window.larch_native.Image) return;
    var Base = typeof window.HTMLElement === 'function' ? window.HTMLElement : events.EventTarget;
    var NativeImage = window.larch_native.Image;

    // The element's native image; the events of one it has let go are dropped.
    function attach(element, native) {
        native.nativeId = native.imageId;
        native.$element = element;
        native.onload = function () {
            if (element.nativeImage !== native) return;
            element.complete = true;
            events.raise(element, 'load');
        };
        native.onerror = function () {
            if (element.nativeImage === native) failed(element);
        };
        element.nativeImage = native;
        element.$nrImageId = native.imageId;
    }

    // new Image(width, height) gives the element its size attributes, as a browser's does.
    function HTMLImageElement(width, height) {
        events.EventTarget.call(this);
        if (width !== undefined) this.width = width;
        if (height !== undefined) this.height = height;
        this.complete = false;
        this.style = {};
        this.$src = '';
        this.$hasSrc = false;
        this.$srcset = '';
        // Sources given so far: an empty one fails only if it is still the last.
        this.$sources = 0;
        // The settle functions of the decodes waiting for the picture.
        this.$decodes = [];
        attach(this, new NativeImage());
    }
    oop.inherit(HTMLImageElement, Base);
    // Loads the source the element now selects (its srcset's candidate, else src), as a browser
    // does on any change of either: the load in flight is abandoned and the decodes waiting for it
    // fail.
    function update(element) {
        var given = ++element.$sources;
        element.$broken = false;
        failDecodes(element);
        var value = selectedSource(element, window);
        if (value === undefined || value === null || value === '') {
            imageSource.abandonLoad(element, NativeImage, attach);
            element.complete = true;
            // As in a browser: an empty src is a failed load, unless a later source (`img.src = '';
            // img.src = url`, a page's reset) replaced it first; no src at all is none.
            if (element.$hasSrc) {
                window.setTimeout(function () {
                    if (element.$sources === given) events.raise(element, 'error');
                }, 0);
            }
            return;
        }
        var native = imageSource.forNewSource(element, NativeImage, attach);
        element.complete = false;
        if (typeof value === 'string' || value instanceof String) {
            var text = String(value);
            if (text.indexOf('base64,') >= 0) native.loadByBase64(text);
            else download(window, element, native, text);
        } else {
            loadBlob(window, native, value);
        }
    }

    oop.defineAccessors(HTMLImageElement.prototype, {
        src: {
            get: function () { return this.$src; },
            set: function (value) {
                var empty = value === undefined || value === null || value === '';
                this.$src = empty ? '' : value;
                this.$hasSrc = true;
                update(this);
            }
        },
        srcset: {
            get: function () { return this.$srcset; },
            set: function (value) {
                this.$srcset = String(value);
                update(this);
            }
        },
        tagName: { get: function () { return 'IMG'; } },
        // The size given to the element, else the picture's.
        width: imageSize('width'),
        height: imageSize('height'),
        // The decoded picture's size; 0 until it is known.
        naturalWidth: { get: function () { return this.nativeImage.width; } },
        naturalHeight: { get: function () { return this.nativeImage.height; } }
    });
    HTMLImageElement.prototype.setAttribute = function () {};
    // Removing src or srcset is a change of source as writing one is.
    HTMLImageElement.prototype.removeAttribute = function (name) {
        var key = String(name).toLowerCase();
        if (key === 'src') {
            this.$src = '';
            this.$hasSrc = false;
        } else if (key === 'srcset') {
            this.$srcset = '';
        } else {
            return;
        }
        update(this);
    };

    // Settles once the picture is loaded (or at once if it is): EncodingError for a broken one,
    // for an element with no source, or, at once, when the element's source changes while it
    // waits (the picture that loads is not the one asked for).
    HTMLImageElement.prototype.decode = function () {
        var element = this, asked = element.$sources;
        return new Promise(function (resolve, reject) {
            function settle(decoded) {
                element.removeEventListener('load', loaded);
                element.removeEventListener('error', broken);
                var at = element.$decodes.indexOf(settle);
                if (at >= 0) element.$decodes.splice(at, 1);
                if (decoded && element.$sources === asked) resolve();
                else reject(new DOMException('The source image cannot be decoded.', 'EncodingError'));
            }
            function loaded() { settle(true); }
            function broken() { settle(false); }
            if (!selectedSource(element, window) || element.$broken) settle(false);
            else if (element.complete) settle(true);
            else {
                element.$decodes.push(settle);
                element.addEventListener('load', loaded);
                element.addEventListener('error', broken);
            }
        });
    };

    window.HTMLImageElement = HTMLImageElement;
    window.Image = HTMLImageElement;
    window.ImageData = ImageData;
};

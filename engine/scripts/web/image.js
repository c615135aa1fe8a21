// The image element (Image = HTMLImageElement) over the engine's native image, with one download
// per URL however many elements ask for it at once.

var oop = require('shared/oop');
var events = require('shared/events');
var imageSource = require('shared/image_source');
var blobs = require('web/blob');
var DOMException = require('web/dom_exception').DOMException;
var ImageData = require('web/image_data').ImageData;
var resolveAgainstPage = require('web/location').resolve;
var documentModule = require('web/document');

// URL -> { waiting: [{ element, native image }] } of the download in flight.
var downloads = {};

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
        },
        // A server that never answered is a failed load, as a browser's: the element hears error.
        onTimeout: function (json) { listener.onError(json); }
    };
    window.larch_native.loadResource(url, listener);
}

// The decodes waiting for the element's picture fail: its source changed.
function failDecodes(element) {
    var waiting = element.$decodes;
    element.$decodes = [];
    waiting.forEach(function (settle) { settle(false); });
}

// A length of a sizes attribute in CSS pixels (px, vw, em and rem); NaN for another.
function sizesLength(text, viewportWidth) {
    var match = /^(\d*\.?\d+)(px|vw|r?em)$/i.exec(text.trim());
    if (!match) return NaN;
    var number = Number(match[1]), unit = match[2].toLowerCase();
    return unit === 'px' ? number : unit === 'vw' ? number * viewportWidth / 100 : number * 16;
}

// Whether a media condition of widths ("(max-width: 600px)", joined by "and") holds for the
// viewport; any other condition is not known to hold.
function widthConditionHolds(condition, viewportWidth) {
    var parts = condition.split(/\s+and\s+/i);
    for (var i = 0; i < parts.length; ++i) {
        var match = /^\(\s*(min|max)-width\s*:\s*([^)]+)\)$/i.exec(parts[i].trim());
        var width = match ? sizesLength(match[2], viewportWidth) : NaN;
        if (width !== width) return false;
        if (match[1].toLowerCase() === 'min' ? viewportWidth < width : viewportWidth > width) return false;
    }
    return true;
}

// The width, in CSS pixels, the sizes text gives the picture: its first entry whose condition
// holds, else the viewport's width, as a browser's default.
function sizesWidth(text, viewportWidth) {
    var entries = String(text || '').split(',');
    for (var i = 0; i < entries.length; ++i) {
        var entry = entries[i].trim();
        var match = /^(.*?)\s*(\S+)$/.exec(entry);
        if (!match) continue;
        var width = sizesLength(match[2], viewportWidth);
        if (width === width && width >= 0 && (!match[1] || widthConditionHolds(match[1], viewportWidth))) return width;
    }
    return viewportWidth;
}

// The candidates of a srcset text ("a.png 1x, b.png 2x" or widths "a.png 300w"), each with the
// pixel density it is for (a width over the picture's width on the page); one whose descriptor is
// not understood is left out, as a browser drops it.
function srcsetCandidates(text, slotWidth) {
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
        if (match) density = match[2] === 'x' ? Number(match[1]) : Number(match[1]) / (slotWidth || 1);
        if (url && density > 0 && isFinite(density)) candidates.push({ url: url, density: density });
    }
}

// The source a browser selects, with the density the picture is for: of the srcset, the candidate
// with the least density that still covers the screen's (else the densest); src when the srcset
// has none.
function selectedCandidate(element, window) {
    var viewportWidth = Number(window.innerWidth) || 0;
    var candidates = srcsetCandidates(element.$srcset || '', sizesWidth(element.$sizes, viewportWidth));
    if (!candidates.length) return { url: element.$src, density: 1 };
    var ratio = Number(window.devicePixelRatio) || 1, best = null;
    candidates.forEach(function (candidate) {
        if (!best) best = candidate;
        else if (best.density < ratio ? candidate.density > best.density
                                      : candidate.density >= ratio && candidate.density < best.density) best = candidate;
    });
    return best;
}

function selectedSource(element, window) {
    return selectedCandidate(element, window).url;
}

// The address the chosen source names on this page, as a browser's currentSrc reads it.
function addressOnPage(window, value) {
    if (typeof value !== 'string' && !(value instanceof String)) return '';
    var text = String(value), page = window.location;
    if (!text || /^data:/i.test(text) || !page || typeof page._href !== 'string') return text;
    return resolveAgainstPage(page, text);
}

// A size of the picture as the page sees it: its pixels over the density its source is for, cut to
// whole pixels as a browser's (the small allowance keeps 100 from reading 99.999...).
function naturalSize(element, which) {
    var held = element.$heldPicture;
    var pixels = held ? held[which] : element.nativeImage[which];
    var density = held ? held.density : element.$density > 0 ? element.$density : 1;
    return pixels ? Math.floor(pixels / density + 1e-9) : pixels;
}

// The picture's own pixels, or those of the one it still shows.
function picturePixels(element, which) {
    var held = element.$heldPicture;
    return held ? held[which] : element.nativeImage[which];
}

// The sizes of the picture the element shows (the one it still holds, else its loaded one); none
// while it shows none.
function pictureShown(element) {
    var native = element.nativeImage;
    if (element.$heldPicture) return element.$heldPicture;
    if (!element.complete || element.$broken || !(native.width > 0)) return null;
    return { width: native.width, height: native.height, density: element.$density > 0 ? element.$density : 1 };
}

// A new source to load leaves the picture shown as it is until the running script is over, as a
// browser's image keeps its sizes until it starts the fetch; they read 0 from then until the new
// picture comes.
function holdPicture(window, element, picture) {
    element.$heldPicture = picture;
    if (!picture) return;
    window.setTimeout(function () {
        if (element.$heldPicture === picture) element.$heldPicture = null;
    }, 0);
}

function failed(element) {
    element.$heldPicture = null;
    element.complete = true;
    element.$broken = true;
    raiseSettling(element, 'error');
}

// The page's load waits for the images of its markup whose load or error is still to come.
var loadHolds = new WeakMap();
function holdPageLoadFor(element) {
    if (!element.$awaiting || loadHolds.has(element)) return;
    loadHolds.set(element, documentModule.holdPageLoad());
}
function releasePageLoad(element) {
    var release = loadHolds.get(element);
    loadHolds.delete(element);
    if (release) release();
}
function raiseSettling(element, type) {
    element.$awaiting = false;
    try {
        events.raise(element, type);
    } finally {
        releasePageLoad(element);
    }
}

// Pictures the page has loaded, by address, while an image holds them: a source naming one has it
// at once, as a browser's list of available images gives it.
var available = new Map();
var availablePruneAt = 64;
function rememberPicture(native) {
    if (typeof WeakRef !== 'function' || !native.$address) return;
    available.set(native.$address, new WeakRef(native));
    if (available.size < availablePruneAt) return;
    available.forEach(function (held, address) { if (!held.deref()) available.delete(address); });
    availablePruneAt = Math.max(64, available.size * 2);
}
function availablePicture(address) {
    var held = address ? available.get(address) : undefined;
    var native = held && held.deref();
    return native && native.width > 0 ? native : null;
}

// The element standing for the image in the tree keeps the attribute as the page's markup shows it.
function mirrorAttribute(element, name, text) {
    var standIn = element.$standIn;
    if (!standIn) return;
    if (text === null) standIn.removeAttribute(name);
    else standIn.setAttribute(name, text);
}

// A size attribute's text and the number it gives ($width with $widthText): a non-negative integer
// ("-0" is one) up to 4294967295, else NaN, which reads as none. The member, an unsigned long as a
// browser converts one, written as 0 outside 0 to 2147483647; one not given reads the picture's own
// pixels, whatever density its source is for, as a browser's image that is not laid out.
function setSizeAttribute(element, which, text) {
    var match = /^[\t\n\f\r ]*([+-]?)(\d+)/.exec(text);
    var value = match ? parseInt(match[2], 10) : NaN;
    if (match && match[1] === '-' && value !== 0) value = NaN;
    element['$' + which] = value <= 4294967295 ? value : NaN;
    element['$' + which + 'Text'] = text;
    mirrorAttribute(element, which, text);
}
function imageSize(which) {
    var key = '$' + which;
    return {
        get: function () { var given = this[key]; return given !== undefined && given === given ? given : picturePixels(this, which); },
        set: function (value) {
            var number = Number(value) >>> 0;
            setSizeAttribute(this, which, String(number <= 2147483647 ? number : 0));
        }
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
            rememberPicture(native);
            element.$heldPicture = null;
            element.complete = true;
            raiseSettling(element, 'load');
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
        // As a browser's: an image with no source has nothing left to load.
        this.complete = true;
        this.style = {};
        this.$src = '';
        this.$hasSrc = false;
        this.$srcset = '';
        this.$hasSrcset = false;
        this.$sizes = '';
        this.$hasSizes = false;
        this.$density = 1;
        this.$currentSrc = '';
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
        var shownBefore = pictureShown(element);
        element.$heldPicture = null;
        element.$broken = false;
        failDecodes(element);
        var candidate = selectedCandidate(element, window), value = candidate.url;
        element.$density = candidate.density;
        // A source of spaces alone names nothing, as a browser reads it: it fails as an empty one.
        var blank = (typeof value === 'string' || value instanceof String) && /^[\t\n\f\r ]*$/.test(String(value));
        var none = value === undefined || value === null || blank;
        element.$currentSrc = none ? '' : addressOnPage(window, value);
        element.$awaiting = none ? !!element.$hasSrc : true;
        // The page's load waits for the load or error to come, as a browser's.
        holdPageLoadFor(element);
        if (none) {
            imageSource.abandonLoad(element, NativeImage, attach);
            element.complete = true;
            // As in a browser: an empty src is a failed load, unless a later source (`img.src = '';
            // img.src = url`, a page's reset) replaced it first; no src at all is none.
            if (element.$hasSrc) settleLater(element, given, 'error');
            else releasePageLoad(element);
            return;
        }
        var text = typeof value === 'string' || value instanceof String ? String(value) : null;
        var address = text === null ? '' : addressOnPage(window, text);
        var shown = availablePicture(address);
        if (shown) {
            element.nativeImage = shown;
            element.$nrImageId = shown.imageId;
            element.complete = true;
            settleLater(element, given, 'load');
            return;
        }
        var native = imageSource.forNewSource(element, NativeImage, attach);
        native.$address = address;
        element.complete = false;
        holdPicture(window, element, shownBefore);
        if (text === null) loadBlob(window, native, value);
        else if (text.indexOf('base64,') >= 0) native.loadByBase64(text);
        else download(window, element, native, text);
    }

    // The event of a source settled at once comes as a task, unless a later source replaced it.
    function settleLater(element, given, type) {
        window.setTimeout(function () {
            if (element.$sources === given) raiseSettling(element, type);
        }, 0);
    }

    // A new sizes picks again: the same source keeps its picture, with the density the new width
    // gives it, and a loaded one hears load again (a load in flight tells its own), as a browser's;
    // another source loads as any change of source does. Only a new value is a change, so an onload
    // that sets the one there loads once.
    function sizesChanged(element, before) {
        if (!element.$srcset || element.$sizes === before) return;
        var candidate = selectedCandidate(element, window);
        if (element.$currentSrc && addressOnPage(window, candidate.url) === element.$currentSrc) {
            element.$density = candidate.density;
            // Changes before it comes share the one load.
            if (!element.complete || element.$broken || element.$reloading) return;
            var given = element.$sources;
            element.$reloading = true;
            window.setTimeout(function () {
                element.$reloading = false;
                if (element.$sources === given && element.complete && !element.$broken) raiseSettling(element, 'load');
            }, 0);
            return;
        }
        update(element);
    }

    oop.defineAccessors(HTMLImageElement.prototype, {
        src: {
            // As a browser's: the address the source names on the page; an empty one names the page.
            get: function () {
                var value = this.$src;
                if (typeof value !== 'string' || !this.$hasSrc) return value;
                if (!value && window.location) return resolveAgainstPage(window.location, value);
                return addressOnPage(window, value);
            },
            // As a browser's, null and undefined are the texts they read as.
            set: function (value) {
                this.$src = value === undefined || value === null ? String(value) : value;
                this.$hasSrc = true;
                mirrorAttribute(this, 'src', String(this.$src));
                update(this);
            }
        },
        srcset: {
            get: function () { return this.$srcset; },
            set: function (value) {
                this.$srcset = String(value);
                this.$hasSrcset = true;
                mirrorAttribute(this, 'srcset', this.$srcset);
                update(this);
            }
        },
        // The width the picture takes on the page, which width descriptors of the srcset are over.
        sizes: {
            get: function () { return this.$sizes; },
            set: function (value) {
                var before = this.$sizes;
                this.$sizes = String(value);
                this.$hasSizes = true;
                mirrorAttribute(this, 'sizes', this.$sizes);
                sizesChanged(this, before);
            }
        },
        currentSrc: { get: function () { return this.$currentSrc; } },
        alt: {
            get: function () { var text = this.getAttribute('alt'); return text === null ? '' : text; },
            set: function (value) { this.setAttribute('alt', String(value)); }
        },
        tagName: { get: function () { return 'IMG'; } },
        // The size given to the element, else the picture's.
        width: imageSize('width'),
        height: imageSize('height'),
        // The decoded picture's size; 0 until it is known.
        naturalWidth: { get: function () { return naturalSize(this, 'width'); } },
        naturalHeight: { get: function () { return naturalSize(this, 'height'); } }
    });
    // The attributes of the source and size are the members'; the others are those of the element
    // standing for the image in the tree, once it stands there.
    // One written before the image is placed makes that element at once, so the image keeps it, as a
    // browser's.
    var SOURCE_ATTRIBUTES = { src: true, srcset: true, sizes: true, width: true, height: true };
    function standInAttribute(element, method, args) {
        var standIn = element.$standIn;
        if (!standIn && method !== 'getAttribute' && typeof element.$standInNow === 'function') standIn = element.$standInNow();
        return standIn && typeof standIn[method] === 'function' ? standIn[method].apply(standIn, args) : null;
    }
    // One of the source or size does what its member does: a src or srcset loads what it names.
    HTMLImageElement.prototype.setAttribute = function (name, value) {
        var key = String(name).toLowerCase();
        if (!SOURCE_ATTRIBUTES[key]) standInAttribute(this, 'setAttribute', arguments);
        else if (key === 'width' || key === 'height') setSizeAttribute(this, key, String(value));
        else this[key] = String(value);
    };
    HTMLImageElement.prototype.getAttribute = function (name) {
        var key = String(name).toLowerCase();
        if (key === 'src') return this.$hasSrc ? String(this.$src) : null;
        if (key === 'srcset') return this.$hasSrcset ? this.$srcset : null;
        if (key === 'sizes') return this.$hasSizes ? this.$sizes : null;
        if (key === 'width' || key === 'height') return this['$' + key] !== undefined ? this['$' + key + 'Text'] : null;
        var value = standInAttribute(this, 'getAttribute', [key]);
        return typeof value === 'string' ? value : null;
    };
    // An <img> the engine made takes its attributes as a script's image takes its members, and
    // loads what they name; the page's load, until it is raised, waits for it.
    HTMLImageElement.prototype.$takeMarkup = function (node) {
        var element = this;
        function read(name) {
            var value = node.getAttribute(name);
            return typeof value === 'string' ? value : null;
        }
        ['width', 'height'].forEach(function (name) {
            var value = read(name);
            if (value !== null) setSizeAttribute(element, name, value);
        });
        var sizes = read('sizes'), srcset = read('srcset'), src = read('src');
        if (sizes !== null) {
            element.$sizes = sizes;
            element.$hasSizes = true;
        }
        if (srcset !== null) {
            element.$srcset = srcset;
            element.$hasSrcset = true;
        }
        if (src !== null) element.src = src;
        else if (srcset !== null) update(element);
        else element.complete = true;
    };
    // The attributes of its source and size, given before the image was put into the page, go to the
    // element that stands for it there.
    HTMLImageElement.prototype.$fillStandIn = function () {
        if (this.$hasSrc) mirrorAttribute(this, 'src', String(this.$src));
        if (this.$hasSrcset) mirrorAttribute(this, 'srcset', this.$srcset);
        if (this.$hasSizes) mirrorAttribute(this, 'sizes', this.$sizes);
        if (this.$width !== undefined) mirrorAttribute(this, 'width', this.$widthText);
        if (this.$height !== undefined) mirrorAttribute(this, 'height', this.$heightText);
    };
    HTMLImageElement.prototype.cloneNode = function () {
        var copy = new HTMLImageElement();
        if (this.$width !== undefined) setSizeAttribute(copy, 'width', this.$widthText);
        if (this.$height !== undefined) setSizeAttribute(copy, 'height', this.$heightText);
        copy.$sizes = this.$sizes;
        copy.$hasSizes = this.$hasSizes;
        if (this.$hasSrcset) copy.srcset = this.$srcset;
        if (this.$hasSrc) copy.src = this.$src;
        return copy;
    };
    // Removing src or srcset is a change of source as writing one is; removing sizes one only when
    // the source chosen changes, and removing one that is not there changes nothing. Without its
    // width or height the element reads the picture's again.
    HTMLImageElement.prototype.removeAttribute = function (name) {
        var key = String(name).toLowerCase();
        if (!SOURCE_ATTRIBUTES[key]) {
            standInAttribute(this, 'removeAttribute', [key]);
            return;
        }
        mirrorAttribute(this, key, null);
        if (key === 'width' || key === 'height') {
            delete this['$' + key];
            return;
        }
        if (key === 'sizes') {
            var before = this.$sizes;
            this.$sizes = '';
            this.$hasSizes = false;
            sizesChanged(this, before);
            return;
        }
        if (key === 'src') {
            this.$src = '';
            this.$hasSrc = false;
        } else {
            this.$srcset = '';
            this.$hasSrcset = false;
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
    documentModule.whenParsed(loadMarkupImages);
};

// The page's own <img> elements load their pictures once it is parsed, as a browser's: answering
// one no script met yet makes it an image element (the node changes' adoptImage).
function loadMarkupImages(document) {
    // The list is live: reading its length runs the search.
    return document.getElementsByTagName('img').length;
}

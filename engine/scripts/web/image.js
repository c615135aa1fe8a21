// The image element (Image = HTMLImageElement) over the engine's native image, with one download
// per URL however many elements ask for it at once, and ImageData.

var oop = require('shared/oop');
var events = require('shared/events');

// URL -> { waiting: [image elements besides the one that started it] }.
var downloads = {};

function ImageData(width, height) {
    this.width = width;
    this.height = height;
    this.data = new Uint8ClampedArray(new ArrayBuffer(width * height * 4));
}

function loadBlob(window, element, blob) {
    var game = window.larch;
    if (!game) {
        console.log('!!!load base64 unimplemented!!!');
        return;
    }
    var type = blob.type || 'image/png';
    element.nativeImage.loadByBase64('data:' + type + ';base64,' + game.Base64Util.encode(blob.data));
}

function download(window, element, url) {
    var pending = downloads[url];
    if (pending) {
        pending.waiting.push(element);
        return;
    }
    var record = { waiting: [], status: 0 };
    downloads[url] = record;
    var listener = {
        onHeader: function (headers, code) { record.status = code; },
        onSuccess: function (from, path) {
            if (record.status !== 200) {
                listener.onError(JSON.stringify({ url: url, code: record.status }));
                return;
            }
            if (downloads[url] === record) delete downloads[url];
            element.nativeImage.loadByPath(path);
            record.waiting.forEach(function (other) { other.nativeImage.loadByPath(path); });
        },
        onError: function (json) {
            var facts = {};
            try { facts = JSON.parse(json) || {}; } catch (error) { facts = {}; }
            console.error('Downloading ' + facts.url + ' FAILED. errorCode: ' + facts.code);
            if (downloads[url] === record) delete downloads[url];
            events.raise(element, 'error');
            record.waiting.forEach(function (other) { events.raise(other, 'error'); });
        }
    };
    window.larch_native.loadResource(url, listener);
}

exports.install = function (window) {
    if (!window.larch_native || !window.larch_native.Image) return;
    var Base = typeof window.HTMLElement === 'function' ? window.HTMLElement : events.EventTarget;

    function HTMLImageElement() {
        events.EventTarget.call(this);
        var element = this;
        this.complete = false;
        this.style = {};
        this.$src = '';
        var native = new window.larch_native.Image();
        native.nativeId = native.imageId;
        native.$element = this;
        native.onload = function () {
            element.complete = true;
            events.raise(element, 'load');
        };
        native.onerror = function () { events.raise(element, 'error'); };
        this.nativeImage = native;
        this.$nrImageId = native.imageId;
    }
    oop.inherit(HTMLImageElement, Base);
    oop.defineAccessors(HTMLImageElement.prototype, {
        src: {
            get: function () { return this.$src; },
            set: function (value) {
                if (value === undefined || value === null || value === '') {
                    // As in a browser: nothing to load is a failed load.
                    this.$src = '';
                    this.complete = true;
                    events.raiseAsync(this, 'error');
                    return;
                }
                this.$src = value;
                this.complete = false;
                if (typeof value === 'string' || value instanceof String) {
                    var text = String(value);
                    if (text.indexOf('base64,') >= 0) this.nativeImage.loadByBase64(text);
                    else download(window, this, text);
                } else {
                    loadBlob(window, this, value);
                }
            }
        },
        width: { get: function () { return this.nativeImage.width; } },
        height: { get: function () { return this.nativeImage.height; } }
    });
    HTMLImageElement.prototype.setAttribute = function () {};

    window.HTMLImageElement = HTMLImageElement;
    window.Image = HTMLImageElement;
    window.ImageData = ImageData;
};

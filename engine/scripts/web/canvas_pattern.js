// Canvas patterns as a browser's: createPattern's checks, the picture a pattern takes when it is
// made, its matrix, and the buffer that hands it to the engine as a fill or stroke style.

var DOMException = require('web/dom_exception').DOMException;

// The engine's tiling flags of each repetition: 1 across, 2 down.
var REPETITIONS = { repeat: 3, 'repeat-x': 1, 'repeat-y': 2, 'no-repeat': 0 };
// Width, height and tiling (int32), then the matrix (six floats), then the RGBA bytes.
var HEADER_BYTES = 36;
// The engine's kind of fill-style data that is a pattern.
var PATTERN_KIND = 2;
// The longest side and the most pixels of a picture the engine makes a pattern of
// (VGCanvas::kMaxPatternSide, kMaxPatternPixels).
var MAX_SIDE = 16384;
var MAX_PIXELS = 8192 * 8192;

// The buffer is the engine's data as it will be handed over; setTransform writes into it.
function Pattern(width, height, repeat) {
    this.$buffer = new ArrayBuffer(HEADER_BYTES + width * height * 4);
    var header = new Int32Array(this.$buffer, 0, 3);
    header[0] = width;
    header[1] = height;
    header[2] = repeat;
    new Float32Array(this.$buffer, 12, 6).set([1, 0, 0, 1, 0, 0]);
}
// The pattern class as pages see it: only createPattern makes one.
function CanvasPattern() {
    throw new TypeError("Failed to construct 'CanvasPattern': Illegal constructor");
}
CanvasPattern.prototype = Pattern.prototype;
Pattern.prototype.constructor = CanvasPattern;
Object.defineProperty(Pattern.prototype, Symbol.toStringTag, { value: 'CanvasPattern', configurable: true });

function isPattern(value) {
    return value instanceof Pattern;
}

// A canvas outside any page to copy the picture through.
function scratchCanvas() {
    if (typeof window === 'object' && window.document && typeof window.document.createElement === 'function')
        return window.document.createElement('canvas');
    return typeof wx === 'object' && typeof wx.createCanvas === 'function' ? wx.createCanvas() : null;
}

// The source's picture as it is now, into the pattern's bytes; false when it cannot be read.
function copyPicture(context, source, pattern, width, height) {
    var copy = context.$patternCopy || (context.$patternCopy = scratchCanvas());
    if (!copy) return false;
    copy.width = width;
    copy.height = height;
    var target = copy.getContext('2d');
    if (!target) return false;
    target.clearRect(0, 0, width, height);
    target.drawImage(source, 0, 0);
    // Read straight into the pattern's bytes: a large picture is not held twice at once.
    var bytes = new Uint8Array(pattern.$buffer, HEADER_BYTES);
    if (typeof target.nativeGetImageData === 'function') target.nativeGetImageData(0, 0, width, height, bytes);
    else bytes.set(target.getImageData(0, 0, width, height).data);
    // The copy keeps no picture between patterns.
    copy.width = copy.height = 1;
    return true;
}

// install(window, proto, helpers): helpers are the context module's isImageSource(value),
// isCanvas(value), notImageSource (the TypeError's text) and matrixValues(matrix, method) (setTransform's
// reading of a matrix object, or null for one that is not finite).
exports.install = function (window, proto, helpers) {
    window.CanvasPattern = CanvasPattern;

    // As a browser's: a matrix object (or none, the identity) for the pattern space.
    Pattern.prototype.setTransform = function (matrix) {
        if (matrix !== undefined && matrix !== null && typeof matrix !== 'object')
            throw new TypeError("Failed to execute 'setTransform' on 'CanvasPattern': The provided value is not of " +
                                "type 'DOMMatrix2DInit'.");
        // A matrix that is not finite is kept as such: the pattern then shows nothing, as a browser's.
        var values = helpers.matrixValues(matrix, 'setTransform') || [NaN, NaN, NaN, NaN, NaN, NaN];
        new Float32Array(this.$buffer, 12, 6).set(values);
    };

    // As a browser's: null or '' repeat; a source that is no picture is a TypeError, an empty
    // canvas or a broken image an InvalidStateError, an image still loading gives null. The
    // picture is taken as it is now.
    proto.createPattern = function (image, repetition) {
        var refused = "Failed to execute 'createPattern' on 'CanvasRenderingContext2D': ";
        if (arguments.length < 2)
            throw new TypeError(refused + '2 arguments required, but only ' + arguments.length + ' present.');
        if (!helpers.isImageSource(image)) throw new TypeError(refused + helpers.notImageSource);
        var name = repetition === null || repetition === '' ? 'repeat' : String(repetition);
        if (!Object.prototype.hasOwnProperty.call(REPETITIONS, name)) {
            throw new DOMException(refused + "The provided type ('" + name +
                                   "') is not one of 'repeat', 'no-repeat', 'repeat-x', or 'repeat-y'.", 'SyntaxError');
        }
        if (image.$broken)
            throw new DOMException(refused + "The HTMLImageElement provided is in the 'broken' state.",
                                   'InvalidStateError');
        var canvas = !image.nativeImage && helpers.isCanvas(image);
        var width = Number(canvas ? image.width : image.naturalWidth || image.width) | 0;
        var height = Number(canvas ? image.height : image.naturalHeight || image.height) | 0;
        if (canvas && (width <= 0 || height <= 0))
            throw new DOMException(refused + 'The image argument is a canvas element with a width or height of 0.',
                                   'InvalidStateError');
        if (!canvas && (!image.nativeImage || width <= 0 || height <= 0)) return null;
        // A picture larger than the engine tiles gets no pattern rather than a copy it would refuse.
        if (width > MAX_SIDE || height > MAX_SIDE || width * height > MAX_PIXELS) {
            console.error('createPattern: a picture of ' + width + 'x' + height + ' is larger than a pattern may be (' +
                          MAX_SIDE + ' a side, ' + MAX_PIXELS + ' pixels)');
            return null;
        }
        var pattern = new Pattern(width, height, REPETITIONS[name]);
        return copyPicture(this, image, pattern, width, height) ? pattern : null;
    };
};

exports.isPattern = isPattern;
exports.PATTERN_KIND = PATTERN_KIND;
// The bytes the engine takes for the pattern as a fill or stroke style.
exports.patternBytes = function (pattern) { return new Uint8Array(pattern.$buffer); };

// ImageData: a width, a height and RGBA pixels in a Uint8ClampedArray, behind the read-only members
// a browser gives it; new ImageData for pages, makeImageData for the canvases' own.

var DOMException = require('web/dom_exception').DOMException;

function constructError(name, why) {
    return new DOMException("Failed to construct 'ImageData': " + why + '.', name);
}

// An image data's size and pixels, behind the read-only members a browser gives it.
var PICTURE = Symbol('image data');

// True for an image data made here (by new ImageData or a canvas), as a browser's methods take.
function isImageData(value) {
    return value !== null && typeof value === 'object' && !!value[PICTURE];
}

function pictureOf(image) {
    var picture = image !== null && typeof image === 'object' ? image[PICTURE] : undefined;
    if (!picture) throw new TypeError('Illegal invocation');
    return picture;
}

Object.defineProperties(ImageData.prototype, {
    width: { get: function () { return pictureOf(this).width; }, enumerable: true, configurable: true },
    height: { get: function () { return pictureOf(this).height; }, enumerable: true, configurable: true },
    data: { get: function () { return pictureOf(this).data; }, enumerable: true, configurable: true }
});

// The image data of a canvas's createImageData and getImageData: their sizes are checked already.
function makeImageData(width, height, data) {
    var image = Object.create(ImageData.prototype);
    Object.defineProperty(image, PICTURE, { value: { width: width, height: height, data: data } });
    return image;
}

// The settings argument: absent, or an object (whose members no form here reads).
function checkSettings(settings) {
    if (settings !== undefined && settings !== null && typeof settings !== 'object' && typeof settings !== 'function')
        throw new TypeError("Failed to construct 'ImageData': The provided value is not of type 'ImageDataSettings'.");
}

// Of a width and height, or over a Uint8ClampedArray (kept, not copied) whose length gives the
// height, as a browser makes it. Sizes are whole numbers as a browser converts them (1.7 is 1,
// what is not a number 0, so any other array is a size of 0), and the pixels always fit the size.
// Float pixels need a pixel format no image data here has.
function ImageData(first, width, height) {
    if (new.target === undefined) {
        throw new TypeError("Failed to construct 'ImageData': Please use the 'new' operator, this DOM object " +
                            'constructor cannot be called as a function.');
    }
    if (arguments.length < 2) {
        throw new TypeError("Failed to construct 'ImageData': 2 arguments required, but only " + arguments.length +
                            ' present.');
    }
    if (first instanceof Float32Array)
        throw constructError('InvalidStateError', 'Float32Array must use rgba-float32 pixelFormat');
    if (!(first instanceof Uint8ClampedArray)) {
        checkSettings(height);
        var w = first >>> 0, h = width >>> 0;
        if (w === 0) throw constructError('IndexSizeError', 'The source width is zero or not a number');
        if (h === 0) throw constructError('IndexSizeError', 'The source height is zero or not a number');
        if (w * h * 4 > 0xFFFFFFFF)
            throw constructError('IndexSizeError', 'The requested image size exceeds the supported range');
        Object.defineProperty(this, PICTURE, {
            value: { width: w, height: h, data: new Uint8ClampedArray(new ArrayBuffer(w * h * 4)) }
        });
        return;
    }
    checkSettings(arguments[3]);
    var pixels = first.length / 4, columns = width >>> 0;
    if (pixels === 0 || pixels !== Math.floor(pixels))
        throw constructError('InvalidStateError', 'The input data length is zero or not a multiple of 4');
    if (columns === 0) throw constructError('IndexSizeError', 'The source width is zero or not a number');
    if (pixels % columns) throw constructError('IndexSizeError', 'The input data length is not a multiple of (4 * width)');
    var rows = pixels / columns;
    if (height !== undefined && height >>> 0 !== rows)
        throw constructError('IndexSizeError', 'The input data length is not equal to (4 * width * height)');
    Object.defineProperty(this, PICTURE, { value: { width: columns, height: rows, data: first } });
}

exports.ImageData = ImageData;
exports.makeImageData = makeImageData;
exports.isImageData = isImageData;

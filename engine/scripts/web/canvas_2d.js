// The canvas 2D context's browser surface over its native functions: styles, gradients, font
// texts, image data and drawImage.

var oop = require('shared/oop');
var colorParser = require('shared/color_parser');
var fontParser = require('shared/font_parser');
var DOMException = require('web/dom_exception').DOMException;
var makeImageData = require('web/image_data').makeImageData;
var isImageData = require('web/image_data').isImageData;
var canvasPattern = require('web/canvas_pattern');

var LINEAR = 0, RADIAL = 1;
// In the engine's order of line caps.
var LINE_CAPS = ['butt', 'round', 'square'];
var LINE_JOINS = ['miter', 'round', 'bevel'];
var TEXT_BASELINES = ['top', 'hanging', 'middle', 'alphabetic', 'ideographic', 'bottom'];
var TEXT_ALIGNS = ['start', 'end', 'left', 'right', 'center'];

function Gradient(type, geometry) {
    this.type = type;
    this.geometry = geometry;
    this.stops = [];
}
// The gradient class as pages see it: what the context's calls make is of it, and only they make one.
function CanvasGradient() {
    throw new TypeError("Failed to construct 'CanvasGradient': Illegal constructor");
}
CanvasGradient.prototype = Gradient.prototype;
Gradient.prototype.constructor = CanvasGradient;
function indexSizeError(method, why) {
    return new DOMException("Failed to execute '" + method + "': " + why + '.', 'IndexSizeError');
}

// The arguments as numbers; as in a browser, one that is not finite is a TypeError.
function finiteGeometry(method, values) {
    var numbers = values.map(Number);
    if (!numbers.every(isFinite)) throw new TypeError("Failed to execute '" + method + "': a value is non-finite.");
    return numbers;
}

// As a browser checks the offset: not finite is a TypeError, outside 0..1 an IndexSizeError; the
// gradient keeps the stops it had.
Gradient.prototype.addColorStop = function (offset, colour) {
    var number = finiteGeometry('addColorStop', [offset])[0];
    if (number < 0 || number > 1) throw indexSizeError('addColorStop', 'the offset ' + number + ' is outside 0..1');
    var parsed = colorParser.tryParse(colour);
    if (parsed === null)
        throw new DOMException("Failed to execute 'addColorStop': '" + colour + "' could not be parsed as a color.", 'SyntaxError');
    this.stops.push({ offset: number, color: parsed });
};

// A browser's gradient whose two points (and, radial, radii) are one paints nothing.
function paintsNothing(gradient) {
    var g = gradient.geometry;
    if (gradient.type === LINEAR) return g[0] === g[2] && g[1] === g[3];
    return g[0] === g[3] && g[1] === g[4] && g[2] === g[5];
}

// The fill-style buffer of a gradient: the geometry as floats, then per stop its offset (float)
// and its colour (unsigned word).
function gradientWords(gradient) {
    var count = gradient.geometry.length;
    var buffer = new ArrayBuffer(4 * (2 * gradient.stops.length + count));
    var floats = new Float32Array(buffer), words = new Uint32Array(buffer);
    for (var i = 0; i < count; i++) floats[i] = gradient.geometry[i];
    for (var s = 0; s < gradient.stops.length; s++) {
        floats[count + 2 * s] = gradient.stops[s].offset;
        words[count + 2 * s + 1] = gradient.stops[s].color;
    }
    return new Uint8Array(buffer);
}

// The accepted line width of a written value, or null when the value changes nothing.
function lineWidthOf(value) {
    if (value === 0 || value === '' || value === null || value === undefined) return null;
    if (typeof value === 'string') value = Number(value);
    else if (Array.isArray(value)) value = value[0];
    if (typeof value !== 'number' || !(value > 0)) return null;
    return value;
}
exports.lineWidthOf = lineWidthOf;

// A browser's long: a whole number wrapped to 32 bits, 0 for anything that is not a finite number.
function toLong(value) {
    return Number(value) | 0;
}

// A size of image data or of a read, as a browser takes it: whole, its sign dropped; zero is an
// IndexSizeError.
function imageSize(method, what, value) {
    var size = Math.abs(toLong(value));
    if (size === 0) throw indexSizeError(method, 'the ' + what + ' is 0');
    return size;
}

// The first corner of a side that spans `size` from `at` (which may be negative), kept in the
// 32 bits the engine takes: a rectangle that far off is outside every canvas either way.
function sideStart(at, size) {
    var start = size < 0 ? at + size : at;
    return Math.max(-2147483648, Math.min(2147483647, start));
}

// `window.larch.fontMapping`, when the game library has one.
function fontMapping(window) {
    return window.larch && window.larch.fontMapping ? window.larch.fontMapping : null;
}

var NOT_AN_IMAGE_SOURCE = "The provided value is not of type '(CSSImageValue or HTMLCanvasElement or " +
                          'HTMLImageElement or HTMLVideoElement or ImageBitmap or OffscreenCanvas or SVGImageElement or ' +
                          "VideoFrame)'.";

function isInstance(value, name) {
    var type = typeof window === 'object' ? window[name] : undefined;
    return typeof type === 'function' && value instanceof type;
}

// A canvas, drawn on or not: a mini-game's canvases are no HTMLCanvasElement, but have getContext.
function isCanvas(value) {
    return !!value.$context || isInstance(value, 'HTMLCanvasElement') || typeof value.getContext === 'function';
}

// What drawImage takes: an image element (its native image), a canvas or a video element.
function isImageSource(value) {
    if (value === null || typeof value !== 'object') return false;
    return !!value.nativeImage || isCanvas(value) || isInstance(value, 'HTMLImageElement') ||
           isInstance(value, 'HTMLVideoElement');
}

// drawImage with a canvas as its source: its context's picture, as an image of the canvas size.
function drawCanvas(context, canvas, count, a) {
    var width = canvas.width, height = canvas.height;
    if (!(width > 0) || !(height > 0))
        throw new DOMException("Failed to execute 'drawImage': The image argument is a canvas element with a width or height of 0.",
                               'InvalidStateError');
    if (!canvas.$context) return;
    // With batching this is the recorder's context: the recorder hands the engine's object on.
    var source = canvas.$context === context || canvas === context.canvas ? pictureCopy(context, canvas)
                                                                           : canvas.$context;
    if (!source) return;
    if (count === 3) context.nativeDrawImage(source, 0, 0, width, height, a[1], a[2], width, height);
    else if (count === 5) context.nativeDrawImage(source, 0, 0, width, height, a[1], a[2], a[3], a[4]);
    else context.nativeDrawImage(source, a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]);
}

// A canvas drawn onto itself draws the picture it had before the call, as a browser's does: the
// picture is copied first to a canvas the context keeps for this, outside the page.
function pictureCopy(context, canvas) {
    var copy = context.$pictureCopy;
    if (!copy) copy = context.$pictureCopy = window.document.createElement('canvas');
    if (copy.width !== canvas.width) copy.width = canvas.width;
    if (copy.height !== canvas.height) copy.height = canvas.height;
    var target = copy.getContext('2d');
    if (!target) return null;
    target.clearRect(0, 0, canvas.width, canvas.height);
    target.drawImage(canvas, 0, 0);
    return copy.$context;
}

// What a font size in em, rem or percent is of: the canvas's font size and the page root's, and
// the window, for vw and vh.
function relativeSizes(context) {
    var sizes = (context.canvas && pageFontSizes(context.canvas)) || CANVAS_FONT_SIZES;
    return { em: sizes.em, rem: sizes.rem, width: Number(window.innerWidth) || 0,
             height: Number(window.innerHeight) || 0 };
}

// A canvas in no page has a browser's default canvas font of 10px. Only the web adapter has a page,
// and it tells its canvases' sizes through setPageFontSizes; a mini-game's canvases are in none.
var CANVAS_FONT_SIZES = { em: 10, rem: 10 };
// A font text that may hold a size of the page's font sizes or the window's; the others need neither.
var RELATIVE_SIZE = /em|%|larger|smaller|v(?:w|h|min|max)/i;
var CANVAS_SIZES = { em: 10, rem: 10, width: 0, height: 0 };
var pageFontSizes = function () { return null; };
exports.setPageFontSizes = function (sizes) { pageFontSizes = sizes; };

// The font's family (when it changed since the last one sent), size and style to the engine.
function applyFont(context, font) {
    var state = { lastFamily: context.$lastFontFamily };
    fontParser.apply(context, font, state, fontMapping(window));
    context.$lastFontFamily = state.lastFamily;
}

// Where the alphabetic baseline lies below the y a text is drawn at, for each textBaseline, as the
// engine draws it: 'top', 'middle' and 'bottom' by the em box, 'hanging' at four fifths of the
// ascent, 'ideographic' at the descent. m is the engine's measures (textMetrics).
var BASELINE_SHIFTS = {
    top: function (m) { return m[7]; },
    hanging: function (m) { return 0.8 * Math.round(m[5]); },
    middle: function (m, size) { return m[7] - size / 2; },
    bottom: function (m, size) { return m[7] - size; },
    ideographic: function (m) { return -Math.round(m[6]); },
    alphabetic: function () { return 0; }
};

// measureText's answer, as a browser's: the width, the box the glyphs' ink spans and the font's
// box, each from the point the text is drawn at as textAlign and textBaseline place it.
function textMetrics(context, text) {
    if (typeof context.nativeGetTextMetrics !== 'function') return { width: context.nativeGetTextWidth(text) };
    var m = new Float32Array(8);
    context.nativeGetTextMetrics(text, m);
    var width = m[0], align = context.$textAlign;
    var across = align === 'center' ? width / 2 : align === 'right' || align === 'end' ? width : 0;
    var down = BASELINE_SHIFTS[context.$textBaseline](m, fontParser.parse(context.$font).size);
    // The ink's left and top on whole pixels outward and its bottom on the nearest, as a browser's
    // hinted glyph boxes come out for the faces served here.
    return { width: width, actualBoundingBoxLeft: across - Math.floor(m[1]), actualBoundingBoxRight: m[2] - across,
             actualBoundingBoxAscent: (Math.ceil(-m[3]) || 0) - down, actualBoundingBoxDescent: Math.round(m[4]) + down,
             fontBoundingBoxAscent: Math.round(m[5]) - down, fontBoundingBoxDescent: Math.round(m[6]) + down };
}

// roundRect's radii as top-left, top-right, bottom-right, bottom-left; null when one is not finite
// (the call draws nothing); a negative one is a RangeError, as in a browser.
function cornerRadii(radii) {
    var list = radii === undefined ? [0] : (typeof radii === 'object' && radii !== null &&
        typeof radii[Symbol.iterator] === 'function') ? Array.from(radii) : [radii];
    if (list.length < 1 || list.length > 4)
        throw new RangeError("Failed to execute 'roundRect': " + list.length + ' radii provided. Between one and four radii are necessary.');
    var values = list.map(function (r) { return typeof r === 'object' && r !== null ? Number(r.x) : Number(r); });
    if (!values.every(isFinite)) return null;
    values.forEach(function (r) {
        if (r < 0) throw new RangeError("Failed to execute 'roundRect': Radius value " + r + ' is negative.');
    });
    var v = values;
    if (v.length === 1) return [v[0], v[0], v[0], v[0]];
    if (v.length === 2) return [v[0], v[1], v[0], v[1]];
    if (v.length === 3) return [v[0], v[1], v[2], v[1]];
    return v;
}

// The rounded rectangle as a closed subpath of arcTo corners, the radii scaled down together where
// two of them would overlap along a side; the path then goes on from (x, y), as a browser's does.
function roundRectPath(context, x, y, w, h, r) {
    var scale = 1, aw = Math.abs(w), ah = Math.abs(h);
    [[r[0] + r[1], aw], [r[2] + r[3], aw], [r[0] + r[3], ah], [r[1] + r[2], ah]].forEach(function (side) {
        if (side[0] > side[1]) scale = Math.min(scale, side[1] / side[0]);
    });
    var tl = r[0] * scale, tr = r[1] * scale, br = r[2] * scale, bl = r[3] * scale;
    var sx = w < 0 ? -1 : 1;
    context.moveTo(x + sx * tl, y);
    context.arcTo(x + w, y, x + w, y + h, tr);
    context.arcTo(x + w, y + h, x, y + h, br);
    context.arcTo(x, y + h, x, y, bl);
    context.arcTo(x, y, x + w, y, tl);
    context.closePath();
    context.moveTo(x, y);
}

exports.install = function (window, proto) {
    window.CanvasGradient = CanvasGradient;
    canvasPattern.install(window, proto, { isImageSource: isImageSource, isCanvas: isCanvas,
                                           notImageSource: NOT_AN_IMAGE_SOURCE, matrixValues: matrixValues });
    proto.$textBaseline = 'alphabetic';
    proto.$textAlign = 'start';  // left to right, as the engine draws
    proto.$globalAlpha = 1;
    proto.$globalCompositeOperation = 'source-over';
    proto.$font = '10px sans-serif';
    proto.$lastFontFamily = '';
    proto.$lineDash = [];
    proto.$fillStyle = '#000000';
    proto.$strokeStyle = '#000000';
    proto.$shadowColor = 'rgba(0, 0, 0, 0)';
    proto.$shadowRgba = 0;
    proto.$shadowOffsetX = 0;
    proto.$shadowOffsetY = 0;
    proto.$shadowBlur = 0;
    proto.$lineWidth = 1;
    proto.$lineCap = 'butt';
    proto.$lineJoin = 'miter';
    proto.$miterLimit = 10;
    proto.$imageSmoothingEnabled = true;

    function sendShadow(context) {
        context.nativeSetShadow(context.$shadowRgba, context.$shadowOffsetX, context.$shadowOffsetY,
                                context.$shadowBlur);
    }
    function shadowNumber(key, notNegative) {
        return {
            get: function () { return this[key]; },
            set: function (value) {
                var number = Number(value);
                if (!isFinite(number) || (notNegative && number < 0) || number === this[key]) return;
                this[key] = number;
                sendShadow(this);
            }
        };
    }

    // A keyword setting: one of names, as written, reaches the native setter; any other value
    // leaves the setting as it was, as a browser's.
    function keyword(name, names, native) {
        var key = '$' + name;
        return {
            get: function () { return this[key]; },
            set: function (value) {
                var text = String(value);
                if (names.indexOf(text) < 0 || text === this[key]) return;
                this[key] = text;
                this[native](text);
            }
        };
    }

    oop.defineAccessors(proto, {
        // A colour reads back as a browser writes it, a gradient as itself; anything else is ignored.
        fillStyle: {
            get: function () { return this.$fillStyle; },
            set: function (value) {
                if (value && (value.type === LINEAR || value.type === RADIAL) && value instanceof Gradient) {
                    if (paintsNothing(value)) this.nativeSetFillStyle(0);
                    else this.nativeSetFillStyle(value.type, gradientWords(value));
                    this.$fillStyle = value;
                    return;
                }
                if (canvasPattern.isPattern(value)) {
                    this.nativeSetFillStyle(canvasPattern.PATTERN_KIND, canvasPattern.patternBytes(value));
                    this.$fillStyle = value;
                    return;
                }
                if (value !== null && typeof value === 'object' && !(value instanceof String)) {
                    console.error('unsupport gradient type');
                    return;
                }
                var colour = colorParser.tryParse(value);
                if (colour === null) return;
                this.nativeSetFillStyle(colour);
                this.$fillStyle = colorParser.serialise(colour);
            }
        },
        strokeStyle: {
            get: function () { return this.$strokeStyle; },
            set: function (value) {
                if (value && (value.type === LINEAR || value.type === RADIAL) && value instanceof Gradient) {
                    if (paintsNothing(value)) this.nativeSetStrokeStyle(0);
                    else this.nativeSetStrokeGradient(value.type, gradientWords(value));
                    this.$strokeStyle = value;
                    return;
                }
                if (canvasPattern.isPattern(value)) {
                    this.nativeSetStrokeGradient(canvasPattern.PATTERN_KIND, canvasPattern.patternBytes(value));
                    this.$strokeStyle = value;
                    return;
                }
                var colour = colorParser.tryParse(value);
                if (colour === null) return;
                this.nativeSetStrokeStyle(colour);
                this.$strokeStyle = colorParser.serialise(colour);
            }
        },
        // Kept and read back as a browser writes it; a colour it cannot read leaves the one before.
        shadowColor: {
            get: function () { return this.$shadowColor; },
            set: function (value) {
                var colour = colorParser.tryParse(value);
                if (colour === null) return;
                this.$shadowColor = colorParser.serialise(colour);
                this.$shadowRgba = colour;
                sendShadow(this);
            }
        },
        // Numbers that are not finite, and a negative blur, leave the value as it was, as a browser's.
        shadowOffsetX: shadowNumber('$shadowOffsetX', false),
        shadowOffsetY: shadowNumber('$shadowOffsetY', false),
        shadowBlur: shadowNumber('$shadowBlur', true),
        // A whole width goes through the batch channel, which carries only whole numbers.
        lineWidth: {
            get: function () { return this.$lineWidth; },
            set: function (value) {
                var width = lineWidthOf(value);
                if (width === null || !isFinite(width)) return;
                if (width === (width | 0)) this.nativeSetLineWidth(width);
                else this.nativeSetFractionalLineWidth(width);
                this.$lineWidth = width;
            }
        },
        lineCap: {
            get: function () { return this.$lineCap; },
            set: function (value) {
                var cap = LINE_CAPS.indexOf(value);
                if (cap < 0) return;
                this.nativeSetLineCap(cap);
                this.$lineCap = value;
            }
        },
        lineJoin: {
            get: function () { return this.$lineJoin; },
            set: function (value) {
                var join = LINE_JOINS.indexOf(value);
                if (join < 0) return;
                this.nativeSetLineJoin(join);
                this.$lineJoin = value;
            }
        },
        miterLimit: {
            get: function () { return this.$miterLimit; },
            set: function (value) {
                var limit = Number(value);
                if (!(limit > 0) || !isFinite(limit)) return;
                this.nativeSetMiterLimit(limit);
                this.$miterLimit = limit;
            }
        },
        font: {
            get: function () { return this.$font; },
            set: function (value) {
                var font = fontParser.normalise(value, RELATIVE_SIZE.test(value) ? relativeSizes(this) : CANVAS_SIZES);
                if (font === null) return;
                this.$font = font;
                applyFont(this, font);
            }
        },
        // Any value as a boolean, as a browser takes it.
        imageSmoothingEnabled: {
            get: function () { return this.$imageSmoothingEnabled; },
            set: function (value) {
                var enabled = Boolean(value);
                if (enabled === this.$imageSmoothingEnabled) return;
                this.nativeSetImageSmoothingEnabled(enabled);
                this.$imageSmoothingEnabled = enabled;
            }
        },
        textBaseline: keyword('textBaseline', TEXT_BASELINES, 'nativeSetTextBaseline'),
        textAlign: keyword('textAlign', TEXT_ALIGNS, 'nativeSetTextAlign'),
        // A number from 0 to 1; anything else leaves the alpha as it was, as a browser's.
        globalAlpha: {
            get: function () { return this.$globalAlpha; },
            set: function (value) {
                var alpha = Number(value);
                if (!(alpha >= 0 && alpha <= 1) || alpha === this.$globalAlpha) return;
                this.$globalAlpha = alpha;
                this.nativeSetGlobalAlpha(alpha);
            }
        },
        // A name that the engine has no mode for leaves the mode and the value as they were.
        globalCompositeOperation: {
            get: function () { return this.$globalCompositeOperation; },
            set: function (value) {
                var name = String(value);
                if (name === this.$globalCompositeOperation) return;
                if (this.nativeSetCompositeOperation(name)) this.$globalCompositeOperation = name;
            }
        }
    });

    // A sequence, as a browser reads it: only an iterable object, never an array-like whose
    // length says what it likes; a list holding a value that is not finite or is negative is
    // ignored, and an odd one repeated.
    proto.setLineDash = function (list) {
        if (list === null || typeof list !== 'object' || typeof list[Symbol.iterator] !== 'function') {
            throw new TypeError("Failed to execute 'setLineDash': The provided value cannot be converted to a sequence.");
        }
        var values = Array.from(list, Number);
        if (values.some(function (v) { return !isFinite(v) || v < 0; })) return;
        this.$lineDash = values.length % 2 ? values.concat(values) : values;
    };
    proto.getLineDash = function () { return this.$lineDash.slice(); };
    // As a browser: a call with a number that is not finite does nothing, a negative radius throws.
    proto.arc = function (x, y, radius, start, end, anticlockwise) {
        if (radius < 0 && [x, y, radius, start, end].every(function (v) { return isFinite(v); }))
            throw indexSizeError('arc', 'the radius ' + radius + ' is negative');
        this.nativeArc(x, y, radius, start, end, anticlockwise || false);
    };
    proto.arcTo = function (x1, y1, x2, y2, radius) {
        var values = [x1, y1, x2, y2, radius].map(Number);
        if (!values.every(isFinite)) return;
        if (values[4] < 0) throw indexSizeError('arcTo', 'the radius ' + values[4] + ' is negative');
        this.nativeArcTo(values[0], values[1], values[2], values[3], values[4]);
    };
    // In cubic pieces of at most a quarter turn, from a point reached as an arc reaches its start.
    proto.ellipse = function (x, y, rx, ry, rotation, start, end, anticlockwise) {
        var v = [x, y, rx, ry, rotation, start, end].map(Number);
        if (!v.every(isFinite)) return;
        if (v[2] < 0 || v[3] < 0) throw indexSizeError('ellipse', 'a radius is negative');
        var turn = 2 * Math.PI, sweep = anticlockwise ? v[5] - v[6] : v[6] - v[5];
        sweep = sweep >= turn ? turn : (sweep % turn + turn) % turn;
        if (anticlockwise) sweep = -sweep;
        var cos = Math.cos(v[4]), sin = Math.sin(v[4]);
        function at(u, w) { return [v[0] + v[2] * u * cos - v[3] * w * sin, v[1] + v[2] * u * sin + v[3] * w * cos]; }
        var first = at(Math.cos(v[5]), Math.sin(v[5]));
        // An arc of no radius moves or draws a line to its centre, as the start of a path needs.
        this.nativeArc(first[0], first[1], 0, 0, Math.PI, false);
        var pieces = Math.max(1, Math.ceil(Math.abs(sweep) / (Math.PI / 2) - 1e-9));
        var step = sweep / pieces, k = 4 / 3 * Math.tan(step / 4);
        for (var i = 0, a = v[5]; i < pieces; i++, a += step) {
            var b = a + step, ca = Math.cos(a), sa = Math.sin(a), cb = Math.cos(b), sb = Math.sin(b);
            var c1 = at(ca - k * sa, sa + k * ca), c2 = at(cb + k * sb, sb - k * cb), to = at(cb, sb);
            this.bezierCurveTo(c1[0], c1[1], c2[0], c2[1], to[0], to[1]);
        }
    };
    proto.resetTransform = function () { this.setTransform(1, 0, 0, 1, 0, 0); };
    // A copy of the matrix, with the names a browser's matrix has for the same numbers.
    proto.getTransform = function () {
        var m = new Float32Array(6);
        this.nativeGetTransform(m);
        return { a: m[0], b: m[1], c: m[2], d: m[3], e: m[4], f: m[5], m11: m[0], m12: m[1], m21: m[2], m22: m[3],
                 m41: m[4], m42: m[5], is2D: true,
                 isIdentity: m[0] === 1 && m[1] === 0 && m[2] === 0 && m[3] === 1 && m[4] === 0 && m[5] === 0 };
    };
    // A point that is not a number is in nothing (the native side would take it as 0). More
    // arguments than the point form takes (pathForm) are a browser's form with a path first, and
    // there are no path objects here to be one.
    function pointArguments(method, args, pathForm) {
        var refused = "Failed to execute '" + method + "' on 'CanvasRenderingContext2D': ";
        if (args.length < 2) throw new TypeError(refused + '2 arguments required, but only ' + args.length + ' present.');
        if (args.length >= pathForm) throw new TypeError(refused + "parameter 1 is not of type 'Path2D'.");
        var x = Number(args[0]), y = Number(args[1]);
        return isFinite(x) && isFinite(y) ? [x, y] : null;
    }
    proto.isPointInPath = function (x, y, rule) {
        var point = pointArguments('isPointInPath', arguments, 4);
        if (rule !== undefined && rule !== 'nonzero' && rule !== 'evenodd') {
            throw new TypeError("Failed to execute 'isPointInPath' on 'CanvasRenderingContext2D': The provided value '" +
                                rule + "' is not a valid enum value of type CanvasFillRule.");
        }
        return point !== null && this.nativeIsPointInPath(point[0], point[1], rule === 'evenodd');
    };
    proto.isPointInStroke = function (x, y) {
        var point = pointArguments('isPointInStroke', arguments, 3);
        return point !== null && this.nativeIsPointInStroke(point[0], point[1]);
    };
    proto.roundRect = function (x, y, width, height, radii) {
        var v = [x, y, width, height].map(Number);
        if (!v.every(isFinite)) return;
        var r = cornerRadii(radii);
        if (r === null) return;
        roundRectPath(this, v[0], v[1], v[2], v[3], r);
    };
    proto.createLinearGradient = function (x0, y0, x1, y1) {
        return new Gradient(LINEAR, finiteGeometry('createLinearGradient', [x0, y0, x1, y1]));
    };
    proto.createRadialGradient = function (x0, y0, r0, x1, y1, r1) {
        var geometry = finiteGeometry('createRadialGradient', [x0, y0, r0, x1, y1, r1]);
        if (geometry[2] < 0 || geometry[5] < 0) throw indexSizeError('createRadialGradient', 'a radius is negative');
        return new Gradient(RADIAL, geometry);
    };
    proto.measureText = function (text) { return textMetrics(this, String(text)); };
    // Of another image data's size, or of a width and height.
    proto.createImageData = function (width, height) {
        if (width !== null && typeof width === 'object' && width.data) {
            height = width.height;
            width = width.width;
        }
        var w = imageSize('createImageData', 'source width', width);
        var h = imageSize('createImageData', 'source height', height);
        return makeImageData(w, h, new Uint8ClampedArray(w * h * 4));
    };
    // A negative width or height reads the rectangle on the other side of the point. The sizes are
    // whole numbers first, so the array always holds what the native call is asked for.
    proto.getImageData = function (x, y, width, height) {
        var w = toLong(width), h = toLong(height);
        var columns = imageSize('getImageData', 'source width', w);
        var rows = imageSize('getImageData', 'source height', h);
        var data = new Uint8ClampedArray(columns * rows * 4);
        this.nativeGetImageData(sideStart(toLong(x), w), sideStart(toLong(y), h), columns, rows, data);
        return makeImageData(columns, rows, data);
    };
    // Without a dirty rectangle the whole image data; the engine cuts a dirty one to the image
    // data and draws that part where it lies in it.
    proto.putImageData = function (image, dx, dy, dirtyX, dirtyY, dirtyWidth, dirtyHeight) {
        if (!image || !image.data) return;
        var dirty = arguments.length > 3;
        this.nativePutImageData(image.data, image.width, image.height, toLong(dx), toLong(dy),
                                dirty ? toLong(dirtyX) : 0, dirty ? toLong(dirtyY) : 0,
                                dirty ? toLong(dirtyWidth) : image.width, dirty ? toLong(dirtyHeight) : image.height);
    };
    // As a browser's: too few arguments, a count no form has (past 9 the rest are ignored) or a
    // source that is no picture element are TypeErrors, in that order.
    proto.drawImage = function (image) {
        var a = arguments, count = a.length > 9 ? 9 : a.length;
        var refused = "Failed to execute 'drawImage' on 'CanvasRenderingContext2D': ";
        if (count < 3) throw new TypeError(refused + '3 arguments required, but only ' + count + ' present.');
        if (count !== 3 && count !== 5 && count !== 9) throw new TypeError(refused + 'Overload resolution failed.');
        if (!isImageSource(image)) throw new TypeError(refused + NOT_AN_IMAGE_SOURCE);
        if (image.$broken)
            throw new DOMException("Failed to execute 'drawImage': The HTMLImageElement provided is in the 'broken' state.", 'InvalidStateError');
        var native = image.nativeImage;
        if (!native) {
            // A canvas, or another element without a picture of its own here, such as a video.
            if (isCanvas(image)) drawCanvas(this, image, count, a);
            return;
        }
        if (count === 3) this.nativeDrawImage(native, a[1], a[2]);
        else if (count === 5) this.nativeDrawImage(native, a[1], a[2], a[3], a[4]);
        else this.nativeDrawImage(native, a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]);
    };
};

// The state the adapter keeps, which save() and restore() keep as a browser's do. The engine's
// restore brings back the alpha (with the matrix and styles); the text settings are sent to it again
// when they differ from what it was last given.
var SAVED_STATE = {
    $fillStyle: null,
    $strokeStyle: null,
    $shadowColor: null,
    $shadowRgba: null,
    $shadowOffsetX: null,
    $shadowOffsetY: null,
    $shadowBlur: null,
    $lineWidth: null,
    $lineCap: null,
    $lineJoin: null,
    $miterLimit: null,
    $globalAlpha: null,
    $globalCompositeOperation: null,
    $imageSmoothingEnabled: null,
    $textAlign: function (context, value) { context.nativeSetTextAlign(value); },
    $textBaseline: function (context, value) { context.nativeSetTextBaseline(value); },
    $font: applyFont,
    $lineDash: null
};
// A browser keeps every save; past this depth (the engine's too) a save and its restore are not kept.
var MAX_SAVED = 1024;

// Over save and restore as they are when the context classes are set up (the batch recorder's
// when batching), so that the engine's stack and this one move together.
// fillText and strokeText with a maximum width: a wider text is squeezed into it around its
// anchor, a maximum of 0, below or NaN draws nothing, as a browser has it. Over the methods the
// context ends up with (the recorder's too), so both paths squeeze alike.
exports.installTextMaxWidth = function (proto) {
    ['fillText', 'strokeText'].forEach(function (name) {
        var draw = proto[name];
        proto[name] = function (text, x, y, maxWidth) {
            if (maxWidth === undefined) return draw.call(this, text, x, y);
            var limit = +maxWidth;
            if (!(limit > 0)) return;
            var width = this.measureText(text).width;
            if (!(width > limit)) return draw.call(this, text, x, y);
            this.save();
            this.translate(x, y);
            this.scale(limit / width, 1);
            draw.call(this, text, 0, 0);
            this.restore();
        };
    });
};

// clearRect with a number that is not finite does nothing, as in a browser: the batch stream takes
// whole numbers, where such a number reads as 0. Over the method the context ends up with (the
// recorder's too), so both paths ignore it alike.
// As a browser's: only image data is put, at a place (and dirty rectangle) of 3 (7) numbers that
// are finite, and image data alone gives createImageData a size (the mini-game adapter's take any
// object with the members, anywhere).
exports.installImageDataChecks = function (proto) {
    var put = proto.putImageData, create = proto.createImageData;
    var putRefused = "Failed to execute 'putImageData' on 'CanvasRenderingContext2D': ";
    function notImageData(method) {
        return new TypeError("Failed to execute '" + method + "' on 'CanvasRenderingContext2D': parameter 1 is not " +
                             "of type 'ImageData'.");
    }
    proto.putImageData = function (image) {
        var count = arguments.length > 7 ? 7 : arguments.length;
        if (count < 3) throw new TypeError(putRefused + '3 arguments required, but only ' + count + ' present.');
        if (count !== 3 && count !== 7) throw new TypeError(putRefused + 'Overload resolution failed.');
        if (!isImageData(image)) throw notImageData('putImageData');
        for (var i = 1; i < count; i++) {
            var number = Number(arguments[i]);
            if (number !== number) throw new TypeError(putRefused + "Value is not of type 'long'.");
            if (!isFinite(number)) throw new TypeError(putRefused + "Value is infinite and not of type 'long'.");
        }
        return put.apply(this, arguments);
    };
    proto.createImageData = function (width) {
        if (arguments.length < 2 && !isImageData(width)) throw notImageData('createImageData');
        return create.apply(this, arguments);
    };
};

exports.installFiniteClear = function (proto) {
    var clear = proto.clearRect;
    proto.clearRect = function (x, y, width, height) {
        if (!(isFinite(x) && isFinite(y) && isFinite(width) && isFinite(height))) return;
        return clear.call(this, x, y, width, height);
    };
};

// setTransform with a matrix object (getTransform's own, or any with a..f or m11..m42) or none at all,
// as a browser takes it: what the object leaves out is the identity's, names for one number that
// disagree or a count of numbers between the two forms throw, a number not finite leaves the matrix.
// Over the method the context ends up with (the recorder's too).
var MATRIX_NAMES = [['a', 'm11', 1], ['b', 'm12', 0], ['c', 'm21', 0], ['d', 'm22', 1], ['e', 'm41', 0], ['f', 'm42', 0]];
// The six numbers of a matrix object (or of none), or null when one is not finite.
function matrixValues(matrix, method) {
    var from = matrix || {};
    var values = MATRIX_NAMES.map(function (names) {
        var short = from[names[0]], long = from[names[1]];
        var x = Number(short), y = Number(long);
        if (short !== undefined && long !== undefined && !(x === y || (x !== x && y !== y)))
            throw new TypeError("Failed to execute '" + method + "': the '" + names[0] + "' and '" + names[1] +
                                "' properties should be equal.");
        return long !== undefined ? y : short !== undefined ? x : names[2];
    });
    return values.every(isFinite) ? values : null;
}
exports.installMatrixForms = function (proto) {
    var set = proto.setTransform;
    proto.setTransform = function (matrix) {
        if (arguments.length >= 6) return set.apply(this, arguments);
        if (arguments.length > 1 || (matrix !== undefined && matrix !== null && typeof matrix !== 'object'))
            throw new TypeError("Failed to execute 'setTransform': the matrix is neither six numbers nor a matrix object.");
        var values = matrixValues(matrix, 'setTransform');
        if (values) return set.apply(this, values);
    };
};

// A size set resets the context's whole state, as a browser's does: the engine resets its own, and
// what the adapter keeps goes back to the prototype's values (a new context's), its saved states too.
exports.installSizeReset = function (proto) {
    ['setCanvasWidth', 'setCanvasHeight'].forEach(function (name) {
        var setSize = proto[name];
        proto[name] = function () {
            for (var key in SAVED_STATE) delete this[key];
            delete this.$lastFontFamily;
            delete this.$savedStates;
            return setSize.apply(this, arguments);
        };
    });
};

exports.installStateStack = function (proto) {
    var save = proto.save, restore = proto.restore;
    proto.save = function () {
        var stack = this.$savedStates || (this.$savedStates = []);
        if (stack.length >= MAX_SAVED) return;
        var saved = {};
        for (var key in SAVED_STATE) saved[key] = this[key];
        stack.push(saved);
        return save.apply(this, arguments);
    };
    proto.restore = function () {
        var stack = this.$savedStates;
        if (!stack || stack.length === 0) return;
        var saved = stack.pop();
        var result = restore.apply(this, arguments);
        for (var key in SAVED_STATE) {
            if (saved[key] === this[key]) continue;
            this[key] = saved[key];
            if (SAVED_STATE[key]) SAVED_STATE[key](this, saved[key]);
        }
        return result;
    };
};

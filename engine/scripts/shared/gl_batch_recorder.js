// The GL batch recorder: WebGL and canvas 2D calls appended as nativeGLBatch commands to one word
// buffer, handed to the engine's GLBatch when full, when a call needs native state, and per frame.
// One recorder for both adapters; the flavour names the few places where they differ.

var utf8 = require('shared/utf8');

var WORDS = 80000;
var POOL_REFILL = 50;
exports.WORDS = WORDS;

// Where the mini-game adapter's recorder differs from the web adapter's.
var FLAVOURS = {
    web: {
        deleteNullThrows: false,        // deleteX(null) writes slot 0
        canvasFallbackFlushes: true,    // the 6/7-argument canvas fallback flushes first
        putImageDataRunsAdapter: false, // putImageData runs the method found on the prototype
        otherFillStyleCountsIgnored: false, // nativeSetFillStyle with 0 or 3+ arguments goes native
        scissorFalsyIsZero: false       // scissor: a non-number size is 0 (else any falsy size)
    },
    minigame: {
        deleteNullThrows: true,
        canvasFallbackFlushes: false,
        putImageDataRunsAdapter: true,
        otherFillStyleCountsIgnored: true,
        scissorFalsyIsZero: true
    }
};
exports.FLAVOURS = FLAVOURS;

// options: batch (a GLBatch or anything with its members), flavour ('web' | 'minigame'),
// adapterPutImageData (the mini-game flavour's putImageData).
function Recorder(options) {
    this.batch = options.batch;
    this.flavour = FLAVOURS[options.flavour || 'web'];
    if (!this.flavour) throw new Error('unknown recorder flavour: ' + options.flavour);
    this.adapterPutImageData = options.adapterPutImageData;
    this.buffer = new ArrayBuffer(WORDS * 4);
    this.u32 = new Uint32Array(this.buffer);
    this.f32 = new Float32Array(this.buffer);
    this.u8 = new Uint8Array(this.buffer);
    this.position = 0;
    this.selected = -1;
    // The context object whose id is `selected`: compared by identity, as reading an id off a
    // native context object on every call costs more than the call's stores.
    this.current = null;
    this.pool = [];
    this.boundBuffers = {};
    this.drawSinceBufferFlush = false;
}
exports.Recorder = Recorder;
exports.create = function (options) { return new Recorder(options); };

Recorder.prototype.flush = function () {
    this.batch.nativeFlushCmd(this.buffer, this.position);
    this.position = 0;
    this.selected = -1;
    this.current = null;
};

// Writes 4001 for the context when it is not the selected one.
Recorder.prototype.select = function (context) {
    if (context === this.current) return;
    var nid = context.nid;
    if (nid !== this.selected) {
        if (this.position + 2 > WORDS) this.flush();
        this.u32[this.position++] = 4001;
        this.u32[this.position++] = nid;
        this.selected = nid;
    }
    this.current = context;
};

// Selects the context and makes room for a command of `words` words; false when the command
// can never fit (the caller then takes the direct path).
Recorder.prototype.begin = function (context, words) {
    this.select(context);
    if (words > WORDS) return false;
    if (this.position + words > WORDS) this.flush();
    return true;
};

// Select and flush: the state every direct call needs.
Recorder.prototype.settle = function (context) {
    this.select(context);
    this.flush();
};

Recorder.prototype.newSlot = function () {
    if (this.pool.length === 0) this.pool = this.batch.nativeCreateBatchObj(POOL_REFILL);
    var id = this.pool.pop();
    var object = this.pool.pop();
    return { batchId: id, batchObject: object };
};

// What getContext gives the game with batching: a plain script object over the engine's context
// (its `$native`) with the context class's prototype, so that the game's calls stay within script:
// a method looked up on the engine's object costs more than the command's stores.
Recorder.prototype.recordedContext = function (context, prototype, isWebGL) {
    var recorded = Object.create(prototype);
    recorded.$native = context;
    recorded.nid = this.batch.getContextBatchId(context, isWebGL);
    return recorded;
};

// The engine's own object behind a context (see recordedContext).
function nativeOf(context) {
    return context.$native || context;
}
exports.nativeOf = nativeOf;

function idOf(handle) {
    return handle === null || handle === undefined ? 0 : handle.batchId;
}

function bit(value) {
    return value ? 1 : 0;
}

// Words a string operand takes.
function stringWords(text) {
    return (utf8.length(text) + 4) >> 2;
}

// ---- WebGL

// Methods writing `ids[i]` followed by their arguments through the word view ('i') or the float
// view ('f'); `kinds` gives one letter per operand.
var WEBGL_PLAIN = {
    activeTexture: [1, 'i'],
    blendColor: [7, 'ffff'], clearColor: [13, 'ffff'],
    blendEquation: [8, 'i'], blendEquationSeparate: [9, 'ii'], blendFunc: [10, 'ii'], blendFuncSeparate: [11, 'iiii'],
    clear: [12, 'i'], clearStencil: [15, 'i'], cullFace: [20, 'i'], depthFunc: [27, 'i'], disable: [31, 'i'],
    enable: [35, 'i'], disableVertexAttribArray: [32, 'i'], enableVertexAttribArray: [36, 'i'],
    frontFace: [41, 'i'], generateMipmap: [42, 'i'], stencilMask: [53, 'i'],
    clearDepth: [14, 'f'], lineWidth: [44, 'f'],
    colorMask: [16, 'bbbb'], depthMask: [28, 'b'],
    copyTexImage2D: [18, 'iiiiiiii'], copyTexSubImage2D: [19, 'iiiiiiii'],
    depthRange: [29, 'ff'], polygonOffset: [47, 'ff'],
    hint: [43, 'ii'], pixelStorei: [46, 'ii'], stencilMaskSeparate: [54, 'ii'],
    renderbufferStorage: [48, 'iiii'], sampleCoverage: [49, 'fb'],
    stencilFunc: [51, 'iii'], stencilOp: [55, 'iii'], stencilFuncSeparate: [52, 'iiii'], stencilOpSeparate: [56, 'iiii'],
    texParameterf: [57, 'iif'], texParameteri: [58, 'iii'],
    uniform1f: [59, 'if'], uniform2f: [63, 'iff'], uniform3f: [67, 'ifff'], uniform4f: [71, 'iffff'],
    uniform1i: [61, 'ii'], uniform2i: [65, 'iii'], uniform3i: [69, 'iiii'], uniform4i: [73, 'iiiii'],
    vertexAttrib1f: [80, 'if'], vertexAttrib2f: [82, 'iff'], vertexAttrib3f: [84, 'ifff'], vertexAttrib4f: [86, 'iffff'],
    vertexAttribPointer: [88, 'iiibii'], viewport: [89, 'iiii'],
    drawArrays: [33, 'iii'], drawElements: [34, 'iiii'],
    attachShader: [2, 'oo'], detachShader: [30, 'oo'],
    bindFramebuffer: [4, 'io'], bindRenderbuffer: [5, 'io'], bindTexture: [6, 'io'],
    compileShader: [17, 'o'], linkProgram: [45, 'o'], useProgram: [78, 'o'], validateProgram: [79, 'o'],
    framebufferRenderbuffer: [39, 'iiio'], framebufferTexture2D: [40, 'iioii'],
    copyTexImage2DToCurrentTexture: [4002, 'iii'], drawToDrawingBuffer: [4003, ''],
    setCanvasWidth: [4004, 'i'], setCanvasHeight: [4005, 'i']
};

// The recording function of one plain command, generated once per method so that a call costs
// only its stores: select, make room, write.
function plainRecorder(recorder, id, kinds, marksDraw) {
    var params = [], body = [];
    body.push('var r = recorder;');
    body.push('if (this !== r.current) r.select(this);');
    body.push('if (r.position + ' + (kinds.length + 1) + ' > ' + WORDS + ') r.flush();');
    body.push('var at = r.position, u32 = r.u32, f32 = r.f32;');
    body.push('u32[at++] = ' + id + ';');
    for (var i = 0; i < kinds.length; i++) {
        var arg = 'a' + i, kind = kinds.charAt(i);
        params.push(arg);
        if (kind === 'f') body.push('f32[at++] = ' + arg + ';');
        else if (kind === 'o') body.push('u32[at++] = ' + arg + ' === null || ' + arg + ' === undefined ? 0 : ' + arg + '.batchId;');
        else if (kind === 'b') body.push('u32[at++] = ' + arg + ' ? 1 : 0;');
        else body.push('u32[at++] = ' + arg + ';');
    }
    body.push('r.position = at;');
    if (marksDraw) body.push('r.drawSinceBufferFlush = true;');
    return new Function('recorder', 'return function (' + params.join(', ') + ') {\n' + body.join('\n') + '\n};')(recorder);
}

// uniform{n}fv / {n}iv and vertexAttrib{n}fv: the first vector is recorded (a short array writes
// what it has, as undefined elements); an array of more than one vector goes to the direct method.
function vectorRecorder(recorder, id, size, floats, needFull, direct) {
    var words = size + 2;
    return function (where, data) {
        var r = recorder;
        if (data && data.length > size) {
            r.settle(this);
            return direct.call(nativeOf(this), where, data);
        }
        if (needFull && (!data || data.length < size)) {
            r.select(this);
            return;
        }
        r.begin(this, words);
        var at = r.position;
        r.u32[at++] = id;
        r.u32[at++] = where;
        var view = floats ? r.f32 : r.u32;
        for (var i = 0; i < size; i++) view[at++] = data[i];
        r.position = at;
    };
}

function matrixRecorder(recorder, id, size, direct) {
    var words = size + 3;
    return function (location, transpose, data) {
        var r = recorder;
        if (data && data.length > size) {
            r.settle(this);
            return direct.call(nativeOf(this), location, transpose, data);
        }
        r.select(this);
        if (!data || data.length < size) return;
        r.begin(this, words);
        var at = r.position;
        r.u32[at++] = id;
        r.u32[at++] = location;
        r.u32[at++] = transpose ? 1 : 0;
        for (var i = 0; i < size; i++) r.f32[at++] = data[i];
        r.position = at;
    };
}

var WEBGL_DIRECT = ['checkFramebufferStatus', 'compressedTexImage2D', 'compressedTexSubImage2D', 'finish', 'flush',
    'getBufferParameter', 'getContextAttributes', 'getError', 'getExtension', 'getFramebufferAttachmentParameter',
    'getParameter', 'getRenderbufferParameter', 'getShaderPrecisionFormat', 'getSupportedExtensions',
    'getTexParameter', 'getVertexAttrib', 'getVertexAttribOffset', 'isContextLost', 'isEnabled', 'readPixels',
    'toDataURL', 'toTempFilePathSync'];

// Synchronous batch questions about a handle, and their answer without one.
var WEBGL_ASK = {
    getActiveAttrib: null, getActiveUniform: null, getAttachedShaders: null, getAttribLocation: null,
    getProgramInfoLog: null, getProgramParameter: null, getShaderInfoLog: null, getShaderParameter: null,
    getShaderSource: null, getUniform: null, getUniformLocation: null,
    isBuffer: false, isFramebuffer: false, isProgram: false, isRenderbuffer: false, isShader: false, isTexture: false,
    shaderSource: undefined
};

var WEBGL_CREATE = { createBuffer: 90, createFramebuffer: 91, createProgram: 92, createRenderbuffer: 93, createTexture: 95 };
var WEBGL_DELETE = { deleteBuffer: 21, deleteFramebuffer: 22, deleteProgram: 23, deleteRenderbuffer: 24,
    deleteShader: 25, deleteTexture: 26 };

// Direct forms of calls that cannot be recorded as they are.
function originalsOf(proto, names) {
    var kept = {};
    for (var i = 0; i < names.length; i++) kept[names[i]] = proto[names[i]];
    return kept;
}

Recorder.prototype.installWebGL = function (proto) {
    var r = this, flavour = this.flavour, name;
    var original = originalsOf(proto, ['bufferData', 'bufferSubData', 'texImage2D', 'texSubImage2D',
        'uniform1fv', 'uniform2fv', 'uniform3fv', 'uniform4fv', 'uniform1iv', 'uniform2iv', 'uniform3iv', 'uniform4iv',
        'uniformMatrix2fv', 'uniformMatrix3fv', 'uniformMatrix4fv',
        'vertexAttrib1fv', 'vertexAttrib2fv', 'vertexAttrib3fv', 'vertexAttrib4fv'].concat(WEBGL_DIRECT));

    for (name in WEBGL_PLAIN) {
        var row = WEBGL_PLAIN[name];
        proto[name] = plainRecorder(r, row[0], row[1], name === 'drawArrays' || name === 'drawElements');
    }

    proto.scissor = function (x, y, width, height) {
        r.begin(this, 5);
        var u32 = r.u32, at = r.position;
        u32[at++] = 50;
        u32[at++] = x;
        u32[at++] = y;
        if (flavour.scissorFalsyIsZero) {
            u32[at++] = width || 0;
            u32[at++] = height || 0;
        } else {
            u32[at++] = typeof width === 'number' ? width : 0;
            u32[at++] = typeof height === 'number' ? height : 0;
        }
        r.position = at;
    };

    proto.bindBuffer = function (target, buffer) {
        r.begin(this, 3);
        r.u32[r.position++] = 3;
        r.u32[r.position++] = target;
        r.u32[r.position++] = idOf(buffer);
        r.boundBuffers[target] = buffer ? buffer.batchObject : null;
    };

    proto.bindAttribLocation = function (program, index, name) {
        var text = String(name);
        if (!r.begin(this, 3 + stringWords(text))) {
            // No GL name is that long: nothing native could use it.
            console.error('bindAttribLocation: name too long');
            return;
        }
        r.u32[r.position++] = 98;
        r.u32[r.position++] = idOf(program);
        r.u32[r.position++] = index;
        r.position = utf8.encode(text, r.u8, r.position * 4) + 3 >> 2;
    };

    var sizes = [1, 2, 3, 4];
    for (var s = 0; s < sizes.length; s++) {
        var n = sizes[s];
        proto['uniform' + n + 'fv'] = vectorRecorder(r, [60, 64, 68, 72][s], n, true, false, original['uniform' + n + 'fv']);
        proto['uniform' + n + 'iv'] = vectorRecorder(r, [62, 66, 70, 74][s], n, false, false, original['uniform' + n + 'iv']);
        proto['vertexAttrib' + n + 'fv'] = vectorRecorder(r, [81, 83, 85, 87][s], n, true, true,
                                                          original['vertexAttrib' + n + 'fv']);
    }
    proto.uniformMatrix2fv = matrixRecorder(r, 75, 4, original.uniformMatrix2fv);
    proto.uniformMatrix3fv = matrixRecorder(r, 76, 9, original.uniformMatrix3fv);
    proto.uniformMatrix4fv = matrixRecorder(r, 77, 16, original.uniformMatrix4fv);

    Object.keys(WEBGL_CREATE).forEach(function (method) {
        var id = WEBGL_CREATE[method];
        proto[method] = function () {
            r.begin(this, 2);
            var handle = r.newSlot();
            r.u32[r.position++] = id;
            r.u32[r.position++] = handle.batchId;
            if (id === 90) r.drawSinceBufferFlush = true;
            return handle;
        };
    });
    proto.createShader = function (type) {
        r.begin(this, 3);
        var handle = r.newSlot();
        r.u32[r.position++] = 94;
        r.u32[r.position++] = handle.batchId;
        r.u32[r.position++] = type;
        return handle;
    };
    Object.keys(WEBGL_DELETE).forEach(function (method) {
        var id = WEBGL_DELETE[method];
        proto[method] = function (object) {
            var slot = flavour.deleteNullThrows ? object.batchId : idOf(object);
            r.begin(this, 2);
            r.u32[r.position++] = id;
            r.u32[r.position++] = slot;
        };
    });

    WEBGL_DIRECT.forEach(function (method) {
        var direct = original[method];
        if (typeof direct !== 'function') return;
        proto[method] = function () {
            r.settle(this);
            return direct.apply(nativeOf(this), arguments);
        };
    });

    Object.keys(WEBGL_ASK).forEach(function (method) {
        var none = WEBGL_ASK[method];
        proto[method] = function (handle, second) {
            r.settle(this);
            if (!handle) return none;
            return r.batch[method](handle.batchObject, second);
        };
    });

    function upload(direct) {
        return function (target) {
            r.select(this);
            if (r.drawSinceBufferFlush) {
                r.flush();
                r.drawSinceBufferFlush = false;
            } else {
                var bound = r.boundBuffers[target];
                r.batch.bindBuffer(r.selected, target, bound === undefined ? null : bound);
            }
            return direct.apply(nativeOf(this), arguments);
        };
    }
    proto.bufferData = upload(original.bufferData);
    proto.bufferSubData = upload(original.bufferSubData);

    // The image forms: a canvas copies itself, an image element is recorded by its image id,
    // pixel arrays go native.
    function imageCall(method, imageArgs, command, canvasCopy) {
        var direct = original[method];
        return function () {
            var count = arguments.length;
            r.select(this);
            if (count === 9) {
                r.flush();
                return direct.apply(nativeOf(this), arguments);
            }
            if (count !== imageArgs) {
                console.error(method + ' numargs = ' + count);
                return;
            }
            var args = Array.prototype.slice.call(arguments);
            var source = args[imageArgs - 1];
            if (source && typeof source[canvasCopy] === 'function') {
                var copyArgs = command === 96 ? [args[0], args[1], args[3]] : args.slice(0, 4);
                if (source[canvasCopy].apply(source, copyArgs)) return;
                if (flavour.canvasFallbackFlushes) r.flush();
                args[imageArgs - 1] = null;
                return direct.apply(nativeOf(this), args);
            }
            if (!source || !source.nativeImage) {
                // Pixels without an image (an ImageData and the like) go native in the pixel form.
                r.flush();
                if (!source || !source.data) {
                    console.error(method + ': unsupported source');
                    return;
                }
                var pixelArgs = command === 96
                    ? [args[0], args[1], args[2], source.width, source.height, 0, args[3], args[4], source.data]
                    : [args[0], args[1], args[2], args[3], source.width, source.height, args[4], args[5], source.data];
                return direct.apply(nativeOf(this), pixelArgs);
            }
            r.begin(this, imageArgs + 1);
            var at = r.position;
            r.u32[at++] = command;
            for (var i = 0; i < imageArgs - 1; i++) r.u32[at++] = args[i];
            r.u32[at++] = source.nativeImage.nativeId;
            r.position = at;
        };
    }
    proto.texImage2D = imageCall('texImage2D', 6, 96, 'copyTexImage2DToCurrentTexture');
    proto.texSubImage2D = imageCall('texSubImage2D', 7, 97, 'copyTexSubImage2DToCurrentTexture');
};

// ---- Canvas 2D

var CANVAS_PLAIN = {
    rotate: [3001, 'f'], scale: [3002, 'ff'], translate: [3003, 'ff'],
    transform: [3004, 'ffffff'], setTransform: [3005, 'ffffff'],
    save: [3006, ''], restore: [3007, ''], beginPath: [3011, ''], closePath: [3012, ''], fill: [3015, ''],
    stroke: [3017, ''], clip: [3035, ''], drawToDrawingBuffer: [3040, ''],
    copyTexImage2DToCurrentTexture: [3009, 'iii'], copyTexSubImage2DToCurrentTexture: [3010, 'iiii'],
    moveTo: [3013, 'ff'], lineTo: [3014, 'ff'], bezierCurveTo: [3018, 'ffffff'], quadraticCurveTo: [3019, 'ffff'],
    nativeArc: [3020, 'fffffb'], nativeSetGlobalAlpha: [3028, 'f'], nativeSetLineWidth: [3030, 'i'],
    nativeSetLineCap: [3031, 'i'], nativeSetStrokeStyle: [3032, 'i'], nativeSetFontInfo: [3033, 'fbb'],
    clearRect: [3034, 'iiii'], fillRect: [3036, 'ffff'], rect: [3037, 'ffff'],
    setCanvasWidth: [3041, 'i'], setCanvasHeight: [3042, 'i']
};

var CANVAS_DIRECT = ['nativeGetTextWidth', 'nativeGetImageData', 'toDataURL', 'toTempFilePathSync'];

Recorder.prototype.installCanvas2D = function (proto) {
    var r = this, flavour = this.flavour, name;
    var original = originalsOf(proto, ['nativeSetFillStyle', 'nativeDrawImage', 'putImageData', 'fillText', 'strokeText',
        'nativeSetFontPath', 'nativeSetTextBaseline', 'nativeSetTextAlign'].concat(CANVAS_DIRECT));

    for (name in CANVAS_PLAIN) proto[name] = plainRecorder(r, CANVAS_PLAIN[name][0], CANVAS_PLAIN[name][1], false);

    // The text commands; a text too long for any buffer is drawn by the direct method.
    function textCommand(id, direct, positioned) {
        return function (text, x, y) {
            var value = String(text);
            var words = (positioned ? 3 : 1) + stringWords(value);
            if (!r.begin(this, words)) {
                r.flush();
                return direct.apply(nativeOf(this), arguments);
            }
            r.u32[r.position++] = id;
            if (positioned) {
                r.f32[r.position++] = x;
                r.f32[r.position++] = y;
            }
            r.position = utf8.encode(value, r.u8, r.position * 4) + 3 >> 2;
        };
    }
    proto.fillText = textCommand(3039, original.fillText, true);
    proto.strokeText = textCommand(3038, original.strokeText, true);
    proto.nativeSetFontPath = textCommand(3022, original.nativeSetFontPath, false);
    proto.nativeSetTextBaseline = textCommand(3024, original.nativeSetTextBaseline, false);
    proto.nativeSetTextAlign = textCommand(3025, original.nativeSetTextAlign, false);

    proto.nativeDrawImage = function (image) {
        var count = arguments.length;
        // Another canvas's context has no image id: drawn by the engine once the stream has run.
        if (image && image.nativeId === undefined) {
            r.settle(this);
            return original.nativeDrawImage.apply(nativeOf(this), arguments);
        }
        if (count !== 3 && count !== 5 && count !== 9) {
            r.select(this);
            return;
        }
        r.begin(this, count + 2);
        var at = r.position;
        r.u32[at++] = 3027;
        r.u32[at++] = count;
        r.u32[at++] = image.nativeId;
        for (var i = 1; i < count; i++) r.f32[at++] = arguments[i];
        r.position = at;
    };

    proto.nativeSetFillStyle = function (colour) {
        var count = arguments.length;
        if (count === 1) {
            r.begin(this, 2);
            r.u32[r.position++] = 3029;
            r.u32[r.position++] = colour;
            return;
        }
        if (count !== 2 && flavour.otherFillStyleCountsIgnored) return;
        r.settle(this);
        return original.nativeSetFillStyle.apply(nativeOf(this), arguments);
    };

    CANVAS_DIRECT.forEach(function (method) {
        var direct = original[method];
        if (typeof direct !== 'function') return;
        proto[method] = function () {
            r.settle(this);
            return direct.apply(nativeOf(this), arguments);
        };
    });

    proto.putImageData = function () {
        r.flush();
        var direct = flavour.putImageDataRunsAdapter ? r.adapterPutImageData : original.putImageData;
        if (direct) return direct.apply(this, arguments);
    };
};

// The engine's functions of a prototype that neither the adapter nor the recorder replaced (those
// still identical to `before`, a name -> function snapshot taken first) run on the engine's
// object after the recorded commands.
Recorder.prototype.forwardOthers = function (proto, before) {
    var r = this;
    Object.keys(before).forEach(function (name) {
        var own = before[name];
        if (typeof own !== 'function' || proto[name] !== own) return;
        proto[name] = function () {
            r.settle(this);
            return own.apply(nativeOf(this), arguments);
        };
    });
};

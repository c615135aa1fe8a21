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
        putImageDataRunsAdapter: false, // putImageData runs the method found on the prototype
        showsBatchId: false,            // contexts read their batch id as `nid` (a page's, as a browser's, do not)
        otherFillStyleCountsIgnored: false // nativeSetFillStyle with 0 or 3+ arguments goes native
    },
    minigame: {
        putImageDataRunsAdapter: true,
        showsBatchId: true,
        otherFillStyleCountsIgnored: true
    }
};
exports.FLAVOURS = FLAVOURS;

// Where a recorded context keeps the engine's context and its batch context id: symbols, so that
// the game sees neither among its context's properties.
var NATIVE = Symbol('native context');
var BATCH_ID = Symbol('batch context id');
// A recorded WebGL context's buffer bindings as recorded: buffer target -> the batch object bound
// there (null for none). Each context has its own, as GL has.
var BOUND_BUFFERS = Symbol('bound buffers');

// The executor's command table ([[id, method name, operand letters], ...], GLBatch.commandTable())
// split into WebGL and canvas 2D commands: method name -> { id, operands }.
function commandsByName(table) {
    if (!table || !table.length) throw new Error('the GL batch recorder needs the command table');
    var webgl = {}, canvas = {};
    for (var i = 0; i < table.length; i++) {
        var row = table[i], id = row[0];
        (id >= 3001 && id <= 3042 ? canvas : webgl)[row[1]] = { id: id, operands: row[2] };
    }
    return { webgl: webgl, canvas: canvas };
}

// options: batch (a GLBatch or anything with its members), commands (the executor's command
// table), flavour ('web' | 'minigame'), adapterPutImageData (the mini-game flavour's putImageData),
// interfaces (an object holding the WebGL object classes by name, whose prototypes the handles take),
// isPixels (whether an upload's source that is no image is pixels the engine takes; by default any
// object with data).
function Recorder(options) {
    this.batch = options.batch;
    this.commands = commandsByName(options.commands);
    this.selectId = this.commands.webgl.selectContext.id;
    this.flavour = FLAVOURS[options.flavour || 'web'];
    if (!this.flavour) throw new Error('unknown recorder flavour: ' + options.flavour);
    this.adapterPutImageData = options.adapterPutImageData;
    this.isPixels = options.isPixels || function (source) { return source.data !== undefined; };
    this.interfaces = options.interfaces || {};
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
    // The handles the recorded commands name, until they have run: a slot leaves the engine's
    // table when its handle is collected, and a page lets go of a handle right after a call.
    this.held = [];
    // The game's handle of each slot, by the slot: answers naming an engine object become the
    // handle the game made it through.
    this.handles = new WeakMap();
    // The interface name of every object the recorder handed to the game (handles, uniform
    // locations): only these are WebGL objects, whatever else has their prototype or members.
    this.issued = new WeakMap();
    // The context classes' prototypes, once installed.
    this.webglProto = null;
    this.canvasProto = null;
    this.drawSinceBufferFlush = false;
}
exports.Recorder = Recorder;
exports.create = function (options) { return new Recorder(options); };

Recorder.prototype.flush = function () {
    this.batch.nativeFlushCmd(this.buffer, this.position);
    this.held.length = 0;
    this.position = 0;
    this.selected = -1;
    this.current = null;
};

// Commands recorded outside an animation frame (at load, in a timer or an event handler) would
// wait for a frame the game asks for, and a game that draws once never asks: the first command
// into an empty buffer asks for the next frame, whose end flushes it. `requestFrame` is the
// adapter's own requestAnimationFrame, which a game's polyfill cannot replace.
Recorder.prototype.flushAtNextFrame = function (requestFrame) {
    var select = this.select, flush = this.flush, pending = false;
    function frameEnd() {}
    this.select = function (context) {
        if (!pending && this.position === 0) {
            pending = true;
            requestFrame(frameEnd);
        }
        select.call(this, context);
    };
    this.flush = function () {
        pending = false;
        flush.call(this);
    };
};

// Writes 4001 for the context when it is not the selected one.
Recorder.prototype.select = function (context) {
    if (context === this.current) return;
    var nid = context[BATCH_ID];
    if (nid !== this.selected) {
        if (this.position + 2 > WORDS) this.flush();
        this.u32[this.position++] = this.selectId;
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

// A new slot's handle, an instance of the WebGL interface named (as the object a browser makes).
Recorder.prototype.newSlot = function (interfaceName) {
    if (this.pool.length === 0) this.pool = this.batch.nativeCreateBatchObj(POOL_REFILL);
    var id = this.pool.pop();
    var object = this.pool.pop();
    return this.handleFor(object, id, interfaceName);
};

// The game's handle of a slot, made once: it keeps the slot (and so its id) while the game keeps it.
Recorder.prototype.handleFor = function (object, id, interfaceName) {
    var made = this.interfaces[interfaceName];
    var handle = Object.create(made ? made.prototype : Object.prototype);
    // It names its interface as the engine's own objects do ("[object WebGLTexture]").
    if (made) Object.defineProperty(handle, Symbol.toStringTag, { value: interfaceName });
    handle.batchId = id;
    handle.batchObject = object;
    this.handles.set(object, handle);
    this.issued.set(handle, interfaceName);
    return handle;
};

// The interfaces of the slot kinds the batch answers with (slotFor), in its order.
var SLOT_INTERFACES = ['WebGLBuffer', 'WebGLFramebuffer', 'WebGLProgram', 'WebGLRenderbuffer', 'WebGLShader',
                       'WebGLTexture'];

// The game's handle for an engine object an answer names; any other answer as it is. The GL
// state outlives the game's handles (a program in use, a bound texture whose handle the game let
// go of): such an object gets a slot and a handle again, as a browser's answer is an object every
// call takes.
Recorder.prototype.handleOf = function (answer) {
    if (!answer || typeof answer !== 'object') return answer;
    var slot = this.batch.slotOf(answer);
    var handle = slot && this.handles.get(slot);
    if (handle) return handle;
    var entry = this.batch.slotFor(answer);
    if (!entry) return answer;
    return this.handles.get(entry[0]) || this.handleFor(entry[0], entry[1], SLOT_INTERFACES[entry[2]]);
};

// What getContext gives the game with batching: a plain script object over the engine's context
// with the context class's prototype, so that the game's calls stay within script: a method
// looked up on the engine's object costs more than the command's stores.
Recorder.prototype.recordedContext = function (context, prototype, isWebGL) {
    // It names its interface as the engine's own context does ("[object WebGLRenderingContext]"),
    // where a browser names it: on the interface's prototype.
    // The engine's classes do not all carry the interface's name (the 2D one says "CallbackObject").
    var interfaceName = isWebGL ? 'WebGLRenderingContext' : 'CanvasRenderingContext2D';
    var tag = Object.getOwnPropertyDescriptor(prototype, Symbol.toStringTag);
    if (!tag || (tag.configurable && tag.value !== interfaceName))
        Object.defineProperty(prototype, Symbol.toStringTag, { value: interfaceName, configurable: true });
    var recorded = Object.create(prototype);
    Object.defineProperty(recorded, NATIVE, { value: context });
    var nid = this.batch.getContextBatchId(context, isWebGL);
    Object.defineProperty(recorded, BATCH_ID, { value: nid });
    // Read-only and not enumerated, so that a game's walk over its context's members does not meet it.
    if (this.flavour.showsBatchId) Object.defineProperty(recorded, 'nid', { value: nid });
    if (isWebGL) Object.defineProperty(recorded, BOUND_BUFFERS, { value: {} });
    return recorded;
};

// The batch context id of a recorded context (undefined for any other object).
Recorder.prototype.batchIdOf = function (context) {
    return context ? context[BATCH_ID] : undefined;
};

// True for a WebGL or canvas 2D context (recorded or not) of the classes installed.
Recorder.prototype.isContext = function (value) {
    return !!value && ((this.webglProto && this.webglProto.isPrototypeOf(value)) ||
                       (this.canvasProto && this.canvasProto.isPrototypeOf(value)));
};

// The engine's own object behind a context (see recordedContext).
function nativeOf(context) {
    return context[NATIVE] || context;
}

function idOf(handle) {
    return handle === null || handle === undefined ? 0 : handle.batchId;
}

// The WebGL object parameters of the calls that take them, by position: the interface, with "?"
// where WebGL 1 takes null too. A browser throws a TypeError for any value that is not an object
// of the interface (and for null where none may be), as the engine's direct calls do.
var LOCATION = ['WebGLUniformLocation?'];
var OBJECT_PARAMETERS = {
    attachShader: ['WebGLProgram', 'WebGLShader'], detachShader: ['WebGLProgram', 'WebGLShader'],
    bindAttribLocation: ['WebGLProgram'], compileShader: ['WebGLShader'], linkProgram: ['WebGLProgram'],
    validateProgram: ['WebGLProgram'], useProgram: ['WebGLProgram?'], shaderSource: ['WebGLShader'],
    bindBuffer: [null, 'WebGLBuffer?'], bindFramebuffer: [null, 'WebGLFramebuffer?'],
    bindRenderbuffer: [null, 'WebGLRenderbuffer?'], bindTexture: [null, 'WebGLTexture?'],
    framebufferRenderbuffer: [null, null, null, 'WebGLRenderbuffer?'],
    framebufferTexture2D: [null, null, null, 'WebGLTexture?'],
    deleteBuffer: ['WebGLBuffer?'], deleteFramebuffer: ['WebGLFramebuffer?'], deleteProgram: ['WebGLProgram?'],
    deleteRenderbuffer: ['WebGLRenderbuffer?'], deleteShader: ['WebGLShader?'], deleteTexture: ['WebGLTexture?'],
    isBuffer: ['WebGLBuffer?'], isFramebuffer: ['WebGLFramebuffer?'], isProgram: ['WebGLProgram?'],
    isRenderbuffer: ['WebGLRenderbuffer?'], isShader: ['WebGLShader?'], isTexture: ['WebGLTexture?'],
    getActiveAttrib: ['WebGLProgram'], getActiveUniform: ['WebGLProgram'], getAttachedShaders: ['WebGLProgram'],
    getAttribLocation: ['WebGLProgram'], getProgramInfoLog: ['WebGLProgram'], getProgramParameter: ['WebGLProgram'],
    getShaderInfoLog: ['WebGLShader'], getShaderParameter: ['WebGLShader'], getShaderSource: ['WebGLShader'],
    getUniform: ['WebGLProgram', 'WebGLUniformLocation'], getUniformLocation: ['WebGLProgram'],
    uniform1f: LOCATION, uniform2f: LOCATION, uniform3f: LOCATION, uniform4f: LOCATION,
    uniform1i: LOCATION, uniform2i: LOCATION, uniform3i: LOCATION, uniform4i: LOCATION,
    uniform1fv: LOCATION, uniform2fv: LOCATION, uniform3fv: LOCATION, uniform4fv: LOCATION,
    uniform1iv: LOCATION, uniform2iv: LOCATION, uniform3iv: LOCATION, uniform4iv: LOCATION,
    uniformMatrix2fv: LOCATION, uniformMatrix3fv: LOCATION, uniformMatrix4fv: LOCATION
};

// The check of a method's object arguments (see OBJECT_PARAMETERS), or null for a method without
// any: each must be an object the recorder handed out as that interface.
Recorder.prototype.objectCheck = function (method) {
    var issued = this.issued, table = OBJECT_PARAMETERS[method];
    if (!table) return null;
    var kinds = table.map(function (entry) {
        if (!entry) return null;
        var nullable = entry.charAt(entry.length - 1) === '?';
        return { name: nullable ? entry.slice(0, -1) : entry, nullable: nullable };
    });
    return function () {
        for (var i = 0; i < kinds.length; i++) {
            var kind = kinds[i], value = arguments[i];
            if (!kind) continue;
            var fits = value === null || value === undefined ? kind.nullable : issued.get(value) === kind.name;
            if (!fits) throw new TypeError("Failed to execute '" + method + "' on 'WebGLRenderingContext': parameter " +
                                           (i + 1) + ' is not of the type the call takes.');
        }
    };
};

function bit(value) {
    return value ? 1 : 0;
}

// Words a string operand takes.
function stringWords(text) {
    return (utf8.length(text) + 4) >> 2;
}

// ---- WebGL

// The WebGL methods whose commands are written by a recorder of their own; every other command
// of the table is written by its plain form (id, then the arguments as its operand letters say).
var WEBGL_OWN_FORMS = /^(selectContext|bindBuffer|bindAttribLocation|texImage2D|texSubImage2D|create\w+|delete\w+|uniform\d[fi]v|uniformMatrix\dfv|vertexAttrib\dfv)$/;

// The recording function of one plain command, generated once per method so that a call costs
// only its stores: select, make room, write.
function plainRecorder(recorder, id, kinds, marksDraw, check) {
    var params = [], body = [];
    for (var k = 0; k < kinds.length; k++) params.push('a' + k);
    if (check) body.push('check(' + params.join(', ') + ');');
    params = [];
    body.push('var r = recorder;');
    body.push('if (this !== r.current) r.select(this);');
    body.push('if (r.position + ' + (kinds.length + 1) + ' > ' + WORDS + ') r.flush();');
    body.push('var at = r.position, u32 = r.u32, f32 = r.f32;');
    body.push('u32[at++] = ' + id + ';');
    for (var i = 0; i < kinds.length; i++) {
        var arg = 'a' + i, kind = kinds.charAt(i);
        params.push(arg);
        if (kind === 'f') body.push('f32[at++] = ' + arg + ';');
        else if (kind === 'o') body.push('u32[at++] = ' + arg + ' === null || ' + arg + ' === undefined ? 0 : (r.held.push(' + arg + '), ' + arg + '.batchId);');
        else if (kind === 'l') body.push('u32[at++] = ' + arg + ' === null || ' + arg + ' === undefined ? 0 : ' + arg + '.batchId;');
        else if (kind === 'b') body.push('u32[at++] = ' + arg + ' ? 1 : 0;');
        else if (kind === 'i') body.push('u32[at++] = ' + arg + ';');
        else throw new Error('GL batch command ' + id + ': no plain form for operand kind ' + kind);
    }
    body.push('r.position = at;');
    if (marksDraw) body.push('r.drawSinceBufferFlush = true;');
    return new Function('recorder', 'check', 'return function (' + params.join(', ') + ') {\n' + body.join('\n') + '\n};')(recorder, check);
}

// A canvas's copy into the bound texture. Its command carries no type (nor, for a sub-copy, a
// format): a copy in the bytes' RGBA is recorded; one converted to another type or format is made
// by the direct method once the stream before it has run, leaving current the context the stream
// left current (the copy writes that context's bound texture).
var COPY_DEFAULTS = [0x1908, 0x1401]; // RGBA, UNSIGNED_BYTE: the format and type after the operands
function copyRecorder(recorder, command, direct) {
    var record = plainRecorder(recorder, command.id, command.operands, false);
    // A whole copy has its format among its operands, a sub-copy its offsets instead.
    var first = command.operands.length, defaults = COPY_DEFAULTS.slice(first - 4);
    return function () {
        for (var i = first; i < arguments.length && i - first < defaults.length; i++) {
            var value = arguments[i];
            if (value !== undefined && value !== 0 && value !== defaults[i - first]) {
                recorder.flush();
                return direct.apply(nativeOf(this), arguments);
            }
        }
        return record.apply(this, arguments);
    };
}

// The elements as the direct methods take them: a Float32Array's as they are, any other array's
// converted to numbers, NaN and what converts to none giving 0.
function floatOf(value) {
    var number;
    try { number = +value; } catch (e) { return 0; }
    return number === number ? number : 0;
}
function writeFloats(view, at, data, size) {
    var i;
    if (data instanceof Float32Array) for (i = 0; i < size; i++) view[at + i] = data[i];
    else for (i = 0; i < size; i++) view[at + i] = floatOf(data[i]);
}

// uniform{n}fv / {n}iv and vertexAttrib{n}fv: an array of exactly one vector is recorded; any
// other goes to the direct method, which takes several vectors and refuses short arrays as WebGL
// does. A uniform location is written as its id (`located`), an attribute as its index.
function vectorRecorder(recorder, id, size, floats, direct, located, check) {
    var words = size + 2;
    return function (where, data) {
        var r = recorder;
        if (check) check(where);
        if (!data || data.length !== size) {
            r.settle(this);
            return direct.call(nativeOf(this), where, data);
        }
        r.begin(this, words);
        var at = r.position;
        r.u32[at++] = id;
        r.u32[at++] = located ? idOf(where) : where;
        if (floats) writeFloats(r.f32, at, data, size);
        else for (var i = 0; i < size; i++) r.u32[at + i] = data[i];
        r.position = at + size;
    };
}

function matrixRecorder(recorder, id, size, direct, check) {
    var words = size + 3;
    return function (location, transpose, data) {
        var r = recorder;
        check(location);
        if (!data || data.length !== size) {
            r.settle(this);
            return direct.call(nativeOf(this), location, transpose, data);
        }
        r.begin(this, words);
        var at = r.position;
        r.u32[at++] = id;
        r.u32[at++] = idOf(location);
        r.u32[at++] = transpose ? 1 : 0;
        writeFloats(r.f32, at, data, size);
        r.position = at + size;
    };
}

var WEBGL_DIRECT = ['checkFramebufferStatus', 'compressedTexImage2D', 'compressedTexSubImage2D', 'finish', 'flush',
    'getBufferParameter', 'getContextAttributes', 'getError', 'getExtension', 'getFramebufferAttachmentParameter',
    'getParameter', 'getRenderbufferParameter', 'getShaderPrecisionFormat', 'getSupportedExtensions',
    'getTexParameter', 'getVertexAttrib', 'getVertexAttribOffset', 'isContextLost', 'isEnabled', 'readPixels',
    'toDataURL', 'toTempFilePathSync'];

// The direct calls whose answer may name a buffer, texture, program, framebuffer or renderbuffer.
var WEBGL_OBJECT_ANSWERS = ['getParameter', 'getFramebufferAttachmentParameter', 'getVertexAttrib'];

// Synchronous batch questions about a handle, and their answer without one.
var WEBGL_ASK = {
    getActiveAttrib: null, getActiveUniform: null, getAttribLocation: null,
    getProgramInfoLog: null, getProgramParameter: null, getShaderInfoLog: null, getShaderParameter: null,
    getShaderSource: null, getUniform: null, getUniformLocation: null,
    isBuffer: false, isFramebuffer: false, isProgram: false, isRenderbuffer: false, isShader: false, isTexture: false,
    shaderSource: undefined
};

// Direct forms of calls that cannot be recorded as they are.
function originalsOf(proto, names) {
    var kept = {};
    for (var i = 0; i < names.length; i++) kept[names[i]] = proto[names[i]];
    return kept;
}

Recorder.prototype.installWebGL = function (proto) {
    var r = this, commands = this.commands.webgl, name;
    this.webglProto = proto;
    var original = originalsOf(proto, ['bufferData', 'bufferSubData', 'texImage2D', 'texSubImage2D',
        'uniform1fv', 'uniform2fv', 'uniform3fv', 'uniform4fv', 'uniform1iv', 'uniform2iv', 'uniform3iv', 'uniform4iv',
        'uniformMatrix2fv', 'uniformMatrix3fv', 'uniformMatrix4fv',
        'vertexAttrib1fv', 'vertexAttrib2fv', 'vertexAttrib3fv', 'vertexAttrib4fv', 'copyTexImage2DToCurrentTexture',
        'drawElements', 'vertexAttribPointer']
        .concat(WEBGL_DIRECT));
    function idOfCommand(method) { return commands[method].id; }

    for (name in commands) {
        if (WEBGL_OWN_FORMS.test(name)) continue;
        proto[name] = plainRecorder(r, commands[name].id, commands[name].operands,
                                    name === 'drawArrays' || name === 'drawElements', r.objectCheck(name));
    }
    // An offset past a stream word (or negative) is judged by the direct call, on its whole value.
    function offsetInWord(recorded, direct, offsetAt) {
        return function () {
            var offset = arguments[offsetAt];
            if (offset >= 0 && offset <= 0x7FFFFFFF) return recorded.apply(this, arguments);
            r.settle(this);
            return direct.apply(nativeOf(this), arguments);
        };
    }
    proto.drawElements = offsetInWord(proto.drawElements, original.drawElements, 3);
    proto.vertexAttribPointer = offsetInWord(proto.vertexAttribPointer, original.vertexAttribPointer, 5);
    proto.copyTexImage2DToCurrentTexture = copyRecorder(r, commands.copyTexImage2DToCurrentTexture,
                                                        original.copyTexImage2DToCurrentTexture);

    var bindBufferId = idOfCommand('bindBuffer'), checkBindBuffer = r.objectCheck('bindBuffer');
    proto.bindBuffer = function (target, buffer) {
        checkBindBuffer(target, buffer);
        r.begin(this, 3);
        r.u32[r.position++] = bindBufferId;
        r.u32[r.position++] = target;
        r.u32[r.position++] = idOf(buffer);
        if (buffer) r.held.push(buffer);
        this[BOUND_BUFFERS][target] = buffer ? buffer.batchObject : null;
    };

    var bindAttribLocationId = idOfCommand('bindAttribLocation'), checkBindAttrib = r.objectCheck('bindAttribLocation');
    // A name past 256 characters is refused whatever follows: one cut to 257 is refused alike and
    // always fits the buffer.
    var NAME_REFUSED_AT = 257;
    proto.bindAttribLocation = function (program, index, name) {
        checkBindAttrib(program);
        var text = String(name);
        if (text.length > NAME_REFUSED_AT) text = text.slice(0, NAME_REFUSED_AT);
        r.begin(this, 3 + stringWords(text));
        r.u32[r.position++] = bindAttribLocationId;
        r.u32[r.position++] = idOf(program);
        if (program) r.held.push(program);
        r.u32[r.position++] = index;
        r.position = utf8.encode(text, r.u8, r.position * 4) + 3 >> 2;
    };

    // The vector forms: a location or index, then the vector's elements as the table's letters say.
    Object.keys(commands).forEach(function (method) {
        var command = commands[method], operands = command.operands;
        if (/^(uniform\d[fi]v|vertexAttrib\dfv)$/.test(method)) {
            proto[method] = vectorRecorder(r, command.id, operands.length - 1, operands.charAt(1) === 'f',
                                           original[method], operands.charAt(0) === 'l', r.objectCheck(method));
        } else if (/^uniformMatrix\dfv$/.test(method)) {
            proto[method] = matrixRecorder(r, command.id, operands.length - 2, original[method], r.objectCheck(method));
        }
    });

    // The create forms: a new slot, then any further arguments (createShader's type) as integers. A
    // context the engine has lost makes none, as a browser's answers null.
    var isLost = original.isContextLost, createShaderDirect = proto.createShader;
    Object.keys(commands).filter(function (method) { return /^create\w+$/.test(method); }).forEach(function (method) {
        var id = commands[method].id, words = commands[method].operands.length + 1, marksBuffer = method === 'createBuffer';
        var interfaceName = 'WebGL' + method.slice('create'.length);
        var isShader = method === 'createShader';
        proto[method] = function (type) {
            if (isLost.call(nativeOf(this))) return null;
            // A type that is no shader's makes none, with the context's error.
            if (isShader && (type >>> 0) !== 0x8B30 && (type >>> 0) !== 0x8B31) {
                r.settle(this);
                return createShaderDirect.call(nativeOf(this), type);
            }
            r.begin(this, words);
            var handle = r.newSlot(interfaceName);
            r.held.push(handle);
            r.u32[r.position++] = id;
            r.u32[r.position++] = handle.batchId;
            for (var i = 2; i < words; i++) r.u32[r.position++] = arguments[i - 2];
            if (marksBuffer) r.drawSinceBufferFlush = true;
            return handle;
        };
    });
    Object.keys(commands).filter(function (method) { return /^delete\w+$/.test(method); }).forEach(function (method) {
        var id = commands[method].id, isBuffer = method === 'deleteBuffer', check = r.objectCheck(method);
        proto[method] = function (object) {
            check(object);
            // deleteX(null) writes slot 0, which the executor skips: a no-op, as WebGL has it.
            r.begin(this, 2);
            r.u32[r.position++] = id;
            r.u32[r.position++] = idOf(object);
            if (object) r.held.push(object);
            // A deleted buffer is bound nowhere in its context from now on.
            if (isBuffer && object) {
                var bound = this[BOUND_BUFFERS];
                for (var target in bound) if (bound[target] === object.batchObject) bound[target] = null;
            }
        };
    });

    WEBGL_DIRECT.forEach(function (method) {
        var direct = original[method];
        if (typeof direct !== 'function') return;
        var namesObjects = WEBGL_OBJECT_ANSWERS.indexOf(method) >= 0;
        proto[method] = function () {
            r.settle(this);
            var answer = direct.apply(nativeOf(this), arguments);
            return namesObjects ? r.handleOf(answer) : answer;
        };
    });

    Object.keys(WEBGL_ASK).forEach(function (method) {
        var none = WEBGL_ASK[method], check = r.objectCheck(method);
        var locates = method === 'getUniformLocation';
        proto[method] = function (handle, second) {
            check(handle, second);
            r.settle(this);
            if (!handle) return none;
            var answer = r.batch[method](handle.batchObject, second);
            if (locates && answer) r.issued.set(answer, 'WebGLUniformLocation');
            return answer;
        };
    });
    // The shaders as the page's handles.
    var checkAttached = r.objectCheck('getAttachedShaders');
    proto.getAttachedShaders = function (program) {
        checkAttached(program);
        r.settle(this);
        if (!program) return null;
        var shaders = r.batch.getAttachedShaders(program.batchObject);
        return shaders ? Array.prototype.map.call(shaders, function (shader) { return r.handleOf(shader); }) : shaders;
    };

    // An upload needs the buffer its context has bound now: the recorded binding is made at once
    // (the commands before it still run in order), unless a recorded draw must read the old data
    // first or no buffer is bound (one deleted since may still be in GL until its command runs):
    // then everything recorded runs first.
    function upload(direct) {
        return function (target) {
            r.select(this);
            var bound = this[BOUND_BUFFERS][target];
            if (r.drawSinceBufferFlush || !bound) {
                r.flush();
                r.drawSinceBufferFlush = false;
            } else {
                r.batch.bindBuffer(r.selected, target, bound);
            }
            return direct.apply(nativeOf(this), arguments);
        };
    }
    proto.bufferData = upload(original.bufferData);
    proto.bufferSubData = upload(original.bufferSubData);

    // The image forms: a canvas is read by the engine once its drawing has run, another object
    // with a copy of its own copies itself in the format and type asked, an image element is
    // recorded by its image id, pixel arrays go native.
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
            if (source && r.isContext(source.$context)) {
                r.flush();
                args[imageArgs - 1] = nativeOf(source.$context);
                return direct.apply(nativeOf(this), args);
            }
            if (source && typeof source[canvasCopy] === 'function') {
                var copyArgs = imageArgs === 6 ? [args[0], args[1], args[3], args[4]] : args.slice(0, 6);
                if (source[canvasCopy].apply(source, copyArgs)) return;
                // The direct upload lands in the texture bound now: the recorded bind runs first.
                r.flush();
                args[imageArgs - 1] = null;
                return direct.apply(nativeOf(this), args);
            }
            if (!source || !source.nativeImage) {
                // As a browser's: anything that is no picture throws and leaves the texture alone.
                if (!source || !r.isPixels(source))
                    throw new TypeError('Failed to execute \'' + method + '\': the source is not an image, a canvas or image data');
                // Pixels without an image (an ImageData and the like) go native as they are.
                r.flush();
                return direct.apply(nativeOf(this), args);
            }
            r.begin(this, imageArgs + 1);
            var at = r.position;
            r.u32[at++] = command;
            for (var i = 0; i < imageArgs - 1; i++) r.u32[at++] = args[i];
            r.u32[at++] = source.nativeImage.nativeId;
            r.position = at;
            r.held.push(source.nativeImage);
        };
    }
    proto.texImage2D = imageCall('texImage2D', commands.texImage2D.operands.length, commands.texImage2D.id,
                                 'copyTexImage2DToCurrentTexture');
    proto.texSubImage2D = imageCall('texSubImage2D', commands.texSubImage2D.operands.length, commands.texSubImage2D.id,
                                    'copyTexSubImage2DToCurrentTexture');
};

// ---- Canvas 2D

// The canvas 2D methods whose commands are written by a recorder of their own (the string
// commands are found by their operand letters); the others take the plain form.
var CANVAS_OWN_FORMS = /^(nativeDrawImage|nativeSetFillStyle)$/;

var CANVAS_DIRECT = ['nativeGetTextWidth', 'nativeGetTextMetrics', 'nativeGetImageData', 'toDataURL',
                     'toTempFilePathSync'];

Recorder.prototype.installCanvas2D = function (proto) {
    var r = this, flavour = this.flavour, commands = this.commands.canvas, name;
    this.canvasProto = proto;
    var original = originalsOf(proto, ['nativeSetFillStyle', 'nativeDrawImage', 'putImageData', 'fill', 'clip', 'clearRect',
        'copyTexImage2DToCurrentTexture', 'copyTexSubImage2DToCurrentTexture'].concat(CANVAS_DIRECT));
    function isText(method) { return /s$/.test(commands[method].operands); }

    for (name in commands) {
        if (isText(name)) original[name] = proto[name];
        else if (!CANVAS_OWN_FORMS.test(name)) proto[name] = plainRecorder(r, commands[name].id, commands[name].operands, false);
    }
    ['copyTexImage2DToCurrentTexture', 'copyTexSubImage2DToCurrentTexture'].forEach(function (method) {
        proto[method] = copyRecorder(r, commands[method], original[method]);
    });
    // The recorded fill and clip take the non-zero rule; the even-odd one is the engine's own
    // call, once the stream before it has run.
    ['fill', 'clip'].forEach(function (method) {
        var recorded = proto[method], direct = original[method];
        if (typeof direct !== 'function') return;
        proto[method] = function (rule) {
            if (rule !== 'evenodd') return recorded.call(this);
            r.settle(this);
            return direct.call(nativeOf(this), rule);
        };
    });

    // The stream's clearRect carries whole numbers; a clear at fractions is the engine's own call,
    // once the stream before it has run.
    var recordedClear = proto.clearRect, directClear = original.clearRect;
    if (typeof directClear === 'function') {
        proto.clearRect = function (x, y, width, height) {
            if ((x | 0) === x && (y | 0) === y && (width | 0) === width && (height | 0) === height)
                return recordedClear.apply(this, arguments);
            r.settle(this);
            return directClear.apply(nativeOf(this), arguments);
        };
    }

    // The text commands; a text too long for any buffer is drawn by the direct method.
    // Strings come last: a command with operands before its string is positioned (x, y floats).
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
    for (name in commands) {
        if (isText(name)) proto[name] = textCommand(commands[name].id, original[name], commands[name].operands.length > 1);
    }

    var drawImageId = commands.nativeDrawImage.id, fillStyleId = commands.nativeSetFillStyle.id;
    proto.nativeDrawImage = function (image) {
        var count = arguments.length;
        // Another canvas's context has no image id: drawn by the engine once the stream has run.
        if (image && image.nativeId === undefined) {
            r.settle(this);
            var args = Array.prototype.slice.call(arguments);
            args[0] = nativeOf(image);
            return original.nativeDrawImage.apply(nativeOf(this), args);
        }
        if (count !== 3 && count !== 5 && count !== 9) {
            r.select(this);
            return;
        }
        r.begin(this, count + 2);
        var at = r.position;
        r.u32[at++] = drawImageId;
        r.u32[at++] = count;
        r.u32[at++] = image.nativeId;
        for (var i = 1; i < count; i++) r.f32[at++] = arguments[i];
        r.position = at;
        r.held.push(image);
    };

    proto.nativeSetFillStyle = function (colour) {
        var count = arguments.length;
        if (count === 1) {
            r.begin(this, 2);
            r.u32[r.position++] = fillStyleId;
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

// The display-list writer: NativeDisplayObject turns the game library's property changes into the
// engine's display-list update stream, one buffer of words handed to nrUpdate when the library
// asks or when the buffer is full.
var fontParser = require('shared/font_parser');
var utf8 = require('shared/utf8');

var CAPACITY = 800000;  // words, the two header words included

var initialised = false;
var started = false;
var words = null;
var floats = null;
var bytes = null;
var pos = 2;
var count = 0;
var moduleCallbacks = [];
var lastTick = 0;
var customFiltersDone = {};

function initialise() {
    larch_native.nrInit();
    var buffer = new ArrayBuffer(CAPACITY * 4);
    words = new Int32Array(buffer);
    floats = new Float32Array(buffer);
    bytes = new Uint8Array(buffer);
    pos = 2;
    count = 0;
    initialised = true;
}

function handOver() {
    if (pos === 2) return;
    words[0] = count;
    words[1] = pos;
    count = 0;
    pos = 2;
    larch_native.nrUpdate(words.buffer);
}

// The first command written, or id read, starts the renderer, which binds the ids.
function ensureInitialised() {
    if (!initialised) initialise();
}

function updateNativeRender() {
    ensureInitialised();
    handOver();
}

// An object made before the native renderer starts has the native id -1 until nrInit binds it. An id
// is read to be written into a command, so reading one starts the renderer first: the id read is
// the one the object keeps (in $nid).
function boundId(holder, nativeObject) {
    var id = holder.$nid;
    if (id >= 0) return id;
    ensureInitialised();
    id = nativeObject ? nativeObject.nativeId : -1;
    holder.$nid = id;
    return id;
}
// The member `name` of target (a prototype or one object) as such an id; writing it keeps the value.
function defineBoundId(target, name, nativeOf) {
    Object.defineProperty(target, name, {
        configurable: true,
        enumerable: true,
        get: function () { return boundId(this, nativeOf(this)); },
        set: function (value) { this.$nid = value; }
    });
}

// Makes room for one command of k words and counts it; false (logged) for a command that could
// never fit, which is skipped whole rather than handed over cut short.
function begin(k) {
    if (!initialised || pos + k > CAPACITY) updateNativeRender();
    if (pos + k > CAPACITY) {
        console.error('native render: a command of ' + k + ' words does not fit the stream; skipped');
        return false;
    }
    ++count;
    return true;
}
function int(value) { words[pos++] = value; }
function float(value) { floats[pos++] = value; }
function flag(value) { words[pos++] = value ? 1 : 0; }
function stringWords(text) { return (utf8.length(text) + 4) >> 2; }
function string(text) {
    var size = stringWords(text);
    words.fill(0, pos, pos + size);
    utf8.encode(text, bytes, pos * 4);
    pos += size;
}
function text(value) { return value === undefined || value === null ? '' : String(value); }
// The element count of a list argument; 0 for anything that is not one.
function lengthOf(list) {
    var n = list !== null && list !== undefined ? list.length : 0;
    return typeof n === 'number' && n > 0 ? Math.floor(n) : 0;
}

function NativeDisplayObject(kind) {
    this.$obj = new larch_native.NrNode(kind);
    this.$nid = this.$obj.nativeId;
    this.$callbackMap = {};
}
var proto = NativeDisplayObject.prototype;
defineBoundId(proto, 'id', function (node) { return node.$obj; });

function defineSetters(table, write) {
    Object.keys(table).forEach(function (name) {
        var command = table[name];
        proto[name] = function (value) {
            if (!begin(3)) return;
            int(command);
            int(this.id);
            write(value);
        };
    });
}
defineSetters({
    setX: 101, setY: 102, setRotation: 103, setScaleX: 104, setScaleY: 105, setSkewX: 106, setSkewY: 107,
    setAlpha: 108, setWidth: 114, setHeight: 115, setAnchorOffsetX: 116, setAnchorOffsetY: 117, setZIndex: 176
}, float);
defineSetters({
    setVisible: 118, setCacheAsBitmap: 135, setIsTyping: 137, setSortableChildren: 178, setStopToParticle: 903
}, flag);
defineSetters({ setBlendMode: 126, setMask: 131, setTint: 179 }, int);

// Commands of n float operands after the node id; with n 0 the id alone.
[['setScale9Grid', 124, 4], ['setMatrix', 125, 6], ['setMaskRect', 127, 4], ['setScrollRect', 128, 4],
 ['setDrawRect', 156, 4], ['setDrawRoundRect', 157, 6], ['setDrawCircle', 158, 3], ['setDrawEllipse', 159, 4],
 ['setMoveTo', 160, 2], ['setLineTo', 161, 2], ['setCurveTo', 162, 4], ['setCubicCurveTo', 163, 6],
 ['setEndFill', 154, 0], ['setGraphicsClear', 165, 0], ['sortChildren', 177, 0]].forEach(function (row) {
    var command = row[1];
    var n = row[2];
    proto[row[0]] = function () {
        if (!begin(2 + n)) return;
        int(command);
        int(this.id);
        for (var i = 0; i < n; ++i) float(arguments[i]);
    };
});

function writeInts(command, values) {
    if (!begin(1 + values.length)) return;
    int(command);
    for (var i = 0; i < values.length; ++i) int(values[i]);
}
proto.removeChild = function (childId) { writeInts(2, [this.id, childId]); };
proto.addChildAt = function (childId, index) { writeInts(3, [this.id, childId, index]); };
proto.swapChild = function (i, j) { writeInts(4, [this.id, i, j]); };
proto.setChildrenSortMode = function (mode) {
    writeInts(5, [this.id, mode === 'increaseY' ? 1 : mode === 'decreaseY' ? 2 : 0]);
};
proto.setBitmapFillMode = function (mode) {
    writeInts(150, [this.id, mode === 'repeat' ? 1 : mode === 'clip' ? 2 : 0]);
};

// command, node id, count, the values as floats.
function writeFloatList(command, id, values) {
    var n = lengthOf(values);
    if (!begin(3 + n)) return;
    int(command);
    int(id);
    int(n);
    for (var i = 0; i < n; ++i) float(values[i]);
}
proto.setDataToMesh = function (vertices, indices, uvs) {
    writeFloatList(144, this.id, vertices);
    writeFloatList(146, this.id, indices);
    writeFloatList(145, this.id, uvs);
};
proto.setParticleConfig = function (values) { writeFloatList(901, this.id, values); };
proto.setStartToParticle = function (values) { writeFloatList(904, this.id, values); };

proto.setFilters = function (filters) {
    var ids = [];
    var n = Array.isArray(filters) ? filters.length : 0;
    for (var i = 0; i < n; ++i) {
        var filter = filters[i];
        if (filter && filter.type === 'blur') {
            if (filter.$blurX) ids.push(filter.blurXFilter.$id);
            if (filter.$blurY) ids.push(filter.blurYFilter.$id);
        } else if (filter) {
            ids.push(filter.$id);
        }
    }
    if (!begin(3 + ids.length)) return;
    int(134);
    int(this.id);
    int(ids.length);
    for (var j = 0; j < ids.length; ++j) int(ids[j]);
};

proto.setBeginFill = function (colour, alpha) {
    if (!begin(4)) return;
    int(152);
    int(this.id);
    int(colour);
    float(alpha === undefined ? 1 : alpha);
};
proto.setBeginGradientFill = function (type, colours, alphas, ratios, matrix) {
    var n = lengthOf(colours);
    if (!begin(10 + 2 * n)) return;
    var m = matrix || {};
    int(153);
    int(this.id);
    int(type === 'linear' ? 0 : 1);
    int(n);
    float(819.2 * m.a);
    float(819.2 * m.b);
    float(819.2 * m.c);
    float(819.2 * m.d);
    float(m.tx);
    float(m.ty);
    for (var i = 0; i < n; ++i) {
        float(ratios[i] / 255);
        int(((colours[i] & 0xFFFFFF) << 8) | ((255 * alphas[i]) & 0xFF));
    }
};
proto.setLineStyle = function (thickness, colour, alpha) {
    if (!begin(5)) return;
    int(155);
    int(this.id);
    int(typeof thickness === 'number' && thickness > 0 ? thickness : 0);
    int(colour === undefined ? 0 : colour);
    float(alpha === undefined ? 1 : alpha);
};
proto.setDrawArc = function (x, y, radius, start, end, anticlockwise) {
    if (!begin(8)) return;
    int(164);
    int(this.id);
    float(x);
    float(y);
    float(radius);
    float(start);
    float(end);
    flag(anticlockwise);
};

// Text properties: 151, id, data word count, property, data words.
function textHeader(id, property, dataWords) {
    if (!begin(4 + dataWords)) return false;
    int(151);
    int(id);
    int(dataWords);
    int(property);
    return true;
}
function defineTextSetters(table, write) {
    Object.keys(table).forEach(function (name) {
        var property = table[name];
        proto[name] = function (value) {
            if (textHeader(this.id, property, 1)) write(value);
        };
    });
}
function notNumberAsMinusOne(value) {
    float(typeof value === 'number' && value === value ? value : -1);
}
function choice(names) {
    return function (value) {
        var at = names.indexOf(value);
        int(at < 0 ? 0 : at);
    };
}
defineTextSetters({ setFontSize: 0, setStroke: 18 }, float);
defineTextSetters({ setLineSpacing: 1, setTextColor: 2, setMaxChars: 15, setStrokeColor: 17, setScrollV: 19,
    setBorderColor: 23, setBackgroundColor: 25 }, int);
defineTextSetters({ setTextFieldWidth: 3, setTextFieldHeight: 4 }, notNumberAsMinusOne);
defineTextSetters({ setBold: 11, setItalic: 12, setWordWrap: 13, setMultiline: 21, setBorder: 22,
    setBackground: 24 }, flag);
defineTextSetters({ setTextAlign: 8 }, choice(['left', 'right', 'center', 'justify', 'contentJustify']));
defineTextSetters({ setVerticalAlign: 9 }, choice(['top', 'bottom', 'middle', 'justify', 'contentJustify']));
defineTextSetters({ setType: 16 }, function (value) { int(value === 'input' ? 1 : 0); });
defineTextSetters({ setInputType: 26 }, function (value) {
    int(value === 'tel' ? 1 : value === 'password' ? 2 : 0);
});
function writeTextString(id, property, value) {
    var s = text(value);
    if (textHeader(id, property, stringWords(s))) string(s);
}
proto.setFontFamily = function (value) {
    var family = value ? fontParser.familyText(value) : '';
    if (!family) return;
    writeTextString(this.id, 7, family);
};
proto.setText = function (value) {
    writeTextString(this.id, 10, value);
};

function triState(value) {
    if (value === 1 || value === true) return 1;
    if (value === 0 || value === false) return 0;
    return -1;
}
function orMinusOne(value) { return value === undefined || value === null ? -1 : value; }
proto.setTextFlow = function (elements) {
    var n = lengthOf(elements);
    var dataWords = 1;
    var parts = [];
    for (var i = 0; i < n; ++i) {
        var element = elements[i] || {};
        var style = element.style;
        var part = { style: style, text: text(element.text), family: '' };
        dataWords += 1 + stringWords(part.text);
        if (style) {
            part.family = fontParser.familyText(text(style.fontFamily));
            dataWords += 7 + stringWords(part.family);
        }
        parts.push(part);
    }
    if (!textHeader(this.id, 27, dataWords)) return;
    int(n);
    for (var j = 0; j < parts.length; ++j) {
        var s = parts[j].style;
        if (s) {
            int(1);
            int(orMinusOne(s.textColor));
            int(orMinusOne(s.strokeColor));
            float(orMinusOne(s.size));
            float(orMinusOne(s.stroke));
            int(triState(s.bold));
            int(triState(s.italic));
            int(s.underline ? 1 : 0);
            string(parts[j].family);
        } else {
            int(0);
        }
        string(parts[j].text);
    }
};

// Texture commands: the bitmap values (167) when the texture has them, then the command.
function textureCommand(node, command, texture, withGrid) {
    if (texture && NativeDisplayObject.setValuesToNativeBitmapData(texture, node.id)) {
        writeInts(command, [node.id, texture.bitmapData.$nativeBitmapData.$id]);
        var grid = withGrid ? texture.scale9Grid : null;
        if (grid) node.setScale9Grid(grid.x, grid.y, grid.width, grid.height);
    } else {
        writeInts(command, [node.id, 0]);
    }
}
proto.setTexture = function (texture) { textureCommand(this, 168, texture, true); };
proto.setBitmapDataToMesh = function (texture) { textureCommand(this, 169, texture, false); };
proto.setBitmapDataToParticle = function (texture) { textureCommand(this, 170, texture, false); };
proto.setDataToBitmapNode = function (ignored, texture, data) {
    var bitmapId = 0;
    if (texture && NativeDisplayObject.setValuesToNativeBitmapData(texture, this.id)) {
        bitmapId = texture.bitmapData.$nativeBitmapData.$id;
    }
    var n = lengthOf(data);
    if (!begin(4 + n)) return;
    int(171);
    int(this.id);
    int(bitmapId);
    int(n / 10);
    for (var i = 0; i < n; ++i) float(data[i]);
};

proto.setCustomData = function () {
    console.warn('粒子库版本过低，在原生渲染加速中不能播放，请升级粒子库版本');
};
proto.addCallBack = function () {};

NativeDisplayObject.createFilter = function (filter) {
    filter.$obj = new larch_native.NativeFilter();
    defineBoundId(filter, '$id', function (owner) { return owner.$obj; });
};
NativeDisplayObject.setFilterPadding = function (filterId, a, b, c, d) {
    if (!begin(6)) return;
    int(136);
    int(filterId);
    float(a);
    float(b);
    float(c);
    float(d);
};
NativeDisplayObject.setSourceToNativeBitmapData = function (bitmapData, source) {
    ensureInitialised();
    var kind;
    var id;
    if (!source) {
        writeInts(166, [bitmapData.$id, -1]);
        return;
    }
    if (source.$nrImageId !== undefined && source.$nrImageId !== null) {
        kind = 0;
        id = source.$nrImageId;
    } else if (source.$nrRenderTextureId !== undefined && source.$nrRenderTextureId !== null) {
        kind = 1;
        id = source.$nrRenderTextureId;
    } else if (source.pvrtcData) {
        kind = 2;
        id = larch_native.nrAddCustomImageData(source.pvrtcData, source.width, source.height,
                                               source.mipmapsCount, source.format);
    } else {
        window.larch.error('-----bitmapData source error-----');
        return;
    }
    writeInts(166, [bitmapData.$id, kind, id]);
};
NativeDisplayObject.setValuesToNativeBitmapData = function (texture, nodeId) {
    var bitmapData = texture.bitmapData;
    if (!bitmapData || !bitmapData.source) return false;
    if (!begin(13)) return false;
    int(167);
    int(nodeId);
    float(texture.$bitmapX);
    float(texture.$bitmapY);
    float(texture.$bitmapWidth);
    float(texture.$bitmapHeight);
    float(texture.$offsetX);
    float(texture.$offsetY);
    float(texture.$getTextureWidth());
    float(texture.$getTextureHeight());
    float(texture.$sourceWidth);
    float(texture.$sourceHeight);
    flag(texture.$rotated);
    return true;
};
NativeDisplayObject.disposeNativeBitmapData = function (bitmapData) {
    writeInts(172, [bitmapData.$id]);
};
NativeDisplayObject.disposeTextData = function (textField) {
    writeInts(149, [textField.$nativeDisplayObject.id]);
};
NativeDisplayObject.disposeGraphicData = function (graphics) {
    writeInts(148, [graphics.$targetDisplay.$nativeDisplayObject.id]);
};

// The floats of one uniform value: number -> [v]; array -> its elements; other values -> none.
function uniformFloats(value) {
    if (typeof value === 'number') return [value];
    if (Array.isArray(value)) return value;
    return null;
}
function writeUniform(filterId, index, value) {
    var values = uniformFloats(value);
    if (!values) return;
    if (!begin(4 + values.length)) return;
    int(173);
    int(filterId);
    int(index);
    int(values.length);
    for (var i = 0; i < values.length; ++i) float(values[i]);
}
function elementAccessors(filter, name, index) {
    var array = filter.$uniforms[name];
    var view = {};
    Object.keys(array).forEach(function (element) {
        Object.defineProperty(view, element, {
            enumerable: true,
            get: function () { return array[element]; },
            set: function (value) {
                array[element] = value;
                writeUniform(filter.$id, index, array);
            }
        });
    });
    return view;
}
// filter.uniforms becomes a view whose writes reach the native filter.
function bindUniforms(filter) {
    var uniforms = {};
    Object.keys(filter.$uniforms).forEach(function (name, index) {
        Object.defineProperty(uniforms, name, {
            enumerable: true,
            get: function () {
                var value = filter.$uniforms[name];
                return Array.isArray(value) ? elementAccessors(filter, name, index) : value;
            },
            set: function (value) {
                filter.$uniforms[name] = value;
                writeUniform(filter.$id, index, value);
            }
        });
    });
    filter.uniforms = uniforms;
}
function uniformValues(all) {
    var values = [];
    Object.keys(all).forEach(function (name) {
        var value = all[name];
        if (typeof value === 'number') {
            values.push(1, value);
        } else if (Array.isArray(value)) {
            values.push(value.length);
            for (var i = 0; i < value.length; ++i) values.push(value[i]);
        } else if (value !== null && typeof value === 'object') {
            var present = ['x', 'y', 'z', 'w'].filter(function (c) {
                return value[c] !== null && value[c] !== undefined;
            });
            values.push(present.length);
            present.forEach(function (c) { values.push(value[c]); });
        }
    });
    return values;
}
var filterKinds = { custom: 4, colorTransform: 1, blur: 2, glow: 3 };
NativeDisplayObject.setDataToFilter = function (filter) {
    var kind = Object.prototype.hasOwnProperty.call(filterKinds, filter.type) ? filterKinds[filter.type] : 0;
    var vertex = '';
    var fragment = '';
    var all = filter.$uniforms || {};
    if (kind === 4) {
        if (customFiltersDone[filter.$id]) return;
        customFiltersDone[filter.$id] = true;
        bindUniforms(filter);
        vertex = text(filter.$vertexSrc);
        fragment = text(filter.$fragmentSrc);
    }
    var names = Object.keys(all).map(function (name) { return name + ' '; }).join('');
    if (begin(3 + stringWords(vertex) + stringWords(fragment) + stringWords(names))) {
        int(174);
        int(filter.$id);
        int(kind);
        string(vertex);
        string(fragment);
        string(names);
    }
    writeFloatList(175, filter.$id, uniformValues(all));
};

function NativeRenderSurface(webGLRenderBuffer, width, height, isRoot) {
    this.$webGLRenderBuffer = webGLRenderBuffer;
    this.width = width || 1;
    this.height = height || 1;
    this.$isRoot = isRoot || false;
    if (this.$isRoot) {
        this.$nid = 0;
    } else {
        this.$nativeBuffer = new larch_native.NativeRenderBuffer(this.width, this.height);
        this.$nid = this.$nativeBuffer.nativeId;
    }
}
defineBoundId(NativeRenderSurface.prototype, '$nrRenderTextureId', function (surface) { return surface.$nativeBuffer; });
NativeRenderSurface.prototype.resize = function (width, height) {
    this.width = width;
    this.height = height;
};

function initNativeRender() {
    if (started) return;
    started = true;
    ensureInitialised();
    var larch = window.larch;
    lastTick = larch.getTimer();
    for (var i = 0; i < moduleCallbacks.length; ++i) {
        var entry = moduleCallbacks[i];
        if (entry && typeof entry.callback === 'function') entry.callback.call(entry.thisObject);
    }
    larch.startTick(function (time) {
        var elapsed = time - lastTick;
        lastTick = time;
        larch_native.nrUpdateCallbackList(elapsed);
        return false;
    }, null);
}

function activateBuffer(buffer) {
    if (buffer) {
        larch_native.nrActiveBuffer(buffer.surface.$nrRenderTextureId, buffer.width, buffer.height);
    } else {
        var root = larch_native.rootWebGLBuffer;
        larch_native.nrActiveBuffer(0, root.width, root.height);
    }
}

// The canvas set-up asks this: a WebGL context made after the first initialisation is not
// attached to the screen.
exports.isInitialised = function () { return initialised; };
exports.install = function (window) {
    if (window.nativeRender !== true) return;
    var native = window.larch_native;
    native.forHitTest = false;
    native.addModuleCallback = function (callback, thisObject) {
        moduleCallbacks.push({ callback: callback, thisObject: thisObject });
    };
    native.initNativeRender = initNativeRender;
    native.updateNativeRender = updateNativeRender;
    native.activateBuffer = activateBuffer;
    native.nrABIVersion = 5;
    native.nrMinLarchVersion = '5.2.14';
    native.nrParticleABIVersion = 1;
    if (typeof native.NativeBitmapData === 'function') {
        var bitmapData = native.NativeBitmapData.prototype;
        bitmapData.$init = function () { this.$nid = this.nativeId; };
        // Undefined until $init.
        Object.defineProperty(bitmapData, '$id', {
            configurable: true,
            enumerable: true,
            get: function () { return this.$nid === undefined ? undefined : boundId(this, this); },
            set: function (value) { this.$nid = value; }
        });
    }
    native.NativeRenderSurface = NativeRenderSurface;
    native.NativeDisplayObject = NativeDisplayObject;
    native.nrCreateArmatureDisplay = function () { return new NativeDisplayObject(14); };
};

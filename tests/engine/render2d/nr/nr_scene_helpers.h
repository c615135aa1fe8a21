// Script helpers over the stream prelude for scenes built through the nr functions: nodes kept
// alive by the script, placement, graphics, bitmaps, text properties and filters.
#pragma once

namespace larch {

// Each builder sends what it wrote so no stream outgrows its buffer.
inline constexpr char kSceneHelpers[] = R"(
var keep = [];
var childCount = {};
function node(kind) { var n = new nr.NrNode(kind); keep.push(n); return n.nativeId; }
function add(parent, child) { childCount[parent] = childCount[parent] || 0; i(3); i(parent); i(child); i(childCount[parent]++); send(); }
function place(id, x, y) { i(101); i(id); f(x); i(102); i(id); f(y); send(); }
function scale(id, s) { i(104); i(id); f(s); i(105); i(id); f(s); send(); }
function child(parent, kind, x, y) { var id = node(kind); add(parent, id); place(id, x, y); return id; }
function fill(g, color, alpha) { i(152); i(g); i(color); f(alpha === undefined ? 1 : alpha); }
// A graphics is drawn anew into its texture only when asked.
function endFill(g) { i(154); i(g); i(148); i(g); send(); }
function rect(g, x, y, w, h) { i(156); i(g); f(x); f(y); f(w); f(h); }
function roundRect(g, x, y, w, h, e) { i(157); i(g); f(x); f(y); f(w); f(h); f(e); f(e); }
function circle(g, x, y, r) { i(158); i(g); f(x); f(y); f(r); }
function lineStyle(g, thickness, color) { i(155); i(g); i(thickness); i(color); f(1); }
function region(id, sx, sy, sw, sh, tw, th) {
    i(167); i(id); f(sx); f(sy); f(sw); f(sh); f(0); f(0); f(sw); f(sh); f(tw); f(th); f(0); send();
}
function bitmap(parent, data, x, y, s) {
    var id = child(parent, 1, x, y);
    i(168); i(id); i(data); send();
    region(id, 0, 0, 64, 64, 64, 64);
    if (s !== undefined) scale(id, s);
    return id;
}
// A string as NUL-ended UTF-8 in whole words.
function packString(text) {
    var utf8 = unescape(encodeURIComponent(text));
    var bytes = new Uint8Array((Math.floor(utf8.length / 4) + 1) * 4);
    for (var k = 0; k < utf8.length; ++k) bytes[k] = utf8.charCodeAt(k);
    return Array.prototype.slice.call(new Int32Array(bytes.buffer));
}
function textProp(id, prop, words) { i(151); i(id); i(words.length); i(prop); words.forEach(i); send(); }
function floatWord(v) { return new Int32Array(new Float32Array([v]).buffer)[0]; }
var filters = [];
function filter(kind, names, data, padding) {
    var made = new nr.NativeFilter();
    filters.push(made);
    i(174); i(made.nativeId); i(kind); i(0); i(0); i(0); send();
    made.setFilterData('', '', names);
    i(175); i(made.nativeId); i(data.length); data.forEach(f);
    if (padding) { i(136); i(made.nativeId); f(padding); f(padding); f(padding); f(padding); }
    send();
    return made.nativeId;
}
function setFilters(id, ids) { i(134); i(id); i(ids.length); ids.forEach(i); send(); }
)";

// Makers of a node of each type at (x, y), 16 pixels square in green (a text field: red glyphs);
// `tile` is bitmap data of 64 x 64 green pixels.
inline constexpr char kNodeMakers[] = R"(
function floatList(command, id, values) { i(command); i(id); i(values.length); values.forEach(f); send(); }
function square(g) { fill(g, 0x00FF00); rect(g, 0, 0, 16, 16); endFill(g); }
var makers = {
    bitmap: function (parent, x, y, tile) { bitmap(parent, tile, x, y, 0.25); },
    graphics: function (parent, x, y) { square(child(parent, 8, x, y)); },
    sprite: function (parent, x, y) { square(child(parent, 9, x, y)); },
    container: function (parent, x, y) { square(child(child(parent, 0, x, y), 8, 0, 0)); },
    cachedBoundsContainer: function (parent, x, y) { square(child(child(parent, 14, x, y), 8, 0, 0)); },
    particles: function (parent, x, y, tile) {
        var id = child(parent, 10, x + 8, y + 8);
        i(170); i(id); i(tile); send();
        region(id, 0, 0, 16, 16, 64, 64);
        // One particle at once, still, 16 pixels wide, living long.
        startParticles(id, [3, 1, 10, 1000, 14, 16, 16, 16, 26, 1, 28, 1, 35, 1]);
    },
    bitmapBatch: function (parent, x, y, tile) {
        var id = child(parent, 11, x, y);
        i(171); i(id); i(tile); i(1); [0, 0, 16, 16, 0, 0, 16, 16, 64, 64].forEach(f); send();
    },
    mesh: function (parent, x, y, tile) {
        var id = child(parent, 12, x, y);
        i(169); i(id); i(tile); send();
        region(id, 0, 0, 16, 16, 64, 64);
        floatList(144, id, [0, 0, 16, 0, 16, 16, 0, 16]);
        floatList(145, id, [0, 0, 1, 0, 1, 1, 0, 1]);
        floatList(146, id, [0, 1, 2, 0, 2, 3]);
    },
    textField: function (parent, x, y) {
        var id = child(parent, 7, x, y);
        textProp(id, 0, [floatWord(20)]);
        textProp(id, 2, [0xFF0000]);
        textProp(id, 3, [floatWord(60)]);
        textProp(id, 10, packString('WWW'));
    }
};
)";

}  // namespace larch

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

}  // namespace larch

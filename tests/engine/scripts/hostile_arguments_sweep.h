// Calling every method a script can reach with extreme values: the script that walks the objects
// from seeds (and the objects their methods answer, one of each class), and the process's peak
// resident memory around it.
#pragma once

#include "engine/core/script/script_convert.h"

#include <JavaScriptCore/JavaScript.h>

#include <cstddef>
#include <fstream>
#include <string>

namespace larch::playertest {

// Defines hostileSweep(seeds, skip): each seed is [name, object]; every function reached on an
// object's prototype chain, above the script engine's own prototypes, is called once with no
// arguments, then with each value of HOSTILE in each position up to its arity (ARITY for the
// engine's functions, which do not declare one) with the others 1, and with an option object whose
// every member is one of the values; every setter is given each value and then its old one.
// Objects that calls answer are swept too, one per prototype. An object is named by its class, or
// by its seed's name when it is a plain object or a function. `skip` holds "name.member" or
// "*.member" entries that block, wait or leave the page. Answers the "name.member" lines swept;
// exceptions are the page's business and are caught.
inline constexpr const char* kHostileSweepScript = R"JS(
var HOSTILE_GLOBAL = this;
var HOSTILE = [NaN, Infinity, -Infinity, -1, 2147483647, -2147483648, 9007199254740992,
               new Array((1 << 20) + 1).join('x'), undefined, null, {}, function () {}];
var HOSTILE_OPTIONS = HOSTILE.map(function (value) {
  return new Proxy({}, { get: function () { return value; }, has: function () { return true; } });
});
// The engine's functions take no more than this, but for the few named here.
var HOSTILE_ARITY = 5;
var HOSTILE_LONG = { texImage2D: 9, texSubImage2D: 9, copyTexImage2D: 8, copyTexSubImage2D: 8, readPixels: 7,
                     compressedTexImage2D: 7, compressedTexSubImage2D: 8, vertexAttribPointer: 6,
                     drawImage: 9, nativeDrawImage: 9, putImageData: 7, nativePutImageData: 9,
                     toTempFilePathSync: 8, bezierCurveTo: 6, transform: 6, setTransform: 6,
                     createRadialGradient: 6, arc: 6, arcTo: 5, ellipse: 8 };
// The prototypes of the script engine's own classes, and of their iterators: not swept.
function hostileBuiltinPrototypes(global, builtins) {
  var protos = [Object.getPrototypeOf(Object.getPrototypeOf([][Symbol.iterator]()))];
  builtins.forEach(function (name) {
    var value = global[name];
    if (typeof value === 'function' && value.prototype) protos.push(value.prototype);
  });
  return protos;
}
// [name, value] of each member of the global object not in `builtins`, and an instance of each
// constructor whose prototype has members.
function hostileGlobalSeeds(global, builtins) {
  var seeds = [];
  Object.getOwnPropertyNames(global).forEach(function (name) {
    if (builtins.indexOf(name) >= 0 || /^hostile|^HOSTILE/.test(name)) return;
    var value;
    try { value = global[name]; } catch (e) { return; }
    if (typeof value === 'function') {
      seeds.push([name, value]);
      if (value.prototype && Object.getOwnPropertyNames(value.prototype).length > 1) {
        try { seeds.push(['new ' + name, new value()]); } catch (e) {}
      }
    } else if (value && typeof value === 'object' && value !== global) {
      seeds.push([name, value]);
    }
  });
  return seeds;
}
function hostileSweep(seeds, skip, builtinPrototypes) {
  var swept = [], sweptPrototypes = builtinPrototypes.slice(), queue = seeds.slice(), called = [];
  function skipped(name, member) { return skip.indexOf(name + '.' + member) >= 0 || skip.indexOf('*.' + member) >= 0; }
  function note(result) {
    if (result === null || (typeof result !== 'object' && typeof result !== 'function')) return;
    var proto = Object.getPrototypeOf(result);
    if (proto === null || sweptPrototypes.indexOf(proto) >= 0 || queue.length > 400) return;
    sweptPrototypes.push(proto);
    queue.push(['answer', result]);
  }
  function call(fn, self, args) {
    try { note(fn.apply(self, args)); } catch (e) {}
  }
  while (queue.length) {
    var seed = queue.shift(), object = seed[1];
    // The global object's members are seeds of their own; the engine's are not swept.
    if (swept.indexOf(object) >= 0 || object === HOSTILE_GLOBAL) continue;
    swept.push(object);
    var name = seed[0];
    try {
      var cls = typeof object === 'object' && object.constructor !== Object && object.constructor;
      if (cls && typeof cls.name === 'string' && cls.name) name = cls.name;
    } catch (e) {}
    var members = [], seen = {};
    // An object whose members cannot be listed is swept as far as they could.
    try {
      for (var o = object; o && builtinPrototypes.indexOf(o) < 0; o = Object.getPrototypeOf(o)) {
        Object.getOwnPropertyNames(o).forEach(function (member) {
          if (seen[member] || member === 'constructor' || member === 'caller' || member === 'arguments') return;
          seen[member] = true;
          var d = Object.getOwnPropertyDescriptor(o, member);
          if (d && !skipped(name, member)) members.push([member, d]);
        });
      }
    } catch (e) {}
    members.forEach(function (m) {
      var member = m[0], d = m[1];
      if (typeof HOSTILE_TRACE === 'function') HOSTILE_TRACE(name + '.' + member);
      // A member behind a getter is read once, as a caller reads it: a function there is a method.
      if (d.get) {
        var read;
        try { read = object[member]; } catch (e) {}
        if (typeof read === 'function' || !d.set) d = { value: read };
      }
      if (typeof d.value === 'function') {
        called.push(name + '.' + member);
        call(d.value, object, []);
        var arity = Math.max(d.value.length, HOSTILE_LONG[member] || 0) || HOSTILE_ARITY;
        for (var p = 0; p < arity; ++p) {
          HOSTILE.forEach(function (value) {
            var args = [];
            for (var i = 0; i < p; ++i) args.push(1);
            args.push(value);
            call(d.value, object, args);
          });
        }
        HOSTILE_OPTIONS.forEach(function (value) { call(d.value, object, [value]); });
      } else if (d.set) {
        called.push(name + '.' + member + '=');
        var old;
        try { old = object[member]; } catch (e) {}
        HOSTILE.forEach(function (value) { try { object[member] = value; } catch (e) {} });
        try { object[member] = old; } catch (e) {}
      } else if (d.value && typeof d.value === 'object') {
        note(d.value);
      }
    });
  }
  return called;
}
)JS";

// The names the script engine itself puts on a fresh global object, comma separated: what is left
// on a page's global object was put there by the engine or the adapter.
inline std::string builtinGlobalNames() {
    JSGlobalContextRef ctx = JSGlobalContextCreate(nullptr);
    JSStringRef source = JSStringCreateWithUTF8CString("Object.getOwnPropertyNames(this).join()");
    JSValueRef value = JSEvaluateScript(ctx, source, nullptr, nullptr, 1, nullptr);
    JSStringRelease(source);
    const std::string names = jsc::toStdString(ctx, value);
    JSGlobalContextRelease(ctx);
    return names;
}

// The process's resident memory ("VmRSS") or its peak since the last reset ("VmHWM"), in bytes.
inline size_t residentBytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0) return std::stoull(line.substr(field.size() + 1)) * 1024;
    return 0;
}

// Starts a new peak: from now VmHWM counts from the present resident memory.
inline void resetResidentPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

}  // namespace larch::playertest

// Calling every method a script can reach with extreme values: the script that walks the objects
// from seeds (and the objects their methods answer, one of each class), and the process's peak
// resident memory around it.
#pragma once

#include "engine/core/script/script_convert.h"

#include <JavaScriptCore/JavaScript.h>

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/common_interface_defs.h>
#define LARCH_HOSTILE_SANITIZED 1
#endif
#endif

namespace larch::playertest {

// Defines HostileSweep(seeds, skip, builtinPrototypes): each seed is [name, object]; every function
// reached on an
// object's prototype chain, above the script engine's own prototypes, is called once with no
// arguments, then with each value of HOSTILE in each position up to its arity (ARITY for the
// engine's functions, which do not declare one) with the others 1, and with an option object whose
// every member is one of the values; every setter is given each value and then its old one.
// Objects that calls answer are swept too, one per prototype. An object is named by its class, or
// by its seed's name when it is a plain object or a function. `skip` holds "name.member" or
// "*.member" entries that block, wait or leave the page. pick() names the member sweep() calls
// next, one member a call, so that a driver can run frames between them and name the member a
// fault comes from; `called` holds the "name.member" lines swept. Exceptions are the page's
// business and are caught.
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
// [name, value] of each member of the global object not in `builtins`, an instance of each
// constructor whose prototype has members, and ['window', global, names] for the members
// themselves.
function hostileGlobalSeeds(global, builtins) {
  var own = Object.getOwnPropertyNames(global).filter(function (name) {
    return builtins.indexOf(name) < 0 && !/^hostile|^HOSTILE/.test(name);
  });
  var seeds = [['window', global, own]];
  own.forEach(function (name) {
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
function HostileSweep(seeds, skip, builtinPrototypes) {
  this.called = [];
  this.skip = skip;
  this.builtinPrototypes = builtinPrototypes;
  this.sweptPrototypes = builtinPrototypes.slice();
  this.swept = [];
  this.queue = seeds.slice();
  this.object = null;
  this.name = '';
  this.members = [];
}
HostileSweep.prototype.note = function (result) {
  if (result === null || (typeof result !== 'object' && typeof result !== 'function')) return;
  var proto = Object.getPrototypeOf(result);
  if (proto === null || this.sweptPrototypes.indexOf(proto) >= 0 || this.queue.length > 400) return;
  this.sweptPrototypes.push(proto);
  this.queue.push(['answer', result]);
};
HostileSweep.prototype.call = function (fn, self, args) {
  try { this.note(fn.apply(self, args)); } catch (e) {}
};
// The members of the next object in the queue, as far as they can be listed.
HostileSweep.prototype.open = function (seed) {
  var object = seed[1], skip = this.skip, builtinPrototypes = this.builtinPrototypes;
  // The global object is swept only for the members its seed lists: the engine's are not swept.
  if (this.swept.indexOf(object) >= 0 || (object === HOSTILE_GLOBAL && !seed[2])) return;
  this.swept.push(object);
  var name = seed[0];
  if (seed[2]) {
    this.object = object;
    this.name = name;
    this.members = seed[2].map(function (member) { return [member, Object.getOwnPropertyDescriptor(object, member)]; })
        .filter(function (m) { return m[1] && skip.indexOf(name + '.' + m[0]) < 0 && skip.indexOf('*.' + m[0]) < 0; });
    return;
  }
  try {
    var cls = typeof object === 'object' && object.constructor !== Object && object.constructor;
    if (cls && typeof cls.name === 'string' && cls.name) name = cls.name;
  } catch (e) {}
  var members = [], seen = {};
  try {
    for (var o = object; o && builtinPrototypes.indexOf(o) < 0; o = Object.getPrototypeOf(o)) {
      Object.getOwnPropertyNames(o).forEach(function (member) {
        if (seen[member] || member === 'constructor' || member === 'caller' || member === 'arguments') return;
        seen[member] = true;
        var d = Object.getOwnPropertyDescriptor(o, member);
        if (d && skip.indexOf(name + '.' + member) < 0 && skip.indexOf('*.' + member) < 0) members.push([member, d]);
      });
    }
  } catch (e) {}
  this.object = object;
  this.name = name;
  this.members = members;
};
// The "name.member" that sweep() calls next, or '' when every object is done.
HostileSweep.prototype.pick = function () {
  while (!this.members.length) {
    if (!this.queue.length) return '';
    this.open(this.queue.shift());
  }
  return this.name + '.' + this.members[0][0];
};
HostileSweep.prototype.sweep = function () {
  if (!this.pick()) return;
  var self = this, object = this.object, m = this.members.shift(), member = m[0], d = m[1];
  // A member behind a getter is read once, as a caller reads it: a function there is a method.
  if (d.get) {
    var read;
    try { read = object[member]; } catch (e) {}
    if (typeof read === 'function' || !d.set) d = { value: read };
  }
  if (typeof d.value === 'function') {
    this.called.push(this.name + '.' + member);
    this.call(d.value, object, []);
    var arity = Math.max(d.value.length, HOSTILE_LONG[member] || 0) || HOSTILE_ARITY;
    for (var p = 0; p < arity; ++p) {
      HOSTILE.forEach(function (value) {
        var args = [];
        for (var i = 0; i < p; ++i) args.push(1);
        args.push(value);
        self.call(d.value, object, args);
      });
    }
    HOSTILE_OPTIONS.forEach(function (value) { self.call(d.value, object, [value]); });
  } else if (d.set) {
    this.called.push(this.name + '.' + member + '=');
    var old;
    try { old = object[member]; } catch (e) {}
    HOSTILE.forEach(function (value) { try { object[member] = value; } catch (e) {} });
    try { object[member] = old; } catch (e) {}
  } else if (d.value && typeof d.value === 'object') {
    this.note(d.value);
  }
};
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

// The member being swept, told by the sanitizer's report when the process dies in it.
inline std::array<char, 256>& hostileMemberInHand() {
    static std::array<char, 256> member{};
    return member;
}

// Runs the sweep the script variable `sweeper` holds, member by member, with a frame (`frame`)
// after every `perFrame` members and at the end. A page left or an engine that stops answering
// fails the test naming the members swept since the last frame; a process that dies names the
// member in hand.
inline void runHostileSweep(const std::string& sweeper, const std::function<std::string(const std::string&)>& js,
                            const std::function<void()>& frame, size_t perFrame) {
#ifdef LARCH_HOSTILE_SANITIZED
    __sanitizer_set_death_callback(
        [] { std::fprintf(stderr, "hostile sweep: died calling %s\n", hostileMemberInHand().data()); });
#endif
    std::vector<std::string> sinceFrame;
    const auto answering = [&] {
        if (js("typeof " + sweeper) == "object") return true;
        std::string members;
        for (const std::string& member : sinceFrame) members += (members.empty() ? "" : ", ") + member;
        ADD_FAILURE() << "the page's script context was replaced while sweeping one of: " << members;
        return false;
    };
    for (;;) {
        const std::string member = js(sweeper + ".pick()");
        if (member.empty()) break;
        if (!answering()) return;
        std::snprintf(hostileMemberInHand().data(), hostileMemberInHand().size(), "%s", member.c_str());
        sinceFrame.push_back(member);
        js(sweeper + ".sweep()");
        if (sinceFrame.size() >= perFrame) {
            frame();
            if (!answering()) return;
            sinceFrame.clear();
        }
    }
    frame();
    answering();
    hostileMemberInHand()[0] = 0;
#ifdef LARCH_HOSTILE_SANITIZED
    __sanitizer_set_death_callback(nullptr);
#endif
}

// Starts a new peak: from now VmHWM counts from the present resident memory.
inline void resetResidentPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// How far the peak rose above `before`. The kernel counts resident memory per thread and adds it
// up now and then, so a peak read after a reset may lie a little below a figure read before it.
inline size_t residentGrowth(size_t before, size_t peak) { return peak > before ? peak - before : 0; }

}  // namespace larch::playertest

// The argument and result conversions of the WebGL script bindings, and the trampolines that check
// `this` and read a context operation's arguments by the kinds its parameter types name.
#pragma once

#include "engine/core/script/jsc_collections.h"
#include "engine/core/script/script_convert.h"
#include "engine/core/script/script_object.h"
#include "engine/core/script/typed_array_args.h"
#include "engine/gl/webgl/webgl_context.h"

#include <JavaScriptCore/JavaScript.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace larch::webglbinding {

// Numbers, booleans and undefined read and made from JavaScriptCore's 64-bit value encoding, so
// that the hot callbacks do not call into the engine (every call there takes and drops its lock).
// The encoding is learned once through the interface and checked; where it is not the expected
// one, every read and make goes through the interface.
class ScriptNumbers {
public:
    // Once per process, before the first callback (the class registration).
    static void detect(JSContextRef ctx);

    // As jsc::toDouble: numbers as they are, true 1, false, null and undefined 0, anything else
    // through the engine's number conversion.
    static double toDouble(JSContextRef ctx, JSValueRef value) {
        const uint64_t bits = bitsOf(value);
        if (fast_ && value) {
            if (bits < 16) return bits == true_ ? 1 : 0;
            if ((bits >> 32) & numberTag_) {
                if ((bits >> 32) == numberTag_) return static_cast<int32_t>(static_cast<uint32_t>(bits));
                return std::bit_cast<double>(bits - doubleOffset_);
            }
        }
        return jsc::toDouble(ctx, value);
    }
    static bool toBoolean(JSContextRef ctx, JSValueRef value) {
        const uint64_t bits = bitsOf(value);
        if (fast_ && value) {
            if (bits < 16) return bits == true_;
            if ((bits >> 32) & numberTag_) {
                const double number = toDouble(ctx, value);
                return number != 0 && !std::isnan(number);
            }
        }
        return jsc::toBoolean(ctx, value);
    }
    static JSValueRef undefined(JSContextRef ctx) { return fast_ ? valueOf(undefined_) : JSValueMakeUndefined(ctx); }
    static JSValueRef boolean(JSContextRef ctx, bool value) {
        return fast_ ? valueOf(value ? true_ : false_) : JSValueMakeBoolean(ctx, value);
    }
    // Integral values that fit 32 bits (not -0) in the integer form, others as doubles.
    static JSValueRef number(JSContextRef ctx, double value) {
        if (!fast_ || std::isnan(value)) return jsc::makeNumber(ctx, value);
        if (value >= -2147483648.0 && value <= 2147483647.0 && value == std::trunc(value) &&
            !(value == 0 && std::signbit(value)))
            return valueOf((numberTag_ << 32) | static_cast<uint32_t>(static_cast<int32_t>(value)));
        return valueOf(std::bit_cast<uint64_t>(value) + doubleOffset_);
    }
    // A missing argument reads as undefined.
    static JSValueRef argAt(JSContextRef ctx, size_t argc, const JSValueRef argv[], size_t index) {
        return index < argc ? argv[index] : undefined(ctx);
    }

private:
    static uint64_t bitsOf(JSValueRef value) { return reinterpret_cast<uintptr_t>(value); }
    static JSValueRef valueOf(uint64_t bits) { return reinterpret_cast<JSValueRef>(static_cast<uintptr_t>(bits)); }

    static inline bool fast_ = false;
    static inline uint64_t numberTag_ = 0;
    static inline uint64_t doubleOffset_ = 0;
    static inline uint64_t undefined_ = 0;
    static inline uint64_t true_ = 0;
    static inline uint64_t false_ = 0;
};

// Offsets are whole numbers of 64 bits: NaN reads 0 and a value out of range saturates, so no
// script number makes the cast undefined.
inline int64_t toOffset(JSContextRef ctx, JSValueRef value) {
    const double number = ScriptNumbers::toDouble(ctx, value);
    if (std::isnan(number)) return 0;
    if (number >= 9223372036854775807.0) return INT64_MAX;
    if (number <= -9223372036854775808.0) return INT64_MIN;
    return static_cast<int64_t>(number);
}

// One argument, converted by the kind its parameter type names; it lives for the call, so the
// bytes and texts it hands on stay valid until the operation returns.
template <class P>
class Arg;

// int: ToInt32, the low 32 bits reach the operation.
template <>
class Arg<int> {
public:
    Arg(JSContextRef ctx, JSValueRef value) : value_(ecmaToInt32(ScriptNumbers::toDouble(ctx, value))) {}
    int get() const { return value_; }

private:
    int value_;
};

template <>
class Arg<unsigned> {
public:
    Arg(JSContextRef ctx, JSValueRef value) : value_(ecmaToUint32(ScriptNumbers::toDouble(ctx, value))) {}
    unsigned get() const { return value_; }

private:
    unsigned value_;
};

// float: single precision, NaN 0.
template <>
class Arg<float> {
public:
    Arg(JSContextRef ctx, JSValueRef value) : value_(toFloat(ScriptNumbers::toDouble(ctx, value))) {}
    float get() const { return value_; }

private:
    // As jsc::toFloat: NaN 0, beyond single precision infinite.
    static float toFloat(double number) {
        if (std::isnan(number)) return 0;
        if (number > FLT_MAX) return INFINITY;
        if (number < -FLT_MAX) return -INFINITY;
        return static_cast<float>(number);
    }

    float value_;
};

// offset (GLintptr).
template <>
class Arg<long> {
public:
    Arg(JSContextRef ctx, JSValueRef value) : value_(toOffset(ctx, value)) {}
    long get() const { return value_; }

private:
    long value_;
};

template <>
class Arg<bool> {
public:
    Arg(JSContextRef ctx, JSValueRef value) : value_(ScriptNumbers::toBoolean(ctx, value)) {}
    bool get() const { return value_; }

private:
    bool value_;
};

// GLboolean.
template <>
class Arg<unsigned char> {
public:
    Arg(JSContextRef ctx, JSValueRef value) : value_(ScriptNumbers::toBoolean(ctx, value) ? GL_TRUE : GL_FALSE) {}
    unsigned char get() const { return value_; }

private:
    unsigned char value_;
};

// string: a missing argument reads "undefined".
template <>
class Arg<std::string_view> {
public:
    Arg(JSContextRef ctx, JSValueRef value) : text_(jsc::argToString(ctx, value)) {}
    std::string_view get() const { return text_; }

private:
    std::string text_;
};

// floats: a Float32Array in place, or a plain array converted; no data otherwise.
template <>
class Arg<std::span<const float>> {
public:
    Arg(JSContextRef ctx, JSValueRef value) : array_(ctx, value) {}
    std::span<const float> get() const { return {array_.data(), array_.data() ? array_.count() : 0}; }

private:
    Float32ArrayArg array_;
};

// ints: an Int32Array in place, or a plain array converted.
template <>
class Arg<std::span<const int>> {
public:
    Arg(JSContextRef ctx, JSValueRef value) : array_(ctx, value) {}
    std::span<const int> get() const { return {array_.data(), array_.data() ? array_.count() : 0}; }

private:
    Int32ArrayArg array_;
};

// bytes: any typed array or ArrayBuffer in place.
template <>
class Arg<std::span<uint8_t>> {
public:
    Arg(JSContextRef ctx, JSValueRef value) : array_(ctx, value) {}
    std::span<uint8_t> get() const {
        auto* bytes = static_cast<uint8_t*>(array_.bytes());
        return {bytes, bytes ? array_.byteLength() : 0};
    }

private:
    TypedArrayArg array_;
};

template <>
class Arg<std::span<const uint8_t>> : public Arg<std::span<uint8_t>> {
public:
    using Arg<std::span<uint8_t>>::Arg;
};

// value: a number, or the bytes of a typed array or ArrayBuffer; anything else is undefined (the
// one operation taking a value, bufferData, ignores it). A size no buffer can have is -1, which GL
// refuses, rather than a cast out of range.
template <>
class Arg<ScriptValue> {
public:
    Arg(JSContextRef ctx, JSValueRef value) {
        if (JSValueIsNumber(ctx, value)) {
            const double number = ScriptNumbers::toDouble(ctx, value);
            if (std::isnan(number)) value_ = ScriptValue::fromNumber(0);
            else if (std::fabs(number) < 9007199254740992.0) value_ = ScriptValue::fromNumber(std::trunc(number));
            else value_ = ScriptValue::fromNumber(-1);
            return;
        }
        const jsc::TypedBytes bytes = jsc::typedBytes(ctx, value);
        if (bytes.type == kJSTypedArrayTypeNone) return;
        const uint32_t kind = jsc::bufferKindOfTypedArray(bytes.type);
        value_ = ScriptValue::fromBorrowedBuffer(kind, bytes.data,
                                                 static_cast<uint32_t>(bytes.byteLength / bufferElementSize(kind)));
    }
    const ScriptValue& get() const { return value_; }

private:
    ScriptValue value_;
};

// object: the native object when it is of the parameter's class; any other value or class is none.
template <class T>
class Arg<T*> {
public:
    Arg(JSContextRef ctx, JSValueRef value) : object_(jsc::nativeObjectOf<T>(ctx, value)) {}
    T* get() const { return object_; }

private:
    T* object_;
};

// Results.
inline JSValueRef toResult(JSContextRef ctx, bool value) { return ScriptNumbers::boolean(ctx, value); }
inline JSValueRef toResult(JSContextRef ctx, int value) { return ScriptNumbers::number(ctx, value); }
// GLenum results (getError, checkFramebufferStatus) are unsigned.
inline JSValueRef toResult(JSContextRef ctx, unsigned value) { return ScriptNumbers::number(ctx, value); }
inline JSValueRef toResult(JSContextRef ctx, long value) {
    return ScriptNumbers::number(ctx, static_cast<double>(value));
}
inline JSValueRef toResult(JSContextRef ctx, const std::string& value) { return jsc::makeScriptString(ctx, value); }
inline JSValueRef toResult(JSContextRef ctx, const ScriptValue& value) { return jsc::toJSValue(ctx, value); }
inline JSValueRef toResult(JSContextRef ctx, const std::vector<std::string>& value) {
    return jsc::makeStringArray(ctx, value);
}
// A new object: its wrapper is made and holds it once the creation reference goes.
template <class T>
JSValueRef toResult(JSContextRef ctx, const NativeRef<T>& object) {
    return jsc::wrapNativeObject(ctx, object.get());
}

// The native object of a wrapper, read without taking the engine's lock: every object of a script
// class holds its ScriptObject as private data, except the global object, which holds the script
// engine and is told apart by that pointer (kept for the last context asked about).
class WrapperPrivate {
public:
    static ScriptObject* of(JSContextRef ctx, JSObjectRef object) {
        void* data = object ? JSObjectGetPrivate(object) : nullptr;
        if (!data) return nullptr;
        if (ctx != context_) {
            context_ = ctx;
            globalData_ = JSObjectGetPrivate(JSContextGetGlobalObject(ctx));
        }
        return data == globalData_ ? nullptr : static_cast<ScriptObject*>(data);
    }
    // A new global context may take the address of one that is gone: registration forgets it.
    static void forget() {
        context_ = nullptr;
        globalData_ = nullptr;
    }

private:
    static inline JSContextRef context_ = nullptr;
    static inline void* globalData_ = nullptr;
};

// The context behind `this`, checked by its class (its type tag); null for any other object.
inline WebGLRenderingContextBase* thisContext(JSContextRef ctx, JSObjectRef thisObject) {
    ScriptObject* object = WrapperPrivate::of(ctx, thisObject);
    return object ? object->as<WebGLRenderingContextBase>() : nullptr;
}

// The arguments of one call, as slots converted in script order (base classes are initialised
// left to right), each reading undefined past the call's argument count.
template <size_t I, class P>
struct ArgSlot {
    ArgSlot(JSContextRef ctx, size_t argc, const JSValueRef argv[])
        : arg(ctx, ScriptNumbers::argAt(ctx, argc, argv, I)) {}
    Arg<P> arg;
};

template <class Indices, class... P>
struct ArgList;

template <size_t... I, class... P>
struct ArgList<std::index_sequence<I...>, P...> : ArgSlot<I, P>... {
    ArgList([[maybe_unused]] JSContextRef ctx, [[maybe_unused]] size_t argc, [[maybe_unused]] const JSValueRef argv[])
        : ArgSlot<I, P>(ctx, argc, argv)... {}

    template <class R, class... Q>
    R apply(WebGLRenderingContextBase& gl, R (WebGLRenderingContextBase::*operation)(Q...)) {
        return (gl.*operation)(static_cast<ArgSlot<I, P>&>(*this).arg.get()...);
    }
};

// The callback of a context operation: `this` checked, arguments converted by the operation's
// parameter types, the result converted back.
template <auto Operation>
struct Forward;

template <class R, class... P, R (WebGLRenderingContextBase::*Operation)(P...)>
struct Forward<Operation> {
    static JSValueRef call(JSContextRef ctx, JSObjectRef, JSObjectRef thisObject, size_t argc,
                           const JSValueRef argv[], JSValueRef*) {
        WebGLRenderingContextBase* gl = thisContext(ctx, thisObject);
        if (!gl) return ScriptNumbers::undefined(ctx);
        ArgList<std::index_sequence_for<P...>, std::remove_cvref_t<P>...> args(ctx, argc, argv);
        if constexpr (std::is_void_v<R>) {
            args.apply(*gl, Operation);
            return ScriptNumbers::undefined(ctx);
        } else {
            return toResult(ctx, args.apply(*gl, Operation));
        }
    }
};

// A callback written out by hand for what the table alone cannot say (argument-count forms, info
// objects, the members answered without an operation): `this` is checked first all the same.
using CustomCall = JSValueRef (*)(JSContextRef ctx, WebGLRenderingContextBase& gl, size_t argc,
                                  const JSValueRef argv[]);

template <CustomCall Call>
JSValueRef custom(JSContextRef ctx, JSObjectRef, JSObjectRef thisObject, size_t argc, const JSValueRef argv[],
                  JSValueRef*) {
    WebGLRenderingContextBase* gl = thisContext(ctx, thisObject);
    if (!gl) return ScriptNumbers::undefined(ctx);
    JSValueRef result = Call(ctx, *gl, argc, argv);
    return result ? result : ScriptNumbers::undefined(ctx);
}

}  // namespace larch::webglbinding

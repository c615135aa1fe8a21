// The one argument layer of every script binding: argument kinds named by C++ parameter types,
// results made from return types, and the table trampolines that convert a call's arguments in
// script order and forward them to a model function.
#pragma once

#include "engine/core/script/jsc_collections.h"
#include "engine/core/script/script_convert.h"
#include "engine/core/script/script_object.h"
#include "engine/core/script/typed_array_args.h"
#include "platform/ui/geometry.h"

#include <JavaScriptCore/JavaScript.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace larch::jsc {

// Numbers, booleans and undefined read and made from JavaScriptCore's 64-bit value encoding, so
// that the hot callbacks do not call into the engine (every call there takes and drops its lock).
// The encoding is learned once through the interface and checked; where it is not the expected
// one, or before detect, every read and make goes through the interface.
class ScriptNumbers {
public:
    // Main thread, before the first callback of a binding (its registration); later calls return.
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
    // As toDouble, but a conversion that throws (an object whose valueOf throws) leaves its
    // exception in `thrown` and reads 0.
    static double toDoubleChecked(JSContextRef ctx, JSValueRef value, JSValueRef* thrown) {
        const uint64_t bits = bitsOf(value);
        if (!value || (fast_ && (bits < 16 || ((bits >> 32) & numberTag_)))) return toDouble(ctx, value);
        JSValueRef exception = nullptr;
        const double number = JSValueToNumber(ctx, value, &exception);
        if (exception) {
            *thrown = exception;
            return 0;
        }
        if (std::isnan(number) && JSValueIsUndefined(ctx, value)) return 0;
        return number;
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

// One argument, converted by the kind its parameter type names; it lives for the call, so the
// bytes, texts and objects it hands on stay valid until the operation returns. A binding adds a
// kind of its own by specialising Arg in its own file, for a type no other binding uses.
template <class P>
class Arg;

// A number held as the kind's native value. With a `thrown` slot (the table trampolines), a
// conversion that throws leaves its exception there, and nothing after it is converted.
template <class T, T (*FromNumber)(double)>
class NumberArg {
public:
    NumberArg(JSContextRef ctx, JSValueRef value) : value_(FromNumber(ScriptNumbers::toDouble(ctx, value))) {}
    NumberArg(JSContextRef ctx, JSValueRef value, JSValueRef* thrown)
        : value_(FromNumber(*thrown ? 0 : ScriptNumbers::toDoubleChecked(ctx, value, thrown))) {}
    T get() const { return value_; }

private:
    T value_;
};

inline int32_t int32OfNumber(double number) { return ecmaToInt32(number); }
inline uint32_t uint32OfNumber(double number) { return ecmaToUint32(number); }
// As jsc::toFloat: NaN 0, beyond single precision infinite.
inline float floatOfNumber(double number) {
    if (std::isnan(number)) return 0;
    if (number > FLT_MAX) return INFINITY;
    if (number < -FLT_MAX) return -INFINITY;
    return static_cast<float>(number);
}
inline double doubleOfNumber(double number) { return number; }
// Offsets are whole numbers of 64 bits: NaN reads 0 and a value out of range saturates, so no
// script number makes the cast undefined.
inline int64_t offsetOfNumber(double number) {
    if (std::isnan(number)) return 0;
    if (number >= 9223372036854775807.0) return INT64_MAX;
    if (number <= -9223372036854775808.0) return INT64_MIN;
    return static_cast<int64_t>(number);
}
inline int64_t toOffset(JSContextRef ctx, JSValueRef value) {
    return offsetOfNumber(ScriptNumbers::toDouble(ctx, value));
}

// int32_t: ECMAScript ToInt32 (NaN and infinities 0, modulo 2^32), so no number overflows it.
template <>
class Arg<int32_t> : public NumberArg<int32_t, int32OfNumber> {
    using NumberArg::NumberArg;
};
// uint32_t: ECMAScript ToUint32.
template <>
class Arg<uint32_t> : public NumberArg<uint32_t, uint32OfNumber> {
    using NumberArg::NumberArg;
};
// float: single precision, NaN 0.
template <>
class Arg<float> : public NumberArg<float, floatOfNumber> {
    using NumberArg::NumberArg;
};
// double: the number as it is (a text may give NaN).
template <>
class Arg<double> : public NumberArg<double, doubleOfNumber> {
    using NumberArg::NumberArg;
};
// int64_t: an offset (toOffset), saturating rather than wrapping.
template <>
class Arg<int64_t> : public NumberArg<int64_t, offsetOfNumber> {
    using NumberArg::NumberArg;
};
// bool: truthiness, which never throws.
template <>
class Arg<bool> {
public:
    Arg(JSContextRef ctx, JSValueRef value) : value_(ScriptNumbers::toBoolean(ctx, value)) {}
    bool get() const { return value_; }

private:
    bool value_;
};

// Text: the engine's string form as UTF-8; a missing argument reads "undefined".
template <>
class Arg<std::string> {
public:
    Arg(JSContextRef ctx, JSValueRef value) : text_(jsc::argToString(ctx, value)) {}
    Arg(JSContextRef ctx, JSValueRef value, JSValueRef* thrown) {
        if (*thrown) return;
        if (std::optional<std::string> text = jsc::argToStringChecked(ctx, value, thrown)) text_ = std::move(*text);
    }
    const std::string& get() const { return text_; }

private:
    std::string text_;
};

template <>
class Arg<std::string_view> : public Arg<std::string> {
public:
    using Arg<std::string>::Arg;
};

// Floats: a Float32Array in place, or a plain or other typed array converted; no data otherwise.
template <>
class Arg<std::span<const float>> {
public:
    Arg(JSContextRef ctx, JSValueRef value) : array_(ctx, value) {}
    std::span<const float> get() const { return {array_.data(), array_.data() ? array_.count() : 0}; }

private:
    Float32ArrayArg array_;
};

// Ints: an Int32Array in place, or a plain or other typed array converted (ToInt32).
template <>
class Arg<std::span<const int32_t>> {
public:
    Arg(JSContextRef ctx, JSValueRef value) : array_(ctx, value) {}
    std::span<const int32_t> get() const { return {array_.data(), array_.data() ? array_.count() : 0}; }

private:
    Int32ArrayArg array_;
};

// Bytes: any typed array (from its byte offset) or ArrayBuffer in place; none for other values.
template <>
class Arg<std::span<uint8_t>> {
public:
    Arg(JSContextRef ctx, JSValueRef value) : array_(ctx, value) {}
    std::span<uint8_t> get() const { return array_.span(); }

private:
    TypedArrayArg array_;
};

template <>
class Arg<std::span<const uint8_t>> : public Arg<std::span<uint8_t>> {
public:
    using Arg<std::span<uint8_t>>::Arg;
};

// An object of a native class: its native object when the value wraps a T (or a class derived
// from it); any other value, and an object of another class, is none.
template <class T>
class Arg<T*> {
public:
    Arg(JSContextRef ctx, JSValueRef value) : object_(jsc::nativeObjectOf<T>(ctx, value)) {}
    T* get() const { return object_; }

private:
    T* object_;
};

// Any script object (a listener): its native object or holder, held for the call; none for
// values that are not objects.
template <>
class Arg<ScriptObject*> {
public:
    Arg(JSContextRef ctx, JSValueRef value) : object_(jsc::toNativeObject(ctx, value)) {}
    ScriptObject* get() const { return object_.get(); }

private:
    NativeRef<ScriptObject> object_;
};

// A script function: its holder, held for the call; none for other values.
template <>
class Arg<CoreFunction*> {
public:
    Arg(JSContextRef ctx, JSValueRef value) : function_(jsc::toNativeFunction(ctx, value)) {}
    CoreFunction* get() const { return function_.get(); }

private:
    NativeRef<CoreFunction> function_;
};

// The value itself, unconverted.
template <>
class Arg<JSValueRef> {
public:
    Arg(JSContextRef, JSValueRef value) : value_(value) {}
    JSValueRef get() const { return value_; }

private:
    JSValueRef value_;
};

// Results.
inline JSValueRef toResult(JSContextRef ctx, bool value) { return ScriptNumbers::boolean(ctx, value); }
inline JSValueRef toResult(JSContextRef ctx, int32_t value) { return ScriptNumbers::number(ctx, value); }
inline JSValueRef toResult(JSContextRef ctx, uint32_t value) { return ScriptNumbers::number(ctx, value); }
inline JSValueRef toResult(JSContextRef ctx, int64_t value) {
    return ScriptNumbers::number(ctx, static_cast<double>(value));
}
inline JSValueRef toResult(JSContextRef ctx, float value) { return ScriptNumbers::number(ctx, value); }
inline JSValueRef toResult(JSContextRef ctx, double value) { return ScriptNumbers::number(ctx, value); }
inline JSValueRef toResult(JSContextRef ctx, std::string_view value) { return jsc::makeScriptString(ctx, value); }
inline JSValueRef toResult(JSContextRef ctx, const std::string& value) { return jsc::makeScriptString(ctx, value); }
// A C string would otherwise become a boolean.
JSValueRef toResult(JSContextRef ctx, const char* value) = delete;
// A rectangle as pages read one: x, y, width, height, left, top, right, bottom.
JSValueRef toResult(JSContextRef ctx, const platform::ui::Rect& rect);
// No text is null.
inline JSValueRef toResult(JSContextRef ctx, const std::optional<std::string>& value) {
    return value ? jsc::makeScriptString(ctx, *value) : JSValueMakeNull(ctx);
}
inline JSValueRef toResult(JSContextRef ctx, const ScriptValue& value) { return jsc::toJSValue(ctx, value); }
inline JSValueRef toResult(JSContextRef ctx, const std::vector<std::string>& value) {
    return jsc::makeStringArray(ctx, value);
}
// A value as it is; none is undefined.
inline JSValueRef toResult(JSContextRef ctx, JSValueRef value) { return value ? value : ScriptNumbers::undefined(ctx); }
// A new object: its wrapper is made and holds it once the creation reference goes.
template <class T>
JSValueRef toResult(JSContextRef ctx, const NativeRef<T>& object) {
    return jsc::wrapNativeObject(ctx, object.get());
}

// The native object of a wrapper, read without taking the engine's lock: every wrapper of a script
// class holds its ScriptObject as private data; the global object holds the script engine and is
// told apart by that pointer (kept for the last context asked about), and whatever else another
// object holds there is no bound native object.
class WrapperPrivate {
public:
    static ScriptObject* of(JSContextRef ctx, JSObjectRef object) {
        void* data = object ? JSObjectGetPrivate(object) : nullptr;
        if (!data) return nullptr;
        if (ctx != context_) {
            context_ = ctx;
            globalData_ = JSObjectGetPrivate(JSContextGetGlobalObject(ctx));
        }
        return data == globalData_ ? nullptr : ScriptObject::boundFromPrivate(data);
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

// The native object behind `this` when it is a T (its class checked by its type tag); null for
// any other value.
template <class T>
T* thisObjectAs(JSContextRef ctx, JSObjectRef thisObject) {
    ScriptObject* object = WrapperPrivate::of(ctx, thisObject);
    return object ? object->as<T>() : nullptr;
}

// The arguments of one call, as slots converted in script order (base classes are initialised
// left to right), each reading undefined past the call's argument count.
// With a `thrown` slot, kinds that can throw (numbers, texts) stop at the first conversion that
// throws, so the call can hand that exception to the caller and do nothing; without one (null) a
// throwing conversion reads 0 or "" after a print.
template <class P>
Arg<P> readArg(JSContextRef ctx, JSValueRef value, JSValueRef* thrown) {
    if constexpr (std::is_constructible_v<Arg<P>, JSContextRef, JSValueRef, JSValueRef*>) {
        if (thrown) return Arg<P>(ctx, value, thrown);
    }
    return Arg<P>(ctx, value);
}

template <size_t I, class P>
struct ArgSlot {
    ArgSlot(JSContextRef ctx, size_t argc, const JSValueRef argv[], JSValueRef* thrown)
        : arg(readArg<P>(ctx, ScriptNumbers::argAt(ctx, argc, argv, I), thrown)) {}
    Arg<P> arg;
};

template <class Indices, class... P>
struct ArgListOf;

template <size_t... I, class... P>
struct ArgListOf<std::index_sequence<I...>, P...> : ArgSlot<I, P>... {
    ArgListOf([[maybe_unused]] JSContextRef ctx, [[maybe_unused]] size_t argc,
              [[maybe_unused]] const JSValueRef argv[], [[maybe_unused]] JSValueRef* thrown = nullptr)
        : ArgSlot<I, P>(ctx, argc, argv, thrown)... {}

    // The converted argument N.
    template <size_t N>
    decltype(auto) get() {
        return slot<N>().arg.get();
    }

    template <class R, class C, class... Q>
    R apply(C& object, R (C::*operation)(Q...)) {
        return (object.*operation)(static_cast<ArgSlot<I, P>&>(*this).arg.get()...);
    }
    template <class R, class... Q>
    R apply(R (*operation)(Q...)) {
        return operation(static_cast<ArgSlot<I, P>&>(*this).arg.get()...);
    }

private:
    template <size_t N, class Q>
    static ArgSlot<N, Q>& slotOf(ArgSlot<N, Q>& slot) {
        return slot;
    }
    template <size_t N>
    auto& slot() {
        return slotOf<N>(*this);
    }
};

// Arguments 0, 1, ... of a call read as the kinds P, in script order.
template <class... P>
using ArgList = ArgListOf<std::index_sequence_for<P...>, std::remove_cvref_t<P>...>;

// A conversion's exception handed to the caller of the callback.
inline JSValueRef rethrow(JSContextRef ctx, JSValueRef thrown, JSValueRef* exception) {
    if (exception) *exception = thrown;
    return ScriptNumbers::undefined(ctx);
}

// The answer of an operation: undefined for void, else its result converted.
template <class R, class Invoke>
JSValueRef answer(JSContextRef ctx, Invoke&& invoke) {
    if constexpr (std::is_void_v<R>) {
        invoke();
        return ScriptNumbers::undefined(ctx);
    } else {
        return toResult(ctx, invoke());
    }
}

// The callback of one table row: arguments converted in script order by the parameter types of
// the operation, then the operation, then its result converted back. A member function of This
// (by default its own class) runs only when `this` wraps a This, and answers undefined otherwise;
// a free or static function ignores `this`. An argument whose conversion throws (a toString or
// valueOf of the page's) ends the call there: the operation does not run and the caller gets
// the exception, as from a browser's bindings.
template <auto Operation, class This = void>
struct Forward;

template <class R, class C, class... P, R (C::*Operation)(P...), class This>
struct Forward<Operation, This> {
    using Model = std::conditional_t<std::is_void_v<This>, C, This>;
    static JSValueRef call(JSContextRef ctx, JSObjectRef, JSObjectRef thisObject, size_t argc,
                           const JSValueRef argv[], JSValueRef* exception) {
        Model* model = thisObjectAs<Model>(ctx, thisObject);
        if (!model) return ScriptNumbers::undefined(ctx);
        JSValueRef thrown = nullptr;
        ArgList<P...> args(ctx, argc, argv, &thrown);
        if (thrown) return rethrow(ctx, thrown, exception);
        return answer<R>(ctx, [&]() -> R { return args.apply(static_cast<C&>(*model), Operation); });
    }
};

template <class R, class... P, R (*Operation)(P...), class This>
struct Forward<Operation, This> {
    static JSValueRef call(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t argc, const JSValueRef argv[],
                           JSValueRef* exception) {
        JSValueRef thrown = nullptr;
        ArgList<P...> args(ctx, argc, argv, &thrown);
        if (thrown) return rethrow(ctx, thrown, exception);
        return answer<R>(ctx, [&]() -> R { return args.apply(Operation); });
    }
};

// The arguments of a hand-written callback, for what a parameter list cannot say (forms chosen by
// the argument count). Read them as one ArgList, so that they convert in script order.
// A conversion that throws ends the reading as in a table row: the call checks threw() after
// readList and returns before acting; the exception then reaches the caller.
class ScriptArgs {
public:
    ScriptArgs(JSContextRef ctx, size_t argc, const JSValueRef argv[]) : ctx_(ctx), argc_(argc), argv_(argv) {}

    JSContextRef ctx() const { return ctx_; }
    size_t count() const { return argc_; }
    JSValueRef at(size_t index) const { return ScriptNumbers::argAt(ctx_, argc_, argv_, index); }
    // The arguments from the first, as the kinds of List (an ArgList).
    template <class List>
    List readList() const {
        return List(ctx_, argc_, argv_, &thrown_);
    }
    bool threw() const { return thrown_ != nullptr; }
    JSValueRef thrown() const { return thrown_; }

private:
    JSContextRef ctx_;
    size_t argc_;
    const JSValueRef* argv_;
    mutable JSValueRef thrown_ = nullptr;
};

// The callback of a hand-written row: Call answers a value, or null for undefined.
template <JSValueRef (*Call)(const ScriptArgs& args)>
JSValueRef forwardArgs(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t argc, const JSValueRef argv[],
                       JSValueRef* exception) {
    const ScriptArgs args(ctx, argc, argv);
    JSValueRef result = Call(args);
    if (args.threw()) return rethrow(ctx, args.thrown(), exception);
    return toResult(ctx, result);
}

}  // namespace larch::jsc

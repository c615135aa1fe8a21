// The WebGL kinds of the argument layer (GLboolean, bufferData's value) and the `this` check of
// the WebGL context callbacks; everything else comes from the core argument layer.
#pragma once

#include "engine/core/script/jsc_helpers.h"
#include "engine/core/script/script_args.h"
#include "engine/gl/webgl/webgl_context.h"

#include <JavaScriptCore/JavaScript.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <type_traits>

namespace larch::jsc {

// GLboolean: truthiness as GL_TRUE or GL_FALSE.
template <>
class Arg<unsigned char> {
public:
    Arg(JSContextRef ctx, JSValueRef value) : value_(ScriptNumbers::toBoolean(ctx, value) ? GL_TRUE : GL_FALSE) {}
    unsigned char get() const { return value_; }

private:
    unsigned char value_;
};

// value: the bytes of a typed array, ArrayBuffer or DataView; null and undefined are undefined
// (bufferData's missing data); anything else is a size, converted to a number as a browser
// converts it ([5] is 5, [1, 2, 3] NaN and so 0). A size no buffer can have is -1, which GL
// refuses, rather than a cast out of range.
template <>
class Arg<ScriptValue> {
public:
    Arg(JSContextRef ctx, JSValueRef value) {
        jsc::TypedBytes bytes = jsc::typedBytes(ctx, value);
        if (bytes.type == kJSTypedArrayTypeNone) bytes = jsc::dataViewBytes(ctx, value);
        if (bytes.type != kJSTypedArrayTypeNone) {
            const uint32_t kind = jsc::bufferKindOfTypedArray(bytes.type);
            value_ = ScriptValue::fromBorrowedBuffer(kind, bytes.data,
                                                     static_cast<uint32_t>(bytes.byteLength / bufferElementSize(kind)));
            return;
        }
        if (!value || JSValueIsNull(ctx, value) || JSValueIsUndefined(ctx, value)) return;
        const double number = sizeOf(ctx, value);
        if (std::isnan(number)) value_ = ScriptValue::fromNumber(0);
        else if (std::fabs(number) < 9007199254740992.0) value_ = ScriptValue::fromNumber(std::trunc(number));
        else value_ = ScriptValue::fromNumber(-1);
    }
    const ScriptValue& get() const { return value_; }

private:
    // A plain array's number is that of its text, found here so that a huge one is never joined:
    // none is 0, one element that element's (a boolean's text is no number), more hold a comma.
    static double sizeOf(JSContextRef ctx, JSValueRef value) {
        for (int depth = 0; isArray(ctx, value); ++depth) {
            JSObjectRef array = JSValueToObject(ctx, value, nullptr);
            const double length = array ? ScriptNumbers::toDouble(ctx, getScriptPropertyByName(ctx, array, "length")) : 0;
            if (length == 0) return 0;
            if (length != 1 || depth == 64) return NAN;
            value = JSObjectGetPropertyAtIndex(ctx, array, 0, nullptr);
            if (!value || JSValueIsNull(ctx, value) || JSValueIsUndefined(ctx, value)) return 0;
            if (JSValueIsBoolean(ctx, value)) return NAN;
        }
        return ScriptNumbers::toDouble(ctx, value);
    }

    ScriptValue value_;
};

}  // namespace larch::jsc

namespace larch {

// getUniform's answer: null for nothing read; a number, an int or a boolean for one value; a
// Float32Array or Int32Array for vectors and matrices; an array of booleans for boolean vectors.
inline JSValueRef toResult(JSContextRef ctx, const WebGLUniformValue& value) {
    if (value.type == 0 || value.count < 1) return JSValueMakeNull(ctx);
    const bool isFloat = webglUniformIsFloat(value.type);
    const bool isBool = value.type == GL_BOOL || value.type == GL_BOOL_VEC2 || value.type == GL_BOOL_VEC3 ||
                        value.type == GL_BOOL_VEC4;
    const auto count = static_cast<size_t>(value.count);
    if (count == 1) {
        if (isBool) return JSValueMakeBoolean(ctx, value.ints[0] != 0);
        return jsc::ScriptNumbers::number(ctx, isFloat ? static_cast<double>(value.floats[0]) : value.ints[0]);
    }
    if (isBool) {
        std::array<JSValueRef, 4> entries{};
        for (size_t i = 0; i < count && i < entries.size(); ++i) entries[i] = JSValueMakeBoolean(ctx, value.ints[i] != 0);
        JSObjectRef array = jsc::makeArray(ctx, std::min(count, entries.size()), entries.data());
        return array ? static_cast<JSValueRef>(array) : JSValueMakeNull(ctx);
    }
    const ScriptValue typed = isFloat ? ScriptValue::fromBuffer(kValueFloat32Buffer, value.floats.data(),
                                                                 count * sizeof(GLfloat))
                                      : ScriptValue::fromBuffer(kValueInt32Buffer, value.ints.data(),
                                                                count * sizeof(GLint));
    return jsc::toJSValue(ctx, typed);
}

}  // namespace larch

namespace larch::webglbinding {

using jsc::Arg;
using jsc::ArgList;
using jsc::ScriptNumbers;

// The operations whose object parameters WebGL 1 declares without "?": null is no argument there.
template <auto Operation>
inline constexpr bool kWebGLObjectRequired = false;
#define LARCH_WEBGL_OBJECT_REQUIRED(name) \
    template <>                           \
    inline constexpr bool kWebGLObjectRequired<&WebGLRenderingContextBase::name> = true
LARCH_WEBGL_OBJECT_REQUIRED(attachShader);
LARCH_WEBGL_OBJECT_REQUIRED(bindAttribLocation);
LARCH_WEBGL_OBJECT_REQUIRED(compileShader);
LARCH_WEBGL_OBJECT_REQUIRED(detachShader);
LARCH_WEBGL_OBJECT_REQUIRED(getAttachedShaders);
LARCH_WEBGL_OBJECT_REQUIRED(getAttribLocation);
LARCH_WEBGL_OBJECT_REQUIRED(getProgramInfoLog);
LARCH_WEBGL_OBJECT_REQUIRED(getProgramParameter);
LARCH_WEBGL_OBJECT_REQUIRED(getShaderInfoLog);
LARCH_WEBGL_OBJECT_REQUIRED(getShaderParameter);
LARCH_WEBGL_OBJECT_REQUIRED(getShaderSource);
LARCH_WEBGL_OBJECT_REQUIRED(getUniform);
LARCH_WEBGL_OBJECT_REQUIRED(getUniformLocation);
LARCH_WEBGL_OBJECT_REQUIRED(linkProgram);
LARCH_WEBGL_OBJECT_REQUIRED(shaderSource);
LARCH_WEBGL_OBJECT_REQUIRED(validateProgram);
#undef LARCH_WEBGL_OBJECT_REQUIRED

// Whether a value may stand for a parameter of kind P, as a browser converts it: only an object the
// engine made of that interface is a T (not a number, a text, a plain object, nor one made from
// its prototype or from a real one), and null or undefined only where the call takes none.
template <class P>
inline constexpr bool kIsWebGLObjectParameter =
    std::is_pointer_v<P> && (std::is_base_of_v<WebGLObjectOrigin, std::remove_pointer_t<P>> ||
                             std::is_same_v<std::remove_pointer_t<P>, WebGLUniformLocation>);

template <class P>
bool webglObjectArgumentFits(JSContextRef ctx, JSValueRef value, bool required) {
    if (!value || JSValueIsNull(ctx, value) || JSValueIsUndefined(ctx, value)) return !required;
    ScriptObject* object = jsc::wrappedObject(ctx, value);
    return object && object->as<std::remove_pointer_t<P>>() != nullptr;
}

// The TypeError of an argument a call cannot take (index from 1, as a browser counts).
inline JSValueRef webglArgumentTypeError(JSContextRef ctx, size_t index) {
    return jsc::makeTypeError(ctx, "Failed to execute a WebGL call: parameter " + std::to_string(index) +
                                       " is not of the type the call takes.");
}

// The index (from 1) of the first object argument the operation cannot take, or 0.
template <auto Operation, class... P>
size_t webglUnfitObjectArgument(JSContextRef ctx, size_t argc, const JSValueRef argv[]) {
    size_t index = 0;
    size_t unfit = 0;
    const auto check = [&]<class Q>() {
        if constexpr (kIsWebGLObjectParameter<Q>) {
            if (unfit == 0 && !webglObjectArgumentFits<Q>(ctx, ScriptNumbers::argAt(ctx, argc, argv, index),
                                                          kWebGLObjectRequired<Operation>))
                unfit = index + 1;
        }
        ++index;
    };
    (check.template operator()<P>(), ...);
    return unfit;
}

using WebGLBufferDataWithValue = void (WebGLRenderingContextBase::*)(GLenum, const ScriptValue&, GLenum);
using WebGLBufferSubDataWithValue = void (WebGLRenderingContextBase::*)(GLenum, GLintptr, const ScriptValue&);
inline constexpr WebGLBufferDataWithValue kWebGLBufferData = &WebGLRenderingContextBase::bufferData;
inline constexpr WebGLBufferSubDataWithValue kWebGLBufferSubData = &WebGLRenderingContextBase::bufferSubData;

// The operations a browser refuses with a TypeError when given fewer arguments than this (0: any
// count does).
template <auto Operation>
inline constexpr size_t kWebGLArgumentsRequired = 0;
template <>
inline constexpr size_t kWebGLArgumentsRequired<kWebGLBufferData> = 3;
template <>
inline constexpr size_t kWebGLArgumentsRequired<kWebGLBufferSubData> = 3;

// The argument (from 1) that only a typed array, ArrayBuffer or DataView may stand for (0: none).
template <auto Operation>
inline constexpr size_t kWebGLBufferSourceArgument = 0;
template <>
inline constexpr size_t kWebGLBufferSourceArgument<kWebGLBufferSubData> = 3;

// The TypeError of a call given too few arguments, or a value that is no buffer source where one is
// needed; null when the arguments fit.
template <auto Operation>
JSValueRef webglArgumentsError(JSContextRef ctx, size_t argc, const JSValueRef argv[]) {
    constexpr size_t required = kWebGLArgumentsRequired<Operation>;
    if (argc < required)
        return jsc::makeTypeError(ctx, "Failed to execute a WebGL call: " + std::to_string(required) +
                                           " arguments required, but only " + std::to_string(argc) + " present.");
    constexpr size_t source = kWebGLBufferSourceArgument<Operation>;
    if constexpr (source > 0) {
        JSValueRef value = ScriptNumbers::argAt(ctx, argc, argv, source - 1);
        if (jsc::typedBytes(ctx, value).type == kJSTypedArrayTypeNone &&
            jsc::dataViewBytes(ctx, value).type == kJSTypedArrayTypeNone)
            return webglArgumentTypeError(ctx, source);
    }
    return nullptr;
}

template <auto Operation>
struct WebGLForward;

// The callback of a context operation: `this` checked to be a WebGL context; too few arguments, or
// an object argument it cannot take, throws a TypeError and the operation does not run.
template <class R, class... P, R (WebGLRenderingContextBase::*Operation)(P...)>
struct WebGLForward<Operation> {
    static JSValueRef call(JSContextRef ctx, JSObjectRef function, JSObjectRef thisObject, size_t argc,
                           const JSValueRef argv[], JSValueRef* exception) {
        if constexpr (kWebGLArgumentsRequired<Operation> > 0 || kWebGLBufferSourceArgument<Operation> > 0) {
            if (jsc::thisObjectAs<WebGLRenderingContextBase>(ctx, thisObject)) {
                if (JSValueRef error = webglArgumentsError<Operation>(ctx, argc, argv)) {
                    if (exception) *exception = error;
                    return ScriptNumbers::undefined(ctx);
                }
            }
        }
        if constexpr ((kIsWebGLObjectParameter<P> || ...)) {
            if (jsc::thisObjectAs<WebGLRenderingContextBase>(ctx, thisObject)) {
                if (const size_t unfit = webglUnfitObjectArgument<Operation, P...>(ctx, argc, argv)) {
                    if (exception) *exception = webglArgumentTypeError(ctx, unfit);
                    return ScriptNumbers::undefined(ctx);
                }
            }
        }
        return jsc::Forward<Operation, WebGLRenderingContextBase>::call(ctx, function, thisObject, argc, argv,
                                                                         exception);
    }
};

// Queries of the context's own state take no objects.
template <class R, class... P, R (WebGLRenderingContextBase::*Operation)(P...) const>
struct WebGLForward<Operation> : jsc::Forward<Operation, WebGLRenderingContextBase> {};

template <auto Operation>
using Forward = WebGLForward<Operation>;

// The context behind `this`, checked by its class (its type tag); null for any other object.
inline WebGLRenderingContextBase* thisContext(JSContextRef ctx, JSObjectRef thisObject) {
    return jsc::thisObjectAs<WebGLRenderingContextBase>(ctx, thisObject);
}

// A callback written out by hand for what the table alone cannot say (argument-count forms, info
// objects, the members answered without an operation): `this` is checked first all the same.
using CustomCall = JSValueRef (*)(JSContextRef ctx, WebGLRenderingContextBase& gl, size_t argc,
                                  const JSValueRef argv[]);

// One that may throw takes the exception slot as well.
using ThrowingCustomCall = JSValueRef (*)(JSContextRef ctx, WebGLRenderingContextBase& gl, size_t argc,
                                          const JSValueRef argv[], JSValueRef* exception);

template <auto Call>
JSValueRef custom(JSContextRef ctx, JSObjectRef, JSObjectRef thisObject, size_t argc, const JSValueRef argv[],
                  JSValueRef* exception) {
    WebGLRenderingContextBase* gl = thisContext(ctx, thisObject);
    if (!gl) return ScriptNumbers::undefined(ctx);
    JSValueRef result = nullptr;
    if constexpr (std::is_same_v<decltype(Call), ThrowingCustomCall>) result = Call(ctx, *gl, argc, argv, exception);
    else result = static_cast<CustomCall>(Call)(ctx, *gl, argc, argv);
    return result ? result : ScriptNumbers::undefined(ctx);
}

}  // namespace larch::webglbinding

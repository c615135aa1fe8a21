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

// The callback of a context operation: `this` checked to be a WebGL context.
template <auto Operation>
using Forward = jsc::Forward<Operation, WebGLRenderingContextBase>;

// The context behind `this`, checked by its class (its type tag); null for any other object.
inline WebGLRenderingContextBase* thisContext(JSContextRef ctx, JSObjectRef thisObject) {
    return jsc::thisObjectAs<WebGLRenderingContextBase>(ctx, thisObject);
}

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

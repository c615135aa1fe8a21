// The WebGL kinds of the argument layer (GLboolean, bufferData's value) and the `this` check of
// the WebGL context callbacks; everything else comes from the core argument layer.
#pragma once

#include "engine/core/script/script_args.h"
#include "engine/gl/webgl/webgl_context.h"

#include <JavaScriptCore/JavaScript.h>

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

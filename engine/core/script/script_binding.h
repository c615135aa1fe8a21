// Binding callbacks over member functions. Each trampoline checks that `this` wraps a T (or a class
// derived from it) and answers undefined otherwise, so no member runs on an object of another class.
#pragma once

#include "engine/core/script/script_object.h"

#include <JavaScriptCore/JavaScript.h>

#include <cstddef>

namespace larch::jsc {

template <class T>
using MethodOf = JSValueRef (T::*)(JSContextRef ctx, size_t argc, const JSValueRef argv[]);
template <class T>
using GetterOf = JSValueRef (T::*)(JSContextRef ctx);
template <class T>
using SetterOf = void (T::*)(JSContextRef ctx, JSValueRef value);

template <class T, MethodOf<T> Method>
JSValueRef method(JSContextRef ctx, JSObjectRef, JSObjectRef thisObject, size_t argc, const JSValueRef argv[],
                  JSValueRef*) {
    T* self = nativeObjectOf<T>(ctx, thisObject);
    if (!self) return JSValueMakeUndefined(ctx);
    JSValueRef result = (self->*Method)(ctx, argc, argv);
    return result ? result : JSValueMakeUndefined(ctx);
}

template <class T, GetterOf<T> Getter>
JSValueRef getter(JSContextRef ctx, JSObjectRef object, JSStringRef, JSValueRef*) {
    T* self = nativeObjectOf<T>(ctx, object);
    JSValueRef result = self ? (self->*Getter)(ctx) : nullptr;
    return result ? result : JSValueMakeUndefined(ctx);
}

template <class T, SetterOf<T> Setter>
bool setter(JSContextRef ctx, JSObjectRef object, JSStringRef, JSValueRef value, JSValueRef*) {
    if (T* self = nativeObjectOf<T>(ctx, object)) (self->*Setter)(ctx, value);
    return true;
}

// The construct-callback ending: a script object of the class bound to the new native object. The
// creator's reference is dropped with the handle, so the object lives as long as its wrapper.
template <class T>
JSObjectRef wrapNewObject(JSContextRef ctx, JSClassRef cls, NativeRef<T> object) {
    JSObjectRef wrapper = JSObjectMake(ctx, cls, static_cast<ScriptObject*>(object.get()));
    bindNativeObject(ctx, object.get(), wrapper);
    return wrapper;
}

}  // namespace larch::jsc

// The "NativeVideo" class: one table row per method and property, each converting in script order
// through the argument layer and forwarding to NativeVideo.
#include "engine/services/video/native_video_binding.h"

#include "engine/core/script/jsc_helpers.h"
#include "engine/core/script/script_args.h"
#include "engine/core/script/script_binding.h"
#include "engine/core/script/script_registrations.h"
#include "engine/services/video/native_video.h"

namespace larch {
namespace {

// Exposes NativeVideo to JavaScriptCore: scripts construct it, and the table rows lead through
// small templates to the C++ methods. Installing stores the registration functions in the shared
// steps; when the NativeVideo step runs, it makes the class from the two tables and registers the
// constructor on the target. A property access then finds the NativeVideo behind the script object
// and calls the getter or setter named in the row. A getter on an object that is no NativeVideo
// answers undefined.
template <auto Get>
JSValueRef videoGet(JSContextRef ctx, JSObjectRef object, JSStringRef, JSValueRef*) {
    NativeVideo* video = jsc::thisObjectAs<NativeVideo>(ctx, object);
    if (!video) return jsc::ScriptNumbers::undefined(ctx);
    return jsc::toResult(ctx, (video->*Get)());
}

template <class P, void (NativeVideo::*Set)(P)>
bool videoSet(JSContextRef ctx, JSObjectRef object, JSStringRef, JSValueRef value, JSValueRef*) {
    // With another kind of object the value is not even converted, and the write does nothing.
    if (NativeVideo* video = jsc::thisObjectAs<NativeVideo>(ctx, object)) {
        jsc::Arg<std::remove_cvref_t<P>> arg(ctx, value);
        (video->*Set)(arg.get());
    }
    // True tells JavaScriptCore that the write is dealt with; on false it would look further along
    // the parent classes and prototypes.
    return true;
}

JSObjectRef constructNativeVideo(JSContextRef ctx, JSObjectRef, size_t, const JSValueRef[], JSValueRef*) {
    return jsc::wrapNewObject(ctx, NativeVideo::scriptClass, makeScriptObject<NativeVideo>());
}

// JavaScriptCore reads rows until one with a null name, so the empty last row must stay.
const JSStaticFunction kNativeVideoFunctions[] = {
    {"load", jsc::Forward<&NativeVideo::load>::call, kJSPropertyAttributeNone},
    {"play", jsc::Forward<&NativeVideo::play>::call, kJSPropertyAttributeNone},
    {"pause", jsc::Forward<&NativeVideo::pause>::call, kJSPropertyAttributeNone},
    {"addEventListener", jsc::Forward<&NativeVideo::addEventListener>::call, kJSPropertyAttributeNone},
    {"removeEventListener", jsc::Forward<&NativeVideo::removeEventListener>::call, kJSPropertyAttributeNone},
    {nullptr, nullptr, 0},
};

// A null setter needs the read-only attribute, as duration has.
const JSStaticValue kNativeVideoValues[] = {
    {"width", videoGet<&NativeVideo::width>, videoSet<double, &NativeVideo::setWidth>, kJSPropertyAttributeNone},
    {"height", videoGet<&NativeVideo::height>, videoSet<double, &NativeVideo::setHeight>, kJSPropertyAttributeNone},
    {"volume", videoGet<&NativeVideo::volume>, videoSet<double, &NativeVideo::setVolume>, kJSPropertyAttributeNone},
    {"currentTime", videoGet<&NativeVideo::currentTime>, videoSet<double, &NativeVideo::setCurrentTime>,
     kJSPropertyAttributeNone},
    {"duration", videoGet<&NativeVideo::duration>, nullptr, kJSPropertyAttributeReadOnly},
    {"src", videoGet<&NativeVideo::src>, videoSet<std::string_view, &NativeVideo::setSrc>, kJSPropertyAttributeNone},
    {nullptr, nullptr, nullptr, 0},
};

}  // namespace

namespace jsc {

void registerNativeVideoClass(JSContextRef ctx, JSObjectRef target) {
    ScriptNumbers::detect(ctx);
    // The class is made once: later registrations reuse it, and createWrapper tests the same
    // pointer before wrapping.
    if (!NativeVideo::scriptClass)
        NativeVideo::scriptClass =
            makeClass({.name = "NativeVideo", .values = kNativeVideoValues, .functions = kNativeVideoFunctions});
    registerClass(ctx, target, NativeVideo::scriptClass, "NativeVideo", constructNativeVideo);
}

}  // namespace jsc

void installVideoBindings() {
    jsc::ScriptRegistrations& steps = jsc::scriptRegistrations();
    steps.mediaClasses = &jsc::registerMediaClasses;
    steps.nativeVideoClass = &jsc::registerNativeVideoClass;
}

}  // namespace larch

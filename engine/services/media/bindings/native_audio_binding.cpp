// NativeAudio's binding tables: each method and property one row forwarding to the model through
// the argument layer; `this` is checked there.
#include "engine/services/media/bindings/native_audio_binding.h"

#include "engine/core/script/jsc_helpers.h"
#include "engine/core/script/script_args.h"
#include "engine/core/script/script_binding.h"
#include "engine/core/script/script_engine.h"
#include "engine/core/script/script_registrations.h"
#include "engine/services/media/native_audio.h"

namespace larch {
namespace {

// The getter is a template argument, so each row of the table has a plain function of its own for
// JavaScriptCore to call, with no lookup by property name.
template <auto Getter>
JSValueRef audioGet(JSContextRef ctx, JSObjectRef object, JSStringRef, JSValueRef*) {
    NativeAudio* audio = jsc::thisObjectAs<NativeAudio>(ctx, object);
    if (!audio) return jsc::ScriptNumbers::undefined(ctx);
    return jsc::toResult(ctx, (audio->*Getter)());
}

// P is given apart from Setter because it also selects the Arg conversion; it must match the
// setter's parameter type or the row does not compile.
template <class P, void (NativeAudio::*Setter)(P)>
bool audioSet(JSContextRef ctx, JSObjectRef object, JSStringRef, JSValueRef value, JSValueRef*) {
    if (NativeAudio* audio = jsc::thisObjectAs<NativeAudio>(ctx, object)) {
        jsc::Arg<P> arg(ctx, value);
        (audio->*Setter)(arg.get());
    }
    // True tells JavaScriptCore the assignment is dealt with, so it looks no further for a place
    // to store it. With a `this` that is not a NativeAudio the value is dropped the same way.
    return true;
}

constexpr JSPropertyAttributes kReadOnly = kJSPropertyAttributeReadOnly | kJSPropertyAttributeDontDelete;
constexpr JSPropertyAttributes kReadWrite = kJSPropertyAttributeDontDelete;

// JavaScriptCore reads rows until one with a null name, so new rows go before the last. A row
// without a setter carries kReadOnly.
const JSStaticValue kNativeAudioValues[] = {
    {"duration", audioGet<&NativeAudio::duration>, nullptr, kReadOnly},
    {"currentTime", audioGet<&NativeAudio::currentTime>, audioSet<float, &NativeAudio::setCurrentTime>, kReadWrite},
    {"volume", audioGet<&NativeAudio::volume>, audioSet<float, &NativeAudio::setVolume>, kReadWrite},
    {"autoplay", audioGet<&NativeAudio::autoplay>, audioSet<bool, &NativeAudio::setAutoplay>, kReadWrite},
    {"loop", audioGet<&NativeAudio::loop>, audioSet<bool, &NativeAudio::setLoop>, kReadWrite},
    {"paused", audioGet<&NativeAudio::paused>, nullptr, kReadOnly},
    {"buffered", audioGet<&NativeAudio::buffered>, nullptr, kReadOnly},
    {nullptr, nullptr, nullptr, 0},
};

// Without the read-only attribute a script may assign over a method on its object, but cannot
// delete it.
constexpr JSPropertyAttributes kMethod = kJSPropertyAttributeDontDelete;

const JSStaticFunction kNativeAudioFunctions[] = {
    {"load", jsc::Forward<&NativeAudio::load>::call, kMethod},
    {"play", jsc::Forward<&NativeAudio::play>::call, kMethod},
    {"pause", jsc::Forward<&NativeAudio::pause>::call, kMethod},
    {"stop", jsc::Forward<&NativeAudio::stop>::call, kMethod},
    {"destroy", jsc::Forward<&NativeAudio::destroy>::call, kMethod},
    {"onLoadError", jsc::Forward<&NativeAudio::onLoadError>::call, kMethod},
    {"setCallbackObject", jsc::Forward<&NativeAudio::setCallbackObject>::call, kMethod},
    {"onSetTimeCallback", jsc::Forward<&NativeAudio::onSetTimeCallback>::call, kMethod},
    {nullptr, nullptr, 0},
};

// new NativeAudio(): no arguments; the sound plays through the engine of the script's context.
JSObjectRef constructNativeAudio(JSContextRef ctx, JSObjectRef, size_t, const JSValueRef[], JSValueRef*) {
    // Without an engine the object is still made, with a null context: load() then creates no
    // player, while volume and time set by the script still read back.
    ScriptEngine* engine = ScriptEngine::fromContext(ctx);
    return jsc::wrapNewObject(ctx, NativeAudio::scriptClass,
                              makeScriptObject<NativeAudio>(engine ? engine->owner() : nullptr));
}

}  // namespace

namespace jsc {

void registerNativeAudioClass(JSContextRef ctx, JSObjectRef target) {
    ScriptNumbers::detect(ctx);
    // The class is static and shared by all contexts: the first registration makes it, later ones
    // reuse it and only store the constructor on their own target.
    if (!NativeAudio::scriptClass) {
        NativeAudio::scriptClass =
            makeClass({.name = "NativeAudio", .values = kNativeAudioValues, .functions = kNativeAudioFunctions});
    }
    registerClass(ctx, target, NativeAudio::scriptClass, "NativeAudio", constructNativeAudio);
}

}  // namespace jsc

void installMediaBindings() {
    // Only function pointers are stored here; no class is made until a step is called with a
    // context.
    jsc::ScriptRegistrations& steps = jsc::scriptRegistrations();
    steps.mediaClasses = &jsc::registerMediaClasses;
    steps.nativeAudioClass = &jsc::registerNativeAudioClass;
}

}  // namespace larch

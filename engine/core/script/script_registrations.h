// The registration steps of engine start that belong to layers above the core (their classes and
// the larch_native function table). Each layer installs its step before the engine starts; a step
// that is not installed registers nothing.
#pragma once

#include <JavaScriptCore/JavaScript.h>

namespace larch::jsc {

// Installs a class, an object or functions on target (the larch_native object).
using RegistrationStep = void (*)(JSContextRef ctx, JSObjectRef target);

struct ScriptRegistrations {
    // The larch_native function table. While unset the engine installs only the functions of its
    // own interface (uncaughtPromise, sendInfoToPlugin, enableConsole, gc).
    RegistrationStep larchNativeFunctions = nullptr;
    // In runtime modes other than 1: the DomParser class, then Node, Text, HTMLElement,
    // HTMLAnchorElement, HTMLCanvasElement, HTMLVideoElement, HTMLInputElement,
    // HTMLTextAreaElement and HTMLScriptElement (engine/core/dom: installDomBindings).
    RegistrationStep domParserClass = nullptr;
    RegistrationStep domClasses = nullptr;
    // Image and CanvasRenderingContext2D.
    RegistrationStep imageAndCanvas2DClasses = nullptr;
    // jsc::registerTextInputClass: TextInput.
    RegistrationStep textInputClass = nullptr;
    // jsc::registerFsAndWebSocket: the fs object and the WebSocket class, each installed by its
    // own service: the fs step, then the WebSocket class right after it.
    RegistrationStep fsAndWebSocket = nullptr;
    RegistrationStep webSocketClass = nullptr;
    // jsc::registerMediaClasses: NativeAudio and NativeVideo, each installed by its own layer
    // into the two steps below.
    RegistrationStep mediaClasses = nullptr;
    RegistrationStep nativeAudioClass = nullptr;
    RegistrationStep nativeVideoClass = nullptr;
    // jsc::registerIndexedDBClass: indexedDB.
    RegistrationStep indexedDBClass = nullptr;
    // WebGLObject and its object classes, the extension classes, WebGLRenderingContext,
    // BatchObject and GLBatch.
    RegistrationStep webGLClasses = nullptr;
    // NrNode, NativeBitmapData, NativeFilter and NativeRenderBuffer, then the nr functions in place
    // of the larch_native table's stand-ins.
    RegistrationStep nativeRendererClasses = nullptr;
};

// The process-wide steps; main thread, set before an engine starts.
ScriptRegistrations& scriptRegistrations();

// The media step: the NativeAudio step, then the NativeVideo step, each when installed.
void registerMediaClasses(JSContextRef ctx, JSObjectRef target);

}  // namespace larch::jsc

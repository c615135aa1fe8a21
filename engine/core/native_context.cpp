// The engine context's construction and destruction, the current-context pointer, and the
// operations other parts of the engine call on it.
#include "engine/core/native_context.h"

#include "engine/core/async_task_system.h"
#include "engine/core/external_interface.h"
#include "engine/core/media_system.h"
#include "engine/core/options.h"
#include "engine/core/script/script_engine.h"
#include "engine/core/stage_metrics.h"

namespace larch {
namespace {

// Each new context makes itself the current one, and its destructor takes the systems down in a
// fixed order. The other methods store run state or pass calls on to the script engine, the host
// object, the host interface or the player's hooks, and the forwarders skip a target that is not
// set.
NativeContext* gCurrentNativeContext = nullptr;

}  // namespace

NativeContext::NativeContext() { gCurrentNativeContext = this; }

NativeContext::~NativeContext() {
    // Script is shut down while the GL context and the other systems still exist; destroy() runs
    // before the pointer is released.
    if (scriptEngine) {
        scriptEngine->destroy();
        scriptEngine.reset();
    }
    glContext.reset();
    // If context B was made after A, deleting A leaves B current.
    if (gCurrentNativeContext == this) gCurrentNativeContext = nullptr;
    // A view fit posted for this context must not reach it once it is gone.
    StageMetrics::forgetContext(this);
    // Explicit resets fix this order; left to the language, members would go in reverse order of
    // declaration. Those not named here, such as the timers, the font cache and the sensors, go
    // that way after this body.
    hostObject.reset();
    frameCallback.reset();
    webSocketSystem.reset();
    indexedDB.reset();
    network.reset();
    domParser.reset();
    textInput.reset();
    textInputSystem.reset();
    touchSystem.reset();
    mediaSystem.reset();
    imageSystem.reset();
    tasks.reset();
}

// Null before the first context is made and after the current one is deleted; an older context
// that still lives does not become current again.
NativeContext* NativeContext::current() { return gCurrentNativeContext; }

void NativeContext::setState(int newState, const char* text) {
    // Stored before the report, so code reached from the report already reads the new state.
    state = newState;
    switch (newState) {
        // The only state that uses the text, which is null when the caller gives none.
        case kStateLoadError: ExternalInterface::reportLoadError(text); break;
        case kStateStarting: ExternalInterface::sendState("starting"); break;
        case kStateRunning: ExternalInterface::sendState("running"); break;
        default: break;
    }
}

void NativeContext::requestReload(std::string_view url) {
    reloadRequested = true;
    // An empty url leaves "Entry" as it is, so the flag alone asks for the reload.
    if (!url.empty()) Options::set("Entry", url);
}

void NativeContext::setFrameCallback(CoreFunction* function) { frameCallback.reset(function); }

void NativeContext::onResize(int width, int height) {
    if (!frameCallback || !hostObject) return;
    const ScriptValue args[] = {ScriptValue::fromNumber(width), ScriptValue::fromNumber(height)};
    ScriptObject::invoke(hostObject.get(), kValueUndefined, "onResize", args);
}

void NativeContext::dispatchTouch(int type, std::span<const int64_t> ids, std::span<const float> xs,
                                  std::span<const float> ys) {
    if (scriptEngine) scriptEngine->onTouch(type, ids, xs, ys);
}

void NativeContext::enableConsole(bool on) {
    if (scriptEngine) scriptEngine->enableConsole(on);
}

void NativeContext::sendFpsLog(std::string_view text, int type) const {
    if (fpsBoardSendLog) fpsBoardSendLog(text, type);
}

void NativeContext::notifyNativeRenderInitialized() const {
    if (nativeRenderInitialized) nativeRenderInitialized();
}

void NativeContext::sendConsoleLog(std::string_view json) const {
    if (addJSConsoleLog) addJSConsoleLog(json);
}

}  // namespace larch

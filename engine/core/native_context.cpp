// The engine context's construction, destruction and the current-context pointer.
#include "engine/core/native_context.h"

#include "engine/core/async_task_system.h"
#include "engine/core/script/script_engine.h"

namespace larch {
namespace {

NativeContext* gCurrentNativeContext = nullptr;

}  // namespace

NativeContext::NativeContext() { gCurrentNativeContext = this; }

NativeContext::~NativeContext() {
    if (scriptEngine) {
        scriptEngine->destroy();
        scriptEngine.reset();
    }
    hostObject.reset();
    domParser.reset();
    textInput.reset();
    tasks.reset();
    if (gCurrentNativeContext == this) gCurrentNativeContext = nullptr;
}

NativeContext* NativeContext::current() { return gCurrentNativeContext; }

void NativeContext::sendFpsLog(std::string_view text, int type) const {
    if (fpsBoardSendLog) fpsBoardSendLog(text, type);
}

void NativeContext::sendConsoleLog(std::string_view json) const {
    if (addJSConsoleLog) addJSConsoleLog(json);
}

}  // namespace larch

// The console forwarding of the script engine.
#include "engine/core/script/script_console.h"

#include "engine/core/logger.h"
#include "engine/core/native_context.h"
#include "engine/core/script/js_string.h"
#include "engine/core/script/jsc_helpers.h"
#include "engine/core/script/script_convert.h"
#include "engine/core/script/script_engine.h"
#include "engine/core/string_builder.h"

#include <string>

namespace larch {
namespace {

// Replaces the script's console functions with native forwarders and sends what they receive to as
// many as three places, each behind its own flag: the native log, the replaced function and the
// console view. A script call enters through forwardLevel, which finds the engine from the context
// and hands over to forward. Uncaught errors skip that path and join it at sendToConsoleView. One
// level index, 0 to 4, ties together the tables here, the forwarders and replaced_, so their order
// must change together.
constexpr const char* kConsoleLevelNames[ScriptConsole::kLevelCount] = {"debug", "info", "log", "warn", "error"};
constexpr int kConsoleLogLevels[ScriptConsole::kLevelCount] = {0, 1, 1, 2, 3};
constexpr int kConsoleErrorLevel = 4;

const jsc::CachedString kConsoleGlobalName("console");
const jsc::CachedString kConsoleTypeKey("type");
const jsc::CachedString kConsoleArgsKey("args");
const jsc::CachedString kConsoleStackKey("stack");

}  // namespace

ScriptConsole::ScriptConsole(ScriptEngine* engine, JSGlobalContextRef ctx) : engine_(engine), context_(ctx) {}

ScriptConsole::~ScriptConsole() {
    for (JSObjectRef& function : replaced_) {
        // A slot is null when that level was not a function or install never got that far. The
        // context must still be alive here, which is why the engine resets its console before it
        // releases the context.
        if (function) JSValueUnprotect(context_, function);
        function = nullptr;
    }
    if (console_) JSValueUnprotect(context_, console_);
    console_ = nullptr;
}

// The callback signature has no room for a level, so each level gets its own instantiation.
template <int Level>
JSValueRef ScriptConsole::forwardLevel(JSContextRef ctx, JSObjectRef, JSObjectRef thisObject, size_t argc,
                                       const JSValueRef argv[], JSValueRef*) {
    ScriptEngine* engine = ScriptEngine::fromContext(ctx);
    // The forwarders stay in the script's console after this object is gone; the two null checks
    // turn such late calls into no-ops.
    if (engine && engine->console()) engine->console()->forward(Level, ctx, thisObject, argc, argv);
    return JSValueMakeUndefined(ctx);
}

void ScriptConsole::install() {
    static constexpr JSObjectCallAsFunctionCallback kForwarders[kLevelCount] = {
        forwardLevel<0>, forwardLevel<1>, forwardLevel<2>, forwardLevel<3>, forwardLevel<4>};
    JSObjectRef global = JSContextGetGlobalObject(context_);
    JSValueRef console = jsc::getProperty(context_, global, kConsoleGlobalName.get());
    if (!jsc::isObject(context_, console)) return;
    console_ = JSValueToObject(context_, console, nullptr);
    JSValueProtect(context_, console_);
    for (int level = 0; level < kLevelCount; ++level) {
        jsc::OwnedString name(kConsoleLevelNames[level]);
        JSValueRef function = jsc::getProperty(context_, console_, name.get());
        if (!jsc::isFunction(context_, function)) continue;
        // The old function is protected before the property is overwritten, since afterwards the
        // console no longer keeps it from being collected.
        replaced_[level] = JSValueToObject(context_, function, nullptr);
        JSValueProtect(context_, replaced_[level]);
        jsc::setProperty(context_, console_, name.get(),
                         JSObjectMakeFunctionWithCallback(context_, name.get(), kForwarders[level]));
    }
}

void ScriptConsole::forward(int level, JSContextRef ctx, JSObjectRef thisObject, size_t argc,
                            const JSValueRef argv[]) {
    if (argc == 0) return;
    std::string stack;
    // Taken before the steps below, which can run script of their own.
    if (level == kConsoleErrorLevel) stack = jsc::captureStack(ctx, 1);
    if (logToNative) {
        char storage[512];
        StringBuilder line(storage, sizeof storage);
        for (size_t i = 0; i < argc; ++i) {
            const std::string text = jsc::argToString(ctx, argv[i]);
            // Arguments are joined by one space: console.log("a", 1) prints "a 1".
            line.format(i == 0 ? "%.*s" : " %.*s", static_cast<int>(text.size()), text.data());
        }
        Logger::printJS(kConsoleLogLevels[level], line.view());
    }
    if (callThrough && replaced_[level]) {
        JSValueRef exception = nullptr;
        jsc::callFunction(ctx, replaced_[level], thisObject, argc, argv, &exception);
        // An exception from the replaced function is reported here and does not reach the script
        // that called the console.
        if (exception) engine_->reportException(exception);
    }
    if (toConsoleView) {
        JSObjectRef message = jsc::makeObject(ctx);
        jsc::setProperty(ctx, message, kConsoleTypeKey.get(), jsc::makeString(ctx, kConsoleLevelNames[level]));
        ScriptValue encoded = engine_->encodeArgs(ctx, argc, argv);
        // Without a usable result from the host's encodeArgs the message still goes out, just
        // without "args".
        if (encoded.kind() == kValueObject && encoded.object())
            jsc::setProperty(ctx, message, kConsoleArgsKey.get(), jsc::toJSValue(ctx, encoded));
        if (level == kConsoleErrorLevel) jsc::setProperty(ctx, message, kConsoleStackKey.get(), jsc::makeJSString(ctx, stack));
        sendToConsoleView(ctx, message);
    }
}

void ScriptConsole::sendUncaught(JSContextRef ctx, const char* prefix, JSValueRef error) {
    JSObjectRef message = jsc::makeObject(ctx);
    jsc::setProperty(ctx, message, kConsoleTypeKey.get(), jsc::makeString(ctx, "error"));
    const std::string text = std::string(prefix) + " " + jsc::toStdString(ctx, error);
    JSValueRef entry = jsc::makeJSString(ctx, text);
    jsc::setProperty(ctx, message, kConsoleArgsKey.get(), jsc::makeArray(ctx, 1, &entry));
    jsc::setProperty(ctx, message, kConsoleStackKey.get(), jsc::makeJSString(ctx, jsc::captureStack(ctx, 1)));
    sendToConsoleView(ctx, message);
}

void ScriptConsole::sendToConsoleView(JSContextRef ctx, JSObjectRef message) {
    JSValueRef exception = nullptr;
    const std::string json = jsc::toJSON(ctx, message, &exception);
    if (exception) {
        // Only logged: reportException could lead through sendUncaught straight back here.
        LARCH_LOGE("JS Error: %s", jsc::formatException(ctx, exception).c_str());
        return;
    }
    if (engine_->owner()) engine_->owner()->sendConsoleLog(json);
}

}  // namespace larch

// The script engine: context lifetime, the registration order of the script globals, script runs
// and the reports of uncaught exceptions and promise rejections.
#include "engine/core/script/script_engine.h"

#include "engine/core/external_interface.h"
#include "engine/core/logger.h"
#include "engine/core/native_context.h"
#include "engine/core/options.h"
#include "engine/core/platform_files.h"
#include "engine/core/script/js_string.h"
#include "engine/core/script/js_value_array.h"
#include "engine/core/script/jsc_helpers.h"
#include "engine/core/script/predefined_names.h"
#include "engine/core/script/script_console.h"
#include "engine/core/script/script_convert.h"
#include "engine/core/script/script_object.h"
#include "engine/core/script/script_registrations.h"
#include "engine/core/string_builder.h"

#include <glib.h>

#include <algorithm>
#include <cstdlib>
#include <string>

// Exported by JavaScriptCore but not declared in its headers: a full collection, finalisers
// included, before it returns. The public request only marks the object graph abandoned for the
// engine's own timers, which fire later on the run loop (runDeferredWork), so it frees nothing now.
extern "C" void JSSynchronousGarbageCollectForDebugging(JSContextRef ctx);
// Also exported and undeclared: the function called with (promise, reason) for each rejected
// promise of the engine's own that no handler took by the time its jobs ran out.
// Also exported: names the calling thread the library's main thread and makes its main run loop,
// which the collector's timers reach for (the memory-pressure check of a timed full collection)
// once the run loop fires them. Scripts run on the process's main thread; it runs once.
namespace WTF {
void initializeMainThread();
}
extern "C" void JSGlobalContextSetUnhandledRejectionCallback(JSGlobalContextRef ctx, JSObjectRef function,
                                                             JSValueRef* exception);

namespace larch {
namespace {

const jsc::CachedString kEngineNativeRenderName("nativeRender");
const jsc::CachedString kEngineLarchNativeName("larch_native");
const jsc::CachedString kEngineGlobalName("global");
const jsc::CachedString kEngineNativeConsoleName("nativeConsole");
const jsc::CachedString kEngineJsEngineName("jsengine");
const jsc::CachedString kEngineJsInspectorName("jsinspector");
const jsc::CachedString kEngineInternalName("internal");
const jsc::CachedString kEngineNativeGLBatchName("nativeGLBatch");
const jsc::CachedString kEngineModeName("mode");
const jsc::CachedString kEngineTextInputName("textInput");
const jsc::CachedString kEngineDomParserName("DomParser");
const jsc::CachedString kEngineOnTouchName("onTouch");
const jsc::CachedString kEngineOnErrorName("onError");
const jsc::CachedString kEngineTickPendingRejectName("tickPendingReject");
const jsc::CachedString kEngineEncodeArgsName("encodeArgs");

// The larch_native functions of the engine's own interface, installed while the full function
// table is not.
JSValueRef engineNativeUncaughtPromise(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t argc, const JSValueRef argv[],
                                       JSValueRef*) {
    if (ScriptEngine* engine = ScriptEngine::fromContext(ctx))
        engine->uncaughtPromise(jsc::argAt(ctx, argc, argv, 0), jsc::argAt(ctx, argc, argv, 1));
    return JSValueMakeUndefined(ctx);
}

JSValueRef engineNativeSendInfoToPlugin(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t argc,
                                        const JSValueRef argv[], JSValueRef*) {
    ExternalInterface::fromScript(jsc::argToString(ctx, jsc::argAt(ctx, argc, argv, 0)));
    return JSValueMakeUndefined(ctx);
}

JSValueRef engineNativeEnableConsole(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t argc, const JSValueRef argv[],
                                     JSValueRef*) {
    if (ScriptEngine* engine = ScriptEngine::fromContext(ctx))
        engine->enableConsole(jsc::toBoolean(ctx, jsc::argAt(ctx, argc, argv, 0)));
    return JSValueMakeUndefined(ctx);
}

JSValueRef engineNativeGc(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t, const JSValueRef[], JSValueRef*) {
    if (ScriptEngine* engine = ScriptEngine::fromContext(ctx)) engine->gc();
    return JSValueMakeUndefined(ctx);
}

// JavaScriptCore's run loop of a thread takes the thread's default GLib context when the thread's
// first script context makes it, and otherwise one of its own that nothing here could run. Each
// script thread gets one before then, which runDeferredWork runs.
GMainContext* scriptThreadLoop() {
    struct Loop {
        Loop() {
            context = g_main_context_ref_thread_default();
            if (context != g_main_context_default()) return;
            g_main_context_unref(context);
            context = g_main_context_new();
            g_main_context_push_thread_default(context);
            pushed = true;
        }
        ~Loop() {
            if (pushed) g_main_context_pop_thread_default(context);
            g_main_context_unref(context);
        }
        Loop(const Loop&) = delete;
        Loop& operator=(const Loop&) = delete;
        GMainContext* context = nullptr;
        bool pushed = false;
    };
    thread_local Loop loop;
    return loop.context;
}

constexpr jsc::FunctionRow kEngineOwnNativeFunctions[] = {
    {"enableConsole", engineNativeEnableConsole},
    {"gc", engineNativeGc},
    {"uncaughtPromise", engineNativeUncaughtPromise},
    {"sendInfoToPlugin", engineNativeSendInfoToPlugin},
};

}  // namespace

ScriptEngine::ScriptEngine(NativeContext* owner) : owner_(owner) {}

ScriptEngine::~ScriptEngine() {
    if (context_) destroy();
}

ScriptEngine* ScriptEngine::fromContext(JSContextRef ctx) {
    if (!ctx) return nullptr;
    return static_cast<ScriptEngine*>(JSObjectGetPrivate(JSContextGetGlobalObject(ctx)));
}

void ScriptEngine::init() {
    if (context_) return;
    deferredWork_ = scriptThreadLoop();
    // The collector marks with scripts paused: marking beside a running script raced with wrappers
    // dropped and handed out again and crashed the player now and then. Read once, before the
    // library starts; a value set from outside is kept.
    setenv("JSC_useConcurrentGC", "false", 0);
    WTF::initializeMainThread();
    JSClassDefinition globalDefinition = kJSClassDefinitionEmpty;
    JSClassRef globalClass = JSClassCreate(&globalDefinition);
    context_ = JSGlobalContextCreateInGroup(nullptr, globalClass);
    JSClassRelease(globalClass);
    JSObjectSetPrivate(JSContextGetGlobalObject(context_), this);
    arrayBuffers_.bindToThisThread(context_);

    // async functions make the engine's own promises, not the adapters'.
    JSGlobalContextSetUnhandledRejectionCallback(
        context_, JSObjectMakeFunctionWithCallback(context_, nullptr, engineNativeUncaughtPromise), nullptr);

    console_ = std::make_unique<ScriptConsole>(this, context_);
    console_->toConsoleView = Options::getBool("jsConsole", false);
    console_->callThrough = owner_ && owner_->debuggable;
    console_->install();
    if (Options::getBool("jsConsole.noLogcat", false)) console_->logToNative = false;

    jsc::initPredefinedNames();
    ScriptObject::releaseRecentWrappers();
    ScriptObject::resetFrameCounter();
    registerGlobals();
}

void ScriptEngine::registerGlobals() {
    JSContextRef ctx = context_;
    JSObjectRef global = JSContextGetGlobalObject(ctx);
    const bool nativeRender = Options::getBool("nativeRender", false);
    if (owner_) owner_->nativeRender = nativeRender;
    jsc::setProperty(ctx, global, kEngineNativeRenderName.get(), JSValueMakeBoolean(ctx, nativeRender));

    const jsc::ScriptRegistrations& steps = jsc::scriptRegistrations();
    JSObjectRef larchNative = jsc::makeObject(ctx);
    if (steps.larchNativeFunctions) steps.larchNativeFunctions(ctx, larchNative);
    else jsc::addObjectFunctions(ctx, larchNative, kEngineOwnNativeFunctions);
    jsc::setProperty(ctx, global, kEngineLarchNativeName.get(), larchNative);

    JSValueRef stored = jsc::getProperty(ctx, global, kEngineLarchNativeName.get());
    if (!jsc::isObject(ctx, stored)) return;
    JSObjectRef native = JSValueToObject(ctx, stored, nullptr);
    const bool debuggable = owner_ && owner_->debuggable;
    jsc::setProperty(ctx, native, kEngineGlobalName.get(), global);
    jsc::setProperty(ctx, native, kEngineNativeConsoleName.get(), JSValueMakeBoolean(ctx, true));
    jsc::setProperty(ctx, native, kEngineJsEngineName.get(), jsc::makeString(ctx, "jsc"));
    jsc::setProperty(ctx, native, kEngineJsInspectorName.get(), JSValueMakeBoolean(ctx, debuggable));
    if (owner_ && owner_->debug) jsc::setProperty(ctx, native, kEngineInternalName.get(), JSValueMakeBoolean(ctx, true));

    if (owner_) {
        NativeRef<CoreObject> host = jsc::toNativeObjectOf<CoreObject>(ctx, native);
        owner_->hostObject.reset(host.get());
    }

    jsc::setProperty(ctx, native, kEngineNativeGLBatchName.get(),
                     JSValueMakeBoolean(ctx, Options::getBool("nativeGLBatch", false)));
    const int mode = owner_ ? owner_->mode : 0;
    jsc::setProperty(ctx, native, kEngineModeName.get(), jsc::makeNumber(ctx, mode));

    const auto run = [ctx, native](jsc::RegistrationStep step) {
        if (step) step(ctx, native);
    };
    if (mode != 1) {
        run(steps.domParserClass);
        run(steps.domClasses);
    }
    run(steps.imageAndCanvas2DClasses);
    run(steps.textInputClass);
    run(steps.fsAndWebSocket);
    run(steps.webSocketClass);
    run(steps.mediaClasses);
    run(steps.indexedDBClass);
    run(steps.webGLClasses);
    run(steps.nativeRendererClasses);

    jsc::setProperty(ctx, native, kEngineTextInputName.get(),
                     jsc::wrapNativeObject(ctx, owner_ ? owner_->textInput.get() : nullptr));
    // The parser object takes the place of the class constructor of the same name.
    if (mode != 1 && owner_ && owner_->domParser)
        jsc::setProperty(ctx, native, kEngineDomParserName.get(), jsc::wrapNativeObject(ctx, owner_->domParser.get()));
}

void ScriptEngine::destroy() {
    if (!context_) return;
    JSGlobalContextRef ctx = context_;
    ScriptObject::detachAll(ctx);
    TrackedScriptObject::releaseAllScriptValues(ctx);
    ScriptObject::releaseRecentWrappers();
    console_.reset();
    JSObjectSetPrivate(JSContextGetGlobalObject(ctx), nullptr);
    context_ = nullptr;
    arrayBuffers_.unbind();
    JSGlobalContextRelease(ctx);
}

void ScriptEngine::onTouch(int type, std::span<const int64_t> ids, std::span<const float> xs,
                           std::span<const float> ys) {
    if (!context_ || !owner_ || !owner_->hostObject) return;
    JSContextRef ctx = context_;
    const size_t count = std::min({ids.size(), xs.size(), ys.size()});
    JSValueArrayN<16> numbers(count);
    for (size_t i = 0; i < count; ++i) numbers[i] = jsc::makeNumber(ctx, static_cast<double>(ids[i]));
    JSObjectRef idArray = jsc::makeArray(ctx, count, numbers.data());
    for (size_t i = 0; i < count; ++i) numbers[i] = jsc::makeNumber(ctx, xs[i]);
    JSObjectRef xArray = jsc::makeArray(ctx, count, numbers.data());
    for (size_t i = 0; i < count; ++i) numbers[i] = jsc::makeNumber(ctx, ys[i]);
    JSObjectRef yArray = jsc::makeArray(ctx, count, numbers.data());
    const ScriptValue args[] = {ScriptValue::fromNumber(type), ScriptValue::fromRaw(idArray),
                                ScriptValue::fromRaw(xArray), ScriptValue::fromRaw(yArray)};
    ScriptObject::invoke(owner_->hostObject.get(), kValueUndefined, kEngineOnTouchName.get(), args);
}

void ScriptEngine::runAndReport(std::string_view source, std::string_view url, int firstLine, JSValueRef* result) {
    if (result) *result = nullptr;
    if (!context_) return;
    jsc::OwnedString script = jsc::OwnedString::adopt(jsc::createJSString(source.data(), source.size()));
    jsc::OwnedString sourceUrl;
    if (!url.empty()) sourceUrl = jsc::OwnedString::adopt(jsc::createJSString(url.data(), url.size()));
    JSValueRef exception = nullptr;
    JSValueRef value = JSEvaluateScript(context_, script.get(), nullptr, sourceUrl.get(), firstLine, &exception);
    if (exception) {
        char storage[512];
        StringBuilder text(storage, sizeof storage);
        text.format("load %.*s error", static_cast<int>(url.size()), url.data());
        LARCH_LOGE("%s", text.c_str());
        if (owner_) owner_->sendFpsLog(text.view(), 2);
        reportException(exception);
        return;
    }
    if (result) *result = value;
}

ScriptValue ScriptEngine::evaluate(std::string_view source, std::string_view url) {
    JSValueRef result = nullptr;
    runAndReport(source, url, 0, &result);
    return result ? ScriptValue::fromRaw(result) : ScriptValue();
}

void ScriptEngine::execute(std::string_view source, std::string_view url, int firstLine) {
    runAndReport(source, url, firstLine, nullptr);
}

void ScriptEngine::uncaughtPromise(JSValueRef, JSValueRef reason) {
    if (!context_) return;
    JSContextRef ctx = context_;
    if (!reason) reason = JSValueMakeUndefined(ctx);
    if (console_ && console_->toConsoleView) console_->sendUncaught(ctx, "Uncaught (in promise)", reason);
    if (owner_) owner_->sendFpsLog("Uncaught (in promise): " + jsc::toStdString(ctx, reason), 2);
    LARCH_LOGE("Uncaught (in promise): %s", jsc::formatException(ctx, reason).c_str());
}

void ScriptEngine::reportException(JSValueRef exception) {
    if (reporting_ || !context_ || !exception) return;
    reporting_ = true;
    JSContextRef ctx = context_;
    if (console_ && console_->toConsoleView) console_->sendUncaught(ctx, "Uncaught", exception);
    if (owner_ && owner_->hostObject) {
        const ScriptValue argument = ScriptValue::fromRaw(exception);
        ScriptObject::invoke(owner_->hostObject.get(), kValueUndefined, kEngineOnErrorName.get(), {&argument, 1});
    }
    if (owner_) owner_->sendFpsLog(jsc::toStdString(ctx, exception), 2);
    const std::string formatted = jsc::formatException(ctx, exception);
    LARCH_LOGE("JS Error: %s", formatted.c_str());
    ExternalInterface::sendJSError(formatted);
    reporting_ = false;
}

void ScriptEngine::enableConsole(bool on) {
    if (!console_) return;
    console_->toConsoleView = on;
    ExternalInterface::callNative("@enableConsole", on ? "true" : "false");
}

void ScriptEngine::gc() {
    if (!context_) return;
    JSSynchronousGarbageCollectForDebugging(context_);
    ScriptObject::nativeMemoryCollected();
}

void ScriptEngine::runDeferredWork() {
    // One pass over what is ready, without waiting, as the library's own loop cycles.
    if (context_) g_main_context_iteration(deferredWork_, FALSE);
}

void ScriptEngine::printStack() {
    if (!context_) return;
    jsc::OwnedString script("throw new Error()");
    JSValueRef exception = nullptr;
    JSEvaluateScript(context_, script.get(), nullptr, nullptr, 0, &exception);
    if (exception) LARCH_LOGE("JS: PrintStack: %s", jsc::formatException(context_, exception).c_str());
}

void ScriptEngine::tickPendingReject(bool due) {
    if (!due || !context_ || !owner_ || !owner_->hostObject) return;
    ScriptObject::invoke(owner_->hostObject.get(), kValueUndefined, kEngineTickPendingRejectName.get());
}

ScriptValue ScriptEngine::encodeArgs(JSContextRef ctx, size_t count, const JSValueRef args[]) {
    if (!owner_ || !owner_->hostObject || !owner_->hostObject->wrapper()) return {};
    JSObjectRef host = owner_->hostObject->wrapper();
    JSValueRef function = jsc::getProperty(ctx, host, kEngineEncodeArgsName.get());
    if (!jsc::isFunction(ctx, function)) return {};
    JSValueRef exception = nullptr;
    JSValueRef result = JSObjectCallAsFunction(ctx, JSValueToObject(ctx, function, nullptr), host, count,
                                               count ? args : nullptr, &exception);
    if (exception) {
        reportException(exception);
        return {};
    }
    return jsc::toScriptValue(ctx, result, kValueAuto);
}

void ScriptEngine::require(std::string_view url) {
    const std::string localPath =
        owner_ && owner_->resolveScriptUrl ? owner_->resolveScriptUrl(url) : std::string(url);
    // Without the hooks a relative path is no file at all: it would name one in whatever folder
    // the process runs in.
    const bool exists = owner_ && owner_->scriptFileExists
                            ? owner_->scriptFileExists(localPath)
                            : IOSPlatform::isAbsolutePath(localPath) && IOSPlatform::isRegularFile(localPath);
    if (!exists) {
        LARCH_LOGE("%s does not exist.", localPath.c_str());
        return;
    }
    const DataBuffer content = owner_ && owner_->readScriptFile ? owner_->readScriptFile(localPath, url)
                                                                : IOSPlatform::readFile(localPath);
    if (content.empty()) {
        LARCH_LOGE("%s is empty.", localPath.c_str());
        return;
    }
    execute(std::string_view(reinterpret_cast<const char*>(content.data()), content.size()), url, 0);
}

}  // namespace larch

// The larch_native functions: argument conversion by the engine's binding rules, then LarchNative,
// the current context's systems, the stage metrics, storage or the external interface. No function
// throws; one with nothing to return answers undefined.
#include "engine/core/ios/larch_native_binding.h"

#include "engine/core/external_interface.h"
#include "engine/core/ios/larch_native.h"
#include "engine/core/native_context.h"
#include "engine/core/script/jsc_collections.h"
#include "engine/core/script/jsc_helpers.h"
#include "engine/core/script/script_convert.h"
#include "engine/core/script/script_engine.h"
#include "engine/core/script/script_registrations.h"
#include "engine/core/script/typed_array_args.h"
#include "engine/core/stage_metrics.h"
#include "engine/services/storage/web_storage.h"

#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>
#include <span>
#include <string>

namespace larch {
namespace {

// The arguments of one call, read by the binding rules: a missing one reads as undefined, a text
// through argToString ("undefined" when missing), an integer truncated (NaN 0), a float in single
// precision (NaN 0), a flag by truthiness, an object or function as a native holder.
class LarchNativeArgs {
public:
    LarchNativeArgs(JSContextRef ctx, size_t argc, const JSValueRef argv[]) : ctx_(ctx), argc_(argc), argv_(argv) {}

    JSContextRef ctx() const { return ctx_; }
    size_t count() const { return argc_; }
    JSValueRef at(size_t index) const { return jsc::argAt(ctx_, argc_, argv_, index); }
    std::string text(size_t index) const { return jsc::argToString(ctx_, at(index)); }
    int32_t integer(size_t index) const { return jsc::toInt(ctx_, at(index)); }
    float real(size_t index) const { return jsc::toFloat(ctx_, at(index)); }
    bool flag(size_t index) const { return jsc::toBoolean(ctx_, at(index)); }
    // Held for the length of the call; none when the argument is not an object.
    NativeRef<ScriptObject> object(size_t index) const {
        JSValueRef value = at(index);
        return jsc::isObject(ctx_, value) ? jsc::toNativeObject(ctx_, value) : NativeRef<ScriptObject>();
    }
    NativeRef<CoreFunction> function(size_t index) const { return jsc::toNativeFunction(ctx_, at(index)); }

    JSValueRef string(std::string_view value) const { return jsc::makeScriptString(ctx_, value); }
    JSValueRef number(double value) const { return jsc::makeNumber(ctx_, value); }
    JSValueRef boolean(bool value) const { return JSValueMakeBoolean(ctx_, value); }
    JSValueRef textOrNull(const std::optional<std::string>& value) const {
        return value ? string(*value) : JSValueMakeNull(ctx_);
    }

private:
    JSContextRef ctx_;
    size_t argc_;
    const JSValueRef* argv_;
};

// Each operation answers a value, or null for undefined.
using LarchNativeOp = JSValueRef (*)(const LarchNativeArgs& args);

template <LarchNativeOp Op>
JSValueRef larchNativeCall(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t argc, const JSValueRef argv[],
                           JSValueRef*) {
    JSValueRef result = Op(LarchNativeArgs(ctx, argc, argv));
    return result ? result : JSValueMakeUndefined(ctx);
}

ScriptEngine* larchNativeEngine() {
    NativeContext* ctx = NativeContext::current();
    return ctx ? ctx->scriptEngine.get() : nullptr;
}

// The bytes of a typed array or ArrayBuffer argument; none for other values. Valid during the call.
std::span<const uint8_t> larchNativeBytes(const TypedArrayArg& arg) {
    return {static_cast<const uint8_t*>(arg.bytes()), arg.bytes() ? arg.byteLength() : 0};
}

// A request body: a text gives its UTF-8 bytes up to the first NUL, a typed array or ArrayBuffer
// all its bytes; any other value sends no body.
DataBuffer larchNativeBody(const LarchNativeArgs& args, size_t index) {
    DataBuffer body;
    JSValueRef value = args.at(index);
    if (JSValueIsString(args.ctx(), value)) {
        const std::string text = jsc::toStdString(args.ctx(), value);
        body.assign(text.c_str(), ::strnlen(text.c_str(), text.size()));
    } else {
        const TypedArrayArg bytes(args.ctx(), value);
        if (bytes.bytes()) body.assign(bytes.bytes(), bytes.byteLength());
    }
    return body;
}

// The seven-argument request form: url, method, headers, body, binary, listener, timeout.
ScriptRequest larchNativeRequest(const LarchNativeArgs& args, ScriptObject* listener) {
    ScriptRequest request;
    request.url = args.text(0);
    request.method = args.text(1);
    request.headers = args.text(2);
    request.body = larchNativeBody(args, 3);
    request.binary = args.flag(4);
    request.listener = listener;
    request.timeoutMs = args.integer(6);
    return request;
}

// Device, system and engine.

JSValueRef lnGetUserAgent(const LarchNativeArgs& args) { return args.string(LarchNative::getUserAgent()); }

JSValueRef lnGetPlatform(const LarchNativeArgs& args) { return args.string(LarchNative::getPlatform()); }

JSValueRef lnGetSystemInfo(const LarchNativeArgs& args) { return args.string(LarchNative::getSystemInfo()); }

JSValueRef lnGetVersion(const LarchNativeArgs& args) { return args.string(LarchNative::kVersion); }

JSValueRef lnLoglevel(const LarchNativeArgs& args) {
    (void)args.text(0);
    return nullptr;
}

JSValueRef lnReload(const LarchNativeArgs& args) {
    LarchNative::reload(args.text(0));
    return nullptr;
}

JSValueRef lnAlert(const LarchNativeArgs& args) {
    LarchNative::alert(args.text(0));
    return nullptr;
}

JSValueRef lnEnableConsole(const LarchNativeArgs& args) {
    if (ScriptEngine* engine = larchNativeEngine()) engine->enableConsole(args.flag(0));
    return nullptr;
}

JSValueRef lnLoadArchive(const LarchNativeArgs& args) { return args.boolean(LarchNative::loadArchive(args.text(0))); }

JSValueRef lnSetKeepScreenOn(const LarchNativeArgs& args) {
    LarchNative::setKeepScreenOn(args.flag(0));
    return nullptr;
}

// The functions that only log.

JSValueRef lnGetBatteryInfo(const LarchNativeArgs& args) {
    (void)args.object(0);
    (void)args.flag(1);
    LarchNative::logOnly("getBatteryInfo");
    return nullptr;
}

JSValueRef lnSetClipboardData(const LarchNativeArgs& args) {
    (void)args.text(0);
    LarchNative::logOnly("setClipboardData");
    return args.boolean(true);
}

JSValueRef lnGetClipboardData(const LarchNativeArgs& args) {
    LarchNative::logOnly("getClipboardData");
    return args.string("");
}

JSValueRef lnOnNetworkStatusChange(const LarchNativeArgs& args) {
    (void)args.object(0);
    LarchNative::logOnly("onNetworkStatusChange");
    return nullptr;
}

JSValueRef lnGetNetworkType(const LarchNativeArgs& args) {
    LarchNative::logOnly("getNetworkType");
    return args.string("");
}

JSValueRef lnSetScreenBrightness(const LarchNativeArgs& args) {
    (void)args.real(0);
    LarchNative::logOnly("setScreenBrightness");
    return nullptr;
}

JSValueRef lnGetScreenBrightness(const LarchNativeArgs& args) {
    LarchNative::logOnly("getScreenBrightness");
    return args.number(1);
}

JSValueRef lnVibrate(const LarchNativeArgs& args) {
    (void)args.integer(0);
    LarchNative::logOnly("vibrate");
    return nullptr;
}

// Sensors, text, script loading.

JSValueRef lnStartSensor(const LarchNativeArgs& args) {
    LarchNative::startSensor(args.integer(0), args.integer(1));
    return nullptr;
}

JSValueRef lnStopSensor(const LarchNativeArgs& args) {
    LarchNative::stopSensor(args.integer(0));
    return nullptr;
}

JSValueRef lnBtoaAtob(const LarchNativeArgs& args) {
    const std::string text = args.text(0);
    return args.string(LarchNative::btoaAtob(text, args.flag(1)));
}

JSValueRef lnRequire(const LarchNativeArgs& args) {
    const std::string path = args.text(0);
    if (ScriptEngine* engine = larchNativeEngine()) engine->require(path);
    return nullptr;
}

JSValueRef lnRequireSource(const LarchNativeArgs& args) {
    const std::string source = args.text(0);
    const std::string url = args.text(1);
    ScriptEngine* engine = larchNativeEngine();
    if (!engine) return nullptr;
    const ScriptValue result = engine->evaluate(source, url);
    return result.raw();
}

JSValueRef lnGc(const LarchNativeArgs&) {
    if (ScriptEngine* engine = larchNativeEngine()) engine->gc();
    return nullptr;
}

JSValueRef lnUncaughtPromise(const LarchNativeArgs& args) {
    if (ScriptEngine* engine = larchNativeEngine()) engine->uncaughtPromise(args.at(0), args.at(1));
    return nullptr;
}

// Stage and canvas metrics.

JSValueRef lnGetWindowInnerWidth(const LarchNativeArgs& args) { return args.number(StageMetrics::getWindowInnerWidth()); }

JSValueRef lnGetWindowInnerHeight(const LarchNativeArgs& args) {
    return args.number(StageMetrics::getWindowInnerHeight());
}

template <void (*Setter)(int)>
JSValueRef lnSetStageInt(const LarchNativeArgs& args) {
    Setter(args.integer(0));
    return nullptr;
}

template <double (*Getter)()>
JSValueRef lnGetStageNumber(const LarchNativeArgs& args) {
    return args.number(Getter());
}

JSValueRef lnSetCanvasStyleTransform(const LarchNativeArgs& args) {
    StageMetrics::setCanvasStyleTransform(args.real(0), args.real(1), args.real(2), args.real(3), args.real(4),
                                          args.real(5));
    return nullptr;
}

JSValueRef lnGetDevicePixelRatio(const LarchNativeArgs& args) { return args.number(StageMetrics::getDevicePixelRatio()); }

JSValueRef lnNrSetCanvasScaleFactor(const LarchNativeArgs& args) {
    StageMetrics::setCanvasScaleFactor(args.real(0), args.real(1), args.real(2));
    return nullptr;
}

// Options, frames, requests, timers.

JSValueRef lnGetOption(const LarchNativeArgs& args) { return args.textOrNull(LarchNative::getOption(args.text(0))); }

JSValueRef lnSetFrameRate(const LarchNativeArgs& args) {
    LarchNative::setFrameRate(args.integer(0));
    return nullptr;
}

JSValueRef lnSetOnUpdate(const LarchNativeArgs& args) {
    LarchNative::setOnUpdate(args.function(0).get());
    return nullptr;
}

JSValueRef lnLoadResource(const LarchNativeArgs& args) {
    if (args.count() == 2) {
        const std::string url = args.text(0);
        LarchNative::loadResource(url, args.object(1).get());
        return nullptr;
    }
    if (args.count() != 7) return nullptr;
    NativeRef<ScriptObject> listener = args.object(5);
    return args.number(LarchNative::loadResource(larchNativeRequest(args, listener.get())));
}

JSValueRef lnLoadResourceSync(const LarchNativeArgs& args) {
    NativeRef<ScriptObject> listener = args.object(5);
    LarchNative::loadResourceSync(larchNativeRequest(args, listener.get()));
    return nullptr;
}

JSValueRef lnHttpRequest(const LarchNativeArgs& args) {
    NativeRef<ScriptObject> listener = args.object(5);
    return args.number(LarchNative::httpRequest(larchNativeRequest(args, listener.get())));
}

JSValueRef lnAbortNetworkTask(const LarchNativeArgs& args) {
    LarchNative::abortNetworkTask(args.integer(0));
    return nullptr;
}

JSValueRef lnReadResource(const LarchNativeArgs& args) {
    const std::string path = args.text(0);
    NativeRef<ScriptObject> listener = args.object(1);
    LarchNative::readResource(path, listener.get(), args.integer(2), args.flag(3));
    return nullptr;
}

JSValueRef lnAddTimer(const LarchNativeArgs& args) {
    NativeRef<CoreFunction> callback = args.function(0);
    if (!callback) return args.number(0);
    return args.number(LarchNative::addTimer(callback.get(), args.integer(1), args.flag(2)));
}

JSValueRef lnRemoveTimer(const LarchNativeArgs& args) {
    LarchNative::removeTimer(args.integer(0));
    return nullptr;
}

JSValueRef lnPerformanceNow(const LarchNativeArgs& args) { return args.number(LarchNative::performanceNow()); }

JSValueRef lnLog(const LarchNativeArgs& args) {
    const int level = args.integer(0);
    LarchNative::log(level, args.text(1));
    return nullptr;
}

JSValueRef lnSendInfoToPlugin(const LarchNativeArgs& args) {
    ExternalInterface::fromScript(args.text(0));
    return nullptr;
}

// Storage.

JSValueRef lnLocalStorageGetItemKeyList(const LarchNativeArgs& args) { return args.string(localStorageGetItemKeyList()); }

JSValueRef lnLocalStorageSetItem(const LarchNativeArgs& args) {
    localStorageSetItem(args.text(0), args.text(1));
    return nullptr;
}

JSValueRef lnLocalStorageGetItem(const LarchNativeArgs& args) { return args.textOrNull(localStorageGetItem(args.text(0))); }

JSValueRef lnLocalStorageRemoveItem(const LarchNativeArgs& args) {
    localStorageRemoveItem(args.text(0));
    return nullptr;
}

JSValueRef lnLocalStorageClear(const LarchNativeArgs&) {
    localStorageClear();
    return nullptr;
}

JSValueRef lnSessionStorageSetItem(const LarchNativeArgs& args) {
    sessionStorageSetItem(args.text(0), args.text(1));
    return nullptr;
}

JSValueRef lnSessionStorageGetItem(const LarchNativeArgs& args) {
    return args.textOrNull(sessionStorageGetItem(args.text(0)));
}

JSValueRef lnSessionStorageRemoveItem(const LarchNativeArgs& args) {
    sessionStorageRemoveItem(args.text(0));
    return nullptr;
}

JSValueRef lnSessionStorageClear(const LarchNativeArgs&) {
    sessionStorageClear();
    return nullptr;
}

JSValueRef lnCapability(const LarchNativeArgs& args) {
    (void)args.text(0);
    return args.boolean(false);
}

JSValueRef lnSendFpsLog(const LarchNativeArgs& args) {
    const std::string text = args.text(0);
    LarchNative::sendFpsLog(text, args.integer(1));
    return nullptr;
}

// The native display-list renderer: arguments are read by the rules, then the missing renderer is
// reported; results are the empty values of their kinds.

JSValueRef lnNrInit(const LarchNativeArgs&) {
    LarchNative::nativeRendererMissing("nrInit");
    return nullptr;
}

JSValueRef lnNrSetRenderMode(const LarchNativeArgs& args) {
    (void)args.integer(0);
    LarchNative::nativeRendererMissing("nrSetRenderMode");
    return nullptr;
}

JSValueRef lnNrResize(const LarchNativeArgs& args) {
    (void)args.real(0), (void)args.real(1);
    LarchNative::nativeRendererMissing("nrResize");
    return nullptr;
}

JSValueRef lnNrUpdate(const LarchNativeArgs& args) {
    const TypedArrayArg commands(args.ctx(), args.at(0));
    (void)larchNativeBytes(commands);
    LarchNative::nativeRendererMissing("nrUpdate");
    return nullptr;
}

JSValueRef lnNrUpdateCallbackList(const LarchNativeArgs& args) {
    (void)args.real(0);
    LarchNative::nativeRendererMissing("nrUpdateCallbackList");
    return nullptr;
}

JSValueRef lnNrRender(const LarchNativeArgs&) {
    LarchNative::nativeRendererMissing("nrRender");
    return nullptr;
}

JSValueRef lnNrRenderDisplayObject(const LarchNativeArgs& args) {
    (void)args.integer(0), (void)args.real(1), (void)args.flag(2);
    for (size_t i = 3; i < 7; ++i) (void)args.real(i);
    LarchNative::nativeRendererMissing("nrRenderDisplayObject");
    return nullptr;
}

JSValueRef lnNrRenderDisplayObject2(const LarchNativeArgs& args) {
    (void)args.integer(0), (void)args.real(1), (void)args.real(2), (void)args.flag(3);
    LarchNative::nativeRendererMissing("nrRenderDisplayObject2");
    return nullptr;
}

JSValueRef lnNrSendTextFieldData(const LarchNativeArgs& args) {
    (void)args.integer(0), (void)args.text(1);
    LarchNative::nativeRendererMissing("nrSendTextFieldData");
    return nullptr;
}

JSValueRef lnNrLocalToGlobal(const LarchNativeArgs& args) {
    (void)args.integer(0), (void)args.real(1), (void)args.real(2);
    LarchNative::nativeRendererMissing("nrLocalToGlobal");
    return args.string("");
}

JSValueRef lnNrGlobalToLocal(const LarchNativeArgs& args) {
    (void)args.integer(0), (void)args.real(1), (void)args.real(2);
    LarchNative::nativeRendererMissing("nrGlobalToLocal");
    return args.string("");
}

// Without a renderer no pixel is read back, so the out array is left untouched.
JSValueRef lnNrGetPixels(const LarchNativeArgs& args) {
    for (size_t i = 0; i < 4; ++i) (void)args.integer(i);
    LarchNative::nativeRendererMissing("nrGetPixels");
    return nullptr;
}

JSValueRef lnNrActiveBuffer(const LarchNativeArgs& args) {
    for (size_t i = 0; i < 3; ++i) (void)args.integer(i);
    LarchNative::nativeRendererMissing("nrActiveBuffer");
    return nullptr;
}

JSValueRef lnNrAddCustomImageData(const LarchNativeArgs& args) {
    const TypedArrayArg data(args.ctx(), args.at(0));
    (void)larchNativeBytes(data);
    for (size_t i = 1; i < 5; ++i) (void)args.integer(i);
    LarchNative::nativeRendererMissing("nrAddCustomImageData");
    return args.number(0);
}

JSValueRef lnNrSetCustomFont(const LarchNativeArgs& args) {
    (void)args.text(0), (void)args.text(1);
    LarchNative::nativeRendererMissing("nrSetCustomFont");
    return nullptr;
}

template <const char* Name>
JSValueRef lnNrTextMetric(const LarchNativeArgs& args) {
    (void)args.integer(0);
    LarchNative::nativeRendererMissing(Name);
    return args.number(0);
}

constexpr char kLnNrGetTextFieldWidth[] = "nrGetTextFieldWidth";
constexpr char kLnNrGetTextFieldHeight[] = "nrGetTextFieldHeight";
constexpr char kLnNrGetTextWidth[] = "nrGetTextWidth";
constexpr char kLnNrGetTextHeight[] = "nrGetTextHeight";

// Images.

JSValueRef lnToDataUrl(const LarchNativeArgs& args) {
    const TypedArrayArg pixels(args.ctx(), args.at(0));
    return args.string(LarchNative::toDataUrl(larchNativeBytes(pixels), args.integer(1), args.integer(2)));
}

JSValueRef lnSaveToFile(const LarchNativeArgs& args) {
    const std::string name = args.text(0);
    LarchNative::saveToFile(name, args.text(1));
    return nullptr;
}

// Every function, in registration order.
const jsc::FunctionRow kLarchNativeFunctions[] = {
    {"getUserAgent", larchNativeCall<lnGetUserAgent>},
    {"getPlatform", larchNativeCall<lnGetPlatform>},
    {"getSystemInfo", larchNativeCall<lnGetSystemInfo>},
    {"getVersion", larchNativeCall<lnGetVersion>},
    {"loglevel", larchNativeCall<lnLoglevel>},
    {"reload", larchNativeCall<lnReload>},
    {"alert", larchNativeCall<lnAlert>},
    {"enableConsole", larchNativeCall<lnEnableConsole>},
    {"loadArchive", larchNativeCall<lnLoadArchive>},
    {"setKeepScreenOn", larchNativeCall<lnSetKeepScreenOn>},
    {"getBatteryInfo", larchNativeCall<lnGetBatteryInfo>},
    {"setClipboardData", larchNativeCall<lnSetClipboardData>},
    {"getClipboardData", larchNativeCall<lnGetClipboardData>},
    {"onNetworkStatusChange", larchNativeCall<lnOnNetworkStatusChange>},
    {"getNetworkType", larchNativeCall<lnGetNetworkType>},
    {"setScreenBrightness", larchNativeCall<lnSetScreenBrightness>},
    {"getScreenBrightness", larchNativeCall<lnGetScreenBrightness>},
    {"startSensor", larchNativeCall<lnStartSensor>},
    {"stopSensor", larchNativeCall<lnStopSensor>},
    {"vibrate", larchNativeCall<lnVibrate>},
    {"btoa_atob", larchNativeCall<lnBtoaAtob>},
    {"require", larchNativeCall<lnRequire>},
    {"requireSource", larchNativeCall<lnRequireSource>},
    {"gc", larchNativeCall<lnGc>},
    {"uncaughtPromise", larchNativeCall<lnUncaughtPromise>},
    {"getWindowInnerWidth", larchNativeCall<lnGetWindowInnerWidth>},
    {"getWindowInnerHeight", larchNativeCall<lnGetWindowInnerHeight>},
    {"setCanvasWidth", larchNativeCall<lnSetStageInt<&StageMetrics::setCanvasWidth>>},
    {"setCanvasHeight", larchNativeCall<lnSetStageInt<&StageMetrics::setCanvasHeight>>},
    {"setCanvasStyleLeft", larchNativeCall<lnSetStageInt<&StageMetrics::setCanvasStyleLeft>>},
    {"setCanvasStyleTop", larchNativeCall<lnSetStageInt<&StageMetrics::setCanvasStyleTop>>},
    {"setCanvasStyleWidth", larchNativeCall<lnSetStageInt<&StageMetrics::setCanvasStyleWidth>>},
    {"setCanvasStyleHeight", larchNativeCall<lnSetStageInt<&StageMetrics::setCanvasStyleHeight>>},
    {"getCanvasStyleTop", larchNativeCall<lnGetStageNumber<&StageMetrics::getCanvasStyleTop>>},
    {"getCanvasStyleLeft", larchNativeCall<lnGetStageNumber<&StageMetrics::getCanvasStyleLeft>>},
    {"getCanvasStyleWidth", larchNativeCall<lnGetStageNumber<&StageMetrics::getCanvasStyleWidth>>},
    {"getCanvasStyleHeight", larchNativeCall<lnGetStageNumber<&StageMetrics::getCanvasStyleHeight>>},
    {"setCanvasStyleTransform", larchNativeCall<lnSetCanvasStyleTransform>},
    {"getDevicePixelRatio", larchNativeCall<lnGetDevicePixelRatio>},
    {"nrSetCanvasScaleFactor", larchNativeCall<lnNrSetCanvasScaleFactor>},
    {"getOption", larchNativeCall<lnGetOption>},
    {"setFrameRate", larchNativeCall<lnSetFrameRate>},
    {"setOnUpdate", larchNativeCall<lnSetOnUpdate>},
    {"loadResource", larchNativeCall<lnLoadResource>},
    {"loadResourceSync", larchNativeCall<lnLoadResourceSync>},
    {"httpRequest", larchNativeCall<lnHttpRequest>},
    {"abortNetworkTask", larchNativeCall<lnAbortNetworkTask>},
    {"readResource", larchNativeCall<lnReadResource>},
    {"addTimer", larchNativeCall<lnAddTimer>},
    {"removeTimer", larchNativeCall<lnRemoveTimer>},
    {"performanceNow", larchNativeCall<lnPerformanceNow>},
    {"log", larchNativeCall<lnLog>},
    {"sendInfoToPlugin", larchNativeCall<lnSendInfoToPlugin>},
    {"localStorageGetItemKeyList", larchNativeCall<lnLocalStorageGetItemKeyList>},
    {"localStorageSetItem", larchNativeCall<lnLocalStorageSetItem>},
    {"localStorageGetItem", larchNativeCall<lnLocalStorageGetItem>},
    {"localStorageRemoveItem", larchNativeCall<lnLocalStorageRemoveItem>},
    {"localStorageClear", larchNativeCall<lnLocalStorageClear>},
    {"sessionStorageSetItem", larchNativeCall<lnSessionStorageSetItem>},
    {"sessionStorageGetItem", larchNativeCall<lnSessionStorageGetItem>},
    {"sessionStorageRemoveItem", larchNativeCall<lnSessionStorageRemoveItem>},
    {"sessionStorageClear", larchNativeCall<lnSessionStorageClear>},
    {"capability", larchNativeCall<lnCapability>},
    {"sendFpsLog", larchNativeCall<lnSendFpsLog>},
    {"nrInit", larchNativeCall<lnNrInit>},
    {"nrSetRenderMode", larchNativeCall<lnNrSetRenderMode>},
    {"nrResize", larchNativeCall<lnNrResize>},
    {"nrUpdate", larchNativeCall<lnNrUpdate>},
    {"nrUpdateCallbackList", larchNativeCall<lnNrUpdateCallbackList>},
    {"nrRender", larchNativeCall<lnNrRender>},
    {"nrRenderDisplayObject", larchNativeCall<lnNrRenderDisplayObject>},
    {"nrRenderDisplayObject2", larchNativeCall<lnNrRenderDisplayObject2>},
    {"nrSendTextFieldData", larchNativeCall<lnNrSendTextFieldData>},
    {"nrLocalToGlobal", larchNativeCall<lnNrLocalToGlobal>},
    {"nrGlobalToLocal", larchNativeCall<lnNrGlobalToLocal>},
    {"nrGetPixels", larchNativeCall<lnNrGetPixels>},
    {"nrActiveBuffer", larchNativeCall<lnNrActiveBuffer>},
    {"nrAddCustomImageData", larchNativeCall<lnNrAddCustomImageData>},
    {"nrSetCustomFont", larchNativeCall<lnNrSetCustomFont>},
    {"nrGetTextFieldWidth", larchNativeCall<lnNrTextMetric<kLnNrGetTextFieldWidth>>},
    {"nrGetTextFieldHeight", larchNativeCall<lnNrTextMetric<kLnNrGetTextFieldHeight>>},
    {"nrGetTextWidth", larchNativeCall<lnNrTextMetric<kLnNrGetTextWidth>>},
    {"nrGetTextHeight", larchNativeCall<lnNrTextMetric<kLnNrGetTextHeight>>},
    {"toDataUrl", larchNativeCall<lnToDataUrl>},
    {"saveToFile", larchNativeCall<lnSaveToFile>},
};

static_assert(std::size(kLarchNativeFunctions) == 85, "larch_native has 85 functions");

}  // namespace

namespace jsc {

void registerLarchNativeFunctions(JSContextRef ctx, JSObjectRef target) {
    addObjectFunctions(ctx, target, kLarchNativeFunctions);
}

}  // namespace jsc

void installLarchNativeBindings() {
    jsc::scriptRegistrations().larchNativeFunctions = &jsc::registerLarchNativeFunctions;
}

}  // namespace larch

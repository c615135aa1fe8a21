// The external interface's registry, message texts and delivery. Values are never logged: they
// carry login tokens and payment data, so debug lines show the function name and the length only.
#include "engine/core/external_interface.h"

#include "engine/core/async_task_system.h"
#include "engine/core/logger.h"
#include "engine/core/native_context.h"
#include "engine/core/script/js_string.h"
#include "engine/core/script/script_object.h"
#include "engine/core/text_utils.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <map>
#include <memory>
#include <string>
#include <utility>

namespace larch {
namespace {

// Carries named text calls between script and host over one process-wide registry. A script's JSON
// enters at fromScript, which checks it and hands name and value to callNative; that looks the
// callback up at once but leaves running it to the main queue. The engine's own reports under '@'
// names take the same path. The other way, callScript posts to the main thread, where
// deliverToScript builds the JSON and invokes the host object; sendGlobalEvent delivers without
// the post. The observer is told during the call itself, before the work is queued.
const jsc::CachedString kInvokeCallbackName("invokeCallback");

struct ExternalRegistry {
    // The transparent comparison lets find take a string_view without building a string. Callbacks
    // are shared so that a queued call keeps its own alive when the name is registered again or
    // the registry is emptied.
    std::map<std::string, std::shared_ptr<ExternalInterface::Callback>, std::less<>> callbacks;
    ExternalInterface::MainQueue mainQueue;
    ExternalInterface::NotificationObserver observer;

    static ExternalRegistry& get() {
        static ExternalRegistry registry;
        return registry;
    }
};

void postExternalNotification(std::string_view op, std::string_view name, std::string_view value) {
    const auto& observer = ExternalRegistry::get().observer;
    if (observer) observer(op, name, value);
}

void runOnMainQueue(std::function<void()> task) {
    const auto& queue = ExternalRegistry::get().mainQueue;
    if (queue) queue(std::move(task));
    else AsyncTaskSystem::postToMainThread(std::move(task));
}

bool externalDebugLogging() {
    const NativeContext* context = NativeContext::current();
    return context && context->debug;
}

// Lengths are passed explicitly, so the views need no terminator and a NUL inside the text does
// not cut it. The writer escapes both: name f with value a"b gives
// {"functionName":"f","value":"a\"b"}.
std::string writeHostToScriptMessage(std::string_view name, std::string_view value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("functionName");
    writer.String(name.data(), static_cast<rapidjson::SizeType>(name.size()));
    writer.Key("value");
    writer.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace

void ExternalInterface::registerCallback(std::string_view name, Callback callback) {
    const int length = static_cast<int>(name.size());
    // Checked before anything else, so a refused name reaches neither the observer nor the
    // registry.
    if (name.find('|') != std::string_view::npos) {
        LARCH_LOGW("Warning: function name (%.*s) have illegal character", length, name.data());
        return;
    }
    postExternalNotification("add", name, "");
    auto& callbacks = ExternalRegistry::get().callbacks;
    if (callbacks.find(name) != callbacks.end()) LARCH_LOGW("Warning: %.*s already exists.", length, name.data());
    // A new shared callback replaces the old pointer instead of assigning through it, so calls
    // already queued still run the callback they found. An empty callback is stored too: the name
    // then counts as registered and its calls do nothing.
    callbacks[std::string(name)] = std::make_shared<Callback>(std::move(callback));
}

void ExternalInterface::callNative(std::string_view name, std::string_view value) {
    auto& callbacks = ExternalRegistry::get().callbacks;
    auto it = callbacks.find(name);
    if (it == callbacks.end()) {
        LARCH_LOGW("%.*s is not found.", static_cast<int>(name.size()), name.data());
        return;
    }
    postExternalNotification("callnative", name, value);
    // The task owns a copy of the value and a share of the callback, because the caller's view and
    // the registry entry may both be gone by the time it runs.
    runOnMainQueue([callback = it->second, value = std::string(value)] {
        if (*callback) (*callback)(value);
    });
}

void ExternalInterface::fromScript(std::string_view json) {
    // A text cut inside a pair (a name cut in an emoji) is the script's to send: it arrives with
    // U+FFFD, where the parser would refuse a lone high half and write a lone low one as bad UTF-8.
    const bool surrogates = json.find("\\ud") != std::string_view::npos || json.find("\\uD") != std::string_view::npos;
    const std::string mended = surrogates ? jsonWithLoneSurrogateEscapesReplaced(json) : std::string();
    if (surrogates) json = mended;
    rapidjson::Document message;
    // The iterative parser keeps its nesting on the heap, so deeply nested script input does not
    // use up the call stack.
    message.Parse<rapidjson::kParseIterativeFlag>(json.data(), json.size());
    if (message.HasParseError() || !message.IsObject()) {
        LARCH_LOGE("ExternalInterface: message is not a JSON object.");
        return;
    }
    auto name = message.FindMember("functionName");
    auto value = message.FindMember("value");
    if (name == message.MemberEnd() || !name->value.IsString() || value == message.MemberEnd() ||
        !value->value.IsString()) {
        LARCH_LOGE("ExternalInterface: message lacks functionName or value.");
        return;
    }
    // These views point into the parsed message, which lives until callNative has returned and
    // made its own copy of the value.
    const std::string_view functionName(name->value.GetString(), name->value.GetStringLength());
    const std::string_view text(value->value.GetString(), value->value.GetStringLength());
    if (externalDebugLogging())
        LARCH_LOGI("External: ToNative -> %.*s(%zu bytes)", static_cast<int>(functionName.size()),
                   functionName.data(), text.size());
    if (functionName.empty()) {
        LARCH_LOGE("ExternalInterface: length of functionName is 0.");
        return;
    }
    callNative(functionName, text);
}

void ExternalInterface::callScript(std::string_view name, std::string_view value, NativeContext* context) {
    postExternalNotification("calljs", name, value);
    // Name and value are copied into the task since the caller's views need not last until it
    // runs; the context is held as a plain pointer.
    AsyncTaskSystem::postToMainThread([name = std::string(name), value = std::string(value), context] {
        deliverToScript(name, value, context);
    });
}

void ExternalInterface::deliverToScript(std::string_view name, std::string_view value, NativeContext* context) {
    if (context && context->debug)
        LARCH_LOGI("External: ToJS -> %.*s(%zu bytes)", static_cast<int>(name.size()), name.data(), value.size());
    const std::string message = writeHostToScriptMessage(name, value);
    // Without a context or its host object the message is dropped with a warning, not kept for
    // later.
    if (!context || !context->hostObject) {
        LARCH_LOGW("ExternalInterface is unregistered");
        return;
    }
    ScriptValue argument = ScriptValue::fromString(message.data(), static_cast<uint32_t>(message.size()));
    ScriptObject::invoke(context->hostObject.get(), kValueUndefined, kInvokeCallbackName.get(), {&argument, 1});
}

void ExternalInterface::sendGlobalEvent(std::string_view name, const char* data) {
    rapidjson::StringBuffer quoted;
    rapidjson::Writer<rapidjson::StringBuffer> writer(quoted);
    // The name is quoted by the JSON writer so that quotes or backslashes in it cannot break the
    // text. A name of pause with data [1] gives {"cmd": "pause","data":[1]}.
    writer.String(name.data(), static_cast<rapidjson::SizeType>(name.size()));
    std::string value = "{\"cmd\": ";
    value.append(quoted.GetString(), quoted.GetSize());
    if (data) {
        value += ",\"data\":";
        value += data;
    }
    value += "}";
    // The built text travels as a string inside the outer message, so it is escaped once more
    // there and the script receives it as text, not as an object.
    deliverToScript("RTGlobalEvent", value, NativeContext::current());
}

void ExternalInterface::sendState(std::string_view state) {
    std::string value = "{\"state\":\"";
    value += state;
    value += "\"}";
    // A host that registered no such name just gets the warning in callNative.
    callNative("@onState", value);
}

void ExternalInterface::sendJSError(std::string_view text) { callNative("@onJSError", text); }

void ExternalInterface::reportLoadError(const char* json) {
    if (!json) return;
    rapidjson::Document report;
    report.Parse<rapidjson::kParseIterativeFlag>(json);
    if (report.HasParseError() || !report.IsObject()) {
        LARCH_LOGE("ExternalInterface: load error report is not a JSON object.");
        return;
    }
    auto url = report.FindMember("url");
    auto code = report.FindMember("code");
    // Only a number that fits an int passes: 404 does, while "404" and 404.5 are refused.
    if (url == report.MemberEnd() || code == report.MemberEnd() || !code->value.IsInt()) {
        LARCH_LOGE("ExternalInterface: load error report lacks url or code.");
        return;
    }
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("error");
    writer.String("load");
    writer.Key("url");
    // The url is written back as whatever JSON value it was, since only its presence is checked.
    url->value.Accept(writer);
    writer.Key("code");
    // The code goes out as a string: 404 becomes "404".
    const std::string codeText = std::to_string(code->value.GetInt());
    writer.String(codeText.c_str(), static_cast<rapidjson::SizeType>(codeText.size()));
    writer.EndObject();
    callNative("@onError", std::string_view(buffer.GetString(), buffer.GetSize()));
}

// The observer hears of it while the names are still registered. Observer and main queue stay
// installed, and calls queued earlier still run.
void ExternalInterface::reset() {
    postExternalNotification("reset", "", "");
    ExternalRegistry::get().callbacks.clear();
}

// The queue is looked up for each task, so a change affects later tasks only; an empty queue
// brings the fallback back.
void ExternalInterface::setMainQueue(MainQueue queue) { ExternalRegistry::get().mainQueue = std::move(queue); }

void ExternalInterface::setNotificationObserver(NotificationObserver observer) {
    ExternalRegistry::get().observer = std::move(observer);
}

bool ExternalInterface::isRegistered(std::string_view name) {
    const auto& callbacks = ExternalRegistry::get().callbacks;
    return callbacks.find(name) != callbacks.end();
}

}  // namespace larch

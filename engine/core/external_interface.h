// ExternalInterface: the named-call channel between the game script and the host application.
// The host registers callbacks by function name; scripts call them with one text value; the host
// calls the script's "invokeCallback" at the next frame; the engine reports to the host under
// names beginning with '@'. The registry is process-wide and outlives engine contexts.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace larch {

class NativeContext;

class ExternalInterface {
public:
    // A host callback; always runs on the main queue, after the call that triggered it.
    using Callback = std::function<void(const std::string& value)>;
    // Runs a task on the main queue later. Until the player installs its run loop, the engine's
    // main-thread completion queue serves.
    using MainQueue = std::function<void(std::function<void()> task)>;
    // Sees every notification (name kNotificationName): op "add", "callnative", "calljs" or
    // "reset", the function name and the value.
    using NotificationObserver = std::function<void(std::string_view op, std::string_view name, std::string_view value)>;

    static constexpr const char* kNotificationName = "LarchExCall2017N2";

    // A name holding '|' is refused; a second registration replaces the first.
    static void registerCallback(std::string_view name, Callback callback);
    // Script or engine to host: queues the registered callback on the main queue.
    static void callNative(std::string_view name, std::string_view value);
    // The JSON text {"functionName", "value"} that a script sent.
    static void fromScript(std::string_view json);
    // Host to script, from any thread: delivered at the next completion pump of the context.
    static void callScript(std::string_view name, std::string_view value, NativeContext* context);
    // Calls the host object's "invokeCallback" with {"functionName","value"} now.
    static void deliverToScript(std::string_view name, std::string_view value, NativeContext* context);
    // Delivers "RTGlobalEvent" with {"cmd": NAME[,"data":DATA]} to the current context now; data
    // is inserted unchanged and left out when null.
    static void sendGlobalEvent(std::string_view name, const char* data);
    static void sendState(std::string_view state);
    static void sendJSError(std::string_view text);
    // {"url","code"} to "@onError" as {"error":"load","url":...,"code":"CODE"}; nothing for null.
    static void reportLoadError(const char* json);
    // Empties the registry.
    static void reset();

    static void setMainQueue(MainQueue queue);
    static void setNotificationObserver(NotificationObserver observer);
    static bool isRegistered(std::string_view name);
};

}  // namespace larch

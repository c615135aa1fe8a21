// ScriptEngine: the engine's gateway to JavaScriptCore. It owns the game's global script context,
// registers every script global in a fixed order, runs script text, reports script exceptions,
// forwards the script console and delivers touches and the per-frame promise tick. Main thread.
#pragma once

#include "engine/core/script/array_buffer_budget.h"
#include "engine/core/script/script_value.h"

#include <JavaScriptCore/JavaScript.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

using GMainContext = struct _GMainContext;

namespace larch {

class NativeContext;
class ScriptConsole;

class ScriptEngine {
public:
    explicit ScriptEngine(NativeContext* owner);
    // Destroys the context when destroy() has not run.
    virtual ~ScriptEngine();
    ScriptEngine(const ScriptEngine&) = delete;
    ScriptEngine& operator=(const ScriptEngine&) = delete;

    // Creates the global context and registers every global, once per engine.
    virtual void init();
    // Detaches every native object, lets every holder go of its value, releases the recent
    // wrappers, deletes the console and releases the context.
    virtual void destroy();
    // Calls the host object's "onTouch" with the type and three arrays (ids, xs, ys).
    virtual void onTouch(int type, std::span<const int64_t> ids, std::span<const float> xs,
                         std::span<const float> ys);
    // The completion value as a raw value (valid during the current call), undefined on exception.
    virtual ScriptValue evaluate(std::string_view source, std::string_view url);
    virtual void execute(std::string_view source, std::string_view url, int firstLine);
    // Reports an unhandled promise rejection (log, on-screen log, console view).
    virtual void uncaughtPromise(JSValueRef promise, JSValueRef reason);
    virtual void enableConsole(bool on);
    // A full collection now: unreachable wrappers are finalised and their native objects let go.
    virtual void gc();
    // What JavaScriptCore put off to the thread's run loop and is due runs now (cleanup callbacks
    // of finalization registries, the collector's timed work), as the platform's loop runs it.
    // Only between tasks, never from inside a script call.
    void runDeferredWork();
    virtual void printStack();
    // Calls the host object's "tickPendingReject" when due.
    virtual void tickPendingReject(bool due);

    // Loads a script file by URL and executes it with the URL as source URL.
    void require(std::string_view url);
    // The host object's "encodeArgs" applied to the raw arguments (automatic kind).
    ScriptValue encodeArgs(JSContextRef ctx, size_t count, const JSValueRef args[]);
    // Hands an uncaught exception to the console view, "onError", the on-screen log, the log and
    // the host callback "@onJSError". An exception raised meanwhile is dropped.
    void reportException(JSValueRef exception);

    // The engine whose global object the context has; null for contexts of no engine.
    static ScriptEngine* fromContext(JSContextRef ctx);

    JSGlobalContextRef context() const { return context_; }
    NativeContext* owner() const { return owner_; }
    ScriptConsole* console() const { return console_.get(); }
    // What the scripts' array buffers and typed arrays hold, against the cap past which a new
    // one throws RangeError; bound to the thread that ran init until destroy.
    ArrayBufferBudget& arrayBuffers() { return arrayBuffers_; }

private:
    void registerGlobals();
    void runAndReport(std::string_view source, std::string_view url, int firstLine, JSValueRef* result);

    NativeContext* owner_;
    ArrayBufferBudget arrayBuffers_;
    JSGlobalContextRef context_ = nullptr;
    // The run loop of the thread's script contexts (GLib's), which the thread's engines share.
    GMainContext* deferredWork_ = nullptr;
    std::unique_ptr<ScriptConsole> console_;
    bool reporting_ = false;
};

}  // namespace larch

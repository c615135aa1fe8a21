// ScriptConsole: replaces the five functions of the script's console so that their lines reach
// the native log ("JS:..." lines), the in-game console view, and the replaced functions.
#pragma once

#include <JavaScriptCore/JavaScript.h>

#include <string_view>

namespace larch {

class ScriptEngine;

class ScriptConsole {
public:
    static constexpr int kLevelCount = 5;  // debug, info, log, warn, error

    ScriptConsole(ScriptEngine* engine, JSGlobalContextRef ctx);
    // Unprotects the console object and the replaced functions.
    ~ScriptConsole();
    ScriptConsole(const ScriptConsole&) = delete;
    ScriptConsole& operator=(const ScriptConsole&) = delete;

    // Replaces each level's function of the global "console" that is a function.
    void install();

    // Sends the console view {"type":"error","args":[prefix + " " + error],"stack":...}.
    void sendUncaught(JSContextRef ctx, const char* prefix, JSValueRef error);

    bool logToNative = true;
    bool callThrough = false;
    bool toConsoleView = false;

private:
    template <int Level>
    static JSValueRef forwardLevel(JSContextRef ctx, JSObjectRef function, JSObjectRef thisObject, size_t argc,
                                   const JSValueRef argv[], JSValueRef* exception);
    void forward(int level, JSContextRef ctx, JSObjectRef thisObject, size_t argc, const JSValueRef argv[]);
    void sendToConsoleView(JSContextRef ctx, JSObjectRef message);

    ScriptEngine* engine_;
    JSGlobalContextRef context_;
    JSObjectRef console_ = nullptr;
    JSObjectRef replaced_[kLevelCount] = {};
};

}  // namespace larch

// The engine context of one running game: it owns the engine systems and is reachable as the
// current context. It grows with the player; so far it holds what the script layer needs.
#pragma once

#include "engine/core/data_buffer.h"
#include "engine/core/script/script_object.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace larch {

class AsyncTaskSystem;
class ScriptEngine;

class NativeContext {
public:
    // Every member empty; this becomes the current context.
    NativeContext();
    // Destroys the script engine first (if still there), then the other members; clears the
    // current context when it is this one.
    virtual ~NativeContext();
    NativeContext(const NativeContext&) = delete;
    NativeContext& operator=(const NativeContext&) = delete;

    static NativeContext* current();

    std::unique_ptr<AsyncTaskSystem> tasks;
    // The text-input object and the entry-page parser, handed to scripts at engine start.
    ObjectRef<ScriptObject> textInput;
    ObjectRef<ScriptObject> domParser;
    // The larch_native object, which receives the engine's calls into script.
    ScriptRef<CoreObject> hostObject;
    std::unique_ptr<ScriptEngine> scriptEngine;
    int mode = 0;  // runtime mode 0, 1 or 2
    bool nativeRender = false;
    bool debug = false;       // the internal (debug) switch
    bool debuggable = false;  // the debuggable-build test, set by the player

    // The player's on-screen log panel and in-game console view; nothing happens while unset.
    std::function<void(std::string_view text, int type)> fpsBoardSendLog;
    std::function<void(std::string_view json)> addJSConsoleLog;

    // How ScriptEngine::require finds script files. The file system installs these; while unset a
    // URL is its own local path on disk and the file is read as it is.
    std::function<std::string(std::string_view url)> resolveScriptUrl;
    std::function<bool(const std::string& localPath)> scriptFileExists;
    std::function<DataBuffer(const std::string& localPath, std::string_view url)> readScriptFile;

    // Forwarders that do nothing while the hook is unset.
    void sendFpsLog(std::string_view text, int type) const;
    void sendConsoleLog(std::string_view json) const;
};

}  // namespace larch

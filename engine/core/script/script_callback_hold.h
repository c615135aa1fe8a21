// A hold on a script callback object (a listener) for asynchronous work: taken on the main thread
// at the call, kept until the work's last answer, and let go on the main thread whichever thread
// ends it. Script objects and their counts are only ever touched on the main thread.
#pragma once

#include "engine/core/script/script_object.h"

#include <thread>

namespace larch {

class ScriptCallbackHold {
public:
    // Main thread. Takes a strong hold on the object (none for null).
    explicit ScriptCallbackHold(ScriptObject* object);
    // The hold is let go on the thread that took it. Ended on another thread (a task dropped on a
    // worker when the pool stopped while its work ran), it is handed over to be let go on the main
    // thread.
    ~ScriptCallbackHold();
    ScriptCallbackHold(const ScriptCallbackHold&) = delete;
    ScriptCallbackHold& operator=(const ScriptCallbackHold&) = delete;

    // Main thread.
    ScriptObject* get() const { return object_.get(); }

private:
    ObjectRef<ScriptObject> object_;
    std::thread::id homeThread_;
};

// Main thread: lets go of the holds handed over by holders that ended on another thread. Runs by
// itself at the next completion pump; while no task pool runs, a binding's next call or
// registration does it, and an owner stopping the engine may call it after the pool is gone.
void releaseDeferredScriptCallbacks();

}  // namespace larch

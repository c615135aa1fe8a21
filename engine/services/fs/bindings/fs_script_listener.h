// The callbacks object of one `fs` call: it holds the script listener, protected from collection,
// from the call until the task ends, and calls its onSuccess and onError with `this` = listener.
#pragma once

#include "engine/core/script/script_object.h"
#include "engine/services/fs/fs_callbacks.h"

#include <thread>

namespace larch {

class FsScriptListener final : public FsCallbacks {
public:
    // Main thread. Takes a strong hold on the listener.
    explicit FsScriptListener(ScriptObject* listener);
    // The hold is let go on the thread that made the listener. A task dropped on a worker (the
    // pool stopped while its work ran) hands the hold over to be let go on the main thread.
    ~FsScriptListener() override;

    void onSuccess() override;
    void onSuccessString(std::string_view text) override;
    void onSuccessNull() override;
    void onSuccessBytes(std::span<const uint8_t> bytes) override;
    void onSuccessStat(std::string_view json, bool isList) override;
    void onError(int code) override;
    void onErrorString(std::string_view message) override;

private:
    ObjectRef<ScriptObject> listener_;
    std::thread::id homeThread_;
};

// Main thread: lets go of the holds handed over by listeners that ended on another thread. Runs
// by itself at the next completion pump; while no task pool runs, the engine's next `fs` call or
// registration does it, and an owner stopping the engine may call it after the pool is gone.
void releaseDeferredFsListeners();

}  // namespace larch

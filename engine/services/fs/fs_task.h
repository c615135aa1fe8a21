// A file task: its work runs on a worker or at once, its result reaches the callbacks on the main
// thread. The task owns the callbacks object from creation to its end.
#pragma once

#include "engine/core/data_buffer.h"
#include "engine/services/fs/byte_budget.h"
#include "engine/services/fs/fs_callbacks.h"

#include <functional>
#include <memory>
#include <string>

namespace larch {

class FsTask {
public:
    // How a successful result is handed over.
    enum class Reply {
        kNone,        // onSuccess()
        kString,      // onSuccess(text)
        kTextOrNull,  // onSuccess(text up to its first NUL) or onSuccess(null) without data
        kBytes,       // onSuccess(ArrayBuffer)
        kStat,        // onSuccess(json, isList)
        kListOrZero,  // onSuccess(text) when there is one, else onError(0)
    };

    // The work fills the task's result fields and returns the error code (0 for success).
    using Work = std::function<int(FsTask&)>;

    FsTask(std::unique_ptr<FsCallbacks> callbacks, Reply reply, Work work);
    virtual ~FsTask();

    virtual void run();
    // Main thread: onError(error) (onErrorString(errorText) when there is one) when error is not 0,
    // else the reply.
    virtual void complete();

    // Runs the task: at once on the calling thread, or on a worker with the completion posted
    // to the main thread. The task is destroyed after its completion.
    static void dispatch(std::unique_ptr<FsTask> task, bool async);

    int error = 0;
    // With an error, the text that reaches the callbacks in place of its code when not empty.
    std::string errorText;
    std::string text;
    DataBuffer data;
    // data's share of the package read budget, kept until the task ends after its completion.
    ByteBudget::Hold dataHold;
    bool isList = false;

private:
    std::unique_ptr<FsCallbacks> callbacks_;
    Reply reply_;
    Work work_;
};

}  // namespace larch

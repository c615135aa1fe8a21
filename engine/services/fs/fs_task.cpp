// FsTask completion and dispatch through the engine's worker pool.
#include "engine/services/fs/fs_task.h"

#include "engine/core/async_task_system.h"

#include <cstring>

namespace larch {

FsTask::FsTask(std::unique_ptr<FsCallbacks> callbacks, Reply reply, Work work)
    : callbacks_(std::move(callbacks)), reply_(reply), work_(std::move(work)) {}

FsTask::~FsTask() = default;

void FsTask::run() { error = work_(*this); }

void FsTask::complete() {
    if (!callbacks_) return;
    if (error != kFsOk) {
        if (errorText.empty()) callbacks_->onError(error);
        else callbacks_->onErrorString(errorText);
        return;
    }
    switch (reply_) {
        case Reply::kNone: callbacks_->onSuccess(); break;
        case Reply::kString: callbacks_->onSuccessString(text); break;
        case Reply::kTextOrNull:
            if (data.empty()) {
                callbacks_->onSuccessNull();
            } else {
                const char* chars = reinterpret_cast<const char*>(data.data());
                const void* nul = std::memchr(chars, 0, data.size());
                size_t length = nul ? static_cast<size_t>(static_cast<const char*>(nul) - chars) : data.size();
                callbacks_->onSuccessString({chars, length});
            }
            break;
        case Reply::kBytes: callbacks_->onSuccessBytes(data.bytes()); break;
        case Reply::kStat: callbacks_->onSuccessStat(text, isList); break;
        case Reply::kListOrZero:
            if (text.empty()) {
                callbacks_->onError(0);
            } else {
                callbacks_->onSuccessString(text);
            }
            break;
    }
}

void FsTask::dispatch(std::unique_ptr<FsTask> task, bool async) {
    if (!async) {
        task->run();
        task->complete();
        return;
    }
    // Both halves share the task; the pool drops the work's half before it posts the completion,
    // so the task ends with its completion on the main thread.
    std::shared_ptr<FsTask> owned(std::move(task));
    AsyncTaskSystem::addTask([owned](int64_t) { owned->complete(); }, 0, [owned] { owned->run(); });
}

}  // namespace larch

// The script callback hold and the hand-over of holds that end off the main thread.
#include "engine/core/script/script_callback_hold.h"

#include "engine/core/async_task_system.h"

#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

namespace larch {
namespace {

// Holds handed over by holders destroyed off the main thread. Moving an ObjectRef touches no
// count, so the hand-over is safe there.
struct DeferredCallbackReleases {
    std::mutex lock;
    std::vector<ObjectRef<ScriptObject>> holds;
    std::atomic<bool> pending{false};
};

DeferredCallbackReleases& deferredCallbackReleases() {
    static DeferredCallbackReleases releases;
    return releases;
}

void deferCallbackRelease(ObjectRef<ScriptObject> hold) {
    auto& releases = deferredCallbackReleases();
    {
        std::lock_guard guard(releases.lock);
        releases.holds.push_back(std::move(hold));
        releases.pending = true;
    }
    // The posted function holds nothing: when the pool is gone and drops it, the hold stays
    // listed for a later release on the main thread.
    AsyncTaskSystem::postToMainThread([] { releaseDeferredScriptCallbacks(); });
}

}  // namespace

void releaseDeferredScriptCallbacks() {
    auto& releases = deferredCallbackReleases();
    if (!releases.pending) return;
    std::vector<ObjectRef<ScriptObject>> holds;
    {
        std::lock_guard guard(releases.lock);
        holds.swap(releases.holds);
        releases.pending = false;
    }
    // The holds are let go here, outside the lock: a last release deletes its native object.
}

ScriptCallbackHold::ScriptCallbackHold(ScriptObject* object)
    : object_(object), homeThread_(std::this_thread::get_id()) {}

ScriptCallbackHold::~ScriptCallbackHold() {
    if (object_ && std::this_thread::get_id() != homeThread_) deferCallbackRelease(std::move(object_));
}

}  // namespace larch

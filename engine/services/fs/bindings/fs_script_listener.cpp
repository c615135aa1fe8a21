// Calls into the script listener of an `fs` call, and the hand-over of holds that end off the main
// thread: script objects and their counts are only ever touched on the main thread.
#include "engine/services/fs/bindings/fs_script_listener.h"

#include "engine/core/async_task_system.h"
#include "engine/core/script/predefined_names.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

namespace larch {
namespace {

// Holds handed over by listeners destroyed on a worker. Moving an ObjectRef touches no count, so
// the hand-over is safe off the main thread.
struct FsDeferredListenerReleases {
    std::mutex lock;
    std::vector<ObjectRef<ScriptObject>> holds;
    std::atomic<bool> pending{false};
};

FsDeferredListenerReleases& fsDeferredListenerReleases() {
    static FsDeferredListenerReleases releases;
    return releases;
}

void deferFsListenerRelease(ObjectRef<ScriptObject> hold) {
    auto& releases = fsDeferredListenerReleases();
    {
        std::lock_guard guard(releases.lock);
        releases.holds.push_back(std::move(hold));
        releases.pending = true;
    }
    // The posted function holds nothing: when the pool is gone and drops it, the hold stays
    // listed for a later release on the main thread.
    AsyncTaskSystem::postToMainThread([] { releaseDeferredFsListeners(); });
}

void freeFsArrayBufferBytes(void* bytes, void*) { std::free(bytes); }

}  // namespace

void releaseDeferredFsListeners() {
    auto& releases = fsDeferredListenerReleases();
    if (!releases.pending) return;
    std::vector<ObjectRef<ScriptObject>> holds;
    {
        std::lock_guard guard(releases.lock);
        holds.swap(releases.holds);
        releases.pending = false;
    }
    // The holds are let go here, outside the lock: a last release deletes its native object.
}

FsScriptListener::FsScriptListener(ScriptObject* listener)
    : listener_(listener), homeThread_(std::this_thread::get_id()) {}

FsScriptListener::~FsScriptListener() {
    if (listener_ && std::this_thread::get_id() != homeThread_) deferFsListenerRelease(std::move(listener_));
}

void FsScriptListener::onSuccess() { ScriptObject::invokeAtom(listener_.get(), kValueUndefined, jsc::kNameOnSuccess); }

void FsScriptListener::onSuccessString(std::string_view text) {
    ScriptObject::invokeAtomWithString(listener_.get(), jsc::kNameOnSuccess, text);
}

void FsScriptListener::onSuccessNull() {
    const ScriptValue args[] = {ScriptValue::fromString(nullptr)};
    ScriptObject::invokeAtom(listener_.get(), kValueUndefined, jsc::kNameOnSuccess, args);
}

void FsScriptListener::onSuccessBytes(std::span<const uint8_t> bytes) {
    ScriptObject* listener = listener_.get();
    if (!listener || !listener->wrapper()) return;
    JSContextRef ctx = listener->context();
    // One copy, owned by the ArrayBuffer from here on; a block of at least one byte so that an
    // empty buffer still has one.
    void* copy = std::malloc(bytes.empty() ? 1 : bytes.size());
    if (!copy) return;
    if (!bytes.empty()) std::memcpy(copy, bytes.data(), bytes.size());
    JSValueRef exception = nullptr;
    JSObjectRef buffer =
        JSObjectMakeArrayBufferWithBytesNoCopy(ctx, copy, bytes.size(), freeFsArrayBufferBytes, nullptr, &exception);
    // A failed buffer has already handed the block to its deallocator.
    if (!buffer || exception) return;
    const ScriptValue args[] = {ScriptValue::fromRaw(buffer)};
    ScriptObject::invokeAtom(listener, kValueUndefined, jsc::kNameOnSuccess, args);
}

void FsScriptListener::onSuccessStat(std::string_view json, bool isList) {
    const ScriptValue args[] = {ScriptValue::fromString(json.data() ? json.data() : "", static_cast<uint32_t>(json.size())),
                                ScriptValue::fromBool(isList)};
    ScriptObject::invokeAtom(listener_.get(), kValueUndefined, jsc::kNameOnSuccess, args);
}

void FsScriptListener::onError(int code) {
    const ScriptValue args[] = {ScriptValue::fromNumber(code)};
    ScriptObject::invokeAtom(listener_.get(), kValueUndefined, jsc::kNameOnError, args);
}

void FsScriptListener::onErrorString(std::string_view message) {
    ScriptObject::invokeAtomWithString(listener_.get(), jsc::kNameOnError, message);
}

}  // namespace larch

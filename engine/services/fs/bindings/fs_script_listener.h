// The callbacks object of one `fs` call: it holds the script listener, protected from collection,
// from the call until the task ends, and calls its onSuccess and onError with `this` = listener.
#pragma once

#include "engine/core/script/script_callback_hold.h"
#include "engine/services/fs/fs_callbacks.h"

namespace larch {

class FsScriptListener final : public FsCallbacks {
public:
    // Main thread. Takes a strong hold on the listener, let go on the main thread (see
    // ScriptCallbackHold).
    explicit FsScriptListener(ScriptObject* listener) : listener_(listener) {}

    void onSuccess() override;
    void onSuccessString(std::string_view text) override;
    void onSuccessNull() override;
    void onSuccessBytes(std::span<const uint8_t> bytes) override;
    void onSuccessStat(std::string_view json, bool isList) override;
    void onError(int code) override;
    void onErrorString(std::string_view message) override;
    void onSuccessStrings(std::string_view first, std::string_view second) override;
    void onAbort() override;
    void onHeader(std::string_view headersJson, int64_t code) override;
    void onProgress(int64_t done, int64_t total) override;
    // The listener's script engine's array-buffer cap.
    size_t maxReadBytes() const override;

private:
    ScriptCallbackHold listener_;
};

}  // namespace larch

// What a file task or transfer reports back to script: the listener a binding implements over the
// script callbacks object, and the numeric error codes script sees.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>

namespace larch {

enum FsError : int {
    kFsOk = 0,
    kFsNoSuchFile = 1,         // no such file or directory
    kFsFileNotExist = 2,       // saved and temporary files
    kFsNotDirectory = 3,
    kFsDirectoryNotEmpty = 4,  // removal failed
    kFsIsDirectory = 5,        // illegal operation on a directory
    kFsPermissionDenied = 6,   // wrong area, refused path or failed write
    kFsAlreadyExists = 7,
    kFsNotPermitted = 8,       // unlink of a directory
};

// The failure of a read whose bytes the script cannot hold.
inline constexpr std::string_view kFsOutOfMemoryText = "fail out of memory ";

// Exactly one call ends each operation (onHeader and onProgress do not end one). Called on the main thread (inside the call for
// synchronous operations); destroyed after that call, or unused when the engine drops the task.
class FsCallbacks {
public:
    virtual ~FsCallbacks() = default;
    virtual void onSuccess() = 0;                                          // onSuccess()
    virtual void onSuccessString(std::string_view text) = 0;               // onSuccess(text)
    virtual void onSuccessNull() = 0;                                      // onSuccess(null)
    virtual void onSuccessBytes(std::span<const uint8_t> bytes) = 0;       // onSuccess(ArrayBuffer)
    virtual void onSuccessStat(std::string_view json, bool isList) = 0;    // onSuccess(json, isList)
    virtual void onError(int code) = 0;                                    // onError(code)
    virtual void onErrorString(std::string_view message) = 0;              // onError(text)

    // Transfers only. A download ends in onSuccessStrings(local path, script path); onAbort() ends
    // an aborted transfer. onHeader and onProgress may come any number of times before the end.
    virtual void onSuccessStrings(std::string_view first, std::string_view second) = 0;
    virtual void onAbort() = 0;                                            // onAbort()
    virtual void onHeader(std::string_view headersJson, int64_t code) = 0; // onHeader(json, code)
    virtual void onProgress(int64_t done, int64_t total) = 0;             // onProgress(done, total)

    // The most bytes one read may hand the listener (main thread): a file over it is refused by
    // its size, before it is read.
    virtual size_t maxReadBytes() const { return std::numeric_limits<size_t>::max(); }
};

}  // namespace larch

// The script file-system API as a model without script-engine types: every `fs` operation with
// its path rules, sync or async dispatch and error codes; a binding forwards to it.
#pragma once

#include "engine/services/fs/fs_callbacks.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace larch {

// The option capping the bytes one unzipFile may write, summed over its entries; an archive
// over it extracts nothing and reports permission denied.
inline constexpr const char* kFsMaxUnzipBytesOption = "fs.maxUnzipBytes";
inline constexpr int kFsDefaultMaxUnzipBytes = 1 << 30;

class FsApi {
public:
    // A null callbacks object stands for a missing one: the call then does nothing
    // (downloadFile and uploadFile return -1).
    using Callbacks = std::unique_ptr<FsCallbacks>;

    // With async the work runs on a worker and the callbacks at a later completion pump on the
    // main thread; without it both happen inside the call.
    static void access(std::string_view path, Callbacks callbacks, bool async);
    static void appendFileString(std::string_view path, std::string_view text, Callbacks callbacks, bool async);
    static void appendFileBin(std::string_view path, std::span<const uint8_t> bytes, Callbacks callbacks, bool async);
    static void writeFileString(std::string_view path, std::string_view text, Callbacks callbacks, bool async);
    static void writeFileBin(std::string_view path, std::span<const uint8_t> bytes, Callbacks callbacks, bool async);
    // Format 1 answers with bytes; other formats with the text up to its first NUL, or null.
    static void readFile(std::string_view path, Callbacks callbacks, int64_t format, bool async);
    static void renameFile(std::string_view oldPath, std::string_view newPath, Callbacks callbacks, bool async);
    static void saveFile(std::string_view tempFilePath, std::string_view filePath, Callbacks callbacks, bool async);
    static void statFile(std::string_view path, bool recursive, Callbacks callbacks, bool async);
    static void unlink(std::string_view path, Callbacks callbacks, bool async);
    static void mkdir(std::string_view path, bool recursive, Callbacks callbacks, bool async);
    static void rmdir(std::string_view path, bool recursive, Callbacks callbacks, bool async);
    static void readDir(std::string_view path, Callbacks callbacks, bool async);
    static void copyFile(std::string_view srcPath, std::string_view destPath, Callbacks callbacks, bool async);

    // Always asynchronous.
    static void getSavedFileList(Callbacks callbacks);
    static void removeSavedFile(std::string_view path, Callbacks callbacks);
    // Writes what it can; an entry left out (an unsafe name, over the entry limit, damaged, or
    // not writable) fails the whole call with onErrorString("fail entries not written " + the
    // JSON list of the first ten names in order, each cut at 200 bytes, + " and N more" past
    // them), and a file that is no ZIP archive with "fail not a zip archive".
    static void unzipFile(std::string_view zipFilePath, std::string_view targetPath, Callbacks callbacks);

    // Transfers through the context's network (its UrlRequester); without one they end in
    // onErrorString("network not available"). Parameter errors answer inside the call.
    // A download of a URL that is not http or https fails at once; `timeoutMs` above 0 limits the
    // whole download, counted from this call.
    static int64_t downloadFile(std::string_view url, std::string_view filePath, std::string_view header,
                                Callbacks callbacks, int32_t timeoutMs = 0);
    static void downloadSubpack(std::string_view url, Callbacks callbacks);
    static int64_t uploadFile(std::string_view url, std::string_view filePath, std::string_view name,
                              std::string_view header, std::string_view formData, Callbacks callbacks);
    // Answers inside the call for local files; other sources are downloaded strictly (a status
    // other than 200 or an abort is an error).
    static void loadFileWithSrc(std::string_view src, Callbacks callbacks, bool extract);

    static std::string toDiskPath(std::string_view path);
};

}  // namespace larch

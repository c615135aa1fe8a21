// The `fs` transfers (downloadFile, downloadSubpack, uploadFile, the download of loadFileWithSrc):
// each builds a request for the context's network and a listener that turns the network's events
// into calls on the script callbacks. The network is reached through the core's UrlRequester, as
// the file system sits below it.
#include "engine/core/logger.h"
#include "engine/core/native_context.h"
#include "engine/core/url.h"
#include "engine/core/url_request.h"
#include "engine/services/fs/file_system.h"
#include "engine/services/fs/fs_api.h"
#include "engine/services/fs/fs_json.h"
#include "engine/services/fs/fs_path.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

namespace larch {
namespace {

using Callbacks = FsApi::Callbacks;

UrlRequester* fsRequester() {
    NativeContext* context = NativeContext::current();
    return context ? context->urlRequester : nullptr;
}

// Hands the request to the network; without one the callbacks hear so at once.
int64_t fsSend(const char* operation, std::unique_ptr<RequestInfo> info, std::unique_ptr<IUrlTaskCallback> listener,
               FsCallbacks& callbacks) {
    UrlRequester* requester = fsRequester();
    if (!requester) {
        LARCH_LOGE("fs.%s: network not available [%s]", operation, info->url.c_str());
        callbacks.onErrorString("network not available");
        return -1;
    }
    return requester->request(std::move(info), std::move(listener));
}

// The text from the last '.' of the path's last segment; the query and fragment are not part of it.
std::string fileNameExtension(const Url& url) {
    const std::string_view path = url.path() ? url.path() : "";
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
    return std::string(path.substr(dot));
}

class DownloadFileListener final : public IUrlTaskCallback {
public:
    DownloadFileListener(Callbacks callbacks, std::string scriptPath, bool strict)
        : callbacks_(std::move(callbacks)), scriptPath_(std::move(scriptPath)), strict_(strict) {}

    void onHeader(std::string_view headersJson, long code) override {
        statusCode_ = code;
        if (!strict_) callbacks_->onHeader(headersJson, code);
    }
    void onProgress(int64_t loaded, int64_t total) override {
        if (!strict_) callbacks_->onProgress(loaded, total);
    }
    void onSuccess(std::string_view url, std::string_view path) override {
        // Only a strict download cares for the status; any other succeeds whatever it was. The
        // body of a refused one went to a temporary name the game never receives: it goes too.
        if (strict_ && statusCode_ != 200) {
            FileSystem::removeFile(path);
            callbacks_->onErrorString(makeDownloadResultJson(url, path, statusCode_));
            return;
        }
        callbacks_->onSuccessStrings(path, scriptPath_);
    }
    void onData(std::string_view, std::span<const uint8_t>, bool) override {}
    void onError(std::string_view json) override { callbacks_->onErrorString(json); }
    void onTimeout(std::string_view json) override { callbacks_->onErrorString(json); }
    void onAbort() override {
        if (strict_) {
            callbacks_->onErrorString("abort");
        } else {
            callbacks_->onAbort();
        }
    }

private:
    Callbacks callbacks_;
    std::string scriptPath_;
    long statusCode_ = 0;
    bool strict_;
};

class SubpackListener final : public IUrlTaskCallback {
public:
    explicit SubpackListener(Callbacks callbacks) : callbacks_(std::move(callbacks)) {}

    void onHeader(std::string_view, long code) override { statusCode_ = code; }
    void onProgress(int64_t loaded, int64_t total) override { callbacks_->onProgress(loaded, total); }
    void onSuccess(std::string_view url, std::string_view path) override {
        // An error page, or any body that is not a package, kept under the subpackage's name
        // would be taken for the package by every later call.
        if (statusCode_ != 200) {
            FileSystem::removeFile(path);
            callbacks_->onErrorString(makeDownloadResultJson(url, path, statusCode_));
            return;
        }
        if (!FileSystem::isArchive(path)) {
            FileSystem::removeFile(path);
            callbacks_->onErrorString("downloadSubpack:fail not a package \"" + toValidUtf8(url) + "\"");
            return;
        }
        callbacks_->onSuccessString(path);
    }
    void onData(std::string_view, std::span<const uint8_t>, bool) override {}
    void onError(std::string_view json) override { callbacks_->onErrorString(json); }
    void onTimeout(std::string_view json) override { callbacks_->onErrorString(json); }
    void onAbort() override {}

private:
    Callbacks callbacks_;
    long statusCode_ = 0;
};

class UploadFileListener final : public IUrlTaskCallback {
public:
    explicit UploadFileListener(Callbacks callbacks) : callbacks_(std::move(callbacks)) {}

    // The status reaches the script with the headers: an upload answers with data only.
    void onHeader(std::string_view headersJson, long code) override { callbacks_->onHeader(headersJson, code); }
    void onProgress(int64_t sent, int64_t total) override { callbacks_->onProgress(sent, total); }
    void onSuccess(std::string_view, std::string_view) override {}
    void onData(std::string_view, std::span<const uint8_t> body, bool binary) override {
        if (binary) {
            callbacks_->onSuccessBytes(body);
        } else {
            callbacks_->onSuccessString({reinterpret_cast<const char*>(body.data()), body.size()});
        }
    }
    void onError(std::string_view json) override { callbacks_->onErrorString(json); }
    void onTimeout(std::string_view json) override { callbacks_->onErrorString(json); }
    void onAbort() override { callbacks_->onAbort(); }

private:
    Callbacks callbacks_;
};

int64_t fsDownload(std::string_view url, std::string_view filePath, std::string_view header, Callbacks callbacks,
                   bool strict, uint32_t timeoutMs = 0) {
    if (!callbacks) return -1;
    const Url parsed(url);
    if (!parsed.path()) {
        callbacks->onErrorString("no such file or directory");
        return -1;
    }
    std::string localPath;
    std::string scriptPath;
    if (!filePath.empty()) {
        const FsPath target(filePath);
        // The user area only, and never its folder itself, which the body would replace.
        if (target.kind != FsPath::kUser || target.isAreaRoot() || target.diskPath.empty()) {
            callbacks->onErrorString("downloadFile:fail permission denied, open \"" + std::string(filePath) + "\"");
            return -1;
        }
        localPath = target.diskPath;
        scriptPath = filePath;
    } else {
        FileSystem::makeTempFilePath(&localPath, &scriptPath, fileNameExtension(parsed));
        if (localPath.empty()) {
            callbacks->onErrorString("downloadFile:fail permission denied, open \"" + scriptPath + "\"");
            return -1;
        }
    }
    auto info = std::make_unique<RequestInfo>();
    info->url = url;
    info->kind = RequestInfo::kDownload;
    info->addHeadersFromJson(header);
    info->targetPath = std::move(localPath);
    info->timeout = timeoutMs;
    FsCallbacks& answer = *callbacks;
    auto listener = std::make_unique<DownloadFileListener>(std::move(callbacks), std::move(scriptPath), strict);
    return fsSend("downloadFile", std::move(info), std::move(listener), answer);
}

}  // namespace

int64_t FsApi::downloadFile(std::string_view url, std::string_view filePath, std::string_view header,
                            Callbacks callbacks, int32_t timeoutMs) {
    if (!callbacks) return -1;
    if (!isHttpUrl(url)) {
        callbacks->onErrorString("downloadFile:fail downloadFile protocol must be http or https");
        return -1;
    }
    return fsDownload(url, filePath, header, std::move(callbacks), false, static_cast<uint32_t>(std::max(timeoutMs, 0)));
}

void FsApi::downloadSubpack(std::string_view url, Callbacks callbacks) {
    if (!callbacks) return;
    const size_t slash = url.rfind('/');
    const std::string name(slash == std::string_view::npos ? url : url.substr(slash + 1));
    // The name becomes a file below the subpacks area: "", "." and ".." would name the area or
    // its parent.
    if (!isSafeEntryName(name) || name == "." || name == "..") {
        LARCH_LOGE("fs.downloadSubpack refused name [%s]", toValidUtf8(name).c_str());
        callbacks->onErrorString("downloadSubpack:fail invalid name \"" + toValidUtf8(name) + "\"");
        return;
    }
    if (FileSystem::isFile(name)) {
        callbacks->onSuccessString(name);
        return;
    }
    if (FileSystem::subpacksRoot().empty()) {
        callbacks->onErrorString("downloadSubpack:fail no subpacks folder");
        return;
    }
    std::string path = FileSystem::subpacksRoot() + name;
    if (FileSystem::isFile(path)) {
        if (FileSystem::isArchive(path)) {
            callbacks->onSuccessString(path);
            return;
        }
        // A kept copy that no longer opens is fetched again.
        FileSystem::removeFile(path);
    }
    auto info = std::make_unique<RequestInfo>();
    info->url = url;
    info->kind = RequestInfo::kDownload;
    info->targetPath = std::move(path);
    FsCallbacks& answer = *callbacks;
    fsSend("downloadSubpack", std::move(info), std::make_unique<SubpackListener>(std::move(callbacks)), answer);
}

int64_t FsApi::uploadFile(std::string_view url, std::string_view filePath, std::string_view name,
                          std::string_view header, std::string_view formData, Callbacks callbacks) {
    if (!callbacks) return -1;
    const FsPath source(filePath);
    std::string localPath = source.diskPath;
    if (source.kind == FsPath::kPackage && !extractPackageEntry(source.scriptPath, localPath)) localPath.clear();
    // An invalid path has no file of its own: nothing may be sent in its place.
    if (source.kind == FsPath::kInvalid || localPath.empty()) {
        LARCH_LOGE("fs.uploadFile refused path [%s]", toValidUtf8(filePath).c_str());
        callbacks->onErrorString("uploadFile:fail no such file or directory, open \"" + toValidUtf8(filePath) + "\"");
        return -1;
    }
    auto info = std::make_unique<RequestInfo>();
    info->url = url;
    info->kind = RequestInfo::kUpload;
    info->addHeadersFromJson(header);
    info->targetPath = std::move(localPath);
    info->uploadName = name;
    info->body.assign(reinterpret_cast<const uint8_t*>(formData.data()), formData.size());
    FsCallbacks& answer = *callbacks;
    return fsSend("uploadFile", std::move(info), std::make_unique<UploadFileListener>(std::move(callbacks)), answer);
}

void FsApi::loadFileWithSrc(std::string_view src, Callbacks callbacks, bool extract) {
    if (!callbacks) return;
    FsPath p(src);
    if (p.kind == FsPath::kPackage && FileSystem::isInArchive(p.scriptPath)) {
        if (!extract) {
            callbacks->onSuccessString(src);
            return;
        }
        std::string disk;
        if (extractPackageEntry(p.scriptPath, disk)) {
            callbacks->onSuccessString(disk);
            return;
        }
    } else if (p.isFile()) {
        callbacks->onSuccessString(p.diskPath);
        return;
    }
    fsDownload(src, "", "", std::move(callbacks), true);
}

}  // namespace larch

// The response cache's sidecars: freshness of a stored copy, validators for conditional requests,
// and the update after a response. Sidecars are replaced by rename so a reader never sees half.
#include "engine/core/platform_files.h"
#include "engine/services/network/http_response_header.h"
#include "engine/services/network/resource_locator.h"

#include <cctype>
#include <cstdio>
#include <utime.h>

namespace larch {
namespace {

// Decides from a "#header" sidecar beside each cached body whether the body can be used without
// asking the server. isFresh reads the sidecar and applies its tests in a fixed order, the first
// that settles the matter winning. readValidators takes from the same text the values for a
// conditional request, and saveHeaders folds the response's headers back in. The body's
// modification time serves as save time when the sidecar has none, which ties saveHeaders to
// isFresh.
std::string sidecarText(const std::string& path) {
    const DataBuffer text = IOSPlatform::readFile(path + "#header");
    return {reinterpret_cast<const char*>(text.data()), text.size()};
}

// The stored text after "name" ... ":" up to the next "\r", found in a lower-cased copy.
std::string storedValue(const std::string& text, const std::string& lowered, std::string_view name) {
    // Lower-casing works byte by byte, so offsets found in the copy also hold in the original
    // text. The value is not trimmed and keeps the blank that serialize puts after the colon.
    const size_t at = lowered.find(name);
    if (at == std::string::npos) return {};
    const size_t colon = lowered.find(':', at);
    if (colon == std::string::npos) return {};
    const size_t end = text.find('\r', colon + 1);
    return text.substr(colon + 1, end == std::string::npos ? std::string::npos : end - colon - 1);
}

int64_t savedTime(const HttpResponseHeader& headers, const std::string& path) {
    const std::optional<int64_t> saved = headers.getSaveTime();
    // A save time that is not a number parses as 0 and so falls back to the file time too.
    if (saved && *saved > 0) return *saved;
    return IOSPlatform::getModificationTime(path);
}

}  // namespace

HttpResponseHeader ResourceLocator::readStoredHeaders(const std::string& path) {
    HttpResponseHeader headers;
    headers.parse(sidecarText(path));
    return headers;
}

bool ResourceLocator::isFresh(const std::string& path, std::string* redirectTarget) const {
    // Returns before redirectTarget is cleared, so the caller's string keeps its old contents
    // here.
    if (runtimeMode_ == 1 || baseUrl_.empty()) return false;
    if (redirectTarget) redirectTarget->clear();
    if (path.empty()) return false;
    const HttpResponseHeader headers = readStoredHeaders(path);
    if (headers.empty()) return false;
    const long code = headers.getResponseCode();
    // A stored 301 stays fresh whatever its age or cache-control says, so this must come before
    // those tests.
    if (code == 301) {
        if (redirectTarget) *redirectTarget = headers.get("Location");
        return true;
    }
    const CacheControl control = headers.getCacheControl();
    if (control.flags & (CacheControl::kNoCache | CacheControl::kNoStore | CacheControl::kPragmaNoCache)) {
        return false;
    }
    const int64_t current = now();
    // Saved at 1000 with max-age 60, the copy is fresh up to and including 1060. Expires and
    // Last-Modified are not looked at once max-age is given.
    if (control.flags & CacheControl::kMaxAge) return savedTime(headers, path) + control.maxAge >= current;
    int64_t date = 0;
    if (const auto stored = headers.getTime("Date")) {
        date = *stored;
    } else if (const auto response = headers.getResponseTime()) {
        date = *response;
    }
    if (const auto expires = headers.getTime("Expires")) return *expires > date;
    if (code == 200 && !(control.flags & CacheControl::kMustRevalidate)) {
        if (const auto lastModified = headers.getTime("Last-Modified")) {
            // Without a stated lifetime, a tenth of the document's age at response time is
            // granted: last changed 1000000 seconds before Date, it lasts 100000 seconds from
            // saving.
            if (date >= *lastModified && savedTime(headers, path) + (date - *lastModified) / 10 < current) {
                return false;
            }
        } else if (!control.present) {
            return false;
        }
    }
    return headers.find("etag") != nullptr;
}

CacheValidators ResourceLocator::readValidators(const std::string& path) {
    // Without a body on disk no validators are given, since a 304 answer would leave nothing to
    // show.
    if (path.empty() || path.front() != '/' || !IOSPlatform::isRegularFile(path)) return {};
    const std::string text = sidecarText(path);
    if (text.empty()) return {};
    std::string lowered = text;
    for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return {storedValue(text, lowered, "last-modified"), storedValue(text, lowered, "etag")};
}

void ResourceLocator::saveHeaders(const std::string& path, const HttpResponseHeader& headers, long status) const {
    if (path.empty()) return;
    HttpResponseHeader stored = readStoredHeaders(path);
    // Merging keeps stored headers that the response does not repeat, which matters for a 304, as
    // it usually carries only a few.
    stored.merge(headers);
    if (status != 200 && status != 301 && status != 302 && status != 303 && status != 304) return;
    const std::string text = stored.serialize();
    const std::string fresh = path + "#header#new";
    if (IOSPlatform::writeFile(fresh, text.data(), text.size())) {
        if (!IOSPlatform::renameFile(fresh, path + "#header")) IOSPlatform::removeFile(fresh);
    }
    // Moves the body's modification time to now, so savedTime counts from this revalidation when
    // the sidecar has no save time.
    if (status == 304) ::utime(path.c_str(), nullptr);
}

}  // namespace larch

// The resource locator: base URL, preload folder and the lookup of a URL's local copy, remembered
// per URL for the life of the context.
#include "engine/services/network/resource_locator.h"

#include "engine/core/platform_files.h"
#include "engine/core/url.h"
#include "engine/services/fs/file_system.h"
#include "engine/services/network/cache_path.h"
#include "engine/services/network/http_response_header.h"

#include <cstdio>
#include <ctime>
#include <optional>

namespace larch {

// Decides where a URL's bytes come from: a preloaded file, an archive, the app bundle, a stored
// response or a download. setGameUrl supplies the base for relative URLs and the directory that is
// stripped from cache paths. resolve makes a URL absolute, follows a noted redirect and calls
// lookup, which runs locate for a URL it has not seen and afterwards answers from memo_. When a
// download succeeds, Network updates that memory through noteStoredAt, markCached and
// noteFetchedAt, so later lookups need no new search.
ResourceLocator::ResourceLocator(int runtimeMode) : runtimeMode_(runtimeMode) {
    memo_.max_load_factor(1.0f);
}

void ResourceLocator::setPreloadPath(const char* path) {
    if (!IOSPlatform::isAbsolutePathCString(path)) return;
    preloadPath_ = path;
    // Lookups append names to this folder by plain concatenation, so it has to end in a slash.
    if (preloadPath_.back() != '/') preloadPath_ += '/';
}

// Keeps the whole page URL, against which resolve reads relative URLs, and its folder as baseUrl_.
// The cache directory derived from that folder is the prefix gameRelativePath removes. A null url
// leaves the earlier values in place.
void ResourceLocator::setGameUrl(const char* url) {
    if (!url) return;
    Url parsed(url);
    pageUrl_ = parsed.toString();
    parsed.removeLastPathSegment();
    baseUrl_ = parsed.toString();
    const Url shortened(baseUrl_);
    gameCacheDirectory_ = std::string(parentDirectory(makeCachePath(shortened).queryLess));
}

void ResourceLocator::reset() {
    baseUrl_.clear();
    pageUrl_.clear();
    preloadPath_.clear();
    FileSystem::archives().clear();
}

std::string ResourceLocator::resolveUrl(std::string_view base, std::string_view url) {
    const Url resolved = Url::fromRelative(base, url);
    return resolved.valid() ? resolved.toString() : std::string();
}

void ResourceLocator::resolve(std::string_view url, ResourceLocation& out) {
    std::string absolute = resolveUrl(pageUrl_, url);
    // One step is enough, because Network notes the URL first asked for together with the final
    // one, not each redirect between them.
    if (const auto redirected = redirectedTo_.find(absolute); redirected != redirectedTo_.end()) {
        absolute = redirected->second;
    }
    // lookup fails only for an empty URL, which is what resolveUrl gives for an invalid one; out
    // is then cleared so that no earlier result stays in it.
    if (!lookup(absolute, out)) {
        out.url.clear();
        out.path.clear();
        out.status = ResourceLocation::kDownload;
    }
}

void ResourceLocator::noteFetchedAt(std::string_view from, std::string_view to) {
    if (from == to) {
        // The URL answered without a redirect this time, so an older redirect noted for it no
        // longer holds.
        redirectedTo_.erase(std::string(from));
    } else {
        redirectedTo_.insert_or_assign(std::string(from), std::string(to));
    }
}

void ResourceLocator::noteStoredAt(std::string_view url, std::string_view path) {
    ResourceLocation& entry = memo_[std::string(url)];
    entry.url = url;
    entry.path = path;
    // Left as a download on purpose: markCached, which Network calls next, changes only entries in
    // this state and first checks whether the copy may be reused.
    entry.status = ResourceLocation::kDownload;
}

std::string ResourceLocator::relocatedPathFor(std::string_view cachePath) {
    // FNV-1a: a short name that stays the same for one cache path within the run.
    uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : cachePath) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    // Sixteen hex digits and the terminating zero; the zero padding in the format gives every name
    // the same length.
    char name[17];
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(hash));
    return FileSystem::getRoot() + "#relocated/" + name;
}

// On a remembered URL the files are not looked at again and redirectTarget is left untouched. An
// entry stored as a download therefore stays one until markCached changes it, even if a file
// appears at its path meanwhile.
bool ResourceLocator::lookup(std::string_view url, ResourceLocation& out, std::string* redirectTarget) {
    if (url.empty()) return false;
    const std::string key(url);
    if (const auto hit = memo_.find(key); hit != memo_.end()) {
        out = hit->second;
        return true;
    }
    out.url = key;
    locate(out, redirectTarget);
    memo_.emplace(key, out);
    return true;
}

bool ResourceLocator::lookupForData(std::string_view url, ResourceLocation& out, std::string* redirectTarget) {
    if (!lookup(url, out, redirectTarget)) return false;
    // The remembered status may be older than the copy's lifetime, so freshness is checked on each
    // data request. Only the caller's result changes; the memo entry stays cached. Preloaded,
    // packaged and bundled files are not subject to this check.
    if (out.status == ResourceLocation::kCached && !isFresh(out.path, redirectTarget)) out.status = ResourceLocation::kDownload;
    return true;
}

// With a game directory of "h/game/", the path "h/game/img/a.png" gives "img/a.png", while
// "x/b.png" lies outside it and comes back whole. Before a game URL is set, only the last segment
// is used.
std::string ResourceLocator::gameRelativePath(std::string_view queryLessCachePath) const {
    if (!gameCacheDirectory_.empty()) {
        if (queryLessCachePath.starts_with(gameCacheDirectory_)) {
            return std::string(queryLessCachePath.substr(gameCacheDirectory_.size()));
        }
        return std::string(queryLessCachePath);
    }
    return std::string(lastPathSegment(queryLessCachePath));
}

// The first match wins: the preload folder by whole path, then by game-relative path, then
// archives, the bundle and the stored response. Preload and bundle are tried only in runtime mode
// 0, archives in any mode.
void ResourceLocator::locate(ResourceLocation& out, std::string* redirectTarget) {
    const CachePath cachePath = makeCachePath(Url(out.url));
    // Files on this device are looked for by their decoded names, as a browser looks for a page's
    // files; a name whose escapes would leave the folder (or cut it short) is no local file.
    const std::optional<std::string> relative = decodeLocalPath(gameRelativePath(cachePath.queryLess));
    const std::optional<std::string> queryLess = decodeLocalPath(cachePath.queryLess);
    const bool local = relative && queryLess;
    // A URL outside the game's directory can leave an absolute path here, which is no name inside
    // the preload folder or an archive, so those searches are skipped.
    const bool relativeIsAbsolute = local && IOSPlatform::isAbsolutePath(*relative);
    if (local && runtimeMode_ == 0 && !preloadPath_.empty()) {
        if (std::string preloaded = preloadPath_ + *queryLess; IOSPlatform::isRegularFile(preloaded)) {
            out.path = std::move(preloaded);
            out.status = ResourceLocation::kPreload;
            return;
        }
        if (!relativeIsAbsolute) {
            if (std::string preloaded = preloadPath_ + *relative; IOSPlatform::isRegularFile(preloaded)) {
                out.path = std::move(preloaded);
                out.status = ResourceLocation::kPreload;
                return;
            }
        }
    }
    if (local && !relativeIsAbsolute && !relative->empty() && FileSystem::archives().contains(*relative)) {
        out.path = *relative;
        out.status = ResourceLocation::kPackage;
        return;
    }
    if (local && runtimeMode_ == 0 && !relative->empty() && IOSPlatform::bundleFileExists("game/" + *relative)) {
        out.path = "game/" + *relative;
        out.status = ResourceLocation::kBundle;
        return;
    }
    // The path is filled in even when the result is a download: Network passes it to
    // addConditionalHeaders, and markCached reads the stored headers through it. Unlike the
    // searches above, it uses the full, undecoded cache path.
    out.path = FileSystem::getRoot() + cachePath.full;
    out.status = IOSPlatform::isRegularFile(out.path) && isFresh(out.path, redirectTarget)
                     ? ResourceLocation::kCached
                     : ResourceLocation::kDownload;
}

void ResourceLocator::markCached(std::string_view url) {
    const auto hit = memo_.find(std::string(url));
    // Unknown URLs are ignored, and an entry already answered by a local file keeps its status.
    if (hit == memo_.end() || hit->second.status != ResourceLocation::kDownload) return;
    // A copy the server asked to be checked before every use is not taken as it is again, as a
    // browser asks again for it: the next request reaches the server (which may answer 304).
    const CacheControl control = readStoredHeaders(hit->second.path).getCacheControl();
    if (control.flags & (CacheControl::kNoCache | CacheControl::kNoStore | CacheControl::kPragmaNoCache)) return;
    hit->second.status = ResourceLocation::kCached;
}

std::string ResourceLocator::cachedFileOf(std::string_view url) {
    ResourceLocation location;
    resolve(url, location);
    // Archive and bundle results are relative names such as "game/a.png" and have no stored
    // headers to read, so they count as no file. Callers then fall back to an empty charset, "OK"
    // or "{}".
    if (location.path.empty() || location.path.front() != '/' || !FileSystem::isFile(location.path)) return {};
    return location.path;
}

std::string ResourceLocator::getCachedCharset(std::string_view url) {
    const std::string path = cachedFileOf(url);
    if (path.empty()) return {};
    return readStoredHeaders(path).getCharset();
}

std::string ResourceLocator::getCachedStatusText(std::string_view url) {
    const std::string path = cachedFileOf(url);
    return path.empty() ? std::string("OK") : readStoredHeaders(path).getStatusText();
}

std::string ResourceLocator::getCachedHeadersJson(std::string_view url) {
    const std::string path = cachedFileOf(url);
    if (path.empty()) return "{}";
    const HttpResponseHeader headers = readStoredHeaders(path);
    return headers.empty() ? "{}" : headers.toJson();
}

void ResourceLocator::setClock(Clock clock) { clock_ = std::move(clock); }

int64_t ResourceLocator::now() const {
    // A clock given to setClock replaces the system time, and an empty one restores it.
    return clock_ ? clock_() : static_cast<int64_t>(std::time(nullptr));
}

}  // namespace larch

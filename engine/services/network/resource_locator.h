// Where the bytes of a game URL are (preload folder, package, bundle, cache), the game's base URL
// against which relative URLs resolve, and the cache's sidecar reads and writes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace larch {

class HttpResponseHeader;

struct ResourceLocation {
    // 0 not present (download it), 2 fresh cached copy, 3 preload folder, 4 mounted package,
    // 5 the game files shipped with the application.
    enum Status : int { kDownload = 0, kCached = 2, kPreload = 3, kPackage = 4, kBundle = 5 };

    std::string url;
    // The cache file for statuses 0 and 2; empty when nothing was looked up.
    std::string path;
    int status = kDownload;
};

struct CacheValidators {
    std::string lastModified;
    std::string etag;
};

class ResourceLocator {
public:
    // Seconds since 1970; any thread.
    using Clock = std::function<int64_t()>;

    explicit ResourceLocator(int runtimeMode);

    // An absolute path (null or relative ignored) becomes the preload folder, ending in "/".
    void setPreloadPath(const char* path);
    // Keeps the entry page's URL (references are resolved against it), the URL without its last path
    // segment as the base URL, and its cache directory.
    void setGameUrl(const char* url);
    // Forgets the base URL and the preload folder and unmounts every package; the memo stays.
    void reset();

    // The URL resolved against the base; "" when the result has no scheme.
    static std::string resolveUrl(std::string_view base, std::string_view url);
    // Resolves the URL against the base URL and looks it up; never fails. A URL whose last fetch
    // was redirected is looked up as the URL it ended at, where its bytes are.
    void resolve(std::string_view url, ResourceLocation& out);
    // The last fetch of `from` ended at `to` after redirects (or, when they are equal, at itself).
    void noteFetchedAt(std::string_view from, std::string_view to);
    // The body of `url` went to `path`, away from its cache path (see relocatedPathFor): readers of
    // the URL find it there for the rest of the run.
    void noteStoredAt(std::string_view url, std::string_view path);
    // Cache paths of URLs can collide: a file left by ".../user" is no folder for ".../user/7", and
    // a folder left by ".../room/1" no file for ".../room". Such a body is kept under a name of its
    // own below the root's relocation folder (one name a cache path, so the folder grows only as
    // the cache does).
    static std::string relocatedPathFor(std::string_view cachePath);
    // False, and nothing filled, for an empty URL. The first answer for a URL is remembered.
    bool lookup(std::string_view url, ResourceLocation& out, std::string* redirectTarget = nullptr);
    // As lookup, for a page's data request: a remembered cached copy answers only while the cache
    // still holds it fresh (the memo itself is left as it is, for the engine's own loads).
    bool lookupForData(std::string_view url, ResourceLocation& out, std::string* redirectTarget = nullptr);
    // A remembered "download" answer becomes "cached" after a successful download, unless the
    // stored copy must be checked with the server before each use (no-cache, no-store).
    void markCached(std::string_view url);
    // The charset stored with the cached copy of the URL, or "".
    std::string getCachedCharset(std::string_view url);
    // The reason phrase stored with the cached copy of the URL; "OK" when none was stored.
    std::string getCachedStatusText(std::string_view url);
    // The stored headers of the URL's cached copy as a JSON object text, "{}" when none.
    std::string getCachedHeadersJson(std::string_view url);

    // The cache's side of a body file P: freshness of its stored copy, the validators for a
    // conditional request, and the sidecar update after a response (any thread).
    bool isFresh(const std::string& path, std::string* redirectTarget = nullptr) const;
    static CacheValidators readValidators(const std::string& path);
    void saveHeaders(const std::string& path, const HttpResponseHeader& headers, long status) const;
    // The parsed sidecar of a body file; empty when missing.
    static HttpResponseHeader readStoredHeaders(const std::string& path);

    // Replaces the clock (tests); set before requests start. An empty clock restores the system's.
    void setClock(Clock clock);
    int64_t now() const;

    const std::string& baseUrl() const { return baseUrl_; }
    // The entry page's URL without its fragment; "" before one is set.
    const std::string& pageUrl() const { return pageUrl_; }
    const std::string& preloadPath() const { return preloadPath_; }
    const std::string& gameCacheDirectory() const { return gameCacheDirectory_; }
    int runtimeMode() const { return runtimeMode_; }
    std::string gameRelativePath(std::string_view queryLessCachePath) const;

private:
    void locate(ResourceLocation& out, std::string* redirectTarget);
    // The local file of the URL when it is an existing absolute file, "" otherwise.
    std::string cachedFileOf(std::string_view url);

    int runtimeMode_;
    std::string baseUrl_;
    std::string pageUrl_;
    std::string preloadPath_;
    std::string gameCacheDirectory_;
    std::unordered_map<std::string, ResourceLocation> memo_;
    std::unordered_map<std::string, std::string> redirectedTo_;
    Clock clock_;
};

}  // namespace larch

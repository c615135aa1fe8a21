// Where the bytes of a game URL are (preload folder, package, bundle, cache) and the game's base
// URL against which relative URLs resolve.
#pragma once

#include <string>
#include <string_view>

namespace larch {

struct ResourceLocation {
    // 0 not present (download it), 2 fresh cached copy, 3 preload folder, 4 mounted package,
    // 5 the game files shipped with the application.
    enum Status : int { kDownload = 0, kCached = 2, kPreload = 3, kPackage = 4, kBundle = 5 };

    std::string url;
    // Empty when there is no local copy.
    std::string path;
    int status = kDownload;
};

class ResourceLocator {
public:
    explicit ResourceLocator(int runtimeMode);

    // An absolute path (null or relative ignored) becomes the preload folder, ending in "/".
    void setPreloadPath(const char* path);
    // Keeps the entry page's URL without its last path segment as the base URL.
    void setGameUrl(const char* url);
    // Forgets the base URL and the preload folder.
    void reset();

    // The URL resolved against the base; "" when the result has no scheme.
    static std::string resolveUrl(std::string_view base, std::string_view url);
    // Resolves the URL against the base URL and fills the record; never fails.
    void resolve(std::string_view url, ResourceLocation& out);
    // The charset stored with the cached copy of the URL, or "".
    std::string getCachedCharset(std::string_view url);

    const std::string& baseUrl() const { return baseUrl_; }
    const std::string& preloadPath() const { return preloadPath_; }
    int runtimeMode() const { return runtimeMode_; }

private:
    int runtimeMode_;
    std::string baseUrl_;
    std::string preloadPath_;
};

}  // namespace larch

// Base URL and preload folder of the resource locator. Stand-in part: no local copy is ever
// found (no preload, package, bundle or cache lookup yet), so every URL resolves to status 0
// with an empty path and must be downloaded.
#include "engine/services/network/resource_locator.h"

#include "engine/core/platform_files.h"
#include "engine/core/url.h"

namespace larch {

ResourceLocator::ResourceLocator(int runtimeMode) : runtimeMode_(runtimeMode) {}

void ResourceLocator::setPreloadPath(const char* path) {
    if (!IOSPlatform::isAbsolutePathCString(path)) return;
    preloadPath_ = path;
    if (preloadPath_.back() != '/') preloadPath_ += '/';
}

void ResourceLocator::setGameUrl(const char* url) {
    if (!url) return;
    Url parsed(url);
    parsed.removeLastPathSegment();
    baseUrl_ = parsed.toString();
}

void ResourceLocator::reset() {
    baseUrl_.clear();
    preloadPath_.clear();
}

std::string ResourceLocator::resolveUrl(std::string_view base, std::string_view url) {
    const Url resolved = Url::fromRelative(base, url);
    return resolved.valid() ? resolved.toString() : std::string();
}

void ResourceLocator::resolve(std::string_view url, ResourceLocation& out) {
    out.url = resolveUrl(baseUrl_, url);
    out.path.clear();
    out.status = ResourceLocation::kDownload;
}

std::string ResourceLocator::getCachedCharset(std::string_view) { return {}; }

}  // namespace larch

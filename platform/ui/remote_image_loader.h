// Remote pictures for image views: the placeholder at once, then the picture from the memory
// cache, the disk cache (files named by a hash of the address) or one download per address that
// every waiting view shares. Decoding runs on a background queue; views change on the main run
// loop. A view bound again to another address never gets the earlier one's picture. Main thread
// only, except where said.
#pragma once

#include "platform/foundation/url_fetcher.h"
#include "platform/ui/image_library.h"
#include "platform/ui/image_view.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace platform {
class RunLoop;
}

namespace platform::ui {

class RemoteImageLoader {
public:
    struct Limits {
        size_t memoryCount = 128;
        size_t memoryBytes = 32 * 1024 * 1024;
        size_t diskBytes = 64 * 1024 * 1024;
    };

    // The fetcher, run loop and library outlive the loader. `cacheFolder` (under the app's caches
    // folder) is made when the first picture is written.
    RemoteImageLoader(UrlFetcher& fetcher, RunLoop& mainLoop, ImageLibrary& placeholders,
                      std::filesystem::path cacheFolder);
    RemoteImageLoader(UrlFetcher& fetcher, RunLoop& mainLoop, ImageLibrary& placeholders,
                      std::filesystem::path cacheFolder, Limits limits);
    // Pending pictures are dropped; waits for a decode in progress.
    ~RemoteImageLoader();
    RemoteImageLoader(const RemoteImageLoader&) = delete;
    RemoteImageLoader& operator=(const RemoteImageLoader&) = delete;

    // Shows the placeholder (bundle art; empty for none), then the picture at `url` once it is
    // there, if the view still shows that placeholder and was not bound again meanwhile. An empty
    // address, a scheme other than http and https, a failed download or a picture that is
    // corrupt or over the size caps leaves the placeholder. The view must be held by a shared_ptr.
    void setImageWithURL(ImageView& view, std::string_view url, std::string placeholder);
    // The view waits for nothing any more (its picture stays as it is).
    void cancelImageLoad(ImageView& view);

    // The cache file's name of an address: the hexadecimal SHA-256 of the address. Any thread.
    static std::string cacheFileName(std::string_view url);
    std::filesystem::path cacheFile(std::string_view url) const;

    // Pictures in the memory cache and their bytes; addresses being read or downloaded.
    size_t memoryCount() const;
    size_t memoryBytes() const;
    size_t loadsInFlight() const;

private:
    struct State;
    void startLoad(const std::string& url);
    std::shared_ptr<State> state_;
};

}  // namespace platform::ui

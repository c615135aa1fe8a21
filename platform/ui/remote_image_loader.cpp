// The remote-image loader: main-thread caches and bindings, a one-thread background queue for the
// disk cache and decoding, downloads through the fetcher answered on its background queue.
#include "platform/ui/remote_image_loader.h"

#include "platform/foundation/url_opener.h"
#include "platform/runloop/run_loop.h"
#include "platform/runloop/worker_pool.h"
#include "platform/ui/remote_image_decode.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <list>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace platform::ui {
namespace {

// Takes a view and an address from the main thread to a background worker and back. A binding
// records which address a view waits for, and a load starts only when that address is not already
// in flight. The load reads the disk cache or starts a fetch, whose body is decoded and stored in
// a second worker job. Both routes end in deliver on the main loop, which fills the memory cache
// and sets the picture on the waiting views. Jobs hold the state weakly and test alive under the
// mutex, so destruction can cut the chain at any step.
constexpr double kRemoteImageTimeoutSeconds = 30;

// An empty result stands for a missing, empty, oversized or short file alike, so the caller tests
// only for empty. The size is checked before the buffer is allocated.
std::vector<uint8_t> remoteReadFile(const std::filesystem::path& file) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec || size == 0 || size > kMaxRemoteImageBytes) return {};
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) return {};
    return bytes;
}

// Written beside its final name and renamed, so a reader never sees half a file.
void remoteWriteFile(const std::filesystem::path& file, std::span<const uint8_t> bytes) {
    std::error_code ec;
    // The error is not tested here: if the folder could not be made, opening the stream fails and
    // the write below takes the error path.
    std::filesystem::create_directories(file.parent_path(), ec);
    std::filesystem::path part = file;
    part += ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        if (!out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
            out.close();
            std::filesystem::remove(part, ec);
            return;
        }
    }
    // The inner scope has closed the stream by now, so its buffer is flushed before the file gets
    // its final name.
    std::filesystem::rename(part, file, ec);
    if (ec) std::filesystem::remove(part, ec);
}

// Oldest files go until the folder is within its cap.
void remoteTrimFolder(const std::filesystem::path& folder, size_t capBytes) {
    struct Entry {
        std::filesystem::path path;
        std::filesystem::file_time_type time;
        uintmax_t size;
    };
    std::vector<Entry> entries;
    uintmax_t total = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // Kept apart from ec, which ends the walk: an entry that is not a readable regular file is
        // passed over and the walk goes on.
        std::error_code entryError;
        if (!it->is_regular_file(entryError)) continue;
        const uintmax_t size = it->file_size(entryError);
        const auto time = it->last_write_time(entryError);
        if (entryError) continue;
        entries.push_back({it->path(), time, size});
        total += size;
    }
    if (total <= capBytes) return;
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.time < b.time; });
    // Age is the last write, and reading a cached picture does not renew it. With files of 30, 20
    // and 25 MB, oldest first, and a cap of 64 MB, the total of 75 drops to 45 after one removal
    // and the loop stops. A file that cannot be removed stays in the total.
    for (const Entry& entry : entries) {
        if (total <= capBytes) break;
        if (std::filesystem::remove(entry.path, ec)) total -= entry.size;
    }
}

// Counts four bytes a pixel, so 1024 by 1024 is 4 MiB. Adding and evicting both use this figure,
// which keeps memoryBytes in step with the list.
size_t remoteImageBytes(const Image& image) { return static_cast<size_t>(image.pixelWidth()) * static_cast<size_t>(image.pixelHeight()) * 4; }

}  // namespace

// The loader owns this through a shared_ptr and queued work refers to it weakly. A job that has
// locked it keeps it in existence until that job returns.
struct RemoteImageLoader::State {
    State(UrlFetcher& f, RunLoop& loop, ImageLibrary& library, std::filesystem::path cacheFolder, Limits l)
        : fetcher(f), mainLoop(loop), placeholders(library), folder(std::move(cacheFolder)), limits(l) {}

    UrlFetcher& fetcher;
    RunLoop& mainLoop;
    ImageLibrary& placeholders;
    const std::filesystem::path folder;
    const Limits limits;

    // Shared with the background threads.
    std::mutex mutex;
    // Guarded by the mutex and cleared once, by the destructor. Background code tests it under the
    // lock before using the fetcher, the main loop or the worker.
    bool alive = true;
    std::unique_ptr<WorkerPool> background;  // joined by the loader
    // Holds an address from the start of its fetch until its answer is handled, so the destructor
    // knows what to cancel.
    std::unordered_map<std::string, UrlSession::TaskId> downloads;

    // Main thread only.
    struct Binding {
        std::weak_ptr<View> view;
        std::string url;
        std::string placeholder;
    };
    // The key is only looked up and compared, never dereferenced; the weak pointer in the binding
    // tells whether the view still exists.
    std::unordered_map<const ImageView*, Binding> bindings;
    // Holds an address from startLoad until deliver. An address left in here would never be loaded
    // again.
    std::unordered_set<std::string> inFlight;
    std::list<std::pair<std::string, std::shared_ptr<const Image>>> memory;  // most recent first
    // List iterators stay valid when nodes are spliced or others erased, so a hit can move to the
    // front without touching this index.
    std::unordered_map<std::string, decltype(memory)::iterator> memoryIndex;
    size_t memoryBytes = 0;

    std::shared_ptr<const Image> cached(const std::string& url) {
        const auto found = memoryIndex.find(url);
        if (found == memoryIndex.end()) return nullptr;
        memory.splice(memory.begin(), memory, found->second);
        return found->second->second;
    }
    void remember(const std::string& url, std::shared_ptr<const Image> image) {
        const size_t bytes = remoteImageBytes(*image);
        // A picture larger than the whole budget is refused rather than emptying the cache for it.
        // An address already present is left alone, as a second node would orphan the first one's
        // index entry.
        if (bytes > limits.memoryBytes || limits.memoryCount == 0 || memoryIndex.contains(url)) return;
        memory.emplace_front(url, std::move(image));
        memoryIndex[url] = memory.begin();
        memoryBytes += bytes;
        // The new picture fits by itself, so the loop ends with it at the latest and never reaches
        // an empty list. At a 32 MiB limit, 28 MiB held plus a new 8 MiB makes 36, and evicting
        // one 4 MiB picture from the back is enough.
        while (memory.size() > limits.memoryCount || memoryBytes > limits.memoryBytes) {
            memoryBytes -= remoteImageBytes(*memory.back().second);
            memoryIndex.erase(memory.back().first);
            memory.pop_back();
        }
    }

    // Any thread: runs the job on the background queue while the loader lives.
    static void toBackground(const std::weak_ptr<State>& weak, std::function<void(State&)> job) {
        const auto state = weak.lock();
        if (!state) return;
        std::lock_guard lock(state->mutex);
        if (!state->alive) return;
        if (!state->background) state->background = std::make_unique<WorkerPool>(1);
        // The job captures the weak pointer because the state owns the pool and the pool owns the
        // job; a strong one would form a cycle.
        state->background->post([weak, job = std::move(job)] {
            const auto alive = weak.lock();
            if (!alive) return;
            {
                // The loader may have gone since the post. The lock is released before the job
                // runs, since the jobs take this non-recursive mutex themselves.
                std::lock_guard check(alive->mutex);
                if (!alive->alive) return;
            }
            job(*alive);
        });
    }
    // Any thread: the picture (or none) for the address reaches the views on the main loop.
    static void toMain(const std::weak_ptr<State>& weak, std::string url, std::shared_ptr<const Image> image) {
        const auto state = weak.lock();
        if (!state) return;
        std::lock_guard lock(state->mutex);
        if (!state->alive) return;
        state->mainLoop.post([weak, url = std::move(url), image = std::move(image)] {
            if (const auto alive = weak.lock()) alive->deliver(url, image);
        });
    }

    void deliver(const std::string& url, const std::shared_ptr<const Image>& image) {
        {
            std::lock_guard lock(mutex);
            if (!alive) return;
        }
        // Cleared for a failure too, so a later request for the address can try again.
        inFlight.erase(url);
        if (image) remember(url, image);
        for (auto it = bindings.begin(); it != bindings.end();) {
            if (it->second.url != url) {
                ++it;
                continue;
            }
            // A dead view locks to null, which fails the comparison with the key below; its
            // binding is still erased.
            const auto view = it->second.view.lock();
            auto* imageView = static_cast<ImageView*>(view.get());
            // The name test leaves alone a view that was given some other picture while it waited.
            if (image && imageView == it->first && imageView->imageName() == it->second.placeholder)
                imageView->setImage(image, url);
            it = bindings.erase(it);
        }
    }

    // Background queue: the disk cache first, then the network.
    void load(const std::weak_ptr<State>& weak, const std::string& url) {
        const std::filesystem::path file = folder / cacheFileName(url);
        const std::vector<uint8_t> stored = remoteReadFile(file);
        if (!stored.empty()) {
            if (auto image = decodeRemoteImage(stored)) {
                toMain(weak, url, std::move(image));
                return;
            }
            // A stored file that no longer decodes is deleted, and the load falls through to the
            // network.
            std::error_code ec;
            std::filesystem::remove(file, ec);
        }
        UrlRequest request;
        request.url = url;
        request.timeoutSeconds = kRemoteImageTimeoutSeconds;
        UrlFetcher::Options options;
        options.maxBodyBytes = kMaxRemoteImageBytes;
        options.queue = UrlFetcher::Queue::Background;
        // Held until the id is recorded, so the answer cannot erase the entry before it exists.
        // The answer must not run inside fetch itself, because toBackground takes this mutex.
        std::lock_guard lock(mutex);
        if (!alive) return;
        const UrlSession::TaskId id = fetcher.fetch(request, options, [weak, url](UrlFetchResult result) {
            toBackground(weak, [weak, url, result = std::move(result)](State& state) { state.downloaded(weak, url, result); });
        });
        if (id == 0) {
            // An id of zero is treated as a fetch that did not start. This posts directly because
            // toMain would lock the mutex already held here.
            mainLoop.post([weak, url] {
                if (const auto alive = weak.lock()) alive->deliver(url, nullptr);
            });
            return;
        }
        downloads[url] = id;
    }

    // Background queue: a finished download decoded, kept on disk when it is a picture.
    void downloaded(const std::weak_ptr<State>& weak, const std::string& url, const UrlFetchResult& result) {
        {
            std::lock_guard lock(mutex);
            downloads.erase(url);
        }
        std::shared_ptr<const Image> image;
        if (result.error == UrlTaskError::None && result.status == 200) image = decodeRemoteImage(result.body);
        // Only bytes that decoded are stored, so an error page sent with status 200 does not enter
        // the disk cache.
        if (image) {
            remoteWriteFile(folder / cacheFileName(url), result.body);
            remoteTrimFolder(folder, limits.diskBytes);
        }
        toMain(weak, url, std::move(image));
    }
};

RemoteImageLoader::RemoteImageLoader(UrlFetcher& fetcher, RunLoop& mainLoop, ImageLibrary& placeholders,
                                     std::filesystem::path cacheFolder)
    : RemoteImageLoader(fetcher, mainLoop, placeholders, std::move(cacheFolder), Limits()) {}

RemoteImageLoader::RemoteImageLoader(UrlFetcher& fetcher, RunLoop& mainLoop, ImageLibrary& placeholders,
                                     std::filesystem::path cacheFolder, Limits limits)
    : state_(std::make_shared<State>(fetcher, mainLoop, placeholders, std::move(cacheFolder), limits)) {}

RemoteImageLoader::~RemoteImageLoader() {
    // The worker and the ids move into locals so that cancelling and joining happen without the
    // mutex; a running job may need it to finish, and joining under it would deadlock.
    std::unique_ptr<WorkerPool> background;
    std::unordered_map<std::string, UrlSession::TaskId> downloads;
    {
        std::lock_guard lock(state_->mutex);
        state_->alive = false;
        background = std::move(state_->background);
        downloads.swap(state_->downloads);
    }
    for (const auto& [url, id] : downloads) state_->fetcher.cancel(id);
    if (background) background->join();
}

void RemoteImageLoader::setImageWithURL(ImageView& view, std::string_view url, std::string placeholder) {
    State& state = *state_;
    // Done before any early return, so even a refused address ends the wait for the earlier one.
    state.bindings.erase(&view);
    if (placeholder.empty()) {
        view.setImage(nullptr, std::string());
    } else {
        view.setImage(state.placeholders, placeholder);
    }
    const auto scheme = UrlOpener::schemeOf(url);
    std::weak_ptr<View> weak = view.weak_from_this();
    if (!scheme || (*scheme != "http" && *scheme != "https") || url.size() > 8192 || weak.expired()) return;
    const std::string address(url);
    if (auto image = state.cached(address)) {
        view.setImage(std::move(image), address);
        return;
    }
    // Dead views' bindings go before the table grows.
    if (state.bindings.size() >= 4096) {
        std::erase_if(state.bindings, [](const auto& entry) { return entry.second.view.expired(); });
    }
    state.bindings[&view] = {std::move(weak), address, std::move(placeholder)};
    if (!state.inFlight.contains(address)) startLoad(address);
}

void RemoteImageLoader::startLoad(const std::string& url) {
    state_->inFlight.insert(url);
    const std::weak_ptr<State> weak = state_;
    State::toBackground(weak, [weak, url](State& state) { state.load(weak, url); });
}

// Only the binding goes. The load carries on, and its picture still reaches the caches.
void RemoteImageLoader::cancelImageLoad(ImageView& view) { state_->bindings.erase(&view); }

std::string RemoteImageLoader::cacheFileName(std::string_view url) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(url.data(), url.size(), digest, &length, EVP_sha256(), nullptr);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        // High half first, so byte 0x3f becomes "3f" and the 32 digest bytes give 64 characters,
        // none of them a path separator.
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 15];
    }
    return out;
}

std::filesystem::path RemoteImageLoader::cacheFile(std::string_view url) const {
    return state_->folder / cacheFileName(url);
}

size_t RemoteImageLoader::memoryCount() const { return state_->memory.size(); }
size_t RemoteImageLoader::memoryBytes() const { return state_->memoryBytes; }
size_t RemoteImageLoader::loadsInFlight() const { return state_->inFlight.size(); }

}  // namespace platform::ui

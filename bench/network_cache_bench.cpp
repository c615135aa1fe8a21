// Cached loads of small files through the whole request path (lookup, local answer, completion
// pump, listener reading the file), against plain reads of the same files, in the same run.
// Prints the ratios: request path time / plain read time, with the locator's memo warm and with
// a new network (sidecars read and freshness decided) for every batch.
#include "engine/core/async_task_system.h"
#include "engine/core/platform_files.h"
#include "engine/services/fs/file_system.h"
#include "engine/services/network/network.h"
#include "engine/services/network/resource_locator.h"

#include "tests/support/loopback_http_server.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace larch {
namespace {

// Fills a cache of small files from a loopback server, stops the server, then times reading those
// files back through the network layer and straight from disk. One shared BenchWorld holds the
// cache directory, the task pump, the server and the warm network, and its start() must succeed
// before a batch runs. The registered benchmarks time each kind of batch by itself; the closing
// report then runs the three kinds in turns and compares them within each turn.
constexpr int kFiles = 64;

// Reads the answered file as a game's loader would, and counts the bytes.
class ReadingListener : public IUrlTaskCallback {
public:
    explicit ReadingListener(size_t& bytes) : bytes_(bytes) {}
    // The path is a view, so it is copied into a string for readFile. The read happens inside the
    // callback and so counts in the timed request path.
    void onSuccess(std::string_view, std::string_view path) override {
        bytes_ += IOSPlatform::readFile(std::string(path)).size();
    }
    void onData(std::string_view, std::span<const uint8_t>, bool) override {}
    // A failed load stops the process, since a batch with missing reads would look faster than it
    // is.
    void onError(std::string_view) override { std::abort(); }
    void onTimeout(std::string_view) override { std::abort(); }
    void onAbort() override {}

private:
    size_t& bytes_;
};

struct BenchWorld {
    std::string root;
    AsyncTaskSystem tasks;
    LoopbackHttpServer http;
    std::unique_ptr<Network> network;
    std::vector<std::string> urls;
    std::vector<std::string> paths;
    size_t bytes = 0;

    bool start() {
        std::string pattern = (std::filesystem::temp_directory_path() / "larch-bench-XXXXXX").string();
        // mkdtemp replaces the X's in place, so pattern then holds the real directory name. On
        // failure root stays empty and the destructor removes nothing.
        if (!::mkdtemp(pattern.data())) return false;
        root = pattern;
        FileSystem::setWorkDirectory(root);
        if (!tasks.start()) return false;
        const std::string body(200, 'x');
        // The handler outlives start(), so it captures the body by value. A max-age of 86400
        // seconds is one day, which keeps the copies fresh for the run.
        http.server().Get(R"(/game/f\d+\.json)", [body](const httplib::Request&, httplib::Response& response) {
            response.set_header("Cache-Control", "max-age=86400");
            response.set_content(body, "application/json");
        });
        http.start();
        network = makeNetwork();
        for (int i = 0; i < kFiles; ++i) {
            urls.push_back(http.url("/game/f" + std::to_string(i) + ".json"));
            auto info = std::make_unique<RequestInfo>();
            info->url = urls.back();
            network->requestSync(std::move(info), std::make_unique<ReadingListener>(bytes));
            ResourceLocation location;
            network->resourceLocator()->resolve(urls.back(), location);
            // A file that was not stored ends the set-up; otherwise its path is kept, so that
            // plainBatch reads the same files the requests are answered with.
            if (location.status != ResourceLocation::kCached) return false;
            paths.push_back(location.path);
        }
        http.stop();  // every later load must come from the cache
        return true;
    }
    ~BenchWorld() {
        // Members are destroyed only after this body, so the network is dropped by hand before its
        // files are removed. The error_code overload reports a failed removal instead of throwing
        // out of the destructor.
        network.reset();
        std::error_code ignored;
        if (!root.empty()) std::filesystem::remove_all(root, ignored);
    }

    std::unique_ptr<Network> makeNetwork() {
        auto made = std::make_unique<Network>(nullptr);
        made->init();
        made->resourceLocator()->setGameUrl(http.url("/game/index.html").c_str());
        return made;
    }

    void cachedBatch(Network& through) {
        for (const std::string& url : urls) {
            auto info = std::make_unique<RequestInfo>();
            info->url = url;
            through.request(std::move(info), std::make_unique<ReadingListener>(bytes));
        }
        tasks.update(0);
    }
    // Building and tearing down the network are part of the time. It must live until cachedBatch
    // has pumped the tasks.
    void freshNetworkBatch() {
        const std::unique_ptr<Network> fresh = makeNetwork();
        cachedBatch(*fresh);
    }
    void plainBatch() {
        for (const std::string& path : paths) bytes += IOSPlatform::readFile(path).size();
    }
};

// Built on first use and destroyed at exit, which is when the temporary directory goes.
BenchWorld& benchWorld() {
    static BenchWorld world;
    return world;
}

void benchCached(benchmark::State& state) {
    for (auto _ : state) benchWorld().cachedBatch(*benchWorld().network);
    // Counts files, not batches: 10 iterations report 640 items.
    state.SetItemsProcessed(state.iterations() * kFiles);
}
void benchFreshNetwork(benchmark::State& state) {
    for (auto _ : state) benchWorld().freshNetworkBatch();
    state.SetItemsProcessed(state.iterations() * kFiles);
}
void benchPlain(benchmark::State& state) {
    for (auto _ : state) benchWorld().plainBatch();
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(benchCached)->Name("cached_request");
BENCHMARK(benchFreshNetwork)->Name("cached_request_new_network");
BENCHMARK(benchPlain)->Name("plain_read");

double microsecondsOf(void (*batch)(BenchWorld&), BenchWorld& world) {
    const auto start = std::chrono::steady_clock::now();
    batch(world);
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

// Takes a copy so that the caller's order survives the sort. The list must not be empty; for 200
// values it picks index 100, the upper of the two middle ones.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Batches run in turns so that the machine's drift touches every side alike; the median of the
// turns' ratios stands for the run.
void reportRatiosFromTurns(BenchWorld& world, int rounds) {
    std::vector<double> memo, fresh, plain, memoRatio, freshRatio;
    for (int round = 0; round < rounds; ++round) {
        const double m = microsecondsOf([](BenchWorld& w) { w.cachedBatch(*w.network); }, world);
        const double f = microsecondsOf([](BenchWorld& w) { w.freshNetworkBatch(); }, world);
        const double p = microsecondsOf([](BenchWorld& w) { w.plainBatch(); }, world);
        memo.push_back(m), fresh.push_back(f), plain.push_back(p);
        memoRatio.push_back(m / p), freshRatio.push_back(f / p);
    }
    // Turns microseconds per batch into loads per second: a batch of 640 microseconds gives
    // 64,000,000 / 640 = 100,000.
    const double perSecond = 1e6 * kFiles;
    std::printf("%d small files, %d turns: cached request / plain read = %.2f (memo warm), %.2f (new network); "
                "loads per second %.0f, %.0f and %.0f\n",
                kFiles, rounds, median(memoRatio), median(freshRatio), perSecond / median(memo),
                perSecond / median(fresh), perSecond / median(plain));
}

}  // namespace
}  // namespace larch

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (!larch::benchWorld().start()) {
        std::fprintf(stderr, "network_cache_bench: the cache could not be filled from the loopback server\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    larch::reportRatiosFromTurns(larch::benchWorld(), 200);
    benchmark::Shutdown();
    return 0;
}

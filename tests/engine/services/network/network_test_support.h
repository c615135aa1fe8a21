// Shared pieces of the network tests: a listener that records its calls as lines, and a fixture
// with an engine root in a temporary folder, the completion queue and a loopback server.
#pragma once

#include "engine/core/async_task_system.h"
#include "engine/core/native_context.h"
#include "engine/core/options.h"
#include "engine/core/platform_files.h"
#include "engine/services/fs/file_system.h"
#include "engine/services/network/cache_path.h"
#include "engine/services/network/network.h"
#include "engine/services/network/resource_locator.h"

#include "tests/support/loopback_http_server.h"
#include "tests/support/pump.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace larch {

// Lives outside the listener because the network owns and frees the listener, while a test still
// reads the results afterwards. There is no lock, so listener calls and reads must not overlap.
struct NetworkCalls {
    std::vector<std::string> lines;
    std::vector<std::pair<int64_t, int64_t>> progress;
    int destroyed = 0;
    // Counts the calls that end a request, so a second ending shows up as 2.
    int finals = 0;
};

// Turns each call into one line that starts with its kind, so a test can compare text. Success,
// data, error, timeout and abort count as final; a header does not, and progress goes to its own
// list so that the number of lines stays predictable.
class NetworkRecordingListener : public IUrlTaskCallback {
public:
    explicit NetworkRecordingListener(NetworkCalls& calls) : calls_(calls) {}
    // Counting here lets a test see both a leaked listener and the moment at which it was freed.
    ~NetworkRecordingListener() override { ++calls_.destroyed; }
    void onSuccess(std::string_view url, std::string_view path) override {
        add("success " + std::string(url) + " " + std::string(path), true);
    }
    void onData(std::string_view url, std::span<const uint8_t> body, bool binary) override {
        add("data " + std::string(url) + (binary ? " binary " : " text ") + std::string(body.begin(), body.end()), true);
    }
    void onError(std::string_view json) override { add("error " + std::string(json), true); }
    void onTimeout(std::string_view json) override { add("timeout " + std::string(json), true); }
    void onHeader(std::string_view json, long code) override {
        add("header " + std::to_string(code) + " " + std::string(json), false);
    }
    void onProgress(int64_t loaded, int64_t total) override { calls_.progress.emplace_back(loaded, total); }
    void onAbort() override { add("abort", true); }

private:
    void add(std::string line, bool final) {
        calls_.lines.push_back(std::move(line));
        if (final) ++calls_.finals;
    }
    NetworkCalls& calls_;
};

// Sets only the URL and the kind; a test that needs a time-out or headers changes the returned
// request before handing it over.
inline std::unique_ptr<RequestInfo> networkRequestFor(const std::string& url, int kind = RequestInfo::kCachedGet) {
    auto info = std::make_unique<RequestInfo>();
    info->url = url;
    info->kind = kind;
    return info;
}

class NetworkLoopbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(!root.valid());
        // Must come before a network is made, since cache files are placed below this root.
        FileSystem::setWorkDirectory(root.path().string());
        ASSERT_TRUE(tasks.start());
        // Keeps the type in front of the text, so a line reads like "2 Network Timeout: ...".
        context.fpsBoardSendLog = [this](std::string_view text, int type) {
            fpsLines.push_back(std::to_string(type) + " " + std::string(text));
        };
    }
    // The root is global state, so it is reset to keep this folder out of the next test.
    void TearDown() override { FileSystem::reset(); }

    // A network as a fresh context makes it, with the game's base URL and the test's clock.
    std::unique_ptr<Network> makeNetwork() {
        // The network holds a pointer to the fixture's context and its clock captures the fixture,
        // so it has to be destroyed before the fixture is. A local in the test body satisfies
        // that.
        auto network = std::make_unique<Network>(&context);
        network->init();
        network->resourceLocator()->setGameUrl(http.url("/game/index.html").c_str());
        // Reads the member at each call, so a test can move the time of a network that already
        // exists.
        network->resourceLocator()->setClock([this] { return now; });
        return network;
    }
    // Pumps the completion queue until the listener had its final call.
    bool pumpUntilFinal(const NetworkCalls& calls, int finals = 1) {
        // Stops at the given count or above. An extra final call that arrives later is noticed
        // only if the test pumps again and checks the count.
        return testing::pumpUntil([this] { tasks.update(0); }, [&] { return calls.finals >= finals; });
    }
    std::string cacheFile(const std::string& path) const { return cacheFileOf(http.url(path)); }
    static std::string cacheFileOf(const std::string& url) {
        return FileSystem::getRoot() + makeCachePath(Url(url)).full;
    }
    // The body files that downloads of the cached file at `path` were writing, left beside it.
    static std::vector<std::string> tempFilesBeside(const std::string& path) {
        std::vector<std::string> found;
        const std::filesystem::path file(path);
        // With an error code, a folder that was never created gives an empty list instead of an
        // exception.
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(file.parent_path(), error)) {
            const std::string name = entry.path().filename().string();
            // Matches by prefix: for "x.bin" it finds "x.bin#temp7" but not "x.bin#header".
            if (name.starts_with(file.filename().string() + "#temp")) found.push_back(name);
        }
        return found;
    }
    static std::string fileText(const std::string& path) {
        const DataBuffer bytes = IOSPlatform::readFile(path);
        // Built from pointer and size, so zero bytes in a body are kept.
        return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
    }

    // Declared first and so destroyed last: the folder outlives the task system and the server.
    larch::testing::TempFolder root{"network"};
    AsyncTaskSystem tasks;
    NativeContext context;
    std::vector<std::string> fpsLines;
    LoopbackHttpServer http;
    int64_t now = 1'700'000'000;
};

}  // namespace larch

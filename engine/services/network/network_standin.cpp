// Stand-in: there is no HTTP transfer yet. Every request ends through the listener's error path
// with {"url":...,"path":"","code":0,"message":"network not available"} and an ERROR line; nothing
// is fetched, cached or answered from local copies.
#include "engine/core/async_task_system.h"
#include "engine/core/logger.h"
#include "engine/core/options.h"
#include "engine/services/network/network.h"
#include "engine/services/network/resource_locator.h"

#include <memory>

namespace larch {
namespace {

std::string networkUnavailableJson(const std::string& url) {
    std::string json = makeDownloadResultJson(url, "", 0);
    json.pop_back();
    json += ",\"message\":\"network not available\"}";
    return json;
}

std::string networkRequestedUrl(const ResourceLocator& locator, const std::string& url) {
    std::string resolved = ResourceLocator::resolveUrl(locator.baseUrl(), url);
    return resolved.empty() ? url : resolved;
}

}  // namespace

Network::Network(NativeContext* context)
    : context_(context),
      locator_(std::make_unique<ResourceLocator>(Options::getInt("runtime.mode", 0))),
      defaultTimeout_(static_cast<uint32_t>(Options::getInt("defaultTimeout", 0))) {
    LARCH_LOGD("Network defaultTimeout: %u", defaultTimeout_);
}

Network::~Network() = default;

void Network::init() { locator_->setPreloadPath(Options::getString("preloadPath")); }

void Network::pause() {}

void Network::resume() {}

void Network::stop() { locator_->reset(); }

void Network::update() {}

int Network::request(std::unique_ptr<RequestInfo> info,
                     std::unique_ptr<IUrlTaskCallback> listener) {
    if (!info || !listener) return -1;
    const std::string url = networkRequestedUrl(*locator_, info->url);
    LARCH_LOGE("network not available: %s", url.c_str());
    // Answered at the next completion pump, like a real result; the job owns the listener.
    std::shared_ptr<IUrlTaskCallback> owned(std::move(listener));
    AsyncTaskSystem::postToMainThread(
        [owned, json = networkUnavailableJson(url)] { owned->onError(json); });
    return -1;
}

int Network::requestSync(std::unique_ptr<RequestInfo> info,
                         std::unique_ptr<IUrlTaskCallback> listener) {
    if (!info || !listener) return -1;
    const std::string url = networkRequestedUrl(*locator_, info->url);
    LARCH_LOGE("network not available: %s", url.c_str());
    listener->onError(networkUnavailableJson(url));
    return -1;
}

void Network::abortTask(int) {}

}  // namespace larch

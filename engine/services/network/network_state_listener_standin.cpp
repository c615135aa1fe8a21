// Stand-in: reachability is not watched yet. The status is -1 (an error: not known) and the change
// callback is kept but never called; a one-time INFO line says so.
#include "engine/services/network/network_state_listener.h"

#include "engine/core/logger.h"

#include <atomic>
#include <utility>

namespace larch {
namespace {

std::atomic<bool> gNetworkStateAnnounced{false};

}  // namespace

NetworkStateListener::NetworkStateListener() = default;

NetworkStateListener::~NetworkStateListener() = default;

void NetworkStateListener::init() {
    if (!gNetworkStateAnnounced.exchange(true)) {
        LARCH_LOGI("network state not available: reachability is reported as unknown (-1)");
    }
}

long NetworkStateListener::getNetworkStatus() const { return -1; }

void NetworkStateListener::setStatusChangeCallback(StatusCallback callback) {
    callback_ = std::move(callback);
}

}  // namespace larch

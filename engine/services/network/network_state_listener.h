// Reachability of the network as the player reports it to the host.
#pragma once

#include <functional>

namespace larch {

class NetworkStateListener {
public:
    // 0 not reachable, 1 cellular, 2 Wi-Fi or another local link; any other value is an error.
    using StatusCallback = std::function<void(long status)>;

    NetworkStateListener();
    ~NetworkStateListener();
    NetworkStateListener(const NetworkStateListener&) = delete;
    NetworkStateListener& operator=(const NetworkStateListener&) = delete;

    void init();
    long getNetworkStatus() const;
    // The single callback called whenever reachability changes; replaces the previous one.
    void setStatusChangeCallback(StatusCallback callback);

private:
    StatusCallback callback_;
};

}  // namespace larch

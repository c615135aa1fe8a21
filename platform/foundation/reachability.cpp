// Reachability: getifaddrs for the reading, a route-netlink socket and an eventfd on a watcher
// thread for the changes.
#include "platform/foundation/reachability.h"

#include <ifaddrs.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <mutex>
#include <string_view>
#include <thread>

namespace platform {
namespace reachability_internal {

class UniqueFd {
public:
    explicit UniqueFd(int fd = -1) : fd_(fd) {}
    ~UniqueFd() {
        if (fd_ >= 0) ::close(fd_);
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    int get() const { return fd_; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

struct IfAddrsDeleter {
    void operator()(ifaddrs* list) const { freeifaddrs(list); }
};

}  // namespace reachability_internal

using namespace reachability_internal;

// An address that can carry traffic beyond the link: an IPv6 link-local one (fe80::/10) reaches
// no other network, so it alone makes nothing reachable.
bool routableAddress(const sockaddr* address) {
    if (address->sa_family == AF_INET) return true;
    if (address->sa_family != AF_INET6) return false;
    return !IN6_IS_ADDR_LINKLOCAL(&reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr);
}

Reachability reachabilityOf(const ifaddrs* list) {
    Reachability result;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        // Up is not enough: without carrier (an unplugged cable, a peer that is down) the link is
        // not running and leads nowhere.
        const unsigned running = IFF_UP | IFF_RUNNING;
        if (!entry->ifa_addr || (entry->ifa_flags & running) != running || (entry->ifa_flags & IFF_LOOPBACK)) continue;
        if (!routableAddress(entry->ifa_addr)) continue;
        const bool cellular = entry->ifa_name && std::string_view(entry->ifa_name).starts_with("wwan");
        // Any other link wins over a cellular one, as a device prefers its local network.
        if (!result.reachable || !cellular) result.cellular = cellular;
        result.reachable = true;
    }
    return result;
}

Reachability readReachability() {
    ifaddrs* raw = nullptr;
    if (getifaddrs(&raw) != 0) return {};
    const std::unique_ptr<ifaddrs, IfAddrsDeleter> list(raw);
    return reachabilityOf(list.get());
}

struct ReachabilityMonitor::State : std::enable_shared_from_this<State> {
    Post post;
    Callback callback;                 // main thread
    Reachability delivered;            // main thread
    std::mutex mutex;
    std::optional<Reachability> forced;  // guarded by mutex
    UniqueFd wake{::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)};
    std::thread watcher;

    Reachability reading() {
        std::lock_guard lock(mutex);
        return forced ? *forced : readReachability();
    }

    // Any thread: the new reading reaches the main loop, where it is compared and delivered.
    void publish() {
        const Reachability now = reading();
        post([weak = weak_from_this(), now] {
            const std::shared_ptr<State> state = weak.lock();
            if (!state || state->delivered == now) return;
            state->delivered = now;
            if (state->callback) state->callback(now);
        });
    }

    void watch(UniqueFd socket) {
        std::array<pollfd, 2> fds{{{socket.get(), POLLIN, 0}, {wake.get(), POLLIN, 0}}};
        std::array<char, 8192> buffer{};
        for (;;) {
            if (::poll(fds.data(), fds.size(), -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            if (fds[1].revents) return;
            if (fds[0].revents & POLLIN) {
                while (::recv(socket.get(), buffer.data(), buffer.size(), MSG_DONTWAIT) > 0) {
                }
                publish();
            } else if (fds[0].revents) {
                return;
            }
        }
    }
};

ReachabilityMonitor::ReachabilityMonitor(Post post) : state_(std::make_shared<State>()) {
    state_->post = std::move(post);
    state_->delivered = readReachability();
    UniqueFd socket(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE));
    if (socket.get() < 0 || state_->wake.get() < 0) return;
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR;
    if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return;
    try {
        state_->watcher = std::thread([state = state_.get(), fd = socket.get()] { state->watch(UniqueFd(fd)); });
        socket.release();  // the watcher owns it now
    } catch (const std::system_error&) {
    }
}

ReachabilityMonitor::~ReachabilityMonitor() {
    if (state_->watcher.joinable()) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(state_->wake.get(), &one, sizeof one);
        state_->watcher.join();
    }
}

Reachability ReachabilityMonitor::current() const { return state_->delivered; }

void ReachabilityMonitor::setCallback(Callback callback) { state_->callback = std::move(callback); }

void ReachabilityMonitor::force(std::optional<Reachability> reading) {
    {
        std::lock_guard lock(state_->mutex);
        state_->forced = reading;
    }
    state_->publish();
}

}  // namespace platform

/*
 * Checks how network interfaces are turned into a reachability reading and how changes of that
 * reading are reported. The rules are tested on hand-built interface lists, with no real network
 * involved. The monitor is tested against the machine's own interfaces, so its expectations are
 * taken from a live reading instead of fixed values. Its events go into a job queue that stands in
 * for the main loop, and callbacks run only when the test drains that queue. The queue is created
 * before the monitor in each test, because the monitor's post function points back to it.
 */
#include "platform/foundation/reachability.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace platform {
namespace {

// Jobs the monitor posts, run when the test drains them (the main loop's place).
class PostedJobs {
public:
    // The returned function keeps a pointer to this object, which must therefore outlive whatever
    // holds the function.
    ReachabilityMonitor::Post post() {
        return [this](std::function<void()> job) {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
        };
    }
    void drain() {
        // The jobs are moved out under the lock and run after it is released. A job that posts
        // again would otherwise lock the same mutex twice; as it is, its new job waits for the
        // next drain.
        std::vector<std::function<void()>> jobs;
        {
            std::lock_guard lock(mutex_);
            jobs.swap(jobs_);
        }
        for (auto& job : jobs) job();
    }

private:
    std::mutex mutex_;
    std::vector<std::function<void()>> jobs_;
};

// An interface list as getifaddrs gives it, built from (name, flags, address) rows.
class InterfaceList {
public:
    void add(const char* name, unsigned flags, const char* address) {
        sockaddr_storage& storage = addresses_.emplace_back();
        // IPv4 is tried first. Text such as fe80::1 does not parse as IPv4, so it falls through to
        // the IPv6 branch, where a failure means a bad test row.
        if (inet_pton(AF_INET, address, &reinterpret_cast<sockaddr_in*>(&storage)->sin_addr) == 1) {
            storage.ss_family = AF_INET;
        } else {
            EXPECT_EQ(inet_pton(AF_INET6, address, &reinterpret_cast<sockaddr_in6*>(&storage)->sin6_addr), 1) << address;
            storage.ss_family = AF_INET6;
        }
        ifaddrs& entry = entries_.emplace_back();
        entry.ifa_name = const_cast<char*>(names_.emplace_back(name).c_str());
        entry.ifa_flags = flags;
        entry.ifa_addr = reinterpret_cast<sockaddr*>(&storage);
        // Links each entry to its successor again after an addition. The newest entry keeps the
        // null ifa_next it was created with, which ends the list.
        for (size_t i = 0; i + 1 < entries_.size(); ++i) entries_[i].ifa_next = &entries_[i + 1];
    }
    const ifaddrs* head() const { return entries_.empty() ? nullptr : &entries_.front(); }

private:
    // Deques, because adding at the end leaves existing elements where they are. The entries point
    // into all three containers, and a vector would move its elements as it grew and leave those
    // pointers dangling.
    std::deque<sockaddr_storage> addresses_;
    std::deque<ifaddrs> entries_;
    std::deque<std::string> names_;
};

// As the platform answers for the zero address: only a running link (carrier) with an address
// that leads beyond it makes the network reachable; an interface merely up, or one left with only
// its IPv6 link-local address, does not.
TEST(Reachability, OnlyARunningLinkWithARoutableAddressIsReachable) {
    constexpr unsigned kUp = IFF_UP, kRunning = IFF_UP | IFF_RUNNING;
    struct Row {
        const char* name;
        unsigned flags;
        const char* address;
    };
    struct Case {
        std::vector<Row> rows;
        Reachability expected;
    };
    // The expected pair is reachable, then cellular. A running wwan link alone gives both. A wlan
    // link that is merely up changes nothing, but once it is running the reading is no longer
    // cellular.
    const Case cases[] = {
        {{{"lo", kRunning | IFF_LOOPBACK, "127.0.0.1"}}, {false, false}},
        {{{"eth9", kUp, "10.9.9.9"}}, {false, false}},
        {{{"eth9", kRunning, "fe80::1"}}, {false, false}},
        {{{"eth9", kUp, "10.9.9.9"}, {"eth9", kUp, "fe80::1"}}, {false, false}},
        {{{"eth0", kRunning, "10.0.0.2"}}, {true, false}},
        {{{"eth0", kRunning, "fe80::1"}, {"eth0", kRunning, "2001:db8::2"}}, {true, false}},
        {{{"wwan0", kRunning, "10.1.0.2"}}, {true, true}},
        {{{"wwan0", kRunning, "10.1.0.2"}, {"wlan0", kUp, "192.168.1.2"}}, {true, true}},
        {{{"wwan0", kRunning, "10.1.0.2"}, {"wlan0", kRunning, "192.168.1.2"}}, {true, false}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        InterfaceList list;
        for (const Row& row : cases[i].rows) list.add(row.name, row.flags, row.address);
        EXPECT_EQ(reachabilityOf(list.head()), cases[i].expected) << "case " << i;
    }
}

TEST(Reachability, FirstReadingIsTheInterfaces) {
    PostedJobs jobs;
    ReachabilityMonitor monitor(jobs.post());
    EXPECT_EQ(monitor.current(), readReachability());
}

TEST(Reachability, ForcedReadingsArriveThroughThePostOnlyWhenTheyChange) {
    PostedJobs jobs;
    ReachabilityMonitor monitor(jobs.post());
    std::vector<Reachability> seen;
    monitor.setCallback([&](const Reachability& reading) { seen.push_back(reading); });
    const Reachability interfaces = monitor.current();
    const Reachability cellular{true, true};
    const Reachability none{false, false};
    // The forced reading must differ from the real one, or no change would be reported. An offline
    // machine reads as none, so cellular is forced there; anywhere else none is forced.
    const Reachability other = interfaces == none ? cellular : none;

    monitor.force(other);
    EXPECT_TRUE(seen.empty());  // only at the main loop's turn
    jobs.drain();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], other);
    EXPECT_EQ(monitor.current(), other);

    monitor.force(other);
    jobs.drain();
    EXPECT_EQ(seen.size(), 1u);  // same reading: no call

    // An empty value ends the forcing and goes back to the interfaces. As the forced reading was
    // chosen to differ from them, this counts as a change and gives the second call.
    monitor.force(std::nullopt);
    jobs.drain();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], readReachability());
}

TEST(Reachability, EventsQueuedForAGoneMonitorDoNothing) {
    PostedJobs jobs;
    int calls = 0;
    {
        // The monitor goes away with its events still queued, while the queue and the counter live
        // on. Draining then runs jobs whose monitor no longer exists.
        ReachabilityMonitor monitor(jobs.post());
        monitor.setCallback([&](const Reachability&) { ++calls; });
        monitor.force(Reachability{true, true});
        monitor.force(Reachability{false, false});
    }
    jobs.drain();
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace platform

// NotificationCenter: delivery on the main loop, by name and in order; removal; other threads.
#include "platform/foundation/notification_center.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

using platform::Notification;
using platform::NotificationCenter;
using platform::RunLoop;

TEST(NotificationCenter, DeliversOnTheLoopToObserversOfTheNameInOrder) {
    RunLoop loop(RunLoop::Clock::Manual);
    NotificationCenter center(loop);
    std::vector<std::string> seen;
    int sender = 0;
    center.addObserver("a", [&](const Notification& n) {
        seen.push_back("first " + n.name + " " + n.userInfo.value("op", ""));
        // The sender is compared by address only, so an int on the stack is enough to stand for
        // it.
        EXPECT_EQ(n.object, &sender);
    });
    center.addObserver("b", [&](const Notification& n) { seen.push_back("other " + n.name); });
    center.addObserver("a", [&](const Notification& n) { seen.push_back("second " + n.name); });

    // A post only queues the delivery and reports that the loop took it. Both "a" observers run
    // later, in the order they were added, and the "b" observer stays silent.
    EXPECT_TRUE(center.post("a", &sender, {{"op", "addLog"}}));
    EXPECT_TRUE(seen.empty()) << "delivered by the loop, not by post";
    loop.runUntilIdle();
    EXPECT_EQ(seen, (std::vector<std::string>{"first a addLog", "second a"}));
    center.post("nobody");
    loop.runUntilIdle();
    EXPECT_EQ(seen.size(), 2u);
    // An empty callback is refused with token 0, so 0 can stand for "no observer".
    EXPECT_EQ(center.addObserver("a", {}), 0u);
}

TEST(NotificationCenter, RemovedObserversStopReceivingEvenQueuedPosts) {
    RunLoop loop(RunLoop::Clock::Manual);
    NotificationCenter center(loop);
    int kept = 0;
    int removed = 0;
    int removedByPeer = 0;
    // Declared ahead of the first observer, which captures it by reference, and filled in once the
    // third is added. The callback reads the value at delivery time, so it sees the real token.
    NotificationCenter::Token peer = 0;
    center.addObserver("n", [&](const Notification&) {
        ++kept;
        center.removeObserver(peer);  // a later observer of the same post
    });
    auto token = center.addObserver("n", [&](const Notification&) { ++removed; });
    peer = center.addObserver("n", [&](const Notification&) { ++removedByPeer; });

    center.post("n");
    // The post is already queued here, so the observer list has to be consulted at delivery, not
    // copied when posting. Removing the same token again returns false.
    EXPECT_TRUE(center.removeObserver(token));
    EXPECT_FALSE(center.removeObserver(token));
    loop.runUntilIdle();
    center.post("n");
    loop.runUntilIdle();
    // One delivery for each of the two posts. On the second, the callback removes a peer that is
    // already gone, which must do no harm.
    EXPECT_EQ(kept, 2);
    EXPECT_EQ(removed, 0);
    EXPECT_EQ(removedByPeer, 0);
}

TEST(NotificationCenter, PostsFromOtherThreadsArriveOnTheLoopThread) {
    RunLoop loop;
    NotificationCenter center(loop);
    const auto mainThread = std::this_thread::get_id();
    int received = 0;
    bool onMain = true;
    center.addObserver("work.done", [&](const Notification& n) {
        onMain = onMain && std::this_thread::get_id() == mainThread;
        // The index matches the running count only if nothing is lost, repeated or reordered
        // between the worker and the loop.
        EXPECT_EQ(n.userInfo["index"].get<int>(), received);
        // The 200th delivery is what makes run() return on the main thread.
        if (++received == 200) loop.stop();
    });
    std::thread worker([&] {
        for (int i = 0; i < 200; ++i) center.post("work.done", nullptr, {{"index", i}});
    });
    loop.run();
    worker.join();
    EXPECT_EQ(received, 200);
    EXPECT_TRUE(onMain);
}

TEST(NotificationCenter, PostsAfterTheLoopOrTheCentreIsGoneAreHarmless) {
    RunLoop loop(RunLoop::Clock::Manual);
    int received = 0;
    {
        // This centre dies with its post still queued in a loop that outlives it. The queued job
        // must notice that and leave the observer alone.
        NotificationCenter center(loop);
        center.addObserver("n", [&](const Notification&) { ++received; });
        center.post("n");
    }
    loop.runUntilIdle();
    EXPECT_EQ(received, 0);

    NotificationCenter center(loop);
    center.addObserver("n", [&](const Notification&) { ++received; });
    loop.shutdown();
    // A loop that has shut down takes no more work, and post reports this by returning false.
    EXPECT_FALSE(center.post("n"));
    EXPECT_EQ(received, 0);
}
